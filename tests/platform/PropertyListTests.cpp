// Property lists (XML and binary) and the streams they travel through.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNull.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFStream.h"
#include "CoreFoundation/CFString.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

NSNumber* Integer(SInt64 value) { return NSNumber::numberWithLongLong(value); }

// A tree with every kind of value and the awkward cases of each; dates in
// whole seconds as the XML form keeps them.
NSDictionary* SampleTree(bool wholeSeconds = false) {
    // Flooring moves toward minus infinity, so with wholeSeconds -0.5 becomes -1, -86400.75
    // becomes -86401 and 700000000.25 becomes 700000000. Cutting toward zero would give other
    // values for the two dates before 2001.
    auto date = [&](CFAbsoluteTime time) {
        return NSDate::dateWithTimeIntervalSinceReferenceDate(wholeSeconds ? std::floor(time) : time);
    };
    NSMutableDictionary* root = NSMutableDictionary::dictionary();
    // The text mixes two-, three- and four-byte UTF-8 characters with the three characters that
    // XML must escape in content, so a fault in either encoding or escaping breaks equality.
    root->setObject(NSSTR("Grüße, 日本語 and 😀 <&>"), NSSTR("text"));
    root->setObject(NSSTR(""), NSSTR("empty text"));
    root->setObject(NSSTR("ascii"), NSSTR("Schlüssel"));
    // 1 << 40 is 1099511627776. The shift is done on an SInt64 because shifting a plain int that
    // far is undefined.
    root->setObject(Integer(SInt64(1) << 40), NSSTR("beyond 32 bits"));
    root->setObject(Integer(INT64_MIN), NSSTR("smallest"));
    root->setObject(Integer(INT64_MAX), NSSTR("largest"));
    root->setObject(Integer(-5), NSSTR("negative"));
    root->setObject(NSNumber::numberWithDouble(0.1), NSSTR("real"));
    root->setObject(NSNumber::numberWithDouble(-1.5e300), NSSTR("huge real"));
    root->setObject(NSNumber::numberWithBool(true), NSSTR("yes"));
    root->setObject(NSNumber::numberWithBool(false), NSSTR("no"));
    root->setObject(date(700000000.25), NSSTR("date"));
    root->setObject(date(-86400.75), NSSTR("date before 2001"));
    root->setObject(date(-0.5), NSSTR("date just before 2001"));
    // The length is given because the data starts with a NUL: three escaped bytes, a space and the
    // six letters of "binary" make 10.
    root->setObject(NSData::dataWithBytes("\0\x01\xff binary", 10), NSSTR("data"));
    root->setObject(NSData::data(), NSSTR("empty data"));
    root->setObject(NSArray::array(), NSSTR("empty array"));
    root->setObject(NSDictionary::dictionary(), NSSTR("empty dictionary"));
    // An array holding an array and a dictionary, so that reading, copying and mutability have to
    // work below the top level as well.
    root->setObject(NSArray::arrayWithObjects(NSArray::arrayWithObjects(NSSTR("deep"), Integer(1)),
                                              NSDictionary::dictionaryWithObject(NSSTR("v"), NSSTR("k"))),
                    NSSTR("nested"));
    return root;
}

// The result is autoreleased, so a caller needs a pool in place and must not release it. The
// length comes from the view, not from a terminator, which lets the binary cases below carry NUL
// bytes.
CFDataRef Bytes(std::string_view text) {
    return static_cast<CFDataRef>(CFAutorelease(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), static_cast<CFIndex>(text.size()))));
}

// Writes the same tree in both forms, reads it back and compares it with a freshly built tree. The
// binary form must return the dates with their fractions, the XML form with the fractions floored
// away.
TEST(PropertyList, RoundTripsInBothForms) {
    NSAutoreleasePool pool;
    NSDictionary* tree = SampleTree();
    for (CFPropertyListFormat format : {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
        CFErrorRef error = nullptr;
        CFDataRef data = CFPropertyListCreateData(nullptr, tree, format, 0, &error);
        ASSERT_NE(data, nullptr) << CFStringGetUTF8(error->description());
        // The comparison of two booleans checks both directions: the binary form starts with its
        // signature and the XML form does not.
        EXPECT_EQ(data->view().starts_with("bplist00"), format == kCFPropertyListBinaryFormat_v1_0);
        CFPropertyListFormat seen = 0;
        CFPropertyListRef back = CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, &seen, &error);
        ASSERT_NE(back, nullptr) << CFStringGetUTF8(error->description());
        EXPECT_EQ(seen, format);
        const bool xml = format == kCFPropertyListXMLFormat_v1_0;
        // The expected tree is built with whole seconds for XML alone. Comparing with `tree`
        // itself would fail there, as three of its dates carry fractions.
        EXPECT_TRUE(CFEqual(back, SampleTree(xml))) << "format " << format << "\n"
                                                    << CFStringGetUTF8(_CFObject(back)->description());
        auto* dictionary = static_cast<CFDictionaryRef>(back);
        auto* when = static_cast<CFDateRef>(dictionary->lookup(CFSTR("date just before 2001")));
        // Checked apart from the whole tree because it shows the rounding direction: -0.5 comes
        // back from XML as -1.0, not as 0.
        EXPECT_EQ(CFDateGetAbsoluteTime(when), xml ? -1.0 : -0.5);
        // The type is asked for explicitly, so that a true written as the number 1 is noticed even
        // if the two should compare equal.
        EXPECT_EQ(CFGetTypeID(dictionary->lookup(CFSTR("yes"))), CFBooleanGetTypeID());
        EXPECT_FALSE(static_cast<const NSDictionary*>(back)->isMutable());
        CFRelease(back);
        CFRelease(data);
    }
}

TEST(PropertyList, XMLIsSortedAndReadable) {
    NSAutoreleasePool pool;
    // Arguments come as object then key and end with a null pointer. The keys are given in the
    // order b, a, c, so sorted output cannot come from insertion order.
    NSDictionary* list = NSDictionary::dictionaryWithObjectsAndKeys(Integer(2), NSSTR("b"), NSSTR("é"), NSSTR("a"),
                                                                    Integer(3), NSSTR("c"), nullptr);
    CFDataRef data = CFPropertyListCreateData(nullptr, list, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    ASSERT_NE(data, nullptr);
    std::string text(data->view());
    // One search string spans the three entries, so it is found only if they stand next to each
    // other in the order a, b, c, each on its own line behind one tab, with é written as itself
    // and not as an entity.
    EXPECT_NE(text.find("<key>a</key>\n\t<string>é</string>\n\t<key>b</key>\n\t<integer>2</integer>\n\t<key>c</key>"),
              std::string::npos)
        << text;
    CFRelease(data);
}

// Reads one binary list under each option and checks containers and leaves separately, at the top
// and one level down. A deep copy made with the same option must equal its source and have the
// same mutability.
TEST(PropertyList, MutabilityOptions) {
    NSAutoreleasePool pool;
    CFDataRef data = CFPropertyListCreateData(nullptr, SampleTree(), kCFPropertyListBinaryFormat_v1_0, 0, nullptr);
    struct Case {
        CFOptionFlags options;
        bool mutableContainers;
        bool mutableLeaves;
    } cases[] = {{kCFPropertyListImmutable, false, false},
                 {kCFPropertyListMutableContainers, true, false},
                 {kCFPropertyListMutableContainersAndLeaves, true, true}};
    for (const Case& c : cases) {
        CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, data, c.options, nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        auto* dictionary = static_cast<const NSDictionary*>(list);
        EXPECT_EQ(dictionary->isMutable(), c.mutableContainers);
        // "nested" is a container inside the root, so the option has to reach below the top level.
        EXPECT_EQ(static_cast<const NSArray*>(dictionary->lookup(CFSTR("nested")))->isMutable(), c.mutableContainers);
        EXPECT_EQ(static_cast<const NSString*>(dictionary->lookup(CFSTR("text")))->isMutable(), c.mutableLeaves);
        EXPECT_EQ(static_cast<const NSData*>(dictionary->lookup(CFSTR("data")))->isMutable(), c.mutableLeaves);
        // The copy gets the same options as the read, so the expectations of the case hold for it
        // too.
        CFPropertyListRef copy = CFPropertyListCreateDeepCopy(nullptr, list, c.options);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(CFEqual(copy, list));
        EXPECT_EQ(static_cast<const NSDictionary*>(copy)->isMutable(), c.mutableContainers);
        EXPECT_EQ(static_cast<const NSString*>(static_cast<CFDictionaryRef>(copy)->lookup(CFSTR("text")))->isMutable(),
                  c.mutableLeaves);
        CFRelease(copy);
        CFRelease(list);
    }
    CFRelease(data);
}

// Binary data made by hand: `count` arrays, each holding the next one.
std::string NestedBinary(size_t count, bool lastReferencesFirst) {
    std::string objects = "bplist00";
    std::vector<UInt32> offsets;
    // Appends the lowest `size` bytes of the value, highest first: 258 in 4 bytes becomes 00 00 01
    // 02.
    auto bigEndian = [](std::string& out, UInt64 value, int size) {
        for (int i = size - 1; i >= 0; --i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    for (size_t i = 0; i < count; ++i) {
        // The offset must be taken before the object's marker is appended, or the table would
        // point past the start of the object.
        offsets.push_back(static_cast<UInt32>(objects.size()));
        bool last = i + 1 == count;
        if (last && !lastReferencesFirst) {
            objects.push_back(static_cast<char>(0xA0));
        } else {
            objects.push_back(static_cast<char>(0xA1));
            bigEndian(objects, last ? 0 : i + 1, 4);
        }
    }
    UInt64 tableOffset = objects.size();
    for (UInt32 offset : offsets)
        bigEndian(objects, offset, 4);
    // Six zero bytes open the trailer. With the two sizes and three 8-byte numbers that follow, it
    // comes to 6 + 1 + 1 + 24 = 32 bytes.
    objects.append(6, '\0');
    objects.push_back(4);  // offset size
    objects.push_back(4);  // reference size
    // The last three numbers are the object count, the index of the root and the offset of the
    // table, in that order.
    bigEndian(objects, count, 8);
    bigEndian(objects, 0, 8);
    bigEndian(objects, tableOffset, 8);
    return objects;
}

// Whatever is wrong with the input, the reader must return null, give a corrupt-data error in the
// Cocoa domain and leave the caller's format variable untouched. The end of the test checks the
// other side: moderate nesting and a leading byte-order mark are accepted.
TEST(PropertyList, MalformedInputGivesNullAndAnError) {
    NSAutoreleasePool pool;
    // 100000 arrays are opened and never closed. A reader that recursed without a limit would run
    // out of stack before it could report the missing end tags.
    std::string deepXML = "<plist>";
    for (int i = 0; i < 100000; ++i)
        deepXML += "<array>";
    std::string valid = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>";
    CFDataRef binary = CFPropertyListCreateData(nullptr, SampleTree(), kCFPropertyListBinaryFormat_v1_0, 0, nullptr);
    std::string binaryText(binary->view());
    CFRelease(binary);
    // The cut XML loses 20 of the 24 characters in its three closing tags and ends in "</st". The
    // cut binary loses its 32-byte trailer and 8 bytes before it, so nothing is left at its end to
    // locate the objects properly.
    const std::string cases[] = {
        "",
        "garbage",
        "{ a = b; }",                       // OpenStep: not read here
        valid.substr(0, valid.size() - 20),  // cut short
        "bplist00",
        "bplist00\xff\xff\xff\xff",
        binaryText.substr(0, binaryText.size() - 40),
        deepXML,
        NestedBinary(200000, false),
        NestedBinary(3, true),  // refers back to itself
        [] {  // references of a size no writer uses
            std::string bytes = testsupport::SharedReferenceBinaryPropertyList(30, 2);
            // The reference size is byte 7 of the 32-byte trailer, which puts it at size - 32 + 7
            // = size - 25.
            bytes[bytes.size() - 25] = 16;
            return bytes;
        }(),
        std::string("bplist00\x80\x01\x08", 11) + std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') +
            "\x01" + std::string(8, '\0') + std::string(7, '\0') + "\x0a",  // a keyed-archiver UID
    };
    for (const std::string& text : cases) {
        CFErrorRef error = nullptr;
        // -1 is no format the reader reports, so finding it again after the call shows that a
        // failed read did not write to the variable.
        CFPropertyListFormat format = -1;
        CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, Bytes(text), 0, &format, &error);
        // Only the first 40 characters go into a failure message, as some of the cases are
        // hundreds of thousands of bytes long.
        EXPECT_EQ(list, nullptr) << text.substr(0, 40);
        if (list)
            CFRelease(list);
        ASSERT_NE(error, nullptr) << text.substr(0, 40);
        EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListReadCorruptError);
        EXPECT_TRUE(CFEqual(CFErrorGetDomain(error), kCFErrorDomainCocoa));
        EXPECT_EQ(format, -1);
        CFRelease(error);
    }
    // Moderate nesting is fine in both forms.
    CFPropertyListRef nested = CFPropertyListCreateWithData(nullptr, Bytes(NestedBinary(400, false)), 0, nullptr, nullptr);
    EXPECT_NE(nested, nullptr);
    if (nested)
        CFRelease(nested);
    // A byte-order mark before the XML is accepted.
    CFPropertyListRef marked = CFPropertyListCreateWithData(nullptr, Bytes("\xEF\xBB\xBF" + valid), 0, nullptr, nullptr);
    ASSERT_NE(marked, nullptr);
    CFRelease(marked);
}

// Dictionary keys holding a NUL (ASCII or UTF-16) are refused as corrupt:
// the inputs kept from fuzzing made the reader abort. A NUL inside a string
// value does not refuse the list (libplist keeps such a string up to the NUL).
TEST(PropertyList, KeysWithANulAreRefused) {
    NSAutoreleasePool pool;
    const auto inputs = testsupport::FuzzRegressionInputs("plist");
    // Without this check a missing or empty input folder would let the loop run zero times and the
    // test pass without testing anything.
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        CFErrorRef error = nullptr;
        CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, Bytes(input.bytes), 0, nullptr, &error);
        EXPECT_EQ(list, nullptr) << input.name;
        if (list)
            CFRelease(list);
        ASSERT_NE(error, nullptr) << input.name;
        EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListReadCorruptError) << input.name;
        CFRelease(error);
    }
    // {"k": "a\0b"}, as another writer makes it.
    const std::string nulInValue = std::string("bplist00\xd1\x01\x02" "Qk" "Sa") + '\0' + "b\x08\x0b\x0d" +
                                   std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + "\x03" +
                                   std::string(15, '\0') + "\x11";
    // In the bytes above, the dictionary is at 8, the key "k" at 11 and the 4-byte value at 13.
    // The offset table 08 0b 0d follows at 17, which is the 0x11 that ends the trailer.
    CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, Bytes(nulInValue), 0, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(CFGetTypeID(list), CFDictionaryGetTypeID());
    CFStringRef value = static_cast<CFStringRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(list), CFSTR("k")));
    ASSERT_NE(value, nullptr);
    // A prefix is compared, so the test holds whether the value stops at the NUL or keeps what
    // follows it.
    EXPECT_TRUE(CFStringHasPrefix(value, CFSTR("a")));
    CFRelease(list);
}

// Each level is an array that refers `width` times to the one object below it, so a small file
// unfolds to width to the power of levels strings. 12 to the 3rd is 1728 and is read; 2 to the
// 30th, 1073741824, and 1000 squared, 1000000, must be refused as corrupt. The limit has to follow
// the unfolded size, as the file size tells little about it.
TEST(PropertyList, SharedObjectsAreReadWithinABudget) {
    NSAutoreleasePool pool;
    struct Case {
        int levels, width;
        bool reads;
    };
    const Case cases[] = {
        {1, 100, true},    // one string in a hundred places
        {3, 12, true},     // 1728 copies in a few hundred bytes
        {30, 2, false},    // a billion copies
        {2, 1000, false},  // a million copies
    };
    for (const Case& c : cases) {
        const std::string bytes = testsupport::SharedReferenceBinaryPropertyList(c.levels, c.width);
        CFErrorRef error = nullptr;
        CFPropertyListFormat format = -1;
        CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, Bytes(bytes), 0, &format, &error);
        // Names the case in a failure message, as the assertions below are the same for every
        // case.
        SCOPED_TRACE(testing::Message() << c.levels << " levels of " << c.width);
        if (c.reads) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(format, kCFPropertyListBinaryFormat_v1_0);
            // Follows the last element down through `levels` arrays, checking the type and count
            // at each, and must end at the string "x". The last place is used because a reader
            // that filled in only the first ones would fail there.
            CFTypeRef leaf = list;
            for (int level = 0; level < c.levels; ++level) {
                ASSERT_EQ(CFGetTypeID(leaf), CFArrayGetTypeID());
                ASSERT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(leaf)), c.width);
                leaf = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(leaf), c.width - 1);
            }
            EXPECT_TRUE(CFEqual(leaf, CFSTR("x")));
            CFRelease(list);
        } else {
            EXPECT_EQ(list, nullptr);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListReadCorruptError);
            EXPECT_EQ(format, -1);
            CFRelease(error);
        }
    }
}

// Every value here must be refused in both forms with an error and no data. The second half
// compares the forms: whether a tree is valid depends on the format asked about.
TEST(PropertyList, WritingRefusesWhatTheFormsCannotHold) {
    NSAutoreleasePool pool;
    NSMutableDictionary* numberKeyed = NSMutableDictionary::dictionary();
    numberKeyed->setObject(NSSTR("v"), Integer(1));
    // The length 3 is passed explicitly below, since the middle character is a zero and would
    // otherwise end the string.
    UniChar withNul[] = {u'a', 0, u'b'};
    CFStringRef nulString = CFStringCreateWithCharacters(nullptr, withNul, 3);
    // In order: a null inside an array, a dictionary with a number as key, a string with a NUL,
    // and the two extreme dates.
    CFPropertyListRef invalid[] = {
        NSArray::arrayWithObject(NSNull::null()),
        numberKeyed,
        nulString,
        NSDate::distantFuture(),
        NSDate::distantPast(),
    };
    for (CFPropertyListRef list : invalid) {
        // For the dates and the string the type tests make this hold whatever
        // CFPropertyListIsValid answers, so it decides for the array and the dictionary alone.
        // That all five are refused is settled by the writes below.
        EXPECT_FALSE(CFPropertyListIsValid(list, kCFPropertyListXMLFormat_v1_0) && CFGetTypeID(list) != CFDateGetTypeID() &&
                     CFGetTypeID(list) != CFStringGetTypeID());
        for (CFPropertyListFormat format : {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
            CFErrorRef error = nullptr;
            EXPECT_EQ(CFPropertyListCreateData(nullptr, list, format, 0, &error), nullptr);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListWriteInvalidError);
            CFRelease(error);
        }
    }
    // The one entry that came from a Create call, and so the one to release here.
    CFRelease(nulString);
    CFErrorRef error = nullptr;
    // The OpenStep form is refused for writing even though it is a known format. The test asks for
    // an error but does not fix its code.
    EXPECT_EQ(CFPropertyListCreateData(nullptr, SampleTree(), kCFPropertyListOpenStepFormat, 0, &error), nullptr);
    ASSERT_NE(error, nullptr);
    CFRelease(error);
    EXPECT_TRUE(CFPropertyListIsValid(SampleTree(), kCFPropertyListBinaryFormat_v1_0));
    EXPECT_FALSE(CFPropertyListIsValid(SampleTree(), kCFPropertyListOpenStepFormat));  // it holds numbers
    EXPECT_TRUE(CFPropertyListIsValid(NSArray::arrayWithObject(NSSTR("x")), kCFPropertyListOpenStepFormat));
    // An unknown format number makes a tree invalid that the binary form accepts.
    EXPECT_FALSE(CFPropertyListIsValid(SampleTree(), 7));
}

// A locale with a decimal comma: an installed one, or one compiled for the test.
locale_t CommaLocale() {
    if (locale_t locale = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr)))
        return locale;
    auto folder = testsupport::MakeTemporaryFolder("locales");
    std::string output = (folder / "de_DE.UTF-8").string();
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", output.c_str(), nullptr};
    pid_t child = 0;
    // posix_spawnp looks the tool up in PATH and returns an error number instead of setting errno.
    // Nonzero means there is no child to wait for.
    if (posix_spawnp(&child, "localedef", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return nullptr;
    int status = 0;
    // The compiled files must be complete before newlocale looks for them. The exit status is not
    // consulted: if the tool failed, newlocale finds nothing and gives null.
    waitpid(child, &status, 0);
    const char* previous = getenv("LOCPATH");
    // The old value is copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = previous ? previous : "";
    setenv("LOCPATH", folder.c_str(), 1);
    locale_t locale = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    // An unset variable is removed again and not set to an empty string, so that later lookups see
    // the environment as it was.
    if (previous)
        setenv("LOCPATH", saved.c_str(), 1);
    else
        unsetenv("LOCPATH");
    return locale;
}

// In a comma locale, strtod-like conversion stops at the point and makes 2 out of "2.25". The
// value is exact in binary, so a wrong result cannot be blamed on rounding.
TEST(PropertyList, RealsReadTheSameInAnyLocale) {
    NSAutoreleasePool pool;
    locale_t comma = CommaLocale();
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    // uselocale switches the calling thread alone, so the reading has to happen on this thread.
    locale_t previous = uselocale(comma);
    CFPropertyListRef list =
        CFPropertyListCreateWithData(nullptr, Bytes("<plist version=\"1.0\"><real>2.25</real></plist>"), 0, nullptr, nullptr);
    // The old locale goes back before the assertions, because a failed ASSERT leaves the test at
    // once. It must also come before freelocale, as a locale in use must not be freed.
    uselocale(previous);
    freelocale(comma);
    ASSERT_NE(list, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<CFNumberRef>(list)->doubleValue(), 2.25);
    CFRelease(list);
}

// One XML list passes through a memory stream, a reader over borrowed bytes and a file stream, and
// `data` is kept to the end because several steps use its bytes. After that come the failures: a
// discarded file, a folder that does not exist and a buffer that is too small.
TEST(PropertyList, StreamsInMemoryAndFiles) {
    NSAutoreleasePool pool;
    CFWriteStreamRef memory = CFWriteStreamCreateWithAllocatedBuffers(nullptr, nullptr);
    ASSERT_TRUE(CFWriteStreamOpen(memory));
    CFIndex written = CFPropertyListWrite(SampleTree(), memory, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    EXPECT_GT(written, 0);
    // A Copy call, so the data is owned here and outlives the stream, which is released two lines
    // further on.
    auto* data = static_cast<CFDataRef>(CFWriteStreamCopyProperty(memory, kCFStreamPropertyDataWritten));
    CFWriteStreamClose(memory);
    CFRelease(memory);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(CFDataGetLength(data), written);
    // The stream borrows the bytes and, with kCFAllocatorNull, does not free them. `data` must
    // therefore stay alive until the reader is done.
    CFReadStreamRef reader = CFReadStreamCreateWithBytesNoCopy(nullptr, CFDataGetBytePtr(data), CFDataGetLength(data),
                                                               kCFAllocatorNull);
    ASSERT_TRUE(CFReadStreamOpen(reader));
    CFPropertyListRef list = CFPropertyListCreateWithStream(nullptr, reader, 0, 0, nullptr, nullptr);
    EXPECT_EQ(CFReadStreamGetStatus(reader), kCFStreamStatusAtEnd);
    CFReadStreamClose(reader);
    CFRelease(reader);
    ASSERT_NE(list, nullptr);
    // The list went through XML, so it is compared with the tree in whole seconds.
    EXPECT_TRUE(CFEqual(list, SampleTree(true)));
    CFRelease(list);

    // A file stream replaces the file only when it is closed, and not at all when discarded.
    auto folder = testsupport::MakeTemporaryFolder("plist");
    auto path = (folder / "state.plist").string();
    { std::ofstream(path) << "old"; }
    CFWriteStreamRef file = _CFWriteStreamCreateWithFilePath(nullptr, path);
    ASSERT_TRUE(CFWriteStreamOpen(file));
    EXPECT_EQ(CFWriteStreamWrite(file, CFDataGetBytePtr(data), CFDataGetLength(data)), CFDataGetLength(data));
    // Read between write and close: the new bytes have been accepted, yet the path must still show
    // the old content.
    std::stringstream before;
    before << std::ifstream(path).rdbuf();
    EXPECT_EQ(before.str(), "old");
    CFWriteStreamClose(file);
    EXPECT_EQ(CFWriteStreamGetStatus(file), kCFStreamStatusClosed);
    CFRelease(file);
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(CFDataGetLength(data)));
    CFWriteStreamRef abandoned = _CFWriteStreamCreateWithFilePath(nullptr, path);
    ASSERT_TRUE(CFWriteStreamOpen(abandoned));
    CFWriteStreamWrite(abandoned, reinterpret_cast<const UInt8*>("x"), 1);
    _CFWriteStreamDiscard(abandoned);
    CFRelease(abandoned);
    // The size is still that of the first list, not the 1 byte given to the abandoned stream.
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(CFDataGetLength(data)));
    // A single entry in the folder means that neither the close nor the discard left a working
    // file beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

    // Opening in a folder that does not exist fails with the system's error.
    CFWriteStreamRef nowhere = _CFWriteStreamCreateWithFilePath(nullptr, (folder / "none" / "x.plist").string());
    EXPECT_FALSE(CFWriteStreamOpen(nowhere));
    EXPECT_EQ(CFWriteStreamGetStatus(nowhere), kCFStreamStatusError);
    EXPECT_EQ(CFWriteStreamGetError(nowhere).domain, kCFStreamErrorDomainPOSIX);
    EXPECT_EQ(CFWriteStreamGetError(nowhere).error, ENOENT);
    CFRelease(nowhere);

    // A fixed buffer takes what fits, then fails.
    UInt8 small[4];
    CFWriteStreamRef fixed = CFWriteStreamCreateWithBuffer(nullptr, small, sizeof small);
    ASSERT_TRUE(CFWriteStreamOpen(fixed));
    // A list that does not fit gives 0, not the number of bytes that did. The binary signature
    // alone is 8 bytes and the buffer holds 4.
    EXPECT_EQ(CFPropertyListWrite(SampleTree(), fixed, kCFPropertyListBinaryFormat_v1_0, 0, nullptr), 0);
    CFRelease(fixed);
    CFRelease(data);
}

// Opening must refuse what is not a regular file, and reading must stop at a fixed length. The two
// give different errors: a stream that could not be opened is a stream error, while one that is
// too long counts as corrupt data.
TEST(PropertyList, StreamsReadRegularFilesOnlyAndNoMoreThanTheCeiling) {
    NSAutoreleasePool pool;
    auto folder = testsupport::MakeTemporaryFolder("plist");
    const std::string fifo = (folder / "pipe.plist").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO with no writer is refused at once, not waited on.
    CFReadStreamRef stream = _CFReadStreamCreateWithFilePath(nullptr, fifo);
    EXPECT_FALSE(CFReadStreamOpen(stream));
    EXPECT_EQ(CFReadStreamGetStatus(stream), kCFStreamStatusError);
    EXPECT_EQ(CFReadStreamGetError(stream).error, EINVAL);
    CFErrorRef error = nullptr;
    // The stream is passed on although it failed to open, to show that the list reader reports
    // this and does not try to read.
    EXPECT_EQ(CFPropertyListCreateWithStream(nullptr, stream, 0, 0, nullptr, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListReadStreamError);
    CFRelease(error);
    CFRelease(stream);
    EXPECT_EQ(_CFPropertyListCreateFromFilePath(fifo, 0), nullptr);
    EXPECT_EQ(_CFPropertyListCreateFromFilePath(folder.string(), 0), nullptr);  // a folder

    // A stream longer than the ceiling is refused; one of the ceiling's length is read.
    std::string padded = "<plist><string>x</string></plist>";
    // Spaces after the root element are legal in XML, so the text can be brought to exactly the
    // ceiling without changing its meaning. This relies on the ceiling being larger than the short
    // document, as resize would otherwise cut it.
    padded.resize(static_cast<size_t>(kCFPropertyListMaximumStreamLength), ' ');
    // The first pass has exactly the ceiling's length, the second one byte more, so an off-by-one
    // in either direction fails the test.
    for (bool over : {false, true}) {
        if (over)
            padded.push_back(' ');
        CFReadStreamRef memory = CFReadStreamCreateWithBytesNoCopy(
            nullptr, reinterpret_cast<const UInt8*>(padded.data()), static_cast<CFIndex>(padded.size()), kCFAllocatorNull);
        ASSERT_TRUE(CFReadStreamOpen(memory));
        error = nullptr;
        CFPropertyListRef list = CFPropertyListCreateWithStream(nullptr, memory, 0, 0, nullptr, &error);
        CFRelease(memory);
        if (!over) {
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(CFEqual(list, CFSTR("x")));
            CFRelease(list);
            continue;
        }
        EXPECT_EQ(list, nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListReadCorruptError);
        CFRelease(error);
    }
}

// Writes and reads through the path-based methods, using one path for both kinds. A file whose
// root is of the other kind must give null, not a wrongly typed object.
TEST(PropertyList, FoundationFileMethods) {
    NSAutoreleasePool pool;
    auto folder = testsupport::MakeTemporaryFolder("plist");
    CFStringRef path = static_cast<CFStringRef>(CFAutorelease(CFStringCreateWithUTF8((folder / "d.plist").string())));
    ASSERT_TRUE(SampleTree()->writeToFile(path, true));
    NSDictionary* back = NSDictionary::dictionaryWithContentsOfFile(path);
    ASSERT_NE(back, nullptr);
    // Equality with the whole-second tree shows that writeToFile uses a form that drops fractions,
    // as XML does.
    EXPECT_TRUE(back->isEqualToDictionary(SampleTree(true)));
    EXPECT_EQ(NSArray::arrayWithContentsOfFile(path), nullptr);  // not an array
    NSArray* array = NSArray::arrayWithObjects(NSSTR("a"), Integer(1));
    // Replaces the dictionary stored at the same path, so the last check reads an array file as a
    // dictionary.
    ASSERT_TRUE(array->writeToFile(path, false));
    EXPECT_TRUE(NSArray::arrayWithContentsOfFile(path)->isEqualToArray(array));
    EXPECT_EQ(NSDictionary::dictionaryWithContentsOfFile(path), nullptr);
}

}  // namespace
