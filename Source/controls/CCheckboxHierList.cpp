/*
 * Keeps the checkboxes of an outline in agreement and lets the mouse change them. A click goes
 * from the list's TrackTwistClick to the row's item, which tracks the button and then sets the
 * state of its node. SetCheckedState stores the state, passes it down to the children and up to
 * the ancestors, and lastly has the list broadcast the change. Two things end this recursion:
 * setting an unchanged state does nothing, and fIsPropagating marks a node that is still passing
 * its state on. In a list with independent checkboxes neither direction is followed.
 */
#include "controls/CCheckboxHierList.h"

#include "HIToolbox/KeyModifiers.h"
#include "controls/ListMouseTracking.h"

#include <algorithm>

const CFStringRef kMsgCheckboxListCheckedStateChanged = CFSTR("CheckboxListCheckedStateChanged");

namespace {

// The fallback serves both when the theme call fails and when it yields zero or less, so a size is
// always positive.
float CheckboxMetric(ThemeMetric metric, float fallback) {
    SInt32 value = 0;
    return GetThemeMetric(metric, &value) == noErr && value > 0 ? float(value) : fallback;
}

struct CheckboxSizes {
    float regular = CheckboxMetric(kThemeMetricCheckBoxHeight, 18);
    float small = CheckboxMetric(kThemeMetricSmallCheckBoxHeight, 14);
    float mini = CheckboxMetric(kThemeMetricMiniCheckBoxHeight, 12);
};

const CheckboxSizes& Sizes() {
    // The theme is asked once, on first use, and the sizes are kept from then on.
    static const CheckboxSizes sizes;
    return sizes;
}

// Top and left belong to the rectangle, bottom and right do not: a box from 10 to 28 contains 10
// but not 28.
bool Contains(const Rect& r, float v, float h) { return v >= r.top && v < r.bottom && h >= r.left && h < r.right; }

}  // namespace

// --- CCheckboxHierNode ---------------------------------------------------------------

CCheckboxHierList* CCheckboxHierNode::CheckboxList() const { return dynamic_cast<CCheckboxHierList*>(GetList()); }

CHierNode* CCheckboxHierNode::NewNode() { return new CCheckboxHierNode(nullptr, *this); }

CHierListItem* CCheckboxHierNode::NewListItem() {
    auto* item = new CCheckboxHierListItem(GetList(), this);
    item->SetTwistState(HasChildren() ? CTwistListItem::kTwistCollapsed : 0, false);
    return item;
}

// The flag is held while Propagate runs, so children changed on the way down do not make this node
// recompute halfway. The broadcast comes after that, so relatives changed by the propagation are
// reported before the node itself. Example: checking one of two unchecked siblings turns the
// parent mixed, and the parent is announced first.
void CCheckboxHierNode::SetCheckedState(SInt16 state) {
    if (state == fCheckedState)
        return;
    fCheckedState = state;
    RedrawRow();
    if (!fIsPropagating) {
        fIsPropagating = true;
        Propagate();
        fIsPropagating = false;
    }
    if (CCheckboxHierList* list = CheckboxList())
        list->NoteStateChanged(this);
}

void CCheckboxHierNode::Propagate() {
    PropagateDown();
    PropagateUp();
}

void CCheckboxHierNode::PropagateDown() {
    CCheckboxHierList* list = CheckboxList();
    // A mixed state sums up differing children, so it must not be pushed onto them.
    if ((list && list->GetIndependentCheckboxes()) || fCheckedState == kCheckboxMixed)
        return;
    for (CHierNode* child = GetFirstChildNode(); child; child = child->GetNextNode())
        if (auto* box = dynamic_cast<CCheckboxHierNode*>(child))
            box->SetCheckedState(fCheckedState);
}

void CCheckboxHierNode::PropagateUp() {
    CCheckboxHierList* list = CheckboxList();
    if (list && list->GetIndependentCheckboxes())
        return;
    for (CHierNode* ancestor = GetParentNode(); ancestor; ancestor = ancestor->GetParentNode()) {
        auto* box = dynamic_cast<CCheckboxHierNode*>(ancestor);
        // An ancestor passing its own state down settles itself and the
        // ones above it when it is done.
        if (!box || box->fIsPropagating)
            break;
        box->RecomputeFromChildren();
    }
}

// Takes the state the children share, or mixed as soon as one differs: checked, checked, unchecked
// gives mixed at the third. A node without children becomes unchecked, and a child that has no
// checkbox counts as unchecked. Passing the result down again changes no checkbox child, because
// mixed stops there and a shared state is already set.
void CCheckboxHierNode::RecomputeFromChildren() {
    SInt16 state = kCheckboxUnchecked;
    bool first = true;
    for (CHierNode* child = GetFirstChildNode(); child; child = child->GetNextNode()) {
        auto* box = dynamic_cast<CCheckboxHierNode*>(child);
        const SInt16 childState = box ? box->GetCheckedState() : SInt16(kCheckboxUnchecked);
        if (first) {
            state = childState;
            first = false;
        } else if (childState != state) {
            state = kCheckboxMixed;
            break;
        }
    }
    SetCheckedState(state);
}

bool CCheckboxHierNode::HasStateInSubtree(SInt16 state, bool recursive) const {
    // The node itself counts first; without recursive nothing else is looked at. The search stops
    // at the first match.
    if (fCheckedState == state)
        return true;
    if (!recursive)
        return false;
    for (CHierNode* child = GetFirstChildNode(); child; child = child->GetNextNode())
        if (auto* box = dynamic_cast<CCheckboxHierNode*>(child); box && box->HasStateInSubtree(state, true))
            return true;
    return false;
}

void CCheckboxHierNode::SetCheckboxDisabled(bool disabled) {
    fCheckboxDisabled = disabled;
    RedrawRow();
}

void CCheckboxHierNode::SetDisabledWhenEmpty(bool disabled) {
    fDisabledWhenEmpty = disabled;
    RedrawRow();
}

void CCheckboxHierNode::AddFirstChildWithRows(CHierNode* node) {
    CHierNode::AddFirstChildWithRows(node);
    RecomputeFromChildren();
}

void CCheckboxHierNode::AddLastChildWithRows(CHierNode* node) {
    CHierNode::AddLastChildWithRows(node);
    RecomputeFromChildren();
}

void CCheckboxHierNode::InsertBeforeWithRows(CHierNode* node) {
    CHierNode::InsertBeforeWithRows(node);
    // After the insertion the two nodes are siblings, so going up from this one reaches the parent
    // whose children changed.
    PropagateUp();
}

void CCheckboxHierNode::InsertAfterWithRows(CHierNode* node) {
    CHierNode::InsertAfterWithRows(node);
    PropagateUp();
}

void CCheckboxHierNode::Unlink() {
    // The parent must be fetched before the base call, which cuts the link to it.
    auto* parent = dynamic_cast<CCheckboxHierNode*>(GetParentNode());
    CHierNode::Unlink();
    if (parent)
        parent->RecomputeFromChildren();
}

void CCheckboxHierNode::DeleteChildren() {
    CHierNode::DeleteChildren();
    // With no children left there is no state to sum up, so the node falls back to unchecked and
    // its ancestors follow.
    SetCheckedState(kCheckboxUnchecked);
}

// --- CCheckboxHierListItem --------------------------------------------------------------

Rect CCheckboxHierListItem::GetCheckboxRect(const Rect& rowRect) {
    Rect row = rowRect;
    // A row taller than the list's row height is cut to that height, which keeps the box beside
    // the first line.
    if (fList)
        row.bottom = std::min(row.bottom, row.top + fList->GetRowHeight());
    const Rect twist = GetTwistRect(row);
    if (twist.IsEmpty())
        return Rect();
    const CheckboxSizes& sizes = Sizes();
    const float rowHeight = row.bottom - row.top;
    float size = sizes.regular;
    fControlSize = 2;
    fButtonKind = kThemeCheckBox;
    if (sizes.small > rowHeight) {
        fControlSize = 0;
        fButtonKind = kThemeMiniCheckBox;
        size = sizes.mini;
    } else if (rowHeight < sizes.regular) {
        fControlSize = 1;
        fButtonKind = kThemeSmallCheckBox;
        size = sizes.small;
    }
    // Centred on the triangle and rounded down to a whole point: a triangle from 40 to 57 and a
    // size of 14 give 48.5 - 7 = 41.5, so 41.
    const float top = std::floor((twist.top + twist.bottom) / 2 - size / 2);
    return Rect(top, twist.right + 2, top + size, twist.right + 2 + size);
}

void CCheckboxHierListItem::Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) {
    // The base Draw takes rowRect by reference and may change it, so the box is worked out from
    // this copy, as TrackCheckboxClick does from the row frame.
    const Rect row = rowRect;
    CHierListItem::Draw(rowRect, update, context);
    const Rect box = GetCheckboxRect(row);
    auto* node = dynamic_cast<CCheckboxHierNode*>(GetNode());
    if (box.IsEmpty() || !node)
        return;
    if (context) {
        const CGRect cg = box.ToCGRect();
        // During tracking the button is repainted as the mouse goes in and out, so the background
        // is filled first and the earlier look does not show through.
        if (fCheckboxTracking && fList) {
            HIThemeSetFill(fList->GetRowColors().backgroundBrush, nullptr, context, kHIThemeOrientationNormal);
            CGContextFillRect(context, cg);
        }
        HIThemeButtonDrawInfo info;
        info.kind = fButtonKind;
        // Such a node is drawn unchecked and inactive whatever state it holds; the stored state is
        // not touched.
        const bool emptyDisabled = node->IsDisabledWhenEmpty() && !node->HasChildren();
        info.value = emptyDisabled ? ThemeButtonValue(kThemeButtonOff) : ThemeButtonValue(node->GetCheckedState());
        const bool active = fList && BigListIsActive(fList->GetRecord());
        if (fCheckboxTracking)
            info.state = fCheckboxPressed ? kThemeStatePressed : kThemeStateActive;
        else if (node->IsCheckboxDisabled() || emptyDisabled || !active)
            info.state = kThemeStateInactive;
        HIThemeDrawButton(&cg, &info, context, kHIThemeOrientationNormal, nullptr);
    }
    // Moves the left edge past the box for what is drawn next. This happens without a context too,
    // so measuring and drawing agree.
    rowRect.left = box.right + 5;
}

void CCheckboxHierListItem::ApplyCheckboxClick(UInt32 modifiers) {
    auto* node = dynamic_cast<CCheckboxHierNode*>(GetNode());
    auto* list = dynamic_cast<CCheckboxHierList*>(fList);
    if (!node || !list || node->IgnoresClicks())
        return;
    // A mixed box becomes checked, like an unchecked one. The new state is settled before the
    // Command pass below, which may change this node as well.
    const SInt16 newState = node->GetCheckedState() == kCheckboxChecked ? kCheckboxUnchecked : kCheckboxChecked;
    auto setEnabled = [](CHierNode* each, SInt16 state) -> OSErr {
        if (auto* box = dynamic_cast<CCheckboxHierNode*>(each); box && !box->IsCheckboxDisabled())
            box->SetCheckedState(state);
        return noErr;
    };
    // A Command-click that checks a box first unchecks the others, so the order of the two passes
    // matters. When the click unchecks, this pass is left out.
    if ((modifiers & cmdKey) && newState == kCheckboxChecked)
        list->ForEachNode(nullptr, [&](CHierNode* each) { return setEnabled(each, kCheckboxUnchecked); });
    if (node->ClickAffectsSubtree(modifiers & (cmdKey | shiftKey | optionKey)))
        list->ForEachNode(node, [&](CHierNode* each) { return setEnabled(each, newState); });
    else
        node->SetCheckedState(newState);
}

bool CCheckboxHierListItem::TrackCheckboxClick(FloatPoint point, UInt32 modifiers) {
    auto* node = dynamic_cast<CCheckboxHierNode*>(GetNode());
    if (!node || !fList)
        return false;
    // The box is measured once, before the loop, and the mouse is tested against that rectangle
    // throughout.
    const Rect box = GetCheckboxRect(BigListCalcRowFrame(fList->GetRecord(), fRow));
    if (box.IsEmpty() || node->IgnoresClicks())
        return false;
    const bool wasTracking = fCheckboxTracking, wasPressed = fCheckboxPressed;
    fCheckboxTracking = fCheckboxPressed = true;
    // Draw fills with the list's row colours while tracking, so they are prepared before the first
    // redraw.
    PrepareColors();
    RedrawNow();
    FloatPoint where = point;
    while (ListTrackMouse(kEventDurationForever, &where)) {
        const bool inside = Contains(box, where.v, where.h);
        if (inside != fCheckboxPressed) {
            fCheckboxPressed = inside;
            RedrawNow();
        }
    }
    const bool inside = Contains(box, where.v, where.h);
    // The tracking look is taken back before the click is applied, so the new state is drawn as an
    // ordinary box. A release outside the box leaves the state alone.
    fCheckboxTracking = wasTracking;
    fCheckboxPressed = wasPressed;
    RedrawNow();
    if (!inside)
        return false;
    ApplyCheckboxClick(modifiers);
    return true;
}

// --- CCheckboxHierList --------------------------------------------------------------------

CCheckboxHierList::~CCheckboxHierList() {
    // Broadcasts are stopped first, since the changes below would announce a list that is being
    // destroyed. The tree is deleted here and not left to the base destructor, where the object is
    // no longer a CCheckboxHierList and CheckboxList would find none.
    fBroadcastsSuppressed = true;
    if (auto* root = dynamic_cast<CCheckboxHierNode*>(fRoot)) {
        root->SetCheckedState(kCheckboxUnchecked);
        StBigListUpdate batch(fRecord);
        fRoot->Delete();
        // Cleared so that nothing running later reaches the deleted root.
        fRoot = nullptr;
    }
}

void CCheckboxHierList::NoteStateChanged(CCheckboxHierNode* node) {
    if (fBroadcastsSuppressed)
        return;
    // The change record lives on the stack, so receivers must copy what they need before they
    // return.
    CheckboxListChange change = {this, node};
    BroadcastMessageWithTransientData(kMsgCheckboxListCheckedStateChanged, nullptr, &change);
}

bool CCheckboxHierList::HasNodeWithState(CCheckboxHierNode* node, SInt16 state) {
    // Null asks about the whole tree. A list without a root answers false.
    if (!node)
        node = dynamic_cast<CCheckboxHierNode*>(fRoot);
    return node && node->HasStateInSubtree(state, true);
}

OSStatus CCheckboxHierList::TrackTwistClick(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick,
                                            int* toggledRow) {
    // A click in a checkbox toggles no triangle, so the caller has to find -1 here and leaves the
    // node as it is.
    if (toggledRow)
        *toggledRow = -1;
    if (fRecord) {
        const int row = BigListRowAtPoint(fRecord, point.v, point.h);
        auto* item = dynamic_cast<CCheckboxHierListItem*>(GetItem(row));
        // The checkbox is tested before the triangle and the row. A press in it is used up even
        // when the button is released outside, so it does not go on to select the row.
        if (item && Contains(item->GetCheckboxRect(BigListCalcRowFrame(fRecord, row)), point.v, point.h)) {
            item->TrackCheckboxClick(point, modifiers);
            return noErr;
        }
    }
    return CHierList::TrackTwistClick(point, modifiers, time, doubleClick, toggledRow);
}

OSStatus CCheckboxHierList::Click(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick) {
    // Sends plain clicks through the same path, so checkboxes work here too. The null means that
    // the caller does not learn of a toggled row.
    return TrackTwistClick(point, modifiers, time, doubleClick, nullptr);
}
