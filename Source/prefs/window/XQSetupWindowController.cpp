/*
 * Builds the setup window with a bar of buttons on top and the selected editor below. Editor
 * classes are registered by name; when the window loads, loadModules reads a property list, makes
 * an editor for each entry whose class is registered, and windowDidLoad adds a button for each.
 * Selecting an editor swaps its view into the editor area, loading that view on first use.
 * Registration therefore has to come before the window is first asked for.
 */
#include "prefs/window/XQSetupWindowController.h"

#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSScreen.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/NSLog.h"
#include "Graphics/NSColor.h"
#include "HIToolbox/MacWindows.h"

namespace {

// The editor area gets what the bar leaves, 400 - 44 = 356 points, the height the list panes are
// laid out for.
constexpr CGFloat kWidth = 520, kHeight = 400, kBarHeight = 44;
constexpr unsigned short kEscapeKeyCode = 53;

std::string UTF8(const NSString* text) { return text ? CFStringGetUTF8(text) : std::string(); }

std::map<std::string, XQSetupEditor::Class>& EditorClasses() {
    // Made on first use, so classes can be registered at any time, even during static
    // initialization.
    static std::map<std::string, XQSetupEditor::Class> classes;
    return classes;
}

bool (*gSupportFolderTest)() = nullptr;

XQSetupWindowController* gShared = nullptr;

class SetupWindow : public NSWindow {
public:
    // Returns null when the system window cannot be made; loadWindow passes that on, and the
    // select methods then do nothing.
    static SetupWindow* Make(NSRect content) {
        const NSWindowStyleMask style = NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable;
        WindowRef window = MakeWindowRef(content, style, kDocumentWindowClass);
        return window ? new SetupWindow(window, style) : nullptr;
    }
    const char* className() const override { return "XQSetupEditorWindow"; }
    void keyDown(NSEvent* event) override {
        // Escape goes to the controller only if it is a setup window controller; other keys take
        // the normal path.
        auto* controller = dynamic_cast<XQSetupWindowController*>(windowController());
        if (controller && event->keyCode() == kEscapeKeyCode) {
            controller->cancel();
            return;
        }
        NSWindow::keyDown(event);
    }

private:
    SetupWindow(WindowRef window, NSWindowStyleMask style) : NSWindow(window, style, true) {}
};

// The bar of editor buttons across the top.
class ToolbarView : public NSView {
public:
    using NSView::NSView;
    const char* className() const override { return "XQSetupToolbar"; }
    void drawRect(NSRect) override {
        NSColor::colorWithCalibratedWhite(0.86, 1)->set();
        NSRectFill(bounds());
        NSColor::colorWithCalibratedWhite(0.65, 1)->set();
        // A one-point line at y 43, the edge that meets the editor area.
        NSRectFill(NSMakeRect(0, bounds().size.height - 1, bounds().size.width, 1));
    }
};

}  // namespace

// --- Editors ---------------------------------------------------------------------

bool XQSetupEditor::canLoadEditor() { return !gSupportFolderTest || gSupportFolderTest(); }

// A null function removes the test, and canLoadEditor then answers true.
void XQSetupEditor::setSupportFolderTest(bool (*available)()) { gSupportFolderTest = available; }

void XQSetupEditor::registerEditorClass(const Class& editorClass) {
    // Entries without a name or a make function are refused, so loadModules can call make
    // unchecked. A second class of the same name replaces the first.
    if (editorClass.name && editorClass.make)
        EditorClasses()[editorClass.name] = editorClass;
}

NSView* XQSetupEditor::view() {
    if (!fView) {
        // Stored before viewDidLoad runs, so that code there can call view() without loading
        // again. If loadView gives null, nothing is kept and the next call tries again.
        fView = Adopt(loadView());
        if (fView)
            viewDidLoad();
    }
    return fView.Get();
}

// --- The window ------------------------------------------------------------------

XQSetupWindowController* XQSetupWindowController::sharedSetupWindowController() {
    if (!gShared)
        gShared = new XQSetupWindowController;  // kept for the process
    return gShared;
}

// Starts without a window; loadWindow makes it when window() is first asked for.
XQSetupWindowController::XQSetupWindowController() : NSWindowController(nullptr) {}

NSWindow* XQSetupWindowController::loadWindow() {
    SetupWindow* window = SetupWindow::Make(NSMakeRect(0, 0, kWidth, kHeight));
    if (!window)
        return nullptr;
    auto content = Adopt(new NSView(NSMakeRect(0, 0, kWidth, kHeight)));
    auto bar = Adopt<NSView*>(new ToolbarView(NSMakeRect(0, 0, kWidth, kBarHeight)));
    // The bar must be added first: windowDidLoad takes the front subview as the place for the
    // buttons.
    content->addSubview(bar.Get());
    fEditorArea = Adopt(new NSView(NSMakeRect(0, kBarHeight, kWidth, kHeight - kBarHeight)));
    content->addSubview(fEditorArea.Get());
    window->setContentView(content.Get());
    return window;
}

void XQSetupWindowController::loadModules() {
    NSString* path = NSBundle::mainBundle()->pathForResource(NSSTR("XQSetupEditorRegistry"), NSSTR("plist"));
    NSArray* entries = path ? NSArray::arrayWithContentsOfFile(path) : nullptr;
    // With no list, or when the support folder test fails, no editors are made and the window
    // opens with an empty bar.
    if (!entries || !XQSetupEditor::canLoadEditor())
        return;
    for (NSUInteger i = 0; i < entries->count(); ++i) {
        auto* entry = dynamic_cast<NSDictionary*>(entries->objectAtIndex(i));
        auto* name = entry ? dynamic_cast<NSString*>(entry->objectForKey(NSSTR("Classname"))) : nullptr;
        auto* identifier = entry ? dynamic_cast<NSString*>(entry->objectForKey(NSSTR("Identifier"))) : nullptr;
        // A missing or non-string class name is treated like an unregistered class, and the entry
        // is skipped without stopping the rest.
        auto found = name ? EditorClasses().find(UTF8(name)) : EditorClasses().end();
        if (found == EditorClasses().end() || !identifier)
            continue;  // a class the program does not have
        auto editor = Adopt(found->second.make());
        if (!editor) {
            NSLog(NSSTR("Couldn't make setup configuration module module for config %@"), entry);
            continue;
        }
        auto* title = dynamic_cast<NSString*>(entry->objectForKey(NSSTR("Name")));
        // An entry without a usable Name shows its identifier as the title.
        editor->fTitle = title ? title : identifier;
        editor->fIdentifier = identifier;
        // The map serves lookups and is sorted by identifier; fIdentifiers keeps the order of the
        // property list, which sets the order of the buttons and the editor selected first.
        fModules[UTF8(identifier)] = editor;
        fIdentifiers.push_back(identifier);
    }
}

void XQSetupWindowController::windowDidLoad() {
    // At the top right of the first screen's visible area, 247 points in from its right edge.
    NSArray* screens = NSScreen::screens();
    // Without a screen the window stays where it was made.
    if (auto* screen = screens && screens->count() > 0 ? dynamic_cast<NSScreen*>(screens->objectAtIndex(0)) : nullptr) {
        const NSRect visible = screen->visibleFrame();
        NSRect frame = window()->frame();
        // On a visible area 1440 wide starting at 0, a frame 520 wide lands at 1440 - 520 - 247 =
        // 673.
        frame.origin.x = visible.origin.x + visible.size.width - frame.size.width - 227 - 20;
        // Screen coordinates start at the bottom, so this leaves 10 points between the window's
        // top and that of the visible area.
        frame.origin.y = visible.origin.y + visible.size.height - frame.size.height - 10;
        window()->setFrame(frame, false);
    }
    // Must come before the loop, which makes one button per loaded identifier.
    loadModules();
    NSView* bar = window()->contentView()->subviews().front();
    CGFloat x = 12;
    for (const auto& identifier : fIdentifiers) {
        // Not null here, because loadModules fills fModules and fIdentifiers together.
        XQSetupEditor* editor = moduleWithIdentifier(identifier.Get());
        // Buttons start at x 12, 130, 248 and so on: 110 wide with a gap of 8. A height of 26 at y
        // 9 centres them in the 44-point bar.
        auto button = Adopt(new NSButton(NSMakeRect(x, 9, 110, 26)));
        button->setTitle(editor->title());
        button->setIdentifier(identifier.Get());
        button->setBezelStyle(NSBezelStyleRounded);
        button->cell()->setBordered(true);
        button->setTarget(this);
        // The lambda captures nothing, so it recovers the controller from the target and the
        // module from the identifier set on the button above.
        button->setAction([](NSObject* target, NSObject* sender) {
            static_cast<XQSetupWindowController*>(target)->switchToModule(static_cast<NSButton*>(sender)->identifier());
        });
        bar->addSubview(button.Get());
        fButtons.push_back(button);
        x += 118;
    }
    if (fIdentifiers.empty()) {
        NSLog(NSSTR("%@"), NSSTR("Toolbar item identifiers array is empty."));
        return;
    }
    selectModuleWithIdentifier(fIdentifiers.front().Get());
}

// Returns a borrowed pointer, or null for a null or unknown identifier.
XQSetupEditor* XQSetupWindowController::moduleWithIdentifier(NSString* identifier) const {
    auto found = identifier ? fModules.find(UTF8(identifier)) : fModules.end();
    return found == fModules.end() ? nullptr : found->second.Get();
}

NSButton* XQSetupWindowController::toolbarButton(NSString* identifier) const {
    for (const auto& button : fButtons)
        if (identifier && button->identifier() && CFEqual(button->identifier(), identifier))
            return button.Get();
    return nullptr;
}

NSString* XQSetupWindowController::selectedModuleIdentifier() const {
    return fCurrent ? fCurrent->identifier() : nullptr;
}

void XQSetupWindowController::selectModuleWithIdentifier(NSString* identifier) {
    // Asking for the window loads it, and with it the modules, so this has to come before the
    // lookup.
    if (!window())
        return;
    XQSetupEditor* editor = moduleWithIdentifier(identifier);
    // An unknown identifier leaves the current editor in place, and selecting the current one
    // again calls none of its hooks.
    if (!editor || editor == fCurrent.Get())
        return;
    if (XQSetupEditor* old = fCurrent.Get()) {
        // The old editor is fully taken out before the new one hears anything. fCurrent changes
        // only after didSelectEditor, so during these hooks selectedModuleIdentifier still names
        // the old editor.
        old->willUnselectEditor();
        old->view()->removeFromSuperview();
        old->didUnselectEditor();
    }
    editor->willSelectEditor();
    // May load the view now. An editor without a view is still selected, with the area left empty.
    NSView* view = editor->view();
    if (view) {
        view->setFrame(fEditorArea->bounds());
        fEditorArea->addSubview(view);
    }
    editor->didSelectEditor();
    fCurrent = editor;
    auto title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Setup: %@"), editor->title()));
    SetWindowTitleWithCFString(window()->windowRef(), title.Get());
    // Sets every button, so the one of the previous editor is switched off too.
    for (const auto& button : fButtons)
        button->setState(CFEqual(button->identifier(), identifier) ? NSControlStateValueOn : NSControlStateValueOff);
    if (NSView* first = editor->initialFirstResponder())
        window()->makeFirstResponder(first);
    window()->contentView()->setNeedsDisplay(true);
}

// On the first call, loading the window selects the first module and this then switches to the
// wanted one. If the identifier is unknown, the window is still shown with its present editor.
void XQSetupWindowController::selectAndShow(NSString* identifier) {
    if (!window())
        return;
    selectModuleWithIdentifier(identifier);
    showWindow(nullptr);
}

// These names are looked up as the Identifier values of the property list, not its Classname
// values, so the two must agree.
void XQSetupWindowController::selectBookmarksEditor() { selectAndShow(NSSTR("XQBookmarksListPane")); }
void XQSetupWindowController::selectFiltersEditor() { selectAndShow(NSSTR("XQFiltersListPane")); }
void XQSetupWindowController::selectPatternsEditor() { selectAndShow(NSSTR("XQPatternsListPane")); }

bool XQSetupWindowController::isBookmarksEditorSelected() const {
    // Nothing is selected when no module could be loaded, and CFEqual must not be given that null.
    return selectedModuleIdentifier() && CFEqual(selectedModuleIdentifier(), CFSTR("XQBookmarksListPane"));
}
bool XQSetupWindowController::isFiltersEditorSelected() const {
    return selectedModuleIdentifier() && CFEqual(selectedModuleIdentifier(), CFSTR("XQFiltersListPane"));
}
bool XQSetupWindowController::isPatternsEditorSelected() const {
    return selectedModuleIdentifier() && CFEqual(selectedModuleIdentifier(), CFSTR("XQPatternsListPane"));
}
