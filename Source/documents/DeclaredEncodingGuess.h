#pragma once
// The program's own guess of a file's encoding from what its contents declare:
// an HTML meta charset or XML encoding declaration (markup files), a CSS
// "@charset" rule, an Emacs "coding" variable. It looks at most at the first
// 32768 bytes, widened one byte to one unit, and for the Emacs block also at
// the last 3000 bytes. A declaration naming a UTF-16 form is ignored: bytes
// that can be read as 8-bit text to find it are not UTF-16.

#include "documents/TextFileReader.h"

#include <string_view>

struct DeclaredEncodingOptions {
    bool charsetDeclarations = true;  // "LinkEncodingToCharset"
    bool emacsCoding = true;          // "HonorEmacsStateOnOpen"
};

// The options the preferences give (both on when the store does not exist).
DeclaredEncodingOptions DeclaredEncodingOptionsFromPreferences();

// Whether the file name is one of a markup language (HTML, XML and the
// server-page forms), whose charset declarations are honoured.
bool IsMarkupFileName(std::u16string_view name);

// The charset an HTML meta tag or the XML declaration names within the first
// 8192 characters; kNoTextEncoding when none (or an unknown name).
TextEncoding FindMarkupDeclaredEncoding(std::u16string_view text);
// The charset of a leading CSS "@charset "name";" rule; kNoTextEncoding when none.
TextEncoding FindCSSDeclaredEncoding(std::u16string_view text);

// The guess over the reader, as a guess callback would make it; the reader
// is left at the start.
bool GuessEncodingFromDeclarations(CFURLRef file, FileContentsReader* reader, const DeclaredEncodingOptions& options,
                                   SInt32* outEncoding, OSStatus* outErr);
// The same as a TextEncodingGuessCallback, options from the preferences.
bool GuessDeclaredEncodingCallback(void* context, CFURLRef file, FileContentsReader* reader, SInt32* outEncoding,
                                   OSStatus* outErr);
