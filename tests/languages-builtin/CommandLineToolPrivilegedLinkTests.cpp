// The command-line tool installer linking into folders the user may not
// write: the links are made by privd, served by this process on a temporary
// socket with the test's authoriser. The folders are 0555; as root, the
// installing thread gives up its permission override for the run (see
// PrivdTestDaemon.h), so the folders refuse it as they would any user.

#include "PrivdTestDaemon.h"

#include "CoreFoundation/ModalAnswers.h"
#include "files/XQAuthHelper.h"
#include "languages/builtin/CommandLineToolInstaller.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

void WriteTool(const fs::path& path, int version) {
    testsupport::WriteFile(path, "#!/bin/sh\n[ \"$1\" = --short-version ] && echo " + std::to_string(version) + "\n");
    fs::permissions(path, fs::perms::owner_all);
}

class PrivilegedToolLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        daemon.Start();
        const fs::path root = daemon.folder;
        places.helpersFolder = (root / "helpers").string();
        places.resourcesFolder = (root / "resources").string();
        places.binFolder = (root / "usr/local/bin").string();
        places.manFolder = (root / "usr/local/share/man/man1").string();
        for (const std::string& folder : {places.helpersFolder, places.resourcesFolder, places.binFolder, places.manFolder})
            fs::create_directories(folder);
        WriteTool(fs::path(places.helpersFolder) / "qldiff", 3);
        WriteTool(fs::path(places.helpersFolder) / "qlfind", 3);
        testsupport::WriteFile(fs::path(places.resourcesFolder) / "qlfind.1", ".TH QLFIND 1\n");
        ::chmod(places.binFolder.c_str(), 0555);
        ::chmod(places.manFolder.c_str(), 0555);
    }
    void TearDown() override {
        ::chmod(places.binFolder.c_str(), 0755);
        ::chmod(places.manFolder.c_str(), 0755);
        FinalizeAuthHelper();
    }
    // Whether this thread could make an entry in the bin folder itself.
    bool BinFolderRefusesUs() const {
        const std::string probe = places.binFolder + "/probe";
        const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (made < 0)
            return true;
        ::close(made);
        ::unlink(probe.c_str());
        return false;
    }

    privdtest::TestDaemon daemon;
    CommandLineToolPlaces places;
};

TEST_F(PrivilegedToolLinkTest, TheHelperMakesTheLinksInAFolderTheUserMayNotWrite) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "without root the helper served here cannot write a read-only folder either";
    CommandLineToolsOutcome outcome;
    {
        privdtest::StWithoutPermissionOverride unprivileged;
        ASSERT_TRUE(BinFolderRefusesUs());
        outcome = InstallCommandLineToolsAt(places, kCommandLineToolsInstallAlways);
    }
    EXPECT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.installedCount, 2);
    EXPECT_EQ(fs::read_symlink(fs::path(places.binFolder) / "qlfind"), fs::path(places.helpersFolder) / "qlfind");
    EXPECT_EQ(fs::read_symlink(fs::path(places.manFolder) / "qlfind.1"), fs::path(places.resourcesFolder) / "qlfind.1");
}

TEST_F(PrivilegedToolLinkTest, ARefusedAuthorisationFailsTheRunAndStopsTheOtherTools) {
    daemon.authoriser.Refuse("DoSymlinkFile");
    privdtest::StWithoutPermissionOverride unprivileged;
    ASSERT_TRUE(BinFolderRefusesUs());
    const CommandLineToolsOutcome outcome = InstallCommandLineToolsAt(places, kCommandLineToolsInstallAlways);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.installedCount, 0);
    EXPECT_NE(outcome.failure.find("privileged file helper"), std::string::npos) << outcome.failure;
    EXPECT_EQ(outcome.failure.find("qlfind"), std::string::npos) << "the second tool is not tried: " << outcome.failure;
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(places.binFolder) / "qldiff")));
}

}  // namespace
