/*
 * A sheet asks for a name and writes a colour set under it as a file in the colour schemes folder.
 * Typing and the pop-up menu both end in setColorSetName, which refreshes the button and the
 * warning through updateBindings. Saving goes from ok, by way of a question if the name is taken,
 * to endSheet, which writes the file and hands its URL to the completion. The controller keeps
 * itself alive from runSheetOnWindow to endSheet.
 */
#include "windows/XQSaveColorSetController.h"

#include "AppKit/NSAlert.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSBundle.h"
#include "CoreFoundation/NSException.h"
#include "Foundation/NSFileManager.h"
#include "foundation/CPrefManager.h"

namespace {

// Consulted only while a controller is being constructed, so it must be set before the sheet is
// begun; without it the pop-up has no names to offer.
ColorSchemeListLoader gLoader = nullptr;

NSString* const kExtension = NSSTR("xqColorScheme");
NSString* const kInsertionPointLineHighlightColor = NSSTR("InsertionPointLineHighlightColor");
NSString* const kUseCustomHighlightColor = NSSTR("UseCustomHighlightColor");
NSString* const kPrimaryHighlightColor = NSSTR("PrimaryHighlightColor");
NSString* const kSecondaryHighlightColor = NSSTR("SecondaryHighlightColor");

constexpr CGFloat kSheetWidth = 380, kSheetHeight = 132;

NSString* Localized(NSString* key) {
    // The key doubles as the default value, so a missing translation shows the key's own text. The
    // result is autoreleased, and a caller that keeps it must retain it.
    ObjectRef<CFStringRef> text = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, nullptr));
    return text ? static_cast<NSString*>(const_cast<NSString*>(text.Detach())->autorelease()) : key;
}

bool IsEmpty(const NSString* text) { return !text || CFStringGetLength(text) == 0; }

bool IsTrue(const NSObject* value) {
    // A boolean may arrive as an NSNumber or as the CoreFoundation constant. Null matches neither
    // and is false.
    if (auto* number = dynamic_cast<const NSNumber*>(value))
        return number->boolValue();
    return value == kCFBooleanTrue;
}

// The name as a file name of the folder: no separators or control
// characters, no leading dots; nil when nothing is left.
NSString* SafeFileName(NSString* name) {
    if (IsEmpty(name))
        return nullptr;
    std::u16string safe;
    for (CFIndex i = 0; i < CFStringGetLength(name); ++i) {
        const UniChar c = CFStringGetCharacterAtIndex(name, i);
        // Dots are dropped only while nothing has been kept: "..a/b" becomes "a-b", "a.b" stays as
        // it is, and "..." leaves nothing and gives null.
        if (safe.empty() && c == '.')
            continue;
        safe.push_back(c == '/' || c == ':' || c < 0x20 || c == 0x7F ? u'-' : char16_t(c));
    }
    if (safe.empty())
        return nullptr;
    ObjectRef<CFStringRef> made =
        Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(safe.data()), CFIndex(safe.size())));
    return static_cast<NSString*>(const_cast<NSString*>(made.Detach())->autorelease());
}

// The factory insertion-point highlight colour, read once.
NSObject* DefaultInsertionPointLineHighlightColor() {
    // The static is initialised once, and a missing file or entry is remembered as null too. The
    // retain lets the value outlive the autoreleased dictionary it came from.
    static NSObject* const color = []() -> NSObject* {
        NSString* path = NSBundle::mainBundle()->pathForResource(NSSTR("XQTextColorsPreferences"), NSSTR("defaults"));
        NSDictionary* defaults = path ? NSDictionary::dictionaryWithContentsOfFile(path) : nullptr;
        NSObject* value = defaults ? defaults->objectForKey(kInsertionPointLineHighlightColor) : nullptr;
        return value ? value->retain() : nullptr;
    }();
    return color;
}

template <class View> View* Place(NSView* content, View* view) {
    // The view must arrive with a reference owned by the caller. The content view takes its own,
    // and the first is then given up, so the returned pointer lives as long as the view stays in
    // its parent.
    content->addSubview(view);
    view->release();
    return view;
}

NSButton* MakeButton(NSString* title, NSRect frame, NSObject* target, NSControlAction action) {
    auto* button = new NSButton(frame);
    button->setTitle(title);
    button->setBezelStyle(NSBezelStyleRounded);
    button->cell()->setBordered(true);
    button->setTarget(target);
    button->setAction(action);
    return button;
}

// Turns a button's target back into the controller. The button actions are plain functions that
// cannot capture it, and MakeButton is given the controller as target.
XQSaveColorSetController* Controller(NSObject* target) { return dynamic_cast<XQSaveColorSetController*>(target); }

// The sheet's background.
class SheetBackground : public NSView {
public:
    using NSView::NSView;
    void drawRect(NSRect) override {
        NSColor::colorWithCalibratedWhite(0.93, 1)->set();
        NSRectFill(bounds());
        NSColor::colorWithCalibratedWhite(0.65, 1)->set();
        NSRectFill(NSMakeRect(0, bounds().size.height - 1, bounds().size.width, 1));
    }
};

}  // namespace

void SetColorSchemeListLoader(ColorSchemeListLoader loader) { gLoader = loader; }

// ---------------------------------------------------------------------------
// Life.

XQSaveColorSetController* XQSaveColorSetController::beginSaveColorSetSheet(NSWindow* parent, NSDictionary* colorSet,
                                                                           NSString* initialName,
                                                                           Completion completion) {
    // An empty set is a caller's error and raises before a controller or a sheet exists.
    if (!colorSet || colorSet->count() == 0)
        NSException::raise(NSInternalInconsistencyException, NSSTR("Must pass a populated colorSet dictionary."));
    auto* controller = new XQSaveColorSetController(colorSet, initialName);
    controller->runSheetOnWindow(parent, std::move(completion));
    // Gives up the creation reference. From here the one taken in runSheetOnWindow holds the
    // controller, and the caller does not own the returned pointer.
    controller->release();
    return controller;
}

XQSaveColorSetController* XQBeginSaveColorSetSheet(NSWindow* parent, NSDictionary* colorSet, NSString* initialName,
                                                   XQSaveColorSetController::Completion completion) {
    return XQSaveColorSetController::beginSaveColorSetSheet(parent, colorSet, initialName, std::move(completion));
}

XQSaveColorSetController::XQSaveColorSetController(NSDictionary* colorSet, NSString* initialName)
    : NSWindowController(nullptr),
      _colorSet(colorSet),
      _initialName(initialName),
      _colorSetsRoot(CPrefManager::SupportItemURL(NSSTR("Color Schemes"), true)) {
    NSMutableArray* names = NSMutableArray::array();
    NSArray* schemes = gLoader ? gLoader() : nullptr;
    // Entries that are not dictionaries, or whose name is not a string, are skipped. _colorSets
    // therefore holds strings only, and the menu code relies on that when it casts.
    for (NSUInteger i = 0; schemes && i < schemes->count(); ++i)
        if (auto* reference = dynamic_cast<NSDictionary*>(schemes->objectAtIndex(i)))
            if (auto* name = dynamic_cast<NSString*>(reference->objectForKey(NSSTR("name"))))
                names->addObject(name);
    _colorSets = names->count() ? static_cast<NSArray*>(names) : nullptr;
    _colorSetName = initialName ? initialName : NSSTR("");
}

XQSaveColorSetController::~XQSaveColorSetController() = default;

// What the nib "XQSaveColorSetPanel" holds: the prompt, the name field with
// the pop-up of existing names, the warning, Cancel and Save.
NSWindow* XQSaveColorSetController::loadWindow() {
    NSWindow* sheet = NSWindow::windowWithContentRect(NSMakeRect(0, 0, kSheetWidth, kSheetHeight),
                                                      NSWindowStyleMaskBorderless);
    if (!sheet)
        return nullptr;
    auto* content = new SheetBackground(NSMakeRect(0, 0, kSheetWidth, kSheetHeight));
    sheet->setContentView(content);
    content->release();
    Place(content, NSTextField::labelWithString(Localized(NSSTR("Save color scheme as:")), NSMakeRect(20, 12, 340, 18)));
    _nameField = Place(content, new NSTextField(NSMakeRect(20, 36, 300, 22)));
    // The handler captures the bare controller; each edit goes through setColorSetName, so the
    // button and the warning follow the typing.
    _nameField->setChangeHandler([this](NSTextField* field) { setColorSetName(field->stringValue()); });
    _colorSetsPopup = Place(content, new XQActionButton(NSMakeRect(328, 36, 32, 22)));
    // Called by hand because the button is made in code and no nib loader does it.
    _colorSetsPopup->awakeFromNib();
    _colorSetsPopup->setDelegate(this);
    _warningIcon = Place(content, new NSImageView(NSMakeRect(20, 66, 16, 16)));
    _warningLabel = Place(content, NSTextField::labelWithString(nullptr, NSMakeRect(42, 66, 318, 18)));
    _cancelButton = Place(content, MakeButton(Localized(NSSTR("Cancel")), NSMakeRect(192, 96, 80, 24), this,
                                              [](NSObject* target, NSObject* sender) { Controller(target)->cancel(sender); }));
    _okButton = Place(content, MakeButton(Localized(NSSTR("Save")), NSMakeRect(280, 96, 80, 24), this,
                                          [](NSObject* target, NSObject* sender) { Controller(target)->ok(sender); }));
    return sheet;
}

void XQSaveColorSetController::runSheetOnWindow(NSWindow* parent, Completion completion) {
    retain();  // until the sheet ends
    _running = true;
    _completion = std::move(completion);
    // Asking for the window is what makes loadWindow run, so the name field can be used only after
    // this.
    NSWindow* sheet = window();
    if (!sheet) {
        // A sheet that cannot be made still ends the regular way: the completion gets null and the
        // reference taken above is given back.
        endSheet(0);
        return;
    }
    _nameField->setStringValue(_colorSetName.Get());
    updateBindings();
    if (parent) {
        // Centres the sheet across the parent's content and lines up their upper y edges. With
        // content at (100, 200) sized 800 by 600, the 380 by 132 sheet goes to x = 100 + 420 / 2 =
        // 310 and y = 200 + 600 - 132 = 668.
        const NSRect content = parent->contentRectForFrameRect(parent->frame());
        NSRect frame = sheet->frame();
        frame.origin.x = content.origin.x + (content.size.width - frame.size.width) / 2;
        frame.origin.y = content.origin.y + content.size.height - frame.size.height;
        sheet->setFrame(frame, false);
    }
    sheet->makeKeyAndOrderFront();
    sheet->makeFirstResponder(_nameField);
}

void XQSaveColorSetController::endSheet(NSInteger code) {
    // A second call does nothing, so the completion runs once and the sheet's reference is
    // released once.
    if (!_running)
        return;
    _running = false;
    if (NSWindow* sheet = windowIfLoaded())
        sheet->orderOut();
    // Written before the completion is called, so a URL it receives names a file already in place.
    // Null stands for a cancelled sheet as well as for a file that could not be written.
    NSURL* written = code == 1 ? writeColorSet() : nullptr;
    // Moved out of the member first, so the controller no longer holds what the completion
    // captured once the call is over.
    Completion completion = std::move(_completion);
    _completion = nullptr;
    if (completion)
        completion(written);
    // This may destroy the controller, so no member may be touched after it.
    release();
}

// ---------------------------------------------------------------------------
// The name and what hangs on it.

void XQSaveColorSetController::setColorSetName(NSString* name) {
    _colorSetName = name ? name : NSSTR("");
    // When the user types, the field already holds this text. Writing only a different one avoids
    // setting the field again from within its own change handler.
    if (_nameField && !CFEqual(_nameField->stringValue(), _colorSetName.Get()))
        _nameField->setStringValue(_colorSetName.Get());
    updateBindings();
}

bool XQSaveColorSetController::shouldEnableOKButton() const { return !IsEmpty(_colorSetName.Get()); }

NSString* XQSaveColorSetController::warningText() const {
    return shouldShowWarningIcon() ? Localized(NSSTR("A color scheme with this name already exists.")) : nullptr;
}

NSURL* XQSaveColorSetController::fileURLForName(NSString* name) const {
    NSString* file = SafeFileName(name);
    if (!file || !_colorSetsRoot)
        return nullptr;
    // The name is cleaned before it is used: "Night/Day" becomes Night-Day.xqColorScheme in the
    // folder.
    NSURL* url = _colorSetsRoot->URLByAppendingPathComponent(file, false)->URLByAppendingPathExtension(kExtension);
    // Only a file directly in the folder.
    NSString* parent = url->URLByDeletingLastPathComponent()->URLByStandardizingPath()->path();
    // Both paths are standardised before the comparison, so two spellings of the same folder count
    // as equal.
    NSString* folder = _colorSetsRoot->URLByStandardizingPath()->path();
    return parent && folder && CFEqual(parent, folder) ? url : nullptr;
}

bool XQSaveColorSetController::newColorSetNameExists() const {
    NSString* name = _colorSetName.Get();
    if (IsEmpty(name))
        return false;
    // The name the sheet was opened with is no conflict, whatever its case: a set opened as "Dark"
    // is saved as "dark" without a question.
    if (_initialName && CFStringCompare(name, _initialName.Get(), kCFCompareCaseInsensitive) == kCFCompareEqualTo)
        return false;
    // Tests the same URL that writeColorSet uses, so the cleaned name decides: "a/b" conflicts
    // with an existing "a-b".
    NSURL* url = fileURLForName(name);
    return url && NSFileManager::defaultManager()->fileExistsAtPath(url->path());
}

void XQSaveColorSetController::updateBindings() {
    // The controls do not exist until loadWindow has made them, so each one is tested before use.
    if (_okButton)
        _okButton->setEnabled(shouldEnableOKButton());
    if (_warningIcon)
        _warningIcon->setImage(shouldShowWarningIcon() ? NSImage::imageNamed(NSSTR("ColorSchemeWarning")) : nullptr);
    if (_warningLabel)
        _warningLabel->setStringValue(warningText());
}

// ---------------------------------------------------------------------------
// Actions.

void XQSaveColorSetController::ok(NSObject*) {
    // The rule is applied here as well as to the button, so an empty name cannot be saved by
    // calling the action directly.
    if (!shouldEnableOKButton())
        return;
    if (!newColorSetNameExists()) {
        endSheet(1);
        return;
    }
    auto* alert = new NSAlert();
    alert->setMessageText(NSString::stringWithFormat(Localized(NSSTR("A color scheme named \u201C%@\u201D already exists.")),
                                                     _colorSetName.Get()));
    alert->setInformativeText(Localized(NSSTR("Do you want to overwrite it?")));
    alert->addButtonWithTitle(Localized(NSSTR("Overwrite")));
    alert->addButtonWithTitle(Localized(NSSTR("Cancel")));
    retain();  // while the question is up
    alert->beginSheetModalForWindow(window()->windowRef(), [this](NSModalResponse response) {
        // Any other answer leaves the sheet running, so the user can choose another name.
        if (response == NSAlertFirstButtonReturn)
            endSheet(1);
        // Comes after endSheet, which gives up the sheet's own reference; this one keeps the
        // controller alive until the handler is done.
        release();
    });
    alert->release();
}

void XQSaveColorSetController::cancel(NSObject*) { endSheet(0); }

void XQSaveColorSetController::didChooseColorSet(NSObject* sender) {
    auto* item = dynamic_cast<NSMenuItem*>(sender);
    if (auto* name = item ? dynamic_cast<NSString*>(item->representedObject()) : nullptr)
        setColorSetName(name);
}

void XQSaveColorSetController::performAction(SEL action, NSObject* sender) {
    // The action is compared by its text, not its address. Null is ruled out first because a
    // std::string cannot be built from it.
    if (action && std::string(action) == "didChooseColorSet:")
        didChooseColorSet(sender);
}

NSMenu* XQSaveColorSetController::actionButtonWillPopUpMenu(XQActionButton*, NSMenu*) {
    auto* menu = new NSMenu(NSSTR(""));
    menu->autorelease();
    // With automatic enabling off, the states set here stand, including that of the disabled
    // placeholder.
    menu->setAutoenablesItems(false);
    NSArray* names = _colorSets.Get();
    for (NSUInteger i = 0; names && i < names->count(); ++i) {
        auto* name = static_cast<NSString*>(names->objectAtIndex(i));
        NSMenuItem* item = menu->addItemWithTitle(name, "didChooseColorSet:", NSSTR(""));
        item->setTarget(this);
        // The item carries the name itself, which didChooseColorSet reads back instead of relying
        // on the title.
        item->setRepresentedObject(name);
    }
    if (menu->numberOfItems() == 0) {
        NSMenuItem* none = menu->addItemWithTitle(Localized(NSSTR("(no color schemes)")), nullptr, NSSTR(""));
        none->setEnabled(false);
    }
    return menu;
}

// ---------------------------------------------------------------------------
// Writing.

NSDictionary* XQSaveColorSetController::trimmedColorSet(NSDictionary* colorSet) {
    return trimmedColorSet(colorSet, DefaultInsertionPointLineHighlightColor());
}

NSDictionary* XQSaveColorSetController::trimmedColorSet(NSDictionary* colorSet, NSObject* factory) {
    // All removals are made in a mutable copy, so the caller's dictionary stays whole.
    NSMutableDictionary* trimmed = NSMutableDictionary::dictionaryWithDictionary(colorSet);
    NSObject* highlight = trimmed->objectForKey(kInsertionPointLineHighlightColor);
    // The highlight colour is left out only when it equals the factory one; without a factory
    // value it is kept.
    if (factory && highlight && CFEqual(factory, highlight))
        trimmed->removeObjectForKey(kInsertionPointLineHighlightColor);
    // The flag decides about the two colours, so it has to be read before it is removed below. If
    // it is false or absent, both colours go; if it is true, they stay and only the flag goes.
    if (!IsTrue(trimmed->objectForKey(kUseCustomHighlightColor))) {
        trimmed->removeObjectForKey(kPrimaryHighlightColor);
        trimmed->removeObjectForKey(kSecondaryHighlightColor);
    }
    trimmed->removeObjectForKey(kUseCustomHighlightColor);
    return static_cast<NSDictionary*>(trimmed->copy()->autorelease());
}

NSURL* XQSaveColorSetController::writeColorSet() {
    NSURL* url = fileURLForName(_colorSetName.Get());
    if (!url)
        return nullptr;
    // The true asks for an atomic write: the data goes to an auxiliary file that then takes the
    // final name, so a failed write does not leave a half-written scheme.
    return trimmedColorSet(_colorSet.Get())->writeToURL(url, true) ? url : nullptr;
}
