/*
 * Builds character sets from tables that give each character a class letter, 'a' for word
 * characters and '-' for breaks, and checks members at the edges of byte and 16-bit tables. The
 * fixed sets are compared by pointer, because callers share one instance of each. The last test
 * goes through the process-wide transformer registry: it registers the transformer first and then
 * works on the object it looks up by name.
 */
#include "foundation/NSCharacterSetAdditions.h"
#include "foundation/XQEmptyStringFromNilValueTransformer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CharacterSetAdditions, SetsComeFromTheClassLettersOfATable) {
    NSAutoreleasePool pool;
    // Filling with 'x' puts the characters not set below in a class that neither the word nor the
    // break set asks for, so 'Q' and '!' belong to no set here.
    std::vector<char> table(NSCharacterSetAdditions::kCategoryTableSize, 'x');
    for (char c = 'a'; c <= 'z'; ++c)
        table[static_cast<unsigned char>(c)] = 'a';
    table['_'] = 'a';
    table[0] = 'a';  // character 0 never counts
    table[' '] = '-';
    table['.'] = '-';
    // Where char is signed, byte 0xE9 is negative, so this entry is missed if the table is indexed
    // without going through unsigned char.
    table[0xE9] = 'a';

    NSCharacterSet* words = NSCharacterSetAdditions::characterSetFromWordCharsInCategoryTable(table.data());
    ASSERT_TRUE(words);
    EXPECT_TRUE(words->characterIsMember('_'));
    EXPECT_TRUE(words->characterIsMember('q'));
    EXPECT_TRUE(words->characterIsMember(0xE9));
    EXPECT_FALSE(words->characterIsMember(0));
    EXPECT_FALSE(words->characterIsMember('Q'));
    EXPECT_FALSE(words->characterIsMember(0x100));

    NSCharacterSet* breaks = NSCharacterSetAdditions::characterSetFromBreakCharsInCategoryTable(table.data());
    EXPECT_TRUE(breaks->characterIsMember(' '));
    EXPECT_TRUE(breaks->characterIsMember('.'));
    EXPECT_FALSE(breaks->characterIsMember('a'));

    // The string is a list of class letters, not a range: 'a' and '-' are both taken, giving the
    // union of the two sets.
    NSCharacterSet* both = NSCharacterSetAdditions::characterSetFromCharClassesInCategoryTable(table.data(), "a-");
    EXPECT_TRUE(both->characterIsMember(' ') && both->characterIsMember('_'));
    EXPECT_FALSE(both->characterIsMember('!'));
    EXPECT_EQ(NSCharacterSetAdditions::characterSetFromWordCharsInCategoryTable(nullptr), nullptr);
}

TEST(CharacterSetAdditions, UnicodeTablesCoverAllUnits) {
    NSAutoreleasePool pool;
    std::vector<char> table(NSCharacterSetAdditions::kUniCategoryTableSize, '-');
    table[0x4E2D] = 'a';
    // The last 16-bit unit, which a loop over the table that stops one entry early would miss.
    table[0xFFFF] = 'a';
    NSCharacterSet* words = NSCharacterSetAdditions::characterSetFromWordCharsInUniCategoryTable(table.data());
    EXPECT_TRUE(words->characterIsMember(0x4E2D));
    EXPECT_TRUE(words->characterIsMember(0xFFFF));
    EXPECT_FALSE(words->characterIsMember('a'));
    NSCharacterSet* breaks = NSCharacterSetAdditions::characterSetFromBreakCharsInUniCategoryTable(table.data());
    EXPECT_TRUE(breaks->characterIsMember(0xFFFE));
    // Entry 0 holds '-' in this table, yet character 0 is left out of the break set, as it was of
    // the word set in the byte table.
    EXPECT_FALSE(breaks->characterIsMember(0));
    EXPECT_FALSE(breaks->characterIsMember(0x4E2D));
    NSCharacterSet* custom =
        NSCharacterSetAdditions::characterSetFromCharClassesInUniCategoryTable(table.data(), "a");
    EXPECT_TRUE(custom->isEqual(words));
}

TEST(CharacterSetAdditions, FixedSetsAreMadeOnceAndHoldTheirCharacters) {
    NSCharacterSet* shell = NSCharacterSetAdditions::shellSpecialCharacters();
    EXPECT_EQ(shell, NSCharacterSetAdditions::shellSpecialCharacters());
    for (UniChar c : std::u16string_view(u"\\ <>()[]{}&|'\"`*?$;!"))
        EXPECT_TRUE(shell->characterIsMember(c)) << char(c);
    EXPECT_FALSE(shell->characterIsMember('a'));
    EXPECT_FALSE(shell->characterIsMember('-'));

    NSCharacterSet* hex = NSCharacterSetAdditions::hexadecimalCharacters();
    EXPECT_EQ(hex, NSCharacterSetAdditions::hexadecimalCharacters());
    for (UniChar c : std::u16string_view(u"0123456789ABCDEFabcdef"))
        EXPECT_TRUE(hex->characterIsMember(c));
    // U+FF10 is the fullwidth digit zero: a digit to Unicode, but the set takes ASCII digits only.
    for (UniChar c : std::u16string_view(u"gG x\uFF10"))
        EXPECT_FALSE(hex->characterIsMember(c));
}

TEST(EmptyStringFromNilValueTransformer, TurnsNilIntoTheEmptyStringBothWays) {
    NSAutoreleasePool pool;
    XQEmptyStringFromNilValueTransformer::initialize();
    XQEmptyStringFromNilValueTransformer::registerTransformerName();
    NSValueTransformer* registered =
        NSValueTransformer::valueTransformerForName(NSSTR("XQEmptyStringFromNilValueTransformer"));
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->retainCount(), 1);  // registered once: only the registry holds it
    XQEmptyStringFromNilValueTransformer::registerTransformerName();
    EXPECT_EQ(NSValueTransformer::valueTransformerForName(XQEmptyStringFromNilValueTransformer::transformerName()),
              registered);

    auto* empty = NSDynamicCast<NSString>(registered->transformedValue(nullptr));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->length(), 0);
    auto* emptyBack = NSDynamicCast<NSString>(registered->reverseTransformedValue(nullptr));
    ASSERT_TRUE(emptyBack);
    EXPECT_EQ(emptyBack->length(), 0);
    NSString* text = NSSTR("text");
    // Compared by pointer: a string that is not nil comes back as the same object, neither copied
    // nor converted.
    EXPECT_EQ(registered->transformedValue(text), text);
    EXPECT_EQ(registered->reverseTransformedValue(text), text);
    EXPECT_EQ(XQEmptyStringFromNilValueTransformer::transformedValueClass(), NSString::TypeID());
    EXPECT_TRUE(XQEmptyStringFromNilValueTransformer::allowsReverseTransformation());
}

}  // namespace
