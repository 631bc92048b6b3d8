#pragma once
// "Raster Log Calibrator" (TLogCalForm) over a scanned log picture, the depth
// prompt TGetStubForm and the clipping choice TLogClipFrm ("Log Clipping
// Options"). The data editor opens the calibrator from a Bitmap row's picture
// cell; the calibration itself is TLogCalibrator.

#include "dataeditor/LogCalibrator.h"

#include <QDialog>
#include <QImage>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QSpinBox;
class QLineEdit;

class TLogCalForm;

// The paint box: the picture stretched to the zoom, with the marker lines of
// the top (red), base (blue) and clip top (green) rows.
class TLogCalPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TLogCalPaintBox(TLogCalForm* form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    TLogCalForm* m_form;
};

class TLogCalForm : public QDialog {
    Q_OBJECT
    // The keys the window takes itself (no menu holds them), as
    // QKeySequence's portable texts: what a user can press in it.
    Q_PROPERTY(QStringList ownKeys READ OwnKeys CONSTANT)
public:
    explicit TLogCalForm(QWidget* parent = nullptr);

    // Loads the picture; false with "<name> is not a valid bitmap image."
    // shown when it cannot be read.
    bool LoadPictureFile(const QString& fileName);
    TLogCalibrator& Calibrator() { return *m_cal; }
    // The picture's own size (empty while none is loaded).
    QSize PictureSize() const { return m_own; }
    // What the paint box shows of the picture at the size shown: a part of
    // it around `exposed` (paint-box pixels), `at` where that part lies in
    // the paint box. The part is read from the file at the size shown (the
    // picture is never held whole) and kept until a paint leaves it.
    const QImage& ShownPart(const QRect& exposed, QPoint& at);
    double Zoom() const { return m_zoom; }
    QSpinBox* SizeEdit() const { return m_size; }
    QScrollArea* WorkSpace() const { return m_scroll; }
    TLogCalPaintBox* PaintBox() const { return m_box; }
    QString PromptText() const;
    void SetScrollIncrement(int step);
    // A click at paint-box position y (the prompt appears near `screen`).
    void ClickAt(int y, const QPoint& screen);
    // "Image Size (%)" changed.
    void SizeChange();
    void UpdateForm();
    // The keys keyPressEvent takes: they move the picture in its scroll box
    // (a page up or down, to its top or its end).
    static QStringList OwnKeys();

    // The prompts; tests replace them.
    TLogCalPrompts Prompts;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // Moves the picture for one of the window's own keys; false for any
    // other key.
    bool ScrollKeyPressed(const QKeyEvent* e);
    // The calibrator covers the desktop's work area.
    void PlaceOnScreen();
    // The "Image Size (%)" at which a picture of `own` pixels fills the
    // scroll box's width (less its vertical scroll bar when the picture is
    // then taller than the box).
    int FitPercent(QSize own);
    QString m_file;
    QSize m_own;
    QImage m_part;     // the picture at the size shown, around what was shown
    QRect m_partRect;  // where it lies in the paint box
    std::unique_ptr<TLogCalibrator> m_cal;
    double m_zoom = 1.0;
    int m_scrollIncrement = 16;
    QLabel* m_prompt = nullptr;
    QScrollArea* m_scroll = nullptr;
    TLogCalPaintBox* m_box = nullptr;
    QSpinBox* m_size = nullptr;
    QPoint m_lastScreen;
    bool m_fitOnShow = false;
};

// The depth prompt at a screen position; in clip mode the label reads "Clip
// Point" and no depth is asked. True on OK.
bool ExecuteDepthPrompt(int screenX, int screenY, bool clipMode, double& depth);
// The clipping choice: 0, 1 or 2 (0 when closed otherwise).
int ExecuteClipChoice(QWidget* calibrator);

// Runs the calibrator on a picture; true when the user completed it, with the
// depths and rows of the clipped part. `pictureRead` (when given) tells
// whether the picture could be read at all.
bool ExecuteLogCalibrator(const QString& fileName, double& topDepth, double& baseDepth, int sizeStep,
                          int scrollIncrement, int& baseRow, int& topRow, bool* pictureRead = nullptr);
// Tests run the modal window through this instead of exec().
std::function<int(TLogCalForm&)>& LogCalibratorRunner();

class TGetStubForm : public QDialog {
    Q_OBJECT
public:
    TGetStubForm(bool clipMode, double depth, QWidget* parent = nullptr);
    double Depth() const;
    QLineEdit* DepthEdit() const { return m_edit; }
    QLabel* Label() const { return m_label; }

private:
    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
};

class TLogClipFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLogClipFrm(QWidget* parent = nullptr);
    int Choice() const { return m_choice; }

private:
    int m_choice = 0;
};
