// Elements of scriptable values: the contained objects of a class, found by
// resolving an index or every-element key against the value, so that a class
// that resolves keys gets counting, lookup by index and iteration from here.

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/AEValue.h"

#include "scripting/ScaffoldUnbuilt.h"

int AEValue::GetElementAccessFlags(DescType, AEFlags) { return 3; }

long AEValue::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    SmartPtr<AEValue> elements = GetAllElements(cls, flags | kAEFlagQuiet, containerClass);
    return elements ? elements->CountItems() : 0;
}

SmartPtr<AEValue> AEValue::GetElement(long index, DescType cls, AEFlags flags, DescType containerClass) { QL_UNBUILT(); }
SmartPtr<AEValue> AEValue::GetAllElements(DescType cls, AEFlags flags, DescType containerClass) { QL_UNBUILT(); }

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
