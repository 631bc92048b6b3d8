#pragma once
// The pattern library dialog: a grid of the 1000 patterns of a library with
// the fill's density, line width and colours, a preview, the pattern
// editor, the range import and the printed index.

#include "foundation/LibraryEdits.h"
#include "foundation/PatternLibrary.h"

#include <QDialog>

class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class TRealSpinBox;
class TColorBtn;
class TLibraryGrid;
class TPreviewImage;

class TPatternDlg : public QDialog {
public:
    // The grid's columns: as many 51-pixel columns as the grid is wide, one
    // less when that many 50-pixel cells and a 10-pixel margin would not fit
    // the dialog (at least one).
    static int GridColumns(int gridWidth, int formWidth);
    // Rows enough for the 1000 patterns.
    static int GridRows(int columns);

    TPatternDlg(const QString& fileName, bool noCancel, QWidget* parent = nullptr);

    // Starts on a fill: its number, density, pen width (at least 1) and
    // colours.
    void SetFill(const TPatternFill& fill);
    TPatternFill Fill() const;
    const QString& FileName() const { return m_fileName; }
    int Selected() const { return m_number; }
    void SelectNumber(int number);
    bool LibraryOpen() const { return m_open; }
    // Shows the library of a recovery copy as unsaved work (see
    // TRecoveredLibrary): Save asks for a place, and closing the window
    // asks whether to save it. False (the reason shown) when the copy is
    // refused.
    bool TakeRecoveredLibrary(const QString& copy);
    bool Recovered() const { return m_recovered.Held(); }

    TLibraryGrid* Grid = nullptr;
    TRealSpinBox* DensityEd = nullptr;
    QSpinBox* LineWidthEd = nullptr;
    TColorBtn* ForegroundColor = nullptr;
    TColorBtn* BackgroundColor = nullptr;
    QLabel* PatternNumber = nullptr;
    TPreviewImage* PreviewImage = nullptr;
    QMenu* FileMenu = nullptr;

    void EditClick();
    void OpenClick();
    void SaveClick();
    void SaveAsClick();
    void ImportClick();
    void IndexClick();
    void done(int r) override;

private:
    void OpenLibrary(const QString& fileName);
    void Repaint();

    // Save As: true when the library was written under the name chosen.
    bool saveAsChosen();

    QString m_fileName;
    bool m_open = false;
    int m_number = 1;
    TRecoveredLibrary m_recovered;
};

// Library maintenance; on OK the file becomes the dialog's current file.
bool ShowPatternLibrary(QString& fileName, bool noCancel, QWidget* parent = nullptr);
// Library maintenance on the library of a recovery copy, as unsaved work.
void ShowRecoveredPatternLibrary(const QString& copy);
// Chooses a fill; on OK the fill and the file take the dialog's values and,
// with a canvas, the new fill is painted into the rectangle (clipped, no
// outline) as a preview for the caller.
bool SelectPattern(QString& fileName, TPatternFill& fill, plat::Canvas* canvas, int left, int top, int right,
                   int bottom);
