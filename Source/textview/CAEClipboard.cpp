/*
 * Presents a numbered clipboard to Apple event scripts as an object whose text can be read and
 * set, and whose index, length and language can be read. Scripts count from 1 and the clipboard
 * manager from 0, so fIndex is lowered by one on the way into the manager. Reads end in
 * GetPropertyData, which fetches the text afresh through ReadEntry; writes from HandleSetData and
 * SetData end in SetProperty. Properties and events not handled here go on to AEValue.
 */
#include "textview/CAEClipboard.h"

#include "AppleEvents/AEDataModel.h"
#include "foundation/LanguageNames.h"
#include "foundation/Exception.h"
#include "scripting/AEResolveState.h"
#include "scripting/AETypeList.h"
#include "scripting/CAEDesc.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEList.h"
#include "scripting/TAEServerEvent.h"
#include "textview/CClipboardManager.h"

namespace {

constexpr DescType kPropContents = 'pcnt';
constexpr DescType kPropIndex = 'pidx';
constexpr DescType kPropLength = 'leng';
constexpr DescType kPropLanguage = 'SoLn';
constexpr DescType kPropData = 'data';
constexpr AEValueKind kSingleObjectKind = 17;
constexpr AEValueKind kDeclaredPropertyInfo = 7;
constexpr AEValueKind kContentsPropertyInfo = 23;  // 0x10: one of "all properties"

bool IsClipboardIndex(long index) { return index >= 1 && index <= CClipboardManager::kClipboardCount; }

// The declared properties whose reading is left to the base.
struct DeclaredProperty {
    DescType code;
    DescType type;
    int size;
};
constexpr DeclaredProperty kDeclaredProperties[] = {
    {'16bt', typeBoolean, 1}, {'NSTF', 'tdta', 255}, {'ptps', typeSInt16, 2},
    {'ptxf', typeChar, 255},  {'txst', typeAEList, 255}, {'ustl', typeAEList, 255},
};

}  // namespace

// Raises for an index outside 1 to kClipboardCount, so a script naming such a clipboard gets
// errAENoSuchObject at once.
CAEClipboard::CAEClipboard(long index) : fIndex(index) {
    if (!IsClipboardIndex(index))
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
}

CAEClipboard::CAEClipboard() {
    CClipboardManager* clipboards = CClipboardManager::Shared();
    // The manager's current index 2 becomes 3 here; without a manager the object stands for
    // clipboard 1.
    fIndex = (clipboards ? clipboards->GetCurrentIndex() : 0) + 1;
}

// Only the index is carried over, the bases being started anew; both objects then stand for the
// same clipboard.
CAEClipboard::CAEClipboard(const CAEClipboard& other) : TObject(), AEValue(), fIndex(other.fIndex) {}

SmartPtr<AEValue> CAEClipboard::MakeAllClipboardsList() {
    SmartPtr<TAETargetList> list = TAETargetList::New(kClass, AEValue::GetApplication().Get());
    for (long index = 1; index <= CClipboardManager::kClipboardCount; ++index)
        list->SetValueAt(-1, SmartPtr<AEValue>(new CAEClipboard(index)).Get());
    return list;
}

// Either pointer may be null when that part is not wanted. On false neither is written, so callers
// give their variables a starting value.
bool CAEClipboard::ReadEntry(CFStringRef* text, OSType* language) {
    CClipboardManager* clipboards = CClipboardManager::Shared();
    if (!IsClipboardIndex(fIndex) || !clipboards)
        return false;
    const SInt16 entry = SInt16(fIndex - 1);
    if (text)
        *text = clipboards->GetText(entry);  // the current one synchronised first
    if (language)
        *language = clipboards->GetLanguage(entry);
    return true;
}

AEValueKind CAEClipboard::GetKind(AEFlags, DescType) { return kSingleObjectKind; }

bool CAEClipboard::IsKindOfClass(DescType cls) { return cls == kClass || AEValue::IsKindOfClass(cls); }

DescType CAEClipboard::GetClass() { return kClass; }

SmartPtr<AEValue> CAEClipboard::GetContainer(OSErr errIfNone) { return AEValue::GetApplication(errIfNone); }

DescType CAEClipboard::GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) {
    // With no type named, the answer is built from index, contents and length together instead of
    // the text alone. An empty result raises, so the caller never takes it for data.
    if (desired == typeWildCard) {
        static const DescType kRecordProperties[] = {kPropIndex, kPropContents, kPropLength, 0};
        CDescTypeList list(kRecordProperties);
        const DescType type = GetAllProperties(out, flags, &list, kClass);
        if (type == 0 || type == typeNull)
            RaiseOSErr(CODE_LOCATION, errAECantSupplyType);
        return type;
    }
    if (desired == typeChar || desired == typeUnicodeText) {
        // Asking the object itself for text means asking for its contents; an empty answer falls
        // through to the base.
        const DescType type = GetPropertyData(kPropContents, out, desired, flags, nullptr, requested);
        if (type != 0 && type != typeNull)
            return type;
    }
    return AEValue::GetData(out, desired, flags, requested);
}

bool CAEClipboard::SetData(const AEDesc& data, AEFlags flags) {
    if (SetProperty(kPropContents, data, flags, nullptr))
        return true;
    return AEValue::SetData(data, flags);
}

AEValueKind CAEClipboard::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                          AEFlags flags, void* context) {
    // Fills whichever outputs the caller passed, as either may be null, and hands back the info
    // value to return.
    auto answer = [&](DescType type, int size, AEValueKind info) {
        if (outType)
            *outType = type;
        if (outSize)
            *outSize = size;
        return info;
    };
    switch (prop) {
        case kPropContents:
            return answer(typeUnicodeText, 255, kContentsPropertyInfo);
        case kPropIndex:
        case kPropLength:
            return answer(typeSInt32, 4, kDeclaredPropertyInfo);
        default:
            for (const DeclaredProperty& declared : kDeclaredProperties)
                if (declared.code == prop)
                    return answer(declared.type, declared.size, kDeclaredPropertyInfo);
            return AEValue::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
    }
}

DescType CAEClipboard::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                       AETypeList* requested) {
    switch (prop) {
        case kPropLanguage: {
            OSType language = CClipboardManager::kNoLanguage;
            // The result can be ignored: an entry that cannot be read leaves kNoLanguage in place.
            // Where no display name is found, the script gets the missing value constant, not an
            // error.
            ReadEntry(nullptr, &language);
            if (NSString* name = LanguageDisplayName(language))
                return out.SetCFString(name);
            return out.SetFourCharCode(cMissingValue, typeType);
        }
        case kPropLength: {
            CFStringRef text = nullptr;
            const bool read = ReadEntry(&text, nullptr);
            // Counts UTF-16 units, so a character outside the basic plane counts as 2. No text
            // gives 0, whereas reading the contents then raises.
            return out.SetSInt32(read && text ? SInt32(CFStringGetLength(text)) : 0);
        }
        case kPropContents: {
            CFStringRef text = nullptr;
            if (!ReadEntry(&text, nullptr) || !text)
                RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
            out.SetCFString(text);
            // The descriptor already holds Unicode text, so only a request for some other named
            // type needs a coercion.
            if (desired != 0 && desired != typeWildCard && desired != typeUnicodeText)
                return out.CoerceInPlace(desired, flags);
            return out.GetType();
        }
        case kPropIndex:
            return out.SetSInt32(SInt32(fIndex));
        default:
            return AEValue::GetPropertyData(prop, out, desired, flags, context, requested);
    }
}

// Only the contents are set here. Each failure raises, so a return of true means the text was
// handed to the manager.
bool CAEClipboard::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    if (prop != kPropContents)
        return AEValue::SetProperty(prop, value, flags, context);
    // A specifier of a scriptable object (a text selection) gives that object's text.
    CAEDesc data;
    if (value.descriptorType == typeObjectSpecifier)
        if (SmartPtr<AEValue> object = AEValueFromSpecifier(value))
            object->GetData(data, typeUnicodeText, flags, nullptr);
    // The value itself is used when it is no specifier, or when the specifier gave no object or no
    // data.
    const AEDesc& source = data.GetType() != typeNull && data.GetType() != 0 ? *data.Ptr() : value;
    CFStringRef text = CAEDesc::Over(source).CopyCFString(flags);
    if (!text)
        RaiseOSErr(CODE_LOCATION, paramErr);
    // Owns the copied string from here on, so it is released on the raise below as well as on
    // return.
    ObjectRef<CFStringRef> held = Adopt(text);
    CClipboardManager* clipboards = CClipboardManager::Shared();
    if (!IsClipboardIndex(fIndex) || !clipboards)
        RaiseOSErr(CODE_LOCATION, errAEIllegalIndex);
    clipboards->SetText(SInt16(fIndex - 1), held);  // the current one is published
    return true;
}

bool CAEClipboard::MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                                    AEValue* via) {
    if (!AEValue::MakeKeySpecifier(inout, key, flags, context, via))
        return false;
    // Done after the base has filled in the specifier, so that it names this object by class and
    // by the index scripts use, counted from 1.
    inout.SetIndex(kClass, fIndex, 0);
    return true;
}

// Answers an empty pointer whatever is asked for, so no element is made inside a clipboard.
SmartPtr<AEValue> CAEClipboard::NewElement(AEFlags, AEValue*, const AEObjectSpec*) { return {}; }

int CAEClipboard::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                              AEResolveState* location) {
    // A select event aimed at this object makes its clipboard the current one. A missing manager
    // or a refused index raises, so the done status is returned only after the switch succeeded.
    if (event.GetEventClass() == 'misc' && event.GetEventID() == 'slct' && target.IsSelfTarget(this)) {
        CClipboardManager* clipboards = CClipboardManager::Shared();
        const OSErr err = clipboards ? clipboards->SetCurrentIndex(UInt16(fIndex - 1)) : OSErr(errAEIllegalIndex);
        if (err != noErr)
            RaiseOSErr(CODE_LOCATION, err);
        return kAEValueStatusDone;
    }
    return AEValue::HandleEvent(event, target, flags, location);
}

int CAEClipboard::HandleSetData(TAEServerEvent& event, AEResolveState& target) {
    if (!target.IsSelfTarget(this))
        return AEValue::HandleSetData(event, target);
    CAETempDesc data;
    // Asked for as a wild card, the data arrives in its own type, so an object specifier reaches
    // SetProperty unconverted. It is read before the check for missed parameters, which would
    // otherwise count it as unread, and the clipboard is changed only after that check.
    CAERecord::Over(event.GetEvent()).GetParamDesc(kPropData, data, typeWildCard, 0);
    event.CheckForMissedParams();
    SetData(*data.Ptr(), 0);
    return kAEValueStatusDone;
}
