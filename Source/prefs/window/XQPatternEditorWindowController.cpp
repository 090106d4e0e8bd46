/*
 * Runs a small sheet for one grep pattern, from filling its fields to storing the result.
 * beginSheet creates the controller, and asking for its window makes loadWindow build the fields
 * and buttons, so that must come before the fields are filled. Buttons and keys lead to ok or
 * cancel, and both finish in end, which hides the sheet, reports the outcome and drops the
 * controller's reference. gRunning ties these together: it marks the one controller that is up.
 */
#include "prefs/window/XQPatternEditorWindowController.h"

#include "prefs/window/SetupSheetSupport.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSWindow.h"
#include "Graphics/NSColor.h"
#include "find/XQGrepPatternManager.h"
#include "foundation/ObjectRef.h"

namespace {

constexpr CGFloat kWidth = 440, kHeight = 190;
constexpr unsigned short kEscapeKeyCode = 53, kReturnKeyCode = 36;

// Null while no sheet is up. beginSheet sets it once the window exists and end clears it; it holds
// no extra reference.
XQPatternEditorWindowController* gRunning = nullptr;

class SheetView : public NSView {
public:
    using NSView::NSView;
    const char* className() const override { return "PatternEditorSheet"; }
    void drawRect(NSRect) override {
        NSColor::colorWithCalibratedWhite(0.92, 1)->set();
        NSRectFill(bounds());
        NSColor::colorWithCalibratedWhite(0.6, 1)->set();
        NSRectFill(NSMakeRect(0, bounds().size.height - 1, bounds().size.width, 1));
    }
    // Return counts only while Save is enabled; otherwise it goes on to NSView like any other key.
    void keyDown(NSEvent* event) override {
        if (gRunning && event->keyCode() == kEscapeKeyCode)
            gRunning->cancel();
        else if (gRunning && event->keyCode() == kReturnKeyCode && gRunning->okButton()->isEnabled())
            gRunning->ok();
        else
            NSView::keyDown(event);
    }
};

// The button comes back with the reference from new still held; loadWindow hands it straight to
// Place.
NSButton* MakeButton(NSString* title, NSRect frame, NSObject* target, NSControlAction action) {
    auto* button = new NSButton(frame);
    button->setTitle(title);
    button->setBezelStyle(NSBezelStyleRounded);
    button->cell()->setBordered(true);
    button->setTarget(target);
    button->setAction(action);
    return button;
}

}  // namespace

XQPatternEditorWindowController* XQPatternEditorWindowController::running() { return gRunning; }

XQPatternEditorWindowController* XQPatternEditorWindowController::beginSheet(NSWindow* parent, size_t index,
                                                                             std::function<void(bool)> ended) {
    // The index and callback of this second call go unused; the running sheet keeps its own.
    if (gRunning) {  // one at a time: the one up comes to the front
        gRunning->window()->makeKeyAndOrderFront();
        return gRunning;
    }
    auto* controller = new XQPatternEditorWindowController(index, std::move(ended));  // keeps itself while up
    NSWindow* sheet = controller->window();
    // Without a window the creating reference is dropped here, since end will not run. The
    // callback is not called; the null result tells the caller.
    if (!sheet) {
        controller->release();
        return nullptr;
    }
    gRunning = controller;
    XQGrepPatternManager& patterns = XQGrepPatternManager::Shared();
    CFStringRef name = nullptr, search = nullptr, replace = nullptr;
    if (index != kNewPattern && patterns.GetPatternAtIndex(index, &name, &search, &replace) == noErr) {
        controller->fName->setStringValue(const_cast<NSString*>(name));
        controller->fSearch->setStringValue(const_cast<NSString*>(search));
        controller->fReplace->setStringValue(const_cast<NSString*>(replace));
    } else {
        // Also reached when the index no longer names a pattern. The fields then stay empty, and
        // saving adds a pattern instead of replacing one.
        controller->fIndex = kNewPattern;
    }
    // A new pattern starts with empty fields, so this disables Save before the sheet appears.
    controller->updateOK();
    ShowSheetAtTopOf(sheet, parent, controller->fName);
    return controller;
}

XQPatternEditorWindowController::XQPatternEditorWindowController(size_t index, std::function<void(bool)> ended)
    : NSWindowController(nullptr), fIndex(index), fEnded(std::move(ended)) {}

NSWindow* XQPatternEditorWindowController::loadWindow() {
    NSWindow* sheet = NSWindow::windowWithContentRect(NSMakeRect(0, 0, kWidth, kHeight), NSWindowStyleMaskBorderless);
    if (!sheet)
        return nullptr;
    auto* content = new SheetView(NSMakeRect(0, 0, kWidth, kHeight));
    sheet->setContentView(content);
    content->release();
    const char* const labels[] = {"Name:", "Search:", "Replace:"};
    // Same order as the labels, since one index serves both. Rows are 34 apart, which puts the
    // fields at 20, 54 and 88.
    NSTextField** fields[] = {&fName, &fSearch, &fReplace};
    for (int i = 0; i < 3; ++i) {
        Place(content, NSTextField::labelWithString(NSString::stringWithUTF8String(labels[i]),
                                                     NSMakeRect(20, 22 + i * 34, 70, 20)));
        *fields[i] = Place(content, new NSTextField(NSMakeRect(94, 20 + i * 34, 326, 22)));
        (*fields[i])->setChangeHandler([this](NSTextField*) { updateOK(); });
    }
    fCancel = Place(content, MakeButton(NSSTR("Cancel"), NSMakeRect(248, 146, 80, 26), this, [](NSObject* target, NSObject*) {
        static_cast<XQPatternEditorWindowController*>(target)->cancel();
    }));
    fOK = Place(content, MakeButton(NSSTR("Save"), NSMakeRect(340, 146, 80, 26), this, [](NSObject* target, NSObject*) {
        static_cast<XQPatternEditorWindowController*>(target)->ok();
    }));
    return sheet;
}

// The change handlers are attached before the Save button exists, hence the test of fOK.
void XQPatternEditorWindowController::updateOK() {
    if (fOK)
        fOK->setEnabled(fName->stringValue()->length() > 0 && fSearch->stringValue()->length() > 0);
}

void XQPatternEditorWindowController::ok() {
    // Tested again because ok is public and can be called without going through the button.
    if (!fOK->isEnabled())
        return;
    XQGrepPatternManager& patterns = XQGrepPatternManager::Shared();
    const OSStatus status = fIndex == kNewPattern
                                ? patterns.AddPattern(fName->stringValue(), fSearch->stringValue(), fReplace->stringValue())
                                : patterns.SetPatternAtIndex(fIndex, fName->stringValue(), fSearch->stringValue(),
                                                             fReplace->stringValue());
    // A failed store closes the sheet too, with the callback told false.
    end(status == noErr);
}

void XQPatternEditorWindowController::end(bool saved) {
    // A second call finds gRunning changed and returns, so the reference is released only once.
    if (gRunning != this)
        return;
    // Cleared before the callback runs, so that the callback can begin another sheet.
    gRunning = nullptr;
    if (NSWindow* sheet = windowIfLoaded())
        sheet->orderOut();
    // Moved to a local, so the function no longer depends on the controller's member while it
    // runs.
    auto ended = std::move(fEnded);
    if (ended)
        ended(saved);
    // Must come last: it may destroy the controller.
    release();
}
