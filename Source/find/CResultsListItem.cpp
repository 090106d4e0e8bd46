/*
 * Paints the rows of a results list: entry rows with a kind label, heading and message, and file
 * rows with a name and counts. Draw lets the base class paint first, settles the text rectangle
 * and passes it to DrawEntry or DrawFile by the node's kind. Both build a line from left to right:
 * SetTextColour sets the context's fill, DrawPiece draws with it and returns the x where the next
 * piece starts. The search variant has its own two drawing methods, which lay everything on one
 * line whatever the list's flag says.
 */
#include "find/CResultsListItem.h"

#include "Graphics/NSFont.h"
#include "HIToolbox/HITheme.h"
#include "find/CResultsList.h"
#include "find/ResultsStringLists.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"

#include <algorithm>

namespace {

// Counted in UTF-16 units; what lies beyond is dropped without a mark.
constexpr CFIndex kLongestSearchMessage = 256;
// Items of the kSearchResultStrings list.
enum : SInt16 {
    kOneMatch = 3,
    kMatches = 4,
    kWarningsOnly = 5,
    kMatchesAndWarnings = 6,
};
// Items of kResultStrings; items 1 to 5 of that list are the kind labels. Each noun is the
// singular, and the item after it must be its plural.
enum : SInt16 {
    kHeadingWithLine = 6,
    kHeadingWithoutLine = 8,
    kErrorNoun = 16,
    kWarningNoun = 18,
    kOtherNoun = 20,
};

NSFont* ListFont() {
    NSFont* font = NSFont::systemFontOfSize(NSFont::smallSystemFontSize());
    // The small system font stands in when there is no preference manager, and is also handed to
    // the lookup as its default. The font is looked up again for each row drawn.
    if (CPrefManager* prefs = CPrefManager::Shared())
        font = prefs->GetFontForLanguage('null', CFSTR("ListDisplayFont"), font);
    return font;
}

// Finds the bold face by building a name, so family "Menlo" asks for "Menlo-Bold". A family with
// no face of that name keeps the regular font, so the result is null only if the font given was.
NSFont* BoldForm(NSFont* font) {
    auto name = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@-Bold"), font->familyName()));
    NSFont* bold = NSFont::fontWithName(const_cast<NSString*>(name.Get()), font->pointSize());
    return bold ? bold : font;
}

// The message on one line: every line break (and, for search rows, tab) a space.
ObjectRef<CFStringRef> OneLine(CFStringRef text) {
    // Null becomes an empty string, so callers can use the result without a null test.
    if (!text)
        return Adopt(CFStringCreateCopy(nullptr, CFSTR("")));
    auto copy = Adopt(CFStringCreateMutableCopy(nullptr, 0, text));
    // The pair must go first: replaced singly, "\r\n" would turn into two spaces instead of one.
    for (CFStringRef lineBreak : {CFSTR("\r\n"), CFSTR("\r"), CFSTR("\n")})
        CFStringFindAndReplace(copy, lineBreak, CFSTR(" "), CFRangeMake(0, CFStringGetLength(copy)), 0);
    return ObjectRef<CFStringRef>(copy.Get());
}

// The heading of an entry with a file name: "name, line n:" or "name:"; null without a name.
ObjectRef<CFStringRef> CopyHeading(XQResultEntry* entry) {
    auto name = Adopt(entry->copyFileNameForDisplay());
    if (!name || CFStringGetLength(name) == 0)
        return {};
    const long line = entry->lineNumber();
    return Adopt(line > 0 ? CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kResultStrings,
                                                                           kHeadingWithLine, name.Get(), line)
                          : CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kResultStrings,
                                                                           kHeadingWithoutLine, name.Get()));
}

// Draws the text with its baseline at `baseline` from `left`, cut at `right`;
// answers where the next piece starts.
float DrawPiece(CFStringRef text, NSFont* font, float left, float right, float baseline, CGContextRef context) {
    // With no text or no room left the position comes back unchanged, so a row can chain its
    // pieces without testing each one.
    if (!text || CFStringGetLength(text) == 0 || left >= right)
        return left;
    HIThemeTextInfo info;
    info.fontID = kThemeSpecifiedFontID;
    info.font = font;
    info.truncationPosition = kHIThemeTextTruncationEnd;
    info.truncationMaxLines = 1;
    // Measured as drawn: a line centred on y has its baseline at y + offset / 2.
    CGFloat width = 0, height = 0, offset = 0;
    // A width of 0 measures the text unwrapped and uncut. The returned position can therefore lie
    // beyond `right` when the drawn text was truncated, and the test above then skips the pieces
    // that follow.
    HIThemeGetTextDimensions(text, 0, &info, &width, &height, &offset);
    // The relation above solved for the centre: with baseline 40, offset 6 and height 12 the
    // centre is 37 and the box starts at 31, 13 high.
    const float centre = baseline - float(offset) / 2;
    const HIRect box = CGRectMake(left, centre - float(height) / 2, right - left, float(height) + 1);
    HIThemeDrawTextBox(text, &box, &info, context, kHIThemeOrientationNormal);
    return left + float(width);
}

// Selection wins over everything: a selected row is white at full strength even when its kind is
// filtered out. Otherwise a null colour means black, and a disabled row is drawn at 0.4 alpha. The
// fill stays in force until the next call, so call this before each piece that changes colour.
void SetTextColour(CGContextRef context, bool selected, bool enabled, const ResultKindColour* colour) {
    if (selected) {
        HIThemeSetTextFill(kThemeTextColorWhite, nullptr, context, kHIThemeOrientationNormal);
        return;
    }
    const float alpha = enabled ? 1 : 0.4f;
    if (colour)
        CGContextSetRGBFillColor(context, colour->red, colour->green, colour->blue, alpha);
    else
        CGContextSetRGBFillColor(context, 0, 0, 0, alpha);
}

// The fonts of a row and the baselines of its lines: two-line rows put the
// first at the middle less the descent less 2 and the second at the bottom
// less the descent less 2; one-line rows put theirs at the bottom less the
// descent less 3.
struct RowLines {
    // Keep `font` declared before `bold`: members are initialised in declaration order, and
    // BoldForm reads `font`.
    NSFont* font;
    NSFont* bold;
    float first, second;
    RowLines(const Rect& text, bool oneLine) : font(ListFont()), bold(BoldForm(font)) {
        // NSFont gives the descender as a negative number; it is turned positive here. With a
        // descent of 3, a two-line row from 0 to 30 gets baselines 10 and 25, and a one-line row
        // ending at 16 gets 10.
        const float descent = -float(font->descender());
        first = oneLine ? text.bottom - descent - 3 : (text.top + text.bottom) / 2 - descent - 2;
        second = text.bottom - descent - 2;
    }
};

ObjectRef<CFStringRef> ResultString(SInt16 index) {
    return Adopt(CFStringCreateFromStringListResource(nullptr, kResultStrings, index));
}

}  // namespace

// Gives the full-strength colour only; SetTextColour adds the dimming. An unlisted kind falls to
// black, the colour of ordinary text.
ResultKindColour ResultKindColourOf(long kind) {
    switch (kind) {
    case 1:
    case 4:
        return {0, 0, 1};
    case 2:
    case 3:
        return {1, 0, 0};
    default:
        return {0, 0, 0};
    }
}

// Zero counts are left out, so three zeros give an empty string, which DrawPiece skips. Counts of
// 1, 0 and 3 give "1" with item 16, a comma, then "3" with item 21.
ObjectRef<CFStringRef> CopyResultCountsText(long errors, long warnings, long others) {
    auto text = Adopt(CFStringCreateMutable(nullptr, 0));
    const std::pair<long, SInt16> counts[] = {{errors, kErrorNoun}, {warnings, kWarningNoun}, {others, kOtherNoun}};
    for (const auto& [count, noun] : counts) {
        if (count == 0)
            continue;
        // Tests the text built so far rather than the position in the array, so a skipped first
        // count leaves no leading comma.
        if (CFStringGetLength(text) > 0)
            CFStringAppend(text, CFSTR(", "));
        auto word = ResultString(SInt16(count == 1 ? noun : noun + 1));
        auto piece = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%ld %@"), count, word.Get()));
        CFStringAppend(text, piece);
    }
    return ObjectRef<CFStringRef>(text.Get());
}

CResultsListItem::CResultsListItem(CResultsList* list, CResultsNode* node) : CHierListItem(list, node), fResults(list) {}

// Two-line rows are inset by 4 on the left; one-line rows use the whole frame.
Rect CResultsListItem::GetTextFrame(const Rect& frame) const {
    Rect text = frame;
    if (!fResults->HasOneLineRows())
        text.left += 4;
    return text;
}

void CResultsListItem::Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) {
    // Copied before the base call, which takes rowRect by reference and may change it; the
    // original edges are needed below.
    const Rect row = rowRect;
    CHierListItem::Draw(rowRect, update, context);
    if (!context)
        return;
    Rect text = rowRect;
    // A flat list takes back the row's own left edge; the other modes keep the one the base call
    // left. The right edge is the row's own in every mode.
    if (fResults->IsFlat())
        text.left = row.left;
    text.right = row.right;
    auto* node = static_cast<CResultsNode*>(GetNode());
    // DrawEntry and DrawFile use the node and its entry without testing them, so this check must
    // stay ahead of both.
    if (!node || !node->Entry())
        return;
    // Keeps the fill colours set for this row from reaching whatever is drawn next in the same
    // context.
    CGContextSaveGState(context);
    const bool selected = !IsDrawnUnselected();
    if (node->Kind() == kResultsFileNode)
        DrawFile(GetTextFrame(text), context, selected);
    else
        DrawEntry(GetTextFrame(text), context, selected);
    CGContextRestoreGState(context);
}

// Puts the bold label in the kind's colour, then the heading in the ordinary colour. The message
// follows on the same line in one-line rows; otherwise it goes on the second line, indented by 10
// and independent of where the first line ended.
void CResultsListItem::DrawEntry(const Rect& text, CGContextRef context, bool selected) {
    auto* node = static_cast<CResultsNode*>(GetNode());
    XQResultEntry* entry = node->Entry();
    const RowLines lines(text, fResults->HasOneLineRows());
    NSFont* font = lines.font;
    NSFont* bold = lines.bold;
    const bool oneLine = fResults->HasOneLineRows();
    const float first = lines.first;
    const long kind = entry->resultKind();
    const ResultKindColour colour = ResultKindColourOf(kind);
    float x = text.left;
    // Kinds 0 to 4 map to items 1 to 5, so kind 2 takes item 3. A kind outside that range takes
    // item 1, like kind 0.
    auto label = ResultString(SInt16(kind >= 0 && kind <= 4 ? kind + 1 : 1));
    SetTextColour(context, selected, node->IsEnabled(), &colour);
    x = DrawPiece(label, bold, x, text.right - 5, first, context);
    // The gap is added only after a label that has text: from left 10, a label 30 wide puts the
    // heading at 44, while an empty one leaves it at 10.
    if (CFStringGetLength(label) > 0)
        x += 4;
    SetTextColour(context, selected, node->IsEnabled(), nullptr);
    if (auto heading = CopyHeading(entry))
        x = DrawPiece(heading, font, x, text.right - 5, first, context) + 4;
    auto message = OneLine(entry->messageString());
    if (oneLine)
        DrawPiece(message, font, x, text.right - 5, first, context);
    else
        DrawPiece(message, font, text.left + 10, text.right - 5, lines.second, context);
}

// The name comes from the row's entry, the file's first, while the counts come from the node's own
// tallies. One-line rows join the two with a colon; two-line rows put the counts on the second
// line, flush with the name.
void CResultsListItem::DrawFile(const Rect& text, CGContextRef context, bool selected) {
    auto* node = static_cast<CResultsNode*>(GetNode());
    XQResultEntry* entry = node->Entry();
    const RowLines lines(text, fResults->HasOneLineRows());
    NSFont* font = lines.font;
    const bool oneLine = fResults->HasOneLineRows();
    const float first = lines.first;
    // A file whose first entry is an error is named in red.
    const ResultKindColour red = ResultKindColourOf(kResultError);
    SetTextColour(context, selected, node->IsEnabled(), entry->resultKind() == kResultError ? &red : nullptr);
    auto name = Adopt(fResults->ShowsFullPaths() ? entry->copyPathStringForExport() : entry->copyFileNameForDisplay());
    float x = DrawPiece(name, lines.bold, text.left, text.right - 5, first, context);
    SetTextColour(context, selected, node->IsEnabled(), nullptr);
    auto counts = CopyResultCountsText(node->errors, node->warnings, node->others);
    if (oneLine) {
        x = DrawPiece(CFSTR(": "), font, x, text.right - 5, first, context);
        DrawPiece(counts, font, x, text.right - 5, first, context);
    } else {
        DrawPiece(counts, font, text.left, text.right - 5, lines.second, context);
    }
}

// --- Search results rows ------------------------------------------------------------------------

ObjectRef<CFStringRef> CopySearchResultMessage(CFStringRef message) {
    if (!message)
        return Adopt(CFStringCreateCopy(nullptr, CFSTR("")));
    // Cut before the loop, so a very long matched line costs at most 256 steps.
    const CFIndex length = std::min(CFStringGetLength(message), kLongestSearchMessage);
    auto cut = Adopt(CFStringCreateMutable(nullptr, 0));
    for (CFIndex index = 0; index < length; ++index) {
        UniChar unit = CFStringGetCharacterAtIndex(message, index);
        // Replaced one for one by a no-break space, so the length stays the same and "\r\n"
        // becomes two spaces, unlike in OneLine.
        if (unit == '\r' || unit == '\n' || unit == '\t')
            unit = 0x00A0;
        CFStringAppendCharacters(cut, &unit, 1);
    }
    return ObjectRef<CFStringRef>(cut.Get());
}

// Chooses the wording after a file's name. With 2 warnings and 5 others it is item 6 given 5 then
// 2; the same counts with filesOnly give item 5 with just 2. With filesOnly and no warnings the
// text is empty, since the name alone is the result.
ObjectRef<CFStringRef> CopySearchResultFileCounts(long warnings, long others, bool filesOnly) {
    // The counts pass through variable arguments as long, so the placeholders in these strings
    // must expect that size, and item 6 must take the matches before the warnings.
    auto format = [](SInt16 item, auto... counts) {
        return Adopt(CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kSearchResultStrings, item,
                                                                    counts...));
    };
    if (warnings > 0)
        return filesOnly || others == 0 ? format(kWarningsOnly, warnings)
                                        : format(kMatchesAndWarnings, others, warnings);
    if (filesOnly)
        return Adopt(CFStringCreateCopy(nullptr, CFSTR("")));
    return others < 2 ? Adopt(CFStringCreateFromStringListResource(nullptr, kSearchResultStrings, kOneMatch))
                      : format(kMatches, others);
}

CSearchResultsListItem::CSearchResultsListItem(CResultsList* list, CResultsNode* node, bool filesOnly)
    : CResultsListItem(list, node), fFilesOnly(filesOnly) {}

void CSearchResultsListItem::DrawEntry(const Rect& text, CGContextRef context, bool selected) {
    auto* node = static_cast<CResultsNode*>(GetNode());
    XQResultEntry* entry = node->Entry();
    const RowLines lines(text, true);
    const long kind = entry->resultKind();
    float x = text.left;
    // Notes, the ordinary matches, get no label and start at the left edge; any other kind is
    // labelled in its colour.
    if (kind != kResultNote) {
        const ResultKindColour colour = ResultKindColourOf(kind);
        SetTextColour(context, selected, node->IsEnabled(), &colour);
        auto label = ResultString(SInt16(kind >= 0 && kind <= 4 ? kind + 1 : 1));
        x = DrawPiece(label, lines.bold, x, text.right - 5, lines.first, context) + 4;
    }
    SetTextColour(context, selected, node->IsEnabled(), nullptr);
    if (auto heading = CopyHeading(entry))
        x = DrawPiece(heading, lines.font, x, text.right - 5, lines.first, context) + 4;
    DrawPiece(CopySearchResultMessage(entry->messageString()), lines.font, x, text.right - 5, lines.first, context);
}

void CSearchResultsListItem::DrawFile(const Rect& text, CGContextRef context, bool selected) {
    auto* node = static_cast<CResultsNode*>(GetNode());
    XQResultEntry* entry = node->Entry();
    const RowLines lines(text, true);
    const ResultKindColour red = ResultKindColourOf(kResultError);
    SetTextColour(context, selected, node->IsEnabled(), entry->resultKind() == kResultError ? &red : nullptr);
    auto name = Adopt(Results()->ShowsFullPaths() ? entry->copyPathStringForExport() : entry->copyFileNameForDisplay());
    // The trailing space is the gap before the counts. A null name is swapped for an empty string
    // because %@ would print it as "(null)".
    auto named = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ "), name ? name.Get() : CFSTR("")));
    float x = DrawPiece(named, lines.bold, text.left, text.right - 5, lines.first, context);
    SetTextColour(context, selected, node->IsEnabled(), nullptr);
    // Errors and other entries together count as matches; only warnings are told apart. A file
    // with 1 error, 4 others and 2 warnings shows 5 matches and 2 warnings.
    auto counts = CopySearchResultFileCounts(node->warnings, node->errors + node->others, fFilesOnly);
    DrawPiece(counts, lines.font, x, text.right - 5, lines.first, context);
}
