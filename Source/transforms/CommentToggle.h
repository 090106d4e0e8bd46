#pragma once
// Un/Comment: the selected lines of a text view commented out with the
// comment strings of the language at the selection, or, when they are
// commented already, uncommented. Line comments put the language's line
// token before each line; a block comment wraps the text in its prefix and
// suffix (in markup, "--" inside becomes "~~"). Fortran has its own column
// rule: column 1 holds the token or a blank. One undo step, "Un/Comment".
//
// Main thread.

#include "CoreFoundation/CFString.h"

#include <string>

class CTextView;

// The comment strings of a language (the preferences "CommentPrefix",
// "CommentSuffix" and "CommentLine" kept for it; for no language 'null' the
// plain "CommentLine"; Fortran's line token defaults to "C").
struct CommentStrings {
    std::u16string blockPrefix, blockSuffix, lineToken;
    bool fortran = false;
    bool markup = false;
    bool HasBlock() const { return !blockPrefix.empty() && !blockSuffix.empty(); }
};
CommentStrings CommentStringsForLanguage(OSType language);

// The text commented or uncommented: line mode unless preferLine is false
// and a block comment exists (or no line token does). paramErr when the
// strings allow nothing.
OSStatus ToggleCommentText(const std::u16string& text, const CommentStrings& strings, bool preferLine,
                           std::u16string* out);

// Commands 23301 (line comments preferred) and 23318 (a block comment
// preferred). userCanceledErr, with the alert sound and nothing changed,
// when the language has no comment strings.
OSStatus ToggleCommentSelection(CTextView* view, bool preferLineComments);
