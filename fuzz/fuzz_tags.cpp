// Tags files: the input is the text of a tags file (what ctags writes or
// readtags prints), read from a folder as the tag manager does. The first
// byte picks the language filter and whether only navigation tags are kept;
// every entry must carry a file path and a menu name.

#include "FuzzSupport.h"

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/TagEntryParser.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const OSType kLanguages[] = {kAnyTagLanguage, 'C   ', 'Pyth', 'HTML', 'Perl'};

using fuzzsupport::Fail;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    fuzzsupport::InputCursor input(data, size);
    const uint8_t choice = input.TakeByte();
    auto text = Adopt(CFStringCreateWithBytes(nullptr, input.Rest(), CFIndex(input.RestSize()),
                                              kCFStringEncodingUTF8, false));
    if (!text)
        return 0;
    const std::string path = fuzzsupport::TemporaryFolder() + "/files/project/tags";
    auto tagsFile = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                                  CFIndex(path.size()), false));
    const OSType language = kLanguages[choice % (sizeof kLanguages / sizeof kLanguages[0])];
    auto entries = Adopt(ParseTagLines(choice & 0x40 ? nullptr : tagsFile.Get(), text.Get(), language,
                                       choice & 0x80, choice & 0x20 ? CompareTagEntries : nullptr));
    for (CFIndex i = 0, count = entries ? CFArrayGetCount(entries.Get()) : 0; i < count; ++i) {
        auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(entries.Get(), i));
        if (!entry || !CFDictionaryGetValue(entry, CFSTR("FilePath")) || !CFDictionaryGetValue(entry, CFSTR("MenuName")))
            Fail("an entry without a file or a menu name");
    }
    return 0;
}
