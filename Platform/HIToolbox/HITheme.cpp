/*
 * Paints buttons, frames, pop-up arrows and text through a context's QPainter, and answers theme
 * metrics, fonts and colours. Buttons and frames become Qt style options that the application's
 * style draws, while arrows and text are drawn directly. Drawing and measuring text share the same
 * font choice and line breaking, so that a measured size agrees with what is later drawn. Brushes
 * and text colours are each resolved in one function, whose result goes either to a context's fill
 * or stroke colour or into one drawing state shared by the whole process. That state keeps its
 * colours until they are set again or NormalizeThemeDrawingState clears them.
 */
#include "HIToolbox/HITheme.h"
#include "HIToolbox/ClassicToolboxCalls.h"

#include "CoreFoundation/CFString.h"
#include "Graphics/NSFontQt.h"
#include "Graphics/CGContextQt.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct MetricValue {
    ThemeMetric metric;
    SInt32 value;
};

// GetThemeMetric searches this table, so a new metric constant needs a row here or it is answered
// with themeUnknownMetricErr.
constexpr MetricValue kMetrics[] = {
    {kThemeMetricScrollBarWidth, 15},
    {kThemeMetricSmallScrollBarWidth, 11},
    {kThemeMetricCheckBoxHeight, 18},
    {kThemeMetricSmallCheckBoxHeight, 16},
    {kThemeMetricMiniCheckBoxHeight, 12},
    {kThemeMetricCheckBoxWidth, 18},
    {kThemeMetricSmallCheckBoxWidth, 16},
    {kThemeMetricDisclosureTriangleHeight, 13},
    {kThemeMetricDisclosureTriangleWidth, 13},
};

// Standardizing first turns a negative size into a positive one: x 50 with width -20 becomes x 30
// with width 20. Origin and size are then rounded separately, so the far edge can differ from the
// rounded exact edge: x 10.4 with width 20.4 ends at 30, not 31.
QRect ToQRect(const HIRect& rect) {
    const HIRect r = CGRectStandardize(rect);
    return QRect(int(std::lround(r.origin.x)), int(std::lround(r.origin.y)), int(std::lround(r.size.width)),
                 int(std::lround(r.size.height)));
}

HIRect ToHIRect(const QRect& rect) { return CGRectMake(rect.x(), rect.y(), rect.width(), rect.height()); }

QStyle* Style() { return QApplication::style(); }

// The style option's state for a theme state.
QStyle::State StateOf(ThemeDrawState state) {
    // Every state counts as enabled; an inactive one only lacks State_Active. A pressed state is
    // both active and sunken.
    QStyle::State result = QStyle::State_Enabled;
    if (state != kThemeStateInactive)
        result |= QStyle::State_Active;
    if (state == kThemeStatePressed)
        result |= QStyle::State_Sunken;
    return result;
}

void PrepareOption(QStyleOption& option, const QRect& rect, ThemeDrawState state) {
    option.rect = rect;
    option.state = StateOf(state);
    option.palette = QApplication::palette();
    // The style picks its colours from the palette's current group, so the group has to agree with
    // the state flags set above.
    option.palette.setCurrentColorGroup(state == kThemeStateInactive ? QPalette::Inactive : QPalette::Active);
}

QFont FontOf(ThemeFontID id);

// The font object with kThemeSpecifiedFontID, else the theme font.
QFont FontOfInfo(const HIThemeTextInfo& info) {
    // A specified font ID with a null font object falls through to FontOf, which answers its
    // default of 11 pixels.
    if (info.fontID == kThemeSpecifiedFontID && info.font)
        return NSFontGetPaintingQFont(info.font);
    return FontOf(info.fontID);
}

// The theme's fonts at the sizes the program's bars, lists and dialogs are
// laid out for: a point there is a pixel of the screen, as in the metrics of
// every NSFont (NSFontQt.h), so the sizes are pixel sizes; a point size would
// grow with the screen's dots per inch and no longer fit its row or bar.
QFont FontOf(ThemeFontID id) {
    // Family and other traits come from the application's font; the cases change only the size,
    // and in one case the weight. The small system font has no case of its own and takes the
    // default, as unknown IDs do.
    QFont font = QApplication::font();
    switch (id) {
    case kThemeSystemFont:
        font.setPixelSize(13);
        break;
    case kThemeViewsFont:
        font.setPixelSize(12);
        break;
    case kThemeMiniSystemFont:
        font.setPixelSize(9);
        break;
    case kThemeSmallEmphasizedSystemFont:
        font.setPixelSize(11);
        font.setBold(true);
        break;
    default:
        font.setPixelSize(11);
        break;
    }
    return font;
}

QString TextOf(CFTypeRef string) {
    auto text = static_cast<CFStringRef>(string);
    const CFIndex length = CFStringGetLength(text);
    // The length counts UTF-16 units, which is also what QString holds, so the units can be copied
    // over one to one. Passing the size explicitly means no terminator is needed.
    std::u16string units(size_t(length), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, length), reinterpret_cast<UniChar*>(units.data()));
    return QString::fromUtf16(units.data(), qsizetype(units.size()));
}

// TextOf casts without checking, so its callers have to pass this test first. Null is ruled out
// before the type is asked for.
bool IsString(CFTypeRef string) { return string && CFGetTypeID(string) == CFStringGetTypeID(); }

// The text broken into lines of the width (one line for width 0), cut to
// maxLines with an ellipsis where the info asks for truncation.
std::vector<QString> LayOutLines(const QString& text, const QFont& font, qreal width, const HIThemeTextInfo& info,
                                 int maxLines, bool* outTruncated) {
    *outTruncated = false;
    const QFontMetricsF metrics(font);
    std::vector<QString> lines;
    if (width <= 0) {
        lines.push_back(text);
    } else {
        QTextLayout layout(text, font);
        layout.beginLayout();
        // Each line needs its width before the next one is created, because the next line starts
        // where this one ends.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // The slice keeps the spaces at the break. They are trimmed only when a line is
            // measured or drawn, so that lines can be joined again below without running words
            // together.
            lines.push_back(text.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        // At least one line is always returned: the code below takes lines.back(), and empty text
        // still measures one line high.
        if (lines.empty())
            lines.push_back(QString());
    }
    // Without truncation maxLines is not looked at and all lines come back. A width of 0 gives
    // nothing to cut against, so the single line stays whole.
    if (info.truncationPosition == kHIThemeTextTruncationNone || width <= 0)
        return lines;
    const Qt::TextElideMode mode = info.truncationPosition == kHIThemeTextTruncationMiddle ? Qt::ElideMiddle : Qt::ElideRight;
    if (maxLines > 0 && int(lines.size()) > maxLines) {
        QString rest;
        for (size_t i = size_t(maxLines - 1); i < lines.size(); ++i)
            rest += lines[i];
        lines.resize(size_t(maxLines));
        lines.back() = rest;
    }
    QString& last = lines.back();
    // This runs even when no line was dropped, since a single word wider than the width can also
    // need cutting. Comparing with the trimmed text keeps trailing spaces from being reported as
    // truncation.
    const QString elided = metrics.elidedText(last.trimmed(), mode, width);
    if (elided != last.trimmed()) {
        *outTruncated = true;
        last = elided;
    }
    return lines;
}

}  // namespace

// ---------------------------------------------------------------------------
// Metrics

OSStatus GetThemeMetric(ThemeMetric metric, SInt32* outMetric) {
    if (!outMetric)
        return paramErr;
    for (const MetricValue& entry : kMetrics)
        if (entry.metric == metric) {
            *outMetric = entry.value;
            return noErr;
        }
    return themeUnknownMetricErr;
}

// ---------------------------------------------------------------------------
// Buttons

OSStatus HIThemeDrawButton(const HIRect* inBounds, const HIThemeButtonDrawInfo* inDrawInfo, CGContextRef context,
                           HIThemeOrientation, HIRect* outLabelRect) {
    QPainter* painter = context ? CGContextGetQPainter(context) : nullptr;
    if (!inBounds || !inDrawInfo || !painter)
        return paramErr;
    const QRect bounds = ToQRect(*inBounds);
    QRect label = bounds;
    painter->save();
    // Antialiasing is switched off so that the style's thin lines fall on whole pixels; the save
    // above lets the caller's setting come back.
    painter->setRenderHint(QPainter::Antialiasing, false);
    switch (inDrawInfo->kind) {
    case kThemeCheckBox:
    case kThemeSmallCheckBox:
    case kThemeMiniCheckBox: {
        QStyleOptionButton option;
        PrepareOption(option, bounds, inDrawInfo->state);
        // A value other than on or mixed is drawn as off.
        option.state |= inDrawInfo->value == kThemeButtonOn      ? QStyle::State_On
                        : inDrawInfo->value == kThemeButtonMixed ? QStyle::State_NoChange
                                                                 : QStyle::State_Off;
        Style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter);
        break;
    }
    case kThemeDisclosureButton: {
        QStyleOption option;
        PrepareOption(option, bounds, inDrawInfo->state);
        // Down is 1 and left is 2; every other value, including 0, points right.
        const QStyle::PrimitiveElement arrow = inDrawInfo->value == kThemeDisclosureDown ? QStyle::PE_IndicatorArrowDown
                                               : inDrawInfo->value == kThemeDisclosureLeft ? QStyle::PE_IndicatorArrowLeft
                                                                                           : QStyle::PE_IndicatorArrowRight;
        Style()->drawPrimitive(arrow, &option, painter);
        break;
    }
    case kThemeListHeaderButton: {
        QStyleOptionHeader option;
        PrepareOption(option, bounds, inDrawInfo->state);
        option.state |= QStyle::State_Raised;
        Style()->drawControl(QStyle::CE_HeaderSection, &option, painter);
        label = Style()->subElementRect(QStyle::SE_HeaderLabel, &option);
        break;
    }
    case kThemePushButton: {
        QStyleOptionButton option;
        PrepareOption(option, bounds, inDrawInfo->state);
        // PrepareOption has already set State_Sunken for a pressed button. This adds State_Raised
        // in the other states, so a push button has exactly one of the two.
        option.state |= inDrawInfo->state == kThemeStatePressed ? QStyle::State_Sunken : QStyle::State_Raised;
        if (inDrawInfo->adornment & kThemeAdornmentDefault)
            option.features |= QStyleOptionButton::DefaultButton;
        if (inDrawInfo->adornment & kThemeAdornmentFocus)
            option.state |= QStyle::State_HasFocus;
        Style()->drawControl(QStyle::CE_PushButtonBevel, &option, painter);
        label = Style()->subElementRect(QStyle::SE_PushButtonContents, &option);
        break;
    }
    default:
        // The painter was saved before the switch, so this early exit has to restore it as well.
        painter->restore();
        return paramErr;
    }
    painter->restore();
    // Check boxes and disclosure triangles leave the label at the full bounds; headers and push
    // buttons narrow it to the style's content area. The result is in whole pixels, as ToQRect
    // rounded the bounds.
    if (outLabelRect)
        *outLabelRect = ToHIRect(label.intersected(bounds));
    return noErr;
}

OSStatus HIThemeGetButtonBackgroundBounds(const HIRect* inBounds, const HIThemeButtonDrawInfo* inDrawInfo,
                                          HIRect* outBounds) {
    if (!inBounds || !inDrawInfo || !outBounds)
        return paramErr;
    *outBounds = CGRectStandardize(*inBounds);
    return noErr;
}

OSStatus GetThemeButtonBackgroundBounds(const QDRect* inBounds, ThemeButtonKind kind,
                                        const ThemeButtonDrawInfo* inDrawInfo, QDRect* outBounds) {
    if (!inBounds || !inDrawInfo || !outBounds)
        return paramErr;
    // The QuickDraw form only converts: its arguments are repacked for
    // HIThemeGetButtonBackgroundBounds and the answer is turned back into a QDRect, so the rule
    // for the area lives in one place.
    HIThemeButtonDrawInfo info;
    info.state = inDrawInfo->state;
    info.kind = kind;
    info.value = inDrawInfo->value;
    info.adornment = inDrawInfo->adornment;
    const HIRect bounds = HIRectFromQDRect(*inBounds);
    HIRect background;
    if (OSStatus status = HIThemeGetButtonBackgroundBounds(&bounds, &info, &background))
        return status;
    *outBounds = QDRectFromHIRect(background);
    return noErr;
}

// ---------------------------------------------------------------------------
// Frames

OSStatus HIThemeDrawPopupArrow(const HIRect* inBounds, const HIThemePopupArrowDrawInfo* inDrawInfo,
                               CGContextRef context, HIThemeOrientation) {
    QPainter* painter = CGContextGetQPainter(context);
    // Both types are unsigned and their constants run without gaps from 0, so one upper bound each
    // catches every unknown value.
    if (!inBounds || !inDrawInfo || !painter || inDrawInfo->orientation > kThemeArrowUp ||
        inDrawInfo->size > kThemeArrow9pt)
        return paramErr;
    // Sizes 0, 1 and 2 give bases of 5, 7 and 9. Half the base rounded up gives heights of 3, 4
    // and 5.
    const qreal base = 5 + 2 * qreal(inDrawInfo->size);
    const qreal height = std::ceil(base / 2);
    const qreal cx = inBounds->origin.x + inBounds->size.width / 2;
    const qreal cy = inBounds->origin.y + inBounds->size.height / 2;
    QPolygonF triangle;
    switch (inDrawInfo->orientation) {
    case kThemeArrowDown:
        // Centred on (10, 10) with base 7 and height 4, the corners are (6.5, 8) and (13.5, 8) and
        // the tip is (10, 12). The other directions swap or mirror the same offsets.
        triangle << QPointF(cx - base / 2, cy - height / 2) << QPointF(cx + base / 2, cy - height / 2)
                 << QPointF(cx, cy + height / 2);
        break;
    case kThemeArrowUp:
        triangle << QPointF(cx - base / 2, cy + height / 2) << QPointF(cx + base / 2, cy + height / 2)
                 << QPointF(cx, cy - height / 2);
        break;
    case kThemeArrowLeft:
        triangle << QPointF(cx + height / 2, cy - base / 2) << QPointF(cx + height / 2, cy + base / 2)
                 << QPointF(cx - height / 2, cy);
        break;
    // Only kThemeArrowRight gets here, as the check at the top has turned away larger values.
    default:
        triangle << QPointF(cx - height / 2, cy - base / 2) << QPointF(cx - height / 2, cy + base / 2)
                 << QPointF(cx + height / 2, cy);
        break;
    }
    painter->save();
    // Without a pen no outline is added, so the triangle keeps its computed size.
    painter->setPen(Qt::NoPen);
    painter->setBrush(inDrawInfo->state == kThemeStateInactive ? QColor(128, 128, 128) : QColor(0, 0, 0));
    painter->drawPolygon(triangle);
    painter->restore();
    return noErr;
}

OSStatus HIThemeDrawFrame(const HIRect* inRect, const HIThemeFrameDrawInfo* inDrawInfo, CGContextRef context,
                          HIThemeOrientation orientation) {
    QPainter* painter = context ? CGContextGetQPainter(context) : nullptr;
    if (!inRect || !inDrawInfo || !painter)
        return paramErr;
    // The kind is checked before the painter is saved, so this return has nothing to restore.
    if (inDrawInfo->kind != kHIThemeFrameTextFieldSquare && inDrawInfo->kind != kHIThemeFrameListBox)
        return paramErr;
    QStyleOptionFrame option;
    PrepareOption(option, ToQRect(*inRect), inDrawInfo->state);
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    Style()->drawPrimitive(inDrawInfo->kind == kHIThemeFrameTextFieldSquare ? QStyle::PE_FrameLineEdit : QStyle::PE_Frame,
                           &option, painter);
    painter->restore();
    // The focus ring is drawn after the restore, on top of the frame and with the caller's painter
    // settings. It gets the rectangle as passed in, not the rounded one, and its status becomes
    // the result.
    if (inDrawInfo->isFocused)
        return HIThemeDrawFocusRect(inRect, true, context, orientation);
    return noErr;
}

// ---------------------------------------------------------------------------
// Text

OSStatus HIThemeDrawTextBox(CFTypeRef inString, const HIRect* inBounds, HIThemeTextInfo* ioTextInfo,
                            CGContextRef context, HIThemeOrientation) {
    QPainter* painter = context ? CGContextGetQPainter(context) : nullptr;
    if (!IsString(inString) || !inBounds || !ioTextInfo || !painter)
        return paramErr;
    const HIRect box = CGRectStandardize(*inBounds);
    const QFont font = FontOfInfo(*ioTextInfo);
    const QFontMetricsF metrics(font);
    const qreal lineHeight = metrics.height();
    int maxLines = int(ioTextInfo->truncationMaxLines);
    const int fitting = std::max(1, int(box.size.height / lineHeight));
    // The caller's limit can only lower the number of lines that fit: with 2 fitting, limits of 0
    // and 5 both become 2, and 1 stays 1.
    if (ioTextInfo->truncationPosition != kHIThemeTextTruncationNone && (maxLines <= 0 || maxLines > fitting))
        maxLines = fitting;
    bool truncated = false;
    const std::vector<QString> lines = LayOutLines(TextOf(inString), font, box.size.width, *ioTextInfo, maxLines, &truncated);
    ioTextInfo->truncationHappened = truncated;

    const qreal textHeight = lineHeight * qreal(lines.size());
    qreal y = box.origin.y;
    // Text taller than the box gives a negative offset. Three lines of 14 in a box 20 high start
    // 11 above it when centred, and the clip below trims both ends.
    if (ioTextInfo->verticalFlushness == kHIThemeTextVerticalFlushCenter)
        y += (box.size.height - textHeight) / 2;
    else if (ioTextInfo->verticalFlushness == kHIThemeTextVerticalFlushBottom)
        y += box.size.height - textHeight;
    painter->save();
    // Intersecting keeps whatever clip the caller has already set.
    painter->setClipRect(QRectF(box.origin.x, box.origin.y, box.size.width, box.size.height), Qt::IntersectClip);
    painter->setFont(font);
    // The context's fill colour is taken from the painter's brush, so a caller picks the text
    // colour with HIThemeSetFill or HIThemeSetTextFill before drawing.
    painter->setPen(painter->brush().color());
    for (const QString& line : lines) {
        // Trimming keeps the space left at a line break from shifting centred or right-aligned
        // lines.
        const QString shown = line.trimmed();
        const qreal width = metrics.horizontalAdvance(shown);
        qreal x = box.origin.x;
        if (ioTextInfo->horizontalFlushness == kHIThemeTextHorizontalFlushCenter)
            x += (box.size.width - width) / 2;
        else if (ioTextInfo->horizontalFlushness == kHIThemeTextHorizontalFlushRight)
            x += box.size.width - width;
        // drawText takes the baseline, while y is the top of the line, hence the added ascent.
        painter->drawText(QPointF(x, y + metrics.ascent()), shown);
        y += lineHeight;
    }
    painter->restore();
    return noErr;
}

OSStatus HIThemeGetTextDimensions(CFTypeRef inString, CGFloat inWidth, HIThemeTextInfo* ioTextInfo,
                                  CGFloat* outWidth, CGFloat* outHeight, CGFloat* outBaseline) {
    if (!IsString(inString) || !ioTextInfo)
        return paramErr;
    const QFont font = FontOfInfo(*ioTextInfo);
    const QFontMetricsF metrics(font);
    bool truncated = false;
    // No box height is known here, so a truncationMaxLines of 0 means no limit, whereas
    // HIThemeDrawTextBox limits truncated text to the lines that fit.
    const std::vector<QString> lines =
        LayOutLines(TextOf(inString), font, inWidth, *ioTextInfo, int(ioTextInfo->truncationMaxLines), &truncated);
    qreal width = 0;
    // Wrapped lines are measured trimmed, as they are drawn. An unwrapped line keeps its outer
    // spaces in the width.
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(inWidth > 0 ? line.trimmed() : line));
    if (outWidth)
        *outWidth = width;
    if (outHeight)
        *outHeight = metrics.height() * qreal(lines.size());
    if (outBaseline)
        *outBaseline = metrics.ascent() - metrics.descent();
    return noErr;
}

// ---------------------------------------------------------------------------
// Fills and text colours

namespace {

// An unknown brush answers false and leaves outColor untouched. The palette is read on each call,
// so highlight and row colours follow a changed application palette.
bool BrushColor(ThemeBrush brush, QColor* outColor) {
    const QPalette palette = QApplication::palette();
    switch (brush) {
    case kThemeBrushBlack:
        *outColor = Qt::black;
        return true;
    case kThemeBrushWhite:
        *outColor = Qt::white;
        return true;
    case kThemeBrushSecondaryHighlightColor:
        *outColor = palette.color(QPalette::Inactive, QPalette::Highlight);
        return true;
    case kThemeBrushAlternatePrimaryHighlightColor:
        *outColor = palette.color(QPalette::Active, QPalette::Highlight);
        return true;
    case kThemeBrushDragHilite:
        *outColor = QColor(0x3B, 0x82, 0xDB);
        return true;
    case kThemeBrushListViewEvenRowBackground:
        *outColor = palette.color(QPalette::Active, QPalette::Base);
        return true;
    case kThemeBrushListViewOddRowBackground:
        *outColor = palette.color(QPalette::Active, QPalette::AlternateBase);
        return true;
    default:
        return false;
    }
}

}  // namespace

OSStatus HIThemeSetFill(ThemeBrush brush, void*, CGContextRef context, HIThemeOrientation) {
    QColor color;
    if (!context)
        return paramErr;
    // The brush is resolved before the context is touched, so an unknown one leaves the current
    // fill colour in place.
    if (!BrushColor(brush, &color))
        return themeInvalidBrushErr;
    CGContextSetRGBFillColor(context, color.redF(), color.greenF(), color.blueF(), color.alphaF());
    return noErr;
}

// Accepts the same brushes as HIThemeSetFill, both going through BrushColor, but changes only the
// stroke colour.
OSStatus HIThemeSetStroke(ThemeBrush brush, void*, CGContextRef context, HIThemeOrientation) {
    QColor color;
    if (!context)
        return paramErr;
    if (!BrushColor(brush, &color))
        return themeInvalidBrushErr;
    CGContextSetRGBStrokeColor(context, color.redF(), color.greenF(), color.blueF(), color.alphaF());
    return noErr;
}

// Channels are 16 bits wide: 0xFFFF is full and 0x7FFF about half, the grey of the inactive and
// disabled colours. On an unknown colour outColor is left unwritten, so callers must test the
// status before using it.
OSStatus GetThemeTextColor(ThemeTextColor color, SInt16, Boolean, RGBColor* outColor) {
    if (!outColor)
        return paramErr;
    switch (color) {
    case kThemeTextColorBlack:
    case kThemeTextColorDialogActive:
    case kThemeTextColorPlacardActive:
    case kThemeTextColorMenuItemActive:
        *outColor = {0, 0, 0};
        return noErr;
    case kThemeTextColorWhite:
    case kThemeTextColorMenuItemSelected:
        *outColor = {0xFFFF, 0xFFFF, 0xFFFF};
        return noErr;
    case kThemeTextColorDialogInactive:
    case kThemeTextColorPlacardInactive:
    case kThemeTextColorMenuItemDisabled:
        *outColor = {0x7FFF, 0x7FFF, 0x7FFF};
        return noErr;
    default:
        return themeBadTextColorErr;
    }
}

OSStatus HIThemeSetTextFill(ThemeTextColor color, void*, CGContextRef context, HIThemeOrientation) {
    if (!context)
        return paramErr;
    RGBColor rgb;
    // The depth and device arguments have no effect, as GetThemeTextColor leaves both unnamed.
    if (OSStatus status = GetThemeTextColor(color, 32, true, &rgb))
        return status;
    // Dividing by 65535 maps the 16-bit channels onto 0 to 1, so 0xFFFF becomes exactly 1. Alpha
    // is fixed at opaque.
    CGContextSetRGBFillColor(context, rgb.red / 65535.0, rgb.green / 65535.0, rgb.blue / 65535.0, 1);
    return noErr;
}

// ---------------------------------------------------------------------------
// The classic drawing state

namespace {

// The flags are needed beside the colours because black is both the initial value and a colour
// that can be set.
struct ThemeDrawingState {
    bool hasBackground = false, hasText = false;
    RGBColor background = {0, 0, 0}, text = {0, 0, 0};
};

// The single state is created on the first call and handed out by reference, so a change through
// one function is seen by the others.
ThemeDrawingState& DrawingState() {
    static ThemeDrawingState state;
    return state;
}

}  // namespace

OSStatus SetThemeBackground(ThemeBrush brush, SInt16, Boolean) {
    QColor color;
    if (!BrushColor(brush, &color))
        return themeInvalidBrushErr;
    // Multiplying by 257 spreads 8 bits over 16 exactly: 255 becomes 65535, and 0x3B becomes
    // 0x3B3B.
    DrawingState().background = {UInt16(color.red() * 257), UInt16(color.green() * 257), UInt16(color.blue() * 257)};
    DrawingState().hasBackground = true;
    return noErr;
}

OSStatus SetThemeTextColor(ThemeTextColor color, SInt16 depth, Boolean isColorDevice) {
    RGBColor rgb;
    // The colour goes into a local first, so a failure keeps the text colour set earlier.
    if (const OSStatus status = GetThemeTextColor(color, depth, isColorDevice, &rgb); status != noErr)
        return status;
    DrawingState().text = rgb;
    DrawingState().hasText = true;
    return noErr;
}

OSStatus NormalizeThemeDrawingState() {
    // Assigning a fresh value clears both flags and both colours at once.
    DrawingState() = ThemeDrawingState();
    return noErr;
}

// The result tells whether a background has been set. A null outColor is allowed for asking just
// that, and without a background outColor keeps its old value, so the caller can preload a
// default.
bool _ThemeDrawingBackground(RGBColor* outColor) {
    if (DrawingState().hasBackground && outColor)
        *outColor = DrawingState().background;
    return DrawingState().hasBackground;
}

// Follows the same contract as _ThemeDrawingBackground, for the text colour; the two flags are
// independent, so either can be set without the other.
bool _ThemeDrawingTextColor(RGBColor* outColor) {
    if (DrawingState().hasText && outColor)
        *outColor = DrawingState().text;
    return DrawingState().hasText;
}
