/*
 * Draws or measures a single line of text through HITheme, as a ThemeTextSpec describes it.
 * TextInfoOf translates the spec for measuring and drawing alike, so both work with the same font
 * and flushness. DrawThemeText measures first, builds a box when the spec has none, sets the
 * colour, draws, and writes its results back into the spec. The two query functions only measure
 * and leave the spec unchanged.
 */
#include "foundation/ThemeText.h"

#include "foundation/CGContextUtilities.h"
#include "foundation/StCGContextGStateSaver.h"

namespace {

// All four values must be 0; an empty rectangle with a non-zero origin counts as a real box.
bool HasZeroBounds(const ThemeTextSpec& spec) { return CGRectEqualToRect(spec.bounds, CGRectZero); }

HIThemeTextInfo TextInfoOf(const ThemeTextSpec& spec, bool centredVertically) {
    HIThemeTextInfo info;
    info.state = spec.active ? kThemeStateActive : kThemeStateInactive;
    // A font object wins over the font ID: kThemeSpecifiedFontID tells HITheme to use info.font.
    info.fontID = spec.font ? ThemeFontID(kThemeSpecifiedFontID) : spec.fontID;
    info.font = spec.font;
    info.horizontalFlushness = spec.horizontalFlushness;
    info.verticalFlushness = centredVertically ? kHIThemeTextVerticalFlushCenter : kHIThemeTextVerticalFlushTop;
    info.truncationPosition = spec.truncationPosition;
    info.truncationMaxLines = 1;
    return info;
}

struct TextDimensions {
    CGFloat width = 0, height = 0, baseline = 0;
};

OSStatus Measure(CFStringRef text, const ThemeTextSpec& spec, TextDimensions* out) {
    HIThemeTextInfo info = TextInfoOf(spec, HasZeroBounds(spec));
    // A width of 0 makes HITheme measure the text as one unwrapped line, giving its natural width.
    return HIThemeGetTextDimensions(text, 0, &info, &out->width, &out->height, &out->baseline);
}

}  // namespace

ThemeTextSpec MakeThemeTextSpec(bool active) {
    ThemeTextSpec spec;
    spec.active = active;
    spec.textColor = active ? kThemeTextColorPlacardActive : kThemeTextColorPlacardInactive;
    return spec;
}

OSStatus DrawThemeText(CFStringRef text, ThemeTextSpec* spec) {
    if (!spec)
        return paramErr;
    // Cleared before the remaining checks, so an early return does not leave the flag of a
    // previous call.
    spec->truncated = false;
    if (!text)
        return paramErr;
    if (CFStringGetLength(text) == 0) {
        if (spec->measure)
            spec->drawnWidth = 0;
        return noErr;
    }
    const bool zeroBounds = HasZeroBounds(*spec);
    // The current-port font ID is refused even when spec->font is set and would replace it.
    if (!spec->context || spec->fontID == kThemeCurrentPortFont || (zeroBounds && spec->left == -9999.0f))
        return paramErr;

    StCGContextGStateSaver saver(spec->context);
    TextDimensions dimensions;
    HIThemeTextInfo info = TextInfoOf(*spec, zeroBounds);
    OSStatus status =
        HIThemeGetTextDimensions(text, 0, &info, &dimensions.width, &dimensions.height, &dimensions.baseline);
    if (status != noErr)
        return status;
    CGRect box = spec->bounds;
    if (zeroBounds) {
        // The theme centres the line in the box: the baseline lies
        // (height + baseline offset) / 2 below the box's top.
        box.origin.x = spec->left;
        box.origin.y = spec->baseline - (dimensions.height + dimensions.baseline) / 2;
        box.size.height = dimensions.height;
        // With left 10 and right 110 the box is 100 wide; without a limit it takes the natural
        // width.
        box.size.width = spec->right == -1.0f ? dimensions.width : spec->right - spec->left;
        if (spec->right != -1.0f && !(spec->left < spec->right))
            return noErr;
    }
    if (spec->color)
        CGContextSetFillColorWithNSColor(spec->context, spec->color);
    else if ((status = HIThemeSetTextFill(spec->textColor, nullptr, spec->context, spec->orientation)) != noErr)
        return status;
    // The same info goes in again, and truncationHappened is read from it afterwards.
    status = HIThemeDrawTextBox(text, &box, &info, spec->context, spec->orientation);
    if (spec->measure || spec->right != -1.0f) {
        // A natural width of 120 in a box of 100 sets truncated and records 100; a width of 80
        // that HITheme does not cut records 80.
        spec->truncated = info.truncationHappened || dimensions.width > box.size.width;
        if (spec->measure)
            spec->drawnWidth = float(spec->truncated ? box.size.width : dimensions.width);
    }
    return status;
}

// A null argument leaves *width untouched, while a failed measurement leaves it 0.
OSStatus GetThemeTextWidth(CFStringRef text, float* width, const ThemeTextSpec* spec) {
    if (!width || !spec || !text)
        return paramErr;
    *width = 0;
    TextDimensions dimensions;
    const OSStatus status = Measure(text, *spec, &dimensions);
    if (status == noErr)
        *width = float(dimensions.width);
    return status;
}

OSStatus GetThemeTextBaseline(CFStringRef text, float* baseline, const ThemeTextSpec* spec) {
    if (!baseline || !spec || !text)
        return paramErr;
    *baseline = 0;
    TextDimensions dimensions;
    const OSStatus status = Measure(text, *spec, &dimensions);
    // The offset is passed on as HITheme gives it, only narrowed to float.
    if (status == noErr)
        *baseline = float(dimensions.baseline);
    return status;
}
