#pragma once
// How the line commands of the Text menu reach their handlers: each builds
// its 'Q*lt' event aimed at the window's selection or its whole text and
// sends it to the application itself. The event is sent twice: once to the
// script recorder (not executed), then queued to be handled on the main
// loop without a reply (not recorded), so a recorded script replays exactly
// what the menu did.
//
// Main thread. Failures raise (StdException) the status of building or
// sending the event.

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFString.h"

#include <functional>

class CTextView;

// When the command works on the selection rather than on the whole text.
enum class LineCommandTargetRule {
    severalLines,   // the selection covers more than one line (ending just after the first line's
                    // line feed does not count), or there are several ranges
    anySelection,   // a selection that is not empty, or several ranges
    numberedLines,  // several lines, or a selection on the last line that reaches the end, or several ranges
};

// The event's direct object for the view under the rule: the specifier of
// its window's selection property (a single range first widened to whole
// lines in the view) or that of the window's whole text.
void PutLineCommandTarget(CTextView* view, LineCommandTargetRule rule, AppleEvent& event);

// Builds the event, lets fill add its parameters, and sends it as above.
void SendLineCommandEvent(CTextView* view, AEEventID eventID, LineCommandTargetRule rule,
                          const std::function<void(AppleEvent& event)>& fill);

// A record of booleans and strings put under a key of the event only when it
// holds at least one item; false booleans and null or empty strings are left out.
class LineCommandRecord {
public:
    LineCommandRecord();
    ~LineCommandRecord();
    LineCommandRecord(const LineCommandRecord&) = delete;
    LineCommandRecord& operator=(const LineCommandRecord&) = delete;
    void PutFlag(AEKeyword key, bool value);
    void PutText(AEKeyword key, CFStringRef text);
    void PutEnum(AEKeyword key, OSType value);
    void PutInto(AppleEvent& event, AEKeyword key, bool evenWhenEmpty = false) const;

private:
    AEDesc fRecord{typeNull, nullptr};
};
