#pragma once
// How documents get windows. The window classes, the shared windows and the
// project windows are the application's, which installs its placement here
// at start-up (SetDocumentWindowPlacement). Until then, and for a member it
// leaves empty, documents open and reopen without windows.

#include "CoreFoundation/CFBase.h"

#include <memory>

class CDocument;
class CWindow;
class MAEDocManager;
class TAEServerEvent;

// The window argument asking for a new window.
inline CWindow* const kNewDocumentWindow = reinterpret_cast<CWindow*>(-1);

// What one MAEDocManager::OpenDocument asks of the placement.
struct DocumentOpenRequest {
    MAEDocManager* manager = nullptr;
    OSType docClass = 0;
    CDocument* document = nullptr;  // found or made; the opening holds it
    bool existing = false;          // it was open before the request
    CWindow* window = nullptr;      // the caller's: one to use, null, or kNeverReuseWindow
    TAEServerEvent* event = nullptr;
    bool show = false;
    bool forceNew = false;  // the event's '!MDI': a window of the document's own class
};

// The window of one opening, as the placement chooses it. Made for the
// opening and dropped with it; each step raises what stops it.
class DocumentWindowChoice {
public:
    virtual ~DocumentWindowChoice() = default;
    // Before the request's properties apply: chooses the window and puts the
    // document into it.
    virtual void Place() = 0;
    // Once they have applied: opens the window when it is not open (without
    // the event when properties were left over) and brings the document
    // forward in it, as the request asks.
    virtual void Show(bool propertiesLeft) = 0;
    // The window chosen (+1 for the caller), or null.
    virtual CWindow* CopyWindow() const = 0;
};

struct DocumentWindowPlacement {
    // A reopened recovery copy (AutoSaveReopen.h): shows the document in the
    // window given, or in a new one for kNewDocumentWindow; answers the window
    // (not counted), or null with *err.
    CWindow* (*showDocument)(CDocument* document, CWindow* window, OSStatus* err) = nullptr;
    // The window choice of an opening.
    std::unique_ptr<DocumentWindowChoice> (*chooseWindow)(const DocumentOpenRequest& request) = nullptr;
};
// Installs the placement ({}: none); any thread.
void SetDocumentWindowPlacement(const DocumentWindowPlacement& placement);
DocumentWindowPlacement GetDocumentWindowPlacement();
