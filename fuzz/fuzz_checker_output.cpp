// Checker output: the first byte picks a checker of the built-in table or a
// pattern of the input's own (its first line); the rest is the output a
// checker printed, parsed into a results list against a base folder.

#include "FuzzSupport.h"

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "find/CheckerOutput.h"
#include "find/XTResultsList.h"
#include "foundation/ObjectRef.h"

#include <string>

namespace {

const CFStringRef kCheckers[] = {CFSTR("default"), CFSTR("flake8"), CFSTR("perl"), CFSTR("ruby"),
                                 CFSTR("python-builtin")};
constexpr size_t kCheckerCount = sizeof kCheckers / sizeof kCheckers[0];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    fuzzsupport::InputCursor input(data, size);
    const uint8_t choice = input.TakeByte();
    // The top bit picks the default severity and the low seven bits pick the checker, so 0x82
    // means warnings with table entry 2, "perl".
    const unsigned options = choice & 0x80 ? kCheckerDefaultsToWarnings : kCheckerDefaultsToErrors;
    std::string output(reinterpret_cast<const char*>(input.Rest()), input.RestSize());
    ObjectRef<CFStringRef> checker;
    // Values 0 to 4 name a table entry; 5 to 127 take the first line as the pattern.
    if ((choice & 0x7F) < kCheckerCount) {
        checker = ObjectRef<CFStringRef>(kCheckers[choice & 0x7F]);
    } else {
        // The pattern must be copied before the erase. "ab\ncd" gives the pattern "ab" and the
        // output "cd"; with no newline the whole text is the pattern and the output is empty.
        const size_t lineEnd = output.find('\n');
        const std::string pattern = output.substr(0, lineEnd);
        output.erase(0, lineEnd == std::string::npos ? output.size() : lineEnd + 1);
        checker = Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(pattern.data()),
                                                CFIndex(pattern.size()), kCFStringEncodingUTF8, false));
        // Bytes that are not valid UTF-8 make no string, so such a pattern ends the run before
        // parsing.
        if (!checker)
            return 0;
    }
    const std::string base = fuzzsupport::TemporaryFolder() + "/files/";
    // The final true marks the path as a directory, so relative names resolve beneath it.
    auto folder = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(base.data()),
                                                                CFIndex(base.size()), true));
    XTResultsList list;
    CFStringRef remainder = nullptr;
    ParseCheckerOutput(output, folder.Get(), checker.Get(), options, list, &remainder);
    // Takes ownership of the leftover text, and the temporary releases it at once.
    Adopt(remainder);
    list.GetDisplayMode();
    list.GetCommonLocation();
    return 0;
}
