#pragma once
// VHDLFunctionScanner: the function list of the VHDL module (message 3). A
// line-oriented header scanner: at the first non-blank character of each
// line that is not a "--" comment it looks for the header keywords (entity,
// architecture, package and package body, procedure and function, component,
// type and subtype; any case, each as a prefix of what follows) and reads the
// header's pattern; a complete pattern is one entry, named by the document
// text from the keyword to the end of its (last) name. A pattern cut short
// ends the scan with the entries made so far. No folds, nothing kept between
// messages; lives one message on the entry's stack.

#include "languages/XQLMTextIterator.h"

#include <vector>

class VHDLFunctionScanner {
public:
    VHDLFunctionScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);

    OSErr scan();

private:
    // What one header read to; offsets are character offsets.
    struct Header {
        SInt32 start = 0;    // the keyword's first character
        SInt32 nameEnd = 0;  // just behind the (last) name: the entry's name ends here
        SInt32 end = 0;      // just behind the header: "is", or the name
        UInt32 depth = 0;
        UInt32 kind = 0;
        UInt32 flags = 0;
    };
    enum class Reading { kEntry, kNoHeader, kEndOfScan };

    Reading readHeader(SInt32 start, Header* header);
    Reading readNamedHeader(Header* header, SInt32 at, const char* const* words, size_t wordCount);
    Reading readSubprogram(Header* header, SInt32 at);
    OSErr addEntry(const Header& header);

    bool matchesNoCase(SInt32 at, const char* word) const;
    SInt32 skipBlanks(SInt32 at) const;
    SInt32 skipName(SInt32 at) const;
    SInt32 nextLineBreak(SInt32 at) const;
    UniChar charAt(SInt32 at) const { return fIterator.UnitAtOffset(at); }

    const XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    XQLMTextIterator fIterator;
    SInt32 fEnd;
    bool fListsDeclarations;
    bool fInPackageDeclaration = false;
    std::vector<UniChar> fName;
};
