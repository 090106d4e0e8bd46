#pragma once
// The element structure of a markup text, walked once with an explicit stack
// of open elements (so any nesting depth is fine): the syntax check, the
// element around a selection (balance tags) and the element still open at a
// place (close the current tag).
//
// Elements come from start and end tags; a tag ending in "/>" and an element
// that has no close tag (br, img, ...) open nothing; an element whose close
// tag may be left out (p, li, td, ...) is closed by what may not stand in it
// and by its parent's end tag. Names compare without case unless the text
// follows XML rules. The text is only read. Any thread.

#include "markup/SGMLParser.h"

#include <vector>

// The indexes of the messages in string list 5003 (the application's
// resources); "%@" in a message stands for the detail.
enum : SInt16 {
    kMarkupMessageNoDoctype = 56,
    kMarkupMessageUnknownDoctype = 58,
    kMarkupMessageUnknownDoctypePragma = 59,
    kMarkupMessageXMLDeclarationBeforeHTML = 60,
    kMarkupMessageUnclosedElement = 70,
    kMarkupMessageStrayEndTag = 71,
    kMarkupMessageMisnestedEndTag = 72,
    kMarkupMessageUnterminatedTag = 73,
    kMarkupMessageUnterminatedComment = 74,
    kMarkupMessageUnterminatedDeclaration = 75,
    kMarkupMessageUnterminatedInstruction = 76,
    kMarkupMessageBadRawTextEnd = 77,
    kMarkupMessageTooManyProblems = 78,
};

struct MarkupIssue {
    OSType kind;  // 'Err ', 'Wrng' or 'Note'
    SInt32 line;  // 1-based
    SInt32 start, end;
    SInt16 message;
    std::u16string detail;
};

// At most this many problems are listed; one more note says that there are more.
constexpr size_t kMarkupIssueLimit = 1000;

// The problems of the text: its doctype (none, unknown, an XML declaration
// before an HTML one), constructs left unterminated, unclosed elements, end
// tags without start tags and end tags that close other elements. language:
// the document's ('HTML', 'XML ', ...). *stop, when given, is read between
// tokens: true ends the check early (the problems so far are kept).
std::vector<MarkupIssue> CheckMarkupStructure(const UniChar* text, SInt32 length, OSType language,
                                              const bool* stop = nullptr);

// The innermost element (start tag through end tag) that holds
// [selStart, selEnd) and is larger than it; false when there is none.
bool FindBalancedElement(const UniChar* text, SInt32 length, OSType language, SInt32 selStart, SInt32 selEnd,
                         SInt32* outStart, SInt32* outEnd);
// The name of the innermost element open at offset that needs an end tag
// there; false when there is none.
bool FindElementToClose(const UniChar* text, SInt32 length, OSType language, SInt32 offset, std::u16string* name);
