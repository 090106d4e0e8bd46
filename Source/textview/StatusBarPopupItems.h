#pragma once
// What the entries of the status bar's and the navigation bar's pop-ups
// carry, for the items that fill them and for the text view that applies
// the entry chosen (CTextView::ObeyPopupChoice).

#include "HIToolbox/Menus.h"

#include <string>

// The language pop-up: item 1 lets the file name and the text choose, item
// 3 is no language; the languages' items carry their code.
enum : MenuItemIndex { kLanguageMenuAutomaticItem = 1, kLanguageMenuNoneItem = 3 };
enum : OSType { kLanguageItemCreator = 'Q*lt', kLanguageItemTag = 'Lang' };
// The encodings pop-up's last item: choose another encoding.
enum : UInt32 { kOtherEncodingCommand = 11317 };
// The magnification pop-up's items carry their factor (a 4-byte float).
enum : OSType { kMagnificationItemCreator = '!Qlt', kMagnificationItemTag = 'TMAG' };
// The counterparts pop-up's file items carry their path (UTF-8 bytes).
enum : OSType { kCounterpartItemCreator = '!Qlt', kCounterpartItemTag = 'CtpU' };
// The marker pop-up's marker items carry their index; its first six items
// are the marker commands, from the first one on.
enum : OSType { kMarkerItemCreator = '!Qlt', kMarkerItemTag = 'MrkI' };
enum : UInt32 { kFirstMarkerCommand = 10550, kMarkerCommandCount = 6 };

// The document line-break style an item of the line-breaks pop-up stands
// for (item 1 CR, 2 LF, 3 CRLF); -1 for any other item.
int LineBreakStyleOfMenuItem(SInt16 item);
// The path a counterpart menu item carries, or "".
std::string CounterpartItemPath(MenuRef menu, MenuItemIndex item);
