#pragma once
// The depth interval dialog "Depth Interval": the part of the log's depth
// range the viewer shows. Depths are the log's own: the top is the larger
// number.

#include <QDialog>

class QLabel;
class TJvValidateEdit;

// The check made when the dialog closes with OK: empty when the interval is
// accepted, else the warning; `field` is 0 for the start, 1 for the end.
QString CheckDepthInterval(double start, double end, double initialTop, double initialBase, int& field);

class TSelectDepthFrm : public QDialog {
    Q_OBJECT
public:
    TSelectDepthFrm(QWidget* parent, double top, double base, double initialTop, double initialBase);
    double Start() const;
    double End() const;
    TJvValidateEdit* StartEd = nullptr;
    TJvValidateEdit* EndEd = nullptr;
    QLabel* StartLbl = nullptr;
    QLabel* EndLbl = nullptr;

    void accept() override;

private:
    double m_initialTop = 0;
    double m_initialBase = 0;
};

// Shows the dialog on the current interval; true on OK with the new one.
bool ExecuteDepthInterval(QWidget* parent, double& top, double& base, double initialTop, double initialBase);
