/*
 * Tracks which window is shown as a sheet on which parent, and how many attached sheets each
 * window carries. Showing a sheet adds a record and raises the parent's count. Detaching lowers
 * the count but keeps the record; hiding drops the record and lowers the count only if detaching
 * has not already done so.
 */
#include "HIToolbox/WindowSheets.h"

#include "HIToolbox/MacWindowInternal.h"

#include <map>

namespace {

// A window has an entry only while its count is above zero, so presence alone means a sheet is
// attached.
std::map<WindowRef, int>& SheetCounts() {
    static std::map<WindowRef, int> counts;  // main thread only
    return counts;
}

struct SheetState {
    WindowRef parent = nullptr;  // not retained: the sheet is taken off when the parent goes
    bool attached = false;
};

std::map<WindowRef, SheetState>& Sheets() {
    static std::map<WindowRef, SheetState> sheets;  // main thread only
    return sheets;
}

bool IsSheetClass(MacWindow* window) {
    return window->windowClass == kSheetWindowClass || window->windowClass == kSheetAlertWindowClass;
}

}  // namespace

void HIWindowNoteSheetAttached(WindowRef window, bool attached) {
    if (!window)
        return;
    auto& counts = SheetCounts();
    if (attached) {
        ++counts[window];
        return;
    }
    auto found = counts.find(window);
    // Taking a sheet off a window without an entry does nothing, so a count cannot go negative.
    if (found != counts.end() && --found->second <= 0)
        counts.erase(found);
}

Boolean HIWindowIsDocumentModalTarget(WindowRef window, WindowRef* outOwner) {
    const bool attached = window && SheetCounts().count(window) > 0;
    if (outOwner)
        *outOwner = attached ? window : nullptr;
    return attached;
}

OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent) {
    MacWindow* sheetWindow = MacWindowOf(sheet);
    if (!sheetWindow)
        return errInvalidWindowRef;
    if (!IsSheetClass(sheetWindow))
        return paramErr;
    return ShowWindowAsSheet(sheet, parent);
}

OSStatus ShowWindowAsSheet(WindowRef sheet, WindowRef parent) {
    MacWindow* sheetWindow = MacWindowOf(sheet);
    if (!sheetWindow)
        return errInvalidWindowRef;
    MacWindow* parentWindow = MacWindowOf(parent);
    // A detached sheet still has its record, so it must be hidden before it can be shown again.
    if (!parentWindow || parent == sheet || Sheets().count(sheet))
        return paramErr;
    const QRect parentContent = parentWindow->content;
    QRect place = sheetWindow->content;
    // Centres horizontally: parent content at left 100, 600 wide, and a sheet 400 wide give 100 +
    // 200 / 2 = 200. A wider sheet gets a negative offset and overhangs both sides.
    place.moveTopLeft(QPoint(parentContent.left() + (parentContent.width() - place.width()) / 2, parentContent.top()));
    const QDRect bounds = QDRectOf(place);
    SetWindowBounds(sheet, kWindowContentRgn, &bounds);
    Sheets()[sheet] = {parent, true};
    HIWindowNoteSheetAttached(parent, true);
    ShowWindow(sheet);
    SelectWindow(sheet);
    return noErr;
}

OSStatus DetachSheetWindow(WindowRef sheet) {
    auto found = Sheets().find(sheet);
    if (found == Sheets().end() || !found->second.attached)
        return paramErr;
    found->second.attached = false;
    HIWindowNoteSheetAttached(found->second.parent, false);
    return noErr;
}

OSStatus HideSheetWindow(WindowRef sheet) {
    auto found = Sheets().find(sheet);
    if (found == Sheets().end())
        return paramErr;
    if (found->second.attached)
        HIWindowNoteSheetAttached(found->second.parent, false);
    // Copied first, because the erase invalidates found.
    WindowRef parent = found->second.parent;
    Sheets().erase(found);
    if (MacWindowOf(sheet))
        HideWindow(sheet);
    if (MacWindowOf(parent))
        SelectWindow(parent);
    return noErr;
}

OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* outParent) {
    if (!outParent)
        return paramErr;
    auto found = Sheets().find(sheet);
    *outParent = found == Sheets().end() ? nullptr : found->second.parent;
    return noErr;
}

WindowRef GetWindowSheet(WindowRef parent) {
    // With several sheets on one parent, map order decides which is returned, not the order of
    // showing.
    for (const auto& [sheet, state] : Sheets())
        if (state.parent == parent && MacWindowOf(sheet))
            return sheet;
    return nullptr;
}
