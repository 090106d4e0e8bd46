// The find manager's commands: each becomes the event a script would send,
// sent to the program itself and served by the text search events.

#include "find/CFindManager.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "documents/CAEText.h"
#include "documents/CTextDocument.h"
#include "find/CResultsWindow.h"
#include "find/CSearcher.h"
#include "find/GrepPattern.h"
#include "find/SourceNodeData.h"
#include "find/TextSearchEvents.h"
#include "find/XTResultsList.h"
#include "documents/DocumentConfirmations.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "CoreFoundation/NSLog.h"
#include "foundation/ObjectRef.h"
#include "foundation/StringEscaping.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "textview/CTextView.h"
#include "windows/AlertSheets.h"
#include "windows/CWindow.h"

#include <chrono>

namespace {

constexpr int kReportStringLimit = 128;
constexpr long kRowTextLimit = 256;
ReplaceAllNotifier gReplaceAllNotifier = nullptr;
FileFilterRecordLookup gFilterLookup = nullptr;

// The multi-file options stored from the preferences, with their keys.
struct MultiFilePreference {
    AEKeyword key;
    CFStringRef name;
};
// Each row pairs the key a setting takes in the multi-file record with the preference it is read
// from, so StoreMultiFileRequest can copy the options in one loop. A further option needs just one
// more row here.
const MultiFilePreference kMultiFilePreferences[] = {
    {'Excl', CFSTR("FindDialog_ExcludeMatches")},       {'Recu', CFSTR("FindDialog_RecursiveSearch")},
    {'(..)', CFSTR("FindDialog_SkipShielded")},          {'TxtO', CFSTR("FindDialog_TextFilesOnly")},
    {'Invi', CFSTR("FindDialog_SearchInvisibleFolders")}, {'Cmp?', CFSTR("FindDialog_SearchCompressedFiles")},
};

// A key that is absent or holds no boolean reads as false, since the call gets no pointer through
// which to tell the two apart.
bool BooleanPreference(CFStringRef key) {
    return CFPreferencesGetAppBooleanValue(key, kCFPreferencesCurrentApplication, nullptr);
}

// The options record of the settings: only what differs from the default.
void MakeOptions(const AEDesc& settings, CAETempRecord& out) {
    // The settings make a round trip through SearchParameters, so what reaches the event is what
    // that type reads and writes, not the raw stored record.
    SearchParameters parameters;
    parameters.ReadFromRecord(settings, true);
    parameters.WriteToRecord(*out.Ptr());
}

// An 'errs' text in the reply raises paramErr with it; an 'errn' raises it.
void CheckReply(OSErr sent, const AppleEvent& reply) {
    // The reply is examined before the send status, so a message from the handler wins over a bare
    // number, and the number over the status of the send. A reply with both 'errs' and 'errn'
    // raises paramErr with the text, and its number is not reported.
    const CAERecord& answer = CAERecord::Over(reply);
    if (auto text = Adopt(answer.CopyCFString(keyErrorString, kAEFlagQuiet)))
        RaiseOSErrWithMessage(CODE_LOCATION, paramErr, text);
    const SInt32 number = answer.GetSInt32(keyErrorNumber, 0, kAEFlagQuiet | kAEFlagCoercionQuiet);
    if (number)
        RaiseOSErr(CODE_LOCATION, number);
    if (sent)
        RaiseOSErr(CODE_LOCATION, sent);
}

// A text descriptor ('utxt') of the string, for the events' parameters.
class TextDesc {
public:
    // A null string becomes an empty text, so a setting that was never stored is still sent as a
    // parameter.
    explicit TextDesc(CFStringRef text) { fDesc.SetCFString(text ? text : CFSTR("")); }
    AEDesc* Ptr() { return fDesc.Ptr(); }

private:
    CAETempDesc fDesc;
};

CWindow* WindowOf(CTextView* view) { return view ? view->CView::GetWindow() : nullptr; }

// The steady clock cannot jump when the system time is set, so the difference is never negative.
std::uint64_t MicrosecondsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
}

// The string is borrowed from the dictionary and lives no longer than it does. A null request, a
// missing key and a value of another type all give null, so callers need one test.
CFStringRef DictionaryString(CFDictionaryRef request, CFStringRef key) {
    CFTypeRef value = request ? CFDictionaryGetValue(request, key) : nullptr;
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

// A value that is not a CFBoolean reads as false but still counts as present: a CFNumber 1 gives
// false with present set to true. PerformFindRequest needs the difference to tell an option turned
// off from one not mentioned.
bool DictionaryBoolean(CFDictionaryRef request, CFStringRef key, bool* present = nullptr) {
    CFTypeRef value = request ? CFDictionaryGetValue(request, key) : nullptr;
    if (present)
        *present = value != nullptr;
    return value && CFGetTypeID(value) == CFBooleanGetTypeID() && CFBooleanGetValue(static_cast<CFBooleanRef>(value));
}

// One note per match in text[rangeStart, rangeEnd), with its line, range and
// matched text; a grep status (the time limit included) is answered.
OSErr CollectMatches(CFStringRef text, CFStringRef search, const SearchParameters& parameters, long rangeStart,
                     long rangeEnd, CFURLRef location, XTResultsList& list) {
    // Both strings are copied out as UTF-16 units, the unit CFString counts in, so the offsets
    // found in the buffer can be used as positions in the text.
    std::u16string units(static_cast<size_t>(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, CFStringGetLength(text)), units.data());
    std::u16string target(static_cast<size_t>(CFStringGetLength(search)), u'\0');
    CFStringGetCharacters(search, CFRangeMake(0, CFStringGetLength(search)), target.data());
    RECntx pattern;
    // Only a grep search compiles its pattern; for other modes FindMatch gets the pattern object
    // as it was constructed. A pattern that does not compile ends the collection before any entry
    // is added.
    if (parameters.mode == kSearchModeGrep)
        if (OSStatus status = GrepPatternCompile(parameters.caseSensitive, false, target, &pattern))
            return static_cast<OSErr>(status);
    long line = 1, counted = 0, position = rangeStart;
    // The end itself is still tried, so a pattern that can match nothing may match at the end of
    // the range. The usual way out is the return inside the loop, where err is noErr once there
    // are no more matches.
    while (position <= rangeEnd) {
        long start = position, end = 0;
        OSErr err = noErr;
        if (!parameters.FindMatch(&pattern, units.data(), rangeEnd, target.data(), long(target.size()), &start, &end,
                                  &err))
            return err;
        for (; counted < start; ++counted)
            if (units[size_t(counted)] == u'\n')
                ++line;
        auto match = Adopt(CFStringCreateWithCharacters(nullptr, units.data() + start, end - start));
        // The message is the match's line, as far as a row shows it.
        long lineStart = start, lineEnd = start;
        // The scan goes back to the unit after the previous newline, then forward from the match
        // to the next newline or the limit. With a line starting at 100 and a match at 110, the
        // row's text ends at 356 at the latest.
        while (lineStart > 0 && units[size_t(lineStart - 1)] != u'\n')
            --lineStart;
        while (lineEnd < long(units.size()) && units[size_t(lineEnd)] != u'\n' && lineEnd - lineStart < kRowTextLimit)
            ++lineEnd;
        auto lineText = Adopt(CFStringCreateWithCharacters(nullptr, units.data() + lineStart, lineEnd - lineStart));
        list.AddEntry(kResultNote, line, 0, start, end, lineText, 0, nullptr, location);
        // The matched text is attached to the entry just added; FindAllInView reads it back when
        // it extracts matches.
        if (!list.Entries().empty())
            list.Entries().back()->setMatchString(match);
        // After an empty match the search moves on by one unit, as it would otherwise find the
        // same place for ever. A match from 5 to 5 continues at 6, one from 5 to 8 at 8.
        position = end > start ? end : end + 1;
    }
    return noErr;
}

}  // namespace

// With no notifier set, or null passed here, the report of a Replace All goes to the log.
void SetReplaceAllNotifier(ReplaceAllNotifier notifier) { gReplaceAllNotifier = notifier; }

// Without a lookup, a multi-file request that turns filtering on fails with fnfErr, because the
// filter's identifier cannot be resolved.
void SetFileFilterRecordLookup(FileFilterRecordLookup lookup) { gFilterLookup = lookup; }

// The specifier of the view's whole text ("text 1 of window N"), or of its
// selection only ("characters a thru b of" it); the document's text where
// the view's window cannot name itself.
void MakeFindTargetSpecifier(CTextView* view, bool selectionOnly, CAEObjectSpecifier& out) {
    CWindow* window = view->CView::GetWindow();
    const bool named = window && window->MakeSpecifier(out, 0, nullptr, nullptr);
    if (named) {
        out.SetKeyLong(kAETextClassText, formAbsolutePosition, 1);
    } else {
        SmartPtr<CAEText> text = CAEText::Create(view->GetTextStorage(), nullptr, kAETextClassText, 1);
        if (!text || !text->MakeSpecifier(out, 0, nullptr, nullptr))
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    }
    // The view counts from 0 and leaves the end out, while specifiers count from 1 and include it.
    // A selection of 4 to 9 becomes characters 5 thru 9, one of 4 to 5 becomes character 5, and a
    // caret at 4 becomes insertion point 5.
    if (selectionOnly) {
        SInt32 start = 0, end = 0;
        view->GetSelection(&start, &end);
        if (end - start > 1)
            out.SetRange(kAETextClassCharacter, start + 1, end, view->GetTextStorage()->GetTextLength());
        else if (end - start == 1)
            out.SetKeyLong(kAETextClassCharacter, formAbsolutePosition, start + 1);
        else
            out.SetKeyLong(kAETextClassInsertionPoint, formAbsolutePosition, start + 1);
    }
}


// The caller owns the result. Null comes back with an error both when the key is absent and when
// escaping fails. The text is escaped before it is cut, so maxLength limits what is displayed, not
// the stored string.
CFStringRef CopyRecordStringForDisplay(const AEDesc& record, AEKeyword key, int maxLength, OSErr* err) {
    *err = noErr;
    auto text = Adopt(CAERecord::Over(record).CopyCFString(key, kAEFlagQuiet));
    auto escaped = text ? Adopt(CFStringCreateByEscaping(nullptr, text, false)) : ObjectRef<CFStringRef>();
    if (!escaped) {
        *err = coreFoundationUnknownErr;
        return nullptr;
    }
    bool truncated = false;
    return CFStringCopyTruncated(nullptr, escaped, maxLength, &truncated);
}

// Asks the program to find the next match by sending it a 'Find' event, and returns whether there
// was one. A null target is a plain false, but errors reported in the reply are raised by
// CheckReply.
bool CFindManager::SendFindEvent(CTextView* target, bool selectionOnly, bool clearStartAtTop) {
    if (!target)
        return false;
    auto search = Adopt(CAERecord::Over(Settings()).CopyCFString(keyDirectObject, kAEFlagQuiet));
    CAEObjectSpecifier where;
    MakeFindTargetSpecifier(target, selectionOnly, where);
    CAETempRecord options;
    MakeOptions(Settings(), options);
    CAETempDesc reply;
    // Each @ in the format takes the next descriptor in turn, so the arguments must stay in the
    // order of the keys.
    OSErr sent = AESendToSelf('Q*lt', 'Find', kAENormalPriority, reply.Ptr(),
                              "'----': @, FnIn: @, SelM: true(), Opts: @", TextDesc(search).Ptr(), where.Ptr(),
                              options.Ptr());
    CheckReply(sent, *reply.Ptr());
    CAETempDesc answer;
    bool found = false;
    // A reply without a result record, or a record without 'Fnd?', counts as not found.
    if (CAERecord::Over(*reply.Ptr()).GetParamDesc(keyDirectObject, answer, typeAERecord, kAEFlagQuiet))
        found = CAERecord::Over(answer).GetBoolean('Fnd?', false, kAEFlagQuiet);
    // Starting at the top applies to one successful find. If the option stayed on, the next find
    // would begin at the top again and could return the same match.
    if (found && clearStartAtTop)
        settings_.PutBoolean('STop', false, 0);
    return found;
}

// Returns true whenever the event was answered, even if nothing was replaced; callers must look at
// count as well.
bool CFindManager::SendReplaceAllEvent(CTextView* target, bool selectionOnly, bool startAtTop, long* count) {
    *count = 0;
    if (!target)
        return false;
    // The event is built from a copy of the settings, so the caller's choice for 'STop' does not
    // change the stored option.
    CAETempRecord settings;
    AEDuplicateDesc(&Settings(), settings.Ptr());
    settings.PutBoolean('STop', startAtTop, 0);
    auto search = Adopt(settings.CopyCFString(keyDirectObject, kAEFlagQuiet));
    auto replacement = Adopt(settings.CopyCFString('Repl', kAEFlagQuiet));
    CAEObjectSpecifier where;
    MakeFindTargetSpecifier(target, selectionOnly, where);
    CAETempRecord options;
    MakeOptions(*settings.Ptr(), options);
    CAETempDesc reply;
    OSErr sent = AESendToSelf('Q*lt', 'Repl', kAENormalPriority, reply.Ptr(),
                              "'----': @, Repl: @, FnIn: @, Opts: @", TextDesc(search).Ptr(),
                              TextDesc(replacement).Ptr(), where.Ptr(), options.Ptr());
    CheckReply(sent, *reply.Ptr());
    *count = CAERecord::Over(*reply.Ptr()).GetSInt32(keyDirectObject, 0, kAEFlagQuiet | kAEFlagCoercionQuiet);
    return true;
}

// Replaces the current selection, which must already be the match; the target must not be null. In
// grep mode the replacement is a pattern, and the 'GSub' event returns the text it stands for.
// Otherwise only its escapes are resolved here.
bool CFindManager::ReplaceSelection(CTextView* target) {
    SInt32 start = 0, end = 0;
    target->GetSelection(&start, &end);
    auto replacement = Adopt(CAERecord::Over(Settings()).CopyCFString('Repl', kAEFlagQuiet));
    if (!replacement)
        replacement = ObjectRef<CFStringRef>(CFSTR(""));
    if (GetSearchMode() == kSearchModeGrep) {
        AERecordScriptComment(206, 1);
        CAETempDesc reply;
        OSErr sent = AESendToSelf('Q*lt', 'GSub', kAENormalPriority, reply.Ptr(), "RplP: @", TextDesc(replacement).Ptr());
        CheckReply(sent, *reply.Ptr());
        replacement = Adopt(CAERecord::Over(*reply.Ptr()).CopyCFString(keyDirectObject, 0));
    } else {
        replacement = Adopt(CFStringCreateByUnescaping(nullptr, replacement, false));
        if (!replacement)
            RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    }
    // The selection's text replaced as one undoable step named "Replace".
    SmartPtr<CAEText> selection = CAEText::Create(target->GetTextStorage(), nullptr, kAETextClassText, 1);
    if (!selection)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    selection->SetRange(start, end);
    if (OSErr err = selection->ReplaceText(CFSTR("Replace"), replacement))
        RaiseOSErr(CODE_LOCATION, err);
    // The caret goes behind the inserted text: a replacement of 3 units at 10 leaves it at 13. In
    // Replace and Find, the find that follows is sent with the caret there.
    const SInt32 after = start + static_cast<SInt32>(CFStringGetLength(replacement));
    if (CFStringGetLength(replacement) > 0)
        target->SetSelection(after, after, -1, true, false);
    return true;
}

// Searches the view's text directly, without an event, and delivers the matches either into
// extract or in a results window. Unlike the event commands it raises when the target is null.
bool CFindManager::FindAllInView(CTextView* target, bool selectionOnly, VBuffer* extract) {
    if (!target)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    SearchParameters parameters;
    parameters.ReadFromRecord(Settings(), true);
    parameters.timeLimitMs = kTextSearchTimeLimitMs;
    auto search = Adopt(CAERecord::Over(Settings()).CopyCFString(keyDirectObject, kAEFlagQuiet));
    // Literal text is unescaped here because no event handler does it for this path; a grep
    // pattern goes on as typed. The test for an empty string comes after this, so it applies to
    // the text really searched for.
    if (search && parameters.mode == kSearchModeLiteral)
        search = Adopt(CFStringCreateByUnescaping(nullptr, search, false));
    if (!search || CFStringGetLength(search) == 0)
        RaiseOSErr(CODE_LOCATION, kSearcherNoStringErr);
    CTextStorage* storage = target->GetTextStorage();
    SInt32 rangeStart = 0, rangeEnd = storage->GetTextLength();
    // The selection only narrows the range. The whole text is still passed on, so offsets and line
    // numbers stay those of the document.
    if (selectionOnly)
        target->GetSelection(&rangeStart, &rangeEnd);
    auto text = Adopt(storage->CopyText(nullptr));
    CTextDocument* document = target->GetDocument();
    OSErr err = noErr;
    auto location = document ? Adopt(document->CopyFileURL(&err)) : ObjectRef<CFURLRef>();
    XTResultsList list;
    if (OSErr status = CollectMatches(text, search, parameters, rangeStart, rangeEnd, location, list))
        RaiseOSErr(CODE_LOCATION, status);
    if (list.Entries().empty()) {
        SignalNotFound(WindowOf(target));
        return false;
    }
    // With an extract buffer each match is appended with a newline after it, and no window opens:
    // matches "ab" and "cd" give "ab", newline, "cd", newline.
    if (extract) {
        for (const auto& entry : list.Entries())
            if (CFStringRef matched = entry->matchString())
                if (extract->AppendCFString(matched) != noErr || extract->AppendChar(u'\n') != noErr)
                    RaiseOSErr(CODE_LOCATION, memFullErr);
        return true;
    }
    auto title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Search results for “%@”"), search.Get()));
    if (OSErr status = list.ShowSearchResultsWindow(kResultsFlat | kResultsOneLineRows | kResultsSummaryLine, title,
                                                    nullptr, Settings(), false))
        RaiseOSErr(CODE_LOCATION, status);
    return true;
}

// Carries out one find command on a view and returns whether it succeeded. Commands not listed are
// refused before the target is looked at, so they give no not-found signal.
bool CFindManager::DoFindCommand(CTextView* target, int command, bool selectionOnly) {
    const bool handled = command == kFindCommandFind || command == kFindCommandReplace ||
                         command == kFindCommandReplaceAndFind || command == kFindCommandReplaceAll ||
                         command == kFindCommandFindAll;
    if (!handled)
        return false;
    if (!target) {
        SignalNotFound(nullptr);
        return false;
    }
    auto find = [&](bool onlySelection) {
        if (SendFindEvent(target, onlySelection, true))
            return true;
        SignalNotFound(WindowOf(target));
        return false;
    };
    switch (command) {
        // The result of the replacement is ignored, so the find runs even if nothing was replaced.
        // That find covers the whole text, also when the command was limited to the selection.
        case kFindCommandReplaceAndFind:
            DoFindCommand(target, kFindCommandReplace, selectionOnly);
            return find(false);
        case kFindCommandFind:
            return find(selectionOnly);
        case kFindCommandFindAll:
            return FindAllInView(target, selectionOnly);
        case kFindCommandReplace: {
            SInt32 start = 0, end = 0;
            target->GetSelection(&start, &end);
            // With nothing selected, a find comes first and its match becomes the selection;
            // ReplaceSelection then reads the selection afresh. With text selected, that text is
            // replaced without being compared to the search string.
            if (end <= start && !find(selectionOnly))
                return false;
            return ReplaceSelection(target);
        }
        // Only Replace All can arrive here, because the test at the top lets no other command
        // through. The start option is dropped after a replacement and kept when nothing was
        // found.
        default:
            if (!ReplaceAllInView(target, selectionOnly, GetBooleanOption('STop')))
                return false;
            settings_.DeleteParam('STop', kAEFlagQuiet);
            return true;
    }
}

bool CFindManager::ReplaceAllInView(CTextView* target, bool selectionOnly, bool startAtTop) {
    // The time covers the whole round trip of the event, as nothing can be measured inside its
    // handler from here.
    const auto began = std::chrono::steady_clock::now();
    long count = 0;
    const bool answered = SendReplaceAllEvent(target, selectionOnly, startAtTop, &count);
    if (!answered || count <= 0) {
        SignalNotFound(WindowOf(target));
        return false;
    }
    ReportReplaceAllResults(WindowOf(target), count, MicrosecondsSince(began));
    return true;
}

// Turns a request dictionary into the record for a multi-file search, raising on bad input. The
// sources are converted before the first store, so a request with unusable sources leaves the
// previous multi-file record as it was.
void CFindManager::StoreMultiFileRequest(CFDictionaryRef request, CFDictionaryRef unsavedFilter) {
    CFTypeRef given = CFDictionaryGetValue(request, CFSTR("SearchSources"));
    if (!given || CFGetTypeID(given) != CFArrayGetTypeID())
        RaiseOSErr(CODE_LOCATION, paramErr);
    CAEList places;
    places.SetEmptyList();
    if (OSStatus err = AppendSourceDescriptors(static_cast<CFArrayRef>(given), places.Ptr()))
        RaiseOSErr(CODE_LOCATION, err);
    multiFileSettings_.PutParamDesc('FnIn', places, 0);
    for (const MultiFilePreference& preference : kMultiFilePreferences)
        multiFileSettings_.PutBoolean(preference.key, BooleanPreference(preference.name), 0);
    // The filter of an earlier request is removed first; the early return would otherwise leave it
    // active for a search that asked for none.
    multiFileSettings_.DeleteParam('Filt', kAEFlagQuiet);
    if (!DictionaryBoolean(request, CFSTR("EnableFileFiltering")))
        return;
    CFStringRef filterID = DictionaryString(request, CFSTR("UniqueID"));
    // The reserved identifier stands for criteria that have no saved filter, so they must come
    // with the call. Any other identifier is resolved by the lookup, which then gets null for the
    // criteria.
    const bool unsaved = filterID && CFStringCompare(filterID, kUnsavedFileFilterID, 0) == kCFCompareEqualTo;
    if (!filterID || (unsaved && !unsavedFilter))
        RaiseOSErr(CODE_LOCATION, paramErr);
    CAETempRecord filter;
    if (OSStatus err = gFilterLookup ? gFilterLookup(filterID, unsaved ? unsavedFilter : nullptr, filter.Ptr())
                                     : OSStatus(fnfErr))
        RaiseOSErr(CODE_LOCATION, err);
    CAETempDesc terms;
    // A filter without terms is not stored, so the search runs as if no filter had been chosen.
    if (filter.GetParamDesc('FltT', terms, typeAEList, kAEFlagQuiet | kAEFlagCoercionQuiet) &&
        terms.CountItemsOrOne() > 0)
        multiFileSettings_.PutParamDesc('Filt', filter, 0);
}

// Stores a request in the settings, then runs the command its flags stand for. Bad arguments and
// failures in the multi-file part come back as codes, but what DoFindCommand raises passes through
// to the caller.
OSErr CFindManager::PerformFindRequest(UInt32 flags, CFDictionaryRef request, CTextView* target,
                                       CFDictionaryRef unsavedFilter, bool* handled) {
    *handled = false;
    CFStringRef search = DictionaryString(request, CFSTR("SearchString"));
    if ((flags & 0xFF) == 0 || !search)
        return paramErr;
    CFStringRef replacement = DictionaryString(request, CFSTR("ReplaceString"));
    if ((flags & kFindRequestReplace) && !replacement)
        return paramErr;
    settings_.PutCFString(keyDirectObject, search, 0);
    // A request without a replacement removes the old one, so a later replace cannot pick up text
    // from an earlier request.
    if (replacement)
        settings_.PutCFString('Repl', replacement, 0);
    else
        settings_.DeleteParam('Repl', kAEFlagQuiet);
    settings_.PutBoolean('Case', DictionaryBoolean(request, CFSTR("CaseSensitive")), 0);
    settings_.PutBoolean('Wrds', DictionaryBoolean(request, CFSTR("EntireWord")), 0);
    settings_.PutEnum('SMod', DictionaryBoolean(request, CFSTR("GrepEnabled")) ? kSearchModeGrep : kSearchModeLiteral,
                      0);
    const bool multiFile = flags & kFindRequestMultiFile, allMatches = flags & kFindRequestAllMatches;
    bool selectionOnly = false;
    // For all matches in one text, the start follows from the scope: the top for the whole text,
    // and no start at the top for a selection.
    if (allMatches && !multiFile) {
        selectionOnly = DictionaryBoolean(request, CFSTR("SelectedTextOnly"));
        settings_.PutBoolean('STop', !selectionOnly, 0);
    } else if (!multiFile) {
        bool present = false;
        const bool wrap = DictionaryBoolean(request, CFSTR("WrapAround"), &present);
        // When the request does not mention wrapping, the flag decides: with it the stored choice
        // stays, without it wrapping is turned off.
        if (present || !(flags & kFindRequestWrapOnlyWhenGiven))
            settings_.PutBoolean('Wrap', wrap, 0);
        settings_.PutBoolean('STop', false, 0);
        settings_.PutBoolean('Rvrs', (flags & kFindRequestBackwards) != 0, 0);
        selectionOnly = DictionaryBoolean(request, CFSTR("SelectedTextOnly"));
    }
    multiFileSettings_.PutBoolean('MFS?', multiFile, 0);
    if (multiFile) {
        try {
            StoreMultiFileRequest(request, unsavedFilter);
        } catch (const Exception& e) {
            return static_cast<OSErr>(e.GetError());
        }
    }
    *handled = DoFindCommand(target, FindCommandForRequestFlags(flags), selectionOnly);
    return noErr;
}

// The caller owns the report. Lookup errors are ignored and the string shown as empty, since a
// report with a gap is still of use.
CFStringRef CFindManager::CopyReplaceAllReport(long count, std::uint64_t elapsedMicroseconds) const {
    OSErr err = noErr;
    auto search = Adopt(CopyRecordStringForDisplay(Settings(), keyDirectObject, kReportStringLimit, &err));
    auto replacement = Adopt(CopyRecordStringForDisplay(Settings(), 'Repl', kReportStringLimit, &err));
    const CFStringRef searchText = search ? search.Get() : CFSTR("");
    const CFStringRef replacementText = replacement ? replacement.Get() : CFSTR("");
    // The time appears only if the preference asks for it and something was measured: 1500000
    // microseconds read as 1.500 seconds.
    if (BooleanPreference(CFSTR("ReplaceAllResultsIncludeTiming")) && elapsedMicroseconds != 0)
        return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Replaced %ld occurrences of “%@” with “%@” in %.3f seconds."),
                                        count, searchText, replacementText, double(elapsedMicroseconds) / 1e6);
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Replaced %ld occurrences of “%@” with “%@”."), count,
                                    searchText, replacementText);
}

void CFindManager::ReportReplaceAllResults(CWindow* window, long count, std::uint64_t elapsedMicroseconds) {
    if (!window)
        return;
    // The replacement has already been made, so a failure while reporting it is logged and not
    // passed on as a failed command.
    try {
        auto message = Adopt(CopyReplaceAllReport(count, elapsedMicroseconds));
        if (!message)
            return;
        // The sheet depends on its preference, while the notifier or the log gets the message
        // either way.
        if (BooleanPreference(CFSTR("ReportReplaceAllResults")))
            BeginAlertSheet(kAlertNoteAlert, CFSTR(""), kAlertDefaultTitle, nullptr, nullptr, window, nullptr, 0,
                            nullptr, message);
        if (gReplaceAllNotifier)
            gReplaceAllNotifier(CFSTR("Replace All Completed"), message);
        else
            NSLog(NSSTR("Replace All Completed: %@"), message.Get());
    } catch (const Exception& e) {
        e.Log(false);
    }
}
