// The file info popover on real files: renaming (and the names it refuses,
// and never over an existing file), touching the dates, changing the
// permission bits and the group, the owner and group lists from the account
// database, the folder size, the text counts of a view's selection.

#include "EditingWindowTestSupport.h"

#include "AppKit/NSPopover.h"
#include "editingwindow/FileInfoPanelController.h"
#include "textview/CTextView.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ewtest::EditingWindowTest;
using ewtest::UTF8;
namespace fs = std::filesystem;

// The directory flag is read from the disk at the time of the call, and a link to a folder counts
// as one, so a folder must exist before its URL is made. Adopt takes over the reference that the
// Create function returns.
ObjectRef<CFURLRef> FileURL(const fs::path& path) {
    const std::string text = path.string();
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(text.c_str()),
                                                         CFIndex(text.size()), fs::is_directory(path)));
}

// lstat reads the entry itself, so for a link this would give the link's own mode and not the
// target's. The mask drops the file type and keeps the permission, set-id and sticky bits. The
// struct starts zeroed, so a missing file gives 0 and not a random value.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The handler keeps the address of this object, so an Errors must not move or go away while a
// watched model can still report. In the fixture it is a member, and the tests' local models end
// before it does.
struct Errors {
    std::vector<CFIndex> codes;
    void Watch(FileInfoModel* model) {
        model->setErrorHandler([this](CFErrorRef error) { codes.push_back(CFErrorGetCode(error)); });
    }
};

// Answers each modal question with 0 and notes its title, so an error sheet cannot hold up a test.
// Models made through Model() add to one shared error list, while the model inside a
// FileInfoPanelController is not watched.
class FileInfoTest : public EditingWindowTest {
protected:
    void SetUp() override {
        EditingWindowTest::SetUp();
        // The responder captures the fixture, so TearDown has to put the former one back before
        // the fixture is destroyed.
        previous = SetModalResponder([this](const ModalQuestion& question) {
            alerts.push_back(question.title);
            return 0;
        });
    }
    void TearDown() override {
        SetModalResponder(previous);
        EditingWindowTest::TearDown();
    }
    ObjectRef<FileInfoModel*> Model(const fs::path& path) {
        auto model = Adopt(new FileInfoModel(FileURL(path).Get()));
        errors.Watch(model.Get());
        return model;
    }
    ModalResponder previous;
    std::vector<std::string> alerts;
    Errors errors;
};

}  // namespace

TEST_F(FileInfoTest, RenamingMovesTheFileAndRefusesBadNamesAndExistingFiles) {
    const fs::path file = Write("notes.txt", "mine\n");
    Write("taken.txt", "theirs\n");
    auto model = Model(file);
    EXPECT_EQ(UTF8(model->name()), "notes.txt");

    // The zero unit sits in the middle, so the string is made with an explicit length of 3. Made
    // from a C string it would end after the first letter and be a valid name.
    const UniChar withNul[] = {'a', 0, 'b'};
    auto nulName = Adopt(CFStringCreateWithCharacters(nullptr, withNul, 3));
    // Each of these names fails for its own reason: nothing to name, a path separator, a zero that
    // would cut the path short, the two names every folder already holds, and last the file's
    // present name, which would be no change.
    for (CFStringRef refused : {CFSTR(""), CFSTR("a/b"), nulName.Get(), CFSTR("."), CFSTR(".."), CFSTR("notes.txt")}) {
        EXPECT_FALSE(model->setName(refused)) << UTF8(refused);
        EXPECT_TRUE(fs::exists(file));
    }
    EXPECT_TRUE(errors.codes.empty()) << "refused names never reach the file system";

    // This name is well formed, so unlike those above it is reported: the one code in the list is
    // EEXIST, and the refused names before it added none.
    EXPECT_FALSE(model->setName(CFSTR("taken.txt")));
    EXPECT_EQ(errors.codes, std::vector<CFIndex>{EEXIST});
    EXPECT_EQ(testsupport::ReadFile(fFolder / "taken.txt"), "theirs\n") << "an existing file is never replaced";
    EXPECT_EQ(UTF8(model->name()), "notes.txt") << "the old name stays";

    // Only the case of one letter differs. The check that the old path is gone needs a volume that
    // tells case apart, since otherwise both spellings would find the same file.
    EXPECT_TRUE(model->setName(CFSTR("Notes.txt")));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(testsupport::ReadFile(fFolder / "Notes.txt"), "mine\n");
    EXPECT_EQ(UTF8(model->fullPath()), (fFolder / "Notes.txt").string());
}

TEST_F(FileInfoTest, TheNameFieldRenamesAndAFailureShowsTheErrorSheet) {
    const fs::path file = Write("field.txt", "x\n");
    Write("busy.txt", "y\n");
    auto* controller = new FileInfoPanelController;
    controller->showPanelForFile(FileURL(file).Get(), CGPointMake(40, 20), fWindow.Get());
    // The test holds its own reference, because the panel is still asked whether it is visible
    // after the controller has been released.
    ObjectRef<NSPopover*> panel(controller->panel());
    panel->typeText(CFSTR("name"), CFSTR("busy.txt"));
    // The report counts as running as soon as the rename fails, while the alert itself comes later
    // from the main loop. That is why this is checked at once and the alert is waited for.
    EXPECT_TRUE(controller->isReportingError());
    testsupport::RunMainLoopUntil([&] { return !alerts.empty(); });
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(UTF8(panel->text(CFSTR("name"))), "field.txt") << "the old name comes back";
    // The first report has to be over before the next name is typed, so that the second rename
    // starts from an idle panel.
    testsupport::RunMainLoopUntil([&] { return !controller->isReportingError(); });

    panel->typeText(CFSTR("name"), CFSTR("moved.txt"));
    EXPECT_TRUE(fs::exists(fFolder / "moved.txt"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(UTF8(panel->text(CFSTR("fullPath"))), (fFolder / "moved.txt").string());
    controller->cancel();
    controller->release();
    // The popover closes through the main loop, so the test waits here and does not leave a
    // visible panel to TearDown.
    testsupport::RunMainLoopUntil([&] { return !panel->isVisible(); });
}

TEST_F(FileInfoTest, TouchingTheModificationDateSetsItToNowAndTheCreationDateIsRefused) {
    const fs::path file = Write("old.txt", "x\n");
    // The first entry is the access time and the second the modification time. One thousand
    // million seconds is in September 2001, far enough from now that the displayed date must
    // differ after the touch.
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
    auto model = Model(file);
    // Holds the old string by a reference of its own, as the model may drop it when it reads the
    // dates again.
    auto before = ObjectRef<CFStringRef>(model->modificationDate());
    EXPECT_TRUE(model->touchModification());
    struct stat info {};
    stat(file.c_str(), &info);
    // The minute of slack allows for a slow machine, and the date set above is still years outside
    // it.
    EXPECT_GT(info.st_mtime, time(nullptr) - 60);
    EXPECT_FALSE(CFEqual(before.Get(), model->modificationDate())) << "the dates are read again";
    EXPECT_FALSE(model->touchCreation());
    // The list holds this one code, so the touch of the modification date before it reported
    // nothing.
    EXPECT_EQ(errors.codes, std::vector<CFIndex>{ENOTSUP}) << "never a silent success";
}

TEST_F(FileInfoTest, SavingChangesOnlyWhatChangedAndLeavesLinkTargetsAlone) {
    const fs::path file = Write("script.sh", "#!/bin/sh\n");
    // Sets a known mode, so the result below does not depend on the umask of whoever runs the
    // tests.
    fs::permissions(file, fs::perms(0644));
    auto* controller = new FileInfoPanelController;
    controller->showPanelForFile(FileURL(file).Get(), CGPointMake(40, 20), fWindow.Get());
    ObjectRef<NSPopover*> panel(controller->panel());
    // This model is used only while the controller is held; nothing below touches it after the
    // release.
    FileInfoModel* model = controller->fileInfo();
    EXPECT_FALSE(panel->isEnabled(CFSTR("savePermissions")));
    // Turning on the owner's execute bit adds 0100, so 0644 must become 0744 with the other bits
    // as they were.
    panel->click(FileInfoPanelController::switchKey(FileInfoModel::xu));
    EXPECT_TRUE(panel->isEnabled(CFSTR("savePermissions"))) << "Save follows permissionsAreDirty";
    panel->click(CFSTR("savePermissions"));
    EXPECT_EQ(ModeOf(file), 0744u);
    EXPECT_FALSE(model->permissionsAreDirty());

    // The owner pop-up shows the file's owner, named by the account database.
    const int owner = panel->selectedPopUpItem(FileInfoPanelController::ownerPopupKey());
    // The pop-up gives the position of the selected item, and the item's tag carries the numeric
    // ID. The file was written by this process, so its owner is the current user.
    EXPECT_EQ(UInt32(panel->popUpItemTag(FileInfoPanelController::ownerPopupKey(), owner)), getuid());
    EXPECT_EQ(IdentityForID(false, getuid()).posixName, getpwuid(getuid())->pw_name);
    const int group = panel->selectedPopUpItem(FileInfoPanelController::groupPopupKey());
    EXPECT_EQ(UInt32(panel->popUpItemTag(FileInfoPanelController::groupPopupKey(), group)), getgid());

    // Only the group changes: to another group of the user when there is one.
    gid_t groups[64];
    // getgroups gives -1 when the user has more than 64 groups. The loop then does not run, just
    // as when there is no second group, and this part checks nothing.
    const int count = getgroups(64, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] == getgid())
            continue;
        // An ordinary user may hand a file only to a group they belong to, so the new group is
        // taken from the process's own list.
        model->setGID(groups[i]);
        EXPECT_TRUE(model->savePermissions());
        struct stat info {};
        stat(file.c_str(), &info);
        EXPECT_EQ(info.st_gid, groups[i]);
        // The owner is compared too, as one system call can set both IDs and a wrong owner would
        // go along with the group.
        EXPECT_EQ(info.st_uid, getuid());
        break;
    }
    controller->cancel();
    controller->release();
    testsupport::RunMainLoopUntil([&] { return !panel->isVisible(); });

    // Through a link the mode of the target never changes.
    const fs::path link = fFolder / "link.sh";
    fs::create_symlink(file, link);
    auto linked = Model(link);
    // Flips the switch instead of setting it, so there is a change to save whatever mode the link
    // itself reports.
    linked->setPermissionSwitch(FileInfoModel::wo, !linked->permissionSwitch(FileInfoModel::wo));
    EXPECT_FALSE(linked->savePermissions());
    // 0744 is the mode saved through the controller earlier in this test, so any other value would
    // mean that the link was followed.
    EXPECT_EQ(ModeOf(file), 0744u);
    EXPECT_EQ(errors.codes.size(), 1u);
}

TEST_F(FileInfoTest, AFolderShowsTheSizeOfItsFilesWithoutFollowingLinks) {
    Write("tree/a.txt", std::string(10, 'a'));
    Write("tree/sub/b.txt", std::string(20, 'b'));
    // The link points back to the folder that contains it. A scan that followed it would count
    // both files again and again; without following, the sum is 10 + 20 = 30.
    fs::create_directory_symlink(fFolder / "tree", fFolder / "tree/sub/loop");
    EXPECT_EQ(FileInfoModel::computeFolderSize((fFolder / "tree").string(), nullptr), 30);
    auto model = Model(fFolder / "tree");
    // The model works out the size in the background and gives null until it is known, unlike the
    // direct call above, which returns the sum itself.
    testsupport::RunMainLoopUntil([&] { return model->size() != nullptr; });
    EXPECT_EQ(UTF8(model->size()), "30 bytes");
    // A signalled semaphore means cancelled. It starts at 0 and is then signalled, not created at
    // 1, because libdispatch stops the program when a semaphore is released below its starting
    // value, which would happen if the scan took the signal.
    dispatch_semaphore_t cancelled = dispatch_semaphore_create(0);
    dispatch_semaphore_signal(cancelled);
    EXPECT_EQ(FileInfoModel::computeFolderSize((fFolder / "tree").string(), cancelled), -1);
    dispatch_release(cancelled);
}

TEST_F(FileInfoTest, TheTextPageCountsTheSelection) {
    // The lines start at 0, 4, 8, 14 and 19, and the text ends at 27. Offsets 9 to 21 cover
    // "hree", "four" and "fi" with two line breaks: 4 + 1 + 4 + 1 + 2 = 12 characters and 3 words,
    // where cut words count too.
    Add("lines.txt", "one\ntwo\nthree\nfour\nfive six");
    CTextView* view = fWindow->GetTextView();
    // start and end are text offsets, and the strings are what the panel displays. An empty
    // selection shows a dash and not zero.
    struct Case {
        SInt32 start, end;
        const char *chars, *lines, *words;
    } cases[] = {
        {0, 0, "\u2014", "\u2014", "\u2014"},  // no selection
        {9, 21, "12", "2", "3"},               // middle of line 3 to middle of line 5
        {14, 27, "13", "2", "3"},              // to the end, which has no line break: one more
    };
    for (const Case& c : cases) {
        view->SetSelection(c.start, c.end, 0, false, false);
        auto* controller = new FileInfoPanelController;
        // With no file, the panel is attached to the view and opens on the text page, so the
        // counts can only come from the view's document and selection.
        controller->showPanelForFile(nullptr, CGPointMake(40, 20), view, FileInfoPanelController::kSelectTextTab);
        FileInfoModel* model = controller->fileInfo();
        // The word count is negative until it has arrived. Both conditions are needed, as the
        // counts of the selection may still be running when the document's are done.
        testsupport::RunMainLoopUntil([&] { return model->documentWords() >= 0 && !model->hasRunningTasks(); });
        // Gives the main loop a little more time, so that results already queued for it reach the
        // model before they are read.
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
        EXPECT_EQ(model->documentChars(), 27);
        EXPECT_EQ(model->documentWords(), 6);
        EXPECT_EQ(UTF8(model->selectionChars()), c.chars);
        EXPECT_EQ(UTF8(model->selectionLines()), c.lines);
        EXPECT_EQ(UTF8(model->selectionWords()), c.words);
        EXPECT_EQ(UTF8(controller->panel()->selectedPage()), "text");
        EXPECT_FALSE(controller->panel()->hasPage(CFSTR("permissions"))) << "no file: no info or permissions";
        ObjectRef<NSPopover*> panel(controller->panel());
        controller->cancel();
        controller->release();
        testsupport::RunMainLoopUntil([&] { return !panel->isVisible(); });
    }
}
