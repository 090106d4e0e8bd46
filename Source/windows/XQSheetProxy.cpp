/*
 * Puts a sheet or an alert on a Carbon window through a Cocoa window made over it. Both ways of
 * beginning prepare that window first, and their ends meet in sheetDidEnd, which runs the
 * completion block and then queues the clean-up on the main queue. The _cleanedUp flag lets the
 * clean-up, and the autorelease that ends it, happen once, whether the block or the queue gets
 * there first.
 */
#include "windows/XQSheetProxy.h"

#include "Dispatch/Dispatch.h"
#include "foundation/AppIdentity.h"
#include "windows/CWindow.h"

#include <memory>

XQSheetProxy::~XQSheetProxy() {
    if (_HIWindow)
        ReleaseWindow(_HIWindow);
    if (_window)
        TObjectRelease(static_cast<TObject*>(_window));
}

NSWindow* XQSheetProxy::prepareForSheetOnHIToolboxWindow(WindowRef window) {
    // Retained before the old one is released, so that passing the window already held cannot drop
    // its last reference.
    if (window)
        RetainWindow(window);
    if (_HIWindow)
        ReleaseWindow(_HIWindow);
    _HIWindow = window;
    _nsWindow = Adopt(window ? _NSWindowCreateOverWindowRef(window) : nullptr);
    return _nsWindow.Get();
}

void XQSheetProxy::beginSheet(NSWindow* sheet, CWindow* window, CompletionBlock completion) {
    beginSheet(sheet, window ? window->GetWindowRef() : nullptr, std::move(completion));
}

void XQSheetProxy::beginSheet(NSWindow* sheet, WindowRef parent, CompletionBlock completion) {
    NSWindow* host = prepareForSheetOnHIToolboxWindow(parent);
    // Shared because two paths need the block: the sheet's end, and the failure below. Moved into
    // the handler alone, it would be gone when the sheet cannot begin.
    auto shared = std::make_shared<CompletionBlock>(std::move(completion));
    const bool begun = host && host->beginSheet(sheet, [this, sheet, shared](NSInteger code) {
        sheetDidEnd(sheet, code, *shared);
    });
    if (!begun)
        sheetDidEnd(nullptr, NSModalResponseAbort, *shared);  // a sheet up elsewhere stays up
}

void XQSheetProxy::sheetDidEnd(NSWindow* sheet, NSInteger returnCode, const CompletionBlock& completion) {
    if (sheet)
        sheet->orderOut();
    retain();  // held until the clean-up below has looked
    try {
        if (completion)
            completion(returnCode);
    } catch (...) {
        // A block that throws still gets its clean-up, which also balances the retain above.
        CleanUpLater();
        throw;
    }
    CleanUpLater();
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
        // No sheet is passed, as the alert has just ordered its own out.
        sheetDidEnd(nullptr, code, completion);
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
    // Set before the work, so that a nested or later call returns at once and the proxy is not
    // autoreleased twice.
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
