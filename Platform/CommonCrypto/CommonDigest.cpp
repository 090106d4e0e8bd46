/*
 * Computes MD5 through Qt and SHA-1 through Nettle, either in one call or in pieces. The
 * incremental calls keep a heap-allocated digest in the context's slot: Init creates it, Update
 * feeds it, and Final writes the result, frees it and clears the slot. The one-shot calls keep
 * their state on the stack and need no context.
 */
#include "CommonCrypto/CommonDigest.h"

#include <QCryptographicHash>
#include <nettle/sha1.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

QCryptographicHash* Digest(void* p) { return static_cast<QCryptographicHash*>(p); }

// Overwrites the slot without reading it, so the context may be uninitialised memory, but a digest
// still running there must be finished first. The nothrow allocation turns lack of memory into a 0
// answer with a null slot.
int Start(void** slot, QCryptographicHash::Algorithm algorithm) {
    if (!slot)
        return 0;
    *slot = new (std::nothrow) QCryptographicHash(algorithm);
    return *slot ? 1 : 0;
}

int Feed(void* slot, const void* data, CC_LONG len) {
    // Null data is accepted only with a zero length, which is a successful update that adds
    // nothing.
    if (!slot || (!data && len))
        return 0;
    if (len)
        Digest(slot)->addData(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(len)));
    return 1;
}

int Finish(unsigned char* md, void** slot, unsigned length) {
    if (!slot || !*slot)
        return 0;
    // The slot is cleared before the result is taken, so a second Final finds null and answers 0.
    QCryptographicHash* digest = Digest(*slot);
    *slot = nullptr;
    int ok = 0;
    // A null md still ends the digest and frees it, but answers 0 because no result was delivered.
    if (md) {
        const QByteArray result = digest->result();
        if (static_cast<unsigned>(result.size()) == length) {
            memcpy(md, result.constData(), length);
            ok = 1;
        }
    }
    delete digest;
    return ok;
}

// The length must fit the algorithm's digest size, since the copy below takes that many bytes
// without comparing sizes as Finish does.
unsigned char* OneShot(const void* data, CC_LONG len, unsigned char* md, QCryptographicHash::Algorithm algorithm,
                       unsigned length) {
    if (!md || (!data && len))
        return nullptr;
    QCryptographicHash digest(algorithm);
    if (len)
        digest.addData(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(len)));
    const QByteArray result = digest.result();
    memcpy(md, result.constData(), length);
    return md;
}

}  // namespace

int CC_MD5_Init(CC_MD5_CTX* c) { return c ? Start(&c->_digest, QCryptographicHash::Md5) : 0; }
int CC_MD5_Update(CC_MD5_CTX* c, const void* data, CC_LONG len) { return c ? Feed(c->_digest, data, len) : 0; }
int CC_MD5_Final(unsigned char* md, CC_MD5_CTX* c) {
    return c ? Finish(md, &c->_digest, CC_MD5_DIGEST_LENGTH) : 0;
}
unsigned char* CC_MD5(const void* data, CC_LONG len, unsigned char* md) {
    return OneShot(data, len, md, QCryptographicHash::Md5, CC_MD5_DIGEST_LENGTH);
}

// SHA-1 is taken of every file the program opens, so it goes through
// Nettle, which uses the processor's SHA instructions. (libcrypto does too,
// but loading it makes a megabyte and a half of its relocations and tables
// resident for this one digest.) The slot holds a sha1_ctx.
int CC_SHA1_Init(CC_SHA1_CTX* c) {
    if (!c)
        return 0;
    auto* context = new (std::nothrow) sha1_ctx;
    if (context)
        sha1_init(context);
    // Stored even when the allocation failed: the null makes later Update and Final calls answer
    // 0.
    c->_digest = context;
    return context ? 1 : 0;
}
int CC_SHA1_Update(CC_SHA1_CTX* c, const void* data, CC_LONG len) {
    if (!c || !c->_digest || (!data && len))
        return 0;
    if (len)
        sha1_update(static_cast<sha1_ctx*>(c->_digest), len, static_cast<const uint8_t*>(data));
    return 1;
}
int CC_SHA1_Final(unsigned char* md, CC_SHA1_CTX* c) {
    if (!c || !c->_digest)
        return 0;
    // The unique_ptr takes over the context, so it is freed on each way out, including the one for
    // a null md.
    std::unique_ptr<sha1_ctx> context(static_cast<sha1_ctx*>(c->_digest));
    c->_digest = nullptr;
    if (!md)
        return 0;
    sha1_digest(context.get(), CC_SHA1_DIGEST_LENGTH, md);
    return 1;
}
unsigned char* CC_SHA1(const void* data, CC_LONG len, unsigned char* md) {
    // Checked before any hashing; empty input with a non-null md is valid and gives the digest of
    // no bytes.
    if (!md || (!data && len))
        return nullptr;
    sha1_ctx context;
    sha1_init(&context);
    if (len)
        sha1_update(&context, len, static_cast<const uint8_t*>(data));
    sha1_digest(&context, CC_SHA1_DIGEST_LENGTH, md);
    return md;
}
