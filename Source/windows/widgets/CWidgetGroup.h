#pragma once
// CWidgetGroup: an ordered list of widgets (never owned) and of child groups
// (owned: a child group is made with new and a parent, and is deleted with
// the parent, or unlinks itself from it when deleted first). CEditGroup is a
// pane's keyboard-focus chain: the widget with the focus, and whether Return
// ends editing. Main thread only.

#include "controls/FloatPoint.h"
#include "Graphics/CGContext.h"
#include "Graphics/HIShape.h"

#include <functional>
#include <vector>

class CWidget;
class NSCursor;

class CWidgetGroup {
public:
    explicit CWidgetGroup(CWidgetGroup* parent = nullptr);
    virtual ~CWidgetGroup();
    CWidgetGroup(const CWidgetGroup&) = delete;
    CWidgetGroup& operator=(const CWidgetGroup&) = delete;

    // Appends an entry for the widget.
    void AddWidget(CWidget* widget);
    // Calls the block once per entry's widget, in order, over a copy of the
    // list (the block may change the group).
    void ForEachWidget(const std::function<void(CWidget*)>& block) const;
    bool ContainsWidget(const CWidget* widget) const;
    // Removes the first entry holding the widget (nothing when none does).
    void RemoveWidget(const CWidget* widget);
    CWidget* GetFirstWidget() const;
    // The widget after the given one; null at the end or when it is not here.
    CWidget* GetWidgetAfter(const CWidget* widget) const;

    void ShowAll();
    void HideAll();
    void ActivateAll();
    void DeactivateAll();
    void DrawAll(HIShapeRef update, CGContextRef context);
    // Deletes every widget (the entries stay until removed).
    void DeleteAll();

    // The widget under the point that lies on top (the last one in order):
    // visible, and unless anyWidget also enabled and clickable; null for none.
    CWidget* FindWidgetAt(FloatPoint point, bool anyWidget) const;
    // The cursor of the first visible, enabled widget holding the point that
    // answers one; nil for none.
    NSCursor* CopyCursorAt(FloatPoint point, UInt32 modifiers) const;

    CWidgetGroup* GetParent() const { return fParent; }
    const std::vector<CWidgetGroup*>& GetChildren() const { return fChildren; }

private:
    CWidgetGroup* fParent;
    std::vector<CWidgetGroup*> fChildren;  // owned
    std::vector<CWidget*> fEntries;
};

// Every widget of a pane, in registration order.
class CWidgetPaneGroup : public CWidgetGroup {
public:
    using CWidgetGroup::CWidgetGroup;
};

class CEditGroup : public CWidgetGroup {
public:
    explicit CEditGroup(bool returnEndsEditing, CWidgetGroup* parent = nullptr)
        : CWidgetGroup(parent), fReturnEndsEditing(returnEndsEditing) {}

    CWidget* GetFocus() const { return fFocus; }
    bool ReturnEndsEditing() const { return fReturnEndsEditing; }
    // The focus loses it (LoseFocus) and becomes null.
    void ClearFocus();
    // Nothing when the widget has the focus already; otherwise the old focus
    // loses it and the widget (may be null) takes it.
    void SetFocus(CWidget* widget);

private:
    CWidget* fFocus = nullptr;
    bool fReturnEndsEditing;
};
