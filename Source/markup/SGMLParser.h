#pragma once
// SGMLParser: the markup tokenizer. It walks a UTF-16 text from an offset
// and hands each token to ProcessTag: a tag ('Tag ', "<" to ">"), text
// between tags ('Cont'), a declaration or comment ('Decl', "<!" to ">"; a
// comment to its "-->") and a processing instruction or script block
// ('Inst', "<?" or "<%" to the next ">"). A subclass does its work in
// ProcessTag; a non-zero result stops the walk and becomes Parse's result.
//
// TagInfo parses one tag's text: its name, whether it is an end tag or an
// empty-element tag, and its attributes (values with their ranges).
//
// The parser only reads the text it is given (not owned; it must outlive
// the parser). Names of XML are compared with their case, others without.

#include "CoreFoundation/CFString.h"

#include <optional>
#include <string>

struct SGMLToken {
    OSType kind;       // 'Tag ', 'Cont', 'Decl', 'Inst'
    SInt32 offset;     // of its first character
    SInt32 length;
    SInt32 firstLine;  // 0-based line numbers
    SInt32 lastLine;
    SInt32 resumeAt;   // where the tokenizer goes on; the hook may move it forward
};

class SGMLParser {
public:
    SGMLParser(const UniChar* text, SInt32 length, OSType language);
    virtual ~SGMLParser() = default;
    SGMLParser(const SGMLParser&) = delete;
    SGMLParser& operator=(const SGMLParser&) = delete;

    // Walks the text from start; 0 when it reached the end.
    short Parse(SInt32 start);
    bool CaseSensitiveNames() const { return fCaseSensitive; }
    const UniChar* Text() const { return fText; }
    SInt32 Length() const { return fLength; }
    UniChar At(SInt32 offset) const { return offset >= 0 && offset < fLength ? fText[offset] : 0; }

protected:
    virtual short ProcessTag(SGMLToken& token) = 0;

private:
    SInt32 LineOf(SInt32 offset);
    SInt32 TokenEnd(SInt32 at, OSType* kind) const;

    const UniChar* fText;
    SInt32 fLength;
    bool fCaseSensitive;
    SInt32 fLineCursor = 0, fLineNumber = 0;
};

struct TagAttribute {
    std::u16string value;
    SInt32 valueStart, valueEnd;  // the value without its quotes
};

class TagInfo {
public:
    // The tag of text [offset, offset + length).
    TagInfo(const UniChar* text, SInt32 offset, SInt32 length, bool caseSensitive);

    SInt32 Offset() const { return fOffset; }
    SInt32 Length() const { return fLength; }
    bool IsEndTag() const { return fEndTag; }
    bool IsEmptyElement() const { return fEmptyElement; }
    const std::u16string& Name() const { return fName; }
    // Whether the name is the ASCII name (by the case rule).
    bool NameIs(const char* name) const;
    // An attribute by name (by the case rule); none when absent.
    std::optional<TagAttribute> Attribute(const char* name) const;

private:
    const UniChar* fText;
    SInt32 fOffset, fLength;
    bool fCaseSensitive, fEndTag = false, fEmptyElement = false;
    std::u16string fName;
    SInt32 fAttributesStart = 0;
};

// Whether two names are equal, without case unless caseSensitive.
bool SGMLNamesEqual(const std::u16string& name, const char* ascii, bool caseSensitive);
