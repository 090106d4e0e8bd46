/*
 * Reads from an open event the place to show, then selects it in a text view. FromEvent fills the
 * fields, and ShowIn tries display line, hard line and search text in that order, using the first
 * one given. Each case only works out a start and an end; the shared calls at the bottom select
 * and scroll.
 */
#include "app/RequestedPlace.h"

#include "documents/DocumentTextView.h"
#include "scripting/CAERecord.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"

#include <algorithm>

namespace {

// A missing parameter reads as 0, which can stand for "not given" because places are counted from
// 1.
SInt32 IntegerParameter(const AppleEvent& event, AEKeyword key) {
    SInt32 value = 0;
    if (AEGetParamPtr(&event, key, typeSInt32, nullptr, &value, sizeof value, nullptr) != noErr)
        return 0;
    return value;
}

}  // namespace

bool RequestedPlace::FindSearchText(CTextView* view, SInt32* start, SInt32* end) const {
    if (!searchText)
        return false;
    auto text = Adopt(view->GetTextStorage()->CopyText(nullptr));
    // With options of 0 the search is case-sensitive and runs forward from the start of the text.
    const CFRange found = text ? CFStringFind(text.Get(), searchText.Get(), 0) : CFRangeMake(kCFNotFound, 0);
    if (found.location == kCFNotFound)
        return false;
    *start = SInt32(found.location);
    *end = SInt32(found.location + found.length);
    return true;
}

RequestedPlace RequestedPlace::FromEvent(const AppleEvent& event) {
    RequestedPlace place;
    place.displayLine = IntegerParameter(event, 'DLln');
    place.line = IntegerParameter(event, 'SLln');
    place.column = IntegerParameter(event, 'SLco');
    place.searchText = Adopt(CAERecord::Over(event).CopyCFString('SLst', kAEFlagQuiet));
    // An empty string is dropped, or IsSet would report a place where there is nothing to find.
    if (place.searchText && CFStringGetLength(place.searchText.Get()) == 0)
        place.searchText = {};
    return place;
}

void RequestedPlace::ShowIn(CWindow* window) const {
    if (!IsSet() || !window)
        return;
    if (auto* view = dynamic_cast<CTextView*>(window->GetFocusTextView()))
        ShowIn(view);
}

void RequestedPlace::ShowIn(CTextView* view) const {
    SInt32 start = 0, end = 0;
    if (displayLine > 0) {
        start = end = view->GetLineOffset(std::min(displayLine, view->GetLineCount()) - 1);
    } else if (line > 0) {
        const SInt32 length = view->GetTextStorage()->GetTextLength();
        start = view->GetHardLineOffset(std::min(line, view->GetHardLineCount()) - 1);
        const SInt32 lineEnd = view->GetHardLineEnd(start);
        if (column > 0) {
            // With a line from offset 100 to 103, column 2 gives 101, and column 9 would give 108
            // but stops at 103.
            start = end = std::min(start + column - 1, lineEnd);
        } else {
            // The extra 1 takes in the line break. A last line has none, so the text's length is
            // the limit.
            end = std::min(lineEnd + 1, length);
        }
    } else if (!FindSearchText(view, &start, &end)) {
        return;
    }
    view->SetSelection(start, end, -1, true, true);
    view->ScrollSelectionIntoView(false, true);
}
