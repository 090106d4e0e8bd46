#pragma once
// CStatusBarItem: one cell of a bar of cells drawn by a view (the status bar
// at the foot of a text view, the editing window's navigation bar). An item
// has a width, draws itself in the rectangle its bar gives it, is shown or
// hidden by a preference or by a property of its host, can be enabled or
// disabled, tracks clicks, has a help text and can be bound to a menu
// command, so that choosing the command clicks the item.
//
// Life: made by its host view after the bar (MStatusBarItemManager) exists;
// the constructor registers it with the bar, which owns it and deletes it.
// A preference-bound item listens to the preference store while it lives.
//
// Main thread only.

#include "foundation/CBroadcaster.h"
#include "foundation/CListener.h"
#include "foundation/ObjectRef.h"
#include "foundation/Rect.h"
#include "windows/ViewGeometry.h"

#include "Graphics/CGContext.h"
#include "HIToolbox/Menus.h"

class MStatusBarItemManager;

// The property code of an item whose visibility follows a preference.
enum : OSType { kStatusBarVisibilityFromPreference = 'null' };

class CStatusBarItem : public CListener {
public:
    // *status gets the status of joining the bar. With visibilityCode 'null'
    // the item follows the boolean preference visibilityPrefKey (always
    // shown without one); another code asks the bar's GetItemVisibility.
    CStatusBarItem(OSStatus* status, MStatusBarItemManager* manager, OSType visibilityCode,
                   CFStringRef visibilityPrefKey, bool tracksClicks, bool rightAligned, UInt32 commandID);
    ~CStatusBarItem() override;

    // "PrefChanged" for the item's key and "StatusBarVisibilityPropertyChange"
    // for its code (the parameter points at the OSType) set its visibility.
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

    // Draws the item in its rectangle (host-view coordinates): nothing here.
    virtual void Draw(Rect rect, bool pressed, CGContextRef context);
    // A click in the item: tracks it when the item tracks clicks and shows
    // the alert of a failed action.
    virtual void Click(Rect rect, FloatPoint where, UInt32 modifiers);
    // Clicks the item from a command, at the rectangle's top-left corner.
    virtual void MouseDown(Rect rect);
    // The least width the item needs to be shown (GetContentWidth here).
    virtual float GetWidth();
    // The width it takes when there is room (0 here).
    virtual float GetContentWidth();
    // A new copy of the help text, or null.
    virtual CFStringRef CopyHelpText();
    // The item's action after a click released inside it: noErr here.
    virtual OSStatus PerformAction();
    virtual void VisibilityChanged(bool visible);

    void SetVisible(bool visible);
    bool IsVisible() const { return fVisible; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }
    void SetHelpText(CFStringRef text);
    bool IsRightAligned() const { return fRightAligned; }
    bool TracksClicks() const { return fTracksClicks; }
    UInt32 GetCommandID() const { return fCommandID; }
    OSType GetVisibilityCode() const { return fVisibilityCode; }
    MStatusBarItemManager* GetManager() const { return fManager; }

    // Follows the mouse from a press in the item until the release, showing
    // the item pressed while the mouse is inside; PerformAction when the
    // release is inside, else noErr. A disabled item answers noErr at once.
    OSStatus TrackClick(Rect rect, FloatPoint where);

    // A text width turned into an item width (the margins of a text item).
    static float AddTextMargins(float width) { return width + 11 + 1; }
    // The width of the text in the small system font; 0 for an empty text.
    // With useCache the width is remembered (for constant texts only: the
    // cache is bounded and emptied when full).
    static float MeasureText(CFStringRef text, bool useCache);

private:
    MStatusBarItemManager* fManager;
    bool fVisible = true;
    bool fEnabled = true;
    bool fTracksClicks;
    bool fRightAligned;
    UInt32 fCommandID;
    ObjectRef<CFStringRef> fHelpText;
    OSType fVisibilityCode;
    ObjectRef<CFStringRef> fVisibilityPrefKey;
};

// CStatusBarPopupItem: an item with a pop-up menu that opens on a click and
// broadcasts the chosen entry (choiceMessage, with a StatusBarPopupChoice as
// the parameter). The menu is filled by the callback before each pop-up; a
// failing callback ends the click silently. An item with a menu ID starts
// each pop-up with a fresh copy of that menu resource (HIToolbox/
// MenuResources.h); one whose menu cannot be loaded does nothing on a click.
// Without an ID each pop-up starts with an empty menu.
class CStatusBarPopupItem;

struct StatusBarPopupChoice {
    CStatusBarPopupItem* item;
    MenuRef menu;
    SInt16 entry;
};

using StatusBarPopulateMenu = OSStatus (*)(CStatusBarPopupItem* item, MenuRef menu, SInt16* popupItem, void* refcon);

enum : SInt32 { kStatusBarArrowAtLeft = 0x80 };

class CStatusBarPopupItem : public CStatusBarItem, public CBroadcaster {
public:
    // *status is paramErr without a callback.
    CStatusBarPopupItem(OSStatus* status, MStatusBarItemManager* manager, OSType visibilityCode,
                        CFStringRef visibilityPrefKey, bool rightAligned, SInt32 arrowFlags, SInt16 menuID,
                        StatusBarPopulateMenu populateMenu, void* refcon, CFStringRef choiceMessage,
                        UInt32 commandID);

    void Draw(Rect rect, bool pressed, CGContextRef context) override;
    void Click(Rect rect, FloatPoint where, UInt32 modifiers) override;
    virtual void MenuDidClose(MenuRef menu);
    virtual float GetTitleWidth() = 0;
    virtual void DrawTitle(Rect rect, float left, float right, bool pressed, CGContextRef context) = 0;

    // The global point a pop-up with that entry opens at: below the item for
    // a negative entry, over it otherwise.
    Point MenuLocation(Rect rect, SInt16 popupItem) const;
    // The number of entries of the menu resource (0 without one).
    UInt16 GetBaseItemCount() const { return fBaseItemCount; }

private:
    SInt32 fArrowFlags;
    SInt16 fMenuID;
    UInt16 fBaseItemCount = 0;
    StatusBarPopulateMenu fPopulateMenu;
    void* fRefcon;
    ObjectRef<CFStringRef> fChoiceMessage;
};
