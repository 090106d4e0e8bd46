#pragma once
// CPaneListWidget: a widget showing a scrolling flat list whose every row
// carries a widget pane of its own (CPaneListPane, owned by the row's
// CPaneListItem). The list's rows, selection and scrolling are the list
// engine's; the widget keeps every pane placed on its row however the list
// scrolls (panes scrolled off sit in a band one pane high just above or
// below the list, their controls hidden), the pane's widgets moving with
// it; it moves the
// keyboard focus from pane to pane with Tab and Shift-Tab, sends Home, End,
// Page Up and Page Down to the list and other keys to the focused pane, and
// sends clicks to the scroll bar, to the pane under them, or (when the pane
// leaves them) to the list.
//
// Life: the widget owns its list from construction (a list whose creation
// fails is deleted at once and the widget has none) and deletes it with
// itself; the list owns its items, each item its pane, each pane its
// widgets. The pane height is the constructor's (0 by default) unless a
// subclass answers GetPaneHeight. Main thread only.

#include "controls/CFlatList.h"
#include "windows/widgets/CWidgetPane.h"

#include <memory>

class CPaneListItem;
class CPaneListWidget;

class CPaneListPane : public CWidgetPane {
public:
    using CWidgetPane::CWidgetPane;

    // A selected row's theme background; always true.
    bool DrawBackground() override;
    // Tab moves through the pane's chain (or starts it); other keys as a pane's.
    bool HandleKey(UniChar charCode, UInt32 keyCode, UInt32 modifiers, double time) override;
    // The frame rounded outward to whole points; false when unchanged. The
    // pane's widgets move with it, so that they stay on their row.
    virtual bool SetFrame(float top, float left, float bottom, float right);
    // The pane's controls show only while they lie wholly inside the area
    // (the list): a row scrolled out takes its controls out of sight.
    void ClipWidgetsTo(const Rect& area);

    CPaneListItem* GetItem() const { return item; }
    void SetItem(CPaneListItem* owner) { item = owner; }

private:
    CPaneListItem* item = nullptr;
};

class CPaneListItem : public CFlatListItem {
public:
    // Owns the pane.
    CPaneListItem(CBigList* list, CPaneListPane* pane) : CFlatListItem(list), pane(pane) {}

    // The pane draws the row (no row button).
    void Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) override;
    CPaneListPane* GetPane() const { return pane.get(); }

private:
    std::unique_ptr<CPaneListPane> pane;
};

class CPaneListWidget : public CWidget {
public:
    CPaneListWidget(CWidgetPane* owner, CFlatList* list, bool acceptsDrops, float paneHeight = 0);
    ~CPaneListWidget() override;

    virtual float GetPaneHeight() { return paneHeight; }
    virtual CPaneListItem* CreatePaneItem(float top, float left, float bottom, float right);
    // A new row with a pane at the row (0: first; past the end: appended),
    // scrolled into view; null without a list.
    virtual CPaneListItem* InsertPane(int row);
    virtual void RemovePane(int row);
    virtual void RemovePaneItem(CPaneListItem* item);
    virtual bool HasFocusedPane();
    virtual bool FocusFirstPane();
    virtual bool FocusLastPane();
    virtual bool FocusNextPane(CPaneListPane* pane);
    virtual bool FocusPreviousPane(CPaneListPane* pane);

    void Show() override;
    void Hide() override;
    void TakeFocus() override;
    void LoseFocus() override;
    bool CanTakeFocus() override { return true; }
    void Disable() override;
    void Activate() override;
    void Deactivate() override;
    void Draw(HIShapeRef update, CGContextRef context) override;
    void MoveTo(float h, float v) override;
    void SetSize(float width, float height) override;
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    void Click(const FloatPoint* point, UInt32 modifiers, double time) override;
    void KeyDown(UniChar charCode, UInt32 keyCode, UInt32 modifiers, double time) override;
    NSCursor* CopyCursorAt(FloatPoint point, UInt32 modifiers) override;

    static CPaneListPane* GetPaneAtRow(CFlatList* list, int row);
    static CPaneListPane* FindFocusedPane(CFlatList* list);
    bool HasSelection() const;
    int GetFirstSelectedRow() const;
    int CountPanes() const;
    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);
    void DeselectRow(int row) { SetRowSelected(row, false); }
    void DeselectAll();
    bool IsPointInScrollBar(float v, float h) const;
    void HandleListKey(UniChar charCode, UInt32 keyCode, UInt32 modifiers, double time);

    CFlatList* GetList() const { return list.get(); }

private:
    void LayoutPanes();
    // Every row's pane on its plain row frame.
    void PlacePanesOnRows();
    void ClipPanesToList();
    void ScrollPaneIntoView(CPaneListPane* pane);
    // Focuses the first pane that takes it, walking from the row by step; whether one did.
    bool FocusPaneFrom(int row, int step, bool setOwnerFocus);
    void ShortenScrollBar();
    bool IsOwnersFocus() const;
    bool IsKeyWindow() const;
    CEditGroup* OwnerEditGroup() const { return pane ? &pane->GetEditGroup() : nullptr; }

    std::unique_ptr<CFlatList> list;
    float paneHeight;
};
