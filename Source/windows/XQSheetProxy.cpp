#include "windows/XQSheetProxy.h"

#include "Dispatch/Dispatch.h"
#include "foundation/AppIdentity.h"
#include "windows/CWindow.h"

XQSheetProxy::~XQSheetProxy() {
    if (_HIWindow)
        ReleaseWindow(_HIWindow);
    if (_window)
        TObjectRelease(static_cast<TObject*>(_window));
}

void XQSheetProxy::prepareForSheetOnHIToolboxWindow(WindowRef window) {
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
    alert->beginSheetModalForWindow(_HIWindow, [this, alert, completion = std::move(completion)](NSModalResponse code) {
        alert->orderOutSheet();
        retain();  // held until the clean-up below has looked
        try {
            if (completion)
                completion(code);
        } catch (...) {
            CleanUpLater();
            throw;
        }
        CleanUpLater();
    });
}

// Queued behind whatever the completion block queued, so that it runs last.
void XQSheetProxy::CleanUpLater() {
    dispatch_async(dispatch_get_main_queue(), [this] {
        if (!_cleanedUp)
            cleanupAfterSheet();
        release();
    });
}

void XQSheetProxy::cleanupAfterSheet() {
    if (_cleanedUp)
        return;
    _cleanedUp = true;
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
