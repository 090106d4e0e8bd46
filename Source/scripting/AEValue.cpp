// The base behaviour of the scriptable-value protocol: identity, data, items,
// properties, specifiers and the walks.

#include "scripting/AEValue.h"

#include "AppleEvents/AESend.h"
#include "Memory/MacMemory.h"
#include "foundation/Exception.h"
#include "scripting/AEProperty.h"
#include "scripting/AETerminology.h"
#include "scripting/AETypeList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/CAEStream.h"

#include <climits>

namespace {

constexpr DescType kInheritedPropertiesMarker = FourCharCodeFromText("c@#^");

void AppendToList(CAEDesc& list, const AEDesc& item) {
    if (OSErr err = AEPutDesc(list.Ptr(), 0, &item))
        RaiseOSErr(CODE_LOCATION, err);
}

// The one type of a requested list of exactly one entry, else '****'.
DescType SingleRequestedType(AETypeList* requested) {
    return requested && requested->Count() == 1 ? requested->Get(1, 0) : DescType(typeWildCard);
}

AEValue* gApplication = nullptr;
AEValue* gDefaultTarget = nullptr;

}  // namespace

AEValue::~AEValue() {
    if (gApplication == this)
        gApplication = nullptr;
    if (gDefaultTarget == this)
        gDefaultTarget = nullptr;
}

SmartPtr<AEValue> AEValue::SetApplication(AEValue* application) {
    SmartPtr<AEValue> previous(gApplication);
    gApplication = application;
    return previous;
}

SmartPtr<AEValue> AEValue::GetApplication(OSErr errIfNone) {
    if (!gApplication && errIfNone)
        RaiseOSErr(CODE_LOCATION, errIfNone);
    return SmartPtr<AEValue>(gApplication);
}

SmartPtr<AEValue> AEValue::SetDefaultTarget(AEValue* target) {
    SmartPtr<AEValue> previous(gDefaultTarget);
    gDefaultTarget = target;
    return previous;
}

SmartPtr<AEValue> AEValue::GetDefaultTarget(OSErr errIfNone) {
    if (gDefaultTarget)
        return SmartPtr<AEValue>(gDefaultTarget);
    return GetApplication(errIfNone);
}

bool AEValue::HasElementsOfClass(DescType cls) { return cls == cProperty; }

bool AEValue::IsNonEmpty() { return GetKind(0, 0) != kAEKindNone && CountItems() > 0; }

bool AEValue::IsUnresolved() { return false; }

bool AEValue::IsResolved() { return true; }

// ---------------------------------------------------------------------------
// Identity and kind

bool AEValue::IsKindOfClass(DescType cls) {
    return cls == 0 || cls == typeWildCard || cls == typeBest || cls == cObject || cls == cProperty;
}

AEValueKind AEValue::GetKind(AEFlags, DescType) { return kAEKindNone; }

DescType AEValue::ResolveRequestedType(DescType desired, AEFlags flags, AETypeList* requested) {
    switch (desired) {
    case 0:
    case typeBest: return ResolveRequestedType(typeWildCard, 0, nullptr);
    case typeCString:
    case typeIntlText:
    case typePString: return ResolveRequestedType(typeChar, 0, nullptr);
    case typeAEList: return GetItemType(0, typeWildCard, flags, requested);
    default: return desired;
    }
}

DescType AEValue::GetClass() { return ResolveRequestedType(typeBest, 0, nullptr); }

SmartPtr<AEValue> AEValue::GetContainer(OSErr errIfNone) {
    if (errIfNone != noErr)
        RaiseOSErr(CODE_LOCATION, errIfNone);
    return nullptr;
}

bool AEValue::IsList() { return Arity(GetKind(0, 0)) == kAEKindList; }

bool AEValue::IsObject() { return (GetKind(0, 0) & kAEKindObject) != 0; }

bool AEValue::IsSingle() { return Arity(GetKind(0, 0)) == kAEKindSingle; }

// ---------------------------------------------------------------------------
// Data

AEValueKind AEValue::GetDataInfo(DescType, DescType*, Size*, AEFlags, AETypeList*) { return kAEKindNone; }

DescType AEValue::GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) {
    if (desired == typeObjectSpecifier || IsKindOfClass(desired)) {
        CAEObjectSpecifier specifier;
        if (!MakeSpecifier(specifier, flags, nullptr, nullptr))
            return 0;
        specifier.ApplyCoercion();
        out.Adopt(specifier);
        return typeObjectSpecifier;
    }
    if (desired == typeAEList || IsList()) {
        DescType itemType = desired == typeAEList ? DescType(typeWildCard) : desired;
        CAETempDesc list;
        list.SetEmptyList();
        for (long i = 1, n = CountItems(); i <= n; ++i) {
            SmartPtr<AEValue> item = GetItem(i, flags, typeWildCard, requested);
            if (!item)
                TObject::NilObjectReference();
            CAETempDesc data;
            if (!item->GetData(data, itemType, flags, requested))
                return 0;
            AppendToList(list, data);
        }
        out.Adopt(list);
        return typeAEList;
    }
    return 0;
}

DescType AEValue::GetDataPtr(void* buffer, Size size, DescType type, AEFlags flags, Size* actual,
                             AETypeList* requested) {
    if (flags & kAEFlagConverted)
        return 0;
    CAETempDesc data;
    if (!GetData(data, type, flags | kAEFlagConverted, requested))
        return 0;
    return data.GetData(buffer, size, type, actual, flags);
}

DescType AEValue::WriteData(CAEStream& stream, DescType desired, AEFlags flags, AETypeList* requested) {
    CAETempDesc data;
    DescType made = GetData(data, desired, flags, requested);
    if (made)
        stream.WriteAEDesc(data);
    return made;
}

bool AEValue::SetDataFromValue(AEValue* source, AEFlags flags) {
    if (!source || !CheckWritable(flags))
        return false;
    CAETempDesc data;
    if (!source->GetData(data, typeWildCard, flags, nullptr))
        return false;
    return SetData(data, flags);
}

bool AEValue::SetData(const AEDesc&, AEFlags flags) {
    CheckWritable(flags & kAEFlagFromScript);
    return false;
}

bool AEValue::SetDataPtr(const void* data, Size size, DescType type, AEFlags flags) {
    if (flags & kAEFlagConverted)
        return false;
    CAETempDesc desc;
    CAEDesc::SetDataCoerced(data, size, type, desc, type, flags | kAEFlagEmptyTarget);
    return SetData(desc, flags | kAEFlagConverted);
}

// ---------------------------------------------------------------------------
// Items

long AEValue::CountItems() { return IsList() ? 0 : 1; }

int AEValue::GetItemAccessFlags(AEFlags) { return 3; }

DescType AEValue::GetItemType(long, DescType defaultType, AEFlags, AETypeList*) { return defaultType; }

// The items of a value that is not single are found by resolving an index key
// against it; until a class resolves keys (or overrides this), it has none.
SmartPtr<AEValue> AEValue::GetItem(long index, AEFlags flags, DescType, AETypeList*) {
    if (IsSingle()) {
        if (index == 1 || index == -1)
            return this;
        RaiseOrReturn(index, flags, errAEIndexTooLarge);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Properties

AEValueKind AEValue::GetPropertyKind(DescType prop, AEFlags flags) {
    return GetPropertyInfo(prop, 0, nullptr, nullptr, flags | kAEFlagQuiet, nullptr);
}

DescType AEValue::ResolvePropertyType(DescType, DescType desired, AEFlags, AETypeList*) { return desired; }

SmartPtr<AEValue> AEValue::GetProperty(DescType prop, AEFlags flags, void* context, AETypeList* requested) {
    if (!(flags & kAEFlagViaProperty))
        return AEProperty::New(this, prop, context, requested, flags, nullptr);
    if (prop == pContainer)
        return GetContainer(flags & kAEFlagQuiet ? OSErr(noErr) : OSErr(errAENoSuchObject));
    return nullptr;
}

AEValueKind AEValue::GetPropertyInfo(DescType prop, DescType, DescType* outType, int* outSize, AEFlags, void*) {
    auto answer = [&](AEValueKind kind, DescType type, int size) {
        if (outType)
            *outType = type;
        if (outSize)
            *outSize = size;
        return kind;
    };
    switch (prop) {
    case pDefaultType:
    case pBestType:
    case pClass: return answer(kAEKindSingle | kAEKindData, typeType, 4);
    case pAll: return answer(kAEKindObject | kAEKindData | 0x3, typeAERecord, 255);
    default: return kAEKindNone;
    }
}

DescType AEValue::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                  AETypeList* requested) {
    switch (prop) {
    case pDefaultType: return out.SetFourCharCode(ResolveRequestedType(typeWildCard, flags, requested), typeType);
    case pBestType: return out.SetFourCharCode(ResolveRequestedType(typeBest, flags, requested), typeType);
    case pClass: return out.SetFourCharCode(GetClass(), typeType);
    case pAll:
        CAERecord::Over(out.fDesc).MakeRecord(0);
        return GetAllProperties(out, flags, nullptr, GetClass());
    default: break;
    }
    DescType produced = 0;
    ApplyToPropertyEx(
        prop,
        [&produced](AEValue* property, CAEDesc& into, DescType, AEFlags f, void*, AETypeList* r) {
            produced = property->GetData(into, SingleRequestedType(r), f, r);
            return kAEValueStatusContinue;
        },
        out, desired, flags, context, requested);
    return produced;
}

DescType AEValue::GetPropertyDataPtr(DescType prop, void* buffer, Size size, DescType type, AEFlags flags,
                                     Size* actual, void* context, AETypeList* requested) {
    if (flags & kAEFlagConverted)
        return 0;
    CAETempDesc data;
    if (!GetPropertyData(prop, data, type, flags | kAEFlagConverted, context, requested))
        return 0;
    return data.GetData(buffer, size, type, actual, flags);
}

DescType AEValue::GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType cls) {
    StHandle codes;
    CDescTypeList classCodes(nullptr);
    if (!list) {
        codes.reset(NewHandle(0));
        if (!codes.get())
            RaiseOSErr(CODE_LOCATION, memFullErr);
        if (OSErr err = AEGetClassPropertyCodes(cls, codes.get()))
            RaiseOSErr(CODE_LOCATION, err);
        classCodes.fEntries = reinterpret_cast<const DescType*>(*codes.get());
        list = &classCodes;
    }
    CAERecord& properties = CAERecord::Over(record.fDesc);
    properties.MakeRecord(0);
    for (long i = 1, n = list->Count(); i <= n; ++i) {
        DescType code = list->Get(i, 0);
        if (code == kInheritedPropertiesMarker || code == pAll)
            continue;
        if ((flags & kAEFlagFromScript) &&
            !(GetPropertyInfo(code, typeWildCard, nullptr, nullptr, flags | kAEFlagQuiet, nullptr) & kAEKindObject))
            continue;
        CAETempDesc value;
        DescType made = GetPropertyData(code, value, typeWildCard, flags | kAEFlagQuiet, nullptr, nullptr);
        if (!made || value.IsNull())
            value.SetFourCharCode(cMissingValue, typeType);
        properties.PutParamDesc(code, value, flags);
    }
    return properties.GetType();
}

bool AEValue::SetPropertyFromValue(DescType prop, AEValue* source, AEFlags flags) {
    auto set = [source](AEValue* property, AEFlags f, void*) {
        return property->SetDataFromValue(source, f) ? kAEValueStatusContinue : kAEValueStatusNotHandled;
    };
    return ApplyToProperty(prop, set, flags, nullptr, nullptr) == kAEValueStatusContinue;
}

bool AEValue::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    if (prop == pAll) {
        CAETempRecord record(value);
        return SetAllProperties(record, flags, context);
    }
    auto set = [&value](AEValue* property, AEFlags f, void*) {
        return property->SetData(value, f) ? kAEValueStatusContinue : kAEValueStatusNotHandled;
    };
    return ApplyToProperty(prop, set, flags, context, nullptr) == kAEValueStatusContinue;
}

bool AEValue::SetPropertyPtr(DescType prop, const void* data, Size size, DescType type, AEFlags flags,
                             void* context) {
    auto set = [=](AEValue* property, AEFlags f, void*) {
        return property->SetDataPtr(data, size, type, f) ? kAEValueStatusContinue : kAEValueStatusNotHandled;
    };
    return ApplyToProperty(prop, set, flags, context, nullptr) == kAEValueStatusContinue;
}

bool AEValue::SetPropertyPtrViaDesc(DescType prop, const void* data, Size size, DescType type, AEFlags flags,
                                    void* context) {
    if (flags & kAEFlagConverted)
        return false;
    CAETempDesc desc;
    CAEDesc::SetDataCoerced(data, size, type, desc, type, flags | kAEFlagEmptyTarget);
    return SetProperty(prop, desc, flags | kAEFlagConverted, context);
}

bool AEValue::SetAllProperties(const AERecord& record, AEFlags flags, void* context) {
    const CAERecord& entries = CAERecord::Over(record);
    bool setAny = false;
    for (long i = 1, n = entries.IsNull() ? 0 : entries.CountItems(); i <= n; ++i) {
        AEKeyword key = 0;
        CAETempDesc value;
        entries.GetNthDesc(i, value, typeWildCard, 0, &key);
        if (SetProperty(key, value, flags, context))
            setAny = true;
        else if (!(flags & (kAEFlagQuiet | kAEFlagCoercionQuiet)))
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    }
    return setAny;
}

// ---------------------------------------------------------------------------
// Specifiers

bool AEValue::MakeSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) {
    if (via && via != this && via->MakeSpecifier(out, flags, context, nullptr))
        return true;
    if (!MakeContainerSpecifier(out, flags, context, via))
        return false;
    return MakeKeySpecifier(out, nullptr, flags, context, via);
}

bool AEValue::MakeContainerSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) {
    SmartPtr<AEValue> container = GetContainer(noErr);
    if (!container && via)
        container = via->GetContainer(noErr);
    return container && container->MakeSpecifier(out, flags, context, nullptr);
}

bool AEValue::MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                               AEValue* via) {
    if (via && via != this && via->MakeKeySpecifier(inout, key, flags | kAEFlagQuiet, context, nullptr))
        return true;
    if (!key)
        return false;
    CAEObjectSpecifier::SetFromKeyForm(inout, inout, *key);
    return true;
}

// ---------------------------------------------------------------------------
// Errors

bool AEValue::CheckWritable(AEFlags) { return true; }

OSErr AEValue::RaiseOrReturn(long, AEFlags flags, OSErr err) {
    if ((err == errAENoSuchObject || err == errAEIndexTooLarge) && (flags & kAEFlagQuiet))
        return err;
    RaiseOSErr(CODE_LOCATION, err);
}

// ---------------------------------------------------------------------------
// Walks

int AEValue::ApplyToLeaves(const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested) {
    if (!(flags & kAEFlagAsList) && !IsList())
        return fn(this, flags, context);
    auto intoItem = [&](AEValue* item, AEFlags f, void* c) {
        return item->ApplyToLeaves(fn, f & ~kAEFlagAsList, c, requested);
    };
    return ForEachItem(intoItem, flags & ~kAEFlagAsList, context, requested, nullptr);
}

int AEValue::ApplyToLeavesEx(const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) {
    if (!(flags & kAEFlagAsList) && !IsList())
        return fn(this, out, desired, flags, context, requested);
    out.SetEmptyList();
    auto intoItem = [&](AEValue* item, CAEDesc&, DescType d, AEFlags f, void* c, AETypeList* r) {
        CAETempDesc result;
        int status = item->ApplyToLeavesEx(fn, result, d, f & ~kAEFlagAsList, c, r);
        if (status == kAEValueStatusContinue)
            AppendToList(out, result);
        return status;
    };
    return ForEachItemEx(intoItem, out, desired, flags & ~kAEFlagAsList, context, requested, nullptr);
}

int AEValue::ApplyToItem(long index, const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested) {
    SmartPtr<AEValue> item = GetItem(index, flags, typeWildCard, requested);
    return item ? fn(item, flags, context) : kAEValueStatusNoSuchObject;
}

int AEValue::ApplyToItemEx(long index, const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags,
                           void* context, AETypeList* requested) {
    SmartPtr<AEValue> item = GetItem(index, flags, typeWildCard, requested);
    return item ? fn(item, out, desired, flags, context, requested) : kAEValueStatusNoSuchObject;
}

int AEValue::ApplyToProperty(DescType prop, const AEApplyProc& fn, AEFlags flags, void* context,
                             AETypeList* requested) {
    SmartPtr<AEValue> property = GetProperty(prop, flags, context, requested);
    return property ? fn(property, flags, context) : kAEValueStatusNoSuchObject;
}

int AEValue::ApplyToPropertyEx(DescType prop, const AEApplyExProc& fn, CAEDesc& out, DescType desired,
                               AEFlags flags, void* context, AETypeList* requested) {
    SmartPtr<AEValue> property = GetProperty(prop, flags, context, requested);
    return property ? fn(property, out, desired, flags, context, requested) : kAEValueStatusNoSuchObject;
}

int AEValue::ForEachItem(const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested,
                         long* visited) {
    const bool countKnown = (GetItemAccessFlags(flags) & 1) != 0;
    const long count = countKnown ? CountItems() : LONG_MAX;
    for (long i = 1; i <= count; ++i) {
        if (visited)
            ++*visited;
        int status;
        try {
            status = ApplyToItem(i, fn, flags, context, requested);
        } catch (const Exception&) {
            if (!(flags & kAEFlagContinueOnError))
                throw;
            continue;
        }
        if (status != kAEValueStatusContinue)
            return status;
    }
    return kAEValueStatusContinue;
}

int AEValue::ForEachItemEx(const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                           AETypeList* requested, long* visited) {
    const bool countKnown = (GetItemAccessFlags(flags) & 1) != 0;
    const long count = countKnown ? CountItems() : LONG_MAX;
    const AEFlags callFlags = countKnown ? flags : flags | kAEFlagQuiet;
    int last = kAEValueStatusContinue;
    for (long i = 1; i <= count; ++i) {
        if (visited)
            ++*visited;
        int status;
        try {
            status = ApplyToItemEx(i, fn, out, desired, callFlags, context, requested);
        } catch (const Exception&) {
            if (!(flags & kAEFlagContinueOnError))
                throw;
            status = kAEValueStatusContinue;
        }
        if (status == kAEValueStatusNoSuchObject && countKnown && (flags & kAEFlagQuiet)) {
            last = status;
            continue;
        }
        if (status != kAEValueStatusContinue)
            return status;
        last = kAEValueStatusContinue;
    }
    return last;
}

void AEValue::RaiseEventFailed(OSErr) { RaiseOSErr(CODE_LOCATION, errAEEventFailed); }

void AEValue::RaiseTargetMissing(OSErr) { RaiseOSErr(CODE_LOCATION, errAEEventFailed); }

void AEValue::RaiseForObject(DescType, AEFlags, OSErr err) { RaiseOSErr(CODE_LOCATION, err); }
