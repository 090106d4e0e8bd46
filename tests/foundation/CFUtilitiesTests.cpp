/*
 * Checks helpers over CF dictionaries, sets and strings: typed reads with a default, writes that
 * choose a stored form, collections that ignore case, a string hash, and the building of sets.
 * SampleSettings fills one dictionary with values of many kinds, and the first test reads it
 * through getters that fit and getters that do not. Text and Number return autoreleased objects,
 * so each test opens a pool before using them, while results of Create functions are released by
 * hand.
 */
#include "foundation/CFUtilities.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The reference from the Create call passes to the current pool, so callers must not release the
// result or keep it beyond their pool.
CFStringRef Text(const char* utf8) { return static_cast<CFStringRef>(CFAutorelease(CFStringCreateWithUTF8(utf8))); }
NSNumber* Number(long long value) { return NSNumber::numberWithLongLong(value); }
constexpr OSType kTEXT = 0x54455854;  // 'TEXT'

// The values sit on the edges of the conversions: 1 << 40 does not fit in 32 bits, 3.5 has a
// fraction and 3.0 has none, and of the two plain words only the one with four letters can be a
// type code.
NSDictionary* SampleSettings() {
    NSMutableDictionary* settings = NSMutableDictionary::dictionary();
    settings->setObject(kCFBooleanTrue, NSSTR("flag"));
    settings->setObject(Number(42), NSSTR("count"));
    settings->setObject(Number(1LL << 40), NSSTR("big"));
    settings->setObject(NSNumber::numberWithDouble(3.5), NSSTR("fraction"));
    settings->setObject(NSNumber::numberWithDouble(3.0), NSSTR("whole real"));
    settings->setObject(NSSTR("TEXT"), NSSTR("type"));
    settings->setObject(NSSTR("abcde"), NSSTR("five letters"));
    settings->setObject(NSData::dataWithBytes("xy", 2), NSSTR("data"));
    settings->setObject(NSArray::arrayWithObject(NSSTR("item")), NSSTR("list"));
    return settings;
}

// ---------------------------------------------------------------------------
// Dictionary accessors

TEST(CFDictionaryAccessors, GettersAnswerTheDefaultUnlessTheTypeFits) {
    NSAutoreleasePool pool;
    NSDictionary* settings = SampleSettings();
    struct SInt32Case {
        const char* key;
        SInt32 expected;
        bool found;
    } numbers[] = {{"count", 42, true},        {"type", -1, false},     {"big", -1, false},
                   {"fraction", -1, false},    {"whole real", 3, true}, {"missing", -1, false}};
    // A number is taken only if it becomes an SInt32 without loss: 3.0 reads as 3, while 3.5 and 1
    // << 40 give the default -1. The text "TEXT" is no number to this getter, though the next one
    // accepts it.
    for (const auto& c : numbers) {
        // Starts as the opposite of the expected answer, so a getter that leaves the flag
        // untouched fails the check.
        bool found = !c.found;
        EXPECT_EQ(CFDictionaryGetSInt32(settings, Text(c.key), -1, &found), c.expected) << c.key;
        EXPECT_EQ(found, c.found) << c.key;
    }
    struct CodeCase {
        const char* key;
        SInt32 expected;
        bool found;
    } codes[] = {{"type", static_cast<SInt32>(kTEXT), true}, {"count", 42, true}, {"five letters", 7, false},
                 {"flag", 7, false}};
    // Here a four-letter text is read as its code and a number as itself. Five letters make no
    // code and a boolean does not count as a number, so both give the default 7.
    for (const auto& c : codes) {
        bool found = !c.found;
        EXPECT_EQ(CFDictionaryGetOSTypeOrSInt32(settings, Text(c.key), 7, &found), c.expected) << c.key;
        EXPECT_EQ(found, c.found) << c.key;
    }
    bool found = false;
    EXPECT_EQ(CFDictionaryGetOSType(settings, CFSTR("type"), 0, &found), kTEXT);
    EXPECT_TRUE(found);
    // The strict getter takes no numbers: "count" holds 42, yet the default 9 comes back.
    EXPECT_EQ(CFDictionaryGetOSType(settings, CFSTR("count"), 9, &found), 9u);
    EXPECT_FALSE(found);
    EXPECT_TRUE(CFDictionaryGetBoolean(settings, CFSTR("flag"), false, &found));
    EXPECT_TRUE(found);
    // The default and a converted 42 would both be true, so the flag on the next line is what
    // tells them apart.
    EXPECT_TRUE(CFDictionaryGetBoolean(settings, CFSTR("count"), true, &found));  // a number is no boolean
    EXPECT_FALSE(found);
    EXPECT_EQ(CFStringGetUTF8(CFDictionaryGetString(settings, CFSTR("type"))), "TEXT");
    EXPECT_EQ(CFDictionaryGetString(settings, CFSTR("count"), CFSTR("fallback")), CFSTR("fallback"));
    EXPECT_NE(CFDictionaryGetData(settings, CFSTR("data")), nullptr);
    EXPECT_EQ(CFDictionaryGetData(settings, CFSTR("list"), &found), nullptr);
    EXPECT_FALSE(found);
    EXPECT_EQ(CFArrayGetCount(CFDictionaryGetArray(settings, CFSTR("list"))), 1);
    // Pointers are compared, so this shows that the stored object itself comes back, not a copy.
    EXPECT_EQ(CFDictionaryGetValueOfType(settings, CFSTR("count"), CFNumberGetTypeID()), settings->objectForKey(NSSTR("count")));
    EXPECT_EQ(CFDictionaryGetValueOfType(settings, CFSTR("count"), CFStringGetTypeID()), nullptr);
    // Null dictionaries and keys answer the defaults.
    EXPECT_EQ(CFDictionaryGetSInt32(nullptr, CFSTR("count"), 5, &found), 5);
    EXPECT_FALSE(found);
    EXPECT_EQ(CFDictionaryGetString(settings, nullptr, CFSTR("d")), CFSTR("d"));
    EXPECT_EQ(CFDictionaryGetArray(nullptr, nullptr), nullptr);
}

TEST(CFDictionaryAccessors, SettersPickTheStoredForm) {
    NSAutoreleasePool pool;
    NSMutableDictionary* settings = NSMutableDictionary::dictionary();
    // The value is stored as text if its four bytes are printable. 0x61626364 gives "abcd"; 1 has
    // zero bytes and 0x41420943 has the tab 0x09 as its third byte, so those two are stored as
    // numbers.
    CFDictionarySetOSTypeOrSInt32(settings, CFSTR("code"), 0x61626364);      // 'abcd'
    CFDictionarySetOSTypeOrSInt32(settings, CFSTR("one"), 1);
    CFDictionarySetOSTypeOrSInt32(settings, CFSTR("control"), 0x41420943);   // a tab inside
    CFDictionarySetOSType(settings, CFSTR("type"), kTEXT);
    CFDictionarySetBoolean(settings, CFSTR("flag"), false);
    EXPECT_TRUE(CFDictionarySetSInt32(settings, CFSTR("count"), -7));
    EXPECT_FALSE(CFDictionarySetSInt32(nullptr, CFSTR("count"), 1));
    EXPECT_FALSE(CFDictionarySetSInt32(settings, nullptr, 1));
    CFDictionarySetBoolean(nullptr, CFSTR("x"), true);  // harmless
    // The strict getters reveal the stored form, since the string getter refuses numbers and the
    // SInt32 getter refuses text.
    EXPECT_EQ(CFStringGetUTF8(CFDictionaryGetString(settings, CFSTR("code"))), "abcd");
    EXPECT_EQ(CFDictionaryGetSInt32(settings, CFSTR("one"), 0), 1);
    EXPECT_EQ(CFDictionaryGetSInt32(settings, CFSTR("control"), 0), 0x41420943);
    EXPECT_EQ(CFStringGetUTF8(CFDictionaryGetString(settings, CFSTR("type"))), "TEXT");
    EXPECT_EQ(CFDictionaryGetValue(settings, CFSTR("flag")), kCFBooleanFalse);
    EXPECT_EQ(CFDictionaryGetSInt32(settings, CFSTR("count"), 0), -7);
    EXPECT_EQ(CFDictionaryGetOSTypeOrSInt32(settings, CFSTR("code"), 0), 0x61626364);
}

// ---------------------------------------------------------------------------
// Case and the string hash

TEST(CFCaseInsensitiveCollections, KeysIgnoreCaseAndHashAlike) {
    NSAutoreleasePool pool;
    CFMutableDictionaryRef dictionary =
        CFDictionaryCreateMutableCaseInsensitive(nullptr, 0, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(dictionary, CFSTR("Tab Width"), Number(4));
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dictionary, CFSTR("TAB WIDTH")), Number(4)));
    // Pairs the comparison takes as equal (beyond ASCII too) must hash alike.
    const char* pairs[][2] = {{"Tab Width", "tAB wIDTH"}, {"Ärger", "äRGER"}, {"STRASSE", "straße"},
                              {"\u212A", "k"} /* Kelvin sign */, {"ΣΊΣΥΦΟΣ", "σίσυφος"}};
    // Each pair is first shown to be equal to the comparison, then checked for equal hashes. If
    // equal keys hashed differently, the lookup with the second spelling could search the wrong
    // bucket and miss the value stored under the first.
    for (auto& pair : pairs) {
        CFStringRef a = Text(pair[0]), b = Text(pair[1]);
        ASSERT_EQ(CFStringCompare(a, b, kCFCompareCaseInsensitive), kCFCompareEqualTo) << pair[0];
        EXPECT_EQ(CFStringHashValueIgnoringCase(a), CFStringHashValueIgnoringCase(b)) << pair[0];
        CFDictionarySetValue(dictionary, a, Number(1));
        EXPECT_TRUE(CFDictionaryContainsKey(dictionary, b)) << pair[1];
    }
    // The first pair spells the key that was already stored, so it replaces that value, and the
    // four other pairs bring the count to five.
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 5);
    // Keys that are not strings compare as CF objects.
    CFDictionarySetValue(dictionary, Number(7), CFSTR("seven"));
    // The integer 7 and the real 7.0 are equal as CF numbers, so either finds the entry.
    EXPECT_EQ(CFDictionaryGetValue(dictionary, NSNumber::numberWithDouble(7.0)), CFSTR("seven"));
    CFRelease(dictionary);

    const void* letters[] = {CFSTR("a"), CFSTR("A"), CFSTR("b")};
    CFSetRef sensitive = CFSetCreateCaseSensitive(nullptr, letters, 3);
    CFSetRef insensitive = CFSetCreateCaseInsensitive(nullptr, letters, 3);
    EXPECT_EQ(CFSetGetCount(sensitive), 3);
    EXPECT_EQ(CFSetGetCount(insensitive), 2);
    CFRelease(sensitive);
    CFRelease(insensitive);
    CFMutableSetRef words = CFSetCreateMutableCaseInsensitive(nullptr, 0);
    CFSetAddValue(words, CFSTR("Keyword"));
    EXPECT_TRUE(CFSetContainsValue(words, CFSTR("KEYWORD")));
    CFRelease(words);
}

TEST(CFStringHash, CoversTheEndsAndTheLength) {
    NSAutoreleasePool pool;
    EXPECT_EQ(CFStringHashValue(Text("")), 0u);
    EXPECT_EQ(CFStringHashValue(Text("a")), 1062u);  // h = 1 * 257 + 'a' = 354; 354 + (354 << 1)
    EXPECT_EQ(CFStringHashValue(nullptr), 0u);
    // With thirty characters the hash reads the first 8 and the last 16, which leaves 30 - 8 - 16
    // = 6 unread, at indices 8 to 13. A change there keeps the hash; a change anywhere else must
    // alter it.
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    const UInt32 base = CFStringHashValue(Text(thirty.c_str()));
    for (size_t i = 0; i < thirty.size(); ++i) {
        std::string changed = thirty;
        changed[i] = '#';
        const bool inUnhashedMiddle = i >= 8 && i < 14;
        EXPECT_EQ(CFStringHashValue(Text(changed.c_str())) == base, inUnhashedMiddle) << "character " << i;
    }
    // Short strings hash every character; the length takes part.
    EXPECT_NE(CFStringHashValue(Text("abcdefghij")), CFStringHashValue(Text("abcdefghiJ")));
    // The zero is a third character here, not an end mark, so this string has length 3 against 2
    // for "ab".
    const UniChar withNul[] = {u'a', u'b', 0};
    CFStringRef longer = CFStringCreateWithCharacters(nullptr, withNul, 3);
    EXPECT_NE(CFStringHashValue(Text("ab")), CFStringHashValue(longer));
    CFRelease(longer);
    EXPECT_EQ(CFStringHashValueIgnoringCase(Text("Hello")), CFStringHashValue(Text("HELLO")));
}

// ---------------------------------------------------------------------------
// Set utilities

std::vector<std::string> Strings(CFArrayRef array) {
    std::vector<std::string> result;
    // A null array gives an empty list, because the loop condition tests the pointer before it
    // asks for the count.
    for (CFIndex i = 0; array && i < CFArrayGetCount(array); ++i)
        result.push_back(CFStringGetUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i))));
    return result;
}

TEST(CFSetUtilities, MembersWithAPrefix) {
    NSAutoreleasePool pool;
    const void* words[] = {CFSTR("abc"), CFSTR("Abd"), CFSTR("xab"), CFSTR("ab"), Number(3)};
    // The number is in the set to show that members that are not strings are passed over, and
    // "xab" to show that the prefix has to stand at the start.
    CFSetRef set = CFSetCreate(nullptr, words, 5, &kCFTypeSetCallBacks);
    long err = 0;
    CFMutableArrayRef sensitive = CFSetCreateArrayFromMembersWithPrefix(set, CFSTR("ab"), true, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Strings(sensitive), (std::vector<std::string>{"ab", "abc"}));
    CFMutableArrayRef insensitive = CFSetCreateArrayFromMembersWithPrefix(set, CFSTR("ab"), false, err);
    EXPECT_EQ(err, 0);
    // The order ignores case as well: by character code "Abd" would come first, as 'A' is below
    // 'a'.
    EXPECT_EQ(Strings(insensitive), (std::vector<std::string>{"ab", "abc", "Abd"}));
    CFRelease(sensitive);
    CFRelease(insensitive);
    for (CFStringRef prefix : {static_cast<CFStringRef>(nullptr), CFSTR("")}) {
        // Cleared each time round, so that the error seen belongs to this call and not to the
        // previous prefix.
        err = 0;
        EXPECT_EQ(CFSetCreateArrayFromMembersWithPrefix(set, prefix, true, err), nullptr);
        EXPECT_EQ(err, -50);
    }
    CFRelease(set);
}

TEST(CFSetUtilities, UnionsArraysAndNumbers) {
    NSAutoreleasePool pool;
    NSArray* sets = NSArray::arrayWithObjects(NSSet::setWithObjects(NSSTR("a"), NSSTR("b")), NSSTR("not a set"),
                                              NSSet::setWithObjects(NSSTR("B"), NSSTR("c")));
    CFSetRef sensitive = CFSetCreateUnion(nullptr, true, sets);
    CFSetRef insensitive = CFSetCreateUnion(nullptr, false, sets);
    // The members are a, b, B and c. Ignoring case, b and B become one, which leaves three; the
    // string among the sets adds nothing to either union.
    EXPECT_EQ(CFSetGetCount(sensitive), 4);
    EXPECT_EQ(CFSetGetCount(insensitive), 3);
    EXPECT_TRUE(CFSetContainsValue(insensitive, CFSTR("C")));
    EXPECT_EQ(CFSetCreateUnion(nullptr, true, nullptr), nullptr);
    CFRelease(sensitive);
    CFRelease(insensitive);

    NSArray* array = NSArray::arrayWithObjects(NSSTR("x"), NSSTR("X"), NSSTR("x"));
    CFSetRef plain = CFSetCreateFromArray(nullptr, array);
    CFSetRef folded = CFSetCreateCaseInsensitiveFromArray(nullptr, array);
    CFSetRef exact = CFSetCreateCaseSensitiveFromArray(nullptr, array);
    EXPECT_EQ(CFSetGetCount(plain), 2);
    EXPECT_EQ(CFSetGetCount(folded), 1);
    EXPECT_EQ(CFSetGetCount(exact), 2);
    EXPECT_EQ(CFSetCreateFromArray(nullptr, nullptr), nullptr);
    CFRelease(plain);
    CFRelease(folded);
    CFRelease(exact);

    const SInt32 values[] = {1, 2, 2, -5};
    CFMutableSetRef numbers = CFSetCreateMutableWithSInt32Values(nullptr, 4, values);
    // The second 2 is a duplicate, so four values make three members.
    EXPECT_EQ(CFSetGetCount(numbers), 3);
    EXPECT_TRUE(CFSetContainsValue(numbers, Number(-5)));
    CFRelease(numbers);
    CFMutableSetRef empty = CFSetCreateMutableWithSInt32Values(nullptr, 0, nullptr);
    EXPECT_EQ(CFSetGetCount(empty), 0);
    CFRelease(empty);
}

}  // namespace
