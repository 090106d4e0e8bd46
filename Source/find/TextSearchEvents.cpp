/*
 * Answers the three search Apple events through one handler, HandleSearchEvent, which tells them
 * apart by the event ID in its refcon. For a find or replace-all it resolves 'FnIn' to one
 * CAEText, loads the options and strings into the shared searcher, runs the search over a range
 * worked out from the text and the view's selection, and writes the reply. Requests that do not
 * come down to one text go to the application's wildcard handler. Errors travel as exceptions up
 * to the handler, which puts them in the reply. The searcher is shared state: an expansion works
 * with what earlier events left in it.
 */
#include "find/TextSearchEvents.h"

#include "browser/CBrowserWindow.h"

#include "AppleEvents/AEEventHandlers.h"
#include "documents/CAEText.h"
#include "documents/CDocument.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "foundation/StProgressController.h"
#include "scripting/AEProperty.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAERecord.h"
#include "textview/CTextView.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"
#include "windows/XQAquaStatusWindowController.h"

#include <algorithm>
#include <memory>

namespace {

constexpr AEEventClass kSearchEventClass = 'Q*lt';
constexpr AEEventID kSearchEvents[] = {'Find', 'Repl', 'GSub'};
const CFStringRef kReplaceAllUndoKind = CFSTR("Replace All");

// Made by the first install and kept after a removal, so a later install uses the same handler
// again.
AEEventHandlerUPP gHandler = nullptr;

// --- The target -------------------------------------------------------------------------------

SmartPtr<CAEText> WholeTextOf(CTextStorage* storage) {
    return storage ? CAEText::Create(storage, nullptr, kAETextClassText, 1) : SmartPtr<CAEText>();
}

// Null when the window is null or its text object is not a CAEText; the caller then passes the
// event on.
SmartPtr<CAEText> TextOfWindow(CWindow* window) {
    if (!window)
        return {};
    SmartPtr<AEValue> text = window->GetTextObject(kAEFlagQuiet);
    if (auto* found = dynamic_cast<CAEText*>(text.Get()))
        return SmartPtr<CAEText>(found);
    return {};
}

SmartPtr<CAEText> FrontWindowText() {
    MAEWindowManager* manager = MAEWindowManager::Get();
    return manager ? TextOfWindow(manager->GetNthWindow(1, 'cwin').Get()) : SmartPtr<CAEText>();
}

// Declared ahead because the two resolvers call each other: the container of a character range is
// itself any text ResolveText accepts, even another range.
SmartPtr<CAEText> ResolveText(const AEDesc& given);

// The absolute index a range boundary gives: a number, or "character N of
// the current container".
bool BoundaryIndex(const AEDesc& range, AEKeyword key, long* index) {
    CAETempDesc boundary, container, keyData, number;
    if (AEGetKeyDesc(&range, key, typeWildCard, boundary.Ptr()) != noErr)
        return false;
    const AEDesc* position = boundary.Ptr();
    DescType cls = 0, form = 0;
    // A specifier must use the absolute position form, and its key data is then the number:
    // "character 5" gives 5. Other forms fail the whole range.
    if (boundary.GetType() == typeObjectSpecifier) {
        if (AESplitObjectSpecifier(*boundary.Ptr(), &cls, container.Ptr(), &form, keyData.Ptr()) != noErr ||
            form != formAbsolutePosition)
            return false;
        position = keyData.Ptr();
    }
    SInt32 value = 0;
    // The coercion lets the number come in any type that converts to a 32-bit integer. *index is
    // written only once both calls have succeeded.
    if (AECoerceDesc(position, typeSInt32, number.Ptr()) != noErr ||
        AEGetDescData(number.Ptr(), &value, sizeof value) != noErr)
        return false;
    *index = value;
    return true;
}

// "characters a thru b of T": the text T over [a - 1, b) of its own range.
SmartPtr<CAEText> ResolveCharacterRange(const AEDesc& given) {
    CAETempDesc container, keyData;
    DescType cls = 0, form = 0;
    // Null here means "not a character range", and ResolveText goes on to the general resolver.
    if (given.descriptorType != typeObjectSpecifier ||
        AESplitObjectSpecifier(given, &cls, container.Ptr(), &form, keyData.Ptr()) != noErr ||
        cls != kAETextClassCharacter || form != formRange)
        return {};
    // The range key is a record under its own type.
    CAETempDesc range;
    if (AEDuplicateDesc(keyData.Ptr(), range.Ptr()) != noErr)
        return {};
    // With the record type in place AEGetKeyDesc can look up the two boundaries by key. The change
    // is made on a duplicate, so the key data taken from the specifier keeps its type.
    range.Ptr()->descriptorType = typeAERecord;
    long first = 0, last = 0;
    if (!BoundaryIndex(*range.Ptr(), keyAERangeStart, &first) || !BoundaryIndex(*range.Ptr(), keyAERangeStop, &last))
        return {};
    SmartPtr<CAEText> whole = ResolveText(*container.Ptr());
    if (!whole)
        return {};
    long base = 0, end = 0;
    whole->GetRange(&base, &end);
    // A new text over the same storage is narrowed, so the object the container resolved to keeps
    // its own range.
    SmartPtr<CAEText> text = WholeTextOf(whole->GetStorage());
    // Boundaries count from 1 and include the last character, while ranges are half open. In a
    // container over [100, 200), characters 3 thru 5 become [102, 105). The clamp holds both ends
    // inside the container, so "thru 500" ends at 200.
    if (text)
        text->SetRange(std::clamp(base + first - 1, base, end), std::clamp(base + last, base, end));
    return text;
}

// The one text the descriptor names, or null when it names something else.
SmartPtr<CAEText> ResolveText(const AEDesc& given) {
    if (SmartPtr<CAEText> range = ResolveCharacterRange(given))
        return range;
    // A 'ctxt' property is replaced by what it resolved to, or by its owner when it resolved to
    // nothing. The result then meets the same text, window and document tests as a value named
    // directly.
    SmartPtr<AEValue> value = AEValueFromSpecifier(given);
    // The text property of a document or window stands for its whole text.
    if (auto* property = dynamic_cast<AEProperty*>(value.Get()); property && property->GetPropertyCode() == 'ctxt')
        value = property->GetResolved() ? SmartPtr<AEValue>(property->GetResolved())
                                        : SmartPtr<AEValue>(property->GetOwner());
    if (auto* text = dynamic_cast<CAEText*>(value.Get()))
        return SmartPtr<CAEText>(text);
    if (auto* window = dynamic_cast<CWindow*>(value.Get()))
        return TextOfWindow(window);
    if (auto* document = dynamic_cast<CDocument*>(value.Get()))
        return WholeTextOf(document->GetTextStorage());
    return {};
}

// The one text 'FnIn' names, or null when it names something else.
SmartPtr<CAEText> ResolveTextTarget(const AppleEvent& event) {
    CAETempDesc given;
    // Only an absent 'FnIn' means the front window. One that is present but cannot be resolved
    // gives null, so a search never lands in a text the sender did not name.
    if (!CAERecord::Over(event).GetParamDesc('FnIn', given, typeWildCard, kAEFlagQuiet))
        return FrontWindowText();
    // A list stands for several sources, even with one element in it, and is left to the common
    // handler.
    if (given.GetType() == typeAEList)
        return {};
    return ResolveText(*given.Ptr());
}

// Storage offsets, end exclusive. Both stay 0 when no view shows the text, so a search of such a
// text starts at its beginning.
struct ViewSelection {
    long start = 0, end = 0;
};

ViewSelection SelectionOf(CTextView* view) {
    ViewSelection selection;
    if (view) {
        SInt32 start = 0, end = 0;
        view->GetSelection(&start, &end);
        selection = {start, end};
    }
    return selection;
}

// --- The searcher's strings -------------------------------------------------------------------

bool IsSpecifier(const CAEDesc& given) { return given.GetType() == typeObjectSpecifier; }

// The object a string parameter names ("find (selection of window 2)"); errAENoSuchObject when none.
SmartPtr<AEValue> ValueOf(const CAEDesc& specifier) {
    SmartPtr<AEValue> value = AEValueFromSpecifier(specifier);
    // Raised rather than returned, so the sender gets the error and the search does not run with
    // an older string.
    if (!value)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    return value;
}

// Loads one event's options and strings into the shared searcher. The options go first, because
// the mode they set decides whether the strings are read as literal. A failure raises and ends the
// event before any text is searched.
void ReadSearch(const AppleEvent& event, CSearcher& searcher) {
    const CAERecord& parameters = CAERecord::Over(event);
    CAETempDesc options;
    if (parameters.GetParamDesc('Opts', options, typeAERecord, kAEFlagQuiet))
        searcher.ReadOptionsFromRecord(options);
    else
        searcher.ReadOptionsFromRecord(CAETempRecord());
    // Set after the options are read, so the limit holds whatever the record contained.
    searcher.Parameters().timeLimitMs = kTextSearchTimeLimitMs;
    const bool literal = searcher.Parameters().mode == kSearchModeLiteral;
    CAETempDesc search, replacement;
    parameters.GetParamDesc(keyDirectObject, search, typeWildCard, 0);
    // An object specifier is resolved first and its value becomes the string; any other descriptor
    // is handed over as the string itself.
    if (OSErr err = IsSpecifier(search) ? searcher.SetSearchStringFromValue(ValueOf(search), literal, false)
                                        : searcher.SetSearchStringFromDesc(search, literal, false))
        RaiseOSErr(CODE_LOCATION, err);
    // A find usually carries no replacement; the searcher's replacement setters are then not
    // called.
    if (!parameters.GetParamDesc('Repl', replacement, typeWildCard, kAEFlagQuiet))
        return;
    if (OSErr err = IsSpecifier(replacement) ? searcher.SetReplaceStringFromValue(ValueOf(replacement), literal)
                                             : searcher.SetReplaceStringFromDesc(replacement, literal))
        RaiseOSErr(CODE_LOCATION, err);
}

// --- The events -------------------------------------------------------------------------------

// The search range and start of a find in the target, as the options ask.
struct FindPlan {
    // A copy, so what PlanFind changes for this one find does not reach the shared searcher's
    // options.
    SearchParameters parameters;
    long rangeStart = 0, startPosition = 0, rangeEnd = 0;
};

// Settles where a find starts and which of the conflicting options win. In a whole text with [40,
// 45) selected, a forward find starts at 45 and a backward one at 40, so neither finds the
// selection itself again. For a part over [100, 200) they start at 100 and 200. Starting at the
// top overrides the other three options, going backwards or wrapping overrides selection only, and
// selection only starts at the beginning of the range.
FindPlan PlanFind(CAEText& target, const SearchParameters& given, const ViewSelection& selection) {
    FindPlan plan{given};
    SearchParameters& p = plan.parameters;
    target.GetRange(&plan.rangeStart, &plan.rangeEnd);
    // The selection is used only for a text of this kind that begins at 0; other targets go by
    // their own bounds.
    const bool whole = target.GetTextKind() == kAETextClassText && plan.rangeStart == 0;
    plan.startPosition = whole ? selection.end : plan.rangeStart;
    if (p.startAtTop) {
        plan.startPosition = plan.rangeStart;
        p.selectionOnly = p.wrapAround = p.backwards = false;
    } else if (p.backwards) {
        plan.startPosition = whole ? selection.start : plan.rangeEnd;
        p.selectionOnly = false;
    }
    if (p.wrapAround)
        p.selectionOnly = false;
    // Reached only by a forward find that neither wraps nor starts at the top, as the steps above
    // clear the flag otherwise.
    if (p.selectionOnly) {
        plan.startPosition = plan.rangeStart;
        p.wrapAround = false;
    }
    return plan;
}

void ServeFind(const AppleEvent& event, AppleEvent& reply, CAEText& target) {
    CSearcher& searcher = SharedSearcher();
    ReadSearch(event, searcher);
    // Null when no window shows the text. The search still runs; only the selecting and the
    // wrap-around bezel are left out.
    CTextView* view = FindTextViewShowing(target.GetStorage());
    const FindPlan plan = PlanFind(target, searcher.Parameters(), SelectionOf(view));
    long start = -1, end = -1;
    OSErr err = noErr;
    bool wrapped = false;
    const bool found = searcher.FindInTextStorage(target.GetStorage(), plan.parameters, plan.rangeStart,
                                                  plan.startPosition, plan.rangeEnd, &start, &end, &err, &wrapped);
    // Checked before the result is used, so a search that failed is reported as an error and not
    // as "not found".
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    // The match is selected only when the event asks for it. Without 'SelM' a script can search
    // and leave the user's selection alone.
    if (found && view && CAERecord::Over(event).GetBoolean('SelM', false, kAEFlagQuiet))
        view->SetSelection(static_cast<SInt32>(start), static_cast<SInt32>(end), -1, true, false);
    if (found && wrapped && view)
        ShowStatusBezelForImage(CFSTR("WrapAround"), view->CView::GetWindow());
    // Finding nothing is an ordinary answer: 'Fnd?' is false and the event succeeds.
    CAETempRecord result;
    result.PutBoolean('Fnd?', found, 0);
    CAERecord::Over(reply).PutParamDesc(keyDirectObject, result, 0);
}

void ServeReplaceAll(const AppleEvent& event, AppleEvent& reply, CAEText& target) {
    CSearcher& searcher = SharedSearcher();
    ReadSearch(event, searcher);
    CTextView* view = FindTextViewShowing(target.GetStorage());
    const ViewSelection selection = SelectionOf(view);
    SearchParameters parameters = searcher.Parameters();
    long rangeStart = 0, rangeEnd = 0;
    target.GetRange(&rangeStart, &rangeEnd);
    const bool whole = target.GetTextKind() == kAETextClassText && rangeStart == 0;
    // A whole text is replaced from the start of the selection on. With [40, 45) selected the
    // range passed begins at 40, so a match that is selected is included, unlike in a forward
    // find. With startAtTop, or with no view, it begins at 0.
    if (whole && !parameters.startAtTop)
        rangeStart = selection.start;
    // The direction option belongs to single finds; the range here is given from start to end.
    parameters.backwards = false;
    // Raised before the searcher is called, so nothing has been changed when the sender gets the
    // error.
    if (view && !view->CanModifyText())
        RaiseOSErr(CODE_LOCATION, errAENotModifiable);
    long count = 0, newStart = 0, newEnd = 0;
    OSErr err = noErr;
    // After the first 0.3 s a progress window with Cancel; the text stays as it was when cancelled.
    std::unique_ptr<StProgressController> progress;
    // The first call makes the window and later calls reuse it; a replace-all that never calls the
    // waiter shows none. The window belongs to this function and goes when it returns or raises.
    // DoProgress's answer is handed back to the searcher.
    const ReplaceAllWaiter waiter = [&progress] {
        if (!progress) {
            progress = std::make_unique<StProgressController>(CFSTR("Replace All"), 0);
            progress->AllowCancellation(true);
        }
        return progress->DoProgress(0);
    };
    const bool replaced = searcher.ReplaceAllInTextStorage(target.GetStorage(), parameters, rangeStart, rangeEnd,
                                                           selection.start, selection.end, true, waiter, &count,
                                                           &newStart, &newEnd, &err);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    if (replaced && view)
        view->SetSelection(static_cast<SInt32>(newStart), static_cast<SInt32>(newEnd), -1, true, false);
    UInt32 replacements = static_cast<UInt32>(count);
    CAERecord::Over(reply).PutParamPtr(keyDirectObject, &replacements, sizeof replacements, typeUInt32, 0);
}

// Needs no target text and reads no options: it expands against whatever the shared searcher holds
// from earlier. Without 'RplP' the template passed is null.
void ServeExpansion(const AppleEvent& event, AppleEvent& reply) {
    auto given = Adopt(CAERecord::Over(event).CopyCFString('RplP', kAEFlagQuiet));
    CFStringRef expanded = nullptr;
    OSErr err = noErr;
    const bool made = SharedSearcher().ExpandReplacement(given, &expanded, &err);
    // Held before the error check, so the string is released even when the check raises.
    auto held = Adopt(expanded);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    // An expansion that was not made, but gave no error, is answered with an empty string.
    CAERecord::Over(reply).PutCFString(keyDirectObject, made ? held.Get() : CFSTR(""), 0);
}

// 'Opts' asks for the results to be opened or returned ('Orsl', 'Rrsl').
bool MultiFileResultsWanted(const AppleEvent& event) {
    const CAERecord& parameters = CAERecord::Over(event);
    CAETempDesc options;
    // Without 'FnIn' the request is for the front window's text, so it is served here even when
    // results are asked for.
    if (!parameters.HasKey('FnIn') || !parameters.GetParamDesc('Opts', options, typeAERecord, kAEFlagQuiet))
        return false;
    const CAERecord& record = CAERecord::Over(options);
    return record.GetBoolean('Orsl', false, kAEFlagQuiet) || record.GetBoolean('Rrsl', false, kAEFlagQuiet);
}

// Hands the event to the application's common handler (errAEEventNotHandled without one).
OSErr PassOn(const AppleEvent* event, AppleEvent* reply) {
    // The wildcard class and ID select the handler installed for events in general. The final
    // false looks in the application's own table, not the system's.
    AEEventHandlerUPP common = nullptr;
    SRefCon refcon = 0;
    if (AEGetEventHandler(typeWildCard, typeWildCard, &common, &refcon, false) != noErr || !common)
        return errAEEventNotHandled;
    return InvokeAEEventHandlerUPP(event, reply, refcon, common);
}

OSErr HandleSearchEvent(const AppleEvent* event, AppleEvent* reply, SRefCon refcon) {
    // InstallTextSearchEvents stored the event ID as the refcon.
    const auto id = static_cast<AEEventID>(reinterpret_cast<uintptr_t>(refcon));
    try {
        // Answered before any target is resolved, as an expansion involves no text.
        if (id == 'GSub') {
            ServeExpansion(*event, *reply);
            return noErr;
        }
        // A replacement within a given string ('RplS') is the application's.
        if (id == 'Repl' && CAERecord::Over(*event).HasKey('RplS'))
            return PassOn(event, reply);
        // A find whose results are wanted is a multi-file request, even for one text.
        if (id == 'Find' && MultiFileResultsWanted(*event))
            return PassOn(event, reply);
        SmartPtr<CAEText> target = ResolveTextTarget(*event);
        if (!target)
            return PassOn(event, reply);
        if (id == 'Find')
            ServeFind(*event, *reply, *target);
        else
            ServeReplaceAll(*event, *reply, *target);
        return noErr;
    } catch (const Exception& e) {
        // The exception ends here, because the caller is the Apple Event Manager. The error goes
        // into the reply and is also the handler's result.
        e.PutErrorInReply(reply, false);
        return static_cast<OSErr>(e.GetError());
    }
}

}  // namespace

CSearcher& SharedSearcher() {
    static CSearcher* searcher = new CSearcher();  // lives for the process
    return *searcher;
}

// Goes through the windows from index 1, the frontmost, and stops at the first that shows the
// storage. Within a window the focus view is preferred, so with several views over one text the
// selection used is the one the user is working in.
CTextView* FindTextViewShowing(CTextStorage* storage) {
    MAEWindowManager* manager = MAEWindowManager::Get();
    if (!manager || !storage)
        return nullptr;
    CTextView* found = nullptr;
    const long count = manager->CountWindows('cwin');
    for (long index = 1; index <= count && !found; ++index) {
        SmartPtr<CWindow> window = manager->GetNthWindow(index, 'cwin');
        // A browser's embedded editor is a preview, not the document's window.
        if (!window || dynamic_cast<CBrowserWindow*>(window.Get()))
            continue;
        auto* focus = dynamic_cast<CTextView*>(window->GetViewManager()->GetFocusView());
        if (focus && focus->GetTextStorage() == storage)
            return focus;
        // The callback returns false once a view is found; the outer loop then ends on the same
        // variable.
        window->GetViewManager()->ForEachView(true, nullptr, [&](CView* view) {
            auto* text = dynamic_cast<CTextView*>(view);
            if (text && text->GetTextStorage() == storage)
                found = text;
            return !found;
        });
    }
    return found;
}

void InstallTextSearchEvents() {
    if (!gHandler)
        gHandler = NewAEEventHandlerUPP(HandleSearchEvent);
    // The ID travels as the refcon, which lets one handler serve all three events.
    for (AEEventID id : kSearchEvents)
        AEInstallEventHandler(kSearchEventClass, id, gHandler, reinterpret_cast<SRefCon>(uintptr_t(id)), false);
}

void RemoveTextSearchEvents() {
    if (!gHandler)
        return;
    for (AEEventID id : kSearchEvents)
        AERemoveEventHandler(kSearchEventClass, id, gHandler, false);
}
