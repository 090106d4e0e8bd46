// ql-desktop-entry <program> <entry> <language plist>...: writes the
// installed program's desktop entry. The document types are the MIME types
// of every suffix the language map reads from the property lists given (the
// built-in languages and each plug-in's Info.plist, "com.orvane.xqlminfo"
// holding one language dictionary or an array of them); text/plain always.
// Runs at install time; exit status 1 when the entry cannot be written.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreServices/UTType.h"
#include "Posix/AtomicFileReplacement.h"
#include "app/URLSchemeDesktopEntry.h"
#include "foundation/ObjectRef.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives an empty string when the key is missing or its value is not a string, so callers need no
// type check of their own.
std::string StringValue(CFDictionaryRef dictionary, const char* key) {
    ObjectRef<CFStringRef> name = Adopt(CFStringCreateWithUTF8(key));
    CFTypeRef value = CFDictionaryGetValue(dictionary, name.Get());
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? CFStringGetUTF8(static_cast<CFStringRef>(value))
                                                              : std::string();
}

// The value is borrowed from the dictionary: it is not adopted, and must not be released or used
// after the dictionary is gone. Its type is unchecked, so callers compare the type ID before
// casting.
CFTypeRef Value(CFDictionaryRef dictionary, const char* key) {
    ObjectRef<CFStringRef> name = Adopt(CFStringCreateWithUTF8(key));
    return CFDictionaryGetValue(dictionary, name.Get());
}

// Each suffix (".py" or "py") of one language dictionary.
void AddSuffixes(CFDictionaryRef language, std::vector<std::string>* suffixes) {
    CFTypeRef map = Value(language, "XQLMSuffixMap");
    if (!map || CFGetTypeID(map) != CFArrayGetTypeID())
        return;
    auto entries = static_cast<CFArrayRef>(map);
    for (CFIndex i = 0; i < CFArrayGetCount(entries); ++i) {
        CFTypeRef entry = CFArrayGetValueAtIndex(entries, i);
        // An entry of another type is skipped, and the rest of the list still counts.
        if (!entry || CFGetTypeID(entry) != CFDictionaryGetTypeID())
            continue;
        std::string suffix = StringValue(static_cast<CFDictionaryRef>(entry), "XQLMLanguageSuffix");
        // Only one leading dot is removed: ".py" becomes "py" and ".tar.gz" becomes "tar.gz". A
        // lone "." becomes empty and is dropped below.
        if (!suffix.empty() && suffix.front() == '.')
            suffix.erase(0, 1);
        if (!suffix.empty())
            suffixes->push_back(suffix);
    }
}

std::vector<std::string> SuffixesOfPlist(const std::string& path) {
    std::vector<std::string> suffixes;
    // The adopted list owns everything read from it below. The suffixes leave as std::string
    // copies, so they outlive it.
    auto list = Adopt(_CFPropertyListCreateFromFilePath(path, kCFPropertyListImmutable));
    // A file that gives no dictionary adds no suffixes and does not stop the run.
    if (!list || CFGetTypeID(list.Get()) != CFDictionaryGetTypeID())
        return suffixes;
    CFTypeRef info = Value(static_cast<CFDictionaryRef>(list.Get()), "com.orvane.xqlminfo");
    if (info && CFGetTypeID(info) == CFDictionaryGetTypeID())
        AddSuffixes(static_cast<CFDictionaryRef>(info), &suffixes);
    if (info && CFGetTypeID(info) == CFArrayGetTypeID()) {
        auto languages = static_cast<CFArrayRef>(info);
        for (CFIndex i = 0; i < CFArrayGetCount(languages); ++i) {
            CFTypeRef language = CFArrayGetValueAtIndex(languages, i);
            if (language && CFGetTypeID(language) == CFDictionaryGetTypeID())
                AddSuffixes(static_cast<CFDictionaryRef>(language), &suffixes);
        }
    }
    return suffixes;
}

}  // namespace

// Gathers the MIME types of all the lists first, then builds the entry's text and replaces the
// file in one go.
int main(int argc, char** argv) {
    // Two arguments are enough: without any property list the entry holds text/plain alone.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <program> <entry> <language plist>...\n", argv[0]);
        return 1;
    }
    // The set finds duplicates while the vector keeps the order of first appearance, so the same
    // arguments list the types in the order they were met. Both start with text/plain, which
    // therefore stays first and is not added again when a suffix maps to it.
    std::set<std::string> seen{"text/plain"};
    std::vector<std::string> types{"text/plain"};
    for (int i = 3; i < argc; ++i)
        for (const std::string& suffix : SuffixesOfPlist(argv[i]))
            for (const std::string& type : _UTTextMIMETypesForFilenameExtension(suffix))
                if (seen.insert(type).second)
                    types.push_back(type);
    const std::string text = URLSchemeDesktopEntryText(argv[1], types);
    StAtomicFileReplacement replacement(argv[2], 0644);
    // The steps run in the order begin, write, commit, and each only if the one before returned 0.
    // The first error is thus the one reported, and a failed write is never committed.
    int error = replacement.begin();
    if (!error)
        error = replacement.write(text.data(), text.size());
    if (!error)
        error = replacement.commit();
    if (error)
        std::fprintf(stderr, "%s: %s: error %d\n", argv[0], argv[2], error);
    return error ? 1 : 0;
}
