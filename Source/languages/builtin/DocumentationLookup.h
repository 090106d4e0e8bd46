#pragma once
// Documentation lookup: a word looked up with perldoc (Perl), pydoc (Python)
// or ri (Ruby), and the tool's text shown in a reference window
// (PerlReferenceWindow.h) titled "Reference: <word>". A second request for a
// word a window already shows (same language, the word ignoring case) brings
// that window to the front and runs nothing.
//
// The tools run as child processes from an argument vector (never through a
// shell), with nothing on their input, in the root folder (so that no module
// of the current folder is picked up), bounded in time and output. The word
// is always one argument, after "--" where it stands alone.
//
// Only a name is looked up: parts of letters, digits and "_" joined by "."
// (Python), "::" (Perl), or "::", "." and "#" (Ruby, whose method names may
// end in "?", "!" or "="), and Perl's file tests ("-e"). Anything else (a
// path, which the tools read as a file and pydoc runs, an option, an empty
// part) runs nothing: it is refused in an alert that names it.
//
// Main thread (the windows are made here). Failures are OSErr results:
// paramErr for a null or empty word, coreFoundationUnknownErr when the
// tool's output is not text; a missing tool, and a word that is not a name,
// are reported in an alert naming them, and then answer userCanceledErr
// (reported: nobody need tell again); a word the tool prints nothing for
// beeps and opens nothing.

#include "CoreFoundation/CFString.h"

#include <string>

constexpr OSType kReferenceLanguagePerl = 'Perl';
constexpr OSType kReferenceLanguagePython = 'Pyth';
constexpr OSType kReferenceLanguageRuby = 'Ruby';

OSErr LookUpPerlDocumentation(CFStringRef word);
OSErr LookUpPythonDocumentation(CFStringRef word);
OSErr LookUpRubyDocumentation(CFStringRef word);

// pydoc's text for the word (+1), decoded as UTF-8, else ISO Latin 1, else
// Mac OS Roman; null when pydoc cannot be found or run, or the word is not a
// name (nothing is run then, and nothing is said).
CFStringRef RunPydoc(CFAllocatorRef allocator, CFStringRef word);

// Brings forward the window that shows the query for the language, or
// opens one with the text; with neither (no window and no text) the alert
// sound. The status of making the window.
OSErr ShowReferenceText(OSType language, CFStringRef query, CFStringRef text);

// Ri's overstrike ("b\bb" bold, "_\bx" underlined) taken out: every
// backspace not at the very start goes with the byte before it.
std::string RemoveOverstrikes(const std::string& bytes);
