/*
 * Supplies the size limits for expanding compressed text files, the question put to the user when
 * a file grows past the asking bounds, and the wording of a refusal. The limits are worked out
 * once from the machine's memory and then shared by reference, so a change made through that
 * reference is seen by later callers.
 */
#include "documents/CompressedTextBounds.h"

#include "CoreFoundation/ModalAnswers.h"
#include "Runtime/PlatformRuntime.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr SInt64 kMegabyte = SInt64(1) << 20;
constexpr SInt64 kLargestText = INT32_MAX;  // bytes a document's text is read from

SInt64 PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    // When the system reports no usable figure, the largest number stands in, so that the fixed
    // text limit alone decides the refusal.
    return pages > 0 && pageSize > 0 ? SInt64(pages) * pageSize : INT64_MAX;
}

CompressedTextLimits DefaultLimits() {
    // With 8 GB of memory, half is 4 GB and kLargestText wins, just under 2 GB; with 2 GB of
    // memory the refusal starts at 1 GB.
    return {512 * kMegabyte, 100, 64 * kMegabyte, std::min(kLargestText, PhysicalMemoryBytes() / 2)};
}

// "1.5 MB", "3.0 GB".
std::string SizeInWords(SInt64 bytes) {
    char text[32];
    if (bytes >= 1024 * kMegabyte)
        std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / double(1024 * kMegabyte));
    else
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / double(kMegabyte));
    return text;
}

std::string QuotedName(CFURLRef file) {
    auto name = Adopt(file ? CFURLCopyLastPathComponent(file) : nullptr);
    return "\u201C" + (name ? CFStringGetUTF8(name) : std::string()) + "\u201D";
}

}  // namespace

CompressedTextLimits& CompressedTextFileLimits() {
    static CompressedTextLimits limits = DefaultLimits();
    return limits;
}

bool AskToOpenLargeExpansion(CFURLRef file, SInt64 expanded, SInt64 compressed) {
    if (!PlatformIsMainThread())
        return true;
    ModalQuestion question;
    question.title = "The compressed file " + QuotedName(file) + " expands to more than " + SizeInWords(expanded) +
                     " of text.";
    question.informativeText = "It is " + SizeInWords(compressed) +
                               " on disk. Opening it can take a long time and much memory.";
    question.buttons = {"Open", "Cancel"};
    // Index 1 is Cancel for both roles, so the large file is opened only when Open, index 0, is
    // chosen.
    question.defaultButton = 1;
    question.cancelButton = 1;
    question.caution = true;
    return AskModalQuestion(question) == 0;
}

CFStringRef CopyPastMemoryRefusal(CFURLRef file, SInt64 limit) {
    const std::string text = "The compressed file " + QuotedName(file) + " cannot be opened: its text expands to more than " +
                             SizeInWords(limit) + ", more than this computer\u2019s memory can hold for a document.";
    return CFStringCreateWithUTF8(text.c_str());
}
