/*
 * Expands a replacement template in one pass, reading units by an index and appending to the
 * caller's string. Run passes escapes to Escape, while group text and ordinary characters go
 * through Produce, which applies the case change in force. The GrepPattern functions at the end
 * share Expand, and each repeats the whole expansion, so a length asked for first fits a later
 * write only while the last match and the template stay the same.
 */
#include "find/GrepReplacementTemplate.h"

#include "find/GrepPattern.h"
#include "find/UnitCaseMap.h"

#include <algorithm>

namespace {

enum class CaseChange { none, upper, lower };

bool IsDecimal(UniChar c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(UniChar c) { return IsDecimal(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
// Expects a unit that passed IsHexDigit. Setting bit 0x20 makes an ASCII letter lower case: B is
// 0x42, becomes 0x62, and 0x62 - 0x61 + 10 is 11.
int HexValue(UniChar c) { return IsDecimal(c) ? c - u'0' : (c | 0x20) - u'a' + 10; }
// ASCII only: any other letter ends the name scan, and the escape is then written out as text.
bool IsNameCharacter(UniChar c) {
    return IsDecimal(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

// One left-to-right pass over the template.
class TemplateExpander {
public:
    TemplateExpander(const PCREMatchData& match, std::u16string_view text, std::u16string& out)
        : match_(match), text_(text), out_(out) {}

    void Run() {
        while (at_ < text_.size()) {
            const UniChar c = text_[at_++];
            if (c == u'&')
                Group(0);
            else if (c != u'\\')
                Produce(c);
            else if (at_ == text_.size())
                out_.push_back(u'\\');
            else
                Escape(text_[at_++]);
        }
    }

private:
    void Escape(UniChar c) {
        switch (c) {
        case u'U': persistent_ = CaseChange::upper; once_ = CaseChange::none; return;
        case u'L': persistent_ = CaseChange::lower; once_ = CaseChange::none; return;
        case u'u': persistent_ = CaseChange::none; once_ = CaseChange::upper; return;
        case u'l': persistent_ = CaseChange::none; once_ = CaseChange::lower; return;
        case u'E': persistent_ = once_ = CaseChange::none; return;
        case u'n': case u'r': out_.push_back(u'\n'); return;
        case u't': out_.push_back(u'\t'); return;
        case u'f': out_.push_back(u'\f'); return;
        case u'\\': out_.push_back(u'\\'); return;
        case u'x': Hexadecimal(); return;
        case u'P': case u'p': NamedGroup(c); return;
        default:
            // The fallback also covers \&, which is how a template writes a plain ampersand.
            if (IsDecimal(c))
                NumberedGroup(c - u'0');
            else
                Produce(c);
        }
    }

    void NumberedGroup(int number) {
        // A second digit is always taken, whatever groups the pattern has: \123 is group 12
        // followed by a 3, and \10 is never group 1 followed by a 0.
        if (at_ < text_.size() && IsDecimal(text_[at_]))
            number = number * 10 + (text_[at_++] - u'0');
        Group(number);
    }

    void NamedGroup(UniChar letter) {
        if (at_ == text_.size() || text_[at_] != u'<')
            return;
        size_t end = at_ + 1;
        while (end < text_.size() && IsNameCharacter(text_[end]))
            ++end;
        // at_ has not moved past the <, so an unclosed name is read again as ordinary text: \P<ab
        // comes out as P<ab.
        if (end == text_.size() || text_[end] != u'>') {
            Produce(letter);
            return;
        }
        // at_ is on < and end on >, so \P<ab> has them at 2 and 5, and the name has 5 - 2 - 1 = 2
        // units.
        const std::u16string_view name = text_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        if (!name.empty())
            Group(match_.NamedGroupNumber(name));
    }

    void Hexadecimal() {
        if (at_ < text_.size() && text_[at_] == u'{') {
            size_t end = at_ + 1;
            unsigned value = 0;
            while (end < text_.size() && IsHexDigit(text_[end]))
                value = ((value << 4) | static_cast<unsigned>(HexValue(text_[end++]))) & 0xFFFF;
            if (end == text_.size() || text_[end] != u'}') {
                // With at_ still on the brace, the rest follows as text: \x{4G} gives x{4G}.
                Produce(u'x');
                return;
            }
            at_ = end + 1;
            out_.push_back(static_cast<UniChar>(value));
            return;
        }
        unsigned value = 0;
        int digits = 0;
        // Stops after two digits, so \x41B is A followed by B. With no digit the escape yields
        // nothing.
        while (digits < 2 && at_ < text_.size() && IsHexDigit(text_[at_])) {
            value = (value << 4) | static_cast<unsigned>(HexValue(text_[at_++]));
            ++digits;
        }
        if (digits > 0)
            out_.push_back(static_cast<UniChar>(value));
    }

    void Group(int number) {
        if (number < 0)
            return;
        const std::u16string_view text = match_.GroupText(number);
        if (once_ == CaseChange::none && persistent_ == CaseChange::none) {
            out_.append(text);  // nothing to convert: the group as it is
            return;
        }
        for (UniChar c : text)
            Produce(c);
    }

    void Produce(UniChar c) {
        CaseChange change = once_ != CaseChange::none ? once_ : persistent_;
        // Cleared before any output, so a single-character change affects exactly one unit.
        once_ = CaseChange::none;
        if (change == CaseChange::upper)
            c = UppercaseUnit(c);
        else if (change == CaseChange::lower)
            c = LowercaseUnit(c);
        out_.push_back(c);
    }

    // The match and the template are only referred to, so both must outlive the pass. The template
    // must not view out_'s own characters, since appending may move them.
    const PCREMatchData& match_;
    std::u16string_view text_;
    std::u16string& out_;
    size_t at_ = 0;
    CaseChange persistent_ = CaseChange::none, once_ = CaseChange::none;
};

// Both records must be non-null. On false, out is untouched.
bool Expand(const RECntx* pattern, const RECntx* replacement, std::u16string& out) {
    if (!pattern->LastMatch() || !replacement->HasCharacters())
        return false;
    AppendGrepTemplateExpansion(*pattern->LastMatch(), replacement->Characters(), out);
    return true;
}

}  // namespace

void AppendGrepTemplateExpansion(const PCREMatchData& match, std::u16string_view replacementTemplate,
                                 std::u16string& out) {
    TemplateExpander(match, replacementTemplate, out).Run();
}

long GrepPatternGetReplacementLength(const RECntx* pattern, const RECntx* replacement) {
    std::u16string out;
    return Expand(pattern, replacement, out) ? static_cast<long>(out.size()) : 0;
}

std::uint32_t GrepPatternExpandReplacement(const RECntx* pattern, const RECntx* replacement, UniChar* buffer,
                                           std::uint32_t capacity) {
    std::u16string out;
    if (!buffer || capacity == 0 || !Expand(pattern, replacement, out))
        return 0;
    // A short buffer gets the leading units and no terminator: abcde with capacity 3 writes abc
    // and answers 3.
    const auto count = static_cast<std::uint32_t>(std::min<size_t>(capacity, out.size()));
    std::copy_n(out.data(), count, buffer);
    return count;
}

CFStringRef GrepPatternCopyReplacementString(const RECntx* pattern, const RECntx* replacement) {
    std::u16string out;
    if (!Expand(pattern, replacement, out))
        return nullptr;
    CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, out.data(), static_cast<CFIndex>(out.size()));
    // The caller must retain the string to keep it. CFAutorelease must not be given null, hence
    // the test; an expansion to nothing gives an empty string, not null.
    return text ? static_cast<CFStringRef>(CFAutorelease(text)) : nullptr;
}
