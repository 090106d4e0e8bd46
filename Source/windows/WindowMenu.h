#pragma once
// The Window menu's items: how a window and its documents are named, the
// items appended for one window entry, their item properties and the help tag
// that shows the full location of a shortened name.
//
// Item properties (creator '!Qlt'): 'Wref' the window's unique id and 'CDoc'
// the document's unique id (4 bytes each), 'TTip' (1 byte) whether the help
// tag shows. A property whose stored size is not the expected one counts as
// absent. Ids are looked up in the live window list and the document
// registry before use, so an item outlives its window harmlessly.

#include "HIToolbox/HelpTags.h"
#include "HIToolbox/Menus.h"

class CDocument;
class CWindow;
struct WindowEntry;

constexpr PropertyCreator kWindowMenuPropertyCreator = '!Qlt';
constexpr PropertyTag kWindowMenuWindowTag = 'Wref';
constexpr PropertyTag kWindowMenuDocumentTag = 'CDoc';
constexpr PropertyTag kWindowMenuHelpTagTag = 'TTip';

// --- Item properties.
OSStatus SetWindowMenuItemWindowID(MenuRef menu, MenuItemIndex item, UInt32 windowID);
// errWindowPropertyNotFound when absent (also for a value of another size).
OSStatus GetWindowMenuItemWindowID(MenuRef menu, MenuItemIndex item, UInt32* outWindowID);
OSStatus SetWindowMenuItemDocumentID(MenuRef menu, MenuItemIndex item, UInt32 documentID);
OSStatus GetWindowMenuItemDocumentID(MenuRef menu, MenuItemIndex item, UInt32* outDocumentID);
OSStatus SetWindowMenuItemShowsHelpTag(MenuRef menu, MenuItemIndex item, bool shows);
// errDataSizeMismatch when the stored size is not 1.
OSStatus GetWindowMenuItemShowsHelpTag(MenuRef menu, MenuItemIndex item, bool* outShows);

// The window's name as the Window menu shows it (+1 or null) and whether it
// was shortened.
CFStringRef CopyWindowMenuName(CWindow* window, CDocument* currentDocument, bool* shortened);
// The document's display name, unless paths are asked for or the name is not unique (+1 or null).
CFStringRef CopyDocumentMenuName(CDocument* document, bool* shortened);
// "Display_FullPathInWindowMenu".
bool WindowMenuShowsFullPaths();
// The display name is non-empty and no other open document has it.
bool HasUniqueName(CDocument* document);

// Appends the separator (when due), the window's item and its document items.
// previousKind starts at 0 for the first entry. Menu Manager failures end the
// entry silently.
void AppendWindowMenuItems(const WindowEntry& entry, MenuRef menu, OSType& previousKind, bool groupByKind);

// The help-tag content of a Window-menu item (the location in full, home as "~").
OSStatus WindowMenuItemHelpTagCallback(MenuRef menu, MenuItemIndex item, const QDRect& itemBounds,
                                       HMContentRequest request, HMContentProvidedType* outProvided,
                                       HMHelpContentRec* ioContent);
// The same as the Help Manager calls it for the item under the mouse, and its
// installation on the Window menu and on the document submenus.
OSStatus WindowMenuItemHelpContentCallback(const MenuTrackingData* tracking, HMContentRequest request,
                                           HMContentProvidedType* outProvided, HMHelpContentRec* ioContent);
OSStatus InstallWindowMenuHelpTagCallback(MenuRef menu);
