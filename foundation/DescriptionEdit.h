#pragma once
// Multi-line texts (lithology descriptions, notes) are stored on one line of a
// data file or in one attribute of a design file, with every line break
// written as the two characters "/*". The Description Editor edits such a
// text over several lines, with at most 2048 characters.

#include <QString>
#include <functional>

// The longest description the editor and the data files accept; each line
// break counts as one character.
constexpr int kMaxDescriptionLength = 2048;
// The longest edit text and the longest name of an edit text or a note that
// a compiled log keeps (the editor takes no more).
constexpr int kMaxEditTextLength = 120;
constexpr int kMaxEntityNameLength = 64;
// The warning shown for a longer description.
QString DescriptionTooLongMessage();

// Stored form to edited form: every "/*" becomes CR LF.
QString DecodeLineBreaks(const QString& stored);
// Edited form to stored form: every line break becomes "/*". A CR LF pair
// keeps its length; a lone LF (as typed on this system) or a lone CR is
// written the same way, so a stored text never holds a line end that would
// split a record.
QString EncodeLineBreaks(const QString& edited);
// The length of an edited text as the limit counts it: each line break (CR
// LF, lone LF or lone CR) counts once. Counting stops after the first 3071
// characters, which is enough to tell that a text is too long.
int DescriptionLength(const QString& edited);

// Opens the modal Description Editor on the decoded stored text. OK stores
// the encoded text back and returns true; Cancel leaves it and returns false.
bool EditDescription(QString& stored);

// Where the editor keeps its position and size between runs (the LOGEDIT
// "Text Edit Left/Top/Width/Height" of the settings record gLogSettings).
// Tests may install another store.
struct TTextEditPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
void SetTextEditPlacementStore(std::function<TTextEditPlacement()> load,
                               std::function<void(const TTextEditPlacement&)> save);
TTextEditPlacement LoadTextEditPlacement();
void SaveTextEditPlacement(const TTextEditPlacement& p);
