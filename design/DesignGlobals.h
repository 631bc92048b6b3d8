#pragma once
// What the design model shares with the designer window: the designer's
// design list and saved flag, the item font, the display-unit factor and the
// brush bitmaps of the body placeholders.

#include "foundation/DrawRecords.h"

#include <QImage>
#include <QStringList>
#include <memory>

class TBaseList;

// The designer's flat list of every entity of the open design (not owning);
// nullptr until the designer creates it.
extern TBaseList* gDesignList;
// False when the open design has unsaved changes.
extern bool gDesignSaved;
// The item font gItemFont (new header items, text columns and curve
// legends) is in foundation/Utils.h.

// The designer's page in screen pixels: the page width, and the height of
// the header panes and of the footer panes (always equal). Set whenever the
// designer's page changes; 0 while no designer has set them.
extern int gPageWidthPixels;
extern int gHeaderAreaPixels;
extern int gFooterAreaPixels;

// 1.0 when lengths are shown in inches (CORDRAFT "Page Units Inchs"),
// 0.3937007874015748 (inches per centimetre) otherwise.
double UnitFactor();

// The eight brush bitmaps "PSHADE1" ... "PSHADE5", "SLANT", "LIMESTONE",
// "GRANITE" (elements 0 to 7): 1-bit pictures, 0 bits ink, 1 bits ground.
constexpr int kItemBrushCount = 8;
extern const char* const kItemBrushNames[kItemBrushCount];
// Loads them by name (NAME.bmp or NAME.png, any letter case) from the first
// folder that holds each; a bitmap that is not found is the built-in 8x8
// pattern of that name. With no folders given, the program's System folder.
void LoadItemBrushBitmaps(const QStringList& folders = {});
void FreeItemBrushBitmaps();
// A brush bitmap: the loaded one, or the built-in pattern while none is
// loaded.
std::shared_ptr<const QImage> ItemBrushBitmap(int index);
// The built-in pattern of an element.
std::shared_ptr<const QImage> BuiltInBrushBitmap(int index);
