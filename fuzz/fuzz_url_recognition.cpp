// URL recognition in text: every find of the three recognisers over a
// NUL-terminated run of UTF-16 units (the input's little-endian pairs) must
// lie inside the text, and the scan must move on.

#include "FuzzSupport.h"

#include "foundation/URLRecognition.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

namespace {

using Recogniser = const UniChar* (*)(const UniChar*, int*);

using fuzzsupport::Fail;

void Scan(const std::vector<UniChar>& text, Recogniser find) {
    const UniChar* const begin = text.data();
    const UniChar* const end = begin + text.size() - 1;  // the NUL
    const UniChar* from = begin;
    while (from < end) {
        int length = -1;
        const UniChar* found = find(from, &length);
        if (!found)
            return;
        if (found < from || found > end || length < 0 || length > end - found)
            Fail("a find lies outside the text");
        (void)FindURLEnd(found, false);
        (void)FindURLEnd(found, true);
        from = found + (length > 0 ? length : 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    std::vector<UniChar> text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(UniChar(data[i] | (data[i + 1] << 8)));
    text.push_back(0);
    for (Recogniser find : {FindSchemeURLInText, FindWebHostInText, FindEmailAddressInText})
        Scan(text, find);
    return 0;
}
