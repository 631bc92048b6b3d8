#pragma once
// "Reource Warning": shown when the viewer cannot make its page bitmap.

#include <QDialog>

struct TResourceReport;

class TResourceBox : public QDialog {
    Q_OBJECT
public:
    TResourceBox(QWidget* parent, const TResourceReport& report);
    // The fixed text lines of the window.
    static QStringList MemoLines();
};
