// The function and include lists of a text storage, rebuilt by the language
// module's function scan when they are stale.

#include "textengine/CTextStorage.h"

#include "CoreServices/Events.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/Menus.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <vector>

namespace {

// RescanIfNeeded sorts the scan's entries with this: both include kinds go to fIncludes, and
// everything else, separators and callouts among them, to fFunctions.
bool IsInclude(const XQLMProcInfo& entry) {
    return entry.kind == kXQLMProcKindQuotedInclude || entry.kind == kXQLMProcKindAngleInclude;
}

// Callout kinds form one closed range, so both its first and its last value count.
bool IsCallout(const XQLMProcInfo& entry) {
    return entry.kind >= kXQLMProcKindFirstCallout && entry.kind <= kXQLMProcKindLastCallout;
}

// A missing preference manager reads as off.
bool PreferenceIsOn(CFStringRef key) {
    const CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBoolean(key);
}

bool ShowsCommentCallouts() { return PreferenceIsOn(CFSTR("FunctionMenuShowCommentCallouts")); }

// A text from this long on is scanned from the main loop once it is shown.
constexpr SInt32 kDeferredFunctionScanFrom = SInt32(1) << 20;
// Seconds from setting the language to the scan: long enough for the window to draw.
constexpr double kDeferredFunctionScanDelay = 0.1;
constexpr UInt32 kFunctionScanTimerMessage = 'fscn';

}  // namespace

// Handed out by reference, so an assignment through it changes the threshold for every storage.
SInt32& CTextStorage::DeferredFunctionScanFrom() {
    static SInt32 units = kDeferredFunctionScanFrom;
    return units;
}

// Replaces a scan already waiting. False means that no timer was made and the folds are untouched.
// fFunctionsStale is not set here: when the timer fires, RescanIfNeeded scans only if something
// else has set it.
bool CTextStorage::ScheduleFunctionScan() {
    fFunctionScanTimer.reset(
        CTimer::NewTimer(this, kFunctionScanTimerMessage, nullptr, kDeferredFunctionScanDelay, false));
    if (!fFunctionScanTimer)
        return false;
    // The old language's folds go now; the new ones come with the scan.
    fFoldPoints.RemoveAll();
    BroadcastMessageWithObject(kMsgTextStorageFoldsReset, this);
    return true;
}

// TimerFired passes in each timer that fires without looking at its message, so the pointer
// decides whether this is the scan's timer.
void CTextStorage::ScanFunctionsWhenDue(CTimer* timer) {
    if (timer != fFunctionScanTimer.get())
        return;
    // RescanIfNeeded drops the timer only when it really scans; with fresh lists it returns
    // earlier, and a spent timer would stay behind.
    fFunctionScanTimer.reset();
    RescanIfNeeded();
}

// The order lists hold indexes into the entry lists, and function entries hold offsets into
// fTokens. Clearing only some of them would leave references to data that is gone.
void CTextStorage::ClearFunctionLists() {
    fFunctions.RemoveAllItems();
    fFunctionOrder.RemoveAllItems();
    fIncludes.RemoveAllItems();
    fIncludeOrder.RemoveAllItems();
    XQLMTokenBufferReset(&fTokens);
}

// Fills the lists on demand: the module scans into a local array, whose entries are then split
// into functions and includes. Returns noErr without scanning when the lists are fresh or the
// module has no function scanner.
OSErr CTextStorage::RescanIfNeeded() {
    const UInt32 features = fModule->GetFeatures();
    if (!fFunctionsStale || !(features & kXQLMScansFunctions))
        return noErr;
    fFunctionScanTimer.reset();  // a scan asked for now makes the one to come needless
    const bool foldsToo = (features & kXQLMFunctionScannerDoesFoldsToo) != 0;
    ClearFunctionLists();
    VArray<XQLMProcInfo> scanned;
    if (foldsToo)
        fFoldPoints.RemoveAll();
    // An error does not stop the work: the stale flag is cleared and whatever was scanned is kept.
    // Only the call that ran the scan reports the error; later ones return noErr until the lists
    // are stale again.
    const OSErr err = fModule->ScanFunctions(this, 0, &scanned, &fTokens, foldsToo ? &fFoldPoints : nullptr);
    fFunctionsStale = false;
    for (SInt32 i = 0; i < scanned.GetCount(); ++i) {
        const XQLMProcInfo entry = scanned.GetItemAt(i);
        // An include keeps only its place in the text, from which CopyIncludeName reads the name
        // later. A selection from 10 to 18 becomes offset 10, length 8.
        if (IsInclude(entry))
            fIncludes.AppendItem(XQIncludeEntry{entry.kind, static_cast<SInt32>(entry.selectionStart),
                                                static_cast<SInt32>(entry.selectionEnd - entry.selectionStart)});
        else
            fFunctions.AppendItem(entry);
    }
    // The orders must stand before the broadcasts, since a listener may ask for the list at once.
    // The stale flag is already clear, so such a call does not scan again.
    BuildDisplayOrders();
    BroadcastMessageWithPointer(kMsgTextStorageChangedFunctionList, this, this);
    if (foldsToo)
        BroadcastMessageWithObject(kMsgTextStorageFoldsReset, this);
    return err;
}

// Sorts indexes and leaves the entries where the scan put them. Starts of 40, 10 and 10 give the
// order 1, 2, 0; the stable sort keeps equal starts in scan order.
void CTextStorage::BuildDisplayOrders() {
    // Position order: functions by start; includes as found.
    std::vector<SInt32> order(static_cast<size_t>(fFunctions.GetCount()));
    for (SInt32 i = 0; i < static_cast<SInt32>(order.size()); ++i)
        order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](SInt32 a, SInt32 b) { return fFunctions.GetItemAt(a).start < fFunctions.GetItemAt(b).start; });
    fFunctionOrder.RemoveAllItems();
    for (SInt32 index : order)
        fFunctionOrder.AppendItem(index);
    fIncludeOrder.RemoveAllItems();
    for (SInt32 i = 0; i < fIncludes.GetCount(); ++i)
        fIncludeOrder.AppendItem(i);
}

// The order is the one last written to fFunctionOrder. After a rescan that is every entry by
// position; after BuildFunctionMenuInOrder it is the menu's order, without the entries the menu
// hid.
OSErr CTextStorage::CopyFunctionListInDisplayOrder(VArray<XQLMProcInfo>* out) {
    if (!out)
        return paramErr;
    if (OSErr err = RescanIfNeeded(); err != noErr)
        return err;
    if (OSErr err = out->RemoveAllItems(); err != noErr)
        return err;
    for (SInt32 i = 0; i < fFunctionOrder.GetCount(); ++i)
        if (OSErr err = out->AppendItem(fFunctions.GetItemAt(fFunctionOrder.GetItemAt(i))); err != noErr)
            return err;
    return noErr;
}

// The result is autoreleased, so a caller that keeps it must retain it. Null means either a range
// outside the token buffer or a separator without a label.
NSString* CTextStorage::CopyFunctionName(const XQLMProcInfo& entry) const {
    // usedSize counts bytes, while the entry's offset and length count UTF-16 units: 200 bytes
    // hold 100 units.
    const UInt32 units = fTokens.usedSize / sizeof(UniChar);
    // Subtracting instead of adding offset and length keeps the unsigned sum from wrapping. With
    // 100 units, offset 90 and length 11 fail because 11 > 10.
    if (entry.nameOffset > units || entry.nameLength > units - entry.nameOffset)
        return nullptr;
    auto name = Adopt(CFStringCreateWithCharacters(nullptr, fTokens.data + entry.nameOffset, entry.nameLength));
    if (!name)
        return nullptr;
    if (entry.kind == kXQLMProcKindSeparator) {
        // The trimmed copy serves the comparison only; a labelled separator returns its name with
        // the spaces kept.
        auto trimmed = Adopt(CFStringCreateMutableCopy(nullptr, 0, name));
        CFStringTrimWhitespace(trimmed);
        if (CFStringCompare(trimmed, CFSTR("-"), 0) == kCFCompareEqualTo)
            return nullptr;
    }
    return static_cast<NSString*>(name.Detach()->autorelease());
}

// Searches all of fFunctions, so *index is a place in that list and not in the display order. On a
// miss the outputs are still written: a zeroed entry and -1. Of entries with the same range the
// first wins.
bool CTextStorage::FindFunctionAt(SInt32 offset, bool showCallouts, XQLMProcInfo* found, SInt32* index) const {
    bool any = false;
    XQLMProcInfo best{};
    SInt32 bestIndex = -1;
    for (SInt32 i = 0; i < fFunctions.GetCount(); ++i) {
        const XQLMProcInfo entry = fFunctions.GetItemAt(i);
        if (!showCallouts && IsCallout(entry))
            continue;
        // The end is exclusive: an entry from 10 to 20 holds offset 19 but not 20.
        if (offset < static_cast<SInt32>(entry.start) || offset >= static_cast<SInt32>(entry.end))
            continue;
        // The innermost: the latest start, then the earliest end.
        if (!any || entry.start > best.start || (entry.start == best.start && entry.end < best.end)) {
            best = entry;
            bestIndex = i;
            any = true;
        }
    }
    if (found)
        *found = best;
    if (index)
        *index = bestIndex;
    return any;
}

// The caller owns the returned name and must release it. A scan error is not reported; the search
// then runs on what the scan left.
CFStringRef CTextStorage::CopyFunctionNameAtOffset(SInt32 offset, SInt32* entryIndex) {
    RescanIfNeeded();
    XQLMProcInfo entry{};
    if (!FindFunctionAt(offset, ShowsCommentCallouts(), &entry, entryIndex))
        return nullptr;
    NSString* name = CopyFunctionName(entry);
    return name ? static_cast<CFStringRef>(CFRetain(name)) : nullptr;
}

// Unlike CopyFunctionNameAtOffset, this returns an autoreleased name. The rescan runs only when
// err is given; otherwise the lists are searched as they stand.
NSString* CTextStorage::CopyNameOfFunctionAt(SInt32 offset, SInt32* err) {
    if (err)
        *err = RescanIfNeeded();
    XQLMProcInfo entry{};
    if (!FindFunctionAt(offset, ShowsCommentCallouts(), &entry, nullptr))
        return nullptr;
    return CopyFunctionName(entry);
}

// The index counts in fIncludes, not in fIncludeOrder. The caller owns the result, which
// BuildFunctionMenuInOrder adopts.
CFStringRef CTextStorage::CopyIncludeName(SInt32 index) {
    XQIncludeEntry entry{};
    if (fIncludes.FetchItemAt(index, &entry) != noErr)
        return nullptr;
    RaiseBusyCount();
    CFStringRef name = CopyTextRange(entry.offset, entry.length, nullptr);
    LowerBusyCount();
    return name;
}

// ---------------------------------------------------------------------------
// The function pop-up menu

namespace {

// Either of the two low bits is enough: flags of 1, 2 or 3 match, 4 does not.
bool IsPrototype(const XQLMProcInfo& entry) { return (entry.flags & 0x3) != 0; }

// One item of the menu being built: its entry and name.
struct MenuEntry {
    SInt32 index;          // in the function or include list
    SInt32 start;          // for the position order
    ObjectRef<CFStringRef> name;  // null for a separator
    CharParameter mark;
};

void SortEntries(std::vector<MenuEntry>& entries, bool byName) {
    if (byName) {
        // Separators mark places in the text; name order has none.
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const MenuEntry& entry) { return entry.name == nullptr; }),
                      entries.end());
        // With the separators gone no name is null, which CFStringCompare requires. Names
        // differing only in case count as equal and keep their list order.
        std::stable_sort(entries.begin(), entries.end(), [](const MenuEntry& a, const MenuEntry& b) {
            return CFStringCompare(a.name, b.name, kCFCompareCaseInsensitive | kCFCompareNonliteral) ==
                   kCFCompareLessThan;
        });
    } else {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const MenuEntry& a, const MenuEntry& b) { return a.start < b.start; });
    }
}

// Appends the entries; the item of the entry at currentIndex goes to *currentItem.
OSErr AppendEntries(MenuRef menu, const std::vector<MenuEntry>& entries, SInt32 currentIndex, SInt16* currentItem) {
    // On an error the items appended so far stay in the menu.
    for (const MenuEntry& entry : entries) {
        MenuItemIndex item = 0;
        // Ignoring metacharacters keeps a "/" or "(" in a name as plain text.
        const OSStatus err = entry.name ? AppendMenuItemTextWithCFString(menu, entry.name, kMenuItemAttrIgnoreMeta, 0, &item)
                                        : AppendMenuItemTextWithCFString(menu, CFSTR("-"), kMenuItemAttrSeparator, 0, &item);
        if (err != noErr)
            return static_cast<OSErr>(err);
        if (entry.mark != noMark)
            SetItemMark(menu, item, entry.mark);
        // The item number counts from the top of the whole menu, so it stays right when includes
        // were appended first.
        if (currentItem && entry.index == currentIndex)
            *currentItem = static_cast<SInt16>(item);
    }
    return noErr;
}

}  // namespace

// Shift reverses the preference for this one menu: with sorting by name on, holding it gives
// position order.
OSErr CTextStorage::BuildFunctionMenu(bool includes, bool functions, MenuRef menu, SInt16* currentItem, int offset) {
    const bool byName = PreferenceIsOn(CFSTR("FunctionMenuSortItemsByName"));
    const bool shiftHeld = (GetCurrentEventKeyModifiers() & shiftKey) != 0;
    return BuildFunctionMenuInOrder(includes, functions, menu, currentItem, offset, byName != shiftHeld);
}

// Appends includes, then functions, and rewrites each order list to match the items shown, so that
// the nth function item is the nth index in fFunctionOrder.
OSErr CTextStorage::BuildFunctionMenuInOrder(bool includes, bool functions, MenuRef menu, SInt16* currentItem,
                                             int offset, bool byName) {
    if (!menu)
        return paramErr;
    // Zero stands for no current item, as menu items count from 1; set early, it also holds on the
    // error returns below.
    if (currentItem)
        *currentItem = 0;
    if (OSErr err = RescanIfNeeded(); err != noErr)
        return err;
    if (includes) {
        std::vector<MenuEntry> entries;
        for (SInt32 i = 0; i < fIncludes.GetCount(); ++i) {
            auto name = Adopt(CopyIncludeName(i));
            if (!name)
                continue;
            entries.push_back({i, fIncludes.GetItemAt(i).offset, std::move(name), noMark});
        }
        SortEntries(entries, byName);
        fIncludeOrder.RemoveAllItems();
        for (const MenuEntry& entry : entries)
            fIncludeOrder.AppendItem(entry.index);
        // No include has index -1, so none is taken as current.
        const OSErr err = AppendEntries(menu, entries, -1, nullptr);
        if (err != noErr)
            return err;
    }
    if (functions) {
        const bool showPrototypes = PreferenceIsOn(CFSTR("FunctionMenuShowFunctionPrototypes"));
        const bool showCallouts = ShowsCommentCallouts();
        std::vector<MenuEntry> entries;
        for (SInt32 i = 0; i < fFunctions.GetCount(); ++i) {
            const XQLMProcInfo entry = fFunctions.GetItemAt(i);
            if ((!showPrototypes && IsPrototype(entry)) || (!showCallouts && IsCallout(entry)))
                continue;
            NSString* name = CopyFunctionName(entry);
            if (!name && entry.kind != kXQLMProcKindSeparator)
                continue;  // a name outside the token buffer
            // A kind above 32 is itself the mark character, so 42 would show an asterisk; lower
            // kinds get no mark.
            const CharParameter mark = entry.kind > 32 ? static_cast<CharParameter>(entry.kind) : CharParameter(noMark);
            entries.push_back({i, static_cast<SInt32>(entry.start), ObjectRef<CFStringRef>(name), mark});
        }
        SortEntries(entries, byName);
        // The item under the mouse: the innermost shown entry holding the offset.
        SInt32 currentIndex = -1;
        XQLMProcInfo best{};
        // FindFunctionAt would not do here: it does not leave out hidden prototypes or nameless
        // separators, and could pick an entry without a usable item.
        for (const MenuEntry& shown : entries) {
            const XQLMProcInfo entry = fFunctions.GetItemAt(shown.index);
            if (!shown.name || offset < static_cast<int>(entry.start) || offset >= static_cast<int>(entry.end))
                continue;
            if (currentIndex < 0 || entry.start > best.start || (entry.start == best.start && entry.end < best.end)) {
                best = entry;
                currentIndex = shown.index;
            }
        }
        fFunctionOrder.RemoveAllItems();
        for (const MenuEntry& entry : entries)
            fFunctionOrder.AppendItem(entry.index);
        const OSErr err = AppendEntries(menu, entries, currentIndex, currentItem);
        if (err != noErr)
            return err;
    }
    return noErr;
}
