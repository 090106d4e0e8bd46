#pragma once
// CMFSTaskStatusWindow: the status window of a multi-file find, replace or
// extract (the 'Find', 'Repl' and 'Extr' requests). Its report turns the
// run's results into the request's reply, a search results window, a new
// document with the extracted text, a no-results alert sheet and a desktop
// notification.
//
// What the report reads: the run's parameters "ResultsVArray" (required: an
// array of XQResultEntry), "AccumulatedText" (an NSValue holding the VBuffer*
// an extract filled; the report takes the text and empties the buffer, which
// stays its owner's: keep it alive with KeepUntilDisposed), "SearchString",
// "ReplaceString", "UseGrep", "CaseSensitive", "MatchWords"; and of the
// request its event ID, its direct parameter, 'Excl' and the 'Opts' record's
// 'Rrsl' (return the results) and 'Orsl' (open a results window). Without
// either option a results window opens; 'Rrsl' alone opens none unless an
// entry is an error.
//
// The reply's result is a record: 'Fnd?' (whether anything was found),
// 'MLst' (with 'Rrsl': the entries as result records) and 'MWnd' (the
// results window opened); for an extract with 'Rrsl' it is the extracted
// text itself.
//
// Life: as CMPTaskStatusWindow; the no-results sheet keeps the window until
// it is dismissed, which closes it. Main thread.

#include "pipeline/CMPTaskStatusWindow.h"
#include "pipeline/TaskStatusStrings.h"

class CAERecord;
class XQResultEntry;

class CMFSTaskStatusWindow : public CMPTaskStatusWindow {
public:
    // A new window with the position key "MultiFileSearch" (counted); the
    // caller opens it, then calls RunUntilDone.
    static SmartPtr<CMFSTaskStatusWindow> Create(CFArrayRef entries, CFDictionaryRef parameters,
                                                 MPQueueID terminationQueue, TAEServerEvent* requestEvent);

    // The search string, escaped for display, in the status title; null without one.
    CFStringRef CopySuggestedTitle() override;
    // The no-results sheet ('NRst') closes the window when dismissed.
    void SheetFinished(OSType button, UInt32 sheetKind, void* data) override;
    // Raises -4960 without a results array; a document for the extracted
    // text that cannot be made raises its status after the reply is filled.
    void ReportResults(CFDictionaryRef parameters, TAEServerEvent* requestEvent, long* count) override;

    // What the request asks for its results: return them ('Rrsl'), open a
    // results window ('Orsl'; by default unless only 'Rrsl' is given), and
    // whether it gave either.
    struct ReportOptions {
        bool returnResults = false;
        bool openResults = true;
        bool given = false;
    };
    // The request's 'Opts' {'Rrsl', 'Orsl'}: results returned, opened in a
    // window (unless only returning was asked for), and whether either was given.
    static ReportOptions ReadReportOptions(TAEServerEvent* event);

protected:
    CMFSTaskStatusWindow(CFArrayRef entries, CFDictionaryRef parameters, MPQueueID terminationQueue,
                         TAEServerEvent* requestEvent);

private:
    bool ReportExtractedText(CFDictionaryRef parameters, TAEServerEvent* event, ReportOptions& options,
                             OSErr* documentErr);
    static void WriteReplyWithResults(const std::vector<ObjectRef<XQResultEntry*>>& entries, CAERecord& reply,
                                      bool* hasErrors);
    CFStringRef ReportEntries(const std::vector<ObjectRef<XQResultEntry*>>& entries, CFDictionaryRef parameters,
                              TAEServerEvent* event, ReportOptions& options, CAERecord& reply);
    void OpenResultsWindow(const std::vector<ObjectRef<XQResultEntry*>>& entries, CFDictionaryRef parameters,
                           TAEServerEvent* event, CFStringRef searchShown, CAERecord& reply);
    CFStringRef ReportNothingFound(CFDictionaryRef parameters, const ReportOptions& options, CAERecord& reply);
};

// The whole of a multi-file request's run: a new status window over the
// chain, keeping `resources` (what the parameters point into) until it goes,
// opened, and waited for when the request asks to be (RunUntilDone). The
// window then answers the request. Raises when the window cannot be made or
// opened. Main thread.
void RunMultiFileSearchUnderStatusWindow(CFArrayRef entries, CFDictionaryRef parameters, MPQueueID terminationQueue,
                                         TAEServerEvent* requestEvent, std::shared_ptr<void> resources);

// What the multi-file windows share: a status text formatted with the
// arguments (+1); the search string as it is shown (control characters
// escaped, backslashes kept for a grep pattern; +1, null without one); and
// the run's find settings record, which a results window's summary reads.
CFStringRef CopyFormatted(TaskStatusString item, ...);
CFStringRef CopyDisplayedSearchString(CFDictionaryRef parameters);
void MakeFindSettings(CFDictionaryRef parameters, CAERecord& settings);

// The no-results sheet's identifier.
constexpr UInt32 kNoResultsSheetKind = 'NRst';

