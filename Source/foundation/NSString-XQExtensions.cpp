#include "foundation/NSString-XQExtensions.h"

#include "AppKit/NSSpellChecker.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDateFormatter.h"
#include "Dispatch/Dispatch.h"
#include "CoreFoundation/NSException.h"
#include "Foundation/NSRegularExpression.h"
#include "foundation/CFStringUtilities.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr NSUInteger kMenuLimit = 64;
constexpr NSUInteger kMenuKeep = 32;
constexpr NSUInteger kDefaultPathWidth = 64;
constexpr NSUInteger kSummaryMinimum = 24;
constexpr NSUInteger kSummaryMaximum = 128;

NSString* Autoreleased(std::u16string units) { return NSStringWithU16(std::move(units)); }

NSString* Autoreleased(CFStringRef string) {
    return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(string)));
}

NSRange Whole(const NSString* string) { return NSMakeRange(0, static_cast<NSUInteger>(string->length())); }

NSCharacterSet* WhitespaceAndNewlines() { return NSCharacterSet::whitespaceAndNewlineCharacterSet(); }

bool IsLineBreak(UniChar c) { return c == '\n' || c == '\r' || c == 0x0085 || c == 0x2028 || c == 0x2029; }

// Raises what a failed parameter assertion of the platform raises.
[[noreturn]] void RaiseParameterAssertion(const char* condition) {
    NSString* reason = NSString::stringWithFormat(NSSTR("Invalid parameter not satisfying: %@"),
                                                  NSString::stringWithUTF8String(condition));
    NSException::raise(NSInternalInconsistencyException, reason);
}

// The long path segments that path truncation shortens first, and what each
// becomes ("/" + mark + "/"), made once.
const std::vector<std::u16string>& LongPathSegments() {
    static const std::vector<std::u16string> segments = {
        u"/Contents/Developer/Platforms/AppleTVOS.platform/Developer/SDKs/",
        u"/Contents/Developer/Platforms/AppleTVSimulator.platform/Developer/SDKs/",
        u"/Contents/Developer/Platforms/iPhoneOS.platform/Developer/SDKs/",
        u"/Contents/Developer/Platforms/iPhoneSimulator.platform/Developer/SDKs/",
        u"/Contents/Developer/Platforms/MacOSX.platform/Developer/SDKs/",
        u"/Contents/Developer/Platforms/WatchOS.platform/Developer/SDKs/",
        u"/Contents/Developer/Platforms/WatchSimulator.platform/Developer/SDKs/",
        u"/System/Library/Frameworks/",
        u"/Versions/A/Headers/",
        u"/Versions/B/Headers/",
        u"/Versions/C/Headers/",
    };
    return segments;
}

const std::u16string& SegmentReplacement() {
    static const std::u16string replacement = [] {
        NSAutoreleasePool pool;
        const UniChar mark = kTruncationMark;
        NSString* text = NSString::stringWithFormat(NSSTR("/%@/"), NSString::stringWithCharacters(&mark, 1));
        return std::u16string(text->view());
    }();
    return replacement;
}

std::vector<std::u16string> SplitAtSlashes(std::u16string_view path) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find(u'/', start);
        parts.emplace_back(path.substr(start, slash == std::u16string_view::npos ? path.size() - start : slash - start));
        if (slash == std::u16string_view::npos)
            return parts;
        start = slash + 1;
    }
}

std::u16string JoinWithSlashes(const std::vector<std::u16string>& parts) {
    std::u16string joined;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k)
            joined.push_back('/');
        joined.append(parts[k]);
    }
    return joined;
}

// The lines of a text split at every CR and every LF; the text after the last
// terminator is the last line.
struct LineSpan {
    size_t start;
    size_t length;
};

std::vector<LineSpan> SplitAtCRAndLF(std::u16string_view text) {
    std::vector<LineSpan> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back({start, i - start});
            start = i + 1;
        }
    }
    lines.push_back({start, text.size() - start});
    return lines;
}

// Runs body(index) for every index below count, as blocks of one group on a
// private concurrent queue, each in an autorelease pool of its own. Once
// `stop` is set no further index is dispatched (nor started). Returns when
// every dispatched block has finished.
void RunConcurrently(size_t count, std::atomic<bool>& stop, const std::function<void(size_t)>& body) {
    dispatch_queue_t queue = dispatch_queue_create("quillet.enumerate-lines", DISPATCH_QUEUE_CONCURRENT);
    dispatch_group_t group = dispatch_group_create();
    for (size_t index = 0; index < count && !stop.load(std::memory_order_acquire); ++index) {
        dispatch_group_async(group, queue, [&stop, &body, index] {
            if (stop.load(std::memory_order_acquire))
                return;
            NSAutoreleasePool pool;
            body(index);
        });
    }
    dispatch_group_wait(group, DISPATCH_TIME_FOREVER);
    dispatch_release(group);
    dispatch_release(queue);
}

NSPredicate* EmailPredicate() {
    static NSPredicate* predicate = [] {
        NSAutoreleasePool pool;
        NSPredicate* made = NSPredicate::predicateWithFormat(
            NSSTR("SELF MATCHES %@"), NSSTR("[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}"));
        made->retain();
        return made;
    }();
    return predicate;
}

NSUInteger CountWords(NSString* text) {
    NSInteger words = NSSpellChecker::sharedSpellChecker()->countWordsInString(text, nullptr);
    return words < 0 ? 0 : static_cast<NSUInteger>(words);
}

bool IsWhitespace(UniChar c) { return NSCharacterSet::whitespaceCharacterSet()->characterIsMember(c); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction and access

NSString* XQExtensions::stringWithCharacter(unichar c) { return NSString::stringWithCharacters(&c, 1); }

NSString* XQExtensions::stringFromStringListResource(SInt16 listID, SInt16 index) {
    return Autoreleased(CFStringCreateFromStringListResource(kCFAllocatorDefault, listID, index));
}

NSString* XQExtensions::stringByStrippingMenuSortingCharactersFromString(NSString* string, bool allowingSeparators) {
    if (!string)
        return nullptr;
    return Autoreleased(CFStringCreateCopyWithoutSortingCharacters(kCFAllocatorDefault, string, allowingSeparators));
}

unichar XQExtensions::firstCharacter(const NSString* self) {
    return self && self->length() ? self->characterAtIndex(0) : 0;
}

unichar XQExtensions::lastCharacter(const NSString* self) {
    return self && self->length() ? self->characterAtIndex(self->length() - 1) : 0;
}

bool XQExtensions::isEqualToCFString(const NSString* self, CFStringRef other) {
    return self && self->isEqualToString(other);
}

// ---------------------------------------------------------------------------
// Comparison

bool XQExtensions::isCaseInsensitiveEqualToString(const NSString* self, const NSString* other) {
    if (!self || !other || self->length() != other->length())
        return false;
    // The C library's tolower is defined only for bytes; wider units compare as they are.
    auto lower = [](UniChar c) { return c >= 'A' && c <= 'Z' ? static_cast<UniChar>(c + 32) : c; };
    std::u16string_view a = self->view(), b = other->view();
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool XQExtensions::isEqualToString(const NSString* self, const NSString* other, bool caseSensitive) {
    if (!self)
        return false;
    return caseSensitive ? self->isEqualToString(other) : isCaseInsensitiveEqualToString(self, other);
}

bool XQExtensions::hasCaseInsensitivePrefix(const NSString* self, const NSString* prefix) {
    if (!self || !prefix || prefix->length() == 0)
        return false;
    return self->rangeOfString(prefix, NSCaseInsensitiveSearch | NSAnchoredSearch).location != NSNotFound;
}

bool XQExtensions::hasCaseInsensitiveSuffix(const NSString* self, const NSString* suffix) {
    if (!self || !suffix || suffix->length() == 0)
        return false;
    return self->rangeOfString(suffix, NSCaseInsensitiveSearch | NSBackwardsSearch | NSAnchoredSearch).location !=
           NSNotFound;
}

NSComparisonResult XQExtensions::localizedCaseInsensitiveNumericCompare(const NSString* self, const NSString* other) {
    if (!self)
        return NSOrderedSame;
    return self->compare(other, NSCaseInsensitiveSearch | NSNumericSearch, Whole(self), NSLocale::currentLocale());
}

bool XQExtensions::hasPathExtension(const NSString* self, const NSString* extension) {
    if (!self || !extension)
        return false;
    NSAutoreleasePool pool;
    NSString* own = self->pathExtension();
    return own->length() > 0 && own->localizedStandardCompare(extension) == NSOrderedSame;
}

// ---------------------------------------------------------------------------
// White space and components

bool XQExtensions::isComposedEntirelyOfCharactersInSet(const NSString* self, const NSCharacterSet* set) {
    if (!self)
        return false;
    if (!set)
        return self->length() == 0;
    std::u16string_view text = self->view();
    return std::all_of(text.begin(), text.end(), [&](UniChar c) { return set->characterIsMember(c); });
}

NSArray* XQExtensions::componentsSeparatedByWhitespace(const NSString* self) {
    return self ? self->componentsSeparatedByCharactersInSet(WhitespaceAndNewlines()) : nullptr;
}

NSArray* XQExtensions::uniqueComponentsSeparatedByCharactersInSet(const NSString* self, const NSCharacterSet* set,
                                                                  bool caseSensitive) {
    if (!self)
        return nullptr;
    NSArray* components = self->componentsSeparatedByCharactersInSet(set);
    NSMutableArray* unique = NSMutableArray::arrayWithCapacity(components->count());
    std::vector<std::u16string> seen;
    for (NSUInteger k = 0; k < components->count(); ++k) {
        auto* component = static_cast<NSString*>(components->objectAtIndex(k));
        std::u16string key(caseSensitive ? component->view() : component->lowercaseString()->view());
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(std::move(key));
        unique->addObject(component);
    }
    return unique;
}

NSArray* XQExtensions::uniqueComponentsSeparatedByWhitespace(const NSString* self) {
    return uniqueComponentsSeparatedByCharactersInSet(self, WhitespaceAndNewlines(), true);
}

NSArray* XQExtensions::uniqueComponentsSeparatedByWhitespaceIgnoringCase(const NSString* self) {
    return uniqueComponentsSeparatedByCharactersInSet(self, WhitespaceAndNewlines(), false);
}

NSString* XQExtensions::stringByCollapsingWhitespaceRuns(NSString* self) {
    return stringByCollapsingWhitespaceRunsWithOptions(self, 0);
}

NSString* XQExtensions::stringByCollapsingWhitespaceRunsWithOptions(NSString* self, NSUInteger options) {
    if (!self)
        return nullptr;
    NSString* text = (options & kCollapseTrimEnds) ? self->stringByTrimmingCharactersInSet(WhitespaceAndNewlines())
                                                   : self;
    NSCharacterSet* spaces = WhitespaceAndNewlines();
    if (text->rangeOfCharacterFromSet(spaces).location == NSNotFound)
        return text->length() == self->length() ? self : text;
    std::u16string_view units = text->view();
    std::u16string out;
    out.reserve(units.size());
    bool inRun = false;
    for (UniChar c : units) {
        if (spaces->characterIsMember(c)) {
            if (!inRun)
                out.push_back(' ');
            inRun = true;
        } else {
            out.push_back(c);
            inRun = false;
        }
    }
    return Autoreleased(std::move(out));
}

NSString* XQExtensions::stringByRemovingCharactersInSet(NSString* self, const NSCharacterSet* set) {
    if (!self)
        return nullptr;
    if (!set || self->rangeOfCharacterFromSet(set).location == NSNotFound)
        return self;
    std::u16string out;
    for (UniChar c : self->view())
        if (!set->characterIsMember(c))
            out.push_back(c);
    return Autoreleased(std::move(out));
}

NSString* XQExtensions::stringByTrimmingLeadingWhitespace(NSString* self) {
    if (!self)
        return nullptr;
    std::u16string_view text = self->view();
    size_t start = 0;
    while (start < text.size() && IsWhitespace(text[start]))
        ++start;
    if (start == 0)
        return self;
    return Autoreleased(std::u16string(text.substr(start)));
}

NSString* XQExtensions::stringByRemovingPrefix(NSString* self, const NSString* prefix) {
    if (!self)
        return nullptr;
    if (!prefix || prefix->length() == 0 || !self->hasPrefix(prefix))
        return self;
    return self->substringFromIndex(static_cast<NSUInteger>(prefix->length()));
}

NSString* XQExtensions::stringByRemovingSuffix(NSString* self, const NSString* suffix) {
    if (!self)
        return nullptr;
    if (!suffix || suffix->length() == 0 || !self->hasSuffix(suffix))
        return self;
    return self->substringToIndex(static_cast<NSUInteger>(self->length() - suffix->length()));
}

NSString* XQExtensions::titleSummaryString(NSString* self) {
    if (!self)
        return nullptr;
    NSString* trimmed = self->stringByTrimmingCharactersInSet(WhitespaceAndNewlines());
    std::u16string_view text = trimmed->view();
    size_t firstEnd = 0;
    while (firstEnd < text.size() && !IsLineBreak(text[firstEnd]))
        ++firstEnd;
    std::u16string_view firstLine = text.substr(0, firstEnd);
    if (firstLine.size() >= kSummaryMinimum && firstLine.size() <= kSummaryMaximum)
        return Autoreleased(std::u16string(firstLine));
    if (firstLine.size() < kSummaryMinimum && CountWords(Autoreleased(std::u16string(firstLine))) > 2)
        return Autoreleased(std::u16string(firstLine));

    // The non-empty lines joined with single spaces, until the result passes
    // 127 characters or the text ends.
    std::u16string joined;
    size_t start = 0;
    while (start < text.size() && joined.size() <= kSummaryMaximum - 1) {
        size_t end = start;
        while (end < text.size() && !IsLineBreak(text[end]))
            ++end;
        if (end > start) {
            if (!joined.empty())
                joined.push_back(' ');
            joined.append(text.substr(start, end - start));
        }
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    if (joined.size() <= kSummaryMaximum)
        return Autoreleased(std::move(joined));
    // Cut at the last white space within the first 128 characters, else at the
    // first one after them, else not at all.
    size_t cut = std::u16string::npos;
    for (size_t i = kSummaryMaximum; i-- > 0;) {
        if (IsWhitespace(joined[i])) {
            cut = i;
            break;
        }
    }
    if (cut == std::u16string::npos)
        for (size_t i = kSummaryMaximum; i < joined.size() && cut == std::u16string::npos; ++i)
            if (IsWhitespace(joined[i]))
                cut = i;
    if (cut != std::u16string::npos)
        joined.resize(cut);
    return Autoreleased(std::move(joined));
}

bool XQExtensions::looksLikeEmailAddress(const NSString* self) {
    if (!self)
        return false;
    NSAutoreleasePool pool;
    return EmailPredicate()->evaluateWithObject(self->uppercaseString());
}

NSString* XQExtensions::stringByApplyingCFStringTransform(NSString* self, const NSString* transform, bool reverse) {
    if (!self)
        return nullptr;
    auto* copy = static_cast<NSMutableString*>(self->mutableCopy());
    copy->autorelease();
    if (!CFStringTransform(copy, nullptr, transform, reverse))
        return nullptr;
    return copy;
}

// ---------------------------------------------------------------------------
// Truncation

NSString* XQExtensions::stringByTruncatingLengthForMenu(NSString* self) {
    if (!self)
        return nullptr;
    NSUInteger length = static_cast<NSUInteger>(self->length());
    if (length <= kMenuLimit)
        return self;
    const UniChar mark = kTruncationMark;
    std::u16string units(self->view());
    units.replace(kMenuKeep, length - kMenuLimit, std::u16string_view(&mark, 1));
    return Autoreleased(std::move(units));
}

NSString* XQExtensions::stringByTruncatingPathForMenu(NSString* self) {
    if (!self)
        return nullptr;
    if (self->view().find(u'/') == std::u16string_view::npos)
        return stringByTruncatingLengthForMenu(self);
    NSString* folder = stringByTruncatingPathToCharacterWidth(self->stringByDeletingLastPathComponent(), kMenuLimit);
    return NSString::stringWithFormat(NSSTR("%@ \u2014 %@"), self->lastPathComponent(), folder);
}

NSString* XQExtensions::stringByTruncatingPathToWidthTest(NSString* self,
                                                          const std::function<bool(NSString*)>& fits) {
    if (!self)
        return nullptr;
    if (fits(self))
        return self;
    // 1. The long system segments, in their order, each at its first occurrence.
    std::u16string path(self->view());
    for (const std::u16string& segment : LongPathSegments()) {
        size_t at = path.find(segment);
        if (at == std::u16string::npos)
            continue;
        path.replace(at, segment.size(), SegmentReplacement());
        NSString* candidate = Autoreleased(path);
        if (fits(candidate))
            return candidate;
    }
    // 2. Folder names from the third-last component down to the third: the
    // last two characters become the mark, then the mark eats the name
    // backwards. The first component, the parent folder and the name stay.
    std::vector<std::u16string> parts = SplitAtSlashes(path);
    const UniChar mark = kTruncationMark;
    if (parts.size() >= 5) {
        for (size_t k = parts.size() - 3;; --k) {
            std::u16string& part = parts[k];
            if (part.size() > 3) {
                part.resize(part.size() - 2);
                part.push_back(mark);
                NSString* candidate = Autoreleased(JoinWithSlashes(parts));
                if (fits(candidate))
                    return candidate;
                while (part.size() > 1) {
                    part.erase(part.size() - 2, 1);  // the character before the mark
                    if (part.size() == 1)
                        break;  // only the mark: tested with the next component's change
                    NSString* shorter = Autoreleased(JoinWithSlashes(parts));
                    if (fits(shorter))
                        return shorter;
                }
            }
            if (k == 2)
                break;
        }
    }
    return Autoreleased(JoinWithSlashes(parts));
}

NSString* XQExtensions::stringByTruncatingPathToCharacterWidth(NSString* self, NSUInteger maxLength) {
    NSUInteger limit = maxLength == 0 ? kDefaultPathWidth : maxLength;
    return stringByTruncatingPathToWidthTest(
        self, [limit](NSString* candidate) { return static_cast<NSUInteger>(candidate->length()) <= limit; });
}

// ---------------------------------------------------------------------------
// Lines

void XQExtensions::enumerateLinesWithOptions(const NSString* self, NSUInteger options,
                                             const std::function<void(NSString*, bool*)>& block) {
    if (!self)
        return;
    if (!(options & kEnumerateConcurrently)) {
        self->enumerateLinesUsingBlock(block);
        return;
    }
    std::u16string buffer(self->view());
    std::vector<LineSpan> lines = SplitAtCRAndLF(buffer);
    std::atomic<bool> stop{false};
    RunConcurrently(lines.size(), stop, [&](size_t index) {
        const LineSpan& span = lines[index];
        auto* line = new NSString(buffer.data() + span.start, static_cast<CFIndex>(span.length), true);
        line->autorelease();
        bool stopHere = false;
        block(line, &stopHere);
        if (stopHere)
            stop.store(true, std::memory_order_release);
    });
}

void XQExtensions::enumerateLineBuffersWithOptions(const NSString* self, NSUInteger options,
                                                   const std::function<void(const unichar*, NSUInteger, bool*)>& block) {
    if (!self)
        return;
    std::u16string buffer(self->view());
    std::vector<LineSpan> lines = SplitAtCRAndLF(buffer);
    if (!(options & kEnumerateConcurrently)) {
        bool stop = false;
        for (const LineSpan& span : lines) {
            block(buffer.data() + span.start, span.length, &stop);
            if (stop)
                break;
        }
        return;
    }
    std::atomic<bool> stop{false};
    RunConcurrently(lines.size(), stop, [&](size_t index) {
        const LineSpan& span = lines[index];
        bool stopHere = false;
        block(buffer.data() + span.start, span.length, &stopHere);
        if (stopHere)
            stop.store(true, std::memory_order_release);
    });
}

// ---------------------------------------------------------------------------
// NSMutableString

void XQExtensions::appendCharacters(NSMutableString* self, const unichar* characters, NSUInteger length) {
    if (!characters)
        RaiseParameterAssertion("NULL != characters");
    if (self && length)
        self->appendUnits(std::u16string_view(characters, length));
}

bool XQExtensions::applyCFStringTransform(NSMutableString* self, const NSString* transform, bool reverse) {
    if (!self)
        return false;
    return applyCFStringTransform(self, transform, reverse, Whole(self));
}

bool XQExtensions::applyCFStringTransform(NSMutableString* self, const NSString* transform, bool reverse,
                                          NSRange range) {
    if (range.location == NSNotFound)
        RaiseParameterAssertion("range.location != NSNotFound");
    if (!self)
        return false;
    CFRange cfRange = CFRangeMake(static_cast<CFIndex>(range.location), static_cast<CFIndex>(range.length));
    return CFStringTransform(self, &cfRange, transform, reverse);
}

void XQExtensions::stripMenuSortingCharacters(NSMutableString* self, bool allowingSeparators) {
    StripMenuSortingCharacters(self, allowingSeparators);
}

// ---------------------------------------------------------------------------
// Placeholders

bool Placeholders::looksLikePlaceholderText(const NSString* self) {
    return self && self->hasPrefix(NSSTR("<#")) && self->hasSuffix(NSSTR("#>"));
}

NSString* Placeholders::stringByExpandingDateTimeToken(const unichar* token, NSUInteger length, bool useGMT) {
    if (!token || length == 0)
        return nullptr;
    std::u16string_view text(token, length);
    size_t space = 0;
    while (space + 1 < text.size() && !IsWhitespace(text[space]))
        ++space;
    if (space + 1 >= text.size())
        return nullptr;  // no white space before the closing character
    NSString* format = Autoreleased(std::u16string(text.substr(space + 1, text.size() - space - 2)))
                           ->stringByTrimmingCharactersInSet(WhitespaceAndNewlines());
    auto* formatter = new NSDateFormatter();
    formatter->autorelease();
    formatter->setDateFormat(format);
    if (useGMT)
        formatter->setTimeZone(NSTimeZone::timeZoneForSecondsFromGMT(0));
    return formatter->stringFromDate(NSDate::date());
}

NSString* Placeholders::stringByExpandingStrftimeToken(const unichar* token, NSUInteger length, bool useGMT) {
    if (!token || length == 0)
        return nullptr;
    std::u16string_view text(token, length);
    NSString* itself = Autoreleased(std::u16string(text));
    size_t runStart = 0;
    while (runStart < text.size() && !IsWhitespace(text[runStart]))
        ++runStart;
    size_t formatStart = runStart;
    while (formatStart < text.size() && IsWhitespace(text[formatStart]))
        ++formatStart;
    if (runStart >= text.size() || formatStart + 1 >= text.size())
        return itself;
    std::string format = CFStringGetUTF8(Autoreleased(std::u16string(text.substr(formatStart,
                                                                                 text.size() - 1 - formatStart))));
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (useGMT)
        gmtime_r(&now, &parts);
    else
        localtime_r(&now, &parts);
    char buffer[1024];
    size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &parts);
    // An expansion that does not fit the buffer gives the empty string.
    return Autoreleased(CFStringCreateWithUTF8(std::string_view(buffer, n)));
}

// ---------------------------------------------------------------------------
// Common folder of paths

NSString* ZendrelCommonPathUtils::longestCommonFilePath(const NSArray* self) {
    NSUInteger count = self ? self->count() : 0;
    if (count == 0)
        return NSString::string();
    std::vector<std::u16string_view> paths;
    paths.reserve(count);
    for (NSUInteger k = 0; k < count; ++k) {
        auto* path = NSDynamicCast<NSString>(self->objectAtIndex(k));
        paths.push_back(path ? path->view() : std::u16string_view());
    }
    // The first index at which some path differs from the first or ends.
    std::u16string_view first = paths[0];
    size_t index = 0;
    for (;; ++index) {
        bool differs = index >= first.size();
        for (size_t k = 1; k < paths.size() && !differs; ++k)
            differs = index >= paths[k].size() || paths[k][index] != first[index];
        if (differs)
            break;
    }
    // Back from the character before it to the nearest "/".
    if (index == 0)
        return NSString::string();
    size_t slash = first.rfind(u'/', index - 1);
    if (slash == std::u16string_view::npos)
        return NSString::string();
    return Autoreleased(std::u16string(first.substr(0, slash)));
}

// ---------------------------------------------------------------------------
// Regular expressions

NSRegularExpression* ZendrelExtensions::regularExpressionWithPattern(const NSString* pattern, bool caseSensitive,
                                                                     NSError** error) {
    NSRegularExpressionOptions options = NSRegularExpressionAnchorsMatchLines;
    if (!caseSensitive)
        options |= NSRegularExpressionCaseInsensitive;
    return NSRegularExpression::regularExpressionWithPattern(pattern, options, error);
}

NSTextCheckingResult* ZendrelExtensions::firstMatchInString(const NSRegularExpression* self, const NSString* string) {
    return self && string ? self->firstMatchInString(string, 0, Whole(string)) : nullptr;
}

NSRange ZendrelExtensions::rangeOfFirstMatchInString(const NSRegularExpression* self, const NSString* string) {
    return self && string ? self->rangeOfFirstMatchInString(string, 0, Whole(string)) : NSMakeRange(NSNotFound, 0);
}

NSArray* ZendrelExtensions::matchesInString(const NSRegularExpression* self, const NSString* string) {
    return self && string ? self->matchesInString(string, 0, Whole(string)) : nullptr;
}

NSUInteger ZendrelExtensions::numberOfMatchesInString(const NSRegularExpression* self, const NSString* string) {
    return self && string ? self->numberOfMatchesInString(string, 0, Whole(string)) : 0;
}
