#pragma once
// Plain text and URLs on Carbon pasteboards: the find window, the services
// handlers, the disk browser and the project lists read and write text here
// and pick URLs, with their titles, out of what the user copied or dragged.
// Every function synchronizes the pasteboard before it reads.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/Pasteboard.h"

// Options of PasteboardCopyItemText.
enum : UInt32 {
    kPasteboardTextConvertLineBreaks = 1u << 0,  // breaks of the first break's kind become line feeds
    kPasteboardTextPrecompose = 1u << 1,         // Unicode composed form (C)
};

// Modes of PasteboardHasFlavor.
enum : int {
    kPasteboardFirstItemHasFlavor = 0,
    kPasteboardSomeItemHasFlavor = 1,
    kPasteboardEveryItemHasFlavor = 2,
};

// Keys of the entries of PasteboardCopyURLsWithTitles.
extern const CFStringRef kPasteboardURLKey;   // "url"
extern const CFStringRef kPasteboardNameKey;  // "name"

// False for a null pasteboard or flavour, an empty pasteboard, another mode or
// a failed item lookup.
bool PasteboardHasFlavor(PasteboardRef pasteboard, CFStringRef flavor, int mode);
bool PasteboardItemHasFlavor(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavor);
// The item has one of the text flavours (UTF-16 external, UTF-16, UTF-8, plain text).
bool PasteboardItemHasTextFlavor(PasteboardRef pasteboard, PasteboardItemID item);
// The first flavour of the array that the item has (+1), or null.
CFStringRef PasteboardItemCopyFirstFlavorOf(PasteboardRef pasteboard, PasteboardItemID item, CFArrayRef flavors);
// The first text flavour whose bytes decode (+1), or null.
CFStringRef PasteboardItemCopyText(PasteboardRef pasteboard, PasteboardItemID item);
// The item's text in the flavour the first item offers (UTF-8, else UTF-16
// external, else Mac OS Roman text; noTypeErr for none), with the options' changes (+1).
CFStringRef PasteboardCopyItemText(PasteboardRef pasteboard, PasteboardItemID item, UInt32 options, OSStatus* err);
// The text as UTF-8 without a byte-order mark; the pasteboard must have been
// cleared by this reference. paramErr for a null pasteboard or text, coreFoundationUnknownErr when the
// text does not convert. The options are not used.
OSStatus PasteboardPutItemText(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef text, UInt32 options);
// The item's URL in the flavour the first item offers (a URL, a file URL, the
// Cocoa URL type; noTypeErr for none), read as UTF-8 (+1; coreFoundationUnknownErr when it is not a URL).
CFURLRef PasteboardCopyItemURL(PasteboardRef pasteboard, PasteboardItemID item, OSStatus* err);
bool PasteboardHasURL(PasteboardRef pasteboard);
// A new array (the caller's) of dictionaries {"url": string, "name": title}:
// from the web URLs-with-titles flavour of the first item, else from every item
// that holds a URL or a text that is a URL with a scheme. paramErr for a null
// pasteboard or a malformed list, noTypeErr when there is nothing.
OSStatus PasteboardCopyURLsWithTitles(PasteboardRef pasteboard, CFMutableArrayRef* outURLs);
