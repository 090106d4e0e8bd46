#pragma once
// The fold indicators' pictures: a triangle pointing down at the start of an
// open block (kind 0), one pointing right at a folded block (1) and an angle
// at the end of a block (2), each 8 by 9 points in three greys (normal,
// active, pressed) for light and dark backgrounds. Made once per process and
// kept; any thread.
//
// StNSGraphicsContext: while it lives, a graphics context over a Core
// Graphics context is the current one (with that context's state saved);
// its end puts the previous one back, lets go of the new one (not left to
// an autorelease pool: the drawing context must not outlive the drawing)
// and restores the state.

#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSImage.h"
#include "foundation/ObjectRef.h"
#include "foundation/StCGContextGStateSaver.h"

namespace NSImageFoldIndicators {

// The cached picture (not retained for the caller); other kinds give an
// empty 8 by 9 picture.
NSImage* imageForFoldIndicator(int kind, bool active, bool pressed, bool forDarkBackground);
// The grey the picture is drawn in.
CGFloat GreyForFoldIndicator(bool active, bool pressed, bool forDarkBackground);

}  // namespace NSImageFoldIndicators

class StNSGraphicsContext {
public:
    StNSGraphicsContext(CGContextRef context, bool flipped);
    ~StNSGraphicsContext();
    StNSGraphicsContext(const StNSGraphicsContext&) = delete;
    StNSGraphicsContext& operator=(const StNSGraphicsContext&) = delete;

private:
    StCGContextGStateSaver fSaver;
    ObjectRef<NSGraphicsContext*> fPrevious;
    ObjectRef<NSGraphicsContext*> fCurrent;
};
