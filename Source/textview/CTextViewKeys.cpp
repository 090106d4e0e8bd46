// CTextView: how keys reach the view (the text-input event, the focus
// filter for Tab), the key map of the navigation and editing keys, Control-
// arrow scrolling, and Home and End with the BRIEF sequence. The PC
// keyboard's other meanings are strokes of this map already (KeyTranslation.h).

#include "textview/CTextView.h"

#include "HIToolbox/CarbonEvents.h"
#include "CoreServices/Events.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/StandardControls.h"
#include "textengine/PEEditing.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "textengine/PETextEngineSettings.h"
#include "windows/CViewManager.h"

#include <vector>

namespace {

// The Mac character codes of the keys the view acts on.
enum : UInt16 {
    kHomeCharCode = 1,
    kEnterCharCode = 3,
    kEndCharCode = 4,
    kDeleteCharCode = 8,
    kTabCharCode = 9,
    kPageUpCharCode = 11,
    kPageDownCharCode = 12,
    kReturnCharCode = 13,
    kEscapeCharCode = 27,
    kLeftArrowCharCode = 28,
    kRightArrowCharCode = 29,
    kUpArrowCharCode = 30,
    kDownArrowCharCode = 31,
    kForwardDeleteCharCode = 127,
};

constexpr UniChar kYenSign = 0x00A5;

// This list and the cases of the three-argument HandleKeyDown have to stay in step. A code missing
// here goes to TypeCharacter as text; one listed here without a case there ends in the default
// branch, which swallows it with a status of noErr.
bool IsKeyMapCode(UniChar c) {
    switch (c) {
    case kHomeCharCode:
    case kEnterCharCode:
    case kEndCharCode:
    case kDeleteCharCode:
    case kTabCharCode:
    case kPageUpCharCode:
    case kPageDownCharCode:
    case kReturnCharCode:
    case kEscapeCharCode:
    case kLeftArrowCharCode:
    case kRightArrowCharCode:
    case kUpArrowCharCode:
    case kDownArrowCharCode:
    case kForwardDeleteCharCode:
        return true;
    default:
        return false;
    }
}

bool Pref(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBoolean(key);
}

SInt16 ShortPref(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs ? prefs->GetShort(key) : 0;
}

// The keys of the numeric keypad but Enter (key codes).
bool IsKeypadKey(UInt32 keyCode) {
    switch (keyCode) {
    case 65: case 67: case 69: case 71: case 75: case 78: case 81:
        return true;
    default:
        return (keyCode >= 82 && keyCode <= 89) || keyCode == 91 || keyCode == 92;
    }
}

bool IsArrow(UInt16 code) { return code >= kLeftArrowCharCode && code <= kDownArrowCharCode; }

// "HomeAndEndKeys"; with the PC keyboard's meanings, Home and End that would
// scroll go to the line's ends instead, as a PC user expects.
SInt16 HomeAndEndMode() {
    const SInt16 mode = ShortPref(CFSTR("HomeAndEndKeys"));
    // The BRIEF mode is kept even with the PC meanings on; the other modes all come out as
    // kHomeEndLineStartAndEnd.
    if (PCKeyboardMeaningsOn() && mode != kHomeEndBrief)
        return kHomeEndLineStartAndEnd;
    return mode;
}

}  // namespace

// The mirror of IsWordModifier: with the exchange preference off, Command answers here and Option
// there, and with it on they trade places. The two axes have separate preferences. With both keys
// held, both methods return true.
bool CTextView::IsLineModifier(UInt32 modifiers, bool vertical) const {
    const bool exchanged = Pref(vertical ? CFSTR("ExchangeCommandAndOptionVertical")
                                         : CFSTR("ExchangeCommandAndOptionHorizontal"));
    return (modifiers & (exchanged ? optionKey : cmdKey)) != 0;
}

bool CTextView::IsWordModifier(UInt32 modifiers, bool vertical) const {
    const bool exchanged = Pref(vertical ? CFSTR("ExchangeCommandAndOptionVertical")
                                         : CFSTR("ExchangeCommandAndOptionHorizontal"));
    return (modifiers & (exchanged ? cmdKey : optionKey)) != 0;
}

// ---------------------------------------------------------------------------
// Text input

OSStatus CTextView::HandleTextInputEvent(EventHandlerCallRef, EventRef event) {
    if (!event)
        return eventNotHandledErr;
    // The first call has no buffer and asks just for the size in bytes; 4 bytes then make a vector
    // of 2 UniChars.
    ByteCount size = 0;
    if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &size, nullptr) != noErr)
        return eventNotHandledErr;
    std::vector<UniChar> chars(size / sizeof(UniChar));
    if (!chars.empty())
        GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, size, nullptr, chars.data());
    EventRef keyEvent = nullptr;
    GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, nullptr, sizeof keyEvent, nullptr,
                      &keyEvent);
    UInt32 keyCode = 0, modifiers = 0;
    if (keyEvent) {
        GetEventParameter(keyEvent, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
        GetEventParameter(keyEvent, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                          &modifiers);
    }
    // The exchange works both ways: with the value 2 a yen sign becomes a backslash and a
    // backslash a yen sign. It comes before the dispatch so that the keypad and typing paths get
    // the same character. Input of several characters at once is left as it is.
    if (chars.size() == 1 && ShortPref(CFSTR("OptionYenBehavior")) == 2) {
        if (chars[0] == kYenSign)
            chars[0] = '\\';
        else if (chars[0] == '\\')
            chars[0] = kYenSign;
    }
    try {
        if (keyEvent && chars.size() == 1 && IsKeypadKey(keyCode))
            return HandleNumericKeypad(keyEvent, chars[0], keyCode, modifiers);
        return HandleTypedCharacters(chars.data(), UInt32(chars.size()), keyEvent, keyCode, modifiers);
    } catch (const Exception& exception) {
        return exception.GetError();
    }
}

OSStatus CTextView::HandleTypedCharacters(const UniChar* chars, UInt32 count, EventRef, UInt32,
                                          UInt32 modifiers) {
    if (!chars || count == 0)
        return eventNotHandledErr;
    // FilterKey has three outcomes: true lets the text go on to the key map, false with movesFocus
    // set asks this method to advance the focus, and false alone means that FilterKey has switched
    // the pane itself.
    bool movesFocus = false;
    if (!FilterKey(chars[0], modifiers, &movesFocus)) {
        if (!movesFocus)
            return eventNotHandledErr;
        if (CViewManager* manager = GetViewManager())
            manager->AdvanceFocus(!(modifiers & shiftKey));
        return noErr;
    }
    // The first status other than noErr ends the loop, and what was entered before it stays: if
    // the third of five characters fails, two are in and the last two are not tried.
    for (UInt32 i = 0; i < count; ++i) {
        const UniChar c = chars[i];
        OSStatus status = noErr;
        if (IsKeyMapCode(c)) {
            HandleKeyDown(UInt16(c), modifiers, &status);
        } else if (modifiers & cmdKey) {
            status = eventNotHandledErr;  // a Command key is a menu's, never typed
        } else {
            status = TypeCharacter(c, modifiers);
        }
        if (status != noErr)
            return status;
    }
    return noErr;
}

bool CTextView::FilterKey(UniChar charCode, UInt32 modifiers, bool* outMovesFocus) {
    if (outMovesFocus)
        *outMovesFocus = false;
    if (charCode != kTabCharCode)
        return true;
    // A view that has a document counts as editable here even while fModifiable is off, so its Tab
    // stays an editing key unless Control is held.
    const bool readOnly = !fModifiable && !fDocument;
    if (!(modifiers & controlKey) && !readOnly)
        return true;
    // Tab moves between the panes and out of the view.
    const bool shift = (modifiers & shiftKey) != 0;
    // Pane 0 goes on to pane 1 with Tab, and pane 1 back to pane 0 with Shift-Tab. The other two
    // cases, Shift-Tab in pane 0 and Tab in pane 1, fall through to the end and leave the view.
    if (CountPanes() > 1) {
        const bool onlyFocusable = false;  // the view manager keeps no count of focusable views
        if (fActivePEView == 0 && (!shift || onlyFocusable)) {
            SetActivePane(1);
            return false;
        }
        if (fActivePEView == 1 && (shift || onlyFocusable)) {
            SetActivePane(0);
            return false;
        }
    }
    if (outMovesFocus)
        *outMovesFocus = true;
    return false;
}

// The answer here is narrower than the key map's: true needs a status of noErr too. Escape, or a
// Tab that TabIndentSelection turns down, thus comes back as false.
bool CTextView::HandleKeyDown(UniChar character, UInt32, UInt32 modifiers, double) {
    OSStatus status = noErr;
    try {
        if (IsKeyMapCode(character))
            return HandleKeyDown(UInt16(character), modifiers, &status) && status == noErr;
        if (modifiers & cmdKey)
            return false;
        return TypeCharacter(character, modifiers) == noErr;
    } catch (const Exception&) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// The key map

bool CTextView::HandleKeyDown(UInt16 code, UInt32 modifiers, OSStatus* status) {
    // The result says whether the map took the key and the status how it went, and they can
    // differ: an unused Tab returns true with eventNotHandledErr. The caller may pass null for the
    // status; the local stands in, so the code below writes through the pointer without checks.
    OSStatus ignored = noErr;
    if (!status)
        status = &ignored;
    *status = noErr;
    const bool controlArrowScrolls = Pref(CFSTR("Editor_ControlArrowHScroll"));
    // Control-arrows are dealt with before the switch because there they would move the caret. Up
    // and Down scroll in any case; Left and Right scroll if the preference is on and otherwise
    // reach the switch with controlKey still set.
    if ((modifiers & controlKey) && IsArrow(code)) {
        if (code == kUpArrowCharCode || code == kDownArrowCharCode) {
            ScrollBarAction(fActivePEView, code == kUpArrowCharCode ? kControlUpButtonPart : kControlDownButtonPart);
            SyncPanesToStoredTopLines();
            return true;
        }
        if (controlArrowScrolls) {
            HorizontalScrollBarAction(code == kLeftArrowCharCode ? kControlUpButtonPart : kControlDownButtonPart);
            SyncPanesToStoredTopLines();
            return true;
        }
    }
    // The code is changed before the switch, so DeleteForward runs in place of DeleteBackward. The
    // Shift bit goes too, and the deletion sees a forward delete without it.
    if (code == kDeleteCharCode && (modifiers & shiftKey) && Pref(CFSTR("EnableShiftDeleteAsForwardDelete"))) {
        code = kForwardDeleteCharCode;
        modifiers &= ~UInt32(shiftKey);
    }
    switch (code) {
    case kHomeCharCode:
    case kEndCharCode: {
        const bool home = code == kHomeCharCode;
        const SInt16 mode = HomeAndEndMode();
        // In the BRIEF and line modes the key is replayed as Left or Right with the line modifier
        // added and the word modifier taken away. With no exchange, Shift-Option-Home becomes
        // Shift-Command-Left.
        const UInt32 lineModifier = Pref(CFSTR("ExchangeCommandAndOptionHorizontal")) ? optionKey : cmdKey;
        const UInt32 wordModifier = lineModifier == cmdKey ? optionKey : cmdKey;
        if (mode == kHomeEndBrief)
            return BriefHomeEnd(home, (modifiers | lineModifier) & ~wordModifier);
        if (mode == kHomeEndLineStartAndEnd)
            return HandleKeyDown(home ? kLeftArrowCharCode : kRightArrowCharCode,
                                 (modifiers | lineModifier) & ~wordModifier, status);
        if (IsLineModifier(modifiers, false)) {
            if (modifiers & shiftKey) {
                SInt32 start = 0, end = 0;
                bool flag = false;
                GetSelection(&start, &end, nullptr, &flag);
                const ArrowInfo kept = fArrowInfo;
                if (home)
                    MoveUp(modifiers, &start, &end, &flag);
                else
                    MoveDown(modifiers, &start, &end, &flag);
                // The value left by MoveUp or MoveDown is saved and put back, so that the anchor
                // for the next Shift-arrow outlasts the SetSelection call.
                const ArrowInfo moved = fArrowInfo;
                SetSelection(start, end, -1, false, flag);
                fArrowInfo = moved;
                (void)kept;
                ScrollSelectionIntoView(start == fArrowInfo.anchor, false);
            } else {
                const SInt32 target = home ? 0 : TextLength();
                SetSelection(target, target, -1, true, true);
            }
            return true;
        }
        // This branch scrolls and leaves the selection alone. The top line and horizontal offset
        // are just stored here; SyncPanesToStoredTopLines has to follow to bring the panes to
        // them. For End, the line count, one past the last index, is handed to ClampTopLine to be
        // brought into range.
        fPEViewInfo[fActivePEView].topLine = home ? 0 : ClampTopLine(GetLineCount(), fActivePEView);
        fHorizontalOffset = -5;
        SyncPanesToStoredTopLines();
        return true;
    }
    case kEnterCharCode:
        if (!Pref(CFSTR("EnterGeneratesReturn"))) {
            ShowSelection();
            return true;
        }
        [[fallthrough]];
    case kReturnCharCode: {
        if (!CanModifyText())
            return true;
        // A run of typing that can go on keeps its undo record, and PrepareUndoForSelection is not
        // called. If a new record is refused, this returns before the text is touched.
        if (!CanExtendTypingUndo() && !PrepareUndoForSelection(CFSTR("Typing"))) {
            *status = userCanceledErr;
            return true;
        }
        if (HasMultipleSelection())
            PEDeleteSelection(GetActivePEView());
        InsertLineBreak((modifiers & optionKey) != 0);
        ExtendUndoRangeToSelection();
        AdjustScrollBars(false);
        ScrollSelectionIntoView(false, false);
        MarkDirty();
        return true;
    }
    case kDeleteCharCode:
    case kForwardDeleteCharCode: {
        // This flag is separate from the status: a deletion that removed nothing must not mark the
        // text dirty or scroll it.
        bool changed = false;
        *status = code == kDeleteCharCode ? DeleteBackward(modifiers, &changed) : DeleteForward(modifiers, &changed);
        if (changed) {
            AdjustScrollBars(false);
            ScrollSelectionIntoView(false, false);
            MarkDirty();
        }
        return true;
    }
    case kTabCharCode:
        if (!TabIndentSelection(modifiers))
            *status = eventNotHandledErr;
        return true;
    case kPageUpCharCode:
    case kPageDownCharCode:
        PageUpOrDown(modifiers, code == kPageUpCharCode);
        return true;
    case kEscapeCharCode:
        *status = eventNotHandledErr;
        return false;
    case kLeftArrowCharCode:
    case kRightArrowCharCode:
    case kUpArrowCharCode:
    case kDownArrowCharCode: {
        SInt32 start = 0, end = 0;
        bool flag = false;
        GetSelection(&start, &end, nullptr, &flag);
        // An anchor of -1 means none. The stored one is dropped for a bare caret, and when neither
        // end of the selection lies on it. Anchor 10 is kept for a selection from 10 to 25 but
        // dropped for 3 to 7.
        if (start == end || (start != fArrowInfo.anchor && end != fArrowInfo.anchor))
            fArrowInfo.anchor = -1;
        switch (code) {
        case kLeftArrowCharCode:
            MoveLeft(modifiers, &start, &end, &flag);
            break;
        case kRightArrowCharCode:
            MoveRight(modifiers, &start, &end, &flag);
            break;
        case kUpArrowCharCode:
            MoveUp(modifiers, &start, &end, &flag);
            break;
        default:
            MoveDown(modifiers, &start, &end, &flag);
            break;
        }
        const ArrowInfo moved = fArrowInfo;
        SetSelection(start, end, -1, false, flag);
        fArrowInfo = moved;
        ScrollSelectionIntoView(fArrowInfo.anchor != end, false);
        return true;
    }
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// Editing-key commands that stand for a key (the Emacs bindings' Control-F,
// -B, -N, -P and their like)

namespace {

struct EditingKey {
    SInt32 command;
    UInt16 code;
    UInt32 modifiers;
    bool extendsWithShift;  // a move: Shift held extends the selection
};

constexpr EditingKey kEditingKeys[] = {
    {2, kLeftArrowCharCode, 0, true},          {3, kLeftArrowCharCode, optionKey, true},
    {4, kForwardDeleteCharCode, 0, false},     {5, kDeleteCharCode, optionKey, false},
    {7, kRightArrowCharCode, 0, true},         {8, kRightArrowCharCode, optionKey, true},
    {9, kForwardDeleteCharCode, optionKey, false}, {13, kDownArrowCharCode, 0, true},
    {15, kUpArrowCharCode, 0, true},           {28, kUpArrowCharCode, cmdKey, true},
    {29, kDownArrowCharCode, cmdKey, true},
};

}  // namespace

bool CTextView::PerformEditingKeyAsKey(SInt32 n, int* result) {
    for (const EditingKey& key : kEditingKeys) {
        if (key.command != n)
            continue;
        // The modifiers come from the table and not from the keyboard: the Control key of
        // Control-F must not reach the map, which takes Control with an arrow for scrolling. Shift
        // is added for moves alone; with command 5 it could turn the deletion into a forward one
        // under EnableShiftDeleteAsForwardDelete.
        UInt32 modifiers = key.modifiers;
        if (key.extendsWithShift)
            modifiers |= GetCurrentEventKeyModifiers() & shiftKey;
        OSStatus status = noErr;
        const bool handled = HandleKeyDown(key.code, modifiers, &status);
        *result = int(status);
        return handled;
    }
    return false;
}

// ---------------------------------------------------------------------------
// BRIEF Home and End

void CTextView::RestartBriefTimer() {
    // The old timer goes first, so at most one is pending and a press that restarts it gets the
    // full time. A missing, zero or negative timeout becomes 1 second.
    delete fBriefTimer;
    fBriefTimer = nullptr;
    CPrefManager* prefs = CPrefManager::Shared();
    double timeout = prefs ? prefs->GetFloat(CFSTR("BRIEFStateTimeout")) : 0;
    if (timeout <= 0)
        timeout = 1.0;
    fBriefTimer = CTimer::NewTimer(this, kTextViewBriefTimerMessage, nullptr, timeout, false);
}

void CTextView::EndBriefSequence() {
    fBriefPressCount = 0;
    delete fBriefTimer;
    fBriefTimer = nullptr;
}

bool CTextView::BriefHomeEnd(bool home, UInt32 modifiers) {
    if (home != fBriefLastKeyWasHome && !fBriefInSequence)
        EndBriefSequence();
    fBriefLastKeyWasHome = home;
    // The number of earlier presses picks the target: 0 the line's start or end, 1 the first or
    // last visible line, 2 the start or end of the text.
    const SInt32 before = fBriefPressCount++;
    const bool wasInSequence = fBriefInSequence;
    if (before == 0) {
        RestartBriefTimer();
        // The flag is up just while this method makes its own move, and gets its former value back
        // on the exception path too. Left up, it would keep a change of key from ending the
        // sequence.
        fBriefInSequence = true;
        OSStatus status = noErr;
        bool handled = false;
        try {
            handled = HandleKeyDown(home ? kLeftArrowCharCode : kRightArrowCharCode, modifiers, &status);
        } catch (...) {
            fBriefInSequence = wasInSequence;
            throw;
        }
        fBriefInSequence = wasInSequence;
        return handled;
    }
    if (before == 1 || before == 2) {
        PEView* pane = GetActivePEView();
        SInt32 target = 0;
        if (before == 1) {
            target = home ? PEGetLineOffset(pane, pane->topLine)
                          : PEGetLineEnd(pane, PEGetLineOffset(pane, std::min(pane->topLine + GetVisibleLineCount(
                                                                                  fActivePEView) - 1,
                                                                              GetLineCount() - 1)));
        } else {
            target = home ? 0 : TextLength();
        }
        RestartBriefTimer();
        fBriefInSequence = true;
        SetSelection(target, target, -1, true, home);
        fBriefInSequence = wasInSequence;
        return true;
    }
    // A fourth press moves nothing but ends the sequence, so a fifth starts over at the line.
    if (!fBriefInSequence)
        EndBriefSequence();
    return true;
}

