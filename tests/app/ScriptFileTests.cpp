// Files that reach the application in this process: script files run as
// the Scripts menu runs them (real files in a temporary folder, real child
// processes; what the user would be told is read through the modal
// responder), and a save aimed at the application with a file reference.

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFURL.h"
#include "Dispatch/Dispatch.h"
#include "documents/CDocument.h"
#include "documents/MAEDocManager.h"
#include "scripting/AEUtilities.h"
#include "CoreFoundation/ModalAnswers.h"
#include "CoreFoundation/CFString.h"
#include "app/CApplication.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEValue.h"
#include "scripting/CAERecord.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Calls the application's script runner and its event handlers directly, and judges them by the
// returned status, the text shown to the user and the files left on disk. Write makes a file in
// the fixture's folder, and Run passes its path on with two fixed arguments while a responder
// records what is told. The save test works through events sent to the process itself. The
// application object is created after its event identifier is set and released before that
// identifier and the folder go.
class ScriptFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from sharing an
        // identifier, and the folder below is named in the same way.
        const std::string identifier = "org.quillet.test.scriptfiles." + std::to_string(getpid());
        auto name = Adopt(CFStringCreateWithUTF8(identifier));
        CApplication::SetEventServerIdentifier(name.Get());
        CreateApplication(fApplication);
        ASSERT_TRUE(fApplication);
        fFolder = fs::temp_directory_path() / ("quillet-scripts-" + std::to_string(getpid()));
        fs::create_directories(fFolder);
    }
    void TearDown() override {
        fApplication = SmartPtr<CApplication>();
        CApplication::SetEventServerIdentifier(nullptr);
        std::error_code ignored;
        fs::remove_all(fFolder, ignored);
    }
    std::string Write(const std::string& name, const std::string& text, bool executable) {
        const fs::path path = fFolder / name;
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before the mode is set and before the script can be run.
        std::ofstream(path) << text;
        // Both modes give access to the owner alone. Only the execute bit differs, and the "not
        // executable" case depends on it.
        chmod(path.c_str(), executable ? 0700 : 0600);
        return path.string();
    }
    // Runs the script; what the user was told ("" when nothing), and the status.
    std::string Run(const std::string& path, OSStatus* status, const char* handler = nullptr,
                    AppleEvent* reply = nullptr) {
        // Stays empty when no question is asked. A second question would replace the first one's
        // text.
        std::string told;
        StModalResponder responder([&told](const ModalQuestion& question) {
            told = question.title + " / " + question.informativeText;
            return question.defaultButton;
        });
        *status = fApplication->RunScriptFile(path, handler, {"one", "two words"}, reply);
        return told;
    }
    SmartPtr<CApplication> fApplication;
    fs::path fFolder;
};

TEST_F(ScriptFiles, AScriptRunsInItsFolderAndItsFailureIsToldOnce) {
    // The script names its output without a folder, so made.txt lands next to the script only if
    // the script's own folder is the working directory.
    const std::string script = Write("make", "#!/bin/sh\necho ran > made.txt\n", true);
    // Starts as a value other than noErr, so the check below passes only if the call sets it.
    OSStatus status = -1;
    EXPECT_EQ(Run(script, &status), "");
    EXPECT_EQ(status, noErr);
    EXPECT_TRUE(fs::exists(fFolder / "made.txt"));

    struct Case {
        const char* name;
        std::string path;
        const char* told;  // a part of the informative text
    };
    // The first two cases start and fail: text on the error stream is shown as it is, and without
    // any the exit status is named. In the last two the message concerns the file itself, its
    // missing execute bit or its compiled form.
    const Case cases[] = {
        {"its own error", Write("fail", "#!/bin/sh\necho 'no input given' >&2\nexit 3\n", true), "no input given"},
        {"a silent failure", Write("quiet", "#!/bin/sh\nexit 4\n", true), "ended with status 4"},
        {"not executable", Write("plain.sh", "#!/bin/sh\ntouch ran\n", false), "not an executable file"},
        {"a compiled AppleScript", Write("old.scpt", "FasdUAS 1.101.10", true), "compiled AppleScript"},
    };
    for (const Case& c : cases) {
        const std::string told = Run(c.path, &status);
        EXPECT_EQ(status, noErr) << c.name;  // told already: the caller shows nothing more
        EXPECT_NE(told.find("The script reported an error."), std::string::npos) << c.name << ": " << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << c.name << ": " << told;
    }
    // Only plain.sh would make this file, so its absence shows that the script was refused and not
    // run.
    EXPECT_FALSE(fs::exists(fFolder / "ran"));
    // A missing file is handled the other way round from the cases above: the user is told nothing
    // and the caller gets the error.
    EXPECT_EQ(Run((fFolder / "missing").string(), &status), "");
    EXPECT_EQ(status, fnfErr);
}

TEST_F(ScriptFiles, TheProgramGoesOnServingEventsWhileAScriptRuns) {
    const std::string script = Write("slow", "#!/bin/sh\nsleep 0.6\n", true);
    bool servedMeanwhile = false;
    // The block falls due after 100 ms, while the script sleeps for 600 ms. The test does not run
    // the loop itself after Run returns, so the flag can be set only if the main queue was served
    // during the run.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100 * int64_t(NSEC_PER_MSEC)), dispatch_get_main_queue(),
                   [&servedMeanwhile] { servedMeanwhile = true; });
    OSStatus status = -1;
    EXPECT_EQ(Run(script, &status), "");
    EXPECT_EQ(status, noErr);
    EXPECT_TRUE(servedMeanwhile);
}

TEST_F(ScriptFiles, NamesReachTheScriptAsWordsNeverThroughAShell) {
    // A link is followed; a name with shell syntax is only a name.
    const std::string script = Write("echo; touch pwned", "#!/bin/sh\nprintf '%s|' \"$@\"\n", true);
    // The script's name holds a command after a semicolon and the link's name a command
    // substitution. Each would create a different file if a shell read it.
    const fs::path link = fFolder / "link $(touch pwned2)";
    fs::create_symlink(script, link);
    AppleEvent reply{typeNull, nullptr};
    // The true makes this a record and not a plain list, so the output can be stored in it under a
    // key.
    ASSERT_EQ(AECreateList(nullptr, 0, true, &reply), noErr);
    OSStatus status = -1;
    EXPECT_EQ(Run(link.string(), &status, "handler", &reply), "");
    EXPECT_EQ(status, noErr);
    auto output = Adopt(CAERecord::Over(reply).CopyCFString(keyDirectObject, 0));
    // The handler's name comes first, then the two arguments from Run. The script ends each with
    // "|", so a split "two words" would show as two entries.
    EXPECT_EQ(output ? CFStringGetUTF8(output.Get()) : "(none)", "handler|one|two words|");
    AEDisposeDesc(&reply);
    EXPECT_FALSE(fs::exists(fFolder / "pwned"));
    EXPECT_FALSE(fs::exists(fFolder / "pwned2"));
}

// 'core'/'save' to this process with the file reference as direct object; the reply's error number.
SInt32 SaveByReference(const std::string& path) {
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), false));
    FSRef ref;
    // A file reference stands for an existing file, so a path that has none ends here and no event
    // is sent.
    if (!CFURLGetFSRef(url.Get(), &ref))
        return fnfErr;
    AEDesc file{typeNull, nullptr};
    AECreateDesc(typeFSRef, &ref, sizeof ref, &file);
    AppleEvent reply{typeNull, nullptr};
    OSErr err = AESendToSelf('core', 'save', kAEWaitReply, &reply, "'----':@", &file);
    // Stays 0 when the reply carries no error number, which then counts as success.
    SInt32 replied = 0;
    AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &replied, sizeof replied, nullptr);
    AEDisposeDesc(&file);
    AEDisposeDesc(&reply);
    // An error in sending takes precedence over the number in the reply.
    return err ? err : replied;
}

TEST_F(ScriptFiles, SavingAFileSavesTheDocumentThatHasItOpen) {
    const std::string path = Write("note.txt", "old\n", false);
    EXPECT_EQ(SaveByReference(path), errAEEventNotHandled);  // not open: nothing is saved
    EXPECT_EQ(testsupport::ReadFile(path), "old\n");

    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), false));
    AEDesc file{typeNull, nullptr};
    const std::string urlText = CFStringGetUTF8(CFURLGetString(url.Get()));
    // The data is the URL's text as UTF-8 bytes with its length, without a terminating zero.
    AECreateDesc(typeFileURL, urlText.data(), Size(urlText.size()), &file);
    ASSERT_EQ(AESendToSelf('aevt', 'odoc', kAEWaitReply, nullptr, "'----':@", &file), noErr);
    AEDisposeDesc(&file);
    AEValue* found = nullptr;
    ASSERT_TRUE(FindOpenDocumentByURL(url.Get(), &found) && found);
    SmartPtr<AEValue> held(found);
    // The lookup hands back a reference of its own. It is given up here because held now keeps the
    // document alive to the end of the test.
    TObjectRelease(found);
    auto* document = dynamic_cast<CDocument*>(found);
    ASSERT_TRUE(document);
    // The new text is in memory only until the save. The file still reads "old", so the last check
    // can pass only if the event wrote this document.
    ASSERT_EQ(document->GetTextStorage()->SetText(CFSTR("new\n")), noErr);
    document->SetDirty(true);
    EXPECT_EQ(SaveByReference(path), noErr);
    EXPECT_EQ(testsupport::ReadFile(path), "new\n");
}

}  // namespace
