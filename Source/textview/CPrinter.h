#pragma once
// CPrinter: the printable part of a view. It keeps the page format and the
// print settings of its view between jobs and runs a print job: the view
// draws the pages (PrintPages) into the job's session, which writes them
// where the platform prints to (PrintCore/PMPrinting.h).
//
// A job carries the object specifier of what is printed and an options
// record; 'OSel' true asks for the selection only. Main thread only.
//
// Windows print their focus view through the printing this part installs
// (InstallWindowPrinting; windows/WindowPrinting.h).

#include "AppleEvents/AEDataModel.h"
#include "HIToolbox/MacWindows.h"
#include "PrintCore/PMPrinting.h"
#include "foundation/ObjectRef.h"

// The print question ("Print" / "Cancel"): the user cancelled.

class CPrinter {
public:
    CPrinter();
    virtual ~CPrinter();
    CPrinter(const CPrinter&) = delete;
    CPrinter& operator=(const CPrinter&) = delete;

    // Whether anything can be printed at all.
    static bool IsPrintingAvailable() { return PMPrinterIsAvailable(); }

    // The page format, made with its defaults the first time; the status.
    OSStatus PageSetup();
    // One job of the copies; specifier and options may be null. The status
    // of the job: kPMNoDefaultPrinter when printing is not available, else
    // the first error of the session or of PrintPages.
    OSStatus Print(SInt32 copies, const AEDesc* specifier, const AERecord* options);
    // With showDialog the print question comes first (a sheet on the sheet
    // window); userCanceledErr when it is cancelled. Then one copy.
    OSStatus PrintWithDialog(bool showDialog);

    // What the view supplies: its pages (errAENoSuchObject in the base: nothing to
    // print), the window that carries the print sheets, and the job's name
    // (+1; the sheet window's title in the base, null without one).
    virtual OSStatus PrintPages(PMPrintSession session, PMPageFormat format);
    virtual WindowRef GetSheetWindow() { return nullptr; }
    virtual CFStringRef CopyTitle();

    // During a job: what it prints.
    bool PrintsSelectionOnly() const { return fSelectionOnly; }
    const AEDesc& GetPrintSpecifier() const { return fSpecifier; }
    // The file the last job wrote (+1), or null.
    CFURLRef CopyLastOutputURL() const;

private:
    OSStatus RunJob(PMPrintSession session, SInt32 copies);

    PMPageFormat fPageFormat = nullptr;
    PMPrintSettings fPrintSettings = nullptr;
    AEDesc fSpecifier = {typeNull, nullptr};
    bool fSelectionOnly = false;
    ObjectRef<CFURLRef> fLastOutput;
};

// Makes the windows' print commands print the CPrinter part of their focus
// view; the application installs it at start-up. Installing again changes nothing.
void InstallWindowPrinting();
