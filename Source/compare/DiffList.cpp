/*
 * Turns edit records into list rows, draws each as a line of words and keeps its ranges in step
 * with edits to the two texts. Load stores both file names and makes the top-level nodes; drawing
 * and CopyListText then both get their words from CopyDescription, which uses those names. At most
 * one row at a time is opened into character-level children, and fExpandedNode remembers it.
 * Whatever deletes nodes here must also clear that pointer, or it would be left pointing at a
 * deleted node.
 */
#include "compare/DiffList.h"

#include "Graphics/NSFont.h"
#include "HIToolbox/HITheme.h"
#include "controls/BigListRec.h"
#include "controls/NSFont-XQExtensions.h"
#include "foundation/AppIdentity.h"

#include <algorithm>
#include <climits>

namespace {

constexpr float kRowHeight = 16;
constexpr UInt32 kCommandKeyModifier = 0x100;
constexpr UInt16 kLeftArrowCharCode = 28, kRightArrowCharCode = 29;

// CFURLCopyLastPathComponent must not be given null, so a side without a URL yields a null name,
// which CopyDescription replaces with an empty string. The caller owns the result.
CFStringRef CopyLastPathComponent(CFURLRef url) {
    return url ? CFURLCopyLastPathComponent(url) : nullptr;
}

class DiffListItem : public CHierListItem {
public:
    DiffListItem(DiffList* list, DiffListNode* node) : CHierListItem(list, node), fList(list), fDiffNode(node) {}

    void Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) override {
        // The base Draw takes the rectangle by reference and may change it, so the text is placed
        // from this copy.
        const Rect row = rowRect;
        CHierListItem::Draw(rowRect, update, context);
        if (!context)
            return;
        auto text = Adopt(fList->CopyDescription(fDiffNode));
        if (!text)
            return;
        NSFont* font = NSFont::systemFontOfSize(NSFont::smallSystemFontSize());
        if (fDiffNode->IsApplied())
            font = NSFontXQExtensions::italicFont(font);
        HIThemeTextInfo info;
        info.fontID = kThemeSpecifiedFontID;
        info.font = font;
        info.truncationPosition = kHIThemeTextTruncationEnd;
        info.truncationMaxLines = 1;
        // Text is indented by level: a row with children leaves one twist width, a character-level
        // row two, so it sits deeper than its parent.
        float left = float(row.left) + 5;
        if (fDiffNode->IsCharacterLevel())
            left += 2 * CTwistListItem::TwistWidth();
        else if (fDiffNode->HasChildren())
            left += CTwistListItem::TwistWidth();
        // In a 16-point row this gives a box 14 high; the width stops at 0 when the indent passes
        // the right edge of a narrow list.
        const HIRect box = CGRectMake(left, row.top + 1, std::max(0.f, float(row.right) - 5 - left),
                                      float(row.bottom - row.top) - 2);
        if (IsSelected())
            HIThemeSetTextFill(kThemeTextColorWhite, nullptr, context, kHIThemeOrientationNormal);
        else
            CGContextSetRGBFillColor(context, 0, 0, 0, 1);
        HIThemeDrawTextBox(text, &box, &info, context, kHIThemeOrientationNormal);
    }

private:
    DiffList* fList;
    DiffListNode* fDiffNode;
};

// Moves one range [start, end) after `deleted` units at `position` became
// `inserted` ones; true when it changed.
bool AdjustRange(SInt32& start, SInt32& end, SInt32 position, SInt32 deleted, SInt32 inserted) {
    // INT_MAX marks a side that has no range; adding a delta to it would overflow or make it look
    // like a real position.
    if (start == INT_MAX || end == INT_MAX)
        return false;
    const SInt32 delta = inserted - deleted;
    const SInt32 removedEnd = position + deleted;
    // Inside the removed text, or exactly it: an empty range where it was.
    if (deleted > 0 && ((start > position && end < removedEnd) || (start == position && end == removedEnd))) {
        start = end = position;
        return true;
    }
    bool changed = false;
    // A start at or after the edit shifts by the delta: [10, 20) with 3 units at 5 replaced by 1
    // becomes [8, 18). Text inserted exactly at the start therefore stays outside the range.
    if (start >= position) {
        // A start inside the removed text stays at the position.
        start = start >= removedEnd ? start + delta : position;
        changed = delta != 0 || deleted != 0;
    }
    // An end inside the removed text moves to the end of the replacement: [10, 20) with 10 units
    // at 15 replaced by 4 becomes [10, 19). Text inserted exactly at the end joins the range.
    if (end >= position) {
        end = end >= removedEnd ? end + delta : position + inserted;
        changed = true;
    }
    end = std::max(end, start);
    return changed;
}

}  // namespace

// --- DiffListNode ---------------------------------------------------------------------------------

DiffListNode::DiffListNode(DiffList* list, const EditRecord& record)
    : CHierNode(list, false), fDiffList(list), fRecord(record) {}

void DiffListNode::SetApplied() {
    // Only the low byte is the applied mark; the other bits of the field are kept. The redraw
    // brings up the italic font.
    fRecord.reserved = (fRecord.reserved & ~0xFF) | 1;
    RedrawRow();
}

std::pair<SInt32, SInt32> DiffListNode::GetRange(bool newSide) const {
    // A range starts out as INT_MAX on both ends, the value AdjustRange takes as "no range".
    SInt32 start = INT_MAX, end = INT_MAX;
    GetEditRecordRange(fRecord, newSide, &start, &end);
    return {start, end};
}

bool DiffListNode::AdjustForEdit(bool newSide, SInt32 position, SInt32 deleted, SInt32 inserted, SInt32 lineDelta) {
    // Character-level rows move their character fields and return here, so line numbers are
    // adjusted for line-level rows only.
    if (IsCharacterLevel())
        return newSide ? AdjustRange(fRecord.newCharStart, fRecord.newCharEnd, position, deleted, inserted)
                       : AdjustRange(fRecord.oldCharStart, fRecord.oldCharEnd, position, deleted, inserted);
    SInt32& start = newSide ? fRecord.newStart : fRecord.oldStart;
    SInt32& end = newSide ? fRecord.newEnd : fRecord.oldEnd;
    SInt32& firstLine = newSide ? fRecord.newFirstLine : fRecord.oldFirstLine;
    // This has to be worked out before AdjustRange, which changes start through the reference.
    // Only a range starting at or after the end of the removed text gets a new first line; one
    // that begins earlier keeps its number.
    const bool startMoves = start >= position + deleted && start != INT_MAX;
    bool changed = AdjustRange(start, end, position, deleted, inserted);
    if (startMoves && firstLine > 0 && lineDelta != 0) {
        // Line numbers count from 1, so a large negative lineDelta stops there. A first line of 0
        // or less is left alone by the test above.
        firstLine = std::max(1, firstLine + lineDelta);
        changed = true;
    }
    return changed;
}

// The new node gets a copy of the record, applied mark included, but none of the children.
CHierNode* DiffListNode::NewNode() { return new DiffListNode(fDiffList, fRecord); }

CHierListItem* DiffListNode::NewListItem() { return new DiffListItem(fDiffList, this); }

// --- DiffList ------------------------------------------------------------------------------------

DiffList::DiffList(Rect bounds, BigListGraphicsDelegate* delegate)
    : CHierList(bounds, delegate, false, kRowHeight, false, false, 0) {}

// The root carries an empty record and is a container, so that Load can append the difference rows
// to it.
CHierNode* DiffList::CreateRootNode() {
    auto* root = new DiffListNode(this, EditRecord{});
    root->SetContainer(true);
    return root;
}

bool DiffList::HandleKeyDown(UInt16 charCode, UInt16 keyCode, UInt32 modifiers, double time) {
    if (charCode == kLeftArrowCharCode || charCode == kRightArrowCharCode)
        modifiers |= kCommandKeyModifier;
    return CHierList::HandleKeyDown(charCode, keyCode, modifiers, time);
}

OSStatus DiffList::Load(CFURLRef newURL, CFURLRef oldURL, const EditRecordList& records) {
    CHierNode* root = GetRoot();
    if (!root)
        return noErr;
    {
        // The inner block ends the batch before the rows are counted, scrolled and selected below.
        StBigListUpdate batch(GetRecord());
        fNewName = Adopt(CopyLastPathComponent(newURL));
        fOldName = Adopt(CopyLastPathComponent(oldURL));
        // Cleared before the children go, because the expanded node is one of them.
        fExpandedNode = nullptr;
        root->DeleteChildren();
        for (SInt32 index = 0; index < records.GetCount(); ++index)
            AppendNode(new DiffListNode(this, records.GetItemAt(index)), root);
    }
    if (CountRows() > 0) {
        BigListScrollToRowPartial(GetRecord(), 0, 0, 2);
        SelectOnlyRow(0);
    }
    InvalidateAll();
    return noErr;
}

void DiffList::Clear() {
    StBigListUpdate batch(GetRecord());
    fNewName.Reset();
    fOldName.Reset();
    fExpandedNode = nullptr;
    if (CHierNode* root = GetRoot())
        root->DeleteChildren();
}

void DiffList::ShowCharacterDifferences(DiffListNode* node, const DiffRanges& newRanges,
                                        const DiffRanges& oldRanges) {
    if (!node || node == fExpandedNode)
        return;
    // The previous row closes first, so only one row is ever open. With no new ranges the method
    // stops after this, leaving every row closed.
    CollapseCharacterDifferences();
    if (newRanges.empty())
        return;
    const SInt32 kind = node->GetRecord().kind;
    node->SetContainer(true);
    node->SetExpanded(true);
    // Ranges pair up by index and the loop ends with the shorter list. A pair such as [5, 5) and
    // [5, 5) is skipped as no difference, while [4, 7) and [4, 4) makes a row.
    for (size_t index = 0; index < newRanges.size() && index < oldRanges.size(); ++index) {
        const auto [newStart, newEnd] = newRanges[index];
        const auto [oldStart, oldEnd] = oldRanges[index];
        if (newStart == newEnd && oldStart == oldEnd)
            continue;
        EditRecord record;
        // A line-level kind from insertion to change is shifted by kEditCharacterOffset to its
        // character-level counterpart; any other kind becomes 0.
        record.kind = kind >= kEditInsertion && kind <= kEditChange ? kind + kEditCharacterOffset : 0;
        record.newCharStart = record.newStart = newStart;
        record.newCharEnd = record.newEnd = newEnd;
        record.oldCharStart = record.oldStart = oldStart;
        record.oldCharEnd = record.oldEnd = oldEnd;
        node->AddLastChildWithRows(new DiffListNode(this, record));
    }
    InvalidateAll();
    fExpandedNode = node;
}

void DiffList::CollapseCharacterDifferences() {
    if (!fExpandedNode)
        return;
    // The children are deleted before the row loses its container and expanded flags, and the
    // pointer is cleared last because each step goes through it.
    fExpandedNode->DeleteChildren();
    fExpandedNode->SetContainer(false);
    fExpandedNode->SetExpanded(false);
    fExpandedNode->RedrawRow();
    fExpandedNode = nullptr;
}

// Null when the row has no node or one of another type.
DiffListNode* DiffList::GetDiffNode(int row) const { return dynamic_cast<DiffListNode*>(GetNodeOfRow(row)); }

DiffListNode* DiffList::GetSelectedNode() const {
    const int row = BigListGetFirstSelectedRow(GetRecord());
    return row >= 0 ? GetDiffNode(row) : nullptr;
}

std::vector<DiffListNode*> DiffList::TopLevelNodes() const {
    std::vector<DiffListNode*> nodes;
    if (CHierNode* root = GetRoot())
        for (CHierNode* child = root->GetFirstChildNode(); child; child = child->GetNextNode())
            nodes.push_back(static_cast<DiffListNode*>(child));
    // The static_cast relies on Load being the one place that adds children to the root, always as
    // DiffListNode.
    return nodes;
}

CFStringRef DiffList::CopyDescription(const DiffListNode* node) const {
    if (!node)
        return nullptr;
    OSStatus status = noErr;
    return CopyEditRecordDescription(node->GetRecord(), fNewName ? fNewName.Get() : CFSTR(""),
                                     fOldName ? fOldName.Get() : CFSTR(""), &status);
}

// The caller releases the returned string; on a failed description the partial text is released
// here instead of being returned.
CFStringRef DiffList::CopyListText() const {
    CFMutableStringRef text = CFStringCreateMutable(nullptr, 0);
    for (DiffListNode* node : TopLevelNodes()) {
        auto line = Adopt(CopyDescription(node));
        if (!line) {
            CFRelease(text);
            return nullptr;
        }
        CFStringAppend(text, line);
        CFStringAppend(text, CFSTR("\n"));
    }
    return text;
}

bool DiffList::SelectAdjacent(int direction) {
    const int rows = CountRows();
    const int selected = BigListGetFirstSelectedRow(GetRecord());
    // Without a selection, stepping back in a list of 5 starts at row 4 and stepping forward at
    // row 0. With row 4 selected, a step forward gives 5, which fails the range test. The separate
    // test for no rows makes the empty case explicit.
    int row = selected < 0 ? (direction < 0 ? rows - 1 : 0) : selected + direction;
    if (rows == 0 || row < 0 || row >= rows) {
        PlayAlertSound();
        return false;
    }
    SelectOnlyRow(row);
    BigListScrollToRow(GetRecord(), row, 0, 2);
    return true;
}
