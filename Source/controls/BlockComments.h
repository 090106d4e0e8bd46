#pragma once
// The string work of the Comment and Un-Comment commands for block comments:
// wrapping a selection in a language's comment prefix and suffix, and taking
// them out again. In markup languages (HTML, XML) a "--" inside a comment
// would end it, so wrapping turns every "--" into "~~" and unwrapping turns
// every "~~" back. Main thread only.

#include "Foundation/NSString.h"
#include "CoreFoundation/CFBase.h"

// A new autoreleased string: a one-line text becomes prefix + text +
// suffix; a text of several lines gets the prefix on a line of its own before
// it and the suffix on a line of its own after it. *inserted counts the
// characters put before the text. Nil with *status set on failure.
NSString* WrapInBlockComment(NSString* text, NSString* prefix, NSString* suffix, bool markup, UInt32* inserted,
                             OSStatus* status);
// A new autoreleased string without any of the markers (as given, and with
// white space trimmed from their ends), wherever they stand, ignoring case.
// Nil with *status set on failure (paramErr for a nil marker).
NSString* RemoveBlockComment(NSString* text, NSString* prefix, NSString* suffix, bool markup, OSStatus* status);
