#pragma once
// XTRoundRectButton: a pill-shaped push button with a gray gradient whose
// left or right end can be flat, so that two buttons join into one
// segmented pair (the quick-find bar's previous and next arrows). It is a
// view class of its own (class ID "com.orvane.XTRoundRectButton", control
// kind 'Q*lt'/'RRBu') drawn entirely by this object: a press and release in
// its outline hit the button part (10), which CButton turns into its action.
//
// Its content is a title (the control's title) or one of the two arrow
// images the quick-find bar uses, drawn 8 x 8 in the centre.
//
// Life: RegisterXTRoundRectButtonClass once per process before the first
// button is made (repeating it does nothing); buttons live as long as their
// views. Main thread only.

#include "controls/XTHIView.h"

#define kXTRoundRectButtonClassID CFSTR("com.orvane.XTRoundRectButton")

OSStatus RegisterXTRoundRectButtonClass();
CFStringRef GetXTRoundRectButtonClassID();

class XTRoundRectButton : public XTHIView {
public:
    enum class Image { kNone, kGoLeft, kGoRight };
    static constexpr ControlPartCode kButtonPart = 10;
    static constexpr CGFloat kImageSide = 8;

    explicit XTRoundRectButton(HIViewRef view);
    static OSStatus Construct(HIObjectRef object, XTHIObject** outObject);
    // The button object of a view of this class, else null.
    static XTRoundRectButton* FromView(HIViewRef view);

    ControlKind GetKind() override { return {'Q*lt', 'RRBu'}; }
    void Draw(HIShapeRef shape, CGContextRef context) override;
    ControlPartCode HitTest(HIPoint where) override;

    bool GetFlatLeftEdge() const { return fFlatLeftEdge; }
    void SetFlatLeftEdge(bool flat);
    bool GetFlatRightEdge() const { return fFlatRightEdge; }
    void SetFlatRightEdge(bool flat);
    Image GetImage() const { return fImage; }
    void SetImage(Image image);

    // The outline in view coordinates (inset by a point on every side when
    // asked) traced into the context's current path.
    void AddOutlinePath(CGContextRef context, bool inset) const;
    // Whether the point lies inside the outline (not inset).
    bool OutlineContains(HIPoint point) const;
    // Where the image's top-left corner goes for the bounds and edges.
    static CGPoint ImageOrigin(CGRect bounds, bool flatLeft, bool flatRight);

    // The gray levels of the drawing.
    static constexpr CGFloat kFillNormal = 0.70, kFillPressed = 0.55, kFillDisabled = 0.8;
    static constexpr CGFloat kGradientNormalTop = 0.95, kGradientNormalBottom = 0.84;
    static constexpr CGFloat kGradientPressedTop = 0.45, kGradientPressedBottom = 0.65;
    static constexpr CGFloat kImageOpacityEnabled = 1.0, kImageOpacityDisabled = 0.35;

private:
    void DrawGradient(CGContextRef context, CGRect bounds, bool pressed) const;
    void DrawTitle(CGContextRef context, CGRect bounds, bool enabled) const;
    void DrawImage(CGContextRef context, CGRect bounds, bool enabled) const;

    bool fFlatLeftEdge = false;
    bool fFlatRightEdge = false;
    Image fImage = Image::kNone;
};
