#pragma once
// The pattern editor: draws one pattern's unit cell, segment by segment, on
// a grid of 16 x 15 points (origin lower left), with a tiled preview.

#include "foundation/PatternLibrary.h"

#include <QDialog>
#include <array>
#include <vector>

class QLabel;
class QPushButton;
class TPreviewImage;
class TUnitCellImage;

class TPatternEditorForm : public QDialog {
public:
    // One segment in list units: ten times the pattern coordinates.
    using Segment = std::array<int, 4>;

    // Opens the library and reads the record of `number`. Throws
    // ELibraryError when the library is missing.
    TPatternEditorForm(const QString& fileName, int number, QWidget* parent = nullptr);
    ~TPatternEditorForm() override;

    const std::vector<Segment>& Segments() const { return m_segments; }
    // The cell size OK stores. The segments as read keep the stored cell
    // size; changed segments take the larger of the stored size and the
    // largest x and y they use (Clear forgets the stored size).
    int CellWidth() const;
    int CellHeight() const;
    double PreviewSize() const { return m_size; }
    TUnitCellImage* CellImage() const { return m_cell; }
    TPreviewImage* Preview() const { return m_preview; }

    void UndoClick();
    void ClearClick();
    void ImportClick();
    void SizeUpClick();
    void SizeDownClick();
    // Writes the record and closes; refuses a cell of no width or height.
    void OkClick();
    // True once the segments were edited (drawn, undone, cleared or
    // imported) and not yet written by OK.
    bool Modified() const { return m_modified; }

private:
    void LoadRecord(int number);
    // The record OK writes: the library's record with the edited segments
    // and cell.
    TPatternRecord EditedRecord() const;
    // The largest x (horizontal) or y of the segments, pattern units.
    int LargestCoordinate(bool horizontal) const;
    void DrawCell();
    void DrawPreview(plat::Canvas& canvas, const plat::Rect& rect);
    void Changed();

    QString m_fileName;
    int m_number = 1;
    std::vector<Segment> m_segments;
    double m_size = 3.0;
    // The record as read (or imported): its segments and cell size.
    std::vector<Segment> m_readSegments;
    int m_storedWidth = 0;
    int m_storedHeight = 0;
    TUnitCellImage* m_cell = nullptr;
    TPreviewImage* m_preview = nullptr;
    QLabel* m_segmentsLbl = nullptr;
    QLabel* m_sizeLbl = nullptr;
    bool m_modified = false;
};

// The editor on pattern `number` of the library. When the file does not
// exist it reports the missing library (Error 1034) and returns false.
// True when the editor ended with OK.
bool ShowPatternEditor(int number, const QString& fileName, QWidget* parent = nullptr);
