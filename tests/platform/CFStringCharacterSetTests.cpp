#include "Foundation/NSString.h"

#include <gtest/gtest.h>

namespace {

TEST(CFCharacterSet, PredefinedSetsHoldTheirClasses) {
    struct Case {
        CFCharacterSetPredefinedSet set;
        UTF32Char member;
        UTF32Char nonMember;
    };
    const Case cases[] = {
        {kCFCharacterSetWhitespace, ' ', '\n'},
        {kCFCharacterSetWhitespace, '\t', 'a'},
        {kCFCharacterSetWhitespace, 0x00A0, 0x2028},
        {kCFCharacterSetWhitespaceAndNewline, '\n', 'a'},
        {kCFCharacterSetWhitespaceAndNewline, 0x2028, '_'},
        {kCFCharacterSetWhitespaceAndNewline, 0x0085, 0x200B},
        {kCFCharacterSetNewline, '\r', ' '},
        {kCFCharacterSetNewline, 0x2029, '\t'},
        {kCFCharacterSetControl, 0x0007, 'A'},
        {kCFCharacterSetControl, 0x200E, ' '},  // a format character
        {kCFCharacterSetDecimalDigit, '7', 'x'},
        {kCFCharacterSetDecimalDigit, 0x0663, 0x00BD},  // Arabic-Indic three; one half is not a digit
        {kCFCharacterSetLetter, 0x00E9, '1'},
        {kCFCharacterSetLetter, 0x0301, ' '},  // marks count as letters
        {kCFCharacterSetUppercaseLetter, 'Q', 'q'},
        {kCFCharacterSetUppercaseLetter, 0x01C5, 0x00DF},  // title case counts as upper case
        {kCFCharacterSetLowercaseLetter, 0x00DF, 'Q'},
        {kCFCharacterSetAlphaNumeric, '5', '-'},
        {kCFCharacterSetPunctuation, '!', '+'},
        {kCFCharacterSetSymbol, '+', '!'},
        {kCFCharacterSetSymbol, 0x1F600, 'a'},
        {kCFCharacterSetNonBase, 0x0301, 'e'},
        {kCFCharacterSetDecomposable, 0x00E9, 'e'},
        {kCFCharacterSetCapitalizedLetter, 0x01C5, 'A'},
        {kCFCharacterSetIllegal, 0x0378, 'a'},  // unassigned
    };
    for (const Case& c : cases) {
        CFCharacterSetRef set = CFCharacterSetGetPredefined(c.set);
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(CFCharacterSetIsLongCharacterMember(set, c.member)) << c.set << " " << static_cast<unsigned>(c.member);
        EXPECT_FALSE(CFCharacterSetIsLongCharacterMember(set, c.nonMember)) << c.set << " " << static_cast<unsigned>(c.nonMember);
        if (c.member < 0x10000) {
            EXPECT_TRUE(CFCharacterSetIsCharacterMember(set, static_cast<UniChar>(c.member)));
        }
    }
    EXPECT_EQ(CFCharacterSetGetPredefined(kCFCharacterSetWhitespace), NSCharacterSet::whitespaceCharacterSet());
}

TEST(CFCharacterSet, MutableSetsAddRemoveUnionIntersectAndInvert) {
    CFMutableCharacterSetRef set = CFCharacterSetCreateMutable(nullptr);
    CFCharacterSetAddCharactersInString(set, CFSTR("abc\U0001F600"));
    CFCharacterSetAddCharactersInRange(set, CFRangeMake('0', 10));
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(set, 'b'));
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(set, '9'));
    EXPECT_TRUE(CFCharacterSetIsLongCharacterMember(set, 0x1F600));
    EXPECT_TRUE(CFCharacterSetHasMemberInPlane(set, 1));
    EXPECT_FALSE(CFCharacterSetHasMemberInPlane(set, 2));
    CFCharacterSetRemoveCharactersInString(set, CFSTR("b"));
    CFCharacterSetRemoveCharactersInRange(set, CFRangeMake('5', 5));
    EXPECT_FALSE(CFCharacterSetIsCharacterMember(set, 'b'));
    EXPECT_FALSE(CFCharacterSetIsCharacterMember(set, '7'));
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(set, '4'));

    CFCharacterSetUnion(set, CFCharacterSetGetPredefined(kCFCharacterSetWhitespace));
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(set, ' '));
    CFCharacterSetRef frozen = CFCharacterSetCreateCopy(nullptr, set);
    CFCharacterSetIntersect(set, CFCharacterSetGetPredefined(kCFCharacterSetDecimalDigit));
    EXPECT_FALSE(CFCharacterSetIsCharacterMember(set, 'a'));
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(set, '0'));
    // The copy was taken before the intersection and stays as it was.
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(frozen, 'a'));
    EXPECT_TRUE(CFCharacterSetIsSupersetOfSet(frozen, set));
    EXPECT_FALSE(CFCharacterSetIsSupersetOfSet(set, frozen));

    CFCharacterSetInvert(set);
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(set, 'a'));
    EXPECT_FALSE(CFCharacterSetIsCharacterMember(set, '0'));
    EXPECT_TRUE(CFCharacterSetIsLongCharacterMember(set, 0x10FFFF));
    CFRelease(frozen);
    CFRelease(set);
}

TEST(CFCharacterSet, ImmutableFormsCopiesAndEquality) {
    CFCharacterSetRef range = CFCharacterSetCreateWithCharactersInRange(nullptr, CFRangeMake('a', 26));
    CFCharacterSetRef letters = CFCharacterSetCreateWithCharactersInString(nullptr, CFSTR("zyxwvutsrqponmlkjihgfedcba"));
    EXPECT_TRUE(CFEqual(range, letters));
    EXPECT_EQ(CFHash(range), CFHash(letters));
    CFCharacterSetRef inverted = CFCharacterSetCreateInvertedSet(nullptr, range);
    EXPECT_FALSE(CFCharacterSetIsCharacterMember(inverted, 'q'));
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(inverted, 'Q'));
    EXPECT_EQ(CFCharacterSetCreateCopy(nullptr, range), range);  // immutable: shared
    CFRelease(range);
    CFMutableCharacterSetRef editable = CFCharacterSetCreateMutableCopy(nullptr, range);
    CFCharacterSetAddCharactersInString(editable, CFSTR("!"));
    EXPECT_FALSE(CFCharacterSetIsCharacterMember(range, '!'));
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(editable, '!'));
    CFRelease(editable);
    CFRelease(inverted);
    CFRelease(letters);
    CFRelease(range);
}

TEST(NSCharacterSet, CocoaForms) {
    NSAutoreleasePool pool;
    NSCharacterSet* vowels = NSCharacterSet::characterSetWithCharactersInString(NSSTR("aeiou"));
    EXPECT_TRUE(vowels->characterIsMember('e'));
    EXPECT_TRUE(vowels->invertedSet()->characterIsMember('x'));
    NSMutableCharacterSet* set = NSMutableCharacterSet::characterSetWithRange(NSMakeRange('A', 3));
    set->formUnionWithCharacterSet(vowels);
    EXPECT_TRUE(set->characterIsMember('C'));
    EXPECT_TRUE(set->characterIsMember('u'));
    set->invert();
    EXPECT_FALSE(set->characterIsMember('C'));
    auto* frozen = static_cast<NSCharacterSet*>(set->copy());
    EXPECT_FALSE(frozen->isMutable());
    EXPECT_TRUE(frozen->characterIsMember('z'));
    frozen->release();
}

}  // namespace
