/*
 * Turns the characters of one tag into a name and a list of attributes, and writes them back as
 * text after edits. The constructors look at the end-tag and empty-element marks; Parse does the
 * rest up to the level asked for, and fLevel remembers how far it got so that later calls return
 * at once. Edits change the data in memory and leave the source text alone. Lookups by name meet
 * in FindAttribute, new values pass through SetValueOf, and WriteTagText decides on the quotes.
 */
#include "markup/TagInfo.h"

#include "foundation/VBuffer.h"

#include <cwctype>

namespace {

bool IsCSpace(UniChar c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
char16_t LowerASCII(char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; }
char16_t UpperASCII(char16_t c) { return c >= 'a' && c <= 'z' ? char16_t(c - 32) : c; }
bool IsPlainValueChar(char16_t c) {
    return (c < 128 && std::iswalnum(wint_t(c))) || c == '-' || c == '.' || c == ':' || c == '_';
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i])))
            return false;
    return true;
}

// Whether "&" at i begins an entity or character reference already.
bool BeginsReference(const std::u16string& s, size_t i) {
    // Checks the form, not whether the entity exists: an optional "#", 1 to 32 ASCII letters or
    // digits, then a semicolon. "&copy;" passes, while the "&" in "a=1&copy=2" does not, because
    // "=" follows the letters.
    size_t j = i + 1;
    if (j < s.size() && s[j] == '#')
        ++j;
    const size_t first = j;
    while (j < s.size() && j - first < 32 && s[j] < 128 && std::iswalnum(wint_t(s[j])))
        ++j;
    return j > first && j < s.size() && s[j] == ';';
}

// References already in the value are kept, so encoding a value twice gives the same text as
// encoding it once.
std::u16string EncodedValue(const std::u16string& value) {
    std::u16string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        switch (value[i]) {
        case '<': out += u"&lt;"; break;
        case '>': out += u"&gt;"; break;
        case '"': out += u"&quot;"; break;
        case '&': out += BeginsReference(value, i) ? u"&" : u"&amp;"; break;
        default: out += value[i];
        }
    }
    return out;
}

std::u16string QuotesEscaped(const std::u16string& value) {
    std::u16string out;
    for (char16_t c : value) {
        if (c == '"')
            out += u"&quot;";
        else
            out += c;
    }
    return out;
}

const char* const kQuotedAttributes[] = {"action",   "alt",  "background", "cite",   "class", "code",
                                         "codebase", "href", "id",         "longdesc", "lowsrc", "name",
                                         "src",      "target", "title",    "usemap"};

}  // namespace

std::u16string U16FromASCII(const char* ascii) {
    std::u16string out;
    for (; *ascii; ++ascii)
        out += char16_t(UInt8(*ascii));
    return out;
}

// Starts from the length and folds in the upper-case characters, wrapping on overflow. For "id"
// that is 2 * 257 + 73 = 587, then 587 * 257 + 68 = 150927, the same as for "ID". Different names
// can share a hash, so FindAttribute compares the names as well.
UInt32 CaseInsensitiveHash(const std::u16string& name) {
    UInt32 hash = UInt32(name.size());
    for (char16_t c : name)
        hash = hash * 257 + UInt32(std::towupper(wint_t(c)));
    return hash;
}

// A name must be changed through here: FindAttribute looks at the hash first and would miss an
// entry whose name was assigned directly. The positions are dropped because the new name need not
// stand in the text; Parse fills them in afterwards.
void AttributeEntry::SetName(std::u16string newName) {
    name = std::move(newName);
    hash = name.empty() ? 0 : CaseInsensitiveHash(name);
    nameStart = nameEnd = -1;
}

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

bool AttributeNeedsQuotes(const std::u16string& tagName, const std::u16string& attributeName,
                          const std::u16string& value) {
    // In HTML the list types "a" and "A" number differently. Quoting keeps them apart, because
    // WriteTagText changes the case of unquoted values but not of quoted ones.
    const bool list = SGMLNamesEqual(tagName, "ul", false) || SGMLNamesEqual(tagName, "ol", false) ||
                      SGMLNamesEqual(tagName, "li", false);
    if (list && SGMLNamesEqual(attributeName, "type", false))
        return true;
    for (const char* name : kQuotedAttributes)
        if (SGMLNamesEqual(attributeName, name, false))
            return true;
    if (value.empty())
        return true;
    for (char16_t c : value)
        if (!IsPlainValueChar(c))
            return true;
    return false;
}

TagInfo::TagInfo(const UniChar* text, SInt32 offset, SInt32 length, bool caseSensitive, SInt32 level,
                 bool encodeValues, OSStatus* err)
    : fText(text), fOffset(offset), fLength(text && length > 0 ? length : 0), fCaseSensitive(caseSensitive),
      fEncodeValues(encodeValues) {
    if (fLength > 1) {
        fEndTag = text[offset + 1] == '/';
        fEmptyElement = text[offset + fLength - 1] == '/' ||
                        (fLength > 2 && text[offset + fLength - 1] == '>' && text[offset + fLength - 2] == '/');
    }
    // When the read fails, fLevel stays where it was, so the next accessor tries again.
    const OSStatus status = Parse(level);
    if (err)
        *err = status;
}

TagInfo::TagInfo(const UniChar* text, SInt32 offset, SInt32 length, bool caseSensitive)
    : TagInfo(text, offset, length, caseSensitive, 0) {}

// Level 2 marks the tag as fully read, so Parse returns at once and leaves the given name alone.
// Without text, Offset() and End() are -1.
TagInfo::TagInfo(std::u16string name, bool isEndTag) : fEncodeValues(true), fEndTag(isEndTag), fLevel(2) {
    fName = std::move(name);
}

// Starts over from the first character when a higher level is asked for, reading the name again
// and rebuilding the list. An edit made before a level 2 read would be lost by it, so the editing
// methods read to level 2 first.
OSStatus TagInfo::Parse(SInt32 level) const {
    if (fLevel >= level || fLength <= 0 || !fText)
        return noErr;
    const SInt32 start = fOffset;
    // Cuts off the closing characters: two for an empty element ending in "/>", otherwise one. For
    // "<br/>" at 0 the length is 5 and innerEnd is 3, which leaves "br" as the name.
    const SInt32 innerEnd = start + fLength - (fEmptyElement && fText[start + fLength - 1] == '>' ? 2 : 1);
    try {
        fAttributes.clear();
        SInt32 p = start + (fText[start] == '<' ? 1 : 0);
        if (p < innerEnd && fText[p] == '/')
            ++p;
        const SInt32 nameStart = p;
        while (p < innerEnd && !IsCSpace(fText[p]) && fText[p] != '/')
            ++p;
        fName.assign(reinterpret_cast<const char16_t*>(fText) + nameStart, size_t(p - nameStart));
        if (level >= 2) {
            while (p < innerEnd) {
                while (p < innerEnd && IsCSpace(fText[p]))
                    ++p;
                const SInt32 attrStart = p;
                while (p < innerEnd && !IsCSpace(fText[p]) && fText[p] != '=')
                    ++p;
                AttributeEntry entry;
                entry.SetName(std::u16string(reinterpret_cast<const char16_t*>(fText) + attrStart, size_t(p - attrStart)));
                // SetName has just cleared the positions, so they are set after it. They count
                // from the start of the whole text, not of the tag: for <a href="x"> at 10, the
                // name spans 13 to 17 and the value 19 to 20.
                entry.nameStart = attrStart;
                entry.nameEnd = p;
                // q looks ahead for "=" across spaces while p stays behind the name. In "checked
                // name = n" the look ahead from "checked" meets "name" instead, so p does not move
                // and "name" becomes an attribute of its own on the next round.
                SInt32 q = p;
                while (q < innerEnd && IsCSpace(fText[q]))
                    ++q;
                if (q < innerEnd && fText[q] == '=') {
                    ++q;
                    while (q < innerEnd && IsCSpace(fText[q]))
                        ++q;
                    SInt32 valueStart = q, valueEnd = q;
                    if (q < innerEnd && (fText[q] == '"' || fText[q] == '\'')) {
                        entry.quote = char(fText[q]);
                        valueStart = ++q;
                        while (q < innerEnd && fText[q] != UniChar(entry.quote))
                            ++q;
                        valueEnd = q;
                        if (q < innerEnd)
                            ++q;
                    } else {
                        while (q < innerEnd && !IsCSpace(fText[q]))
                            ++q;
                        valueEnd = q;
                    }
                    entry.value.emplace(reinterpret_cast<const char16_t*>(fText) + valueStart, size_t(valueEnd - valueStart));
                    entry.valueStart = valueStart;
                    entry.valueEnd = valueEnd;
                    p = q;
                } else if (p < innerEnd && p == attrStart) {
                    ++p;  // a stray character where a name would start
                }
                // Trailing spaces, or a "=" with nothing before it, leave an entry without a name,
                // which is dropped.
                if (!entry.name.empty())
                    fAttributes.push_back(std::move(entry));
            }
        }
    } catch (const std::bad_alloc&) {
        fAttributes.clear();
        return memFullErr;
    }
    fLevel = level;
    return noErr;
}

const std::u16string& TagInfo::Name() const {
    Parse(1);
    return fName;
}

std::string TagInfo::NameUTF8() const {
    std::string out;
    for (char16_t c : Name())
        out += c < 128 ? char(c) : '?';
    return out;
}

void TagInfo::SetName(std::u16string name) {
    Parse(2);
    fName = std::move(name);
}

bool TagInfo::NameIs(const char* name) const { return SGMLNamesEqual(Name(), name, fCaseSensitive); }

bool TagInfo::SameName(const std::u16string& a, const std::u16string& b) const {
    return fCaseSensitive ? a == b : EqualNoCase(a, b);
}

SInt32 TagInfo::CountAttributes() const {
    Parse(2);
    return SInt32(fAttributes.size());
}

const AttributeEntry* TagInfo::GetAttributeAt(SInt32 index) const {
    Parse(2);
    return index >= 0 && index < SInt32(fAttributes.size()) ? &fAttributes[size_t(index)] : nullptr;
}

const AttributeEntry* TagInfo::FindAttribute(const std::u16string& name, UInt32* index) const {
    if (IsEndTag())
        return nullptr;
    Parse(2);
    // The hash ignores case even for a case-sensitive tag; SameName then makes the difference. The
    // first of several equal names wins, and index is left untouched when none is found.
    const UInt32 hash = CaseInsensitiveHash(name);
    for (size_t i = 0; i < fAttributes.size(); ++i) {
        if (fAttributes[i].hash == hash && SameName(fAttributes[i].name, name)) {
            if (index)
                *index = UInt32(i);
            return &fAttributes[i];
        }
    }
    return nullptr;
}

const AttributeEntry* TagInfo::FindAttributeUTF8(const char* name, UInt32* index) const {
    return FindAttribute(U16FromASCII(name), index);
}

bool TagInfo::HasAttribute(const char* name, bool* hasValue) const {
    const AttributeEntry* entry = FindAttributeUTF8(name);
    if (hasValue)
        *hasValue = entry && entry->value && !entry->value->empty();
    return entry != nullptr;
}

std::optional<std::u16string> TagInfo::AttributeValue(const char* name) const {
    const AttributeEntry* entry = FindAttributeUTF8(name);
    return entry ? entry->value : std::nullopt;
}

std::optional<TagAttribute> TagInfo::Attribute(const char* name) const {
    const AttributeEntry* entry = FindAttributeUTF8(name);
    if (!entry)
        return std::nullopt;
    // Without a value position the range is empty and stands at the end of the name, which is -1
    // for an attribute not read from text.
    const SInt32 at = entry->valueStart >= 0 ? entry->valueStart : entry->nameEnd;
    return TagAttribute{entry->value.value_or(u""), at, entry->valueEnd >= 0 ? entry->valueEnd : at};
}

OSStatus TagInfo::SetValueOf(AttributeEntry& entry, const UniChar* value, SInt32 length) const {
    if (!value && length > 0)
        return paramErr;
    // A null pointer takes the value away, while a pointer with length 0 sets an empty value. With
    // a pointer, the length must not be negative.
    if (!value) {
        entry.value.reset();
    } else {
        std::u16string v(reinterpret_cast<const char16_t*>(value), size_t(length));
        // The entry keeps the quote it was read with, and WriteTagText uses it again, or a double
        // quote when there is none. Without encoding, double quotes therefore need escaping unless
        // the entry is single-quoted.
        if (fEncodeValues)
            v = EncodedValue(v);
        else if (entry.quote != '\'')
            v = QuotesEscaped(v);
        entry.value = std::move(v);
    }
    entry.valueStart = entry.valueEnd = -1;
    return noErr;
}

OSStatus TagInfo::SetAttributeValue(const std::u16string& name, const UniChar* value, SInt32 length) {
    if (IsEndTag())
        return noErr;
    Parse(2);
    UInt32 index = 0;
    if (FindAttribute(name, &index))
        return SetValueOf(fAttributes[index], value, length);
    AttributeEntry entry;
    entry.SetName(name);
    if (OSStatus err = SetValueOf(entry, value, length))
        return err;
    fAttributes.push_back(std::move(entry));
    return noErr;
}

OSStatus TagInfo::SetAttributeString(const std::u16string& name, const std::u16string& value) {
    if (name.empty())
        return paramErr;
    // data() is never null, so an empty string sets an empty value and does not take the value
    // away.
    return SetAttributeValue(name, reinterpret_cast<const UniChar*>(value.data()), SInt32(value.size()));
}

void TagInfo::RemoveAttribute(const std::u16string& name) {
    UInt32 index = 0;
    if (!IsEndTag() && FindAttribute(name, &index))
        fAttributes.erase(fAttributes.begin() + index);
}

void TagInfo::AddAttribute(AttributeEntry entry) {
    Parse(2);
    fAttributes.push_back(std::move(entry));
}

OSStatus TagInfo::WriteTagText(std::u16string& out, UInt32 flags) const {
    if (OSStatus err = Parse(2))
        return err;
    // A case-sensitive tag ignores the case flags, and upper case wins when both are set.
    const bool changeCase = !fCaseSensitive && (flags & (kTagWriteUpperCase | kTagWriteLowerCase));
    const bool upper = flags & kTagWriteUpperCase;
    auto cased = [&](const std::u16string& s) {
        if (!changeCase)
            return s;
        std::u16string r(s);
        for (char16_t& c : r)
            c = upper ? UpperASCII(c) : LowerASCII(c);
        return r;
    };
    try {
        out += u'<';
        if (fEndTag)
            out += u'/';
        out += cased(fName);
        for (const AttributeEntry& a : fAttributes) {
            out += u' ';
            out += cased(a.name);
            const std::u16string value = a.value.value_or(u"");
            const bool needsQuotes = a.value && AttributeNeedsQuotes(fName, a.name, value);
            // An attribute read without "=" is written as its bare name, such as checked, unless
            // kTagWriteValuesAlways turns it into checked="". A value that is present but empty is
            // still written, since AttributeNeedsQuotes answers true for it.
            if (!((flags & kTagWriteValuesAlways) || !value.empty() || needsQuotes))
                continue;
            const char16_t quote = a.quote ? char16_t(a.quote) : u'"';
            out += u'=';
            if (flags & (kTagWriteQuoteAll | kTagWriteQuoteAllToo)) {
                out += quote;
                out += value;
                out += quote;
            } else if (a.quote || needsQuotes || (flags & kTagWriteValuesAlways)) {
                out += quote;
                out += value;
                out += quote;
            } else {
                // The case change reaches a value only when it is written without quotes: with
                // kTagWriteLowerCase, align=LEFT becomes align=left.
                out += cased(value);
            }
        }
        if (fEmptyElement)
            out += u" /";
        out += u'>';
    } catch (const std::bad_alloc&) {
        // out may already hold the first part of the tag at this point.
        return memFullErr;
    }
    return noErr;
}

OSStatus TagInfo::WriteTagText(VBuffer& out, UInt32 insertAt, UInt32 flags) const {
    // The text is finished before the buffer is touched, so an error while building it leaves the
    // buffer as it was.
    std::u16string text;
    if (OSStatus err = WriteTagText(text, flags))
        return err;
    return out.InsertChars(insertAt, reinterpret_cast<const UniChar*>(text.data()), UInt32(text.size()));
}
