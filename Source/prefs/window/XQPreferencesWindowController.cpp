/*
 * Runs the preferences window: it builds the views, loads the modules, and moves from one module's
 * view to the next while resizing the window to fit. Clicks, keys and search text all lead to
 * showPreferenceModuleWithIdentifier, which switches at once or starts a timed animation. Table
 * rows are indexes into the filtered identifier list, so that list must be current before the
 * table reloads. _showingModule marks selection changes made by the controller itself, so they do
 * not start a switch. An animation must be ended through animationDidEnd, which completes the
 * module callbacks left open at its start.
 */
#include "prefs/window/XQPreferencesWindowController.h"

#include "Graphics/NSColor.h"
#include "AppKit/NSGeometryStrings.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSScreen.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "Dispatch/Dispatch.h"
#include "CoreFoundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "HIToolbox/MacWindows.h"
#include "prefs/window/PreferencePanes.h"
#include "prefs/window/XQPrefsNotificationConverter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kInitialListWidth = 150;
constexpr CGFloat kFieldBand = 32, kFieldInset = 6, kFieldHeight = 22;
constexpr int kProgressMarks = 10;
NSString* const kSelectedModuleKey = NSSTR("XQPreferencesSelectedModuleIdentifier");
NSString* const kAutosaveName = NSSTR("XQPreferences");

// Owned by hand: sharedPreferencesWindowController fills it, and windowWillClose clears it and
// gives the reference up.
XQPreferencesWindowController* gShared = nullptr;  // the creation reference

std::string UTF8(const NSString* text) { return text ? CFStringGetUTF8(text) : std::string(); }

// The window: Escape closes it, the list's keys choose modules.
class PreferencesWindow : public NSWindow {
public:
    static PreferencesWindow* Make(NSRect content) {
        const NSWindowStyleMask style = NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable;
        // Make exists because the window reference can fail to be created; callers get null then,
        // and loadWindow passes that null on.
        WindowRef window = MakeWindowRef(content, style, kDocumentWindowClass);
        return window ? new PreferencesWindow(window, style) : nullptr;
    }
    const char* className() const override { return "XQPreferencesWindow"; }
    void keyDown(NSEvent* event) override {
        auto* controller = dynamic_cast<XQPreferencesWindowController*>(windowController());
        // Escape is tested before the list sees the key, and the event ends here, since cancel()
        // closes the window.
        if (controller && event->keyCode() == kEscapeKeyCode) {
            controller->cancel();
            return;
        }
        if (controller && controller->handleWindowKey(event))
            return;
        NSWindow::keyDown(event);
    }

private:
    PreferencesWindow(WindowRef window, NSWindowStyleMask style) : NSWindow(window, style, true) {}
};

// The list's box: the search field across its top, the list below.
class LeftSideView : public NSView {
public:
    LeftSideView(NSRect frame, NSView* field, NSView* list) : NSView(frame), fField(field), fList(list) {
        addSubview(field);
        addSubview(list);
        // The subviews are placed here as well as in setFrame, because the base constructor
        // received the frame before the fields were set.
        LayOut();
    }
    const char* className() const override { return "XQPreferencesLeftSideView"; }
    void setFrame(NSRect frame) override {
        NSView::setFrame(frame);
        LayOut();
    }
    void drawRect(NSRect) override {
        NSColor::colorWithCalibratedWhite(0.96, 1)->set();
        NSRectFill(bounds());
    }

private:
    void LayOut() {
        const NSRect all = bounds();
        // The 22-point field is centred in the 32-point band, 5 points from its top. The lower
        // bounds of 0 here and below keep a box smaller than its insets from producing negative
        // sizes.
        fField->setFrame(NSMakeRect(kFieldInset, (kFieldBand - kFieldHeight) / 2,
                                    std::max<CGFloat>(0, all.size.width - 2 * kFieldInset), kFieldHeight));
        fList->setFrame(NSMakeRect(0, kFieldBand, all.size.width, std::max<CGFloat>(0, all.size.height - kFieldBand)));
    }
    NSView* fField;  // subviews, retained by the view
    NSView* fList;
};

// The content: the list's box on the left at its width, the module container
// filling the rest.
class PreferencesContentView : public NSView {
public:
    PreferencesContentView(NSRect frame, NSView* left, NSView* container)
        : NSView(frame), fLeft(left), fContainer(container) {
        addSubview(left);
        addSubview(container);
        LayOut();
    }
    const char* className() const override { return "XQPreferencesContentView"; }
    void setFrame(NSRect frame) override {
        NSView::setFrame(frame);
        LayOut();
    }
    void LayOut() {
        const NSRect all = bounds();
        // The list's width is read from its current frame, not from a constant, so the width set
        // by widenListToItsCells survives each window resize and the container takes up the
        // change.
        const CGFloat width = fLeft->frame().size.width;
        fLeft->setFrame(NSMakeRect(0, 0, width, all.size.height));
        fContainer->setFrame(
            NSMakeRect(width, 0, std::max<CGFloat>(0, all.size.width - width), all.size.height));
    }

private:
    NSView* fLeft;  // subviews, retained by the view
    NSView* fContainer;
};

NSRect VisibleFrameOfScreenHolding(NSRect frame) {
    NSArray* screens = NSScreen::screens();
    NSRect best = NSMakeRect(0, 0, 0, 0);
    for (NSUInteger i = 0; i < screens->count(); ++i) {
        auto* screen = static_cast<NSScreen*>(screens->objectAtIndex(i));
        const NSRect visible = screen->visibleFrame();
        // The first screen is the fallback, and a later screen replaces it only if it contains the
        // frame's centre. A window whose centre lies on no screen is therefore treated as being on
        // the first. With no screens the result is an empty rectangle, which ConstrainedToScreen
        // checks for.
        if (i == 0 || NSPointInRect(NSMakePoint(frame.origin.x + frame.size.width / 2,
                                                frame.origin.y + frame.size.height / 2),
                                    visible))
            best = visible;
    }
    return best;
}

// The frame kept inside the screen's visible frame (the top edge first).
NSRect ConstrainedToScreen(NSRect frame) {
    const NSRect visible = VisibleFrameOfScreenHolding(frame);
    if (visible.size.width <= 0 || visible.size.height <= 0)
        return frame;
    // Screen coordinates grow upward, so the top edge is y plus height. With a visible area from 0
    // to 800, a frame at y 600 and 300 high has its top cut from 900 to 800 and moves down to y
    // 500. The size is left alone.
    const CGFloat top = std::min(frame.origin.y + frame.size.height, visible.origin.y + visible.size.height);
    frame.origin.y = std::max(top - frame.size.height, visible.origin.y);
    // The left bound is applied last, so a frame wider than the screen lines up with the left
    // edge.
    frame.origin.x = std::max(visible.origin.x,
                              std::min(frame.origin.x, visible.origin.x + visible.size.width - frame.size.width));
    return frame;
}

NSRect Interpolated(NSRect from, NSRect to, double t) {
    // Each value is rounded to a whole point: a width going from 400 to 455 at t = 0.3 gives
    // 416.5, which becomes 417.
    auto mix = [t](CGFloat a, CGFloat b) { return CGFloat(std::round(a + (b - a) * t)); };
    return NSMakeRect(mix(from.origin.x, to.origin.x), mix(from.origin.y, to.origin.y),
                      mix(from.size.width, to.size.width), mix(from.size.height, to.size.height));
}

}  // namespace

// --- The running switch -----------------------------------------------------------------------

struct XQPreferencesWindowController::SwitchAnimation {
    // Both modules are held here because the controller's _currentModule already names the new one
    // while the animation runs.
    ObjectRef<XQPreferenceModule*> oldModule;
    ObjectRef<XQPreferenceModule*> newModule;
    NSPoint oldOrigin = {0, 0};
    NSPoint newOrigin = {0, 0};  // the new view's origin before it was placed
    NSRect startFrame = {{0, 0}, {0, 0}};
    NSRect endFrame = {{0, 0}, {0, 0}};
    double duration = 0.2;
    bool shouldAdjustFirstResponder = false;
    int mark = 0;
};

// --- Class side -------------------------------------------------------------------------------

XQPreferencesWindowController* XQPreferencesWindowController::sharedPreferencesWindowController() {
    if (!gShared) {
        // The pointer is set before window() loads the window, so a request made during loading
        // finds this controller instead of making a second one.
        gShared = new XQPreferencesWindowController;
        gShared->window();
    }
    return gShared;
}

XQPreferencesWindowController* XQPreferencesWindowController::existingController() { return gShared; }

void XQPreferencesWindowController::showPreferencesWindow() { sharedPreferencesWindowController()->showWindow(nullptr); }

void XQPreferencesWindowController::showPreferenceWindowWithActiveModule(NSString* identifier) {
    XQPreferencesWindowController* controller = sharedPreferencesWindowController();
    NSWindow* window = controller->window();
    if (window && window->isVisible()) {
        window->makeKeyAndOrderFront();
        controller->showPreferenceModuleWithIdentifier(identifier, true);
    } else {
        // A hidden window is switched first and shown afterwards, so it appears already at its
        // final size.
        controller->showPreferenceModuleWithIdentifier(identifier, false);
        controller->showWindow(nullptr);
    }
}

XQPreferenceModule* XQPreferencesWindowController::emptyModule() {
    // Built on the first call and kept in a static, so the same object is returned each time.
    // showPreferenceModuleWithIdentifier relies on that when it compares the module with the
    // current one.
    static ObjectRef<XQPreferenceModule*> empty = [] {
        NSDictionary* configuration = NSDictionary::dictionaryWithObjectsAndKeys(
            NSSTR("XQEmptyPreferences"), NSSTR("Identifier"), NSSTR("No Matches"), NSSTR("Name"),
            NSSTR("XQEmptyPreferenceModule"), NSSTR("NibName"));
        return Adopt(XQPreferenceModule::preferenceModuleWithConfigurationDictionary(configuration));
    }();
    return empty.Get();
}

std::vector<std::string> XQPreferencesWindowController::Names(const std::vector<ObjectRef<NSString*>>& identifiers) {
    std::vector<std::string> names;
    for (const auto& identifier : identifiers)
        names.push_back(UTF8(identifier.Get()));
    return names;
}

// --- Loading ----------------------------------------------------------------------------------

XQPreferencesWindowController::XQPreferencesWindowController() : NSWindowController(nullptr) {
    // The window is not loaded until it is asked for, so registration is done before loadModules
    // makes the first module.
    RegisterPreferenceModules();
}

XQPreferencesWindowController::~XQPreferencesWindowController() {
    // The table refers back to this controller and the field's handler captures this. Either view
    // may be kept alive by someone else, so both links are cut before the controller goes.
    if (_moduleTableView) {
        _moduleTableView->setDataSource(nullptr);
        _moduleTableView->setDelegate(nullptr);
    }
    if (_searchField)
        _searchField->setChangeHandler(nullptr);
    if (gShared == this)
        gShared = nullptr;
}

NSWindow* XQPreferencesWindowController::loadWindow() {
    const NSRect content = NSMakeRect(0, 0, kInitialListWidth + kPreferencePaneMinWidth, kPreferencePaneMinHeight);
    PreferencesWindow* window = PreferencesWindow::Make(content);
    if (!window)
        return nullptr;
    SetWindowTitleWithCFString(window->windowRef(), CFSTR("Preferences"));
    // The height of 100 is provisional, as LeftSideView lays the list out again when it is built.
    auto table = Adopt(new XQPreferenceModuleSelectorTableView(NSMakeRect(0, 0, kInitialListWidth, 100)));
    table->setDataSource(this);
    table->setDelegate(this);
    auto field = Adopt(new NSSearchField(NSMakeRect(0, 0, kInitialListWidth, kFieldHeight)));
    field->setChangeHandler([this](NSTextField* changed) { controlTextDidChange(changed->stringValue()); });
    auto left = Adopt(new LeftSideView(NSMakeRect(0, 0, kInitialListWidth, content.size.height), field.Get(), table.Get()));
    auto container = Adopt(new NSView(NSMakeRect(kInitialListWidth, 0, kPreferencePaneMinWidth, content.size.height)));
    auto view = Adopt(new PreferencesContentView(NSMakeRect(0, 0, content.size.width, content.size.height), left.Get(),
                                                 container.Get()));
    window->setContentView(view.Get());
    // The members take their own references, since the local ones end with this method.
    _moduleTableView = table.Get();
    _searchField = field.Get();
    _leftSideView = left.Get();
    _moduleContainerView = container.Get();
    return window;
}

void XQPreferencesWindowController::loadModules() {
    NSArray* configurations = XQPreferenceModule::readModulesConfigurationArray();
    for (NSUInteger i = 0; i < configurations->count(); ++i) {
        auto* configuration = dynamic_cast<NSDictionary*>(configurations->objectAtIndex(i));
        auto* disabled = configuration ? dynamic_cast<NSNumber*>(configuration->objectForKey(NSSTR("Disabled"))) : nullptr;
        // Entries that are not dictionaries, or whose "Disabled" number is true, are passed over
        // without a log line.
        if (!configuration || (disabled && disabled->boolValue()))
            continue;
        auto module = Adopt(XQPreferenceModule::preferenceModuleWithConfigurationDictionary(configuration));
        if (!module || !module->identifier()) {
            NSLog(NSSTR("Couldn't make preferences module for dictionary %@"), configuration);
            continue;
        }
        // The map finds a module by identifier but sorts its keys, so the vector beside it keeps
        // the order of the configuration. If an identifier occurs twice, the later module replaces
        // the earlier in the map while both rows stay.
        _modules[UTF8(module->identifier())] = module;
        _moduleIdentifiers.emplace_back(module->identifier());
    }
    // With no search text the filtered list equals the full one. It has to be filled before
    // windowDidLoad reloads the table, which counts its rows from it.
    _filteredModuleIdentifiers = _moduleIdentifiers;
}

void XQPreferencesWindowController::widenListToItsCells() {
    CGFloat widest = 0;
    for (NSInteger row = 0; row < _moduleTableView->numberOfRows(); ++row)
        widest = std::max(widest, _moduleTableView->cellWidthOfRow(row));
    // The difference may be negative, in which case the list narrows. With a widest cell of 183
    // and a list of 150, d is 33: the list becomes 183 wide, and the container starts 33 further
    // right and loses 33 in width. The window's own size is corrected later, when the first module
    // is measured against the smaller container.
    const CGFloat d = std::trunc(widest - _leftSideView->frame().size.width);
    NSRect left = _leftSideView->frame();
    left.size.width += d;
    _leftSideView->setFrame(left);
    NSRect container = _moduleContainerView->frame();
    container.origin.x += d;
    container.size.width -= d;
    _moduleContainerView->setFrame(container);
    if (NSTableColumn* column = _moduleTableView->tableColumns().front())
        column->setWidth(left.size.width);
}

void XQPreferencesWindowController::windowDidLoad() {
    // The order matters: the table needs the modules to have rows, the width needs the rows, and
    // the module shown next is fitted to the container that the width leaves.
    loadModules();
    _moduleTableView->reloadData();
    widenListToItsCells();
    auto* stored = dynamic_cast<NSString*>(NSUserDefaults::standardUserDefaults()->objectForKey(kSelectedModuleKey));
    NSString* first = _moduleIdentifiers.empty() ? nullptr : _moduleIdentifiers.front().Get();
    // A stored identifier that no longer names a module gives way to the first one. With no
    // modules at all this is null, and the empty module is shown.
    NSString* shown = stored && moduleWithIdentifier(stored) ? stored : first;
    showPreferenceModuleWithIdentifier(shown, false);
    selectRowAlone(rowOfIdentifier(shown));
    // Centred on the screen, unless a place was saved for it.
    NSWindow* window = windowIfLoaded();
    // Read only after the module is shown, because the switch has just changed the window's size.
    NSRect frame = window->frame();
    const NSRect visible = VisibleFrameOfScreenHolding(frame);
    frame.origin.x = std::round(visible.origin.x + (visible.size.width - frame.size.width) / 2);
    frame.origin.y = std::round(visible.origin.y + (visible.size.height - frame.size.height) / 2);
    auto* saved = dynamic_cast<NSString*>(
        NSUserDefaults::standardUserDefaults()->objectForKey(NSString::stringWithFormat(NSSTR("NSWindow Frame %@"), kAutosaveName)));
    if (saved) {
        // The top-left corner the user left it at; the size is the module's.
        const NSRect place = NSRectFromString(saved);
        // Only the corner is taken from the saved frame. If that was at y 200 and 400 high, its
        // top is 600, and a window now 300 high goes to y 300.
        frame.origin.x = place.origin.x;
        frame.origin.y = place.origin.y + place.size.height - frame.size.height;
    }
    window->setFrame(ConstrainedToScreen(frame), true);
    window->setFrameAutosaveName(kAutosaveName);
    setWindowFrameAutosaveName(kAutosaveName);
}

XQPreferenceModule* XQPreferencesWindowController::moduleWithIdentifier(NSString* identifier) const {
    // Null and unknown identifiers both give null. The returned pointer is borrowed from _modules.
    auto found = identifier ? _modules.find(UTF8(identifier)) : _modules.end();
    return found == _modules.end() ? nullptr : found->second.Get();
}

// --- Showing a module -------------------------------------------------------------------------

NSRect XQPreferencesWindowController::windowFrameForModuleView(NSView* view, NSPoint* viewOrigin) const {
    const NSSize viewSize = view ? view->frame().size : NSMakeSize(0, 0);
    const NSSize container = _moduleContainerView->frame().size;
    const CGFloat W = std::max(viewSize.width, kMinimumModuleWidth);
    const CGFloat H = std::max(viewSize.height, kMinimumModuleHeight);
    // How much the container must grow or shrink; the window changes by the same amounts, as the
    // list's width and the title bar stay as they are. For a 300 by 100 view in a 400 by 72
    // container, dW is 0 and dH is 28. The view's origin becomes (50, 0), centred in the
    // container's new size.
    const CGFloat dW = W - container.width, dH = H - container.height;
    *viewOrigin = NSMakePoint(std::ceil((container.width - viewSize.width + dW) * 0.5),
                              std::ceil((container.height - viewSize.height + dH) * 0.5));
    NSRect frame = windowIfLoaded()->frame();
    frame.size.width += dW;
    frame.size.height += dH;
    // The origin is the bottom-left corner, so lowering it by the added height keeps the top edge
    // in place, unless the screen limits then move the frame.
    frame.origin.y -= dH;
    return ConstrainedToScreen(frame);
}

void XQPreferencesWindowController::showPreferenceModuleWithIdentifier(NSString* identifier, bool animated) {
    NSWindow* window = this->window();
    if (!window)
        return;
    XQPreferenceModule* module = moduleWithIdentifier(identifier);
    if (!module)
        module = emptyModule();
    if (!module)
        return;
    // When the module is already current, nothing is reinstalled. A running switch to it carries
    // on if the caller wanted animation and is finished at once if not. The list's selection is
    // not touched on this path, so callers that rebuilt the list must select the row themselves.
    if (module == _currentModule.Get()) {
        if (!animated)
            stopSwitchAnimation();
        return;
    }
    // A running switch has to end before measuring, because the new frame is worked out from the
    // window and container sizes, which are halfway between two modules until then.
    stopSwitchAnimation();
    NSView* view = module->view();
    NSPoint origin;
    const NSRect frame = windowFrameForModuleView(view, &origin);
    if (animated && _currentModule)
        beginSwitchAnimation(module, view, frame, origin);
    else
        switchAtOnce(module, view, frame, origin);
    XQPrefsNotificationConverter::sharedConverter()->configureObserversForPrefIdentifier(identifier);
    // Set only after the switch has been made or begun, since both paths read the outgoing module
    // from _currentModule.
    _currentModule = module;
    // The list shows which module this is.
    if (const NSInteger row = rowOfIdentifier(identifier); row != _moduleTableView->selectedRow())
        selectRowAlone(row);
    // Showing the empty module for a null identifier removes the stored choice, so the next window
    // opens on the first module.
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    if (identifier)
        defaults->setObject(identifier, kSelectedModuleKey);
    else
        defaults->removeObjectForKey(kSelectedModuleKey);
}

void XQPreferencesWindowController::switchAtOnce(XQPreferenceModule* module, NSView* view, NSRect frame,
                                                 NSPoint origin) {
    // On the first show there is no current module, so the removal steps are skipped.
    if (XQPreferenceModule* old = _currentModule.Get()) {
        old->moduleWillRemoveView();
        if (NSView* oldView = old->view())
            oldView->removeFromSuperview();
        old->moduleDidRemoveView();
    }
    // The window is resized between the two views, when the old one has left and the new one is
    // not yet in.
    windowIfLoaded()->setFrame(frame, true);
    module->moduleWillInstallView();
    if (view) {
        view->setFrameOrigin(origin);
        _moduleContainerView->addSubview(view);
    }
    module->moduleDidInstallView();
}

void XQPreferencesWindowController::beginSwitchAnimation(XQPreferenceModule* module, NSView* view, NSRect frame,
                                                         NSPoint origin) {
    auto animation = std::make_unique<SwitchAnimation>();
    NSWindow* window = windowIfLoaded();
    NSView* responder = window->firstResponder();
    NSView* oldView = _currentModule->view();
    // Noted now, while the old view is still in the window: the focus needs resetting at the end
    // if there is none or if it sits inside the view that will leave.
    animation->shouldAdjustFirstResponder = !responder || (oldView && responder->isDescendantOf(oldView));
    animation->oldModule = _currentModule;
    animation->newModule = module;
    animation->oldOrigin = oldView ? oldView->frame().origin : NSMakePoint(0, 0);
    animation->newOrigin = view ? view->frame().origin : NSMakePoint(0, 0);
    animation->startFrame = window->frame();
    animation->endFrame = frame;
    const CGFloat oldHeight = oldView ? oldView->frame().size.height : 0;
    const CGFloat newHeight = view ? view->frame().size.height : 0;
    // The further the height has to travel, the longer it takes: from 300 to 500 points gives 0.2
    // × (1 + 2) = 0.6 seconds.
    animation->duration = 0.2 * (1 + std::fabs(oldHeight - newHeight) / 100);
    // Only the first half of the install callbacks is sent here. moduleDidInstallView, and both
    // removal callbacks for the old module, follow in animationDidEnd.
    module->moduleWillInstallView();
    if (view) {
        view->setFrameOrigin(origin);
        _moduleContainerView->addSubview(view);
    }
    _viewSwitchAnimation = std::move(animation);
    // The new generation number ties the coming timer calls to this animation, and the first mark
    // runs at once.
    animationProgressed(++_animationGeneration);
}

// One progress mark: the window's frame moves on, the selected row stays in view.
void XQPreferencesWindowController::animationProgressed(unsigned generation) {
    SwitchAnimation* animation = _viewSwitchAnimation.get();
    // A timer call cannot be withdrawn, so one left from an ended animation is recognised by its
    // older number and does nothing.
    if (!animation || generation != _animationGeneration)
        return;
    if (animation->mark >= kProgressMarks) {
        animationDidEnd();
        return;
    }
    // Marks 0 to 9 give a progress of 0.0 to 0.9. The next call finds mark 10 and ends the switch,
    // which sets the exact end frame, so ten delays fill the duration.
    const double progress = double(animation->mark++) / kProgressMarks;
    windowIfLoaded()->setFrame(Interpolated(animation->startFrame, animation->endFrame, progress), true);
    _moduleTableView->scrollRowToVisible(_moduleTableView->selectedRow());
    // The block holds a reference, so the controller outlives a pending step even if the window is
    // closed meanwhile.
    ObjectRef<XQPreferencesWindowController*> kept(this);
    // The delay is in nanoseconds: a duration of 0.2 seconds gives steps of 20,000,000.
    const int64_t step = int64_t(animation->duration / kProgressMarks * 1e9);
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, step), dispatch_get_main_queue(),
                   [kept, generation] { kept->animationProgressed(generation); });
}

void XQPreferencesWindowController::stopSwitchAnimation() {
    if (_viewSwitchAnimation)
        animationDidEnd();
}

void XQPreferencesWindowController::animationDidEnd() {
    // Taking the animation out of the member first makes the switch count as over, so a
    // stopSwitchAnimation called from the callbacks below does nothing. The local pointer keeps
    // both modules alive to the end.
    std::unique_ptr<SwitchAnimation> animation = std::move(_viewSwitchAnimation);
    // Makes the step that is still scheduled stale.
    ++_animationGeneration;
    NSWindow* window = windowIfLoaded();
    window->setFrame(animation->endFrame, true);
    if (XQPreferenceModule* old = animation->oldModule.Get()) {
        NSView* oldView = old->view();
        if (oldView)
            oldView->setFrameOrigin(animation->oldOrigin);
        old->moduleWillRemoveView();
        if (oldView)
            oldView->removeFromSuperview();
        old->moduleDidRemoveView();
    }
    animation->newModule->moduleDidInstallView();
    // The old view has left the window by now, so a focus that was inside it is cleared.
    if (animation->shouldAdjustFirstResponder)
        window->makeFirstResponder(nullptr);
    _moduleTableView->scrollRowToVisible(_moduleTableView->selectedRow());
}

// --- The list and the search ------------------------------------------------------------------

NSInteger XQPreferencesWindowController::numberOfRowsInTableView(NSTableView*) {
    return NSInteger(_filteredModuleIdentifiers.size());
}

NSObject* XQPreferencesWindowController::tableViewObjectValue(NSTableView*, NSTableColumn*, NSInteger row) {
    // Rows outside the filtered list give null, which the list draws as a row without content.
    if (row < 0 || size_t(row) >= _filteredModuleIdentifiers.size())
        return nullptr;
    return moduleWithIdentifier(_filteredModuleIdentifiers[size_t(row)].Get());
}

void XQPreferencesWindowController::tableViewSelectionDidChange(NSTableView* table) {
    // Selections made by selectRowAlone or during a reload follow a module change and must not
    // cause another.
    if (_showingModule)
        return;
    const NSInteger row = table->selectedRow();
    // Having no selected row yields a null identifier, which leads to the empty module.
    NSString* identifier =
        row >= 0 && size_t(row) < _filteredModuleIdentifiers.size() ? _filteredModuleIdentifiers[size_t(row)].Get() : nullptr;
    showPreferenceModuleWithIdentifier(identifier, true);
}

NSInteger XQPreferencesWindowController::rowOfIdentifier(NSString* identifier) const {
    for (size_t row = 0; identifier && row < _filteredModuleIdentifiers.size(); ++row)
        if (_filteredModuleIdentifiers[row]->isEqualToString(identifier))
            return NSInteger(row);
    // Also the answer for a null identifier or a module that the search has filtered out;
    // selectRowAlone takes -1 as "deselect".
    return -1;
}

void XQPreferencesWindowController::selectRowAlone(NSInteger row) {
    _showingModule = true;
    if (row >= 0)
        _moduleTableView->selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(row)), false);
    else
        _moduleTableView->deselectAll(nullptr);
    // The flag is cleared, not put back to its earlier value, so a caller that has set it itself
    // must not rely on it after this call.
    _showingModule = false;
    if (row >= 0)
        _moduleTableView->scrollRowToVisible(row);
}

void XQPreferencesWindowController::controlTextDidChange(NSString* typed) {
    NSString* text = typed ? typed->lowercaseString() : NSSTR("");
    const NSInteger selectedRow = _moduleTableView->selectedRow();
    // The selection is remembered by identifier, because its row number means nothing once the
    // list is rebuilt.
    ObjectRef<NSString*> previous(selectedRow >= 0 && size_t(selectedRow) < _filteredModuleIdentifiers.size()
                                      ? _filteredModuleIdentifiers[size_t(selectedRow)].Get()
                                      : nullptr);
    _filteredModuleIdentifiers.clear();
    NSInteger selection = -1;
    if (text->length() != 0) {
        NSArray* terms = text->componentsSeparatedByString(NSSTR(" "));
        for (const auto& identifier : _moduleIdentifiers) {
            const bool isPrevious = previous && identifier->isEqualToString(previous.Get());
            // The lookup needs no null check: loadModules adds an identifier to this list only
            // after storing its module.
            if (moduleWithIdentifier(identifier.Get())->passesFilter(terms)) {
                _filteredModuleIdentifiers.push_back(identifier);
                if (isPrevious)
                    selection = NSInteger(_filteredModuleIdentifiers.size()) - 1;
            } else if (isPrevious) {
                // When the selected module drops out, the nearest match before it takes over. With
                // A, B, C, D and C selected, a search matching A and D has one entry when C is
                // reached, so row 0 (A) is chosen. If only D matched, the value would stay -1.
                selection = NSInteger(_filteredModuleIdentifiers.size()) - 1;
            }
        }
    } else {
        _filteredModuleIdentifiers = _moduleIdentifiers;
        selection = rowOfIdentifier(previous.Get());
    }
    // Reloading and deselecting are kept from reaching showPreferenceModuleWithIdentifier, which
    // would otherwise flash the empty module between two keystrokes.
    _showingModule = true;
    _moduleTableView->reloadData();
    _moduleTableView->deselectAll(nullptr);
    _showingModule = false;
    // An empty selection shows the empty module.
    if (selection >= 0) {
        showPreferenceModuleWithIdentifier(_filteredModuleIdentifiers[size_t(selection)].Get(), true);
        // Needed even though showing a module also selects its row: if the module was already
        // current, that call returned early and the row is still deselected.
        selectRowAlone(selection);
    } else {
        showPreferenceModuleWithIdentifier(nullptr, true);
    }
    _moduleTableView->setNeedsDisplay(true);
}

bool XQPreferencesWindowController::handleWindowKey(NSEvent* event) {
    // Before the window is loaded there is no table, and the key counts as not taken.
    return _moduleTableView && _moduleTableView->keyEquivalent(event);
}

// --- The window -------------------------------------------------------------------------------

void XQPreferencesWindowController::windowDidMove(NSNotification*) {
    if (NSWindow* window = windowIfLoaded())
        window->saveFrameUsingName(kAutosaveName);
}

void XQPreferencesWindowController::windowWillClose(NSNotification*) {
    // The switch is finished first, so that the frame saved below is the final one and the modules
    // receive their outstanding callbacks.
    stopSwitchAnimation();
    if (NSWindow* window = windowIfLoaded())
        window->saveFrameUsingName(kAutosaveName);
    // Clearing the pointer first makes a second call skip the release. The release is deferred
    // with autorelease because the window's close is still running through this object.
    if (gShared == this) {
        gShared = nullptr;
        autorelease();  // the creation reference; the next request makes a new controller
    }
}
