// 'Q*lt'/'PDuL': Process Duplicate Lines from a script.

#include "transforms/LineCommandEvents.h"

#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "transforms/LineCommandTarget.h"
#include "transforms/TextCommandTask.h"
#include "transforms/LineKeyTable.h"
#include "transforms/ProcessDuplicateLines.h"

namespace {

constexpr SInt16 kDuplicateMessages = 2021;
constexpr SInt16 kDuplicateTitleItem = 1;
constexpr SInt16 kReplacementMissingItem = 2;
constexpr SInt16 kUnknownMatchModeItem = 3;
constexpr SInt16 kBothClipboardsItem = 4;

// The options hold the two pattern strings only as plain references taken from patterns, so both
// members must stay together for as long as the options are used.
struct DuplicatesRequest {
    DuplicateLinesOptions options;
    LineCommandPatterns patterns;
};

bool ReadProcessAllMatches(const CAERecord& matching) {
    // 'Lev1' is the default when no mode is given; a value other than the two known ones stops the
    // command instead of being read as one of them.
    const OSType mode = matching.GetEnum('MMod', 'Lev1', kAEFlagQuiet);
    if (mode != 'Lev1' && mode != 'MAll')
        RaiseOSErrWithStringListMessage(CODE_LOCATION, errAEEventNotHandled, kDuplicateMessages, kUnknownMatchModeItem);
    return mode == 'MAll';
}

// Refuses contradictory parameters by raising, before the target is set up. Without a 'PdDO' or
// 'SlOO' record the switches it would set keep their defaults from DuplicateLinesOptions.
DuplicatesRequest ReadDuplicatesRequest(const CAERecord& parameters) {
    DuplicatesRequest request;
    DuplicateLinesOptions& options = request.options;
    CAEDesc matchingRecord, outputRecord;
    const bool hasMatching = ReadLineCommandRecord(parameters, 'PdDO', matchingRecord);
    const bool hasOutput = ReadLineCommandRecord(parameters, 'SlOO', outputRecord);
    const CAERecord& matching = CAERecord::Over(*matchingRecord.Ptr());
    const CAERecord& output = CAERecord::Over(*outputRecord.Ptr());
    if (hasMatching) {
        options.processAllMatches = ReadProcessAllMatches(matching);
        options.ignoreLeadingWhiteSpace = matching.GetBoolean('MtLS', false, kAEFlagQuiet);
        options.caseSensitive = matching.GetBoolean('MDCS', false, kAEFlagQuiet);
        options.sortNumerically = matching.GetBoolean('MDNu', false, kAEFlagQuiet);
    }
    request.patterns = ReadLineCommandPatterns(matching, 'NSPa', 'SePa', 'MSuP');
    if (hasOutput) {
        options.deleteDuplicateLines = output.GetBoolean('DlDP', false, kAEFlagQuiet);
        options.matchesOnClipboard = output.GetBoolean('SlMc', false, kAEFlagQuiet);
        options.matchesInNewWindow = output.GetBoolean('SlMw', false, kAEFlagQuiet);
        options.remainderOnClipboard = output.GetBoolean('SlRc', false, kAEFlagQuiet);
        options.remainderInNewWindow = output.GetBoolean('SlRw', false, kAEFlagQuiet);
    }
    CFStringRef search = request.patterns.search.Get();
    // An empty search string counts as no pattern: usePattern stays false, and a missing
    // replacement is then no error.
    if (search && CFStringGetLength(search) > 0) {
        options.usePattern = true;
        options.searchPattern = search;
        options.replacePattern = request.patterns.replace.Get();
        options.subPatternMode = SubPatternModeFromCode(matching.GetEnum('MSSm', 'null', kAEFlagQuiet));
        CFStringRef replace = options.replacePattern;
        // The replacement is required only when it supplies the key; in the other modes it may be
        // null or empty.
        if (options.subPatternMode == kKeyIsReplacement && (!replace || CFStringGetLength(replace) == 0))
            RaiseOSErrWithStringListMessage(CODE_LOCATION, errAEEventNotHandled, kDuplicateMessages,
                                            kReplacementMissingItem);
    }
    // The clipboard holds one result, and the second put would replace the first. Matches on the
    // clipboard with the remainder in a window are accepted.
    if (options.matchesOnClipboard && options.remainderOnClipboard)
        RaiseOSErrWithStringListMessage(CODE_LOCATION, errAEEventNotHandled, kDuplicateMessages, kBothClipboardsItem);
    return request;
}

void PutReply(AppleEvent& reply, CFStringRef duplicates, CFStringRef remainder) {
    CAETempRecord record;
    record.PutCFStringOrEmpty('DLin', duplicates, 0);
    record.PutCFStringOrEmpty('ULin', remainder, 0);
    CAERecord::Over(reply).PutParamDesc(keyDirectObject, *record.Ptr(), 0);
}

// Works in a fixed order: read and check the request, split the text, convert the results, and
// only then reply, edit and show them. A bad parameter is therefore raised before the document is
// changed.
void ProcessDuplicates(const AppleEvent& event, AppleEvent& reply, CAEText* given) {
    const bool replyWanted = TextCommandReplyWanted(event);
    DuplicatesRequest request = ReadDuplicatesRequest(CAERecord::Over(event));
    const LineCommandTarget target(event, given);

    ObjectRef<CFStringRef> engineMatches, engineRemainder;
    RunLineCommandTask(kDuplicateMessages, kDuplicateTitleItem, [&](MPQueueID progress, const std::atomic<bool>& cancel) {
        // A copy takes the queue and the flag, which belong to this run only; the request's own
        // options stay as read for the output steps below.
        DuplicateLinesOptions options = request.options;
        options.progressQueue = progress;
        options.cancelFlag = &cancel;
        // Null at the start, because the core leaves them unwritten on errors other than a cancel
        // and both are adopted whatever the status.
        CFStringRef matches = nullptr, remainder = nullptr;
        const OSErr status = ProcessDuplicateLinesCore(target.Characters(), target.Length(), options, &matches, &remainder);
        engineMatches = Adopt(matches);
        engineRemainder = Adopt(remainder);
        return OSStatus(status);
    });
    // The core ends its lines with line feeds. Both texts are converted once here, and the same
    // strings go to every output.
    const ObjectRef<CFStringRef> duplicates = target.InOwnLineBreaks(engineMatches.Get());
    const ObjectRef<CFStringRef> remainder = target.InOwnLineBreaks(engineRemainder.Get());

    const DuplicateLinesOptions& options = request.options;
    if (replyWanted)
        PutReply(reply, duplicates.Get(), remainder.Get());
    // Writing back the remainder is what deletes the duplicates. Without a text object there is
    // nothing to edit, so the flag has no effect and the reply, clipboard and windows are the only
    // outputs.
    if (options.deleteDuplicateLines && target.TextObject())
        target.Replace(CFSTR("Process Duplicates"), remainder.Get());
    if (options.matchesOnClipboard)
        PutLineCommandResultOnClipboard(duplicates.Get());
    if (options.remainderOnClipboard)
        PutLineCommandResultOnClipboard(remainder.Get());
    if (options.matchesInNewWindow)
        target.OpenInNewWindow(duplicates.Get(), CFSTR("PROCESSDUPS_MATCHES_OUTPUT_TITLE_FMT"));
    if (options.remainderInNewWindow)
        target.OpenInNewWindow(remainder.Get(), CFSTR("PROCESSDUPS_REMAINDER_OUTPUT_TITLE_FMT"));
}

}  // namespace

OSErr HandleProcessDuplicatesEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    return RunLineCommand(reply, [&] { ProcessDuplicates(event, reply, target); });
}
