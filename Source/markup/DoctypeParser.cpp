#include "markup/DoctypeParser.h"

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <string>

namespace {

// The document types the program knows: root element, public identifier
// (empty for HTML5, whose declaration names none) and display name.
struct KnownDoctype {
    const char* root;
    const char* identifier;
    const char* displayName;
};

// Row order matters: both lookups return the first match, and a declaration whose key cannot be
// read takes the first row with its root, here HTML5. A row's kind is not stored but derived from
// its identifier by KindOfIdentifier, so the identifier of a new row has to contain one of the
// phrases tested there.
const KnownDoctype kKnownDoctypes[] = {
    {"html", "", "HTML5"},
    {"html", "-//W3C//DTD HTML 4.01//EN", "HTML 4.01 Strict"},
    {"html", "-//W3C//DTD HTML 4.01 Transitional//EN", "HTML 4.01 Transitional"},
    {"html", "-//W3C//DTD HTML 4.01 Frameset//EN", "HTML 4.01 Frameset"},
    {"html", "-//W3C//DTD HTML 3.2 Final//EN", "HTML 3.2"},
    {"html", "-//IETF//DTD HTML 2.0//EN", "HTML 2.0"},
    {"html", "-//W3C//DTD XHTML 1.0 Strict//EN", "XHTML 1.0 Strict"},
    {"html", "-//W3C//DTD XHTML 1.0 Transitional//EN", "XHTML 1.0 Transitional"},
    {"html", "-//W3C//DTD XHTML 1.0 Frameset//EN", "XHTML 1.0 Frameset"},
    {"html", "-//W3C//DTD XHTML 1.1//EN", "XHTML 1.1"},
    {"html", "-//W3C//DTD XHTML Basic 1.1//EN", "XHTML Basic 1.1"},
};

const char* const kHTMLElementNames[] = {"a",    "body", "div",    "head", "html",  "hr",    "img",
                                         "meta", "p",    "script", "span", "style", "table", "title"};

bool IsSpace(UniChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

UniChar Lower(UniChar c) { return UniChar(std::towlower(wint_t(c))); }

bool EqualWithoutCase(const std::u16string& a, const char* b) { return SGMLNamesEqual(a, b, false); }

bool ContainsWithoutCase(const char* text, const char* part) {
    const std::string haystack(text), needle(part);
    // The casts keep negative char values away from tolower, which is undefined for them.
    auto same = [](char x, char y) { return std::tolower(UInt8(x)) == std::tolower(UInt8(y)); };
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), same) != haystack.end();
}

// The kind bits a document type's first identifier stands for.
UInt32 KindOfIdentifier(const char* identifier) {
    // An identifier with none of the phrases below counts as plain XML. The frameset bit is added
    // on top: an XHTML 1.0 Frameset identifier gives 0x3 and then 0x103. The empty HTML5
    // identifier gives 0x201, without the XML bit.
    UInt32 kind = kDTDKindXML;
    if (!*identifier)
        kind = kDTDKindHTML5 | kDTDKindHTML;
    else if (ContainsWithoutCase(identifier, "DTD XHTML"))
        kind = kDTDKindHTML | kDTDKindXML;
    else if (ContainsWithoutCase(identifier, "DTD HTML") || ContainsWithoutCase(identifier, "DTD Compact HTML"))
        kind = kDTDKindHTML;
    if (ContainsWithoutCase(identifier, "frameset"))
        kind |= kDTDKindFrameset;
    return kind;
}

bool BeginsWithoutCase(const UniChar* text, SInt32 length, const char* prefix) {
    SInt32 i = 0;
    for (; prefix[i]; ++i)
        if (i >= length || Lower(text[i]) != Lower(UniChar(UInt8(prefix[i]))))
            return false;
    return true;
}

// One token of a declaration from *index: quoted, the text between a pair of
// quotes; unquoted, the run of letters. None at '>' or the end.
std::optional<std::u16string> NextDoctypeToken(const std::u16string& text, bool quoted, size_t* index) {
    // Works on a copy of the position: *index moves only when a token is returned, so after a
    // failure the caller can try another kind of token from the same place.
    size_t i = *index;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i >= text.size() || text[i] == '>')
        return std::nullopt;
    if (quoted) {
        const char16_t quote = text[i];
        if (quote != '"' && quote != '\'')
            return std::nullopt;
        const size_t close = text.find(quote, i + 1);
        if (close == std::u16string::npos)
            return std::nullopt;
        *index = close + 1;
        return text.substr(i + 1, close - i - 1);
    }
    size_t end = i;
    while (end < text.size() && std::iswalpha(wint_t(text[end])))
        ++end;
    // Letters that run to the end of the text are no token, since a complete declaration still has
    // at least its '>' to come.
    if (end >= text.size())
        return std::nullopt;
    *index = end;
    return text.substr(i, end - i);
}

const KnownDoctype* FindKnownDoctype(const std::u16string& declaration) {
    constexpr size_t kLead = 10;  // "<!DOCTYPE "
    if (declaration.size() < kLead || !BeginsWithoutCase(reinterpret_cast<const UniChar*>(declaration.data()),
                                                         SInt32(declaration.size()), "<!DOCTYPE "))
        return nullptr;
    size_t index = kLead;
    const auto root = NextDoctypeToken(declaration, false, &index);
    if (!root)
        return nullptr;
    // The word after the root chooses the key. A bare html doctype has no such word, so the key is
    // the empty string and matches HTML5. With PUBLIC the key is the first quoted string, and the
    // system identifier after it is read but not compared; with another word the key is the quoted
    // string that follows it.
    const auto scope = NextDoctypeToken(declaration, false, &index);
    std::optional<std::u16string> identifier;
    if (!scope)
        identifier = u"";
    else if (EqualWithoutCase(*scope, "public"))
        identifier = NextDoctypeToken(declaration, true, &index);
    const auto systemURI = NextDoctypeToken(declaration, true, &index);
    const auto key = !scope || EqualWithoutCase(*scope, "public") ? identifier : systemURI;
    for (const KnownDoctype& known : kKnownDoctypes)
        if (EqualWithoutCase(*root, known.root) && (!key || EqualWithoutCase(*key, known.identifier)))
            return &known;
    return nullptr;
}

// The known type a doctype pragma names, by identifier and then by display name.
const KnownDoctype* FindKnownDoctypeNamed(const std::u16string& name) {
    // Two passes, so an identifier in a later row wins over a display name in an earlier one. An
    // empty name would match HTML5's empty identifier; ReadDoctypeToken turns empty values away
    // before calling.
    for (const KnownDoctype& known : kKnownDoctypes)
        if (EqualWithoutCase(name, known.identifier))
            return &known;
    for (const KnownDoctype& known : kKnownDoctypes)
        if (EqualWithoutCase(name, known.displayName))
            return &known;
    return nullptr;
}

// What a declaration token says of the document type: whether it is a
// doctype declaration or pragma, and the known type it names (null when none).
struct DoctypeToken {
    bool isDoctype = false;
    const KnownDoctype* known = nullptr;
};

// The two negative results differ for DoctypeParser: isDoctype without a known type ends its walk
// as an unrecognised doctype, while an empty result lets the walk go on.
DoctypeToken ReadDoctypeToken(const SGMLParser& parser, const SGMLToken& token) {
    const UniChar* start = parser.Text() + token.offset;
    if (token.length > 9 && BeginsWithoutCase(start, token.length, "<!DOCTYPE"))
        return {true, FindKnownDoctype(std::u16string(reinterpret_cast<const char16_t*>(start), size_t(token.length)))};
    constexpr SInt32 kPragmaLead = 14;  // "<!-- #xqpragma"
    if (token.length > 15 && BeginsWithoutCase(start, token.length, "<!-- #xqpragma") &&
        IsSpace(start[kPragmaLead])) {
        // The comment's inside, read as the tag <xqpragma doctype="...">.
        std::u16string tag = u"<";
        // Leaves out the 6 characters up to and including '#' and the 3 that close the comment, so
        // that the name xqpragma comes right after the added '<'. The length test above keeps the
        // count positive.
        tag.append(reinterpret_cast<const char16_t*>(start) + 6, size_t(token.length - 6 - 3));
        tag += u'>';
        const TagInfo info(reinterpret_cast<const UniChar*>(tag.data()), 0, SInt32(tag.size()), false);
        const auto doctype = info.Attribute("doctype");
        if (!doctype || doctype->value.empty())
            return {};
        return {true, FindKnownDoctypeNamed(doctype->value)};
    }
    return {};
}

// An XML declaration: a processing instruction "<?xml ...?>".
bool IsXMLDeclaration(const SGMLParser& parser, const SGMLToken& token) {
    const UniChar* start = parser.Text() + token.offset;
    if (token.length <= 6 || start[1] != '?' || start[token.length - 2] != '?')
        return false;
    std::u16string tag = u"<";
    // Drops two characters at each end: a 21-character declaration with version="1.0" leaves the
    // 17 characters xml version="1.0". A length over 6 leaves at least 3, enough for the name.
    tag.append(reinterpret_cast<const char16_t*>(start) + 2, size_t(token.length - 4));
    tag += u'>';
    return TagInfo(reinterpret_cast<const UniChar*>(tag.data()), 0, SInt32(tag.size()), false).NameIs("xml");
}

}  // namespace

std::optional<UInt32> KindOfDoctypeDeclaration(const std::u16string& declaration) {
    if (const KnownDoctype* known = FindKnownDoctype(declaration))
        return KindOfIdentifier(known->identifier);
    return std::nullopt;
}

DoctypeParser::DoctypeParser(const UniChar* text, SInt32 length, UInt32 doctypeFlags)
    : SGMLParser(text, length, kSGMLRulesXML), fDoctypeFlags(doctypeFlags) {}

// The first doctype ends the walk, known or not, so the XML signs recorded are those that stand
// before it; without a doctype they may come from anywhere in the text.
short DoctypeParser::ProcessTag(SGMLToken& token) {
    if (token.kind == 'Tag ') {
        if (TagInfo(Text(), token.offset, token.length, true).IsEmptyElement() &&
            !(fDoctypeFlags & kDoctypeIgnoreEmptyElementSyntax))
            fSawEmptyElementSyntax = true;
    } else if (token.kind == 'Inst') {
        if (IsXMLDeclaration(*this, token) && (token.offset == 0 || !(fDoctypeFlags & kDoctypeXMLDeclAtStartOnly)))
            fSawXMLDeclaration = true;
    } else if (token.kind == 'Decl') {
        const DoctypeToken doctype = ReadDoctypeToken(*this, token);
        if (!doctype.isDoctype)
            return 0;
        // fKind stays empty for an unknown type, so DoctypeSniff then falls back on the XML signs
        // seen so far.
        if (doctype.known)
            fKind = KindOfIdentifier(doctype.known->identifier);
        else
            fUnrecognisedDoctype = true;
        return kSGMLScanFinished;
    }
    return 0;
}

LooksLikeHTMLParser::LooksLikeHTMLParser(const UniChar* text, SInt32 length) : SGMLParser(text, length, kSGMLRulesHTML) {}

short LooksLikeHTMLParser::ProcessTag(SGMLToken& token) {
    if (token.kind == 'Tag ') {
        const TagInfo tag(Text(), token.offset, token.length, false);
        const bool known = std::any_of(std::begin(kHTMLElementNames), std::end(kHTMLElementNames),
                                       [&](const char* name) { return tag.NameIs(name); });
        // The first element jumps to 127 and later ones add 1: 127, 128, 129, 130, so the fourth
        // reaches the pass mark in TextLooksLikeHTML. The test against 253 stops the count at 254
        // and keeps 255 for a known doctype.
        if (known && fScore <= 253)
            fScore = fScore == 0 ? 127 : SInt16(fScore + 1);
    } else if (token.kind == 'Decl' && ReadDoctypeToken(*this, token).known) {
        fScore = 255;
    }
    return fScore == 255 ? kSGMLScanFinished : 0;
}

bool DoctypeSniff(SInt32 length, const UniChar* text, UInt32 requiredKind, OSType language, bool html5AsXML,
                  UInt32 doctypeFlags, SInt16* confidence) {
    DoctypeParser parser(text, length, doctypeFlags);
    const short result = parser.Parse(0);
    if (result != 0 && result != kSGMLScanFinished)
        return false;
    SInt16 sure = 0;
    // A known type settles the question alone, and an XML declaration cannot overrule it: HTML
    // 4.01 Strict has kind 0x1 and fails a request for 0x3 either way. HTML5, 0x201, fails it too
    // unless html5AsXML is set.
    if (const auto kind = parser.Kind()) {
        if ((*kind & requiredKind) == requiredKind || (html5AsXML && (*kind & kDTDKindHTML5)))
            sure = 255;
    } else if (parser.SawXMLDeclaration()) {
        sure = 255;
    } else if (parser.SawEmptyElementSyntax()) {
        sure = 127;
    } else {
        // Returns at once, so a yes that rests only on the language leaves *confidence as it was.
        return language == 'XML ';
    }
    if (sure && confidence)
        *confidence = sure;
    return sure != 0;
}

bool TextLooksLikeXHTML(const UniChar* text, SInt32 length, UInt32 doctypeFlags) {
    return DoctypeSniff(length, text, kDTDKindHTML | kDTDKindXML, 'null', false, doctypeFlags, nullptr);
}

bool TextLooksLikeXML(const UniChar* text, SInt32 length, UInt32 doctypeFlags, SInt16* confidence) {
    return DoctypeSniff(length, text, kDTDKindXML, 'null', false, doctypeFlags, confidence);
}

bool TextLooksLikeHTML(const UniChar* text, SInt32 length, SInt16* score) {
    constexpr SInt32 kMostExamined = 32768;
    LooksLikeHTMLParser parser(text, std::min(length, kMostExamined));
    const short result = parser.Parse(0);
    if (result != 0 && result != kSGMLScanFinished)
        return false;
    if (parser.Score() < 130)
        return false;
    if (score)
        *score = parser.Score();
    return true;
}
