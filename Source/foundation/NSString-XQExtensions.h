#pragma once
// The program's extensions to the Cocoa string classes (the categories
// XQExtensions on NSString and NSMutableString, and Placeholders on NSString):
// comparison without regard to case, white space, menu titles, path and
// length truncation, line enumeration (also concurrent), a summary title,
// the e-mail test, transforms, and the date tokens of templates.
//
// The receiver comes first (`self`); a nil receiver answers nil, 0 or NO, as a
// message to nil does. Strings answered are autoreleased (or the receiver).

#include "Foundation/NSRegularExpression.h"
#include "Foundation/NSString.h"

#include <functional>

class NSArray;
class NSError;

namespace XQExtensions {

// --- Construction and access ------------------------------------------------
NSString* stringWithCharacter(unichar c);
// The item of the 'STR#' list decoded as Mac OS Roman ("" when missing).
NSString* stringFromStringListResource(SInt16 listID, SInt16 index);
// The menu-title rule (CFStringCreateCopyWithoutSortingCharacters) on a copy.
NSString* stringByStrippingMenuSortingCharactersFromString(NSString* string, bool allowingSeparators);
unichar firstCharacter(const NSString* self);  // 0 for an empty string
unichar lastCharacter(const NSString* self);
bool isEqualToCFString(const NSString* self, CFStringRef other);

// --- Comparison ----------------------------------------------------------------
// Equal lengths and equal units after lower-casing the ASCII letters.
bool isCaseInsensitiveEqualToString(const NSString* self, const NSString* other);
bool isEqualToString(const NSString* self, const NSString* other, bool caseSensitive);
// Anchored case-insensitive searches; NO for an empty argument.
bool hasCaseInsensitivePrefix(const NSString* self, const NSString* prefix);
bool hasCaseInsensitiveSuffix(const NSString* self, const NSString* suffix);
NSComparisonResult localizedCaseInsensitiveNumericCompare(const NSString* self, const NSString* other);
// A non-empty path extension that localizedStandardCompare finds equal to `extension`.
bool hasPathExtension(const NSString* self, const NSString* extension);

// --- White space and components ----------------------------------------------
// Split at every white-space or line-break character (empty components kept).
NSArray* componentsSeparatedByWhitespace(const NSString* self);
// The components in order, each at its first occurrence only; without case
// sensitivity, components whose lowercaseStrings are equal are one (the first is kept).
NSArray* uniqueComponentsSeparatedByCharactersInSet(const NSString* self, const NSCharacterSet* set,
                                                    bool caseSensitive);
NSArray* uniqueComponentsSeparatedByWhitespace(const NSString* self);
NSArray* uniqueComponentsSeparatedByWhitespaceIgnoringCase(const NSString* self);
// Every UTF-16 unit is a member (YES for an empty string).
bool isComposedEntirelyOfCharactersInSet(const NSString* self, const NSCharacterSet* set);
constexpr NSUInteger kCollapseTrimEnds = 1;  // trim white space and line breaks at both ends first
NSString* stringByCollapsingWhitespaceRuns(NSString* self);
NSString* stringByCollapsingWhitespaceRunsWithOptions(NSString* self, NSUInteger options);
NSString* stringByRemovingCharactersInSet(NSString* self, const NSCharacterSet* set);
// From the first character that is not white space (line breaks are not white space here).
NSString* stringByTrimmingLeadingWhitespace(NSString* self);
NSString* stringByRemovingPrefix(NSString* self, const NSString* prefix);
NSString* stringByRemovingSuffix(NSString* self, const NSString* suffix);
// A short title for the text: its first line, or its first lines joined.
NSString* titleSummaryString(NSString* self);
bool looksLikeEmailAddress(const NSString* self);
// A transformed copy, or nil when the transform fails.
NSString* stringByApplyingCFStringTransform(NSString* self, const NSString* transform, bool reverse);

// --- Truncation for menus and narrow fields ------------------------------------
// The receiver up to 64 characters; otherwise {32, length - 64} becomes the mark.
NSString* stringByTruncatingLengthForMenu(NSString* self);
// "name — folder" with the folder shortened to 64 characters (or, without a
// "/", the length truncation above).
NSString* stringByTruncatingPathForMenu(NSString* self);
// Shortens the path until `fits` accepts it: long system segments first, then
// the folder names between the first one and the parent folder.
NSString* stringByTruncatingPathToWidthTest(NSString* self, const std::function<bool(NSString* candidate)>& fits);
// Fits when the length is at most maxLength (0 means 64).
NSString* stringByTruncatingPathToCharacterWidth(NSString* self, NSUInteger maxLength);

// --- Lines ------------------------------------------------------------------------
constexpr NSUInteger kEnumerateConcurrently = 1;
// With kEnumerateConcurrently every CR and every LF ends a line and the lines
// go to the block on several threads at once (each call in its own pool);
// the strings refer to a shared buffer and must not outlive the call. Without
// it, enumerateLinesUsingBlock.
void enumerateLinesWithOptions(const NSString* self, NSUInteger options,
                               const std::function<void(NSString* line, bool* stop)>& block);
// The same split, handing the block each line's units and length; without
// kEnumerateConcurrently on the calling thread, in order.
void enumerateLineBuffersWithOptions(const NSString* self, NSUInteger options,
                                     const std::function<void(const unichar* characters, NSUInteger length,
                                                              bool* stop)>& block);

// --- NSMutableString ------------------------------------------------------------
// Raises NSInternalInconsistencyException for NULL characters.
void appendCharacters(NSMutableString* self, const unichar* characters, NSUInteger length);
bool applyCFStringTransform(NSMutableString* self, const NSString* transform, bool reverse);
// Raises NSInternalInconsistencyException for a range at NSNotFound.
bool applyCFStringTransform(NSMutableString* self, const NSString* transform, bool reverse, NSRange range);
void stripMenuSortingCharacters(NSMutableString* self, bool allowingSeparators);

}  // namespace XQExtensions

namespace Placeholders {

// Begins with "<#" and ends with "#>".
bool looksLikePlaceholderText(const NSString* self);
// The current time formatted with the date format inside the token (the text
// after its first white space, before its last character); nil when there is
// none or the token is empty. useGMT: in the time zone of offset 0.
NSString* stringByExpandingDateTimeToken(const unichar* token, NSUInteger length, bool useGMT);
// The same with a C-library strftime format; without a format the token itself.
NSString* stringByExpandingStrftimeToken(const unichar* token, NSUInteger length, bool useGMT);

}  // namespace Placeholders

// The category on NSArray (of path strings).
namespace ZendrelCommonPathUtils {

// The deepest folder that holds every path strictly: identical paths give
// their parent folder, paths that differ at their first character "". An
// empty array gives "".
NSString* longestCommonFilePath(const NSArray* self);

}  // namespace ZendrelCommonPathUtils

// The category on NSRegularExpression: "^" and "$" match at line ends.
namespace ZendrelExtensions {

NSRegularExpression* regularExpressionWithPattern(const NSString* pattern, bool caseSensitive, NSError** error);
// The platform's methods with no options over the whole string.
NSTextCheckingResult* firstMatchInString(const NSRegularExpression* self, const NSString* string);
NSRange rangeOfFirstMatchInString(const NSRegularExpression* self, const NSString* string);
NSArray* matchesInString(const NSRegularExpression* self, const NSString* string);
NSUInteger numberOfMatchesInString(const NSRegularExpression* self, const NSString* string);

}  // namespace ZendrelExtensions
