#pragma once
// New documents that hold a command's output: a new untitled text document
// with the text and, when given, a title as its name, shown in its window.
// The application makes the document and its window (it installs the maker at
// start-up); without a maker nothing can be made (errAEEventNotHandled).
//
// Life: the document belongs to the document manager; the caller gets a
// counted reference. Main thread.
//
// Failure: *err gets the maker's status; an empty text makes nothing (null, 0).

#include "CoreFoundation/CFString.h"
#include "foundation/SmartPtr.h"

class CDocument;

// Makes the document with the text, named title when it is not null.
using NewTextDocumentMaker = SmartPtr<CDocument> (*)(CFStringRef text, CFStringRef title, OSErr* err);
void SetNewTextDocumentMaker(NewTextDocumentMaker maker);

SmartPtr<CDocument> NewTextDocumentWithText(CFStringRef text, CFStringRef title, OSErr* err);

// How NewTextDocumentWithTitleMode builds the title from name and other (an
// empty or missing string counts as empty; without a title the document gets
// the next untitled name).
enum NewDocumentTitleMode : int {
    kTitleOtherThenName = 0,   // other followed by name, when name is not empty
    kTitleNameThenOther = 1,   // name followed by other, when other is not empty
    kTitleFormatWithName = 2,  // other as a format with name as its one argument, when other is not empty
    kTitleOther = 3,           // other
    // any other mode: name, when not empty
};
CFStringRef CopyNewDocumentTitle(int titleMode, CFStringRef name, CFStringRef other);  // +1 or null
SmartPtr<CDocument> NewTextDocumentWithTitleMode(CFStringRef text, int titleMode, CFStringRef name, CFStringRef other,
                                                 OSErr* err);
