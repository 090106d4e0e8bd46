#pragma once
// PythonParser: the function list and folds of the Python module (message
// 3). It reads the whole text as tokens and reports one entry for every
// def, class and mark comment, and folds for class and function bodies,
// other indented blocks, bracketed and braced groups that span lines, block
// comments and strings that span lines. Triple-quoted HTML strings go to
// the host's HTML module for its own function scan. A light structural
// parser: colons, indentation and brackets, nothing more. Lives one
// message on the entry's stack.

#include "Python/PythonTokenizer.h"

class PythonParser {
public:
    PythonParser(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);
    OSErr parse();

private:
    const PythonToken& nextToken();
    void rewindTokenizer(const PythonToken& token);
    bool parseCommonTokenType(const PythonToken& token, SInt32& end);
    bool parseGroup(const PythonToken& open, SInt32& end);
    bool parseAndFoldGroup(const PythonToken& open, SInt32& end);
    bool parseSignature(PythonToken& name, PythonToken& colon, PythonToken& body, SInt32& end, bool& oneLine);
    // The end of the text before a signature is complete is handed back
    // (false); any other token ends the signature there (true).
    bool endSignatureAt(const PythonToken& token);
    // The indented body after a signature's colon, one level deeper.
    void parseDefinitionBody(const PythonToken& colon, const PythonToken& body, SInt32& end);
    // The entry of a def or class with a name, named with the prefix.
    void commitDefinition(const PythonToken& keyword, const PythonToken& name, SInt32 end, const char* prefix,
                          UInt32 kind);
    void parseMethod(const PythonToken& def, SInt32& end);
    void parseClass(const PythonToken& klass, SInt32& end);
    void parseIndentedBlock(const PythonToken& body, SInt32 start, PythonToken& endToken, SInt32& end,
                            UInt32 foldKind);
    void addTypedBlockFold(const PythonToken& body, SInt32 start, const PythonToken& endToken, SInt32 max,
                           UInt32 kind);
    void foldString(const PythonToken& token);
    void foldBlockComment(const PythonToken& token);
    void addPragma(const PythonToken& token);
    void scanEmbeddedHTML(const PythonToken& token);
    OSErr buildAndCommitFuncEntry(CFStringRef name, SInt32 functionStart, SInt32 functionEnd, SInt32 selStart,
                                  SInt32 selEnd, SInt32 firstChar, UInt32 kind, UInt32 flags);
    SInt32 rightTrimByIndex(SInt32 from, SInt32 to) const;
    bool HasLineBreak(SInt32 from, SInt32 to) const;
    void AddFold(SInt32 start, SInt32 length, UInt32 kind);

    XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    SInt32 fDepth = 0;
    PythonToken fRewound;
    bool fHasRewound = false;
    PythonToken fCurrent;
    XQLMTextIterator fIterator;
    PythonTextUtils fUtils;
    PythonTokenizer fTokenizer;
};
