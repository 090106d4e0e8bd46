#include "windows/CWindow.h"

#include "HIToolbox/HIView.h"
#include "documents/CDocument.h"

#include <atomic>

namespace {
UInt32 NextWindowSerial() {
    static std::atomic<UInt32> serial{0};
    return ++serial;
}
}  // namespace

CWindow::CWindow() : fViewManager(this), fUniqueID(NextWindowSerial()) {}

CWindow::~CWindow() { Dispose(); }

OSStatus CWindow::Create(WindowClass windowClass, WindowAttributes attributes, const QDRect& contentBounds) {
    if (fWindowRef)
        return paramErr;
    if (OSStatus status = CreateNewWindow(windowClass, attributes, &contentBounds, &fWindowRef))
        return status;
    static const EventTypeSpec kKeyEvents[] = {{kEventClassKeyboard, kEventRawKeyDown},
                                               {kEventClassKeyboard, kEventRawKeyRepeat}};
    InstallWindowEventHandler(fWindowRef, KeyHandler, GetEventTypeCount(kKeyEvents), kKeyEvents, this, nullptr);
    return fViewManager.AttachToWindow();
}

// Key-downs the window does not take itself go to its views.
OSStatus CWindow::KeyHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* self = static_cast<CWindow*>(userData);
    return self->fViewManager.HandleKeyDown(event) ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

void CWindow::Dispose() {
    if (!fWindowRef)
        return;
    fViewManager.Detach();
    WindowRef window = fWindowRef;
    fWindowRef = nullptr;
    if (IsValidWindowPtr(window))
        ReleaseWindow(window);
}

bool CWindow::IsActive() const { return fWindowRef && IsWindowActive(fWindowRef); }

bool CWindow::IsKeyWindow() const { return IsActive() && GetUserFocusWindow() == fWindowRef; }

void CWindow::Show() {
    if (!fWindowRef)
        return;
    fOpened = true;
    ShowWindow(fWindowRef);
}

HIViewRef CWindow::GetContentHIView() const {
    if (HIViewRef container = fViewManager.GetContainer())
        return container;
    HIViewRef content = nullptr;
    if (fWindowRef)
        HIViewFindByID(HIViewGetRoot(fWindowRef), kHIViewWindowContentID, &content);
    return content;
}

Rect CWindow::GetContentBounds() const {
    HIRect bounds = {};
    if (fWindowRef)
        HIWindowGetBounds(fWindowRef, kWindowContentRgn, kHICoordSpace72DPIGlobal, &bounds);
    return Rect(0, 0, float(bounds.size.height), float(bounds.size.width));
}

void CWindow::Select() {
    if (fWindowRef)
        SelectWindow(fWindowRef);
}

void CWindow::Hide() {
    if (fWindowRef)
        HideWindow(fWindowRef);
}

CDocument* CWindow::GetCurrentDocument() {
    CDocument* document = fCurrentDocument.Get();
    if (document)
        document->Retain();
    return document;
}

void CWindow::SetCurrentDocument(CDocument* document) { fCurrentDocument = document; }

CFStringRef CWindow::CopyMenuTitle() {
    CFStringRef title = nullptr;
    if (fWindowRef && CopyWindowTitleAsCFString(fWindowRef, &title) != noErr)
        title = nullptr;
    return title;
}

bool CWindow::IsDirty() { return fCurrentDocument && fCurrentDocument->IsDirty(); }

long CWindow::CountDocumentsOfClass(OSType docClass) {
    if (!fCurrentDocument)
        return 0;
    return docClass == '****' || fCurrentDocument->IsKindOfClass(docClass) ? 1 : 0;
}

SmartPtr<MAEDocument> CWindow::GetDocument(OSType docClass, long index) {
    if (index != 1 || CountDocumentsOfClass(docClass) == 0)
        return SmartPtr<MAEDocument>();
    return SmartPtr<MAEDocument>(fCurrentDocument.Get());
}
