#pragma once
// Inline input: a text record's side of the conversation with the input
// methods (HIToolbox/TextServices.h). Each record that takes part has a Text
// Services document whose reference value is the record; one handler, which
// the application installs once on the event dispatcher, answers the
// input method's questions about the text of the active document and puts
// the composition into it.
//
// While a composition is open (views.inlineInput.inlineActive) its text lies
// in the record between inlineStart and inlineEnd, shown underlined. Each
// update replaces it; an update that fixes all of its text, a replacement of
// confirmed text, or PEFixInlineInput (which every edit of the text or the
// selection calls through the record's fixInlineInputProc) ends it, and the
// record's compositionEndedHook runs. The other hooks of the inline-input
// state let the view prepare the undo step ("Typing") before a composition
// starts and scroll after each update.
//
// Failures: tsmInvalidDocIDErr for a record without a document;
// eventNotHandledErr for events of records without a live document, not
// current, or without a focused pane; -1800 and -1801 for an offset outside
// the inline area or without a position. Main thread only.

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/TextServices.h"
#include "textengine/PERec.h"

// Gives the record a document (and makes it live); 0 when there is one already.
OSErr PENewTSMDocument(PERec* record);
// Commits, deactivates and deletes the record's document; frees the kept
// highlight ranges.
OSErr PEDisposeTSMDocument(PERec* record);
OSErr PEActivateTSMDocument(PERec* record);
OSErr PEDeactivateTSMDocument(PERec* record);
// Ends an open composition, keeping its text as typed text.
OSErr PEFixInlineInput(PERec* record);

// The handler of the text-input and document-access events of every record.
OSStatus InstallTextInputHandler(EventTargetRef target, void* userData);
