#pragma once
// The reference lookup (Find in Reference): the symbol at the insertion
// point or in the selection, or one the user types, looked up at a URL made
// from a template ("ReferenceSearchURLTemplate", for the language first,
// else item 5 of string list 2015; or the Dash browser's forms when
// "UseDashForReferenceLookups" is on and a program claims them). The URL
// goes to the program the desktop names for its scheme, or back to this
// program as a 'GURL' event when none does or this program claims it; the
// documentation schemes x-perldoc, x-pydoc and x-rubydoc come back so, and
// HandleReferenceLookupURL shows the tool's text in a reference window.
//
// The documentation windows and tools belong to the built-in languages,
// above this layer: the application installs them (SetDocumentationServices).
//
// A URL from outside only looks a word up: its path is the word, one
// argument of the tool, never an option and never a file to open.
//
// Main thread. LookUpSymbol shows its failures in the error alert; the URL
// handler answers a status.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/MacWindows.h"

class CTextView;

struct ReferenceLookupContext {
    CTextView* view = nullptr;
    OSType language = 'null';  // 'null': no language applies
    SInt32 start = -1;         // the symbol's offset in the view's text; -1 unknown
};

// What the built-in languages offer (any of them may be null).
struct DocumentationServices {
    OSErr (*showPerl)(CFStringRef word) = nullptr;
    OSErr (*showPython)(CFStringRef word) = nullptr;
    OSErr (*showRuby)(CFStringRef word) = nullptr;
    // pydoc's text for the word (+1), null when pydoc cannot run.
    CFStringRef (*copyPydocOutput)(CFStringRef word) = nullptr;
    // Whether the window is a reference window, and its language.
    bool (*getWindowLanguage)(WindowRef window, OSType* language) = nullptr;
};
void SetDocumentationServices(const DocumentationServices& services);

// Find in Reference: 10120 (direct) looks the selection or the word at the
// insertion point up at once; 10116 asks for the symbol first (its default
// the word). Without a view the symbol is asked for application-modally
// (its default the last one typed).
void LookUpReference(CTextView* view, bool direct);
// Builds the URL for the symbol and opens it; an empty symbol does nothing.
void LookUpSymbol(CFStringRef symbol, const ReferenceLookupContext& context);
// The URL LookUpSymbol opens for the symbol (+1); raises
// coreFoundationUnknownErr when no template or URL can be made. *dash: a
// Dash form was chosen.
CFURLRef CreateReferenceURL(CFStringRef symbol, const ReferenceLookupContext& context, bool* dash);
// In Python text, a name pydoc does not know is widened to the left over
// dots ("path" after "os." becomes "os.path") until pydoc knows it; other
// languages keep the symbol. +1; null gives an empty string.
CFStringRef RefineSymbol(ReferenceLookupContext& context, CFStringRef symbol);
// x-perldoc, x-pydoc and x-rubydoc URLs with the host "lookup": the path
// (without its "/", percent escapes removed) looked up. paramErr for
// another host or scheme, coreFoundationUnknownErr for a URL without
// scheme, host or path (or with "/" alone); else the lookup's status.
OSStatus HandleReferenceLookupURL(CFURLRef url);
