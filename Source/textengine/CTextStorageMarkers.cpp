// Markers of a text storage: named ranges kept in list order. Removing a
// marker only flags it, so the indexes callers hold stay valid until the
// deleted ones are purged. Markers follow edits: positions behind the edit
// shift, positions inside it move to its edge.

#include "textengine/CTextStorage.h"
#include "textengine/TextStorageFindAndMark.h"

#include "AppleEvents/AEDataModel.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSValue.h"

#include <algorithm>
#include <vector>

namespace {


// Take an edit that replaces 10 to 20 with 4 units: position 8 stays, 25 becomes 19, and 15
// becomes 10 as a start or 14 as an end. The first test wins for an insertion, so a position
// exactly at the insertion point does not move.
SInt32 MapPosition(SInt32 position, SInt32 start, SInt32 end, SInt32 newLength, bool isEnd) {
    if (position <= start)
        return position;
    if (position >= end)
        return position + newLength - (end - start);
    return isEnd ? start + newLength : start;
}

}  // namespace

// An empty range is allowed. The list holds its own reference to the name, released by
// PurgeDeletedMarkers or ClearMarkers, or right here when the append fails.
OSErr CTextStorage::AddMarker(SInt32 start, SInt32 end, CFStringRef name, bool sort) {
    if (!name || start < 0 || end < start)
        return paramErr;
    XQMarkerRec marker{0, start, end, static_cast<CFStringRef>(CFRetain(name))};
    if (OSErr err = fMarkers.AppendItem(marker); err != noErr) {
        CFRelease(marker.name);
        return err;
    }
    if (sort)
        SortMarkers();
    PostMarkerListChanged();
    return noErr;
}

// Moves flagged markers along with the others, so indexes taken before a sort may name different
// markers afterwards.
void CTextStorage::SortMarkers() {
    std::vector<XQMarkerRec> markers;
    markers.reserve(static_cast<size_t>(fMarkers.GetCount()));
    for (SInt32 i = 0; i < fMarkers.GetCount(); ++i)
        markers.push_back(fMarkers.GetItemAt(i));
    std::stable_sort(markers.begin(), markers.end(), [](const XQMarkerRec& a, const XQMarkerRec& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    for (SInt32 i = 0; i < static_cast<SInt32>(markers.size()); ++i)
        fMarkers.SetItemAt(i, markers[static_cast<size_t>(i)]);
}

// The name is lent, not retained: a caller that keeps it past a purge or clear must retain it. A
// flagged marker reads like a bad index, with zeros and null.
bool CTextStorage::GetMarker(SInt32 index, SInt32* start, SInt32* end, CFStringRef* name) const {
    XQMarkerRec marker{};
    const bool found = fMarkers.FetchItemAt(index, &marker) == noErr && !marker.deleted;
    if (start)
        *start = found ? marker.start : 0;
    if (end)
        *end = found ? marker.end : 0;
    if (name)
        *name = found ? marker.name : nullptr;
    return found;
}

// The name is kept until the purge. Removing a marker twice succeeds, but posts only once.
OSErr CTextStorage::RemoveMarker(SInt32 index) {
    XQMarkerRec marker{};
    if (OSErr err = fMarkers.FetchItemAt(index, &marker); err != noErr)
        return err;
    if (marker.deleted)
        return noErr;
    marker.deleted = 1;
    if (OSErr err = fMarkers.SetItemAt(index, marker); err != noErr)
        return err;
    PostMarkerListChanged();
    return noErr;
}

void CTextStorage::PurgeDeletedMarkers() {
    bool purged = false;
    // Going backwards, a removal shifts only markers already visited.
    for (SInt32 i = fMarkers.GetCount() - 1; i >= 0; --i) {
        const XQMarkerRec marker = fMarkers.GetItemAt(i);
        if (!marker.deleted)
            continue;
        if (marker.name)
            CFRelease(marker.name);
        fMarkers.RemoveItemAt(i);
        purged = true;
    }
    if (purged)
        PostMarkerListChanged();
}

// Releases the names of flagged markers too, since they still hold their references.
OSErr CTextStorage::ClearMarkers() {
    for (SInt32 i = 0; i < fMarkers.GetCount(); ++i)
        if (CFStringRef name = fMarkers.GetItemAt(i).name)
            CFRelease(name);
    fMarkers.RemoveAllItems();
    PostMarkerListChanged();
    return noErr;
}

namespace {
TextStorageFindAndMark gFindAndMark = nullptr;
}  // namespace

// The search is plugged in from outside; until it is set, FindAndMark fails with
// errAEEventNotHandled.
void SetTextStorageFindAndMark(TextStorageFindAndMark search) { gFindAndMark = search; }

bool CTextStorage::FindAndMark(CFStringRef searchPattern, CFStringRef namePattern, bool clearFirst, OSErr* err) {
    OSErr local = noErr;
    // Bound to a local when err is null, so the code below can write the status unconditionally.
    OSErr& status = err ? *err : local;
    status = noErr;
    if (!searchPattern || !namePattern) {
        status = paramErr;
        return false;
    }
    if (!gFindAndMark) {
        status = errAEEventNotHandled;
        return false;
    }
    return gFindAndMark(this, searchPattern, namePattern, clearFirst, &status);
}

// The text from start to end was replaced by newLength units. Flagged markers are shifted as well,
// and one notification covers all changes.
void CTextStorage::AdjustMarkersForEdit(SInt32 start, SInt32 end, SInt32 newLength) {
    bool changed = false;
    for (SInt32 i = 0; i < fMarkers.GetCount(); ++i) {
        XQMarkerRec marker = fMarkers.GetItemAt(i);
        if (marker.end < start)
            continue;
        const SInt32 newStart = MapPosition(marker.start, start, end, newLength, false);
        const SInt32 newEnd = std::max(newStart, MapPosition(marker.end, start, end, newLength, true));
        if (newStart != marker.start || newEnd != marker.end) {
            marker.start = newStart;
            marker.end = newEnd;
            // The loop works on a copy, which must be stored back.
            fMarkers.SetItemAt(i, marker);
            changed = true;
        }
    }
    if (changed)
        PostMarkerListChanged();
}

void CTextStorage::PostMarkerListChanged() {
    // Observers receive the document's pointer wrapped in an NSValue, not the storage, as the
    // notification's object.
    NSNotificationCenter::defaultCenter()->postNotificationName(const_cast<NSString*>(kMarkerListChangedNotification),
                                                                NSValue::valueWithPointer(fDocument));
}
