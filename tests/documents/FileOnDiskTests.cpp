// A document's file changed, touched or deleted by someone else: checked now
// and on activation of the application when "WatchDocumentsOnDisk" is on.

#include "DocumentsTestSupport.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSUserDefaults.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CZendrelTextDocument.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "prefs/XQPreferenceModule.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;
using doctest::ReadFile;
using doctest::OpenDocumentAt;
using doctest::WriteFile;

namespace {

SmartPtr<CZendrelTextDocument> OpenDocument(const fs::path& path) {
    return OpenDocumentAt<CZendrelTextDocument>(path);
}

// Reads the text straight from the storage. CopyText hands back a reference this helper must
// release, and a null result becomes an empty string, so a failed copy shows as a mismatch in the
// comparing test.
std::string TextOf(CTextDocument* document) {
    OSStatus err = noErr;
    CFStringRef text = document->GetTextStorage()->CopyText(&err);
    std::string utf8 = text ? CFStringGetUTF8(text) : std::string();
    if (text)
        CFRelease(text);
    return utf8;
}

// Edits the storage directly: the empty range from end to end makes the replacement an insertion
// at the end. A failed ASSERT leaves only this helper, not the test that called it.
void Append(CTextDocument* document, const std::u16string& text) {
    CTextStorage* storage = document->GetTextStorage();
    SInt32 end = storage->GetTextLength();
    ASSERT_EQ(noErr, storage->ReplaceRange(end, end, reinterpret_cast<const UniChar*>(text.data()),
                                           SInt32(text.size())));
    // The dirty flag is set by hand here because it decides how a changed file is met: a clean
    // document reloads silently, a dirty one asks.
    document->SetDirty(true);
}

// Moves the file's modification date one minute back, its bytes unchanged.
void Touch(const fs::path& path) {
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    // utimensat takes the access time first and the modification time second, so only the second
    // entry is moved. A whole minute is far beyond any rounding of file dates: 12:00:30 becomes
    // 11:59:30.
    struct timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_sec -= 60;
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
}

// Records the names of the document's messages in order of arrival. The tests attach it after
// opening, so messages sent while the file was being opened are not in the list.
class Messages : public CListener {
public:
    explicit Messages(CDocument* document) { document->AddListener(this); }
    void ListenToMessage(CFStringRef message, TObject*, void*) override {
        names.push_back(CFStringGetUTF8(message));
    }
    int Count(const std::string& name) const { return int(std::count(names.begin(), names.end(), name)); }
    std::vector<std::string> names;
};

// Answers the questions with the given button and keeps what was asked.
struct Answers {
    // The lambda keeps this pointer, so the object must stay where it was built; a copy's
    // responder would still write into the first one. The button is a zero-based index into the
    // question's buttons.
    explicit Answers(int button)
        : responder([this, button](const ModalQuestion& q) {
              asked.push_back(q);
              return button;
          }) {}
    // Declared before the responder, so it is built first and destroyed last; the callback can't
    // reach a vector that is already gone.
    std::vector<ModalQuestion> asked;
    StModalResponder responder;
};

class FileOnDisk : public ::testing::Test {
protected:
    void SetUp() override { fFolder = testsupport::MakeTemporaryFolder("disk"); }
    fs::path fFolder;
};

}  // namespace

TEST_F(FileOnDisk, ACleanTextDocumentReloadsAChangedFileWithoutAsking) {
    fs::path path = fFolder / "clean.txt";
    WriteFile(path, "before\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    Messages messages(document.Get());
    Answers answers(0);

    EXPECT_EQ(noErr, document->CheckFileOnDisk());  // nothing changed
    EXPECT_TRUE(messages.names.empty());

    // The new text is 14 bytes against 7, so the change can be seen by size even if both writes
    // get the same modification date.
    WriteFile(path, "after, longer\n");
    EXPECT_EQ(noErr, document->CheckFileOnDisk());
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ("after, longer\n", TextOf(document.Get()));
    // A reload must leave the document clean, or the next change on disk would raise a question
    // instead of being taken.
    EXPECT_FALSE(document->IsDirty());
    EXPECT_EQ(1, messages.Count("TextDocumentWillReload"));
    EXPECT_EQ(1, messages.Count("TextDocumentDidReload"));

    // Recorded again: the next check finds nothing new.
    messages.names.clear();
    EXPECT_EQ(noErr, document->CheckFileOnDisk());
    EXPECT_TRUE(messages.names.empty());
}

TEST_F(FileOnDisk, AFileTouchedButNotChangedIsNotReloaded) {
    fs::path path = fFolder / "touched.txt";
    WriteFile(path, "same\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    // The edit makes the document dirty, so a touch mistaken for a change would ask, and answer 0
    // would then reload and lose the edit. No question and the surviving "edit" together show that
    // the bytes were compared.
    Append(document.Get(), u"edit");
    Messages messages(document.Get());
    Answers answers(0);
    Touch(path);
    EXPECT_EQ(noErr, document->CheckFileOnDisk());
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(0, messages.Count("TextDocumentWillReload"));
    EXPECT_EQ("same\nedit", TextOf(document.Get()));
}

// Runs one dirty document per possible answer. Reload drops the edit and clears the dirty flag;
// the other two leave text and flag alone and differ only in the status, where Compare returns
// errAEEventNotHandled.
TEST_F(FileOnDisk, AChangedDocumentAsksAndFollowsTheAnswer) {
    struct Case {
        const char* label;
        int button;
        OSStatus status;
        const char* text;
        bool dirty;
    };
    const Case cases[] = {
        {"reload", 0, noErr, "theirs\n", false},
        {"keep", 1, noErr, "mine\nedit", true},
        {"compare (not available)", 2, errAEEventNotHandled, "mine\nedit", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case has its own file named after its label, so no case sees what another left on
        // disk.
        fs::path path = fFolder / (std::string(c.label) + ".txt");
        WriteFile(path, "mine\n");
        SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
        Append(document.Get(), u"edit");
        Answers answers(c.button);
        WriteFile(path, "theirs\n");

        EXPECT_EQ(c.status, document->CheckFileOnDisk());
        // Has to be an ASSERT: the lines below index asked[0], which doesn't exist if no question
        // came.
        ASSERT_EQ(1u, answers.asked.size());
        EXPECT_EQ(ModalQuestion::Kind::sheet, answers.asked[0].kind);
        EXPECT_EQ((std::vector<std::string>{"Reload", "Keep This Version", "Compare"}), answers.asked[0].buttons);
        // The title puts the file name between curly quotes, U+201C and U+201D, as in
        // “reload.txt”.
        EXPECT_NE(std::string::npos, answers.asked[0].title.find("\u201C" + std::string(c.label) + ".txt\u201D"));
        EXPECT_EQ(c.text, TextOf(document.Get()));
        EXPECT_EQ(c.dirty, document->IsDirty());
        EXPECT_EQ("theirs\n", ReadFile(path));  // the question never writes the file
    }
}

TEST_F(FileOnDisk, KeepingAsksOnceAndASaveWritesTheKeptVersion) {
    fs::path path = fFolder / "kept.txt";
    WriteFile(path, "mine\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    Append(document.Get(), u"x");
    Answers answers(1);
    WriteFile(path, "theirs\n");
    EXPECT_EQ(noErr, document->CheckFileOnDisk());
    // The file still differs from the document, but this version of it has been answered for, so
    // the second check must return noErr without asking.
    EXPECT_EQ(noErr, document->CheckFileOnDisk());
    EXPECT_EQ(1u, answers.asked.size());
    ASSERT_EQ(noErr, document->SaveToFileRecord(nullptr));
    EXPECT_EQ("mine\nx", ReadFile(path));
    EXPECT_EQ(noErr, document->CheckFileOnDisk());  // its own save is not a change by someone else
    EXPECT_EQ(1u, answers.asked.size());
}

TEST_F(FileOnDisk, ADeletedFileIsReportedAndTheTextKept) {
    fs::path path = fFolder / "gone.txt";
    WriteFile(path, "keep me\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    Messages messages(document.Get());
    Answers answers(0);
    fs::remove(path);

    EXPECT_EQ(fnfErr, document->CheckFileOnDisk());
    // Each check returns fnfErr while the file is missing, yet the message goes out once: two
    // checks here, a count of 1 below.
    EXPECT_EQ(fnfErr, document->CheckFileOnDisk());
    EXPECT_EQ("keep me\n", TextOf(document.Get()));
    // The document stays tied to its path after the deletion, which is what lets a later check
    // notice a file put back there.
    EXPECT_TRUE(document->HasFile());
    EXPECT_EQ(0, messages.Count("TextDocumentWillReload"));
    EXPECT_EQ(1, messages.Count("DocumentDiskFileChanged"));
    EXPECT_TRUE(answers.asked.empty());

    // A file back in its place is a changed file: the clean document takes it.
    WriteFile(path, "new one\n");
    EXPECT_EQ(noErr, document->CheckFileOnDisk());
    EXPECT_EQ("new one\n", TextOf(document.Get()));
}

TEST_F(FileOnDisk, ActivationChecksOnlyWhenWatchingIsOn) {
    // The order matters: the old manager goes, the environment points at an empty folder, the
    // standard defaults are dropped, and only then is a new manager made, so that it doesn't start
    // from settings of an earlier test.
    CPrefManager::DisposeShared();
    fs::path config = testsupport::MakeTemporaryFolder("config");
    setenv("QUILLET_CONFIG_DIR", config.c_str(), 1);
    NSUserDefaults::resetStandardUserDefaults();
    ASSERT_EQ(noErr, CPrefManager::MakeShared());

    fs::path path = fFolder / "watched.txt";
    fs::path deleted = fFolder / "deleted.txt";
    WriteFile(path, "one\n");
    WriteFile(deleted, "still here\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    SmartPtr<CZendrelTextDocument> orphan = OpenDocument(deleted);
    Answers answers(0);
    // Posts the activation from a block on the main queue, so the observers run inside the main
    // loop. Posting is synchronous, so posted turns true only after they have returned, and the
    // caller can check results at once.
    auto activateThroughTheLoop = [] {
        bool posted = false;
        dispatch_async(dispatch_get_main_queue(), [&posted] {
            NSNotificationCenter::defaultCenter()->postNotificationName(
                const_cast<NSString*>(kMsgApplicationDidActivate), nullptr);
            posted = true;
        });
        EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return posted; }));
    };

    WriteFile(path, "two, by another program\n");
    fs::remove(deleted);
    activateThroughTheLoop();
    // This test registers no defaults and has stored nothing yet, so watching counts as off and
    // neither the rewritten nor the deleted file is acted on.
    EXPECT_EQ("one\n", TextOf(document.Get()));
    EXPECT_TRUE(answers.asked.empty());

    // Neither file is touched again after the switch. The next activation still finds both
    // changes, because they are measured against what was recorded earlier, not against the moment
    // watching began.
    CPrefManager::Shared()->SetBoolean(CFSTR("WatchDocumentsOnDisk"), true);
    activateThroughTheLoop();
    EXPECT_EQ("two, by another program\n", TextOf(document.Get()));
    // The deleted file is told once, as a notice; the document keeps its text.
    ASSERT_EQ(1u, answers.asked.size());
    EXPECT_EQ(ModalQuestion::Kind::notice, answers.asked[0].kind);
    EXPECT_NE(std::string::npos, answers.asked[0].title.find("deleted.txt"));
    EXPECT_EQ("still here\n", TextOf(orphan.Get()));
    activateThroughTheLoop();
    EXPECT_EQ(1u, answers.asked.size());

    // A closed document watches nothing.
    document->Close(kAESaveOptionDontSave, nullptr);
    WriteFile(path, "three\n");
    activateThroughTheLoop();
    EXPECT_EQ("two, by another program\n", TextOf(document.Get()));

    // Undoes the shared setup, so later tests in this process don't use this test's preferences or
    // configuration folder.
    CPrefManager::DisposeShared();
    NSUserDefaults::resetStandardUserDefaults();
    unsetenv("QUILLET_CONFIG_DIR");
}

// Under the factory defaults (registered as at launch, nothing stored) an
// unchanged document follows its file when the application comes forward.
TEST_F(FileOnDisk, TheFactoryDefaultsWatchTheFile) {
    CPrefManager::DisposeShared();
    fs::path config = testsupport::MakeTemporaryFolder("config");
    setenv("QUILLET_CONFIG_DIR", config.c_str(), 1);
    NSUserDefaults::resetStandardUserDefaults();
    // Registered after the reset, so the values land in the fresh defaults, and before the manager
    // is made. Nothing in this test sets "WatchDocumentsOnDisk"; the reload below depends on the
    // registered value alone.
    XQPreferenceModule::registerDefaults(XQPreferenceModule::moduleDefaults(NSSTR("XQApplicationPreferences")));
    ASSERT_EQ(noErr, CPrefManager::MakeShared());

    fs::path path = fFolder / "watched by default.txt";
    WriteFile(path, "first\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    Answers answers(0);
    WriteFile(path, "second, by another program\n");
    bool posted = false;
    dispatch_async(dispatch_get_main_queue(), [&posted] {
        NSNotificationCenter::defaultCenter()->postNotificationName(const_cast<NSString*>(kMsgApplicationDidActivate),
                                                                    nullptr);
        posted = true;
    });
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return posted; }));
    EXPECT_EQ("second, by another program\n", TextOf(document.Get()));
    EXPECT_FALSE(document->IsDirty());
    EXPECT_TRUE(answers.asked.empty());

    document->Close(kAESaveOptionDontSave, nullptr);
    CPrefManager::DisposeShared();
    NSUserDefaults::resetStandardUserDefaults();
    unsetenv("QUILLET_CONFIG_DIR");
}
