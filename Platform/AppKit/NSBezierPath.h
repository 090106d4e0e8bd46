#pragma once
// NSBezierPath, NSShadow and NSGradient: paths filled and stroked in the
// current graphics context with the colour last set (NSColor::set), the
// shadow in force and linear gradients. Coordinates are the context's user
// space (y down in the views here).
//
// A shadow set with NSShadow::set lasts until the graphics state it was set
// in is restored (NSGraphicsContext::restoreGraphicsState). It is drawn as
// the shape offset by the shadow's offset (up for a positive height, as on
// the platform) in the shadow's colour; a blur radius widens that copy's
// outline by the radius at a quarter of the colour's alpha, an
// approximation of the platform's blur. Main thread only.

#include "Graphics/NSColor.h"
#include "AppKit/NSGeometry.h"

#include <memory>

class QPainterPath;

class NSBezierPath : public NSObject {
public:
    // Autoreleased makers.
    static NSBezierPath* bezierPath();
    static NSBezierPath* bezierPathWithRect(NSRect rect);
    static NSBezierPath* bezierPathWithRoundedRect(NSRect rect, CGFloat xRadius, CGFloat yRadius);

    const char* className() const override { return "NSBezierPath"; }

    void moveToPoint(NSPoint point);
    void lineToPoint(NSPoint point);
    void closePath();
    bool isEmpty() const;
    NSRect bounds() const;
    CGFloat lineWidth() const { return fLineWidth; }
    void setLineWidth(CGFloat width) { fLineWidth = width; }
    bool containsPoint(NSPoint point) const;

    // With the current colour and shadow.
    void fill() const;
    void stroke() const;
    // Strokes one line with the current colour and shadow.
    static void strokeLineFromPoint(NSPoint from, NSPoint to);

    const QPainterPath& path() const { return *fPath; }

protected:
    ~NSBezierPath() override;

private:
    NSBezierPath();
    std::unique_ptr<QPainterPath> fPath;
    CGFloat fLineWidth = 1;
};

class NSShadow : public NSObject {
public:
    // init (+1): offset (0, 0), blur 0, black at alpha 1/3.
    NSShadow();
    const char* className() const override { return "NSShadow"; }

    NSSize shadowOffset() const { return fOffset; }
    void setShadowOffset(NSSize offset) { fOffset = offset; }
    CGFloat shadowBlurRadius() const { return fBlur; }
    void setShadowBlurRadius(CGFloat radius) { fBlur = radius; }
    NSColor* shadowColor() const { return fColor; }
    void setShadowColor(NSColor* color);

    // The shadow of what the current graphics state draws from now on.
    void set() const;
    // The shadow in force now, or nil.
    static const NSShadow* current();

protected:
    ~NSShadow() override;

private:
    NSSize fOffset = {0, 0};
    CGFloat fBlur = 0;
    NSColor* fColor = nullptr;
};

class NSGradient : public NSObject {
public:
    // initWithStartingColor:endingColor: (+1).
    NSGradient(NSColor* start, NSColor* end);
    const char* className() const override { return "NSGradient"; }
    NSObject* copy() const override;
    bool isEqual(const NSObject* other) const override;

    NSColor* startingColor() const { return fStart; }
    NSColor* endingColor() const { return fEnd; }
    // Fills the path, the starting colour at one end of the path's bounds and
    // the ending colour at the other along the angle (degrees, in user space:
    // 90 runs toward growing y).
    void drawInBezierPath(const NSBezierPath* path, CGFloat angle) const;

protected:
    ~NSGradient() override;

private:
    NSColor* fStart;
    NSColor* fEnd;
};

// Ours, for the graphics state: the shadow stack follows
// saveGraphicsState/restoreGraphicsState.
void _NSShadowSaveState();
void _NSShadowRestoreState();
