#include "foundation/NSColor-XQTextForms.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/NSLog.h"

#include <array>
#include <cctype>
#include <string_view>
#include <vector>

namespace {

bool HasPrefixAndSuffix(const NSString* text, std::u16string_view prefix) {
    if (!text)
        return false;
    std::u16string_view units = text->view();
    return units.size() >= prefix.size() + 1 && units.substr(0, prefix.size()) == prefix && units.back() == u')';
}

// The pieces of the text from `start` to its end, split at every ",".
std::vector<std::u16string_view> PiecesFrom(const NSString* text, size_t start) {
    std::vector<std::u16string_view> pieces;
    std::u16string_view rest = text->view().substr(start);
    for (;;) {
        size_t comma = rest.find(u',');
        pieces.push_back(rest.substr(0, comma));
        if (comma == std::u16string_view::npos)
            return pieces;
        rest.remove_prefix(comma + 1);
    }
}

bool IsHexDigit(UniChar c) { return c < 0x80 && std::isxdigit(static_cast<int>(c)); }

bool IsHexDigits(std::u16string_view digits) {
    if (digits.size() != 3 && digits.size() != 6)
        return false;
    for (UniChar c : digits)
        if (!IsHexDigit(c))
            return false;
    return true;
}

// Reads the piece as the platform's string-to-float conversion does.
float NumberOf(std::u16string_view piece) {
    NSString* text = NSString::stringWithCharacters(piece.data(), piece.size());
    return text->floatValue();
}

std::vector<float> NumbersFrom(const NSString* text, size_t start) {
    std::vector<float> numbers;
    for (std::u16string_view piece : PiecesFrom(text, start))
        numbers.push_back(NumberOf(piece));
    return numbers;
}

int HexValue(UniChar c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c < 256 && std::isxdigit(static_cast<int>(c)))
        return std::toupper(static_cast<int>(c)) - 'A' + 10;
    return 0;
}

NSColor* ColorFromHexDigits(std::u16string_view digits) {
    std::array<int, 6> value{};
    size_t count = std::min<size_t>(digits.size(), 6);
    for (size_t i = 0; i < count; ++i)
        value[i] = HexValue(digits[i]);
    int red, green, blue;
    if (digits.size() == 3) {
        red = value[0] * 17;
        green = value[1] * 17;
        blue = value[2] * 17;
    } else {
        red = value[0] * 16 + value[1];
        green = value[2] * 16 + value[3];
        blue = value[4] * 16 + value[5];
    }
    return NSColor::colorWithCalibratedRed(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
}

NSColor* BlackWithLog(NSString* format, NSString* text) {
    NSLog(format, text);
    return NSColorXQExtensions::RGBBlackColor();
}

}  // namespace

// ---------------------------------------------------------------------------
// NSString (ZendrelColorStringChecking)

namespace NSStringZendrelColorStringChecking {

bool hasRGBStringPrefixAndSuffix(const NSString* self) { return HasPrefixAndSuffix(self, u"rgb("); }
bool hasRGBAStringPrefixAndSuffix(const NSString* self) { return HasPrefixAndSuffix(self, u"rgba("); }
bool hasHSLStringPrefixAndSuffix(const NSString* self) { return HasPrefixAndSuffix(self, u"hsl("); }
bool hasHSLAStringPrefixAndSuffix(const NSString* self) { return HasPrefixAndSuffix(self, u"hsla("); }
bool hasExternalizedHexStringPrefixAndSuffix(const NSString* self) { return HasPrefixAndSuffix(self, u"hex("); }

bool looksLikeValidRGBString(const NSString* self) {
    return hasRGBStringPrefixAndSuffix(self) && PiecesFrom(self, 4).size() == 3;
}

bool looksLikeValidRGBAString(const NSString* self) {
    return hasRGBAStringPrefixAndSuffix(self) && PiecesFrom(self, 5).size() == 4;
}

bool looksLikeValidHSLString(const NSString* self) {
    return hasHSLStringPrefixAndSuffix(self) && PiecesFrom(self, 4).size() == 3;
}

bool looksLikeValidHSLAString(const NSString* self) {
    return hasHSLAStringPrefixAndSuffix(self) && PiecesFrom(self, 5).size() == 4;
}

bool looksLikeExternalizedHexString(const NSString* self) {
    return hasExternalizedHexStringPrefixAndSuffix(self) && IsHexDigits(self->view().substr(4, self->length() - 5));
}

bool looksLikeCSSHexString(const NSString* self) {
    return self && self->length() > 0 && self->characterAtIndex(0) == u'#' && IsHexDigits(self->view().substr(1));
}

}  // namespace NSStringZendrelColorStringChecking

// ---------------------------------------------------------------------------
// NSColor (XQExtensionsPrivate)

namespace NSColorXQExtensionsPrivate {

using namespace NSStringZendrelColorStringChecking;

NSColor* colorWithRGBString(NSString* text, unsigned valueRange) {
    if (!looksLikeValidRGBString(text))
        return BlackWithLog(NSSTR("string doesn't appear to be an rgb format string, returning black: %@"), text);
    std::vector<float> numbers = NumbersFrom(text, 4);
    float scale = valueRange > 1 ? static_cast<float>(valueRange - 1) : 1.0f;
    return NSColor::colorWithCalibratedRed(numbers[0] / scale, numbers[1] / scale, numbers[2] / scale, 1.0f);
}

NSColor* colorWithRGBAString(NSString* text) {
    if (!looksLikeValidRGBAString(text))
        return BlackWithLog(NSSTR("string doesn't appear to be an rgba format string, returning black: %@"), text);
    std::vector<float> n = NumbersFrom(text, 5);
    return NSColor::colorWithCalibratedRed(n[0], n[1], n[2], n[3]);
}

NSColor* colorWithHSLString(NSString* text) {
    if (!looksLikeValidHSLString(text))
        return BlackWithLog(NSSTR("string doesn't appear to be an hsl format string, returning black: %@"), text);
    std::vector<float> n = NumbersFrom(text, 4);
    return NSColor::colorWithCalibratedHue(n[0], n[1], n[2], 1.0f);
}

NSColor* colorWithHSLAString(NSString* text) {
    if (!looksLikeValidHSLAString(text))
        return BlackWithLog(NSSTR("string doesn't appear to be an hsla format string, returning black: %@"), text);
    std::vector<float> n = NumbersFrom(text, 5);
    return NSColor::colorWithCalibratedHue(n[0], n[1], n[2], n[3]);
}

NSColor* colorWithExternalizedHexString(NSString* text) {
    if (!looksLikeExternalizedHexString(text))
        return BlackWithLog(NSSTR("string does not appear to be a valid hex color string, returning black: %@"), text);
    return ColorFromHexDigits(text->view().substr(4, text->length() - 5));
}

NSColor* colorWithCSSHexString(NSString* text) {
    if (!looksLikeCSSHexString(text))
        return BlackWithLog(NSSTR("string does not appear to be a valid CSS hex color string, returning black: %@"),
                            text);
    return ColorFromHexDigits(text->view().substr(1));
}

}  // namespace NSColorXQExtensionsPrivate

// ---------------------------------------------------------------------------
// NSColor (XQExtensions)

namespace NSColorXQExtensions {

using namespace NSStringZendrelColorStringChecking;
using namespace NSColorXQExtensionsPrivate;

NSColor* colorWithExternalRepresentation(NSString* text, unsigned valueRange) {
    if (looksLikeValidRGBString(text))
        return colorWithRGBString(text, valueRange);
    if (looksLikeValidRGBAString(text))
        return colorWithRGBAString(text);
    if (looksLikeValidHSLString(text))
        return colorWithHSLString(text);
    if (looksLikeValidHSLAString(text))
        return colorWithHSLAString(text);
    if (looksLikeExternalizedHexString(text))
        return colorWithExternalizedHexString(text);
    if (looksLikeCSSHexString(text))
        return colorWithCSSHexString(text);
    return BlackWithLog(NSSTR("string does not appear to be a valid color string, returning black: %@"), text);
}

NSColor* RGBBlackColor() {
    static NSColor* const black = [] {
        NSColor* made = colorByNormalizingToRGBColorSpace(NSColor::blackColor());
        made->retain();
        made->makeImmortal();
        return made;
    }();
    return black;
}

NSColor* colorByNormalizingToRGBColorSpace(const NSColor* self) {
    if (!self)
        return nullptr;
    // Colours made from hue, saturation and brightness are RGB colours too.
    if (self->model() != NSColor::Model::kWhite)
        return static_cast<NSColor*>(self->retain()->autorelease());
    return self->colorUsingColorSpaceName(NSCalibratedRGBColorSpace);
}

namespace {

// Hue, saturation, brightness and alpha of the colour in calibrated RGB
// (zero for no colour).
std::array<CGFloat, 4> CalibratedHSBA(const NSColor* color) {
    std::array<CGFloat, 4> values{};
    NSColor* rgb = color ? color->colorUsingColorSpaceName(NSCalibratedRGBColorSpace) : nullptr;
    if (rgb)
        rgb->getHue(&values[0], &values[1], &values[2], &values[3]);
    return values;
}

}  // namespace

NSString* HSLString(const NSColor* self) {
    auto [h, s, b, a] = CalibratedHSBA(self);
    (void)a;
    return NSString::stringWithFormat(NSSTR("hsl(%.02f, %.02f, %.02f)"), h, s, b);
}

NSString* HSLAString(const NSColor* self) {
    auto [h, s, b, a] = CalibratedHSBA(self);
    return NSString::stringWithFormat(NSSTR("hsla(%.02f, %.02f, %.02f, %.02f)"), h, s, b, a);
}

NSString* RGBAString(const NSColor* self) {
    CGFloat r = 0, g = 0, b = 0, a = 0;
    NSColor* rgb = self ? self->colorUsingColorSpaceName(NSCalibratedRGBColorSpace) : nullptr;
    if (rgb)
        rgb->getRed(&r, &g, &b, &a);
    return NSString::stringWithFormat(NSSTR("rgba(%.03f, %.03f, %.03f, %.03f)"), r, g, b, a);
}

}  // namespace NSColorXQExtensions
