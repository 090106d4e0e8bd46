#pragma once
// What a colour dropped on a document's text inserts: the colour written
// for the language at the drop: CSS hex in CSS and SCSS (short when
// "CSSMarkup_PreferShortHexColors"), quoted HTML hex in markup ('HTML',
// 'JSP ', 'PHTM', 'RHTM', 'XML '), an HSLA text anywhere else. The drop code
// asks it before a drop's text is taken; a drag that carries text is a text
// drop, not a colour drop.

#include "HIToolbox/Drag.h"
#include "textengine/CTextStorage.h"

enum : OSStatus { kColorDropNotAcceptedErr = -1857 };  // dragNotAcceptedErr

// Whether the drag carries text ('TEXT' or 'utxt', sender-only flavours included).
bool DragCarriesText(DragRef drag);
// The text to insert at offset (+1); null with *err kColorDropNotAcceptedErr
// when the drag carries text or no colour.
CFStringRef CopyColorDropText(DragRef drag, CTextStorage* storage, SInt32 offset, OSStatus* err);
// The colour written for the language (autoreleased).
NSString* ColorTextForLanguage(NSColor* color, OSType language);
