/*
 * Holds secrets and item records, and keeps the keychain store that lives in this process's
 * memory. Lookups compare a query with the stored attribute texts, while adding, updating and
 * removing go by the identity attributes of the class, so a secret or a label never tells two
 * items apart. Store operations take the store's mutex and copy records in or out, so callers hold
 * no pointer into the vector. Successful writes are counted until the next reset.
 */
#include "Security/KeychainBackend.h"

#include <cstring>
#include <mutex>

namespace platform::keychain {

SecretBytes::SecretBytes(const void* data, size_t length) {
    if (data && length) {
        const auto* bytes = static_cast<const UInt8*>(data);
        fBytes.assign(bytes, bytes + length);
    }
}

SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
    if (this != &other) {
        // Wiped first, because vector assignment may reuse or release the old buffer without
        // clearing it.
        wipe();
        fBytes = other.fBytes;
    }
    return *this;
}

SecretBytes::~SecretBytes() { wipe(); }

// Writes through a volatile pointer, since the compiler could otherwise drop stores to memory that
// is about to be released.
void SecretBytes::wipe() {
    volatile UInt8* bytes = fBytes.data();
    for (size_t i = 0; i < fBytes.size(); ++i)
        bytes[i] = 0;
    fBytes.clear();
}

const std::vector<SecKeychainAttrType>& Record::IdentityTags(SecItemClass itemClass) {
    static const std::vector<SecKeychainAttrType> internet = {
        kSecServerItemAttr, kSecSecurityDomainItemAttr, kSecAccountItemAttr,           kSecPathItemAttr,
        kSecPortItemAttr,   kSecProtocolItemAttr,       kSecAuthenticationTypeItemAttr};
    static const std::vector<SecKeychainAttrType> generic = {kSecServiceItemAttr, kSecAccountItemAttr};
    static const std::vector<SecKeychainAttrType> none;
    if (itemClass == kSecInternetPasswordItemClass)
        return internet;
    if (itemClass == kSecGenericPasswordItemClass)
        return generic;
    return none;
}

// Attributes the query leaves out are not compared, so an empty query fits any record of the
// class. A queried attribute the record lacks is a mismatch, even when the queried text is empty.
bool Record::Matches(SecItemClass queryClass, const std::map<SecKeychainAttrType, std::string>& query) const {
    if (queryClass != itemClass)
        return false;
    for (const auto& [tag, value] : query) {
        auto found = attributes.find(tag);
        if (found == attributes.end() || found->second != value)
            return false;
    }
    return true;
}

// Unlike Matches, this treats a missing attribute as empty text. Attributes outside the identity
// tags are ignored.
bool Record::SameIdentity(const Record& other) const {
    if (other.itemClass != itemClass)
        return false;
    for (SecKeychainAttrType tag : IdentityTags(itemClass)) {
        auto mine = attributes.find(tag);
        auto theirs = other.attributes.find(tag);
        const std::string a = mine == attributes.end() ? std::string() : mine->second;
        const std::string b = theirs == other.attributes.end() ? std::string() : theirs->second;
        if (a != b)
            return false;
    }
    return true;
}

namespace {

// The items of this process, in the order they were added.
class MemoryStore : public Backend {
public:
    OSStatus Find(SecItemClass itemClass, const std::map<SecKeychainAttrType, std::string>& query,
                  Record* found) override {
        std::lock_guard lock(fMutex);
        for (const Record& record : fRecords)
            if (record.Matches(itemClass, query)) {
                *found = record;
                return errSecSuccess;
            }
        return errSecItemNotFound;
    }

    OSStatus Add(const Record& record) override {
        std::lock_guard lock(fMutex);
        for (const Record& existing : fRecords)
            if (existing.SameIdentity(record))
                return errSecDuplicateItem;
        fRecords.push_back(record);
        ++fWrites;
        return errSecSuccess;
    }

    OSStatus Update(const Record& existing, const Record& updated) override {
        std::lock_guard lock(fMutex);
        // Nothing is written until the whole list has been scanned. Renaming account "a" to "b"
        // while another record has "b" answers errSecDuplicateItem and leaves both as they were.
        // The record being changed is tested against `existing` first, so it never counts as its
        // own duplicate.
        Record* target = nullptr;
        for (Record& record : fRecords) {
            if (record.SameIdentity(existing))
                target = &record;
            else if (record.SameIdentity(updated))
                return errSecDuplicateItem;
        }
        if (!target)
            return errSecItemNotFound;
        *target = updated;
        ++fWrites;
        return errSecSuccess;
    }

    OSStatus Remove(const Record& existing) override {
        std::lock_guard lock(fMutex);
        for (auto it = fRecords.begin(); it != fRecords.end(); ++it)
            if (it->SameIdentity(existing)) {
                fRecords.erase(it);
                ++fWrites;
                return errSecSuccess;
            }
        return errSecItemNotFound;
    }

    void Reset() {
        std::lock_guard lock(fMutex);
        fRecords.clear();
        fWrites = 0;
    }

    UInt32 Writes() {
        std::lock_guard lock(fMutex);
        return fWrites;
    }

private:
    std::mutex fMutex;
    std::vector<Record> fRecords;
    UInt32 fWrites = 0;
};

MemoryStore& TheMemoryStore() {
    static MemoryStore store;
    return store;
}

}  // namespace

Backend& InMemoryBackend() { return TheMemoryStore(); }
void ResetInMemoryBackend() { TheMemoryStore().Reset(); }
UInt32 InMemoryWriteCount() { return TheMemoryStore().Writes(); }

}  // namespace platform::keychain
