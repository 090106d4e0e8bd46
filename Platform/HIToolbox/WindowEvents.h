#pragma once
// The window events beyond the basic ones of CarbonEvents.h: requests the
// toolbox makes of a window about its size, frame and title, and notices
// about the user moving it and dragging its proxy icon. A window's own
// handler answers them. The windows of this stand-in have no title-bar
// controls of their own, so only programs and tests send these, except the
// zoom request, which the window system's maximize sends (WindowZoom.h).
//
// The proxy icon of a window (HIWindowSetProxyFSRef) is stored with the
// window; this window manager draws no icon in the title bar.

#include "CoreServices/Files.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/MacWindows.h"
// The window's requests and notices about its frame, title and proxy.
enum : UInt32 {
    kEventWindowResizeCompleted = 29,
    kEventWindowDragCompleted = 31,
    kEventWindowCursorChange = 40,
    kEventWindowCloseAll = 74,
    kEventWindowZoom = 75,
    kEventWindowPathSelect = 79,
    kEventWindowGetIdealSize = 80,
    kEventWindowGetMinimumSize = 81,
    kEventWindowGetMaximumSize = 82,
    kEventWindowConstrain = 83,
    kEventWindowHandleActivate = 91,
    kEventWindowHandleDeactivate = 92,
    kEventWindowGetIdealStandardState = 93,
    kEventWindowProxyBeginDrag = 128,
    kEventWindowProxyEndDrag = 129,
    kEventWindowToolbarSwitchMode = 150,
};

// Parameters of those events: the size asked for ('dims', a QuickDraw
// point: v the height, h the width), why a constrain is asked ('why?',
// UInt32), the standard state ('boun', HIRect) and the title's path menu
// ('menu'); the proxy's drag is kEventParamDragRef of Drag.h.
enum : EventParamName {
    kEventParamDimensions = 'dims',
    kEventParamReason = 'why?',
    kEventParamBounds = 'boun',
    kEventParamMenuRef = 'menu',
};


// The mouse or keyboard event being handled (the innermost one), or null:
// a window's request sent while a click is handled finds the click here,
// where GetCurrentEvent answers the request itself.
EventRef GetCurrentInputEvent();

// The file the window's proxy icon stands for. errWindowDoesNotHaveProxy
// when the window has none.
enum : OSStatus { errWindowDoesNotHaveProxy = -5605 };
OSStatus HIWindowSetProxyFSRef(WindowRef window, const FSRef* file);
OSStatus HIWindowGetProxyFSRef(WindowRef window, FSRef* outFile);
OSStatus RemoveWindowProxy(WindowRef window);
