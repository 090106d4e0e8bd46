// Entab, Detab and Normalize Line Endings, and their events.

#include "transforms/TabConversion.h"

#include "AppleEvents/AESend.h"
#include "documents/DocumentTextView.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "textview/CTextView.h"

#include <algorithm>
#include <string_view>

namespace {

// A tab width that a text can be converted with: 1 to 32767 columns.
constexpr long kWidestTab = 32767;

// Views the caller's units without copying them, so the result is good only as long as they are. A
// null pointer is acceptable only with a length of 0, which the callers check.
std::u16string_view Units(const UniChar* chars, long length) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(chars), size_t(length));
}

// The answer is always greater than the column, so a tab covers at least one column and the loops
// that step from stop to stop move forward. With a width of 4, column 0 gives 4, column 3 gives 4
// and column 4 gives 8.
long NextTabStop(long column, long tabWidth) { return (column / tabWidth + 1) * tabWidth; }

// Writes a run of blanks that covers [start, start + width) as tabs up to
// the last tab stop inside it and spaces after that; the end of the output.
char16_t* WriteBlankRun(char16_t* out, long start, long width, long tabWidth, bool atEnd) {
    // A blank one column wide stays a space even where it reaches a tab stop: with a width of 4, a
    // single space at column 3 is not turned into a tab. A tab that covers just one column is
    // written as a space too. Only a width of 1 gives a tab here, and not at the end of the text.
    if (width == 1) {
        *out++ = tabWidth == 1 && !atEnd ? u'\t' : u' ';
        return out;
    }
    const long end = start + width;
    long column = start;
    // With a width of 4, a run from column 2 that is 7 wide ends at 9. The stops 4 and 8 give two
    // tabs, and the one column left over becomes a space.
    for (long stop = NextTabStop(column, tabWidth); stop <= end; stop = NextTabStop(column, tabWidth)) {
        *out++ = u'\t';
        column = stop;
    }
    return std::fill_n(out, end - column, u' ');
}

// The output is never longer than the text: a run of blanks becomes at most
// as many characters as it had columns, and a tab in it covers at least one.
// Runs of other characters are copied whole.
std::u16string Entab(std::u16string_view text, long tabWidth, bool* changed) {
    // Sized for the longest possible result, so the writes below need no bounds checks. The resize
    // at the end cuts off what was not used.
    std::u16string out(text.size(), u'\0');
    char16_t* to = out.data();
    const char16_t* at = text.data();
    const char16_t* const end = at + text.size();
    long column = 0;
    while (at < end) {
        const char16_t* run = at;
        while (at < end && *at != u'\t' && *at != u' ' && *at != u'\n')
            ++at;
        to = std::copy(run, at, to);
        column += long(at - run);
        if (at == end)
            break;
        // The line feed is copied and the count restarts, so blanks at the end of one line and the
        // start of the next are separate runs.
        if (*at == u'\n') {
            *to++ = *at++;
            column = 0;
            continue;
        }
        const long start = column;
        // Measures the whole run in columns before writing anything, so mixed blanks are laid out
        // afresh. At column 0 with a width of 4, a space and a tab advance to 1 and then 4, and
        // come out as one tab.
        for (; at < end && (*at == u'\t' || *at == u' '); ++at)
            column = *at == u'\t' ? NextTabStop(column, tabWidth) : column + 1;
        to = WriteBlankRun(to, start, column - start, tabWidth, at == end);
        *changed = true;
    }
    out.resize(size_t(to - out.data()));
    return out;
}

std::u16string Detab(std::u16string_view text, long tabWidth, bool leadingOnly, bool* changed) {
    size_t tabs = 0;
    for (char16_t c : text)
        tabs += c == u'\t';
    // A tab grows from one unit to at most tabWidth, hence tabWidth - 1 extra units for each. For
    // a, tab, b with a width of 4 this reserves 6 units; 5 are written (a, three spaces, b) and
    // the rest is cut off at the end.
    std::u16string out(text.size() + tabs * size_t(tabWidth - 1), u'\0');
    char16_t* to = out.data();
    const char16_t* at = text.data();
    const char16_t* const end = at + text.size();
    long column = 0;
    bool leading = true;
    while (at < end) {
        const char16_t* run = at;
        while (at < end && *at != u'\t' && *at != u'\n')
            ++at;
        // A space counts as an ordinary character here. With leadingOnly, a tab that follows a
        // leading space is therefore kept.
        if (at > run) {
            to = std::copy(run, at, to);
            column += long(at - run);
            leading = false;
        }
        if (at == end)
            break;
        if (*at == u'\n') {
            *to++ = *at++;
            column = 0;
            leading = true;
        } else if (leading || !leadingOnly) {
            // leading is left as it is, so several tabs in a row at the start of a line are all
            // replaced.
            const long next = NextTabStop(column, tabWidth);
            to = std::fill_n(to, next - column, u' ');
            column = next;
            *changed = true;
            ++at;
        } else {
            *to++ = *at++;
            ++column;
        }
    }
    out.resize(size_t(to - out.data()));
    return out;
}

// Looks one unit ahead after each CR so that a CRLF gives one line feed, not two. CR, CR, LF gives
// two line feeds, and a lone LF is copied without setting *changed. The output never outgrows the
// text, so the reserved space is enough.
std::u16string NormalizeLineEndings(std::u16string_view text, bool* changed) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != u'\r') {
            out.push_back(text[at]);
            continue;
        }
        out.push_back(u'\n');
        *changed = true;
        if (at + 1 < text.size() && text[at + 1] == u'\n')
            ++at;
    }
    return out;
}

// The string takes the units over (no copy).
CFMutableStringRef CreateMutable(std::u16string units, OSErr* err) {
    *err = noErr;
    return new NSMutableString(std::move(units));
}

// The tab width of the text's view, else of its text; 0 for a string.
long TabWidthOf(const CAEText* target) {
    if (!target)
        return 0;
    if (auto* view = dynamic_cast<CTextView*>(target->GetView()))
        return view->GetTabWidth();
    return target->GetStorage() ? target->GetStorage()->GetTabWidth() : 0;
}

}  // namespace

CFMutableStringRef CreateStringByDetabbing(long length, const UniChar* chars, long tabWidth, bool leadingOnly,
                                           bool* changed, OSErr* err) {
    *changed = false;
    // Null characters pass only as an empty text. The upper limit on the width also bounds the
    // buffer that Detab allocates for each tab.
    if (tabWidth < 1 || tabWidth > kWidestTab || (!chars && length)) {
        *err = paramErr;
        return nullptr;
    }
    return CreateMutable(Detab(Units(chars, length), tabWidth, leadingOnly, changed), err);
}

CFMutableStringRef CreateStringByEntabOrDetab(const UniChar* chars, long length, bool entab, long tabWidth,
                                              bool* changed, OSErr* err) {
    // The two functions take the length and the characters in opposite order. The detab branch
    // leaves the checks and the reset of *changed to the other function.
    if (!entab)
        return CreateStringByDetabbing(length, chars, tabWidth, false, changed, err);
    *changed = false;
    if (tabWidth < 1 || tabWidth > kWidestTab || (!chars && length)) {
        *err = paramErr;
        return nullptr;
    }
    return CreateMutable(Entab(Units(chars, length), tabWidth, changed), err);
}

CFMutableStringRef CreateStringByNormalizingLineEndings(const UniChar* chars, long length, bool* changed, OSErr* err) {
    *changed = false;
    // Stricter than the tab functions: a null pointer is refused even when the length is 0.
    if (!chars) {
        *err = paramErr;
        return nullptr;
    }
    return CreateMutable(NormalizeLineEndings(Units(chars, length), changed), err);
}

namespace NSStringTabConversion {

// A width above 32767 gives null as well, because the Create function refuses it and its error
// code is dropped here. The created string's one reference is handed to the autorelease pool, so
// the caller must not release it.
NSString* stringByEntabOrDetab(NSString* self, bool entab, int tabWidth) {
    if (!self || tabWidth < 1)
        return nullptr;
    const std::u16string units = CFStringGetU16(self);
    bool changed = false;
    OSErr err = noErr;
    CFMutableStringRef result = CreateStringByEntabOrDetab(reinterpret_cast<const UniChar*>(units.data()),
                                                           long(units.size()), entab, tabWidth, &changed, &err);
    return result ? static_cast<NSString*>(result->autorelease()) : nullptr;
}

NSString* stringByEntabbingWithTabWidth(NSString* self, int tabWidth) {
    return stringByEntabOrDetab(self, true, tabWidth);
}

NSString* stringByDetabbingWithTabWidth(NSString* self, int tabWidth) {
    return stringByEntabOrDetab(self, false, tabWidth);
}

}  // namespace NSStringTabConversion

OSErr HandleEntabDetabEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    return RunTextCommand([&] {
        const AEEventID id = TextCommandEventID(event);
        if (id != kAEEntab && id != kAEDetab)
            RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
        const bool replyWanted = TextCommandReplyWanted(event);
        const TextCommandText text = TextCommandText::Read(event, target, TextCommandText::StringLineBreaks::kept);
        const long tabWidth = CAERecord::Over(event).GetSInt32(keyTabWidth, SInt32(TabWidthOf(text.Target())),
                                                               kAEFlagQuiet);
        // A string target without a width parameter arrives here with 0 from TabWidthOf and fails.
        // The check is needed because Entab and Detab are called directly below, past the checks
        // of the Create functions.
        if (tabWidth < 1 || tabWidth > kWidestTab)
            RaiseOSErr(CODE_LOCATION, errAEEventFailed);
        bool changed = false;
        const std::u16string result = id == kAEEntab ? Entab(text.Characters(), tabWidth, &changed)
                                                     : Detab(text.Characters(), tabWidth, false, &changed);
        // Both directions share this answer; changed tells it whether the conversion rewrote
        // anything, and the label names the command.
        text.Answer(reply, replyWanted, id == kAEEntab ? CFSTR("Entab") : CFSTR("Detab"), result, changed);
    });
}

OSErr HandleNormalizeLineEndingsEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    return RunTextCommand([&] {
        const bool replyWanted = TextCommandReplyWanted(event);
        const TextCommandText text = TextCommandText::Read(event, target, TextCommandText::StringLineBreaks::kept);
        bool changed = false;
        const std::u16string result = NormalizeLineEndings(text.Characters(), &changed);
        text.Answer(reply, replyWanted, CFSTR("Normalize Line Endings"), result, changed);
    });
}
