#pragma once
// The Help Manager's help tags for views: a view's content callback supplies
// the tag's text and hot rectangle when the toolbox asks, and disposes of it
// afterwards; the tag delay is how long the mouse must rest before a tag
// shows. HMRequestControlHelpContent asks a view the way the toolbox does
// when the mouse rests over it (and is what a tag display calls).

#include "HIToolbox/HIView.h"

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
