#include "foundation/ProjectFiles.h"

#include "CoreServices/LaunchServices.h"
#include "CoreServices/UTType.h"
#include "foundation/ObjectRef.h"

#include <cstring>
#include <string_view>

namespace {

UniChar LowerASCII(UniChar c) { return (c >= 'A' && c <= 'Z') ? static_cast<UniChar>(c - 'A' + 'a') : c; }

// The name's extension (after its last "."; none for a name that starts
// with its only dot) equals the lower-case ASCII extension, ignoring case.
bool HasExtension(const HFSUniStr255& name, std::u16string_view extension) {
    std::u16string_view units(reinterpret_cast<const char16_t*>(name.unicode), name.length);
    size_t dot = units.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0)
        return false;
    std::u16string_view candidate = units.substr(dot + 1);
    if (candidate.size() != extension.size())
        return false;
    for (size_t i = 0; i < candidate.size(); ++i) {
        if (LowerASCII(candidate[i]) != extension[i])
            return false;
    }
    return true;
}

OSType FileTypeOf(const FSCatalogInfo& info) {
    FileInfo finder;
    memcpy(&finder, info.finderInfo, sizeof finder);
    return finder.fileType;
}

}  // namespace

bool FSRefConformsToUTI(const FSRef* ref, CFStringRef type) {
    if (!ref || !type)
        return false;
    CFTypeRef contentType = nullptr;
    if (LSCopyItemAttribute(ref, kLSRolesAll, kLSItemContentType, &contentType) != noErr || !contentType)
        return false;
    auto held = Adopt(contentType);
    auto* identifier = NSDynamicCast<NSString>(contentType);
    return identifier && UTTypeConformsTo(identifier, type);
}

bool FSRefIsProjectFile(const FSRef* ref, const FSCatalogInfo* info, const HFSUniStr255* name, bool* outIsPackage) {
    if (outIsPackage)
        *outIsPackage = false;
    FSCatalogInfo readInfo {};
    HFSUniStr255 readName {};
    if (!info || !name) {
        if (!ref || FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &readInfo, &readName, nullptr,
                                     nullptr) != noErr)
            return false;
        if (!info)
            info = &readInfo;
        if (!name)
            name = &readName;
    }
    if (info->nodeFlags & kFSNodeIsDirectoryMask) {
        bool isPackage = HasExtension(*name, u"xqprojectd");
        if (outIsPackage)
            *outIsPackage = isPackage;
        return isPackage;
    }
    return HasExtension(*name, u"xqproject") || FileTypeOf(*info) == kLegacyProjectFileType;
}
