#pragma once
// CPreviewWindow: a window that shows a document rendered by the
// web view, and follows it as it is typed: every change of the document's
// text asks for a reload on the next turn of the event loop; changes that
// come while a load is running are folded into one reload after it. The
// reader's place survives each reload. One preview per document: asking
// again brings the same window forward.
//
// Life: the window lives while it is open; it listens to the document's text
// and lets go of it when it closes. Main thread.

#include "foundation/CTimer.h"
#include "markuptools/CWebKitView.h"
#include "windows/CWindow.h"

#include <memory>

class CTextDocument;
class CTextStorage;

class CPreviewWindow : public CWindow {
public:
    // The open preview of the document, or a new one (null when it cannot be made).
    static SmartPtr<CPreviewWindow> FindOrCreate(CTextDocument* document);
    // The open preview of the document; not counted.
    static CPreviewWindow* FindForDocument(CTextDocument* document);

    CWebKitView* GetWebKitView() const { return fWebView.get(); }
    CTextDocument* GetPreviewedDocument() const { return fDocument; }
    // Reloads done because the text changed (for waiting on them).
    UInt32 ReloadsRequested() const { return fReloadsRequested; }

    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    // A plain window to scripts (closed, listed and counted as windows are).
    OSType GetClass() override { return 'cwin'; }
    bool Close(int savingOption, TAEServerEvent* event) override;

protected:
    explicit CPreviewWindow(CTextDocument* document);
    ~CPreviewWindow() override;

private:
    void LoadDocument();
    void StopListening();

    CTextDocument* fDocument;  // not owned: the window lets go of it when either closes
    CTextStorage* fStorage = nullptr;
    std::unique_ptr<CWebKitView> fWebView;
    std::unique_ptr<CTimer> fReloadTimer;
    bool fReloadAfterLoad = false;
    UInt32 fReloadsRequested = 0;
};

// Show Preview: the preview of the view's document, in front.
OSStatus OpenPreviewForTextView(class CTextView* view);
