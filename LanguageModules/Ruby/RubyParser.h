#pragma once
// RubyParser: the function-scan messages of the Ruby module (3: the whole
// text, 14: a range). One pass over the tokens, a recursive descent over
// keywords and brackets: entries for classes, modules, singleton classes,
// class_eval blocks, methods, define_method blocks, pragma and fix-me
// comments; folds for every construct and literal that spans lines.
//
// Nesting is bounded: past kMaxNesting open constructs the innermost one
// stops as at the end of the text and its parent reads on, so 100,000
// nested blocks are one bounded pass with a shallow stack. Lives one
// message on the entry's stack.

#include "Ruby/RubyTokenizer.h"

class RubyParser {
public:
    static constexpr int kMaxNesting = 200;
    static constexpr size_t kNameCapacity = 256;

    RubyParser(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start, SInt32 end);

    OSErr parse();

private:
    struct Name;
    class NestingGuard;

    RubyToken Next();
    void PushBack(const RubyToken& token);
    UniChar At(SInt32 offset) const { return fIterator.UnitAtOffset(offset); }

    bool parseUntilClosingToken(RubyTokenType opener, RubyTokenType& closer, RubyToken& closing);
    bool parseBlock(const RubyToken& open, RubyTokenType opener, RubyTokenType closer, UInt32 kind);
    bool parseBlock(const RubyToken& open, RubyToken& closing, RubyTokenType opener, RubyTokenType closer,
                    UInt32 kind);
    bool parseCommonTokenType(const RubyToken& token);
    bool parseGroup(const RubyToken& open);
    bool parseIf(const RubyToken& keyword);
    bool findThen(const RubyToken& keyword, RubyToken& body);
    bool parseIfStatement();
    bool parseWhileLoop(const RubyToken& keyword);
    bool parseForInLoop(const RubyToken& keyword);
    bool parseWhileStatement(RubyToken& ended);
    bool parseCase(const RubyToken& keyword);
    bool parseClass(const RubyToken& keyword);
    bool parseClassEval(const RubyToken& keyword);
    bool parseMethod(const RubyToken& keyword);
    bool parseSignature(RubyToken& body);
    bool parseDefineMethod(const RubyToken& keyword);
    bool findNamedFuncName(Name& name);
    bool findOperatorName(const RubyToken& first, Name& name);
    bool findAssignedFuncName(Name& name);
    bool findNameFromFirstParam(Name& name, bool& paren, int& tokensRead);
    bool copyGroupToNameBuffer(const RubyToken& open, Name& name);
    void copyTokToNameBuffer(const RubyToken& token, Name& name) const;
    bool ReadToCloser(RubyTokenType closer);

    void foldString(const RubyToken& token);
    void foldBlockComment(const RubyToken& token);
    void addSpecial(const RubyToken& token, UInt32 kind, SInt32 prefix);
    void addFixme(const RubyToken& token);
    void addTypedBlockFold(const RubyToken& open, SInt32 start, SInt32 end, UInt32 kind);
    void AddFold(SInt32 start, SInt32 length, UInt32 kind);
    void buildAndCommitFuncEntry(CFStringRef name, SInt32 functionStart, SInt32 functionEnd, SInt32 selStart,
                                 SInt32 selEnd, SInt32 firstChar, UInt32 kind, UInt32 flags);
    void CommitName(const Name& name, SInt32 functionStart, SInt32 functionEnd, SInt32 firstChar, UInt32 kind);
    SInt32 findEndOfHereDocString(const RubyToken& token) const;

    XQLMTextIterator fIterator;
    XQLMParamBlock& fBlock;
    SInt32 fStart;
    SInt32 fEnd;
    SInt32 fDepth = 0;
    const XQLMCallbackBlock& fCallbacks;
    bool fPushedBack = false;
    RubyToken fPushed;
    RubyTextUtils fUtils;
    RubyTokenizer fTokenizer;
    int fNesting = 0;
    XQLMTokenBuffer* fTokens;
    void* fFunctions;
};
