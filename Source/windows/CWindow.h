#pragma once
// CWindow: a Carbon window of the program and the view manager embedded in
// it. This is the part of the window its views stand on: the WindowRef, its
// activation and key state, the content view and bounds, and selection.

#include "HIToolbox/MacWindows.h"
#include "foundation/Rect.h"
#include "foundation/SmartPtr.h"
#include "windows/CViewManager.h"

class CDocument;
class MAEDocument;

class CWindow {
public:
    CWindow();
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Makes the Carbon window (content bounds global) and attaches the view
    // manager; the status of the window's creation.
    OSStatus Create(WindowClass windowClass, WindowAttributes attributes, const QDRect& contentBounds);
    // Detaches the views and releases the window.
    void Dispose();

    WindowRef GetWindowRef() const { return fWindowRef; }
    CViewManager* GetViewManager() { return &fViewManager; }
    // Windows driven by a Cocoa window controller have no container.
    virtual bool IsCocoaControlled() const { return false; }
    // The window is active (hilited, the front one of its layer).
    bool IsActive() const;
    // Active and the user focus window.
    bool IsKeyWindow() const;
    // True until the window is shown for the first time.
    bool IsOpening() const { return !fOpened; }
    void Show();
    // The container of the views when there is one, else the content view.
    HIViewRef GetContentHIView() const;
    // The content in its own coordinates (top-left 0, 0).
    Rect GetContentBounds() const;
    // Brings the window to the front and makes it active.
    virtual void Select();

    // --- What the window manager and the Window menu read of a window.
    // The creation serial (from 1, never reused while the process runs).
    UInt32 GetUniqueID() const { return fUniqueID; }
    virtual OSType GetWindowKind() { return 'cwin'; }
    virtual OSType GetPositionKey() { return 0; }
    virtual void Hide();
    // Retained (+1) or null.
    virtual CDocument* GetCurrentDocument();
    virtual void SetCurrentDocument(CDocument* document);
    // +1 or null: the window's title.
    virtual CFStringRef CopyMenuTitle();
    virtual bool ListsDocumentInWindowMenu() { return fCurrentDocument.Get() != nullptr; }
    virtual bool CanShowDocument(CDocument*) { return true; }
    // Project windows list their documents as children in the Window menu.
    bool ListsDocumentsAsMenuChildren() const { return fDocumentsAsMenuChildren; }
    void SetListsDocumentsAsMenuChildren(bool children) { fDocumentsAsMenuChildren = children; }
    // The current document has unsaved changes.
    virtual bool IsDirty();
    // The window's documents of the class ('****' all): the current one here.
    virtual long CountDocumentsOfClass(OSType docClass);
    // index from 1; null outside.
    virtual SmartPtr<MAEDocument> GetDocument(OSType docClass, long index);

private:
    static OSStatus KeyHandler(EventHandlerCallRef, EventRef event, void* userData);

    WindowRef fWindowRef = nullptr;
    CViewManager fViewManager;
    bool fOpened = false;
    UInt32 fUniqueID;
    SmartPtr<CDocument> fCurrentDocument;
    bool fDocumentsAsMenuChildren = false;
};
