#pragma once
// The Emacs key-state panel: a small floating window that shows what the
// Emacs key emulation is doing: the pending prefix ("C-x ", "M-"), the
// universal argument being typed ("C-u", "C-u 12") or the last command run
// ("forward-word"). XQEmacsStatePanelController is the Cocoa side; its
// library-side window, CEmacsStateFloater ('Emax'), is what the window
// manager and scripting see.
//
// Messages: the key handler broadcasts "ApplicationDidChangeEmacsState"
// with the 8-byte EmacsKeyState (as bytes or as a pointer); the panel shows
// each. The preference store's "PrefChanged" for "DisplayEmacsStatusWindow"
// or "EmulateEmacsKeyBindings" closes the panel when that preference is off.
//
// Life: at most one panel. GetEmacsStateFloater makes it on the first need;
// closing the window lets the controller and the floater go (the floater
// forgets itself), so the next need makes a new one. Main thread only.

#include "AppKit/NSCell.h"
#include "foundation/CListener.h"
#include "foundation/SmartPtr.h"
#include "windows/CWindow.h"
#include "windows/XQWindowController.h"

#include <mutex>

// The key state the Emacs key handler keeps, 8 bytes in this order.
struct EmacsKeyState {
    UInt16 table = 0x8000;        // 0x8000 at top level, 0x8000 + n while prefix table n is pending
    UInt16 count = 0;             // the number typed after C-u (0: none yet)
    UInt16 lastCommand = 0;       // the last command run (1-based; 0: none)
    bool typingArgument = false;  // a universal argument is being typed
};
static_assert(sizeof(EmacsKeyState) == 8);

// The text the panel shows for the state; `shown` when a pending prefix has
// no name (the text stays).
CFStringRef CopyEmacsStateText(const EmacsKeyState& state, CFStringRef shown);  // +1
// The command's name ("" outside 1 ... 34; not owned).
CFStringRef EmacsCommandName(UInt16 command);

class XQEmacsStatePanelController : public XQWindowController {
public:
    XQEmacsStatePanelController();
    const char* className() const override { return "XQEmacsStatePanelController"; }

    OSType appPropertyID() const override { return 'Emax'; }
    OSType windowClass() const override { return 'FWin'; }

    // The shown text (autoreleased copy; "" at first).
    NSString* emacsStateString() const;
    void setEmacsStateString(CFStringRef text);
    void refreshEmacsState(const EmacsKeyState* state);

    void windowWillClose(NSNotification* notification) override;

    // The key state the panel shows when it opens (the application's).
    static void SetCurrentEmacsKeyState(const EmacsKeyState& state);

protected:
    ~XQEmacsStatePanelController() override;
    NSWindow* loadWindow() override;

private:
    void emacsStateDidChange(NSNotification* notification);
    void preferenceDidChange(CFStringRef key);
    struct PreferenceListener : CListener {
        XQEmacsStatePanelController* owner = nullptr;
        void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    };
    PreferenceListener _preferences;
    void showText();

    mutable std::mutex _lock;  // emacsStateString is atomic
    ObjectRef<CFStringRef> _emacsStateString;
    NSControl* _label = nullptr;  // the window's view tree owns it
    bool _open = false;           // holds a reference for its open window
    friend SmartPtr<CWindow> GetEmacsStateFloater();
};

class CEmacsStateFloater : public CWindow {
public:
    explicit CEmacsStateFloater(NSObject* controller);
    ~CEmacsStateFloater() override;

    using CWindow::GetClass;
    using CWindow::GetPositionKey;
    DescType GetClass() override { return 'Emax'; }
    OSType GetPositionKey() override { return 'Emax'; }
    void Show() override;
    XQEmacsStatePanelController* Controller() const;
};

// The shared floater (retained), made with its panel when there is none;
// empty when none could be made.
SmartPtr<CWindow> GetEmacsStateFloater();
// The window factory of the kind 'Emax'.
SmartPtr<CWindow> CreateEmacsStateFloater(NSObject* controller);
