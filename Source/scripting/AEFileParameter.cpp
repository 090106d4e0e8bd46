/*
 * Turns the text or descriptor of a file parameter into a file URL or a file record. Text is first
 * judged by form: a slash or tilde makes it POSIX, and a colon path counts as HFS when its first
 * component matches a mounted volume. HFS text is then rebuilt as a POSIX path on that volume's
 * root. Descriptors are sorted by type, and text descriptors go through the same text rules. No
 * state is kept, so mounted volumes are looked up afresh on each call.
 */
#include "scripting/AEFileParameter.h"

#include "CoreServices/Volumes.h"
#include "scripting/CAEDesc.h"
#include "foundation/ObjectRef.h"
#include "foundation/TextSplitting.h"

#include <optional>
#include <string>
#include <vector>

namespace {

std::string NameOf(const HFSUniStr255& name) {
    return CFStringGetUTF8(Adopt(CFStringCreateWithCharacters(kCFAllocatorDefault, name.unicode, name.length)));
}

// The root folder path of the mounted volume of that name.
std::optional<std::string> RootOfVolumeNamed(const std::string& volumeName) {
    // Text such as ":a:b" has an empty first component, which can name no volume.
    if (volumeName.empty())
        return std::nullopt;
    // Volume indexes start at 1, and the first failing call ends the search, normally the one past
    // the last volume.
    for (ItemCount index = 1;; ++index) {
        HFSUniStr255 name{};
        FSRef root{};
        if (FSGetVolumeInfo(kFSInvalidVolumeRefNum, index, nullptr, kFSVolInfoNone, nullptr, &name, &root) != noErr)
            return std::nullopt;
        // The names must match exactly, case included. A matching volume whose path cannot be made
        // is passed over and the search goes on.
        if (NameOf(name) != volumeName)
            continue;
        UInt8 path[4096];
        if (FSRefMakePath(&root, path, sizeof path) == noErr)
            return std::string(reinterpret_cast<const char*>(path));
    }
}


// The text must not be empty, since front() is undefined on an empty string; AEFilePathFormOfText
// tests that first.
bool IsPOSIXText(const std::string& text) {
    return text.front() == '/' || text.front() == '~' || text.find('/') != std::string::npos;
}

std::string FirstComponent(const std::string& text) { return text.substr(0, text.find(':')); }

NSURL* FileURLWithPath(const std::string& path) {
    auto text = Adopt(CFStringCreateWithUTF8(path));
    return NSURL::fileURLWithPath(const_cast<NSString*>(text.Get()));
}

// The volume name in parts[0] gives way to root: "Disk:a:b" with root "/Volumes/Disk" becomes
// "/Volumes/Disk/a/b".
NSURL* URLFromHFSPath(const std::string& text, const std::string& root) {
    std::vector<std::string> parts = SplitText(text, ':');
    std::string path = root;
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool last = i + 1 == parts.size();
        // An empty last part is just a trailing colon, as in "Disk:a:". Elsewhere an empty part
        // has no POSIX counterpart here, and "." or ".." would change which folder the path leads
        // to.
        if ((part.empty() && !last) || part == "." || part == "..")
            return nullptr;
        if (part.empty())
            continue;
        // The startup volume's root is "/", which already ends in a slash.
        if (path.empty() || path.back() != '/')
            path += '/';
        path += part;
    }
    return FileURLWithPath(path);
}

}  // namespace

AEFilePathForm AEFilePathFormOfText(CFStringRef text) {
    const std::string utf8 = text ? CFStringGetUTF8(text) : std::string();
    if (utf8.empty() || IsPOSIXText(utf8) || utf8.find(':') == std::string::npos)
        return AEFilePathForm::kPOSIX;
    return RootOfVolumeNamed(FirstComponent(utf8)) ? AEFilePathForm::kHFS : AEFilePathForm::kPOSIX;
}

NSURL* AEFileURLFromText(CFStringRef text) {
    const std::string utf8 = text ? CFStringGetUTF8(text) : std::string();
    if (utf8.empty())
        return nullptr;
    if (AEFilePathFormOfText(text) == AEFilePathForm::kHFS) {
        // The volume is looked up a second time and may have been unmounted since the form was
        // judged; the answer is then nil.
        if (auto root = RootOfVolumeNamed(FirstComponent(utf8)))
            return URLFromHFSPath(utf8, *root);
        return nullptr;
    }
    if (utf8.front() == '~')
        return NSURL::fileURLWithPath(text->stringByExpandingTildeInPath());
    return FileURLWithPath(utf8);
}

OSErr AEFileRecordFromDesc(const AEDesc& desc, bool fromOutside, AEFileRecord* out) {
    if (!out)
        return paramErr;
    const DescType type = desc.descriptorType;
    const Size size = AEGetDescDataSize(&desc);
    if (type == typeFileURL) {
        std::vector<UInt8> bytes(static_cast<size_t>(size));
        if (OSErr err = AEGetDescData(&desc, bytes.data(), size); err != noErr)
            return err;
        auto url = Adopt(CFURLCreateWithBytes(kCFAllocatorDefault, bytes.data(), size, kCFStringEncodingUTF8, nullptr));
        if (!url)
            return errAECoercionFail;
        const bool isFile = url->isFileURL();
        if (isFile)
            out->SetURL(const_cast<NSURL*>(url.Get()));
        return isFile ? OSErr(noErr) : OSErr(errAECoercionFail);
    }
    if (type == typeChar || type == typeUnicodeText || type == typeUTF8Text) {
        // A null text is handled like an empty one by AEFileURLFromText and so ends in
        // errAECoercionFail.
        NSString* text = CAEDesc::Over(desc).GetNSString(kAEFlagQuiet | kAEFlagCoercionQuiet);
        NSURL* url = AEFileURLFromText(text);
        if (!url)
            return errAECoercionFail;
        out->SetURL(url);
        return noErr;
    }
    // A reference from outside, or one of the wrong size, falls through to errAEWrongDataType.
    if (type == typeFSRef && !fromOutside && size == Size(sizeof(FSRef))) {
        FSRef ref{};
        if (AEGetDescData(&desc, &ref, sizeof ref) != noErr || !FSIsFSRefValid(&ref))
            return errAEWrongDataType;
        out->SetFSRef(&ref);
        // SetFSRef leaves the record without a URL when none can be made from the reference, so
        // IsSet tells whether it worked.
        return out->IsSet() ? OSErr(noErr) : OSErr(errAEWrongDataType);
    }
    return errAEWrongDataType;
}
