// CTextView: carrying out the menu commands that reach the focused view.
// Cut, copy, paste, clear, undo and redo go to the application as Apple
// events (so that a script recorder sees them); the events come back to the
// text they name and are performed here by HandleTextEditEvent. The other
// commands call the view's own operations.

#include "textview/CTextView.h"

#include "AppKit/NSAlert.h"
#include "HIToolbox/CarbonEvents.h"
#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "documents/CAEText.h"
#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "textview/CClipboardManager.h"
#include "textview/TextViewCommands.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

namespace {

// Carries out the view's commands and the edit events that come back from them. ObeyCommand tries
// editing keys, display toggles, line commands, the installed sender and ObeyTextViewCommand in
// turn, then CView. Cut, copy, plain and column paste, undo, redo and clear undo history leave as
// Apple events and return through HandleTextEditEvent, which finds a view of the text or, for some
// events, works in a synthetic one. PerformTextEditEvent then calls the view's operations.
// Failures travel as exceptions, which ObeyCommand turns into a result, while the display toggles
// show theirs to the user.
constexpr AEEventClass kAEMiscStandards = 'misc';
constexpr AEEventID kAECut = 'cut ';
constexpr AEEventID kAECopy = 'copy';
constexpr AEEventID kAEPaste = 'past';
constexpr AEEventID kAEUndo = 'undo';
constexpr AEEventID kAERedo = 'redo';
constexpr AEEventID kAEDelete = 'delo';
constexpr AEEventID kAESetData = 'setd';
constexpr AEEventClass kQuilletSuite = 'Q*lt';
constexpr AEEventID kCopyAndAppendEvent = 'ECpy';
constexpr AEEventID kPasteColumnEvent = 'PstC';
constexpr AEEventID kClearUndoEvent = 'ClrU';
constexpr AEEventID kAESelect = 'slct';
constexpr AEKeyword kAppendParam = 'Apnd';
constexpr AEKeyword kConfirmParam = 'Cnfm';
constexpr SInt16 kRecordedCommentStrings = 206;

// The parameter text of an event whose direct object is the selection property of the application,
// 'null'() being the outermost container. It is a macro so that the literals can be joined with
// further parameters at compile time.
#define SELECTION_OF_APP "'----':obj {form:prop, want:type(prop), seld:type(pusl), from:'null'()}"

// Sent twice: recorded but not run, then run but not recorded.
OSErr SendRecordablePair(AEEventClass eventClass, AEEventID eventID, bool append) {
    const char* recorded = append ? SELECTION_OF_APP ", Apnd:'true'()" : SELECTION_OF_APP;
    const char* executed =
        append ? SELECTION_OF_APP ", Apnd:'true'(), 'DExp':'true'()" : SELECTION_OF_APP ", 'DExp':'true'()";
    // The recorded form comes first and lacks the DExp parameter, so that parameter stays out of
    // recorded scripts. If recording fails, the command is not run at all.
    if (OSErr err = AESendToSelf(eventClass, eventID, kAEDontExecute, nullptr, recorded))
        return err;
    return AESendToSelf(eventClass, eventID, kAEDontRecord, nullptr, executed);
}

// A parameter that is missing or cannot be read as a boolean counts as false.
bool BooleanParameter(const TAEServerEvent& event, AEKeyword key) {
    Boolean value = false;
    DescType type = 0;
    Size size = 0;
    return AEGetParamPtr(&event.GetEvent(), key, typeBoolean, &type, &value, sizeof value, &size) == noErr && value;
}

// Whether the person wants the undo history gone (it cannot come back).
bool ConfirmClearUndo() {
    NSAlert* alert = static_cast<NSAlert*>((new NSAlert())->autorelease());
    alert->setMessageText(NSSTR("Do you want to clear the undo history?"));
    alert->setInformativeText(NSSTR("The changes made so far can no longer be undone."));
    alert->addButtonWithTitle(NSSTR("Clear"));
    alert->addButtonWithTitle(NSSTR("Cancel"));
    // "Clear" was added first and so is the first button; swapping the two addButtonWithTitle
    // calls would make Cancel clear the history.
    return alert->runModal() == NSAlertFirstButtonReturn;
}

// Sets all properties in the record at once, on the front window or, with ofDocument, on that
// window's document. The record fills the "@" of the format.
OSErr SetFrontWindowProperties(const CAERecord& record, bool ofDocument) {
    const char* format =
        ofDocument ? "'----':obj {form:prop, want:type(prop), seld:type(pALL), from:obj {form:prop, want:type(prop), "
                     "seld:type(docu), from:obj {form:indx, want:type(cwin), seld:1, from:'null'()}}}, data:@"
                   : "'----':obj {form:prop, want:type(prop), seld:type(pALL), from:obj {form:indx, "
                     "want:type(cwin), seld:1, from:'null'()}}, data:@";
    return AESendToSelf(kAECoreSuite, kAESetData, 0, nullptr, format, record.Ptr());
}

// The document's path with the home folder written as "~" (+1, or null).
CFStringRef CopyPathWithHomeAsTilde(CDocument* document) {
    auto path = Adopt(document->CopyLocationString());
    const char* home = getenv("HOME");
    // Without a home folder there is nothing to shorten, and the path goes back as it is, with its
    // ownership. A null path stays null.
    if (!path || !home || !*home)
        return path.Detach();
    auto homePath = Adopt(CFStringCreateWithCString(nullptr, home, kCFStringEncodingUTF8));
    const CFIndex length = CFStringGetLength(homePath.Get());
    const CFIndex total = CFStringGetLength(path.Get());
    // A shared prefix is not enough, since the next character must be a slash. With the home
    // folder /Users/me, /Users/me/a.txt becomes ~/a.txt, but /Users/meg/a.txt stays whole.
    if (!homePath || !CFStringHasPrefix(path.Get(), homePath.Get()) ||
        (total > length && CFStringGetCharacterAtIndex(path.Get(), length) != '/'))
        return path.Detach();
    // The rest keeps its leading slash, and is empty when the path is the home folder itself,
    // which gives "~" alone.
    auto rest = Adopt(CFStringCreateWithSubstring(nullptr, path.Get(), CFRangeMake(length, total - length)));
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("~%@"), rest.Get());
}

}  // namespace

// These hooks are null until their setters are called, and each use below tests for that first.
CTextView::TextOptionsSheetPresenter CTextView::sTextOptionsSheetPresenter = nullptr;
CTextView::TextCommandSender CTextView::sTextCommandSender = nullptr;

void CTextView::SetTextCommandSender(TextCommandSender sender) { sTextCommandSender = sender; }

CTextView::SyntheticTextWindowMaker CTextView::sSyntheticTextWindowMaker = nullptr;

void CTextView::SetTextOptionsSheetPresenter(TextOptionsSheetPresenter presenter) {
    sTextOptionsSheetPresenter = presenter;
}

// Must have been called before the edit events sent below can reach HandleTextEditEvent through
// CAEText.
void CTextView::InstallEditCommandHandler() { CAEText::SetEditCommandHandler(&CTextView::HandleTextEditEvent); }

// The view an edit event for the text is meant for: the focused view of the
// user-focus window when it shows the text's storage, else any live view of it.
CTextView* CTextView::FindViewShowingStorage(CTextStorage* storage) {
    // The focused view is preferred because an edit works on a view's own selection, and this is
    // the one the user is working in.
    if (CWindow* window = GetCWindowFromWindowRef(GetUserFocusWindow()))
        if (auto* view = dynamic_cast<CTextView*>(window->GetViewManager()->GetCurrentFocus());
            view && view->GetTextStorage() == storage)
            return view;
    return FindLiveViewOfStorage(storage);
}

void CTextView::SetSyntheticTextWindowMaker(SyntheticTextWindowMaker maker) { sSyntheticTextWindowMaker = maker; }

int CTextView::HandleTextEditEvent(CAEText* text, TAEServerEvent& event) {
    const AEEventClass eventClass = event.GetEventClass();
    const AEEventID eventID = event.GetEventID();
    // The class is tested along with the ID, so an event of another suite that happens to share an
    // ID is not taken for an edit.
    const bool edit = (eventClass == kAEMiscStandards &&
                       (eventID == kAECut || eventID == kAECopy || eventID == kAEPaste || eventID == kAEUndo ||
                        eventID == kAERedo || eventID == kPasteColumnEvent)) ||
                      (eventClass == kQuilletSuite && (eventID == kCopyAndAppendEvent || eventID == kClearUndoEvent));
    if (text && eventClass == kAEMiscStandards && eventID == kAESelect)
        return SelectTextObjectInItsView(text);
    if (!edit || !text)
        return kAEValueStatusNotHandled;
    if (CTextView* view = FindViewShowingStorage(text->GetStorage()))
        return PerformTextEditEvent(view, event);
    // Clearing the history needs only the storage, so it works for a text that no view shows.
    if (eventID == kClearUndoEvent)
        return PerformTextEditEvent(nullptr, event, text->GetStorage());
    // Undo and redo cannot be played in a synthetic view, which receives a copy of the text but
    // not its history. Without a window maker the other edits have nowhere to run either.
    if (eventID == kAEUndo || eventID == kAERedo || !sSyntheticTextWindowMaker)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    return PerformInSyntheticView(text, event);
}

// The text copied into the synthetic window's view, all of it selected, the
// event performed there, and the view's text written back when it changed.
int CTextView::PerformInSyntheticView(CAEText* text, TAEServerEvent& event) {
    // Only the two copy events may run on a text that cannot be modified; the check comes before a
    // window is made.
    if (event.GetEventID() != kAECopy && event.GetEventID() != kCopyAndAppendEvent && !text->CanModify())
        RaiseOSErr(CODE_LOCATION, errAENotModifiable);
    OSErr err = noErr;
    auto original = Adopt(text->CopyText(&err));
    if (!original)
        RaiseOSErr(CODE_LOCATION, err ? err : errAENoSuchObject);
    // The window is held until the method ends, because the view and storage pointers taken from
    // it are not owned here.
    SmartPtr<CWindow> window = sSyntheticTextWindowMaker();
    auto* view = window ? dynamic_cast<CTextView*>(window->GetFocusTextView()) : nullptr;
    if (!view)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    CTextStorage* storage = view->GetTextStorage();
    if (OSErr setErr = storage->SetText(original))
        RaiseOSErr(CODE_LOCATION, setErr);
    // The events act on the selection, so selecting everything makes a cut or copy take the whole
    // text and a paste replace it.
    view->SetSelection(0, storage->GetTextLength(), -1, false, false);
    // A failure is raised out of this call, so the original text is not touched when the edit did
    // not succeed.
    PerformTextEditEvent(view, event);
    auto result = Adopt(storage->CopyText(&err));
    if (!result)
        RaiseOSErr(CODE_LOCATION, err ? err : errAENoSuchObject);
    // Unchanged text is not written back, so a copy does not edit the original.
    if (CFStringCompare(result, original, 0) != kCFCompareEqualTo)
        if (OSErr replaceErr = text->ReplaceText(CFSTR("Scripting"), result))
            RaiseOSErr(CODE_LOCATION, replaceErr);
    return kAEValueStatusDone;
}

// The edit event performed in the view (clear undo on the storage alone).
int CTextView::PerformTextEditEvent(CTextView* view, TAEServerEvent& event, CTextStorage* storage) {
    const AEEventID eventID = event.GetEventID();
    CClipboardManager* clipboards = CClipboardManager::Shared();
    const bool append = BooleanParameter(event, kAppendParam);
    OSStatus status = noErr;
    // Handled ahead of the switch because view may be null for this event alone; everything after
    // this block uses the view without a test.
    if (eventID == kClearUndoEvent) {
        // The question is asked only when the event carries the confirm parameter, as the menu
        // command's does. Cancel is raised as userCanceledErr, which leaves the history alone.
        if (BooleanParameter(event, kConfirmParam) && !ConfirmClearUndo())
            RaiseOSErr(CODE_LOCATION, userCanceledErr);
        (view ? view->GetTextStorage() : storage)->ClearUndo();
        return kAEValueStatusDone;
    }
    switch (eventID) {
    case kAECut:
        if (!view->CanModifyText())
            RaiseOSErr(CODE_LOCATION, errAENotModifiable);
        status = view->Cut(append, clipboards);
        break;
    case kAECopy:
    // Either the event ID or the append parameter is enough to append, so the recorded and the
    // executed form have the same effect.
    case kCopyAndAppendEvent: status = view->Copy(append || eventID == kCopyAndAppendEvent, clipboards); break;
    case kAEPaste: status = view->Paste(false, clipboards); break;
    case kPasteColumnEvent: status = view->PasteColumn(clipboards); break;
    case kAEUndo: status = view->Undo(); break;
    case kAERedo: status = view->Redo(); break;
    default: break;
    }
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, OSErr(status));
    // Reached only on success, so a failed edit does not scroll the view.
    view->ScrollSelectionIntoView(false, false);
    return kAEValueStatusDone;
}

bool CTextView::ObeyCommand(UInt32 command, int* result) {
    int ignored = noErr;
    // Callers that don't care about the status may pass null; the code below can then write
    // through result without testing it.
    if (!result)
        result = &ignored;
    *result = noErr;
    try {
        // The answer for an editing key is final: false goes back to the caller without trying the
        // steps below or CView.
        if (command >= kCmdEditingKeyFirst && command <= kCmdEditingKeyLast)
            return PerformEditingKeyCommand(SInt32(command - kCmdEditingKeyFirst), result);
        // One comparison covers the wrap modes, the toggles and the line breaks, so it relies on
        // these command numbers being contiguous. Show Gutter lies outside and is named
        // separately.
        if ((command >= kCmdSoftWrapAtCharacters && command <= kCmdLineBreaksCRLF) || command == kCmdShowGutter) {
            ObeyDisplayToggle(command);
            return true;
        }
        if (ObeyLineCommand(command, result))
            return true;
        if (sTextCommandSender)
            if (const int status = sTextCommandSender(this, command); status != -1) {
                *result = status;
                return true;
            }
        const int handled = ObeyTextViewCommand(command);
        // Negative means not carried out. A command that failed with a negative OSErr returned as
        // a status also falls through to CView, whereas one that raised it is reported by the
        // catch below.
        if (handled >= 0) {
            *result = handled;
            return true;
        }
    } catch (const Exception& exception) {
        *result = exception.GetError();
        return true;
    }
    return CView::ObeyCommand(command, result);
}

// The status of the command, or -1 when the view does not carry it out.
int CTextView::ObeyTextViewCommand(UInt32 command) {
    // May be null; the paste methods called with it below answer that with paramErr.
    CClipboardManager* clipboards = CClipboardManager::Shared();
    switch (command) {
    case kCmdCut: return SendRecordablePair(kAEMiscStandards, kAECut, false);
    case kCmdCutAndAppend: return SendRecordablePair(kAEMiscStandards, kAECut, true);
    case kCmdCopy: return SendRecordablePair(kAEMiscStandards, kAECopy, false);
    case kCmdCopyAndAppend:
        // Recorded first, so that the comment stands ahead of the event in the script.
        AERecordScriptComment(kRecordedCommentStrings, 2);
        return SendRecordablePair(kQuilletSuite, kCopyAndAppendEvent, true);
    case kCmdPaste: return AESendToSelf(kAEMiscStandards, kAEPaste, 0, nullptr, "");
    case kCmdPasteColumn: return AESendToSelf(kAEMiscStandards, kPasteColumnEvent, 0, nullptr, "");
    // Calls the view directly, without an event. The event path always pastes with select false,
    // so it could not carry this variant.
    case kCmdPasteAndSelect: return Paste(true, clipboards);
    case kCmdPasteMatchingIndentation: return PasteWithMatchingIndentation(clipboards);
    case kCmdPastePreviousClipboard: return PastePreviousClipboard(clipboards);
    case kCmdClear: return AESendToSelf(kAECoreSuite, kAEDelete, 0, nullptr, SELECTION_OF_APP);
    case kCmdUndo: return AESendToSelf(kAEMiscStandards, kAEUndo, 0, nullptr, "");
    case kCmdRedo: return AESendToSelf(kAEMiscStandards, kAERedo, 0, nullptr, "");
    // The confirm parameter makes PerformTextEditEvent ask before it clears; a script that leaves
    // it out is not asked.
    case kCmdClearUndoHistory: return AESendToSelf(kQuilletSuite, kClearUndoEvent, 0, nullptr, "'Cnfm':true()");
    case kCmdSelectAll: return SelectAll();
    case kCmdSelectLine: return SelectLine();
    case kCmdCopyPathAbbreviated:
    case kCmdCopyPath:
    case kCmdCopyName: return CopyDocumentPathOrName(command);
    case kCmdBalance:
    case kCmdBalanceAndFold: return BalanceSelection(command == kCmdBalanceAndFold);
    case kCmdJumpBack:
    case kCmdJumpForward: return command == kCmdJumpBack ? JumpBack() : JumpForward();
    case kCmdSetJumpMark: return SetJumpMark();
    case kCmdNextOccurrence:
    case kCmdPreviousOccurrence:
        SelectNextOccurrence(command == kCmdNextOccurrence);
        return noErr;
    case kCmdOpenURL:
        OpenURLAtSelection(false);
        return noErr;
    case kCmdSplitTextView:
        ObeySplitCommand();
        return noErr;
    case kCmdNothing: return noErr;
    case kCmdTextOptions:
        if (sTextOptionsSheetPresenter)
            sTextOptionsSheetPresenter(this);
        return noErr;
    case kCmdInsertFileContents:
    case kCmdInsertFolderListing:
    case kCmdInsertFilePaths: return RunInsertPanel(command);
    case kCmdFindAll:
    case kCmdReplaceAll:
    case kCmdReplaceToEnd:
    case kCmdReplaceAllInSelection:
    case kCmdReplaceAllInSelectionOnly: return ObeyFindAllCommand(command);
    // Last in line, as ObeyFoldingCommand returns -1 for what it does not know and that value is
    // passed on as "not carried out".
    default: return ObeyFoldingCommand(command);
    }
}

int CTextView::ObeyFoldingCommand(UInt32 command) {
    OSErr err = noErr;
    switch (command) {
    case kCmdFoldSelection: err = FoldSelection(); break;
    case kCmdUnfoldSelection: err = UnfoldSelectedRanges(); break;
    case kCmdUnfoldAll: err = UnfoldAll(); break;
    case kCmdCollapseAll: err = CollapseAllFoldPoints(); break;
    case kCmdCollapseEnclosing: err = CollapseEnclosingFold(); break;
    case kCmdCollapseTopLevel: err = CollapseFoldsAtLevel(0); break;
    case kCmdCollapseAtLevel: err = CollapseFoldsAtLevel(sFoldMenuLevel); break;
    default: return -1;
    }
    // Raised instead of returned, because ObeyCommand would take a negative error code for a
    // command that was not carried out.
    if (err != noErr)
        RaiseOSErr(CODE_LOCATION, err);
    return noErr;
}

void CTextView::ObeyDisplayToggle(UInt32 command) {
    CWindow* window = CView::GetWindow();
    try {
        CAETempRecord record;
        if (command >= kCmdSoftWrapAtCharacters && command <= kCmdSoftWrapToPageGuide) {
            const OSType modes[] = {kWrapAtCharacters, kWrapAtWindow, kWrapAtPageGuide};
            // The command's distance from the first one picks the mode, so the three command
            // numbers must follow one another in the order of the array.
            record.PutEnum(kDisplayWrapMode, modes[command - kCmdSoftWrapAtCharacters], 0);
        } else if (command >= kCmdLineBreaksCR && command <= kCmdLineBreaksCRLF) {
            const OSType breaks[] = {'CR  ', 'LF  ', 'CRLF'};
            record.PutEnum('LinB', breaks[command - kCmdLineBreaksCR], 0);
            // Line breaks belong to the document, while the other settings here belong to the
            // window; hence the separate call and the early return.
            if (OSErr err = SetFrontWindowProperties(record, true))
                RaiseOSErr(CODE_LOCATION, err);
            return;
        } else if (const OSType prop = DisplayToggleProperty(command); prop && window) {
            // A toggle sends the opposite of the window's present value. A property that cannot be
            // read counts as false and is therefore switched on.
            record.PutBoolean(prop, !window->GetBooleanProperty(prop, 0, false), 0);
        } else {
            return;
        }
        if (OSErr err = SetFrontWindowProperties(record, false))
            RaiseOSErr(CODE_LOCATION, err);
    } catch (Exception& exception) {
        // The error is shown here and goes no further, so ObeyCommand still reports the command as
        // done.
        exception.Display();
    }
}

OSStatus CTextView::CopyDocumentPathOrName(UInt32 command) {
    CDocument* document = fDocument;
    ObjectRef<CFStringRef> text;
    if (document && command == kCmdCopyName)
        text = Adopt(document->CopyDisplayName());
    else if (document)
        text = Adopt(command == kCmdCopyPathAbbreviated ? CopyPathWithHomeAsTilde(document)
                                                        : document->CopyLocationString());
    // No document, no path and an empty name all end here: an alert sound, but no error status.
    if (!text || CFStringGetLength(text.Get()) == 0) {
        PlayAlertSound();
        return noErr;
    }
    auto composed = Adopt(CFStringCreateMutableCopy(nullptr, 0, text.Get()));
    // Combines letters with their separate accents, so an "e" followed by a combining acute goes
    // to the clipboard as the single character "é". Normalizing works in place, which is why a
    // mutable copy is made first.
    CFStringNormalize(composed.Get(), kCFStringNormalizationFormC);
    CClipboardManager* clipboards = CClipboardManager::Shared();
    const OSErr err = clipboards ? clipboards->PutText(false, composed.Get()) : OSErr(paramErr);
    // Only the name command shows an alert of its own; the path commands just return the status.
    if (err != noErr && command == kCmdCopyName)
        ShowErrorAlert(err);
    return err;
}

// The innermost pair of brackets around [start, end): the opener before
// start and its closer at or after end; false when there is none.
bool CTextView::FindEnclosingBrackets(SInt32 start, SInt32 end, SInt32* opener, SInt32* closer) {
    // Only the three plain bracket pairs count here, not the curly quotes that the double-click
    // balancing also pairs. Equal positions in the two strings belong together.
    static const char16_t kOpeners[] = u"([{";
    static const char16_t kClosers[] = u")]}";
    auto kindOf = [](UniChar c, const char16_t* set) -> int {
        for (int k = 0; k < 3; ++k)
            if (set[k] == c)
                return k;
        return -1;
    };
    const SInt32 length = TextLength();
    std::vector<int> pending;  // closers met going back, innermost last
    // Walks outwards from the selection. In "(a [b] c)" with the caret at 8, "]" at 5 is put on
    // the list, "[" at 3 takes it off again, and "(" at 0 is the first opener left unmatched.
    for (SInt32 i = start - 1; i >= 0; --i) {
        const UniChar c = CharAt(i);
        if (int k = kindOf(c, kClosers); k >= 0) {
            pending.push_back(k);
            continue;
        }
        const int k = kindOf(c, kOpeners);
        if (k < 0)
            continue;
        if (!pending.empty()) {
            // An opener that does not fit the innermost pending closer is passed over, and that
            // closer goes on waiting for its own.
            if (pending.back() == k)
                pending.pop_back();
            continue;
        }
        SInt32 depth = 0;
        for (SInt32 j = i + 1; j < length; ++j) {
            const UniChar d = CharAt(j);
            if (kindOf(d, kOpeners) == k) {
                // Only brackets of the opener's own kind are counted, so others in between, even
                // unbalanced ones, do not disturb the search for its closer.
                ++depth;
            } else if (kindOf(d, kClosers) == k && depth-- == 0) {
                // A closer before end means that the pair closes inside the selection and does not
                // surround it, so the walk goes on to the next opener outwards.
                if (j < end)
                    break;
                *opener = i;
                *closer = j;
                return true;
            }
        }
    }
    return false;
}

OSStatus CTextView::BalanceSelection(bool fold) {
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    CPrefManager* prefs = CPrefManager::Shared();
    // When folding, the brackets are always left out of the range, so they remain visible around
    // the fold.
    const bool withDelimiters = !fold && prefs && prefs->GetBoolean(CFSTR("BalanceIncludesDelimiters"));
    SInt32 from = 0, to = 0;
    if (FindEnclosingBrackets(start, end, &from, &to)) {
        // from and to are the positions of the two brackets. For "(ab)" they are 0 and 3, giving 0
        // to 4 with the brackets and 1 to 3 without.
        if (withDelimiters)
            ++to;
        else
            ++from;
    } else {
        PlayAlertSound();
        return noErr;
    }
    // Must come before FoldSelection, which takes its range from the selection.
    SetSelection(from, to, -1, true, false);
    if (fold)
        if (OSErr err = FoldSelection(); err != noErr)
            ShowErrorAlert(err);
    return noErr;
}

// n is the distance of the command from kCmdEditingKeyFirst. True means handled, with any status
// in *result, and ObeyCommand returns this answer unchanged.
bool CTextView::PerformEditingKeyCommand(SInt32 n, int* result) {
    switch (n) {
    case 1: MoveToHardLineStart(); return true;
    case 6: MoveToHardLineEnd(); return true;
    case 11: return KillLine(false);
    case 12: {
        SInt32 start = 0;
        // Centres the start of the selection in the view without moving the caret.
        GetSelection(&start, nullptr);
        ScrollToOffset(start, ScrollPlacement::kMiddle, false);
        return true;
    }
    case 14: OpenLine(); return true;
    case 20:
    case 31: PageMovesCaret(n == 31); return true;
    case 33:
        // Works only directly after a paste, with other clipboard text to put in its place.
        // Otherwise false reports the key as not handled, and neither text nor clipboard changes.
        if (!CanModifyText() || !HasOtherClipboardText() || !SelectionIsLastPaste())
            return false;
        *result = PastePreviousClipboard(CClipboardManager::Shared());
        return true;
    default: return PerformEditingKeyAsKey(n, result);
    }
}
