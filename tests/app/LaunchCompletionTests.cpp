// What finishing a launch does in this process: the start-up items, the
// notices of the modifier keys held at launch, the question about the
// recovery files, the windows to reopen, and the application controller's
// notices.

#include "Foundation/NSUserNotification.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/CarbonEvents.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/CApplication.h"
#include "app/SupportFolders.h"
#include "app/ZendrelApplicationController.h"
#include "documents/AutoSaveRecovery.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : "(null)"; }

fs::path SupportSubfolder(const char* name) {
    FSRef folder;
    auto named = Adopt(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
    EXPECT_EQ(FindSupportSubfolderNamed(kUserDomain, const_cast<NSString*>(named.Get()), true, &folder), noErr);
    return _FSRefGetPath(&folder);
}

class LaunchCompletion : public ::testing::Test {
protected:
    void SetUp() override {
        std::string identifier = "org.quillet.test.launch." + std::to_string(getpid());
        auto name = Adopt(CFStringCreateWithCString(nullptr, identifier.c_str(), kCFStringEncodingUTF8));
        CApplication::SetEventServerIdentifier(name.Get());
        fPrevious = SetModalResponder([this](const ModalQuestion& question) {
            fQuestions.push_back(question.title);
            return fAnswer;
        });
        NSUserNotificationCenter::defaultUserNotificationCenter()->removeAllDeliveredNotifications();
        // A start-up item that notes it ran.
        fItems = SupportSubfolder("Startup Items");
        fMarker = fItems.parent_path() / ("ran-" + std::to_string(getpid()));
        fs::remove(fMarker);
        std::ofstream(fItems / "note.sh") << "#!/bin/sh\necho ran >> '" << fMarker.string() << "'\n";
        chmod((fItems / "note.sh").c_str(), 0755);
    }
    void TearDown() override {
        fApplication = SmartPtr<CApplication>();
        NoteInputState(0, 0, HIPoint{0, 0}, false);
        SetModalResponder(fPrevious);
        std::error_code ignored;
        fs::remove_all(fItems, ignored);
        fs::remove(fMarker, ignored);
    }

    // The application made while the keys are held, its launch finished.
    void LaunchHolding(UInt32 modifiers) {
        NoteInputState(modifiers, 0, HIPoint{0, 0}, false);
        CreateApplication(fApplication);
        ASSERT_TRUE(fApplication);
        fApplication->FinishLaunching();
    }

    // Start-up items run from the event loop and programs are let go: the
    // loop runs until the item's mark appears or the time is up.
    bool StartupItemRan(double seconds) const {
        for (int i = 0; i < seconds * 20 && !fs::exists(fMarker); ++i)
            RunCurrentEventLoop(0.05);
        return fs::exists(fMarker);
    }

    std::vector<std::string> NoticeTitles() const {
        std::vector<std::string> titles;
        for (NSUserNotification* notice : NSUserNotificationCenter::defaultUserNotificationCenter()->deliveredNotifications())
            titles.push_back(UTF8(notice->title()));
        return titles;
    }

    SmartPtr<CApplication> fApplication;
    ModalResponder fPrevious;
    std::vector<std::string> fQuestions;
    int fAnswer = 0;
    fs::path fItems, fMarker;
};

// The keys held at launch, and what they leave out and say.
TEST_F(LaunchCompletion, TheKeysHeldAtLaunchDecideTheStartUpItemsAndTheNotice) {
    const struct {
        UInt32 modifiers;
        bool itemsRun;
        const char* notice;  // null: none
    } cases[] = {
        {0, true, nullptr},
        {shiftKey, false, "The Shift key was held down"},
        {optionKey, false, "The Option key was held down"},
        {shiftKey | optionKey, false, "The Shift key was held down"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modifiers);
        NSUserNotificationCenter::defaultUserNotificationCenter()->removeAllDeliveredNotifications();
        fs::remove(fMarker);
        LaunchHolding(c.modifiers);
        EXPECT_EQ(StartupItemRan(c.itemsRun ? 10 : 0.5), c.itemsRun);
        if (c.notice) {
            ASSERT_EQ(NoticeTitles(), std::vector<std::string>{c.notice});
            NSUserNotification* notice =
                NSUserNotificationCenter::defaultUserNotificationCenter()->deliveredNotifications().back();
            EXPECT_EQ(UTF8(notice->informativeText()).rfind("Quillet did not ", 0), 0u) << UTF8(notice->informativeText());
            EXPECT_FALSE(notice->hasActionButton());
        } else {
            EXPECT_TRUE(NoticeTitles().empty());
        }
        EXPECT_TRUE(fQuestions.empty());
        fApplication = SmartPtr<CApplication>();
    }
}

// Shift, Control and Command together ask about the recovery files:
// Discard moves them away, Preserve keeps them.
TEST_F(LaunchCompletion, ShiftControlAndCommandOfferToDiscardTheRecoveryFiles) {
    for (const int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        NSURL* folderURL = GetAutoSaveRecoveryFolder(true);
        ASSERT_TRUE(folderURL);
        const fs::path folder = CFStringGetUTF8(Adopt(CFURLCopyFileSystemPath(folderURL, kCFURLPOSIXPathStyle)).Get());
        const fs::path recovery = folder / "kept-by-test.autosave";
        std::ofstream(recovery) << "recovery";
        fQuestions.clear();
        fAnswer = answer;
        LaunchHolding(shiftKey | controlKey | cmdKey);
        ASSERT_EQ(fQuestions, std::vector<std::string>{"Discard auto-recover information?"});
        EXPECT_EQ(fs::exists(recovery), answer == 1) << "Preserve keeps the file, Discard moves it away";
        EXPECT_EQ(NoticeTitles().back(), "The Shift key was held down");
        std::error_code ignored;
        fs::remove(recovery, ignored);
        fApplication = SmartPtr<CApplication>();
    }
}

// Codes of windows nobody can make, and entries that are no codes, are
// passed over.
TEST_F(LaunchCompletion, WindowsThatCannotBeReopenedArePassedOver) {
    CPrefManager::MakeShared();
    CFStringRef entries[] = {CFSTR("zzzz"), CFSTR("not a code"), CFSTR("qqqq")};
    auto codes = Adopt(CFArrayCreate(nullptr, reinterpret_cast<const void**>(entries), 3, &kCFTypeArrayCallBacks));
    CPrefManager::Shared()->SetArray(CFSTR("PropertyWindowsToReopen"), codes.Get());
    LaunchHolding(0);
    EXPECT_EQ(fApplication->ReopenPropertyWindows(), noErr);
    // Nothing open with a position key: the list written at quit is empty.
    fApplication->SavePropertyWindowsToReopen();
    auto written = Adopt(CPrefManager::Shared()->CopyArray(CFSTR("PropertyWindowsToReopen"), nullptr));
    ASSERT_TRUE(written);
    EXPECT_EQ(CFArrayGetCount(written.Get()), 0);
}

// The controller's notices: an "OK" button exactly when sticky, presented
// in front only with bit 0 of the flags or "ForceNotificationsInForeground".
TEST_F(LaunchCompletion, TheControllersNoticesFollowTheirFlags) {
    CPrefManager::MakeShared();
    ZendrelApplicationController* controller = ZendrelApplicationController::sharedController();
    EXPECT_EQ(controller, ZendrelApplicationController::sharedController());
    NSUserNotificationCenter* center = NSUserNotificationCenter::defaultUserNotificationCenter();
    const struct {
        bool sticky;
        UInt32 flags;
        bool forced;
        bool presented;
    } cases[] = {{false, 0, false, false}, {true, 0, false, false}, {false, 1, false, true}, {false, 0, true, true}};
    for (const auto& c : cases) {
        CPrefManager::Shared()->SetBoolean(CFSTR("ForceNotificationsInForeground"), c.forced);
        controller->notifyWithTitle(CFSTR("Title"), CFSTR("Text"), CFSTR("Title"), nullptr, 1, c.sticky, nullptr,
                                    c.flags);
        NSUserNotification* notice = center->deliveredNotifications().back();
        EXPECT_EQ(notice->hasActionButton(), c.sticky);
        EXPECT_EQ(UTF8(notice->actionButtonTitle()), c.sticky ? "OK" : "(null)");
        EXPECT_EQ(UTF8(notice->informativeText()), "Text");
        EXPECT_EQ(notice->isPresented(), c.presented);  // the offscreen program is always in front
    }
    CPrefManager::Shared()->SetBoolean(CFSTR("ForceNotificationsInForeground"), false);
}

}  // namespace
