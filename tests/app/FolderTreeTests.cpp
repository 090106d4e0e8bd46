// A folder tree over the user's scripts folder, scanned from real files:
// symbolic links are its aliases (a link to a file is that file's item
// under the link's name, a link to a folder a submenu, a link that leads
// nowhere or loops is left out), and the palettes' item objects made from
// its items.

#include "app/CHierFolderTree.h"
#include "app/SupportFolders.h"
#include "app/XQHierFolderTreeItem.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

using apptest::UTF8;

// Builds a real scripts folder on disk, lets a folder tree scan it, and checks the items that come
// out. SetUp lays out the files and links before it makes the tree and waits for the scan, so the
// tests can walk the items at once from the user domain's root. Outline flattens the whole tree
// into one string for comparison, and Child steps down one level by name. The tests work in the
// user's own scripts folder, which is wiped before and after each of them, so two of them must not
// run at once over the same support folder.
fs::path UserScripts() {
    return UTF8(static_cast<CFStringRef>(static_cast<const void*>(SupportFolderURL(true)->path()))) + "/Scripts";
}

// A tree that notes the items it is asked to open.
class NotingTree : public CHierFolderTree {
public:
    NotingTree() : CHierFolderTree(kSupportFolderNamesList, kScriptsFolderName, 0, 0, CFSTR("Scripts"), true, false, false) {}
    // Records the path in place of opening anything, and answers noErr so that the caller sees a
    // successful open.
    OSStatus OpenItem(CHierFolderTreeItem* item, UInt32) override {
        opened.push_back(item->GetPath());
        return noErr;
    }
    std::vector<std::string> opened;
};

// The items under the item as "name" and "name>" for folders, with their children in brackets.
std::string Outline(const CHierFolderTreeItem* item) {
    std::string text;
    // Goes down recursively in the order the tree keeps, so a comparison checks the order as well
    // as the names. A file Deploy beside a folder Shared holding Common gives "Deploy
    // Shared>[Common]"; an empty folder would end in ">[]".
    for (const auto& child : item->GetChildren()) {
        if (!text.empty())
            text += " ";
        text += child->GetName();
        if (child->IsDirectory())
            text += ">[" + Outline(child.get()) + "]";
    }
    return text;
}

// Looks at direct children only, by the name an item shows ("Build" for Build.sh), and returns
// null when none has it. The parent keeps ownership, so the pointer must not outlive the tree.
CHierFolderTreeItem* Child(const CHierFolderTreeItem* parent, const std::string& name) {
    for (const auto& child : parent->GetChildren())
        if (child->GetName() == name)
            return child.get();
    return nullptr;
}

class FolderTree : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ignored;
        // Leftovers would show up in the outline, which is compared whole. Removing a link here
        // does not touch its target.
        fs::remove_all(UserScripts(), ignored);
        fs::create_directories(UserScripts() / "Tools");
        // The targets lie outside the scripts folder, so they can reach the tree only through the
        // links.
        fElsewhere = MakeTemporaryFolder("elsewhere");
        fs::create_directories(fElsewhere / "Shared");
        WriteFile(fElsewhere / "Target.sh", "#!/bin/sh\n");
        WriteFile(fElsewhere / "Shared/Common.sh", "#!/bin/sh\n");
        WriteFile(UserScripts() / "Tools/Build.sh", "#!/bin/sh\n");
        fs::create_symlink(fElsewhere / "Target.sh", UserScripts() / "Deploy.sh");  // a file elsewhere
        fs::create_symlink(fElsewhere / "Shared", UserScripts() / "Shared");       // a folder elsewhere
        // Gone.sh is never created; making a link does not check that its target exists.
        fs::create_symlink(fElsewhere / "Gone.sh", UserScripts() / "Dangling.sh");  // leads nowhere
        fs::create_symlink(UserScripts() / "Loop.sh", UserScripts() / "Loop.sh");   // round in a loop
        // A relative target is resolved from the link's own folder, so Pong leads to Ping and Ping
        // back to Pong, a loop of two links where Loop.sh is a loop of one.
        fs::create_symlink("Ping.sh", UserScripts() / "Pong.sh");
        fs::create_symlink("Pong.sh", UserScripts() / "Ping.sh");
        // Followed, this would put Tools inside Tools without end.
        fs::create_symlink("..", UserScripts() / "Tools/Up");  // the enclosing folder
        apptest::StartTestApplication(fApplication, "foldertree");
        ASSERT_TRUE(fApplication);
        fTree = CHierFolderTree::Make<NotingTree>();
        // If this fails, gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(fTree->WaitForScan(10));
    }
    void TearDown() override {
        fTree.reset();
        apptest::StopTestApplication(fApplication, std::chrono::milliseconds(100));
        std::error_code ignored;
        fs::remove_all(UserScripts(), ignored);
        fs::remove_all(fElsewhere, ignored);
    }
    fs::path fElsewhere;
    SmartPtr<CApplication> fApplication;
    std::unique_ptr<NotingTree> fTree;
};

TEST_F(FolderTree, LinksAreAliasesAndThoseLeadingNowhereOrRoundAreLeftOut) {
    CHierFolderTreeItem* root = fTree->GetRoot(kUserDomain);
    ASSERT_NE(root, nullptr);
    // The exact match is also what proves that Dangling, Loop, Ping, Pong and Up are missing.
    EXPECT_EQ(Outline(root), "Deploy Shared>[Common] Tools>[Build]");
    CHierFolderTreeItem* deploy = Child(root, "Deploy");
    ASSERT_NE(deploy, nullptr);
    // The name comes from the link but the path from its target. The expected side is made
    // canonical too, in case the temporary folder's own path contains a link.
    EXPECT_EQ(deploy->GetPath(), fs::canonical(fElsewhere / "Target.sh").string()) << "the item stands for the target";
    EXPECT_EQ(fTree->OpenItemWithModifiers(deploy, 0), noErr);
    EXPECT_EQ(fTree->opened, std::vector<std::string>{fs::canonical(fElsewhere / "Target.sh").string()});
    CHierFolderTreeItem* shared = Child(root, "Shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->IsDirectory());
    ASSERT_NE(Child(shared, "Common"), nullptr);
    // An item below a linked folder carries its real path, not one that runs through
    // Scripts/Shared.
    EXPECT_EQ(Child(shared, "Common")->GetPath(), fs::canonical(fElsewhere / "Shared/Common.sh").string());
}

TEST_F(FolderTree, ThePalettesItemsCopyTheTreeItems) {
    CHierFolderTreeItem* root = fTree->GetRoot(kUserDomain);
    ASSERT_NE(root, nullptr);
    CHierFolderTreeItem* tools = Child(root, "Tools");
    ASSERT_NE(tools, nullptr);
    CHierFolderTreeItem* build = Child(tools, "Build");
    ASSERT_NE(build, nullptr);
    KeystrokeRecord keystroke;
    keystroke.modifiers = cmdKey | shiftKey;
    keystroke.character = 'B';
    ASSERT_TRUE(build->SetShortcut(keystroke));

    XQHierFolderTreeItem* folder = XQHierFolderTreeItem::hierFolderTreeItem(tools);
    EXPECT_EQ(UTF8(folder->name()), "Tools");
    EXPECT_EQ(folder->originalItemPointer(), tools);
    EXPECT_FALSE(folder->isFromPackage());
    // The path is counted from the scripts folder and keeps its leading slash.
    EXPECT_EQ(UTF8(folder->domainRootRelativePath()), "/Tools");
    ASSERT_NE(folder->fileURL(), nullptr);
    EXPECT_EQ(UTF8(static_cast<CFStringRef>(static_cast<const void*>(folder->fileURL()->path()))),
              fs::canonical(UserScripts() / "Tools").string());
    ASSERT_NE(folder->children(), nullptr) << "an empty array for the caller to fill";
    EXPECT_EQ(folder->children()->count(), 0u);
    EXPECT_EQ(UTF8(Adopt(folder->copyDescription()).Get()), "Tools");
    // The array started empty although Tools holds Build, so children are added by hand. The first
    // one changes the description from "Tools" to one with a triangle in front.
    folder->children()->addObject(XQHierFolderTreeItem::hierFolderTreeItem(build));
    EXPECT_EQ(UTF8(Adopt(folder->copyDescription()).Get()), "\u25B8 Tools");
    EXPECT_EQ(UTF8(folder->shortcut().Get()), "");

    XQHierFolderTreeItem* file = XQHierFolderTreeItem::hierFolderTreeItem(build);
    EXPECT_EQ(file->children(), nullptr);
    EXPECT_EQ(UTF8(Adopt(file->copyDescription()).Get()), "Build");
    // Shift comes first, then Command, then the character, from the modifiers and 'B' set above.
    EXPECT_EQ(UTF8(file->shortcut().Get()), "\u21E7\u2318B");

    XQHierFolderTreeItem* empty = XQHierFolderTreeItem::init();
    EXPECT_EQ(empty->name(), nullptr);
    ASSERT_NE(empty->children(), nullptr);
    EXPECT_EQ(UTF8(empty->shortcut().Get()), "");
    // The test releases the object it got from init, but not the two it got from
    // hierFolderTreeItem.
    empty->release();
    // An empty record takes the shortcut off again, so the test leaves none behind.
    EXPECT_TRUE(build->SetShortcut(KeystrokeRecord()));
}

}  // namespace
