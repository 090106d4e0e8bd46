/*
 * Holds the non-template half of the collection support: the CF-type callbacks, the two ways of
 * reporting misuse, and the building of descriptions. Descriptions grow by appending to one UTF-16
 * string passed down by reference. _CFAppendDescription picks the form for each element and hands
 * nested collections to their own appendDescription, with the indent passed along.
 */
#include "CoreFoundation/CFCollectionSupport.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFSet.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/NSException.h"

#include <cstdio>
#include <cstdlib>

const void* _CFTypeRetainCallBack(CFAllocatorRef, const void* value) { return CFRetain(value); }

void _CFTypeReleaseCallBack(CFAllocatorRef, const void* value) { CFRelease(value); }

// The copy may be a different object from `value`, so a collection must store the returned
// pointer, not the one it passed in. Null is stopped first because copy() is called through the
// pointer.
const void* _CFTypeCopyCallBack(CFAllocatorRef, const void* value) {
    if (!value)
        _CFCollectionHalt("_CFTypeCopyCallBack", "null value");
    return _CFObject(value)->copy();
}

// Looks only at the description callback, by function address. Callbacks with a custom retain
// still count as CF types if they use CFCopyDescription, while a wrapper around it does not.
bool _CFElementCallBacks::describesCFTypes() const { return copyDescription == CFCopyDescription; }

void _CFCollectionHalt(const char* function, const char* message) {
    std::fprintf(stderr, "*** %s: %s\n", function, message);
    // Flushes explicitly because abort need not flush open streams.
    std::fflush(stderr);
    std::abort();
}

void _NSRaiseRangeError(const char* method, NSUInteger index, NSUInteger count) {
    // An empty collection has its own message because count - 1 is unsigned and would wrap to a
    // huge number. With index 5 and count 3, the other message reads "index 5 beyond bounds [0 ..
    // 2]".
    if (count == 0)
        NSException::raise(NSRangeException, NSSTR("*** %s: index %lu beyond bounds for empty array"), method, index);
    NSException::raise(NSRangeException, NSSTR("*** %s: index %lu beyond bounds [0 .. %lu]"), method, index, count - 1);
}

void _NSRaiseInvalidArgument(const char* method, const char* message) {
    NSException::raise(NSInvalidArgumentException, NSSTR("*** %s: %s"), method, message);
}

// Four spaces a level, so indent 2 gives eight. A negative indent would become a huge size_t.
void _CFAppendIndent(std::u16string& out, int indent) { out.append(static_cast<size_t>(indent) * 4, u' '); }

void _CFAppendASCII(std::u16string& out, std::string_view text) {
    // Going through unsigned char stops sign extension: where char is signed, byte 0xE9 would
    // otherwise become 0xFFE9.
    for (char c : text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

CFStringRef _CFCreateStringFromU16(std::u16string text) { return new NSString(std::move(text)); }

namespace {

bool IsBareWordCharacter(char16_t c) {
    // Every unit from 0x80 up counts as a word character, surrogates included, so accented or CJK
    // text stays unquoted.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$' || c == u'.' || c == u'/' || c == u':' || c == u'-' || c >= 0x80;
}

// A string inside a collection: bare when it is one word, else quoted with escapes.
void AppendQuotedString(std::u16string& out, std::u16string_view text) {
    // Empty text is not bare, so it shows as "" instead of vanishing.
    bool bare = !text.empty();
    for (char16_t c : text)
        bare = bare && IsBareWordCharacter(c);
    if (bare) {
        out += text;
        return;
    }
    out += u'"';
    for (char16_t c : text) {
        switch (c) {
        case u'"':
            out += u"\\\"";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\t':
            out += u"\\t";
            break;
        case u'\r':
            out += u"\\r";
            break;
        default:
            out += c;
        }
    }
    out += u'"';
}

// Takes over the caller's reference and releases it only after the append, since the view reads
// the string's own storage. Null adds nothing.
void AppendCopiedDescription(std::u16string& out, CFStringRef description) {
    if (description) {
        out += description->view();
        CFRelease(description);
    }
}

}  // namespace

void _CFAppendDescription(std::u16string& out, const void* value, const _CFElementCallBacks& callBacks, int indent) {
    // The casts below need `value` to be a real object, which only the CF-type callbacks promise;
    // other values are never cast.
    if (callBacks.describesCFTypes()) {
        if (!value) {
            out += u"(null)";
        } else if (auto* array = dynamic_cast<const NSArray*>(_CFObject(value))) {
            array->appendDescription(out, indent);
        } else if (auto* dictionary = dynamic_cast<const NSDictionary*>(_CFObject(value))) {
            dictionary->appendDescription(out, indent);
        } else if (auto* set = dynamic_cast<const NSSet*>(_CFObject(value))) {
            set->appendDescription(out, indent);
        } else if (auto* string = dynamic_cast<const NSString*>(_CFObject(value))) {
            AppendQuotedString(out, string->view());
        } else {
            AppendCopiedDescription(out, CFCopyDescription(value));
        }
        return;
    }
    // A custom callback receives null values too, and its text goes in without quotes or escapes.
    if (callBacks.copyDescription) {
        AppendCopiedDescription(out, callBacks.copyDescription(value));
        return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "<%p>", value);
    _CFAppendASCII(out, buffer);
}
