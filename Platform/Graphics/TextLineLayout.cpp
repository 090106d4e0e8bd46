#include "Graphics/TextLineLayout.h"

#include "Graphics/NSFontQt.h"
#include "Graphics/CGContextQt.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

struct TextLineFont::Impl {
    QFont font;
    QFontMetricsF metrics;
    std::vector<float> advances;  // by code unit; NaN until asked
    float ascii[0x80] = {};       // printable ASCII, measured at once
    float uniformASCII = -1;      // the advance every printable ASCII character has, or -1
    QFont alone;                  // the font without fallback fonts
    QRawFont raw;                 // its own glyphs
    std::vector<int8_t> own;      // by code unit: whether it has the glyph; -1 until asked
    explicit Impl(const QFont& f)
        : font(f), metrics(f, NSFontReferenceDevice()), advances(0x10000, std::numeric_limits<float>::quiet_NaN()),
          alone(f), own(0x10000, -1) {
        for (int c = 0x20; c < 0x7F; ++c)
            ascii[c] = static_cast<float>(metrics.horizontalAdvance(QChar(c)));
        if (std::all_of(ascii + 0x21, ascii + 0x7F, [&](float advance) { return advance == ascii[0x20]; }))
            uniformASCII = ascii[0x20];
        alone.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoFontMerging));
        raw = QRawFont::fromFont(f);
    }
    bool HasOwnGlyph(UniChar c) {
        int8_t& has = own[c];
        if (has < 0)
            has = raw.isValid() && raw.supportsCharacter(QChar(c)) ? 1 : 0;
        return has == 1;
    }
};

namespace {

QFont MakeFont(const NSFont* font, bool antialias, bool ligatures) {
    QFont qfont = font ? NSFontGetQFont(font) : QFont();
    if (!font) {
        qfont.setStyleHint(QFont::Monospace);
        qfont.setFamily(QStringLiteral("monospace"));
        qfont.setPointSizeF(12);
    }
    int strategy = (antialias ? QFont::PreferAntialias : QFont::NoAntialias) | QFont::PreferQuality;
    // Without ligatures, simple scripts are set glyph by glyph.
    if (!ligatures)
        strategy |= QFont::PreferNoShaping;
    qfont.setStyleStrategy(QFont::StyleStrategy(strategy));
    qfont.setKerning(true);
    return qfont;
}

QColor ToQColor(TextLineColor color) {
    return QColor::fromRgbF(static_cast<float>(std::clamp<CGFloat>(color.red, 0, 1)),
                            static_cast<float>(std::clamp<CGFloat>(color.green, 0, 1)),
                            static_cast<float>(std::clamp<CGFloat>(color.blue, 0, 1)),
                            static_cast<float>(std::clamp<CGFloat>(color.alpha, 0, 1)));
}

}  // namespace

TextLineFont::TextLineFont(const NSFont* font, bool antialias, bool ligatures)
    : fImpl(std::make_unique<Impl>(MakeFont(font, antialias, ligatures))), fAntialias(antialias) {}

TextLineFont::~TextLineFont() = default;

CGFloat TextLineFont::Ascent() const { return fImpl->metrics.ascent(); }
CGFloat TextLineFont::Descent() const { return fImpl->metrics.descent(); }
CGFloat TextLineFont::Leading() const { return fImpl->metrics.leading(); }
CGFloat TextLineFont::MaximumAdvance() const { return fImpl->metrics.maxWidth(); }

CGFloat TextLineFont::AdvanceOf(const UniChar* chars, SInt32 length) const {
    if (!chars || length <= 0)
        return 0;
    return fImpl->metrics.horizontalAdvance(
        QString::fromRawData(reinterpret_cast<const QChar*>(chars), static_cast<qsizetype>(length)));
}

namespace {

// The controls a line lays out as wide as their own advance, side by side
// (NUL and its kind: no glyph, so the font's fallbacks would be searched for
// each one); tab, the breaks, form feed and the C1 controls are not such.
bool IsPlainControl(UniChar c) { return c < 0x09 || (c >= 0x0E && c < 0x20) || c == 0x7F; }

// Units whose width depends on their neighbours (or that are not characters).
bool NeedsShaping(UniChar c) {
    if (IsPlainControl(c))
        return false;
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x0300 && c < 0x0370) || (c >= 0x0483 && c < 0x048A) ||
           (c >= 0x0590 && c < 0x1100) || (c >= 0x1700 && c < 0x1E00) || (c >= 0x200B && c < 0x2070) ||
           (c >= 0x20D0 && c < 0x2100) || (c >= 0xA800 && c < 0xABFF) || (c >= 0xD800 && c < 0xE000) ||
           (c >= 0xFB00 && c < 0xFE30) || (c >= 0xFE70 && c < 0xFF00) || c >= 0xFFF0;
}

// Whether every unit is printable ASCII (0x20 to 0x7E), four units a step.
bool AllPrintableASCII(const UniChar* chars, SInt32 length) {
    constexpr uint64_t kLanes = 0x0001000100010001ULL;
    SInt32 i = 0;
    for (; i + 4 <= length; i += 4) {
        uint64_t word;
        std::memcpy(&word, chars + i, sizeof word);
        // Below 0x80 in every lane; then at least 0x20 and not 0x7F, each lane
        // added to without carrying into the next.
        if ((word & (0xFF80 * kLanes)) != 0 || ((word + 0x60 * kLanes) & (0x80 * kLanes)) != 0x80 * kLanes ||
            ((word + kLanes) & (0x80 * kLanes)) != 0)
            return false;
    }
    for (; i < length; ++i)
        if (chars[i] < 0x20 || chars[i] >= 0x7F)
            return false;
    return true;
}

}  // namespace

CGFloat TextLineFont::UniformASCIIAdvance() const { return fImpl->uniformASCII; }

CGFloat TextLineFont::PlainAdvanceOf(const UniChar* chars, SInt32 length) const {
    if (!chars || length < 0)
        return -1;
    // A fixed-pitch run of ASCII is its column count wide (the same sum: a
    // float added up in a double is exact for any run this long).
    if (fImpl->uniformASCII >= 0 && AllPrintableASCII(chars, length))
        return static_cast<double>(fImpl->uniformASCII) * length;
    double sum = 0;
    for (SInt32 i = 0; i < length; ++i) {
        UniChar c = chars[i];
        if (c >= 0x20 && c < 0x7F) {
            sum += fImpl->ascii[c];
            continue;
        }
        if (NeedsShaping(c))
            return -1;
        float& advance = fImpl->advances[c];
        if (std::isnan(advance))
            advance = static_cast<float>(fImpl->metrics.horizontalAdvance(QChar(c)));
        sum += advance;
    }
    return sum;
}

namespace {

// The font a run is set in. A run of the font's own characters beside
// controls that no font has a glyph for (NUL and its kind) is set in the
// font alone: it looks the same, and the fallback fonts are not all searched
// again for every such control.
const QFont& FontForRun(TextLineFont::Impl& font, const UniChar* chars, SInt32 length) {
    bool control = false;
    for (SInt32 i = 0; i < length; ++i) {
        const UniChar c = chars[i];
        if (IsPlainControl(c))
            control = true;
        else if (!(c >= 0x20 && c < 0x7F) && c != '\t' && !font.HasOwnGlyph(c))
            return font.font;
    }
    return control ? font.alone : font.font;
}

}  // namespace

struct TextLineLayout::Impl {
    QString text;
    QTextLayout layout;
    QList<QTextLayout::FormatRange> formats;
    bool laidOut = false;
    CGFloat tabWidth;

    Impl(const TextLineFont& font, const UniChar* chars, SInt32 length, CGFloat tab)
        : text(reinterpret_cast<const QChar*>(chars), static_cast<qsizetype>(std::max<SInt32>(length, 0))),
          layout(text, FontForRun(*font.GetImpl(), chars, std::max<SInt32>(length, 0)), NSFontReferenceDevice()),
          tabWidth(tab) {}

    QTextLine& Line() {
        if (!laidOut) {
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            option.setTabStopDistance(tabWidth > 0 ? tabWidth : 1);
            option.setFlags(QTextOption::IncludeTrailingSpaces);
            layout.setTextOption(option);
            layout.setFormats(formats);
            layout.setCacheEnabled(true);
            layout.beginLayout();
            line = layout.createLine();
            if (line.isValid())
                line.setPosition(QPointF(0, 0));
            layout.endLayout();
            laidOut = true;
        }
        return line;
    }

    QTextLine line;
};

TextLineLayout::TextLineLayout(const TextLineFont& font, const UniChar* chars, SInt32 length, CGFloat tabWidth)
    : fImpl(std::make_unique<Impl>(font, chars, length, tabWidth)) {}

TextLineLayout::~TextLineLayout() = default;

void TextLineLayout::SetColor(SInt32 start, SInt32 length, TextLineColor color) {
    if (start < 0 || length <= 0)
        return;
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = length;
    range.format.setForeground(ToQColor(color));
    fImpl->formats.append(range);
    fImpl->laidOut = false;
}

void TextLineLayout::SetUnderline(SInt32 start, SInt32 length, bool thick) {
    if (start < 0 || length <= 0)
        return;
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = length;
    range.format.setFontUnderline(true);
    range.format.setUnderlineStyle(thick ? QTextCharFormat::SingleUnderline : QTextCharFormat::DotLine);
    fImpl->formats.append(range);
    fImpl->laidOut = false;
}

SInt32 TextLineLayout::GetLength() const { return static_cast<SInt32>(fImpl->text.size()); }

CGFloat TextLineLayout::GetWidth() {
    QTextLine& line = fImpl->Line();
    return line.isValid() ? line.horizontalAdvance() : 0;
}

CGFloat TextLineLayout::GetOffsetForIndex(SInt32 index) {
    QTextLine& line = fImpl->Line();
    if (!line.isValid())
        return 0;
    index = std::clamp<SInt32>(index, 0, GetLength());
    return line.cursorToX(index);
}

SInt32 TextLineLayout::GetIndexForPosition(CGFloat x, bool* leadingEdge) {
    QTextLine& line = fImpl->Line();
    SInt32 index = line.isValid() ? line.xToCursor(x, QTextLine::CursorBetweenCharacters) : 0;
    if (leadingEdge)
        *leadingEdge = line.isValid() ? x >= line.cursorToX(index) : true;
    return index;
}

void TextLineLayout::Draw(CGContextRef context, CGFloat x, CGFloat y, TextLineColor defaultColor) {
    QPainter* painter = CGContextGetQPainter(context);
    QTextLine& line = fImpl->Line();
    if (!painter || !line.isValid())
        return;
    painter->save();
    painter->setPen(ToQColor(defaultColor));
    fImpl->layout.draw(painter, QPointF(x, y - line.ascent()));
    painter->restore();
}
