// Entab, Detab and Normalize Line Endings, and their events.

#include "transforms/TabConversion.h"

#include "AppleEvents/AESend.h"
#include "documents/DocumentTextView.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "textview/CTextView.h"

#include <string_view>

namespace {

// A tab width that a text can be converted with: 1 to 32767 columns.
constexpr long kWidestTab = 32767;

std::u16string_view Units(const UniChar* chars, long length) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(chars), size_t(length));
}

long NextTabStop(long column, long tabWidth) { return (column / tabWidth + 1) * tabWidth; }

// Writes a run of blanks that covers [start, start + width) as tabs up to
// the last tab stop inside it and spaces after that.
void WriteBlankRun(std::u16string& out, long start, long width, long tabWidth, bool atEnd) {
    if (width == 1) {
        out.push_back(tabWidth == 1 && !atEnd ? u'\t' : u' ');
        return;
    }
    const long end = start + width;
    long column = start;
    while (NextTabStop(column, tabWidth) <= end) {
        out.push_back(u'\t');
        column = NextTabStop(column, tabWidth);
    }
    out.append(size_t(end - column), u' ');
}

std::u16string Entab(std::u16string_view text, long tabWidth, bool* changed) {
    std::u16string out;
    out.reserve(text.size());
    long column = 0;
    long pending = 0;  // columns of the run of blanks not yet written
    for (char16_t c : text) {
        if (c == u'\t' || c == u' ') {
            const long next = c == u'\t' ? NextTabStop(column, tabWidth) : column + 1;
            pending += next - column;
            column = next;
            continue;
        }
        if (pending) {
            WriteBlankRun(out, column - pending, pending, tabWidth, false);
            *changed = true;
            pending = 0;
        }
        out.push_back(c);
        column = c == u'\n' ? 0 : column + 1;
    }
    if (pending) {
        WriteBlankRun(out, column - pending, pending, tabWidth, true);
        *changed = true;
    }
    return out;
}

std::u16string Detab(std::u16string_view text, long tabWidth, bool leadingOnly, bool* changed) {
    std::u16string out;
    out.reserve(text.size());
    long column = 0;
    bool leading = true;
    for (char16_t c : text) {
        if (c == u'\t' && (leading || !leadingOnly)) {
            const long next = NextTabStop(column, tabWidth);
            out.append(size_t(next - column), u' ');
            column = next;
            *changed = true;
            continue;
        }
        out.push_back(c);
        if (c == u'\n') {
            column = 0;
            leading = true;
        } else {
            ++column;
            leading = false;
        }
    }
    return out;
}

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

CFMutableStringRef CreateMutable(const std::u16string& units, OSErr* err) {
    CFMutableStringRef result = CFStringCreateMutable(nullptr, 0);
    if (!result) {
        *err = memFullErr;
        return nullptr;
    }
    CFStringAppendCharacters(result, reinterpret_cast<const UniChar*>(units.data()), CFIndex(units.size()));
    *err = noErr;
    return result;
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
    if (tabWidth < 1 || tabWidth > kWidestTab || (!chars && length)) {
        *err = paramErr;
        return nullptr;
    }
    return CreateMutable(Detab(Units(chars, length), tabWidth, leadingOnly, changed), err);
}

CFMutableStringRef CreateStringByEntabOrDetab(const UniChar* chars, long length, bool entab, long tabWidth,
                                              bool* changed, OSErr* err) {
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
    if (!chars) {
        *err = paramErr;
        return nullptr;
    }
    return CreateMutable(NormalizeLineEndings(Units(chars, length), changed), err);
}

namespace NSStringTabConversion {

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
        if (tabWidth < 1 || tabWidth > kWidestTab)
            RaiseOSErr(CODE_LOCATION, errAEEventFailed);
        bool changed = false;
        const std::u16string result = id == kAEEntab ? Entab(text.Characters(), tabWidth, &changed)
                                                     : Detab(text.Characters(), tabWidth, false, &changed);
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
