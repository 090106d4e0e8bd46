// Display changes reach the application object as its two broadcasts: every
// change of the arrangement says it will change, and only a change of what
// the desktop covers says the desktop shape changed.

#include "Graphics/CGDisplay.h"
#include "app/CApplication.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Heard : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject*, void*) override {
        if (message && (CFEqual(message, kMsgApplicationScreenConfigurationWillChange) ||
                        CFEqual(message, kMsgApplicationDesktopShapeDidChange)))
            messages.push_back(apptest::UTF8(message));
    }
    std::vector<std::string> messages;
};

TEST(DisplayChanges, OnlyAChangeOfTheDesktopsShapeIsToldAsOne) {
    SmartPtr<CApplication> application;
    apptest::StartTestApplication(application, "displays");
    ASSERT_TRUE(application);
    const std::vector<CGDisplayArrangementEntry> original = testsupport::CurrentDisplayArrangement();
    ASSERT_FALSE(original.empty());
    const CGDirectDisplayID a = original.front().display, b = a + 1000;
    const auto apply = [](std::vector<CGDisplayArrangementEntry> entries) {
        ASSERT_EQ(CGDisplayApplyArrangement(entries.data(), uint32_t(entries.size())), kCGErrorSuccess);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
    };
    apply({{a, CGRectMake(0, 0, 1440, 900)}, {b, CGRectMake(1440, 0, 1440, 900)}});
    Heard heard;
    application->AddListener(&heard);
    // The two displays trade places: the desktop covers what it did.
    apply({{a, CGRectMake(1440, 0, 1440, 900)}, {b, CGRectMake(0, 0, 1440, 900)}});
    EXPECT_EQ(heard.messages, (std::vector<std::string>{"ApplicationScreenConfigurationWillChange"}));
    heard.messages.clear();
    // One goes: the desktop shrinks.
    apply({{a, CGRectMake(0, 0, 1440, 900)}});
    EXPECT_EQ(heard.messages, (std::vector<std::string>{"ApplicationScreenConfigurationWillChange",
                                                        "ApplicationDesktopShapeDidChange"}));
    application->RemoveListener(&heard);
    CGDisplayApplyArrangement(original.data(), uint32_t(original.size()));
    apptest::StopTestApplication(application, std::chrono::milliseconds(200));
}

}  // namespace
