// The text view's commands sent as events to the application.

#include "transforms/TextCommandSenders.h"

#include "AppleEvents/AESend.h"
#include "documents/DocumentTextView.h"
#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/XQLanguageMap.h"
#include "Foundation/NSString.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "textview/TextViewCommands.h"
#include "transforms/CommentToggle.h"
#include "transforms/EditingCores.h"
#include "transforms/EducateQuotes.h"
#include "transforms/HardWrap.h"
#include "transforms/TextCommandDialogs.h"
#include "transforms/TextViewCommandEvents.h"
#include "windows/CWindow.h"

#include <algorithm>

namespace {

constexpr DescType kSelectionProperty = 'sele';
constexpr AEEventClass kMiscStandards = 'misc';
constexpr AEEventID kSelectEvent = 'slct';
const CFStringRef kExchangeUndo = CFSTR("Exchange");

CTextView* ViewOf(CAEText* text) { return text ? dynamic_cast<CTextView*>(text->GetView()) : nullptr; }

// The selection of the view is one range.
bool SingleRange(CTextView* view) { return !view || !view->HasMultipleSelection(); }

// A null view counts as empty here and as a single range in SingleRange, so a text without a view
// is never addressed through a selection.
bool SelectionIsEmpty(CTextView* view) {
    if (!view)
        return true;
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    return start == end;
}

// The colouring runs Balance looks past: strings and comments, and the
// kinds the run's language module lists as special for balancing.
bool IsSkippedRunKind(OSType language, CFStringRef kind) {
    // These kinds are skipped in every language. The run's language module is asked only about a
    // kind that is not in this list.
    static const char* const kKinds[] = {"com.orvane.xqlm.string",        "com.orvane.xqlm.block-comment",
                                         "com.orvane.xqlm.line-comment",  "com.orvane.xqlm.comment",
                                         "com.orvane.xqlm.single-string", "com.orvane.xqlm.double-string",
                                         "com.orvane.xqlm.heredoc-string"};
    const std::string name = CFStringGetUTF8(kind);
    for (const char* skipped : kKinds)
        if (name == skipped)
            return true;
    XQLanguageMap* languages = XQLanguageMap::sharedLanguageMap();
    CPlugInLanguageModule* module = languages ? languages->moduleForCode(language) : nullptr;
    return module && module->IsBalanceSpecialRunKind(NSStringFromCFString(kind));
}

// A missing preference manager and a key that was never stored both read as false, so callers need
// no check of their own.
bool PrefBool(CPrefManager* prefs, CFStringRef key) { return prefs && prefs->HasPref(key) && prefs->GetBoolean(key); }

}  // namespace

// Builds one event and sends it twice, first for the recorder and then for the handler. The status
// is that of the first step that fails, or of the second send; with kAENoReply the handler's
// result text is not asked for.
OSErr SendTextCommandEvent(AEEventID id, bool useSelection, CAEText* text,
                           const std::function<void(CAERecord&)>& fill) {
    CAEDesc target;
    if (OSErr err = MakeTextCommandTarget(useSelection, text, target))
        return err;
    CAETempDesc event;
    if (OSErr err = AECreateSelfEvent(kTextCommandEventClass, id, event.Ptr(), target.Ptr()))
        return err;
    // The parameters go in before either send, so the recorded command and the executed one are
    // the same. A null fill is allowed for commands without parameters.
    if (fill)
        fill(CAERecord::Over(*event.Ptr()));
    // This send is recorded but not executed. It comes first, so the command is recorded before
    // anything its handler may send, and a failure here returns before the text is touched.
    CAETempDesc recordedReply;
    if (OSErr err = AESend(event.Ptr(), recordedReply.Ptr(), kAENoReply | kAEDontExecute, kAENormalPriority,
                           kAEDefaultTimeout, nullptr, nullptr))
        return err;
    CAETempDesc reply;
    // This send executes the event, and kAEDontRecord keeps the command from appearing in the
    // script a second time.
    return AESend(event.Ptr(), reply.Ptr(), kAENoReply | kAEDontRecord | kAECanSwitchLayer, kAENormalPriority,
                  kAEDefaultTimeout, nullptr, nullptr);
}

// The cast passes a null view when view is not a DocumentTextView. ViewOf then has nothing to
// find, which matters to the senders that need the view's window.
SmartPtr<CAEText> TextCommandTextObject(CTextView* view) {
    return CAEText::Create(view->GetTextStorage(), dynamic_cast<DocumentTextView*>(view), kAETextClassText, 1);
}

// Several ranges count as a selection even when the one GetSelection reports is empty. The line
// break senders differ: with several ranges they address the text object instead.
bool TargetsSelection(CTextView* view) { return view && (!SelectionIsEmpty(view) || !SingleRange(view)); }

// Picks one of three names for the text: the window's selection property, the window's first text
// object, or the specifier text makes for its own range. With useSelection the range held by text
// has no effect on the result, so the view's selection must already be what the command should
// work on.
OSErr MakeTextCommandTarget(bool useSelection, CAEText* text, CAEDesc& out) {
    if (!text)
        return paramErr;
    CAEObjectSpecifier specifier;
    CTextView* view = ViewOf(text);
    CWindow* window = view ? view->CView::GetWindow() : nullptr;
    long start = 0, end = 0;
    text->GetRange(&start, &end);
    // For a text of 120 units the range 0 to 120 is the whole text, and 0 to 119 is not. An end
    // beyond the length also counts.
    const bool wholeText = start == 0 && end >= long(text->GetStorage()->GetTextLength());
    // The window is asked for its specifier only when it will serve as the container. For a whole
    // text without a usable window the code falls through to the text's own specifier; for a
    // selection there is no such substitute, and the call fails.
    const bool ofWindow = (useSelection || wholeText) && window && window->MakeSpecifier(specifier, 0, nullptr, nullptr);
    if (useSelection) {
        if (!ofWindow)
            return errAENoSuchObject;
        specifier.SetProperty(kSelectionProperty);
    } else if (ofWindow) {
        // The whole text: the window's first text object (the document's
        // text property would name a value, which takes no commands).
        specifier.SetKeyLong(kAETextClassText, formAbsolutePosition, 1);
    } else if (!text->MakeSpecifier(specifier, 0, nullptr, nullptr)) {
        return errAENoSuchObject;
    }
    specifier.ApplyCoercion();
    out.Adopt(*specifier.Ptr());
    // The descriptor has just been handed to out. Blanking the specifier's copy keeps two objects
    // from holding the same data handle when specifier is destroyed.
    specifier.Ptr()->descriptorType = typeNull;
    specifier.Ptr()->dataHandle = nullptr;
    return noErr;
}

// The target is always the selection, even an empty one, so a shift with only a caret still names
// the caret's place and not the whole text.
OSErr SendShiftEvent(CAEText* text, bool bySpace, bool right) {
    return SendTextCommandEvent(kAEShiftLines, true, text, [&](CAERecord& event) {
        event.PutEnum(keyShiftDirection, right ? kShiftRight : kShiftLeft, 0);
        event.PutBoolean(keyShiftBySpace, bySpace, 0);
    });
}

OSErr SendRemoveLineBreaksEvent(CAEText* text) {
    CTextView* view = ViewOf(text);
    // Only a single, non-empty range is addressed as the selection. With a caret or several ranges
    // the event names the text object's own range.
    return SendTextCommandEvent(kAERemoveLineBreaks, SingleRange(view) && !SelectionIsEmpty(view), text, nullptr);
}

OSErr SendAddLineBreaksEvent(CAEText* text) {
    CTextView* view = ViewOf(text);
    return SendTextCommandEvent(kAEAddLineBreaks, SingleRange(view) && !SelectionIsEmpty(view), text, nullptr);
}

// The direct form reads the stored Rewrap choices at the moment of sending and puts them into the
// event, so the handler and a recorded script get explicit values. The dialog form needs a view
// and sends nothing from here.
OSErr SendRewrapEvent(CAEText* text, bool showDialog) {
    CTextView* view = ViewOf(text);
    if (showDialog)
        return view ? OSErr(RunRewrapDialog(view)) : OSErr(errAENoSuchObject);
    CPrefManager* prefs = CPrefManager::Shared();
    // The width is stored in 32 bits and travels as a short: a wider one is the widest a short holds.
    const CFStringRef widthKey = CFSTR("Rewrap_CharacterWidth");
    const UInt32 width = prefs && prefs->HasPref(widthKey) ? prefs->GetUInt32(widthKey) : 72;
    return SendTextCommandEvent(kAERewrap, TargetsSelection(view), text, [&](CAERecord& event) {
        // The limit is applied while the width is still unsigned: 40000 is sent as 32767, where a
        // plain cast to 16 bits would turn it negative.
        event.PutSInt16(keyWrapWidth, SInt16(std::min<UInt32>(width, 32767)), 0);
        // The trailing space choice matters only when quote spaces are removed, so both parameters
        // are left out together and the handler's default of false applies.
        if (PrefBool(prefs, CFSTR("Rewrap_RemoveSpaces"))) {
            event.PutBoolean(keyRemoveQuoteSpaces, true, 0);
            event.PutBoolean(keyLeaveTrailingQuoteSpace, PrefBool(prefs, CFSTR("Rewrap_LeaveTrailingSpace")), 0);
        }
        event.PutBoolean(keyParagraphFill, PrefBool(prefs, CFSTR("Rewrap_ParagraphFill")), 0);
        const CFStringRef indentKey = CFSTR("Rewrap_ParagraphIndentation");
        const OSType indent = prefs && prefs->HasPref(indentKey) ? prefs->GetOSType(indentKey) : kWrapIndentNone;
        event.PutEnum(keyWrapIndentation, indent, 0);
        event.PutBoolean(keyRelativeToFirstLine, PrefBool(prefs, CFSTR("Rewrap_RelativeToFirstLine")), 0);
    });
}

// For a single range, the selection is first widened in the view to whole hard lines, because the
// event names the selection and the handler sees only what is selected. The widened selection
// stays even if sending then fails. Several ranges are sent as they are.
OSErr SendQuoteEvent(CAEText* text, OSType eventID, CFStringRef prefix) {
    // Only raising the level needs a prefix; the other quote commands pass null and send no quote
    // string.
    if (eventID == kAEIncreaseQuoteLevel && !prefix)
        return paramErr;
    CTextView* view = ViewOf(text);
    if (view && !view->HasMultipleSelection()) {
        SInt32 start = 0, end = 0;
        view->GetSelection(&start, &end);
        const SInt32 length = view->GetTextStorage()->GetTextLength();
        start = view->GetHardLineStart(start);
        // A selection that already ends just after a feed must not grow into the next line: in
        // "ab\ncd\n" the range 0 to 3 stays as it is. The test end > start excludes a caret at a
        // line's start; at 3 the feed before it belongs to the previous line, so the caret's own
        // line is taken.
        const bool endsWithFeed =
            end > start && end <= length && view->GetTextStorage()->GetCharacter(end - 1) == u'\n';
        if (!endsWithFeed) {
            end = view->GetHardLineEnd(end);
            // The line end found is the feed's own index, so one more unit takes the feed in. A
            // last line without a feed ends at the text's length and has nothing to add.
            if (end < length)
                ++end;
        }
        view->SetSelection(start, end, -1, true, false);
    }
    return SendTextCommandEvent(eventID, true, text, [&](CAERecord& event) {
        if (eventID == kAEIncreaseQuoteLevel)
            event.PutCFString(keyQuoteString, prefix, 0);
    });
}

// Changes the view directly instead of sending an event, so it checks for itself that the text may
// be modified. The search runs over a copy of the whole text, and only the stretch from the first
// span's start to the second span's end is replaced, as one step named "Exchange".
OSErr ExchangeCharactersOrWords(CTextView* view, bool words) {
    if (!view->CanModifyText())
        return errAENotModifiable;
    OSStatus err = noErr;
    const ObjectRef<CFStringRef> all = Adopt(view->GetTextStorage()->CopyText(&err));
    // A null copy without a status is reported as memFullErr, so the failure cannot be taken for
    // success.
    if (!all)
        return err ? OSErr(err) : OSErr(memFullErr);
    const std::u16string text = CFStringGetU16(all.Get());
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    ExchangeSpans spans;
    // Without two spans to exchange the text stays untouched; the user hears the alert and the
    // caller gets userCanceledErr.
    if (!FindExchangeSpans(text, start, end, words, &spans)) {
        PlayAlertSound();
        return userCanceledErr;
    }
    const std::u16string exchanged = CreateExchangedText(text, spans);
    const OSStatus replaced =
        view->ReplaceRangeWithChars(reinterpret_cast<const UniChar*>(exchanged.data()), SInt32(exchanged.size()),
                                    SInt32(spans.firstStart), SInt32(spans.secondEnd), kExchangeUndo, false);
    if (replaced != noErr)
        return OSErr(replaced);
    // The old bounds serve as the new selection, which relies on the exchanged text being exactly
    // as long as the stretch it replaced.
    view->SetSelection(SInt32(spans.firstStart), SInt32(spans.secondEnd), -1, true, false);
    return noErr;
}

// Hands the search a callback that reports strings, comments and similar runs, so that brackets
// inside them can be passed over. The view's selection changes only when an enclosing pair is
// found; false covers both no pair and a text that could not be copied.
bool BalanceSelection(CTextView* view, bool includeDelimiters) {
    CTextStorage* storage = view->GetTextStorage();
    OSStatus err = noErr;
    const ObjectRef<CFStringRef> all = Adopt(storage->CopyText(&err));
    if (!all)
        return false;
    SInt32 selStart = 0, selEnd = 0;
    view->GetSelection(&selStart, &selEnd);
    const SkippedRunAt skipped = [storage](long offset, long* runStart, long* runEnd) {
        OSType language = 0;
        CFStringRef kind = nullptr;
        SInt32 start = 0, length = 0;
        if (!storage->GetRunAtOffset(SInt32(offset), &language, &kind, &start, &length) || !kind ||
            !IsSkippedRunKind(language, kind))
            return false;
        *runStart = start;
        *runEnd = start + length;
        // The run is half open: one with start 10 and length 5 covers offsets 10 to 14, and 15 is
        // refused. The test also rejects a run that does not contain the offset asked about.
        return offset >= start && offset < start + length;
    };
    long start = selStart, end = selEnd;
    if (!FindEnclosingPairInText(CFStringGetU16(all.Get()), &start, &end, includeDelimiters, skipped))
        return false;
    view->SetSelection(SInt32(start), SInt32(end), -1, true, false);
    return true;
}

// Selects by sending a select event to the application instead of setting the view's selection, so
// the command travels as an Apple event. When no paragraph is found it answers noErr and the
// selection stays.
OSErr SelectParagraph(CTextView* view) {
    OSStatus err = noErr;
    const ObjectRef<CFStringRef> all = Adopt(view->GetTextStorage()->CopyText(&err));
    if (!all)
        return err ? OSErr(err) : OSErr(memFullErr);
    SInt32 selStart = 0, selEnd = 0;
    view->GetSelection(&selStart, &selEnd);
    long start = selStart, end = selEnd;
    if (!FindParagraphInText(CFStringGetU16(all.Get()), &start, &end))
        return noErr;
    SmartPtr<CAEText> paragraph = TextCommandTextObject(view);
    if (!paragraph)
        return errAENoSuchObject;
    paragraph->SetRange(start, end);
    CAEDesc target;
    // The target must name the range just set on paragraph, hence false: true would name the
    // current selection, which is what the command is about to replace.
    if (OSErr made = MakeTextCommandTarget(false, paragraph.Get(), target))
        return made;
    // The "'----':@" format puts the target descriptor into the event as its direct object.
    return AESendToSelf(kMiscStandards, kSelectEvent, 0, nullptr, "'----':@", target.Ptr());
}

// Tries commands in three groups: those that work on the view itself, then the option dialogs,
// then those that need a text object for their event. The answer is 0 or an error status, and -1
// for a command none of the groups knows. An Exception raised on the way is turned into its
// status.
int SendTextViewCommand(CTextView* view, UInt32 command) {
    try {
        switch (command) {
        case kCmdExchangeCharacters:
        case kCmdExchangeWords: return ExchangeCharactersOrWords(view, command == kCmdExchangeWords);
        case kCmdSelectParagraph: return SelectParagraph(view);
        case kCmdBalance:
        case kCmdBalanceAndFold: {
            const bool fold = command == kCmdBalanceAndFold;
            CPrefManager* prefs = CPrefManager::Shared();
            // Folding ignores the delimiter preference and balances without the delimiters, so
            // they are not part of the selection that gets folded.
            if (!BalanceSelection(view, !fold && PrefBool(prefs, CFSTR("BalanceIncludesDelimiters")))) {
                PlayAlertSound();
                return noErr;
            }
            // A folding error is shown here and 0 is returned, since the balancing itself
            // succeeded.
            if (fold)
                if (OSErr err = view->FoldSelection())
                    ShowErrorAlert(err);
            return noErr;
        }
        case kCmdEducateQuotes: return SendQuotesEvent(view, kAEEducateQuotes);
        case kCmdStraightenQuotes: return SendQuotesEvent(view, kAEStraightenQuotes);
        case kCmdCommentLines:
        case kCmdUncommentLines: return ToggleCommentSelection(view, command == kCmdCommentLines);
        default: break;
        }
        // This comes before the text object is made, because the dialogs take the view and build
        // what they need themselves.
        if (ObeysTextCommandDialog(command))
            return ObeyTextCommandDialog(view, command);
        SmartPtr<CAEText> text = TextCommandTextObject(view);
        if (!text)
            return errAENoSuchObject;
        switch (command) {
        case kCmdShiftLeft:
        case kCmdShiftLeftOneSpace:
        case kCmdShiftRight:
        case kCmdShiftRightOneSpace:
            // The four commands reduce to two flags: kCmdShiftRightOneSpace gives bySpace true and
            // right true, kCmdShiftLeft gives false for both.
            return SendShiftEvent(text.Get(), command == kCmdShiftLeftOneSpace || command == kCmdShiftRightOneSpace,
                                  command == kCmdShiftRight || command == kCmdShiftRightOneSpace);
        case kCmdRewrap: {
            SInt32 start = 0, end = 0;
            view->GetSelection(&start, &end);
            long from = start, to = end;
            // With only a caret, the quoted paragraph around it is selected first. SendRewrapEvent
            // then finds a non-empty selection and addresses just that paragraph; if none is
            // found, the event names the whole text object.
            if (start == end && !view->HasMultipleSelection() && FindQuotedParagraph(view, &from, &to))
                view->SetSelection(SInt32(from), SInt32(to), -1, true, false);
            return SendRewrapEvent(text.Get(), false);
        }
        case kCmdRemoveLineBreaks: return SendRemoveLineBreaksEvent(text.Get());
        case kCmdAddLineBreaks: return SendAddLineBreaksEvent(text.Get());
        case kCmdStripQuotes: return SendQuoteEvent(text.Get(), kAEStripQuotes, nullptr);
        case kCmdIncreaseQuoteLevel: return SendQuoteEvent(text.Get(), kAEIncreaseQuoteLevel, CFSTR("> "));
        case kCmdDecreaseQuoteLevel: return SendQuoteEvent(text.Get(), kAEDecreaseQuoteLevel, nullptr);
        default: return -1;
        }
    } catch (const Exception& e) {
        return int(e.GetOSStatus());
    }
}

// Registers the sender with the text view class through a static hook, so it applies to text views
// in general and not to one instance.
void InstallTextCommandSenders() { CTextView::SetTextCommandSender(SendTextViewCommand); }
