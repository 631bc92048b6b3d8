#pragma once
// The symbol editor: draws one vector symbol's segments on a 21 x 21 grid
// centred on the symbol's origin.

#include "foundation/SymbolLibrary.h"

#include <QDialog>
#include <array>
#include <vector>

class QLabel;
class TPreviewImage;
class TUnitCellImage;

class TSymbolEditorForm : public QDialog {
public:
    // One segment in list units: ten times the symbol coordinates.
    using Segment = std::array<int, 4>;

    // Opens the library and reads symbol `number` (the library shows error
    // 1035 and throws when the file is missing).
    TSymbolEditorForm(const QString& fileName, int number, QWidget* parent = nullptr);

    const std::vector<Segment>& Segments() const { return m_segments; }
    TUnitCellImage* CellImage() const { return m_cell; }
    TPreviewImage* Preview() const { return m_preview; }

    void UndoClick();
    void ClearClick();
    void ImportClick();
    // Writes the record under the edited number and closes.
    void OkClick();
    // True once the segments were edited (drawn, undone, cleared or
    // imported) and not yet written by OK.
    bool Modified() const { return m_modified; }

private:
    void LoadRecord(int number);
    void DrawCell();
    void Changed();
    // The record OK writes: the library's record with the edited segments.
    TSymbolRecord EditedRecord() const;

    QString m_fileName;
    int m_number = 1;
    std::vector<Segment> m_segments;
    TUnitCellImage* m_cell = nullptr;
    TPreviewImage* m_preview = nullptr;
    QLabel* m_segmentLbl = nullptr;
    bool m_modified = false;
};

// The editor on symbol `number`; a missing file gives "The file [name]
// doesn't exist." instead. True when the editor ended with OK.
bool ShowSymbolEditor(int number, const QString& fileName, QWidget* parent = nullptr);
