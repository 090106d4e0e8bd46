#pragma once
// MStatusBarItemManager: the bar of status-bar items (CStatusBarItem) that a
// view shows, mixed into the CView beside it. It owns the items and keeps
// each one's rectangle, lays them out in the bar rectangle the host gives
// (GetStatusBarRect): left-aligned items from the left edge, right-aligned
// ones from the right edge less a scroll bar's width, neighbours sharing one
// pixel column, an item that does not fit getting no width. It draws them,
// hands clicks and menu commands to them and redraws single items.
//
// The host calls LayoutItems from its Layout, DrawItems from its Draw,
// HandleClick from its MouseDown and UpdateCommandStatus / ObeyCommand from
// its command handling. Rectangles are closed on the top and left and open
// on the bottom and right.
//
// Life: the destructor deletes the items. Main thread only.

#include "foundation/Rect.h"
#include "windows/ViewGeometry.h"

#include "Graphics/CGContext.h"

#include <vector>

class CStatusBarItem;
class CView;

class MStatusBarItemManager {
public:
    MStatusBarItemManager() = default;
    virtual ~MStatusBarItemManager();
    MStatusBarItemManager(const MStatusBarItemManager&) = delete;
    MStatusBarItemManager& operator=(const MStatusBarItemManager&) = delete;

    // Lays the items out; with redraw, the changed places (and the forced
    // item's) are invalidated.
    virtual void LayoutItems(bool redraw, CStatusBarItem* forcedItem);
    // Whether an item bound to a host property is shown: false here.
    virtual bool GetItemVisibility(OSType code);
    // The border sides stroked around the bar background: none here.
    virtual UInt32 GetBarBorderSides();
    // The bar rectangle in host-view coordinates (empty: no bar).
    virtual Rect GetStatusBarRect() = 0;
    virtual void DrawItem(CStatusBarItem* item, CGContextRef context, Rect rect, bool pressed);
    // The host's background with the sides stroked.
    virtual void DrawBackground(Rect rect, bool pressed, UInt32 sides, CGContextRef context);

    // Called by the item's constructor: the item joins with an empty place.
    OSStatus AddItem(CStatusBarItem* item);
    void SetActiveState(UInt8 state);
    UInt8 GetActiveState() const { return fActiveState; }
    void RedrawItem(CStatusBarItem* item);
    // The item's rectangle; all zeros when it is not in the bar or hidden.
    Rect GetItemRect(CStatusBarItem* item) const;
    CStatusBarItem* FindItemAt(FloatPoint where, Rect* outRect) const;
    bool HandleClick(FloatPoint where, UInt32 modifiers);
    void DrawItems(CGContextRef context);
    // Enables the command's menu items when an item carrying it is visible
    // and enabled; eventNotHandledErr when no item carries it.
    OSStatus UpdateCommandStatus(UInt32 command);
    bool ObeyCommand(UInt32 command, OSStatus* status);
    // Room kept free at the bar's left end (a line-number bar's width).
    void SetLeadingInset(UInt16 inset) { fLeadingInset = inset; }
    UInt16 GetLeadingInset() const { return fLeadingInset; }
    size_t CountItems() const { return fItems.size(); }
    // The item at index (in the order the items joined), or null.
    CStatusBarItem* GetItem(size_t index) const { return index < fItems.size() ? fItems[index].item : nullptr; }

    // The item being clicked or popped up, and whether it shows pressed.
    CStatusBarItem* GetTrackedItem() const { return fTrackedItem; }
    bool IsTrackedItemPressed() const { return fTrackedItemPressed; }
    void SetTrackedItem(CStatusBarItem* item, bool pressed) {
        fTrackedItem = item;
        fTrackedItemPressed = pressed;
    }

    // The view the bar is part of: the manager itself when it is a view,
    // else the view SetHostView named (not owned).
    CView* GetHostView();

protected:
    // For a manager that draws into another view (a text view's status strip).
    void SetHostView(CView* view) { fHostView = view; }

private:
    struct ItemRecord {
        CStatusBarItem* item;
        Rect rect;
    };
    void Invalidate(const Rect& rect);

    std::vector<ItemRecord> fItems;
    UInt16 fLeadingInset = 0;
    CView* fHostView = nullptr;
    UInt8 fActiveState = 0;
    CStatusBarItem* fTrackedItem = nullptr;
    bool fTrackedItemPressed = false;
};
