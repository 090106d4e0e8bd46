#pragma once
// XTNibDialog: one dialog window made from a nib (a Designer file of a nib
// folder, HIToolbox/NibFiles.h) and the Carbon event handlers that serve it.
// Every event of the window goes to the delegate first; the dialog answers
// what dialogs need (commands, cursor, size limits, activation, focus) and
// gives every push, bevel and radio button and check box the keyboard
// shortcut written at the end of its title ("Wrap ⌘W": Command-W). While the
// shortcut's modifier keys are held, the titles show the shortcuts.
//
// Life: made by its controller (XTNibDialogController), which is its
// delegate; the delegate is not owned and must outlive the dialog. The
// dialog owns its window: the destructor removes both handlers and releases
// the window. Creation failure leaves a dialog without a window (GetWindow
// null); every show operation then answers paramErr.
//
// Main thread only.

#include "CoreFoundation/CFBundle.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Dialogs.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/MacWindows.h"

#include <memory>

class CWindow;
class XTNibDialog;

// What the dialog asks of the one who runs it. Each answer of the base class
// is given with its operation.
class XTNibDialogDelegate {
public:
    virtual ~XTNibDialogDelegate() = default;
    // After the titles were prepared, before the window shows: noErr. Another
    // status stops the show.
    virtual OSStatus DialogWillShow(XTNibDialog* dialog);
    // eventNotHandledErr.
    virtual OSStatus UpdateCommandStatus(XTNibDialog* dialog, HICommand* command);
    virtual OSStatus HandleCommand(XTNibDialog* dialog, HICommand* command);
    // Sees every event of the window handler first; noErr ends the handling.
    virtual OSStatus HandleEvent(XTNibDialog* dialog, EventHandlerCallRef call, EventRef event);
    // noErr.
    virtual OSStatus ModalDialogEnded(XTNibDialog* dialog, HICommand* closingCommand);
    virtual OSStatus SheetEnded(XTNibDialog* dialog, HICommand* closingCommand);
    // true.
    virtual bool WantsAutomaticDragTracking();
    // false: no limit.
    virtual bool GetMinimumSize(XTNibDialog* dialog, Point* outSize);
    virtual bool GetMaximumSize(XTNibDialog* dialog, Point* outSize);
    // false.
    virtual bool RestoresWindowPosition(XTNibDialog* dialog);
    virtual bool RestoresWindowSize(XTNibDialog* dialog);
    // The preference key of the window frame, or null (not released by the
    // caller: the delegate keeps it alive).
    virtual CFStringRef CopyWindowFramePrefKey(XTNibDialog* dialog);
};

// A control's keyboard shortcut: the key (upper case) and the Carbon
// modifiers (cmdKey, shiftKey, optionKey, controlKey).
struct XTNibShortcut {
    UniChar key = 0;
    UInt32 modifiers = 0;
    Boolean showsHint = false;
};

enum : OSType {
    kXTNibDialogPropertyCreator = 'XTNi',
    kXTNibTitleShortcutTag = 'KeyB',   // XTNibShortcut read from the title
    kXTNibHiddenShortcutTag = 'KeyH',  // XTNibShortcut set by code, never shown
    kXTNibPlainTitleTag = 'STit',      // UTF-16 units
    kXTNibHintTitleTag = 'KTit',       // UTF-16 units; only with a shown shortcut
};

class XTNibDialog : private CTimerTarget {
public:
    // The window of that name from the nib of that name in the bundle (null:
    // the main bundle). The delegate may be null.
    XTNibDialog(CFStringRef nibName, CFStringRef windowName, XTNibDialogDelegate* delegate,
                CFBundleRef bundle = nullptr);
    ~XTNibDialog() override;
    XTNibDialog(const XTNibDialog&) = delete;
    XTNibDialog& operator=(const XTNibDialog&) = delete;

    // The status of making the window from the nib (noErr when it exists).
    OSStatus GetCreationStatus() const { return fCreationStatus; }

    // --- Showing. The modal forms need a modal window class (1 to 4), the
    // sheet forms a sheet class (11, 15): paramErr otherwise.
    OSStatus ShowModal();
    OSStatus HideModal();
    OSStatus ShowSheet(WindowRef parent);
    OSStatus ShowSheet(CWindow* parent);
    OSStatus ShowSheet(DialogRef parent);
    // With detach, the sheet is detached from its parent first.
    OSStatus HideSheet(bool detach);
    bool IsVisible() const;
    bool IsSheet() const;
    bool IsModal() const;
    // Focuses the first control that takes the focus, when the window is the
    // active one.
    void FocusFirstControl();
    void SetActive();
    void SetInactive();
    bool IsActive() const { return fActive; }
    bool HintsShown() const { return fHintsShown; }
    UInt32 GetWatchedModifiers() const { return fWatchedModifiers; }

    // Reads the shortcut of every view's title (depth first), then asks the
    // delegate's DialogWillShow. The first error stops it.
    OSStatus PrepareControls();

    // --- Controls, by ControlID.
    WindowRef GetWindow() const { return fWindow.Get(); }
    ControlRef GetControl(OSType signature, SInt32 id) const;
    OSStatus EnableControl(OSType signature, SInt32 id);
    OSStatus DisableControl(OSType signature, SInt32 id);
    void SetControlEnabled(OSType signature, SInt32 id, bool enabled);
    // Silent when the control is not there.
    void ShowControl(OSType signature, SInt32 id);
    void HideControl(OSType signature, SInt32 id);
    void SetControlVisible(OSType signature, SInt32 id, bool visible);
    // The 'cfst' text (+1), or null when the control or its text is missing.
    CFStringRef CopyControlCFString(OSType signature, SInt32 id) const;
    // paramErr for a null string; errUnknownControl when missing; the data
    // status (errDataNotSupported for a control without text).
    OSStatus SetControlCFString(OSType signature, SInt32 id, CFStringRef text);
    CFStringRef CopyPasswordCFString(OSType signature, SInt32 id) const;
    OSStatus SetPasswordCFString(OSType signature, SInt32 id, CFStringRef text);
    CFTypeRef CopyControlDataRef(OSType signature, SInt32 id, ResType tag) const;
    OSStatus SetControlDataRef(OSType signature, SInt32 id, CFTypeRef value, ResType tag);
    CFIndex GetControlTextLength(OSType signature, SInt32 id) const;
    OSStatus SetEditTextSelection(OSType signature, SInt32 id, SInt16 start, SInt16 end);
    void SetDefaultButton(ControlRef control);
    void SetCancelButton(ControlRef control);

    // --- Shortcuts set by code. errUnknownControl for a missing control;
    // paramErr without any of Command, Shift, Option and Control.
    OSStatus SetHiddenShortcut(OSType signature, SInt32 id, UniChar key, UInt32 modifiers);
    OSStatus SetControlShortcut(ControlRef control, const XTNibShortcut* shortcut, bool hidden);
    void RemoveControlShortcut(ControlRef control);
    OSStatus AddWindowEventTypes(ItemCount count, const EventTypeSpec* types);
    OSStatus RemoveWindowEventTypes(ItemCount count, const EventTypeSpec* types);
    OSStatus AddDispatcherEventTypes(ItemCount count, const EventTypeSpec* types);
    OSStatus RemoveDispatcherEventTypes(ItemCount count, const EventTypeSpec* types);
    void StartKeyWatch();
    void StopKeyWatch();

    // Shows the hints after the key-repeat delay while a watched modifier is
    // held (only in the user-focus window); hides them otherwise.
    void UpdateShortcutHints(UInt32 modifiers);
    void ShowShortcutHints();
    void HideShortcutHints();
    // Clicks the enabled control whose shortcut is the key with exactly these
    // modifiers; true when one was found.
    bool ClickShortcutControl(UniChar key, UInt32 modifiers);

private:
    void AttachWindow(WindowRef window);
    OSStatus ParseShortcutTitle(ControlRef control);
    OSStatus HandleEvent(EventHandlerCallRef call, EventRef event);
    OSStatus HandleCommandEvent(EventRef event, UInt32 kind);
    OSStatus HandleCursorChange(EventHandlerCallRef call, EventRef event);
    OSStatus HandleSizeLimit(EventRef event, bool minimum);
    OSStatus HandleRawKeyDown(EventRef event);
    void SetTitlesFromProperty(OSType tag);
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    static OSStatus EventHandler(EventHandlerCallRef call, EventRef event, void* dialog);

    ObjectRef<WindowRef> fWindow;
    OSStatus fCreationStatus = noErr;
    EventHandlerRef fWindowHandler = nullptr;
    EventHandlerRef fDispatcherHandler = nullptr;
    WindowClass fWindowClass = 0;
    XTNibDialogDelegate* fDelegate;
    std::unique_ptr<CTimer> fHintTimer;
    bool fHintsShown = false;
    UInt32 fWatchedModifiers = 0;
    bool fActive = false;
    bool fKeyWatching = false;
};
