/*
 * Declares sets of code points with two ways in: Cocoa-style methods and plain CF functions. The
 * CF reference types are pointers to these same classes, so a set can pass from one side to the
 * other without conversion. A query for a UTF-16 unit reads the bitmap when there is one and
 * otherwise goes on to the full code-point query. The mutable class derives from the immutable
 * one, so reading calls take either kind, while editing calls need the mutable type.
 */
#pragma once
// CFCharacterSet / NSCharacterSet: sets of Unicode code points.
//
// Immutable sets keep a bitmap of their BMP members, so that membership of a
// UTF-16 unit is one bit test; mutable sets answer through the full set.

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"

#include <cstdint>
#include <memory>

class NSCharacterSet;
class NSMutableCharacterSet;
using CFCharacterSetRef = const NSCharacterSet*;
using CFMutableCharacterSetRef = NSMutableCharacterSet*;

using CFCharacterSetPredefinedSet = CFIndex;
// Callers pass these as plain integers, so the values must stay fixed. The unnumbered entries
// count up from 1, which puts kCFCharacterSetPunctuation at 11; an entry inserted among them would
// shift those that follow.
enum : CFCharacterSetPredefinedSet {
    kCFCharacterSetControl = 1,
    kCFCharacterSetWhitespace,
    kCFCharacterSetWhitespaceAndNewline,
    kCFCharacterSetDecimalDigit,
    kCFCharacterSetLetter,
    kCFCharacterSetLowercaseLetter,
    kCFCharacterSetUppercaseLetter,
    kCFCharacterSetNonBase,
    kCFCharacterSetDecomposable,
    kCFCharacterSetAlphaNumeric,
    kCFCharacterSetPunctuation,
    kCFCharacterSetIllegal = 12,
    kCFCharacterSetCapitalizedLetter = 13,
    kCFCharacterSetSymbol = 14,
    kCFCharacterSetNewline = 15,
};

class NSCharacterSet : public NSObject {
public:
    struct Members;  // the code-point set (ICU), opaque here

    NSCharacterSet();
    explicit NSCharacterSet(std::unique_ptr<Members> members);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    NSObject* copy() const override;
    NSObject* mutableCopy() const override;
    virtual bool isMutable() const { return false; }

    // Tests one UTF-16 unit by itself and never joins surrogate pairs. For a character above
    // U+FFFF, combine the pair first and call longCharacterIsMember.
    bool characterIsMember(UniChar c) const {
        // The bitmap packs 64 units to a word: c >> 6 picks the word and c & 63 the bit. For
        // U+0041 (65) that is word 1, bit 1. The index needs no range check as long as the array
        // has 1024 words, enough for all 65536 units.
        if (fBMP)
            return (fBMP[c >> 6] >> (c & 63)) & 1;
        // Reached when fBMP is null, so a set without a bitmap still answers, only by the slower
        // route.
        return longCharacterIsMember(c);
    }
    bool longCharacterIsMember(UTF32Char c) const;
    bool isSupersetOfSet(const NSCharacterSet* other) const;
    bool hasMemberInPlane(UInt8 plane) const;

    // --- Cocoa: the predefined sets (shared, immortal) ----------------------
    static NSCharacterSet* controlCharacterSet();
    static NSCharacterSet* whitespaceCharacterSet();
    static NSCharacterSet* whitespaceAndNewlineCharacterSet();
    static NSCharacterSet* decimalDigitCharacterSet();
    static NSCharacterSet* letterCharacterSet();
    static NSCharacterSet* lowercaseLetterCharacterSet();
    static NSCharacterSet* uppercaseLetterCharacterSet();
    static NSCharacterSet* nonBaseCharacterSet();
    static NSCharacterSet* alphanumericCharacterSet();
    static NSCharacterSet* decomposableCharacterSet();
    static NSCharacterSet* illegalCharacterSet();
    static NSCharacterSet* punctuationCharacterSet();
    static NSCharacterSet* capitalizedLetterCharacterSet();
    static NSCharacterSet* symbolCharacterSet();
    static NSCharacterSet* newlineCharacterSet();
    // --- Cocoa: new sets (autoreleased) ------------------------------------
    static NSCharacterSet* characterSetWithRange(NSRange range);
    static NSCharacterSet* characterSetWithCharactersInString(const NSString* string);
    // Leaves this set unchanged and returns another one; NSMutableCharacterSet::invert is the call
    // that works in place.
    NSCharacterSet* invertedSet() const;

    // Dereferences without a check, so fMembers must never be null, even for an empty set. The
    // reference is valid only while this set lives and keeps the same Members object.
    const Members& members() const { return *fMembers; }

protected:
    // A mutable set keeps its members thawed and has no bitmap.
    NSCharacterSet(std::unique_ptr<Members> members, bool mutableSet);
    // Defined out of line because Members is incomplete here, and unique_ptr needs the complete
    // type to delete it.
    ~NSCharacterSet() override;
    // Freezes the members and builds the BMP bitmap (immutable sets).
    void freeze();

    // Sole owner of the code points; two sets cannot share one Members object through this
    // pointer.
    std::unique_ptr<Members> fMembers;
    // A second record of the BMP members, which characterIsMember trusts without consulting
    // fMembers. Changing the members while a bitmap exists would leave it giving old answers.
    std::unique_ptr<uint64_t[]> fBMP;
};

// Inherits characterIsMember unchanged; with no bitmap, each call takes the longCharacterIsMember
// route, so edits have no second record to update.
class NSMutableCharacterSet : public NSCharacterSet {
public:
    NSMutableCharacterSet();
    explicit NSMutableCharacterSet(std::unique_ptr<Members> members);

    NSObject* copy() const override;
    bool isMutable() const override { return true; }

    // --- Cocoa ---------------------------------------------------------------
    static NSMutableCharacterSet* characterSetWithRange(NSRange range);
    // The static creators here hide those of the base class rather than override them: the class
    // named in the call decides which runs. The predefined sets are not redeclared, so asking for
    // one through this class still yields the shared NSCharacterSet.
    static NSMutableCharacterSet* characterSetWithCharactersInString(const NSString* string);
    void addCharactersInRange(NSRange range);
    void removeCharactersInRange(NSRange range);
    void addCharactersInString(const NSString* string);
    void removeCharactersInString(const NSString* string);
    void formUnionWithCharacterSet(const NSCharacterSet* other);
    void formIntersectionWithCharacterSet(const NSCharacterSet* other);
    void invert();
};

CFTypeID CFCharacterSetGetTypeID();
CFCharacterSetRef CFCharacterSetGetPredefined(CFCharacterSetPredefinedSet setIdentifier);
// By the CF naming rule, the caller owns what a Create function returns and must release it, but
// not what a Get function returns. A range is a start and a length: {0x41, 26} covers U+0041 to
// U+005A.
CFCharacterSetRef CFCharacterSetCreateWithCharactersInRange(CFAllocatorRef alloc, CFRange range);
CFCharacterSetRef CFCharacterSetCreateWithCharactersInString(CFAllocatorRef alloc, CFStringRef string);
CFCharacterSetRef CFCharacterSetCreateInvertedSet(CFAllocatorRef alloc, CFCharacterSetRef set);
CFCharacterSetRef CFCharacterSetCreateCopy(CFAllocatorRef alloc, CFCharacterSetRef set);
CFMutableCharacterSetRef CFCharacterSetCreateMutable(CFAllocatorRef alloc);
CFMutableCharacterSetRef CFCharacterSetCreateMutableCopy(CFAllocatorRef alloc, CFCharacterSetRef set);
Boolean CFCharacterSetIsCharacterMember(CFCharacterSetRef set, UniChar c);
Boolean CFCharacterSetIsLongCharacterMember(CFCharacterSetRef set, UTF32Char c);
Boolean CFCharacterSetIsSupersetOfSet(CFCharacterSetRef set, CFCharacterSetRef other);
Boolean CFCharacterSetHasMemberInPlane(CFCharacterSetRef set, CFIndex plane);
void CFCharacterSetAddCharactersInRange(CFMutableCharacterSetRef set, CFRange range);
void CFCharacterSetRemoveCharactersInRange(CFMutableCharacterSetRef set, CFRange range);
void CFCharacterSetAddCharactersInString(CFMutableCharacterSetRef set, CFStringRef string);
void CFCharacterSetRemoveCharactersInString(CFMutableCharacterSetRef set, CFStringRef string);
void CFCharacterSetUnion(CFMutableCharacterSetRef set, CFCharacterSetRef other);
void CFCharacterSetIntersect(CFMutableCharacterSetRef set, CFCharacterSetRef other);
void CFCharacterSetInvert(CFMutableCharacterSetRef set);
