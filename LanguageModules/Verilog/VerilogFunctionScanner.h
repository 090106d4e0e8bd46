#pragma once
// VerilogFunctionScanner: the function list of the Verilog module (message
// 3). A character-by-character scanner over the text outside comments: each
// "module" is an entry that reaches to its "endmodule", with the tasks and
// functions declared inside it one level deeper, and each include directive
// (a backquote and "include") is an include entry named by its file name.
// Keywords are compared exactly and found anywhere, also inside longer
// words. No folds, nothing kept between messages; lives one message on the
// entry's stack.

#include "languages/XQLMTextIterator.h"
#include "textengine/CLanguageModule.h"

#include <vector>

class VerilogFunctionScanner {
public:
    VerilogFunctionScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);

    OSErr scan();

private:
    // Where a step left the scan: go on at the position, or end it.
    enum class Step { kGoOn, kEnd };

    Step scanModule(SInt32& at);
    Step scanSubprogram(SInt32& at, bool function);
    Step scanInclude(SInt32& at);
    // At "//" or "/*": moves past the comment (false when the text ends in
    // it); true and `at` unchanged when no comment starts there.
    bool skipComment(SInt32& at) const;
    void endModuleAt(SInt32 end);
    OSErr addEntry(XQLMProcInfo& entry, SInt32 nameStart, SInt32 nameEnd, UInt32* index);

    // The name a function declaration ends with, read from `from` to the
    // next ";" (-1 when the text ends first): just behind it.
    SInt32 functionNameEnd(SInt32 from);

    bool matches(SInt32 at, const char* word) const;
    SInt32 skipSpace(SInt32 at) const;
    SInt32 skipName(SInt32 at) const;
    UniChar charAt(SInt32 at) const { return fIterator.UnitAtOffset(at); }

    const XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    XQLMTextIterator fIterator;
    SInt32 fEnd;
    OSErr fStatus = noErr;  // the first failure of an add callback
    XQLMProcInfo fModule{};
    UInt32 fModuleIndex = 0;
    std::vector<UniChar> fName;
    // What the last search for a function's ";" found, so that declarations
    // sharing one ";" (a long stretch without any) read it once: the search
    // started at fSearchedFrom, the ";" at fSemicolon, the last letter or
    // digit after white space before it at fLastNoted (-1: none).
    SInt32 fSearchedFrom = -1;
    SInt32 fSemicolon = -1;
    SInt32 fLastNoted = -1;
};
