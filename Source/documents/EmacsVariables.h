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
