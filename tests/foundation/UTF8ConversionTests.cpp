#include "foundation/UTF8Conversion.h"

#include "CoreServices/TextEncodingConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<UInt8> Bytes(const UTF8Sequence& s) { return {s.bytes, s.bytes + s.count}; }

TEST(UTF8ForUnit, SingleUnits) {
    struct Case {
        UniChar unit;
        std::vector<UInt8> bytes;
    };
    const Case cases[] = {
        {0x41, {0x41}},
        {0x00E9, {0xC3, 0xA9}},
        {0x20AC, {0xE2, 0x82, 0xAC}},
        {0xFFFD, {0xEF, 0xBF, 0xBD}},
        {0xD83D, {0xEF, 0xBF, 0xBD}},  // a lone lead surrogate
        {0xDE00, {0xEF, 0xBF, 0xBD}},  // a lone trail surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.unit));
        EXPECT_EQ(Bytes(UTF8ForUnit(c.unit)), c.bytes);
    }
}

TEST(UTF8ForUnitPair, PairsAndUnpairedLeads) {
    struct Case {
        UniChar lead, second;
        std::vector<UInt8> bytes;
    };
    const Case cases[] = {
        {0xD83D, 0xDE00, {0xF0, 0x9F, 0x98, 0x80}},                // U+1F600
        {0xDBFF, 0xDFFF, {0xF4, 0x8F, 0xBF, 0xBF}},                // U+10FFFF
        {0xD83D, 0x41, {0xEF, 0xBF, 0xBD, 0x41}},                  // unpaired lead, then 'A' on its own
        {0xD83D, 0xD83D, {0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}},    // two leads: six bytes
        {0x41, 0x42, {0x41, 0x42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.lead));
        EXPECT_EQ(Bytes(UTF8ForUnitPair(c.lead, c.second)), c.bytes);
    }
}

TEST(IsValidUTF8, SequencesAndTheASCIIFlag) {
    struct Case {
        std::vector<UInt8> bytes;
        bool valid;
        bool ascii;
    };
    const Case cases[] = {
        {{}, true, true},
        {{'a', 'b'}, true, true},
        {{0xC3, 0xA9}, true, false},
        {{0xC0, 0x80}, true, false},  // overlong forms are not looked for
        {{0xF0, 0x9F, 0x98, 0x80}, true, false},
        {{0x80}, false, false},        // a stray continuation byte
        {{0xE2, 0x82}, false, false},  // cut off
        {{0xE2, 0x41, 0xAC}, false, false},
        {{'a', 0xFF, 0x80, 0x80, 0x80}, true, false},  // F-nibble leads take three
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        bool ascii = !c.ascii;
        EXPECT_EQ(IsValidUTF8(c.bytes.data(), c.bytes.size(), &ascii), c.valid);
        if (c.valid) {
            EXPECT_EQ(ascii, c.ascii);
        }
    }
    EXPECT_TRUE(IsValidUTF8(reinterpret_cast<const UInt8*>("x"), 1, nullptr));
}

}  // namespace

// ---------------------------------------------------------------------------
// The chunked converters

namespace {

struct UTF16ToUTF8Result {
    OSStatus status;
    std::vector<UInt8> bytes;
    UInt32 sourceUsed;
};

UTF16ToUTF8Result ToUTF8(const std::vector<UniChar>& units, UInt32 capacity, UTFConversionErrorLog* log = nullptr) {
    std::vector<char> out(capacity);
    UInt32 used = 0;
    SInt32 written = 0;
    const OSStatus status = ConvertUTF16ToUTF8(units.data(), UInt32(units.size() * 2), &used, out.data(), capacity,
                                               &written, log);
    return {status, std::vector<UInt8>(out.begin(), out.begin() + written), used};
}

struct UTF8ToUTF16Result {
    OSStatus status;
    std::vector<UniChar> units;
    UInt32 sourceUsed;
};

UTF8ToUTF16Result ToUTF16(const std::vector<UInt8>& bytes, UInt32 capacityUnits = 64,
                          UTFConversionErrorLog* log = nullptr) {
    std::vector<UniChar> out(capacityUnits);
    UInt32 used = 0, written = 0;
    const OSStatus status = ConvertUTF8ToUTF16(reinterpret_cast<const char*>(bytes.data()), UInt32(bytes.size()),
                                               &used, out.data(), capacityUnits * 2, &written, log);
    return {status, std::vector<UniChar>(out.begin(), out.begin() + written / 2), used};
}

}  // namespace

TEST(ConvertUTF16ToUTF8, EncodesEachFormAndReplacesLoneSurrogates) {
    struct Case {
        std::vector<UniChar> units;
        std::vector<UInt8> bytes;
        OSStatus status;
    };
    const Case cases[] = {
        {{0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00}, {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, noErr},
        {{0x41, 0xD800}, {0x41, 0xEF, 0xBF, 0xBD}, kTECUnmappableElementErr},
        {{0xDC00, 0x41}, {0xEF, 0xBF, 0xBD, 0x41}, kTECUnmappableElementErr},
        {{}, {}, noErr},
    };
    for (const Case& c : cases) {
        const auto result = ToUTF8(c.units, 64);
        EXPECT_EQ(result.bytes, c.bytes);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.sourceUsed, c.units.size() * 2);
    }
}

TEST(ConvertUTF16ToUTF8, LogsReplacementsAcrossCallsAndStopsBeforeAUnitThatDoesNotFit) {
    SInt32 positions[4] = {};
    UTFConversionErrorLog log{0, 4, positions, 0};
    ToUTF8({0x41, 0x42}, 8, &log);
    ToUTF8({0x43, 0xD800}, 8, &log);
    ASSERT_EQ(log.count, 1u);
    EXPECT_EQ(positions[0], 3);
    EXPECT_EQ(log.total, 4);
    const auto cut = ToUTF8({0x20AC}, 2);
    EXPECT_EQ(cut.sourceUsed, 0u);
    EXPECT_TRUE(cut.bytes.empty());
    UInt32 used = 0;
    SInt32 needed = 0;
    const UniChar euro[] = {0x20AC, 0x41};
    EXPECT_EQ(ConvertUTF16ToUTF8(euro, 4, &used, nullptr, 0, &needed, nullptr), noErr);
    EXPECT_EQ(needed, 4);
    EXPECT_EQ(ConvertUTF16ToUTF8(euro, 3, &used, nullptr, 0, &needed, nullptr), paramErr);
}

TEST(ConvertUTF8ToUTF16, DecodesAndReplacesMalformedSequences) {
    struct Case {
        std::vector<UInt8> bytes;
        std::vector<UniChar> units;
        OSStatus status;
        UInt32 used;
    };
    const Case cases[] = {
        {{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, {0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00}, noErr, 10},
        {{0xC0, 0xAF}, {0xFFFD}, kTECUnmappableElementErr, 2},
        {{0xED, 0xA0, 0x80}, {0xFFFD}, kTECUnmappableElementErr, 3},
        {{0xE0, 0x80, 0x80}, {0xFFFD}, kTECUnmappableElementErr, 3},
        {{0xC3, 0x41}, {0xFFFD, 0x41}, kTECUnmappableElementErr, 2},
        {{0xE2, 0x82}, {}, noErr, 0},
        {{0xEF, 0xBF, 0xBE}, {0xFFFD}, kTECUnmappableElementErr, 3},
        {{0xF4, 0x90, 0x80, 0x80}, {0xFFFD}, kTECUnmappableElementErr, 4},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, {0xFFFD}, kTECUnmappableElementErr, 5},
        {{0x80, 0x41}, {0xFFFD, 0x41}, kTECUnmappableElementErr, 2},
    };
    for (const Case& c : cases) {
        const auto result = ToUTF16(c.bytes);
        EXPECT_EQ(result.units, c.units);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.sourceUsed, c.used);
    }
}

TEST(ConvertUTF8ToUTF16, StopsBeforeAPairThatDoesNotFitAndRefusesOddRoom) {
    const auto result = ToUTF16({0x41, 0xF0, 0x9F, 0x98, 0x80}, 2);
    EXPECT_EQ(result.units, (std::vector<UniChar>{0x41}));
    EXPECT_EQ(result.sourceUsed, 1u);
    UniChar out[4];
    UInt32 used = 0, written = 0;
    EXPECT_EQ(ConvertUTF8ToUTF16("a", 1, &used, out, 3, &written, nullptr), paramErr);
    EXPECT_EQ(ConvertUTF8ToUTF16("a", 1, &used, out, 0, &written, nullptr), paramErr);
    SInt32 positions[2] = {};
    UTFConversionErrorLog log{0, 2, positions, 0};
    ToUTF16({0x41, 0x42, 0xFF}, 64, &log);
    ASSERT_EQ(log.count, 1u);
    EXPECT_EQ(positions[0], 2);
}

TEST(CopyUTF16FromUTF8, WholeBuffersOrNull) {
    UInt32 count = 0;
    OSStatus err = noErr;
    auto units = CopyUTF16FromUTF8("h\xC3\xA9", 3, &count, &err);
    ASSERT_TRUE(units);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(units[1], 0xE9);
    EXPECT_FALSE(CopyUTF16FromUTF8("a\xC0\xAF", 3, &count, &err));
    EXPECT_EQ(err, kTECUnmappableElementErr);
    EXPECT_FALSE(CopyUTF16FromUTF8("a\xE2\x82", 3, &count, &err));
    EXPECT_EQ(err, kTECUnmappableElementErr);
}
