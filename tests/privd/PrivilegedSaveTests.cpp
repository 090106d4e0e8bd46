// Saving a document over a file the user may not write goes through the
// privileged helper (privd served by this process on a temporary socket).
//
// How the file is made unwritable: it is 0444 in a 0555 folder. The tests
// run as root here, who could write it anyway; so the saving thread gives up
// its permission override (CAP_DAC_OVERRIDE, which Linux keeps per thread)
// for the save, and is refused as any owner of a read-only file would be,
// while the daemon's threads keep theirs, as a root daemon would. Without
// root the daemon could not write the file either, so the successful save is
// skipped then; the refusals are checked in both cases.

#include "PrivdTestDaemon.h"

#include "DocumentFile.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/PrivilegedSave.h"
#include "files/XQAuthHelper.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Whether this thread may open the file for writing (access() would ask with root's full rights).
bool CanWrite(const fs::path& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

class PrivilegedSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        daemon.Start();
        folder = daemon.folder / "locked";
        fs::create_directory(folder);
        path = folder / "settings.conf";
        testsupport::WriteFile(path, "old line\n");
        ::chmod(path.c_str(), 0444);
        ::chmod(folder.c_str(), 0555);
    }
    void TearDown() override {
        ::chmod(folder.c_str(), 0755);
        FinalizeAuthHelper();
    }

    // The document of the file with a line added.
    SmartPtr<CZendrelTextDocument> ChangedDocument() {
        SmartPtr<CZendrelTextDocument> document = OpenDocumentAt<CZendrelTextDocument>(path);
        CTextStorage* storage = document->GetTextStorage();
        const std::u16string added = u"new line\n";
        const SInt32 end = storage->GetTextLength();
        storage->ReplaceRange(end, end, reinterpret_cast<const UniChar*>(added.data()), SInt32(added.size()));
        document->SetDirty(true);
        return document;
    }

    privdtest::TestDaemon daemon;
    fs::path folder, path;
};

TEST_F(PrivilegedSaveTest, AFileTheUserMayNotWriteIsSavedByTheHelper) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "without root the helper served here cannot write a read-only file either";
    SmartPtr<CZendrelTextDocument> document = ChangedDocument();
    OSStatus status;
    {
        privdtest::StWithoutPermissionOverride unprivileged;
        ASSERT_FALSE(CanWrite(path)) << "the file must be unwritable for the saving thread";
        status = document->SaveToFileRecord(nullptr);
    }
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(testsupport::ReadFile(path), "old line\nnew line\n");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0444));  // the file's own mode is kept
    EXPECT_FALSE(document->IsDirty());
}

TEST_F(PrivilegedSaveTest, ACopyIntoAFolderTheUserMayNotWriteIsMadeByTheHelperForTheUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "without root the helper served here cannot write a read-only folder either";
    SmartPtr<CZendrelTextDocument> document = ChangedDocument();
    const fs::path copy = folder / "copy.conf";
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(copy.c_str()),
                                                             CFIndex(copy.native().size()), false));
    AEFileRecord file((NSURL*)url.Get());
    bool saved;
    {
        privdtest::StWithoutPermissionOverride unprivileged;
        saved = document->SaveToFile(file, false);
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(testsupport::ReadFile(copy), "old line\nnew line\n");
    struct stat info;
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(testsupport::ReadFile(path), "old line\n");  // the document's own file is untouched
}

TEST_F(PrivilegedSaveTest, TheHelpersRefusalReachesTheUserAndKeepsTheFile) {
    daemon.authoriser.Refuse("DoSwapFile");
    SmartPtr<CZendrelTextDocument> document = ChangedDocument();
    privdtest::StWithoutPermissionOverride unprivileged;
    ASSERT_FALSE(CanWrite(path));
    try {
        document->Save(nullptr, nullptr);
        ADD_FAILURE() << "the save was refused, yet reported as done";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetError(), kAuthHelperUnauthorizedErr);
        ObjectRef<CFStringRef> message = Adopt(e.CopyErrorString());
        ASSERT_TRUE(message);
        EXPECT_NE(CFStringGetUTF8(message.Get()).find("privileged file helper"), std::string::npos)
            << CFStringGetUTF8(message.Get());
    }
    EXPECT_EQ(testsupport::ReadFile(path), "old line\n");
    EXPECT_TRUE(document->IsDirty());
}

// Without a helper the user's own failure stands: the file may not be written.
TEST_F(PrivilegedSaveTest, NoHelperIsAClearErrorAndKeepsTheFile) {
    privdtest::SetHelperSocketSetting((daemon.folder / "absent.sock").string());
    SmartPtr<CZendrelTextDocument> document = ChangedDocument();
    privdtest::StWithoutPermissionOverride unprivileged;
    ASSERT_FALSE(CanWrite(path));
    const OSStatus status = document->SaveToFileRecord(nullptr);
    EXPECT_TRUE(IsSaveAccessFailure(status) && !IsPrivilegedHelperFailure(status)) << status;
    EXPECT_EQ(testsupport::ReadFile(path), "old line\n");
    EXPECT_TRUE(document->IsDirty());
}

}  // namespace
