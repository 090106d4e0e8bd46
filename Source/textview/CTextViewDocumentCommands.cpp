// CZendrelTextView: the commands that act on the view's document rather than
// on its text alone: changing the document's encoding (with the text's Emacs
// coding variable kept in line), moving between the functions of the
// function list, and synchronised scrolling with the window behind. The
// marker and counterpart commands live in CTextViewMarkers.cpp and
// CTextViewCounterparts.cpp; their enabling is decided here with the rest.

#include "textview/CZendrelTextView.h"

#include "documents/CTextDocument.h"
#include "documents/EmacsVariables.h"
#include "documents/TextEncodingMenus.h"
#include "documents/TextEncodings.h"
#include "documents/DocumentTextView.h"
#include "windows/CWindow.h"
#include "windows/XQChooseTextEncodingController.h"
#include "foundation/AppIdentity.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "textview/StatusBarPopupItems.h"
#include "textview/TextViewCommands.h"
#include "windows/CStatusBarItem.h"
#include "windows/WindowCommandStatus.h"

namespace {

// The Menu Manager's check mark character; GetCommandStatus passes it to put the mark on a menu
// item and 0 to take it off.
constexpr UniChar kCheckMark = 18;
constexpr OSErr kNoDocumentErr = -10003;  // errAEEventNotPermitted: a view without a document
// Raised when the text or the Emacs block cannot be made and no more exact error is at hand.
constexpr OSErr kCannotMakeTextErr = -4960;
// SelectAdjacentFunction passes over list entries of any other kind, so next and previous stop at
// entries of this kind alone.
constexpr UInt32 kFunctionKind = 0;
constexpr UInt32 kOpenSelectionFit = 0x153;  // a name-like text on one visible line
constexpr SInt16 kOpenSelectionTitles = 201;
constexpr SInt16 kFindInReferenceTitles = 2015;

// Without a preference manager every preference counts as off.
bool PreferenceIsOn(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBoolean(key);
}

}  // namespace

// --- Dispatch and enabling -------------------------------------------------------------

namespace {

// One pointer shared by all views. While it is null, both reference commands are left to
// CTextView, for enabling as well as for execution.
CZendrelTextView::ReferenceLookup gReferenceLookup = nullptr;

}  // namespace

void CZendrelTextView::SetReferenceLookup(ReferenceLookup lookup) { gReferenceLookup = lookup; }

bool CZendrelTextView::HasReferenceLookup() { return gReferenceLookup != nullptr; }

// The return value says whether the command was dealt with here, and the status says how it went.
// False makes ObeyCommand pass the command on to CTextView, so a command that was tried and failed
// must still return true. Exceptions are not caught here; ObeyCommand turns them into a status.
bool CZendrelTextView::ObeyDocumentCommand(UInt32 command, OSStatus* status) {
    *status = noErr;
    switch (command) {
    case kCmdCopyURL: *status = CopyDocumentURL(); return true;
    case kCmdOpenSelection:
        // Without the focus the command is declined rather than failed, which gives CTextView its
        // turn.
        if (!IsFocus())
            return false;
        *status = OpenSelection();
        return true;
    case kCmdSynchronizedScrolling: ToggleSynchronizedScrollingWithPartner(); return true;
    case kCmdSetMarkerAsking: SetMarker(false); return true;
    case kCmdSetMarkerFromSelection: SetMarker(true); return true;
    case kCmdClearMarkers: *status = ShowClearMarkersDialog(); return true;
    case kCmdClearAllMarkers: ClearAllMarkers(); return true;
    case kCmdFindAndMark: FindAndMark(true); return true;
    case kCmdFindAndMarkAgain: FindAndMark(false); return true;
    case kCmdGoToCounterpart: GoToCounterpart(); return true;
    case kCmdFindInReference:
    case kCmdFindInReferenceDirect:
        if (!gReferenceLookup)
            return false;
        // Both commands share this call; the flag tells the lookup which of the two was chosen.
        gReferenceLookup(this, command == kCmdFindInReferenceDirect);
        return true;
    case kCmdChangeDocumentEncoding: ChangeDocumentEncoding(); return true;
    case kCmdEnclosingFunctionStart:
    case kCmdEnclosingFunctionEnd: MoveToEnclosingFunction(command == kCmdEnclosingFunctionEnd); return true;
    case kCmdPreviousFunction:
    case kCmdNextFunction: {
        SInt32 start = 0, end = 0;
        // The search starts from the beginning of the selection, so a long selection that reaches
        // into later functions does not change which function counts as the current one.
        GetSelection(&start, &end);
        SelectAdjacentFunction(start, command == kCmdNextFunction ? 1 : -1);
        return true;
    }
    default:
        if (!IsTextCommand(command))
            return false;
        *status = ObeyTextCommand(command);
        return true;
    }
}

// The answer has three values: 1 enables the command, 0 disables it, and -1 means that it is not
// decided here, upon which GetCommandStatus asks CTextView. The boolean expressions become 0 or 1,
// so a new case that returns a bool always claims the command.
int CZendrelTextView::DocumentCommandEnabling(UInt32 command, bool focused) {
    CTextStorage* storage = GetTextStorage();
    const bool hasText = storage->GetTextLength() > 0;
    const bool editable = focused && CanModifyText();
    switch (command) {
    case kCmdSynchronizedScrolling: return focused && GetSyncScrollPartner() != nullptr;
    case kCmdSetMarkerAsking:
    case kCmdSetMarkerFromSelection:
    case kCmdFindAndMark:
    case kCmdFindAndMarkAgain: return editable && hasText;
    case kCmdClearMarkers:
    case kCmdClearAllMarkers: return editable && storage->CountMarkers() > 0;
    case kCmdGoToCounterpart:
    case kCmdOpenSelection: return focused;
    case kCmdChangeDocumentEncoding: return GetDocument() != nullptr;
    case kCmdFindInReference:
    // With no lookup set the answer is -1 and not 0, which matches ObeyDocumentCommand declining
    // the command.
    case kCmdFindInReferenceDirect: return gReferenceLookup ? 1 : -1;
    case kCmdEnclosingFunctionStart:
    case kCmdEnclosingFunctionEnd:
    case kCmdPreviousFunction:
    case kCmdNextFunction: return focused && hasText;
    case kCmdCommentLines:
    // Commenting works on one run of lines, so a selection of several ranges disables these two
    // commands.
    case kCmdUncommentLines: return editable && hasText && CountSelectedRanges() <= 1;
    case kCmdEducateQuotes:
    case kCmdStraightenQuotes: return editable && hasText;
    default: return IsTextCommand(command) ? editable && hasText : -1;
    }
}

// Updates the menu item in steps: who decides, then enabling, then mark and title.
// eventNotHandledErr lets the Carbon event go on to another handler, while noErr ends the matter
// here.
OSStatus CZendrelTextView::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers,
                                            bool windowIsUserFocus) {
    // Copying the URL needs a document but no text, and it is settled before the general table is
    // consulted.
    if (command && command->commandID == kCmdCopyURL) {
        if (!windowIsUserFocus)
            return eventNotHandledErr;
        EnableWindowCommand(PlainCommand(*command), GetDocument() != nullptr);
        return noErr;
    }
    // A null command gives -1 and so goes to CTextView; past the next test the pointer can be used
    // without another check.
    const int enabled = command ? DocumentCommandEnabling(command->commandID, windowIsUserFocus) : -1;
    if (enabled < 0)
        return CTextView::GetCommandStatus(command, modifiers, windowIsUserFocus);
    // When it cannot act, this command is left unhandled instead of being disabled, so that
    // another handler may still claim it.
    if (command->commandID == kCmdOpenSelection && !enabled)
        return eventNotHandledErr;
    const HICommand plain = PlainCommand(*command);
    EnableWindowCommand(plain, enabled != 0);
    // A caller that asks for enabling alone gets no mark or title work, which spares the resource
    // lookups below.
    if (modifiers & kCommandStatusEnableOnly)
        return noErr;
    // The mark is set to 0 explicitly when scrolling is not synchronised or the command is
    // disabled; otherwise an earlier check mark would stay on the item.
    if (command->commandID == kCmdSynchronizedScrolling)
        SetWindowCommandMark(plain, enabled && SynchronizesScrolling() ? kCheckMark : 0);
    // Item 4 of the string list is the title when something is selected, item 3 when the selection
    // is empty. If the string is missing or empty, the item keeps the title it has.
    if (command->commandID == kCmdFindInReference) {
        auto title = Adopt(CFStringCreateFromStringListResource(nullptr, kFindInReferenceTitles,
                                                                HasNonEmptySelection() ? 4 : 3));
        if (title && CFStringGetLength(title.Get()) > 0)
            SetWindowCommandText(plain, title.Get());
    }
    if (command->commandID == kCmdOpenSelection) {
        // Item 10 is used when the selection passes the fit test, item 9 when it does not.
        const SInt16 item = SelectionFitsLines(kOpenSelectionFit) ? 10 : 9;
        auto title = Adopt(CFStringCreateFromStringListResource(nullptr, kOpenSelectionTitles, item));
        if (title && CFStringGetLength(title.Get()) > 0)
            SetWindowCommandText(plain, title.Get());
    }
    return noErr;
}

// The boundary where exceptions become command results. The call to CTextView stands inside the
// try as well, so an Exception thrown there also ends as a status with true returned. True means
// that the command was taken, not that it succeeded; the caller finds a failure in result, if it
// passed one.
bool CZendrelTextView::ObeyCommand(UInt32 command, int* result) {
    OSStatus status = noErr;
    try {
        if (!ObeyDocumentCommand(command, &status))
            return CTextView::ObeyCommand(command, result);
    } catch (const Exception& exception) {
        status = exception.GetError();
    }
    if (result)
        *result = status;
    return true;
}

// By the document's unique ID: two documents may have the same name.
void CZendrelTextView::MakeDocumentSpecifier(CAEObjectSpecifier& out) {
    // Raising here spares the callers a test: SetDocumentEncoding and ChooseLineBreaksFromPopup
    // both build the specifier inside a try block that logs the error and sends no event.
    CTextDocument* document = GetDocument();
    if (!document || !document->MakeUniqueIDSpecifier(out))
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
}

void CZendrelTextView::ToggleSynchronizedScrollingWithPartner() {
    // The setting is flipped first and then read back, so the offset to the partner is recorded
    // just when scrolling has been switched on. Reading it before the toggle would reverse the
    // test.
    ToggleSynchronizedScrolling();
    if (GetSynchronizedScrolling())
        RecordSyncScrollOffset(GetSyncScrollPartner());
}

// --- The document's encoding -------------------------------------------------------------

void CZendrelTextView::ChangeDocumentEncoding() {
    CTextDocument* document = GetDocument();
    if (!document)
        return;
    // The view may be gone when the sheet ends: its window is asked for the document's view then.
    SmartPtr<CTextDocument> held(document);
    // The lambda captures both smart pointers by value, so it has its own copies to work with
    // after this function has returned.
    SmartPtr<CWindow> window(CView::GetWindow());
    const OSStatus status = XQChooseTextEncodingController::RunSheet(
        window.Get(), document->GetTextEncoding(), [held, window](UInt32 chosen) {
            // kNoTextEncoding means that no encoding was chosen, and the document stays as it is.
            if (chosen == kNoTextEncoding || !window)
                return;
            DocumentTextView* shown = window->GetTextViewForDocument(held.Get());
            // The view showing the document is preferred, with the window's focus view as the
            // substitute. Since the focus view may show something else by then, the document is
            // compared before the encoding is set. A view of another class becomes null in the
            // cast and is passed over.
            auto* view = dynamic_cast<CZendrelTextView*>(shown ? shown : window->GetFocusTextView());
            if (view && view->GetDocument() == held.Get())
                view->SetDocumentEncoding(chosen);
        });
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, status);
}

// The order is event first, Emacs variable second. A failed event raises and skips the second
// step, so the text does not name a coding that the document failed to take. All Exceptions end
// here in the log, and callers get no sign of them.
void CZendrelTextView::SetDocumentEncoding(UInt32 encoding) {
    try {
        // Tested before MakeDocumentSpecifier, which would report a view without a document as
        // errAENoSuchObject.
        if (!GetDocument())
            RaiseOSErr(CODE_LOCATION, kNoDocumentErr);
        CAEObjectSpecifier specifier;
        MakeDocumentSpecifier(specifier);
        CAETempRecord properties;
        properties.PutSInt32('ptxe', SInt32(encoding), 0);
        // The two @ signs are filled in order from the arguments after the format: the specifier
        // names the document whose properties are set, and the record supplies the new values.
        // Swapping the arguments would swap their roles. kAEWaitReply holds the code here until
        // the reply, so the Emacs step follows the change.
        if (OSErr err = AESendToSelf(kAECoreSuite, 'setd', kAEWaitReply, nullptr,
                                     "'----':obj {form:prop, want:type(prop), seld:type(pALL), from: @}, data:@",
                                     specifier.Ptr(), properties.Ptr()))
            RaiseOSErr(CODE_LOCATION, err);
        // Both preferences must be on, because this step edits the user's text and not just the
        // document's settings.
        if (PreferenceIsOn(CFSTR("SaveDocumentState")) && PreferenceIsOn(CFSTR("WriteEmacsStateOnSave")))
            UpdateEmacsCodingVariable(encoding);
    } catch (const Exception& exception) {
        exception.Log(false);
    }
}

// Sends each status bar message to its handler. True means that the message was recognised, even
// if the chosen item then had no effect; unknown messages go to CTextView.
bool CZendrelTextView::ObeyPopupChoice(CFStringRef message, const StatusBarPopupChoice& choice) {
    auto is = [message](CFStringRef name) {
        // CFStringCompare must not be given a null string, so a null message is tested first; it
        // matches nothing and reaches CTextView.
        return message && CFStringCompare(message, name, 0) == kCFCompareEqualTo;
    };
    if (is(kMsgTextStatusBarFunctionPopupMsg))
        SelectFunctionFromPopup(choice.entry);
    else if (is(kMsgTextStatusBarMarkerPopupMsg))
        ChooseMarkerPopupItem(MenuItemIndex(choice.entry));
    else if (is(kMsgTextStatusBarIncludePopupMsg))
        OpenIncludedFile(choice.entry);
    else if (is(kMsgTextStatusBarLanguagePopupMsg))
        ChooseLanguageByName(choice);
    else if (is(kMsgTextStatusBarTextEncodingPopupMsg))
        ChooseEncodingFromPopup(choice);
    else if (is(kMsgTextStatusBarLineBreakPopupMsg))
        ChooseLineBreaksFromPopup(choice.entry);
    else
        return CTextView::ObeyPopupChoice(message, choice);
    return true;
}

// The last item opens the encoding chooser; every other names the
// document's new encoding, set by the event to the program itself.
void CZendrelTextView::ChooseEncodingFromPopup(const StatusBarPopupChoice& choice) {
    // The chooser item has to be ruled out first, since it names no encoding of its own.
    if (OpenEncodingChooserIfChosen(choice))
        return;
    UInt32 encoding = 0;
    if (GetEncodingOfMenuItem(choice.menu, MenuItemIndex(choice.entry), &encoding))
        SetDocumentEncoding(encoding);
}

// Items 1 to 3 set the document's line breaks by the event to the program
// itself, so that a recorder writes the change down.
void CZendrelTextView::ChooseLineBreaksFromPopup(SInt16 item) {
    static const OSType kBreaks[] = {'CR  ', 'LF  ', 'CRLF'};
    // Keeps the index into kBreaks within 0 to 2. Item 2, for instance, reads kBreaks[1], 'LF  '.
    if (item < 1 || item > 3)
        return;
    try {
        CAEObjectSpecifier specifier;
        MakeDocumentSpecifier(specifier);
        CAETempRecord properties;
        properties.PutEnum('LinB', kBreaks[item - 1], 0);
        // The same set-data event that SetDocumentEncoding sends, with a different property in the
        // record.
        if (OSErr err = AESendToSelf(kAECoreSuite, 'setd', kAEWaitReply, nullptr,
                                     "'----':obj {form:prop, want:type(prop), seld:type(pALL), from: @}, data:@",
                                     specifier.Ptr(), properties.Ptr()))
            RaiseOSErr(CODE_LOCATION, err);
    } catch (const Exception& exception) {
        exception.Log(false);
    }
}

// The existing variables block takes the new coding; without one, a
// commented block goes at the end of the text, after a blank line.
void CZendrelTextView::UpdateEmacsCodingVariable(UInt32 encoding) {
    // Both ways of changing the text use this one undo name. Errors are raised, and
    // SetDocumentEncoding, which calls this, logs them.
    CFStringRef undoName = CFSTR("Update Emacs Local Variables");
    CTextStorage* storage = GetTextStorage();
    OSStatus err = noErr;
    auto text = Adopt(storage->CopyText(&err));
    if (!text)
        RaiseOSErr(CODE_LOCATION, err ? err : kCannotMakeTextErr);
    // Holds the start and length of an existing block; a start that is still -1 afterwards means
    // that the text has none. ReplaceRange wants start and end, so a block at 120 of length 45 is
    // replaced from 120 to 165.
    int range[2] = {-1, 0};
    auto block = Adopt(CopyEmacsBlockWithCoding(nullptr, text.Get(), encoding, range));
    if (!block)
        RaiseOSErr(CODE_LOCATION, kCannotMakeTextErr);
    if (range[0] >= 0) {
        if (OSStatus status = ReplaceRange(block.Get(), range[0], range[0] + range[1], undoName, false))
            RaiseOSErr(CODE_LOCATION, status);
        return;
    }
    // Comment marks for the text's language are added to a new block alone; a replacement for an
    // existing block goes in as it was returned.
    auto commented = Adopt(CommentBlockForLanguage(block.Get(), storage->GetLanguageCode()));
    if (!commented)
        RaiseOSErr(CODE_LOCATION, kCannotMakeTextErr);
    const CFIndex length = CFStringGetLength(text.Get());
    auto appended = Adopt(CFStringCreateMutable(nullptr, 0));
    // For text ending in "abc" the first break ends that line and the second leaves the blank one.
    // The length test comes first because empty text has no last character to read.
    if (length > 0 && CFStringGetCharacterAtIndex(text.Get(), length - 1) != '\n')
        CFStringAppend(appended.Get(), CFSTR("\n\n"));
    CFStringAppend(appended.Get(), commented.Get());
    // Start and end are both the length of the text, so this inserts at the end and replaces
    // nothing.
    if (OSStatus status = ReplaceRange(appended.Get(), SInt32(length), SInt32(length), undoName, false))
        RaiseOSErr(CODE_LOCATION, status);
}

// --- Functions -----------------------------------------------------------------------------

void CZendrelTextView::MoveToEnclosingFunction(bool toEnd) {
    // The function is looked up at the start of the selection for both directions. The caret moves
    // just when that brings it nearer to the wanted edge; otherwise the alert sounds. With a
    // function from 100 to 200 and the caret at 150, going to the start gives 100, and repeating
    // the command there gives the sound.
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    XQLMProcInfo entry{};
    SInt32 index = 0;
    if (!GetTextStorage()->FindFunctionAt(start, false, &entry, &index)) {
        PlayAlertSound();
        return;
    }
    if (!toEnd && SInt32(entry.start) < start) {
        SetSelection(SInt32(entry.start), SInt32(entry.start), SInt32(entry.firstVisible), true, true);
        return;
    }
    // The target is the offset before the function's last character, 199 for an end of 200, which
    // keeps the caret inside the function.
    const SInt32 last = SInt32(entry.end) - 1;
    if (toEnd && end < last) {
        SetSelection(last, last, -1, true, true);
        return;
    }
    PlayAlertSound();
}

// Looks through the whole list in one pass, without relying on its order, and remembers two
// entries: the nearest one beyond the offset, and the outermost one on the opposite side for
// wrapping round. An offset of -1 stands for the start of the selection.
OSStatus CZendrelTextView::SelectAdjacentFunction(SInt32 offset, int direction) {
    if (offset == -1)
        GetSelection(&offset, nullptr);
    CTextStorage* storage = GetTextStorage();
    XQLMProcInfo current{};
    SInt32 currentIndex = 0;
    const bool inFunction = storage->FindFunctionAt(offset, false, &current, &currentIndex);
    const VArray<XQLMProcInfo>& functions = storage->GetFunctionList();
    // Ties keep the first entry met.
    const auto closer = [direction](SInt32 value, SInt32 best) {
        return direction > 0 ? value < best : value > best;
    };
    SInt32 candidate = -1, fallback = -1;
    for (SInt32 i = 0; i < functions.GetCount(); ++i) {
        const XQLMProcInfo entry = functions.GetItemAt(i);
        // The current function is left out by its selectionStart. Going back from inside its body
        // would otherwise stop at its own name, and going forward from before its name would do
        // the same.
        if (entry.kind != kFunctionKind || (inFunction && entry.selectionStart == current.selectionStart))
            continue;
        const SInt32 start = SInt32(entry.selectionStart);
        const bool beyond = direction > 0 ? start > offset : start < offset;
        if (beyond && (candidate < 0 || closer(start, SInt32(functions.GetItemAt(candidate).selectionStart))))
            candidate = i;
        // Kept whether or not the entry lies beyond the offset, so it ends as the lowest start
        // going forward and the highest going back. With starts at 10, 50 and 90, going forward
        // from inside the last finds nothing beyond and wraps to 10; going back from inside the
        // first wraps to 90.
        if (fallback < 0 || closer(start, SInt32(functions.GetItemAt(fallback).selectionStart)))
            fallback = i;
    }
    const SInt32 chosen = candidate >= 0 ? candidate : fallback;
    if (chosen >= 0) {
        const XQLMProcInfo entry = functions.GetItemAt(chosen);
        SetSelection(SInt32(entry.selectionStart), SInt32(entry.selectionEnd), SInt32(entry.firstVisible), true, true);
    } else {
        // With no other function to go to, the caret goes to the start of the text.
        SetSelection(0, 0, 0, true, true);
    }
    return noErr;
}

// Selects first without scrolling, then scrolls just if the selected line is outside the active
// pane, so that choosing a function already in view does not move the text.
void CZendrelTextView::SelectFunctionFromPopup(SInt16 item) {
    VArray<XQLMProcInfo> functions;
    if (item < 1 || GetTextStorage()->CopyFunctionListInDisplayOrder(&functions) != noErr ||
        item > functions.GetCount())
        return;
    // Menu items count from 1 and the list from 0. The list must be the one in display order,
    // since the item number is a position in the popup and not in the text.
    const XQLMProcInfo entry = functions.GetItemAt(item - 1);
    SInt32 top = 0;
    GetSelection(nullptr, nullptr, &top);
    SetSelection(SInt32(entry.selectionStart), SInt32(entry.selectionEnd), top, false, true);
    const SInt16 pane = GetActivePaneIndex();
    const SInt32 visible = GetVisibleLineCount(pane);
    const SInt32 topLine = GetTopLine();
    const SInt32 selectionLine = GetDisplayLineIndex(SInt32(entry.selectionStart), true);
    if (selectionLine >= topLine && selectionLine < topLine + visible)
        return;
    const SInt32 topOffsetLine = GetDisplayLineIndex(SInt32(entry.firstVisible), true);
    const SInt32 distance = selectionLine > topOffsetLine ? selectionLine - topOffsetLine : topOffsetLine - selectionLine;
    ScrollToLine(visible < distance ? selectionLine - visible / 2 : topOffsetLine, pane);
}
