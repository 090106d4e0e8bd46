#pragma once
// CPrinter: the printable part of a view. It owns the print session while
// one is in use (counted, so that nested users open it once), the page
// format and the print settings of its view (made on first need and kept for
// the view's life), and the options of the last print request. It shows the
// Page Setup and Print questions (as sheets on the sheet window when there
// is one; the modal-answers service answers them without a display), runs
// the print job, and records a finished interactive print as an
// 'aevt'/'pdoc' event for a script recorder (never executed, never failing
// the print).
//
// What is printed is the subclass's: PrintPages draws the pages into the
// open document of the session, CopyPrintTitle names the job,
// GetPrintOptions adds the subclass's options ('OSel' true asks for the
// selection only). The public operations answer OS statuses; 128 from
// inside is answered as userCanceledErr. Main thread only.
//
// CListPrinter prints a big list page by page.
//
// Windows print their focus view through the printing this part installs
// (InstallWindowPrinting; windows/WindowPrinting.h).

#include "AppleEvents/AEDataModel.h"
#include "HIToolbox/MacWindows.h"
#include "PrintCore/PMPrinting.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAERecord.h"

class CBigList;

class CPrinter {
public:
    CPrinter();
    virtual ~CPrinter();
    CPrinter(const CPrinter&) = delete;
    CPrinter& operator=(const CPrinter&) = delete;

    // Whether anything can be printed at all.
    static bool IsPrintingAvailable() { return PMPrinterIsAvailable(); }

    // The Page Setup question; userCanceledErr when it is cancelled.
    OSStatus RunPageSetup();
    // A print request of the windows' print commands: the options are the
    // parameters with the subclass's own added where they have none; with
    // showDialog the Print question comes first (userCanceledErr when it is
    // cancelled), then the job runs.
    OSStatus Print(bool showDialog, const AEDesc& target, const AERecord& parameters);
    OSStatus RunPrintDialog(const AERecord& options);
    // One job: with a print event (its 'prdt' gives the print settings, as
    // a 'pset' reference or a record with the settings' keys, and the
    // options: a 'prdt' record with the subclass's own where it has none),
    // else with the options given, else with the subclass's own.
    OSStatus RunPrintJob(const AERecord* request, const AEDesc* options);
    // A print event: its job, after the Print question with showDialog
    // (userCanceledErr when it is cancelled).
    OSStatus PrintForEvent(const AppleEvent& event, bool showDialog);

    // The number of copies the next jobs print (paramErr for 0).
    OSStatus SetCopies(UInt32 copies);
    // The pages the next jobs print (1-based; kPMPrintAllPages: to the end).
    OSStatus SetPageRange(UInt32 firstPage, UInt32 lastPage);
    // The file the last job wrote (+1), or null.
    CFURLRef CopyLastOutputURL() const;
    // The options of the last print request or dialog.
    const CAERecord& GetLastPrintOptions() const { return fPrintOptions; }
    bool IsSessionOpen() const { return fSession != nullptr; }

    // What the subclass supplies. PrintPages: errAENoSuchObject in the base
    // (nothing to print).
    virtual OSStatus PrintPages(PMPrintSession session, PMPageFormat format, PMPrintSettings settings,
                                const AERecord& options);
    virtual void PageSetupDone(bool accepted, bool endSession);
    virtual void PrintDialogDone(bool accepted, bool endSession);
    // The job's title (+1), or null (the base: the sheet window's title).
    virtual CFStringRef CopyPrintTitle(const AERecord& options, bool windowTitleOnly);
    // Adds the subclass's options to options (with all: every one of them).
    virtual OSStatus GetPrintOptions(bool all, AERecord* options);
    virtual WindowRef GetSheetWindow() { return nullptr; }

    // The printable a session was stored in, or null.
    static CPrinter* FromSession(PMPrintSession session);

protected:
    void BeginSession();
    void EndSession();
    void EnsurePageFormatAndSettings();
    void StoreInSession(PMPrintSession session);
    void BeginPrintingSession();
    void RecordPrint();

private:
    OSStatus RunJob(const CAERecord& options);
    void TakeRequest(const AERecord& request, CAERecord* options);

    PMPrintSession fSession = nullptr;
    PMPageFormat fPageFormat = nullptr;
    PMPrintSettings fPrintSettings = nullptr;
    CAETempRecord fPrintOptions;
    bool fRecordAllOptions = false;
    CAEDesc fPrintTarget;
    SInt16 fSessionUseCount = 0;
    OSStatus fLastJobStatus = noErr;  // of the job the last accepted Print question ran
    ObjectRef<CFURLRef> fLastOutput;
};

// Prints a big list: as many rows as fit on each page, until all are printed.
class CListPrinter : public virtual CPrinter {
public:
    explicit CListPrinter(CBigList* list = nullptr) : fList(list) {}
    void SetPrintedList(CBigList* list) { fList = list; }

    // errAENoSuchObject without a list; no page for an empty list.
    OSStatus PrintPages(PMPrintSession session, PMPageFormat format, PMPrintSettings settings,
                        const AERecord& options) override;
    // The job's title is the list window's (the base's, from the sheet window).
    WindowRef GetSheetWindow() override;

private:
    CBigList* fList;
};

// Makes the windows' print commands print the CPrinter part of their focus
// view; the application installs it at start-up. Installing again changes nothing.
void InstallWindowPrinting();
