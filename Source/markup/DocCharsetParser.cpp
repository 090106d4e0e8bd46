/*
 * Finds where a document declares its character set, in an XML declaration or a meta tag, and
 * rewrites or adds that declaration. DocCharsetParser scans the start of the text and keeps the
 * two tags with their places; when there is no suitable meta, the place after <head> is kept
 * instead. The free functions run such a scan and then read the name from it or turn the places
 * into edits. Edits carry offsets into the unchanged text, so they must be applied from the back
 * to the front.
 */
#include "markup/DocCharsetParser.h"

#include "foundation/VBuffer.h"
#include "markup/DoctypeParser.h"

#include <algorithm>
#include <cwctype>

namespace {

bool IsCSpace(UniChar c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool EqualsNoCase(const std::u16string& s, const char* ascii) { return SGMLNamesEqual(s, ascii, false); }

bool BeginsNoCase(const std::u16string& s, const char* ascii) {
    return TextBeginsWithNoCase(reinterpret_cast<const UniChar*>(s.data()), SInt32(s.size()), 0, ascii);
}

// Maps each UTF-16 unit by itself, so the length stays the same.
std::u16string Lower(std::u16string s) {
    for (char16_t& c : s)
        c = char16_t(std::towlower(wint_t(c)));
    return s;
}

// Writes a tag with lower-case names and quoted values; for an XML
// declaration the '?' go back in after '<' and before '>'.
std::u16string Written(const TagInfo& tag, bool declaration) {
    std::u16string out;
    tag.WriteTagText(out, kTagWriteLowerCase | kTagWriteQuoteAllToo);
    // Puts back what WithoutQuestionMarks took out: <xml version="1.0"> becomes <?xml
    // version="1.0"?>.
    if (declaration && out.size() >= 2) {
        out.insert(out.size() - 1, u"?");
        out.insert(1, u"?");
    }
    return out;
}

std::u16string WithoutQuestionMarks(const std::u16string& declaration) {
    std::u16string text = declaration;
    if (text.size() >= 4) {
        text.erase(text.size() - 2, 1);
        text.erase(1, 1);
    }
    return text;
}

}  // namespace

DocCharsetParser::DocCharsetParser(const UniChar* text, SInt32 length, UInt32 flags)
    : SGMLParser(text, std::min(length, kDeclaredCharsetScanLength), flags) {}

// Accepts an XML declaration only ahead of the first tag and of any content, and only the first
// one; later instructions leave the state alone.
void DocCharsetParser::Instruction(const SGMLToken& token) {
    if (fSawTag || fSawContent || fXMLDecl || fMetaEnd || token.length < 10)
        return;
    if (At(token.offset + 1) != '?' || At(token.offset + token.length - 2) != '?')
        return;
    std::u16string text(reinterpret_cast<const char16_t*>(Text()) + token.offset, size_t(token.length));
    text = WithoutQuestionMarks(text);
    auto tag = std::make_unique<TagInfo>(reinterpret_cast<const UniChar*>(text.data()), 0, SInt32(text.size()),
                                         false, 0, true);
    // Other instructions, such as <?php ... ?>, can have the same outer form, so the name and one
    // of the two attributes must agree as well.
    if (!tag->NameIs("xml") || !(tag->HasAttribute("encoding") || tag->HasAttribute("version")))
        return;
    // These offsets include the question marks and refer to the scanned text, unlike those inside
    // fXMLDecl, which refer to the shortened copy. Edits must use these.
    fXMLDeclStart = token.offset;
    fXMLDeclEnd = token.offset + token.length;
    // The local tag was built on the string that is moved away here, so a second one is built on
    // the member. That string must not change as long as the tag is in use.
    fXMLDeclText = std::move(text);
    // The tag reads the parser's own copy of the text.
    fXMLDecl = std::make_unique<TagInfo>(reinterpret_cast<const UniChar*>(fXMLDeclText.data()), 0,
                                         SInt32(fXMLDeclText.size()), false, 2, true);
}

short DocCharsetParser::Tag(const SGMLToken& token) {
    fSawTag = true;
    const bool xml = Flags() & kSGMLRulesXML;
    // The prefix also fits <header>, hence the check of the whole name below. Under XML rules the
    // name must be "head" in lower case.
    if (!fMetaStart && !fMetaEnd && token.length > 4 && TextBeginsWithNoCase(Text(), Length(), token.offset, "<head")) {
        const TagInfo head(Text(), token.offset, token.length, xml, 1);
        if (xml ? head.Name() == u"head" : head.NameIs("head")) {
            fSawHeadOrMeta = true;
            SInt32 p = token.offset + token.length;
            // Moves past the rest of the line, a '\r' included, so that a new meta starts on the
            // line after <head>. If other text follows on the same line, the place is right before
            // that text.
            while (p < Length() && IsCSpace(Text()[p]) && Text()[p] != '\n')
                ++p;
            if (p < Length() && Text()[p] == '\n')
                ++p;
            // Equal ends mark a place to insert at; a meta found later replaces them with its real
            // range.
            fMetaStart = fMetaEnd = p;
        }
    }
    if (token.length >= 5 && TextBeginsWithNoCase(Text(), Length(), token.offset, "<meta")) {
        auto meta = std::make_unique<TagInfo>(Text(), token.offset, token.length, xml, 2);
        if (!(xml ? meta->Name() == u"meta" : meta->NameIs("meta")))
            return 0;
        const auto equiv = meta->AttributeValue("http-equiv");
        // Other metas, a viewport for instance, are passed over and the scan goes on. The first
        // one that declares a character set ends it.
        if ((equiv && EqualsNoCase(*equiv, "content-type")) || meta->HasAttribute("charset")) {
            fSawHeadOrMeta = true;
            fMetaStart = token.offset;
            fMetaEnd = token.offset + token.length;
            fMeta = std::move(meta);
            return kSGMLScanFinished;
        }
    }
    return 0;
}

// Content sets a flag that makes Instruction refuse any XML declaration after it.
short DocCharsetParser::ProcessTag(SGMLToken& token) {
    switch (token.kind) {
    case 'Cont': {
        SInt32 start = token.offset, length = token.length;
        if (TrimWhitespace(start, length) > 0)
            fSawContent = true;
        return 0;
    }
    case 'CDat':
        fSawContent = true;
        return 0;
    case 'Inst':
        Instruction(token);
        return 0;
    case 'Tag ':
        return Tag(token);
    default:
        return 0;
    }
}

UInt32 CharsetScanFlags(const UniChar* text, SInt32 length) {
    return TextLooksLikeXHTML(text, std::min(length, SInt32(65536)), 0) ? kSGMLRulesXML : kSGMLDefaultHTMLRules;
}

// The XML declaration's encoding comes before the meta, and within the meta a usable content value
// comes before the charset attribute. The name is returned as written and may be empty.
std::optional<std::u16string> GetDeclaredCharsetName(const DocCharsetParser& parser) {
    if (const TagInfo* declaration = parser.XMLDeclaration())
        if (auto encoding = declaration->AttributeValue("encoding"))
            return encoding;
    const TagInfo* meta = parser.Meta();
    if (!meta)
        return std::nullopt;
    if (auto content = meta->AttributeValue("content"); content && content->size() > 10) {
        size_t at = std::u16string::npos;
        // 10 is the length of "text/html;", so the search goes on right after the semicolon.
        if (BeginsNoCase(*content, "text/html;"))
            at = 10;
        else if (BeginsNoCase(*content, "application/xhtml+xml")) {
            // 21 is the length of "application/xhtml+xml". The semicolon may come later, and
            // without one the position stays npos and the content is passed over.
            at = content->find(u';', 21);
            at = at == std::u16string::npos ? at : at + 1;
        }
        if (at != std::u16string::npos) {
            while (at < content->size() && IsCSpace((*content)[at]))
                ++at;
            std::u16string rest = content->substr(at);
            // For "text/html; charset=utf-8" rest is "charset=utf-8": p starts at 7, steps over
            // the '=' to 8, and "utf-8" is returned. The '=' and the spaces around it may be
            // absent.
            if (BeginsNoCase(rest, "charset") && rest.size() > 7) {
                size_t p = 7;
                while (p < rest.size() && IsCSpace(rest[p]))
                    ++p;
                if (p < rest.size() && rest[p] == '=')
                    ++p;
                while (p < rest.size() && IsCSpace(rest[p]))
                    ++p;
                return rest.substr(p);
            }
        }
    }
    return meta->AttributeValue("charset");
}

std::optional<std::u16string> FindDeclaredCharsetName(const UniChar* text, SInt32 length) {
    if (!text || length <= 0)
        return std::nullopt;
    DocCharsetParser parser(text, length, CharsetScanFlags(text, length));
    const short result = parser.Parse(0);
    // A scan may end by itself or be stopped by the meta; any other status means no name, even if
    // a declaration was already seen.
    if (result && result != kSGMLScanFinished)
        return std::nullopt;
    auto name = GetDeclaredCharsetName(parser);
    if (name && name->empty())
        return std::nullopt;
    return name;
}

// "UTF-8-with-BOM" becomes "utf-8". A name that is nothing but the suffix is left whole, so the
// result is empty only for an empty name.
std::u16string NormalisedCharsetName(const std::u16string& name) {
    std::u16string lower = Lower(name);
    const std::u16string suffix = u"-with-bom";
    if (lower.size() > suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0)
        lower.erase(lower.size() - suffix.size());
    return lower;
}

// Only plans: the text is not changed, and the caller applies the edits in the order given. The
// list is empty when nothing is declared, no XML declaration is wanted and no <head> was found.
std::vector<CharsetEdit> PlanDeclaredCharset(const UniChar* text, SInt32 length, const std::u16string& charsetName,
                                             bool xmlRules, bool html5OrNoTable, bool xhtml11, bool useXMLDeclaration) {
    DocCharsetParser parser(text, length, xmlRules ? kSGMLRulesXML : kSGMLDefaultHTMLRules);
    parser.Parse(0);
    const std::u16string name = NormalisedCharsetName(charsetName);
    const bool hasMeta = parser.Meta() != nullptr;
    const bool hasDecl = parser.HasXMLDeclaration();
    // SawHeadOrMeta is also set by a meta, so that case is taken out to leave a bare <head>.
    const bool hasHead = parser.SawHeadOrMeta() && !hasMeta;
    bool writeDecl = hasDecl, writeMeta = hasMeta;
    // Existing declarations are both updated; a new one is added only if there is neither, and
    // then just one of the two.
    if (!hasDecl && !hasMeta) {
        if (useXMLDeclaration)
            writeDecl = true;
        else if (hasHead)
            writeMeta = true;
    }
    std::vector<CharsetEdit> edits;
    if (writeMeta) {
        TagInfo meta(u"meta", false);
        if (html5OrNoTable) {
            meta.SetAttributeString(u"charset", name);
        } else {
            meta.SetAttributeString(u"http-equiv", u"content-type");
            meta.SetAttributeString(u"content",
                                    (xhtml11 ? u"application/xhtml+xml; charset=" : u"text/html; charset=") + name);
        }
        std::u16string written = Written(meta, false);
        // A new tag gets a line of its own; a replaced one already has its line ending after it.
        if (!hasMeta)
            written += u'\n';
        edits.push_back({parser.MetaStart(), parser.MetaEnd(), written});
    }
    if (writeDecl) {
        std::unique_ptr<TagInfo> declaration;
        if (hasDecl) {
            // Working on a copy keeps the version and other attributes of the existing
            // declaration; only the encoding is set.
            declaration = std::make_unique<TagInfo>(*parser.XMLDeclaration());
        } else {
            declaration = std::make_unique<TagInfo>(u"xml", false);
            declaration->SetAttributeString(u"version", u"1.0");
        }
        declaration->SetAttributeString(u"encoding", name);
        std::u16string written = Written(*declaration, true);
        if (!hasDecl)
            written += u'\n';
        edits.push_back({parser.XMLDeclarationStart(), parser.XMLDeclarationEnd(), written});
    }
    // Later places first.
    std::sort(edits.begin(), edits.end(), [](const CharsetEdit& a, const CharsetEdit& b) { return a.start > b.start; });
    return edits;
}

// Updates what is already declared and adds nothing: a text with neither form comes back unchanged
// with noErr. On paramErr the text is unchanged too.
OSStatus UpdateDeclaredCharsetInText(const std::u16string& charsetName, std::u16string& text) {
    if (charsetName.empty())
        return paramErr;
    const auto* chars = reinterpret_cast<const UniChar*>(text.data());
    const SInt32 length = SInt32(text.size());
    DocCharsetParser parser(chars, length, CharsetScanFlags(chars, length));
    parser.Parse(0);
    std::vector<CharsetEdit> edits;
    if (parser.Meta()) {
        if (parser.HasXMLDeclaration() && parser.XMLDeclarationEnd() >= parser.MetaStart())
            return paramErr;
        TagInfo meta(u"meta", false);
        meta.SetAttributeString(u"http-equiv", u"content-type");
        // The whole value is put in lower case, so "UTF-8" becomes "utf-8" here, while the XML
        // declaration below gets the name as given.
        meta.SetAttributeString(u"content", Lower(u"text/html; charset=" + charsetName));
        edits.push_back({parser.MetaStart(), parser.MetaEnd(), Written(meta, false)});
    }
    if (parser.HasXMLDeclaration()) {
        TagInfo declaration(*parser.XMLDeclaration());
        declaration.SetAttributeString(u"encoding", charsetName);
        edits.push_back({parser.XMLDeclarationStart(), parser.XMLDeclarationEnd(), Written(declaration, true)});
    }
    // With a declaration at 0 to 38 and a meta at 60 to 100, the meta goes first; its new length
    // then can't shift the declaration's place.
    std::sort(edits.begin(), edits.end(), [](const CharsetEdit& a, const CharsetEdit& b) { return a.start > b.start; });
    // The parser still points into this string, so it must not be used after the first
    // replacement; the edits hold their own text.
    for (const CharsetEdit& edit : edits)
        text.replace(size_t(edit.start), size_t(edit.end - edit.start), edit.text);
    return noErr;
}

// Works on a copy of the buffer's characters and empties the buffer only after the edit has
// succeeded, so a refused name leaves it as it was.
OSStatus UpdateDeclaredCharsetInBuffer(CFStringRef charsetName, VBuffer* buffer) {
    if (!charsetName || !buffer)
        return paramErr;
    std::u16string name(size_t(CFStringGetLength(charsetName)), u'\0');
    CFStringGetCharacters(charsetName, CFRangeMake(0, CFIndex(name.size())), reinterpret_cast<UniChar*>(name.data()));
    std::u16string text(size_t(buffer->GetLength()), u'\0');
    for (UInt32 i = 0; i < buffer->GetLength(); ++i)
        text[i] = char16_t(buffer->GetCharAt(SInt32(i)));
    if (OSStatus err = UpdateDeclaredCharsetInText(name, text))
        return err;
    if (OSErr err = buffer->RemoveAll())
        return err;
    return buffer->AppendChars(reinterpret_cast<const UniChar*>(text.data()), UInt32(text.size()));
}
