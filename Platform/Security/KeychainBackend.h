#pragma once
// The stores behind the keychain functions.

#include "Security/SecKeychain.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::keychain {

// Secret bytes, wiped when they go.
class SecretBytes {
public:
    SecretBytes() = default;
    SecretBytes(const void* data, size_t length);
    SecretBytes(const SecretBytes& other) : SecretBytes(other.data(), other.size()) {}
    SecretBytes& operator=(const SecretBytes& other);
    ~SecretBytes();

    const UInt8* data() const { return fBytes.data(); }
    size_t size() const { return fBytes.size(); }
    bool operator==(const SecretBytes& other) const { return fBytes == other.fBytes; }

private:
    void wipe();
    std::vector<UInt8> fBytes;
};

// An item: its class, its attributes (names, ports and codes as text) and its secret.
struct Record {
    SecItemClass itemClass = 0;
    std::map<SecKeychainAttrType, std::string> attributes;
    SecretBytes secret;

    // The attributes that tell items apart.
    static const std::vector<SecKeychainAttrType>& IdentityTags(SecItemClass itemClass);
    // Whether this record has every attribute of the query, equal.
    bool Matches(SecItemClass queryClass, const std::map<SecKeychainAttrType, std::string>& query) const;
    bool SameIdentity(const Record& other) const;
};

class Backend {
public:
    virtual ~Backend() = default;
    // The first item of the class matching the query; errSecItemNotFound when none.
    virtual OSStatus Find(SecItemClass itemClass, const std::map<SecKeychainAttrType, std::string>& query,
                          Record* found) = 0;
    // errSecDuplicateItem when an item of the same identity exists.
    virtual OSStatus Add(const Record& record) = 0;
    // Replaces the item `existing` names by `updated`.
    virtual OSStatus Update(const Record& existing, const Record& updated) = 0;
    virtual OSStatus Remove(const Record& existing) = 0;
};

Backend& InMemoryBackend();
Backend& SecretServiceBackend();
void ResetInMemoryBackend();
UInt32 InMemoryWriteCount();

}  // namespace platform::keychain
