// The connection holder: identifiers, protocol switches, relayed messages.

#include "remote/CFileTransferrer.h"

#include "foundation/BroadcastMessages.h"

#include <gtest/gtest.h>

namespace {

struct Heard : CListener {
    void ListenToMessage(CFStringRef message, TObject* object, void*) override {
        if (message == kMsgTolvarMsgFileTransferClientConnectionLost)
            from.push_back(object);
    }
    std::vector<TObject*> from;
};

// A client that says its connection was lost.
void Lose(CFileTransferClient* client) {
    client->BroadcastMessageWithObject(kMsgTolvarMsgFileTransferClientConnectionLost, client);
}

TEST(FileTransferrer, IdentifiersFollowEachOtherAndADisconnectRetiresOne) {
    SmartPtr<CFileTransferrer> first = CFileTransferrer::Create(true);
    SmartPtr<CFileTransferrer> second = CFileTransferrer::Create(false);
    const UInt32 n = first->GetIdentifier();
    EXPECT_EQ(second->GetIdentifier(), n + 1);
    EXPECT_EQ(CFTPClientManager::Shared().FindTransferrer(n), first.Get());
    first->Disconnect();
    EXPECT_EQ(first->GetIdentifier(), n + 2);
    EXPECT_EQ(CFTPClientManager::Shared().FindTransferrer(n), nullptr);
    const UInt32 gone = second->GetIdentifier();
    second = nullptr;
    EXPECT_EQ(CFTPClientManager::Shared().FindTransferrer(gone), nullptr);
}

TEST(FileTransferrer, SwitchingProtocolReplacesTheClientAndOnlyTheNewOneIsHeard) {
    SmartPtr<CFileTransferrer> transferrer = CFileTransferrer::Create(false);
    CFileTransferClient* ftp = transferrer->GetClient();
    ASSERT_EQ(transferrer->SetProtocol(false), noErr);
    EXPECT_EQ(transferrer->GetClient(), ftp);
    EXPECT_FALSE(ftp->IsSFTP());

    Heard heard;
    transferrer->AddListener(&heard);
    SmartPtr<CFileTransferClient> old(ftp);
    ASSERT_EQ(transferrer->SetProtocol(true), noErr);
    EXPECT_TRUE(transferrer->GetClient()->IsSFTP());
    Lose(old.Get());
    EXPECT_TRUE(heard.from.empty());
    Lose(transferrer->GetClient());
    EXPECT_EQ(heard.from, std::vector<TObject*>{transferrer->GetClient()});
    transferrer->RemoveListener(&heard);
}

}  // namespace
