#pragma once
// Which window shows a document: the application's placement of documents
// (documents/DocumentWindowPlacement.h). An opening takes the window given,
// none with kNeverReuseWindow (a new window), else the open event's choice
// ('OpnI'), the window of a project holding the file, a shared window (the
// front editing window for text documents), or a new one. A reopened recovery copy goes into the window given or a
// new one. Failures raise the status that stops them. Main thread.

#include "CoreFoundation/CFBase.h"
#include "foundation/SmartPtr.h"

class CAEObjectSpecifier;
class CDocument;
class CWindow;
class MAEDocManager;

// Installs the placement (InstallApplicationHooks does).
void InstallDocumentWindowPlacement();

// A new window of the document's class showing the document (an editing
// window for a text document).
// kSingleWindowDocumentErr when the document is shown already and may not have a second one.
SmartPtr<CWindow> OpenWindowForDocument(MAEDocManager& manager, CDocument* document, bool show, bool forceNewWindow);
// The front shared multi-document window that new documents of the class
// join (only when forced or "NewAndOpenPrefersSharedWindow" is on); not counted.
CWindow* FindSharedWindow(MAEDocManager& manager, OSType docClass, bool force);
// The window of the open project that holds the document's file, when it
// accepts the document; not counted.
CWindow* ProjectWindowFor(CDocument* document);
// No window, or any window but a project window ('GrpW'): true; a project
// window: whether it accepts the document.
bool CanHoldDocument(CWindow* window, CDocument* document);
// The key specifier of the class's shared window; false without one.
bool MakeSharedWindowSpecifier(MAEDocManager& manager, OSType docClass, CAEObjectSpecifier& out);
