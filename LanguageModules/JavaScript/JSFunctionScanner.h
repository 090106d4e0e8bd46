#pragma once
// JSFunctionScanner: the function list and folds of JavaScript and
// ActionScript (message 3 over the whole text, message 14 over a sub-range
// when the script is embedded in another language). From the tokens of
// JSTokenizer it lists named, assigned and anonymous functions, object
// literals bound to names, ActionScript classes, interfaces, packages,
// getters, setters and includes, prototype-library classes (when the
// preference allows) and pragma marks, and folds multi-line bracketed
// blocks and block comments. A sub-scan answers false when the text ended
// before its construct closed (or the construct was malformed); every
// enclosing loop then stops. Bracket nesting deeper than 200 stops the scan.
// Lives one message on the entry's stack.

#include "JavaScript/JSTokenizer.h"

class JSFunctionScanner {
public:
    JSFunctionScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start, SInt32 end);
    OSErr scan();

private:
    static constexpr SInt32 kMaxNesting = 200;

    bool scanUntilClosingToken(JSTokenType closing, JSToken& closeToken);
    bool scanAndFoldBlock(const JSToken& open, JSToken& closeToken, UInt32 foldKind);
    bool addAndScanBlock(const JSToken& open, const JSToken& name);
    bool scanFunction(JSToken signature, const JSToken& name, bool anonymous);
    bool scanASTypeSpec();
    bool scanClass(const JSToken& keyword);
    JSToken scanIdentifier(const JSToken& first);
    bool scanPrototypeObjectExtend(const JSToken& extend, JSToken& name);
    bool scanPrototypeClassCreate(const JSToken& create);
    bool scanInclude(const JSToken& include);
    bool HandleCommentToken(const JSToken& token);
    bool FunctionObjectIsConstructor();

    bool findNamedFuncName(JSToken& name);
    bool findAssignedFuncName(JSToken& name);
    bool findFuncName(JSToken& name);
    void findSigStartTok(JSToken& signature, JSToken& sigStart) const;

    void addBlockFold(const JSToken& open, const JSToken& closeToken, UInt32 kind);
    void addPragma(const JSToken& token);
    void addfuncWithNamePrefix(const char* prefix, const JSToken& name, const JSToken& sigStart,
                               const JSToken& endToken, UInt32 kind, UInt32 flags, bool anonymous,
                               JSTokenType accessor);
    void addEntry(CFStringRef name, SInt32 start, SInt32 end, SInt32 selStart, SInt32 selEnd, UInt32 kind,
                  UInt32 flags);
    bool HasLineBreak(SInt32 from, SInt32 to) const;
    bool TokenTextIs(const JSToken& token, const char* text) const;

    XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    SInt32 fStart;
    SInt32 fEnd;
    bool fInRange;
    SInt32 fIndentLevel;
    SInt32 fNesting = 0;
    bool fActionScript;
    bool fInInterface = false;
    bool fShowAnonymous;
    bool fAllowPrototype;
    XQLMTokenBuffer* fTokens;
    void* fFunctions;
    JSTokenizer fTokenizer;
};
