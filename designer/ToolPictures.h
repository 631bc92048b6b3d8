#pragma once
// The pictures of the designer's tools: the image of each tool (by its image
// index in the tool table), the toolbar's command images, and the screen
// cursors of the armed tools (by their resource names, "STCURS" to
// "INT_TXT"). All are drawn here; a cursor is a cross-hair with the tool's
// picture beside it.

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

// The image of a tool; a null icon for an index no tool uses.
QIcon ToolIcon(int imageIndex);
// The same picture at a given size (tests and the cursors).
QImage ToolImage(int imageIndex, int size);

// The toolbar's command images: "new", "open", "save", "cut", "copy",
// "paste", "list".
QIcon CommandIcon(const QString& command);

// The screen cursors 1 to 23 in their order.
const QStringList& ToolCursorNames();
// The cursor of a resource name; the arrow for an unknown name.
QCursor ToolCursor(const QString& name);
// The picture of that cursor (32 x 32, transparent where nothing is drawn).
QImage ToolCursorImage(const QString& name);
