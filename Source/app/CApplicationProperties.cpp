// CApplication: the properties a script reads and writes on the application:
// the program's build number and marketing version (read only), the
// scripting searcher's settings ('CSOp') and strings ('CSSt', written to the
// find manager), the missing-value 'AGSt', and the one-of-a-kind windows a
// script reaches as properties (made on first use by their owners).

#include "app/CApplication.h"

#include "find/CFindManager.h"
#include "find/CFindWindow.h"
#include "find/TextSearchEvents.h"
#include "foundation/AppIdentity.h"
#include "foundation/Exception.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"

#include <optional>

namespace {

constexpr DescType kPropBuildNumber = 'Bld#';
constexpr DescType kPropVersion = 'vers';
constexpr DescType kPropMissingValue = 'AGSt';
constexpr DescType kPropSearcherOptions = 'CSOp';
constexpr DescType kPropSearcherStrings = 'CSSt';
constexpr DescType kPropFindWindow = 'FNDW';
constexpr DescType kPropPlugInsPalette = 'Xlst';
constexpr DescType kPropProgram = '!Qlt';
constexpr AEKeyword kSearchStringKey = 'SPst';
constexpr AEKeyword kReplaceStringKey = 'SPrt';
constexpr AEValueKind kReadOnlyFact = 1;
constexpr int kVariableSize = 255;

bool IsProgramFact(DescType prop) { return prop == kPropBuildNumber || prop == kPropVersion; }

// The type and info flags of the properties the application lists itself.
struct PropertyInfo {
    DescType prop;
    DescType type;
    AEValueKind info;
};

const PropertyInfo kPropertyInfos[] = {
    {'ACli', typeObjectSpecifier, 23},   {'pusl', typeObjectSpecifier, 23}, {'sele', typeObjectSpecifier, 23},
    {kPropMissingValue, 'TEXT', 23},     {kPropSearcherOptions, typeAERecord, 7},
    {kPropSearcherStrings, typeAERecord, 23},
    {'Asci', 'cobj', 1},                 {'Glst', 'cobj', 1},               {'OFBN', 'cobj', 1},
    {'SCRW', 'cobj', 1},                 {'UnxW', 'cobj', 1},               {'Wlst', 'cobj', 1},
    {kPropPlugInsPalette, 'cobj', 1},    {0xA46C7374 /* §lst */, 'cobj', 1},
    {'TFLt', 'cobj', 17},                {0xA6536370 /* ¶Scp */, 'cobj', 17},
    {0xA646636E /* ¶Fcn */, 'cobj', 17}, {0xA6467472 /* ¶Ftr */, 'cobj', 17},
    {0xA64A6D70 /* ¶Jmp */, 'cobj', 17}, {0xA64D6B72 /* ¶Mkr */, 'cobj', 17},
    {0xA654756C /* ¶Tul */, 'cobj', 17},
};

const PropertyInfo* FindPropertyInfo(DescType prop) {
    for (const PropertyInfo& info : kPropertyInfos)
        if (info.prop == prop)
            return &info;
    return nullptr;
}

CFStringRef MakeString(const std::u16string& text) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size()));
}

// The item of the record as text: an object specifier gives its object's
// data (errAENoSuchObject when it names none); none for a missing item or a
// missing value.
ObjectRef<CFStringRef> StringItem(const CAERecord& record, AEKeyword key) {
    CAEDesc item;
    if (!record.GetParamDesc(key, item, typeWildCard, kAEFlagQuiet) || item.GetType() == typeNull)
        return {};
    if (item.GetType() == typeObjectSpecifier) {
        SmartPtr<AEValue> object = AEValueFromSpecifier(*item.Ptr());
        if (!object)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        CAEDesc data;
        object->GetData(data, typeUnicodeText, 0, nullptr);
        item.Adopt(data);
    }
    if (item.GetType() == typeType) {
        DescType value = 0;
        if (AEGetDescData(item.Ptr(), &value, sizeof value) == noErr && value == 'msng')
            return {};
    }
    return Adopt(item.CopyCFString(0));
}

}  // namespace

AEValueKind CApplication::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                          AEFlags flags, void* context) {
    if (IsProgramFact(prop)) {
        if (outType)
            *outType = prop == kPropBuildNumber ? DescType('magn') : DescType('utxt');
        if (outSize)
            *outSize = -1;
        return kReadOnlyFact;
    }
    const PropertyInfo* info = FindPropertyInfo(prop);
    if (!info)
        return MAEApplication::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
    if (outType)
        *outType = info->type;
    if (outSize)
        *outSize = kVariableSize;
    return info->info;
}

DescType CApplication::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                       AETypeList* requested) {
    switch (prop) {
    case kPropBuildNumber: {
        const UInt32 build = UInt32(GetProductBuildNumber());
        return out.SetData(&build, sizeof build, 'magn');
    }
    case kPropVersion: {
        CFStringRef version = GetMarketingVersion();
        return out.SetCFString(version ? version : CFSTR(""));
    }
    case kPropMissingValue:
        return out.SetFourCharCode('msng', typeType);
    case kPropSearcherOptions:
        out.SetEmptyRecord();
        SharedSearcher().WriteToRecord(*out.Ptr());
        return out.GetType();
    case kPropSearcherStrings: {
        CSearcher& searcher = SharedSearcher();
        out.SetEmptyRecord();
        CAERecord& record = CAERecord::Over(*out.Ptr());
        if (const std::u16string* search = searcher.SearchString())
            record.PutCFString(kSearchStringKey, Adopt(MakeString(*search)), 0);
        if (const std::u16string* replacement = searcher.ReplaceString())
            record.PutCFString(kReplaceStringKey, Adopt(MakeString(*replacement)), 0);
        return out.GetType();
    }
    default:
        break;
    }
    if (IsWindowProperty(prop)) {
        // The window as a specifier; the descriptor stays as it was when it has none.
        AEResolveState state;
        if (ResolvePropertyKey(prop, state, flags) == kAEValueStatusNoSuchObject || !state.resolved)
            return out.GetType();
        CAEObjectSpecifier specifier;
        if (state.resolved->MakeSpecifier(specifier, flags, context, nullptr)) {
            out.Dispose();
            out.Adopt(specifier);
        }
        return out.GetType();
    }
    return MAEApplication::GetPropertyData(prop, out, desired, flags, context, requested);
}

bool CApplication::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    if (IsProgramFact(prop))
        RaiseForObject(prop, flags, errAENotModifiable);
    if (prop == kPropSearcherStrings) {
        SetSearcherStrings(value);
        return true;
    }
    return MAEApplication::SetProperty(prop, value, flags, context);
}

void CApplication::SetSearcherStrings(const AEDesc& value) {
    CAEDesc record;
    if (AECoerceDesc(&value, typeAERecord, record.Ptr()) != noErr)
        RaiseOSErr(CODE_LOCATION, errAECoercionFail);
    const CAERecord& items = CAERecord::Over(*record.Ptr());
    const ObjectRef<CFStringRef> search = StringItem(items, kSearchStringKey);
    const ObjectRef<CFStringRef> replacement = StringItem(items, kReplaceStringKey);
    CFindManager* finder = CFindManager::Shared();
    if (!finder)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    if (OSErr err = finder->SetSearchStrings(search.Get(), replacement.Get(), typeWildCard, true))
        RaiseOSErr(CODE_LOCATION, err);
}

bool CApplication::IsWindowProperty(DescType prop) {
    const PropertyInfo* info = FindPropertyInfo(prop);
    return prop == kPropFindWindow || (info && info->type == 'cobj');
}

// The one-of-a-kind windows: the find window is made on first use; the
// others belong to parts of the program that make their own.
int CApplication::ResolveWindowProperty(DescType prop, AEResolveState& state, AEFlags flags) {
    if (prop == kPropProgram)
        RaiseOSErr(CODE_LOCATION, userCanceledErr);
    if (prop == kPropPlugInsPalette)
        return kAEValueStatusNotHandled;
    if (prop == kPropFindWindow) {
        CFindWindow* window = GetFindWindow();
        return window ? state.SetValue(window, kAEKindSingle) : int(kAEValueStatusNoSuchObject);
    }
    return MAEApplication::ResolvePropertyKey(prop, state, flags);
}
