/*
 * Wraps toolbox windows in Cocoa-style window objects that cover frames, the content view, sheets,
 * keys, size limits and zooming. Each object stands on one WindowRef and enters itself in a shared
 * registry, which is how a WindowRef is mapped back to its object. Geometry is read live from the
 * toolbox and flipped between y down and y up, so no frame is cached except the one zooming
 * returns to. Keys arrive through an installed event handler, go to the first responder or the
 * window, and a flag reports back whether the toolbox should still have them. A sheet and its
 * parent point at each other, and both links are cleared before the ending handler runs.
 */
#include "AppKit/NSWindow.h"

#include "AppKit/NSText.h"

#include "AppKit/NSGeometryStrings.h"
#include "AppKit/NSScreen.h"
#include "Foundation/NSUserDefaults.h"
#include "AppKit/NSView.h"
#include "CoreFoundation/CFArray.h"
#include "HIToolbox/WindowEvents.h"
#include "HIToolbox/WindowSheets.h"
#include "HIToolbox/WindowZoom.h"

#include <algorithm>
#include <cmath>

#include <map>

namespace {

// Holds plain pointers without retaining them. The constructor enters a window and the destructor
// erases it, so an entry lasts exactly as long as its object.
std::map<WindowRef, NSWindow*>& Registry() {
    static std::map<WindowRef, NSWindow*> registry;
    return registry;
}

// Gives 0 when there is no screen; the flips below then simply negate the bottom or top edge.
CGFloat FirstScreenHeight() {
    NSArray* screens = NSScreen::screens();
    return screens->count() ? static_cast<NSScreen*>(screens->objectAtIndex(0))->frame().size.height : 0;
}

constexpr UInt32 kForwardDeleteKeyCode = 0x75;

CGFloat TitleBarHeightFor(NSWindowStyleMask style) {
    return (style & NSWindowStyleMaskTitled) ? kWindowTitleBarHeight : 0;
}

// A Cocoa content rectangle as global toolbox content bounds.
HIRect GlobalContentOf(NSRect content) {
    // Cocoa's origin is the bottom edge with y up, the toolbox's is the top edge with y down. On a
    // screen 1000 high, content at y 100 and 300 high gets top 1000 - (100 + 300) = 600.
    const CGFloat top = FirstScreenHeight() - (content.origin.y + content.size.height);
    return CGRectMake(content.origin.x, top, content.size.width, content.size.height);
}

}  // namespace

// With owner true the object takes over the reference its maker got from CreateNewWindow;
// otherwise it retains the caller's window. Either way it holds one reference, which the
// destructor's ReleaseWindow gives back.
NSWindow::NSWindow(WindowRef window, NSWindowStyleMask style, bool owner)
    : fWindow(window), fStyle(style), fOwnsWindow(owner) {
    if (!owner)
        RetainWindow(window);
    Registry()[window] = this;
    // Both handlers get this object as a bare pointer, so they must be removed before it goes.
    const EventTypeSpec keys[] = {{kEventClassKeyboard, kEventRawKeyDown}, {kEventClassKeyboard, kEventRawKeyRepeat}};
    InstallWindowEventHandler(window, &NSWindow::HandleKey, 2, keys, this, &fKeyHandler);
    const EventTypeSpec changes[] = {{kEventClassWindow, kEventWindowBoundsChanged},
                                     {kEventClassWindow, kEventWindowZoom}};
    InstallWindowEventHandler(window, &NSWindow::HandleWindow, 2, changes, this, &fWindowHandler);

}

// The order matters: the sheet is ended while this window is still whole, the handlers go before
// the state they use, and the WindowRef is released last because setContentView still asks it for
// its bounds.
NSWindow::~NSWindow() {
    if (NSWindow* sheet = fSheet) {  // its sheet goes with it
        // endSheet only autoreleases the sheet, so the pointer is still good for the orderOut that
        // follows.
        endSheet(sheet, NSModalResponseAbort);
        sheet->orderOut();
    }
    // This window may itself be a sheet that has ended but is still shown on its parent; it is
    // taken off there before it disappears.
    WindowRef parent = nullptr;
    if (GetSheetWindowParent(fWindow, &parent) == noErr && parent)
        HideSheetWindow(fWindow);
    RemoveEventHandler(fKeyHandler);
    RemoveEventHandler(fWindowHandler);
    if (fMouseView)
        fMouseView->release();
    Registry().erase(fWindow);
    if (fAutosaveName)
        fAutosaveName->release();
    setContentView(nullptr);
    if (fFieldEditor)
        fFieldEditor->release();
    ReleaseWindow(fWindow);
}

// The editor is created once and kept until the destructor releases it; callers get it without a
// reference of their own.
NSText* NSWindow::fieldEditor(bool createFlag, NSObject*) {
    if (!fFieldEditor && createFlag)
        fFieldEditor = new NSText(NSZeroRect);
    return fFieldEditor;
}

NSView* NSWindow::contentView() {
    if (!fContentView) {
        const NSRect content = contentRectForFrameRect(frame());
        NSView* view = new NSView(NSMakeRect(0, 0, content.size.width, content.size.height));
        setContentView(view);
        // setContentView has retained the view, so dropping the creation reference leaves the
        // window as its holder.
        view->release();
    }
    return fContentView;
}

void NSWindow::setContentView(NSView* view) {
    if (view == fContentView)
        return;
    if (view) {
        // Retained before it leaves its superview, whose reference may be the last one.
        view->retain();
        view->removeFromSuperview();
        view->fWindow = this;
    }
    if (fContentView) {
        fContentView->fWindow = nullptr;
        fContentView->release();
    }
    fContentView = view;
    // The first responder is not retained and may belong to the tree just replaced, so it must not
    // outlive the change.
    fFirstResponder = nullptr;
    // A toolbox window of the program's own (a bridged one) keeps its views
    // on top: only windows made here show a view tree, from their first one.
    if (view && fOwnsWindow && !fHostView)
        InstallHostView();
    FitContentToWindow();
    setNeedsDisplayInContentRect(contentRectForFrameRect(frame()));
}

// A style without a title bar overrides the class asked for, so an untitled panel or utility
// window is made as a plain window. A resizable style also brings the zoom box.
WindowRef NSWindow::MakeWindowRef(NSRect contentRect, NSWindowStyleMask style, WindowClass windowClass) {
    if (!(style & NSWindowStyleMaskTitled))
        windowClass = kPlainWindowClass;
    WindowAttributes attributes = kWindowCompositingAttribute;
    if (style & NSWindowStyleMaskClosable)
        attributes |= kWindowCloseBoxAttribute;
    if (style & NSWindowStyleMaskMiniaturizable)
        attributes |= kWindowCollapseBoxAttribute;
    if (style & NSWindowStyleMaskResizable)
        attributes |= kWindowResizableAttribute | kWindowFullZoomAttribute;
    const QDRect bounds = QDRectFromHIRect(GlobalContentOf(contentRect));
    WindowRef window = nullptr;
    return CreateNewWindow(windowClass, attributes, &bounds, &window) == noErr ? window : nullptr;
}

NSWindow* NSWindow::windowWithContentRect(NSRect contentRect, NSWindowStyleMask style) {
    WindowRef window = MakeWindowRef(contentRect, style,
                                     (style & NSWindowStyleMaskUtilityWindow) ? kUtilityWindowClass
                                                                              : kDocumentWindowClass);
    return window ? new NSWindow(window, style, true) : nullptr;
}

NSWindow* NSWindow::windowForWindowRef(WindowRef window) {
    // Looks up with find, since indexing the map would add an empty entry for an unknown window.
    auto found = Registry().find(window);
    return found == Registry().end() ? nullptr : found->second;
}

NSWindow* _NSWindowCreateOverWindowRef(WindowRef window) {
    if (!IsValidWindowPtr(window))
        return nullptr;
    // Keeps to one NSWindow for each WindowRef. The existing one is retained, so the caller owes
    // one release whether or not a new object was made.
    if (NSWindow* existing = NSWindow::windowForWindowRef(window))
        return static_cast<NSWindow*>(existing->retain());
    QDRect widths{};
    GetWindowStructureWidths(window, &widths);
    // The style of a window made elsewhere is deduced from its structure: a top border means
    // titled. Closable, resizable and the other bits stay unset.
    const NSWindowStyleMask style = widths.top > 0 ? NSWindowStyleMaskTitled : NSWindowStyleMaskBorderless;
    return new NSWindow(window, style, false);
}

NSRect NSWindow::frameRectForContentRect(NSRect contentRect, NSWindowStyleMask style) {
    const CGFloat title = TitleBarHeightFor(style);
    return NSMakeRect(contentRect.origin.x, contentRect.origin.y, contentRect.size.width,
                      contentRect.size.height + title);
}

// The origin is the bottom edge and the title bar sits on top, so only the height changes. With a
// title bar of 20, a frame 300 high has content 280 high, and a frame 15 high has 0 rather than a
// negative height.
NSRect NSWindow::contentRectForFrameRect(NSRect frameRect, NSWindowStyleMask style) {
    const CGFloat title = TitleBarHeightFor(style);
    return NSMakeRect(frameRect.origin.x, frameRect.origin.y, frameRect.size.width,
                      frameRect.size.height > title ? frameRect.size.height - title : 0);
}

NSRect NSWindow::frameRectForContentRect(NSRect contentRect) const {
    return frameRectForContentRect(contentRect, fStyle);
}

NSRect NSWindow::contentRectForFrameRect(NSRect frameRect) const {
    return contentRectForFrameRect(frameRect, fStyle);
}

// Reads the content bounds from the toolbox, flips them back and adds the title bar: top 600 and
// height 300 on a screen 1000 high give y 100. A failed query gives the zero rectangle.
NSRect NSWindow::frame() const {
    HIRect content;
    if (HIWindowGetBounds(fWindow, kWindowContentRgn, kHICoordSpace72DPIGlobal, &content) != noErr)
        return NSZeroRect;
    const CGFloat y = FirstScreenHeight() - (content.origin.y + content.size.height);
    return frameRectForContentRect(NSMakeRect(content.origin.x, y, content.size.width, content.size.height));
}

// Moves the content region so that the whole frame lands where asked; the display flag has no
// effect here.
void NSWindow::setFrame(NSRect frame, bool) {
    const HIRect content = GlobalContentOf(contentRectForFrameRect(frame));
    HIWindowSetBounds(fWindow, kWindowContentRgn, kHICoordSpace72DPIGlobal, &content);
}

void NSWindow::setFrameAutosaveName(NSString* name) {
    // Copied before the old name is released, so passing the window's current name back in works.
    NSString* copy = name ? static_cast<NSString*>(name->copy()) : nullptr;
    if (fAutosaveName)
        fAutosaveName->release();
    fAutosaveName = copy;
}

void NSWindow::saveFrameUsingName(NSString* name) const {
    // A nil or empty name saves nothing, so no bare "NSWindow Frame " key is written.
    if (!name || !CFStringGetLength(name))
        return;
    NSString* key = NSString::stringWithFormat(NSSTR("NSWindow Frame %@"), name);
    NSUserDefaults::standardUserDefaults()->setObject(NSStringFromRect(frame()), key);
}

bool NSWindow::isVisible() const { return IsWindowVisible(fWindow); }

// Key: the window that gets the keys. An active document window has them
// anyway; a floating panel takes them from it.
void NSWindow::makeKeyAndOrderFront() {
    ShowWindow(fWindow);
    SelectWindow(fWindow);
    WindowClass windowClass = 0;
    GetWindowClass(fWindow, &windowClass);
    // Any class but the floating one sets the focus back to automatic, which also takes the keys
    // from a panel that held them.
    SetUserFocusWindow(windowClass == kFloatingWindowClass ? fWindow : kUserFocusAuto);
}

void NSWindow::orderOut() {
    // A sheet still up is ended first, so its handler runs with the abort code before the window
    // is hidden. endSheet clears fSheetParent beforehand, so a handler that calls orderOut itself
    // does not come back here.
    if (fSheetParent)
        fSheetParent->endSheet(this, NSModalResponseAbort);
    if (GetUserFocusWindow() == fWindow)
        SetUserFocusWindow(kUserFocusAuto);
    WindowRef parent = nullptr;
    if (GetSheetWindowParent(fWindow, &parent) == noErr && parent)
        HideSheetWindow(fWindow);  // a sheet that ended: off its window, which gets the keys back
    else
        HideWindow(fWindow);
}

bool NSWindow::beginSheet(NSWindow* sheet, std::function<void(NSInteger)> handler) {
    // Sheets do not nest: a window that is a sheet cannot carry one, and a window that carries one
    // cannot become a sheet.
    if (!sheet || sheet == this || fSheet || fSheetParent || sheet->fSheetParent || sheet->fSheet)
        return false;
    // Shown before any state changes, so a refusal leaves both windows as they were and the
    // handler is dropped uncalled.
    if (ShowWindowAsSheet(sheet->fWindow, fWindow) != noErr)
        return false;
    sheet->retain();
    fSheet = sheet;
    sheet->fSheetParent = this;
    fSheetHandler = std::move(handler);
    return true;
}

// Only the sheet recorded in fSheet can be ended, and that record is cleared first, so a second
// call returns at once and the handler runs a single time.
void NSWindow::endSheet(NSWindow* sheet, NSInteger returnCode) {
    if (!sheet || sheet != fSheet)
        return;
    fSheet = nullptr;
    sheet->fSheetParent = nullptr;
    DetachSheetWindow(sheet->fWindow);
    sheet->autorelease();  // alive through the handler, whatever it does
    // Moved to a local so that the handler may begin another sheet on this window: beginSheet can
    // then store a new handler without destroying the one running. The member is emptied
    // explicitly because a moved-from std::function has no specified content.
    std::function<void(NSInteger)> handler = std::move(fSheetHandler);
    fSheetHandler = nullptr;
    if (handler)
        handler(returnCode);
}

void NSWindow::close() {
    // The delegate or a sheet's handler may drop the last reference to the window; this one keeps
    // it alive until orderOut has finished.
    retain();
    Tell(&NSWindowDelegate::windowWillClose);
    orderOut();
    release();
}

bool NSWindow::isKeyWindow() const {
    return GetUserFocusWindow() == fWindow || (IsWindowActive(fWindow) && IsWindowVisible(fWindow));
}

// Events other than key presses are left to the toolbox. With no first responder the window's own
// keyDown is called; it is virtual, so a panel sees Escape here.
void NSWindow::sendEvent(NSEvent* event) {
    if (!event || event->type() != NSEventTypeKeyDown)
        passKeyOn();
    else if (NSView* responder = firstResponder())
        responder->keyDown(event);
    else
        keyDown(event);
}

void NSWindow::keyDown(NSEvent*) { passKeyOn(); }

// Turns a raw key event into an NSEvent, sends it, and translates the outcome: if something called
// passKeyOn, the toolbox is told the event was not handled and carries on with it; otherwise the
// key counts as taken.
OSStatus NSWindow::HandleKey(EventHandlerCallRef, EventRef event, void* object) {
    auto* window = static_cast<NSWindow*>(object);
    UInt32 keyCode = 0, modifiers = 0;
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    UniChar characters[8] = {};
    ByteCount size = 0;
    GetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, nullptr, sizeof characters, &size, characters);
    NSAutoreleasePool pool;
    // The size comes back in bytes: 2 bytes make one UniChar. It stays 0 when the event carries no
    // text, which gives an empty string.
    CFIndex length = CFIndex(size / sizeof(UniChar));
    if (keyCode == kForwardDeleteKeyCode) {  // typed as the function-key character here
        characters[0] = NSDeleteFunctionKey;
        length = 1;
    }
    NSString* text = static_cast<NSString*>(CFStringCreateWithCharacters(nullptr, characters, length)->autorelease());
    // Handling the key may release the window, so it is held until the flag has been read. The
    // flag is reset first, or an earlier key's answer would stand for this one.
    window->retain();
    window->fKeyPassedOn = false;
    window->sendEvent(NSEvent::keyEvent(NSEventTypeKeyDown, static_cast<unsigned short>(keyCode), text, modifiers,
                                        GetEventKind(event) == kEventRawKeyRepeat));
    const bool passedOn = window->fKeyPassedOn;
    window->release();
    if (passedOn)
        return eventNotHandledErr;
    return noErr;
}

// ---------------------------------------------------------------------------

NSPanel* NSPanel::panelWithContentRect(NSRect contentRect, NSWindowStyleMask style) {
    // The floating class is what makes makeKeyAndOrderFront give a panel the keys explicitly.
    WindowRef window = MakeWindowRef(contentRect, style, kFloatingWindowClass);
    return window ? new NSPanel(window, style, true) : nullptr;
}

// Escape orders the panel out without close, so windowWillClose is not sent. It also skips
// passKeyOn, so the toolbox does not get the key. A panel that is up as a sheet ends with the
// abort code.
void NSPanel::keyDown(NSEvent* event) {
    if (event->keyCode() == kEscapeKeyCode) {
        orderOut();
        return;
    }
    NSWindow::keyDown(event);
}

// ---------------------------------------------------------------------------
// Size limits and zooming

void NSWindow::setMinSize(NSSize size) {
    fMinSize = size;
    ApplySizeLimits();
}

void NSWindow::setMaxSize(NSSize size) {
    fMaxSize = size;
    ApplySizeLimits();
}

// The toolbox's limits are the content's: the frame's less the title bar.
void NSWindow::ApplySizeLimits() {
    const CGFloat title = TitleBarHeightFor(fStyle);
    // With a title bar of 20, a least frame height of 100 becomes 80 for the content; the default
    // of 0 is held at 0 instead of going to -20. Widths are the same for both.
    const HISize least = CGSizeMake(fMinSize.width, std::max<CGFloat>(0, fMinSize.height - title));
    const HISize most = CGSizeMake(fMaxSize.width, std::max<CGFloat>(0, fMaxSize.height - title));
    SetWindowResizeLimits(fWindow, &least, &most);
}

// The delegate's frame, within the size limits, the top edge where the
// delegate put it; the default frame is the visible frame of the screen
// holding most of the window.
NSRect NSWindow::StandardFrame() const {
    const NSRect current = frame();
    NSArray* screens = NSScreen::screens();
    NSRect visible = NSZeroRect;
    // Starting below zero lets the first screen win even when the window overlaps none. On equal
    // areas the earlier screen stays, and with no screens the visible frame remains zero.
    CGFloat most = -1;
    for (NSUInteger i = 0; i < screens->count(); ++i) {
        auto* screen = static_cast<NSScreen*>(screens->objectAtIndex(i));
        const NSRect overlap = CGRectIntersection(screen->frame(), current);
        const CGFloat area = CGRectIsNull(overlap) ? 0 : overlap.size.width * overlap.size.height;
        if (area > most) {
            most = area;
            visible = screen->visibleFrame();
        }
    }
    NSRect standard = visible;
    if (auto* delegate = dynamic_cast<NSWindowDelegate*>(fDelegate))
        standard = delegate->windowWillUseStandardFrame(const_cast<NSWindow*>(this), visible);
    const CGFloat top = standard.origin.y + standard.size.height;
    // std::clamp needs its upper bound to be no less than the lower one, so the minimum wins over
    // a smaller maximum: limits of 400 and 300 give 400.
    standard.size.width = std::clamp(standard.size.width, fMinSize.width, std::max(fMinSize.width, fMaxSize.width));
    standard.size.height =
        std::clamp(standard.size.height, fMinSize.height, std::max(fMinSize.height, fMaxSize.height));
    // With y up, changing the height alone would move the top edge. A frame from 0 to 900 limited
    // to 600 high gets y 300, so its top stays at 900.
    standard.origin.y = top - standard.size.height;
    return standard;
}

// Judged by comparing frames, not by a stored flag, so a zoomed window the user then moves no
// longer counts as zoomed. Differences under one unit are ignored. Each call asks the delegate for
// its frame again.
bool NSWindow::isZoomed() const {
    const NSRect current = frame(), standard = StandardFrame();
    auto near = [](CGFloat a, CGFloat b) { return std::abs(a - b) < 1; };
    return near(current.origin.x, standard.origin.x) && near(current.origin.y, standard.origin.y) &&
           near(current.size.width, standard.size.width) && near(current.size.height, standard.size.height);
}

void NSWindow::zoom(NSObject*) {
    if (isZoomed()) {
        // A window that reached its standard frame without zoom() has no saved frame, its size
        // still being zero, and stays where it is.
        if (fUserFrame.size.width > 0 && fUserFrame.size.height > 0)
            setFrame(fUserFrame, true);
        return;
    }
    // Saved before the move, since frame() reports the live bounds and would give the standard
    // frame afterwards.
    fUserFrame = frame();
    setFrame(StandardFrame(), true);
}
