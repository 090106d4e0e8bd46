#pragma once
// Matching names against simple wildcard patterns (file-name filters, the
// file-name patterns of language modules, the open-by-name search).
//
// Pattern syntax: "*" any run of characters, also none; "?" exactly one
// character; "#" one decimal digit (a code point of 255 or less, or a byte of
// 127 or less, that the C library classes as a digit); "\" makes the next
// pattern character literal (at the very end it is a literal backslash);
// anything else itself, compared through the C library's toupper on both
// sides when not case-sensitive.

#include "CoreServices/Files.h"
#include "Foundation/NSString.h"

class NSArray;
class NSSet;

// NUL-terminated strings; null gives false.
bool MatchWildcardUniChars(const UniChar* pattern, const UniChar* text, bool caseSensitive);
bool MatchWildcardBytes(const char* pattern, const char* text, bool caseSensitive);

// Both are cut to their first 255 UTF-16 units. False when either is null.
bool CFStringMatchesWildcard(CFStringRef pattern, CFStringRef text, bool caseSensitive);
bool CStringMatchesWildcard(const char* pattern, const char* text, bool caseSensitive);
// Names with a 16-bit length and up to 255 units.
bool PStringMatchesWildcard(const HFSUniStr255* pattern, const HFSUniStr255* text, bool caseSensitive);

namespace NSStringTextUtils {

// The receiver is the text.
bool matchesNamePattern(const NSString* self, const NSString* pattern, bool caseSensitive);
// A typed name as a loose pattern: "foo.txt" gives "*f*o*o*.t*x*t*" (no star
// after a dot, one at the end), a name empty after trimming gives "*".
NSString* stringWithInterposedWildcards(const NSString* self);

}  // namespace NSStringTextUtils

// The set category: the elements are strings (others are passed over).
namespace ZendrelWildcardMatching {

// Some element matches the pattern.
bool containsMatchForWildcardPattern(const NSSet* self, const NSString* pattern, bool caseSensitive);
// The elements that match, in enumeration order (autoreleased, immutable).
NSArray* matchesForWildcardPattern(const NSSet* self, const NSString* pattern, bool caseSensitive);
// The elements are patterns: some pattern matches the string.
bool containsMatchForString(const NSSet* self, const NSString* string, bool caseSensitive);
// The patterns that match the string, in enumeration order (autoreleased, immutable).
NSArray* matchesForString(const NSSet* self, const NSString* string, bool caseSensitive);

}  // namespace ZendrelWildcardMatching
