/*
 * Shows a small sheet that asks for a grep pattern's name and hands that name, or null, to a
 * completion. Starting it makes a controller and records it as the one running; typing or choosing
 * from the menu then retitles the OK button, and ending clears the record, hides the sheet, calls
 * the completion and lets the controller go. The pattern manager is only read here, so saving is
 * left to the completion.
 */
#include "prefs/window/AddGrepPatternController.h"

#include "prefs/window/SetupSheetSupport.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSWindow.h"
#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "find/XQGrepPatternManager.h"
#include "foundation/ObjectRef.h"

namespace {

constexpr CGFloat kWidth = 400, kHeight = 110;

// Holds no reference of its own: the one from new keeps the controller alive until end() releases
// it. Null means that a sheet may be opened.
AddGrepPatternController* gRunning = nullptr;

class SheetView : public NSView {
public:
    using NSView::NSView;
    const char* className() const override { return "AddGrepPatternSheet"; }
    void drawRect(NSRect) override {
        NSColor::colorWithCalibratedWhite(0.92, 1)->set();
        NSRectFill(bounds());
    }
};

}  // namespace

AddGrepPatternController* AddGrepPatternController::running() { return gRunning; }

AddGrepPatternController::AddGrepPatternController(Completion completion)
    : NSWindowController(nullptr), fCompletion(std::move(completion)) {}

NSWindow* AddGrepPatternController::loadWindow() {
    NSWindow* sheet = NSWindow::windowWithContentRect(NSMakeRect(0, 0, kWidth, kHeight), NSWindowStyleMaskBorderless);
    if (!sheet)
        return nullptr;
    auto* content = new SheetView(NSMakeRect(0, 0, kWidth, kHeight));
    sheet->setContentView(content);
    // The window retains its content view, so the reference from new is given up here and the
    // pointer stays usable below.
    content->release();
    Place(content, NSTextField::labelWithString(NSSTR("Save the search and replacement as the grep pattern:"),
                                                NSMakeRect(20, 12, 360, 18)));
    fField = Place(content, new NSTextField(NSMakeRect(20, 36, 290, 22)));
    fField->setChangeHandler([this](NSTextField*) { updateOK(); });
    fPatterns = Place(content, new NSPopUpButton(NSMakeRect(318, 36, 62, 22), true));
    auto button = [&](NSString* title, CGFloat x, NSControlAction action) {
        auto* made = Place(content, new NSButton(NSMakeRect(x, 72, 80, 26)));
        made->setTitle(title);
        made->setBezelStyle(NSBezelStyleRounded);
        made->cell()->setBordered(true);
        made->setTarget(this);
        made->setAction(action);
        return made;
    };
    fCancel = button(NSSTR("Cancel"), 212, [](NSObject* t, NSObject*) { static_cast<AddGrepPatternController*>(t)->cancel(); });
    fOK = button(NSSTR("Add"), 300, [](NSObject* t, NSObject*) { static_cast<AddGrepPatternController*>(t)->ok(); });
    // Needs fPatterns, so it cannot come before the pop-up button is made.
    fillPatternsMenu();
    return sheet;
}

void AddGrepPatternController::fillPatternsMenu() {
    auto menu = Adopt(new NSMenu(NSSTR("Grep Patterns")));
    menu->setAutoenablesItems(false);
    menu->setFont(NSFont::systemFontOfSize(NSFont::smallSystemFontSize()));
    auto title = Adopt(new NSMenuItem(NSSTR("Patterns"), NSControlAction(nullptr)));
    menu->addItem(title.Get());  // a pull-down's title
    XQGrepPatternManager& patterns = XQGrepPatternManager::Shared();
    for (size_t i = 0; i < patterns.NumberOfPatterns(); ++i) {
        CFStringRef name = nullptr, search = nullptr, replace = nullptr;
        // Unreadable or nameless patterns are left out, so menu positions may differ from the
        // manager's indexes; a choice is therefore passed on by title.
        if (patterns.GetPatternAtIndex(i, &name, &search, &replace) != noErr || !name)
            continue;
        auto item = Adopt(new NSMenuItem(const_cast<NSString*>(name), [](NSObject* target, NSObject* sender) {
            static_cast<AddGrepPatternController*>(target)->didChooseGrepPattern(static_cast<NSMenuItem*>(sender)->title());
        }));
        item->setTarget(this);
        menu->addItem(item.Get());
    }
    fPatterns->popUpCell()->setMenu(menu.Get());
}

// Asks the manager afresh on each call, so the title follows the patterns as they are now.
NSString* AddGrepPatternController::okButtonTitle() const {
    NSString* name = fField ? fField->stringValue() : nullptr;
    const bool known = name && XQGrepPatternManager::Shared().IndexOfPatternWithName(name) != XQGrepPatternManager::kNotFound;
    return known ? NSSTR("Replace") : NSSTR("Add");
}

void AddGrepPatternController::updateOK() {
    // The field's change handler is set before the button exists, so fOK can still be null.
    if (fOK)
        fOK->setTitle(okButtonTitle());
}

void AddGrepPatternController::didChooseGrepPattern(NSString* name) {
    fField->setStringValue(name);
    window()->makeFirstResponder(fField);
    // Called directly, so the title is right whether or not setting the text runs the change
    // handler.
    updateOK();
}

void AddGrepPatternController::end(int code) {
    // A repeated call finds the record cleared and stops, so the completion and the release happen
    // once.
    if (gRunning != this)
        return;
    // Cleared before the completion runs, so that the completion can open a new sheet.
    gRunning = nullptr;
    if (NSWindow* sheet = windowIfLoaded())
        sheet->orderOut();
    // Only code 1 reports the field's text; any other code reports null.
    ObjectRef<NSString*> name = code == 1 ? fField->stringValue() : nullptr;
    auto completion = std::move(fCompletion);
    if (completion)
        completion(name.Get());
    // Comes last, since it may destroy the controller.
    release();
}

bool RunAddGrepPatternSheet(WindowRef parent, AddGrepPatternController::Completion completion) {
    // The sheet already up comes forward, and the new request's completion is dropped without
    // being called.
    if (gRunning) {  // one at a time
        gRunning->window()->makeKeyAndOrderFront();
        return false;
    }
    auto* controller = new AddGrepPatternController(std::move(completion));  // keeps itself while up
    NSWindow* sheet = controller->window();
    if (!sheet) {
        controller->release();
        return false;
    }
    // Set only once the window exists, so a failed start does not block the next request.
    gRunning = controller;
    controller->updateOK();
    ShowSheetAtTopOf(sheet, parent ? NSWindow::windowForWindowRef(parent) : nullptr, controller->fField);
    return true;
}
