#pragma once
// The tag-entry parser: what ctags and readtags print (the extended tags
// format: name, file and search command separated by tabs, then extension
// fields written key:value) turned into tag entries, one mutable dictionary
// of CFString keys a usable line:
//   "FilePath"       the file, made absolute against the tags file's folder
//   "LineNumber"     decimal string, from a numeric search command or "line"
//   "SearchPattern"  a search command that starts with "/" or "?"
//   "MenuName"       "class::name" with a class field, else the name
//   "SortName", "class"  the bare name and the class, with a class field
//   "DisplayString"  the menu name and the cleaned signature
//   "CompletionText" the name and its argument placeholders "<#...#>"
//   "SymbolType"     the run kind of the "kind" field
//   "signature"      the cleaned signature, with its parentheses
// and every extension field of exactly one colon under its own key.
//
// Free functions without state besides the kind table; any thread.
// Nothing raises.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include <cstdint>

// Orders two tag entries (less, equal, greater).
using TagEntryComparator = CFComparisonResult (*)(CFDictionaryRef a, CFDictionaryRef b);

// The language code that filters nothing.
constexpr OSType kAnyTagLanguage = '****';

// The entries of text's lines (+1, possibly empty; null for a null or empty
// text). tagsFile: where the lines come from (null: none; relative files stay
// relative). language: only tags of files whose language (by file name) is
// in the language's group (the C family, the web languages, else the
// language itself); kAnyTagLanguage keeps all. navigationOnly drops tags of
// "*." files and of line 0. comparator: the order of the result (null: the
// lines' order). The lines are parsed on concurrent workers; the language
// map is asked from them.
CFMutableArrayRef ParseTagLines(CFURLRef tagsFile, CFStringRef text, OSType language, bool navigationOnly,
                                TagEntryComparator comparator);
// Whether a tag of a file in fileLanguage serves a request for language.
bool TagLanguageMatches(OSType language, OSType fileLanguage);

// The run kind of a ctags kind letter ("f" a function ...); any other, empty
// or missing kind is the identifier kind. Not retained.
CFStringRef TagKindToRunKind(CFStringRef kind);

// The signature without line breaks and with runs of white space collapsed;
// without outerParentheses only the inside of its first parenthesised list.
CFStringRef NormalizeTagSignature(CFStringRef signature, bool outerParentheses);  // +1

// The optional arguments "(2,3)" as a mask of bits (argument n is bit n-1);
// "(*)" all of them; 0 for null, "(-)" or anything not parenthesised.
uint32_t ParseOptionalArgumentsMask(CFStringRef optionalArguments);

// "(<#a#>, <#*b#>)" for the signature "(a, b)" with argument 2 optional;
// "()" for an empty or void list. +1.
CFStringRef MakeArgumentPlaceholders(CFStringRef signature, uint32_t optionalMask);

// By file name (ignoring case), then whole path (ignoring case), then line
// number (numerically).
CFComparisonResult CompareTagEntries(CFDictionaryRef a, CFDictionaryRef b);
