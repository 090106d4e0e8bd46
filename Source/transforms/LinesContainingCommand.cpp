// 'Q*lt'/'ClrC', 'CopC', 'CutC', 'ProC': Process Lines Containing from a script.

#include "transforms/LineCommandEvents.h"

#include "AppKit/NSAlert.h"
#include "HIToolbox/Dialogs.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "transforms/LineCommandTarget.h"
#include "transforms/TextCommandTask.h"
#include "transforms/LinesContaining.h"
#include "windows/AlertSheets.h"

namespace {

constexpr SInt16 kProgressStrings = 2006;
constexpr SInt16 kLinesContainingTitleItem = 5;
constexpr SInt16 kReportMessages = 2022;
constexpr SInt16 kOneLineItem = 1;
constexpr SInt16 kSeveralLinesItem = 2;
constexpr SInt16 kLinesKeptPhraseItem = 3;
constexpr SInt16 kLinesDeletedPhraseItem = 4;

// The first three events imply fixed output choices, while 'ProC' carries its own in a record. The
// grep and case settings are read for all of them after the switch.
LinesContainingOptions ReadOptions(AEEventID id, const CAERecord& parameters) {
    LinesContainingOptions options;
    switch (id) {
    case 'ClrC':
        options.deleteMatchedLines = true;
        break;
    case 'CopC':
        options.copyToClipboard = true;
        break;
    case 'CutC':
        options.deleteMatchedLines = options.copyToClipboard = true;
        break;
    case 'ProC': {
        CAEDesc outputRecord;
        // Without the 'SlOO' record the output choices all stay false: the lines are then only
        // found, counted and put in the reply.
        if (ReadLineCommandRecord(parameters, 'SlOO', outputRecord)) {
            const CAERecord& output = CAERecord::Over(*outputRecord.Ptr());
            options.copyToClipboard = output.GetBoolean('SlPc', false, kAEFlagQuiet);
            options.deleteMatchedLines = output.GetBoolean('LCDm', false, kAEFlagQuiet);
            options.keepMatchedLines = output.GetBoolean('KeMT', false, kAEFlagQuiet);
            options.copyToNewWindow = output.GetBoolean('SlNw', false, kAEFlagQuiet);
            options.reportResults = output.GetBoolean('LCRp', false, kAEFlagQuiet);
        }
        break;
    }
    default:
        // Raised before the search string or the target is read, so an unknown event changes
        // nothing.
        RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
    }
    options.useGrep = parameters.GetBoolean('LCGp', false, kAEFlagQuiet);
    options.caseSensitive = parameters.GetBoolean('Case', false, kAEFlagQuiet);
    return options;
}

// Builds a record with the modified text and the matched lines and makes it the reply's direct
// object.
void PutReply(AppleEvent& reply, CFStringRef modified, CFStringRef copied) {
    CAETempRecord record;
    if (modified) {
        record.PutCFStringOrEmpty('MdfT', modified, 0);
    } else {
        // A null modified text means that deletion was not asked for. The type 'msng' keeps that
        // apart from a deletion that left an empty text.
        const DescType missing = 'msng';
        record.PutParamPtr('MdfT', &missing, sizeof missing, typeType, 0);
    }
    record.PutCFStringOrEmpty('CpyL', copied, 0);
    CAERecord::Over(reply).PutParamDesc(keyDirectObject, *record.Ptr(), 0);
}

// How many lines matched, in an alert (the alert sound for none).
void ReportResults(int count, bool deleted) {
    if (count == 0) {
        PlayAlertSound();
        return;
    }
    // The phrase for kept or deleted lines is fetched first because both messages take it as a
    // format argument.
    const ObjectRef<CFStringRef> phrase = Adopt(
        CFStringCreateFromStringListResource(nullptr, kReportMessages, deleted ? kLinesDeletedPhraseItem : kLinesKeptPhraseItem));
    // The one-line message takes only the phrase; the other takes the count and then the phrase,
    // so the list strings must keep to these arguments and their order. The count is passed as a
    // long, and the string's format must agree with that.
    const ObjectRef<CFStringRef> message = Adopt(
        count == 1 ? CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kReportMessages, kOneLineItem,
                                                                     phrase.Get())
                   : CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kReportMessages,
                                                                     kSeveralLinesItem, long(count), phrase.Get()));
    const ObjectRef<NSAlert*> alert =
        Adopt(CreateStandardAlert(kAlertNoteAlert, message.Get(), kAlertDefaultTitle, nullptr, nullptr, CFSTR("")));
    if (alert)
        alert->runModal();
}

void ProcessLinesContaining(const AppleEvent& event, AppleEvent& reply, CAEText* given) {
    // The event is read in full, with its options, search string and target, before the search
    // begins.
    const bool replyWanted = TextCommandReplyWanted(event);
    const CAERecord& parameters = CAERecord::Over(event);
    LinesContainingOptions options = ReadOptions(TextCommandEventID(event), parameters);
    const ObjectRef<CFStringRef> searchString = Adopt(parameters.CopyCFString('CntS', 0));
    const LineCommandTarget target(event, given);

    ObjectRef<CFStringRef> engineRemaining, matched;
    int count = 0;
    RunLineCommandTask(kProgressStrings, kLinesContainingTitleItem, [&](MPQueueID progress, const std::atomic<bool>& cancel) {
        // A copy takes the queue and the cancel flag, so the outer options, which are used again
        // after the task, never hold pointers that belong to the run.
        LinesContainingOptions running = options;
        running.progressQueue = progress;
        running.cancelFlag = &cancel;
        CFStringRef remainingLines = nullptr, matchedLines = nullptr;
        const OSErr status = FindLinesContaining(target.Characters(), target.Length(), searchString.Get(), running,
                                                 &remainingLines, &matchedLines, &count);
        // Adopted before the status is returned. On failure both are null, so nothing needs
        // releasing on a separate path.
        engineRemaining = Adopt(remainingLines);
        matched = Adopt(matchedLines);
        return OSStatus(status);
    });
    // The search works on line feeds, so the remaining text is converted to the target's own line
    // breaks here, once, for both the reply and the replacement. It is null unless deletion was
    // asked for.
    const ObjectRef<CFStringRef> remaining =
        options.deleteMatchedLines ? target.InOwnLineBreaks(engineRemaining.Get()) : ObjectRef<CFStringRef>();
    // Comes before the count is tested, so a search without matches is answered too; with deletion
    // on, the reply then carries the whole text.
    if (replyWanted)
        PutReply(reply, remaining.Get(), matched.Get());

    // With no match the text object, the clipboard and the windows are left alone. Otherwise a
    // search that found nothing would replace the clipboard with an empty string, or empty the
    // text when only matched lines are kept.
    if (count > 0) {
        // Deleting wins over keeping when both are set, so the text is replaced at most once. A
        // target that is no text object gets its outcome through the reply alone.
        if (target.TextObject() && options.deleteMatchedLines)
            target.Replace(CFSTR("Process Lines Containing"), remaining.Get());
        else if (target.TextObject() && options.keepMatchedLines)
            target.Replace(CFSTR("Process Lines Containing"), matched.Get());
        if (options.copyToClipboard)
            PutLineCommandResultOnClipboard(matched.Get());
        if (options.copyToNewWindow)
            target.OpenInNewWindow(matched.Get(), CFSTR("LINESCONTAINING_OUTPUT_TITLE_FMT"));
    }
    // Outside the test above, so that a count of zero is reported as well.
    if (options.reportResults)
        ReportResults(count, options.deleteMatchedLines);
}

}  // namespace

// The work runs inside the closure, so a status raised while the options are read arises within
// RunLineCommand.
OSErr HandleLinesContainingEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    return RunLineCommand(reply, [&] { ProcessLinesContaining(event, reply, target); });
}
