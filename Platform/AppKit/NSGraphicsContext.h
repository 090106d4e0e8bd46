#pragma once
// NSGraphicsContext: the current drawing destination of a thread, over a
// CoreGraphics context; compositing operations; filling with the current
// colour; affine transforms of the current context.
//
// A context is flipped when y grows downward in its user space (the contexts
// of views and of CGContextRefs here); an image's own context (NSImage
// lockFocus) is not: its origin is the bottom-left corner.

#include "Graphics/NSColor.h"
#include "AppKit/NSGeometry.h"
#include "Graphics/CGContext.h"

enum NSCompositingOperation : NSUInteger {
    NSCompositeClear = 0,
    NSCompositeCopy = 1,
    NSCompositeSourceOver = 2,
    NSCompositeSourceIn = 3,
    NSCompositeSourceOut = 4,
    NSCompositeSourceAtop = 5,
    NSCompositeDestinationOver = 6,
    NSCompositeDestinationIn = 7,
    NSCompositeDestinationOut = 8,
    NSCompositeDestinationAtop = 9,
    NSCompositeXOR = 10,
    NSCompositePlusDarker = 11,  // max(0, S + D - 1) on premultiplied components; exact on bitmaps
    NSCompositePlusLighter = 13,
};

enum NSImageInterpolation : NSUInteger {
    NSImageInterpolationDefault = 0,
    NSImageInterpolationNone = 1,
    NSImageInterpolationLow = 2,
    NSImageInterpolationHigh = 3,
    NSImageInterpolationMedium = 4,
};

class NSGraphicsContext : public NSObject {
public:
    // A context drawing through the CoreGraphics context (retained); flipped
    // tells how its user space runs (autoreleased).
    static NSGraphicsContext* graphicsContextWithCGContext(CGContextRef context, bool flipped);
    // The same, owned by the caller (+1).
    static NSGraphicsContext* initWithCGContext(CGContextRef context, bool flipped);

    // The thread's current context (nil when none), and its replacement.
    static NSGraphicsContext* currentContext();
    static void setCurrentContext(NSGraphicsContext* context);
    // Saves the graphics state of the current context, and which context is
    // current; restoring brings both back.
    static void saveGraphicsState();
    static void restoreGraphicsState();

    const char* className() const override { return "NSGraphicsContext"; }
    CGContextRef CGContext() const { return fContext; }
    bool isFlipped() const { return fFlipped; }
    void setImageInterpolation(NSImageInterpolation interpolation);
    NSImageInterpolation imageInterpolation() const { return fInterpolation; }
    void saveGState();
    void restoreGState();

protected:
    ~NSGraphicsContext() override;

private:
    NSGraphicsContext(CGContextRef context, bool flipped);

    CGContextRef fContext;
    bool fFlipped;
    NSImageInterpolation fInterpolation = NSImageInterpolationDefault;
};

// Fills the rectangle of the current context with the colour last set
// (NSColor::set), copying it, or with the operation.
void NSRectFill(NSRect rect);
void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation operation);

// NSAffineTransform: transforms of user space. Each operation applies in the
// space the earlier ones made (translate, then rotate: rotation about the
// translated origin). Angles in degrees, counter-clockwise where y grows upward.
class NSAffineTransform : public NSObject {
public:
    static NSAffineTransform* transform();  // the identity (autoreleased)
    const char* className() const override { return "NSAffineTransform"; }
    void translateXBy(CGFloat dx, CGFloat dy);
    void rotateByDegrees(CGFloat angle);
    void scaleXBy(CGFloat sx, CGFloat sy);
    NSPoint transformPoint(NSPoint point) const;
    // Applies the transform to the current context's user space.
    void concat() const;

protected:
    ~NSAffineTransform() override = default;

private:
    NSAffineTransform() = default;
    // x' = a x + c y + tx, y' = b x + d y + ty
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};
