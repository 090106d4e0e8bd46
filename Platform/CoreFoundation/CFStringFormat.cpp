// printf-style formats for strings: the C conversions (through snprintf, so
// flags, width and precision behave as in C) plus %@, %C and %S.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFStringEncodingConverter.h"
#include "CoreFoundation/CFStringInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns a UTF-16 printf-style format and a va_list into UTF-16 text appended to a caller's string.
// Parse splits the format into Specs and records the type of each argument by index, ReadArguments
// then pulls the arguments in index order, and Render writes one conversion at a time. Reading has
// to wait for the whole parse, because va_arg can neither skip nor go back while a format such as
// "%2$@ %1$d" names its second argument first. Numbers are rendered by snprintf from a rebuilt C
// format; text is padded here, counted in UTF-16 units. The public functions wrap AppendFormat and
// differ in whether they create a string or extend one.
enum class ArgKind { None, Int, Long, LongLong, SizeT, PtrDiff, IntMax, Double, LongDouble, Pointer, WInt };

// L is the lower-case l modifier and BigL the capital one.
enum class Length { None, HH, H, L, LL, BigL, Z, T, J };

// One conversion together with the literal text before it. Offsets are half-open ranges into the
// format, so a Spec is of use only while that format text is at hand.
struct Spec {
    size_t literalStart = 0;  // literal text before the conversion
    size_t literalEnd = 0;
    size_t specStart = 0;  // the conversion's own text (for unknown ones)
    size_t specEnd = 0;
    char conversion = 0;  // 0: none (end of format)
    // Each flag is kept once, in the order first seen.
    std::string flags;
    // For width and precision -1 means not given, or given by `*`, in which case the matching
    // argument index is 0 or more.
    int width = -1;
    int precision = -1;
    int widthArg = -1;  // argument index of a `*` width
    int precisionArg = -1;
    // Stays -1 for conversions that take no argument, such as %%.
    int valueArg = -1;
    Length length = Length::None;
};

// The argument's ArgKind decides which member is filled, and Render picks the member to read from
// the conversion, so KindFor and Render must agree on every conversion.
union ArgValue {
    long long integer;
    double real;
    long double longReal;
    const void* pointer;
};

bool IsDigit(UniChar c) { return c >= '0' && c <= '9'; }

// Reads a decimal number at i (advancing i); -1 when there is none.
int ReadNumber(std::u16string_view format, size_t& i) {
    // Answering -1 without moving i lets callers tell a missing number from an explicit 0.
    if (i >= format.size() || !IsDigit(format[i]))
        return -1;
    long value = 0;
    while (i < format.size() && IsDigit(format[i])) {
        value = value * 10 + (format[i] - '0');
        // The cap keeps the next step in range even for a 32-bit long: 0x7FFFFFF * 10 + 9 is
        // 1342177279. The remaining digits are still consumed, so they never turn into literal
        // text.
        if (value > 0x7FFFFFF)
            value = 0x7FFFFFF;
        ++i;
    }
    return static_cast<int>(value);
}

// Reads "n$" at i; answers n - 1 or -1 (and leaves i) when absent.
int ReadPosition(std::u16string_view format, size_t& i) {
    // Works on a copy of the index, because digits without a `$` are a width or the 0 flag and
    // have to be read again: "2$d" answers 1 and moves past the `$`, while "5d" answers -1 and
    // leaves i on the 5.
    size_t j = i;
    int n = ReadNumber(format, j);
    if (n > 0 && j < format.size() && format[j] == '$') {
        i = j + 1;
        return n - 1;
    }
    return -1;
}

// Gives the type the argument has after C's default promotions. A char or short is passed as int,
// so hh and h fall into the default.
ArgKind KindForInteger(Length length) {
    switch (length) {
    case Length::L:
        return ArgKind::Long;
    case Length::LL:
        return ArgKind::LongLong;
    case Length::Z:
        return ArgKind::SizeT;
    case Length::T:
        return ArgKind::PtrDiff;
    case Length::J:
        return ArgKind::IntMax;
    default:
        return ArgKind::Int;
    }
}

// Decides how ReadArguments fetches the value, so a wrong kind here would also shift the arguments
// after it.
ArgKind KindFor(const Spec& spec) {
    switch (spec.conversion) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        return KindForInteger(spec.length);
    // The capital forms are long whatever modifier was written; FormatInteger makes the same
    // choice.
    case 'D':
    case 'O':
    case 'U':
        return ArgKind::Long;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return spec.length == Length::BigL ? ArgKind::LongDouble : ArgKind::Double;
    case 'c':
        return spec.length == Length::L ? ArgKind::WInt : ArgKind::Int;
    // A UniChar passed through `...` is promoted to int.
    case 'C':
        return ArgKind::Int;
    case 's':
    case 'S':
    case 'p':
    case '@':
    case 'n':
        return ArgKind::Pointer;
    default:
        return ArgKind::None;
    }
}

bool IsConversion(UniChar c) {
    // The range test has to come before the narrowing cast: U+0164 cut to eight bits is 0x64,
    // which would pass for 'd'.
    return c < 0x80 && std::strchr("diouxXDOUeEfFgGaAcCsSp@n%", static_cast<char>(c)) != nullptr;
}

// A width or precision at i: a number (-1 when there is none), or `*` with an
// optional position, which names the argument holding it in argument.
int ReadCountOrArgument(std::u16string_view format, size_t& i, int& argument, int& nextArg) {
    if (i < format.size() && format[i] == '*') {
        ++i;
        int at = ReadPosition(format, i);
        // An explicit position leaves nextArg alone. Without one the count takes the next
        // argument, ahead of the value itself: in "%*d" the width is argument 0 and the number
        // argument 1.
        argument = at >= 0 ? at : nextArg++;
        return -1;
    }
    return ReadNumber(format, i);
}

// The length modifiers, longest first where one begins another; the first
// of a length is the one a conversion is written back with.
struct LengthModifier {
    const char* text;
    Length length;
};
constexpr LengthModifier kLengthModifiers[] = {
    {"hh", Length::HH}, {"ll", Length::LL}, {"h", Length::H}, {"l", Length::L}, {"q", Length::LL},
    {"L", Length::BigL}, {"z", Length::Z}, {"t", Length::T}, {"j", Length::J},
};

bool HasTextAt(std::u16string_view format, size_t i, std::string_view text) {
    // The min keeps the unsigned subtraction from wrapping when i lies beyond the end.
    if (format.size() - std::min(i, format.size()) < text.size())
        return false;
    for (size_t k = 0; k < text.size(); ++k) {
        if (format[i + k] != static_cast<char16_t>(text[k]))
            return false;
    }
    return true;
}

// The length modifier at i (the longest that is there), moving i past it.
Length ReadLengthModifier(std::u16string_view format, size_t& i) {
    for (const LengthModifier& modifier : kLengthModifiers) {
        std::string_view text = modifier.text;
        if (HasTextAt(format, i, text)) {
            i += text.size();
            return modifier.length;
        }
    }
    return Length::None;
}

// Splits the format into Specs, the last being a tail without a conversion. "a%db" gives the
// literal "a" with 'd', then a tail holding "b". The type of each argument met is stored in kinds
// at its index.
std::vector<Spec> Parse(std::u16string_view format, std::vector<ArgKind>& kinds) {
    std::vector<Spec> specs;
    int nextArg = 0;
    // Records an argument's kind, growing the list as needed. Indexes passed over stay None, and
    // the first kind noted for an index stands when the argument is used again.
    auto note = [&](int index, ArgKind kind) {
        if (index < 0 || kind == ArgKind::None)
            return;
        if (static_cast<size_t>(index) >= kinds.size())
            kinds.resize(static_cast<size_t>(index) + 1, ArgKind::None);
        if (kinds[static_cast<size_t>(index)] == ArgKind::None)
            kinds[static_cast<size_t>(index)] = kind;
    };
    size_t literalStart = 0;
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            ++i;
            continue;
        }
        Spec spec;
        spec.literalStart = literalStart;
        spec.literalEnd = i;
        spec.specStart = i;
        size_t j = i + 1;
        // Has to come before the flags, since the position is written right after the `%`.
        int position = ReadPosition(format, j);
        // strchr also finds the terminating zero of its list, hence the separate test that the
        // unit is not 0.
        while (j < format.size() && format[j] < 0x80 && std::strchr("-+ #0'", static_cast<char>(format[j])) &&
               format[j] != 0) {
            if (spec.flags.find(static_cast<char>(format[j])) == std::string::npos)
                spec.flags.push_back(static_cast<char>(format[j]));
            ++j;
        }
        spec.width = ReadCountOrArgument(format, j, spec.widthArg, nextArg);
        note(spec.widthArg, ArgKind::Int);
        if (j < format.size() && format[j] == '.') {
            ++j;
            int precision = ReadCountOrArgument(format, j, spec.precisionArg, nextArg);
            note(spec.precisionArg, ArgKind::Int);
            // A lone dot means precision 0, as in C, so "%.f" prints no decimals. With `*` the -1
            // stays until Render reads the argument.
            spec.precision = spec.precisionArg < 0 && precision < 0 ? 0 : precision;
        }
        spec.length = ReadLengthModifier(format, j);
        if (j < format.size() && IsConversion(format[j])) {
            spec.conversion = static_cast<char>(format[j]);
            ++j;
            if (spec.conversion != '%') {
                spec.valueArg = position >= 0 ? position : nextArg++;
                note(spec.valueArg, KindFor(spec));
            }
        } else {
            spec.conversion = '?';  // not a conversion: copied as it stands
        }
        // For an unknown conversion j still stands on the offending character, so "%5y" keeps "%5"
        // as its own text and the 'y' starts the next literal. Together they come out as written.
        spec.specEnd = j;
        specs.push_back(std::move(spec));
        i = j;
        literalStart = j;
    }
    // The tail carries the text after the last conversion; its conversion of 0 tells AppendFormat
    // to render nothing.
    Spec tail;
    tail.literalStart = literalStart;
    tail.literalEnd = format.size();
    specs.push_back(tail);
    return specs;
}

// Fetches the arguments strictly from index 0 upwards, each with its noted type, as va_arg
// requires. It advances the list it is given.
std::vector<ArgValue> ReadArguments(const std::vector<ArgKind>& kinds, va_list arguments) {
    std::vector<ArgValue> values(kinds.size());
    for (size_t k = 0; k < kinds.size(); ++k) {
        ArgValue& v = values[k];
        switch (kinds[k]) {
        case ArgKind::Int:
            v.integer = va_arg(arguments, int);
            break;
        case ArgKind::WInt:
            v.integer = static_cast<long long>(va_arg(arguments, wint_t));
            break;
        case ArgKind::Long:
            v.integer = va_arg(arguments, long);
            break;
        case ArgKind::LongLong:
            v.integer = va_arg(arguments, long long);
            break;
        case ArgKind::SizeT:
            v.integer = static_cast<long long>(va_arg(arguments, size_t));
            break;
        case ArgKind::PtrDiff:
            v.integer = va_arg(arguments, ptrdiff_t);
            break;
        case ArgKind::IntMax:
            v.integer = va_arg(arguments, intmax_t);
            break;
        case ArgKind::Double:
            v.real = va_arg(arguments, double);
            break;
        case ArgKind::LongDouble:
            v.longReal = va_arg(arguments, long double);
            break;
        case ArgKind::Pointer:
        case ArgKind::None:  // a gap in positional arguments: one word
            v.pointer = va_arg(arguments, const void*);
            break;
        }
    }
    return values;
}

// Widens byte by byte. The cast to unsigned char keeps a byte of 0x80 or more from being
// sign-extended.
void AppendASCII(std::u16string& out, const std::string& text) {
    out.reserve(out.size() + text.size());
    for (char c : text)
        out.push_back(static_cast<unsigned char>(c));
}

// Runs snprintf for one value, whose type T must be what the length modifier and conversion in
// format call for. A failed conversion yields an empty string.
template <class T> std::string CFormat(const std::string& format, T value) {
    char small[128];
    int n = std::snprintf(small, sizeof small, format.c_str(), value);
    if (n < 0)
        return std::string();
    // snprintf answers the full length without the terminator: 127 characters still fit in small,
    // while 128 need a second run into a buffer of 129.
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format.c_str(), value);
    big.resize(static_cast<size_t>(n));
    return big;
}

const char* LengthText(Length length) {
    for (const LengthModifier& modifier : kLengthModifiers) {
        if (modifier.length == length)
            return modifier.text;
    }
    return "";
}

// Rebuilds the conversion in the order C demands. Flag "-", width 8, precision 3, length LL and
// 'd' give "%-8.3lld". A negative width or precision is left out, which is how resolved `*` values
// of "none" disappear.
std::string CSpec(const Spec& spec, int width, int precision, char conversion, Length length) {
    std::string format = "%" + spec.flags;
    if (width >= 0)
        format += std::to_string(width);
    if (precision >= 0)
        format += "." + std::to_string(precision);
    format += LengthText(length);
    format.push_back(conversion);
    return format;
}

// Narrows the stored long long back to the type named by the modifier, because snprintf reads its
// argument by that type.
std::string FormatInteger(const Spec& spec, int width, int precision, long long value) {
    char conversion = spec.conversion;
    Length length = spec.length;
    if (conversion == 'D' || conversion == 'O' || conversion == 'U') {
        // Rewrites %D, %O and %U as %ld, %lo and %lu.
        conversion = static_cast<char>(conversion - 'A' + 'a');
        length = Length::L;
    }
    std::string format = CSpec(spec, width, precision, conversion, length);
    switch (length) {
    case Length::L:
        return CFormat(format, static_cast<long>(value));
    case Length::LL:
        return CFormat(format, value);
    case Length::Z:
        return CFormat(format, static_cast<size_t>(value));
    case Length::T:
        return CFormat(format, static_cast<ptrdiff_t>(value));
    case Length::J:
        return CFormat(format, static_cast<intmax_t>(value));
    default:
        // With hh and h the modifier is still in the format, so snprintf does the final narrowing:
        // 300 under %hhd prints 44.
        return CFormat(format, static_cast<int>(value));
    }
}

// Pads (or, with a precision, first cuts) a text conversion to the width.
void AppendPadded(std::u16string& out, std::u16string_view text, const Spec& spec, int width, int precision) {
    if (precision >= 0 && static_cast<size_t>(precision) < text.size())
        text = text.substr(0, static_cast<size_t>(precision));
    // Counts UTF-16 units after the cut: width 8 with "(null)" adds two spaces. Callers that have
    // already applied the precision pass -1.
    size_t pad = width > 0 && static_cast<size_t>(width) > text.size() ? static_cast<size_t>(width) - text.size() : 0;
    bool left = spec.flags.find('-') != std::string::npos;
    if (!left)
        out.append(pad, u' ');
    out.append(text);
    if (left)
        out.append(pad, u' ');
}

// Writes supplementary characters as a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives
// 0xD83D and 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t c) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
        c -= 0x10000;
        out.push_back(static_cast<UniChar>(0xD800 + (c >> 10)));
        out.push_back(static_cast<UniChar>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<UniChar>(c));
    }
}

// Writes one conversion, first resolving `*` counts from the values already read.
void Render(std::u16string& out, const Spec& spec, const std::vector<ArgValue>& values) {
    auto value = [&](int index) -> const ArgValue& {
        // Stands in for an index outside the values, such as the -1 of %%, so that v can be bound
        // before the switch.
        static const ArgValue zero{};
        return index >= 0 && static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)] : zero;
    };
    int width = spec.width, precision = spec.precision;
    Spec adjusted = spec;
    if (spec.widthArg >= 0) {
        width = static_cast<int>(value(spec.widthArg).integer);
        // As in C, a negative `*` width means left alignment: -5 with the value 42 gives "42" and
        // three spaces. The flag goes into a copy because the Spec is const.
        if (width < 0) {
            width = -width;
            if (adjusted.flags.find('-') == std::string::npos)
                adjusted.flags.push_back('-');
        }
    }
    if (spec.precisionArg >= 0) {
        precision = static_cast<int>(value(spec.precisionArg).integer);
        // A negative `*` precision counts as not given.
        if (precision < 0)
            precision = -1;
    }
    const ArgValue& v = value(spec.valueArg);
    switch (spec.conversion) {
    case '%':
        out.push_back('%');
        return;
    case '?':
        return;  // handled by the caller
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
    case 'D':
    case 'O':
    case 'U':
        AppendASCII(out, FormatInteger(adjusted, width, precision, v.integer));
        return;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
        std::string format = CSpec(adjusted, width, precision, spec.conversion, spec.length == Length::BigL
                                                                                    ? Length::BigL
                                                                                    : Length::None);
        AppendASCII(out, spec.length == Length::BigL ? CFormat(format, v.longReal) : CFormat(format, v.real));
        return;
    }
    case 'c': {
        std::u16string text;
        if (spec.length == Length::L)
            AppendCodePoint(text, static_cast<char32_t>(v.integer));
        else
            text.push_back(static_cast<UniChar>(static_cast<unsigned char>(v.integer)));  // ISO Latin 1 byte
        AppendPadded(out, text, adjusted, width, -1);
        return;
    }
    case 'C': {
        UniChar c = static_cast<UniChar>(v.integer);
        AppendPadded(out, std::u16string_view(&c, 1), adjusted, width, -1);
        return;
    }
    case 's': {
        if (!v.pointer) {
            AppendPadded(out, u"(null)", adjusted, width, precision);
            return;
        }
        if (spec.length == Length::L) {
            std::u16string text;
            const auto* wide = static_cast<const wchar_t*>(v.pointer);
            for (size_t k = 0; wide[k] && (precision < 0 || text.size() < static_cast<size_t>(precision)); ++k)
                AppendCodePoint(text, static_cast<char32_t>(wide[k]));
            AppendPadded(out, text, adjusted, width, precision);
            return;
        }
        const auto* bytes = static_cast<const char*>(v.pointer);
        // The precision counts bytes here and also bounds the read, so with a precision the text
        // needs no terminator within that many bytes.
        size_t n = precision >= 0 ? strnlen(bytes, static_cast<size_t>(precision)) : std::strlen(bytes);
        AppendPadded(out, cfenc::DecodeUTF8Lossy(std::string_view(bytes, n)), adjusted, width, -1);
        return;
    }
    case 'S': {
        if (!v.pointer) {
            AppendPadded(out, u"(null)", adjusted, width, precision);
            return;
        }
        const auto* units = static_cast<const UniChar*>(v.pointer);
        size_t n = 0;
        while (units[n] && (precision < 0 || n < static_cast<size_t>(precision)))
            ++n;
        AppendPadded(out, std::u16string_view(units, n), adjusted, width, -1);
        return;
    }
    case '@': {
        if (!v.pointer) {
            AppendPadded(out, u"(null)", adjusted, width, precision);
            return;
        }
        CFStringRef description = CFCopyDescription(v.pointer);
        // The description is owned here, and the view points into it, so the units have to be
        // copied to out before the release.
        AppendPadded(out, cfstr::ViewOf(description), adjusted, width, precision);
        CFRelease(description);
        return;
    }
    case 'p': {
        char hex[32];
        // Builds the prefix itself, since the look of C's %p depends on the platform. A null
        // pointer prints as "0x0".
        std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(v.pointer)));
        std::u16string text;
        AppendASCII(text, hex);
        AppendPadded(out, text, adjusted, width, -1);
        return;
    }
    // Its pointer argument has still been read, which keeps the later arguments in step.
    case 'n':
        return;  // the count of written characters is never stored
    default:
        return;
    }
}

}  // namespace

// Appends to out and keeps what is already there. The format must not be a view into out, which
// may reallocate.
void cfstr::AppendFormat(std::u16string& out, std::u16string_view format, va_list arguments) {
    std::vector<ArgKind> kinds;
    std::vector<Spec> specs = Parse(format, kinds);
    va_list copy;
    // Reads from a copy, so the caller's list is not advanced.
    va_copy(copy, arguments);
    std::vector<ArgValue> values = ReadArguments(kinds, copy);
    va_end(copy);
    // A rough guess of 16 units per conversion; longer results simply grow the string.
    out.reserve(out.size() + format.size() + 16 * specs.size());
    for (const Spec& spec : specs) {
        out.append(format.substr(spec.literalStart, spec.literalEnd - spec.literalStart));
        if (spec.conversion == '?')
            out.append(format.substr(spec.specStart, spec.specEnd - spec.specStart));
        else if (spec.conversion)
            Render(out, spec, values);
    }
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CFStringRef string = CFStringCreateWithFormatAndArguments(alloc, formatOptions, format, arguments);
    va_end(arguments);
    return string;
}

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef, CFStringRef format,
                                                 va_list arguments) {
    // A null format gives a null string, not an empty one. Otherwise the caller owns the result.
    if (!format)
        return nullptr;
    std::u16string out;
    cfstr::AppendFormat(out, format->view(), arguments);
    return new NSString(std::move(out));
}

void CFStringAppendFormat(CFMutableStringRef string, CFDictionaryRef formatOptions, CFStringRef format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CFStringAppendFormatAndArguments(string, formatOptions, format, arguments);
    va_end(arguments);
}

void CFStringAppendFormatAndArguments(CFMutableStringRef string, CFDictionaryRef, CFStringRef format,
                                      va_list arguments) {
    if (!string || !format)
        return;
    // Builds the text apart from the target, since the format or a %@ argument may be the very
    // string being extended.
    std::u16string out;
    cfstr::AppendFormat(out, format->view(), arguments);
    string->appendUnits(out);
}
