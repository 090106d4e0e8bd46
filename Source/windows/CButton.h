#pragma once
// Buttons that views place without a nib:
//   CButton            one control (push button, check box, or any HIView
//                      of a class) in the window's content view, shown only
//                      while both it and its owner view are visible, active
//                      like its owner; a hit calls its action procedure.
//   CCheckboxButton    a check box mirroring a bool, broadcasting
//                      "CheckboxDidChangeState" when it changes.
//   CSquarePopupButton an action-gear pop-up button (image and menu).
//
// Life: a button registers with its owner view's CButtonManager, which owns
// it and deletes it with the view; the button disposes of its control.
// The button holds a reference to its control and takes it out of the
// window when it goes. An exception from an action is displayed and does not
// leave the handler.
// Main thread only.

#include "foundation/CBroadcaster.h"
#include "foundation/ObjectRef.h"
#include "foundation/Rect.h"
#include "windows/ViewGeometry.h"

#include "CoreServices/TextUtils.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"

class CButton;
class CView;

using CButtonAction = void (*)(CButton* button, UInt32 modifiers, SInt32 value, void* refcon);

enum : SInt16 {
    kButtonKindPush = 368,
    kButtonKindCheckBox = 369,
};
enum : UInt32 { kButtonOptionSmall = 1 << 0 };

// Where a button's help texts come from in the string lists: the list and
// index of the help text, then of the extended help text (0: none).
struct ButtonHelpStringIDs {
    SInt16 listID = 0, index = 0, extendedListID = 0, extendedIndex = 0;
    void Set(SInt16 list, SInt16 item, SInt16 extendedList, SInt16 extendedItem) {
        *this = {list, item, extendedList, extendedItem};
    }
    // True when either list is set.
    bool Get(SInt16* list, SInt16* item, SInt16* extendedList, SInt16* extendedItem) const {
        *list = listID;
        *item = index;
        *extendedList = extendedListID;
        *extendedItem = extendedIndex;
        return listID || extendedListID;
    }
};

class CButton {
public:
    // A new push button (368) or check box (369) titled from the string list
    // (0, 0: no title); without a frame 70 x 28 at the origin.
    CButton(SInt16 kind, UInt32 options, SInt16 titleListID, SInt16 titleIndex, const QDRect* frame, CView* owner,
            CButtonAction action, SInt32 value, void* refcon);
    // Wraps a control the caller placed.
    CButton(ControlRef control, CView* owner, CButtonAction action, SInt32 value, void* refcon);
    // A new view of the class in the window's content view.
    CButton(CFStringRef classID, CView* owner, CButtonAction action, SInt32 value, void* refcon);
    virtual ~CButton();
    CButton(const CButton&) = delete;
    CButton& operator=(const CButton&) = delete;

    virtual SInt16 GetIdealWidth() { return 0; }
    // Help texts as Str255 strings (Mac OS Roman); false here.
    virtual bool GetHelpTagStrings(FloatPoint where, Str255 help, Str255 extendedHelp, Rect* frame);
    virtual bool GetHelpTagContent(FloatPoint where, CFStringRef* help, CFStringRef* extendedHelp, Rect* frame);
    virtual void SetValue(SInt16 value);
    virtual SInt16 GetValue();

    ControlRef GetControl() const { return fControl; }
    CView* GetOwner() const { return fOwner; }
    void SetFrame(const Rect& frame);
    void SizeToFit();
    void SetVisible(bool visible);
    bool IsVisible() const;
    // Shows the control while both the button and its owner are visible.
    void ApplyVisibility();
    void SetActive(bool active);
    void SetEnabled(bool enabled);
    void SetTitle(CFStringRef title);
    // Makes the push button the default one (or not); the state before.
    bool SetDefault(bool makeDefault);
    // Highlights the button for the time (0: a sixth of a second; negative:
    // no wait); false, with nothing changed, for an inactive or disabled one.
    bool Flash(double seconds);
    void SetHelpText(CFStringRef help, CFStringRef extendedHelp);
    void SetHelpStringIDs(SInt16 listID, SInt16 index, SInt16 extendedListID, SInt16 extendedIndex) {
        fHelpStringIDs.Set(listID, index, extendedListID, extendedIndex);
    }
    bool GetHelpStringIDs(SInt16* listID, SInt16* index, SInt16* extendedListID, SInt16* extendedIndex) const {
        return fHelpStringIDs.Get(listID, index, extendedListID, extendedIndex);
    }
    void Redraw();

protected:
    void Attach();
    void SetAction(CButtonAction action) { fAction = action; }

private:
    static OSStatus HitHandler(EventHandlerCallRef call, EventRef event, void* button);

    bool fVisible = true;
    CButtonAction fAction;
    SInt32 fValue;
    void* fRefcon;
    EventHandlerRef fHitHandler = nullptr;
    ControlRef fControl = nullptr;
    CView* fOwner;
    ButtonHelpStringIDs fHelpStringIDs;
    ObjectRef<CFStringRef> fHelpText, fExtendedHelpText;
};

class CCheckboxButton : public CButton, public CBroadcaster {
public:
    // size 1: the small check box. With boundValue the box mirrors it.
    CCheckboxButton(SInt32 size, SInt16 titleListID, SInt16 titleIndex, const QDRect* frame, CView* owner,
                    UInt8* boundValue);
    SInt16 GetIdealWidth() override;
    void SetValue(SInt16 value) override;
    SInt16 GetValue() override;
    void Toggle() { SetValue(GetValue() ? 0 : 1); }

private:
    static void Clicked(CButton* button, UInt32 modifiers, SInt32 value, void* refcon);
    UInt8* fBoundValue;
    SInt32 fSize;
};

class CSquarePopupButton : public CButton {
public:
    // Without a frame 28 x 20 at the origin.
    CSquarePopupButton(CView* owner, const QDRect* frame, MenuRef menu, CFStringRef imageName, CButtonAction action,
                       SInt32 value, void* refcon);
    void SetMenu(MenuRef menu);
    void SetImageResource(CFStringRef imageName);

private:
    static ControlRef MakeGear(const QDRect* frame, MenuRef menu, CFStringRef imageName);
};
