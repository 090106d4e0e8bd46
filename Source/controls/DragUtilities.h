#pragma once
// Small questions and answers about drags: flavour tests, a drop on the
// Trash, the pasteboard items of a drag, the file a drag item names, the URL
// flavours of an item, and the text of a clipping file.

#include "CoreFoundation/CFURL.h"
#include "HIToolbox/Drag.h"

#include <functional>

struct FSRef;
class NSURL;
class NSString;
class NSArray;

// The drag ended on the Trash: its drop action includes kDragActionDelete.
bool DragActionIsDelete(DragRef drag);
// Some item (in item order) has the flavour; sender-only flavours count
// only with includeSenderOnly.
bool DragHasFlavor(DragRef drag, FlavorType flavor, bool includeSenderOnly);
bool DragItemHasFlavor(DragRef drag, DragItemRef item, FlavorType flavor, bool includeSenderOnly);
// 'hfs ', 'furl', 'phfs' or 'rWm1' on some item (not sender-only).
bool DragHasFileFlavor(DragRef drag);

// Bit 0 of the options: visit the items from the last to the first.
enum : OptionBits { kForEachDragPasteboardItemReverse = 1u << 0 };
using DragPasteboardItemBlock = std::function<OSStatus(CFIndex index, PasteboardRef pasteboard,
                                                       PasteboardItemID item, CFArrayRef flavors, bool* stop)>;
// Calls the block for every pasteboard item of the drag until it answers a
// non-zero status or sets stop; answers the last status (0 for no items).
OSStatus ForEachDragPasteboardItem(DragRef drag, OptionBits options, const DragPasteboardItemBlock& block);

// The longest 'furl' flavour read (a URL longer than this is refused, paramErr).
constexpr Size kMaxDraggedFileURLLength = 64 * 1024;
// The file the item's 'furl' flavour names, aliases resolved. False with
// *status 0 when the item has no 'furl'; false with the failure otherwise
// (fnfErr for a URL naming no existing file).
bool GetDraggedFileRef(DragRef drag, DragItemRef item, FSRef* outRef, OSStatus* status);

// 'furl' for a file URL; 'url ', 'utxt' and 'urln' (the last path component)
// for any other. Answers the last status.
OSStatus AddURLFlavorsToDragItem(DragRef drag, DragItemRef item, CFURLRef url);
// coreFoundationUnknownErr when no URL can be made of the string.
OSStatus AddURLStringFlavorsToDragItem(DragRef drag, DragItemRef item, CFStringRef urlString);
// The UTF-8 bytes of the URL's absolute string, without a NUL; paramErr for nil.
OSStatus SetURLFlavorData(DragRef drag, DragItemRef item, FlavorType flavor, NSURL* url);

// The text of a clipping file, read from the 'drag' 128 directory of its
// resource fork ('utf8', then 'utxt', then 'TEXT'); nil (autoreleased
// otherwise) when the fork is missing or malformed or has no text.
NSString* CopyTextClippingString(const FSRef* fileRef);
