#include "markup/SGMLParser.h"

#include <cwctype>

namespace {

bool IsSpace(UniChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsNameChar(UniChar c) {
    return c == '-' || c == '.' || c == ':' || c == '_' || std::iswalnum(wint_t(c)) != 0;
}

}  // namespace

bool SGMLNamesEqual(const std::u16string& name, const char* ascii, bool caseSensitive) {
    size_t i = 0;
    for (; ascii[i]; ++i) {
        if (i >= name.size())
            return false;
        const wint_t a = caseSensitive ? wint_t(name[i]) : std::towlower(wint_t(name[i]));
        const wint_t b = caseSensitive ? wint_t(UInt8(ascii[i])) : std::towlower(wint_t(UInt8(ascii[i])));
        if (a != b)
            return false;
    }
    return i == name.size();
}

SGMLParser::SGMLParser(const UniChar* text, SInt32 length, OSType language)
    : fText(text), fLength(text ? length : 0), fCaseSensitive(language == 'XML ') {}

SInt32 SGMLParser::LineOf(SInt32 offset) {
    if (offset < fLineCursor) {
        fLineCursor = 0;
        fLineNumber = 0;
    }
    for (; fLineCursor < offset && fLineCursor < fLength; ++fLineCursor)
        if (fText[fLineCursor] == '\n')
            ++fLineNumber;
    return fLineNumber;
}

SInt32 SGMLParser::TokenEnd(SInt32 at, OSType* kind) const {
    const UniChar next = At(at + 1);
    auto through = [this](SInt32 from, const char16_t* end, SInt32 endLength) {
        for (SInt32 p = from; p < fLength; ++p) {
            SInt32 i = 0;
            while (i < endLength && At(p + i) == end[i])
                ++i;
            if (i == endLength)
                return p + endLength;
        }
        return fLength;
    };
    if (next == '!') {
        *kind = 'Decl';
        if (At(at + 2) == '-' && At(at + 3) == '-')
            return through(at + 4, u"-->", 3);
        return through(at + 2, u">", 1);
    }
    if (next == '?' || next == '%') {
        *kind = 'Inst';
        return through(at + 2, u">", 1);
    }
    if (next == '/' || std::iswalpha(wint_t(next))) {
        *kind = 'Tag ';
        // To the first '>' outside quotes.
        UniChar quote = 0;
        for (SInt32 p = at + 1; p < fLength; ++p) {
            const UniChar c = fText[p];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return p + 1;
            } else if (c == '<') {
                return p;
            }
        }
        return fLength;
    }
    return -1;
}

short SGMLParser::Parse(SInt32 start) {
    SInt32 p = start < 0 ? 0 : start;
    while (p < fLength) {
        SGMLToken token = {};
        OSType kind = 'Cont';
        SInt32 end = fText[p] == '<' ? TokenEnd(p, &kind) : -1;
        if (end < 0) {
            kind = 'Cont';
            end = p + 1;
            while (end < fLength && !(fText[end] == '<' && TokenEnd(end, &kind) >= 0))
                ++end;
            kind = 'Cont';
        }
        if (end <= p)
            end = p + 1;
        token.kind = kind;
        token.offset = p;
        token.length = end - p;
        token.firstLine = LineOf(p);
        token.lastLine = LineOf(end - 1);
        token.resumeAt = end;
        if (short result = ProcessTag(token))
            return result;
        p = token.resumeAt > end ? token.resumeAt : end;
    }
    return 0;
}

TagInfo::TagInfo(const UniChar* text, SInt32 offset, SInt32 length, bool caseSensitive)
    : fText(text), fOffset(offset), fLength(length), fCaseSensitive(caseSensitive) {
    SInt32 p = offset + 1;
    const SInt32 end = offset + length;
    if (p < end && text[p] == '/') {
        fEndTag = true;
        ++p;
    }
    while (p < end && IsNameChar(text[p]))
        fName += char16_t(text[p++]);
    fAttributesStart = p;
    fEmptyElement = length >= 2 && text[end - 1] == '>' && text[end - 2] == '/';
}

bool TagInfo::NameIs(const char* name) const { return SGMLNamesEqual(fName, name, fCaseSensitive); }

std::optional<TagAttribute> TagInfo::Attribute(const char* wanted) const {
    const SInt32 end = fOffset + fLength;
    SInt32 p = fAttributesStart;
    while (p < end) {
        while (p < end && (IsSpace(fText[p]) || fText[p] == '/'))
            ++p;
        std::u16string name;
        while (p < end && IsNameChar(fText[p]))
            name += char16_t(fText[p++]);
        if (name.empty()) {
            ++p;
            continue;
        }
        while (p < end && IsSpace(fText[p]))
            ++p;
        TagAttribute attribute{{}, p, p};
        if (p < end && fText[p] == '=') {
            ++p;
            while (p < end && IsSpace(fText[p]))
                ++p;
            if (p < end && (fText[p] == '"' || fText[p] == '\'')) {
                const UniChar quote = fText[p++];
                attribute.valueStart = p;
                while (p < end && fText[p] != quote)
                    ++p;
                attribute.valueEnd = p;
                ++p;
            } else {
                attribute.valueStart = p;
                while (p < end && !IsSpace(fText[p]) && fText[p] != '>')
                    ++p;
                attribute.valueEnd = p;
            }
            attribute.value.assign(reinterpret_cast<const char16_t*>(fText) + attribute.valueStart,
                                   size_t(attribute.valueEnd - attribute.valueStart));
        }
        if (SGMLNamesEqual(name, wanted, fCaseSensitive))
            return attribute;
    }
    return std::nullopt;
}
