#pragma once
// Keychain services: internet and generic passwords, found, added, changed
// and deleted by their attributes. The items live in one of two stores:
//   - the Secret Service of the desktop session (through libsecret), the
//     default; without a reachable session bus it answers errSecNotAvailable
//     and nothing is stored anywhere;
//   - a store in this process's memory, for tests (environment
//     QUILLET_KEYCHAIN_BACKEND=memory, or SecKeychainSelectBackend).
// Passwords are never written to a file or a log here.
//
// The keychain arguments (search lists, keychains, access objects) are not
// used: there is one keychain. Names are UTF-8 bytes with their lengths.

#include "CoreFoundation/CFBase.h"

#include <memory>

enum : OSStatus {
    errSecSuccess = 0,
    errSecUnimplemented = -4,
    errSecParam = -50,
    errSecAllocate = -108,
    errSecUserCanceled = -128,
    errSecNotAvailable = -25291,
    errSecReadOnly = -25292,
    errSecAuthFailed = -25293,
    errSecNoSuchKeychain = -25294,
    errSecDuplicateItem = -25299,
    errSecItemNotFound = -25300,
    errSecInteractionNotAllowed = -25308,
};

using SecProtocolType = OSType;
enum : SecProtocolType {
    kSecProtocolTypeAny = 0,
    kSecProtocolTypeFTP = 'ftp ',
    kSecProtocolTypeFTPS = 'ftps',
    kSecProtocolTypeSSH = 'ssh ',
    kSecProtocolTypeHTTP = 'http',
    kSecProtocolTypeHTTPS = 'htps',
    kSecProtocolTypeSMB = 'smb ',
    kSecProtocolTypeAFP = 'afp ',
};

using SecAuthenticationType = OSType;
enum : SecAuthenticationType {
    kSecAuthenticationTypeAny = 0,
    kSecAuthenticationTypeDefault = 'dflt',
};

using SecItemClass = OSType;
enum : SecItemClass {
    kSecInternetPasswordItemClass = 'inet',
    kSecGenericPasswordItemClass = 'genp',
};

using SecKeychainAttrType = OSType;
enum : SecKeychainAttrType {
    kSecLabelItemAttr = 'labl',
    kSecDescriptionItemAttr = 'desc',
    kSecCommentItemAttr = 'icmt',
    kSecAccountItemAttr = 'acct',
    kSecServiceItemAttr = 'svce',
    kSecSecurityDomainItemAttr = 'sdmn',
    kSecServerItemAttr = 'srvr',
    kSecAuthenticationTypeItemAttr = 'atyp',
    kSecPortItemAttr = 'port',
    kSecPathItemAttr = 'path',
    kSecProtocolItemAttr = 'ptcl',
};

struct SecKeychainAttribute {
    SecKeychainAttrType tag;
    UInt32 length;
    void* data;
};

struct SecKeychainAttributeList {
    UInt32 count;
    SecKeychainAttribute* attr;
};

struct OpaqueSecKeychainRef;
using SecKeychainRef = OpaqueSecKeychainRef*;
struct OpaqueSecAccessRef;
using SecAccessRef = OpaqueSecAccessRef*;

namespace platform::keychain {
struct Record;
}

// An item found or added: it names the item by its attributes.
class OpaqueSecKeychainItemRef : public NSObject {
public:
    explicit OpaqueSecKeychainItemRef(std::unique_ptr<platform::keychain::Record> record);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    const char* className() const override { return "SecKeychainItem"; }

    platform::keychain::Record& record() const { return *fRecord; }

protected:
    ~OpaqueSecKeychainItemRef() override;

private:
    std::unique_ptr<platform::keychain::Record> fRecord;
};
using SecKeychainItemRef = OpaqueSecKeychainItemRef*;

CFTypeID SecKeychainItemGetTypeID();

// Finds the internet password of the server and account (the other criteria
// only when given: a security domain or path of length 0, port 0, protocol
// and authentication type 0 match any). passwordData (free it with
// SecKeychainItemFreeContent) and itemRef (+1) are set when asked for.
OSStatus SecKeychainFindInternetPassword(CFTypeRef keychainOrArray, UInt32 serverNameLength, const char* serverName,
                                         UInt32 securityDomainLength, const char* securityDomain,
                                         UInt32 accountNameLength, const char* accountName, UInt32 pathLength,
                                         const char* path, UInt16 port, SecProtocolType protocol,
                                         SecAuthenticationType authenticationType, UInt32* passwordLength,
                                         void** passwordData, SecKeychainItemRef* itemRef);
// errSecDuplicateItem when an item with the same attributes exists.
OSStatus SecKeychainAddInternetPassword(SecKeychainRef keychain, UInt32 serverNameLength, const char* serverName,
                                        UInt32 securityDomainLength, const char* securityDomain,
                                        UInt32 accountNameLength, const char* accountName, UInt32 pathLength,
                                        const char* path, UInt16 port, SecProtocolType protocol,
                                        SecAuthenticationType authenticationType, UInt32 passwordLength,
                                        const void* passwordData, SecKeychainItemRef* itemRef);
OSStatus SecKeychainFindGenericPassword(CFTypeRef keychainOrArray, UInt32 serviceNameLength, const char* serviceName,
                                        UInt32 accountNameLength, const char* accountName, UInt32* passwordLength,
                                        void** passwordData, SecKeychainItemRef* itemRef);
OSStatus SecKeychainAddGenericPassword(SecKeychainRef keychain, UInt32 serviceNameLength, const char* serviceName,
                                       UInt32 accountNameLength, const char* accountName, UInt32 passwordLength,
                                       const void* passwordData, SecKeychainItemRef* itemRef);
// A new item of the class from its attributes and data; errSecDuplicateItem
// when one with the same service and account (generic) or server, account,
// port, protocol, security domain, path and authentication type (internet) exists.
OSStatus SecKeychainItemCreateFromContent(SecItemClass itemClass, SecKeychainAttributeList* attrList, UInt32 length,
                                          const void* data, SecKeychainRef keychainRef, SecAccessRef initialAccess,
                                          SecKeychainItemRef* itemRef);
// Changes the given attributes (none when null) and the data (unchanged when null).
OSStatus SecKeychainItemModifyAttributesAndData(SecKeychainItemRef itemRef, const SecKeychainAttributeList* attrList,
                                                UInt32 length, const void* data);
OSStatus SecKeychainItemDelete(SecKeychainItemRef itemRef);
// Frees password data answered by the find functions (wiped first).
OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList* attrList, void* data);
// The text of a status, or null (+1).
CFStringRef SecCopyErrorMessageString(OSStatus status, void* reserved);

// Ours: where the items live.
enum SecKeychainBackend {
    kSecKeychainBackendSecretService = 0,
    kSecKeychainBackendInMemory = 1,
};
// Chooses the store for the rest of the process (the environment's choice
// until called); answers the previous one.
SecKeychainBackend SecKeychainSelectBackend(SecKeychainBackend backend);
// Empties the in-memory store.
void SecKeychainResetInMemoryStore();
// How many times the in-memory store was written (added to, changed, deleted from).
UInt32 SecKeychainInMemoryWriteCount();
