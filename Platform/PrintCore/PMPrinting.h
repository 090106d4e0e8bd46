#pragma once
// Printing. The printer of this platform is a folder: a print job writes its
// pages into a new PDF file there, named after the job ("Untitled.pdf",
// "Untitled 2.pdf", ...). It is the folder set with PMSetPrintFolder, else
// $QUILLET_PRINT_FOLDER, else the user's documents folder. Printing is
// available while that folder exists and can be written; the documents
// folder may also be missing while the folder it goes in can be written,
// and is then made by the first print. No print service takes part.
//
// A session prints one document at a time: begin the document, then for
// each page begin the page, draw into the page's context (points, top-left
// origin, the paper's full size), end the page; end the document. The
// copies of the print settings are kept for the job; the PDF holds one copy.
// Sessions, page formats and print settings belong to the CF family
// (PMRelease is CFRelease). Main thread only.

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFURL.h"
#include "Graphics/CGContext.h"

struct OpaquePMPrintSession;
using PMPrintSession = OpaquePMPrintSession*;
struct OpaquePMPageFormat;
using PMPageFormat = OpaquePMPageFormat*;
struct OpaquePMPrintSettings;
using PMPrintSettings = OpaquePMPrintSettings*;
using PMObject = CFTypeRef;

struct PMRect {
    double top;
    double left;
    double bottom;
    double right;
};

// The last page of a range that runs to the end of the document.
constexpr UInt32 kPMPrintAllPages = 0xFFFFFFFF;

enum : OSStatus {
    kPMGeneralError = -30870,
    kPMOutOfScope = -30871,  // a call outside the document or page it needs
    kPMNoDefaultPrinter = -30872,
};

// The folder prints go to (null: back to the default); paramErr for a URL that
// is not a file URL.
OSStatus PMSetPrintFolder(CFURLRef folder);
// The folder (+1; it may be the documents folder still to be made), or null
// when printing is not available.
CFURLRef PMCopyPrintFolder();
bool PMPrinterIsAvailable();

OSStatus PMCreateSession(PMPrintSession* outSession);
// US Letter (612 x 792 points), portrait, with a printable area 18 points in
// from each edge.
OSStatus PMCreatePageFormat(PMPageFormat* outFormat);
// One copy, job name "Untitled".
OSStatus PMCreatePrintSettings(PMPrintSettings* outSettings);
OSStatus PMRelease(PMObject object);

OSStatus PMGetAdjustedPaperRect(PMPageFormat format, PMRect* outRect);
OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* outRect);
// paramErr for 0 copies.
OSStatus PMSetCopies(PMPrintSettings settings, UInt32 copies, Boolean lock);
OSStatus PMGetCopies(PMPrintSettings settings, UInt32* outCopies);
// The pages to print, 1-based (new settings: 1 to kPMPrintAllPages);
// paramErr for a first page of 0 or a last page before the first.
OSStatus PMSetPageRange(PMPrintSettings settings, UInt32 firstPage, UInt32 lastPage);
OSStatus PMGetFirstPage(PMPrintSettings settings, UInt32* outFirstPage);
OSStatus PMGetLastPage(PMPrintSettings settings, UInt32* outLastPage);
OSStatus PMPrintSettingsSetJobName(PMPrintSettings settings, CFStringRef name);
// A new (+1) string.
OSStatus PMPrintSettingsCopyJobName(PMPrintSettings settings, CFStringRef* outName);

// kPMNoDefaultPrinter when printing is not available; kPMOutOfScope for a
// document already begun; kPMGeneralError when the folder or the file
// cannot be made.
OSStatus PMSessionBeginCGDocumentNoDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format);
OSStatus PMSessionBeginPageNoDialog(PMPrintSession session, PMPageFormat format, const PMRect* pageFrame);
// The context of the page being drawn (owned by the session until the page ends).
OSStatus PMSessionGetCGGraphicsContext(PMPrintSession session, CGContextRef* outContext);
OSStatus PMSessionEndPageNoDialog(PMPrintSession session);
// Finishes the file; the session can begin another document. kPMGeneralError
// when the file could not be written to its end (a full disk): the file left
// is then incomplete.
OSStatus PMSessionEndDocumentNoDialog(PMPrintSession session);
// The first error of the session's document (0 when none).
OSStatus PMSessionError(PMPrintSession session);
// Records an error that stopped the job, unless the session already has one.
OSStatus PMSessionSetError(PMPrintSession session, OSStatus error);
// The file of the last document begun (+1), or null.
OSStatus PMSessionCopyOutputURL(PMPrintSession session, CFURLRef* outURL);

// Print settings as Apple-event data. A 'pset' descriptor names live print
// settings of this process by a reference number of their own, never by an
// address: one that came from elsewhere, or that names settings released
// since, names nothing. A record carries settings as scripts write them:
// copies 'lwcp', starting page 'lwfp', ending page 'lwlp' (positive
// integers; without an ending page, to the last page).
constexpr DescType typePrintSettingsReference = 'pset';
// A new 'pset' descriptor of the settings.
OSStatus PMPrintSettingsCreateDescriptor(PMPrintSettings settings, AEDesc* outDesc);
// The settings a descriptor gives (+1): those a 'pset' names, or new ones
// made from a record that holds at least one of the keys above.
// errAECoercionFail when it gives none; paramErr for a value that is not a
// positive integer or an ending page before the starting page.
OSStatus PMPrintSettingsCreateFromDescriptor(const AEDesc* desc, PMPrintSettings* outSettings);
// Puts the settings into a record under the keys above, replacing those it
// has (no ending page for settings that print to the last page).
OSStatus PMPrintSettingsPutInRecord(PMPrintSettings settings, AERecord* record);
