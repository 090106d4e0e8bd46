/*
 * Decides which style-sheet language a text view holds and lays out its CSS. Formatting reads a
 * copy of the text and the selection, picks the spans to format, and has each one parsed and
 * written out separately. The view is changed in one replacement after every span has parsed; a
 * single failure leaves the text alone and shows the collected problems instead. Offsets are
 * UTF-16 positions in that first copy, so they stay valid until the replacement is made.
 */
#include "markuptools/CSSTextViewTools.h"

#include "documents/CTextDocument.h"
#include "documents/WindowAndDocumentURLs.h"
#include "find/XTResultsList.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "markup/CSSParser.h"
#include "markup/DoctypeParser.h"
#include "markup/TagFinding.h"
#include "markuptools/MarkupTextViewTools.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr SInt16 kMarkupMessages = 5003;
constexpr SInt16 kUnfinishedStatementItem = 79;
constexpr SInt16 kNestingItem = 81;

const UniChar* Chars(const std::u16string& text) { return reinterpret_cast<const UniChar*>(text.data()); }

// XML belongs to the family here, so an XML document is searched for style elements and not parsed
// as one style sheet.
bool IsHTMLFamily(OSType language) {
    return language == 'HTML' || language == 'JSP ' || language == 'PHTM' || language == 'RHTM' || language == 'XML ';
}

// A style element without a type attribute counts as CSS; with one, the value must match
// "text/css".
bool IsCSSStyleElement(const TagInfo& tag) {
    const auto type = tag.AttributeValue("type");
    return !type || SGMLNamesEqual(*type, "text/css", false);
}

struct TextSpan {
    SInt32 start, end;
};

// The bodies of the document's style elements (CSS ones), in order.
std::vector<TextSpan> StyleBodies(const std::u16string& text) {
    // Each pass finds a start tag and the end tag after it, then goes on behind that end tag, so
    // the bodies come out in ascending order and do not overlap. FormatCSSInTextView relies on
    // this when it takes the first start and the last end as its span. An unclosed element ends
    // the search but keeps the bodies already found.
    std::vector<TextSpan> bodies;
    SInt32 from = 0;
    const SInt32 length = SInt32(text.size());
    while (from < length) {
        std::unique_ptr<TagInfo> open, close;
        if (FindTag(Chars(text), length, from, false, "style", &open) || !open || open->End() >= length)
            break;
        if (FindTag(Chars(text), length, open->End(), true, "style", &close) || !close)
            break;
        if (IsCSSStyleElement(*open))
            bodies.push_back({open->End(), close->Offset()});
        from = close->End();
    }
    return bodies;
}

// Without a preferences manager the options keep the defaults of CSSFormatOptions.
CSSFormatOptions FormatOptions() {
    CSSFormatOptions options;
    if (CPrefManager* preferences = CPrefManager::Shared()) {
        options.simpleRulesOnOneLine = preferences->GetBoolean(CFSTR("CSSMarkup_SimpleRulesOnOneLine"));
        options.newLineBeforeBrace = preferences->GetBoolean(CFSTR("CSSMarkup_NewLineBeforeBrace"));
    }
    return options;
}

SInt32 LineOf(const std::u16string& text, SInt32 offset) {
    return 1 + SInt32(std::count(text.begin(), text.begin() + std::min<size_t>(size_t(offset), text.size()), u'\n'));
}

// The range formatted; false with the problem in results when it does not parse.
bool FormatRange(const std::u16string& text, TextSpan range, std::u16string* formatted, XTResultsList& results,
                 CFURLRef url) {
    CSSElementList elements;
    CSSParser parser(elements, Chars(text), SInt32(text.size()), range.start, range.end - range.start);
    const OSStatus status = parser.Parse();
    if (status) {
        // A negative failure position means no place is known, so the problem is put at the start
        // of the range. The parser gets the whole text with a start and a length, and its position
        // is used as an offset in the whole text.
        const SInt32 at = parser.FailedAt() >= 0 ? parser.FailedAt() : range.start;
        auto message = Adopt(CFStringCreateFromStringListResource(
            nullptr, kMarkupMessages, status == kCSSUnrecognizedStatementErr ? kUnfinishedStatementItem : kNestingItem));
        results.AddErrorInRange(LineOf(text, at), at, at + 1, message.Get(), url);
        return false;
    }
    // Keep the white space that led and trailed the range (a style element's line breaks).
    SInt32 lead = range.start, trail = range.end;
    // The second loop stops at lead, so a range of nothing but white space is kept once, as
    // leading space, and not doubled as trailing space too.
    while (lead < trail && std::iswspace(wint_t(text[size_t(lead)])))
        ++lead;
    while (trail > lead && std::iswspace(wint_t(text[size_t(trail - 1)])))
        --trail;
    *formatted = text.substr(size_t(range.start), size_t(lead - range.start)) +
                 FormatCSSElementList(elements, FormatOptions()) +
                 text.substr(size_t(trail), size_t(range.end - trail));
    return true;
}

}  // namespace

// The view's declared language wins; the text is copied and examined only when that language is
// neither CSS nor in the HTML family.
OSType GetStyleSheetLanguage(CTextView* view, OSType fallback) {
    const OSType language = LanguageOfView(view);
    if (language == 'CSS ' || language == 'SCSS')
        return 'CSS ';
    if (IsHTMLFamily(language))
        return 'HTML';
    const std::u16string text = TextOfView(view);
    return TextLooksLikeHTML(Chars(text), SInt32(text.size()), nullptr) ? OSType('HTML') : fallback;
}

OSType GetStyleSheetLanguageAtRange(CTextView* view, OSType fallback, SInt32 rangeStart, SInt32 rangeEnd) {
    const OSType language = GetStyleSheetLanguage(view, fallback);
    if (language != 'HTML')
        return language;
    const std::u16string text = TextOfView(view);
    std::unique_ptr<TagInfo> open, close;
    if (FindEnclosingTagPair(Chars(text), SInt32(text.size()), rangeStart, rangeEnd, "style", &open, &close) ||
        !open || !close)
        return language;
    // The whole range must lie in the body. An insertion point right after the start tag or right
    // before the end tag still counts as inside.
    if (rangeStart >= open->End() && close->Offset() >= rangeEnd && IsCSSStyleElement(*open))
        return 'CSS ';
    return language;
}

OSStatus FormatCSSInTextView(CTextView* view) {
    if (!view)
        return paramErr;
    const std::u16string text = TextOfView(view);
    SInt32 selStart = 0, selEnd = 0;
    view->GetSelection(&selStart, &selEnd);
    std::vector<TextSpan> ranges;
    // With 'CSS ' as the fallback, text of an unknown language that does not look like HTML is
    // formatted as a style sheet.
    if (GetStyleSheetLanguage(view, 'CSS ') == 'HTML') {
        // An insertion point takes every style body, wherever it stands; a selection takes the
        // body that contains it completely. A selection outside, or reaching across a tag, leaves
        // no ranges and ends in the alert sound below.
        for (const TextSpan& body : StyleBodies(text))
            if (selStart == selEnd || (selStart >= body.start && selEnd <= body.end))
                ranges.push_back(body);
    } else {
        ranges.push_back(selStart < selEnd ? TextSpan{selStart, selEnd} : TextSpan{0, SInt32(text.size())});
    }
    if (ranges.empty()) {
        PlayAlertSound();
        return userCanceledErr;
    }
    XTResultsList results;
    auto url = Adopt(view->GetDocument() ? CopyDocumentURL(view->GetDocument()) : nullptr);
    std::vector<std::u16string> formatted(ranges.size());
    bool ok = true;
    // FormatRange stands before the && so that it runs for the later ranges even after a failure;
    // the other way round, the results would list only the first problem.
    for (size_t i = 0; i < ranges.size(); ++i)
        ok = FormatRange(text, ranges[i], &formatted[i], results, url.Get()) && ok;
    if (!ok) {
        PlayAlertSound();
        // Told in the results window: no alert on top.
        results.ShowResultsWindow(kResultsOneLineRows, CFSTR("Format CSS Results"), CFSTR("FormatCSSResults"));
        return userCanceledErr;
    }
    // One replacement from the first range's start to the last one's end: one undo step.
    std::u16string span = text.substr(size_t(ranges.front().start), size_t(ranges.back().end - ranges.front().start));
    // Going from the last range to the first keeps the earlier offsets valid while lengths change.
    // With ranges 10-20 and 50-60 the span starts at 10, so offset 40 is replaced first and then
    // offset 0; in the other order, a first body grown by 5 would push the second to 45.
    for (size_t i = ranges.size(); i > 0; --i) {
        const TextSpan& r = ranges[i - 1];
        span.replace(size_t(r.start - ranges.front().start), size_t(r.end - r.start), formatted[i - 1]);
    }
    auto replacement =
        Adopt(CFStringCreateWithCharacters(nullptr, Chars(span), CFIndex(span.size())));
    if (!replacement)
        return coreFoundationUnknownErr;
    return view->ReplaceRange(replacement.Get(), ranges.front().start, ranges.back().end, CFSTR("Markup"), false);
}
