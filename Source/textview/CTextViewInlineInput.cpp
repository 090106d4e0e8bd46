// Inline input in a text view: the hooks through which the text engine's
// input-method conversation (textengine/PEInlineInput.h) reaches the view of
// the focused pane. A composition is one undo step "Typing", prepared before
// it starts and extended to the caret when it ends; a locked view refuses it.

#include "textview/CTextView.h"

#include "foundation/Exception.h"
#include "textengine/PEInlineInput.h"

// Ties the engine's input-method callbacks to the view that owns the focused pane. The hooks are
// static and get only the engine's record, so each hook that does work looks up its view here
// first; without one, starting a composition is refused and the other hooks do nothing. Undo is
// prepared before the first text arrives, updates keep the selection in sight, and the end widens
// the undo range and adjusts the scroll bars.
CTextView* CTextView::ViewOfInputRecord(PERec* record) {
    return record ? ViewOfPane(record->views.focusPane) : nullptr;
}

void CTextView::InstallInlineInput() {
    PERec* record = fTextStorage->GetRecord();
    PEInlineInputState& input = record->views.inlineInput;
    input.compositionChangedHook = &CTextView::CompositionChangedHook;
    input.afterUpdateHook = &CTextView::AfterInlineUpdateHook;
    input.beginCompositionHook = &CTextView::BeginCompositionHook;
    input.compositionEndedHook = &CTextView::CompositionEndedHook;
    input.typedCharactersHook = &CTextView::TypedCharactersHook;
    // The hooks are already in place when the input document is made, so its first callback can
    // find them. A failure is only logged and the hooks stay set.
    if (OSErr err = PENewTSMDocument(record))
        LogErrorAtLocation(CODE_LOCATION, err);
}

void CTextView::CompositionChangedHook(PERec*) {}

void CTextView::AfterInlineUpdateHook(PERec* record) {
    if (CTextView* view = ViewOfInputRecord(record))
        view->ScrollSelectionIntoView(false, false);
}

OSStatus CTextView::BeginCompositionHook(PERec* record) {
    CTextView* view = ViewOfInputRecord(record);
    if (!view || !view->IsModifiable())
        return userCanceledErr;
    try {
        // Several selected ranges always get a fresh insertion undo with no text yet. A single
        // selection continues the open typing undo when it can and starts a new one otherwise; if
        // the undo cannot be prepared, the composition does not start.
        if (view->HasMultipleSelection()) {
            if (!view->PrepareUndoForInsert(CFSTR("Typing"), nullptr, 0, false))
                return userCanceledErr;
        } else if (!view->CanExtendTypingUndo() && !view->PrepareUndoForSelection(CFSTR("Typing"))) {
            return userCanceledErr;
        }
        view->ExtendUndoRangeToSelection();
        return noErr;
    } catch (const Exception& exception) {
        return exception.GetOSStatus();
    }
}

void CTextView::CompositionEndedHook(PERec* record) {
    CTextView* view = ViewOfInputRecord(record);
    if (!view || !view->IsModifiable())
        return;
    // The range is widened first, so that undo covers what was composed up to the present
    // selection.
    view->ExtendUndoRangeToSelection();
    view->ScrollSelectionIntoView(false, false);
    view->AdjustScrollBars(false);
}

void CTextView::TypedCharactersHook(const UniChar* chars, SInt32 count, void* event, UInt32 keyCode,
                                    UInt32 modifiers, PERec* record) {
    if (CTextView* view = ViewOfInputRecord(record)) {
        // Typing errors are logged here instead of being thrown back into the engine, which called
        // this through a plain function pointer.
        try {
            view->HandleTypedCharacters(chars, UInt32(count), static_cast<EventRef>(event), keyCode, modifiers);
        } catch (const Exception& exception) {
            exception.LogAlways();
        }
    }
}
