#pragma once
// CommonCrypto digests: MD5 and SHA-1, one-shot and incremental.
//
// A context holds its running digest until Final, which writes the result
// and frees it; every Init must be ended by a Final. The functions answer 1,
// or 0 when a context cannot be set up (or was never set up).

#include <cstdint>

using CC_LONG = uint32_t;

constexpr unsigned CC_MD5_DIGEST_LENGTH = 16;
constexpr unsigned CC_SHA1_DIGEST_LENGTH = 20;

struct CC_MD5_CTX {
    void* _digest;  // the running digest; null outside Init..Final
};
struct CC_SHA1_CTX {
    void* _digest;
};

int CC_MD5_Init(CC_MD5_CTX* c);
int CC_MD5_Update(CC_MD5_CTX* c, const void* data, CC_LONG len);
int CC_MD5_Final(unsigned char* md, CC_MD5_CTX* c);
// The digest of the data into md (16 bytes); answers md.
unsigned char* CC_MD5(const void* data, CC_LONG len, unsigned char* md);

int CC_SHA1_Init(CC_SHA1_CTX* c);
int CC_SHA1_Update(CC_SHA1_CTX* c, const void* data, CC_LONG len);
int CC_SHA1_Final(unsigned char* md, CC_SHA1_CTX* c);
// The digest of the data into md (20 bytes); answers md.
unsigned char* CC_SHA1(const void* data, CC_LONG len, unsigned char* md);
