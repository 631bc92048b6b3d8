#pragma once
// The dialogs of the data editor's column tools: "Column Math", "Filter
// Values", "Smooth Curve", "Resample Data" and the fill dialog. Each works on
// the text columns of the current grid (row 0 the titles, see ColumnTools.h);
// the editor copies its page into the columns, runs the tool and, when the
// tool returns true, takes the columns back and marks the document modified.

#include <QDialog>
#include "foundation/HelpPages.h"
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The help sections of the dialogs.
constexpr int kColumnMathHelp = HelpTopic(200);
constexpr int kFilterValuesHelp = HelpTopic(115);
constexpr int kSmoothCurveHelp = HelpTopic(244);
constexpr int kResampleDataHelp = HelpTopic(208);

class TMathFrm : public QDialog {
    Q_OBJECT
public:
    TMathFrm(const QList<QStringList>& columns, int currentCol, bool withConstant, QWidget* parent = nullptr);
    // Runs the arithmetic on columns and stores the settings; true once a row
    // was computed. A row without a result (ColumnMath) changes nothing and
    // is named in a message.
    bool Apply(QList<QStringList>& columns) const;
    // The OK check: an empty text when the constant (if shown) reads and
    // every row of the columns the dialog was opened on has a result, else
    // the message naming the field or the rows; the field is put in *field.
    QString Check(QLineEdit** field = nullptr) const;
    QComboBox* FirstCb = nullptr;
    QComboBox* OperatorCb = nullptr;
    QComboBox* SecondCb = nullptr;
    QLineEdit* ConstantEd = nullptr;
    QComboBox* OutputCb = nullptr;
    QSpinBox* DecimalsEd = nullptr;

private:
    bool Compute(QList<QStringList>& columns, QList<qsizetype>* uncomputable) const;
    bool m_withConstant;
    QList<QStringList> m_columns;
};

class TFilterDlg : public QDialog {
    Q_OBJECT
public:
    TFilterDlg(const QList<QStringList>& columns, int currentCol, QWidget* parent = nullptr);
    // The OK checks; an empty text when the values are good. A limit in use
    // that is empty or holds no number is refused by name.
    QString Check(QLineEdit** field = nullptr) const;
    // Clips the chosen column and stores the settings.
    void Apply(QList<QStringList>& columns) const;
    QComboBox* ColumnCb = nullptr;
    QCheckBox* MinCb = nullptr;
    QLineEdit* MinEd = nullptr;
    QCheckBox* MaxCb = nullptr;
    QLineEdit* MaxEd = nullptr;

private:
    void updateEdits();
    void tryAccept();
};

class TSmoothFrm : public QDialog {
    Q_OBJECT
public:
    TSmoothFrm(const QList<QStringList>& columns, int currentCol, QWidget* parent = nullptr);
    bool Apply(QList<QStringList>& columns) const;
    QComboBox* ColumnCb = nullptr;
    QComboBox* SizeCb = nullptr;
    QComboBox* OutputCb = nullptr;
    QSpinBox* DecimalsEd = nullptr;
};

class TResampleFrm : public QDialog {
    Q_OBJECT
public:
    TResampleFrm(const QList<QStringList>& columns, QWidget* parent = nullptr);
    // Refuses an empty or unreadable field by name, and an interval of 0
    // (the walk would never end).
    QString Check(QLineEdit** field = nullptr) const;
    bool Apply(QList<QStringList>& columns, bool intervalPage) const;
    QLineEdit* StartEd = nullptr;
    QLineEdit* IntervalEd = nullptr;
    QSpinBox* DecimalsEd = nullptr;
    QRadioButton* InterpolationRb = nullptr;
    QRadioButton* ClosestRb = nullptr;
};

class TFillDepthFrm : public QDialog {
    Q_OBJECT
public:
    TFillDepthFrm(double start, double end, const QString& kindWord, QWidget* parent = nullptr);
    // Refuses an empty or unreadable field by name, equal ends and an
    // interval of 0.
    QString Check(QLineEdit** field = nullptr) const;
    double StartValue() const;
    double EndValue() const;
    double Interval() const;
    QLineEdit* StartEd = nullptr;
    QLineEdit* EndEd = nullptr;
    QLineEdit* IntervalEd = nullptr;
    QSpinBox* DecimalsEd = nullptr;
    int HelpContext = HelpTopic(112);
};

// The tools as the editor's commands call them (modal dialogs).
bool ExecuteColumnMath(QList<QStringList>& columns, int currentCol, bool withConstant, QWidget* parent);
bool ExecuteFilter(QList<QStringList>& columns, int currentCol, QWidget* parent);
bool ExecuteSmooth(QList<QStringList>& columns, int currentCol, QWidget* parent);
bool ExecuteResample(QList<QStringList>& columns, bool intervalPage, QWidget* parent);
bool ExecuteFillDialog(double& start, double& end, double& interval, const QString& kindWord, int& decimals,
                       QWidget* parent);
