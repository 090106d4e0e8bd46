#pragma once
// Emacs file variables: the mode line ("-*- mode: c; coding: utf-8 -*-") on the
// first or second line, and the "Local Variables:" ... "End:" block near the
// end of the text.

#include "CoreFoundation/CFString.h"
#include "CoreServices/TextEncodingConverter.h"

#include <string_view>

// How far from the end the block is looked for, in characters.
constexpr size_t kEmacsLocalVariablesReach = 3000;

// The variable's value (+1), or null: the mode line of the first line, then
// of the second line, then the "Local Variables:" block within the last 3000
// characters. Names compare without regard to case; a mode line that holds
// one word and no colon names the "mode".
CFStringRef CopyEmacsVariable(CFStringRef text, CFStringRef name);
// The same over UTF-16 units (the value as a new string, or null).
CFStringRef CopyEmacsVariableInCharacters(std::u16string_view text, std::u16string_view name);

// The "coding" variable as an encoding: the Emacs charset name (its "-unix",
// "-dos" and "-mac" endings ignored) looked up as an IANA name, with Emacs's
// own names for the Unicode forms ("utf-8-with-signature", ...). False (out
// kNoTextEncoding) when there is none or it names no known encoding.
bool FindEmacsCodingVariable(CFStringRef text, TextEncoding* outEncoding);
bool FindEmacsCodingVariableInCharacters(std::u16string_view text, TextEncoding* outEncoding);

class CAERecord;

// The flags of the block writer.
enum : UInt32 {
    kEmacsBlockAtEnd = 1,
    kEmacsBlockEditorOptions = 2,
    kEmacsBlockDisplayOptions = 4,
    kEmacsBlockFontAndTabs = 8,
};

// The settings of the text's mode line or Local Variables block put into a
// display-properties record (booleans "true"/"false"; other words for a
// boolean are ignored).
void ApplyEmacsVariables(CFStringRef text, CAERecord* record);

// The block for the codes of the chosen groups the record holds, each as
// "variable: value": at the end as "\n\nLocal Variables:\n" ... "End:\n", at
// the start as a mode line "-*- ... -*-\n". A zero number or an empty font
// name is left out; the wrap mode only with soft wrap on, the wrap limit only
// in the character-width mode. Null with paramErr without a record.
CFStringRef CreateEmacsVariablesBlock(UInt32 flags, const CAERecord* record, OSStatus* err);

// The text of a variables block whose "coding" entry names the encoding, the
// other entries of the text's existing block (mode line first, then the Local
// Variables block) kept; range[0] and range[1] are that block's start and
// length in the text, range[0] -1 when there is none (the result is then a
// new mode line, without line break). Null when the encoding has no name.
CFStringRef CopyEmacsBlockWithCoding(CFAllocatorRef allocator, CFStringRef text, TextEncoding encoding, int range[2]);

// The text commented for the language: with a block-comment prefix and
// suffix ("CommentPrefix", "CommentSuffix" of the language), prefix, LF,
// text, LF unless the text ends with one, suffix; with only a prefix, each
// line gets it; without one, the text unchanged (a new string in each case).
CFStringRef CommentBlockForLanguage(CFStringRef text, OSType language);
// The same with the markers given.
CFStringRef CommentBlockWithMarkers(CFStringRef text, CFStringRef prefix, CFStringRef suffix);
