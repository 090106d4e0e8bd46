#pragma once
// How a window's print commands reach the printable part of its focus view.
// The views that print are the text view's (CPrinter, textview/CPrinter.h)
// and the list views, which print their list (CListPrinter); that printing
// installs itself here (InstallWindowPrinting, which the
// application calls at start-up). Without it no view is printable: the print
// commands are disabled and printing does nothing. Main thread.

#include "AppleEvents/AEDataModel.h"

class CPrinter;
class CView;

class WindowPrinting {
public:
    // Whether anything can be printed at all.
    virtual bool IsPrintingAvailable() = 0;
    // The view's printable part, or null (not owned).
    virtual CPrinter* GetPrinter(CView* view) = 0;
    // The jobs of a printable part, as CPrinter runs them: the page format,
    // one job of the copies (specifier and options may be null), and the
    // print question (when asked for) before one copy; each answers its status.
    virtual OSStatus PageSetup(CPrinter* printer) = 0;
    virtual OSStatus Print(CPrinter* printer, SInt32 copies, const AEDesc* specifier, const AERecord* options) = 0;
    virtual OSStatus PrintWithDialog(CPrinter* printer, bool showDialog) = 0;
    // A print Apple event: the settings and options its 'prdt' gives, after
    // the print question when asked for.
    virtual OSStatus PrintForEvent(CPrinter* printer, const AppleEvent& event, bool showDialog) = 0;

protected:
    ~WindowPrinting() = default;
};

// Installs the printing (not owned; null removes it).
void SetWindowPrinting(WindowPrinting* printing);
WindowPrinting* GetWindowPrinting();
