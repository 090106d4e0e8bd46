/*
 * Checks the MD5 and SHA-1 functions of the CommonCrypto interface against known digests, compared
 * as lowercase hex. One table of messages serves all the tests: the one-shot calls go through each
 * entry, then Init, Update and Final must give the same digests for a message cut in two. The last
 * test holds a context to its order of calls, where 1 means success and 0 a refusal.
 */
#include "CommonCrypto/CommonDigest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Hex(const unsigned char* digest, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // High half first: the byte 0xd4 gives 13 and then 4, hence "d4".
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 0xF];
    }
    return text;
}

struct Vector {
    std::string message;
    const char* md5;
    const char* sha1;
};

// The published test vectors (RFC 1321, FIPS 180).
const Vector kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
};

TEST(CommonDigest, OneShotDigestsMatchThePublishedVectors) {
    for (const Vector& v : kVectors) {
        unsigned char md5[CC_MD5_DIGEST_LENGTH], sha1[CC_SHA1_DIGEST_LENGTH];
        // The one-shot call returns the buffer it was given, so pointers are compared here and the
        // contents below.
        EXPECT_EQ(CC_MD5(v.message.data(), static_cast<CC_LONG>(v.message.size()), md5), md5);
        EXPECT_EQ(CC_SHA1(v.message.data(), static_cast<CC_LONG>(v.message.size()), sha1), sha1);
        EXPECT_EQ(Hex(md5, sizeof md5), v.md5) << v.message.substr(0, 20);
        EXPECT_EQ(Hex(sha1, sizeof sha1), v.sha1) << v.message.substr(0, 20);
    }
}

TEST(CommonDigest, IncrementalDigestsEqualOneShotOnesWhateverTheSplit) {
    // 56 bytes long: the padding needs at least 9 more, which passes the 64-byte block, so Final
    // has to process a second one.
    const Vector& v = kVectors[2];
    // The first and last splits leave one part empty; an Update with no bytes must succeed and
    // change nothing.
    for (size_t split : {size_t(0), size_t(1), size_t(17), v.message.size()}) {
        CC_MD5_CTX md5Context;
        CC_SHA1_CTX sha1Context;
        ASSERT_EQ(CC_MD5_Init(&md5Context), 1);
        ASSERT_EQ(CC_SHA1_Init(&sha1Context), 1);
        for (auto part : {v.message.substr(0, split), v.message.substr(split)}) {
            EXPECT_EQ(CC_MD5_Update(&md5Context, part.data(), static_cast<CC_LONG>(part.size())), 1);
            EXPECT_EQ(CC_SHA1_Update(&sha1Context, part.data(), static_cast<CC_LONG>(part.size())), 1);
        }
        unsigned char md5[CC_MD5_DIGEST_LENGTH], sha1[CC_SHA1_DIGEST_LENGTH];
        EXPECT_EQ(CC_MD5_Final(md5, &md5Context), 1);
        EXPECT_EQ(CC_SHA1_Final(sha1, &sha1Context), 1);
        EXPECT_EQ(Hex(md5, sizeof md5), v.md5);
        EXPECT_EQ(Hex(sha1, sizeof sha1), v.sha1);
    }
}

TEST(CommonDigest, AContextIsUsableOnlyBetweenInitAndFinal) {
    CC_SHA1_CTX context;
    ASSERT_EQ(CC_SHA1_Init(&context), 1);
    unsigned char digest[CC_SHA1_DIGEST_LENGTH];
    EXPECT_EQ(CC_SHA1_Final(digest, &context), 1);
    // No Update came before Final, so this is the digest of the empty message, entry 0.
    EXPECT_EQ(Hex(digest, sizeof digest), kVectors[0].sha1);
    // Ended: neither more data nor a second result.
    EXPECT_EQ(CC_SHA1_Update(&context, "x", 1), 0);
    EXPECT_EQ(CC_SHA1_Final(digest, &context), 0);
}

}  // namespace
