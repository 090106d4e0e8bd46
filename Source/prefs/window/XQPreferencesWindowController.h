#pragma once
// XQPreferencesWindowController: the preferences window. A list on the left
// names the modules of "QLPreferencesConfiguration" (a search field above it
// narrows the list by keywords); the selected module's view fills the right
// side, and the window grows or shrinks to fit it (at least 400 by 72 points),
// its top edge staying where it is. A switch the user asks for is animated:
// the window's frame moves to the new size in ten steps over
// 0.2 × (1 + |height difference| / 100) seconds while the new view stands
// over the old one; the old view leaves at the end.
//
// The shown module's identifier is kept in "XQPreferencesSelectedModuleIdentifier"
// and shown again next time; the window's place in "NSWindow Frame XQPreferences".
// Escape closes the window; the keys 1-9, "[" and "]" choose modules.
//
// Life: one controller, made on the first request and kept in a process-wide
// reference. Closing the window stops a running switch and lets the
// controller go; the next request makes a new one, which loads the window and
// every module again. Modules live as long as the window; the empty module
// ("No Matches", shown for an identifier that names no module and for an
// empty list) lives for the process. Main thread only.
//
// Failure: a module that cannot be made is logged and left out of the list.

#include "AppKit/NSSearchField.h"
#include "AppKit/NSWindowController.h"
#include "foundation/ObjectRef.h"
#include "prefs/XQPreferenceModule.h"
#include "prefs/window/XQPreferenceModuleSelectorTableView.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class XQPreferencesWindowController : public NSWindowController,
                                      public NSTableViewDataSource,
                                      public NSTableViewSelectionDelegate {
public:
    static constexpr CGFloat kMinimumModuleWidth = 400;
    static constexpr CGFloat kMinimumModuleHeight = 72;

    // The one controller, made (and its window loaded) on demand.
    static XQPreferencesWindowController* sharedPreferencesWindowController();
    // The controller if one is alive, else null.
    static XQPreferencesWindowController* existingController();
    // The Preferences command: shows the window in front.
    static void showPreferencesWindow();
    // Shows the window on that module: animated when the window is visible
    // already, else switched at once and then shown.
    static void showPreferenceWindowWithActiveModule(NSString* identifier);
    // The module that is shown for an identifier naming no module.
    static XQPreferenceModule* emptyModule();

    const char* className() const override { return "XQPreferencesWindowController"; }

    void showPreferenceModuleWithIdentifier(NSString* identifier, bool animated);
    // switchPreferenceModule: of a sender with that item identifier (animated).
    void switchPreferenceModule(NSString* itemIdentifier) { showPreferenceModuleWithIdentifier(itemIdentifier, true); }
    // cancel: and Escape: close the window.
    void cancel() { close(); }
    // The search field's text changed.
    void controlTextDidChange(NSString* text);

    XQPreferenceModule* currentModule() const { return _currentModule.Get(); }
    XQPreferenceModule* moduleWithIdentifier(NSString* identifier) const;
    std::vector<std::string> moduleIdentifiers() const { return Names(_moduleIdentifiers); }
    std::vector<std::string> filteredModuleIdentifiers() const { return Names(_filteredModuleIdentifiers); }
    XQPreferenceModuleSelectorTableView* moduleTableView() const { return _moduleTableView.Get(); }
    NSSearchField* searchField() const { return _searchField.Get(); }
    NSView* moduleContainerView() const { return _moduleContainerView.Get(); }
    NSView* leftSideView() const { return _leftSideView.Get(); }
    bool isSwitchAnimationRunning() const { return _viewSwitchAnimation != nullptr; }
    // Ends a running switch at once, as its last step would.
    void stopSwitchAnimation();
    // The keys the window hands the list; true when one chose a module.
    bool handleWindowKey(NSEvent* event);

    // NSTableViewDataSource, NSTableViewSelectionDelegate
    NSInteger numberOfRowsInTableView(NSTableView*) override;
    NSObject* tableViewObjectValue(NSTableView*, NSTableColumn*, NSInteger row) override;
    void tableViewSelectionDidChange(NSTableView* table) override;
    // NSWindowDelegate
    void windowDidMove(NSNotification*) override;
    void windowWillClose(NSNotification*) override;

protected:
    XQPreferencesWindowController();
    ~XQPreferencesWindowController() override;
    NSWindow* loadWindow() override;
    void windowDidLoad() override;

private:
    struct SwitchAnimation;
    static std::vector<std::string> Names(const std::vector<ObjectRef<NSString*>>& identifiers);
    void loadModules();
    void widenListToItsCells();
    NSRect windowFrameForModuleView(NSView* view, NSPoint* viewOrigin) const;
    void switchAtOnce(XQPreferenceModule* module, NSView* view, NSRect frame, NSPoint origin);
    void beginSwitchAnimation(XQPreferenceModule* module, NSView* view, NSRect frame, NSPoint origin);
    void animationProgressed(unsigned generation);
    void animationDidEnd();
    void selectRowAlone(NSInteger row);
    NSInteger rowOfIdentifier(NSString* identifier) const;

    ObjectRef<NSView*> _leftSideView;
    ObjectRef<NSView*> _moduleContainerView;
    ObjectRef<XQPreferenceModuleSelectorTableView*> _moduleTableView;
    std::vector<ObjectRef<NSString*>> _moduleIdentifiers;
    std::vector<ObjectRef<NSString*>> _filteredModuleIdentifiers;
    ObjectRef<NSSearchField*> _searchField;
    std::map<std::string, ObjectRef<XQPreferenceModule*>> _modules;
    ObjectRef<XQPreferenceModule*> _currentModule;
    std::unique_ptr<SwitchAnimation> _viewSwitchAnimation;
    unsigned _animationGeneration = 0;
    bool _showingModule = false;
};
