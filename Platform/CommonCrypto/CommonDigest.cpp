#include "CommonCrypto/CommonDigest.h"

#include <QCryptographicHash>
// The plain digest calls are marked deprecated in favour of the digest
// objects; see CC_SHA1_Init.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

QCryptographicHash* Digest(void* p) { return static_cast<QCryptographicHash*>(p); }

int Start(void** slot, QCryptographicHash::Algorithm algorithm) {
    if (!slot)
        return 0;
    *slot = new (std::nothrow) QCryptographicHash(algorithm);
    return *slot ? 1 : 0;
}

int Feed(void* slot, const void* data, CC_LONG len) {
    if (!slot || (!data && len))
        return 0;
    if (len)
        Digest(slot)->addData(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(len)));
    return 1;
}

int Finish(unsigned char* md, void** slot, unsigned length) {
    if (!slot || !*slot)
        return 0;
    QCryptographicHash* digest = Digest(*slot);
    *slot = nullptr;
    int ok = 0;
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
// libcrypto, which uses the processor's SHA instructions. Its digest-object
// layer is not used: setting it up at the first file reads two megabytes of
// the library that the plain SHA-1 calls never touch. The slot holds a SHA_CTX.
int CC_SHA1_Init(CC_SHA1_CTX* c) {
    if (!c)
        return 0;
    auto context = std::make_unique<SHA_CTX>();
    const bool started = SHA1_Init(context.get()) == 1;
    c->_digest = started ? context.release() : nullptr;
    return started ? 1 : 0;
}
int CC_SHA1_Update(CC_SHA1_CTX* c, const void* data, CC_LONG len) {
    if (!c || !c->_digest || (!data && len))
        return 0;
    return len == 0 || SHA1_Update(static_cast<SHA_CTX*>(c->_digest), data, len) == 1 ? 1 : 0;
}
int CC_SHA1_Final(unsigned char* md, CC_SHA1_CTX* c) {
    if (!c || !c->_digest)
        return 0;
    std::unique_ptr<SHA_CTX> context(static_cast<SHA_CTX*>(c->_digest));
    c->_digest = nullptr;
    unsigned char digest[SHA_DIGEST_LENGTH];
    const bool done = SHA1_Final(digest, context.get()) == 1;
    if (done && md)
        memcpy(md, digest, CC_SHA1_DIGEST_LENGTH);
    return done && md ? 1 : 0;
}
unsigned char* CC_SHA1(const void* data, CC_LONG len, unsigned char* md) {
    if (!md || (!data && len))
        return nullptr;
    return SHA1(static_cast<const unsigned char*>(data), len, md) ? md : nullptr;
}
