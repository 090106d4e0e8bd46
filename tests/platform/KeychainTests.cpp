/*
 * Checks adding, finding, changing and deleting passwords through the SecKeychain calls. The
 * fixture switches to the in-memory backend and empties it before a test, then empties it again
 * and puts the previous backend back, so no test sees another's items. Two tests work on that
 * store, one with internet and one with generic passwords. The last one selects the Secret Service
 * backend with no bus to reach and expects errors instead of results. The store's write counter
 * shows which calls really changed something.
 */
#include "Security/SecKeychain.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Sets an environment variable (or removes it) for the scope.
class StEnvironment {
public:
    // Copies the old value, because the pointer from getenv may stop being valid once setenv or
    // unsetenv changes the variable. A null value removes the variable for the scope.
    StEnvironment(const char* name, const char* value) : fName(name) {
        if (const char* old = std::getenv(name))
            fOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~StEnvironment() {
        if (fOld)
            setenv(fName, fOld->c_str(), 1);
        else
            unsetenv(fName);
    }

private:
    // Only the pointer is kept, so the name has to outlive the guard; the string literals used
    // here do.
    const char* fName;
    // Empty optional means the variable was not set before, which differs from set to an empty
    // string: the first is removed again, the second restored.
    std::optional<std::string> fOld;
};

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is chosen before the reset, and the call returns the one it replaces for
        // TearDown to restore.
        fPrevious = SecKeychainSelectBackend(kSecKeychainBackendInMemory);
        SecKeychainResetInMemoryStore();
    }
    // gtest runs this after a failed ASSERT too, so a test that stops halfway leaves neither items
    // nor its backend behind.
    void TearDown() override {
        SecKeychainResetInMemoryStore();
        SecKeychainSelectBackend(fPrevious);
    }

    // Fixes the protocol and authentication type and leaves out security domain and path, so items
    // differ only by server, account and port. Lengths are passed explicitly and no terminator
    // counts. A caller that asks for item must release it.
    static OSStatus AddInternet(const std::string& server, const std::string& account, UInt16 port,
                                const std::string& password, SecKeychainItemRef* item = nullptr) {
        return SecKeychainAddInternetPassword(nullptr, static_cast<UInt32>(server.size()), server.data(), 0, nullptr,
                                              static_cast<UInt32>(account.size()), account.data(), 0, nullptr, port,
                                              kSecProtocolTypeFTP, kSecAuthenticationTypeDefault,
                                              static_cast<UInt32>(password.size()), password.data(), item);
    }
    // Pass a null password to ask only whether an item exists. On failure password keeps its old
    // contents, so check the status first.
    static OSStatus FindInternet(const std::string& server, const std::string& account, UInt16 port,
                                 std::string* password, SecKeychainItemRef* item = nullptr) {
        UInt32 length = 0;
        void* data = nullptr;
        OSStatus status = SecKeychainFindInternetPassword(
            nullptr, static_cast<UInt32>(server.size()), server.data(), 0, nullptr,
            static_cast<UInt32>(account.size()), account.data(), 0, nullptr, port, kSecProtocolTypeFTP,
            kSecAuthenticationTypeDefault, &length, password ? &data : nullptr, item);
        if (status == errSecSuccess && password) {
            // The returned bytes carry no terminator, hence the length. They are copied before the
            // keychain's buffer is freed.
            password->assign(static_cast<const char*>(data), length);
            SecKeychainItemFreeContent(nullptr, data);
        }
        return status;
    }

    SecKeychainBackend fPrevious = kSecKeychainBackendSecretService;
};

TEST_F(KeychainTest, InternetPasswordsAddFindModifyDelete) {
    ASSERT_EQ(AddInternet("ftp.example.org", "anna", 21, "s3cret"), errSecSuccess);
    // The password is not part of an item's identity. The same server, account and port is refused
    // even with other data, and the find below still gets "s3cret".
    EXPECT_EQ(AddInternet("ftp.example.org", "anna", 21, "other"), errSecDuplicateItem);
    // A different port alone makes a separate item.
    ASSERT_EQ(AddInternet("ftp.example.org", "anna", 2121, "port2121"), errSecSuccess);

    std::string password;
    SecKeychainItemRef item = nullptr;
    ASSERT_EQ(FindInternet("ftp.example.org", "anna", 21, &password, &item), errSecSuccess);
    EXPECT_EQ(password, "s3cret");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(FindInternet("ftp.example.org", "anna", 2121, &password), errSecSuccess);
    EXPECT_EQ(password, "port2121");
    EXPECT_EQ(FindInternet("ftp.example.org", "bert", 21, &password), errSecItemNotFound);
    // Port 0 matches any port.
    EXPECT_EQ(FindInternet("ftp.example.org", "anna", 0, nullptr), errSecSuccess);

    // The null attribute list leaves the attributes as they are, so the same search finds the item
    // afterwards with the new 3-byte password.
    ASSERT_EQ(SecKeychainItemModifyAttributesAndData(item, nullptr, 3, "new"), errSecSuccess);
    EXPECT_EQ(FindInternet("ftp.example.org", "anna", 21, &password), errSecSuccess);
    EXPECT_EQ(password, "new");
    ASSERT_EQ(SecKeychainItemDelete(item), errSecSuccess);
    // The reference outlives the stored item: calls on it answer "not found", and it still needs
    // its CFRelease at the end.
    EXPECT_EQ(SecKeychainItemDelete(item), errSecItemNotFound);
    EXPECT_EQ(SecKeychainItemModifyAttributesAndData(item, nullptr, 1, "x"), errSecItemNotFound);
    EXPECT_EQ(FindInternet("ftp.example.org", "anna", 21, &password), errSecItemNotFound);
    CFRelease(item);
}

TEST_F(KeychainTest, GenericItemsFromContent) {
    // Writable arrays, because an attribute holds a non-const data pointer. The lengths below
    // leave out the terminator, so "Label" is 5.
    char label[] = "Label", service[] = "svc", account[] = "me";
    SecKeychainAttribute attributes[] = {{kSecLabelItemAttr, 5, label},
                                         {kSecServiceItemAttr, 3, service},
                                         {kSecAccountItemAttr, 2, account}};
    SecKeychainAttributeList list = {3, attributes};
    SecKeychainItemRef item = nullptr;
    ASSERT_EQ(SecKeychainItemCreateFromContent(kSecGenericPasswordItemClass, &list, 4, "pass", nullptr, nullptr, &item),
              errSecSuccess);
    EXPECT_EQ(SecKeychainItemCreateFromContent(kSecGenericPasswordItemClass, &list, 4, "pass", nullptr, nullptr, nullptr),
              errSecDuplicateItem);
    UInt32 length = 0;
    void* data = nullptr;
    ASSERT_EQ(SecKeychainFindGenericPassword(nullptr, 3, "svc", 2, "me", &length, &data, nullptr), errSecSuccess);
    EXPECT_EQ(std::string(static_cast<char*>(data), length), "pass");
    SecKeychainItemFreeContent(nullptr, data);
    EXPECT_EQ(SecKeychainFindGenericPassword(nullptr, 3, "svc", 3, "you", &length, nullptr, nullptr),
              errSecItemNotFound);
    ASSERT_EQ(SecKeychainItemDelete(item), errSecSuccess);
    CFRelease(item);
    // The class is not one of the password classes, so it is turned down as unimplemented.
    EXPECT_EQ(SecKeychainItemCreateFromContent('cert', &list, 0, nullptr, nullptr, nullptr, nullptr), errSecUnimplemented);
    // Claims one attribute but has no array, which must be reported as a bad parameter.
    SecKeychainAttributeList broken = {1, nullptr};
    EXPECT_EQ(SecKeychainItemCreateFromContent(kSecGenericPasswordItemClass, &broken, 0, nullptr, nullptr, nullptr, nullptr),
              errSecParam);
    // Finds and refused creates do not count, so the duplicate, the unknown class and the broken
    // list leave the number at 2.
    EXPECT_EQ(SecKeychainInMemoryWriteCount(), 2u);  // one add, one delete
}

// Without a session bus, the Secret Service store answers "not available"
// and stores nothing anywhere.
TEST_F(KeychainTest, SecretServiceWithoutASessionBusIsNotAvailable) {
    SecKeychainSelectBackend(kSecKeychainBackendSecretService);
    // D-Bus clients may look for a socket called bus in XDG_RUNTIME_DIR when no address is set. A
    // fresh folder keeps them from finding the session bus of whoever runs the test.
    const auto runtime = testsupport::MakeTemporaryFolder("runtime");
    struct Case {
        const char* busAddress;
    };
    for (const Case& c : {Case{nullptr}, Case{"unix:path=/nonexistent/quillet-test-bus"}}) {
        SCOPED_TRACE(c.busAddress ? c.busAddress : "no bus address");
        StEnvironment bus("DBUS_SESSION_BUS_ADDRESS", c.busAddress);
        StEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime.c_str());
        EXPECT_EQ(AddInternet("ftp.example.org", "anna", 21, "s3cret"), errSecNotAvailable);
        std::string password;
        EXPECT_EQ(FindInternet("ftp.example.org", "anna", 21, &password), errSecNotAvailable);
        EXPECT_EQ(SecKeychainFindGenericPassword(nullptr, 3, "svc", 2, "me", nullptr, nullptr, nullptr),
                  errSecNotAvailable);
    }
    CFStringRef message = SecCopyErrorMessageString(errSecNotAvailable, nullptr);
    ASSERT_NE(message, nullptr);
    CFRelease(message);
    // The failed calls must not have fallen back to the in-memory store.
    EXPECT_EQ(SecKeychainInMemoryWriteCount(), 0u);
}

}  // namespace
