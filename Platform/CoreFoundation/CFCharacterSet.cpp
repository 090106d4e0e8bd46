/*
 * Keeps a set of Unicode code points in an ICU USet and offers it both as Objective-C style
 * classes and as CF functions. An immutable set is frozen when constructed and gets a bitmap of
 * the code points up to U+FFFF; a mutable set stays thawed, has no bitmap and is edited in place.
 * Copies between the two kinds go through a thawed clone, so the source is untouched. The
 * predefined sets are built on first request and shared for the life of the process, while the
 * immutable factory methods autorelease what the CF create functions return at +1.
 */
#include "CoreFoundation/CFCharacterSet.h"

#include "CoreFoundation/CFStringInternal.h"

#include <unicode/uset.h>

#include <algorithm>

// Sole owner of one USet, which it closes when destroyed. Copying is deleted because two owners
// would close the same set twice.
struct NSCharacterSet::Members {
    USet* set;
    explicit Members(USet* s) : set(s) {}
    ~Members() { uset_close(set); }
    Members(const Members&) = delete;
    Members& operator=(const Members&) = delete;
};

namespace {

using Members = NSCharacterSet::Members;

std::unique_ptr<Members> EmptyMembers() { return std::make_unique<Members>(uset_openEmpty()); }

// A plain clone of a frozen USet would be frozen as well; the thawed one can be edited, or frozen
// again by its new owner.
std::unique_ptr<Members> ThawedCopy(const Members& members) {
    return std::make_unique<Members>(uset_cloneAsThawed(members.set));
}

// The length -1 tells ICU that the pattern ends with a null character. A pattern that ICU rejects
// gives an empty set, so callers never receive null.
std::unique_ptr<Members> MembersFromPattern(const char16_t* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    USet* set = uset_openPattern(pattern, -1, &status);
    if (U_FAILURE(status))
        return EmptyMembers();
    return std::make_unique<Members>(set);
}

// A range of code points from an NSRange/CFRange, cut to the Unicode space.
bool CodePointRange(NSUInteger location, NSUInteger length, UChar32* first, UChar32* last) {
    // Tested first because an empty range has no last code point, and length - 1 would wrap round
    // for zero.
    if (length == 0 || location > 0x10FFFF)
        return false;
    // The end is inclusive and is cut, not refused: location 0x10FFF0 with length 0x100 would end
    // at 0x1100EF and becomes 0x10FFF0 to 0x10FFFF.
    NSUInteger end = std::min<NSUInteger>(location + length - 1, 0x10FFFF);
    *first = static_cast<UChar32>(location);
    *last = static_cast<UChar32>(end);
    return true;
}

// Walks UTF-16 units and joins each surrogate pair into one code point: D83D DE00 adds only
// U+1F600. The increment inside the macro skips the trail unit, and a surrogate without its
// partner is added as it stands.
void AddString(USet* set, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        UChar32 c = text[i];
        if (U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1]))
            c = U16_GET_SUPPLEMENTARY(c, text[++i]);
        uset_add(set, c);
    }
}

// Pairs surrogates exactly as AddString does, so it takes out the same code points that adding the
// text would put in. Those not in the set are ignored.
void RemoveString(USet* set, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        UChar32 c = text[i];
        if (U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1]))
            c = U16_GET_SUPPLEMENTARY(c, text[++i]);
        uset_remove(set, c);
    }
}

// The constructor used here freezes the set, and immortality keeps the callers' static pointers
// valid whatever retains and releases follow.
NSCharacterSet* MakePredefined(const char16_t* pattern) {
    auto* set = new NSCharacterSet(MembersFromPattern(pattern));
    set->makeImmortal();
    return set;
}

// Hands the caller's +1 reference to the autorelease pool and restores the static type that
// autorelease() loses.
template <class T> T* Autoreleased(T* object) { return static_cast<T*>(object->autorelease()); }

}  // namespace

// ---------------------------------------------------------------------------
// NSCharacterSet

NSCharacterSet::NSCharacterSet() : NSCharacterSet(EmptyMembers()) {}

// Takes ownership of the members and makes an immutable set, so the USet passed in must be
// finished: it is frozen before this returns.
NSCharacterSet::NSCharacterSet(std::unique_ptr<Members> members) : NSCharacterSet(std::move(members), false) {}

// A mutable set must skip freeze(): ICU does not change a frozen set, and a bitmap would go stale
// with the first edit.
NSCharacterSet::NSCharacterSet(std::unique_ptr<Members> members, bool mutableSet) : fMembers(std::move(members)) {
    if (!mutableSet)
        freeze();
}

// Defined here because destroying the unique_ptr needs the complete Members type.
NSCharacterSet::~NSCharacterSet() = default;

// Must run once the members are final, as nothing updates the bitmap later. The bitmap has one bit
// for each value up to 0xFFFF, in 1024 words of 64 bits that start as zero.
void NSCharacterSet::freeze() {
    uset_freeze(fMembers->set);
    fBMP = std::make_unique<uint64_t[]>(0x10000 / 64);
    int32_t count = uset_getItemCount(fMembers->set);
    for (int32_t item = 0; item < count; ++item) {
        UChar32 start = 0, end = 0;
        UErrorCode status = U_ZERO_ERROR;
        // Items are ranges (strings have length > 0; character sets hold none).
        if (uset_getItem(fMembers->set, item, &start, &end, nullptr, 0, &status) != 0)
            continue;
        // ICU lists ranges in ascending order, so no later one can reach back below 0x10000.
        if (start > 0xFFFF)
            break;
        // A range that crosses U+FFFF is marked only up to there. For c = 0x41 the word is 0x41 >>
        // 6 = 1 and the bit is 0x41 & 63 = 1.
        for (UChar32 c = start; c <= std::min<UChar32>(end, 0xFFFF); ++c)
            fBMP[c >> 6] |= uint64_t{1} << (c & 63);
    }
}

CFTypeID NSCharacterSet::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFCharacterSet");
    return typeID;
}

CFTypeID NSCharacterSet::typeID() const { return TypeID(); }

// Mixes in the bounds of the ranges in order. ICU keeps ranges sorted and merged, so sets with
// equal members hash alike however they were built, as isEqual() requires. The hash of a mutable
// set changes with its members.
CFHashCode NSCharacterSet::hash() const {
    CFHashCode h = 1469598103934665603ULL;
    int32_t count = uset_getRangeCount(fMembers->set);
    for (int32_t item = 0; item < count; ++item) {
        UChar32 start = 0, end = 0;
        UErrorCode status = U_ZERO_ERROR;
        uset_getItem(fMembers->set, item, &start, &end, nullptr, 0, &status);
        h = (h ^ static_cast<CFHashCode>(start)) * 1099511628211ULL;
        h = (h ^ static_cast<CFHashCode>(end)) * 1099511628211ULL;
    }
    return h;
}

// Null or an object of another class fails the cast and compares unequal. Only members count: a
// mutable and an immutable set can be equal.
bool NSCharacterSet::isEqual(const NSObject* other) const {
    auto* set = dynamic_cast<const NSCharacterSet*>(other);
    return set && uset_equals(fMembers->set, set->fMembers->set);
}

// An immutable set can stand for its own copy, so it is only retained. Either way the caller owns
// one reference.
NSObject* NSCharacterSet::copy() const {
    if (!isMutable())
        return retain();
    return new NSCharacterSet(ThawedCopy(*fMembers));
}

NSObject* NSCharacterSet::mutableCopy() const { return new NSMutableCharacterSet(ThawedCopy(*fMembers)); }

// The bound is tested before the cast, since a value such as 0xFFFFFFFF would turn negative as a
// UChar32.
bool NSCharacterSet::longCharacterIsMember(UTF32Char c) const {
    return c <= 0x10FFFF && uset_contains(fMembers->set, static_cast<UChar32>(c));
}

// Null gives false, but an empty set gives true, as it has no member that could be lacking.
bool NSCharacterSet::isSupersetOfSet(const NSCharacterSet* other) const {
    return other && uset_containsAll(fMembers->set, other->fMembers->set);
}

bool NSCharacterSet::hasMemberInPlane(UInt8 plane) const {
    if (plane > 16)
        return false;
    // Bounds of the plane, both inclusive: plane 1 is 0x10000 to 0x1FFFF.
    UChar32 low = plane * 0x10000, high = low + 0xFFFF;
    int32_t count = uset_getRangeCount(fMembers->set);
    for (int32_t item = 0; item < count; ++item) {
        UChar32 start = 0, end = 0;
        UErrorCode status = U_ZERO_ERROR;
        uset_getItem(fMembers->set, item, &start, &end, nullptr, 0, &status);
        // Overlap is enough: a range from 0xFFF0 to 0x10010 counts for plane 0 and for plane 1.
        if (start <= high && end >= low)
            return true;
    }
    return false;
}

// Like the other predefined sets below, a function static: built once, on the first call, even
// when threads race for it.
NSCharacterSet* NSCharacterSet::controlCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[[:Cc:][:Cf:]]");
    return set;
}
// Space separators and the tab, without line breaks. The doubled backslash leaves the escape for
// ICU's pattern parser to read.
NSCharacterSet* NSCharacterSet::whitespaceCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[[:Zs:]\\u0009]");
    return set;
}
// The Z class brings in the line and paragraph separators U+2028 and U+2029, which the whitespace
// set lacks; the range adds tab to carriage return.
NSCharacterSet* NSCharacterSet::whitespaceAndNewlineCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[[:Z:]\\u0009-\\u000D\\u0085]");
    return set;
}
NSCharacterSet* NSCharacterSet::decimalDigitCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[:Nd:]");
    return set;
}
// Combining marks count as letters here, so the accents of decomposed text are members too.
NSCharacterSet* NSCharacterSet::letterCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[[:L:][:M:]]");
    return set;
}
NSCharacterSet* NSCharacterSet::lowercaseLetterCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[:Ll:]");
    return set;
}
// Includes titlecase letters such as U+01C5, which capitalizedLetterCharacterSet() holds alone.
NSCharacterSet* NSCharacterSet::uppercaseLetterCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[[:Lu:][:Lt:]]");
    return set;
}
NSCharacterSet* NSCharacterSet::nonBaseCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[:M:]");
    return set;
}
// Takes in every kind of number, not just decimal digits: U+00BD (one half) is a member here but
// not of decimalDigitCharacterSet().
NSCharacterSet* NSCharacterSet::alphanumericCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[[:L:][:M:][:N:]]");
    return set;
}
// Characters that canonical decomposition changes, such as U+00E9, which becomes e and a combining
// acute accent.
NSCharacterSet* NSCharacterSet::decomposableCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[:NFD_QC=No:]");
    return set;
}
// Unassigned code points, noncharacters such as U+FFFF among them. Surrogates and private use
// characters have categories of their own and are not members. The content follows the Unicode
// version of the ICU library.
NSCharacterSet* NSCharacterSet::illegalCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[:Cn:]");
    return set;
}
NSCharacterSet* NSCharacterSet::punctuationCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[:P:]");
    return set;
}
NSCharacterSet* NSCharacterSet::capitalizedLetterCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[:Lt:]");
    return set;
}
// Disjoint from punctuation: the plus and dollar signs belong here, not in
// punctuationCharacterSet().
NSCharacterSet* NSCharacterSet::symbolCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[:S:]");
    return set;
}
// Starts at U+000A, so the tab is left out; all its members are also in
// whitespaceAndNewlineCharacterSet().
NSCharacterSet* NSCharacterSet::newlineCharacterSet() {
    static NSCharacterSet* set = MakePredefined(u"[\\u000A-\\u000D\\u0085\\u2028\\u2029]");
    return set;
}

// A location too large for CFIndex turns negative in the cast, and the CF function answers that
// with an empty set.
NSCharacterSet* NSCharacterSet::characterSetWithRange(NSRange range) {
    return Autoreleased(const_cast<NSCharacterSet*>(
        CFCharacterSetCreateWithCharactersInRange(kCFAllocatorDefault, CFRangeMake(static_cast<CFIndex>(range.location),
                                                                                    static_cast<CFIndex>(range.length)))));
}

NSCharacterSet* NSCharacterSet::characterSetWithCharactersInString(const NSString* string) {
    return Autoreleased(
        const_cast<NSCharacterSet*>(CFCharacterSetCreateWithCharactersInString(kCFAllocatorDefault, string)));
}

// Gives a new immutable set even when called on a mutable one, which itself stays as it was;
// invert() is the form that edits in place.
NSCharacterSet* NSCharacterSet::invertedSet() const {
    return Autoreleased(const_cast<NSCharacterSet*>(CFCharacterSetCreateInvertedSet(kCFAllocatorDefault, this)));
}

// ---------------------------------------------------------------------------
// NSMutableCharacterSet

NSMutableCharacterSet::NSMutableCharacterSet() : NSMutableCharacterSet(EmptyMembers()) {}

NSMutableCharacterSet::NSMutableCharacterSet(std::unique_ptr<Members> members)
    : NSCharacterSet(std::move(members), true) {}

// An immutable snapshot: the clone shares nothing with this set, so later edits do not reach it.
NSObject* NSMutableCharacterSet::copy() const { return new NSCharacterSet(ThawedCopy(*fMembers)); }

NSMutableCharacterSet* NSMutableCharacterSet::characterSetWithRange(NSRange range) {
    auto* set = new NSMutableCharacterSet();
    set->addCharactersInRange(range);
    return Autoreleased(set);
}

NSMutableCharacterSet* NSMutableCharacterSet::characterSetWithCharactersInString(const NSString* string) {
    auto* set = new NSMutableCharacterSet();
    set->addCharactersInString(string);
    return Autoreleased(set);
}

// A range that is empty or starts beyond U+10FFFF leaves the set unchanged.
void NSMutableCharacterSet::addCharactersInRange(NSRange range) {
    UChar32 first, last;
    if (CodePointRange(range.location, range.length, &first, &last))
        uset_addRange(fMembers->set, first, last);
}

void NSMutableCharacterSet::removeCharactersInRange(NSRange range) {
    UChar32 first, last;
    if (CodePointRange(range.location, range.length, &first, &last))
        uset_removeRange(fMembers->set, first, last);
}

void NSMutableCharacterSet::addCharactersInString(const NSString* string) {
    if (string)
        AddString(fMembers->set, string->view());
}

void NSMutableCharacterSet::removeCharactersInString(const NSString* string) {
    if (string)
        RemoveString(fMembers->set, string->view());
}

// A union with itself changes nothing, so that case is skipped and ICU never gets one set as both
// source and target.
void NSMutableCharacterSet::formUnionWithCharacterSet(const NSCharacterSet* other) {
    if (other && other != this)
        uset_addAll(fMembers->set, other->members().set);
}

// Null leaves the set as it is; it is not treated as an empty set, which would remove every
// member.
void NSMutableCharacterSet::formIntersectionWithCharacterSet(const NSCharacterSet* other) {
    if (other && other != this)
        uset_retainAll(fMembers->set, other->members().set);
}

// Complements over U+0000 to U+10FFFF, so a second call restores the set.
void NSMutableCharacterSet::invert() { uset_complement(fMembers->set); }

// ---------------------------------------------------------------------------
// The CF functions

CFTypeID CFCharacterSetGetTypeID() { return NSCharacterSet::TypeID(); }

// Returns the shared set without a retain for the caller; an unknown identifier gives null.
CFCharacterSetRef CFCharacterSetGetPredefined(CFCharacterSetPredefinedSet setIdentifier) {
    switch (setIdentifier) {
    case kCFCharacterSetControl:
        return NSCharacterSet::controlCharacterSet();
    case kCFCharacterSetWhitespace:
        return NSCharacterSet::whitespaceCharacterSet();
    case kCFCharacterSetWhitespaceAndNewline:
        return NSCharacterSet::whitespaceAndNewlineCharacterSet();
    case kCFCharacterSetDecimalDigit:
        return NSCharacterSet::decimalDigitCharacterSet();
    case kCFCharacterSetLetter:
        return NSCharacterSet::letterCharacterSet();
    case kCFCharacterSetLowercaseLetter:
        return NSCharacterSet::lowercaseLetterCharacterSet();
    case kCFCharacterSetUppercaseLetter:
        return NSCharacterSet::uppercaseLetterCharacterSet();
    case kCFCharacterSetNonBase:
        return NSCharacterSet::nonBaseCharacterSet();
    case kCFCharacterSetDecomposable:
        return NSCharacterSet::decomposableCharacterSet();
    case kCFCharacterSetAlphaNumeric:
        return NSCharacterSet::alphanumericCharacterSet();
    case kCFCharacterSetPunctuation:
        return NSCharacterSet::punctuationCharacterSet();
    case kCFCharacterSetIllegal:
        return NSCharacterSet::illegalCharacterSet();
    case kCFCharacterSetCapitalizedLetter:
        return NSCharacterSet::capitalizedLetterCharacterSet();
    case kCFCharacterSetSymbol:
        return NSCharacterSet::symbolCharacterSet();
    case kCFCharacterSetNewline:
        return NSCharacterSet::newlineCharacterSet();
    default:
        return nullptr;
    }
}

// Always returns a set at +1, empty when the range is unusable. Negative values are refused before
// the casts, which would make them huge unsigned numbers.
CFCharacterSetRef CFCharacterSetCreateWithCharactersInRange(CFAllocatorRef, CFRange range) {
    auto members = EmptyMembers();
    UChar32 first, last;
    if (range.location >= 0 && range.length > 0 &&
        CodePointRange(static_cast<NSUInteger>(range.location), static_cast<NSUInteger>(range.length), &first, &last))
        uset_addRange(members->set, first, last);
    return new NSCharacterSet(std::move(members));
}

CFCharacterSetRef CFCharacterSetCreateWithCharactersInString(CFAllocatorRef, CFStringRef string) {
    auto members = EmptyMembers();
    AddString(members->set, cfstr::ViewOf(string));
    return new NSCharacterSet(std::move(members));
}

// Null is taken as the empty set, so its inverse holds every code point.
CFCharacterSetRef CFCharacterSetCreateInvertedSet(CFAllocatorRef, CFCharacterSetRef set) {
    auto members = set ? ThawedCopy(set->members()) : EmptyMembers();
    uset_complement(members->set);
    return new NSCharacterSet(std::move(members));
}

// Null yields a new empty set. An immutable set comes back as the same object with one more
// reference, so the result may be identical to the argument.
CFCharacterSetRef CFCharacterSetCreateCopy(CFAllocatorRef, CFCharacterSetRef set) {
    if (!set)
        return new NSCharacterSet();
    return static_cast<CFCharacterSetRef>(set->copy());
}

CFMutableCharacterSetRef CFCharacterSetCreateMutable(CFAllocatorRef) { return new NSMutableCharacterSet(); }

CFMutableCharacterSetRef CFCharacterSetCreateMutableCopy(CFAllocatorRef, CFCharacterSetRef set) {
    if (!set)
        return new NSMutableCharacterSet();
    return static_cast<CFMutableCharacterSetRef>(set->mutableCopy());
}

// Takes a single UTF-16 unit, so a character beyond U+FFFF has to be asked for with
// CFCharacterSetIsLongCharacterMember.
Boolean CFCharacterSetIsCharacterMember(CFCharacterSetRef set, UniChar c) {
    return set && set->characterIsMember(c);
}

Boolean CFCharacterSetIsLongCharacterMember(CFCharacterSetRef set, UTF32Char c) {
    return set && set->longCharacterIsMember(c);
}

Boolean CFCharacterSetIsSupersetOfSet(CFCharacterSetRef set, CFCharacterSetRef other) {
    return set && set->isSupersetOfSet(other);
}

// The plane is checked before it is narrowed to 8 bits, where 256 would become plane 0.
Boolean CFCharacterSetHasMemberInPlane(CFCharacterSetRef set, CFIndex plane) {
    return set && plane >= 0 && plane <= 16 && set->hasMemberInPlane(static_cast<UInt8>(plane));
}

// A null set or a negative location or length makes this a no-op; the checks must precede the
// casts to unsigned.
void CFCharacterSetAddCharactersInRange(CFMutableCharacterSetRef set, CFRange range) {
    if (set && range.location >= 0 && range.length > 0)
        set->addCharactersInRange(
            NSMakeRange(static_cast<NSUInteger>(range.location), static_cast<NSUInteger>(range.length)));
}

void CFCharacterSetRemoveCharactersInRange(CFMutableCharacterSetRef set, CFRange range) {
    if (set && range.location >= 0 && range.length > 0)
        set->removeCharactersInRange(
            NSMakeRange(static_cast<NSUInteger>(range.location), static_cast<NSUInteger>(range.length)));
}

void CFCharacterSetAddCharactersInString(CFMutableCharacterSetRef set, CFStringRef string) {
    if (set)
        set->addCharactersInString(string);
}

void CFCharacterSetRemoveCharactersInString(CFMutableCharacterSetRef set, CFStringRef string) {
    if (set)
        set->removeCharactersInString(string);
}

// Only the set is checked here; a null other is handled by the method and changes nothing.
void CFCharacterSetUnion(CFMutableCharacterSetRef set, CFCharacterSetRef other) {
    if (set)
        set->formUnionWithCharacterSet(other);
}

void CFCharacterSetIntersect(CFMutableCharacterSetRef set, CFCharacterSetRef other) {
    if (set)
        set->formIntersectionWithCharacterSet(other);
}

void CFCharacterSetInvert(CFMutableCharacterSetRef set) {
    if (set)
        set->invert();
}

// ---------------------------------------------------------------------------
// The string code's fast classes

bool cfstr::IsWhitespace(UniChar c) { return NSCharacterSet::whitespaceCharacterSet()->characterIsMember(c); }

// Asks the shared predefined set, so the string code and the public character sets agree on what
// is whitespace.
bool cfstr::IsWhitespaceOrNewline(UniChar c) {
    return NSCharacterSet::whitespaceAndNewlineCharacterSet()->characterIsMember(c);
}

// Judges one unit at a time: a carriage return and line feed pair counts as two newlines unless
// the caller joins them.
bool cfstr::IsNewline(UniChar c) { return NSCharacterSet::newlineCharacterSet()->characterIsMember(c); }
