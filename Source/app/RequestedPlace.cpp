#include "app/RequestedPlace.h"

#include "documents/DocumentTextView.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"

#include <algorithm>

namespace {

SInt32 IntegerParameter(const AppleEvent& event, AEKeyword key) {
    SInt32 value = 0;
    if (AEGetParamPtr(&event, key, typeSInt32, nullptr, &value, sizeof value, nullptr) != noErr)
        return 0;
    return value;
}

}  // namespace

RequestedPlace RequestedPlace::FromEvent(const AppleEvent& event) {
    RequestedPlace place;
    place.displayLine = IntegerParameter(event, 'DLln');
    place.line = IntegerParameter(event, 'SLln');
    place.column = IntegerParameter(event, 'SLco');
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
            start = end = std::min(start + column - 1, lineEnd);
        } else {
            end = std::min(lineEnd + 1, length);
        }
    } else {
        return;
    }
    view->SetSelection(start, end, -1, true, true);
    view->ScrollSelectionIntoView(false, true);
}
