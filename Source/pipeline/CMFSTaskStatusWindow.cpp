/*
 * Reports the end of a multi-file run and starts such runs under a status window. The base window
 * calls ReportResults once the chain has ended. Extracted text is dealt with first, then the
 * entries or their absence, then the reply and the notification. These steps share one
 * ReportOptions value, passed by reference: the text step can clear openResults and an error among
 * the entries can set it again, so their order decides which windows open. Long result lists are
 * built on several threads; the rest runs on the main thread.
 */
#include "pipeline/CMFSTaskStatusWindow.h"

#include "AppleEvents/AESend.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSValue.h"
#include "find/CFindManager.h"
#include "find/CSearchResultsWindow.h"
#include "find/XTResultsList.h"
#include "pipeline/MPTextFileSearcher.h"
#include "documents/CDocument.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CFUtilities.h"
#include "foundation/Exception.h"
#include "foundation/StringEscaping.h"
#include "foundation/VBuffer.h"
#include "pipeline/MPTransformTask.h"
#include "pipeline/TaskStatusStrings.h"
#include "scripting/CAEList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "transforms/NewTextDocument.h"
#include "documents/WindowAndDocumentURLs.h"
#include "windows/AlertSheets.h"

#include <algorithm>
#include <system_error>
#include <thread>


namespace {

// Closes a stream that was left part-way (its descriptor is dropped).
struct StreamCloser {
    void operator()(OpaqueAEStreamRef* stream) const { AEStreamClose(stream, nullptr); }
};

constexpr DescType kFindRequest = 'Find', kExtractRequest = 'Extr';
constexpr OSStatus kNoResultsArrayErr = -4960;

}  // namespace

// Without an event or an 'Opts' record the defaults stand: nothing returned, a window opened,
// given false. For example {'Rrsl': true} yields return and no window, while {'Orsl': false}
// yields neither.
CMFSTaskStatusWindow::ReportOptions CMFSTaskStatusWindow::ReadReportOptions(TAEServerEvent* event) {
    CMFSTaskStatusWindow::ReportOptions options;
    if (!event)
        return options;
    CAETempDesc record;
    const CAERecord& parameters = CAERecord::Over(event->GetEvent());
    if (!parameters.GetParamDesc('Opts', record, typeAERecord, kAEFlagQuiet | kAEFlagCoercionQuiet) ||
        record.IsNull())
        return options;
    const CAERecord& opts = CAERecord::Over(static_cast<const AEDesc&>(*record.Ptr()));
    // Presence is asked apart from the value, because a missing key and a false one mean different
    // things. {'Rrsl': false} alone still counts as given and turns the default window off.
    const bool returnGiven = opts.HasKey('Rrsl') != 0, openGiven = opts.HasKey('Orsl') != 0;
    options.returnResults = opts.GetBoolean('Rrsl', false, kAEFlagQuiet | kAEFlagCoercionQuiet);
    options.openResults = openGiven ? opts.GetBoolean('Orsl', false, kAEFlagQuiet | kAEFlagCoercionQuiet)
                                    : !returnGiven;
    options.given = returnGiven || openGiven;
    return options;
}

namespace {

// Items of another class are skipped, so the vector can be shorter than the array. ReportResults
// takes both its count and its found or not found choice from the vector.
std::vector<ObjectRef<XQResultEntry*>> EntriesOf(CFArrayRef results) {
    std::vector<ObjectRef<XQResultEntry*>> entries;
    for (CFIndex index = 0; index < CFArrayGetCount(results); ++index) {
        auto* object = static_cast<NSObject*>(const_cast<void*>(CFArrayGetValueAtIndex(results, index)));
        if (auto* entry = dynamic_cast<XQResultEntry*>(object))
            entries.emplace_back(entry);
    }
    return entries;
}

}  // namespace

// The arguments must match the placeholders of the item's format in number, type and order, since
// nothing checks them. Counts are therefore passed as long.
CFStringRef CopyFormatted(TaskStatusString item, ...) {
    auto format = Adopt(CopyTaskStatusString(item));
    va_list arguments;
    va_start(arguments, item);
    CFStringRef text = CFStringCreateWithFormatAndArguments(nullptr, nullptr, format.Get(), arguments);
    va_end(arguments);
    return text;
}

// The search string as it is shown (control characters escaped; backslashes
// kept for a grep pattern), +1 or null.
CFStringRef CopyDisplayedSearchString(CFDictionaryRef parameters) {
    CFStringRef search = CFDictionaryGetString(parameters, CFSTR("SearchString"));
    if (!search)
        return nullptr;
    return CFStringCreateByEscaping(nullptr, search, CFDictionaryGetBoolean(parameters, CFSTR("UseGrep"), false));
}

// The find settings of the run, for the results window's summary.
void MakeFindSettings(CFDictionaryRef parameters, CAERecord& settings) {
    settings.InitList(CAEList::kInitRecord);
    // The two strings are put only when the parameters have them, whereas the mode and both flags
    // are written for every run, as literal and false when their keys are missing.
    if (CFStringRef search = CFDictionaryGetString(parameters, CFSTR("SearchString")))
        settings.PutCFString(keyDirectObject, search, 0);
    if (CFStringRef replacement = CFDictionaryGetString(parameters, CFSTR("ReplaceString")))
        settings.PutCFString('Repl', replacement, 0);
    settings.PutEnum('SMod', CFDictionaryGetBoolean(parameters, CFSTR("UseGrep"), false) ? 'Grep' : 'Ltrl', 0);
    settings.PutBoolean('Case', CFDictionaryGetBoolean(parameters, CFSTR("CaseSensitive"), false), 0);
    settings.PutBoolean('Wrds', CFDictionaryGetBoolean(parameters, CFSTR("MatchWords"), false), 0);
}



CMFSTaskStatusWindow::CMFSTaskStatusWindow(CFArrayRef entries, CFDictionaryRef parameters,
                                           MPQueueID terminationQueue, TAEServerEvent* requestEvent)
    : CMPTaskStatusWindow(entries, parameters, terminationQueue, CFSTR("MultiFileSearch"), requestEvent) {}

SmartPtr<CMFSTaskStatusWindow> CMFSTaskStatusWindow::Create(CFArrayRef entries, CFDictionaryRef parameters,
                                                            MPQueueID terminationQueue, TAEServerEvent* requestEvent) {
    // The nothrow form gives null when memory runs out, which is turned into the Exception that
    // callers here expect instead of std::bad_alloc.
    auto* window = new (std::nothrow) CMFSTaskStatusWindow(entries, parameters, terminationQueue, requestEvent);
    if (!window)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return SmartPtr<CMFSTaskStatusWindow>(window);
}

void RunMultiFileSearchUnderStatusWindow(CFArrayRef entries, CFDictionaryRef parameters, MPQueueID terminationQueue,
                                         TAEServerEvent* requestEvent, std::shared_ptr<void> resources) {
    SmartPtr<CMFSTaskStatusWindow> window =
        CMFSTaskStatusWindow::Create(entries, parameters, terminationQueue, requestEvent);
    // Handed over before Open, because Open starts the task that works with what the parameters
    // point into. From here on the resources live as long as the window, even after this function
    // has returned.
    window->KeepUntilDisposed(std::move(resources));
    if (!window->Open(nullptr))
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);
    // Returns at once unless FinishCreate chose a synchronous wait, which it does for a request
    // from this process that wants a reply. Otherwise the run itself holds the window after the
    // local pointer goes.
    window->RunUntilDone();
}

CFStringRef CMFSTaskStatusWindow::CopySuggestedTitle() {
    auto search = Adopt(CopyDisplayedSearchString(GetParameters()));
    // A null result makes FinishCreate use the general task title instead.
    return search ? CopyFormatted(kMFSStatusTitleFormat, search.Get()) : nullptr;
}

void CMFSTaskStatusWindow::SheetFinished(OSType button, UInt32 sheetKind, void* data) {
    if (sheetKind != kNoResultsSheetKind) {
        CMPTaskStatusWindow::SheetFinished(button, sheetKind, data);
        return;
    }
    // Clearing the pending state drops the reference that the sheet held, which may be the last
    // one, so another is needed until Close has returned.
    SmartPtr<CWindow> keepAlive(this);
    // While the sheet is pending ConfirmClose answers kAEAnswerDontSave, so this state has to end
    // before the window is closed.
    SetReportSheetPending(false);
    try {
        Close(kAESaveOptionDontSave, nullptr);
    } catch (Exception& e) {
        e.Display();
    }
}

// The extracted text: a new document of its own (then no results window), or
// the reply's result itself; the buffer is emptied. *documentErr: why no
// document could be made. True when the reply's result is set.
bool CMFSTaskStatusWindow::ReportExtractedText(CFDictionaryRef parameters, TAEServerEvent* event,
                                               ReportOptions& options, OSErr* documentErr) {
    // A plain find or replace, or an extract that matched nothing, leaves here with the options
    // unchanged.
    VBuffer* buffer = AccumulatedTextBuffer(parameters);
    if (!buffer || buffer->GetLength() == 0)
        return false;
    auto text = Adopt(buffer->CreateCFString());
    bool resultSet = false;
    if (options.openResults) {
        // The request's direct parameter, written out as text, names the source in the new
        // document's title; without an event the title gets an empty string.
        auto direct = Adopt(event ? CFStringCreateWithAERecord(nullptr, &event->GetEvent(), keyDirectObject, nullptr)
                                  : nullptr);
        auto title = Adopt(CopyFormatted(kMFSExtractTitleFormat, direct ? direct.Get() : CFSTR("")));
        SmartPtr<CDocument> document = NewTextDocumentWithText(text.Get(), title.Get(), documentErr);
        // Cleared only on success. If the document fails and 'Orsl' asked for a window, the
        // results window still opens, and ReportResults raises the error at its end.
        if (*documentErr == noErr)
            options.openResults = false;
    }
    if (options.returnResults && event && text) {
        CAETempDesc desc;
        if (AECreateDescWithCFString(text.Get(), desc.Ptr()) == noErr) {
            event->SetResultDesc(*desc.Ptr(), false);
            event->SetReplyType(typeUnicodeText, 0);
            resultSet = true;
        }
    }
    // The text has been copied into a CFString by now, so the buffer's contents can go; the buffer
    // object stays with its owner.
    buffer->RemoveAll();
    // With neither option given, an extract opens its document and no results window, even when
    // the document could not be made.
    if (!options.given)
        options.openResults = false;
    return resultSet;
}

// The entries' records as one list, +1 in *list. A long list of entries
// that name files only is made in parts on a few threads at once (a part is
// plain data), the parts' records then moved into one list; entries of
// windows and documents name them by specifiers, which are made on this
// (the main) thread.
namespace {

// The part count is the number of entries divided by this, at most kMostParts: 49,999 entries give
// 1 and stay in a single pass, 60,000 give 2, and 100,000 or more give 4.
constexpr size_t kEntriesPerPart = 25000;
constexpr size_t kMostParts = 4;

OSErr WriteEntriesToList(const std::vector<ObjectRef<XQResultEntry*>>& entries, AEDescList* list, bool* hasErrors) {
    std::unique_ptr<OpaqueAEStreamRef, StreamCloser> stream(AEStreamOpen());
    if (!stream)
        return memFullErr;
    // On this early return the unique_ptr closes the stream and drops what was written.
    if (OSErr err = WriteResultEntriesToAEStream(entries, stream.get(), hasErrors))
        return err;
    // AEStreamClose disposes of the stream, so the pointer must give it up first, or StreamCloser
    // would close it a second time.
    return OSErr(AEStreamClose(stream.release(), list));
}

// An entry without a locator counts as naming a file. A single window or document entry is enough
// to keep the whole list on the calling thread.
bool AllEntriesNameFiles(const std::vector<ObjectRef<XQResultEntry*>>& entries) {
    return std::none_of(entries.begin(), entries.end(), [](const ObjectRef<XQResultEntry*>& entry) {
        CFURLRef locator = entry->locatorAsCFURL();
        return locator && URLIsWindowOrDocumentURL(locator);
    });
}

// One thread's share of the work with its own input, output, flag and error. No two threads touch
// the same part, so no lock is needed; the caller reads the results only after joining.
struct ListPart {
    std::vector<ObjectRef<XQResultEntry*>> entries;
    CAETempDesc list;
    bool hasErrors = false;
    OSErr err = noErr;
};

// Fills list with the records in the order of the entries, whichever way it is made, and raises on
// the first error.
void MakeResultList(const std::vector<ObjectRef<XQResultEntry*>>& entries, CAETempDesc& list, bool* hasErrors) {
    const size_t parts = std::min(kMostParts, entries.size() / kEntriesPerPart);
    if (parts < 2 || !AllEntriesNameFiles(entries)) {
        if (OSErr err = WriteEntriesToList(entries, list.Ptr(), hasErrors))
            RaiseOSErr(CODE_LOCATION, err);
        return;
    }
    // Sized once and never grown, because the threads hold pointers to its elements.
    std::vector<ListPart> made(parts);
    // Rounded up so that no entry is left over. 100,001 entries in 4 parts give a step of 25,001;
    // the last part starts at 75,003 and its end, 100,004, is cut back to 100,001, leaving it
    // 24,998 entries.
    const size_t step = (entries.size() + parts - 1) / parts;
    for (size_t part = 0; part < parts; ++part) {
        const auto first = entries.begin() + std::ptrdiff_t(std::min(entries.size(), part * step));
        const auto last = entries.begin() + std::ptrdiff_t(std::min(entries.size(), (part + 1) * step));
        made[part].entries.assign(first, last);
    }
    // Each call has its own autorelease pool, since a new thread starts without one. Errors are
    // stored in the part rather than raised, as an exception leaving a std::thread ends the
    // program.
    auto write = [](ListPart* part) {
        NSAutoreleasePool pool;
        part->err = WriteEntriesToList(part->entries, part->list.Ptr(), &part->hasErrors);
    };
    std::vector<std::thread> threads;
    // Starts at 1: part 0 is written by the calling thread while the others run.
    for (size_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(write, &made[part]);
        } catch (const std::system_error&) {
            write(&made[part]);  // no thread to be had: made here
        }
    }
    write(&made[0]);
    // All threads are joined before any error is looked at. Raising earlier would destroy joinable
    // threads, which ends the program, and would free the parts still being written.
    for (std::thread& thread : threads)
        thread.join();
    for (ListPart& part : made) {
        if (part.err)
            RaiseOSErr(CODE_LOCATION, part.err);
        *hasErrors = *hasErrors || part.hasErrors;
    }
    // The first part's list becomes the result and the others are appended in part order, which
    // keeps the entries in their original sequence.
    list.Adopt(made[0].list);
    for (size_t part = 1; part < parts; ++part)
        if (OSErr err = AEAppendItemsTakingOver(list.Ptr(), made[part].list.Ptr()))
            RaiseOSErr(CODE_LOCATION, err);
}

}  // namespace

// The reply {'Fnd?': true, 'MLst': the entries' records}; the list is moved
// into it, not copied (a list of every match is large).
void CMFSTaskStatusWindow::WriteReplyWithResults(const std::vector<ObjectRef<XQResultEntry*>>& entries,
                                                 CAERecord& reply, bool* hasErrors) {
    CAETempDesc list;
    // Made before the reply is touched, so a failure here raises with the reply as it was.
    MakeResultList(entries, list, hasErrors);
    reply.InitList(CAEList::kInitRecord);
    reply.PutBoolean('Fnd?', true, 0);
    if (OSErr err = AEPutParamDescTakingOver(reply.Ptr(), 'MLst', list.Ptr()))
        RaiseOSErr(CODE_LOCATION, err);
}

// 'MLst' when asked for, the results window ('MWnd') when one is to open,
// and the notification's text (+1).
CFStringRef CMFSTaskStatusWindow::ReportEntries(const std::vector<ObjectRef<XQResultEntry*>>& entries,
                                                CFDictionaryRef parameters, TAEServerEvent* event,
                                                ReportOptions& options, CAERecord& reply) {
    if (options.returnResults) {
        bool hasErrors = false;
        // Has to come before OpenResultsWindow: it initialises the reply record, to which 'MWnd'
        // is added later, and its error flag can still ask for the window.
        WriteReplyWithResults(entries, reply, &hasErrors);
        // Entries that report errors are shown to the user even when the request asked for no
        // window.
        if (hasErrors)
            options.openResults = true;
    } else {
        reply.PutBoolean('Fnd?', true, 0);
    }
    auto search = Adopt(CopyDisplayedSearchString(parameters));
    CFStringRef shown = search ? search.Get() : CFSTR("");
    if (options.openResults)
        OpenResultsWindow(entries, parameters, event, shown, reply);
    CFStringRef replacement = CFDictionaryGetString(parameters, CFSTR("ReplaceString"));
    const bool one = entries.size() == 1;
    const long many = long(entries.size());
    // The presence of a replacement string, not the request's event ID, picks the wording. The
    // count comes last in the replace format and first in the find format.
    if (replacement)
        return one ? CopyFormatted(kMFSReplacedOneFormat, shown, replacement)
                   : CopyFormatted(kMFSReplacedManyFormat, shown, replacement, many);
    return one ? CopyFormatted(kMFSFoundOneFormat, shown) : CopyFormatted(kMFSFoundManyFormat, many, shown);
}

// A search results window over the entries and the run's find settings; a
// find or extract lists only the files when it excluded the matches ('Excl'),
// a replace always.
void CMFSTaskStatusWindow::OpenResultsWindow(const std::vector<ObjectRef<XQResultEntry*>>& entries,
                                             CFDictionaryRef parameters, TAEServerEvent* event,
                                             CFStringRef searchShown, CAERecord& reply) {
    CAETempRecord settings;
    MakeFindSettings(parameters, settings);
    const DescType request = event ? event->GetEventID() : kFindRequest;
    // Stays true for requests other than find and extract. A run without an event is treated as a
    // find and lists its matches.
    bool filesOnly = true;
    if (request == kFindRequest || request == kExtractRequest)
        filesOnly = event && CAERecord::Over(event->GetEvent()).GetBoolean('Excl', false, kAEFlagQuiet |
                                                                                              kAEFlagCoercionQuiet);
    auto title = Adopt(CopyFormatted(kMFSResultsTitleFormat, searchShown));
    SmartPtr<CResultsWindow> window =
        CSearchResultsWindow::FindOrCreate(entries, title.Get(), nullptr, kResultsSummaryLine, settings, filesOnly);
    if (!window)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    window->Open(nullptr);
    window->Show();
    SelectWindow(window->GetWindowRef());
    CAEObjectSpecifier specifier;
    // A window that cannot be specified stays open, and the reply simply lacks 'MWnd'.
    if (window->MakeSpecifier(specifier, 0, nullptr, nullptr))
        reply.PutParamDesc('MWnd', *specifier.Ptr(), 0);
}

// Nothing found: unless the run was stopped, the text that says so (+1,
// null without a search string), and with a results window wanted the
// alert sound and the no-results sheet, which closes the window when dismissed.
CFStringRef CMFSTaskStatusWindow::ReportNothingFound(CFDictionaryRef parameters, const ReportOptions& options,
                                                     CAERecord& reply) {
    // Put before the early return, so a stopped run also answers that nothing was found.
    reply.PutBoolean('Fnd?', false, 0);
    auto search = Adopt(CopyDisplayedSearchString(parameters));
    if (IsCancelled() || !search)
        return nullptr;
    const bool grep = CFDictionaryGetBoolean(parameters, CFSTR("UseGrep"), false);
    CFStringRef text = CopyFormatted(grep ? kMFSNoResultsGrepFormat : kMFSNoResultsLiteralFormat, search.Get());
    if (options.openResults) {
        PlayAlertSound();
        auto message = Adopt(CopyTaskStatusString(kMFSNoResultsMessage));
        // Set before the sheet is begun. ConfirmClose, which led here through ReportOnce, checks
        // it next and leaves the window open for the sheet. If the sheet cannot be shown it is
        // undone, since no dismissal would ever come to close the window.
        SetReportSheetPending(true);
        if (BeginAlertSheet(kAlertNoteAlert, message.Get(), kAlertDefaultTitle, nullptr, nullptr, this, this,
                            kNoResultsSheetKind, nullptr, text) != noErr)
            SetReportSheetPending(false);
    }
    return text;
}

// Reached through ReportOnce, which lets it run once per window and displays whatever it raises.
void CMFSTaskStatusWindow::ReportResults(CFDictionaryRef parameters, TAEServerEvent* event, long* count) {
    CFArrayRef results = CFDictionaryGetArray(parameters, kPipelineResultsKey);
    if (!results)
        RaiseOSErr(CODE_LOCATION, kNoResultsArrayErr);
    const std::vector<ObjectRef<XQResultEntry*>> entries = EntriesOf(results);
    if (count)
        *count = long(entries.size());
    ReportOptions options = ReadReportOptions(event);
    OSErr documentErr = noErr;
    // Must precede the reports below, because it may change options.openResults, which both of
    // them read.
    const bool resultSet = ReportExtractedText(parameters, event, options, &documentErr);
    CAETempRecord reply;
    auto notification = Adopt(entries.empty() ? ReportNothingFound(parameters, options, reply)
                                              : ReportEntries(entries, parameters, event, options, reply));
    // When the extracted text is already the result, the record is dropped, although building it
    // may have opened a results window.
    if (!resultSet && event) {
        event->SetResultDesc(*reply.Ptr(), true);  // taken over: the list of every match is not copied
        event->SetReplyType(typeAERecord, 0);
    }
    const DescType request = event ? event->GetEventID() : kFindRequest;
    // Null after a stopped run that found nothing, or when nothing was found and there is no
    // search string; no notification is posted then.
    if (notification)
        PostFindNotification(request == kFindRequest ? CFSTR("Multi-File Search Completed")
                                                    : CFSTR("Multi-File Replace Completed"),
                            notification.Get());
    // Raised last, so that a failed document costs neither the reply nor the notification.
    if (documentErr != noErr)
        RaiseOSErr(CODE_LOCATION, documentErr);
}
