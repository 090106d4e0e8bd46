/*
 * Reads a list of tag names from a bundle's property list and answers whether a name is in it.
 * LoadMarkdownTagSet finds the bundle from an address, checks the type of each value on the way
 * down and hands the array to the constructor, which folds the names. A lookup folds its argument
 * with the same function, so both sides have to keep using it.
 */
#include "Markdown/MarkdownTagSet.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/ObjectRef.h"

#include <dlfcn.h>
#include <filesystem>

namespace {

// Folds ASCII letters only ('D', 68, becomes 'd', 100); other letters must match exactly.
char16_t Lower(UniChar c) { return char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c); }

}  // namespace

MarkdownTagSet::MarkdownTagSet(CFArrayRef names) {
    const CFIndex count = names ? CFArrayGetCount(names) : 0;
    for (CFIndex i = 0; i < count; ++i) {
        const CFTypeRef value = CFArrayGetValueAtIndex(names, i);
        if (!value || CFGetTypeID(value) != CFStringGetTypeID())
            continue;
        const CFStringRef name = CFStringRef(value);
        std::u16string lower;
        for (CFIndex j = 0; j < CFStringGetLength(name); ++j)
            lower.push_back(Lower(CFStringGetCharacterAtIndex(name, j)));
        fNames.insert(std::move(lower));
    }
}

bool MarkdownTagSet::contains(const UniChar* name, size_t length) const {
    std::u16string lower;
    lower.reserve(length);
    for (size_t i = 0; i < length; ++i)
        lower.push_back(Lower(name[i]));
    return fNames.count(lower) != 0;
}

std::unique_ptr<MarkdownTagSet> LoadMarkdownTagSet(const void* anchor) {
    // dladdr gives the path of the image that holds the address; three parents up from
    // X.bundle/Contents/MacOS/X is X.bundle.
    Dl_info info{};
    if (!dladdr(anchor, &info) || !info.dli_fname)
        return nullptr;
    // <bundle>/Contents/MacOS/<executable>
    const std::filesystem::path bundlePath =
        std::filesystem::path(info.dli_fname).parent_path().parent_path().parent_path();
    auto path = Adopt(CFStringCreateWithUTF8(bundlePath.string()));
    auto url = Adopt(CFURLCreateWithFileSystemPath(nullptr, path.Get(), kCFURLPOSIXPathStyle, true));
    auto bundle = Adopt(CFBundleCreate(nullptr, url.Get()));
    if (!bundle)
        return nullptr;
    const CFTypeRef support = CFBundleGetValueForInfoDictionaryKey(bundle.Get(), CFSTR("lm-markdown.languagesupport"));
    if (!support || CFGetTypeID(support) != CFDictionaryGetTypeID())
        return nullptr;
    const CFTypeRef tags = CFDictionaryGetValue(CFDictionaryRef(support), CFSTR("HTMLBlockTags"));
    if (!tags || CFGetTypeID(tags) != CFArrayGetTypeID())
        return nullptr;
    // The set copies the strings, so it needs neither the array nor the bundle afterwards.
    return std::make_unique<MarkdownTagSet>(CFArrayRef(tags));
}
