#pragma once
// Checkbox outlines: every node has a checked state (unchecked, checked or
// mixed). Checking or unchecking a node does the same to its whole subtree;
// a parent is checked when all its children are, unchecked when none is,
// and mixed otherwise, unless the list keeps every check box independent.
// Each change is broadcast as kMsgCheckboxListCheckedStateChanged with a
// CheckboxListChange record.

#include "controls/CHierList.h"

#include <utility>

extern const CFStringRef kMsgCheckboxListCheckedStateChanged;

class CCheckboxHierList;

enum : SInt16 { kCheckboxUnchecked = 0, kCheckboxChecked = 1, kCheckboxMixed = 2 };

class CCheckboxHierNode : public CHierNode {
public:
    explicit CCheckboxHierNode(CHierList* list = nullptr) : CHierNode(list, true) {}
    CCheckboxHierNode(CHierList* list, const CHierNode& like) : CHierNode(list, like.IsContainer()) {}

    void Unlink() override;
    void DeleteChildren() override;
    CHierNode* NewNode() override;
    CHierListItem* NewListItem() override;
    void AddFirstChildWithRows(CHierNode* node) override;
    void AddLastChildWithRows(CHierNode* node) override;
    void InsertBeforeWithRows(CHierNode* node) override;
    void InsertAfterWithRows(CHierNode* node) override;
    // The modifier combinations (Command, Shift, Option) with which a click
    // sets the whole subtree; none by default.
    virtual bool ClickAffectsSubtree(UInt32) { return false; }

    SInt16 GetCheckedState() const { return fCheckedState; }
    void SetCheckedState(SInt16 state);
    bool IsCheckboxDisabled() const { return fCheckboxDisabled; }
    void SetCheckboxDisabled(bool disabled);
    bool IsDisabledWhenEmpty() const { return fDisabledWhenEmpty; }
    void SetDisabledWhenEmpty(bool disabled);
    // Disabled, or disabled while empty and without children.
    bool IgnoresClicks() const { return fCheckboxDisabled || (fDisabledWhenEmpty && !HasChildren()); }
    bool HasStateInSubtree(SInt16 state, bool recursive) const;
    void RecomputeFromChildren();

private:
    CCheckboxHierList* CheckboxList() const;
    void Propagate();
    void PropagateDown();
    void PropagateUp();

    SInt16 fCheckedState = kCheckboxUnchecked;
    bool fIsPropagating = false;
    bool fCheckboxDisabled = false;
    bool fDisabledWhenEmpty = false;
};

class CCheckboxHierListItem : public CHierListItem {
public:
    using CHierListItem::CHierListItem;

    void Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) override;
    Rect GetCheckboxRect(const Rect& rowRect);
    // Follows the mouse from a press on the check box; true when released
    // inside and the state changed.
    bool TrackCheckboxClick(FloatPoint point, UInt32 modifiers);
    // The click's effect without the mouse: the state changes of a release
    // inside the check box with these modifiers.
    void ApplyCheckboxClick(UInt32 modifiers);

private:
    int fControlSize = 2;
    ThemeButtonKind fButtonKind = kThemeCheckBox;
    bool fCheckboxTracking = false;
    bool fCheckboxPressed = false;
};

struct CheckboxListChange {
    CCheckboxHierList* list;
    CCheckboxHierNode* node;
};

class CCheckboxHierList : public CHierList {
public:
    using CHierList::CHierList;
    ~CCheckboxHierList() override;

    OSStatus Click(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick) override;
    OSStatus TrackTwistClick(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick,
                             int* toggledRow) override;
    CHierNode* CreateRootNode() override { return new CCheckboxHierNode(this); }

    bool HasNodeWithState(CCheckboxHierNode* node, SInt16 state);
    void SetIndependentCheckboxes(bool independent) { fIndependentCheckboxes = independent; }
    bool GetIndependentCheckboxes() const { return fIndependentCheckboxes; }
    bool SetBroadcastsSuppressed(bool suppressed) { return std::exchange(fBroadcastsSuppressed, suppressed); }
    bool GetBroadcastsSuppressed() const { return fBroadcastsSuppressed; }
    void NoteStateChanged(CCheckboxHierNode* node);

private:
    bool fIndependentCheckboxes = false;
    bool fBroadcastsSuppressed = false;
};
