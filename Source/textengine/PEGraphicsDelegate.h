#pragma once
// PEGraphicsDelegate: how the text engine reaches the surface it draws on. The
// host (the editing text view on screen, the print delegate on paper) answers
// the window and the content bounds, prepares contexts and invalidates or
// scrolls areas. The engine raises nestingCount around its own work and keeps
// the context it draws into in context (not owned).

#include "Graphics/CGContext.h"
#include "Graphics/HIShape.h"
#include "HIToolbox/WindowProperties.h"
#include "foundation/Rect.h"

class PEGraphicsDelegate {
public:
    PEGraphicsDelegate() = default;
    virtual ~PEGraphicsDelegate();
    PEGraphicsDelegate(const PEGraphicsDelegate&) = delete;
    PEGraphicsDelegate& operator=(const PEGraphicsDelegate&) = delete;

    // Lets the host set up a context before the engine draws into it; the
    // base leaves it as it is.
    virtual void PrepareContext(CGContextRef context);
    // The area the text is laid out and drawn in.
    virtual Rect GetContentBounds() = 0;
    virtual WindowRef GetWindow() = 0;
    // Marks the shape for redrawing, at once with renderNow.
    virtual void InvalidateShape(HIShapeRef shape, bool renderNow) = 0;
    // Moves the contents of rect by (dx, dy).
    virtual void ScrollRect(CGRect rect, CGFloat dx, CGFloat dy) = 0;

    // Invalidates one rectangle (through InvalidateShape).
    void InvalidateRect(const CGRect& rect, bool renderNow);

    int nestingCount = 0;
    CGContextRef context = nullptr;
};

// The delegate of one printing pass: the page is drawn once, so there is
// nothing to invalidate or scroll; the content bounds are the page's text
// area given at construction, and there is no window.
class PEPrintGraphicsDelegate : public PEGraphicsDelegate {
public:
    explicit PEPrintGraphicsDelegate(const Rect& bounds = Rect()) : fBounds(bounds) {}

    Rect GetContentBounds() override { return fBounds; }
    WindowRef GetWindow() override { return nullptr; }
    void InvalidateShape(HIShapeRef, bool) override {}
    void ScrollRect(CGRect, CGFloat, CGFloat) override {}
    void SetContentBounds(const Rect& bounds) { fBounds = bounds; }

private:
    Rect fBounds;
};

// A raise of a delegate's nestingCount for the life of the holder.
class StGraphicsDelegateNesting {
public:
    explicit StGraphicsDelegateNesting(PEGraphicsDelegate* delegate) : fDelegate(delegate) {
        if (fDelegate)
            ++fDelegate->nestingCount;
    }
    ~StGraphicsDelegateNesting() {
        if (fDelegate)
            --fDelegate->nestingCount;
    }
    StGraphicsDelegateNesting(const StGraphicsDelegateNesting&) = delete;
    StGraphicsDelegateNesting& operator=(const StGraphicsDelegateNesting&) = delete;

private:
    PEGraphicsDelegate* fDelegate;
};

// The part of shape inside rect, as a new shape owned by the caller; null
// when either cannot be made.
HIShapeRef CopyShapeIntersectionWithRect(HIShapeRef shape, CGRect rect);
