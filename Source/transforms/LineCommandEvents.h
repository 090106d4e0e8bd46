#pragma once
// The scripting commands of the line commands, class 'Q*lt': Sort Lines
// ('SrtL'), Process Duplicate Lines ('PDuL') and Process Lines Containing
// ('ClrC' clear, 'CopC' copy, 'CutC' cut, 'ProC' as the options record asks).
// Each reads its options, runs its engine on a task while a progress sheet
// stays up (cancellable: userCanceledErr, nothing changed), then puts the
// results where they are asked for: in place of the target text (one undo
// step), on the clipboard, in new documents, and in the reply when one is
// wanted. Plain text as the direct object gets its results back in its own
// line breaks and can only be answered in the reply.
//
// They have the shape of every text-command handler (TextCommandEvents.h):
// target is the text object that received the event, null when the
// application did. Main thread.
//
// Failure: the handlers catch what is raised inside them, put its message
// into the reply and return its status; a failure before the engine has run
// changes nothing; one in the output steps leaves the earlier outputs in place.

#include "transforms/TextCommandEvents.h"

// Event IDs.
enum : AEEventID {
    kAESortLines = 'SrtL',
    kAEProcessDuplicateLines = 'PDuL',
    kAEClearLinesContaining = 'ClrC',
    kAECopyLinesContaining = 'CopC',
    kAECutLinesContaining = 'CutC',
    kAEProcessLinesContaining = 'ProC',
};

OSErr HandleSortLinesEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
OSErr HandleProcessDuplicatesEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
OSErr HandleLinesContainingEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target);
