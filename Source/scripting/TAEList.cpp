// Scriptable lists: the list behaviour, value lists and target lists.

#include "scripting/TAEList.h"

#include "foundation/Exception.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEObjectSpecifier.h"

namespace {

constexpr DescType kPropertyLength = FourCharCodeFromText("leng");
constexpr DescType kPropertyRest = FourCharCodeFromText("rest");
constexpr DescType kPropertyReverse = FourCharCodeFromText("rvse");

bool IsAnyClass(DescType cls) { return cls == 0 || cls == typeWildCard || cls == typeBest; }

DescType ContainerClassOf(const AEResolveState& state) { return DescType(state.key.context); }

}  // namespace

// ---------------------------------------------------------------------------
// TAEList

AEValueKind TAEList::GetKind(AEFlags, DescType) { return kAEKindObject | kAEKindList; }

DescType TAEList::ResolvePropertyType(DescType prop, DescType desired, AEFlags flags, AETypeList* requested) {
    if (desired == typeBest || desired == typeWildCard) {
        if (prop == kPropertyLength)
            return typeSInt32;
        if (prop == kPropertyRest || prop == kPropertyReverse)
            return GetItemType(0, typeWildCard, flags, requested);
    }
    return AEValue::ResolvePropertyType(prop, desired, flags, requested);
}

AEValueKind TAEList::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                     void* context) {
    auto answer = [&](AEValueKind kind, DescType type, int size) {
        if (outType)
            *outType = type;
        if (outSize)
            *outSize = size;
        return kind;
    };
    if (prop == kPropertyLength)
        return answer(kAEKindData | kAEKindSingle, typeSInt32, 4);
    if (prop == kPropertyRest || prop == kPropertyReverse)
        return answer(kAEKindObject | kAEKindList, cObject, -1);
    return AEValue::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
}

DescType TAEList::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                  AETypeList* requested) {
    if (prop == kPropertyLength)
        return out.SetSInt32(SInt32(CountItems()));
    return AEValue::GetPropertyData(prop, out, desired, flags & ~AEFlags(kAEFlagViaProperty), context, requested);
}

DescType TAEList::GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType) {
    record.SetEmptyList();
    for (long i = 1, n = CountItems(); i <= n; ++i) {
        SmartPtr<AEValue> item = GetItem(i, flags, typeWildCard, nullptr);
        if (!item)
            continue;
        CAETempDesc properties;
        if (item->GetAllProperties(properties, flags, list, item->GetClass()))
            CAEList::Over(record).AppendDesc(properties);
    }
    return typeAEList;
}

int TAEList::ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location,
                                TAEServerEvent* event) {
    if (IsItemOfClass(state.key.desiredClass, ContainerClassOf(state)))
        return state.SetValue(this, kAEKindObject | kAEKindList);
    return AEValue::ResolveAllElements(state, flags, location, event);
}

int TAEList::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                             TAEServerEvent* event) {
    if (IsItemOfClass(state.key.desiredClass, ContainerClassOf(state)))
        return state.SetValue(GetItem(index, flags, state.key.desiredClass, nullptr), kAEKindObject | kAEKindSingle);
    return AEValue::ResolveIndexKey(index, state, flags, location, event);
}

long TAEList::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    if (IsItemOfClass(cls, containerClass))
        return CountItems();
    return AEValue::CountElements(cls, flags, containerClass);
}

int TAEList::ApplyToProperty(DescType prop, const AEApplyProc& fn, AEFlags flags, void* context,
                             AETypeList* requested) {
    if (HasProperty(prop, flags))
        return AEValue::ApplyToProperty(prop, fn, flags, context, requested);
    auto onItem = [&](AEValue* item, AEFlags itemFlags, void* itemContext) {
        return item->ApplyToProperty(prop, fn, itemFlags, itemContext, requested);
    };
    return ForEachItem(onItem, flags, context, requested, nullptr);
}

int TAEList::ApplyToPropertyEx(DescType prop, const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags,
                               void* context, AETypeList* requested) {
    if (HasProperty(prop, flags))
        return AEValue::ApplyToPropertyEx(prop, fn, out, desired, flags, context, requested);
    auto onItem = [&](AEValue* item, CAEDesc& itemOut, DescType itemDesired, AEFlags itemFlags, void* itemContext,
                      AETypeList* itemRequested) {
        return item->ApplyToPropertyEx(prop, fn, itemOut, itemDesired, itemFlags, itemContext, itemRequested);
    };
    return ForEachItemEx(onItem, out, desired, flags, context, requested, nullptr);
}

// ---------------------------------------------------------------------------
// TAEValueList

SmartPtr<TAEValueList> TAEValueList::New() { return SmartPtr<TAEValueList>(new TAEValueList()); }

TAEValueList::TAEValueList() { BridgeArrayCreate(fValues); }

TAEValueList::~TAEValueList() { BridgeArrayDestroy(fValues); }

long TAEValueList::CountItems() { return long(BridgeArrayCount(fValues)); }

SmartPtr<AEValue> TAEValueList::GetItem(long index, AEFlags flags, DescType, AETypeList*) {
    long count = -1;
    if (!ResolveItemIndex(&index, flags, &count))
        return nullptr;
    SmartPtr<TObject> object = BridgeArrayGetObject(fValues, CFIndex(index));
    return SmartPtr<AEValue>(dynamic_cast<AEValue*>(object.Get()));
}

bool TAEValueList::AcceptsValue(AEValue*) { return true; }

bool TAEValueList::SetValueAt(long position, AEValue* value) {
    BridgeArraySetObject(fValues, CFIndex(position), value);
    return true;
}

// ---------------------------------------------------------------------------
// TAETargetList

SmartPtr<TAETargetList> TAETargetList::New(DescType cls, AEValue* container) {
    return SmartPtr<TAETargetList>(new TAETargetList(cls, container));
}

TAETargetList::TAETargetList(DescType cls, AEValue* container) : fContainer(container), fKey(cls, 0, -1) {
    fKey.keyForm = 0;
}

AEValueKind TAETargetList::GetKind(AEFlags, DescType) { return kAEKindObject | kAEKindList; }

DescType TAETargetList::GetClass() { return GetItemClass(); }

SmartPtr<AEValue> TAETargetList::GetContainer(OSErr errIfNone) {
    if (fContainer)
        return fContainer;
    return AEValue::GetContainer(errIfNone);
}

DescType TAETargetList::GetItemClass() { return fKey.desiredClass; }

bool TAETargetList::MakeSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue*) {
    CAEList specifiers;
    specifiers.SetEmptyList();
    bool complete = true;
    for (long i = 1, n = CountItems(); i <= n; ++i) {
        SmartPtr<AEValue> item = GetItem(i, flags, typeWildCard, nullptr);
        CAEObjectSpecifier specifier;
        if (!item || !item->MakeSpecifier(specifier, flags, context, nullptr)) {
            complete = false;
            break;
        }
        specifiers.AppendDesc(specifier.ApplyCoercion());
    }
    out.Adopt(specifiers);
    out.SetTargetType(typeAEList);
    return complete;
}

bool TAETargetList::AcceptsValue(AEValue* value) {
    DescType cls = fKey.desiredClass;
    if (IsAnyClass(cls))
        return true;
    return value && value->IsKindOfClass(cls);
}
