#pragma once
// The line-style picker of the setup dialogs: a sample of the line in a
// raised panel that looks like a button. Pressing lowers the panel, letting
// go raises it; a click runs the line-type dialog on the style, width and
// colour and redraws the sample whatever the outcome. The values reach the
// entity only through the dialog's Apply.

#include "foundation/DrawRecords.h"

#include <QFrame>

class QLabel;

class TLineStylePanel : public QFrame {
public:
    // `caption` is shown beside the sample ("  Line"); none when empty.
    explicit TLineStylePanel(const QString& caption = {}, QWidget* parent = nullptr);

    TPenRecord pen() const;
    // A width below 1 is shown and kept as 1.
    void setPen(const TPenRecord& p);
    // The sample picture (LineImg).
    QLabel* image() const { return m_image; }
    // The click: the line-type dialog, then the sample redrawn.
    void Click();
    // Draws the sample of the current values.
    void DrawSample();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QLabel* m_image = nullptr;
    int m_style = 0;
    int m_width = 1;
    plat::COLORREF m_colour = 0;
};
