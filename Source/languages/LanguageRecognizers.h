#pragma once
// The built-in content recognisers: how sure a text is of being one language,
// as a score of the guess message (0 not this language, 255 certain). At most
// the first 65536 characters are looked at. Expressions are compiled once per
// process; any thread.

#include "languages/XQLMInterface.h"

// Whether the text's first line is a "#!" line naming the interpreter (the
// pattern, e.g. "perl\\d*", follows "#!.*"; the match must start the text and
// end at its end or before white space).
bool TextHasShebangMatching(const XQLMParamBlock* block, const char* interpreterPattern);

// The score of the block's text for the block's language ('Perl', 'Ruby',
// 'PHP ', 'Shel', 'ShWk', 'ObjC', 'P4  ', the HTML family, 'XML '); 0 for others.
UInt16 RecognizeLanguage(const XQLMParamBlock* block);

// An entry function that answers the guess message with RecognizeLanguage,
// init and dispose with noErr, and every other message with paramErr.
OSErr XQLMRecognizerEntry(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void* reserved);
