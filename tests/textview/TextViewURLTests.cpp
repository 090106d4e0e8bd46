// Opening the URL at the insertion point: the URL is found around the caret,
// selected, given the scheme it lacks and handed to Launch Services (whose
// opener the test replaces to see the URLs); a URL wrapped over lines opens
// as one; a command-click opens the URL under it once the double-click
// interval has passed without a second click.

#include "TextViewTestSupport.h"

#include "CoreServices/LaunchServicesOpen.h"
#include "HIToolbox/CarbonEventQueue.h"

using namespace textviewtest;

namespace {

std::vector<std::string>& Opened() {
    static std::vector<std::string> opened;
    return opened;
}

OSStatus RecordURL(CFURLRef url, LSLaunchFlags) {
    Opened().push_back(CFStringGetUTF8(CFURLGetString(url)));
    return noErr;
}

// A point on the text just right of offset 12 (inside the URL of the rows below).
HIPoint PointInURL(TextViewWindow& w) {
    CGPoint baseline = {};
    PEOffsetToCGPoint(w.view->GetActivePEView(), 12, &baseline);
    return {baseline.x + 1, baseline.y - 3};
}

class TextViewURL : public ::testing::Test {
protected:
    void SetUp() override {
        Opened().clear();
        PlatformSetURLOpener(&RecordURL);
    }
    void TearDown() override { PlatformSetURLOpener(nullptr); }
};

TEST_F(TextViewURL, TheURLAtTheCaretIsSelectedAndOpenedWithTheSchemeItLacks) {
    struct Row {
        const char* text;
        const char* selectedAfter;
        const char* opened;  // null: nothing
    } rows[] = {
        {"visit www.exa|mple.com today", "visit [www.example.com] today", "http://www.example.com"},
        {"write to bob@exam|ple.org soon", "write to [bob@example.org] soon", "mailto:bob@example.org"},
        {"see https://a.example/do|cs now", "see [https://a.example/docs] now", "https://a.example/docs"},
        {"plain te|xt only", "plain te|xt only", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Opened().clear();
        TextViewWindow w(row.text);
        w.view->OpenURLAtSelection(false);
        EXPECT_EQ(w.Marked(), row.selectedAfter);
        if (row.opened) {
            ASSERT_EQ(Opened().size(), 1u);
            EXPECT_EQ(Opened()[0], row.opened);
        } else {
            EXPECT_TRUE(Opened().empty());
        }
    }
}

TEST_F(TextViewURL, AWrappedURLOpensAsOne) {
    EXPECT_EQ(OpenURLString(CFSTR("https://host.example/\n      path/rest\n  ?q=1"), false), noErr);
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_EQ(Opened()[0], "https://host.example/path/rest?q=1");
    EXPECT_EQ(OpenURLString(nullptr, false), paramErr);
    EXPECT_EQ(OpenURLString(CFSTR(""), false), noErr);
    EXPECT_EQ(Opened().size(), 1u);
}

TEST_F(TextViewURL, AURLWithoutASchemeIsNeverHandedToTheOpener) {
    // "-x" could read as an option of the desktop's opener.
    EXPECT_EQ(OpenURLString(CFSTR("-x"), false), paramErr);
    EXPECT_EQ(OpenURLString(CFSTR("--help"), false), paramErr);
    EXPECT_TRUE(Opened().empty());
}

TEST_F(TextViewURL, ACommandClickOpensTheURLAfterTheDoubleClickInterval) {
    TextViewWindow w("go to https://quillet.example/x now|");
    const HIPoint point = PointInURL(w);
    Click(w, point, cmdKey);
    EXPECT_TRUE(w.view->IsURLCheckPending());
    EXPECT_TRUE(Opened().empty());
    testsupport::RunMainLoopUntil([] { return !Opened().empty(); }, std::chrono::seconds(2));
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_EQ(Opened()[0], "https://quillet.example/x");
    EXPECT_FALSE(w.view->IsURLCheckPending());
}

TEST_F(TextViewURL, ASecondClickCancelsTheURLCheck) {
    TextViewWindow w("go to https://quillet.example/x now|");
    const HIPoint point = PointInURL(w);
    Click(w, point, cmdKey);
    Click(w, point);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(int(PlatformDoubleClickInterval() * 1000) + 100));
    EXPECT_TRUE(Opened().empty());
}

}  // namespace
