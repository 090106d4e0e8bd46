#pragma once
// Reopening the recovery copies a previous run left behind (it ended before
// its changed documents were saved or closed). A reopened document is bound
// to its original file when it had one that can still be found (else it is
// untitled, named as it was), holds the copy's text, encoding, save format,
// line breaks, language, state and markers, and is changed. It keeps the
// copy's identifier, so the copy goes when the document is saved or closed
// without saving; until then it stays where it is.
//
// One file has one document: when a registered document is already bound to
// the copy's file, that document takes the copy over (text, state, identifier)
// if it is unchanged and is the one answered; if it has changes of its own, the
// copy comes back as an untitled document, named as it was.
//
// Statuses: those of ReadAutoSaveRecoveryFile (fnfErr, errno statuses,
// coreFoundationUnknownErr for a file that is not a recovery record); errAEWrongDataType for a record of a
// document type this program does not know; paramErr for a null URL. A copy that
// cannot be reopened is never changed or removed.
//
// The document is shown through the placement the application installs
// (DocumentWindowPlacement::showDocument); until then documents are reopened
// without windows.

#include "CoreFoundation/CFURL.h"
#include "documents/CDocument.h"
#include "documents/DocumentWindowPlacement.h"
#include "foundation/SmartPtr.h"

// Makes the document a recovery copy of a file on a server comes back in
// (its "Location" is then the file's URL, without password): bound to a new
// temporary copy and to that server location, so that saving it uploads again.
// Null when it cannot be made: the copy then comes back untitled. The
// remote-files layer installs it; until then such copies come back untitled.
using AutoSaveRemoteDocumentMaker = SmartPtr<CDocument> (*)(CFStringRef url);
void SetAutoSaveRemoteDocumentMaker(AutoSaveRemoteDocumentMaker maker);

// The document the copy holds; raises the status that stops it.
SmartPtr<CDocument> ReopenAutoSaveRecoveryFile(CFURLRef file);

// Reopens the copy and shows the document in the window (or a new one for
// kNewDocumentWindow) through the placement; the window, or null (also
// without a placement: the document is then reopened without one).
// *err is noErr or why it failed; the document in *outDocument when asked.
CWindow* ReopenAutoSavedDocument(NSURL* file, CWindow* window, OSStatus* err,
                                 SmartPtr<CDocument>* outDocument = nullptr);
