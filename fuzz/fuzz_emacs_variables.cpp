// Emacs file variables: the mode line and the "Local Variables:" block of a
// text, looked up by name, read as the "coding" encoding, applied to a
// display-properties record, and rewritten with a new coding entry.
//
// The first byte chooses how the rest becomes text: even, each byte one
// character (Latin-1); odd, little-endian UTF-16 units as they stand (lone
// surrogates and NULs included).

#include "FuzzSupport.h"

#include "CoreFoundation/CFString.h"
#include "documents/EmacsVariables.h"
#include "documents/TextEncodings.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAERecord.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

namespace {

std::u16string TextOf(fuzzsupport::InputCursor& input) {
    const bool units = input.TakeByte() & 1;
    const uint8_t* bytes = input.Rest();
    const size_t size = input.RestSize();
    std::u16string text;
    if (units) {
        for (size_t i = 0; i + 1 < size; i += 2)
            text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    } else {
        text.assign(bytes, bytes + size);
    }
    return text;
}

const char16_t* const kNames[] = {u"mode", u"coding", u"tab-width", u"fill-column", u"indent-tabs-mode", u""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    fuzzsupport::InputCursor input(data, size);
    const std::u16string text = TextOf(input);
    for (const char16_t* name : kNames)
        auto value = Adopt(CopyEmacsVariableInCharacters(text, name));
    TextEncoding encoding = 0;
    FindEmacsCodingVariableInCharacters(text, &encoding);

    auto string = Adopt(CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.data()),
                                                     CFIndex(text.size())));
    CAETempRecord record;
    ApplyEmacsVariables(string, &record);
    int range[2] = {-1, 0};
    auto rewritten = Adopt(CopyEmacsBlockWithCoding(kCFAllocatorDefault, string, kTextEncodingUTF8, range));
    if (range[0] >= 0 && (range[1] < 0 || CFIndex(range[0]) + range[1] > CFIndex(text.size()))) {
        std::fprintf(stderr, "fuzz: the block's range lies outside the text\n");
        std::abort();
    }
    return 0;
}
