/*
 * Keeps the table of window classes and their factories, finds windows by class, and orders,
 * resolves and closes them. A constructed manager installs itself as the global instance and as
 * the application's window directory and scriptable list, and withdraws on destruction. Lookups by
 * index, name and ID share one walk from front to back, begun by GetFrontWindow and continued by
 * GetNextWindow. Beginning a walk sends collapsed document windows to the back, so a mere lookup
 * can change the window order. Script requests enter through ResolveWindows, which relies on the
 * same lookups or on an AEWindowRange.
 */
#include "windows/MAEWindowManager.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/WindowCollapse.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "foundation/TObject.h"
#include "foundation/VArray.h"
#include "scripting/AEKeyForm.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAERecord.h"
#include "scripting/MAEDocument.h"
#include "windows/AEWindowRange.h"
#include "windows/CWindow.h"

#include <array>
#include <cstring>

namespace {
MAEWindowManager* gWindowManager = nullptr;

constexpr OSType kClassWindow = 'cwin';
constexpr AEValueKind kKindObject = 17;
constexpr AEValueKind kKindObjectList = 18;

const CFStringRef kFactoryKey = CFSTR("Factory");
const CFStringRef kMDIDocumentClassKey = CFSTR("MDIDocumentClass");

// The classes ResolveWindows accepts; registering a factory does not add to them. The size has to
// match the entries: a larger number would fill up with zeros, and IsWindowClass would then accept
// 0.
constexpr std::array<OSType, 23> kScriptableWindowClasses = {
    '****', 'cwin', 'DifW', 'DskB', 'Emax', 'FTPw', 'FWin', 'FnMW', 'FndW', 'GrpW', 'MPtW', 'OFBW',
    'PicW', 'PlIW', 'QTIW', 'RslW', 'SCMf', 'SRsl', 'ScrW', 'TxEW', 'TxtW', 'WebK', 0xA6526566,
};

// The name a window class is filed under: its four characters (+1, or null).
CFStringRef CopyWindowClassName(OSType windowClass) { return CFStringCreateWithOSType(nullptr, windowClass); }

bool IsVisibleDocumentWindow(WindowRef window) {
    WindowClass windowClass = 0;
    return GetWindowClass(window, &windowClass) == noErr && windowClass == kDocumentWindowClass &&
           IsWindowVisible(window);
}

bool IsCollapsedDocumentWindow(WindowRef window) {
    WindowClass windowClass = 0;
    return GetWindowClass(window, &windowClass) == noErr && windowClass == kDocumentWindowClass &&
           IsWindowCollapsed(window);
}

// The index-th visible document window from the front (1-based) other than
// the one being moved, or null. The moved window does not count: it leaves
// its place.
WindowRef NthOtherVisibleDocumentWindow(long index, WindowRef moved) {
    // The count goes up just for windows that pass both earlier tests, since the conditions are
    // evaluated from left to right. An index of 0 or one beyond the last window gives null.
    long seen = 0;
    for (WindowRef window = GetFrontWindowOfClass(kAllWindowClasses, false); window;
         window = GetNextWindowOfClass(window, kAllWindowClasses, false)) {
        if (window != moved && IsVisibleDocumentWindow(window) && ++seen == index)
            return window;
    }
    return nullptr;
}

WindowRef LastOtherVisibleDocumentWindow(WindowRef moved) {
    WindowRef last = nullptr;
    for (WindowRef window = GetFrontWindowOfClass(kAllWindowClasses, false); window;
         window = GetNextWindowOfClass(window, kAllWindowClasses, false)) {
        if (window != moved && IsVisibleDocumentWindow(window))
            last = window;
    }
    return last;
}

// Uses the CWindow's own method when both windows have an object, or when behind is null, which
// means the very back. Otherwise the system call moves the bare windows.
void SendWindowBehind(WindowRef window, WindowRef behind) {
    CWindow* moved = GetCWindowFromWindowRef(window);
    CWindow* other = GetCWindowFromWindowRef(behind);
    if (moved && (other || !behind))
        moved->SendBehind(other);
    else
        SendBehind(window, behind);
}
}  // namespace

MAEWindowManager::MAEWindowManager() {
    windowClasses = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks));
    // A manager constructed later takes over from an earlier one in the three registrations below.
    gWindowManager = this;
    SetApplicationWindowDirectory(this);
    SetScriptableWindowList(this);
}

MAEWindowManager::~MAEWindowManager() {
    // Each registration is cleared only if it still points to this manager, so destroying an old
    // one does not remove its successor.
    if (GetApplicationWindowDirectory() == this)
        SetApplicationWindowDirectory(nullptr);
    if (GetScriptableWindowList() == this)
        SetScriptableWindowList(nullptr);
    if (gWindowManager == this)
        gWindowManager = nullptr;
}

MAEWindowManager* MAEWindowManager::Get() { return gWindowManager; }

// --- Window classes --------------------------------------------------------------------------

void MAEWindowManager::RegisterWindowClass(OSType windowClass, WindowFactory factory, OSType mdiDocumentClass) {
    // The entry is a small dictionary with the factory and the document class. Registering a class
    // again replaces its entry. If any object cannot be created the table stays unchanged and no
    // error is reported.
    auto name = Adopt(CopyWindowClassName(windowClass));
    if (!name || !windowClasses)
        return;
    // The table holds Core Foundation objects, so the function pointer is stored as its raw bytes.
    // CFDataCreate copies them, and the address of the parameter need not outlive the call.
    auto factoryData = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(&factory), sizeof(factory)));
    auto mdiClass = Adopt(CFStringCreateWithOSType(nullptr, mdiDocumentClass));
    if (factoryData && mdiClass) {
        const void* keys[] = {kFactoryKey, kMDIDocumentClassKey};
        const void* values[] = {factoryData, mdiClass};
        auto entry = Adopt(CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                              &kCFTypeDictionaryValueCallBacks));
        if (entry)
            CFDictionarySetValue(windowClasses, name, entry);
    }
}

// Raises an error instead of returning null, so callers use the result without a test. The entry
// still belongs to the table and must not be released.
static CFDictionaryRef LookUpWindowClassEntry(CFDictionaryRef table, OSType windowClass) {
    auto name = Adopt(CopyWindowClassName(windowClass));
    CFDictionaryRef entry = nullptr;
    if (name && table)
        entry = static_cast<CFDictionaryRef>(CFDictionaryGetValue(table, name));
    if (!entry)
        RaiseOSErr(CODE_LOCATION, kWindowClassNotRegisteredErr);
    return entry;
}

MAEWindowManager::WindowFactory MAEWindowManager::GetWindowFactory(OSType windowClass) {
    CFDictionaryRef entry = LookUpWindowClassEntry(windowClasses, windowClass);
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(entry, kFactoryKey));
    WindowFactory factory = nullptr;
    // Type and length are checked before the bytes are copied back into a pointer; a damaged entry
    // is treated like a class that was not registered.
    if (!data || CFGetTypeID(data) != CFDataGetTypeID() || CFDataGetLength(data) != CFIndex(sizeof(factory)))
        RaiseOSErr(CODE_LOCATION, kWindowClassNotRegisteredErr);
    std::memcpy(&factory, CFDataGetBytePtr(data), sizeof(factory));
    if (!factory)
        RaiseOSErr(CODE_LOCATION, kWindowClassNotRegisteredErr);
    return factory;
}

// An unregistered class raises an error, but a registered one whose document class cannot be read
// gives typeNull.
OSType MAEWindowManager::GetMDIDocumentClass(OSType windowClass) {
    CFDictionaryRef entry = LookUpWindowClassEntry(windowClasses, windowClass);
    auto code = static_cast<CFStringRef>(CFDictionaryGetValue(entry, kMDIDocumentClassKey));
    OSType docClass = typeNull;
    if (!code || CFGetTypeID(code) != CFStringGetTypeID() || !CFStringGetOSType(code, &docClass))
        return typeNull;
    return docClass;
}

SmartPtr<CWindow> MAEWindowManager::CreateWindow(OSType windowClass, NSObject* controller) {
    return GetWindowFactory(windowClass)(controller);
}

bool MAEWindowManager::IsWindowClass(OSType cls) {
    for (OSType known : kScriptableWindowClasses) {
        if (known == cls)
            return true;
    }
    return false;
}

// --- Walks -----------------------------------------------------------------------------------

bool MAEWindowManager::MatchesClass(WindowRef window, OSType cls) {
    // System windows without a CWindow match no class, so the walks pass over them.
    CWindow* object = GetCWindowFromWindowRef(window);
    return object && object->IsKindOfClass(cls);
}

WindowRef MAEWindowManager::GetFrontWindow(OSType cls) {
    // Has to come before the walk begins, because it moves windows. With it, collapsed document
    // windows get the last indexes. The walk itself includes hidden windows, as the false argument
    // does not ask for visible ones.
    ReorderCollapsedWindows();
    WindowRef window = GetFrontWindowOfClass(kAllWindowClasses, false);
    while (window && !MatchesClass(window, cls))
        window = GetNextWindowOfClass(window, kAllWindowClasses, false);
    return window;
}

// Does not reorder anything, so the order stays put while a caller steps through the windows.
WindowRef MAEWindowManager::GetNextWindow(WindowRef window, OSType cls) {
    if (!window)
        return nullptr;
    WindowRef next = GetNextWindowOfClass(window, kAllWindowClasses, false);
    while (next && !MatchesClass(next, cls))
        next = GetNextWindowOfClass(next, kAllWindowClasses, false);
    return next;
}

long MAEWindowManager::CountWindows(OSType cls) {
    long count = 0;
    for (WindowRef window = GetFrontWindow(cls); window; window = GetNextWindow(window, cls))
        ++count;
    return count;
}

WindowRef MAEWindowManager::GetNthWindowRef(long index, OSType cls) {
    // Negative indexes count from the back. With 4 windows, -1 becomes 4 and -4 becomes 1, while
    // -5 becomes 0 and gives null, as 0 itself does.
    if (index < 0)
        index += CountWindows(cls) + 1;
    if (index <= 0)
        return nullptr;
    WindowRef window = GetFrontWindow(cls);
    // The index is lowered before the test, so 3 takes two steps from the front window. Running
    // past the last window ends with null.
    while (window && --index > 0)
        window = GetNextWindow(window, cls);
    return window;
}

SmartPtr<CWindow> MAEWindowManager::GetNthWindow(long index, OSType cls) {
    return SmartPtr<CWindow>(GetCWindowFromWindowRef(GetNthWindowRef(index, cls)));
}

// The reverse of GetNthWindowRef for positive indexes; 0 means that the window is null or not of
// this class.
long MAEWindowManager::IndexOfWindow(WindowRef window, OSType cls) {
    if (!window)
        return 0;
    long index = 0;
    for (WindowRef each = GetFrontWindow(cls); each; each = GetNextWindow(each, cls)) {
        ++index;
        if (each == window)
            return index;
    }
    return 0;
}

// A name that is not text raises an error, while a name no window has gives null. Of several
// windows with the same title the frontmost is found.
SmartPtr<CWindow> MAEWindowManager::FindWindowByName(const AEDesc& name, OSType cls) {
    CAETempDesc given(&name);
    if (given.IsMissingValue())
        RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
    auto wanted = Adopt(given.CopyCFString(0));
    if (!wanted)
        RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
    SmartPtr<CWindow> found;
    for (WindowRef window = GetFrontWindow(cls); window && !found; window = GetNextWindow(window, cls)) {
        CFStringRef title = nullptr;
        if (CopyWindowTitleAsCFString(window, &title) != noErr || !title)
            continue;
        // Ignores case and the difference between composed and decomposed characters. Adopt takes
        // over the copied title, which is released after the comparison.
        if (CFStringCompare(Adopt(title), wanted, kCFCompareCaseInsensitive | kCFCompareNonliteral) ==
            kCFCompareEqualTo)
            found = SmartPtr<CWindow>(GetCWindowFromWindowRef(window));
    }
    return found;
}

SmartPtr<CWindow> MAEWindowManager::GetWindowByID(UInt32 uniqueID, OSType cls) {
    for (WindowRef window = GetFrontWindow(cls); window; window = GetNextWindow(window, cls)) {
        CWindow* object = GetCWindowFromWindowRef(window);
        if (object && object->GetUniqueID() == uniqueID)
            return SmartPtr<CWindow>(object);
    }
    return {};
}

// --- Ordering --------------------------------------------------------------------------------

void MAEWindowManager::MoveWindowToIndex(WindowRef window, long index) {
    // The first place is taken by selecting the window, which goes through the CWindow when there
    // is one.
    if (index == 1) {
        if (CWindow* object = GetCWindowFromWindowRef(window))
            object->Select();
        else
            SelectWindow(window);
        return;
    }
    if (index == -1) {
        // Without another visible document window this one is already last, and nothing happens.
        if (WindowRef last = LastOtherVisibleDocumentWindow(window))
            SendWindowBehind(window, last);
        return;
    }
    // The window goes behind the one that will precede it. With A, B, C, D in front-to-back order,
    // moving A to 3 looks for the second of the others, C, and gives B, C, A, D. Zero, negatives
    // other than -1 and places too far back raise errAEIllegalIndex.
    WindowRef before = index > 1 ? NthOtherVisibleDocumentWindow(index - 1, window) : nullptr;
    if (!before)
        RaiseOSErr(CODE_LOCATION, errAEIllegalIndex);
    SendWindowBehind(window, before);
}

void MAEWindowManager::ReorderCollapsedWindows() {
    // The windows are gathered first and moved afterwards, because moving them during the walk
    // would change the list being walked.
    VArray<WindowRef> collapsed;
    for (WindowRef window = GetFrontWindowOfClass(kAllWindowClasses, false); window;
         window = GetNextWindowOfClass(window, kAllWindowClasses, false)) {
        if (IsCollapsedDocumentWindow(window)) {
            if (OSErr err = collapsed.AppendItem(window); err != noErr)
                RaiseOSErr(CODE_LOCATION, err);
        }
    }
    // Sending them to the back from first to last keeps their order: A goes to the back, then B
    // behind A.
    for (SInt32 i = 0; i < collapsed.GetCount(); ++i)
        SendWindowBehind(collapsed.GetItemAt(i), nullptr);
}

// --- Resolving the application's window elements -------------------------------------------------

int MAEWindowManager::ResolveWindows(AEResolveState& state) {
    // Handles ranges, names, all elements and unique IDs; another key form ends in
    // kAEValueStatusNoSuchObject, as does a class that is not a scriptable window class.
    OSType cls = state.key.desiredClass;
    if (!IsWindowClass(cls))
        return kAEValueStatusNoSuchObject;
    const CAEDesc& keyData = state.key.KeyData();
    if (state.key.keyForm == formRange) {
        SmartPtr<AEWindowRange> windows = AEWindowRange::New(cls, ReadRangeBoundaryIndex(state.key.keyData, keyAERangeStart),
                                                             ReadRangeBoundaryIndex(state.key.keyData, keyAERangeStop),
                                                             kKindObjectList, nullptr);
        return state.SetValue(windows.Get(), kKindObjectList);
    }
    if (state.key.keyForm == formName)
        return state.SetValue(FindWindowByName(keyData, cls).Get(), kKindObject);
    if (AEKeyForm::IsAllElements(state.key.keyForm, keyData)) {
        // From 1 to -1 means from the first window to the last.
        SmartPtr<AEWindowRange> windows = AEWindowRange::New(cls, 1, -1, kKindObjectList, nullptr);
        return state.SetValue(windows.Get(), kKindObjectList);
    }
    if (state.key.keyForm == formUniqueID) {
        auto wanted = UInt32(keyData.GetFourByteValue(typeUInt32, 0));
        long count = CountWindows(cls);
        for (long index = 1; index <= count; ++index) {
            SmartPtr<CWindow> window = GetNthWindow(index, cls);
            // The index lies within the count just taken, so a null window is treated as an error
            // and not as an ID that was not found.
            if (!window)
                TObject::NilObjectReference();
            if (window->GetUniqueID() == wanted)
                return state.SetValue(window.Get(), kKindObject);
        }
    }
    return kAEValueStatusNoSuchObject;
}

// --- Closing ---------------------------------------------------------------------------------

static SmartPtr<MAEDocument> KeepFirstDocument(CWindow* window) {
    // A window without a document is an ordinary case and gives null; other errors are passed on
    // to the caller.
    try {
        return window->GetDocument(typeWildCard, 1);
    } catch (const Exception& e) {
        if (e.GetError() == errAENoSuchObject)
            return {};
        throw Exception(e);
    }
}

// Returns false when the user cancels or when closing with a save does not succeed. A window that
// has no CWindow or is no longer open counts as closed.
bool MAEWindowManager::CloseWindow(WindowRef window, int savingOption, TAEServerEvent* event) {
    SmartPtr<CWindow> object(GetCWindowFromWindowRef(window));
    if (!object || !object->IsOpen())
        return true;
    // Holds a reference to the document until this method returns, so it outlives the question to
    // the user and the closing of its window.
    SmartPtr<MAEDocument> keptDocument = KeepFirstDocument(object.Get());
    switch (object->ConfirmClose(savingOption, nullptr, event)) {
        case kAEAnswerDontSave:
            object->Close(kAESaveOptionDontSave, event);
            return true;
        case kAEAnswerSave:
            return object->Close(kAESaveOptionSave, event);
        case kAEAnswerCancel:
            return false;
        default:
            return true;
    }
}

// Delegates to a range over the windows of class 'cwin', from first to last, and passes its result
// on.
bool MAEWindowManager::CloseAllWindows(int savingOption, TAEServerEvent* event) {
    SmartPtr<AEWindowRange> windows = AEWindowRange::New(kClassWindow, 1, -1, kKindObjectList, nullptr);
    if (!windows)
        return false;
    return windows->Close(savingOption, event);
}
