/*
 * Divides a range of text into pages and draws the requested ones into the open document of a
 * print session. PrintTextJob and FindTextPageBreaks both put a wrapped-line table in the job,
 * build a page loop and run its break pass; PrintTextJob then runs a drawing pass. Both passes go
 * through the same layout code, the first with a null context, so whatever takes up space has to
 * be computed outside the drawing conditions or the pages would no longer match their breaks. The
 * loop's position and line number carry the state from one page to the next. Errors travel as
 * exceptions inside and are turned into a status or an empty list at the two entry points.
 */
#include "textview/CTextPagePrinter.h"

#include "Graphics/NSFont.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFDateFormatter.h"
#include "CoreFoundation/CFLocale.h"
#include "Graphics/TextLineLayout.h"
#include "foundation/CPrefManager.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "textengine/PERec.h"
#include "textengine/PEViewGroup.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr UniChar kLineFeed = 10;
constexpr UniChar kFormFeed = 12;
constexpr UniChar kEllipsis = 0x2026;
constexpr double kFrameInset = 6;
constexpr double kOneInch = 72;
constexpr CGFloat kRuleWidth = 0.25;

// --- Text in a font ---------------------------------------------------------------------

std::u16string UTF16Of(CFStringRef string) {
    // Copies the characters, so the caller may release the string afterwards; null gives empty
    // text.
    std::u16string text;
    if (!string)
        return text;
    text.resize(size_t(CFStringGetLength(string)));
    CFStringGetCharacters(string, CFRangeMake(0, CFStringGetLength(string)), reinterpret_cast<UniChar*>(text.data()));
    return text;
}

// One font as the page draws with it.
class PageFont {
public:
    // The font is kept as a plain pointer with no retain here, so it has to outlive this object.
    explicit PageFont(NSFont* font) : fFont(font), fLineFont(font, true, false) {}
    NSFont* Font() const { return fFont; }
    CGFloat Width(const std::u16string& text) const {
        if (text.empty())
            return 0;
        TextLineLayout layout(fLineFont, reinterpret_cast<const UniChar*>(text.data()), SInt32(text.size()), 0);
        return layout.GetWidth();
    }
    void Draw(CGContextRef context, const std::u16string& text, CGFloat x, CGFloat baseline) const {
        if (text.empty() || !context)
            return;
        TextLineLayout layout(fLineFont, reinterpret_cast<const UniChar*>(text.data()), SInt32(text.size()), 0);
        layout.Draw(context, x, baseline, TextLineColor{0, 0, 0, 1});
    }
    void DrawFlushRight(CGContextRef context, const std::u16string& text, CGFloat right, CGFloat baseline) const {
        // Measures and then draws, so the text is laid out twice; text wider than the space runs
        // out to the left of its start.
        Draw(context, text, right - Width(text), baseline);
    }
    CGFloat Descent() const { return std::fabs(fFont->descender()); }
    CGFloat Leading() const { return std::fabs(fFont->leading()); }
    CGFloat CellHeight() const { return std::fabs(fFont->ascender()) + Descent() + Leading(); }

private:
    NSFont* fFont;
    TextLineFont fLineFont;
};

// The text shortened in its middle (a path keeps both ends) or at its start
// to fit width.
std::u16string FitInWidth(const PageFont& font, const std::u16string& text, CGFloat width, bool atStart) {
    // The result is the longest shortened form that fits, found by dropping one more character per
    // round and measuring again. Cut in the middle, "abcdef" with keep 5 becomes "ab", the
    // ellipsis and "def", the odd character going to the tail; cut at the start it becomes the
    // ellipsis and "bcdef". With keep 0 the ellipsis stands alone, and if even that is too wide
    // the result is empty, as it is for a negative width.
    if (font.Width(text) <= width)
        return text;
    for (size_t keep = text.size(); keep-- > 0;) {
        std::u16string shortened;
        if (atStart) {
            shortened = std::u16string(1, char16_t(kEllipsis)) + text.substr(text.size() - keep);
        } else {
            const size_t head = keep / 2;
            shortened = text.substr(0, head) + char16_t(kEllipsis) + text.substr(text.size() - (keep - head));
        }
        if (font.Width(shortened) <= width)
            return shortened;
    }
    return std::u16string();
}

std::u16string LocalizedText(CFStringRef key) {
    auto text = Adopt(CFCopyLocalizedString(key, nullptr));
    return UTF16Of(text);
}

std::u16string PageCountText(long page, long count) {
    auto format = Adopt(CFCopyLocalizedString(CFSTR("PAGE_HEADER_COUNT_FORMAT"), nullptr));
    // The localized format has to take two int arguments, the page first and the count second; the
    // casts make the passed types agree with that.
    auto text = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format, int(page), int(count)));
    return UTF16Of(text);
}

std::u16string UserText() {
    std::string name;
    struct passwd entry {};
    struct passwd* found = nullptr;
    // The strings of the entry point into this buffer, so the name is copied out while it is still
    // in scope.
    char buffer[4096];
    // The name is the part before the first comma; without a comma find answers npos and substr
    // keeps the whole field. A failed lookup or an empty field leads to empty text, and the header
    // then has no user.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_gecos)
        name = std::string(found->pw_gecos).substr(0, std::string(found->pw_gecos).find(','));
    if (name.empty())
        return std::u16string();
    auto full = Adopt(CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
    auto format = Adopt(CFCopyLocalizedString(CFSTR("PAGE_HEADER_USER_FMT"), nullptr));
    // Get() is needed because a variadic call does not convert the holder to the reference that
    // the format expects.
    auto text = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format, full.Get()));
    return UTF16Of(text);
}

std::u16string DateText(CFAbsoluteTime time) {
    auto locale = Adopt(CFLocaleCopyCurrent());
    if (!locale)
        return std::u16string();
    auto formatter =
        Adopt(CFDateFormatterCreate(nullptr, locale, kCFDateFormatterShortStyle, kCFDateFormatterMediumStyle));
    if (!formatter)
        return std::u16string();
    auto text = Adopt(CFDateFormatterCreateStringWithAbsoluteTime(nullptr, formatter, time));
    return UTF16Of(text);
}

NSFont* HeaderFontOf(NSFont* font) {
    CGFloat size = font->pointSize();
    CPrefManager* prefs = CPrefManager::Shared();
    // Zero, a negative value or missing preferences mean no limit. With a limit of 12, an 18 point
    // font gives a 12 point header and a 10 point font stays at 10.
    const SInt16 maximum = prefs ? prefs->GetShort(CFSTR("MaximumHeaderFontSize")) : 0;
    if (maximum > 0 && size > maximum)
        size = maximum;
    // The bold face is looked up by a built name, which not every family has. The fallbacks are
    // the same face at the limited size and then the job's font itself, at its full size.
    auto boldName = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@-Bold"), font->familyName()));
    if (NSFont* bold = NSFont::fontWithName(const_cast<NSString*>(boldName.Get()), size))
        return bold;
    return NSFont::fontWithName(font->fontName(), size) ?: font;
}

void AddRoundedRect(CGContextRef context, CGRect rect, CGFloat radius) {
    const CGFloat left = CGRectGetMinX(rect), right = CGRectGetMaxX(rect);
    const CGFloat top = CGRectGetMinY(rect), bottom = CGRectGetMaxY(rect);
    // Adds a closed subpath without beginning or stroking a path, so that a caller can collect
    // several rectangles and stroke them together. Each arc call also adds the straight edge that
    // leads to its corner.
    CGContextMoveToPoint(context, left + radius, top);
    CGContextAddArcToPoint(context, right, top, right, bottom, radius);
    CGContextAddArcToPoint(context, right, bottom, left, bottom, radius);
    CGContextAddArcToPoint(context, left, bottom, left, top, radius);
    CGContextAddArcToPoint(context, left, top, right, top, radius);
    CGContextClosePath(context);
}

void StrokeLine(CGContextRef context, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2) {
    // Beginning a path discards the current one, so a path under construction has to be stroked
    // before this is called.
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, x1, y1);
    CGContextAddLineToPoint(context, x2, y2);
    CGContextStrokePath(context);
}

// Edges in page points with y growing downwards, so bottom is the larger value.
struct Area {
    double top, left, bottom, right;
};

// The page loop of one job.
class TextPageLoop {
public:
    // The job's line table has to be in place before this runs, because the line count is taken
    // from it here. The two rectangles must be read before the printing area is worked out from
    // them. A failure raises, so no loop exists with half its geometry.
    TextPageLoop(TextPrintJob* job, PMPageFormat format) : fJob(job), fFormat(format) {
        RaiseIfFailed(PMGetAdjustedPageRect(format, &fPage));
        RaiseIfFailed(PMGetAdjustedPaperRect(format, &fPaper));
        fArea = PrintingArea();
        fLineCount = job->lineTable ? job->lastLine - job->firstLine + 1 : 0;
        fHeaderFont = std::make_unique<PageFont>(HeaderFontOf(job->font));
        fBodyFont = std::make_unique<PageFont>(job->font);
        // Three quarters of the body size, so a 12 point text has 9 point numbers; if that font
        // cannot be made, the numbers use the job's own font.
        fNumberFont = std::make_unique<PageFont>(
            NSFont::fontWithName(job->font->fontName(), job->font->pointSize() * 0.75) ?: job->font);
    }

    // Has to run before Print, which takes the page count and the start of each later page from
    // the breaks. An empty range gives no breaks and so no pages.
    void FindBreaks() {
        fBreaks.clear();
        fPosition = fJob->start;
        fLine = 1;
        const SInt32 end = fJob->start + fJob->length;
        while (fPosition < end) {
            // The zeros do no harm in this pass: the last line affects just the width of the
            // number column, and the page number is used just in drawn header text. Neither
            // changes how many lines fit.
            LayoutPage(false, 0, 0);
            // LayoutPage stops on the character that ends the page, and the two increments then
            // step to the first character and line of the next one. The step also moves the loop
            // forward when a page took no characters.
            fBreaks.push_back({fPosition - fJob->start, fLine});
            ++fLine;
            ++fPosition;
        }
    }

    void Print(PMPrintSession session, PMPrintSettings settings) {
        UInt32 first = 1, last = 9999;
        if (!settings || PMGetFirstPage(settings, &first) != noErr)
            first = 1;
        if (!settings || PMGetLastPage(settings, &last) != noErr)
            last = 9999;
        const UInt32 count = UInt32(fBreaks.size());
        // Clamping to the page count turns an open-ended range into a real one and keeps the
        // indexes into the breaks valid. For a range of 2 to 9999 in a job of three pages, first
        // stays 2 and last becomes 3.
        first = std::min(first, count);
        last = std::min(last, count);
        // Pages before the first requested one are passed with skip set, which opens no page in
        // the session and draws nothing.
        for (UInt32 page = 1; page <= last; ++page)
            PrintOnePage(session, page, page < first);
    }

    const std::vector<TextPageBreak>& Breaks() const { return fBreaks; }

private:
    static void RaiseIfFailed(OSStatus status) {
        if (status != noErr)
            RaiseOSErr(CODE_LOCATION, status);
    }

    Area PrintingArea() const {
        Area area{fPage.top, fPage.left, fPage.bottom, fPage.right};
        const TextPrintJobOptions& options = fJob->options;
        // Converts 16.16 inches to points: 32768 is half an inch, so 32768 / 65536 * 72 gives 36.
        auto points = [](SInt32 fixed) { return double(fixed) / 65536.0 * kOneInch; };
        // A set margin is measured from the paper's edge and replaces the printer's printable
        // edge, whether it lies inside or outside it.
        if (options.leftMargin != kTextPrintMarginUnset)
            area.left = fPaper.left + points(options.leftMargin);
        if (options.topMargin != kTextPrintMarginUnset)
            area.top = fPaper.top + points(options.topMargin);
        if (options.rightMargin != kTextPrintMarginUnset)
            area.right = fPaper.right - points(options.rightMargin);
        if (options.bottomMargin != kTextPrintMarginUnset)
            area.bottom = fPaper.bottom - points(options.bottomMargin);
        // Comes after the margins, so the gutter wins over a left margin that is also set.
        if (options.oneInchGutter)
            area.left = fPaper.left + kOneInch;
        return area;
    }

    void PrintOnePage(PMPrintSession session, UInt32 page, bool skip) {
        fContext = nullptr;
        if (!skip) {
            RaiseIfFailed(PMSessionBeginPageNoDialog(session, fFormat, nullptr));
            // Without a context the page is still begun and ended, so it comes out blank and the
            // page sequence of the document is kept.
            if (PMSessionGetCGGraphicsContext(session, &fContext) != noErr)
                fContext = nullptr;
            if (fContext)
                CGContextSaveGState(fContext);
        }
        if (page == 1) {
            fPosition = fJob->start;
            fLine = 1;
        } else {
            fPosition = fJob->start + fBreaks[page - 2].offset + 1;
            fLine = fBreaks[page - 2].line + 1;
        }
        if (!skip && fContext)
            LayoutPage(true, fBreaks[page - 1].line, page);
        if (!skip) {
            if (fContext)
                CGContextRestoreGState(fContext);
            // The context belongs to the page being ended, so it is dropped first.
            fContext = nullptr;
            RaiseIfFailed(PMSessionEndPageNoDialog(session));
        }
    }

    // Lays out (and with draw, draws) the page that starts at fPosition with
    // line fLine; leaves fPosition on the character that ends it.
    void LayoutPage(bool draw, SInt32 lastLineOfPage, UInt32 page) {
        // Works on a copy, because the frame inset below would otherwise shrink the area again on
        // each page.
        Area area = fArea;
        CGContextRef context = draw ? fContext : nullptr;
        if (context)
            CGContextSetGrayStrokeColor(context, 0, 1);
        if (fJob->options.frame) {
            if (context) {
                CGContextSetLineWidth(context, kRuleWidth);
                const CGRect outer =
                    CGRectMake(area.left, area.top, area.right - area.left, area.bottom - area.top);
                // Both outlines go into one path, the second 2 points inside the first, and are
                // stroked as a double rule.
                CGContextBeginPath(context);
                AddRoundedRect(context, outer, 8);
                AddRoundedRect(context, CGRectInset(outer, 2, 2), 8);
                CGContextStrokePath(context);
            }
            area = {area.top + kFrameInset, area.left + kFrameInset, area.bottom - kFrameInset,
                    area.right - kFrameInset};
        }
        double y = area.top;
        if (fJob->options.headers)
            y = LayoutHeader(context, area, page);
        const CGFloat digitWidth = fJob->options.lineNumbers ? GetMaxDigitAdvance(fJob->font) : 0;
        const CGFloat lineHeight = LineHeightForPrinting(fJob->font, fJob->lineSpacing);
        const double below = fBodyFont->Descent() + fBodyFont->Leading();
        // Baselines start one line height below y, and the last line still needs its descent and
        // leading above the bottom. With y 40, bottom 720, 4 below and a line height of 14, 676 /
        // 14 gives 48 lines; the last baseline is at 712 and its descenders end at 716.
        const long linesPerPage = long(std::floor((area.bottom - y - below) / lineHeight));
        // DrawLine puts text 4 points right of this value, so without numbers the text starts 1
        // point inside the area.
        double textX = area.left - 3;
        if (fJob->options.lineNumbers) {
            const double value = double(lastLineOfPage) + fJob->firstLine;
            // Rounding the logarithm gives the exact digit count or one more, never too few: 10
            // gives 2 and 50 gives 3. Values below 1 are kept away from the logarithm. The width
            // is worked out per page, so the text may start further right on later pages.
            const int digits = value >= 1 ? int(std::lround(std::log10(value))) + 1 : 1;
            textX = digitWidth * digits + area.left + 5;
            // Leaves room for the ellipsis that marks the continued rows of a wrapped line.
            if (fJob->hardLineNumbers)
                textX += fBodyFont->Width(std::u16string(1, char16_t(kEllipsis)));
            if (context) {
                CGContextSetGrayStrokeColor(context, 0.5, 1);
                // The two rules lie 1 point either side of textX; numbers end 4 points left of it
                // and text begins 4 points right of it. Black is set again afterwards for later
                // strokes.
                CGContextSetLineWidth(context, kRuleWidth);
                StrokeLine(context, textX - 1, y, textX - 1, area.bottom);
                StrokeLine(context, textX + 1, y, textX + 1, area.bottom);
                CGContextSetGrayStrokeColor(context, 0, 1);
            }
        }
        // DrawLine reads this, so it has to be set before the lines are laid out.
        fPrintLeft = textX;
        if (fJob->lineTable)
            LayoutWrappedLines(context, linesPerPage, y + lineHeight, lineHeight);
        else
            LayoutHardLines(context, linesPerPage, y + lineHeight, lineHeight);
    }

    // The two-line header; answers the top of the body.
    double LayoutHeader(CGContextRef context, const Area& area, UInt32 page) {
        const PageFont& font = *fHeaderFont;
        // The header's height depends on the font and on whether there is a time stamp, not on the
        // page's texts. That lets the break pass reserve the space while the page count is still
        // unknown.
        const double y1 = area.top + LineHeightForPrinting(font.Font(), 1);
        double lastBaseline = y1;
        if (context) {
            const std::u16string count = PageCountText(long(page), long(fBreaks.size()));
            const CGFloat countWidth = font.Width(count);
            font.Draw(context, count, area.right - countWidth, y1);
            if (fJob->jobName) {
                // The count keeps its full width and the name gets what is left less a gap of 10
                // points, shortened in the middle so that both ends of a path stay readable.
                const CGFloat room = std::floor(area.right - countWidth) - 10 - area.left;
                font.Draw(context, FitInWidth(font, UTF16Of(fJob->jobName), room, false), area.left, y1);
            }
        }
        if (fJob->timeStamp != 0) {
            const double y2 = y1 + font.CellHeight();
            lastBaseline = y2;
            if (context) {
                // Descent and leading are taken off again, so the second line's baseline lies one
                // ascender below the first. With an ascender of 10, descent 2 and leading 1, y2 is
                // y1 + 13 and the text is drawn at y1 + 10.
                const double baseline = y2 - (font.Descent() + font.Leading());
                const std::u16string label = LocalizedText(fJob->options.timeStampIsPrintDate
                                                               ? CFSTR("PAGE_HEADER_PRINT_DATE")
                                                               : CFSTR("PAGE_HEADER_SAVE_DATE"));
                font.Draw(context, label, area.left, baseline);
                double x = area.left + font.Width(label);
                const std::u16string date = DateText(fJob->timeStamp);
                const std::u16string user = UserText();
                if (!date.empty()) {
                    font.Draw(context, date, x, baseline);
                    x += font.Width(date) + 5;
                    // The user gets the room right of the date and loses characters from its
                    // start, so that its end stays flush with the right edge.
                    if (!user.empty())
                        font.DrawFlushRight(context, FitInWidth(font, user, area.right - x, true), area.right,
                                            baseline);
                } else if (!user.empty()) {
                    font.DrawFlushRight(context, user, area.right, baseline);
                }
            }
        }
        const double separator = lastBaseline + font.Descent() + font.Leading() + 4;
        if (context) {
            CGContextSetLineWidth(context, kRuleWidth);
            StrokeLine(context, area.left, separator, area.right, separator);
            StrokeLine(context, area.left, separator - 2, area.right, separator - 2);
        }
        return separator + 4;
    }

    void LayoutHardLines(CGContextRef context, long linesPerPage, double baseline, double lineHeight) {
        const UniChar* text = fJob->text;
        const SInt32 end = fJob->start + fJob->length;
        SInt16 remaining = SInt16(linesPerPage);
        SInt32 lineStart = fPosition;
        SInt32 position = fPosition;
        while (true) {
            if (position >= end) {
                // The end of the range closes the last line even without a terminator; a range
                // that ends in a line feed therefore gets an empty, numbered last line if the page
                // has room for it.
                if (context)
                    DrawLine(context, false, LineNumberOf(fLine), 0, baseline, text + lineStart, position - lineStart);
                ++fLine;
                break;
            }
            const UniChar c = text[position];
            if (c != kLineFeed && c != kFormFeed) {
                ++position;
                continue;
            }
            if (context)
                DrawLine(context, false, LineNumberOf(fLine), 0, baseline, text + lineStart, position - lineStart);
            if (c == kFormFeed) {
                // A line feed directly after a form feed is taken as part of the page's end, so
                // the next page does not open with an empty line. This applies if at least one
                // more character of the range follows the line feed.
                if (position < end - 2 && text[position + 1] == kLineFeed)
                    ++position;
                break;
            }
            // Leaves before line and position move on, so they stay on the last line and its line
            // feed, as FindBreaks expects. A range that ends exactly there gives no extra empty
            // page.
            if (--remaining == 0)
                break;
            ++fLine;
            ++position;
            lineStart = position;
            baseline += lineHeight;
        }
        fPosition = position;
    }

    SInt32 LineNumberOf(SInt32 line) const { return fJob->options.lineNumbers ? fJob->firstLine + line : 0; }

    void LayoutWrappedLines(CGContextRef context, long linesPerPage, double baseline, double lineHeight) {
        const PELineInfoRec* table = fJob->lineTable;
        SInt32 position = fPosition;
        SInt32 taken = 0;
        SInt32 lastLength = 0;
        // A page without room for a line takes every line up to a form feed.
        const long limit = linesPerPage > 0 ? linesPerPage : fLineCount;
        while (taken < limit && fLine <= fLineCount) {
            // The table covers the whole pane, while fLine counts from 1 within the range, hence
            // the offset and the - 1.
            const PELineInfoRec& entry = table[fJob->firstLine + fLine - 1];
            const SInt32 length = entry.length;
            if (context) {
                SInt32 drawn = length;
                // Entry lengths can include the terminator, which moves the position but must not
                // reach the hook as a character to draw.
                while (drawn > 0 && (fJob->text[position + drawn - 1] == kLineFeed ||
                                     fJob->text[position + drawn - 1] == kFormFeed))
                    --drawn;
                bool continuation = false;
                // Has to come before fLine and taken are advanced, since both decide the number.
                const SInt32 number = WrappedLineNumber(position, taken == 0, &continuation);
                DrawLine(context, continuation, number, entry.indent, baseline, fJob->text + position, drawn);
            }
            ++taken;
            lastLength = length;
            const bool formFeed = length > 0 && fJob->text[position + length - 1] == kFormFeed;
            position += length;
            ++fLine;
            baseline += lineHeight;
            if (formFeed)
                break;
        }
        if (taken > 0) {
            position -= std::min(lastLength, SInt32(1));
            --fLine;
        }
        fPosition = position;
    }

    SInt32 WrappedLineNumber(SInt32 position, bool firstOnPage, bool* continuation) const {
        *continuation = false;
        if (!fJob->options.lineNumbers)
            return 0;
        if (!fJob->hardLineNumbers || !fJob->record)
            return fJob->firstLine + fLine;
        // The position is an index into the job's text and is used here as an offset in the
        // record, so the two have to count from the same character.
        const SInt32 hardLine = fJob->record->lineIndex.GetLineOfOffset(position);
        if (fJob->record->lineIndex.GetLineStart(hardLine) == position)
            return hardLine + 1;
        *continuation = true;
        return firstOnPage ? hardLine + 1 : 0;
    }

    void DrawLine(CGContextRef context, bool continuation, SInt32 number, float indent, double baseline,
                  const UniChar* characters, SInt32 count) {
        // An empty line skips the hook but still gets its number. The saved state keeps the hook's
        // changes of colour, font or clip from reaching the number and the next lines.
        if (count > 0 && fJob->hook) {
            CGContextSaveGState(context);
            const CGPoint origin = CGPointMake(4 + fPrintLeft + indent, baseline);
            fJob->hook(characters, count, context, &origin, fJob->hookReference);
            CGContextRestoreGState(context);
        }
        if (number == 0 && !continuation)
            return;
        // The temporary string lives to the end of the full expression, by which time its
        // characters have been copied.
        std::u16string text = number > 0 ? UTF16Of(Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%lu"),
                                                                                  (unsigned long)number)))
                                          : std::u16string();
        if (continuation)
            text += char16_t(kEllipsis);
        fNumberFont->DrawFlushRight(context, text, fPrintLeft - 4, baseline);
    }

    TextPrintJob* fJob;
    PMPageFormat fFormat;
    PMRect fPage{};
    PMRect fPaper{};
    Area fArea{};
    SInt32 fLineCount = 0;
    // Counts from 1 within the printed range, not within the document.
    SInt32 fLine = 1;
    // An index into the job's whole text; the breaks store it relative to the range's start.
    SInt32 fPosition = 0;
    double fPrintLeft = 0;
    // Null outside a drawn page.
    CGContextRef fContext = nullptr;
    std::vector<TextPageBreak> fBreaks;
    std::unique_ptr<PageFont> fHeaderFont;
    std::unique_ptr<PageFont> fBodyFont;
    std::unique_ptr<PageFont> fNumberFont;
};

// The wrapped-line table of the print record's main pane, set in the job for
// the job's life.
class StWrappedLineTable {
public:
    // Has to be built before the page loop and outlive it, as the loop reads the table through the
    // job. Without soft wrapping the pointer is set to null, which selects the layout by line
    // feeds.
    explicit StWrappedLineTable(TextPrintJob* job) : fJob(job) {
        PEView* pane = job->record ? PEGetMainView(job->record) : nullptr;
        if (pane && pane->group && (pane->group->wrapMode == kPEWrapToWindow ||
                                    pane->group->wrapMode == kPEWrapToCharacters)) {
            fTable.reset(PECopyWrappedLineTable(pane));
            if (!fTable)
                RaiseOSErr(CODE_LOCATION, memFullErr);
        }
        job->lineTable = fTable.get();
    }
    // The table is freed with this object, so the job must not keep pointing to it.
    ~StWrappedLineTable() { fJob->lineTable = nullptr; }
    StWrappedLineTable(const StWrappedLineTable&) = delete;
    StWrappedLineTable& operator=(const StWrappedLineTable&) = delete;

private:
    TextPrintJob* fJob;
    std::unique_ptr<PELineInfoRec[]> fTable;
};

}  // namespace

CGFloat LineHeightForPrinting(const NSFont* font, float lineSpacing) {
    const double ascender = std::fabs(font->ascender());
    const double descender = std::fabs(font->descender());
    const double leading = std::fabs(font->leading());
    // Metrics that add up to almost nothing would make the lines overlap, so the height comes from
    // the point size instead: 13 points give 15.6, rounded up to 16.
    if (ascender + descender + leading <= 1) {
        DebugLogAppendFormat(0, CFSTR("The font %@ has incorrect or malformed metrics, trying a different calculation"),
                             font);
        return std::ceil(font->pointSize() * 1.2);
    }
    // The spacing stretches the ascender part alone, and values below 1 count as 1. An ascender of
    // 12, descender 3 and leading 1 at spacing 1.5 give 18 + 3 + 1 = 22.
    return CGFloat(float(std::max(double(lineSpacing), 1.0) * ascender)) + descender + leading;
}

CGFloat GetMaxDigitAdvance(const NSFont* font) {
    TextLineFont lineFont(font, true, false);
    CGFloat widest = 0;
    for (UniChar digit = '0'; digit <= '9'; ++digit) {
        const CGFloat advance = lineFont.AdvanceOf(&digit, 1);
        // Comparing with the rounded value still yields the rounded maximum; the result may be
        // slightly below the true width, as 6.4 gives 6.
        if (advance > widest)
            widest = std::round(advance);
    }
    return widest;
}

// The job and its font and text must be set. A failure answers an empty list, which a caller
// cannot tell from an empty range.
std::vector<TextPageBreak> FindTextPageBreaks(TextPrintJob* job, PMPageFormat pageFormat) {
    try {
        StWrappedLineTable table(job);
        TextPageLoop loop(job, pageFormat);
        loop.FindBreaks();
        return loop.Breaks();
    } catch (const Exception&) {
        return {};
    }
}

OSStatus PrintTextJob(TextPrintJob* job, PMPrintSession session, PMPageFormat pageFormat, PMPrintSettings settings) {
    if (!job || !job->font || !job->text)
        return paramErr;
    try {
        // Declared before the loop so that it is destroyed after it, also when an exception leaves
        // the block.
        StWrappedLineTable table(job);
        TextPageLoop loop(job, pageFormat);
        loop.FindBreaks();
        loop.Print(session, settings);
        return noErr;
    } catch (const Exception& exception) {
        return exception.GetOSStatus();
    }
}
