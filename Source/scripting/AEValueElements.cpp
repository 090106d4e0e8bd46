// Elements of scriptable values: the contained objects of a class, found by
// resolving an index or every-element key against the value, so that a class
// that resolves keys gets counting, lookup by index and iteration from here.

#include "scripting/AEValue.h"

#include "foundation/Exception.h"
#include "scripting/AEResolveState.h"

namespace {

// The elements (or element) the key set up by makeKey selects in container,
// resolved without starting a nested resolution; none raises -1728 unless quiet.
template <class MakeKey>
SmartPtr<AEValue> ResolveElementKey(AEValue* container, DescType cls, AEFlags flags, const MakeKey& makeKey) {
    if (flags & kAEFlagNoResolve)
        return nullptr;
    AEResolveState state(container, cls, kAEOperationCount | kAEOperationReplyObject, 0, nullptr, nullptr);
    makeKey(state.key, state.key.desiredClass);
    state.Resolve(flags | kAEFlagNoResolve, nullptr, nullptr);
    if (!state.resolved && !(flags & kAEFlagQuiet))
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    return state.resolved;
}

}  // namespace

int AEValue::GetElementAccessFlags(DescType, AEFlags) { return 3; }

long AEValue::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    SmartPtr<AEValue> elements = GetAllElements(cls, flags | kAEFlagQuiet, containerClass);
    return elements ? elements->CountItems() : 0;
}

SmartPtr<AEValue> AEValue::GetElement(long index, DescType cls, AEFlags flags, DescType containerClass) {
    return ResolveElementKey(this, cls ? cls : containerClass, flags, [index](AEObjectSpec& key, DescType desired) {
        key.SetIndex(desired, index, -1);
    });
}

SmartPtr<AEValue> AEValue::GetAllElements(DescType cls, AEFlags flags, DescType containerClass) {
    return ResolveElementKey(this, cls ? cls : containerClass, flags, [](AEObjectSpec& key, DescType desired) {
        key.SetAbsoluteOrdinal(desired, kAEAll, -1);
    });
}

bool AEValue::ContainsElement(AEValue* element, AEFlags flags) {
    if (!element)
        return false;
    SmartPtr<AEValue> elements = GetAllElements(element->GetClass(), flags | kAEFlagQuiet);
    if (!elements)
        return false;
    for (long i = 1, n = elements->CountItems(); i <= n; ++i)
        if (elements->GetItem(i, 0, typeWildCard, nullptr).Get() == element)
            return true;
    return false;
}
