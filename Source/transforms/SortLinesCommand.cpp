// 'Q*lt'/'SrtL': Sort Lines from a script.

#include "transforms/LineCommandEvents.h"

#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "transforms/LineCommandTarget.h"
#include "foundation/CFStringUtilities.h"
#include "transforms/TextCommandTask.h"
#include "transforms/LineKeyTable.h"
#include "transforms/SortLines.h"

namespace {

constexpr SInt16 kSortMessages = 2020;
constexpr SInt16 kSortTitleItem = 1;
constexpr SInt16 kReplacementMissingItem = 2;

// The search and replacement pointers inside options are borrowed from the strings that patterns
// holds, so the two travel as one value. A copy of options on its own is good only while this
// request lives.
struct SortRequest {
    SortLinesOptions options;
    LineCommandPatterns patterns;
};

SortRequest ReadSortRequest(const CAERecord& parameters) {
    SortRequest request;
    SortLinesOptions& options = request.options;
    CAEDesc sortRecord, outputRecord;
    ReadLineCommandRecord(parameters, 'SlSO', sortRecord);
    ReadLineCommandRecord(parameters, 'SlOO', outputRecord);
    const CAERecord& sort = CAERecord::Over(*sortRecord.Ptr());
    const CAERecord& output = CAERecord::Over(*outputRecord.Ptr());
    options.ignoreLeadingWhiteSpace = sort.GetBoolean('SoLS', false, kAEFlagQuiet);
    options.caseSensitive = sort.GetBoolean('SoCS', false, kAEFlagQuiet);
    options.sortNumerically = sort.GetBoolean('SDNu', false, kAEFlagQuiet);
    options.reverseOrder = sort.GetBoolean('SrtR', false, kAEFlagQuiet);
    request.patterns = ReadLineCommandPatterns(sort, 'SrPa', 'SePa', 'SSuP');
    options.sortedLinesReplaceSelection = output.GetBoolean('RSel', false, kAEFlagQuiet);
    options.sortedLinesOnClipboard = output.GetBoolean('SlPc', false, kAEFlagQuiet);
    options.sortedLinesInNewWindow = output.GetBoolean('SlNw', false, kAEFlagQuiet);
    // Without a search pattern the replacement and the sub-pattern mode stay at their defaults,
    // whatever the record says about them.
    if (request.patterns.search) {  // even an empty one
        options.usePattern = true;
        options.searchPattern = request.patterns.search.Get();
        options.replacePattern = request.patterns.replace.Get();
        options.subPatternMode = SubPatternModeFromCode(sort.GetEnum('SSSm', 'null', kAEFlagQuiet));
        // Keys made from a replacement need one, so the request is refused here, before the target
        // is read or a task started.
        if (options.subPatternMode == kKeyIsReplacement && !options.replacePattern)
            RaiseOSErrWithStringListMessage(CODE_LOCATION, errAEEventNotHandled, kSortMessages,
                                            kReplacementMissingItem);
    }
    return request;
}

void SortLines(const AppleEvent& event, AppleEvent& reply, CAEText* given) {
    const bool replyWanted = TextCommandReplyWanted(event);
    const CAERecord& parameters = CAERecord::Over(event);
    SortRequest request = ReadSortRequest(parameters);
    const LineCommandTarget target(event, given);

    ObjectRef<CFStringRef> engineResult;
    bool moved = false;
    RunLineCommandTask(kSortMessages, kSortTitleItem, [&](MPQueueID progress, const std::atomic<bool>& cancel) {
        // Each run works on its own copy, because the queue and the cancel flag belong to the task
        // and must not stay behind in the request after it ends.
        SortLinesOptions options = request.options;
        options.progressQueue = progress;
        options.cancelFlag = &cancel;
        OSErr status = noErr;
        // SortLinesCore hands over one reference, which Adopt takes without retaining again. On
        // failure the result is null and the status goes back to the task runner.
        engineResult = Adopt(SortLinesCore(target.Characters(), target.Length(), options, &moved, &status));
        return OSStatus(status);
    });
    const ObjectRef<CFStringRef> sorted = target.InOwnLineBreaks(engineResult.Get());

    // The outputs are independent, so one event may ask for several. Only the replacement depends
    // on moved: a text with a single sortable line gets no edit, yet its result still goes to the
    // clipboard, a new window or the reply.
    if (request.options.sortedLinesReplaceSelection && moved && target.TextObject())
        target.Replace(CFSTR("Sort Lines"), sorted.Get());
    if (request.options.sortedLinesOnClipboard)
        PutLineCommandResultOnClipboard(sorted.Get());
    if (request.options.sortedLinesInNewWindow)
        target.OpenInNewWindow(sorted.Get(), CFSTR("SORTLINES_OUTPUT_TITLE_FMT"));
    if (replyWanted)
        CAERecord::Over(reply).PutCFString(keyDirectObject, sorted.Get(), 0);
}

}  // namespace

// The lambda captures by reference, so the event, the reply and the target have to stay valid
// until RunLineCommand returns.
OSErr HandleSortLinesEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    return RunLineCommand(reply, [&] { SortLines(event, reply, target); });
}
