// Packages and language modules offered for installation into the support
// folder: what counts as one, the question asked before anything is copied,
// the old copy going to the Trash, and the refusals.

#include "app/InstallableItems.h"
#include "app/SupportFolders.h"

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/ModalAnswers.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Runs the installer's check and the installation itself on small bundles and packages written to
// a temporary folder, then looks for the result in the support folder and the Trash. A modal
// responder takes the person's place: it notes each question in fQuestions and replies with
// fAnswer. A test therefore sets fAnswer before it calls Install, and clears fQuestions when it
// wants to count only what the next call asks. Install turns the installer's return value or
// exception into one status that the tests can compare.
std::string ReadAll(const fs::path& path) {
    // A file that cannot be opened reads as empty text, so a missing copy shows up as a mismatch
    // rather than an exception.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The start of an ELF file like this program's, as a shared object of the
// given machine: enough for the preflight, which never loads it.
std::string SharedObjectHeader(uint16_t machine) {
    // Borrowing this program's own header gives the right word size and byte order without
    // spelling them out.
    std::string header = ReadAll("/proc/self/exe").substr(0, sizeof(Elf64_Ehdr));
    const uint16_t type = ET_DYN;
    // The type is the two bytes right after the 16 identification bytes, and the machine the two
    // after that, so the writes go to offsets 16 and 18. The type is set because the test program
    // itself may not be linked as a shared object.
    std::memcpy(header.data() + EI_NIDENT, &type, sizeof type);
    std::memcpy(header.data() + EI_NIDENT + 2, &machine, sizeof machine);
    return header;
}

// Reads the same field at offset 18 from the running program, so the expected machine follows
// whatever the tests were built for.
uint16_t ThisMachine() {
    const std::string header = ReadAll("/proc/self/exe");
    uint16_t machine = 0;
    std::memcpy(&machine, header.data() + EI_NIDENT + 2, sizeof machine);
    return machine;
}

class InstallableItems : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's sources.
        fRoot = fs::temp_directory_path() / ("quillet-install-" + std::to_string(getpid()));
        fs::create_directories(fRoot);
        // The responder captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed.
        fPrevious = SetModalResponder([this](const ModalQuestion& question) {
            // Title and text are joined so that a test can search both at once.
            fQuestions.push_back(question.title + " | " + question.informativeText);
            return fAnswer;
        });
        const char* data = std::getenv("XDG_DATA_HOME");
        fTrash = fs::path(data ? data : "") / "Trash/files";
    }
    void TearDown() override {
        SetModalResponder(fPrevious);
        std::error_code ignored;
        fs::remove_all(fRoot, ignored);
        // An installed copy left here would turn the next test's first installation into a
        // replacement. The Trash is not emptied, so a test that looks there has to clear its own
        // item first.
        fs::remove_all(SupportFolder("Packages"), ignored);
        fs::remove_all(SupportFolder("Language Modules"), ignored);
    }

    static fs::path SupportFolder(const char* name) {
        FSRef folder;
        auto named = Adopt(CFStringCreateWithUTF8(name));
        // EXPECT and not ASSERT, because gtest's fatal checks only work in functions that return
        // void.
        EXPECT_EQ(FindSupportSubfolderNamed(kUserDomain, const_cast<NSString*>(named.Get()), true, &folder), noErr);
        return _FSRefGetPath(&folder);
    }

    // A language-module bundle: its Info.plist and executable as given.
    fs::path MakeBundle(const fs::path& at, bool declaresLanguages, const std::string& executable,
                        const char* version = "3") {
        fs::create_directories(at / "Contents/MacOS");
        std::ofstream(at / "Contents/MacOS/module.so", std::ios::binary) << executable;
        std::ofstream plist(at / "Contents/Info.plist");
        plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              << "<key>CFBundleExecutable</key><string>module.so</string>"
              << "<key>CFBundleIdentifier</key><string>org.example.module</string>"
              << "<key>CFBundleVersion</key><string>" << version << "</string>";
        // One empty dictionary is enough for the bundle to count as declaring languages; without
        // the key it is refused.
        if (declaresLanguages)
            plist << "<key>com.orvane.xqlminfo</key><array><dict/></array>";
        plist << "</dict></plist>\n";
        return at;
    }

    // Nothing inside the folder marks it as a package; only the extension in its name does.
    fs::path MakePackage(const fs::path& at, const std::string& contents) {
        fs::create_directories(at);
        std::ofstream(at / "contents.txt") << contents;
        return at;
    }

    // The path must already exist, since an FSRef refers to an item on disk.
    static FSRef Ref(const fs::path& path) {
        FSRef ref;
        EXPECT_EQ(_FSPathMakeRef(path.string(), 0, &ref, nullptr), noErr) << path;
        return ref;
    }

    static OSType TypeOf(const fs::path& path) {
        FSRef ref = Ref(path);
        // Starts as a value no case expects, so a refusal passes only if the check really writes 0
        // into it.
        OSType type = 'junk';
        IsInstallableItem(&ref, &type);
        return type;
    }

    // InstallItem's answer, or the status it raised.
    OSStatus Install(const fs::path& path, OSType type) {
        FSRef ref = Ref(path);
        try {
            // A plain false becomes -1, which no test expects, so userCanceledErr and permErr
            // below can only have come from a raised exception.
            return InstallItem(&ref, type) ? noErr : OSStatus(-1);
        } catch (const Exception& e) {
            return e.GetError();
        }
    }

    fs::path fRoot, fTrash;
    ModalResponder fPrevious;
    std::vector<std::string> fQuestions;
    int fAnswer = 2;  // "Install", without the relaunch
};

TEST_F(InstallableItems, PackagesAndLanguageModulesThatPassThePreflightAreInstallable) {
    const std::string loadable = SharedObjectHeader(ThisMachine());
    // Whatever this machine is, the result differs from it: on x86-64 it is EM_AARCH64, on
    // anything but AArch64 likewise.
    const uint16_t otherMachine = ThisMachine() == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
    MakePackage(fRoot / "Tools.xqpackage", "tools");
    MakePackage(fRoot / "LOUD.XQPACKAGE", "loud");
    // The MakeBundle calls run while the table is initialised, so all bundles exist before the
    // first check. Each refused bundle differs from Good in one point: its language key, its
    // machine, or its executable not being ELF at all.
    const struct {
        fs::path path;
        OSType type;
    } cases[] = {
        {fRoot / "Tools.xqpackage", 'XQPK'},
        {fRoot / "LOUD.XQPACKAGE", 'XQPK'},
        {MakeBundle(fRoot / "Good.xqlm", true, loadable), 'XQLM'},
        {MakeBundle(fRoot / "NoLanguages.xqlm", false, loadable), 0},
        {MakeBundle(fRoot / "OtherMachine.xqlm", true, SharedObjectHeader(otherMachine)), 0},
        {MakeBundle(fRoot / "NotCode.xqlm", true, "#!/bin/sh\necho hi\n"), 0},
        {fRoot / "Tools.xqpackage/contents.txt", 0},  // not a folder
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeOf(c.path), c.type) << c.path;
}

TEST_F(InstallableItems, InstallingAsksFirstAndTheOldCopyGoesToTheTrash) {
    const std::string loadable = SharedObjectHeader(ThisMachine());
    // The folders one and two let both versions carry the same name, which is what makes the
    // second installation a replacement.
    const fs::path first = MakeBundle(fRoot / "one/Lang.xqlm", true, loadable, "3");
    const fs::path installed = SupportFolder("Language Modules") / "Lang.xqlm";

    // Cancel copies nothing.
    fAnswer = 1;
    // Cancelling arrives as a raised status, not as a false result.
    EXPECT_EQ(Install(first, 'XQLM'), userCanceledErr);
    EXPECT_FALSE(fs::exists(installed));
    ASSERT_EQ(fQuestions.size(), 1u);
    EXPECT_NE(fQuestions[0].find("Install \u201CLang.xqlm\u201D?"), std::string::npos) << fQuestions[0];
    EXPECT_NE(fQuestions[0].find(first.string()), std::string::npos) << fQuestions[0];
    EXPECT_NE(fQuestions[0].find("org.example.module"), std::string::npos) << fQuestions[0];

    fAnswer = 2;
    EXPECT_EQ(Install(first, 'XQLM'), noErr);
    EXPECT_TRUE(fs::exists(installed / "Contents/MacOS/module.so"));

    // A newer one of the same name: the question names both versions, the
    // installed copy goes to the Trash before the copy.
    const fs::path second = MakeBundle(fRoot / "two/Lang.xqlm", true, loadable, "4");
    // Only the newer bundle has this file, so it tells the two copies apart wherever they end up.
    std::ofstream(second / "Contents/new-marker") << "new";
    // A copy left from an earlier run could otherwise satisfy the Trash checks below.
    fs::remove_all(fTrash / "Lang.xqlm");
    fQuestions.clear();
    EXPECT_EQ(Install(second, 'XQLM'), noErr);
    ASSERT_EQ(fQuestions.size(), 1u);
    EXPECT_NE(fQuestions[0].find("Replace version 3 of \u201CLang.xqlm\u201D?"), std::string::npos) << fQuestions[0];
    EXPECT_NE(fQuestions[0].find("has version 4"), std::string::npos) << fQuestions[0];
    EXPECT_TRUE(fs::exists(installed / "Contents/new-marker"));
    EXPECT_TRUE(fs::exists(fTrash / "Lang.xqlm/Contents/MacOS/module.so"));
    // The executable is in both versions; the missing marker proves that the Trash received the
    // old one.
    EXPECT_FALSE(fs::exists(fTrash / "Lang.xqlm/Contents/new-marker"));

    // Opening the installed copy itself ends silently.
    fQuestions.clear();
    // The status is the same as for Cancel, so the empty question list is what shows that nobody
    // was asked.
    EXPECT_EQ(Install(installed, 'XQLM'), userCanceledErr);
    EXPECT_TRUE(fQuestions.empty());
}

TEST_F(InstallableItems, PackagesGoToPackagesAndRefusalsCopyNothing) {
    const fs::path package = MakePackage(fRoot / "Tools.xqpackage", "tools");
    EXPECT_EQ(Install(package, 'XQPK'), noErr);
    EXPECT_EQ(ReadAll(SupportFolder("Packages") / "Tools.xqpackage/contents.txt"), "tools");

    // The older kinds are refused with an explanation.
    fQuestions.clear();
    // The same folder was accepted as 'XQPK' just before, so it is the type passed in that leads
    // to the refusal. The explanation goes through the responder and counts as one question.
    EXPECT_EQ(Install(package, 'XQXT'), userCanceledErr);
    ASSERT_EQ(fQuestions.size(), 1u);
    EXPECT_NE(fQuestions[0].find("cannot be installed"), std::string::npos) << fQuestions[0];

    // A source anyone may change is not installed, and nothing is asked.
    const fs::path open = MakePackage(fRoot / "Open.xqpackage", "open");
    // Adds the one bit and keeps the rest, so 0755 would become 0757.
    fs::permissions(open, fs::perms::others_write, fs::perm_options::add);
    fQuestions.clear();
    // The answer is still the default "Install", so the refusal does not depend on the person.
    EXPECT_EQ(Install(open, 'XQPK'), permErr);
    EXPECT_TRUE(fQuestions.empty());
    EXPECT_FALSE(fs::exists(SupportFolder("Packages") / "Open.xqpackage"));
}

}  // namespace
