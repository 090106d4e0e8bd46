/*
 * Puts up a nib-built window as a modal dialog or sheet and gives its controls keyboard shortcuts
 * written into their titles. PrepareControls cuts the modifier glyphs and key out of each title
 * and stores the shortcut, plain title and hint title as control properties, which the later steps
 * read back. One window handler and one dispatcher handler lead to HandleEvent, which asks the
 * delegate first and goes on to its own handling unless the answer is noErr. While the window has
 * the focus, key presses are matched against the stored shortcuts, and holding a watched modifier
 * swaps in the hint titles after a delay.
 */
#include "windows/XTNibDialog.h"

#include "windows/ModalSessionHooks.h"
#include "foundation/KeyEventCharCode.h"
#include "AppleEvents/AERegistry.h"
#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/NibFiles.h"
#include "HIToolbox/StandardControls.h"
#include "HIToolbox/ThemeCursor.h"
#include "HIToolbox/WindowEvents.h"
#include "HIToolbox/WindowSheets.h"
#include "windows/CWindow.h"

#include <cctype>
#include <vector>

// ---------------------------------------------------------------------------
// The delegate's answers when it does not say otherwise.

OSStatus XTNibDialogDelegate::DialogWillShow(XTNibDialog*) { return noErr; }
// eventNotHandledErr here and in the next two lets the dialog go on by itself: HandleEvent reaches
// its own cases, and HandleCommandEvent still ends the modal loop for OK and Cancel.
OSStatus XTNibDialogDelegate::UpdateCommandStatus(XTNibDialog*, HICommand*) { return eventNotHandledErr; }
OSStatus XTNibDialogDelegate::HandleCommand(XTNibDialog*, HICommand*) { return eventNotHandledErr; }
OSStatus XTNibDialogDelegate::HandleEvent(XTNibDialog*, EventHandlerCallRef, EventRef) { return eventNotHandledErr; }
OSStatus XTNibDialogDelegate::ModalDialogEnded(XTNibDialog*, HICommand*) { return noErr; }
OSStatus XTNibDialogDelegate::SheetEnded(XTNibDialog*, HICommand*) { return noErr; }
bool XTNibDialogDelegate::WantsAutomaticDragTracking() { return true; }
// False here and for the maximum means the Point is ignored and HandleSizeLimit leaves the event
// unhandled.
bool XTNibDialogDelegate::GetMinimumSize(XTNibDialog*, Point*) { return false; }
bool XTNibDialogDelegate::GetMaximumSize(XTNibDialog*, Point*) { return false; }
bool XTNibDialogDelegate::RestoresWindowPosition(XTNibDialog*) { return false; }
bool XTNibDialogDelegate::RestoresWindowSize(XTNibDialog*) { return false; }
CFStringRef XTNibDialogDelegate::CopyWindowFramePrefKey(XTNibDialog*) { return nullptr; }

namespace {

// kEventWindowClose has no case of its own in HandleEvent: it is listed so that the delegate gets
// it, and otherwise goes on to the next handler.
constexpr EventTypeSpec kWindowEvents[] = {
    {kEventClassWindow, kEventWindowClose},          {kEventClassWindow, kEventWindowActivated},
    {kEventClassWindow, kEventWindowDeactivated},    {kEventClassWindow, kEventWindowFocusAcquired},
    {kEventClassWindow, kEventWindowFocusRelinquish}, {kEventClassWindow, kEventWindowGetMinimumSize},
    {kEventClassWindow, kEventWindowGetMaximumSize}, {kEventClassWindow, kEventWindowCursorChange},
    {kEventClassCommand, kEventCommandProcess},      {kEventClassCommand, kEventCommandUpdateStatus},
};
// Installed on the event dispatcher, which sees keyboard events before the focused window and its
// controls do.
constexpr EventTypeSpec kModifierEvents[] = {{kEventClassKeyboard, kEventRawKeyModifiersChanged}};
// Not installed with the handler: StartKeyWatch adds it when the window gains the focus and
// StopKeyWatch takes it away.
constexpr EventTypeSpec kRawKeyDownEvents[] = {{kEventClassKeyboard, kEventRawKeyDown}};

// Shortcuts are compared on these four bits alone, so Caps Lock and other modifier bits of the
// event play no part.
constexpr UInt32 kShortcutModifierMask = cmdKey | shiftKey | optionKey | controlKey;
// In UTF-16 units. ParseShortcutTitle leaves a longer title as it is, without a shortcut.
constexpr CFIndex kLongestTitle = 256;
constexpr UInt32 kHintTimerMessage = 'Hint';
constexpr double kLongestHintDelay = 2.0;
constexpr double kFallbackHintDelay = 0.66;

// The modifier glyphs of titles; U+00F0 stands for Command without a hint.
constexpr UniChar kCommandGlyph = 0x2318;
constexpr UniChar kShiftGlyph = 0x21E7;
constexpr UniChar kOptionGlyph = 0x2325;
constexpr UniChar kControlGlyph = 0x2303;
constexpr UniChar kHintlessCommandGlyph = 0x00F0;

// Answers 0 for a character that is no glyph, so the result also serves as the test for one.
UInt32 GlyphModifier(UniChar c) {
    switch (c) {
    case kCommandGlyph:
    case kHintlessCommandGlyph:
        return cmdKey;
    case kShiftGlyph:
        return shiftKey;
    case kOptionGlyph:
        return optionKey;
    case kControlGlyph:
        return controlKey;
    default:
        return 0;
    }
}

// 0x00A0 is the no-break space.
bool IsWhiteSpace(UniChar c) { return c == ' ' || c == '\t' || c == 0x00A0; }

// Folds ASCII only, since std::toupper is defined just for unsigned char values and EOF.
// Characters from 0x80 up match a shortcut only when they are identical.
UniChar UpperCase(UniChar c) { return c < 0x80 ? UniChar(std::toupper(c)) : c; }

// A range test: it relies on the alert, movable alert, modal and movable modal classes having
// consecutive values, 1 to 4.
bool IsModalClass(WindowClass windowClass) {
    return windowClass >= kAlertWindowClass && windowClass <= kMovableModalWindowClass;
}
bool IsSheetClass(WindowClass windowClass) {
    return windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass;
}

// Null for a null window and also when the view is not found, so callers need only the one test.
HIViewRef ContentViewOf(WindowRef window) {
    HIViewRef content = nullptr;
    if (window)
        HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    return content;
}

// Every view beneath the root, depth first, each before its subviews, in
// the order they were added (the nib's order); the first status that is not
// noErr stops the walk and is the answer.
template <class Visit> OSStatus ForEachViewBeneath(HIViewRef root, Visit&& visit) {
    // The next view is read from the current one after its visit, so a visitor must not remove or
    // reorder views. Changing titles and properties is fine.
    for (HIViewRef view = HIViewGetLastSubview(root); view; view = HIViewGetPreviousView(view)) {
        if (OSStatus status = visit(view))
            return status;
        if (OSStatus status = ForEachViewBeneath(view, visit))
            return status;
    }
    return noErr;
}

// The text must not be null. An empty string gives an empty vector.
std::vector<UniChar> CharactersOf(CFStringRef text) {
    std::vector<UniChar> units(static_cast<size_t>(CFStringGetLength(text)));
    CFStringGetCharacters(text, CFRangeMake(0, CFIndex(units.size())), units.data());
    return units;
}

// The result can be null when the string cannot be created; callers test it before setting a
// title.
ObjectRef<CFStringRef> StringOf(const std::vector<UniChar>& units) {
    return Adopt(CFStringCreateWithCharacters(nullptr, units.data(), CFIndex(units.size())));
}

// The units are stored without a terminator or count; SetTitlesFromProperty works out the length
// from the property's size in bytes.
OSStatus StoreUnits(ControlRef control, OSType tag, const std::vector<UniChar>& units) {
    return SetControlProperty(control, kXTNibDialogPropertyCreator, tag, units.size() * sizeof(UniChar), units.data());
}

// False when the control has no such property or its size differs from the structure's; the
// contents of out count only after true.
bool ReadShortcut(ControlRef control, OSType tag, XTNibShortcut* out) {
    ByteCount size = 0;
    return GetControlProperty(control, kXTNibDialogPropertyCreator, tag, sizeof *out, &size, out) == noErr &&
           size == sizeof *out;
}

// The hint title: the plain title, two spaces, the glyphs in the fixed
// order Control, Option, Shift, Command, then the key.
std::vector<UniChar> HintTitle(std::vector<UniChar> plain, const XTNibShortcut& shortcut) {
    plain.push_back(' ');
    plain.push_back(' ');
    const std::pair<UInt32, UniChar> order[] = {
        {controlKey, kControlGlyph}, {optionKey, kOptionGlyph}, {shiftKey, kShiftGlyph}, {cmdKey, kCommandGlyph}};
    // The order comes from this table and not from the title: plain "Save" with Command, Shift and
    // key S gives "Save", two spaces, the Shift glyph, the Command glyph, then S.
    for (const auto& [modifier, glyph] : order)
        if (shortcut.modifiers & modifier)
            plain.push_back(glyph);
    plain.push_back(shortcut.key);
    return plain;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation and teardown

XTNibDialog::XTNibDialog(CFStringRef nibName, CFStringRef windowName, XTNibDialogDelegate* delegate,
                         CFBundleRef bundle)
    : fDelegate(delegate) {
    // A failure is kept in fCreationStatus and leaves fWindow null, which the other methods test
    // for before they act.
    IBNibRef nib = nullptr;
    fCreationStatus = CreateNibReferenceWithCFBundle(bundle, nibName, &nib);
    WindowRef window = nullptr;
    if (fCreationStatus == noErr)
        fCreationStatus = CreateWindowFromNib(nib, windowName, &window);
    // The window does not need the nib reference once it is made, so the reference goes in the
    // failing case as well.
    if (nib)
        DisposeNibReference(nib);
    if (fCreationStatus == noErr && window)
        AttachWindow(window);
}

XTNibDialog::~XTNibDialog() {
    // The handlers hold a bare pointer to this object, so they go first: hiding the window below
    // sends events that must no longer arrive here.
    if (fDispatcherHandler)
        RemoveEventHandler(fDispatcherHandler);
    if (fWindowHandler)
        RemoveEventHandler(fWindowHandler);
    // A window still attached as a sheet must leave through HideSheetWindow, which also frees its
    // parent. The plain hide that follows covers a window that is still visible.
    WindowRef parent = nullptr;
    if (fWindow && GetSheetWindowParent(fWindow, &parent) == noErr && parent)
        HideSheetWindow(fWindow);
    if (fWindow && IsWindowVisible(fWindow))
        HideWindow(fWindow);
}

void XTNibDialog::AttachWindow(WindowRef window) {
    // fWindow takes over the reference that came with the window's creation.
    fWindow = Adopt(window);
    InstallWindowEventHandler(window, EventHandler, GetEventTypeCount(kWindowEvents), kWindowEvents, this,
                              &fWindowHandler);
    InstallEventHandler(GetEventDispatcherTarget(), EventHandler, GetEventTypeCount(kModifierEvents),
                        kModifierEvents, this, &fDispatcherHandler);
    // Kept because the show and hide methods test it: modal calls refuse a sheet and sheet calls
    // refuse a modal window, both with paramErr.
    GetWindowClass(window, &fWindowClass);
    // Without a delegate, drag tracking is turned on.
    if (!fDelegate || fDelegate->WantsAutomaticDragTracking())
        SetAutomaticControlDragTrackingEnabledForWindow(window, true);
}

// ---------------------------------------------------------------------------
// Showing and hiding

OSStatus XTNibDialog::ShowModal() {
    // This only puts the window up; it does not run the modal loop.
    if (!fWindow || !IsModalClass(fWindowClass))
        return paramErr;
    InteractWithUserForDialog(false);
    ShowWindow(fWindow);
    SelectWindow(fWindow);
    // Must follow SelectWindow, because it does nothing for a window that is neither active nor
    // focused.
    FocusFirstControl();
    // Modifiers already held when the dialog appears cause no change event, so their present state
    // is read here.
    UpdateShortcutHints(GetCurrentKeyModifiers());
    return noErr;
}

OSStatus XTNibDialog::HideModal() {
    if (!fWindow || !IsModalClass(fWindowClass))
        return paramErr;
    // Restores the plain titles, so the window does not come back later with hints still in them.
    HideShortcutHints();
    HideWindow(fWindow);
    return noErr;
}

OSStatus XTNibDialog::ShowSheet(WindowRef parent) {
    if (!fWindow || !IsSheetClass(fWindowClass))
        return paramErr;
    // On failure nothing else has been touched, and the status goes back to the caller.
    if (OSStatus status = ShowSheetWindow(fWindow, parent))
        return status;
    FocusFirstControl();
    SelectWindow(fWindow);
    UpdateShortcutHints(GetCurrentKeyModifiers());
    InteractWithUserForDialog(false);
    return noErr;
}

OSStatus XTNibDialog::ShowSheet(CWindow* parent) { return ShowSheet(parent ? parent->GetWindowRef() : nullptr); }

OSStatus XTNibDialog::ShowSheet(DialogRef parent) { return ShowSheet(GetDialogWindow(parent)); }

OSStatus XTNibDialog::HideSheet(bool detach) {
    if (!fWindow || !IsSheetClass(fWindowClass))
        return paramErr;
    // Detaching comes first: if it fails, the sheet stays up with its hints unchanged.
    if (detach)
        if (OSStatus status = DetachSheetWindow(fWindow))
            return status;
    HideShortcutHints();
    return HideSheetWindow(fWindow);
}

bool XTNibDialog::IsVisible() const { return fWindow && IsWindowVisible(fWindow); }
bool XTNibDialog::IsSheet() const { return IsSheetClass(fWindowClass); }
bool XTNibDialog::IsModal() const { return IsModalClass(fWindowClass); }

void XTNibDialog::FocusFirstControl() {
    // Leaves the focus alone unless this window is the active non-floating one or already has the
    // user focus.
    if (!fWindow || (ActiveNonFloatingWindow() != fWindow.Get() && GetUserFocusWindow() != fWindow.Get()))
        return;
    if (HIViewRef content = ContentViewOf(fWindow))
        HIViewAdvanceFocus(content, 0);
}

void XTNibDialog::SetActive() { fActive = true; }

// The hints must go now: UpdateShortcutHints ignores windows without the focus, so a later release
// of the modifier would not remove them.
void XTNibDialog::SetInactive() {
    fActive = false;
    HideShortcutHints();
}

// ---------------------------------------------------------------------------
// Preparation: the shortcuts of the titles

OSStatus XTNibDialog::PrepareControls() {
    // Titles are parsed before DialogWillShow, so the delegate already finds the plain ones. The
    // first control that fails ends the walk, and the delegate is then not called.
    HIViewRef content = ContentViewOf(fWindow);
    if (!content)
        return fWindow ? OSStatus(errUnknownControl) : OSStatus(paramErr);
    if (OSStatus status = ForEachViewBeneath(content, [this](HIViewRef view) { return ParseShortcutTitle(view); }))
        return status;
    return fDelegate ? fDelegate->DialogWillShow(this) : noErr;
}

// Example: "Save", a space, the Shift and Command glyphs, then S are units 0 to 7. The last glyph
// is at 6, so the key is unit 7. Collecting modifiers takes 6 and 5 and stops at the space at 4;
// trimming moves first to 3, and units 0 to 3 remain as "Save". Anything after the key is dropped
// with it.
OSStatus XTNibDialog::ParseShortcutTitle(ControlRef control) {
    CFStringRef copied = nullptr;
    if (OSStatus status = CopyControlTitleAsCFString(control, &copied))
        return status;
    ObjectRef<CFStringRef> title = Adopt(copied);
    // noErr and not an error, so that the walk goes on to the other controls.
    if (!title || CFStringGetLength(title) > kLongestTitle)
        return noErr;
    const std::vector<UniChar> units = CharactersOf(title);
    // The last glyph; one at the very start, or one with no key after it,
    // gives no shortcut.
    size_t last = units.size();
    // The test comes before the decrement, so i runs from the last index down to 1; unit 0 is not
    // examined, and titles of no or one unit skip the loop.
    for (size_t i = units.size(); i-- > 1;)
        if (GlyphModifier(units[i])) {
            last = i;
            break;
        }
    // last still equal to the size means no glyph was found; last + 1 equal to the size means the
    // glyph ends the title and there is no key.
    if (last == units.size() || last + 1 >= units.size())
        return noErr;
    XTNibShortcut shortcut;
    shortcut.key = units[last + 1];
    // Only the glyph directly before the key decides this. The shortcut works either way.
    shortcut.showsHint = units[last] != kHintlessCommandGlyph;
    size_t first = last;
    while (first >= 1 && GlyphModifier(units[first])) {
        shortcut.modifiers |= GlyphModifier(units[first]);
        --first;
    }
    // units[first] is the last character before the glyphs (index 0 is
    // always kept); white space before the glyphs goes.
    while (first > 0 && IsWhiteSpace(units[first]))
        --first;
    // first is the index of the last unit kept, and the end of the range is exclusive, hence the +
    // 1.
    const std::vector<UniChar> plain(units.begin(), units.begin() + long(first) + 1);
    // Gathers the modifiers of all shortcuts; UpdateShortcutHints reacts to any one of them being
    // held.
    fWatchedModifiers |= shortcut.modifiers;
    if (OSStatus status = SetControlProperty(control, kXTNibDialogPropertyCreator, kXTNibTitleShortcutTag,
                                             sizeof shortcut, &shortcut))
        return status;
    ObjectRef<CFStringRef> plainTitle = StringOf(plain);
    if (!plainTitle)
        return coreFoundationUnknownErr;
    if (OSStatus status = SetControlTitleWithCFString(control, plainTitle))
        return status;
    // Without a stored hint title, ShowShortcutHints passes the control over and its plain title
    // stays.
    if (shortcut.showsHint)
        if (OSStatus status = StoreUnits(control, kXTNibHintTitleTag, HintTitle(plain, shortcut)))
            return status;
    return StoreUnits(control, kXTNibPlainTitleTag, plain);
}

// ---------------------------------------------------------------------------
// Controls

ControlRef XTNibDialog::GetControl(OSType signature, SInt32 id) const {
    const ControlID controlID = {signature, id};
    ControlRef control = nullptr;
    if (!fWindow || GetControlByID(fWindow, &controlID, &control) != noErr)
        return nullptr;
    return control;
}

OSStatus XTNibDialog::EnableControl(OSType signature, SInt32 id) {
    ControlRef control = GetControl(signature, id);
    // The :: reaches the toolbox function; the bare name would find this class's own method.
    return control ? ::EnableControl(control) : OSStatus(errUnknownControl);
}

OSStatus XTNibDialog::DisableControl(OSType signature, SInt32 id) {
    ControlRef control = GetControl(signature, id);
    return control ? ::DisableControl(control) : OSStatus(errUnknownControl);
}

void XTNibDialog::SetControlEnabled(OSType signature, SInt32 id, bool enabled) {
    // The status is dropped, so an unknown control is silently ignored.
    enabled ? EnableControl(signature, id) : DisableControl(signature, id);
}

void XTNibDialog::ShowControl(OSType signature, SInt32 id) { SetControlVisible(signature, id, true); }
void XTNibDialog::HideControl(OSType signature, SInt32 id) { SetControlVisible(signature, id, false); }

// Finds the view through its HIView ID below the window's root; an ID that matches nothing has no
// effect.
void XTNibDialog::SetControlVisible(OSType signature, SInt32 id, bool visible) {
    HIViewRef view = nullptr;
    if (fWindow && HIViewFindByID(HIViewGetRoot(fWindow), {signature, id}, &view) == noErr && view)
        HIViewSetVisible(view, visible);
}

// The caller owns the result and must release it, as GetControlTextLength does by adopting it.
// Null stands for a missing control as well as for a failed read.
CFTypeRef XTNibDialog::CopyControlDataRef(OSType signature, SInt32 id, ResType tag) const {
    ControlRef control = GetControl(signature, id);
    CFTypeRef value = nullptr;
    if (!control || GetControlData(control, kControlEntireControl, tag, sizeof value, &value, nullptr) != noErr)
        return nullptr;
    return value;
}

OSStatus XTNibDialog::SetControlDataRef(OSType signature, SInt32 id, CFTypeRef value, ResType tag) {
    // Null is refused, so a field is cleared with an empty string.
    if (!value)
        return paramErr;
    ControlRef control = GetControl(signature, id);
    if (!control)
        return errUnknownControl;
    return SetControlData(control, kControlEntireControl, tag, sizeof value, &value);
}

CFStringRef XTNibDialog::CopyControlCFString(OSType signature, SInt32 id) const {
    return static_cast<CFStringRef>(CopyControlDataRef(signature, id, kControlEditTextCFStringTag));
}

OSStatus XTNibDialog::SetControlCFString(OSType signature, SInt32 id, CFStringRef text) {
    return SetControlDataRef(signature, id, text, kControlEditTextCFStringTag);
}

CFStringRef XTNibDialog::CopyPasswordCFString(OSType signature, SInt32 id) const {
    return static_cast<CFStringRef>(CopyControlDataRef(signature, id, kControlEditTextPasswordCFStringTag));
}

OSStatus XTNibDialog::SetPasswordCFString(OSType signature, SInt32 id, CFStringRef text) {
    return SetControlDataRef(signature, id, text, kControlEditTextPasswordCFStringTag);
}

// Counts UTF-16 units. 0 can mean an empty field, a missing control or a failed read.
CFIndex XTNibDialog::GetControlTextLength(OSType signature, SInt32 id) const {
    ObjectRef<CFStringRef> text = Adopt(CopyControlCFString(signature, id));
    return text ? CFStringGetLength(text) : 0;
}

OSStatus XTNibDialog::SetEditTextSelection(OSType signature, SInt32 id, SInt16 start, SInt16 end) {
    ControlRef control = GetControl(signature, id);
    if (!control)
        return errUnknownControl;
    // Offsets into the text; equal values place the insertion point without selecting.
    const ControlEditTextSelectionRec selection = {start, end};
    return SetControlData(control, kControlEntireControl, kControlEditTextSelectionTag, sizeof selection, &selection);
}

void XTNibDialog::SetDefaultButton(ControlRef control) { SetWindowDefaultButton(fWindow, control); }
void XTNibDialog::SetCancelButton(ControlRef control) { SetWindowCancelButton(fWindow, control); }

// ---------------------------------------------------------------------------
// Shortcuts set by code, and the handlers' event types

OSStatus XTNibDialog::SetHiddenShortcut(OSType signature, SInt32 id, UniChar key, UInt32 modifiers) {
    ControlRef control = GetControl(signature, id);
    if (!control)
        return errUnknownControl;
    if (!(modifiers & kShortcutModifierMask))
        return paramErr;
    const XTNibShortcut shortcut = {key, modifiers, false};
    // Stored under a tag of its own, so a control can have a hidden shortcut beside the one from
    // its title.
    return SetControlShortcut(control, &shortcut, true);
}

OSStatus XTNibDialog::SetControlShortcut(ControlRef control, const XTNibShortcut* shortcut, bool hidden) {
    if (!control || !shortcut)
        return paramErr;
    // Needed so that holding these modifiers counts in UpdateShortcutHints. The stored plain and
    // hint titles are not touched here.
    fWatchedModifiers |= shortcut->modifiers;
    return SetControlProperty(control, kXTNibDialogPropertyCreator,
                              hidden ? kXTNibHiddenShortcutTag : kXTNibTitleShortcutTag, sizeof *shortcut, shortcut);
}

// The hidden shortcut stays, and fWatchedModifiers keeps its bits since other controls may use
// them.
void XTNibDialog::RemoveControlShortcut(ControlRef control) {
    for (OSType tag : {kXTNibTitleShortcutTag, kXTNibPlainTitleTag, kXTNibHintTitleTag})
        RemoveControlProperty(control, kXTNibDialogPropertyCreator, tag);
}

OSStatus XTNibDialog::AddWindowEventTypes(ItemCount count, const EventTypeSpec* types) {
    // No handler exists when the window could not be created, and paramErr says so.
    return fWindowHandler ? AddEventTypesToHandler(fWindowHandler, count, types) : OSStatus(paramErr);
}
OSStatus XTNibDialog::RemoveWindowEventTypes(ItemCount count, const EventTypeSpec* types) {
    return fWindowHandler ? RemoveEventTypesFromHandler(fWindowHandler, count, types) : OSStatus(paramErr);
}
OSStatus XTNibDialog::AddDispatcherEventTypes(ItemCount count, const EventTypeSpec* types) {
    return fDispatcherHandler ? AddEventTypesToHandler(fDispatcherHandler, count, types) : OSStatus(paramErr);
}
OSStatus XTNibDialog::RemoveDispatcherEventTypes(ItemCount count, const EventTypeSpec* types) {
    return fDispatcherHandler ? RemoveEventTypesFromHandler(fDispatcherHandler, count, types) : OSStatus(paramErr);
}

void XTNibDialog::StartKeyWatch() {
    // Keeps the key event type from being added twice when the focus is acquired again without
    // being given up.
    if (fKeyWatching)
        return;
    fKeyWatching = true;
    AddDispatcherEventTypes(GetEventTypeCount(kRawKeyDownEvents), kRawKeyDownEvents);
}

void XTNibDialog::StopKeyWatch() {
    if (fKeyWatching) {
        fKeyWatching = false;
        RemoveDispatcherEventTypes(GetEventTypeCount(kRawKeyDownEvents), kRawKeyDownEvents);
    }
    // Outside the test, so the hints go even when no watch was running.
    HideShortcutHints();
}

// ---------------------------------------------------------------------------
// Hints and shortcut keys

void XTNibDialog::UpdateShortcutHints(UInt32 modifiers) {
    if (!fWindow || GetUserFocusWindow() != fWindow.Get())
        return;
    // One watched modifier is enough. With none held, the hints go, and so does a timer still
    // waiting, so a short press shows nothing.
    if (!(modifiers & fWatchedModifiers)) {
        HideShortcutHints();
        fHintTimer.reset();
        return;
    }
    if (fHintsShown)
        return;
    const double repeatDelay = PlatformKeyRepeatDelay();
    // A one-shot timer that replaces the one still waiting: pressing a second modifier before the
    // hints appear starts the delay again.
    fHintTimer.reset(CTimer::NewTimer(this, kHintTimerMessage, nullptr,
                                      repeatDelay > kLongestHintDelay ? kFallbackHintDelay : repeatDelay, false));
}

void XTNibDialog::TimerFired(CTimer* timer, UInt32 message, void*) {
    // Answers only the timer now waiting, not one that has been replaced.
    if (message != kHintTimerMessage || timer != fHintTimer.get())
        return;
    ShowShortcutHints();
    fHintTimer.reset();
}

void XTNibDialog::SetTitlesFromProperty(OSType tag) {
    if (HIViewRef content = ContentViewOf(fWindow))
        ForEachViewBeneath(content, [tag](HIViewRef view) {
            ByteCount size = 0;
            // A control without the property keeps its title; noErr carries the walk on to the
            // next view.
            if (GetControlPropertySize(view, kXTNibDialogPropertyCreator, tag, &size) != noErr)
                return noErr;
            // The property's size is in bytes: 16 bytes make 8 units.
            std::vector<UniChar> units(size / sizeof(UniChar));
            if (GetControlProperty(view, kXTNibDialogPropertyCreator, tag, units.size() * sizeof(UniChar), &size,
                                   units.data()) == noErr)
                if (ObjectRef<CFStringRef> title = StringOf(units))
                    SetControlTitleWithCFString(view, title);
            return noErr;
        });
}

void XTNibDialog::ShowShortcutHints() {
    // Avoids rewriting every title, and redrawing it, when the hints are already up.
    if (fHintsShown)
        return;
    SetTitlesFromProperty(kXTNibHintTitleTag);
    fHintsShown = true;
}

void XTNibDialog::HideShortcutHints() {
    if (!fHintsShown)
        return;
    SetTitlesFromProperty(kXTNibPlainTitleTag);
    fHintsShown = false;
}

// True means the key is used up, not that a click took place. The first enabled match in the nib's
// order wins.
bool XTNibDialog::ClickShortcutControl(UniChar key, UInt32 modifiers) {
    HIViewRef content = ContentViewOf(fWindow);
    if (!content)
        return false;
    HIViewRef found = nullptr;
    ForEachViewBeneath(content, [&](HIViewRef view) {
        XTNibShortcut titled, hidden;
        // A stored key of 0 counts as no shortcut.
        const bool hasTitled = ReadShortcut(view, kXTNibTitleShortcutTag, &titled) && titled.key;
        const bool hasHidden = ReadShortcut(view, kXTNibHiddenShortcutTag, &hidden) && hidden.key;
        auto matches = [&](const XTNibShortcut& s) {
            // The modifiers must be equal, not just included: Command-Shift-S does not click a
            // control with Command-S. The key ignores the case of ASCII letters.
            return UpperCase(s.key) == UpperCase(key) && s.modifiers == modifiers;
        };
        // A disabled control is passed over, so a later enabled one with the same shortcut can
        // still be clicked.
        if (IsControlEnabled(view) && ((hasTitled && matches(titled)) || (hasHidden && matches(hidden)))) {
            found = view;
            return OSStatus(userCanceledErr);  // stops the walk
        }
        return OSStatus(noErr);
    });
    if (!found)
        return false;
    ControlKind kind = {};
    if (GetControlKind(found, &kind) != noErr)
        return false;
    // A control of another signature is not clicked, because its part codes are unknown here, but
    // the key still counts as used.
    if (kind.signature != kControlKindSignatureApple)
        return true;
    // The simulated click needs the part code that belongs to the kind of control; a click that
    // fails gives the key back.
    switch (kind.kind) {
    case kControlKindBevelButton:
    case kControlKindPushButton:
    case 'picn':
    case 'rndb':
        return HIViewSimulateClick(found, kControlButtonPart, 0, nullptr) == noErr;
    case kControlKindCheckBox:
    case 'cgrp':
        return HIViewSimulateClick(found, kControlCheckBoxPart, 0, nullptr) == noErr;
    case kControlKindRadioButton: {
        // A click on a radio inside a group already sends the group's command.
        return HIViewSimulateClick(found, kControlRadioButtonPart, 0, nullptr) == noErr;
    }
    default:
        return true;  // a pop-up or a field: the key is swallowed
    }
}

// ---------------------------------------------------------------------------
// Events

OSStatus XTNibDialog::EventHandler(EventHandlerCallRef call, EventRef event, void* dialog) {
    // Both handlers were installed with this object as their user data, so one function serves
    // them.
    return static_cast<XTNibDialog*>(dialog)->HandleEvent(call, event);
}

OSStatus XTNibDialog::HandleEvent(EventHandlerCallRef call, EventRef event) {
    OSStatus delegateResult = fDelegate ? fDelegate->HandleEvent(this, call, event) : OSStatus(eventNotHandledErr);
    // noErr from the delegate ends the event here, and the dialog's own handling, such as the key
    // watch on focus changes, is then skipped.
    if (delegateResult == noErr)
        return noErr;
    const EventClass eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassKeyboard && kind == kEventRawKeyDown)
        return HandleRawKeyDown(event);
    if (eventClass == kEventClassKeyboard && kind == kEventRawKeyModifiersChanged) {
        UInt32 modifiers = 0;
        GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
        UpdateShortcutHints(modifiers);
        // Only watched, not consumed, so that other handlers still learn of the modifier change.
        return eventNotHandledErr;
    }
    if (eventClass == kEventClassCommand)
        return HandleCommandEvent(event, kind);
    // Reached by types added through AddWindowEventTypes or AddDispatcherEventTypes; for them the
    // delegate's answer stands.
    if (eventClass != kEventClassWindow)
        return delegateResult;
    switch (kind) {
    case kEventWindowActivated: {
        // Here and in the cases for deactivation and focus, the next handlers run first, so the
        // dialog acts on a finished change and returns their status unaltered.
        const OSStatus next = CallNextEventHandler(call, event);
        SetActive();
        return next;
    }
    case kEventWindowDeactivated: {
        const OSStatus next = CallNextEventHandler(call, event);
        SetInactive();
        return next;
    }
    case kEventWindowCursorChange:
        return HandleCursorChange(call, event);
    case kEventWindowGetMinimumSize:
    case kEventWindowGetMaximumSize:
        return HandleSizeLimit(event, kind == kEventWindowGetMinimumSize);
    case kEventWindowFocusAcquired: {
        const OSStatus next = CallNextEventHandler(call, event);
        StartKeyWatch();
        return next;
    }
    case kEventWindowFocusRelinquish: {
        const OSStatus next = CallNextEventHandler(call, event);
        StopKeyWatch();
        return next;
    }
    default:
        return delegateResult;
    }
}

OSStatus XTNibDialog::HandleCommandEvent(EventRef event, UInt32 kind) {
    HICommand command;
    // Without a readable command the delegate is called with a null one, so HandleCommand must be
    // ready for that.
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
        noErr)
        return fDelegate ? fDelegate->HandleCommand(this, nullptr) : OSStatus(eventNotHandledErr);
    if (kind == kEventCommandUpdateStatus)
        return fDelegate ? fDelegate->UpdateCommandStatus(this, &command) : OSStatus(eventNotHandledErr);
    if (kind != kEventCommandProcess)
        return eventNotHandledErr;
    const OSStatus result = fDelegate ? fDelegate->HandleCommand(this, &command) : OSStatus(eventNotHandledErr);
    // A delegate that answers noErr for OK or Cancel has taken over, and must end the modal loop
    // itself.
    if (result == noErr)
        return noErr;
    if (command.commandID == kHICommandOK || command.commandID == kHICommandCancel)
        QuitAppModalLoopForWindow(fWindow);
    // The delegate's status and not noErr, so after an unhandled OK or Cancel the command still
    // travels on to the next handlers.
    return result;
}

OSStatus XTNibDialog::HandleCursorChange(EventHandlerCallRef call, EventRef event) {
    const OSStatus next = CallNextEventHandler(call, event);
    // Any answer but eventNotHandledErr means that someone else has dealt with the cursor, and it
    // is left as it is.
    if (next != eventNotHandledErr)
        return next;
    HIPoint where = {};
    GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where);
    HIViewRef content = ContentViewOf(fWindow);
    HIViewRef hit = nullptr;
    if (content) {
        HIViewConvertPoint(&where, nullptr, content);  // from the window's root
        // The true asks for the deepest view, so a field nested in a group is found and not the
        // group.
        HIViewGetSubviewHit(content, &where, true, &hit);
    }
    ControlKind kind = {};
    // With no view hit, kind is not consulted and the cursor becomes the arrow.
    const bool isField = hit && GetControlKind(hit, &kind) == noErr && kind.signature == kControlKindSignatureApple &&
                         (kind.kind == 'etxt' || kind.kind == kControlKindEditUnicodeText);
    SetThemeCursor(isField ? kThemeIBeamCursor : kThemeArrowCursor);
    return noErr;
}

OSStatus XTNibDialog::HandleSizeLimit(EventRef event, bool minimum) {
    Point size = {};
    // Without a delegate or a limit from it, the event stays unhandled and the window's usual
    // limits apply.
    if (!fDelegate || !(minimum ? fDelegate->GetMinimumSize(this, &size) : fDelegate->GetMaximumSize(this, &size)))
        return eventNotHandledErr;
    SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof size, &size);
    return noErr;
}

OSStatus XTNibDialog::HandleRawKeyDown(EventRef event) {
    UInt32 modifiers = 0;
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    modifiers &= ~UInt32(alphaLock);
    UniChar character = 0;
    // Yields a MacRoman code, which is converted to Unicode below because the shortcut keys come
    // from titles as UniChar.
    GetKeyEventCharCode(event, kKeyCharUppercaseLetters | kKeyCharMacRoman, &character);
    if (character == 0)
        return eventNotHandledErr;
    // noErr at the dispatcher keeps the key from the focused control. Plain typing has modifiers
    // 0, while shortcuts from titles or SetHiddenShortcut have at least one, so it does not match
    // them and goes on to the field.
    return ClickShortcutControl(MacRomanToUniChar(UInt8(character)), modifiers & kShortcutModifierMask)
               ? OSStatus(noErr)
               : OSStatus(eventNotHandledErr);
}
