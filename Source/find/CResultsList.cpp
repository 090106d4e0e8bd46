/*
 * Shows search results as a flat list or an outline of files and entries, and keeps it in step
 * with later edits of the text. SetEntries clears the tree and picks the layout; AddEntries then
 * builds nodes, counts and the first selection. The counts are shared state: AddEntries raises
 * them and CResultsNode::Unlink lowers them. Filters disable rows without removing them, so filter
 * changes, clicks and keys end with DeselectDisabledRows. Opening, removing and dragging work from
 * the selected rows. Announced edits pass through FollowAnnouncedEdit and FollowEdit to
 * AdjustEntryForEdit, which moves each entry's range and line.
 */
#include "find/CResultsList.h"

#include "AppKit/NSAlert.h"
#include "Graphics/NSFont.h"
#include "HIToolbox/Dialogs.h"
#include "HIToolbox/KeyModifiers.h"
#include "controls/DragUtilities.h"
#include "controls/NSFont-XQExtensions.h"
#include "find/CResultsListItem.h"
#include "find/CResultsWindow.h"
#include "windows/AlertSheets.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/TextHookBroadcaster.h"
#include "textview/TextEditAnnouncement.h"

#include <algorithm>
#include <cmath>
#include <set>

const CFStringRef kMsgResultsListChanged = CFSTR("ResultsListChanged");
const CFStringRef kMsgResultsShowEntry = CFSTR("ResultsListShowEntry");

namespace {

constexpr UInt16 kReturnKey = 13, kEnterKey = 3, kBackspaceKey = 8, kForwardDeleteKey = 127;
constexpr float kContentWidth = 2500;

// An entry without a URL matches nothing, not even another such entry, so callers treat each one
// as a file of its own.
bool SameLocator(XQResultEntry* a, XQResultEntry* b) {
    CFURLRef first = a ? a->locatorAsCFURL() : nullptr;
    CFURLRef second = b ? b->locatorAsCFURL() : nullptr;
    return first && second && CFEqual(first, second);
}

// Whether the many-files question (string list 213, items 29-31) lets `count` files open.
bool ManyFilesMayOpen(size_t count) {
    long threshold = 0;
    if (CPrefManager* prefs = CPrefManager::Shared())
        threshold = long(prefs->GetUInt32(CFSTR("LotsOfFilesThreshold")));
    // A threshold of 0, also used when there are no preferences, means never ask. The limit itself
    // still passes: with 10 set, 10 files open at once and 11 bring up the question.
    if (threshold == 0 || count <= size_t(threshold))
        return true;
    auto message =
        Adopt(CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, 213, 29, static_cast<long>(count)));
    auto explanation = Adopt(CFStringCreateFromStringListResource(nullptr, 213, 30));
    auto open = Adopt(CFStringCreateFromStringListResource(nullptr, 213, 31));
    ObjectRef<NSAlert*> alert = Adopt(::CreateStandardAlert(kAlertCautionAlert, message, open, CFSTR("Cancel"),
                                                          nullptr, explanation));
    // If the alert can't be made the answer is no, so nothing opens without consent.
    return alert && alert->runModal() == NSAlertFirstButtonReturn;
}

}  // namespace

// Offsets are half-open: the entry covers location up to end, the edit replaces position up to
// removedEnd. The result tells FollowEdit whether a redraw is needed, so it is true only if a
// stored value changed.
bool AdjustEntryForEdit(XQResultEntry* entry, SInt32 position, long changeLine, SInt32 deleted, SInt32 inserted,
                        long lineDelta) {
    const ResultRange range = entry->selectionRange();
    const SInt32 delta = inserted - deleted;
    if (range.location < 0) {
        if (lineDelta == 0 || changeLine >= entry->lineNumber())
            return false;
        entry->setLineNumber(std::max(1L, entry->lineNumber() + lineDelta));
        return true;
    }
    const SInt32 end = range.location + range.length;
    const SInt32 removedEnd = position + deleted;
    ResultRange moved = range;
    long line = entry->lineNumber();
    // Applies only if the removal covers the entire entry. This test must come before the overlap
    // tests below, which would otherwise place the entry after the inserted text.
    if (deleted > 0 && range.location < removedEnd && end > position &&
        range.location >= position && end <= removedEnd) {
        moved = {position, 0};  // the entry's text is gone
    } else if (range.location >= removedEnd) {
        // The entry lies wholly behind the removed text. An insertion exactly at its start also
        // lands here, since removedEnd then equals position, so the entry is pushed along and not
        // lengthened.
        moved.location = range.location + delta;
        if (lineDelta != 0 && line > 0)
            line = std::max(1L, line + lineDelta);
    } else if (range.location >= position) {
        // The removed text overlaps the entry's start: what is left starts after the insertion.
        moved.location = position + inserted;
        // For an entry at 10 to 15, replacing 4 characters at 8 with 1 gives removedEnd 12: the
        // entry now starts at 9 and keeps 3 characters.
        moved.length = std::max<SInt32>(0, end - removedEnd);
    } else if (end >= position) {
        // The change begins inside the entry.
        moved.length = std::max<SInt32>(0, range.length + delta);
        // With an entry at 10 to 15, replacing 1 character at 12 with 3 gives length 7. Removing
        // 10 characters at 12 runs past the end, so only the 2 characters before the change remain
        // and inserted text is not counted.
        if (end < removedEnd)
            moved.length = std::max<SInt32>(0, position - range.location);
    } else {
        return false;
    }
    if (moved.location == range.location && moved.length == range.length && line == entry->lineNumber())
        return false;
    entry->setSelectionRange(moved);
    entry->setLineNumber(line);
    return true;
}

// --- CResultsNode ------------------------------------------------------------------------------

CResultsNode::CResultsNode(CResultsList* list, ResultsNodeKind kind, XQResultEntry* entry)
    : CHierNode(list, kind != kResultsEntryNode), fResults(list), fKind(kind), fEntry(entry) {}

// Redraws only on a real change, which keeps ApplyFilters cheap when it visits nodes whose state
// stays the same.
void CResultsNode::SetEnabled(bool enabled) {
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    RedrawRow();
}

CHierListItem* CResultsNode::NewListItem() {
    if (!fResults)
        return CHierNode::NewListItem();
    // The twist state depends on the children present at this moment. A file node added before its
    // entries gets no twist, which is why AddEntries sets the expanded state after adding a child.
    CHierListItem* item = fResults->NewListItem(this);
    if (item)
        item->SetTwistState(HasChildren() ? CTwistListItem::kTwistCollapsed : CTwistListItem::kNoTwist, false);
    return item;
}

// The counts must be lowered before the base class unlinks, while the parent can still be tested.
// A node without a parent is not in the tree and takes nothing off the counts.
void CResultsNode::Unlink() {
    if (fResults && GetParent()) {
        if (fKind == kResultsEntryNode && fEntry)
            fResults->CountEntry(fEntry->resultKind(), -1);
        else if (fKind == kResultsFileNode)
            fResults->CountFile(-1);
    }
    CHierNode::Unlink();
}

// --- CResultsList ------------------------------------------------------------------------------

float CResultsList::RowHeight(bool oneLineRows) {
    // The small system font is the fallback, both without preferences and as the default passed to
    // them. A cell height of 14 gives rows of 18 for one line and 34 for two.
    NSFont* font = NSFont::systemFontOfSize(NSFont::smallSystemFontSize());
    if (CPrefManager* prefs = CPrefManager::Shared())
        font = prefs->GetFontForLanguage('null', CFSTR("ListDisplayFont"), font);
    const float cell = float(NSFontXQExtensions::cellHeight(font));
    return std::trunc(oneLineRows ? cell + 4 : 2 * cell + 6);
}

// If both layout flags are set, flat wins. A mode of 0 is the mixed layout, where AddEntries gives
// a file row only to files with several entries in succession.
CResultsList::CResultsList(Rect bounds, BigListGraphicsDelegate* delegate, int flags)
    : CHierList(bounds, delegate, true, RowHeight(flags & kResultsOneLineRows), false, true, 0),
      fFlags(flags),
      fMode(flags & kResultsFlat ? 'Flat' : flags & kResultsGrouped ? 'Hier' : 0) {
    AddTextHookListener(this);
}

CResultsList::~CResultsList() {
    // Listening ends first, so that no announced edit can reach a tree that is being deleted. The
    // flag must also be set before the root goes, because Unlink calls back into CountEntry.
    RemoveTextHookListener(this);
    fTearingDown = true;
    StBigListUpdate batch(fRecord);
    if (fRoot)
        fRoot->Delete();
    // The root is cleared so that nothing running later in the teardown follows a deleted node.
    fRoot = nullptr;
}

OSStatus CResultsList::Create(bool acceptsDrops) {
    const OSStatus status = CHierList::Create(acceptsDrops);
    // The settings below need the list record, so a failed base Create returns before touching it.
    if (status != noErr)
        return status;
    SetAlternatingRowColors(true);
    BigListSetHScrollWidth(fRecord, short(kContentWidth));
    return noErr;
}

CHierNode* CResultsList::CreateRootNode() { return new CResultsNode(this, kResultsRootNode, nullptr); }

CHierListItem* CResultsList::NewListItem(CResultsNode* node) { return new CResultsListItem(this, node); }

// Every kind other than error and warning is counted as a note. During teardown the counts no
// longer matter and are left alone.
void CResultsList::CountEntry(long kind, int step) {
    if (fTearingDown)
        return;
    (kind == kResultError ? fErrorCount : kind == kResultWarning ? fWarningCount : fNoteCount) += step;
}

// The cast relies on the list's nodes being CResultsNode, as the root and the rows made here are.
// Callers test the result for null.
CResultsNode* CResultsList::GetResultsNode(int row) const { return static_cast<CResultsNode*>(GetNodeOfRow(row)); }

void CResultsList::SetEntries(const std::vector<ObjectRef<XQResultEntry*>>& entries, int flags) {
    {
        // The batch has its own scope so that this update is closed before AddEntries opens
        // another.
        StBigListUpdate batch(fRecord);
        if (fRoot)
            fRoot->DeleteChildren();
    }
    // Reset after the deletion, since unlinking the old nodes changes these counts. The mode must
    // also be set before AddEntries, which reads it to choose the layout.
    fFileCount = fErrorCount = fWarningCount = fNoteCount = 0;
    fMode = flags & kResultsFlat ? 'Flat' : flags & kResultsGrouped ? 'Hier' : 0;
    fFlags = flags;
    AddEntries(entries);
}

// Entries of one file must be adjacent to share a file row. Runs are found within one call only,
// so entries added later for the same file start a new run.
void CResultsList::AddEntries(const std::vector<ObjectRef<XQResultEntry*>>& entries) {
    if (!fRoot)
        return;
    {
        StBigListUpdate batch(fRecord);
        XQResultEntry* remembered = nullptr;
        for (const auto& entry : entries) {
            // Counts runs, not distinct files: A, A, B, A makes 3. An entry without a URL always
            // counts as one.
            if (!entry->locatorAsCFURL() || !SameLocator(entry.Get(), remembered))
                ++fFileCount;
            remembered = entry.Get();
        }
        CHierNode* parent = fRoot;
        XQResultEntry* runEntry = nullptr;
        for (size_t index = 0; index < entries.size(); ++index) {
            XQResultEntry* entry = entries[index].Get();
            if (fMode != 'Flat' && !SameLocator(entry, runEntry)) {
                // Only the mixed layout has lone entries, which go directly under the root. For A,
                // A, B the first A sees an equal neighbour and opens a file row, the second joins
                // it, and B, being last, stands alone.
                const bool lone = fMode == 0 && (index + 1 == entries.size() || !SameLocator(entries[index + 1].Get(), entry));
                if (lone) {
                    parent = fRoot;
                    runEntry = nullptr;
                } else {
                    auto* file = new CResultsNode(this, kResultsFileNode, entry);
                    // The file row is added and expanded before its entries, so that they get rows
                    // of their own and can be selected below.
                    fRoot->AddLastChildWithRows(file);
                    file->SetExpanded(true);
                    parent = file;
                    runEntry = entry;
                    // The file row holds the first entry of its run, so if that entry is marked
                    // selected both rows become selected.
                    if (entry->isSelected() && file->HasRow())
                        SetRowSelected(file->GetRow(), true);
                }
            }
            if (auto* file = static_cast<CResultsNode*>(parent); file != fRoot) {
                const long kind = entry->resultKind();
                // These per-file counts let ApplyFilters decide about a file row without visiting
                // its entries.
                ++(kind == kResultError ? file->errors : kind == kResultWarning ? file->warnings : file->others);
            }
            CountEntry(entry->resultKind(), 1);
            auto* row = new CResultsNode(this, kResultsEntryNode, entry);
            parent->AddLastChildWithRows(row);
            // The row item was made when the file had no children and so had no twist; it may also
            // be missing, hence the test.
            if (parent != fRoot && parent->GetItem())
                parent->GetItem()->SetTwistState(CTwistListItem::kTwistExpanded, false);
            if (entry->isSelected() && row->HasRow())
                SetRowSelected(row->GetRow(), true);
        }
    }
    // A kind that no entry has is filtered out; a filter that was off stays off.
    fShowNotes = fShowNotes && fNoteCount != 0;
    fShowErrors = fShowErrors && fErrorCount != 0;
    fShowWarnings = fShowWarnings && fWarningCount != 0;
    InvalidateAll();
    InvalidateScrollBars();
    BroadcastMessageWithPointer(kMsgResultsListChanged, this);
}

void CResultsList::SetShowErrors(bool show) {
    if (show != fShowErrors) {
        fShowErrors = show;
        ApplyFilters();
    }
}

void CResultsList::SetShowWarnings(bool show) {
    if (show != fShowWarnings) {
        fShowWarnings = show;
        ApplyFilters();
    }
}

void CResultsList::SetShowNotes(bool show) {
    if (show != fShowNotes) {
        fShowNotes = show;
        ApplyFilters();
    }
}

// An entry row follows the filter of its own kind. A file row stays enabled while at least one
// shown kind occurs in it: with 2 warnings and no errors it is disabled when only errors are
// shown.
void CResultsList::ApplyFilters() {
    ForEachNode(nullptr, [this](CHierNode* each) -> OSErr {
        auto* node = static_cast<CResultsNode*>(each);
        if (node->Kind() == kResultsEntryNode && node->Entry()) {
            const long kind = node->Entry()->resultKind();
            node->SetEnabled((fShowErrors && kind == kResultError) || (fShowWarnings && kind == kResultWarning) ||
                             (fShowNotes && kind == kResultNote));
        } else if (node->Kind() == kResultsFileNode) {
            node->SetEnabled((fShowErrors && node->errors > 0) || (fShowWarnings && node->warnings > 0) ||
                             (fShowNotes && node->others > 0));
        }
        return noErr;
    });
    DeselectDisabledRows();
    InvalidateAll();
}

void CResultsList::DeselectDisabledRows() {
    // SelectedRows returns a finished copy, so deselecting inside the loop can't disturb the
    // search for the next selected row.
    for (int row : SelectedRows())
        if (CResultsNode* node = GetResultsNode(row); node && !node->IsEnabled())
            SetRowSelected(row, false);
}

std::vector<int> CResultsList::SelectedRows() const {
    std::vector<int> rows;
    // The search resumes one row past the last hit and ends at the first negative result, so an
    // empty selection gives an empty vector.
    for (int row = BigListGetFirstSelectedRow(fRecord); row >= 0; row = BigListNextSelectedRow(fRecord, row + 1))
        rows.push_back(row);
    return rows;
}

// Yields one entry per file, the topmost selected one. The pointers belong to the nodes and must
// not be used after those are deleted.
std::vector<XQResultEntry*> CResultsList::EntriesToOpen(bool optionKey) const {
    std::vector<XQResultEntry*> entries;
    XQResultEntry* previous = nullptr;
    for (int row : SelectedRows()) {
        CResultsNode* node = GetResultsNode(row);
        XQResultEntry* entry = node ? node->Entry() : nullptr;
        if (!entry)
            continue;
        const bool take = node->Kind() == kResultsFileNode || !previous || !SameLocator(previous, entry);
        // Remembered even if the entry is then skipped, so that the next row is compared with its
        // direct predecessor in the selection.
        previous = entry;
        if (!take)
            continue;
        if (optionKey) {
            auto scheme = entry->locatorAsCFURL() ? Adopt(CFURLCopyScheme(entry->locatorAsCFURL()))
                                                  : ObjectRef<CFStringRef>();
            // With the option key only file URLs remain; an entry without a URL or scheme is
            // dropped.
            if (!scheme || CFStringCompare(scheme, CFSTR("file"), kCFCompareCaseInsensitive) != kCFCompareEqualTo)
                continue;
        }
        // Catches a file that comes back after another one: a selection of A, B, A opens A and B.
        // Entries without a URL never match, so each of them is kept.
        const bool seen = std::any_of(entries.begin(), entries.end(),
                                      [entry](XQResultEntry* each) { return SameLocator(each, entry); });
        if (!seen)
            entries.push_back(entry);
    }
    return entries;
}

// Stops at the first entry that fails and returns its error; those opened before it stay open. An
// empty selection asks nothing and succeeds.
OSErr CResultsList::OpenSelection(bool optionKey) {
    const std::vector<XQResultEntry*> entries = EntriesToOpen(optionKey);
    if (!ManyFilesMayOpen(entries.size()))
        return userCanceledErr;
    // The option key would hand files to the desktop's default application,
    // which may run them; they open in the editor instead.
    for (XQResultEntry* entry : entries)
        if (OSErr err = OpenResultEntry(entry))
            return err;
    return noErr;
}

void CResultsList::ShowSelectionInEditor() {
    const std::vector<int> rows = SelectedRows();
    XQResultEntry* entry = nullptr;
    if (rows.size() == 1)
        if (CResultsNode* node = GetResultsNode(rows[0]))
            entry = node->Entry();
    // Sent with null if no row or several rows are selected, so listeners must accept a null
    // entry.
    BroadcastMessageWithPointer(kMsgResultsShowEntry, entry);
}

void CResultsList::RemoveSelectedEntries() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // The nodes first: deleting a file row moves the rows after it up.
    std::vector<CResultsNode*> nodes;
    for (int row : rows)
        nodes.push_back(GetResultsNode(row));
    {
        StBigListUpdate batch(fRecord);
        std::set<CHierNode*> deleted;  // compared, never followed: those nodes are gone
        // Going from the bottom up handles entries before the file row above them, so no stored
        // pointer leads into a subtree already deleted.
        for (auto each = nodes.rbegin(); each != nodes.rend(); ++each) {
            CResultsNode* node = *each;
            if (!node || deleted.count(node))
                continue;
            CHierNode* parent = node->GetParentNode();
            // A file row must not remain without entries, so its last entry takes the row with it.
            // If a file and both its entries are selected, the lower entry goes first, the upper
            // one then deletes the file, and the file's own turn is skipped through the set.
            const bool onlyEntry = node->Kind() == kResultsEntryNode && parent && !parent->IsRoot() &&
                                   parent->GetFirstChild() == node && parent->GetLastChild() == node;
            CHierNode* victim = onlyEntry ? parent : node;
            deleted.insert(victim);
            victim->Delete();
        }
    }
    InvalidateAll();
    InvalidateScrollBars();
    // Here the parameter is null, while AddEntries passes the list, so a listener can't count on
    // getting the list.
    BroadcastMessageWithPointer(kMsgResultsListChanged, nullptr);
    BroadcastMessageWithPointer(kMsgResultsShowEntry, nullptr);
}

// Each entry is followed by the line break, the last one too. On an error the text keeps what was
// appended so far.
OSErr CResultsList::AppendEntriesText(CFMutableStringRef text, bool selectedOnly, UniChar lineBreak) {
    auto breakText = Adopt(CFStringCreateWithCharacters(nullptr, &lineBreak, 1));
    auto append = [&](XQResultEntry* entry) -> OSErr {
        if (!entry)
            return noErr;
        OSStatus err = noErr;
        auto line = Adopt(entry->createCFStringForEntryText(&err));
        if (!line)
            return -4960;
        CFStringAppend(text, line);
        CFStringAppend(text, breakText);
        return noErr;
    };
    std::vector<int> rows;
    if (selectedOnly)
        rows = SelectedRows();
    else
        for (int row = 0; row < CountRows(); ++row)
            rows.push_back(row);
    int skipUntil = -1;
    for (int row : rows) {
        // A file row has already written all its entries, so their own rows are passed over. With
        // a file in row 4 and entries in rows 5 to 7, skipUntil is 8.
        if (row < skipUntil)
            continue;
        CResultsNode* node = GetResultsNode(row);
        if (!node)
            continue;
        if (node->Kind() != kResultsFileNode) {
            if (OSErr err = append(node->Entry()))
                return err;
            continue;
        }
        // Walks the child nodes and not the rows, so the entries of a collapsed file are included.
        for (auto* child = static_cast<CResultsNode*>(node->GetFirstChildNode()); child;
             child = static_cast<CResultsNode*>(child->GetNextNode()))
            if (OSErr err = append(child->Entry()))
                return err;
        skipUntil = node->GetRowAfterSubtree();
    }
    return noErr;
}

OSErr CResultsList::AddDragFlavors(DragRef drag) {
    if (OSErr err = CHierList::AddDragFlavors(drag))
        return err;
    auto text = Adopt(CFStringCreateMutable(nullptr, 0));
    if (!text)
        return -4960;
    if (OSErr err = AppendEntriesText(text, true, '\n'))
        return err;
    const CFIndex length = CFStringGetLength(text);
    std::u16string units(size_t(length), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, length), reinterpret_cast<UniChar*>(units.data()));
    CFIndex bytes = 0;
    // The first call has no buffer and only measures; the second fills a string of exactly that
    // size.
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0, &bytes);
    std::string utf8(size_t(bytes), '\0');
    // With a loss byte of 0 the conversion stops at a character it can't encode, such as half a
    // surrogate pair. Fewer characters than asked for therefore means failure.
    if (CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                         reinterpret_cast<UInt8*>(utf8.data()), bytes, nullptr) != length)
        return -108;
    if (OSErr err = AddDragItemFlavor(drag, kDragTextItem, 'utf8', utf8.data(), Size(utf8.size()), 0))
        return err;
    // The size is in bytes, two per UTF-16 unit: an accented letter and a line break take 4 bytes
    // here and 3 as UTF-8.
    if (OSErr err = AddDragItemFlavor(drag, kDragTextItem, 'utxt', units.data(), Size(units.size() * 2), 0))
        return err;
    if (OSErr err = AddDragURLs(drag))
        return err;
    return OSErr(SetDragAllowableActions(drag, kDragActionCopy | kDragActionAlias, false));
}

OSErr CResultsList::AddDragURLs(DragRef drag) {
    CFURLRef last = nullptr;
    // The first URL joins the item that carries the text; each further one gets the next item
    // number.
    DragItemRef item = kDragTextItem;
    for (int row : SelectedRows()) {
        CResultsNode* node = GetResultsNode(row);
        CFURLRef locator = node && node->Entry() ? node->Entry()->locatorAsCFURL() : nullptr;
        // Only neighbours are compared, which is enough to merge a file row with its entries. A
        // file that returns after another one is added again.
        if (!locator || (last && CFEqual(locator, last)))
            continue;
        last = locator;
        if (OSErr err = OSErr(AddURLFlavorsToDragItem(drag, item++, locator)))
            return err;
    }
    return noErr;
}

std::vector<ObjectRef<CFURLRef>> CResultsList::CopyResultLocators() const {
    std::vector<ObjectRef<CFURLRef>> locators;
    if (!fRoot)
        return locators;
    // The const_cast is needed because ForEachNode is not const; the visitor only reads the nodes.
    // Equal neighbours are merged, so a file row and its entries give one locator.
    const_cast<CResultsList*>(this)->ForEachNode(nullptr, [&locators](CHierNode* each) -> OSErr {
        auto* node = static_cast<CResultsNode*>(each);
        CFURLRef locator = node->Entry() ? node->Entry()->locatorAsCFURL() : nullptr;
        if (locator && (locators.empty() || !CFEqual(locators.back().Get(), locator)))
            locators.emplace_back(locator);
        return noErr;
    });
    return locators;
}

void CResultsList::FollowEdit(CFURLRef document, SInt32 position, long changeLine, SInt32 deleted, SInt32 inserted,
                              long lineDelta) {
    // A replacement of equal length that leaves the line count alone shifts nothing behind it, so
    // the tree is not walked.
    if (!document || !fRoot || (inserted == deleted && lineDelta == 0))
        return;
    bool changed = false;
    ForEachNode(nullptr, [&](CHierNode* each) -> OSErr {
        auto* node = static_cast<CResultsNode*>(each);
        // A file row shares its first entry with that entry's row: moved once.
        if (node->Kind() == kResultsEntryNode && node->Entry() && node->Entry()->locatorAsCFURL() &&
            CFEqual(node->Entry()->locatorAsCFURL(), document))
            changed |= AdjustEntryForEdit(node->Entry(), position, changeLine, deleted, inserted, lineDelta);
        return noErr;
    });
    if (changed)
        InvalidateAll();
}

OSStatus CResultsList::TrackTwistClick(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick,
                                      int* toggledRow) {
    bool isDouble = false;
    int toggled = -1;
    // Local variables go to the base class because the caller may pass null, while both answers
    // are needed below.
    const OSStatus status = CHierList::TrackTwistClick(point, modifiers, time, &isDouble, &toggled);
    if (doubleClick)
        *doubleClick = isDouble;
    if (toggledRow)
        *toggledRow = toggled;
    // Must come before the open, so that a double click on a disabled row doesn't open its file.
    DeselectDisabledRows();
    // A double click that toggled a twist has done its work and opens nothing.
    if (isDouble && toggled < 0)
        OpenSelection(modifiers & optionKey);
    return status;
}

// Return, Enter and both delete keys count as handled even with nothing selected. Other keys go to
// the base class, which may select a disabled row, so the selection is cleaned up afterwards.
bool CResultsList::HandleKeyDown(UInt16 charCode, UInt16 keyCode, UInt32 modifiers, double time) {
    if (charCode == kReturnKey || charCode == kEnterKey) {
        OpenSelection(modifiers & optionKey);
        return true;
    }
    if (charCode == kBackspaceKey || charCode == kForwardDeleteKey) {
        RemoveSelectedEntries();
        return true;
    }
    const bool handled = CHierList::HandleKeyDown(charCode, keyCode, modifiers, time);
    DeselectDisabledRows();
    return handled;
}

void CResultsList::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    CHierList::ListenToMessage(message, object, param);
    if (CFEqual(message, kMsgTextHook) && param) {
        FollowAnnouncedEdit(*static_cast<const TextEditAnnouncement*>(param));
        return;
    }
    const auto* change = static_cast<const PrefChangeParam*>(param);
    // The order of the tests matters: the parameter is read as a preference change only once the
    // message proves it is one. Without a list record there is no row height to set.
    if (!CFEqual(message, kMsgPrefChanged) || !change || !change->key ||
        !CFEqual(change->key, CFSTR("ListDisplayFont")) || !fRecord)
        return;
    int height = int(std::ceil(RowHeight(HasOneLineRows())));
    // Rounds an odd height up to the next even one: 19 becomes 20, and 34 stays.
    height += height & 1;
    BigListSetRowHeight(fRecord, float(height));
    InvalidateAll();
}

void CResultsList::FollowAnnouncedEdit(const TextEditAnnouncement& edit) {
    // Every view of the edited text announces the edit.
    if (edit.stamp <= fLastEditStamp || !edit.document)
        return;
    fLastEditStamp = edit.stamp;
    FollowEdit(edit.document, edit.position, edit.changeLine, edit.deleted, edit.inserted, edit.lineDelta);
}
