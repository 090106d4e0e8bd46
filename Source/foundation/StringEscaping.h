#pragma once
// Making text safe for another syntax: backslash escapes of typed find and
// replace strings, grep patterns, shell words, predicate LIKE patterns; and
// the character sets these rules read.

#include "Foundation/NSString.h"
#include "foundation/ObjectRef.h"

#include <string_view>

// ---------------------------------------------------------------------------
// The text-utility character sets: made once at start-up, immutable after it,
// read from any thread.

// CR, LF, TAB, FF and "\[].?*+^${}()|".
extern ObjectRef<CFCharacterSetRef> GrepSearchCharacterSet;
// CR, LF, TAB, FF, "\" and "&".
extern ObjectRef<CFCharacterSetRef> GrepReplaceCharacterSet;
// "?#*".
extern ObjectRef<CFCharacterSetRef> WildcardCharacterSet;
// White space and line breaks, controls and format characters, unassigned
// code points and U+0080..U+008F, but not the space: written as hex escapes.
extern ObjectRef<CFCharacterSetRef> HexEscapeCharacterSet;

// 0, or coreFoundationUnknownErr at the first set that cannot be made (the sets made before it stay).
OSStatus InitTextUtilCharacterSets();
// Releases the sets that exist.
void ReleaseTextUtilCharacterSets();

// ---------------------------------------------------------------------------
// Backslash escapes. The results are new strings (+1); null text gives null.

// "\t" tab; "\n" and "\r" line feed; "\f" form feed; "\xHH" (or "\XHH") and
// "\x{H}".."\x{HHHH}" that character; "\\" a backslash, or, keeping escaped
// backslashes, "\\HH" that character and otherwise the first backslash as it
// is. Anything else after a backslash leaves the backslash as it is.
CFStringRef CFStringCreateByUnescaping(CFAllocatorRef alloc, CFStringRef text, bool keepEscapedBackslash);
// Tab, line feed, form feed and carriage return as "\t" "\n" "\f" "\r"; a
// backslash doubled unless kept; any other member of HexEscapeCharacterSet as
// "\x{HH}" (below 256) or "\x{HHHH}"; everything else as it is.
CFStringRef CFStringCreateByEscaping(CFAllocatorRef alloc, CFStringRef text, bool keepBackslashes);
// Every member of the grep search (or replace) set preceded by a backslash
// (tab, LF, FF and CR as "\t" "\n" "\f" "\r"), then the remaining invisible
// characters as hex escapes. Null with paramErr for null text, coreFoundationUnknownErr when a
// string cannot be made (or the sets were never made).
CFStringRef CFStringCreateByEscapingGrepCharacters(CFStringRef text, bool forSearchPattern, OSStatus* err);
// Some member of the set occurs that is not the character right after a
// backslash (a backslash itself is never tested). False for null text or set.
bool CFStringContainsUnescapedMember(CFStringRef text, CFCharacterSetRef set);

// The simpler grep escaper: every character of "\[].?*+^${}()|" (search) or of
// "\&" (replacement) preceded by a backslash; nothing else changes. Null for
// null text; the result is a new mutable string.
CFMutableStringRef CFStringCreateStringByEscapingSpecialGrepChars(CFAllocatorRef alloc, CFStringRef string,
                                                                  bool forSearchPattern);

// ---------------------------------------------------------------------------
// Shell words.
//
// The shell-special characters: backslash, space, "<>()[]{}&|'", the double
// quote, the back quote and "*?$;!", and also tab, line feed, "#", "~", "%"
// and "=", which split words or expand at the start of one. The escapers
// write a backslash before each of them, except a line feed, which a
// backslash would swallow (a line continuation); it is written quoted, as
// "'" LF "'". A word that may begin with "-" still reads as an option: put
// "--" before it. Better than either: run programs with an argument vector.

// The characters, in order.
std::u16string_view ShellSpecialCharacterList();
bool CFStringContainsShellSpecialChars(CFStringRef string);
// A new string (+1): a plain copy when nothing needs escaping. Null for null.
CFStringRef CFStringCreateStringByEscapingSpecialShellChars(CFAllocatorRef alloc, CFStringRef string);
// The string as one single-quoted shell word (every "'" written as "'\''");
// the form to prefer where a command line must be built. Null for null.
CFStringRef CFStringCreateShellQuotedWord(CFAllocatorRef alloc, CFStringRef string);

// ---------------------------------------------------------------------------
// The string category of the text utilities (the receiver first; nil gives
// nil or NO; strings answered are autoreleased or the receiver).

namespace NSStringTextUtils {

// An unescaped member of the grep search (YES) or replace (NO) set occurs.
bool containsSpecialGrepCharacters(const NSString* self, bool forSearchPattern);
// An unescaped "?", "#" or "*" occurs.
bool containsWildcardCharacters(const NSString* self);

NSString* stringByReplacingBackslashEscapes(const NSString* self, bool keepEscapedBackslash);
NSString* stringByAddingBackslashEscapes(const NSString* self, bool keepBackslash);
// Nil when the escaping fails.
NSString* stringByEscapingSpecialGrepCharacters(const NSString* self, bool forSearchPattern);
// The shell rule above, always a new string.
NSString* stringByEscapingShellSpecialCharacters(const NSString* self);
// The receiver when it holds neither "*" nor "?"; else every "*" as "\*" and
// every "?" as "\?" (backslashes already there stay single).
NSString* stringByEscapingLikeWildcardCharacters(NSString* self);
// The receiver when no member of the set occurs; else each member character
// replaced by the replacement, which must hold no member of the set.
NSString* stringByReplacingCharactersFromSet(NSString* self, const NSCharacterSet* set, const NSString* replacement);

}  // namespace NSStringTextUtils
