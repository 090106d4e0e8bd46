// CApplication: the read-only facts of the program a script may ask for:
// its build number and its marketing version.

#include "app/CApplication.h"

#include "foundation/AppIdentity.h"

namespace {

constexpr DescType kPropBuildNumber = 'Bld#';
constexpr DescType kPropVersion = 'vers';
constexpr AEValueKind kReadOnlyFact = 1;

bool IsProgramFact(DescType prop) { return prop == kPropBuildNumber || prop == kPropVersion; }

}  // namespace

AEValueKind CApplication::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                          AEFlags flags, void* context) {
    if (!IsProgramFact(prop))
        return MAEApplication::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
    if (outType)
        *outType = prop == kPropBuildNumber ? DescType('magn') : DescType('utxt');
    if (outSize)
        *outSize = -1;
    return kReadOnlyFact;
}

DescType CApplication::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                       AETypeList* requested) {
    if (prop == kPropBuildNumber) {
        const UInt32 build = UInt32(GetProductBuildNumber());
        return out.SetData(&build, sizeof build, 'magn');
    }
    if (prop == kPropVersion) {
        CFStringRef version = GetMarketingVersion();
        return out.SetCFString(version ? version : CFSTR(""));
    }
    return MAEApplication::GetPropertyData(prop, out, desired, flags, context, requested);
}

bool CApplication::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    if (IsProgramFact(prop))
        RaiseForObject(prop, flags, errAENotModifiable);
    return MAEApplication::SetProperty(prop, value, flags, context);
}
