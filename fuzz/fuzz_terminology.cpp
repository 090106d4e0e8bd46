// The 'aete' terminology walker: TerminologyParser over the resource's bytes,
// stopping at every point and reading what the point holds, then the whole
// resource fed to a terminology store. A malformed resource raises
// errAECorruptData, nothing is read outside it, and it leaves the store empty.

#include "FuzzSupport.h"

#include "Memory/MacMemory.h"
#include "foundation/Exception.h"
#include "scripting/AETerminology.h"
#include "scripting/TerminologyParser.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

namespace {

// Touches every byte of a counted string, so that one outside the resource shows.
unsigned Touch(const TerminologyString& text) {
    unsigned sum = 0;
    for (char c : text.view())
        sum += static_cast<unsigned char>(c);
    return sum;
}

bool ReadPoint(TerminologyParser* parser, void* userValue) {
    unsigned& sum = *static_cast<unsigned*>(userValue);
    sum += Touch(parser->Suite().name) + Touch(parser->Suite().description);
    sum += Touch(parser->Item().name) + Touch(parser->Item().description) + Touch(parser->Item().directDescription);
    sum += Touch(parser->Term().name) + Touch(parser->Term().description);
    return false;
}

void Walk(const uint8_t* data, size_t size) {
    try {
        TerminologyParser parser(data, Size(size));
        unsigned sum = 0;
        // Stopping at every point, then walking on, must reach the end.
        int steps = 0;
        while (parser.Walk(kTermOnAll, [](TerminologyParser*, void*) { return true; }, nullptr))
            if (++steps > 1 << 22) {
                std::fprintf(stderr, "fuzz: the walk does not end\n");
                std::abort();
            }
        parser.Rewind();
        parser.Walk(kTermOnAll, ReadPoint, &sum);
    } catch (const Exception&) {
    }
}

void Store(const uint8_t* data, size_t size) {
    Handle resource = nullptr;
    if (PtrToHand(data, &resource, Size(size)) != noErr)
        return;
    StHandle held(resource);
    AETerminology store;
    try {
        store.Parse(resource, 0);
    } catch (const Exception&) {
        // The whole resource is checked before anything goes into the store.
        if (store.NameTable().Count() != 0 || store.SuiteTable().Count() != 0) {
            std::fprintf(stderr, "fuzz: a malformed resource left terms in the store\n");
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Walk(data, size);
    Store(data, size);
    return 0;
}
