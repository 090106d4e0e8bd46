/*
 * Shows the result tree of a folder comparison as expanded rows and offers a copy button on
 * one-sided ones. Install copies the given tree into nodes of its own, so the list never holds the
 * caller's nodes. GetCopyButtonFrame alone decides whether a row has a button and where; drawing
 * and click handling both ask it, which keeps the visible button and the active area the same. A
 * click in that area goes to the action set with SetCopyAction.
 */
#include "compare/DiffSourceList.h"

#include "Graphics/NSFont.h"
#include "HIToolbox/HITheme.h"
#include "controls/BigListRec.h"

#include <algorithm>

namespace {

constexpr float kRowHeight = 18;
constexpr float kCopyButtonWidth = 56;

// A row of the list: the node of the tree it was made from, with its drawing.
class SourceRowNode : public DiffSourceListNode {
public:
    SourceRowNode(DiffSourceList* list, CFURLRef newURL, CFURLRef oldURL) : DiffSourceListNode(list, newURL, oldURL), fSourceList(list) {}
    // The copy takes the two URLs only; children are not carried over.
    CHierNode* NewNode() override { return new SourceRowNode(fSourceList, GetNewURL(), GetOldURL()); }
    CHierListItem* NewListItem() override;
    DiffSourceList* fSourceList;
};

CFStringRef CopyName(CFURLRef url) { return url ? CFURLCopyLastPathComponent(url) : nullptr; }

void DrawText(CFStringRef text, const HIRect& box, CGContextRef context, bool selected) {
    HIThemeTextInfo info;
    info.fontID = kThemeSpecifiedFontID;
    info.font = NSFont::systemFontOfSize(NSFont::smallSystemFontSize());
    info.truncationPosition = kHIThemeTextTruncationEnd;
    info.truncationMaxLines = 1;
    if (selected)
        HIThemeSetTextFill(kThemeTextColorWhite, nullptr, context, kHIThemeOrientationNormal);
    else
        CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    HIThemeDrawTextBox(text, &box, &info, context, kHIThemeOrientationNormal);
}

class SourceRowItem : public CHierListItem {
public:
    SourceRowItem(DiffSourceList* list, SourceRowNode* node) : CHierListItem(list, node), fList(list), fRow(node) {}
    void Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) override {
        const Rect row = rowRect;
        CHierListItem::Draw(rowRect, update, context);
        if (!context)
            return;
        // The two names are joined only when both exist and differ; otherwise the one that exists
        // is shown, the new side first.
        auto newName = Adopt(CopyName(fRow->GetNewURL())), oldName = Adopt(CopyName(fRow->GetOldURL()));
        ObjectRef<CFStringRef> text;
        if (newName && oldName && !CFEqual(newName.Get(), oldName.Get()))
            text = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ / %@"), newName.Get(), oldName.Get()));
        else
            text = newName ? newName : oldName;
        if (!text)
            return;
        // The left edge is read after the base Draw, which may have changed rowRect, while the
        // other edges come from the copy taken before it.
        const float left = float(rowRect.left) + 4;
        const Rect button = fList->GetCopyButtonFrame(GetRow());
        // Text stops 4 points short of the button, or of the row's edge when the button frame is
        // empty.
        const float right = button.right > button.left ? float(button.left) - 4 : float(row.right) - 4;
        DrawText(text, CGRectMake(left, row.top + 2, std::max(0.f, right - left), 14), context, IsSelected());
        if (button.right > button.left) {
            const CGRect oval = button.ToCGRect();
            CGContextSetGrayFillColor(context, 0.82, 1);
            CGContextFillRect(context, CGRectInset(oval, 0, 1));
            // The arrow points from the side that has the item; a one-sided row with a new URL is
            // copied to the old side. The label stays black on its grey box even in a selected
            // row.
            DrawText(fRow->GetNewURL() ? CFSTR("Copy \u2192") : CFSTR("\u2190 Copy"),
                     CGRectMake(oval.origin.x + 6, oval.origin.y + 2, oval.size.width - 8, 14), context, false);
        }
    }

private:
    DiffSourceList* fList;
    SourceRowNode* fRow;
};

CHierListItem* SourceRowNode::NewListItem() { return new SourceRowItem(fSourceList, this); }

// Recreates the subtree below `from` under `to`, depth first and in the same order. The source is
// only read.
void CopyChildren(DiffSourceList* list, const DiffSourceListNode& from, DiffSourceListNode* to) {
    for (DiffSourceListNode* child = from.GetFirstChildDiffNode(); child; child = child->GetNextDiffNode()) {
        auto* row = new SourceRowNode(list, child->GetNewURL(), child->GetOldURL());
        row->SetContainer(child->HasChildren());
        to->AddLastChild(row);
        CopyChildren(list, *child, row);
    }
}

}  // namespace

DiffSourceList::DiffSourceList(Rect bounds, BigListGraphicsDelegate* delegate)
    : CHierList(bounds, delegate, false, kRowHeight, false, false, 0) {}

CHierNode* DiffSourceList::CreateRootNode() { return new SourceRowNode(this, nullptr, nullptr); }

void DiffSourceList::Install(const DiffSourceListNode& tree) {
    DiffSourceListNode* root = GetRoot();
    if (!root)
        return;
    StBigListUpdate batch(GetRecord());
    // The old rows go before the new tree is read, so `tree` must not be this list's own root.
    root->DeleteChildren();
    root->AssignFrom(tree);
    // Built off the list, then shown expanded at every level.
    auto* holder = new SourceRowNode(this, nullptr, nullptr);
    CopyChildren(this, tree, holder);
    // Each child is unlinked before it is appended, since a node can have one parent; this also
    // makes the next child the first, which ends the loop. By then the holder is empty, and
    // deleting it takes no rows along.
    while (DiffSourceListNode* child = holder->GetFirstChildDiffNode()) {
        child->Unlink();
        AppendNode(child, root);
    }
    holder->Delete();
    // A std::function, because the lambda has to call itself by name. Each parent is expanded
    // before its children.
    std::function<void(CHierNode*)> expand = [&](CHierNode* node) {
        for (CHierNode* child = node->GetFirstChildNode(); child; child = child->GetNextNode()) {
            child->Expand(false);
            expand(child);
        }
    };
    expand(root);
}

DiffSourceListNode* DiffSourceList::GetSourceNode(int row) const {
    return dynamic_cast<DiffSourceListNode*>(GetNodeOfRow(row));
}

Rect DiffSourceList::GetCopyButtonFrame(int row) {
    DiffSourceListNode* node = GetSourceNode(row);
    // Only a one-sided item whose parent is also a source node gets a button, so the root never
    // does.
    if (!node || !node->IsOneSided() || !dynamic_cast<DiffSourceListNode*>(node->GetParentNode()))
        return Rect();
    const Rect frame = BigListCalcRowFrame(GetRecord(), row);
    // Rect takes top, left, bottom, right. For a row ending at 300 the button runs from 240 to
    // 296.
    return Rect(frame.top + 1, frame.right - 4 - kCopyButtonWidth, frame.bottom - 1, frame.right - 4);
}

OSStatus DiffSourceList::TrackTwistClick(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick,
                                         int* toggledRow) {
    const int row = BigListRowAtPoint(GetRecord(), point.v, point.h);
    const Rect button = row >= 0 ? GetCopyButtonFrame(row) : Rect();
    // The left and top edges count as inside, the right and bottom ones do not. The first test
    // rejects the empty frame of a row without a button.
    if (button.right > button.left && point.h >= button.left && point.h < button.right && point.v >= button.top &&
        point.v < button.bottom) {
        // Calling an empty std::function would throw, hence the test. The press is used up either
        // way and does not reach the base list, and the node is not touched after the action,
        // which may change the rows.
        if (fCopyAction)
            fCopyAction(GetSourceNode(row));
        return noErr;
    }
    return CHierList::TrackTwistClick(point, modifiers, time, doubleClick, toggledRow);
}
