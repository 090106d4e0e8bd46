#include "CommonCrypto/CommonDigest.h"

#include <QCryptographicHash>

#include <cstring>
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

int CC_SHA1_Init(CC_SHA1_CTX* c) { return c ? Start(&c->_digest, QCryptographicHash::Sha1) : 0; }
int CC_SHA1_Update(CC_SHA1_CTX* c, const void* data, CC_LONG len) { return c ? Feed(c->_digest, data, len) : 0; }
int CC_SHA1_Final(unsigned char* md, CC_SHA1_CTX* c) {
    return c ? Finish(md, &c->_digest, CC_SHA1_DIGEST_LENGTH) : 0;
}
unsigned char* CC_SHA1(const void* data, CC_LONG len, unsigned char* md) {
    return OneShot(data, len, md, QCryptographicHash::Sha1, CC_SHA1_DIGEST_LENGTH);
}
