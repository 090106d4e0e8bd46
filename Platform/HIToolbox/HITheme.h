#pragma once
// Theme drawing and measures: buttons, frames, text boxes, fills and the
// metrics the views lay themselves out by. Drawing goes through the
// toolkit's style into the context's painter, within the rectangle given;
// the metrics are fixed numbers (the views' arithmetic is made for them),
// not the style's.

#include "Graphics/CGContext.h"
#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/QuickDrawColor.h"

enum : OSStatus { themeBadTextColorErr = -30561, themeInvalidBrushErr = -30562, themeUnknownMetricErr = -30563 };

// ---------------------------------------------------------------------------
// Metrics

using ThemeMetric = UInt32;
enum : ThemeMetric {
    kThemeMetricScrollBarWidth = 0,
    kThemeMetricSmallScrollBarWidth = 1,
    kThemeMetricCheckBoxHeight = 2,
    kThemeMetricSmallCheckBoxHeight = 21,
    kThemeMetricDisclosureTriangleHeight = 25,
    kThemeMetricDisclosureTriangleWidth = 26,
    kThemeMetricCheckBoxWidth = 50,
    kThemeMetricSmallCheckBoxWidth = 51,
    kThemeMetricMiniCheckBoxHeight = 88,
};
// themeUnknownMetricErr for a metric not in the list.
OSStatus GetThemeMetric(ThemeMetric metric, SInt32* outMetric);

// ---------------------------------------------------------------------------
// Buttons

using ThemeDrawState = UInt32;
enum : ThemeDrawState {
    kThemeStateInactive = 0,
    kThemeStateActive = 1,
    kThemeStatePressed = 2,
};

using ThemeButtonKind = UInt16;
enum : ThemeButtonKind {
    kThemePushButton = 0,
    kThemeCheckBox = 1,
    kThemeDisclosureButton = 6,
    kThemeListHeaderButton = 10,
    kThemeSmallCheckBox = 13,
    kThemeMiniCheckBox = 19,
};

using ThemeButtonValue = UInt16;
enum : ThemeButtonValue {
    kThemeButtonOff = 0,
    kThemeButtonOn = 1,
    kThemeButtonMixed = 2,
    kThemeDisclosureRight = 0,
    kThemeDisclosureDown = 1,
    kThemeDisclosureLeft = 2,
};

using ThemeButtonAdornment = UInt16;
enum : ThemeButtonAdornment {
    kThemeAdornmentNone = 0,
    kThemeAdornmentDefault = 1 << 0,
    kThemeAdornmentFocus = 1 << 2,
};

struct HIThemeButtonDrawInfo {
    UInt32 version = 0;
    ThemeDrawState state = kThemeStateActive;
    ThemeButtonKind kind = kThemePushButton;
    ThemeButtonValue value = kThemeButtonOff;
    ThemeButtonAdornment adornment = kThemeAdornmentNone;
};

struct ThemeButtonDrawInfo {
    ThemeDrawState state = kThemeStateActive;
    ThemeButtonValue value = kThemeButtonOff;
    ThemeButtonAdornment adornment = kThemeAdornmentNone;
};

// Draws a push button, check box (regular, small, mini), disclosure
// triangle or list header in the bounds; outLabelRect (may be null) gets the
// area for a title. paramErr for another kind or a null argument.
OSStatus HIThemeDrawButton(const HIRect* inBounds, const HIThemeButtonDrawInfo* inDrawInfo, CGContextRef context,
                           HIThemeOrientation orientation, HIRect* outLabelRect);
// The area the button draws in for these bounds: the bounds themselves, the
// style drawing nothing outside them.
OSStatus HIThemeGetButtonBackgroundBounds(const HIRect* inBounds, const HIThemeButtonDrawInfo* inDrawInfo,
                                          HIRect* outBounds);
OSStatus GetThemeButtonBackgroundBounds(const QDRect* inBounds, ThemeButtonKind kind,
                                        const ThemeButtonDrawInfo* inDrawInfo, QDRect* outBounds);

// ---------------------------------------------------------------------------
// Frames

using HIThemeFrameKind = UInt32;
enum : HIThemeFrameKind {
    kHIThemeFrameTextFieldSquare = 0,
    kHIThemeFrameListBox = 1,
};

struct HIThemeFrameDrawInfo {
    UInt32 version = 0;
    HIThemeFrameKind kind = kHIThemeFrameTextFieldSquare;
    ThemeDrawState state = kThemeStateActive;
    Boolean isFocused = false;
};

// The frame lies just inside the rectangle; a focused one gets the focus
// ring around it. paramErr for another kind.
OSStatus HIThemeDrawFrame(const HIRect* inRect, const HIThemeFrameDrawInfo* inDrawInfo, CGContextRef context,
                          HIThemeOrientation orientation);

// ---------------------------------------------------------------------------
// Pop-up arrows

using ThemeArrowOrientation = UInt16;
enum : ThemeArrowOrientation {
    kThemeArrowLeft = 0,
    kThemeArrowDown = 1,
    kThemeArrowRight = 2,
    kThemeArrowUp = 3,
};

using ThemePopupArrowSize = UInt16;
enum : ThemePopupArrowSize {
    kThemeArrow5pt = 0,
    kThemeArrow7pt = 1,
    kThemeArrow9pt = 2,
};

struct HIThemePopupArrowDrawInfo {
    UInt32 version = 0;
    ThemeDrawState state = kThemeStateActive;
    ThemeArrowOrientation orientation = kThemeArrowDown;
    ThemePopupArrowSize size = kThemeArrow7pt;
};

// A filled triangle pointing the way asked, its base 5, 7 or 9 points wide,
// centred in the bounds, in black (grey when inactive). paramErr for a null
// argument or an unknown orientation or size.
OSStatus HIThemeDrawPopupArrow(const HIRect* inBounds, const HIThemePopupArrowDrawInfo* inDrawInfo,
                               CGContextRef context, HIThemeOrientation orientation);

// ---------------------------------------------------------------------------
// Text

using ThemeFontID = UInt16;
enum : ThemeFontID {
    kThemeSystemFont = 0,
    kThemeSmallSystemFont = 1,
    kThemeSmallEmphasizedSystemFont = 2,
    kThemeViewsFont = 3,
    kThemeMiniSystemFont = 109,
    kThemeSpecifiedFontID = 0xFFFF,  // the text info's font object
};

class NSFont;

enum : UInt32 {
    kHIThemeTextHorizontalFlushLeft = 0,
    kHIThemeTextHorizontalFlushCenter = 1,
    kHIThemeTextHorizontalFlushRight = 2,
    kHIThemeTextVerticalFlushTop = 0,
    kHIThemeTextVerticalFlushCenter = 1,
    kHIThemeTextVerticalFlushBottom = 2,
    kHIThemeTextTruncationNone = 0,
    kHIThemeTextTruncationMiddle = 1,
    kHIThemeTextTruncationEnd = 2,
};

struct HIThemeTextInfo {
    UInt32 version = 0;
    ThemeDrawState state = kThemeStateActive;
    ThemeFontID fontID = kThemeSystemFont;  // another ID: the small system font
    UInt32 horizontalFlushness = kHIThemeTextHorizontalFlushLeft;
    UInt32 verticalFlushness = kHIThemeTextVerticalFlushTop;
    OptionBits options = 0;
    UInt32 truncationPosition = kHIThemeTextTruncationNone;
    UInt32 truncationMaxLines = 0;  // 0: as many as fit
    Boolean truncationHappened = false;
    const NSFont* font = nullptr;  // used with kThemeSpecifiedFontID (not retained)
};

// Draws the text (a CFString) in the context's fill colour, wrapped to the
// box's width; with a truncation position the text is cut, with an
// ellipsis, to truncationMaxLines lines (or the lines that fit) and
// truncationHappened tells whether it was.
OSStatus HIThemeDrawTextBox(CFTypeRef inString, const HIRect* inBounds, HIThemeTextInfo* ioTextInfo,
                            CGContextRef context, HIThemeOrientation orientation);
// The size of the text on one line (inWidth 0) or wrapped to inWidth; the
// baseline offset is the font's ascent less its descent, so that a line
// centred on y has its baseline at y + outBaseline / 2.
OSStatus HIThemeGetTextDimensions(CFTypeRef inString, CGFloat inWidth, HIThemeTextInfo* ioTextInfo,
                                  CGFloat* outWidth, CGFloat* outHeight, CGFloat* outBaseline);

// ---------------------------------------------------------------------------
// Fills and text colours

using ThemeBrush = SInt16;
enum : ThemeBrush {
    kThemeBrushBlack = -1,
    kThemeBrushWhite = -2,
    kThemeBrushSecondaryHighlightColor = -4,
    kThemeBrushAlternatePrimaryHighlightColor = -5,
    kThemeBrushDragHilite = 14,
    kThemeBrushListViewEvenRowBackground = 56,
    kThemeBrushListViewOddRowBackground = 57,
};

using ThemeTextColor = SInt16;
enum : ThemeTextColor {
    kThemeTextColorBlack = -1,
    kThemeTextColorWhite = -2,
    kThemeTextColorDialogActive = 1,
    kThemeTextColorDialogInactive = 2,
    kThemeTextColorPlacardActive = 9,
    kThemeTextColorPlacardInactive = 10,
    kThemeTextColorMenuItemActive = 17,
    kThemeTextColorMenuItemSelected = 18,  // on the highlight of the item under the mouse
    kThemeTextColorMenuItemDisabled = 19,
};


// The brush as the context's fill / stroke colour; themeInvalidBrushErr
// for a brush not in the list.
OSStatus HIThemeSetFill(ThemeBrush brush, void* info, CGContextRef context, HIThemeOrientation orientation);
OSStatus HIThemeSetStroke(ThemeBrush brush, void* info, CGContextRef context, HIThemeOrientation orientation);
// A theme text colour (the depth and device are not looked at);
// themeBadTextColorErr for a colour not in the list.
OSStatus GetThemeTextColor(ThemeTextColor color, SInt16 depth, Boolean isColorDevice, RGBColor* outColor);
OSStatus HIThemeSetTextFill(ThemeTextColor color, void* info, CGContextRef context, HIThemeOrientation orientation);
