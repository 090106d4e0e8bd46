/*
 * Rewrites line breaks in UTF-16 text, strings and 8-bit data, and searches text backward. Two
 * converters do the work for UTF-16: one writes a single style for the whole text, the other looks
 * up a form for each break. The data, CFString and NSString functions check their arguments and
 * wrap the single-style converter. Conversion from the internal form looks for LF alone, so other
 * breaks must have been turned into LF before.
 */
#include "documents/LineBreakUtilities.h"

#include "foundation/ObjectRef.h"

#include <new>

namespace {

constexpr UniChar kLineSeparator = 0x2028;
constexpr UniChar kParagraphSeparator = 0x2029;

// The range test relies on the styles being consecutive numbers from CR to Unicode.
bool IsKnownStyle(int style) { return style >= kLineBreakStyleCR && style <= kLineBreakStyleUnicode; }

// The style of the first break in 8-bit data; LF when there is none.
int StyleOfFirstBreak(const UInt8* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] == '\n')
            return kLineBreakStyleLF;
        // A CR as the very last byte has no partner to look at and counts as a plain CR.
        if (bytes[i] == '\r')
            return (i + 1 < length && bytes[i + 1] == '\n') ? kLineBreakStyleCRLF : kLineBreakStyleCR;
    }
    return kLineBreakStyleLF;
}

std::string BytesWithLineBreakStyle(const UInt8* bytes, size_t length, int style) {
    std::string out;
    out.reserve(length + length / 16);
    for (size_t i = 0; i < length; ++i) {
        UInt8 c = bytes[i];
        if (c != '\r' && c != '\n') {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Skipping the LF makes the pair one break; otherwise CRLF would come out as two.
        if (c == '\r' && i + 1 < length && bytes[i + 1] == '\n')
            ++i;
        // CRLF passes both tests, so the CR is written first and the LF after it.
        if (style == kLineBreakStyleCR || style == kLineBreakStyleCRLF)
            out.push_back('\r');
        if (style == kLineBreakStyleLF || style == kLineBreakStyleCRLF)
            out.push_back('\n');
    }
    return out;
}

}  // namespace

std::u16string TextWithLineBreakStyle(std::u16string_view text, int style) {
    // An unknown style gives an unchanged copy, not an error. Callers that must report it check
    // the style first.
    if (style == kLineBreakStyleLF || !IsKnownStyle(style))
        return std::u16string(text);
    std::u16string out;
    // Only CRLF makes the text longer. The extra sixteenth is a guess that spares most
    // reallocations, not a limit.
    out.reserve(text.size() + (style == kLineBreakStyleCRLF ? text.size() / 16 : 0));
    for (UniChar c : text) {
        if (c != '\n') {
            out.push_back(c);
            continue;
        }
        switch (style) {
        case kLineBreakStyleCR:
            out.push_back('\r');
            break;
        case kLineBreakStyleCRLF:
            out.push_back('\r');
            out.push_back('\n');
            break;
        // Only the Unicode style can get here, because LF and unknown styles returned above.
        default:
            out.push_back(kLineSeparator);
            break;
        }
    }
    return out;
}

size_t LineBreakFormAt(std::u16string_view units, LineBreakForm* form) {
    if (units.empty())
        return 0;
    switch (units[0]) {
    case '\r':
        // The pair is tested before the lone CR, so "\r\n" is reported as one break of 2 units.
        if (units.size() > 1 && units[1] == '\n') {
            *form = LineBreakForm::crlf;
            return 2;
        }
        *form = LineBreakForm::cr;
        return 1;
    case '\n':
        *form = LineBreakForm::lf;
        return 1;
    case kLineSeparator:
        *form = LineBreakForm::lineSeparator;
        return 1;
    case kParagraphSeparator:
        *form = LineBreakForm::paragraphSeparator;
        return 1;
    default:
        // *form is left untouched when no break starts here, so the caller must look at the count
        // first.
        return 0;
    }
}

std::u16string TextWithLineBreakForms(std::u16string_view text, const std::vector<LineBreakForm>& forms, int style,
                                      size_t firstForm) {
    // The table is indexed by the style number, so its order must follow that of the style
    // constants.
    const LineBreakForm styleForms[] = {LineBreakForm::cr, LineBreakForm::lf, LineBreakForm::crlf,
                                        LineBreakForm::lineSeparator};
    const LineBreakForm ofStyle = IsKnownStyle(style) ? styleForms[style] : LineBreakForm::lf;
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    // Counting starts at firstForm so that a text converted in parts can go on in the list where
    // the part before it stopped.
    size_t index = firstForm;
    for (UniChar c : text) {
        if (c != '\n') {
            out.push_back(c);
            continue;
        }
        // With forms {crlf, ofStyle} and the CR style, "a\nb\nc\nd" becomes "a\r\nb\rc\rd": the
        // first break has its own form, the second defers to the style and the third is past the
        // end of the list.
        LineBreakForm form = index < forms.size() ? forms[index] : ofStyle;
        ++index;
        switch (form == LineBreakForm::ofStyle ? ofStyle : form) {
        case LineBreakForm::cr:
            out.push_back('\r');
            break;
        case LineBreakForm::crlf:
            out.append(u"\r\n");
            break;
        case LineBreakForm::lineSeparator:
            out.push_back(kLineSeparator);
            break;
        case LineBreakForm::paragraphSeparator:
            out.push_back(kParagraphSeparator);
            break;
        default:
            out.push_back('\n');
            break;
        }
    }
    return out;
}

CFDataRef ConvertLineBreaksToData(const UniChar* text, UInt32 length, int style, UInt32* outLength, OSStatus* err) {
    // Pointing err at a local lets the rest of the function write the status without testing for
    // null each time.
    OSStatus ignored = noErr;
    if (!err)
        err = &ignored;
    *err = noErr;
    if (outLength)
        *outLength = 0;
    // A null text is accepted with a length of 0 and gives empty data.
    if ((!text && length) || !IsKnownStyle(style)) {
        *err = paramErr;
        return nullptr;
    }
    try {
        std::u16string converted = TextWithLineBreakStyle(std::u16string_view(text, length), style);
        // The data is sized in bytes and *outLength in units: "a\nb" in CRLF is 4 units and 8
        // bytes.
        CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(converted.data()),
                                      static_cast<CFIndex>(converted.size() * sizeof(UniChar)));
        if (!data) {
            *err = memFullErr;
            return nullptr;
        }
        if (outLength)
            *outLength = static_cast<UInt32>(converted.size());
        return data;
    } catch (const std::bad_alloc&) {
        *err = memFullErr;
        return nullptr;
    }
}

CFDataRef EncodeTextWithLineBreaks(const UniChar* text, UInt32 length, int style, UInt32* outLength, OSStatus* err) {
    return ConvertLineBreaksToData(text, length, style, outLength, err);
}

OSStatus CFStringConvertLineBreaksFromInternalForm(CFMutableStringRef text, int style) {
    if (!text || !IsKnownStyle(style))
        return paramErr;
    if (style == kLineBreakStyleLF)
        return noErr;
    std::u16string& units = text->storage();
    // A string without LF is left alone, which also spares the change notice below.
    if (units.find(u'\n') == std::u16string::npos)
        return noErr;
    units = TextWithLineBreakStyle(units, style);
    // The units were replaced directly in the string's storage, so the string has to be told
    // afterwards.
    text->storageChanged();
    return noErr;
}

namespace NSStringLineBreaks {

NSString* stringByConvertingLineBreaksToInternalForm(NSString* self) {
    if (!self)
        return nullptr;
    // The conversion works in place, so it is given a copy and the original string keeps its text.
    std::u16string units(self->units(), static_cast<size_t>(self->length()));
    UInt32 count = ConvertLineBreaksToInternalForm(units.data(), static_cast<UInt32>(units.size()), false, nullptr,
                                                   nullptr);
    // Only the first count units are valid; the buffer may be longer, since a CRLF shrinks to one
    // unit.
    return NSString::stringWithCharacters(units.data(), count);
}

NSString* stringByConvertingInternalFormToLineBreaks(NSString* self, int style) {
    if (!self)
        return nullptr;
    std::u16string converted =
        TextWithLineBreakStyle(std::u16string_view(self->units(), static_cast<size_t>(self->length())), style);
    return NSString::stringWithCharacters(converted.data(), converted.size());
}

}  // namespace NSStringLineBreaks

CFDataRef CreateDataWithLineBreakStyle(CFDataRef data, int style, OSErr* err) {
    OSErr ignored = noErr;
    if (!err)
        err = &ignored;
    *err = noErr;
    // The Unicode style is refused because its separator does not fit in one byte.
    if (!data || style < kLineBreakStyleCR || style > kLineBreakStyleCRLF) {
        *err = paramErr;
        return nullptr;
    }
    const UInt8* bytes = CFDataGetBytePtr(data);
    size_t length = static_cast<size_t>(CFDataGetLength(data));
    // Only the first break decides. "a\nb\r\nc" asked for in LF comes back as it is, with its
    // CRLF. The retain gives the caller a reference to release, just as the converted copy does.
    if (StyleOfFirstBreak(bytes, length) == style)
        return static_cast<CFDataRef>(CFRetain(data));
    try {
        std::string converted = BytesWithLineBreakStyle(bytes, length, style);
        CFDataRef made = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(converted.data()),
                                      static_cast<CFIndex>(converted.size()));
        if (!made)
            *err = memFullErr;
        return made;
    } catch (const std::bad_alloc&) {
        *err = memFullErr;
        return nullptr;
    }
}

long SearchTextBackwardForUniChars(const UniChar* text, long endIndex, const UniChar* pattern, long patternLength,
                                   bool caseSensitive) {
    // A pattern longer than the searched range cannot match, and this test also keeps a negative
    // endIndex from becoming a huge size below.
    if (!text || !pattern || patternLength <= 0 || endIndex < patternLength)
        return -1;
    if (caseSensitive) {
        // The view stops at endIndex, so a match cannot reach past it: "ab" in "abab" with
        // endIndex 3 is found at 0, not at 2.
        std::u16string_view haystack(text, static_cast<size_t>(endIndex));
        size_t found = haystack.rfind(std::u16string_view(pattern, static_cast<size_t>(patternLength)));
        return found == std::u16string_view::npos ? -1 : static_cast<long>(found);
    }
    // These strings borrow the caller's buffers, and the null allocator keeps them from freeing
    // memory they do not own.
    auto haystack = Adopt(CFStringCreateWithCharactersNoCopy(nullptr, text, endIndex, kCFAllocatorNull));
    auto needle = Adopt(CFStringCreateWithCharactersNoCopy(nullptr, pattern, patternLength, kCFAllocatorNull));
    CFRange found;
    bool matched = CFStringFindWithOptions(haystack, needle, CFRangeMake(0, endIndex),
                                           kCFCompareCaseInsensitive | kCFCompareBackwards, &found);
    return matched ? found.location : -1;
}

SInt32 SearchTextBackwardForCFString(const UniChar* text, SInt32 from, CFStringRef pattern, CFOptionFlags flags) {
    if (!pattern)
        return -1;
    // The flag asks to ignore case while the parameter asks to respect it, hence the inversion.
    // Other flags have no effect.
    return static_cast<SInt32>(SearchTextBackwardForUniChars(text, from, pattern->units(), pattern->length(),
                                                             (flags & kCFCompareCaseInsensitive) == 0));
}
