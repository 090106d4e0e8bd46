#pragma once
// The character set a markup document declares: the encoding of its XML
// declaration, or a meta tag's charset (http-equiv="content-type" with the
// charset after the media type of content, or a charset attribute).
// DocCharsetParser finds the declarations and, without a meta tag, the place
// after the head tag where one belongs; the functions below read the
// declared name and rewrite the declarations for a new name.
//
// Only the first 8,192 characters are looked at when reading a name. The text
// is only read by the parser. Any thread.

#include "markup/SGMLParser.h"

#include <memory>
#include <optional>
#include <vector>

class VBuffer;

// The part of the text the declared charset is looked for in.
constexpr SInt32 kDeclaredCharsetScanLength = 8192;

class DocCharsetParser : public SGMLParser {
public:
    DocCharsetParser(const UniChar* text, SInt32 length, UInt32 flags);

    bool HasXMLDeclaration() const { return fXMLDecl != nullptr; }
    SInt32 XMLDeclarationStart() const { return fXMLDeclStart; }
    SInt32 XMLDeclarationEnd() const { return fXMLDeclEnd; }
    // The declaration's text with its two '?' removed (so that it reads as a tag).
    const std::u16string& XMLDeclarationText() const { return fXMLDeclText; }
    const TagInfo* XMLDeclaration() const { return fXMLDecl.get(); }
    const TagInfo* Meta() const { return fMeta.get(); }
    // The meta tag's range; after a head tag without one, both ends are where one belongs.
    SInt32 MetaStart() const { return fMetaStart; }
    SInt32 MetaEnd() const { return fMetaEnd; }
    bool SawHeadOrMeta() const { return fSawHeadOrMeta; }

protected:
    short ProcessTag(SGMLToken& token) override;

private:
    void Instruction(const SGMLToken& token);
    short Tag(const SGMLToken& token);

    SInt32 fXMLDeclStart = 0, fXMLDeclEnd = 0;
    std::u16string fXMLDeclText;
    std::unique_ptr<TagInfo> fXMLDecl, fMeta;
    bool fSawHeadOrMeta = false, fSawTag = false, fSawContent = false;
    SInt32 fMetaStart = 0, fMetaEnd = 0;
};

// The rule flags for the text: XML rules when its first 65,536 characters
// look like XHTML, else kSGMLDefaultHTMLRules.
UInt32 CharsetScanFlags(const UniChar* text, SInt32 length);
// The name the first 8,192 characters declare; none without a declaration.
std::optional<std::u16string> FindDeclaredCharsetName(const UniChar* text, SInt32 length);
// The name a finished scan found.
std::optional<std::u16string> GetDeclaredCharsetName(const DocCharsetParser& parser);

// The declarations of the text rewritten for the name (lower-cased, a
// trailing "-with-bom" dropped): an existing meta tag becomes
// http-equiv="content-type" content="text/html; charset=NAME" and an XML
// declaration's encoding becomes the name. paramErr for an empty name, or an
// XML declaration after the meta tag; the text is unchanged then.
OSStatus UpdateDeclaredCharsetInText(const std::u16string& charsetName, std::u16string& text);
OSStatus UpdateDeclaredCharsetInBuffer(CFStringRef charsetName, VBuffer* text);

// The edits that make a document declare the name (SetDeclaredCharset's
// plan): each replaces [start, end) by text, in the order given (later
// edits first, so that earlier offsets hold). kind: the document type's kind
// bits (kDTDKindHTML5 | kDTDKindHTML when unknown), xhtml11: the document is
// XHTML 1.1, useXMLDeclaration: the document follows XML rules and is no HTML.
struct CharsetEdit {
    SInt32 start, end;
    std::u16string text;
};
std::vector<CharsetEdit> PlanDeclaredCharset(const UniChar* text, SInt32 length, const std::u16string& charsetName,
                                             bool xmlRules, bool html5OrNoTable, bool xhtml11, bool useXMLDeclaration);
// The name as it is written: lower case, without "-with-bom".
std::u16string NormalisedCharsetName(const std::u16string& name);
