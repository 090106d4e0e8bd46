// The project package on disk, the project document over it, and the New
// Project command's choice of place: real folders under the test's HOME, the
// save panel and the replace question answered in the person's place.

#include "AppKit/SavePanel.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreServices/FileErrors.h"
#include "CoreFoundation/ModalAnswers.h"
#include "../documents/DocumentsTestSupport.h"
#include "TestSupport.h"
#include "foundation/Exception.h"
#include "projects/CProjectDocument.h"
#include "projects/CProjectWindow.h"
#include "projects/NewProjectCommand.h"
#include "projects/ProjectPackage.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEFileRecord.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEDesc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using testsupport::MakeTemporaryFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

std::set<std::string> MembersOf(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

ObjectRef<CFDictionaryRef> ReadDictionary(const fs::path& path) {
    return Adopt(static_cast<CFDictionaryRef>(
        _CFPropertyListCreateFromFilePathOfType(path.string(), kCFPropertyListImmutable, CFDictionaryGetTypeID())));
}

SInt32 VersionIn(CFDictionaryRef data) {
    SInt32 version = -1;
    auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(data, CFSTR("com.orvane.DocumentFormatVersion")));
    if (number)
        CFNumberGetValue(number, kCFNumberSInt32Type, &version);
    return version;
}

SmartPtr<CProjectDocument> OpenProject(const fs::path& path) { return doctest::OpenDocumentAt<CProjectDocument>(path); }

OSStatus StatusOfOpening(const fs::path& path) {
    try {
        OpenProject(path);
    } catch (const Exception& e) {
        return e.GetError();
    }
    return noErr;
}

void WriteDataWithVersion(const fs::path& package, int version) {
    fs::create_directories(package);
    WriteFile(package / kProjectDataMemberName,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>com.orvane.DocumentFormatVersion</key><integer>" +
                  std::to_string(version) +
                  "</integer><key>ProjectItems</key><dict><key>A1</key><dict><key>ItemType</key>"
                  "<string>FileReference</string><key>ItemName</key><string>main.c</string></dict></dict>"
                  "<key>HierarchyData</key><array><string>A1</string></array></dict></plist>\n");
}

}  // namespace

TEST(ProjectPackage, ANewPackageHoldsTheEmptyProjectAndItsBuiltInMembers) {
    const fs::path package = MakeTemporaryFolder() / "Site.xqprojectd";
    ASSERT_EQ(noErr, CreateProjectPackage(package.string()));
    EXPECT_EQ((std::set<std::string>{"project.xqprojectdata", "Scratchpad.txt", "Unix Worksheet.worksheet"}),
              MembersOf(package));
    EXPECT_EQ("", ReadFile(package / "Scratchpad.txt"));
    EXPECT_EQ("", ReadFile(package / "Unix Worksheet.worksheet"));
    const std::string text = ReadFile(package / "project.xqprojectdata");
    EXPECT_NE(std::string::npos, text.find("<?xml")) << "an XML property list";
    ObjectRef<CFDictionaryRef> data = ReadDictionary(package / "project.xqprojectdata");
    ASSERT_TRUE(data);
    EXPECT_EQ(5, VersionIn(data));
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(data, CFSTR("com.orvane.DocumentType")), CFSTR("Project")));
    auto items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(data, CFSTR("ProjectItems")));
    auto tree = static_cast<CFArrayRef>(CFDictionaryGetValue(data, CFSTR("HierarchyData")));
    ASSERT_TRUE(items && tree);
    EXPECT_EQ(0, CFDictionaryGetCount(items));
    EXPECT_EQ(0, CFArrayGetCount(tree));
    EXPECT_EQ((std::set<std::string>{"Site.xqprojectd"}), MembersOf(package.parent_path()))
        << "nothing is left beside the package";
}

TEST(ProjectPackage, ATakenPlaceIsNeverReplaced) {
    const fs::path folder = MakeTemporaryFolder();
    WriteFile(folder / "taken.xqprojectd", "someone's file");
    fs::create_directory(folder / "busy.xqprojectd");
    WriteFile(folder / "busy.xqprojectd" / "notes.txt", "keep");
    EXPECT_EQ(dupFNErr, CreateProjectPackage((folder / "taken.xqprojectd").string()));
    EXPECT_EQ(dupFNErr, CreateProjectPackage((folder / "busy.xqprojectd").string()));
    EXPECT_EQ(kNotAProjectFileErr, CreateProjectPackage((folder / "no extension").string()));
    EXPECT_EQ("someone's file", ReadFile(folder / "taken.xqprojectd"));
    EXPECT_EQ((std::set<std::string>{"notes.txt"}), MembersOf(folder / "busy.xqprojectd"));
    EXPECT_EQ((std::set<std::string>{"taken.xqprojectd", "busy.xqprojectd"}), MembersOf(folder));
}

TEST(ProjectPackage, ReadingTellsTheFormatsApart) {
    const fs::path folder = MakeTemporaryFolder();
    WriteDataWithVersion(folder / "five.xqprojectd", 5);
    WriteDataWithVersion(folder / "six.xqprojectd", 6);
    WriteDataWithVersion(folder / "four.xqprojectd", 4);
    fs::create_directory(folder / "empty.xqprojectd");
    WriteFile(folder / "plain.xqprojectd", "not a package");
    fs::create_directory(folder / "just a folder");
    fs::create_directory(folder / "damaged.xqprojectd");
    WriteFile(folder / "damaged.xqprojectd" / kProjectDataMemberName, "no list here");
    struct Case {
        const char* name;
        OSStatus status;
        bool olderFormat;
        bool hasData;
    } const cases[] = {
        {"five.xqprojectd", noErr, false, true},
        {"six.xqprojectd", kNewerProjectFormatErr, false, false},
        {"four.xqprojectd", noErr, true, true},
        {"empty.xqprojectd", noErr, false, false},
        {"plain.xqprojectd", kNotAProjectFileErr, false, false},
        {"just a folder", kNotAProjectFileErr, false, false},
        {"damaged.xqprojectd", kDamagedProjectDataErr, false, false},
    };
    for (const Case& c : cases) {
        ProjectPackageContents contents;
        EXPECT_EQ(c.status, ReadProjectPackage((folder / c.name).string(), &contents)) << c.name;
        EXPECT_EQ(c.olderFormat, contents.olderFormat) << c.name;
        EXPECT_EQ(c.hasData, bool(contents.projectData)) << c.name;
    }
}

TEST(ProjectDocument, OpeningAnEmptyPlaceMakesThePackageAndReopeningReadsIt) {
    const fs::path package = MakeTemporaryFolder() / "untitled.xqprojectd";
    {
        SmartPtr<CProjectDocument> project = OpenProject(package);
        EXPECT_TRUE(project->HasFile());
        EXPECT_EQ(package.string(), _CFURLGetFileSystemPath((CFURLRef)project->GetFileRecord().GetURL()));
        ASSERT_TRUE(project->GetProjectData());
        EXPECT_TRUE(project->CopyListedItemNames().empty());
    }
    EXPECT_EQ(3u, MembersOf(package).size());
    WriteDataWithVersion(package, 5);
    SmartPtr<CProjectDocument> reopened = OpenProject(package);
    EXPECT_EQ(std::vector<std::string>{"main.c"}, reopened->CopyListedItemNames());
}

TEST(ProjectDocument, SavingWritesTheDataBackAndKeepsOtherMembers) {
    const fs::path package = MakeTemporaryFolder() / "kept.xqprojectd";
    WriteDataWithVersion(package, 5);
    WriteFile(package / "Scratchpad.txt", "notes");
    WriteFile(package / "someone-else.xqprojectsettings", "theirs");
    SmartPtr<CProjectDocument> project = OpenProject(package);
    project->SetDirty(true);
    ASSERT_EQ(noErr, project->SaveToFileRecord(nullptr));
    ObjectRef<CFDictionaryRef> data = ReadDictionary(package / "project.xqprojectdata");
    ASSERT_TRUE(data);
    EXPECT_EQ(5, VersionIn(data));
    EXPECT_EQ("notes", ReadFile(package / "Scratchpad.txt"));
    EXPECT_EQ("theirs", ReadFile(package / "someone-else.xqprojectsettings"));
    EXPECT_EQ(std::vector<std::string>{"main.c"}, OpenProject(package)->CopyListedItemNames());
}

TEST(ProjectDocument, ProjectsItCannotKeepAreNotOpened) {
    const fs::path folder = MakeTemporaryFolder();
    WriteDataWithVersion(folder / "newer.xqprojectd", 6);
    WriteDataWithVersion(folder / "older.xqprojectd", 4);
    EXPECT_EQ(kNewerProjectFormatErr, StatusOfOpening(folder / "newer.xqprojectd"));
    EXPECT_EQ(userCanceledErr, StatusOfOpening(folder / "older.xqprojectd")) << "nobody agreed to the update";
    EXPECT_NE(std::string::npos, ReadFile(folder / "older.xqprojectd" / kProjectDataMemberName).find("<integer>4<"))
        << "an older project is left as it was";
}

// --- The place the command chooses --------------------------------------------------------

namespace {

class NewProjectPlace : public ::testing::Test {
protected:
    void SetUp() override { fFolder = MakeTemporaryFolder("place"); }
    void TearDown() override { SetSavePanelChooser({}); }

    // The panel answers with the name in the folder; replaceConfirmed as a
    // person who already agreed in the panel.
    void ChooseInPanel(const std::string& name, bool replaceConfirmed = false) {
        SetSavePanelChooser([this, name, replaceConfirmed](const std::string&, const std::string& suggested,
                                                            SavePanelChoice* choice) {
            fSuggested = suggested;
            choice->path = (fFolder / name).string();
            choice->replace = replaceConfirmed;
            return true;
        });
    }
    // The 'kfil' of the prepared event, or an empty path.
    OSStatus Prepare(fs::path* chosen) {
        CAETempDesc event;
        OSErr err = AEBuildSelfEvent(event.Ptr(), 'core', 'crel', "kocl:type(GrpD)");
        if (err)
            return err;
        OSStatus status = PrepareNewProjectEvent(event.Ptr());
        AEFileRecord file;
        AEGetFileParameter(*event.Ptr(), file);
        *chosen = file.IsSet() ? fs::path(_CFURLGetFileSystemPath((CFURLRef)file.GetURL())) : fs::path();
        return status;
    }
    fs::path TrashFiles() const { return testsupport::TemporaryHome() / ".local/share/Trash/files"; }

    fs::path fFolder;
    std::string fSuggested;
};

}  // namespace

TEST_F(NewProjectPlace, AFreePlaceGoesIntoTheEventWithTheProjectExtension) {
    ChooseInPanel("Site");
    fs::path chosen;
    ASSERT_EQ(noErr, Prepare(&chosen));
    EXPECT_EQ("untitled.xqprojectd", fSuggested);
    EXPECT_EQ(fFolder / "Site.xqprojectd", chosen);
    EXPECT_TRUE(MembersOf(fFolder).empty()) << "the command itself writes nothing";
}

TEST_F(NewProjectPlace, CancellingThePanelChangesNothing) {
    SetSavePanelChooser([](const std::string&, const std::string&, SavePanelChoice*) { return false; });
    fs::path chosen;
    EXPECT_EQ(userCanceledErr, Prepare(&chosen));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(NewProjectPlace, ATakenNameAsksAndOnlyReplaceMovesTheOldOneToTheTrash) {
    fs::create_directory(fFolder / "Old.xqprojectd");
    WriteFile(fFolder / "Old.xqprojectd" / "project.xqprojectdata", "old data");
    ChooseInPanel("Old.xqprojectd");
    std::vector<ModalQuestion> asked;
    fs::path chosen;
    {
        StModalResponder cancel([&](const ModalQuestion& q) {
            asked.push_back(q);
            return q.cancelButton;
        });
        EXPECT_EQ(userCanceledErr, Prepare(&chosen));
    }
    ASSERT_EQ(1u, asked.size());
    EXPECT_NE(std::string::npos, asked[0].title.find("\xE2\x80\x9COld.xqprojectd\xE2\x80\x9D already exists"));
    EXPECT_EQ((std::vector<std::string>{"Replace", "Cancel"}), asked[0].buttons);
    EXPECT_EQ(1, asked[0].defaultButton) << "Cancel is the default";
    EXPECT_EQ("old data", ReadFile(fFolder / "Old.xqprojectd" / "project.xqprojectdata"));
    {
        StModalResponder replace([&](const ModalQuestion&) { return 0; });
        ASSERT_EQ(noErr, Prepare(&chosen));
    }
    EXPECT_EQ(fFolder / "Old.xqprojectd", chosen);
    EXPECT_FALSE(fs::exists(fFolder / "Old.xqprojectd"));
    EXPECT_EQ("old data", ReadFile(TrashFiles() / "Old.xqprojectd" / "project.xqprojectdata"))
        << "the old project is in the Trash, whole";
}

TEST_F(NewProjectPlace, AReplaceConfirmedInThePanelIsNotAskedAgainAndALinkGoesAloneToTheTrash) {
    const fs::path elsewhere = MakeTemporaryFolder("elsewhere");
    WriteFile(elsewhere / "target.txt", "pointed at");
    fs::create_symlink(elsewhere / "target.txt", fFolder / "Linked.xqprojectd");
    ChooseInPanel("Linked.xqprojectd", true);
    int questions = 0;
    StModalResponder count([&](const ModalQuestion& q) {
        ++questions;
        return q.cancelButton;
    });
    fs::path chosen;
    ASSERT_EQ(noErr, Prepare(&chosen));
    EXPECT_EQ(0, questions);
    EXPECT_FALSE(fs::exists(fs::symlink_status(fFolder / "Linked.xqprojectd")));
    EXPECT_EQ("pointed at", ReadFile(elsewhere / "target.txt")) << "what the link named is untouched";
}

