/*
 * Shows a document's text in a web view and loads it again after changes. A change message starts
 * a timer unless one is waiting, and the timer calls LoadDocument. A load asked for while the view
 * is still busy is remembered and made up for by the load-finished action. gPreviews lets
 * FindOrCreate reuse the window a document already has. StopListening ends the listening and
 * removes the entry in gPreviews; closing the window, destroying it and the closing of the
 * document go through it.
 */
#include "markuptools/CPreviewWindow.h"

#include "HIToolbox/MacWindows.h"
#include "documents/CTextDocument.h"
#include "documents/WindowAndDocumentURLs.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

#include <algorithm>
#include <vector>

namespace {

// These pointers own nothing, so StopListening must take a window out before it is gone.
std::vector<CPreviewWindow*> gPreviews;

constexpr UInt32 kReloadMessage = 'Rlod';

}  // namespace

CPreviewWindow* CPreviewWindow::FindForDocument(CTextDocument* document) {
    for (CPreviewWindow* window : gPreviews)
        if (window->fDocument == document)
            return window;
    return nullptr;
}

SmartPtr<CPreviewWindow> CPreviewWindow::FindOrCreate(CTextDocument* document) {
    if (!document)
        return {};
    if (CPreviewWindow* existing = FindForDocument(document))
        return SmartPtr<CPreviewWindow>(existing);
    SmartPtr<CPreviewWindow> window(new CPreviewWindow(document));
    if (!window->GetWindowRef() || !window->fWebView || !window->fWebView->ok())
        return {};
    return window;
}

CPreviewWindow::CPreviewWindow(CTextDocument* document) : fDocument(document) {
    const QDRect bounds = {60, 660, 760, 1260};
    if (Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds) != noErr)
        return;
    auto name = Adopt(document->CopyDisplayName());
    auto title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Preview: %@"), name ? name.Get() : CFSTR("")));
    SetWindowTitleWithCFString(GetWindowRef(), title.Get());
    fWebView = std::make_unique<CWebKitView>(GetContentHIView());
    fWebView->SetLoadFinishedAction([this] {
        if (fReloadAfterLoad) {
            // Cleared before the call, because LoadDocument may set the flag again.
            fReloadAfterLoad = false;
            LoadDocument();
        }
    });
    fStorage = document->GetTextStorage();
    if (fStorage)
        fStorage->AddListener(this);
    document->AddListener(this);
    gPreviews.push_back(this);
    LoadDocument();
}

CPreviewWindow::~CPreviewWindow() { StopListening(); }

// Can run more than once: the first call clears both pointers, and erasing an absent entry does
// nothing. Dropping the timer cancels a reload that is still waiting.
void CPreviewWindow::StopListening() {
    gPreviews.erase(std::remove(gPreviews.begin(), gPreviews.end(), this), gPreviews.end());
    fReloadTimer.reset();
    if (fStorage)
        fStorage->RemoveListener(this);
    if (fDocument)
        fDocument->RemoveListener(this);
    fStorage = nullptr;
    fDocument = nullptr;
}

bool CPreviewWindow::Close(int savingOption, TAEServerEvent* event) {
    StopListening();
    fWebView.reset();
    return CWindow::Close(savingOption, event);
}

void CPreviewWindow::LoadDocument() {
    if (!fStorage || !fWebView)
        return;
    // However many requests arrive during a load, they share one further load, which takes the
    // text as it stands then.
    if (fWebView->IsLoading()) {
        fReloadAfterLoad = true;
        return;
    }
    OSStatus err = noErr;
    auto text = Adopt(fStorage->CopyText(&err));
    auto url = Adopt(fDocument ? ::CopyDocumentURL(fDocument) : nullptr);
    if (text)
        fWebView->LoadDocumentText(text.Get(), url.Get(), false);
}

void CPreviewWindow::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (message == kMsgTextStorageContentsChanged || message == kMsgTextStorageContentsReplaced) {
        ++fReloadsRequested;
        // Changes that come before the timer fires share one reload.
        if (!fReloadTimer)
            fReloadTimer.reset(CTimer::NewTimer(this, kReloadMessage, nullptr, 0, false));
        return;
    }
    // After StopListening fDocument is null, so without the first test a message with no object
    // would seem to come from the document.
    if (object && object == fDocument && message == kMsgDocumentClosing) {
        StopListening();
        return;
    }
    CWindow::ListenToMessage(message, object, param);
}

void CPreviewWindow::TimerFired(CTimer* timer, UInt32 message, void* data) {
    if (message != kReloadMessage || timer != fReloadTimer.get())
        return CWindow::TimerFired(timer, message, data);
    // Cleared first, so that a change from here on can start a new timer.
    fReloadTimer.reset();
    LoadDocument();
}

OSStatus OpenPreviewForTextView(CTextView* view) {
    CTextDocument* document = view ? view->GetDocument() : nullptr;
    if (!document)
        return paramErr;
    try {
        // Must be asked before FindOrCreate, after which a window exists in either case. Only a
        // new window is given bounds below, so one that the user has moved stays where it is.
        const bool existed = CPreviewWindow::FindForDocument(document) != nullptr;
        SmartPtr<CPreviewWindow> window = CPreviewWindow::FindOrCreate(document);
        if (!window)
            return memFullErr;
        window->Open(nullptr);
        window->Show();
        if (!existed) {
            // Beside a document window at the left of the screen, so that both show.
            const QDRect bounds = {60, 860, 760, 1270};
            SetWindowBounds(window->GetWindowRef(), kWindowContentRgn, &bounds);
        }
        SelectWindow(window->GetWindowRef());
    } catch (const Exception& e) {
        return e.GetError();
    }
    return noErr;
}
