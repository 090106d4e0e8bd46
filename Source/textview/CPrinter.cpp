/*
 * Runs printing for a subclass that draws the pages: it keeps the page format and settings, asks
 * the setup and print questions, and wraps PrintPages in a document. Print goes through
 * RunPrintDialog and PrintDialogDone, or directly, to RunPrintJob and RunJob. Session uses are
 * counted, so these nested steps share one session, and the last EndSession releases it. Helpers
 * raise exceptions, which the status-returning entry points turn into codes through StatusOf. At
 * the end, a list printer and an adapter connect list views and windows to this machinery.
 */
#include "textview/CPrinter.h"

#include "CoreFoundation/ModalAnswers.h"
#include "controls/CBigList.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEUtilities.h"
#include "windows/CBigListView.h"
#include "windows/CView.h"
#include "windows/WindowPrinting.h"

#include <map>

namespace {

constexpr AEKeyword kPrintSettingsKey = 'prdt';
constexpr OSStatus kCancelledFromInside = 128;
constexpr AESendMode kDontExecute = 0x2000;

// The printable each open session belongs to (the session's data under
// "com.orvane.zendrel.PrinterInstance").
std::map<PMPrintSession, CPrinter*>& SessionPrinters() {
    // Holds plain pointers, so an entry must go when its session is released; otherwise a later
    // session at the same address would find the old printer.
    static std::map<PMPrintSession, CPrinter*> printers;
    return printers;
}

OSStatus StatusOf(const Exception& exception) {
    const OSStatus status = exception.GetOSStatus();
    return status == kCancelledFromInside ? OSStatus(userCanceledErr) : status;
}

void RaiseIf(OSStatus status) {
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, status);
}

// Asks the print or page-setup question: true when it is accepted.
bool AskPrintQuestion(const char* title, CFStringRef jobTitle, bool asSheet) {
    ModalQuestion question;
    question.kind = asSheet ? ModalQuestion::Kind::sheet : ModalQuestion::Kind::panel;
    question.title = title;
    if (jobTitle)
        question.informativeText = CFStringGetUTF8(jobTitle);
    question.buttons = {title, "Cancel"};
    question.defaultButton = 0;
    question.cancelButton = 1;
    // The result is compared with a button's index: 0 is the accept button, 1 is Cancel.
    return AskModalQuestion(question) == 0;
}

}  // namespace

CPrinter::CPrinter() = default;

CPrinter::~CPrinter() {
    if (fSession) {
        SessionPrinters().erase(fSession);
        PMRelease(fSession);
    }
    if (fPageFormat)
        PMRelease(fPageFormat);
    if (fPrintSettings)
        PMRelease(fPrintSettings);
}

// --- Session, page format and settings --------------------------------------------------

void CPrinter::BeginSession() {
    // A failed creation raises before the count goes up, so the caller then owes no EndSession.
    if (!fSession)
        RaiseIf(PMCreateSession(&fSession));
    ++fSessionUseCount;
}

void CPrinter::EndSession() {
    if (fSessionUseCount > 0)
        --fSessionUseCount;
    if (fSessionUseCount == 0 && fSession) {
        SessionPrinters().erase(fSession);
        PMRelease(fSession);
        fSession = nullptr;
    }
}

void CPrinter::EnsurePageFormatAndSettings() {
    if (fPageFormat && fPrintSettings)
        return;
    BeginSession();
    // New objects stay in locals until both steps have succeeded, so a failure leaves the fields
    // as they were.
    PMPageFormat format = nullptr;
    PMPrintSettings settings = nullptr;
    OSStatus status = noErr;
    if (!fPageFormat)
        status = PMCreatePageFormat(&format);
    if (status == noErr && !fPrintSettings) {
        status = PMCreatePrintSettings(&settings);
        // Pages 1 to kPMPrintAllPages, set only on new settings so that a range chosen earlier
        // survives.
        if (status == noErr)
            status = PMSetPageRange(settings, 1, kPMPrintAllPages);
    }
    if (status != noErr) {
        if (format)
            PMRelease(format);
        if (settings)
            PMRelease(settings);
        EndSession();
        RaiseOSErr(CODE_LOCATION, status);
    }
    if (format)
        fPageFormat = format;
    if (settings)
        fPrintSettings = settings;
    EndSession();
}

void CPrinter::StoreInSession(PMPrintSession session) {
    if (!session)
        RaiseOSErr(CODE_LOCATION, paramErr);
    SessionPrinters()[session] = this;
}

CPrinter* CPrinter::FromSession(PMPrintSession session) {
    auto found = SessionPrinters().find(session);
    return found == SessionPrinters().end() ? nullptr : found->second;
}

OSStatus CPrinter::SetCopies(UInt32 copies) {
    try {
        EnsurePageFormatAndSettings();
        return PMSetCopies(fPrintSettings, copies, false);
    } catch (const Exception& exception) {
        return StatusOf(exception);
    }
}

OSStatus CPrinter::SetPageRange(UInt32 firstPage, UInt32 lastPage) {
    try {
        EnsurePageFormatAndSettings();
        return PMSetPageRange(fPrintSettings, firstPage, lastPage);
    } catch (const Exception& exception) {
        return StatusOf(exception);
    }
}

// The caller owns the returned reference (+1); the result is null while fLastOutput is empty.
CFURLRef CPrinter::CopyLastOutputURL() const {
    return fLastOutput ? static_cast<CFURLRef>(CFRetain(fLastOutput)) : nullptr;
}

// --- What the subclass supplies -------------------------------------------------------

OSStatus CPrinter::PrintPages(PMPrintSession, PMPageFormat, PMPrintSettings, const AERecord&) {
    return errAENoSuchObject;
}

// An override must end the session use too when endSession is true: RunPageSetup leaves that to
// this method.
void CPrinter::PageSetupDone(bool, bool endSession) {
    if (endSession)
        EndSession();
}

// The job runs while the question's session use is still held, so RunJob works in that same
// session. Its status goes into fLastJobStatus, which RunPrintDialog returns; a failed job is not
// recorded.
void CPrinter::PrintDialogDone(bool accepted, bool endSession) {
    if (accepted) {
        fLastJobStatus = RunPrintJob(nullptr, fPrintOptions.Ptr());
        if (fLastJobStatus == noErr)
            RecordPrint();
    }
    if (endSession)
        EndSession();
}

// Callers adopt the result, so an override must return a new reference or null. A null title
// leaves the job's name alone.
CFStringRef CPrinter::CopyPrintTitle(const AERecord&, bool) {
    WindowRef window = GetSheetWindow();
    CFStringRef title = nullptr;
    if (!window || CopyWindowTitleAsCFString(window, &title) != noErr)
        return nullptr;
    return title;
}

OSStatus CPrinter::GetPrintOptions(bool, AERecord*) { return noErr; }

// --- The questions ---------------------------------------------------------------------

// Opens the session with the page format and settings made and the
// printable stored in it; a failure leaves the session as it was.
void CPrinter::BeginPrintingSession() {
    // EnsurePageFormatAndSettings nests its own use inside this one (count 1, 2, 1), so the
    // session isn't dropped and made again.
    BeginSession();
    try {
        EnsurePageFormatAndSettings();
        StoreInSession(fSession);
    } catch (const Exception&) {
        EndSession();
        throw;
    }
}

OSStatus CPrinter::RunPageSetup() {
    try {
        const bool asSheet = GetSheetWindow() != nullptr;
        BeginPrintingSession();
        auto title = Adopt(CopyPrintTitle(fPrintOptions, true));
        const bool accepted = AskPrintQuestion("Page Setup", title, asSheet);
        PageSetupDone(accepted, true);
        return accepted ? OSStatus(noErr) : OSStatus(userCanceledErr);
    } catch (const Exception& exception) {
        return StatusOf(exception);
    }
}

// With an accepted dialog the session count goes from 1 here to 2 in RunPrintDialog and 3 in
// RunJob, then back to 0, so the whole print shares one session. RecordPrint is called on the
// dialog path, not on the direct one.
OSStatus CPrinter::Print(bool showDialog, const AEDesc& target, const AERecord& parameters) {
    bool begun = false;
    try {
        CAETempRecord options(parameters);
        if (options.IsNull())
            options.MakeRecord(0);
        // Tested before GetPrintOptions adds the subclass's values; afterwards the count would no
        // longer tell whether the caller gave any.
        fRecordAllOptions = options.CountItems() == 0;
        RaiseIf(GetPrintOptions(false, options.Ptr()));
        BeginPrintingSession();
        begun = true;
        CAEDesc::AssignCopy(target, fPrintTarget);
        if (showDialog) {
            RaiseIf(RunPrintDialog(options));
        } else {
            CAEDesc::AssignCopy(options, fPrintOptions);
            RaiseIf(RunPrintJob(nullptr, fPrintOptions.Ptr()));
        }
        // Cleared first, so that nothing raised from here on could make the catch end the same use
        // twice.
        begun = false;
        EndSession();
        return noErr;
    } catch (const Exception& exception) {
        if (begun) {
            PMSessionSetError(fSession, exception.GetOSStatus());
            EndSession();
        }
        return StatusOf(exception);
    }
}

// The questions are answered before they return (by the person, or by the
// modal-answers service without a display), sheet or not: a cancelled one
// answers userCanceledErr.
OSStatus CPrinter::RunPrintDialog(const AERecord& options) {
    try {
        const bool asSheet = GetSheetWindow() != nullptr;
        BeginPrintingSession();
        auto title = Adopt(CopyPrintTitle(options, true));
        if (title)
            PMPrintSettingsSetJobName(fPrintSettings, title);
        CAEDesc::AssignCopy(options, fPrintOptions);
        const bool accepted = AskPrintQuestion("Print", title, asSheet);
        PrintDialogDone(accepted, true);
        // On a cancel fLastJobStatus may still hold an earlier job's result, so it is returned
        // only when accepted.
        return accepted ? fLastJobStatus : OSStatus(userCanceledErr);
    } catch (const Exception& exception) {
        return StatusOf(exception);
    }
}

// --- The job -----------------------------------------------------------------------------

OSStatus CPrinter::RunPrintJob(const AERecord* request, const AEDesc* options) {
    // The options have three sources: a request is taken apart by TakeRequest, given options are
    // copied as they are because Print has already asked the subclass, and with neither the
    // subclass alone supplies them.
    try {
        CAETempRecord jobOptions;
        if (request) {
            TakeRequest(*request, &jobOptions);
        } else if (options) {
            CAEDesc::AssignCopy(*options, jobOptions);
            if (jobOptions.IsNull())
                jobOptions.MakeRecord(0);
        } else {
            RaiseIf(GetPrintOptions(false, jobOptions.Ptr()));
        }
        return RunJob(jobOptions);
    } catch (const Exception& exception) {
        return StatusOf(exception);
    }
}

// Without a dialog the event itself is the request; with one its settings and options are taken
// out first and go through Print, which also keeps the direct object for RecordPrint.
OSStatus CPrinter::PrintForEvent(const AppleEvent& event, bool showDialog) {
    if (!showDialog)
        return RunPrintJob(&event, nullptr);
    try {
        CAETempRecord options;
        TakeRequest(event, &options);
        CAEDesc target;
        CAERecord::Over(event).GetParamDesc(keyDirectObject, target, typeWildCard, kAEFlagQuiet);
        return Print(true, target, options);
    } catch (const Exception& exception) {
        return StatusOf(exception);
    }
}

// The print settings a request's 'prdt' gives (a 'pset' reference, or a
// record with the settings' keys) replace the printable's; a 'prdt' record
// is the job's options, with the subclass's own where it has none.
void CPrinter::TakeRequest(const AERecord& request, CAERecord* options) {
    CAEDesc given;
    if (CAERecord::Over(request).HasKey(kPrintSettingsKey))
        CAERecord::Over(request).GetParamDesc(kPrintSettingsKey, given, typeWildCard, 0);
    if (!given.IsNull()) {
        PMPrintSettings settings = nullptr;
        const OSStatus status = PMPrintSettingsCreateFromDescriptor(given.Ptr(), &settings);
        // errAECoercionFail is let through, since the value may hold only job options; the present
        // settings are kept when none were made from it.
        if (status != noErr && status != errAECoercionFail)
            RaiseOSErr(CODE_LOCATION, status);
        if (settings) {
            if (fPrintSettings)
                PMRelease(fPrintSettings);
            fPrintSettings = settings;
        }
    }
    // A reference carries no options, so the job then starts from an empty record. GetPrintOptions
    // comes last because the copy would replace what it adds.
    if (!given.IsNull() && AECheckIsRecord(given.Ptr()))
        CAEDesc::AssignCopy(given, *options);
    else
        options->MakeRecord(0);
    RaiseIf(GetPrintOptions(false, options->Ptr()));
}

OSStatus CPrinter::RunJob(const CAERecord& options) {
    // Outside the try: if this raises, no use was counted, and the catch's EndSession would take
    // away someone else's.
    BeginSession();
    PMPrintSession session = fSession;
    bool documentBegun = false;
    try {
        EnsurePageFormatAndSettings();
        if (auto title = Adopt(CopyPrintTitle(options, true)))
            RaiseIf(PMPrintSettingsSetJobName(fPrintSettings, title));
        RaiseIf(PMSessionBeginCGDocumentNoDialog(session, fPrintSettings, fPageFormat));
        documentBegun = true;
        RaiseIf(PrintPages(session, fPageFormat, fPrintSettings, options));
        // Cleared before the document is ended, so that a failed end, raised below, doesn't make
        // the catch end it again.
        documentBegun = false;
        const OSStatus ended = PMSessionEndDocumentNoDialog(session);
        CFURLRef output = nullptr;
        // Fetched before ended is raised and before EndSession may release the session, so a
        // failed end still updates fLastOutput.
        PMSessionCopyOutputURL(session, &output);
        fLastOutput = Adopt(output);
        RaiseIf(ended);
        EndSession();
        return noErr;
    } catch (const Exception& exception) {
        PMSessionSetError(session, exception.GetOSStatus());
        if (documentBegun) {
            PMSessionEndDocumentNoDialog(session);
            CFURLRef output = nullptr;
            PMSessionCopyOutputURL(session, &output);
            fLastOutput = Adopt(output);
        }
        EndSession();
        return StatusOf(exception);
    }
}

// A finished interactive print, for a script recorder: what was printed and
// with which options; only recorded, never run again.
void CPrinter::RecordPrint() {
    try {
        CAETempRecord recorded;
        CAEDesc::AssignCopy(fPrintOptions, recorded);
        if (recorded.IsNull())
            recorded.MakeRecord(0);
        if (fRecordAllOptions)
            RaiseIf(GetPrintOptions(true, recorded.Ptr()));
        if (fPrintSettings)
            RaiseIf(PMPrintSettingsPutInRecord(fPrintSettings, recorded.Ptr()));
        const AEDesc none = {typeNull, nullptr};
        const AEDesc& target = fPrintTarget.IsNull() ? none : static_cast<const AEDesc&>(fPrintTarget);
        // A failure is only logged, since the print itself has succeeded and its status must stay
        // as it is.
        if (OSErr err = AESendToSelf(kCoreEventClass, kAEPrintDocuments, kDontExecute, nullptr,
                                     "'----':@, prdt:@, pdlg:'fals'()", &target, recorded.Ptr()))
            LogErrorAtLocation(CODE_LOCATION, err);
    } catch (const Exception& exception) {
        exception.LogAlways();
    }
}

// --- List printing -------------------------------------------------------------------------

OSStatus CListPrinter::PrintPages(PMPrintSession session, PMPageFormat format, PMPrintSettings,
                                  const AERecord&) {
    if (!fList)
        return errAENoSuchObject;
    const int rows = fList->CountRows();
    if (rows == 0)
        return noErr;
    PMRect page{};
    if (OSStatus status = PMGetAdjustedPageRect(format, &page))
        return status;
    // The two lower limits of 1 keep the division defined and the loop advancing. A 700-unit page
    // with 16-unit rows holds 43; 100 rows then start pages at 0, 43 and 86, the last with 14.
    const float rowHeight = std::max(1.0f, fList->ComputeRowHeight());
    const int rowsPerPage = std::max(1, int((page.bottom - page.top) / rowHeight));
    for (int first = 0; first < rows; first += rowsPerPage) {
        if (OSStatus status = PMSessionBeginPageNoDialog(session, format, nullptr))
            return status;
        CGContextRef context = nullptr;
        if (PMSessionGetCGGraphicsContext(session, &context) == noErr) {
            const int width = int(page.right - page.left);
            for (int row = first; row < std::min(rows, first + rowsPerPage); ++row) {
                // Computed from the row's place on the page, not by adding truncated heights, so
                // fractions don't pile up: from 0, rows of 16.5 start at 0, 16, 33 and 49.
                const int top = int(page.top + (row - first) * rowHeight);
                fList->DrawRowItem(row, Rect(top, int(page.left), int(top + rowHeight), int(page.left) + width),
                                   context);
            }
        }
        if (OSStatus status = PMSessionEndPageNoDialog(session))
            return status;
    }
    return noErr;
}

WindowRef CListPrinter::GetSheetWindow() { return fList ? fList->GetWindow() : nullptr; }

// --- The windows' printing ----------------------------------------------------------------

namespace {

// Stands between the window code and the printers. Calls taking a printer use it unchecked, so a
// null from GetPrinter must be stopped by the caller.
class CPrinterWindowPrinting : public WindowPrinting {
public:
    bool IsPrintingAvailable() override { return CPrinter::IsPrintingAvailable(); }
    // A list view prints its list through a list printer of its own.
    CPrinter* GetPrinter(CView* view) override {
        auto* listView = dynamic_cast<CBigListView*>(view);
        if (!listView)
            return dynamic_cast<CPrinter*>(view);
        // Made once and kept with the view, so page format and settings last from one print to the
        // next; the list is set again on each call.
        if (!listView->GetListPrinter())
            listView->SetListPrinter(std::make_shared<CListPrinter>());
        auto* printer = dynamic_cast<CListPrinter*>(listView->GetListPrinter());
        if (printer)
            printer->SetPrintedList(listView->GetList());
        return printer;
    }
    OSStatus PageSetup(CPrinter* printer) override { return printer->RunPageSetup(); }
    OSStatus Print(CPrinter* printer, SInt32 copies, const AEDesc* specifier, const AERecord* options) override {
        // Must precede the conversion to UInt32, which would turn -1 into 4294967295 copies.
        if (copies < 1)
            return paramErr;
        if (!CPrinter::IsPrintingAvailable())
            return kPMNoDefaultPrinter;
        if (OSStatus status = printer->SetCopies(UInt32(copies)))
            return status;
        const AEDesc none = {typeNull, nullptr};
        CAETempRecord parameters;
        return printer->Print(false, specifier ? *specifier : none, options ? *options : parameters);
    }
    OSStatus PrintForEvent(CPrinter* printer, const AppleEvent& event, bool showDialog) override {
        if (!CPrinter::IsPrintingAvailable())
            return kPMNoDefaultPrinter;
        return printer->PrintForEvent(event, showDialog);
    }
    OSStatus PrintWithDialog(CPrinter* printer, bool showDialog) override {
        if (!CPrinter::IsPrintingAvailable())
            return kPMNoDefaultPrinter;
        const AEDesc none = {typeNull, nullptr};
        CAETempRecord parameters;
        // The settings outlive a print, so a count left by an earlier Print, 3 for instance, is
        // set back to 1.
        if (OSStatus status = printer->SetCopies(1))
            return status;
        return printer->Print(showDialog, none, parameters);
    }
};

}  // namespace

void InstallWindowPrinting() {
    // Static, so the pointer handed over stays valid after this function returns.
    static CPrinterWindowPrinting printing;
    SetWindowPrinting(&printing);
}
