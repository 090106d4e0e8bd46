#pragma once
// A new untitled text document holding a file's text: the file is read as
// the program reads any text file it opens (the encoding detected, line
// breaks made LF; a document open on the file gives its text), the document
// is named title, or after the file when title is null, and its window is
// shown. The file itself is not attached: saving asks for a place.
//
// Failure: *err gets the status (the read's, the name's -4960, the maker's);
// an empty file makes nothing (null, 0). Main thread.

#include "CoreServices/Files.h"
#include "transforms/NewTextDocument.h"

SmartPtr<CDocument> NewTextDocumentWithFileContents(const FSRef* file, CFStringRef title, OSErr* err);
