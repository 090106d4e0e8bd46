#pragma once
// The Help Manager's help tags for views and menu items: a view's (or a
// menu's) content callback supplies the tag's text and hot rectangle when the
// toolbox asks, and disposes of it afterwards; the tag delay is how long the
// mouse must rest before a tag shows. HMRequestControlHelpContent and
// HMRequestMenuItemHelpContent ask the way the toolbox does when the mouse
// rests over a view or an item (and are what a tag display calls); an open
// menu shows the tag of the item under the mouse when it rests there.

#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"

using HMContentType = OSType;
using HMContentRequest = SInt16;
using HMContentProvidedType = SInt16;
using HMTagDisplaySide = SInt16;
using Duration = SInt32;  // milliseconds

enum : HMContentType {
    kHMNoContent = 'none',
    kHMCFStringContent = 'cfst',
};
enum : HMContentRequest {
    kHMSupplyContent = 0,
    kHMDisposeContent = 1,
};
enum : HMContentProvidedType {
    kHMContentProvided = 0,
    kHMContentNotProvided = 1,
    kHMContentNotProvidedDontPropagate = 2,
};
enum : HMTagDisplaySide {
    kHMDefaultSide = 0,
};
enum : SInt32 { kMacHelpVersion = 3 };
enum { kHMMinimumContentIndex = 0, kHMMaximumContentIndex = 1 };

struct HMHelpContent {
    HMContentType contentType = kHMNoContent;
    CFStringRef tagCFString = nullptr;
};

struct HMHelpContentRec {
    SInt32 version = 0;
    QDRect absHotRect = {0, 0, 0, 0};
    HMTagDisplaySide tagSide = kHMDefaultSide;
    HMHelpContent content[2];
};

using HMControlContentProcPtr = OSStatus (*)(ControlRef control, Point globalMouse, HMContentRequest request,
                                             HMContentProvidedType* outContentProvided, HMHelpContentRec* ioHelpContent);
using HMControlContentUPP = HMControlContentProcPtr;

// A null callback removes the view's callback.
OSStatus HMInstallControlContentCallback(ControlRef control, HMControlContentUPP callback);
OSStatus HMGetControlContentCallback(ControlRef control, HMControlContentUPP* outCallback);
// Asks the view's callback for its content at the global point (supply);
// kHMContentNotProvided without a callback. The caller disposes of the
// content with HMDisposeControlHelpContent.
OSStatus HMRequestControlHelpContent(ControlRef control, Point globalMouse, HMContentProvidedType* outProvided,
                                     HMHelpContentRec* outContent);
OSStatus HMDisposeControlHelpContent(ControlRef control, HMHelpContentRec* content);

// The content callback of a window: asked for the window's tags where no
// view of it has a callback of its own.
using HMWindowContentProcPtr = OSStatus (*)(WindowRef window, Point globalMouse, HMContentRequest request,
                                            HMContentProvidedType* outContentProvided, HMHelpContentRec* ioHelpContent);
using HMWindowContentUPP = HMWindowContentProcPtr;
OSStatus HMInstallWindowContentCallback(WindowRef window, HMWindowContentUPP callback);
OSStatus HMGetWindowContentCallback(WindowRef window, HMWindowContentUPP* outCallback);
OSStatus HMRequestWindowHelpContent(WindowRef window, Point globalMouse, HMContentProvidedType* outProvided,
                                    HMHelpContentRec* outContent);
OSStatus HMDisposeWindowHelpContent(WindowRef window, HMHelpContentRec* content);

// The delay before a tag shows, in milliseconds (initially 500).
OSStatus HMSetTagDelay(Duration delay);
OSStatus HMGetTagDelay(Duration* outDelay);

// ---------------------------------------------------------------------------
// Menu items.

// What a menu's content callback is told of the item under the mouse
// (itemRect: global).
struct MenuTrackingData {
    MenuRef menu = nullptr;
    MenuItemIndex itemSelected = 0;
    MenuItemIndex itemUnderMouse = 0;
    QDRect itemRect = {0, 0, 0, 0};
    SInt32 virtualMenuTop = 0;
    SInt32 virtualMenuBottom = 0;
};
// The item under the mouse of an open menu (itemRect not set);
// menuNotFoundErr while it is not open.
OSStatus GetMenuTrackingData(MenuRef menu, MenuTrackingData* outData);

using HMMenuItemContentProcPtr = OSStatus (*)(const MenuTrackingData* inTrackingData, HMContentRequest request,
                                              HMContentProvidedType* outContentProvided,
                                              HMHelpContentRec* ioHelpContent);
using HMMenuItemContentUPP = HMMenuItemContentProcPtr;

// The callback of every item of the menu; a null callback removes it.
OSStatus HMInstallMenuItemContentCallback(MenuRef menu, HMMenuItemContentUPP callback);
OSStatus HMGetMenuItemContentCallback(MenuRef menu, HMMenuItemContentUPP* outCallback);
// Asks the menu's callback for the content of the item (its rectangle
// global); kHMContentNotProvided without a callback, menuItemNotFoundErr for
// an item the menu lacks. The caller disposes of the content with
// HMDisposeMenuItemHelpContent.
OSStatus HMRequestMenuItemHelpContent(MenuRef menu, MenuItemIndex item, const QDRect& itemRect,
                                      HMContentProvidedType* outProvided, HMHelpContentRec* outContent);
OSStatus HMDisposeMenuItemHelpContent(MenuRef menu, MenuItemIndex item, HMHelpContentRec* content);

// The text a tag shows for the content (+1): the first 'cfst' slot's string,
// the extended one only without a main one; null without text.
CFStringRef HMCopyTagText(const HMHelpContentRec& content);
