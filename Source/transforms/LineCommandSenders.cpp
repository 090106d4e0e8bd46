/*
 * Turns a menu choice into an Apple event that the application sends to itself. The target is
 * settled first, and a single selected range is widened in the view before fill runs, so a fill
 * that reads the selection sees whole lines. LineCommandRecord collects options and copies them
 * into the event under one key. Both sends use the same finished event, so what is recorded and
 * what is executed carry the same parameters. A failure while building, or at the recording send,
 * raises before anything is queued for execution.
 */
#include "transforms/LineCommandSenders.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AESend.h"
#include "foundation/CRangeList.h"
#include "foundation/Exception.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEDesc.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "transforms/TextCommandEvents.h"
#include "windows/CWindow.h"

#include <memory>

namespace {

constexpr DescType kSelectionProperty = 'sele';
constexpr DescType kWholeTextProperty = 'ctxt';

void RaiseIfFailed(OSStatus err) {
    if (err != noErr)
        RaiseOSErr(CODE_LOCATION, err);
}

SInt32 RangeCount(CTextView* view) {
    OSErr err = noErr;
    std::unique_ptr<CRangeList> ranges(view->CopySelectionRanges(&err));
    // No list counts as one range, which lets the callers go on with GetSelection.
    return ranges ? ranges->GetCount() : 1;
}

// Whether the single range [start, end) reaches past its first line.
bool CoversSeveralLines(CTextView* view, SInt32 start, SInt32 end) {
    if (end <= start)
        return false;
    return view->GetHardLineIndex(start) != view->GetHardLineIndex(end - 1);
}

bool TargetsSelection(CTextView* view, LineCommandTargetRule rule) {
    if (RangeCount(view) > 1)
        return true;
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    switch (rule) {
    case LineCommandTargetRule::anySelection: return end > start;
    case LineCommandTargetRule::severalLines: return CoversSeveralLines(view, start, end);
    case LineCommandTargetRule::numberedLines: {
        if (CoversSeveralLines(view, start, end))
            return true;
        const SInt32 length = view->GetTextStorage()->GetTextLength();
        // In "ab\ncd", of length 5, the range 4 to 5 counts because it touches the end from within
        // the last line, while 3 to 4 stops short and leaves the command on the whole text.
        return end > start && end == length && view->GetHardLineIndex(start) == view->GetHardLineCount() - 1;
    }
    }
    return false;
}

// The single range made whole lines: from its first line's start to just
// after the line feed of its last line, or to the end of the text.
void WidenToWholeLines(CTextView* view) {
    if (RangeCount(view) > 1)
        return;
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    const SInt32 length = view->GetTextStorage()->GetTextLength();
    const SInt32 first = view->GetHardLineStart(start);
    // Using end - 1 keeps out a line that the range only touches at its start. In "ab\ncd\n" the
    // range 1 to 3 becomes 0 to 3, and 1 to 4 becomes 0 to 6.
    const SInt32 lastLine = view->GetHardLineIndex(end > start ? end - 1 : end);
    const SInt32 last = lastLine + 1 < view->GetHardLineCount() ? view->GetHardLineOffset(lastLine + 1) : length;
    if (first != start || last != end)
        view->SetSelection(first, last, -1, false, true);
}

}  // namespace

void PutLineCommandTarget(CTextView* view, LineCommandTargetRule rule, AppleEvent& event) {
    CWindow* window = view ? view->CView::GetWindow() : nullptr;
    if (!window)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    // The selection, or the whole text, as a property of the window, which
    // the window hands to its text object.
    DescType property = kWholeTextProperty;
    if (TargetsSelection(view, rule)) {
        // The event will name the selection and carry no offsets, so the whole lines have to be
        // set in the view itself.
        WidenToWholeLines(view);
        property = kSelectionProperty;
    }
    CAEObjectSpecifier windowSpecifier;
    if (!window->MakeSpecifier(windowSpecifier, 0, nullptr, nullptr))
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    CAETempDesc built;
    // The arguments are variadic and get no conversion: type(@) consumes a Size and a pointer, the
    // last @ a descriptor, so the cast and the order must match the format.
    RaiseIfFailed(AEBuildDesc(&static_cast<AEDesc&>(built), nullptr,
                              "obj {form:prop, want:type(prop), seld:type(@), from:@}", Size(sizeof property),
                              &property, windowSpecifier.Ptr()));
    RaiseIfFailed(AEPutParamDesc(&event, keyDirectObject, built.Ptr()));
}

void SendLineCommandEvent(CTextView* view, AEEventID eventID, LineCommandTargetRule rule,
                          const std::function<void(AppleEvent& event)>& fill) {
    CAETempDesc event;
    AppleEvent& built = event;
    RaiseIfFailed(AECreateSelfEvent(kTextCommandEventClass, eventID, &built, nullptr));
    PutLineCommandTarget(view, rule, built);
    if (fill)
        fill(built);
    CAETempDesc recorded, reply;
    RaiseIfFailed(AESend(&built, &static_cast<AEDesc&>(recorded), kAEDontExecute | kAENoReply, kAENormalPriority,
                         kAEDefaultTimeout, nullptr, nullptr));
    RaiseIfFailed(AESend(&built, &static_cast<AEDesc&>(reply), kAENoReply | kAEDontRecord, kAENormalPriority,
                         kAEDefaultTimeout, nullptr, nullptr));
}

LineCommandRecord::LineCommandRecord() { RaiseIfFailed(AECreateList(nullptr, 0, true, &fRecord)); }

LineCommandRecord::~LineCommandRecord() { AEDisposeDesc(&fRecord); }

void LineCommandRecord::PutFlag(AEKeyword key, bool value) {
    if (!value)
        return;
    const Boolean on = true;
    RaiseIfFailed(AEPutParamPtr(&fRecord, key, typeBoolean, &on, sizeof on));
}

void LineCommandRecord::PutText(AEKeyword key, CFStringRef text) {
    if (text && CFStringGetLength(text) > 0)
        CAERecord::Over(fRecord).PutCFString(key, text, 0);
}

// No value is left out here, so one call is enough to make PutInto add the record.
void LineCommandRecord::PutEnum(AEKeyword key, OSType value) {
    RaiseIfFailed(AEPutParamPtr(&fRecord, key, typeEnumerated, &value, sizeof value));
}

void LineCommandRecord::PutInto(AppleEvent& event, AEKeyword key, bool evenWhenEmpty) const {
    long count = 0;
    AECountItems(&fRecord, &count);
    // AEPutParamDesc copies the record, which stays owned by this object until its destructor.
    if (count > 0 || evenWhenEmpty)
        RaiseIfFailed(AEPutParamDesc(&event, key, &fRecord));
}
