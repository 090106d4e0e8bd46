// Dictionaries, sets and bags: the hashed collections and their callbacks.

#include "CoreFoundation/CFBag.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFSet.h"
#include "CoreFoundation/CFString.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// ASCII case folding, enough for callbacks under test.
std::u16string Folded(CFStringRef string) {
    std::u16string units = CFStringGetU16(string);
    for (char16_t& c : units)
        if (c < 128)
            c = static_cast<char16_t>(std::tolower(c));
    return units;
}
Boolean FoldedEqual(const void* a, const void* b) {
    return Folded(static_cast<CFStringRef>(a)) == Folded(static_cast<CFStringRef>(b));
}
CFHashCode FoldedHash(const void* value) { return std::hash<std::u16string>()(Folded(static_cast<CFStringRef>(value))); }

const CFDictionaryKeyCallBacks kFoldedKeys = {0, _CFTypeRetainCallBack, _CFTypeReleaseCallBack, CFCopyDescription,
                                               FoldedEqual, FoldedHash};
const CFSetCallBacks kFoldedSet = {0, _CFTypeRetainCallBack, _CFTypeReleaseCallBack, CFCopyDescription, FoldedEqual,
                                   FoldedHash};
const CFBagCallBacks kFoldedBag = {0, _CFTypeRetainCallBack, _CFTypeReleaseCallBack, CFCopyDescription, FoldedEqual,
                                   FoldedHash};

CFStringRef Text(const char* utf8) { return static_cast<CFStringRef>(CFAutorelease(CFStringCreateWithUTF8(utf8))); }
NSNumber* Number(int value) { return NSNumber::numberWithInt(value); }
const void* Raw(intptr_t value) { return reinterpret_cast<const void*>(value); }

TEST(CFDictionary, CustomKeyCallBacksDecideLookups) {
    NSAutoreleasePool pool;
    CFMutableDictionaryRef dictionary =
        CFDictionaryCreateMutable(nullptr, 0, &kFoldedKeys, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(dictionary, Text("Tab Width"), Number(4));
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dictionary, Text("tab width")), Number(4)));
    const void* value = nullptr;
    ASSERT_TRUE(CFDictionaryGetValueIfPresent(dictionary, Text("TAB WIDTH"), &value));
    EXPECT_TRUE(CFEqual(value, Number(4)));
    // Setting under another spelling replaces the value and keeps the first key.
    CFDictionarySetValue(dictionary, Text("TAB width"), Number(8));
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 1);
    const void* key = nullptr;
    CFDictionaryGetKeysAndValues(dictionary, &key, &value);
    EXPECT_EQ(CFStringGetUTF8(static_cast<CFStringRef>(key)), "Tab Width");
    EXPECT_TRUE(CFEqual(value, Number(8)));
    // Add does nothing for a present key, Replace nothing for an absent one.
    CFDictionaryAddValue(dictionary, Text("tab WIDTH"), Number(1));
    CFDictionaryReplaceValue(dictionary, Text("Indent"), Number(2));
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 1);
    EXPECT_FALSE(CFDictionaryContainsKey(dictionary, Text("Indent")));
    CFDictionaryRemoveValue(dictionary, Text("TAB WIDTH"));
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 0);
    CFRelease(dictionary);
}

TEST(CFDictionary, CopyStringKeysCannotChangeUnderTheTable) {
    CFMutableStringRef key = CFStringCreateMutable(nullptr, 0);
    CFStringAppend(key, CFSTR("name"));
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks,
                                                                  &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(dictionary, key, CFSTR("value"));
    CFStringAppend(key, CFSTR("-changed"));
    EXPECT_TRUE(CFDictionaryContainsKey(dictionary, CFSTR("name")));
    EXPECT_FALSE(CFDictionaryContainsKey(dictionary, key));
    EXPECT_EQ(CFGetRetainCount(key), 1);  // the table holds a copy, not the key
    CFRelease(dictionary);
    CFRelease(key);
}

TEST(CFDictionary, RemovingReleasesKeyAndValueOnce) {
    CFStringRef key = CFStringCreateWithUTF8("k");
    CFStringRef value = CFStringCreateWithUTF8("v");
    CFMutableDictionaryRef dictionary =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(dictionary, key, value);
    CFDictionarySetValue(dictionary, key, value);  // the same value again
    EXPECT_EQ(CFGetRetainCount(key), 2);
    EXPECT_EQ(CFGetRetainCount(value), 2);
    CFDictionaryRemoveValue(dictionary, key);
    EXPECT_EQ(CFGetRetainCount(key), 1);
    EXPECT_EQ(CFGetRetainCount(value), 1);
    CFRelease(dictionary);
    CFRelease(key);
    CFRelease(value);
}

TEST(CFDictionary, RawKeysAndManyEntries) {
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    for (intptr_t i = 0; i < 20000; ++i)
        CFDictionarySetValue(dictionary, Raw(i * 8), Raw(i));
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 20000);
    for (intptr_t i = 0; i < 20000; i += 997)
        EXPECT_EQ(CFDictionaryGetValue(dictionary, Raw(i * 8)), Raw(i));
    EXPECT_FALSE(CFDictionaryContainsKey(dictionary, Raw(3)));
    EXPECT_EQ(CFDictionaryGetCountOfValue(dictionary, Raw(5)), 1);
    std::vector<const void*> keys(20000), values(20000);
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    for (size_t i = 0; i < keys.size(); i += 1013)
        EXPECT_EQ(reinterpret_cast<intptr_t>(keys[i]), reinterpret_cast<intptr_t>(values[i]) * 8);
    CFRelease(dictionary);
}

TEST(CFDictionary, EqualityIgnoresInsertionOrder) {
    NSAutoreleasePool pool;
    NSDictionary* a = NSDictionary::dictionaryWithObjectsAndKeys(Number(1), NSSTR("one"), Number(2), NSSTR("two"), nullptr);
    NSMutableDictionary* b = NSMutableDictionary::dictionary();
    b->setObject(Number(2), Text("two"));
    b->setObject(Number(1), Text("one"));
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_EQ(CFHash(a), CFHash(b));
    b->setObject(Number(3), NSSTR("two"));
    EXPECT_FALSE(a->isEqualToDictionary(b));
}

TEST(NSDictionary, FoundationMethods) {
    NSAutoreleasePool pool;
    NSMutableDictionary* dictionary = NSMutableDictionary::dictionaryWithDictionary(
        NSDictionary::dictionaryWithObjects(NSArray::arrayWithObjects(Number(1), Number(2), Number(3)),
                                            NSArray::arrayWithObjects(NSSTR("a"), NSSTR("b"), NSSTR("c"))));
    EXPECT_EQ(dictionary->count(), 3u);
    EXPECT_TRUE(Number(2)->isEqual(dictionary->objectForKey(NSSTR("b"))));
    EXPECT_EQ(dictionary->objectForKey(nullptr), nullptr);
    dictionary->setValue(nullptr, NSSTR("b"));  // a null value removes
    dictionary->removeObjectForKey(NSSTR("missing"));
    EXPECT_EQ(dictionary->count(), 2u);
    dictionary->addEntriesFromDictionary(NSDictionary::dictionaryWithObject(Number(9), NSSTR("z")));
    EXPECT_EQ(dictionary->allKeys()->count(), 3u);
    EXPECT_EQ(dictionary->allKeysForObject(Number(9))->count(), 1u);
    int seen = 0;
    dictionary->enumerateKeysAndObjectsUsingBlock([&](id, id, bool* stop) {
        ++seen;
        *stop = true;
    });
    EXPECT_EQ(seen, 1);
    int sum = 0;
    for (auto [key, value] : *dictionary)
        sum += static_cast<NSNumber*>(value)->intValue();
    EXPECT_EQ(sum, 1 + 3 + 9);
    EXPECT_EQ(CFStringGetUTF8(dictionary->description()), "{\n    a = 1;\n    c = 3;\n    z = 9;\n}");
    NSDictionary* nested = NSDictionary::dictionaryWithObjectsAndKeys(
        NSArray::arrayWithObjects(NSSTR("x y")), NSSTR("list"), NSDictionary::dictionary(), NSSTR("empty"), nullptr);
    EXPECT_EQ(CFStringGetUTF8(nested->description()),
              "{\n    empty = {\n    };\n    list = (\n        \"x y\"\n    );\n}");
}

TEST(CFSet, CaseFoldingMembership) {
    NSAutoreleasePool pool;
    const void* values[] = {Text("Alpha"), Text("ALPHA"), Text("beta")};
    CFSetRef folded = CFSetCreate(nullptr, values, 3, &kFoldedSet);
    CFSetRef plain = CFSetCreate(nullptr, values, 3, &kCFTypeSetCallBacks);
    EXPECT_EQ(CFSetGetCount(folded), 2);
    EXPECT_EQ(CFSetGetCount(plain), 3);
    EXPECT_TRUE(CFSetContainsValue(folded, Text("alpha")));
    EXPECT_FALSE(CFSetContainsValue(plain, Text("alpha")));
    EXPECT_EQ(CFStringGetUTF8(static_cast<CFStringRef>(CFSetGetValue(folded, Text("aLpHa")))), "Alpha");
    CFMutableSetRef mutableSet = CFSetCreateMutableCopy(nullptr, 0, folded);
    CFSetSetValue(mutableSet, Text("ALPHA"));  // replaces the stored member
    EXPECT_EQ(CFStringGetUTF8(static_cast<CFStringRef>(CFSetGetValue(mutableSet, Text("alpha")))), "ALPHA");
    CFSetRemoveValue(mutableSet, Text("BETA"));
    EXPECT_EQ(CFSetGetCount(mutableSet), 1);
    CFRelease(mutableSet);
    CFRelease(folded);
    CFRelease(plain);
}

TEST(NSSet, SetAlgebra) {
    NSAutoreleasePool pool;
    NSMutableSet* set = NSMutableSet::setWithArray(NSArray::arrayWithObjects(Number(1), Number(2), Number(2), Number(3)));
    EXPECT_EQ(set->count(), 3u);
    NSSet* other = NSSet::setWithObjects(Number(3), Number(4));
    EXPECT_TRUE(set->intersectsSet(other));
    EXPECT_FALSE(other->isSubsetOfSet(set));
    set->unionSet(other);
    EXPECT_EQ(set->count(), 4u);
    EXPECT_TRUE(other->isSubsetOfSet(set));
    set->minusSet(NSSet::setWithObject(Number(1)));
    set->intersectSet(NSSet::setWithObjects(Number(2), Number(4), Number(8)));
    EXPECT_TRUE(set->isEqualToSet(NSSet::setWithObjects(Number(4), Number(2))));
    EXPECT_TRUE(set->containsObject(Number(2)));
    int sum = 0;
    for (id member : *set)
        sum += static_cast<NSNumber*>(member)->intValue();
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(CFStringGetUTF8(set->description()), "{(\n    2,\n    4\n)}");
}

TEST(CFBag, CountsEqualValuesAndRetainsEachOccurrence) {
    CFStringRef tab = CFStringCreateWithUTF8("Tab");
    CFMutableBagRef bag = CFBagCreateMutable(nullptr, 0, &kFoldedBag);
    CFBagAddValue(bag, tab);
    CFBagAddValue(bag, CFSTR("TAB"));
    CFBagAddValue(bag, CFSTR("space"));
    CFBagAddValue(bag, tab);
    EXPECT_EQ(CFGetRetainCount(tab), 3);
    EXPECT_EQ(CFBagGetCount(bag), 4);
    EXPECT_EQ(CFBagGetCountOfValue(bag, CFSTR("tab")), 3);
    CFBagRemoveValue(bag, CFSTR("tab"));  // one occurrence
    EXPECT_EQ(CFBagGetCountOfValue(bag, CFSTR("tAb")), 2);
    CFBagRef copy = CFBagCreateCopy(nullptr, bag);
    EXPECT_TRUE(CFEqual(copy, bag));
    CFBagRemoveAllValues(bag);
    EXPECT_EQ(CFBagGetCount(bag), 0);
    EXPECT_FALSE(CFBagContainsValue(bag, CFSTR("space")));
    EXPECT_EQ(CFBagGetCount(copy), 3);
    CFRelease(copy);
    CFRelease(bag);
    EXPECT_EQ(CFGetRetainCount(tab), 1);
    CFRelease(tab);
}

}  // namespace
