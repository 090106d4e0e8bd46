/*
 * Builds the preference panes in code and registers them by name, along with the module classes. A
 * pane function with settings makes one view, adds controls from top to bottom while the view
 * tracks the next free position, then adds the restore button and fits the frame last, once the
 * height is known. Check boxes and radio buttons are tied to a function that reads the stored
 * state and one that writes it, so the store decides what is shown. When the user defaults change,
 * the pane reads those values again.
 */
#include "prefs/window/PreferencePanes.h"

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSButton.h"
#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSTextField.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSUserDefaults.h"
#include "foundation/ObjectRef.h"
#include "prefs/window/XQAppearancePreferenceModule.h"
#include "prefs/window/XQFontWell.h"
#include "prefs/window/XQMenusAndShortcutsPreferenceModule.h"
#include "prefs/window/XQSetupListPanes.h"
#include "prefs/window/XQTextColorsPreferenceModule.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr CGFloat kMargin = 20, kIndent = 18, kRowHeight = 22, kSectionGap = 12, kButtonWidth = 140;

// Wide enough for the widest indented row: 18 of indent plus 380 of control is 398. One column
// with a margin on both sides is 20 + 400 + 20 = 440, the minimum pane width.
constexpr CGFloat kColumnWidth = 400;
constexpr CGFloat kMarkSide = 14, kMarkGap = 6;

// A check box or radio button: its mark (a box, or a round one) at the left,
// filled while on, the title after it.
class ChoiceCell : public NSButtonCell {
public:
    explicit ChoiceCell(NSButtonType type) {
        setButtonType(type);
        setBordered(false);
        setAlignment(NSTextAlignmentLeft);
    }
    void drawInteriorWithFrame(NSRect frame, NSView* controlView) override {
        const bool round = buttonType() == NSButtonTypeRadio;
        // Centres the mark in the row: in a frame 22 high the 14-point box starts 4 in. A corner
        // radius of half the side, 7, turns it into a circle.
        const NSRect box = NSMakeRect(frame.origin.x + 1, frame.origin.y + (frame.size.height - kMarkSide) / 2,
                                      kMarkSide, kMarkSide);
        NSBezierPath* outline = NSBezierPath::bezierPathWithRoundedRect(box, round ? kMarkSide / 2 : 3, round ? kMarkSide / 2 : 3);
        NSColor::whiteColor()->set();
        outline->fill();
        NSColor::colorWithCalibratedWhite(isHighlighted() ? 0.3 : 0.5, 1)->set();
        outline->stroke();
        if (state() == NSControlStateValueOn) {
            NSColor::colorWithCalibratedWhite(0.15, 1)->set();
            const CGFloat inset = round ? 4 : 3;
            const NSRect mark = NSMakeRect(box.origin.x + inset, box.origin.y + inset, kMarkSide - 2 * inset,
                                           kMarkSide - 2 * inset);
            NSBezierPath::bezierPathWithRoundedRect(mark, round ? mark.size.width / 2 : 1, round ? mark.size.width / 2 : 1)
                ->fill();
        }
        // The base class draws the title in what is left, 20 points in; a frame narrower than that
        // would give a negative width without the limit at 0.
        const CGFloat indent = kMarkSide + kMarkGap;
        NSButtonCell::drawInteriorWithFrame(
            NSMakeRect(frame.origin.x + indent, frame.origin.y, std::max<CGFloat>(0, frame.size.width - indent),
                       frame.size.height),
            controlView);
    }

protected:
    ~ChoiceCell() override = default;
};

// What one control shows and does: its current state, and its click.
class PaneBinding : public NSObject {
public:
    PaneBinding(NSButton* button, std::function<bool()> isOn, std::function<void()> clicked)
        : fButton(button), fIsOn(std::move(isOn)), fClicked(std::move(clicked)) {}
    const char* className() const override { return "PaneBinding"; }
    void Refresh() { fButton->setState(fIsOn() ? NSControlStateValueOn : NSControlStateValueOff); }
    // The target must be a PaneBinding, as the cast is not checked. The state is read back after
    // the click has run, so the button ends up showing what is stored, whatever the click itself
    // did to it.
    static void Click(NSObject* target, NSObject*) {
        auto* binding = static_cast<PaneBinding*>(target);
        binding->fClicked();
        binding->Refresh();
    }

private:
    NSButton* fButton;  // the pane's subview
    std::function<bool()> fIsOn;
    std::function<void()> fClicked;
};

// A module's pane: its controls top to bottom, refreshed when the defaults change.
class PreferencePaneView : public NSView {
public:
    explicit PreferencePaneView(XQPreferenceModule* module)
        : NSView(NSMakeRect(0, 0, kPreferencePaneMinWidth, kPreferencePaneMinHeight)), fModule(module) {
        // The observer captures this without keeping the view alive, so the destructor has to
        // remove it, or a later notification would reach a destroyed view.
        NSNotificationCenter::defaultCenter()->addObserver(
            this, [this](NSNotification*) { RefreshAll(); }, NSUserDefaultsDidChangeNotification, nullptr);
    }
    const char* className() const override { return "PreferencePaneView"; }

    void AddSection(NSString* title) {
        // At the top of a column fY is still kMargin, so the first heading gets no gap above it; a
        // later one starts 12 points below the last control.
        if (fY > kMargin)
            fY += kSectionGap;
        auto label = Adopt(NSTextField::labelWithString(title, NSMakeRect(fX, fY, 380, kRowHeight)));
        label->setFont(NSFont::systemFontOfSize(13));
        addSubview(label.Get());
        fY += kRowHeight;
    }
    // AddSwitch, AddRadio and the sidebar choices all go through here. The first Refresh gives the
    // button its stored state, and fBindings keeps the binding alive after this method returns, so
    // that RefreshAll can reach it.
    void AddButton(NSString* title, NSButtonType type, std::function<bool()> isOn, std::function<void()> clicked) {
        auto button = Adopt(new NSButton(NSMakeRect(fX + kIndent, fY, 380, kRowHeight)));
        button->setCell(Adopt(new ChoiceCell(type)).Get());
        button->setTitle(title);
        auto binding = Adopt(new PaneBinding(button.Get(), std::move(isOn), std::move(clicked)));
        button->setTarget(binding.Get());
        button->setAction(PaneBinding::Click);
        binding->Refresh();
        addSubview(button.Get());
        fBindings.push_back(binding);
        fY += kRowHeight;
    }
    // The new value is the opposite of the stored one, not of the button's state, so a button
    // showing an old state still flips what is stored. Both functions hold the key as a plain
    // pointer, so it must live as long as the pane; the callers pass NSSTR constants.
    void AddSwitch(NSString* title, NSString* key) {
        AddButton(
            title, NSButtonTypeSwitch, [key] { return NSUserDefaults::standardUserDefaults()->boolForKey(key); },
            [key] {
                NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
                defaults->setBool(!defaults->boolForKey(key), key);
            });
    }
    // A radio button of the integer key: on while the key reads `value`
    // (or, for the group's fallback choice, any value the others do not).
    void AddRadio(NSString* title, NSString* key, NSInteger value, std::vector<NSInteger> others = {}) {
        AddButton(
            title, NSButtonTypeRadio,
            [key, value, others] {
                const NSInteger stored = NSUserDefaults::standardUserDefaults()->integerForKey(key);
                // With others {2, 3}, a stored 7 or 0 (what integerForKey gives for a missing key)
                // turns this button on, so the group shows a choice for any number. Without others
                // the button matches its own value exactly.
                if (!others.empty())
                    return std::find(others.begin(), others.end(), stored) == others.end();
                return stored == value;
            },
            [this, key, value] {
                NSUserDefaults::standardUserDefaults()->setInteger(value, key);
                // Click refreshes its own button alone; the rest of the group has to be read again
                // for the previous choice to go off.
                RefreshAll();
            });
    }
    // A font well bound to the module's font key, with a button that opens
    // the font panel for it.
    void AddFontWell(XQFontPreferenceModule* module, NSString* title) {
        AddLabel(title);
        auto well = Adopt(new XQFontWell(NSMakeRect(fX + kIndent, fY, 270, 24)));
        addSubview(well.Get());
        // The module has the well to work with from here on. The pane adds no binding or refresher
        // for it, so RefreshAll does not set its font.
        module->setFontWell(well.Get());
        auto button = Adopt(new NSButton(NSMakeRect(fX + kIndent + 280, fY - 1, 90, 26)));
        button->setTitle(NSSTR("Select…"));
        button->setBezelStyle(NSBezelStyleRounded);
        button->cell()->setBordered(true);
        button->setTarget(well.Get());
        button->setAction([](NSObject* target, NSObject*) { static_cast<XQFontWell*>(target)->chooseFont(); });
        addSubview(button.Get());
        fY += 30;
    }
    // A field of a positive integer key: a typed whole number above 0 is stored at once.
    void AddIntegerField(NSString* title, NSString* key) {
        auto label = Adopt(NSTextField::labelWithString(title, NSMakeRect(fX + kIndent, fY + 2, 160, kRowHeight)));
        addSubview(label.Get());
        auto field = Adopt(new NSTextField(NSMakeRect(fX + kIndent + 165, fY, 60, kRowHeight)));
        field->setIdentifier(key);
        // Text being edited is left alone: storing a value while the user types changes the
        // defaults, the notification leads back here through RefreshAll, and a rewrite would
        // replace what is being typed.
        auto refresh = [key](NSTextField* shown) {
            if (!shown->isBeingEdited())
                shown->setStringValue(NSString::stringWithFormat(
                    NSSTR("%ld"), long(NSUserDefaults::standardUserDefaults()->integerForKey(key))));
        };
        refresh(field.Get());
        field->setChangeHandler([key](NSTextField* edited) {
            // Input outside 1 to 9999 is not stored and the old value stays. Typing 12 stores 1
            // and then 12; clearing the field gives 0, which is passed over. A refused text stays
            // visible until a refresh finds the field no longer being edited.
            const NSInteger value = edited->stringValue()->integerValue();
            if (value > 0 && value <= 9999)
                NSUserDefaults::standardUserDefaults()->setInteger(value, key);
        });
        fRefreshers.push_back([field = field.Get(), refresh] { refresh(field); });
        addSubview(field.Get());
        fY += kRowHeight + 4;
    }
    void AddLabel(NSString* title) {
        auto label = Adopt(NSTextField::labelWithString(title, NSMakeRect(fX + kIndent, fY, 380, kRowHeight)));
        addSubview(label.Get());
        fY += kRowHeight;
    }
    void AddRestoreDefaultsButton() {
        // Starts below the taller column, so the row clears both. The x position comes from
        // Width(), so this belongs after the last StartNextColumn: with two columns the button
        // starts at 840 - 20 - 140 = 680.
        fY = std::max(fY, fBottom) + kSectionGap;
        auto button = Adopt(new NSButton(NSMakeRect(Width() - kMargin - kButtonWidth, fY, kButtonWidth, 26)));
        button->setTitle(NSSTR("Restore Defaults"));
        button->setBezelStyle(NSBezelStyleRounded);
        button->cell()->setBordered(true);
        button->setTarget(fModule);
        button->setAction([](NSObject* module, NSObject*) { static_cast<XQPreferenceModule*>(module)->resetToModuleDefaults(); });
        addSubview(button.Get());
        AddModuleHelpButton(this, fModule, NSMakePoint(kMargin, fY));
        fY += 26;
    }
    // Sits in the middle of a pane of the minimum size and does not move fY, so it suits a pane
    // with nothing else in it. A null name becomes an empty label.
    void AddCentredName(NSString* name) {
        auto label = Adopt(NSTextField::labelWithString(
            name ? name : NSSTR(""), NSMakeRect(0, kPreferencePaneMinHeight / 2 - 12, kPreferencePaneMinWidth, 24)));
        label->cell()->setAlignment(NSTextAlignmentCenter);
        label->setFont(NSFont::systemFontOfSize(16));
        addSubview(label.Get());
    }
    // Later controls go into a column to the right, from the top.
    void StartNextColumn() {
        // The height reached so far is kept before fY goes back to the top; otherwise the restore
        // button and FitHeight would know the last column's height alone.
        fBottom = std::max(fBottom, fY);
        fX += kColumnWidth;
        fY = kMargin;
    }
    // One column gives 20 + 400 + 20 = 440; after StartNextColumn fX is 420 and the width is 420 +
    // 400 + 20 = 840.
    CGFloat Width() const { return std::max<CGFloat>(kPreferencePaneMinWidth, fX + kColumnWidth + kMargin); }
    // Called last, as it takes the final position of the controls; a shorter pane keeps the
    // minimum height of 380.
    void FitHeight() {
        fBottom = std::max(fBottom, fY);
        setFrame(NSMakeRect(0, 0, Width(), std::max<CGFloat>(kPreferencePaneMinHeight, fBottom + kMargin)));
    }
    void RefreshAll() {
        for (auto& binding : fBindings)
            binding->Refresh();
        for (auto& refresh : fRefreshers)
            refresh();
        setNeedsDisplay(true);
    }
    void drawRect(NSRect) override {
        NSColor::colorWithCalibratedWhite(0.93, 1)->set();
        NSRectFill(bounds());
    }

protected:
    ~PreferencePaneView() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }

private:
    XQPreferenceModule* fModule;  // owns the view
    std::vector<ObjectRef<PaneBinding*>> fBindings;
    std::vector<std::function<void()>> fRefreshers;  // of subviews
    CGFloat fX = kMargin, fY = kMargin, fBottom = 0;
};

NSView* NamePane(XQPreferenceModule* module) {
    auto* pane = new PreferencePaneView(module);
    pane->AddCentredName(module->name());
    return pane;
}

NSView* AppearancePane(XQPreferenceModule* module) {
    auto* pane = new PreferencePaneView(module);
    // Null when the module is of another class: the font section is then left out and the sidebar
    // choices store nothing when clicked.
    auto* appearance = dynamic_cast<XQAppearancePreferenceModule*>(module);
    if (appearance) {
        pane->AddSection(NSSTR("Lists"));
        pane->AddFontWell(appearance, NSSTR("Font of lists and sidebars:"));
    }
    pane->AddSection(NSSTR("Sidebar"));
    const struct {
        const char* title;
        NSInteger mode;
    } kModes[] = {{"Show the sidebar automatically", 0},
                  {"Always show the sidebar", 1},
                  {"Never show the sidebar", 2}};
    for (const auto& choice : kModes) {
        const NSInteger mode = choice.mode;
        // AddRadio does not fit here, since the mode is derived from two booleans and not kept
        // under one integer key. StoredSidebarMode yields 0, 1 or 2, so exactly one of the three
        // buttons is on.
        pane->AddButton(
            NSString::stringWithUTF8String(choice.title), NSButtonTypeRadio,
            [mode] { return XQAppearancePreferenceModule::StoredSidebarMode() == mode; },
            [pane, appearance, mode] {
                if (appearance)
                    appearance->setSidebarMode(mode);
                pane->RefreshAll();
            });
    }
    pane->AddRestoreDefaultsButton();
    pane->FitHeight();
    return pane;
}

NSView* EditorDefaultsPane(XQPreferenceModule* module) {
    auto* pane = new PreferencePaneView(module);
    if (auto* fonts = dynamic_cast<XQFontPreferenceModule*>(module)) {
        pane->AddSection(NSSTR("Text"));
        pane->AddFontWell(fonts, NSSTR("Default font:"));
    }
    pane->AddIntegerField(NSSTR("Tab width (spaces):"), NSSTR("EditorDefaultTabWidth"));
    pane->AddSwitch(NSSTR("Auto-indent"), NSSTR("EditorAutoIndent"));
    pane->AddSwitch(NSSTR("Show line numbers"), NSSTR("EditingWindowShowLineNumbers"));
    pane->AddSwitch(NSSTR("Show gutter"), NSSTR("EditingWindowShowGutter"));
    pane->AddSection(NSSTR("Navigation bar"));
    pane->AddSwitch(NSSTR("Document navigation"), NSSTR("NavbarShowDocumentNavigation"));
    pane->AddSwitch(NSSTR("Function menu"), NSSTR("NavbarShowFunctionMenu"));
    pane->AddSwitch(NSSTR("Marker menu"), NSSTR("NavbarShowMarkerMenu"));
    pane->AddSwitch(NSSTR("Counterpart button"), NSSTR("NavbarShowCounterpartButton"));
    pane->AddSwitch(NSSTR("Included files menu"), NSSTR("NavbarShowIncludedFilesMenu"));
    pane->AddSwitch(NSSTR("Document icon"), NSSTR("NavbarShowDocumentIcon"));
    // With the font well present, the left column ends at 352 and the right one at 318. The
    // restore button then starts at 352 + 12 = 364 and the pane becomes 364 + 26 + 20 = 410 high.
    pane->StartNextColumn();
    pane->AddSection(NSSTR("Status bar"));
    pane->AddSwitch(NSSTR("Line break menu"), NSSTR("TextStatusBarShowLineBreakMenu"));
    pane->AddSwitch(NSSTR("Language menu"), NSSTR("TextStatusBarShowLanguageMenu"));
    pane->AddSwitch(NSSTR("Text encoding menu"), NSSTR("TextStatusBarShowTextEncodingMenu"));
    pane->AddSwitch(NSSTR("Cursor position"), NSSTR("TextStatusBarShowCursorPosition"));
    pane->AddSwitch(NSSTR("Document statistics"), NSSTR("TextStatusBarShowDocumentStatistics"));
    pane->AddSwitch(NSSTR("Document date"), NSSTR("TextStatusBarShowDocumentDate"));
    pane->AddSwitch(NSSTR("Document lock state"), NSSTR("TextStatusBarShowDocumentLockState"));
    pane->AddSwitch(NSSTR("Magnification"), NSSTR("TextStatusBarShowMagnification"));
    pane->AddSection(NSSTR("Line breaks of new documents"));
    // The choice given others is the fallback of its group. The list must hold the values of the
    // other two buttons, or two of them would be on at once.
    pane->AddRadio(NSSTR("Unix (LF)"), NSSTR("DefaultLineBreakCharacter"), 1, {2, 3});
    pane->AddRadio(NSSTR("Classic Mac (CR)"), NSSTR("DefaultLineBreakCharacter"), 2);
    pane->AddRadio(NSSTR("Windows (CRLF)"), NSSTR("DefaultLineBreakCharacter"), 3);
    pane->AddRestoreDefaultsButton();
    pane->FitHeight();
    return pane;
}

NSView* PrintingPane(XQPreferenceModule* module) {
    auto* pane = new PreferencePaneView(module);
    if (auto* fonts = dynamic_cast<XQFontPreferenceModule*>(module)) {
        pane->AddSection(NSSTR("Printing font"));
        pane->AddFontWell(fonts, NSSTR("Documents print in:"));
    }
    pane->AddSection(NSSTR("Time stamp in page headers"));
    pane->AddRadio(NSSTR("Date of the document's last change"), NSSTR("PrintTimestampMode"), 1, {2});
    pane->AddRadio(NSSTR("Date of printing"), NSSTR("PrintTimestampMode"), 2);
    pane->AddRestoreDefaultsButton();
    pane->FitHeight();
    return pane;
}

// Uses nothing of the module but its reset and help, so it needs no cast. The restore row ends at
// 328; with the margin that is 348, so the pane keeps the minimum height.
NSView* ApplicationPane(XQPreferenceModule* module) {
    auto* pane = new PreferencePaneView(module);
    pane->AddSection(NSSTR("At start-up"));
    pane->AddSwitch(NSSTR("Restore the windows and documents of the last run"), NSSTR("RestoreApplicationStateAtStartup"));
    pane->AddSwitch(NSSTR("Save the application state while working"), NSSTR("AutoSaveAppState"));
    pane->AddSection(NSSTR("Windows"));
    pane->AddSwitch(NSSTR("Cascade new windows"), NSSTR("CascadeNewWindows"));
    pane->AddSwitch(NSSTR("New and opened documents share one window"), NSSTR("NewAndOpenPrefersSharedWindow"));
    pane->AddSection(NSSTR("Files"));
    pane->AddSwitch(NSSTR("Watch open documents for changes on disk"), NSSTR("WatchDocumentsOnDisk"));
    pane->AddSwitch(NSSTR("Open tar archives in a disk browser"), NSSTR("OpenDiskBrowserForTarballs"));
    pane->AddSwitch(NSSTR("Open zip archives in a disk browser"), NSSTR("OpenDiskBrowserForZipFiles"));
    pane->AddIntegerField(NSSTR("Recent documents listed:"), NSSTR("NSRecentDocumentsLimit"));
    pane->AddRestoreDefaultsButton();
    pane->FitHeight();
    return pane;
}

}  // namespace

// The action casts the target back without a check, so the target has to be the module itself. The
// pane keeps the button as a subview after the local reference goes.
void AddModuleHelpButton(NSView* pane, XQPreferenceModule* module, NSPoint origin) {
    auto button = Adopt(new NSButton(NSMakeRect(origin.x, origin.y, 26, 26)));
    button->setTitle(NSSTR("?"));
    button->setIdentifier(NSSTR("Help"));
    button->setBezelStyle(NSBezelStyleRounded);
    button->cell()->setBordered(true);
    button->setTarget(module);
    button->setAction([](NSObject* target, NSObject*) { static_cast<XQPreferenceModule*>(target)->showModuleHelp(); });
    pane->addSubview(button.Get());
}

void RegisterPreferenceModules() {
    static bool registered = false;
    if (registered)
        return;
    // Set before the work starts, so a call made during registration returns at once and does not
    // register twice.
    registered = true;
    RegisterSetupEditors();
    XQPreferenceModule::registerModuleClass(XQAppearancePreferenceModule::Class());
    XQPreferenceModule::registerModuleClass(XQFontPreferenceModule::EditorDefaultsClass());
    XQPreferenceModule::registerModuleClass(XQFontPreferenceModule::PrintingClass());
    XQPreferenceModule::registerInterface(NSSTR("XQApplicationPreferences"), ApplicationPane);
    XQPreferenceModule::registerModuleClass(XQMenusAndShortcutsPreferenceModule::Class());
    XQPreferenceModule::registerInterface(NSSTR("XQMenusAndShortcutsPreferences"),
                                          XQMenusAndShortcutsPreferenceModule::BuildPane);
    XQPreferenceModule::registerModuleClass(XQTextColorsPreferenceModule::Class());
    XQPreferenceModule::registerInterface(NSSTR("XQTextColorsPreferences"), XQTextColorsPreferenceModule::BuildPane);
    XQPreferenceModule::registerInterface(NSSTR("XQAppearancePreferences"), AppearancePane);
    XQPreferenceModule::registerInterface(NSSTR("XQEditorDefaultsPreferences"), EditorDefaultsPane);
    XQPreferenceModule::registerInterface(NSSTR("XQPrintingPreferences"), PrintingPane);
    // These names share one builder. To give one of them settings, take it out of this list and
    // register its own pane function instead.
    for (NSString* nameOnly :
         {NSSTR("XQEmptyPreferenceModule"), NSSTR("XQLanguagesPreferences"),
          NSSTR("XQTextEncodingsPreferences"), NSSTR("XQPreviewHelpersPreferences")})
        XQPreferenceModule::registerInterface(nameOnly, NamePane);
}
