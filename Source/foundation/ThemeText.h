#pragma once
// Theme text: one line drawn and measured with the theme's fonts and text
// colours, either in a box or at a point on a baseline.
//
// A ThemeTextSpec is made by MakeThemeTextSpec with its defaults and filled
// in by the caller. With zero bounds the text stands at (left, baseline) and
// runs to right (no limit when right is -1.0); the call then reports whether
// the text was cut (truncated) and, with measure, the width it took.

#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "Graphics/CGContext.h"
#include "HIToolbox/HITheme.h"

// The font ID that means "the current port's font", which theme text refuses.
enum : ThemeFontID { kThemeCurrentPortFont = 200 };

struct ThemeTextSpec {
    bool active = true;
    ThemeFontID fontID = kThemeSmallSystemFont;
    ThemeTextColor textColor = kThemeTextColorPlacardActive;
    CGContextRef context = nullptr;  // required, not retained
    HIThemeOrientation orientation = kHIThemeOrientationNormal;
    const NSFont* font = nullptr;    // when set, used instead of fontID (not retained)
    const NSColor* color = nullptr;  // when set, used instead of textColor (not retained)
    float baseline = -1.0f;          // y of the baseline when there are no bounds
    CGRect bounds = CGRectZero;      // the text box; zero: placed at (left, baseline)
    UInt32 horizontalFlushness = kHIThemeTextHorizontalFlushLeft;
    UInt32 truncationPosition = kHIThemeTextTruncationNone;
    bool truncated = false;          // result: the text did not fit
    float left = -9999.0f;           // x of the text without bounds; -9999.0: not set
    float right = -1.0f;             // x limit without bounds; -1.0: none
    bool measure = false;            // record the width used in drawnWidth
    float drawnWidth = 0;            // result
};

// The defaults; the text colour is the active or inactive placard colour.
ThemeTextSpec MakeThemeTextSpec(bool active);

// Draws the text on one line. 0 for an empty text (nothing touched, a drawn
// width of 0 when measuring); paramErr for a null text or spec, no context,
// the current-port font, or zero bounds without left; 0 without drawing when
// zero bounds leave no room (left not below right). The status of setting
// the theme text colour otherwise.
OSStatus DrawThemeText(CFStringRef text, ThemeTextSpec* spec);
// The text's width on one line under the spec (0 first).
OSStatus GetThemeTextWidth(CFStringRef text, float* width, const ThemeTextSpec* spec);
// The theme's baseline offset of the text under the spec (0 first).
OSStatus GetThemeTextBaseline(CFStringRef text, float* baseline, const ThemeTextSpec* spec);
