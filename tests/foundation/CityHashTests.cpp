/*
 * Hashes slices of a generated block with CityHash64 and CityHash32 and compares them with a table
 * of expected values, then checks that the address of the input does not matter. The table and the
 * generator belong together: changing a step of the generator alters the bytes, and the table no
 * longer fits.
 */
#include "foundation/CityHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The published reference data: a megabyte of pseudo-random bytes; case i
// hashes i bytes from offset i * i, the last case the whole megabyte.
const std::vector<unsigned char>& ReferenceData() {
    // Built once, at the first call, and kept until the program ends, so pointers into it stay
    // valid.
    static const std::vector<unsigned char> data = [] {
        std::vector<unsigned char> bytes(1 << 20);
        const uint64_t k0 = 0xc3a5c85c97cb3127ULL;
        uint64_t a = 9, b = 777;
        for (size_t i = 0; i < bytes.size(); ++i) {
            // The order counts, as b is built from the new a; sums and products wrap at 64 bits.
            // For i = 0, a becomes 9 + 777 = 786 and b 777 + 786 = 1563; both are below 2^41, so
            // the shifts give 0 and each is just multiplied by k0.
            a += b;
            b += a;
            a = (a ^ (a >> 41)) * k0;
            b = (b ^ (b >> 41)) * k0 + i;
            bytes[i] = static_cast<unsigned char>(b >> 37);
        }
        return bytes;
    }();
    return data;
}

struct Vector {
    size_t index;
    uint64_t hash64;
    uint32_t hash32;
};

// Values of the published version 1.1 for the reference cases.
const Vector kVectors[] = {
    {0, 0x9ae16a3b2f90404fULL, 0xdc56d17a},   {1, 0x541150e87f415e96ULL, 0x99929334},
    {2, 0xf3786a4b25827c1ULL, 0x4252edb7},    {3, 0xef923a7a1af78eabULL, 0xebc34f3c},
    {4, 0x11df592596f41d88ULL, 0x26f2b463},   {5, 0x831f448bdc5600b3ULL, 0xb042c047},
    {6, 0x3eca803e70304894ULL, 0xe73bb0a8},   {7, 0x1b5a063fb4c7f9f1ULL, 0x91dfdd75},
    {8, 0xa0f10149a0e538d6ULL, 0xc87f95de},   {9, 0xfb8d9c70660b910bULL, 0x3f5538ef},
    {10, 0x236827beae282a46ULL, 0x70eb1a1f},  {11, 0xc385e435136ecf7cULL, 0xcfd63b83},
    {12, 0xe3f6828b6017086dULL, 0x894a52ef},  {13, 0x851fff285561dca0ULL, 0x9cde6a54},
    {14, 0x61152a63595a96d9ULL, 0x6c4898d5},  {15, 0x44473e03be306c88ULL, 0x13e1978e},
    {16, 0x3ead5f21d344056ULL, 0x51b4ba8},    {17, 0x6abbfde37ee03b5bULL, 0xb6b06e40},
    {18, 0x943e7ed63b3c080ULL, 0x240a2f2},    {19, 0xd72ce05171ef8a1aULL, 0x5dcefc30},
    {20, 0x4182832b52d63735ULL, 0x7a48b105},  {21, 0xd6cdae892584a2cbULL, 0xfd55007b},
    {22, 0x5c8e90bc267c5ee4ULL, 0x6b95894c},  {23, 0xbbd7f30ac310a6f3ULL, 0x3360e827},
    {24, 0x36a097aa49519d97ULL, 0x45177e0b},  {25, 0xdc78cb032c49217ULL, 0x7c6fffe4},
    {26, 0x441593e0da922dfeULL, 0xbbc78da4},  {27, 0x2ba3883d71cc2133ULL, 0xc5c25d39},
    {28, 0xf2b6d2adf8423600ULL, 0xb6e5d06e},  {29, 0x38fffe7f3680d63cULL, 0x6178504e},
    {30, 0xb7477bf0b9ce37c6ULL, 0xbd4c3637},  {31, 0x55bdb0e71e3edebdULL, 0x6e7ac474},
    {32, 0x782fa1b08b475e7ULL, 0x1fb4b518},   {33, 0xc5dc19b876d37a80ULL, 0x31d13d6d},
    {34, 0x5e1141711d2d6706ULL, 0x26fa72e3},  {35, 0x782edf6da001234fULL, 0x6a7433bf},
    {36, 0xd26285842ff04d44ULL, 0x4e6df758},  {37, 0xc6ab830865a6bae6ULL, 0xd57f63ea},
    {297, 0x70c0637675b94150ULL, 0xadec1e3c}, {298, 0x74c0b8a6821faafeULL, 0xf6a9fbf8},
    {299, 0x5fb5e48ac7b7fa4fULL, 0x5398210c},
};

TEST(CityHash, MatchesThePublishedValues) {
    const auto& data = ReferenceData();
    for (const Vector& v : kVectors) {
        const bool whole = v.index == 299;
        // Case 37 hashes 37 bytes from offset 1369, and case 298 ends at 88804 + 298 = 89102, well
        // inside the 1048576 bytes. Index 299 is only a marker for the whole block, not a length.
        const unsigned char* bytes = data.data() + (whole ? 0 : v.index * v.index);
        const size_t length = whole ? data.size() : v.index;
        EXPECT_EQ(CityHash64(bytes, length), v.hash64) << "case " << v.index;
        EXPECT_EQ(CityHash32(bytes, length), v.hash32) << "case " << v.index;
    }
}

TEST(CityHash, ReadsBytesNotAlignedWords) {
    // The same bytes at an odd address hash the same.
    std::vector<unsigned char> buffer(200);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<unsigned char>(i * 7);
    std::vector<unsigned char> shifted(buffer.size() + 1);
    std::memcpy(shifted.data() + 1, buffer.data(), buffer.size());
    // The lengths reach the separate size classes of CityHash: the 64-bit hash treats up to 16, 32
    // and 64 bytes apart from longer input, the 32-bit one up to 4, 12 and 24.
    for (size_t length : {3u, 7u, 15u, 31u, 63u, 130u}) {
        EXPECT_EQ(CityHash64(buffer.data(), length), CityHash64(shifted.data() + 1, length));
        EXPECT_EQ(CityHash32(buffer.data(), length), CityHash32(shifted.data() + 1, length));
    }
}

}  // namespace
