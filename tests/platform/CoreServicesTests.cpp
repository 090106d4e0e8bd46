/*
 * Tests conversions between CFAbsoluteTime, which counts from 2001, and the counts from 1904, in
 * UTC and in local time, and then the comparison of Unicode texts. The time tests rest on fixed
 * second counts and set TZ for a scope where local time matters. The text tests compare directly
 * by options, through a collator object and through collation keys, and require the order and the
 * equivalence flag to agree between the last two. A collator is created before its use and
 * disposed of at the end of the same test.
 */
#include "CoreFoundation/CFString.h"
#include "CoreServices/DateTimeUtils.h"
#include "CoreServices/UnicodeUtilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Sets the time zone for the length of a scope.
class StTimeZone {
public:
    explicit StTimeZone(const char* zone) {
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after setenv.
        if (const char* old = getenv("TZ"))
            fOld = old;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; not every conversion function is bound to look at the
        // variable itself.
        tzset();
    }
    ~StTimeZone() {
        if (fOld.empty())
            unsetenv("TZ");
        else
            setenv("TZ", fOld.c_str(), 1);
        tzset();
    }
    // A copy would restore the old zone a second time, at the end of another scope.
    StTimeZone(const StTimeZone&) = delete;
    StTimeZone& operator=(const StTimeZone&) = delete;

private:
    std::string fOld;
};

TEST(DateTimeUtils, CountsUTCSecondsSince1904) {
    UTCDateTime date;
    ASSERT_EQ(UCConvertCFAbsoluteTimeToUTCDateTime(0.5, &date), noErr);
    // The record is packed to two bytes: read its fields by value, never
    // through a reference (EXPECT_EQ takes references).
    UInt16 highSeconds = date.highSeconds, fraction = date.fraction;
    UInt32 lowSeconds = date.lowSeconds;
    EXPECT_EQ(highSeconds, 0);
    EXPECT_EQ(lowSeconds, 3061152000u);  // 2001-01-01 is 24107 days after 1904-01-01
    // The fraction counts in 1/65536 of a second: 0.5 * 65536 = 32768 = 0x8000.
    EXPECT_EQ(fraction, 0x8000);
    CFAbsoluteTime back = 0;
    ASSERT_EQ(UCConvertUTCDateTimeToCFAbsoluteTime(&date, &back), noErr);
    EXPECT_DOUBLE_EQ(back, 0.5);
    // One second before 1904 begins: 3061152000 - 3061152001 = -1, which the unsigned count cannot
    // hold.
    EXPECT_EQ(UCConvertCFAbsoluteTimeToUTCDateTime(-3061152001.0, &date), kUTCUnderflowErr);

    // 2040 passes 2^32 seconds since 1904: the high word takes the rest.
    ASSERT_EQ(UCConvertCFAbsoluteTimeToUTCDateTime(1262304000.0, &date), noErr);  // 2041-01-01
    // The sum is 4323456000 = 4294967296 + 28488704, so highSeconds is 1 and lowSeconds 28488704.
    EXPECT_EQ((UInt64(date.highSeconds) << 32) | date.lowSeconds, 3061152000ULL + 1262304000ULL);

    ASSERT_EQ(GetUTCDateTime(&date, kUTCDefaultOptions), noErr);
    UInt64 now1904 = (UInt64(date.highSeconds) << 32) | date.lowSeconds;
    UInt64 expected = static_cast<UInt64>(time(nullptr)) + 2082844800ULL;  // 1904 -> 1970
    // The values are unsigned, so the smaller is taken from the larger; a negative difference
    // would wrap round to a huge one. Two seconds allow for the clock moving on between the two
    // readings.
    EXPECT_LE(now1904 > expected ? now1904 - expected : expected - now1904, 2u);
}

TEST(DateTimeUtils, LongDateTimesCountLocalTime) {
    LongDateTime longDate = 0;
    {
        StTimeZone utc("UTC");
        ASSERT_EQ(UCConvertCFAbsoluteTimeToLongDateTime(60.0, &longDate), noErr);
        EXPECT_EQ(longDate, 3061152060LL);
    }
    {
        // POSIX zone strings count hours west of UTC as positive, hence the minus for a zone to
        // the east.
        StTimeZone plusTwo("EET-2");  // two hours east of UTC, no daylight saving
        ASSERT_EQ(UCConvertCFAbsoluteTimeToLongDateTime(60.0, &longDate), noErr);
        EXPECT_EQ(longDate, 3061152060LL + 7200);
        CFAbsoluteTime back = 0;
        ASSERT_EQ(UCConvertLongDateTimeToCFAbsoluteTime(longDate, &back), noErr);
        EXPECT_DOUBLE_EQ(back, 60.0);
    }
}

SInt32 Order(const char* a, const char* b, UCCollateOptions options = 0x3800E) {
    CFStringRef sa = CFStringCreateWithUTF8(a), sb = CFStringCreateWithUTF8(b);
    Boolean equivalent = false;
    // 99 is not a possible order, so a call that wrote nothing is told apart from a result of -1,
    // 0 or 1.
    SInt32 order = 99;
    OSStatus status = UCCompareTextDefault(options, CFStringGetCharactersPtr(sa), CFStringGetLength(sa),
                                           CFStringGetCharactersPtr(sb), CFStringGetLength(sb), &equivalent, &order);
    // Released after the comparison, since the character pointers passed to it belong to the
    // strings.
    CFRelease(sa);
    CFRelease(sb);
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(equivalent, order == 0);
    return order;
}

TEST(UnicodeUtilities, ComparesNamesTheWayTheFinderOrdersThem) {
    // In the escapes, \xC3\xA9 is the accented e as one character (U+00E9), and \xCC\x81 is the
    // combining accent U+0301 that follows a plain e. "a2" comes before "a10" because runs of
    // digits compare as the numbers 2 and 10.
    const struct {
        const char* a;
        const char* b;
        SInt32 order;
    } cases[] = {
        {"a2", "a10", -1},
        {"file9", "file10", -1},
        {"Report 2", "report 10", -1},
        {"abc", "ABC", 0},                             // case-insensitive
        {"R\xC3\xA9sum\xC3\xA9", "Re\xCC\x81sume\xCC\x81", 0},  // precomposed = decomposed
        {"resume", "r\xC3\xA9sum\xC3\xA9", -1},        // accents still count
        {"a-b", "ab", -1},                             // punctuation counts, before letters
        {"b", "a", 1},
        {"", "a", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(Order(c.a, c.b), c.order);
    }
    // Without the options: case matters and digits compare one by one.
    EXPECT_NE(Order("abc", "ABC", 0), 0);
    // '2' against '1' decides at the second character, so the order is the reverse of the one in
    // the table.
    EXPECT_EQ(Order("a2", "a10", 0), 1);
    EXPECT_EQ(Order("a-b", "ab", 0x3000E), 0);  // punctuation ignored unless significant
    EXPECT_EQ(Order("resume", "r\xC3\xA9sum\xC3\xA9", kUCCollateDiacritInsensitiveMask), 0);
}

TEST(UnicodeUtilities, CollatorsCompareLikeTheDefault) {
    CollatorRef collator = nullptr;
    ASSERT_EQ(UCCreateCollator(nullptr, 0, 0x3800E, &collator), noErr);
    // x and X count as equal under these options, which leaves 9 against 10 to decide.
    const UniChar a[] = {'x', '9'}, b[] = {'X', '1', '0'};
    // Both results start with values other than the expected ones, so a call that left them alone
    // would fail the checks.
    Boolean equivalent = true;
    SInt32 order = 0;
    ASSERT_EQ(UCCompareText(collator, a, 2, b, 3, &equivalent, &order), noErr);
    EXPECT_FALSE(equivalent);
    EXPECT_EQ(order, -1);
    // Takes the address of the reference so that it can also set it to null.
    EXPECT_EQ(UCDisposeCollator(&collator), noErr);
    EXPECT_EQ(collator, nullptr);
}

// Keys order texts as the collator compares them, equal exactly when the
// texts are equivalent; a short array is refused with the size it needs.
TEST(UnicodeUtilities, CollationKeysCompareAsTheirTexts) {
    CollatorRef collator = nullptr;
    ASSERT_EQ(UCCreateCollator(nullptr, 0, 0x3800E, &collator), noErr);
    // Each text meets each other one both ways round, and itself. "a" and "A" are equivalent here,
    // as are the accented e in one character and in two, and such pairs must give equal keys.
    const std::vector<std::u16string> texts = {u"", u"a", u"A", u"a2", u"a10", u"ab", u"b", u"\u00e9", u"e\u0301",
                                               u"e", u"zz", u"-x", u"x"};
    auto key = [&](const std::u16string& text) {
        std::vector<UCCollationValue> values(64);
        ItemCount length = 0;
        EXPECT_EQ(UCGetCollationKey(collator, reinterpret_cast<const UniChar*>(text.data()), text.size(),
                                    values.size(), &length, values.data()),
                  noErr);
        // Cuts off the unwritten zeros behind the key, which must not take part in a comparison.
        values.resize(length);
        return values;
    };
    for (const auto& one : texts) {
        for (const auto& other : texts) {
            Boolean equivalent = false, keysEquivalent = false;
            SInt32 order = 0, keyOrder = 0;
            UCCompareText(collator, reinterpret_cast<const UniChar*>(one.data()), one.size(),
                          reinterpret_cast<const UniChar*>(other.data()), other.size(), &equivalent, &order);
            const auto a = key(one), b = key(other);
            ASSERT_EQ(UCCompareCollationKeys(a.data(), a.size(), b.data(), b.size(), &keysEquivalent, &keyOrder), noErr);
            EXPECT_EQ(order, keyOrder);
            EXPECT_EQ(equivalent, keysEquivalent);
        }
    }
    const std::u16string longer = u"a fairly long line of text";
    UCCollationValue one = 0;
    ItemCount needed = 0;
    EXPECT_EQ(UCGetCollationKey(collator, reinterpret_cast<const UniChar*>(longer.data()), longer.size(), 1, &needed,
                                &one),
              kUCOutputBufferTooSmall);
    // The refused call had room for one value and must report the full length, the same that a
    // call with room for 64 writes.
    EXPECT_EQ(needed, key(longer).size());
    UCDisposeCollator(&collator);
}

}  // namespace
