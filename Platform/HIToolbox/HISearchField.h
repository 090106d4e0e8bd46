#pragma once
// HISearchField: a text field with a magnifier at its left and a cancel
// button at its right. It is an edit text control (StandardControls.h: the
// same text, selection, key filter and 'txfd' events) whose two buttons
// report their clicks to the control's handlers as 'srfd' events: 1 cancel
// clicked (only while the cancel attribute is set and the field holds text),
// 2 search clicked. A click elsewhere edits as in any text field.
//
// Life: HISearchFieldCreate answers a new view (+1), hidden until
// HIViewSetVisible, to be added to a window's content view.

#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"

enum : EventClass { kEventClassSearchField = 'srfd' };
enum : UInt32 {
    kEventSearchFieldCancelClicked = 1,
    kEventSearchFieldSearchClicked = 2,
};

enum : OptionBits {
    kHISearchFieldNoAttributes = 0,
    kHISearchFieldAttributesCancel = 1 << 0,  // the cancel button shows while there is text
};

#define kHISearchFieldClassID CFSTR("com.apple.HISearchField")

// The buttons' width at each end of the field.
constexpr CGFloat kHISearchFieldButtonWidth = 18;

// A new search field (+1) with the frame (may be null), attributes and the
// grey text an empty field shows (may be null). The menu is not supported
// and must be null (paramErr otherwise).
OSStatus HISearchFieldCreate(const HIRect* frame, OptionBits attributes, MenuRef searchMenu,
                             CFStringRef descriptiveText, HIViewRef* outView);
// errMessageNotSupported for a view that is not a search field.
OSStatus HISearchFieldChangeAttributes(HIViewRef field, OptionBits attributesToSet, OptionBits attributesToClear);
OSStatus HISearchFieldGetAttributes(HIViewRef field, OptionBits* outAttributes);
