#pragma once
// SetextHeadingScanner: the function list and folds of the Setext module
// (message 3). A heading is a line of text underlined by a line of "=" (first
// level) or "-" (second level) of the same length; each heading is an entry
// named by its title, and each heading section that is closed by the next
// heading (or the end of the text) is folded below its underline. When the
// document's first heading is a "=" heading, "=" headings stay open at level
// 0 and "-" headings nest at level 1 below them. Works on the text as one
// flat array (the entry refuses a text with a gap); lines of more than 255
// characters are compared and named by their first 255. Lives one message on
// the entry's stack; nothing is kept between messages.

#include "languages/XQLMInterface.h"
#include "textengine/CLanguageModule.h"

class SetextHeadingScanner {
public:
    SetextHeadingScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);

    // After the entry reset the token buffer and the function list.
    OSErr scan();

private:
    struct Line {
        SInt32 start = 0;
        SInt32 keptLength = 0;  // at most 255
    };
    // The line at `start`; *next is the start of the line after it.
    Line readLine(SInt32 start, SInt32* next) const;
    bool isUnderline(const Line& line, UniChar underline) const;
    OSErr addHeading(const Line& title, UniChar underline, UInt32* index);
    void closeHeading(UInt32 index, SInt32 end);

    const XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    const UniChar* fText;
    SInt32 fLength;
    bool fFirstHeadingIsEquals = false;
};
