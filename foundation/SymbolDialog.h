#pragma once
// The symbol library dialog: picks a symbol reference and maintains both
// symbol libraries. Its page "Vector Symbols" shows the 1000 records of a
// vector library with the editor, a range move, a range import and the
// printed index; its page "Bitmap Symbols" shows the program's raster
// symbols with adding from picture files, renaming, deleting, and opening
// and saving raster libraries.

#include "foundation/LibraryEdits.h"
#include "platform/Gdi.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QTabWidget;
class TBMPList;
class TColorBtn;
class TLibraryGrid;
class TPreviewImage;

class TSymbolDialog : public QDialog {
public:
    TSymbolDialog(const QString& vectorFile, const QString& reference, bool showColor, bool noCancel,
                  QWidget* parent = nullptr);
    ~TSymbolDialog() override;

    // The reference of the active page.
    QString Reference() const;
    // Whether a symbol is chosen on the active page.
    bool HasSelection() const;
    const QString& VectorFile() const { return m_vectorFile; }
    const QString& RasterFile() const { return m_rasterFile; }
    int SelectedSymbol() const { return m_number; }
    int SelectedRaster() const;
    bool RasterPage() const;

    QTabWidget* Pages = nullptr;
    TLibraryGrid* Grid = nullptr;
    TPreviewImage* PreviewImage = nullptr;
    TColorBtn* SymbolColor = nullptr;
    QLabel* SymbolNumber = nullptr;
    QLabel* DefaultSymbol = nullptr;
    QPushButton* IndexButton = nullptr;
    QMenu* FileMenu = nullptr;
    TLibraryGrid* SymImg = nullptr;
    QComboBox* SymNameCmb = nullptr;
    QPushButton* RenameBtn = nullptr;
    QLineEdit* RenameEd = nullptr;
    TColorBtn* BmpFGBtn = nullptr;
    TColorBtn* BmpBGBtn = nullptr;
    QCheckBox* BorderCb = nullptr;
    TPreviewImage* pb = nullptr;
    QMenu* RsfFileMenu = nullptr;

    // Vector page.
    void SelectNumber(int number);
    void EditClick();
    void MoveClick();
    void OpenClick();
    void SaveClick();
    void SaveAsClick();
    void ImportClick();
    void IndexClick();
    // Bitmap page.
    void SelectRaster(int index);
    void RenameStart();
    void RenameEnd();
    void RsfOpenClick();
    // Shows the raster library `file` in place of the one shown (as Open
    // does, without its question); false, the library as it was, when the
    // file cannot be read (the reason shown).
    bool OpenRaster(const QString& file);
    void RsfSaveClick();
    void RsfSaveAsClick();
    // Adds the pictures as raster symbols; false when one was refused.
    bool AddSymbols(const QStringList& files);
    void AddSymbolClick();
    void DeleteSymbolClick();
    void done(int r) override;
    // A rename is under way.
    bool Renaming() const { return m_renaming >= 0; }
    // Shows the vector library of a recovery copy as unsaved work (see
    // TRecoveredLibrary): Save asks for a place, and closing the window
    // asks whether to save it. False (the reason shown) when the copy is
    // refused.
    bool TakeRecoveredVector(const QString& copy);
    // Shows the raster symbols of a recovery copy on the raster page as
    // unsaved work tied to no file: Save and OK ask for a place (starting
    // with the copy's own name beside the program's raster library), and
    // Cancel asks whether to save them; the copy stays until they are
    // saved or the user discards them, or another end keeps them again.
    // False (the reason shown) when the copy is refused.
    bool TakeRecoveredRaster(const QString& copy);
    bool Recovered() const { return m_recoveredVector.Held() || m_recoveredRaster.Held(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenVector(const QString& file);
    void FillThumbnails();
    void UpdateCaption();
    void RepaintVector();
    void UpdateVectorButtons();
    // Save As of each page: true when the library was written under the
    // name chosen.
    bool vectorSaveAsChosen();
    bool rasterSaveAsChosen();

    QString m_vectorFile;
    QString m_rasterFile;
    bool m_vectorOpen = false;
    int m_number = 1;
    int m_renaming = -1;
    // The raster library as the dialog found it (Cancel puts it back), and
    // whether the dialog changed the raster entries (OK then saves them).
    std::unique_ptr<TBMPList> m_startRaster;
    bool m_rasterEdited = false;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_moveButton = nullptr;
    QStackedLayout* m_nameStack = nullptr; // the name list, or the rename edit over it
    TRecoveredLibrary m_recoveredVector;
    programend::RecoveredWork m_recoveredRaster;
};

// "Select Symbol": starts on the page and selection the reference names; on
// OK the file receives the dialog's vector library and the reference is
// rebuilt from the active page. Nothing changes on Cancel.
bool SelectSymbol(QString& vectorFile, QString& reference, bool showColor, bool noCancel);
// Library maintenance: the reference "1\0" and no colour panel; on OK only
// the chosen vector file is returned.
bool ShowSymbolLibrary(QString& vectorFile, bool noCancel);
// Library maintenance on the library of a recovery copy, as unsaved work
// (TSymbolDialog::TakeRecoveredVector).
void ShowRecoveredSymbolLibrary(const QString& copy);
// Library maintenance on the page "Bitmap Symbols", showing the raster
// symbols of the recovery copy `rasterFile` in place of the program's, as
// unsaved work (TSymbolDialog::TakeRecoveredRaster); the program's raster
// library is the one it had once the dialog closes (read again from its
// file when the dialog showed another).
void ShowRasterSymbolLibrary(const QString& vectorFile, const QString& rasterFile);
// A recovery copy of a library (patterns, symbols, raster symbols), as the
// start of either program offers it: true when `copy` is one, its library
// window then showing it as unsaved work once the start is over (queued on
// `context`); false for any other kind of copy, left to the caller.
bool OpenRecoveredLibraryLater(const QString& copy, QObject* context);
