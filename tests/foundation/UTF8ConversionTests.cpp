#include "foundation/UTF8Conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<UInt8> Bytes(const UTF8Sequence& s) { return {s.bytes, s.bytes + s.count}; }

TEST(ConvertCharacterToUTF8, SingleUnits) {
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
        EXPECT_EQ(Bytes(ConvertCharacterToUTF8(c.unit)), c.bytes);
    }
}

TEST(ConvertCharacterToUTF8, PairsAndUnpairedLeads) {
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
        EXPECT_EQ(Bytes(ConvertCharacterToUTF8(c.lead, c.second)), c.bytes);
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
