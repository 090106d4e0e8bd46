/*
 * Presents a document to scripts as an object of class 'docu' whose window elements come from
 * callbacks kept in one file-wide directory. Counting, index lookup and whole-collection lookup
 * all go through CountWindows and GetNthWindow, so a subclass that overrides those two changes
 * what scripts see. Requests for other classes or properties pass on to the base classes. The
 * 'imod' property is answered from IsDirty, which a subclass that tracks changes has to override.
 */
#include "scripting/MAEDocument.h"

#include "foundation/Exception.h"
#include "scripting/AEResolveState.h"
#include "scripting/TAEList.h"

namespace {

constexpr DescType kClassDocument = 'docu';
constexpr DescType kClassWindow = 'cwin';
constexpr DescType kClassFile = 'file';
constexpr DescType kPropName = 'pnam';
constexpr DescType kPropModified = 'imod';

DocumentWindowDirectory gWindowDirectory;

bool IsWindowClass(DescType cls) { return cls == kClassWindow; }

}  // namespace

void SetDocumentWindowDirectory(const DocumentWindowDirectory& directory) { gWindowDirectory = directory; }

bool MAEDocument::SetDirty(bool) { return false; }

long MAEDocument::CountWindows(OSType windowClass) {
    return gWindowDirectory.countWindows ? gWindowDirectory.countWindows(this, windowClass) : 0;
}

SmartPtr<AEValue> MAEDocument::GetNthWindow(OSType windowClass, long n) {
    // Window numbers start at 1, so 0 or a negative n gives an empty pointer and does not reach
    // the callback.
    if (!gWindowDirectory.getNthWindow || n < 1)
        return {};
    return gWindowDirectory.getNthWindow(this, windowClass, n);
}

bool MAEDocument::IsKindOfClass(DescType cls) {
    return cls == kClassDocument || MAEOpenableObject::IsKindOfClass(cls);
}

bool MAEDocument::HasElementsOfClass(DescType cls) {
    return cls == kClassWindow || cls == kClassFile || AEValue::HasElementsOfClass(cls);
}

DescType MAEDocument::GetClass() { return kClassDocument; }

bool MAEDocument::IsObject() { return true; }

DescType MAEDocument::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                      AETypeList* requested) {
    if (prop == kPropModified)
        return out.SetBoolean(IsDirty());
    return MAEOpenableObject::GetPropertyData(prop, out, desired, flags, context, requested);
}

bool MAEDocument::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    // Scripts can read the name and the modified flag but not set them; the attempt ends in
    // errAENotModifiable.
    if (prop == kPropName || prop == kPropModified)
        RaiseForObject(prop, flags, errAENotModifiable);
    return AEValue::SetProperty(prop, value, flags, context);
}

int MAEDocument::ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location,
                                    TAEServerEvent* event) {
    if (!IsWindowClass(state.key.desiredClass))
        return AEValue::ResolveAllElements(state, flags, location, event);
    SmartPtr<TAEValueList> windows = TAEValueList::New();
    long count = CountWindows(state.key.desiredClass);
    for (long n = 1; n <= count; ++n) {
        // Count and fetch are separate calls, so a window may be missing here; it is left out of
        // the list.
        SmartPtr<AEValue> window = GetNthWindow(state.key.desiredClass, n);
        if (window)
            windows->SetValueAt(-1, window.Get());
    }
    return state.SetValue(windows.Get(), 18);
}

int MAEDocument::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                                 TAEServerEvent* event) {
    if (state.key.desiredClass != kClassWindow)
        return AEValue::ResolveIndexKey(index, state, flags, location, event);
    // A negative index counts back from the last window: with three windows, -1 becomes 3 + 1 - 1
    // = 3 and -3 becomes 1. With -4 the result is 0, for which GetNthWindow answers an empty
    // pointer.
    if (index < 0)
        index = CountWindows(kClassWindow) + 1 + index;
    return state.SetValue(GetNthWindow(typeWildCard, index).Get(), 17);
}

long MAEDocument::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    if (cls == kClassWindow)
        return CountWindows(kClassWindow);
    return AEValue::CountElements(cls, flags, containerClass);
}

bool MAEDocument::IsDirty() { return false; }
