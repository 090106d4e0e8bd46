/*
 * Turns the text printed by a checker into result entries and a results window.
 * ShowResultsFromCheckerOutput copies the bytes and hands them to ParseCheckerOutput, which picks
 * and compiles a pattern, decodes the text to UTF-16 and walks it match by match. A match that
 * names a file becomes an entry, and the text skipped on the way is gathered for the caller. The
 * window step then reads the finished list to make its title and identifier.
 */
#include "find/CheckerOutput.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/NSLog.h"
#include "find/CResultsWindow.h"
#include "find/GrepPattern.h"
#include "find/XTResultsList.h"
#include "foundation/Digests.h"
#include "foundation/ObjectRef.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Given afresh to each GrepPatternMatch call, so it bounds the search for one match, not the whole
// walk over the output.
constexpr std::uint32_t kCheckerMatchTimeLimitMs = 10000;

// The static is built on the first call and shared by later ones.
CFDictionaryRef CheckerPatternTable() {
    static CFDictionaryRef table = [] {
        // Names and patterns are paired by position, and the count passed below has to change with
        // both arrays.
        const void* names[] = {CFSTR("default"), CFSTR("flake8"), CFSTR("perl"), CFSTR("ruby"),
                               CFSTR("python-builtin")};
        const void* patterns[] = {
            CFSTR("(?P<file>.+?):(?P<line>\\d+):((?P<col>\\d+):)?\\s+(?P<msg>.*)$"),
            CFSTR("(?P<file>.+?):(?P<line>\\d+):(?P<col>\\d+):\\s+(?P<type>[A-Z]\\d+)\\s+(?P<msg>.*)$"),
            CFSTR("^(?P<msg>.*) at (?P<file>.*?) line (?P<line>\\d+)(.|,)?(.*)$"),
            CFSTR("^(\\s*from )?(?P<file>.*):(?P<line>\\d+):?(?P<msg>.*)?$"),
            CFSTR("(^Traceback.*$)?\\x0A?^\\s+File \"(?P<file>[^\"]+)\", line (?P<line>\\d+).*\\x0A\\s*(.*)\\x0A"
                  "(\\s*\\^\\x0A)?(?P<msg>^.*:.*\\x0A)?"),
        };
        return CFDictionaryCreate(nullptr, names, patterns, 5, &kCFTypeDictionaryKeyCallBacks,
                                  &kCFTypeDictionaryValueCallBacks);  // kept for the process
    }();
    return table;
}

std::u16string Characters(CFStringRef text) {
    std::u16string out(static_cast<size_t>(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, CFStringGetLength(text)), out.data());
    return out;
}

// UTF-8 to UTF-16, each malformed sequence one U+FFFD.
std::u16string DecodeLossily(const std::string& bytes) {
    std::u16string out;
    // Enough for any input: sequences of one to three bytes give one unit, four bytes give two,
    // and a bad byte gives one.
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte tells the length: 0xE2 starts three bytes. 0 marks a byte that cannot
        // start a sequence, such as the continuation byte 0x82.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // Checked before the loop, so a sequence cut off by the end of the input is not read past
        // it.
        bool valid = length > 0 && i + size_t(length) <= bytes.size();
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code each length may carry, indexed by length. C1 81 decodes to 0x41, below
        // 0x80, and is refused as overlong; ED A0 80 gives 0xD800, a surrogate, and is refused
        // too.
        const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= minimum[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            out.push_back(u'\uFFFD');
            // Only the lead byte is given up, so the text after it survives: the byte E9 followed
            // by "t:" gives U+FFFD and then "t:".
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which gives the pair D83D DE00.
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
        i += size_t(length);
    }
    return out;
}

// The result is +1 and can be null, which the caller takes as no entry. An absolute path ignores
// the base folder; "src/a.c" under /work becomes /work/src/a.c.
CFURLRef CopyFileURL(CFStringRef file, CFURLRef baseFolder) {
    if (CFStringHasPrefix(file, CFSTR("/")))
        return CFURLCreateWithFileSystemPath(nullptr, file, kCFURLPOSIXPathStyle, false);
    if (CFStringHasPrefix(file, CFSTR("~"))) {
        const char* home = std::getenv("HOME");
        // Drops the tilde but keeps the slash after it, so "~/a.c" with HOME set to /home/u
        // becomes /home/u/a.c.
        auto rest = Adopt(CFStringCreateWithSubstring(nullptr, file, CFRangeMake(1, CFStringGetLength(file) - 1)));
        auto path = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s%@"), home ? home : "", rest.Get()));
        return CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, false);
    }
    return CFURLCreateCopyAppendingPathComponent(nullptr, baseFolder, file, false);
}

// Null stands for a group the pattern lacks, and gives line or column 0.
long IntegerValue(CFStringRef text) { return text ? CFStringGetIntValue(text) : 0; }

// "E501" is an error and "W291" a warning by their first letter; "F401" takes the fallback, as a
// null or empty type does. With both option bits set, errors win.
long KindOf(CFStringRef type, unsigned options) {
    const long fallback = (options & kCheckerDefaultsToErrors)     ? kResultError
                          : (options & kCheckerDefaultsToWarnings) ? kResultWarning
                                                                   : kResultNote;
    if (!type || CFStringGetLength(type) == 0)
        return fallback;
    const UniChar first = CFStringGetCharacterAtIndex(type, 0);
    return first == 'E' || first == 'e' ? kResultError : first == 'W' || first == 'w' ? kResultWarning : fallback;
}

CFStringRef CopyTrimmed(const std::u16string& text) {
    auto string = Adopt(CFStringCreateMutable(nullptr, 0));
    CFStringAppendCharacters(string.Get(), text.data(), static_cast<CFIndex>(text.size()));
    CFStringTrimWhitespace(string.Get());
    // The ObjectRef releases its own reference on return; this extra one is the caller's to
    // release.
    return static_cast<CFStringRef>(CFRetain(string.Get()));
}

}  // namespace

// The string is borrowed from the table, so the caller must not release it.
CFStringRef CheckerPattern(CFStringRef name) {
    return name ? static_cast<CFStringRef>(CFDictionaryGetValue(CheckerPatternTable(), name)) : nullptr;
}

OSErr ParseCheckerOutput(const std::string& output, CFURLRef baseFolder, CFStringRef checker, unsigned options,
                         XTResultsList& list, CFStringRef* remainder) {
    *remainder = nullptr;
    // Comes before the folder check, so empty output succeeds even with a null base folder.
    if (output.empty())
        return noErr;
    if (!baseFolder)
        return paramErr;
    CFStringRef pattern = checker && CFStringGetLength(checker) > 0 ? CheckerPattern(checker) : nullptr;
    if (!pattern)
        pattern = checker && CFStringGetLength(checker) > 0 ? checker : CheckerPattern(CFSTR("default"));
    RECntx compiled;
    if (OSStatus status = GrepPatternCompile(false, false, Characters(pattern), &compiled))
        return static_cast<OSErr>(status);
    // Looked up once for all matches. A negative number means the pattern has no such group, and
    // the group lambda below turns it into null.
    const int fileGroup = GrepPatternGetNamedSubpatternNumber(&compiled, u"file");
    const int lineGroup = GrepPatternGetNamedSubpatternNumber(&compiled, u"line");
    const int columnGroup = GrepPatternGetNamedSubpatternNumber(&compiled, u"col");
    const int typeGroup = GrepPatternGetNamedSubpatternNumber(&compiled, u"type");
    const int messageGroup = GrepPatternGetNamedSubpatternNumber(&compiled, u"msg");
    const std::u16string text = DecodeLossily(output);
    const long length = static_cast<long>(text.size());
    std::u16string unmatched;
    // position is where the next search begins, lastEnd where the matched text stops; they part
    // after an empty match, when position goes one further.
    long position = 0, lastEnd = 0;
    OSErr err = noErr;
    while (position < length) {
        long start = 0, end = 0;
        const OSStatus status = GrepPatternMatch(&compiled, false, false, text.data(), position, length, &start, &end,
                                                 nullptr, kCheckerMatchTimeLimitMs);
        if (status != noErr) {
            // No match is the normal end. Another status also stops the walk but is returned;
            // entries found so far stay in the list and the remainder is still set.
            if (status != kGrepNoMatchErr)
                err = static_cast<OSErr>(status);
            break;
        }
        if (start > lastEnd) {
            unmatched.append(text, size_t(lastEnd), size_t(start - lastEnd));
            // Keeps pieces from different places on lines of their own. back() is valid because
            // start > lastEnd means at least one unit was appended.
            if (unmatched.back() != u'\n')
                unmatched.push_back(u'\n');
        }
        lastEnd = end;
        const UniChar* at = text.data() + start;
        // The group texts are autoreleased.
        auto group = [&](int index) -> CFStringRef {
            return index >= 0 ? GrepPatternCopySubpatternString(&compiled, at, index) : nullptr;
        };
        CFStringRef file = group(fileGroup);
        // A match without a file adds no entry, yet its text still counts as covered and stays out
        // of the remainder.
        if (file && CFStringGetLength(file) > 0) {
            if (auto location = Adopt(CopyFileURL(file, baseFolder)))
                list.AddEntry(KindOf(group(typeGroup), options), IntegerValue(group(lineGroup)),
                              IntegerValue(group(columnGroup)), -1, -1, group(messageGroup), 0, nullptr, location);
        }
        // An empty match can end where the search began, and without the extra step the loop would
        // find it forever: at position 7, an end of 7 gives 8.
        position = end > position ? end : end + 1;
    }
    *remainder = CopyTrimmed(unmatched);
    return err;
}

OSErr ShowResultsFromCheckerOutput(CFDataRef output, CFURLRef baseFolder, CFStringRef checker,
                                   CFStringRef noResultsMessage, unsigned options, CFStringRef* remainder) {
    *remainder = nullptr;
    std::string bytes;
    if (output)
        bytes.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(output)), size_t(CFDataGetLength(output)));
    XTResultsList list;
    // On failure no window opens, even if some entries were found. The remainder may be set by
    // then and is still the caller's to release.
    if (OSErr err = ParseCheckerOutput(bytes, baseFolder, checker, options, list, remainder))
        return err;
    if (list.Entries().empty()) {
        if (noResultsMessage && CFStringGetLength(noResultsMessage) > 0)
            ShowResultsNote(noResultsMessage);
        return noErr;
    }
    ObjectRef<CFStringRef> title(CFSTR("Results")), identifier;
    if (CFURLRef common = list.GetCommonLocation()) {
        // The text below belongs to the URL it came from, so absolute has to live until the text
        // has been copied out.
        auto absolute = Adopt(CFURLCopyAbsoluteURL(common));
        CFStringRef text = CFURLGetString(absolute ? absolute.Get() : common);
        // The whole text, however long: a cut one would give far-apart places one window.
        std::string utf8(size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8)) + 1,
                         '\0');
        CFStringGetCString(text, utf8.data(), CFIndex(utf8.size()), kCFStringEncodingUTF8);
        // The buffer is sized for the worst case; without this cut its zero padding would enter
        // the digest.
        utf8.resize(strlen(utf8.c_str()));
        // A SHA-1 in hex is 40 characters, which fits here with its terminator.
        char digest[48] = {};
        CopySHA1HexString(utf8.data(), CC_LONG(utf8.size()), digest, sizeof digest);
        identifier = Adopt(CFStringCreateWithCString(nullptr, digest, kCFStringEncodingUTF8));
        auto leaf = Adopt(CFURLCopyLastPathComponent(common));
        title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Results for %@"), leaf.Get()));
    }
    return list.ShowResultsWindow(0, title, identifier);
}
