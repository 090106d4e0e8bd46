// Numbers, booleans, null, data, dates, UUIDs, errors, values and index sets.

#include "CoreFoundation/CFBitVector.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFError.h"
#include "CoreFoundation/CFNull.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFStream.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFUUID.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSError.h"
#include "Foundation/NSIndexSet.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSValue.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Numbers

// A value read out as `type`, widened to a double or a 64-bit integer.
struct Read {
    // Holds what CFNumberGetValue returned: false when the value had to be rounded, cut or
    // clamped.
    bool lossless;
    // A read fills either the real or the integer field, depending on the type; the other stays
    // zero.
    double real;
    SInt64 integer;
};

Read ReadAs(CFNumberRef number, CFNumberType type) {
    // Eight aligned bytes hold the widest type read here, so one buffer serves every case.
    alignas(8) unsigned char buffer[8] = {};
    Read result{};
    // The value is used even when the call returns false, because a lossy conversion still stores
    // its nearest result.
    result.lossless = CFNumberGetValue(number, type, buffer);
    switch (type) {
    // Narrow integers are read at their own width and then sign-extended. Reading all eight bytes
    // of a stored -128 would give a positive number, so a narrow type needs a case of its own.
    case kCFNumberSInt8Type:
        result.integer = *reinterpret_cast<SInt8*>(buffer);
        break;
    case kCFNumberSInt16Type:
        result.integer = *reinterpret_cast<SInt16*>(buffer);
        break;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        result.integer = *reinterpret_cast<SInt32*>(buffer);
        break;
    case kCFNumberFloat32Type:
        result.real = *reinterpret_cast<Float32*>(buffer);
        break;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    // A CGFloat is read as eight bytes, the same as a double.
    case kCFNumberCGFloatType:
        result.real = *reinterpret_cast<Float64*>(buffer);
        break;
    // What remains is read as a 64-bit integer, which suits the CFIndex, long and SInt64 types
    // used in the tests.
    default:
        result.integer = *reinterpret_cast<SInt64*>(buffer);
    }
    return result;
}

// Narrows the value to the width of the type before creating the number, because CFNumberCreate
// reads through an untyped pointer and takes the size from the type. The caller releases the
// result.
CFNumberRef MakeInteger(CFNumberType type, SInt64 value) {
    switch (type) {
    case kCFNumberCharType: {
        auto v = static_cast<SInt8>(value);
        return CFNumberCreate(nullptr, type, &v);
    }
    case kCFNumberShortType: {
        auto v = static_cast<SInt16>(value);
        return CFNumberCreate(nullptr, type, &v);
    }
    case kCFNumberSInt32Type:
    case kCFNumberIntType: {
        auto v = static_cast<SInt32>(value);
        return CFNumberCreate(nullptr, type, &v);
    }
    // Types that land here must be 64-bit integers, since the address of the full value is passed.
    default:
        return CFNumberCreate(nullptr, type, &value);
    }
}

// Works like MakeInteger for reals. A Float32 is rounded by the cast, so 0.1 is stored as 0.1f;
// the other types must be eight bytes wide.
CFNumberRef MakeReal(CFNumberType type, double value) {
    if (type == kCFNumberFloat32Type) {
        auto v = static_cast<Float32>(value);
        return CFNumberCreate(nullptr, type, &v);
    }
    return CFNumberCreate(nullptr, type, &value);
}

TEST(CFNumber, ConversionsSayWhetherTheyWereLossless) {
    // A double holds every integer up to 2^53 exactly, and 2^53 + 1 is the first it cannot.
    constexpr SInt64 two40 = SInt64(1) << 40, two53 = SInt64(1) << 53;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // An integer that does not fit the type read clamps to the nearer limit and is reported as
    // lossy: 300 as 8 bits gives 127 and -300 gives -128, not the wrapped low byte.
    struct IntegerCase {
        CFNumberType made;
        SInt64 value;
        CFNumberType readAs;
        SInt64 expected;
        bool lossless;
    } integers[] = {
        {kCFNumberSInt32Type, 42, kCFNumberSInt8Type, 42, true},
        {kCFNumberSInt32Type, 300, kCFNumberSInt8Type, 127, false},
        {kCFNumberSInt32Type, -300, kCFNumberSInt8Type, -128, false},
        {kCFNumberSInt64Type, two40, kCFNumberSInt32Type, INT32_MAX, false},
        {kCFNumberSInt64Type, two40, kCFNumberSInt64Type, two40, true},
        {kCFNumberIntType, -7, kCFNumberCFIndexType, -7, true},
        {kCFNumberShortType, -1, kCFNumberSInt64Type, -1, true},
        {kCFNumberCharType, -128, kCFNumberSInt16Type, -128, true},
        {kCFNumberNSIntegerType, 5, kCFNumberSInt8Type, 5, true},
        {kCFNumberLongLongType, INT64_MIN, kCFNumberLongType, INT64_MIN, true},
    };
    for (const auto& c : integers) {
        CFNumberRef number = MakeInteger(c.made, c.value);
        Read read = ReadAs(number, c.readAs);
        EXPECT_EQ(read.integer, c.expected) << c.value << " as type " << c.readAs;
        EXPECT_EQ(read.lossless, c.lossless) << c.value << " as type " << c.readAs;
        EXPECT_FALSE(CFNumberIsFloatType(number));
        CFRelease(number);
    }
    // Whether the value survives decides the flag, not its size. 2^24 + 1 needs 25 bits and rounds
    // to 2^24 in a float, whereas INT64_MIN is a power of two and exact in a double. A float
    // widened to a double is lossless but keeps the value of 0.1f.
    struct ToRealCase {
        CFNumberRef number;
        CFNumberType readAs;
        double expected;
        bool lossless;
    } toReals[] = {
        {MakeInteger(kCFNumberSInt64Type, two40), kCFNumberFloat64Type, double(two40), true},
        {MakeInteger(kCFNumberSInt64Type, two53 + 1), kCFNumberFloat64Type, double(two53), false},
        {MakeInteger(kCFNumberSInt32Type, (1 << 24) + 1), kCFNumberFloat32Type, double(1 << 24), false},
        {MakeInteger(kCFNumberLongLongType, INT64_MIN), kCFNumberDoubleType, -9223372036854775808.0, true},
        {MakeReal(kCFNumberFloat64Type, 0.1), kCFNumberFloat32Type, double(0.1f), false},
        {MakeReal(kCFNumberFloat64Type, 0.5), kCFNumberFloat32Type, 0.5, true},
        {MakeReal(kCFNumberFloat32Type, 0.1), kCFNumberFloat64Type, double(0.1f), true},
        {MakeReal(kCFNumberCGFloatType, 2.5), kCFNumberDoubleType, 2.5, true},
    };
    for (const auto& c : toReals) {
        Read read = ReadAs(c.number, c.readAs);
        EXPECT_EQ(read.real, c.expected);
        EXPECT_EQ(read.lossless, c.lossless) << c.expected;
        // The numbers were made in the table itself, so the loop releases each one after its
        // single use.
        CFRelease(c.number);
    }
    // Fractions are cut towards zero, so -3.5 gives -3. Values out of range clamp, and NaN reads
    // as 0; all of these count as lossy.
    struct ToIntegerCase {
        double value;
        CFNumberType readAs;
        SInt64 expected;
        bool lossless;
    } toIntegers[] = {
        {3.0, kCFNumberSInt32Type, 3, true},     {3.5, kCFNumberSInt32Type, 3, false},
        {-3.5, kCFNumberSInt32Type, -3, false},  {1e300, kCFNumberSInt64Type, INT64_MAX, false},
        {-1e300, kCFNumberSInt8Type, -128, false}, {nan, kCFNumberSInt32Type, 0, false},
    };
    for (const auto& c : toIntegers) {
        CFNumberRef number = MakeReal(kCFNumberFloat64Type, c.value);
        Read read = ReadAs(number, c.readAs);
        EXPECT_EQ(read.integer, c.expected) << c.value;
        EXPECT_EQ(read.lossless, c.lossless) << c.value;
        EXPECT_TRUE(CFNumberIsFloatType(number));
        CFRelease(number);
    }
}

TEST(CFNumber, TypesAreKeptInTheirCanonicalForm) {
    // Aliases such as int or CGFloat are not remembered: the number reports the fixed-width type
    // it was mapped to, with that type's byte size.
    struct Case {
        CFNumberType made;
        CFNumberType kept;
        CFIndex size;
    } cases[] = {{kCFNumberIntType, kCFNumberSInt32Type, 4},      {kCFNumberCharType, kCFNumberSInt8Type, 1},
                 {kCFNumberCFIndexType, kCFNumberSInt64Type, 8},  {kCFNumberDoubleType, kCFNumberFloat64Type, 8},
                 {kCFNumberCGFloatType, kCFNumberFloat64Type, 8}, {kCFNumberFloatType, kCFNumberFloat32Type, 4}};
    for (const Case& c : cases) {
        // Eight zero bytes are a valid zero for integers and reals alike, so one variable can
        // stand behind every type in the table.
        SInt64 zero = 0;
        CFNumberRef number = CFNumberCreate(nullptr, c.made, &zero);
        EXPECT_EQ(CFNumberGetType(number), c.kept);
        EXPECT_EQ(CFNumberGetByteSize(number), c.size);
        CFRelease(number);
    }
    SInt64 value = 1;
    // An unknown type number gives null, which leaves nothing to release.
    EXPECT_EQ(CFNumberCreate(nullptr, 99, &value), nullptr);
}

TEST(CFNumber, ComparisonIsExactAcrossIntegersAndReals) {
    NSAutoreleasePool pool;
    constexpr SInt64 two53 = SInt64(1) << 53;
    // Converted to a double, 2^53 + 1 would round to 2^53 and compare as equal. The expected order
    // holds only if the integer is compared without that rounding.
    NSNumber* bigInteger = NSNumber::numberWithLongLong(two53 + 1);
    NSNumber* nearReal = NSNumber::numberWithDouble(double(two53));
    EXPECT_EQ(CFNumberCompare(bigInteger, nearReal, nullptr), kCFCompareGreaterThan);
    EXPECT_EQ(CFNumberCompare(nearReal, bigInteger, nullptr), kCFCompareLessThan);
    EXPECT_EQ(NSNumber::numberWithInt(2)->compare(NSNumber::numberWithDouble(2.5)), NSOrderedAscending);
    // Cutting -3.5 to an integer would make the two equal; compared exactly, -3 is the larger.
    EXPECT_EQ(NSNumber::numberWithInt(-3)->compare(NSNumber::numberWithDouble(-3.5)), NSOrderedDescending);
    // Equal values are equal objects with equal hashes, whatever their types.
    NSNumber* two = NSNumber::numberWithInt(2);
    NSNumber* twoReal = NSNumber::numberWithDouble(2.0);
    EXPECT_TRUE(CFEqual(two, twoReal));
    EXPECT_EQ(CFHash(two), CFHash(twoReal));
    // NaN equals NaN as an object, unlike with the C operator ==.
    EXPECT_TRUE(CFEqual(kCFNumberNaN, NSNumber::numberWithDouble(std::nan(""))));
    EXPECT_EQ(CFNumberCompare(kCFNumberNegativeInfinity, NSNumber::numberWithLongLong(INT64_MIN), nullptr),
              kCFCompareLessThan);
    // The same bits read as signed would be -1, so the comparison has to know that the value is
    // unsigned.
    EXPECT_TRUE(NSNumber::numberWithUnsignedLongLong(UINT64_MAX)->compare(NSNumber::numberWithLongLong(INT64_MAX)) ==
                NSOrderedDescending);
}

TEST(NSNumber, AccessorsCastLikeC) {
    NSAutoreleasePool pool;
    // The accessor keeps the low 32 bits, so 2^32 + 5 becomes 5. CFNumberGetValue would clamp the
    // same number instead.
    NSNumber* big = NSNumber::numberWithLongLong((SInt64(1) << 32) + 5);
    EXPECT_EQ(big->intValue(), 5);
    EXPECT_EQ(big->longLongValue(), (SInt64(1) << 32) + 5);
    NSNumber* real = NSNumber::numberWithDouble(-2.75);
    EXPECT_EQ(real->intValue(), -2);
    EXPECT_EQ(real->integerValue(), -2);
    EXPECT_DOUBLE_EQ(real->doubleValue(), -2.75);
    EXPECT_TRUE(real->boolValue());
    EXPECT_FALSE(NSNumber::numberWithInt(0)->boolValue());
    // 1e19 is above INT64_MAX but below UINT64_MAX, so the conversion must not pass through a
    // signed integer.
    EXPECT_EQ(NSNumber::numberWithDouble(1e19)->unsignedLongLongValue(), 10000000000000000000ULL);
    // A real beyond the range stops at the limit, in contrast to the integer narrowing above.
    EXPECT_EQ(NSNumber::numberWithDouble(1e30)->longLongValue(), INT64_MAX);
    EXPECT_EQ(NSNumber::numberWithUnsignedLongLong(UINT64_MAX)->unsignedLongLongValue(), UINT64_MAX);
    EXPECT_TRUE(NSNumber::numberWithInt(7)->isEqualToNumber(NSNumber::numberWithFloat(7.0f)));
    // A float is printed with the digits a float needs: 0.1f gives "0.1", not the longer expansion
    // of the same value as a double. A boolean prints as a digit.
    struct Case {
        NSNumber* number;
        const char* text;
    } descriptions[] = {{NSNumber::numberWithInt(-42), "-42"},
                        {NSNumber::numberWithDouble(0.1), "0.1"},
                        {NSNumber::numberWithFloat(0.1f), "0.1"},
                        {NSNumber::numberWithDouble(1e100), "1e+100"},
                        {NSNumber::numberWithUnsignedLongLong(UINT64_MAX), "18446744073709551615"},
                        {NSNumber::numberWithBool(true), "1"}};
    for (const Case& c : descriptions)
        EXPECT_EQ(CFStringGetUTF8(c.number->stringValue()), c.text);
}

TEST(CFBoolean, TwoImmortalObjectsThatEqualOnlyBooleans) {
    // This compares pointers: the factory hands out the shared constants, not new objects.
    EXPECT_EQ(NSNumber::numberWithBool(true), kCFBooleanTrue);
    EXPECT_EQ(NSNumber::numberWithBool(false), kCFBooleanFalse);
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    EXPECT_NE(CFGetTypeID(kCFBooleanTrue), CFNumberGetTypeID());
    EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
    // Neither release has a matching retain. The constants must ignore reference counting, or the
    // read below would touch a destroyed object.
    CFRelease(kCFBooleanTrue);
    CFRelease(kCFBooleanTrue);
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    SInt32 one = 1;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &one);
    // Equality is tried from both sides because each type brings its own comparison. Both must
    // refuse, even though the boolean's integer value is 1.
    EXPECT_FALSE(CFEqual(number, kCFBooleanTrue));
    EXPECT_FALSE(CFEqual(kCFBooleanTrue, number));
    EXPECT_TRUE(kCFBooleanTrue->boolValue());
    EXPECT_EQ(kCFBooleanTrue->intValue(), 1);
    CFRelease(number);
    EXPECT_EQ(CFGetTypeID(kCFNull), CFNullGetTypeID());
    EXPECT_EQ(NSNull::null(), kCFNull);
    EXPECT_EQ(CFStringGetUTF8(NSNull::null()->description()), "<null>");
}

// ---------------------------------------------------------------------------
// Data

TEST(CFData, NoCopyDataRefersToTheCallersBytes) {
    UInt8 buffer[] = {1, 2, 3};
    // The null deallocator leaves the stack array alone when the data is released.
    CFDataRef borrowed = CFDataCreateWithBytesNoCopy(nullptr, buffer, 3, kCFAllocatorNull);
    EXPECT_EQ(CFDataGetBytePtr(borrowed), buffer);
    CFDataRef copy = CFDataCreateCopy(nullptr, borrowed);  // a real copy: the buffer may go
    EXPECT_NE(CFDataGetBytePtr(copy), buffer);
    // The change shows through the borrowing object, while the copy keeps the old byte.
    buffer[0] = 9;
    EXPECT_EQ(CFDataGetBytePtr(borrowed)[0], 9);
    EXPECT_EQ(CFDataGetBytePtr(copy)[0], 1);
    CFRelease(borrowed);
    CFRelease(copy);
    // With the default deallocator the data takes malloc'ed bytes over (ASan/valgrind see the free).
    auto* owned = static_cast<UInt8*>(std::malloc(4));
    std::memcpy(owned, "abcd", 4);
    CFDataRef adopted = CFDataCreateWithBytesNoCopy(nullptr, owned, 4, kCFAllocatorDefault);
    EXPECT_EQ(CFDataGetBytePtr(adopted), owned);
    CFRelease(adopted);
}

TEST(CFData, MutableDataEditsAndDescribes) {
    // A capacity of 0 sets no fixed limit, so the data can grow with the calls below.
    CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
    CFDataAppendBytes(data, reinterpret_cast<const UInt8*>("hello world"), 11);
    // Five bytes give way to two, which leaves "HI world" and moves the space to index 2, where
    // the next call deletes it.
    CFDataReplaceBytes(data, CFRangeMake(0, 5), reinterpret_cast<const UInt8*>("HI"), 2);
    CFDataDeleteBytes(data, CFRangeMake(2, 1));
    EXPECT_EQ(data->view(), "HIworld");
    // Growing from 7 to 9 bytes fills the new ones with zeros; index 8 is the last of them.
    CFDataSetLength(data, 9);
    EXPECT_EQ(CFDataGetBytePtr(data)[8], 0);
    // This takes the number of bytes to add, not a new total, so 9 becomes 10.
    CFDataIncreaseLength(data, 1);
    EXPECT_EQ(CFDataGetLength(data), 10);
    UInt8 two[2];
    CFDataGetBytes(data, CFRangeMake(1, 2), two);
    EXPECT_EQ(two[0], 'I');
    EXPECT_EQ(two[1], 'w');
    EXPECT_EQ(CFStringGetUTF8(data->description()), "{length = 10, bytes = 0x4849776f726c64000000}");
    // Long data is shortened in its description to the first 24 and the last 8 bytes. Of these 40
    // the middle 8 are left out, though the length still says 40.
    std::vector<UInt8> long40(40, 0xab);
    CFDataRef longData = CFDataCreate(nullptr, long40.data(), 40);
    std::string hex24, hex8;
    for (int i = 0; i < 24; ++i)
        hex24 += "ab";
    for (int i = 0; i < 8; ++i)
        hex8 += "ab";
    EXPECT_EQ(CFStringGetUTF8(longData->description()), "{length = 40, bytes = 0x" + hex24 + " ... " + hex8 + "}");
    // The length is passed because the bytes end in zeros, which a C string would drop. Mutable
    // and immutable data with the same bytes are equal.
    EXPECT_TRUE(CFEqual(data, NSData::dataWithBytes("HIworld\0\0\0", 10)));
    CFRelease(longData);
    CFRelease(data);
}

TEST(NSData, FilesAreReplacedAtomicallyKeepingPermissionsAndLinks) {
    NSAutoreleasePool pool;
    auto folder = testsupport::MakeTemporaryFolder("data");
    auto target = folder / "settings.bin";
    { std::ofstream(target) << "old"; }
    // The mode is set explicitly so that the later check does not depend on the process umask.
    chmod(target.c_str(), 0640);
    auto link = folder / "link.bin";
    std::filesystem::create_symlink(target, link);
    CFStringRef linkPath = CFStringCreateWithUTF8(link.string());
    NSData* data = NSData::dataWithBytes("new contents", 12);
    // The write goes through the link. Renaming a new file onto the link's own path would replace
    // the link, so the target has to be the file that is swapped.
    ASSERT_TRUE(data->writeToFile(linkPath, true));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    NSData* back = NSData::dataWithContentsOfFile(linkPath);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqualToData(data));
    struct stat info{};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The replaced file must take over the old file's mode, not the mode a newly created file
    // would have.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    int entries = 0;
    // Only the target and the link may remain, so the expected count is two.
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 2) << "a temporary file was left behind";
    // The parent folder does not exist. The write fails and does not create it, and reading the
    // same path gives null.
    CFStringRef missing = CFStringCreateWithUTF8((folder / "no-such-folder" / "x").string());
    EXPECT_FALSE(data->writeToFile(missing, true));
    EXPECT_EQ(NSData::dataWithContentsOfFile(missing), nullptr);
    CFRelease(missing);
    CFRelease(linkPath);
}

// Whole-file reads take regular files only, never wait on a FIFO, and refuse
// a file beyond their bound before reading it.
TEST(NSData, WholeFileReadsRefuseFIFOsAndOversizedFiles) {
    NSAutoreleasePool pool;
    auto folder = testsupport::MakeTemporaryFolder("data");
    auto fifo = folder / "pipe";
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader without a
    // guard would hang the test here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The vector starts with contents so that the later check shows a failed read empties it.
    std::vector<UInt8> bytes{1, 2, 3};
    // Successful calls need not reset errno, so it is cleared first to make sure the code seen
    // afterwards comes from this read.
    errno = 0;
    EXPECT_FALSE(_CFReadWholeFile(fifo.string(), bytes));  // returns at once: no writer is waited for
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(bytes.empty());

    auto sparse = folder / "huge.bin";
    { std::ofstream(sparse) << ""; }
    // The constant is widened to off_t before the shift. 257 MiB is 269484032 bytes, but extending
    // an empty file this way needs no disk space for them.
    ASSERT_EQ(truncate(sparse.c_str(), off_t(257) << 20), 0);  // a hole, no blocks
    errno = 0;
    EXPECT_FALSE(_CFReadWholeFile(sparse.string(), bytes));
    EXPECT_EQ(errno, EFBIG);
    CFStringRef sparsePath = CFStringCreateWithUTF8(sparse.string());
    // The NSData call refuses the oversized file too, and reports it as null.
    EXPECT_EQ(NSData::dataWithContentsOfFile(sparsePath), nullptr);
    CFRelease(sparsePath);

    errno = 0;
    // A folder can be opened but is not a regular file, so it is refused with the same code as the
    // FIFO.
    EXPECT_FALSE(_CFReadWholeFile(folder.string(), bytes));
    EXPECT_EQ(errno, EINVAL);

    auto small = folder / "small.bin";
    { std::ofstream(small) << "just right"; }
    // The vector that went through the failed reads is used again; after a success it holds
    // exactly the file's bytes.
    ASSERT_TRUE(_CFReadWholeFile(small.string(), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "just right");
}

// ---------------------------------------------------------------------------
// Dates

TEST(CFDate, ReferenceDateAndDescriptions) {
    NSAutoreleasePool pool;
    // Descriptions show whole seconds, rounded down: -0.5 falls in the last second of 2000, where
    // cutting towards zero would give midnight of 2001. The .75 in the last row is dropped
    // likewise.
    struct Case {
        CFAbsoluteTime time;
        const char* text;
    } cases[] = {{0, "2001-01-01 00:00:00 +0000"},
                 {-0.5, "2000-12-31 23:59:59 +0000"},
                 {-kCFAbsoluteTimeIntervalSince1970, "1970-01-01 00:00:00 +0000"},
                 {-kCFAbsoluteTimeIntervalSince1904, "1904-01-01 00:00:00 +0000"},
                 {700000000.75, "2023-03-08 20:26:40 +0000"}};
    for (const Case& c : cases)
        EXPECT_EQ(CFStringGetUTF8(NSDate::dateWithTimeIntervalSinceReferenceDate(c.time)->description()), c.text);
    double unixNow = static_cast<double>(std::time(nullptr));
    // The two clocks are read at different moments and std::time gives whole seconds, hence the
    // tolerance of five seconds.
    EXPECT_NEAR(CFAbsoluteTimeGetCurrent() + kCFAbsoluteTimeIntervalSince1970, unixNow, 5.0);
    CFDateRef a = CFDateCreate(nullptr, 10), b = CFDateCreate(nullptr, 25);
    EXPECT_EQ(CFDateCompare(a, b, nullptr), kCFCompareLessThan);
    // The result is the first date minus the second: 25 - 10 = 15.
    EXPECT_EQ(CFDateGetTimeIntervalSinceDate(b, a), 15);
    EXPECT_EQ(a->laterDate(b), b);
    // The other date is counted from 1970, and adding the offset between the two epochs brings it
    // to the same 10 seconds.
    EXPECT_TRUE(CFEqual(a, NSDate::dateWithTimeIntervalSince1970(kCFAbsoluteTimeIntervalSince1970 + 10)));
    CFRelease(a);
    CFRelease(b);
}

// ---------------------------------------------------------------------------
// UUIDs

TEST(CFUUID, RandomVersionFourAndTextRoundTrip) {
    CFUUIDRef first = CFUUIDCreate(nullptr);
    CFUUIDRef second = CFUUIDCreate(nullptr);
    EXPECT_FALSE(CFEqual(first, second));
    CFUUIDBytes bytes = CFUUIDGetUUIDBytes(first);
    // The high half of byte 6 holds the version, 4 for a random UUID.
    EXPECT_EQ(bytes.byte6 >> 4, 4);
    // The top two bits of byte 8 hold the variant, binary 10, which reads as 2 after the shift.
    EXPECT_EQ(bytes.byte8 >> 6, 2);
    CFStringRef text = CFUUIDCreateString(nullptr, first);
    std::string utf8 = CFStringGetUTF8(text);
    // The text is 32 hexadecimal digits and four hyphens.
    ASSERT_EQ(utf8.size(), 36u);
    // The version digit opens the third group, after 8 + 1 + 4 + 1 characters.
    EXPECT_EQ(utf8[14], '4');
    EXPECT_EQ(utf8.find_first_of("abcdef"), std::string::npos) << "text is upper case";
    CFUUIDRef parsed = CFUUIDCreateFromString(nullptr, text);
    ASSERT_NE(parsed, nullptr);
    EXPECT_TRUE(CFEqual(parsed, first));
    EXPECT_EQ(CFHash(parsed), CFHash(first));
    // The fourth text has the right length of 36 but lacks the first hyphen, so a length check
    // alone would let it through. The third is one digit short and the last contains a G.
    for (const char* bad : {"", "not a uuid", "01234567-89AB-CDEF-0123-456789ABCDE", "0123456789AB-CDEF-0123-456789ABCDEF0",
                            "0123456G-89AB-CDEF-0123-456789ABCDEF"}) {
        CFStringRef badText = CFStringCreateWithUTF8(bad);
        EXPECT_EQ(CFUUIDCreateFromString(nullptr, badText), nullptr) << bad;
        CFRelease(badText);
    }
    // The same sixteen bytes give the same object each time, so the next line compares pointers.
    // The constant is not released with the other UUIDs.
    CFUUIDRef constant = CFUUIDGetConstantUUIDWithBytes(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(constant, CFUUIDGetConstantUUIDWithBytes(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
    CFStringRef constantText = CFUUIDCreateString(nullptr, constant);
    EXPECT_EQ(CFStringGetUTF8(constantText), "01020304-0506-0708-090A-0B0C0D0E0F10");
    CFRelease(constantText);
    CFRelease(parsed);
    CFRelease(text);
    CFRelease(first);
    CFRelease(second);
}

// ---------------------------------------------------------------------------
// Errors

TEST(CFError, DomainsCodesAndDescriptions) {
    NSAutoreleasePool pool;
    // The text for a POSIX code comes from strerror, so the expected string is built from it
    // rather than written out.
    NSError* posix = NSError::errorWithDomain(NSPOSIXErrorDomain, ENOENT, nullptr);
    EXPECT_EQ(CFStringGetUTF8(posix->localizedDescription()),
              std::string("The operation couldn\u2019t be completed. ") + std::strerror(ENOENT));
    // Passing null user info reads back as an empty dictionary, not as null.
    EXPECT_EQ(posix->userInfo()->count(), 0u);
    // This code has no text of its own, so the description falls back to the domain and the
    // number.
    NSError* status = NSError::errorWithDomain(NSOSStatusErrorDomain, -50, nullptr);
    EXPECT_EQ(CFStringGetUTF8(status->localizedDescription()),
              "The operation couldn\u2019t be completed. (NSOSStatusErrorDomain error -50.)");
    // A description in the user info replaces the generated sentence. The arguments run value
    // first, then key, and end with null.
    NSError* described = NSError::errorWithDomain(
        NSCocoaErrorDomain, 4,
        NSDictionary::dictionaryWithObjectsAndKeys(NSSTR("No such file."), NSLocalizedDescriptionKey, nullptr));
    EXPECT_EQ(CFStringGetUTF8(described->localizedDescription()), "No such file.");
    EXPECT_EQ(CFErrorGetCode(described), 4);
    EXPECT_TRUE(CFEqual(CFErrorGetDomain(described), kCFErrorDomainCocoa));
    // rfind with position 0 tests for a prefix, so whatever follows the quoted text is left open.
    EXPECT_EQ(CFStringGetUTF8(described->description()).rfind("Error Domain=NSCocoaErrorDomain Code=4 \"No such file.\"", 0),
              0u);
    CFStringRef copied = CFErrorCopyDescription(described);
    EXPECT_EQ(CFStringGetUTF8(copied), "No such file.");
    CFRelease(copied);
    // No failure reason was supplied, and unlike the description it has no generated fallback.
    EXPECT_EQ(CFErrorCopyFailureReason(described), nullptr);
}

// ---------------------------------------------------------------------------
// Values, index sets and bit vectors

TEST(NSValue, PointersAndRangesCompareByContent) {
    NSAutoreleasePool pool;
    // Both variables hold 0, so the inequality below shows that addresses are compared and not
    // what they point to.
    int a = 0, b = 0;
    EXPECT_TRUE(NSValue::valueWithPointer(&a)->isEqualToValue(NSValue::valueWithPointer(&a)));
    EXPECT_FALSE(NSValue::valueWithPointer(&a)->isEqual(NSValue::valueWithPointer(&b)));
    EXPECT_EQ(NSValue::valueWithPointer(&a)->pointerValue(), &a);
    EXPECT_EQ(NSValue::valueWithRange(NSMakeRange(3, 4))->rangeValue().length, 4u);
    // An empty range and a null pointer are both all zeros, yet values of different kinds are not
    // equal.
    EXPECT_FALSE(NSValue::valueWithRange(NSMakeRange(0, 0))->isEqual(NSValue::valueWithPointer(nullptr)));
}

TEST(NSIndexSet, RangesMergeSplitAndShift) {
    NSAutoreleasePool pool;
    NSMutableIndexSet* set = NSMutableIndexSet::indexSet();
    set->addIndexesInRange(NSMakeRange(10, 5));  // 10-14
    // 16 stands alone until 15 arrives and closes the gap on both sides, merging three pieces into
    // one range.
    set->addIndex(16);
    set->addIndex(15);  // joins: 10-16
    set->addIndexesInRange(NSMakeRange(2, 2));   // 2-3
    EXPECT_EQ(set->ranges().size(), 2u);
    // Seven indexes from 10 to 16 and two from 2 to 3.
    EXPECT_EQ(set->count(), 9u);
    set->removeIndex(12);  // 2-3 10-11 13-16
    EXPECT_EQ(CFStringGetUTF8(set->description()),
              "<NSIndexSet>[number of indexes: 8 (in 3 ranges), indexes: (2-3 10-11 13-16)]");
    EXPECT_EQ(set->firstIndex(), 2u);
    EXPECT_EQ(set->lastIndex(), 16u);
    // The search is strict: 3 is itself in the set, but the next member after it is 10.
    EXPECT_EQ(set->indexGreaterThanIndex(3), 10u);
    // 12 was removed, so the nearest member below 13 is 11.
    EXPECT_EQ(set->indexLessThanIndex(13), 11u);
    EXPECT_EQ(set->indexGreaterThanIndex(16), NSNotFound);
    EXPECT_TRUE(set->containsIndexesInRange(NSMakeRange(13, 4)));
    // The range 11 to 13 includes the missing 12, and one gap is enough to fail.
    EXPECT_FALSE(set->containsIndexesInRange(NSMakeRange(11, 3)));
    // Of the indexes 0 to 11, the set holds 2, 3, 10 and 11.
    EXPECT_EQ(set->countOfIndexesInRange(NSMakeRange(0, 12)), 4u);
    set->shiftIndexesStartingAtIndex(11, -2);  // removes 9-10, moves 11.. down by 2: 2-3 9 11-14
    EXPECT_EQ(CFStringGetUTF8(set->description()),
              "<NSIndexSet>[number of indexes: 7 (in 3 ranges), indexes: (2-3 9 11-14)]");
    // A positive shift opens a gap and can split a range: 2 stays while 3 moves to 13, 9 to 19,
    // and 11-14 to 21-24.
    set->shiftIndexesStartingAtIndex(3, 10);  // 2 13 19 21-24
    std::vector<NSUInteger> indexes;
    // Indexes arrive in ascending order, one call for each, even inside a range.
    set->enumerateIndexesUsingBlock([&](NSUInteger index, bool*) { indexes.push_back(index); });
    EXPECT_EQ(indexes, (std::vector<NSUInteger>{2, 13, 19, 21, 22, 23, 24}));
    EXPECT_EQ(NSIndexSet::indexSet()->firstIndex(), NSNotFound);
}

TEST(CFBitVector, BitsInTheirByteOrder) {
    // Bit 0 is the highest bit of the first byte, so 0xA0 sets bits 0 and 2, and the lowest bit of
    // the second byte is bit 15.
    const UInt8 bytes[] = {0xA0, 0x01};  // 1010 0000 0000 0001
    CFBitVectorRef vector = CFBitVectorCreate(nullptr, bytes, 16);
    EXPECT_EQ(CFBitVectorGetBitAtIndex(vector, 0), 1u);
    EXPECT_EQ(CFBitVectorGetBitAtIndex(vector, 1), 0u);
    EXPECT_EQ(CFBitVectorGetBitAtIndex(vector, 15), 1u);
    EXPECT_EQ(CFBitVectorGetCountOfBit(vector, CFRangeMake(0, 16), 1), 3);
    // The range ends before bit 15, which leaves bit 2 as the last one set.
    EXPECT_EQ(CFBitVectorGetLastIndexOfBit(vector, CFRangeMake(0, 15), 1), 2);
    CFMutableBitVectorRef copy = CFBitVectorCreateMutableCopy(nullptr, 0, vector);
    // Only the first byte is flipped: 0xA0 becomes 0x5F and the second stays 0x01.
    CFBitVectorFlipBits(copy, CFRangeMake(0, 8));
    // Growing from 16 to 20 bits adds zeros.
    CFBitVectorSetCount(copy, 20);
    // Twenty bits need three bytes; the last carries four of them in its upper half.
    UInt8 out[3];
    CFBitVectorGetBits(copy, CFRangeMake(0, 20), out);
    EXPECT_EQ(out[0], 0x5F);
    EXPECT_EQ(out[1], 0x01);
    EXPECT_EQ(out[2], 0x00);
    EXPECT_FALSE(CFEqual(copy, vector));
    CFRelease(copy);
    CFRelease(vector);
}

}  // namespace
