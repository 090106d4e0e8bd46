#pragma once
// The page loop of text printing. A print job is a range of UTF-16 text with
// its font, the job options and a hook that draws one line's characters;
// PrintTextJob divides the range into pages (a page ends when it is full or
// after a form feed), then draws the requested pages into the open document
// of a print session: a frame around the printing area, a two-line header
// (job name and "page n of m"; time stamp and user name), a line-number
// column and the lines. Page breaks are found once per job, before any page
// is drawn, so that every header knows the page count, whichever pages are
// printed.
//
// A soft-wrapped print lays its lines out from the wrapped-line table of the
// print record's main pane; otherwise lines end at line feeds and form feeds.
// The job does not own what it points to. Main thread only.

#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFString.h"
#include "Graphics/CGContext.h"
#include "PrintCore/PMPrinting.h"

#include <vector>

class NSFont;
struct PERec;
struct PELineInfoRec;

// A margin that is not set.
constexpr SInt32 kTextPrintMarginUnset = SInt32(0x80000000);

// The options of a text print job (read from the text view's print options).
struct TextPrintJobOptions {
    SInt32 version = 1;
    bool frame = false;
    bool headers = false;
    bool lineNumbers = false;
    bool timeStampIsPrintDate = false;
    bool fullPath = false;
    bool oneInchGutter = false;
    bool documentFont = false;
    // 16.16 fixed-point inches from the paper's edges, or unset.
    SInt32 leftMargin = kTextPrintMarginUnset;
    SInt32 topMargin = kTextPrintMarginUnset;
    SInt32 rightMargin = kTextPrintMarginUnset;
    SInt32 bottomMargin = kTextPrintMarginUnset;
};

// Draws characters[0, count) of one line with their baseline at origin (page
// points, y growing downwards).
using TextPrintHook = void (*)(const UniChar* characters, long count, CGContextRef context, const CGPoint* origin,
                               void* reference);

struct TextPrintJob {
    NSFont* font = nullptr;
    SInt16 tabWidth = 4;
    float lineSpacing = 1;
    TextPrintHook hook = nullptr;
    void* hookReference = nullptr;
    TextPrintJobOptions options;
    CFStringRef jobName = nullptr;
    CFAbsoluteTime timeStamp = 0;  // 0: none
    const UniChar* text = nullptr;
    SInt32 start = 0;
    SInt32 length = 0;
    const PELineInfoRec* lineTable = nullptr;  // set by the page loop for a soft-wrapped print
    SInt32 firstLine = 0;                      // display-line indexes of the range's first and last line
    SInt32 lastLine = 0;
    bool hardLineNumbers = false;
    PERec* record = nullptr;  // the print record; its main pane is the print pane
};

// Prints the requested pages of the job (the settings' page range, every page
// when it cannot be read). The first error of the print system is answered.
OSStatus PrintTextJob(TextPrintJob* job, PMPrintSession session, PMPageFormat pageFormat,
                      PMPrintSettings settings);

// The line height of printing: max(spacing, 1) x ascender + descender +
// leading; the font's cell height when its metrics are broken.
CGFloat LineHeightForPrinting(const NSFont* font, float lineSpacing);
// The widest advance of the digits 0-9, rounded.
CGFloat GetMaxDigitAdvance(const NSFont* font);

// Where a page ends: offset of the character that ended it (from the range's
// start) and the number of its last line (from 1).
struct TextPageBreak {
    SInt32 offset;
    SInt32 line;
};
// The page breaks of a job, as the page loop finds them (for callers that
// need the page count).
std::vector<TextPageBreak> FindTextPageBreaks(TextPrintJob* job, PMPageFormat pageFormat);
