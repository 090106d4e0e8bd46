#pragma once
// JSRunScanner: the colouring runs of JavaScript and ActionScript (message
// 5), made in one forward pass over the characters from the request's start
// offset, without the tokenizer: strings, comments, regular-expression
// literals and numbers get runs of their kinds, everything else is code
// (the host colours keywords inside code). A NUL character ends the text.
// Stops as soon as the host answers that its old runs take over. The
// language the runs carry is kept in the pass, not in the module, so two
// documents may be coloured at once.

#include "languages/XQLMTextIterator.h"

class JSRunScanner {
public:
    JSRunScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);
    OSErr scan();

private:
    UniChar At(SInt32 offset) const { return fText.UnitAtOffset(offset); }
    void emit(NSString* kind, SInt32 start, SInt32 end);
    void emitPendingCode();
    // Each reads the construct at fPosition and leaves fPosition on its
    // last character.
    void scanString(UniChar quote);
    void scanBlockComment();
    void scanLineComment();
    void scanSlash();
    void scanDigit();
    bool RegExpMayFollow() const;
    SInt32 WordEnd(SInt32 from) const;
    SInt32 NumberEnd(SInt32 from) const;

    const XQLMCallbackBlock& fCallbacks;
    XQLMTextIterator fText;
    OSType fRunLanguage;
    SInt32 fEnd;
    SInt32 fPosition;
    SInt32 fPending;
    bool fContinue = true;
};
