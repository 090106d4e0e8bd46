// The base behaviour of the scriptable-value protocol: identity, the
// application and default-target pointers, data in descriptor and pointer form
// with its typed helpers, the name, and specifiers. Items, properties,
// elements, comparison, errors and the walks have files of their own.

#include "scripting/AEValue.h"

#include "foundation/Exception.h"
#include "scripting/AEValueSupport.h"
#include "scripting/CAEList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAEStream.h"

#include <algorithm>

namespace {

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
            CAEList::Over(list.fDesc).AppendDesc(data);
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

// The descriptor form of a setter that a class implements in pointer form: the
// descriptor, coerced first when another type is asked for, handed over as bytes.
bool AEValue::SetDataViaPtr(const AEDesc& data, DescType type, AEFlags flags) {
    return AESetViaPtr(data, type, flags, [this](const void* bytes, Size size, DescType dataType, AEFlags f) {
        return SetDataPtr(bytes, size, dataType, f);
    });
}

bool AEValue::GetBooleanData(AEFlags flags) {
    UInt8 byte = 0;
    Size actual = 0;
    DescType made = GetDataPtr(&byte, 1, typeBoolean, flags, &actual, nullptr);
    if (!made || made == typeNull) {
        if (!(flags & kAEFlagQuiet))
            RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
        return false;
    }
    return actual >= 1 && byte != 0;
}

bool AEValue::GetBooleanData(AEFlags flags, bool defaultValue) {
    UInt8 byte = 0;
    Size actual = 0;
    DescType made = GetDataPtr(&byte, 1, typeBoolean, flags | kAEFlagQuiet, &actual, nullptr);
    if (!made || made == typeNull || actual < 1)
        return defaultValue;
    return byte != 0;
}

SInt16 AEValue::GetSInt16Data(DescType type) {
    SInt16 value = 0;
    GetDataPtr(&value, sizeof value, type, 0, nullptr, nullptr);
    return value;
}

SInt32 AEValue::GetSInt32Data(DescType type) {
    SInt32 value = 0;
    GetDataPtr(&value, sizeof value, type, 0, nullptr, nullptr);
    return value;
}

void AEValue::GetPStringData(unsigned char* pstring) {
    pstring[0] = 0;
    Size actual = 0;
    if (GetDataPtr(pstring + 1, 255, typeChar, 0, &actual, nullptr))
        pstring[0] = static_cast<unsigned char>(std::clamp<Size>(actual, 0, 255));
}

bool AEValue::SetBooleanData(bool value) {
    const UInt8 byte = value ? 1 : 0;
    return SetDataPtr(&byte, 1, typeBoolean, kAEFlagFromScript);
}

bool AEValue::SetSInt16Data(SInt16 value, DescType type) {
    return SetDataPtr(&value, sizeof value, type, kAEFlagFromScript);
}

bool AEValue::SetSInt32Data(SInt32 value, DescType type) {
    return SetDataPtr(&value, sizeof value, type, kAEFlagFromScript);
}

SmartPtr<AEValue> AEValue::GetValueForClass(DescType, AEValueKind, AEFlags) { return this; }

// ---------------------------------------------------------------------------
// Name

NSString* AEValue::CopyName() {
    try {
        CFStringRef name = CopyStringProperty(pName);
        return name ? const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(name))) : nullptr;
    } catch (...) {
        // A name is for display; a value that cannot give one has none.
        return nullptr;
    }
}

CFTypeRef AEValue::GetDescriptiveName() { return CopyName(); }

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

