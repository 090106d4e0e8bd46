// The software-update delegate on a system without an update service.

#include "app/XQSWSoftwareUpdateDelegate.h"

#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

TEST(SoftwareUpdateDelegate, AnswersTheServiceAndTellsThatUpdatesComeFromElsewhere) {
    InstallSoftwareUpdateDelegate();
    XQSWSoftwareUpdateDelegate* delegate = XQSWSoftwareUpdateDelegate::Shared();
    ASSERT_NE(delegate, nullptr);
    InstallSoftwareUpdateDelegate();
    EXPECT_EQ(XQSWSoftwareUpdateDelegate::Shared(), delegate);  // once per process

    UInt32 eventClass = 0, eventID = 0;
    delegate->getQuitEventClass(&eventClass, &eventID);
    EXPECT_EQ(eventClass, UInt32('Q*lt'));
    EXPECT_EQ(eventID, UInt32('zzzZ'));
    EXPECT_FALSE(delegate->updatingIsDisabledForSite());
    EXPECT_FALSE(IsSoftwareUpdatingDisabled());

    // The check fails with a status that says why, and leaves the default feed in place.
    EXPECT_EQ(CheckForUpdatesWithFeedURL(CFSTR("https://updates.example/feed")), kSoftwareUpdateUnavailableErr);
    EXPECT_EQ(delegate->feedURLString(), nullptr);
    auto text = Adopt(CreateErrorDescriptionString(kSoftwareUpdateUnavailableErr));
    ASSERT_TRUE(text);
    EXPECT_NE(CFStringGetUTF8(text).find("package manager"), std::string::npos) << CFStringGetUTF8(text);
}
