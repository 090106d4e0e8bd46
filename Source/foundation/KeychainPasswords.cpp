#include "foundation/KeychainPasswords.h"

#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {


// A text as a NUL-terminated UTF-8 buffer, wiped and freed at the end of the scope.
class StUTF8 {
public:
    explicit StUTF8(CFStringRef string)
        : fBuffer(string ? CFStringAllocateBufferAndCopyToCString(string, kCFStringEncodingUTF8) : nullptr) {}
    ~StUTF8() {
        if (!fBuffer)
            return;
        volatile char* bytes = fBuffer;
        for (size_t i = 0, n = std::strlen(fBuffer); i < n; ++i)
            bytes[i] = 0;
        std::free(fBuffer);
    }
    StUTF8(const StUTF8&) = delete;
    StUTF8& operator=(const StUTF8&) = delete;

    bool Ok() const { return fBuffer != nullptr; }
    const char* Bytes() const { return fBuffer; }
    UInt32 Length() const { return fBuffer ? static_cast<UInt32>(std::strlen(fBuffer)) : 0; }

private:
    char* fBuffer;
};

// Password data of the keychain, freed at the end of the scope.
struct StPasswordData {
    void* data = nullptr;
    UInt32 length = 0;
    ~StPasswordData() { SecKeychainItemFreeContent(nullptr, data); }
};

CFStringRef Decode(const StPasswordData& password, bool allowMacRoman) {
    const auto* bytes = static_cast<const UInt8*>(password.data);
    CFStringRef text = CFStringCreateWithBytes(nullptr, bytes, password.length, kCFStringEncodingUTF8, false);
    if (!text && allowMacRoman)
        text = CFStringCreateWithBytes(nullptr, bytes, password.length, kCFStringEncodingMacRoman, false);
    return text;
}

void Set(OSStatus* err, OSStatus value) {
    if (err)
        *err = value;
}

// Finds the generic password's item (+1).
OSStatus FindGenericItem(const StUTF8& service, const StUTF8& account, StPasswordData* password,
                         SecKeychainItemRef* item) {
    return SecKeychainFindGenericPassword(nullptr, service.Length(), service.Bytes(), account.Length(),
                                          account.Bytes(), password ? &password->length : nullptr,
                                          password ? &password->data : nullptr, item);
}

OSStatus CreateGenericItem(const StUTF8& label, const StUTF8& description, const StUTF8& account,
                           const StUTF8& service, const StUTF8& password) {
    SecKeychainAttribute attributes[] = {
        {kSecLabelItemAttr, label.Length(), const_cast<char*>(label.Bytes())},
        {kSecDescriptionItemAttr, description.Length(), const_cast<char*>(description.Bytes())},
        {kSecAccountItemAttr, account.Length(), const_cast<char*>(account.Bytes())},
        {kSecServiceItemAttr, service.Length(), const_cast<char*>(service.Bytes())},
    };
    SecKeychainAttributeList list = {4, attributes};
    return SecKeychainItemCreateFromContent(kSecGenericPasswordItemClass, &list, password.Length(), password.Bytes(),
                                            nullptr, nullptr, nullptr);
}

}  // namespace

CFStringRef CopyInternetPassword(CFStringRef server, CFStringRef account, UInt16 port, SecProtocolType protocol,
                                 SecKeychainItemRef* item, OSStatus* err) {
    if (item)
        *item = nullptr;
    if (!server || !account) {
        Set(err, paramErr);
        return nullptr;
    }
    StUTF8 serverName(server), accountName(account);
    if (!serverName.Ok() || !accountName.Ok()) {
        Set(err, coreFoundationUnknownErr);
        return nullptr;
    }
    StPasswordData password;
    SecKeychainItemRef found = nullptr;
    OSStatus status = SecKeychainFindInternetPassword(
        nullptr, serverName.Length(), serverName.Bytes(), 0, nullptr, accountName.Length(), accountName.Bytes(), 0,
        nullptr, port, protocol, kSecAuthenticationTypeDefault, &password.length, &password.data, &found);
    auto foundItem = Adopt(found);
    CFStringRef text = nullptr;
    if (status == noErr) {
        text = Decode(password, true);
        if (!text)
            status = coreFoundationUnknownErr;
    }
    if (found && item && text)
        *item = foundItem.Detach();
    Set(err, status);
    return text;
}

OSStatus SetInternetPassword(CFStringRef server, CFStringRef account, UInt16 port, SecProtocolType protocol,
                             CFStringRef password) {
    if (!password)
        return paramErr;
    if (CFStringGetLength(password) == 0)
        return userCanceledErr;
    SecKeychainItemRef item = nullptr;
    OSStatus status = noErr;
    auto stored = Adopt(CopyInternetPassword(server, account, port, protocol, &item, &status));
    auto storedItem = Adopt(item);
    StUTF8 newPassword(password);
    if (status == noErr) {
        if (!newPassword.Ok())
            status = coreFoundationUnknownErr;
        else if (CFStringCompare(stored, password, 0) != kCFCompareEqualTo)
            status = SecKeychainItemModifyAttributesAndData(item, nullptr, newPassword.Length(), newPassword.Bytes());
    } else if (status == errSecItemNotFound) {
        StUTF8 serverName(server), accountName(account);
        if (!serverName.Ok() || !accountName.Ok() || !newPassword.Ok())
            status = coreFoundationUnknownErr;
        else
            status = SecKeychainAddInternetPassword(nullptr, serverName.Length(), serverName.Bytes(), 0, nullptr,
                                                    accountName.Length(), accountName.Bytes(), 0, nullptr, port,
                                                    protocol, kSecAuthenticationTypeDefault, newPassword.Length(),
                                                    newPassword.Bytes(), nullptr);
    }
    return status;
}

OSStatus SetGenericPassword(CFStringRef label, CFStringRef description, CFStringRef account, CFStringRef service,
                            CFStringRef password) {
    if (!label || !description || !account || !service || !password)
        return paramErr;
    StUTF8 labelText(label), descriptionText(description), accountName(account), serviceName(service),
        passwordText(password);
    if (!labelText.Ok() || !descriptionText.Ok() || !accountName.Ok() || !serviceName.Ok() || !passwordText.Ok())
        return coreFoundationUnknownErr;
    OSStatus status = CreateGenericItem(labelText, descriptionText, accountName, serviceName, passwordText);
    if (status != errSecDuplicateItem)
        return status;
    SecKeychainItemRef existing = nullptr;
    status = FindGenericItem(serviceName, accountName, nullptr, &existing);
    if (status != noErr)
        return status;
    if (!existing)
        return coreFoundationUnknownErr;
    status = SecKeychainItemDelete(Adopt(existing));
    if (status != noErr)
        return status;
    return CreateGenericItem(labelText, descriptionText, accountName, serviceName, passwordText);
}

CFStringRef CopyGenericPassword(CFStringRef service, CFStringRef account, OSStatus* err) {
    if (!service || !account) {
        Set(err, paramErr);
        return nullptr;
    }
    StUTF8 serviceName(service), accountName(account);
    if (!serviceName.Ok() || !accountName.Ok()) {
        Set(err, coreFoundationUnknownErr);
        return nullptr;
    }
    StPasswordData password;
    const OSStatus status = FindGenericItem(serviceName, accountName, &password, nullptr);
    Set(err, status);
    if (status == errSecItemNotFound)
        return CFStringCreateWithUTF8("");
    if (status != noErr)
        return nullptr;
    CFStringRef text = Decode(password, false);
    if (!text)
        Set(err, coreFoundationUnknownErr);
    return text;
}

OSStatus DeleteGenericPassword(CFStringRef service, CFStringRef account) {
    if (!service || !account)
        return paramErr;
    StUTF8 serviceName(service), accountName(account);
    if (!serviceName.Ok() || !accountName.Ok())
        return coreFoundationUnknownErr;
    SecKeychainItemRef item = nullptr;
    OSStatus status = FindGenericItem(serviceName, accountName, nullptr, &item);
    if (status != noErr)
        return status;
    return SecKeychainItemDelete(Adopt(item));
}
