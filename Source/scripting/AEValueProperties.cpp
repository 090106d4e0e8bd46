// Properties of scriptable values: each is reached through a property object
// (an AEProperty by default), so one path serves reading, writing and nesting.
// The base knows 'deft', 'pbst', 'pcls' and the record of all properties
// 'pALL'; the typed accessors wrap the pointer and descriptor forms.

#include "scripting/AEValue.h"

#include "Memory/MacMemory.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "scripting/AEProperty.h"
#include "scripting/AETerminology.h"
#include "scripting/AETypeList.h"
#include "scripting/AEValueSupport.h"
#include "scripting/CAERecord.h"
#include "scripting/CAEStream.h"

#include <algorithm>

namespace {

// Reads and writes properties by four-character code, with the pointer, descriptor and typed forms
// layered on one another. Reads in pointer form go through GetPropertyData, which answers the
// built-in codes itself and sends the rest to a property object. Writes reach the property
// object's setter, except that the record of all properties is first split into single writes.
// kAEFlagConverted marks a request that has already changed form, so that methods built on each
// other do not call back endlessly. Most failures come back as 0, false or null, and some
// accessors raise instead.
constexpr DescType kInheritedPropertiesMarker = FourCharCodeFromText("c@#^");

}  // namespace

// Existence, kind and the object test all derive from GetPropertyInfo, so a class that adds a
// property there is covered by all three.
bool AEValue::HasProperty(DescType prop, AEFlags flags) { return GetPropertyKind(prop, flags) != kAEKindNone; }

bool AEValue::IsObjectProperty(DescType prop, AEFlags flags) {
    return (GetPropertyKind(prop, flags) & kAEKindObject) != 0;
}

// ---------------------------------------------------------------------------
// Kind, type and objects

AEValueKind AEValue::GetPropertyKind(DescType prop, AEFlags flags) {
    return GetPropertyInfo(prop, 0, nullptr, nullptr, flags | kAEFlagQuiet, nullptr);
}

// The base takes the desired type as it stands; an override can replace a wildcard with a concrete
// type before the data is requested.
DescType AEValue::ResolvePropertyType(DescType, DescType desired, AEFlags, AETypeList*) { return desired; }

SmartPtr<AEValue> AEValue::GetProperty(DescType prop, AEFlags flags, void* context, AETypeList* requested) {
    // Without kAEFlagViaProperty the caller gets a property object to work through. With the flag
    // no such object is made, and the base then knows only the container.
    if (!(flags & kAEFlagViaProperty))
        return AEProperty::New(this, prop, context, requested, flags, nullptr);
    // Under kAEFlagQuiet noErr is passed as the error for a missing container, in place of
    // errAENoSuchObject.
    if (prop == pContainer)
        return GetContainer(flags & kAEFlagQuiet ? OSErr(noErr) : OSErr(errAENoSuchObject));
    return nullptr;
}

AEValueKind AEValue::GetPropertyInfo(DescType prop, DescType, DescType* outType, int* outSize, AEFlags, void*) {
    // Either output pointer may be null. For an unknown property this is never called, so the
    // outputs keep their old values and only the returned kind tells.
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
        // The null list makes GetAllProperties look up the property codes of this value's class.
        return GetAllProperties(out, flags, nullptr, GetClass());
    default: break;
    }
    DescType produced = 0;
    // The callback stores the type it made; the status is not examined, so 0 covers both a
    // property that was not reached and one that gave no data.
    ApplyToPropertyEx(
        prop,
        [&produced](AEValue* property, CAEDesc& into, DescType, AEFlags f, void*, AETypeList* r) {
            produced = property->GetData(into, AESingleRequestedType(r), f, r);
            return kAEValueStatusContinue;
        },
        out, desired, flags, context, requested);
    return produced;
}

DescType AEValue::GetPropertyDataPtr(DescType prop, void* buffer, Size size, DescType type, AEFlags flags,
                                     Size* actual, void* context, AETypeList* requested) {
    // GetPropertyData is called below with this flag set, so an override of it that uses the
    // pointer form ends here rather than recursing.
    if (flags & kAEFlagConverted)
        return 0;
    CAETempDesc data;
    if (!GetPropertyData(prop, data, type, flags | kAEFlagConverted, context, requested))
        return 0;
    // The data made may differ from the type asked for; this last step converts it and reports the
    // size through actual.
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
        // The list only points into the handle's memory, so codes must stay alive and unresized
        // while the list is in use; both last until the method returns.
        classCodes.fEntries = reinterpret_cast<const DescType*>(*codes.get());
        list = &classCodes;
    }
    CAERecord& properties = CAERecord::Over(record.fDesc);
    properties.MakeRecord(0);
    for (long i = 1, n = list->Count(); i <= n; ++i) {
        DescType code = list->Get(i, 0);
        // The marker is an entry in the code list, not a property to read. pAll has to be skipped
        // because reading it calls this method again, without end.
        if (code == kInheritedPropertiesMarker || code == pAll)
            continue;
        // For a script only properties of object kind enter the record. With the base
        // GetPropertyInfo, pClass has a data kind alone, so it is left out for a script and kept
        // for other callers.
        if ((flags & kAEFlagFromScript) &&
            !(GetPropertyInfo(code, typeWildCard, nullptr, nullptr, flags | kAEFlagQuiet, nullptr) & kAEKindObject))
            continue;
        CAETempDesc value;
        DescType made = GetPropertyData(code, value, typeWildCard, flags | kAEFlagQuiet, nullptr, nullptr);
        // A property that gives nothing still gets an entry, holding the missing value, so the
        // record shows that the property exists.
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
    // The flags pass through unchanged, whereas the item setters add kAEFlagFromScript themselves.
    return ApplyToProperty(prop, set, flags, nullptr, nullptr) == kAEValueStatusContinue;
}

bool AEValue::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    // The record of all properties has no setter of its own: each entry comes back through
    // SetProperty under its own key.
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
    // Captures the pointer and not the bytes, so the buffer must outlive the call.
    auto set = [=](AEValue* property, AEFlags f, void*) {
        return property->SetDataPtr(data, size, type, f) ? kAEValueStatusContinue : kAEValueStatusNotHandled;
    };
    return ApplyToProperty(prop, set, flags, context, nullptr) == kAEValueStatusContinue;
}

bool AEValue::SetPropertyPtrViaDesc(DescType prop, const void* data, Size size, DescType type, AEFlags flags,
                                    void* context) {
    // Declines a request that was already converted, which stops SetProperty and the pointer form
    // from passing it back and forth.
    if (flags & kAEFlagConverted)
        return false;
    CAETempDesc desc;
    CAEDesc::SetDataCoerced(data, size, type, desc, type, flags | kAEFlagEmptyTarget);
    return SetProperty(prop, desc, flags | kAEFlagConverted, context);
}

bool AEValue::SetAllProperties(const AERecord& record, AEFlags flags, void* context) {
    const CAERecord& entries = CAERecord::Over(record);
    bool setAny = false;
    // A null record counts as empty, and the result is then false.
    for (long i = 1, n = entries.IsNull() ? 0 : entries.CountItems(); i <= n; ++i) {
        AEKeyword key = 0;
        CAETempDesc value;
        entries.GetNthDesc(i, value, typeWildCard, 0, &key);
        // Entries take effect one by one, and nothing is rolled back. If the second of three is
        // declined, the first stays set; with either quiet flag the third is still tried and the
        // result is true, otherwise the method raises before reaching it.
        if (SetProperty(key, value, flags, context))
            setAny = true;
        else if (!(flags & (kAEFlagQuiet | kAEFlagCoercionQuiet)))
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    }
    return setAny;
}

bool AEValue::SetPropertyViaPtr(DescType prop, const AEDesc& data, DescType type, AEFlags flags, void* context) {
    return AESetViaPtr(data, type, flags,
                       [this, prop, context](const void* bytes, Size size, DescType dataType, AEFlags f) {
                           return SetPropertyPtr(prop, bytes, size, dataType, f, context);
                       });
}

DescType AEValue::WritePropertyData(DescType prop, CAEStream& stream, DescType desired, AEFlags flags,
                                    AETypeList* requested) {
    CAETempDesc data;
    DescType made = GetPropertyData(prop, data, desired, flags, nullptr, requested);
    // The stream is left untouched when no data was made.
    if (made)
        stream.WriteAEDesc(data);
    return made;
}

int AEValue::GetUserProperty(const AEDesc&, DescType, AEFlags) { return 0; }

bool AEValue::SetUserProperty(const AEDesc&, const AEDesc&, AEFlags) { return false; }

// ---------------------------------------------------------------------------
// Typed property accessors

bool AEValue::GetBooleanProperty(DescType prop, AEFlags flags, bool defaultValue) {
    UInt8 byte = 0;
    Size actual = 0;
    DescType made = GetPropertyDataPtr(prop, &byte, 1, typeBoolean, flags, &actual, nullptr, nullptr);
    // actual starts at 0, so a read that reports no size counts as missing too. The default is
    // returned only under kAEFlagQuiet; otherwise a missing value raises.
    if (!made || made == typeNull || actual < 1) {
        if (!(flags & kAEFlagQuiet))
            RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
        return defaultValue;
    }
    return byte != 0;
}

CFStringRef AEValue::CopyStringProperty(DescType prop) {
    CAETempDesc text;
    DescType made =
        GetPropertyData(prop, text, typeUnicodeText, kAEFlagQuiet | kAEFlagCoercionQuiet, nullptr, nullptr);
    // An absent, null or missing value gives a null string and no error, while text that cannot be
    // turned into a string raises below.
    if (!made || text.IsNull() || text.IsMissingValue())
        return nullptr;
    OSErr err = noErr;
    CFStringRef string = CFStringCreateWithAEDesc(kCFAllocatorDefault, text.Ptr(), &err);
    if (!string)
        RaiseOSErr(CODE_LOCATION, err != noErr ? err : OSErr(errAECoercionFail));
    // The caller owns the string and must release it.
    return string;
}

NSString* AEValue::GetAutoreleasedStringProperty(DescType prop) {
    CFStringRef string = CopyStringProperty(prop);
    // Ownership passes to the autorelease pool, so the caller must not release the result. The
    // null test is needed because CFAutorelease does not accept null.
    return string ? const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(string))) : nullptr;
}

SInt16 AEValue::GetSInt16Property(DescType prop, DescType type) {
    SInt16 value = 0;
    // The returned type is ignored, so 0 can be the property's real value or the sign that nothing
    // was read. No quiet flag is passed, so errors may also raise.
    GetPropertyDataPtr(prop, &value, sizeof value, type, 0, nullptr, nullptr, nullptr);
    return value;
}

SInt32 AEValue::GetSInt32Property(DescType prop, DescType type) {
    SInt32 value = 0;
    GetPropertyDataPtr(prop, &value, sizeof value, type, 0, nullptr, nullptr, nullptr);
    return value;
}

bool AEValue::SetBooleanProperty(DescType prop, bool value) {
    // Written as exactly one byte, 0 or 1, to match the size passed with typeBoolean.
    const UInt8 byte = value ? 1 : 0;
    return SetPropertyPtr(prop, &byte, 1, typeBoolean, kAEFlagFromScript, nullptr);
}

bool AEValue::SetStringProperty(DescType prop, CFStringRef value) {
    CAETempDesc text;
    if (value)
        text.SetCFString(value);
    else
        text.SetData(nullptr, 0, typeUnicodeText);
    return SetProperty(prop, text, kAEFlagFromScript, nullptr);
}

bool AEValue::SetSInt16Property(DescType prop, SInt16 value, DescType type) {
    // No conversion happens here: type has to describe the two bytes of an SInt16, and the four of
    // an SInt32 in the method below.
    return SetPropertyPtr(prop, &value, sizeof value, type, kAEFlagFromScript, nullptr);
}

bool AEValue::SetSInt32Property(DescType prop, SInt32 value, DescType type) {
    return SetPropertyPtr(prop, &value, sizeof value, type, kAEFlagFromScript, nullptr);
}

DescType AEValue::GetPropertyDataAsDesc(DescType prop, CAEDesc& out, DescType type, AEFlags flags, void* buffer,
                                        Size size) {
    Size actual = 0;
    DescType made = GetPropertyDataPtr(prop, buffer, size, type, flags, &actual, nullptr, nullptr);
    if (!made)
        return 0;
    // The buffer is the caller's scratch space and bounds what can be copied: if actual comes back
    // as 40 for a 16-byte buffer, 16 bytes go into the descriptor, and a negative size becomes 0.
    return out.SetData(buffer, std::clamp<Size>(actual, 0, size), made);
}
