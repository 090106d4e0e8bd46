#include "Security/KeychainBackend.h"
#include "foundation/KeychainPasswords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Take(CFStringRef string) {
    if (!string)
        return "<null>";
    std::string text = CFStringGetUTF8(string);
    CFRelease(string);
    return text;
}

class KeychainPasswordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fPrevious = SecKeychainSelectBackend(kSecKeychainBackendInMemory);
        SecKeychainResetInMemoryStore();
    }
    void TearDown() override {
        SecKeychainResetInMemoryStore();
        SecKeychainSelectBackend(fPrevious);
    }
    SecKeychainBackend fPrevious = kSecKeychainBackendSecretService;
};

TEST_F(KeychainPasswordsTest, InternetPasswordIsWrittenOnlyWhenItChanges) {
    const CFStringRef server = CFSTR("sftp.example.org");
    const CFStringRef account = CFSTR("anna");
    ASSERT_EQ(SetInternetPassword(server, account, 22, kSecProtocolTypeSSH, CFSTR("p\u00E4ss")), noErr);
    EXPECT_EQ(SecKeychainInMemoryWriteCount(), 1u);
    ASSERT_EQ(SetInternetPassword(server, account, 22, kSecProtocolTypeSSH, CFSTR("p\u00E4ss")), noErr);
    EXPECT_EQ(SecKeychainInMemoryWriteCount(), 1u);  // equal: not written again
    ASSERT_EQ(SetInternetPassword(server, account, 22, kSecProtocolTypeSSH, CFSTR("P\u00E4ss")), noErr);
    EXPECT_EQ(SecKeychainInMemoryWriteCount(), 2u);  // differs in case only: written

    OSStatus err = -1;
    SecKeychainItemRef item = nullptr;
    EXPECT_EQ(Take(CopyInternetPassword(server, account, 22, kSecProtocolTypeSSH, &item, &err)), "P\xC3\xA4ss");
    EXPECT_EQ(err, noErr);
    ASSERT_NE(item, nullptr);
    CFRelease(item);
    // Another port or protocol is another item.
    EXPECT_EQ(Take(CopyInternetPassword(server, account, 21, kSecProtocolTypeSSH, nullptr, &err)), "<null>");
    EXPECT_EQ(err, errSecItemNotFound);
    EXPECT_EQ(Take(CopyInternetPassword(server, account, 22, kSecProtocolTypeFTP, nullptr, &err)), "<null>");
    EXPECT_EQ(err, errSecItemNotFound);
}

TEST_F(KeychainPasswordsTest, InternetPasswordArguments) {
    EXPECT_EQ(SetInternetPassword(CFSTR("s"), CFSTR("a"), 21, kSecProtocolTypeFTP, CFSTR("")), userCanceledErr);
    EXPECT_EQ(SecKeychainInMemoryWriteCount(), 0u);
    EXPECT_EQ(SetInternetPassword(CFSTR("s"), CFSTR("a"), 21, kSecProtocolTypeFTP, nullptr), paramErr);
    EXPECT_EQ(SetInternetPassword(nullptr, CFSTR("a"), 21, kSecProtocolTypeFTP, CFSTR("x")), paramErr);
    OSStatus err = 0;
    EXPECT_EQ(CopyInternetPassword(CFSTR("s"), nullptr, 21, kSecProtocolTypeFTP, nullptr, &err), nullptr);
    EXPECT_EQ(err, paramErr);
}

TEST_F(KeychainPasswordsTest, GenericPasswords) {
    OSStatus err = 0;
    EXPECT_EQ(Take(CopyGenericPassword(CFSTR("Quillet Sync"), CFSTR("anna"), &err)), "");
    EXPECT_EQ(err, errSecItemNotFound);

    ASSERT_EQ(SetGenericPassword(CFSTR("Label 1"), CFSTR("Desc 1"), CFSTR("anna"), CFSTR("Quillet Sync"), CFSTR("one")),
              noErr);
    EXPECT_EQ(Take(CopyGenericPassword(CFSTR("Quillet Sync"), CFSTR("anna"), &err)), "one");
    EXPECT_EQ(err, noErr);

    // The same service and account: the item is replaced, label and description with it.
    ASSERT_EQ(SetGenericPassword(CFSTR("Label 2"), CFSTR("Desc 2"), CFSTR("anna"), CFSTR("Quillet Sync"), CFSTR("two")),
              noErr);
    EXPECT_EQ(Take(CopyGenericPassword(CFSTR("Quillet Sync"), CFSTR("anna"), &err)), "two");
    SecKeychainItemRef item = nullptr;
    ASSERT_EQ(SecKeychainFindGenericPassword(nullptr, 12, "Quillet Sync", 4, "anna", nullptr, nullptr, &item), noErr);
    EXPECT_EQ(item->record().attributes[kSecLabelItemAttr], "Label 2");
    EXPECT_EQ(item->record().attributes[kSecDescriptionItemAttr], "Desc 2");
    CFRelease(item);

    ASSERT_EQ(DeleteGenericPassword(CFSTR("Quillet Sync"), CFSTR("anna")), noErr);
    EXPECT_EQ(DeleteGenericPassword(CFSTR("Quillet Sync"), CFSTR("anna")), errSecItemNotFound);
    EXPECT_EQ(Take(CopyGenericPassword(CFSTR("Quillet Sync"), CFSTR("anna"), &err)), "");

    EXPECT_EQ(SetGenericPassword(CFSTR("l"), nullptr, CFSTR("a"), CFSTR("s"), CFSTR("p")), paramErr);
    EXPECT_EQ(DeleteGenericPassword(nullptr, CFSTR("a")), paramErr);
    EXPECT_EQ(CopyGenericPassword(CFSTR("s"), nullptr, &err), nullptr);
    EXPECT_EQ(err, paramErr);
}

}  // namespace
