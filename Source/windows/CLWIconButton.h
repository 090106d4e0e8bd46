#pragma once
// CLWIconButton: a lightweight icon button without a control of its own: its
// owner view places it (SetPosition), draws it (Draw) and hands it clicks
// (TrackClick). A click released inside broadcasts its click message with
// the button as the parameter.
//
// Sizes by flags: large (bit 0) 36-point frame, 32-point icon, 41 to the
// next button; small (bit 1) 12, 12, 17; regular 22, 16, 27.
//
// Life: owned by the view or toolbar that made it. Main thread only.

#include "foundation/CBroadcaster.h"
#include "foundation/ObjectRef.h"
#include "foundation/Rect.h"
#include "windows/CButton.h"
#include "windows/ViewGeometry.h"

#include "Graphics/CGContext.h"

class CView;
class NSImage;

enum : SInt32 {
    kIconButtonLarge = 1 << 0,
    kIconButtonSmall = 1 << 1,
};

class CLWIconButton : public CBroadcaster {
public:
    CLWIconButton(CView* owner, CFStringRef clickMessage, SInt32 flags, CFStringRef imageName);
    ~CLWIconButton() override;

    void SetImage(NSImage* image);
    // Places the button's top-left corner; answers where the next one goes.
    Point SetPosition(Point topLeft);
    SInt16 GetWidth() const;
    SInt16 GetHeight() const { return GetWidth(); }
    SInt16 GetIconSide() const;
    const Rect& GetFrame() const { return fFrame; }
    void SetActive(bool active);
    void SetEnabled(bool enabled);
    void SetVisible(bool visible) { fVisible = visible; }
    bool ContainsPoint(Point where) const;
    // Follows a press until its release; true when released inside.
    bool TrackClick(Point where);
    void Draw(CGContextRef context);
    // The image Draw would use now (null: nothing drawn).
    NSImage* CurrentImage() const;
    void SetHelpStringIDs(SInt16 listID, SInt16 index, SInt16 extendedListID, SInt16 extendedIndex) {
        fHelpStringIDs.Set(listID, index, extendedListID, extendedIndex);
    }
    bool GetHelpStringIDs(SInt16* listID, SInt16* index, SInt16* extendedListID, SInt16* extendedIndex) const {
        return fHelpStringIDs.Get(listID, index, extendedListID, extendedIndex);
    }

private:
    void Invalidate();
    SInt16 Step() const;

    CView* fOwner;
    ObjectRef<CFStringRef> fClickMessage;
    SInt32 fFlags;
    ObjectRef<NSImage*> fImage, fPressedImage, fDisabledImage;
    bool fActive = false;
    bool fEnabled = true;
    bool fVisible = true;
    bool fTracking = false;
    bool fInside = false;
    Rect fFrame;
    ButtonHelpStringIDs fHelpStringIDs;
};
