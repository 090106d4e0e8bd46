#pragma once
// Colours for the text engine and the scroll bars: the ATSUI form of a
// colour, the contrast colour of scroll-bar tick marks, and colours read from
// pasteboards and drags (categories on NSColor).

#include "Graphics/NSColor.h"
#include "Graphics/ATSUnicode.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/Pasteboard.h"

namespace NSColorXQColorUtilities {
// The colour in RGB as ATSUI takes it; all zero for nil.
ATSURGBAlphaColor asATSURGBAlphaColor(const NSColor* self);
// The colour drawn beside a tick mark of this colour so that it stands out:
// for a grey brighter than 0.5 each channel moved halfway to white at alpha
// 0.5; for another colour brighter than 0.5 the same hue with saturation
// 0.75 - saturation, brightness x 0.8 and alpha 0.8; otherwise the colour
// itself. Autoreleased; nil for nil.
NSColor* colorByTransformingForControlTick(const NSColor* self);
// 0.2126 R + 0.7152 G + 0.0722 B of the colour in RGB.
float relativeLuminance(const NSColor* self);
// The colour on the Carbon pasteboard (through the Cocoa pasteboard of its
// name), nil when it holds none or has no name. Autoreleased.
NSColor* colorFromPasteboardRef(PasteboardRef pasteboard);
}  // namespace NSColorXQColorUtilities

// Whether the drag's pasteboard holds a colour, and that colour (+1, nil when none).
bool DragHasColor(DragRef drag);
NSColor* CopyColorFromDrag(DragRef drag);
