/*
 * A soft-wrapped text view, without gutter or line numbers, that serves as the search or the
 * replacement field of a find view. Confirm and dismiss keys become broadcasts that carry the
 * field, Tab is reported through a flag, and other keys go on to CTextView. Commands are sorted by
 * two lists: those left to the owner, those switched off here, and the rest for the base class.
 * SetUpDisplay has to run before GetLineHeight can give a height. Dropped text is copied into the
 * find manager in a later pass of the main queue.
 */
#include "find/CFindTextView.h"

#include "Dispatch/Dispatch.h"
#include "CoreFoundation/NSLog.h"
#include "HIToolbox/HITheme.h"
#include "find/CFindManager.h"
#include "foundation/Exception.h"
#include "textengine/CTextStorage.h"
#include "HIToolbox/KeyModifiers.h"
#include "textengine/PEView.h"
#include "textengine/PEViewGroup.h"
#include "windows/WindowCommandStatus.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

const CFStringRef kFindTextFieldConfirm = CFSTR("FindTextFieldConfirm");
const CFStringRef kFindTextFieldDismiss = CFSTR("FindTextFieldDismiss");

namespace {

constexpr UniChar kReturnKey = 13, kEnterKey = 3, kTabKey = 9, kEscapeKey = 27, kPeriodKey = '.';
// Caps Lock is not in this mask, so Command-period still matches while it is on.
constexpr UInt32 kModifierKeys = cmdKey | shiftKey | optionKey | controlKey;

// Commands the owning find view decides about.
constexpr UInt32 kOwnerCommands[] = {402, 403, 406, 407, 408, 409, 410, 419, 420, 424, 433, 441};
// Commands of the text view that make no sense in a find field.
constexpr UInt32 kDisabledCommands[] = {404, 405, 414, 415, 416, 417, 418, 421, 422, 423, 214, 215, 219, 220,
                                        222, 237, 238, 332, 750, 751, 752, 753, 754, 755, 762, 9912, 9913, 9914};

template <size_t N>
bool Holds(const UInt32 (&list)[N], UInt32 command) {
    return std::find(std::begin(list), std::end(list), command) != std::end(list);
}

}  // namespace

// Index 1 marks the search field; StoreTextInFindManager takes any other value as the replacement
// field.
CFindTextView::CFindTextView(CWindow* window, CTextStorage* storage, int index)
    : CTextView(window, storage, nullptr, true, false), fIndex(index) {}

void CFindTextView::SetUpDisplay() {
    InitPEView();
    // Until this is set, GetLineHeight answers 0 without asking for the pane.
    fDisplaySetUp = true;
    SetShowLineNumbers(false);
    SetShowGutter(false);
    WrapInfo wrap;
    wrap.softWrap = true;
    wrap.style = 'WrWn';
    SetWrapInfo(wrap);
}

// Returns false for the keys used up here. With Option held, Return, Enter and Tab go on to the
// text view instead; Escape dismisses whatever the modifiers.
bool CFindTextView::FilterKey(UniChar charCode, UInt32 modifiers, bool* outMovesFocus) {
    *outMovesFocus = false;
    const bool option = modifiers & optionKey;
    if ((charCode == kReturnKey || charCode == kEnterKey) && !option) {
        BroadcastMessageWithPointer(kFindTextFieldConfirm, this);
        return false;
    }
    if (charCode == kTabKey && !option) {
        *outMovesFocus = true;
        return false;
    }
    // The modifiers must be Command alone: Command-Shift-period leaves two bits after masking and
    // is passed on.
    if (charCode == kEscapeKey || (charCode == kPeriodKey && (modifiers & kModifierKeys) == cmdKey)) {
        BroadcastMessageWithPointer(kFindTextFieldDismiss, this);
        return false;
    }
    return CTextView::FilterKey(charCode, modifiers, outMovesFocus);
}

// 32767 is the largest short, so the width has in effect no upper limit.
void CFindTextView::GetWidthLimits(short* outMin, short* outMax) {
    *outMin = 320;
    *outMax = 32767;
}

OSStatus CFindTextView::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) {
    // Not handled lets the event travel on to the owner, which knows the state of these commands.
    if (Holds(kOwnerCommands, command->commandID))
        return eventNotHandledErr;
    if (Holds(kDisabledCommands, command->commandID)) {
        EnableWindowCommand(*reinterpret_cast<const HICommand*>(command), false);
        return noErr;
    }
    return CTextView::GetCommandStatus(command, modifiers, windowIsUserFocus);
}

bool CFindTextView::ObeyCommand(UInt32 command, int* result) {
    if (Holds(kOwnerCommands, command))
        return false;
    return CTextView::ObeyCommand(command, result);
}

namespace {

void DrawFieldFrame(CGContextRef context, const Rect& frame, bool active) {
    const CGFloat grey = active ? 0.55 : 0.75;
    CGContextSaveGState(context);
    CGContextSetRGBStrokeColor(context, grey, grey, grey, 1);
    CGContextSetLineWidth(context, 1);
    // The half-unit inset keeps the one-unit line inside the frame: edges 10 and 110 give a stroke
    // centred on 10.5 and 109.5, covering exactly 10 to 110.
    CGContextStrokeRect(context, CGRectMake(frame.left + 0.5, frame.top + 0.5, frame.right - frame.left - 1,
                                            frame.bottom - frame.top - 1));
    CGContextRestoreGState(context);
}

}  // namespace

void CFindTextView::Draw(CGContextRef context) {
    CTextView::Draw(context);
    DrawFieldFrame(context, GetFrame(), IsActive());
}

bool CFindTextView::DrawCustomFocusRing(CGContextRef context, bool, Rect frame) {
    DrawFieldFrame(context, frame, IsActive());
    return false;
}

int CFindTextView::GetLineHeight() {
    PEView* pane = fDisplaySetUp ? GetPEViewPtr(0) : nullptr;
    return pane && pane->group ? int(pane->group->lineHeight) : 0;
}

// Runs after the base layout and replaces its pane and scroll bar frames, so that no line of text
// is cut off at the bottom. Does nothing until the pane has a line height, which also guards the
// division.
void CFindTextView::Layout() {
    CTextView::Layout();
    PEView* pane = GetPEViewPtr(0);
    if (!pane || !pane->group || pane->group->lineHeight <= 0)
        return;
    const Rect given = GetFrame();
    const float top = std::floor(given.top), left = std::floor(given.left);
    const float bottom = std::ceil(given.bottom), right = std::ceil(given.right);
    SInt32 width = 0;
    if (GetThemeMetric(kThemeMetricSmallScrollBarWidth, &width) != noErr || width <= 0)
        width = 11;
    const float s = float(width);
    const int lineHeight = pane->group->lineHeight;
    // Whole lines only: a field from 0 to 50 with line height 15 has 38 units between its margins,
    // hence 2 lines and a pane from 6 to 36.
    const int lines = std::max(0, int((bottom - 6) - (top + 6)) / lineHeight);
    PESetViewFrame(pane, Rect(top + 6, left + 2, top + 6 + float(lines * lineHeight), right - s - 2));
    if (ControlRef bar = GetPaneScrollBar(0)) {
        const HIRect box = CGRectMake(right - 1 - s, top + 1, s, std::max(0.0f, bottom - top - 1));
        HIViewSetFrame(bar, &box);
    }
    Invalidate();
}

OSErr CFindTextView::ProcessDropItemsLater() {
    const OSErr err = CTextView::ProcessDropItemsLater();
    if (err != noErr)
        return err;
    // The field may be gone when the block runs, so the block holds a weak token instead of the
    // field. Locking keeps the token alive, not the field; this relies on fields being destroyed
    // on the main thread, where the block runs too.
    std::weak_ptr<CFindTextView*> token = fLifeToken;
    dispatch_async(dispatch_get_main_queue(), [token] {
        auto field = token.lock();
        if (!field)
            return;
        // Nothing may leave a queued block: a failure is logged.
        try {
            (*field)->StoreTextInFindManager();
        } catch (const Exception& e) {
            e.LogAlways();
        } catch (const std::exception& e) {
            NSLog(NSSTR("The dropped text could not be stored: %s"), e.what());
        }
    });
    return noErr;
}

// Raises on failure, so callers need a handler. The field passes its own text and null in the
// other field's place.
void CFindTextView::StoreTextInFindManager() {
    CFindManager* manager = CFindManager::Shared();
    CTextStorage* storage = GetTextStorage();
    if (!manager || !storage)
        RaiseOSErr(CODE_LOCATION, paramErr);
    auto text = Adopt(storage->CopyText(nullptr));
    if (!text)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    const bool search = fIndex == 1;
    if (OSErr err = manager->SetSearchStrings(search ? text.Get() : nullptr, search ? nullptr : text.Get(), '****',
                                              false))
        RaiseOSErr(CODE_LOCATION, err);
}
