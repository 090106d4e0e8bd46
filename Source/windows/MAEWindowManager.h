#pragma once
// MAEWindowManager: the scriptable window manager, the one object windows tell
// about their lives. Windows call its hooks when they open, close, change and
// gain or lose key or main status; the base does nothing with them. There is
// one per process; its constructor publishes it.
//
// It keeps the table of window classes (the factory that makes windows of a
// class and the document class such windows hold several of), walks the
// windows front to back filtered by scriptable class (a window matches a
// class when it answers IsKindOfClass for it), resolves the application's
// window elements, moves windows to an index and closes them.
//
// Every front-to-back walk first moves the collapsed document windows behind
// all others (ReorderCollapsedWindows).
//
// While it lives it is also the scriptable windows' list (SetScriptableWindowList).

#include "CoreFoundation/CFDictionary.h"
#include "HIToolbox/MacWindows.h"
#include "foundation/ObjectRef.h"
#include "foundation/SmartPtr.h"
#include "scripting/MAEApplication.h"
#include "scripting/MAEWindow.h"

class CWindow;
class NSObject;
class TAEServerEvent;
struct AEResolveState;

// No entry, or no factory, for a window class.
constexpr OSStatus kWindowClassNotRegisteredErr = 11103;

class MAEWindowManager : public AEElementDirectory, public ScriptableWindowList {
public:
    // Makes a new window of a class (a counted reference), for the Cocoa
    // controller when one is given.
    using WindowFactory = SmartPtr<CWindow> (*)(NSObject* controller);

    MAEWindowManager();
    ~MAEWindowManager() override;
    MAEWindowManager(const MAEWindowManager&) = delete;
    MAEWindowManager& operator=(const MAEWindowManager&) = delete;
    // The process's manager, or null.
    static MAEWindowManager* Get();

    virtual bool Reserved1() { return false; }
    virtual bool Reserved2() { return false; }
    // The application's window elements of the state's key: 8 when the
    // desired class is no window class or the key form is not handled.
    virtual int ResolveWindows(AEResolveState& state);
    virtual void WindowAdded(CWindow*) {}
    virtual void WindowRemoved(CWindow*) {}
    virtual void WindowListChanged() {}
    virtual void WindowChanged(CWindow*) {}
    virtual void WindowChanged2(CWindow*) {}
    virtual void WindowActivated(CWindow*) {}
    virtual void WindowDeactivated(CWindow*) {}
    virtual void WindowActivatedByKey(CWindow*) {}
    virtual void WindowDeactivatedByKey(CWindow*) {}
    virtual void UpdateWindowMenu() {}

    // --- Window classes (keyed by the application's name of the class).
    // Nothing is stored when the class has no name or an object cannot be made.
    void RegisterWindowClass(OSType windowClass, WindowFactory factory, OSType mdiDocumentClass);
    // Raises kWindowClassNotRegisteredErr without an entry or a factory.
    WindowFactory GetWindowFactory(OSType windowClass);
    // Raises kWindowClassNotRegisteredErr without an entry; 'null' when the entry holds no four-character code.
    OSType GetMDIDocumentClass(OSType windowClass);
    // A new window from the class's factory; raises kWindowClassNotRegisteredErr when there is none.
    SmartPtr<CWindow> CreateWindow(OSType windowClass, NSObject* controller);
    // The scriptable window classes ('****' and 'cwin' among them).
    static bool IsWindowClass(OSType cls);

    // --- Walks in z-order, front to back, over the windows of a class.
    WindowRef GetFrontWindow(OSType cls);
    WindowRef GetNextWindow(WindowRef window, OSType cls);
    long CountWindows(OSType cls);
    // 1-based; a negative index counts from the back (-1 the last); 0 or
    // beyond the end gives null.
    WindowRef GetNthWindowRef(long index, OSType cls);
    SmartPtr<CWindow> GetNthWindow(long index, OSType cls);
    // 1-based position among the windows of the class; 0 when absent.
    long IndexOfWindow(WindowRef window, OSType cls) override;
    // The first window whose title equals the name, ignoring case; a missing
    // value raises errAEWrongDataType.
    SmartPtr<CWindow> FindWindowByName(const AEDesc& name, OSType cls);
    SmartPtr<CWindow> GetWindowByID(UInt32 uniqueID, OSType cls);

    // --- Ordering.
    // Index 1 selects the window, -1 sends it behind the last visible
    // document window, n behind the (n-1)-th; raises errAEIllegalIndex for 0, other
    // negative indexes and indexes past the visible document windows.
    void MoveWindowToIndex(WindowRef window, long index) override;
    // The collapsed document windows go behind all others, keeping their order.
    void ReorderCollapsedWindows();

    // --- Closing (saving options as for MAEOpenableObject::Close).
    bool CloseWindow(WindowRef window, int savingOption, TAEServerEvent* event) override;
    bool CloseAllWindows(int savingOption, TAEServerEvent* event);

    // --- AEElementDirectory (the application's window elements).
    bool IsElementClass(OSType cls) override { return IsWindowClass(cls); }
    int ResolveElements(AEResolveState& state) override { return ResolveWindows(state); }

private:
    bool MatchesClass(WindowRef window, OSType cls);

    ObjectRef<CFMutableDictionaryRef> windowClasses;
};
