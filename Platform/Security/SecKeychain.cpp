/*
 * Turns the C-style keychain calls into attribute maps and records for the selected store. Find
 * calls build a query from the criteria given and add calls build a full record; both end in a
 * shared helper that calls the store and fills the caller's outputs. An item reference carries the
 * attributes but no secret, and changing or deleting through it looks the item up again by
 * identity. Password data handed out has a hidden length in front and must come back through
 * SecKeychainItemFreeContent.
 */
#include "Security/SecKeychain.h"

#include "CoreFoundation/CFString.h"
#include "Security/KeychainBackend.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

using platform::keychain::Backend;
using platform::keychain::Record;
using platform::keychain::SecretBytes;

namespace {

using Attributes = std::map<SecKeychainAttrType, std::string>;

// One registration serves the class's static and virtual type functions and the public getter, so
// they agree.
const CFTypeID kItemTypeID = _CFRegisterTypeID("SecKeychainItem");

SecKeychainBackend InitialBackend() {
    const char* chosen = std::getenv("QUILLET_KEYCHAIN_BACKEND");
    return chosen && std::string_view(chosen) == "memory" ? kSecKeychainBackendInMemory
                                                          : kSecKeychainBackendSecretService;
}

// The environment is read once, when the choice is first needed; changing the variable later has
// no effect. The value is atomic because the selection may be read on one thread while another
// replaces it.
std::atomic<int>& SelectedBackend() {
    static std::atomic<int> selected{InitialBackend()};
    return selected;
}

// Asked anew for each operation, so an item reference obtained from one store is looked up in the
// other after a switch.
Backend& CurrentBackend() {
    return SelectedBackend() == kSecKeychainBackendInMemory ? platform::keychain::InMemoryBackend()
                                                            : platform::keychain::SecretServiceBackend();
}

// The bytes need no terminator, as the length decides. Null gives empty text whatever the length
// says.
std::string Text(const char* bytes, UInt32 length) { return bytes ? std::string(bytes, length) : std::string(); }

// Numbers are stored as decimal text, so port 443 becomes "443". Adding, finding and changing must
// all use this form, because the in-memory store compares attributes as strings.
std::string Code(UInt32 value) { return std::to_string(value); }

// Password data handed to the caller: the length sits before the bytes, so
// that SecKeychainItemFreeContent can wipe them.
void* CopyOut(const SecretBytes& secret) {
    // Room for the length, the secret and a closing zero byte. With an 8-byte size_t a 5-byte
    // secret takes 14 bytes and the caller gets the address 8 bytes in. An empty secret still
    // yields a non-null pointer, which leaves null to mean that allocation failed.
    auto* block = static_cast<UInt8*>(std::malloc(sizeof(size_t) + secret.size() + 1));
    if (!block)
        return nullptr;
    const size_t length = secret.size();
    std::memcpy(block, &length, sizeof length);
    if (length)
        std::memcpy(block + sizeof length, secret.data(), length);
    // The zero is a convenience for readers of C strings and is not part of the reported length.
    block[sizeof length + length] = 0;
    return block + sizeof length;
}

// Fills just the outputs asked for. The password is copied before the item reference is made, so a
// failed allocation returns with no reference to release.
OSStatus Answer(const Record& found, UInt32* passwordLength, void** passwordData, SecKeychainItemRef* itemRef) {
    if (passwordData) {
        *passwordData = CopyOut(found.secret);
        if (!*passwordData)
            return errSecAllocate;
    }
    if (passwordLength)
        *passwordLength = static_cast<UInt32>(found.secret.size());
    if (itemRef) {
        auto copy = std::make_unique<Record>(found);
        // The reference needs only the attributes to name its item; keeping the secret would leave
        // another copy in memory for as long as the reference lives.
        copy->secret = SecretBytes();
        *itemRef = new OpaqueSecKeychainItemRef(std::move(copy));
    }
    return errSecSuccess;
}

OSStatus FindAndAnswer(SecItemClass itemClass, const Attributes& query, UInt32* passwordLength, void** passwordData,
                       SecKeychainItemRef* itemRef) {
    // Cleared before the lookup so that a failed find leaves null pointers, not stale ones.
    // passwordLength is written only on success.
    if (itemRef)
        *itemRef = nullptr;
    if (passwordData)
        *passwordData = nullptr;
    Record found;
    const OSStatus status = CurrentBackend().Find(itemClass, query, &found);
    if (status != errSecSuccess)
        return status;
    return Answer(found, passwordLength, passwordData, itemRef);
}

OSStatus AddAndAnswer(Record record, SecKeychainItemRef* itemRef) {
    if (itemRef)
        *itemRef = nullptr;
    // Gives each identity attribute a value, keeping those already set. Matches rejects a record
    // that lacks a queried tag, so without the empty entries a later change through the item
    // reference, which queries the full identity, would not find the item in memory.
    for (SecKeychainAttrType tag : Record::IdentityTags(record.itemClass))
        record.attributes.emplace(tag, std::string());
    const OSStatus status = CurrentBackend().Add(record);
    if (status != errSecSuccess)
        return status;
    return Answer(record, nullptr, nullptr, itemRef);
}

// Merges the list into the map: listed tags are replaced, others stay, and the last entry wins
// when a tag is repeated. The list must have passed ValidList, since its array is read here
// without a check.
void ApplyAttributes(const SecKeychainAttributeList* list, Attributes* attributes) {
    if (!list)
        return;
    for (UInt32 i = 0; i < list->count; ++i) {
        const SecKeychainAttribute& attribute = list->attr[i];
        const auto* bytes = static_cast<const char*>(attribute.data);
        // These three arrive as binary integers in native byte order and are turned into the
        // decimal text that the add and find calls use. The copy through memcpy works for data of
        // any alignment.
        if (attribute.tag == kSecPortItemAttr || attribute.tag == kSecProtocolItemAttr ||
            attribute.tag == kSecAuthenticationTypeItemAttr) {
            UInt32 value = 0;
            if (bytes && attribute.length == sizeof value)
                std::memcpy(&value, bytes, sizeof value);
            (*attributes)[attribute.tag] = Code(value);
        } else {
            (*attributes)[attribute.tag] = Text(bytes, bytes ? attribute.length : 0);
        }
    }
}

// A null list is valid and means no attributes. An empty list may have a null array, and an
// attribute of length 0 may have null data.
bool ValidList(const SecKeychainAttributeList* list) {
    if (!list)
        return true;
    if (list->count && !list->attr)
        return false;
    for (UInt32 i = 0; i < list->count; ++i)
        if (list->attr[i].length && !list->attr[i].data)
            return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

OpaqueSecKeychainItemRef::OpaqueSecKeychainItemRef(std::unique_ptr<Record> record) : fRecord(std::move(record)) {}
// Defined here because the header only declares Record, and unique_ptr needs the complete type to
// delete it.
OpaqueSecKeychainItemRef::~OpaqueSecKeychainItemRef() = default;
CFTypeID OpaqueSecKeychainItemRef::TypeID() { return kItemTypeID; }
CFTypeID OpaqueSecKeychainItemRef::typeID() const { return kItemTypeID; }
CFTypeID SecKeychainItemGetTypeID() { return kItemTypeID; }

OSStatus SecKeychainFindInternetPassword(CFTypeRef, UInt32 serverNameLength, const char* serverName,
                                         UInt32 securityDomainLength, const char* securityDomain,
                                         UInt32 accountNameLength, const char* accountName, UInt32 pathLength,
                                         const char* path, UInt16 port, SecProtocolType protocol,
                                         SecAuthenticationType authenticationType, UInt32* passwordLength,
                                         void** passwordData, SecKeychainItemRef* itemRef) {
    Attributes query;
    // Server and account become criteria whenever their pointer is given, so length 0 searches for
    // an empty name. Domain and path also need a length above 0, and the numbers must be nonzero.
    // Port 0 therefore matches any port, while 443 matches only items stored with "443".
    if (serverName)
        query[kSecServerItemAttr] = Text(serverName, serverNameLength);
    if (accountName)
        query[kSecAccountItemAttr] = Text(accountName, accountNameLength);
    if (securityDomain && securityDomainLength)
        query[kSecSecurityDomainItemAttr] = Text(securityDomain, securityDomainLength);
    if (path && pathLength)
        query[kSecPathItemAttr] = Text(path, pathLength);
    if (port)
        query[kSecPortItemAttr] = Code(port);
    if (protocol)
        query[kSecProtocolItemAttr] = Code(protocol);
    if (authenticationType)
        query[kSecAuthenticationTypeItemAttr] = Code(authenticationType);
    return FindAndAnswer(kSecInternetPasswordItemClass, query, passwordLength, passwordData, itemRef);
}

OSStatus SecKeychainAddInternetPassword(SecKeychainRef, UInt32 serverNameLength, const char* serverName,
                                        UInt32 securityDomainLength, const char* securityDomain,
                                        UInt32 accountNameLength, const char* accountName, UInt32 pathLength,
                                        const char* path, UInt16 port, SecProtocolType protocol,
                                        SecAuthenticationType authenticationType, UInt32 passwordLength,
                                        const void* passwordData, SecKeychainItemRef* itemRef) {
    // Only the server is required. A null password is accepted with length 0 and stores an empty
    // secret.
    if (!serverName || (passwordLength && !passwordData))
        return errSecParam;
    Record record;
    record.itemClass = kSecInternetPasswordItemClass;
    // Unlike a search, this records omitted values too: a null path becomes empty text and port 0
    // becomes "0". They count in the identity, so the same server and account may be stored once
    // for each port.
    record.attributes[kSecServerItemAttr] = Text(serverName, serverNameLength);
    record.attributes[kSecSecurityDomainItemAttr] = Text(securityDomain, securityDomainLength);
    record.attributes[kSecAccountItemAttr] = Text(accountName, accountNameLength);
    record.attributes[kSecPathItemAttr] = Text(path, pathLength);
    record.attributes[kSecPortItemAttr] = Code(port);
    record.attributes[kSecProtocolItemAttr] = Code(protocol);
    record.attributes[kSecAuthenticationTypeItemAttr] = Code(authenticationType);
    record.secret = SecretBytes(passwordData, passwordLength);
    return AddAndAnswer(std::move(record), itemRef);
}

OSStatus SecKeychainFindGenericPassword(CFTypeRef, UInt32 serviceNameLength, const char* serviceName,
                                        UInt32 accountNameLength, const char* accountName, UInt32* passwordLength,
                                        void** passwordData, SecKeychainItemRef* itemRef) {
    // With neither name given the query is empty and fits any generic password; the in-memory
    // store then answers the one added first.
    Attributes query;
    if (serviceName)
        query[kSecServiceItemAttr] = Text(serviceName, serviceNameLength);
    if (accountName)
        query[kSecAccountItemAttr] = Text(accountName, accountNameLength);
    return FindAndAnswer(kSecGenericPasswordItemClass, query, passwordLength, passwordData, itemRef);
}

OSStatus SecKeychainAddGenericPassword(SecKeychainRef, UInt32 serviceNameLength, const char* serviceName,
                                       UInt32 accountNameLength, const char* accountName, UInt32 passwordLength,
                                       const void* passwordData, SecKeychainItemRef* itemRef) {
    // The service is required, while a missing account is stored as empty text and is part of the
    // identity like any other.
    if (!serviceName || (passwordLength && !passwordData))
        return errSecParam;
    Record record;
    record.itemClass = kSecGenericPasswordItemClass;
    record.attributes[kSecServiceItemAttr] = Text(serviceName, serviceNameLength);
    record.attributes[kSecAccountItemAttr] = Text(accountName, accountNameLength);
    record.secret = SecretBytes(passwordData, passwordLength);
    return AddAndAnswer(std::move(record), itemRef);
}

OSStatus SecKeychainItemCreateFromContent(SecItemClass itemClass, SecKeychainAttributeList* attrList, UInt32 length,
                                          const void* data, SecKeychainRef, SecAccessRef, SecKeychainItemRef* itemRef) {
    // Other classes have no identity tags, so the store could not tell their items apart.
    if (itemClass != kSecInternetPasswordItemClass && itemClass != kSecGenericPasswordItemClass)
        return errSecUnimplemented;
    // Checked before the list is read or the data copied, as neither step checks for itself.
    if (!ValidList(attrList) || (length && !data))
        return errSecParam;
    Record record;
    record.itemClass = itemClass;
    ApplyAttributes(attrList, &record.attributes);
    record.secret = SecretBytes(data, length);
    return AddAndAnswer(std::move(record), itemRef);
}

// Reads the stored item, applies the changes to a copy and writes that back. The item reference
// changes only after the store has accepted the update, so after a failure it still names the old
// item.
OSStatus SecKeychainItemModifyAttributesAndData(SecKeychainItemRef itemRef, const SecKeychainAttributeList* attrList,
                                                UInt32 length, const void* data) {
    if (!itemRef || !ValidList(attrList) || (length && !data))
        return errSecParam;
    Record& existing = itemRef->record();
    Record current;
    Attributes identity;
    // Only the identity is queried, because a label or comment may have changed through another
    // reference since this one was made. operator[] adds empty text for a tag the reference lacks.
    for (SecKeychainAttrType tag : Record::IdentityTags(existing.itemClass))
        identity[tag] = existing.attributes[tag];
    OSStatus status = CurrentBackend().Find(existing.itemClass, identity, &current);
    if (status != errSecSuccess)
        return status;
    // Starts from the stored item rather than the reference, which has no secret; otherwise
    // changing only attributes would erase the password.
    Record updated = current;
    ApplyAttributes(attrList, &updated.attributes);
    // Null data keeps the password, whereas non-null data of length 0 sets it to empty.
    if (data)
        updated.secret = SecretBytes(data, length);
    status = CurrentBackend().Update(current, updated);
    if (status == errSecSuccess) {
        // The reference takes over the new identity. After an account change from "a" to "b", a
        // later change or delete through it must look for "b".
        existing = updated;
        existing.secret = SecretBytes();
    }
    return status;
}

OSStatus SecKeychainItemDelete(SecKeychainItemRef itemRef) {
    if (!itemRef)
        return errSecParam;
    // The stored item goes but the reference stays the caller's to release. The in-memory store
    // answers errSecItemNotFound if it is deleted again.
    return CurrentBackend().Remove(itemRef->record());
}

OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList*, void* data) {
    if (!data)
        return errSecSuccess;
    // Steps back to the length CopyOut put before the bytes, so `data` must be exactly the pointer
    // a find call answered, not one moved along or allocated elsewhere.
    auto* block = static_cast<UInt8*>(data) - sizeof(size_t);
    size_t length = 0;
    std::memcpy(&length, block, sizeof length);
    // Volatile keeps the compiler from dropping the wipe just before the memory is freed.
    volatile UInt8* bytes = static_cast<UInt8*>(data);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = 0;
    std::free(block);
    return errSecSuccess;
}

CFStringRef SecCopyErrorMessageString(OSStatus status, void*) {
    const char* text = nullptr;
    switch (status) {
    case errSecSuccess: text = "No error."; break;
    case errSecParam: text = "One or more parameters passed to a function were not valid."; break;
    case errSecAllocate: text = "Failed to allocate memory."; break;
    case errSecUserCanceled: text = "User canceled the operation."; break;
    case errSecNotAvailable: text = "No keychain is available: the Secret Service of the session cannot be reached."; break;
    case errSecDuplicateItem: text = "The specified item already exists in the keychain."; break;
    case errSecItemNotFound: text = "The specified item could not be found in the keychain."; break;
    case errSecInteractionNotAllowed: text = "User interaction is not allowed."; break;
    case errSecAuthFailed: text = "The user name or passphrase you entered is not correct."; break;
    // Codes without a text here, such as errSecReadOnly, answer null, so callers must check before
    // using the string.
    default: return nullptr;
    }
    return CFStringCreateWithUTF8(text);
}

SecKeychainBackend SecKeychainSelectBackend(SecKeychainBackend backend) {
    // Exchanging in one atomic step means that two threads switching at once each get the value
    // they really replaced. No items move between the stores.
    return static_cast<SecKeychainBackend>(SelectedBackend().exchange(backend));
}

// Acts on the in-memory store whichever store is selected, and sets its write count back to 0.
void SecKeychainResetInMemoryStore() { platform::keychain::ResetInMemoryBackend(); }

UInt32 SecKeychainInMemoryWriteCount() { return platform::keychain::InMemoryWriteCount(); }
