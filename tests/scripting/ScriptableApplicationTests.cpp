// The scriptable application base: open events by path and URL, open events
// kept until launch has finished, its properties and the events it refuses.

#include "ServerTestObjects.h"
#include "TestSupport.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/MAEApplication.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace servertest;
using scripting_test::RaisedStatus;

namespace {

// Application whose overrides record each open request as text instead of opening anything. Files
// appear as their POSIX path, with "print " in front when printing, and URLs as "url " plus the
// address, so a test can compare opened with the expected strings.
class TestScriptingApp : public MAEApplication {
public:
    bool OpenFile(AEFileRecord& file, TAEServerEvent*, bool print) override {
        // The copied path is owned here and released below; a record without a URL is noted as
        // "?".
        CFStringRef path = file.GetURL() ? CFURLCopyFileSystemPath(file.GetURL(), kCFURLPOSIXPathStyle) : nullptr;
        opened.push_back((print ? "print " : "") + (path ? CFStringGetUTF8(path) : std::string("?")));
        if (path)
            CFRelease(path);
        return true;
    }
    bool HandlesURLScheme(CFStringRef scheme) override {
        // With no scheme set, every scheme is declined, and the null check keeps CFStringCompare
        // from getting a null string.
        return handledScheme && CFStringCompare(scheme, handledScheme, kCFCompareCaseInsensitive) == 0;
    }
    OSStatus OpenURL(TAEServerEvent*, CFStringRef, CFURLRef url, UInt32) override {
        opened.push_back("url " + CFStringGetUTF8(CFURLGetString(url)));
        return noErr;
    }

    CFStringRef handledScheme = nullptr;
    std::vector<std::string> opened;
};

// Built on the first call and never deleted, so its handlers are installed once and serve every
// test in the process. The wildcard covers all core events; 'save' belongs to another suite and
// needs its own entry.
AEDispatcher& ApplicationDispatcher() {
    static AEDispatcher* dispatcher = [] {
        auto* made = new AEDispatcher;
        made->InstallHandler(kCoreEventClass, typeWildCard, 0);
        made->InstallHandler(kAECoreSuite, DescType('save'), 0);
        return made;
    }();
    return *dispatcher;
}

class ScriptableApplication : public ::testing::Test {
protected:
    void SetUp() override {
        TestAccessor();
        ApplicationDispatcher();
        // Must be read before the new application is made, because constructing that one replaces
        // the registered application.
        previousApplication = AEValue::GetApplication();
        app = SmartPtr<TestScriptingApp>(new TestScriptingApp);  // registers itself
        folder = testsupport::MakeTemporaryFolder("app-open");
        // The space makes the path and its URL differ, as the URL form needs it escaped.
        path = (folder / "a file.txt").string();
        std::ofstream(path) << "text\n";
    }
    void TearDown() override { AEValue::SetApplication(previousApplication); }

    // An odoc event whose direct object is data of the type.
    void MakeOpenEvent(CAEDesc& event, DescType type, const std::string& bytes) {
        CAETempDesc data;
        data.SetData(bytes.data(), Size(bytes.size()), type);
        MakeEvent(event, kCoreEventClass, kAEOpenDocuments, "'----':@", data.Ptr());
    }

    SmartPtr<AEValue> previousApplication;
    SmartPtr<TestScriptingApp> app;
    std::filesystem::path folder;
    std::string path;
};

}  // namespace

TEST_F(ScriptableApplication, RegistersItselfAndAnswersItsOwnProperties) {
    EXPECT_EQ(app.Get(), AEValue::GetApplication().Get());
    EXPECT_EQ(DescType('capp'), app->GetClass());
    EXPECT_TRUE(app->IsKindOfClass('null'));
    EXPECT_TRUE(app->HasElementsOfClass('docu'));
    CAETempDesc container;
    // The application is the top of the containment hierarchy, so its container is null.
    EXPECT_EQ(typeNull, app->GetPropertyData('ctnr', container, typeWildCard, 0, nullptr, nullptr));
    CAETempDesc name;
    name.SetBoolean(true);
    EXPECT_EQ(errAENotModifiable, RaisedStatus([&] { app->SetProperty('pnam', name, 0, nullptr); }));
    EXPECT_EQ(errAENotModifiable, RaisedStatus([&] { app->SetProperty('pisf', name, 0, nullptr); }));
    CAETempDesc frontmost;
    // Only the presence of a value that can become a Boolean is checked, since whether the process
    // is frontmost depends on where the test runs.
    EXPECT_NE(0u, app->GetPropertyData('pisf', frontmost, typeWildCard, 0, nullptr, nullptr));
    EXPECT_TRUE(frontmost.CanCoerceTo(typeBoolean, 0));
    CAEObjectSpecifier specifier;
    // Filled with a number first, so the null type afterwards proves that MakeSpecifier replaced
    // the content.
    specifier.SetSInt32(5);
    EXPECT_TRUE(app->MakeSpecifier(specifier, 0, nullptr, nullptr));
    EXPECT_EQ(typeNull, specifier.GetType());
}

TEST_F(ScriptableApplication, OpensPathsAndFileURLsInAnyCaseAndHandsOtherSchemesOn) {
    // Marks the launch as complete, so the events below are sent in the application's normal
    // running state.
    app->ServeDeferredOpenEvents();
    CFStringRef pathString = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef fileURL = CFURLCreateWithFileSystemPath(nullptr, pathString, kCFURLPOSIXPathStyle, false);
    std::string url = CFStringGetUTF8(CFURLGetString(fileURL));
    CFRelease(fileURL);
    CFRelease(pathString);
    std::string upper = "FILE" + url.substr(4);

    struct Case {
        DescType type;
        std::string data;
        OSStatus status;
        // Empty means that nothing may be opened.
        std::string opened;
    };
    const Case cases[] = {
        {typeChar, path, noErr, path},  // a POSIX path
        {typeFileURL, url, noErr, path},
        {DescType('url '), upper, noErr, path},
        {DescType('url '), "ftp://host/pub/file", errAEEventNotHandled, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        app->opened.clear();
        CAETempDesc event, reply;
        MakeOpenEvent(event, c.type, c.data);
        EXPECT_EQ(c.status, SendAndWait(event, reply));
        // An empty expectation becomes an empty list, not a list holding one empty string.
        EXPECT_EQ(c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened}, app->opened);
    }
    // The same ftp event that was declined above now reaches OpenURL, because HandlesURLScheme
    // accepts its scheme.
    app->handledScheme = CFSTR("ftp");
    app->opened.clear();
    CAETempDesc event, reply;
    MakeOpenEvent(event, DescType('url '), "ftp://host/pub/file");
    EXPECT_EQ(noErr, SendAndWait(event, reply));
    EXPECT_EQ(std::vector<std::string>{"url ftp://host/pub/file"}, app->opened);
}

// Events from another process before launch has finished: see the end-to-end tests.
TEST_F(ScriptableApplication, OwnOpenEventsAreServedBeforeLaunchHasFinished) {
    CAETempDesc own, reply;
    MakeOpenEvent(own, typeFileURL, "file://" + path);
    EXPECT_EQ(noErr, SendAndWait(own, reply));
    EXPECT_EQ(1u, app->opened.size());
    // The event was served although the launch is not complete, and nothing was put aside for
    // later.
    EXPECT_FALSE(app->IsLaunchComplete());
    EXPECT_EQ(0u, app->CountDeferredOpenEvents());
    app->ServeDeferredOpenEvents();
    EXPECT_TRUE(app->IsLaunchComplete());
    // Still one: finishing the launch must not serve the same event a second time.
    EXPECT_EQ(1u, app->opened.size());
}

TEST_F(ScriptableApplication, SavingTheApplicationItselfIsRefused) {
    CAETempDesc event, reply;
    // Without a direct object the event is aimed at the application itself.
    MakeEvent(event, kAECoreSuite, DescType('save'), "");
    EXPECT_EQ(errAENoSuchObject, SendAndWait(event, reply));
    // Opening the application itself opens nothing.
    MakeEvent(event, kCoreEventClass, kAEOpenApplication, "");
    EXPECT_EQ(noErr, SendAndWait(event, reply));
    EXPECT_TRUE(app->opened.empty());
}
