/*
 * Reports where the selection starts as a line and column, and sizes itself for the text it may
 * have to show. Selection messages only mark the stored offset as unknown and ask for a redraw;
 * the position is worked out when Draw calls CopyPositionText. The width comes from the line count
 * and the longest line, not from the current position, so moving the cursor alone does not change
 * it.
 */
#include "editingwindow/CCursorPositionStatusBarItem.h"

#include "editingwindow/CTextStatusItemBar.h"
#include "editingwindow/StatusItemActions.h"
#include "editingwindow/StatusItemDrawing.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "textview/CTextView.h"
#include "windows/MStatusBarItemManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMargin = 5;

bool HardLineNumbers() {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBoolean(CFSTR("UseHardLineNumbersInSoftWrappedViews"));
}

// The two widths the item's width is made of, measured once.
float TemplateWidth() {
    static const float width = CStatusBarItem::MeasureText(CFSTR("L: x C: y"), false);
    return width;
}

float DigitWidth() {
    static const float width = CStatusBarItem::MeasureText(CFSTR("9"), false);
    return width;
}

}  // namespace

int PositionDigits(SInt32 count, SInt32 floor) {
    // Adding 0.5 makes rint round the logarithm up in general: 500 gives 3.2 and so 3, 12345 gives
    // 4.6 and so 5. The floor 1000 gives exactly 3.5, which the default rounding to even takes to
    // 4. A floor above zero also keeps log10 away from zero.
    return int(std::rint(std::log10(double(std::max(count, floor))) + 0.5));
}

CCursorPositionStatusBarItem::CCursorPositionStatusBarItem(OSStatus* status, MStatusBarItemManager* bar,
                                                           CTextView* view)
    : CStatusBarItem(status, bar, 'Curs', nullptr, true, false, 0), fView(view), fPosition(-1) {
    // Without a view the offset stays -1 and no listener is added; the text is then null.
    if (fView) {
        SInt32 end = 0;
        fView->GetSelection(&fPosition, &end);
        fView->AddListener(this);
    }
    SetStatusItemHelpText(this, CFSTR("STATUSBAR_CURSORPOS"));
}

void CCursorPositionStatusBarItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    // Comes first, so that a view on its way out is not asked for anything by the code below.
    if (ForgetViewGoingAway(message, param, fView)) {
        return;
    }
    // Compared by pointer: only the constants themselves match, not a string with equal text.
    if (message == kMsgTextViewSelChange || message == kMsgTextViewDragSelChange) {
        fPosition = -1;
        if (IsVisible())
            GetManager()->RedrawItem(this);
        return;
    }
    CStatusBarItem::ListenToMessage(message, object, param);
}

CFStringRef CCursorPositionStatusBarItem::CopyPositionText() {
    if (!fView)
        return nullptr;
    SInt32 offset = fPosition, end = 0;
    if (offset < 0)
        fView->GetSelection(&offset, &end);
    const bool hard = HardLineNumbers();
    const bool softWrapped = fView->GetWrapInfo().softWrap;
    // The wrapped line index is used only when the view soft-wraps and the preference is off;
    // without wrapping the preference makes no difference here.
    const SInt32 line = !softWrapped || hard ? fView->GetHardLineIndex(offset) : fView->GetLineIndex(offset);
    const SInt32 column = fView->GetColumn(offset, hard);
    // Line and column count from 0 in the view, so offset 0 shows as "L: 1 C: 1".
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("L: %ld C: %ld"), long(line) + 1, long(column) + 1);
}

void CCursorPositionStatusBarItem::Draw(Rect rect, bool, CGContextRef context) {
    auto text = Adopt(CopyPositionText());
    DrawStatusItemText(text, rect.left + kMargin, rect.right - kMargin, rect.top + 12,
                       GetManager()->GetActiveState() != 0, context);
    // The stored offset serves one drawing; the next one reads the selection again.
    fPosition = -1;
}

OSStatus CCursorPositionStatusBarItem::PerformAction() {
    const Rect rect = GetManager()->GetItemRect(this);
    // An item without width has no place on the bar to point at, and the presenter may not be set;
    // in both cases nothing opens and noErr is still returned.
    if (rect.right > rect.left && fView && GoToLinePanelPresenter())
        GoToLinePanelPresenter()(fView, CGPointMake((rect.left + rect.right) / 2, rect.top));
    return noErr;
}

float CCursorPositionStatusBarItem::GetContentWidth() {
    if (!fView)
        return TemplateWidth() + 10;
    const SInt32 lines = fView->GetLineCount();
    const SInt32 longest = fView->GetTextStorage()->GetLongestLineColumns();
    // For 200 lines and a longest line of 80 columns the floors apply, giving 4 and 3 digit
    // widths. The 10 covers the margin of 5 that Draw leaves on each side.
    return TemplateWidth() + DigitWidth() * float(PositionDigits(lines, 1000)) +
           DigitWidth() * float(PositionDigits(longest, 500)) + 10;
}
