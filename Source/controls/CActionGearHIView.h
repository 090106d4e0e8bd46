#pragma once
// CActionGearHIView: the small action button with a gear image of list
// windows ("com.orvane.CActionGearHIView", kind 'Q*lt'/'AcGg', 28 x 20 by
// default). It draws a gray bevel (or a background colour its creator
// supplies) with its image centred, pops its menu up under itself (above
// itself when the menu would leave the screen), and without a menu behaves
// as a push button: a press released inside answers part 10.
//
// Life: made with Create (or by the toolbox from a nib); the object lives as
// long as its HIView and holds its menu, images and colour block.
//
// Failure: Create answers paramErr without a frame or output; a missing
// image resource leaves the button without an image.

#include "controls/XTHIView.h"
#include "foundation/ObjectRef.h"
#include "HIToolbox/Menus.h"

#include <functional>
#include <memory>

class NSColor;
class NSImage;

#define kCActionGearHIViewClassID CFSTR("com.orvane.CActionGearHIView")

enum : OSType {
    kActionGearKind = 'AcGg',
    kActionGearImageParam = 'Imag',  // of the creation event: the image resource's name
};

class CActionGearHIView : public XTHIView {
public:
    using BackgroundColorProvider = std::function<NSColor*(bool active, bool pressed)>;

    explicit CActionGearHIView(HIViewRef view);
    ~CActionGearHIView() override;

    static OSStatus RegisterClass();
    static CFStringRef GetClassID() { return kCActionGearHIViewClassID; }
    static float GetDefaultWidth() { return 28; }
    static float GetDefaultHeight() { return 20; }
    static OSStatus Create(const HIRect* frame, MenuRef menu, HIViewRef* outView, CActionGearHIView** outObject);
    static CActionGearHIView* FromHIView(HIViewRef view);

    void SetMenu(MenuRef menu);
    MenuRef GetMenu() const { return fMenu.get(); }
    void SetImage(NSImage* image);
    void SetImageNamed(CFStringRef name);
    NSImage* GetImage() const { return fImage; }
    void SetBackgroundColorProvider(BackgroundColorProvider provider) { fBackgroundColor = std::move(provider); }
    void SetDrawsFrame(bool draws) { fDrawsFrame = draws; }
    bool IsPressed() const { return fPressed; }
    // Shows itself pressed, pops the menu up and shows itself released;
    // nothing without a menu.
    void PopUpMenu();
    // The global top-left corner the menu opens at: under the gear, or
    // above it when a menu of that height would reach below the screen's
    // available area.
    Point MenuLocation(float menuHeight) const;

    OSStatus Initialize(EventRef initEvent) override;
    ControlKind GetKind() override { return {'Q*lt', kActionGearKind}; }
    UInt32 GetControlFeatures() override;
    void Draw(HIShapeRef dirty, CGContextRef context) override;
    ControlPartCode HitTest(HIPoint) override { return kControlButtonPart; }
    OSStatus HandleOtherControlEvent(EventRef event, ControlPartCode* part) override;

private:
    void SetPressed(bool pressed);
    ControlPartCode TrackWithoutMenu();

    ObjectRef<NSImage*> fImage, fDisabledImage, fPressedImage;
    bool fDrawsFrame = true;
    struct MenuReleaser {
        void operator()(MenuRef menu) const { ReleaseMenu(menu); }
    };
    std::unique_ptr<OpaqueMenuRef, MenuReleaser> fMenu;  // retained
    bool fPressed = false;
    BackgroundColorProvider fBackgroundColor;
};
