/*
 * Runs an alert as a sheet on a HIToolbox window, holding references to the CWindow and its
 * WindowRef until they are replaced or the proxy is destroyed. cleanupAfterSheet reselects the
 * parent window if it is frontmost in its class, then autoreleases the proxy.
 */
#include "controls/XQSheetProxy.h"

#include "foundation/AppIdentity.h"
#include "windows/CWindow.h"

XQSheetProxy::~XQSheetProxy() {
    if (_HIWindow)
        ReleaseWindow(_HIWindow);
    if (_window)
        TObjectRelease(static_cast<TObject*>(_window));
}

void XQSheetProxy::prepareForSheetOnHIToolboxWindow(WindowRef window) {
    // Retained before the old one is released, so passing the window already held cannot free it
    // in between.
    if (window)
        RetainWindow(window);
    if (_HIWindow)
        ReleaseWindow(_HIWindow);
    _HIWindow = window;
}

void XQSheetProxy::beginAlert(NSAlert* alert, CWindow* window, CompletionBlock completion) {
    if (window)
        TObjectRetain(static_cast<TObject*>(window));
    if (_window)
        TObjectRelease(static_cast<TObject*>(_window));
    _window = window;
    prepareForSheetOnHIToolboxWindow(window ? window->GetWindowRef() : nullptr);
    alert->beginSheetModalForWindow(_HIWindow, [alert, completion = std::move(completion)](NSModalResponse code) {
        alert->orderOutSheet();
        if (completion)
            completion(code);
    });
}

void XQSheetProxy::cleanupAfterSheet() {
    PerformWithScreenUpdatesDisabled([this] {
        if (!_HIWindow || !IsValidWindowPtr(_HIWindow))
            return;
        WindowClass windowClass = kDocumentWindowClass;
        if (GetWindowClass(_HIWindow, &windowClass) != noErr)
            windowClass = kDocumentWindowClass;
        if (GetFrontWindowOfClass(windowClass, true) == _HIWindow)
            SelectWindow(_HIWindow);
    });
    autorelease();
}
