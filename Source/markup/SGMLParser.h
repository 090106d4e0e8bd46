#pragma once
// SGMLParser: the markup tokenizer under every markup tool. One pass over a
// UTF-16 text from a start offset cuts it into tokens: tags ('Tag ', "<" to
// ">"), text content ('Cont': text between tags, the raw body of a script or
// style element, or the text of a construct left unterminated), declarations
// and comments ('Decl', "<!" to ">"), processing instructions ('Inst', "<?"
// or "<%"; "<?php" blocks and every instruction under XML rules end only at
// "?>"), CDATA sections ('CDat') and error reports ('Err!').
//
// For each token WillProcessTag, ProcessTag and (when ProcessTag answered 0)
// DidProcessTag are called; a non-zero answer of ProcessTag ends the scan and
// becomes Parse's result (by convention kSGMLScanFinished, -128, meaning "the
// answer is found"). A hook may move the token's resumeAt to make the scan go
// on elsewhere.
//
// The scan is a loop over the characters with a few state flags: it never
// recurses, copies nor changes the text, so any nesting depth and any size
// is fine. Lines are 1-based (1 + the LF characters before an offset). The
// text is not owned; it must stay valid and unchanged during a scan. One
// thread at a time.

#include "CoreFoundation/CFString.h"
#include "markup/TagInfo.h"

#include <string>

// Rule flags.
enum : UInt32 {
    kSGMLRulesHTML = 0x1,                   // script and style bodies are raw text (without kSGMLRulesXML)
    kSGMLRulesXML = 0x2,                    // every processing instruction ends only at "?>"
    kSGMLCommentEndsAtArrow = 0x2000,       // "-->" ends a comment even with unbalanced dashes
    kSGMLRawTextNeedsFullEndTag = 0x10000,  // a raw body ends at "</script>"/"</style>", not at "</"
    kSGMLDefaultHTMLRules = kSGMLRulesHTML | kSGMLRawTextNeedsFullEndTag,
};

// Kinds of 'Err!' tokens.
enum : SInt32 {
    kSGMLErrUnterminatedTag = 1,
    kSGMLErrUnterminatedInstruction = 2,
    kSGMLErrUnterminatedDeclaration = 3,
    kSGMLErrUnterminatedComment = 4,
    kSGMLErrBadRawTextEnd = 5,
};

// The answer of ProcessTag that ends a scan because the answer is found.
constexpr short kSGMLScanFinished = -128;

struct SGMLToken {
    OSType kind;       // 'Tag ', 'Cont', 'Decl', 'Inst', 'CDat', 'Err!'
    SInt32 offset;     // of its first character
    SInt32 length;     // delimiters included
    SInt32 firstLine;  // the line of its first character
    SInt32 lastLine;   // the line of its end (the next one after a final LF)
    SInt32 resumeAt;   // where the scan goes on; a hook may move it
    SInt32 errorKind;  // 0 except in 'Err!' tokens
};

class SGMLParser {
public:
    // With the caller's rule flags.
    SGMLParser(const UniChar* text, SInt32 length, UInt32 flags);
    // With the flags the text asks for: XML rules when its first 65,536
    // characters look like XHTML, else kSGMLDefaultHTMLRules.
    SGMLParser(const UniChar* text, SInt32 length);
    // The flags for a document of a language: XML rules (names with their
    // case) for 'XML ', else kSGMLDefaultHTMLRules.
    static UInt32 FlagsForLanguage(OSType language);
    virtual ~SGMLParser() = default;
    SGMLParser(const SGMLParser&) = delete;
    SGMLParser& operator=(const SGMLParser&) = delete;

    // Scans from start to the end: 0 there, else ProcessTag's first non-zero answer.
    short Parse(SInt32 start);

    bool CaseSensitiveNames() const { return fCaseSensitive; }
    const UniChar* Text() const { return fText; }
    SInt32 Length() const { return fLength; }
    UInt32 Flags() const { return fFlags; }
    SInt32 Line() const { return fLine; }
    UniChar At(SInt32 offset) const { return offset >= 0 && offset < fLength ? fText[offset] : 0; }

    // Moves the line counter from one offset to another (clamped to the text).
    void AdjustLineCount(SInt32 from, SInt32 to);
    SInt32 GetTokenStartLine(const SGMLToken& token) const;
    // Whether every character is tab, LF, CR or space (an empty range is).
    bool IsWhitespaceRange(SInt32 start, SInt32 length) const;
    void TrimLeadingWhitespace(SInt32& start, SInt32& length) const;
    void TrimTrailingWhitespace(SInt32& start, SInt32& length) const;
    // Both; the new length.
    SInt32 TrimWhitespace(SInt32& start, SInt32& length) const;

protected:
    virtual void WillProcessTag(SGMLToken&) {}
    virtual short ProcessTag(SGMLToken&) { return 0; }
    virtual void DidProcessTag(SGMLToken&) {}

private:
    struct ScanState;
    // Calls the hooks; true when the scan must stop (*result then set).
    bool Report(SGMLToken& token, short* result);
    SGMLToken MakeToken(OSType kind, SInt32 start, SInt32 end, SInt32 next) const;
    bool RawBody(ScanState& state, SInt32 tagEnd, bool script, short* result);
    SInt32 FindRawEnd(SInt32 from, bool script);

    const UniChar* fText;
    SInt32 fLength;
    UInt32 fFlags;
    bool fCaseSensitive;
    SInt32 fLine = 1;
    SInt32 fPosition = 0;
    // Searches for a raw body's end that found nothing from these offsets on
    // (so that many unclosed script tags cost one search each kind).
    SInt32 fNoScriptEndFrom = -1, fNoStyleEndFrom = -1;
};

// ASCII case-insensitive comparisons: the difference of the first differing
// lower-cased characters, 0 when equal; they stop at a terminator.
int CStringCompareNoCase(const char* a, const char* b);
int CStringCompareNoCaseN(const char* a, const char* b, size_t n);
int UniCharsCompareCStringNoCaseN(const char* a, const UniChar* b, size_t n);
int UniStringCompareCStringNoCase(const char* a, const UniChar* b);
// Whether the characters at text[at] begin with ascii (without case); false past the end.
bool TextBeginsWithNoCase(const UniChar* text, SInt32 length, SInt32 at, const char* ascii);
