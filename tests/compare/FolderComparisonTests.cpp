// The folder comparison on real folders: what is listed under each flag,
// identity by text, name order, links, names that are not UTF-8, a file
// where a folder is expected, and cancelling.

#include "compare/FolderComparison.h"
#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Builds two real folders, "new" and "old", under a temporary root, has CompareFolders walk them,
// and checks the resulting tree as plain text. Tests first place items with File and Folder, then
// call Run, which turns the tree into lines through Describe and Leaf, so one string covers names,
// nesting, order and missing sides. Tests that need another root or the tree itself call
// CompareFolders directly. What a test makes lies under fRoot, which SetUp creates and TearDown
// deletes.
class FolderComparison : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so fRoot holds the real path afterwards and each
        // test gets a folder of its own.
        fRoot = testing::TempDir() + "folder-compare-XXXXXX";
        ASSERT_TRUE(::mkdtemp(fRoot.data()));
        Folder("new");
        Folder("old");
    }
    void TearDown() override { std::system(("rm -rf '" + fRoot + "'").c_str()); }

    // mkdir makes one level only, so a parent such as "new" has to exist before "new/sub".
    void Folder(const std::string& path) { ::mkdir((fRoot + "/" + path).c_str(), 0700); }
    // Opening the stream truncates, so a second call for the same path replaces its content.
    // Binary mode and the string's own length keep line breaks and zero bytes as given.
    void File(const std::string& path, const std::string& bytes) {
        std::ofstream out(fRoot + "/" + path, std::ios::binary);
        out << bytes;
    }
    ObjectRef<CFURLRef> URL(const std::string& path) {
        const std::string full = fRoot + "/" + path;
        // The last argument marks the path as a folder whatever is on disk, so the URL made for
        // "plain" does not itself reveal that it is a file.
        return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(full.data()),
                                                             CFIndex(full.size()), true));
    }
    // The tree as "name|name" lines (new|old, "-" for a missing side), indented by depth.
    std::string Run(CompareFolderFlags flags, bool* identicalLeftOut = nullptr, OSStatus* status = nullptr,
                    const CompareOptions& options = {}, FolderCompareProgress* progress = nullptr) {
        bool identical = false;
        OSStatus err = noErr;
        DiffTree tree = CompareFolders(URL("new").Get(), URL("old").Get(), flags, nullptr, options, &identical,
                                       progress, &err);
        if (identicalLeftOut)
            *identicalLeftOut = identical;
        if (status)
            *status = err;
        else
            EXPECT_EQ(err, noErr);
        std::string out;
        // A null tree and a tree without children both give "", so a caller that must tell them
        // apart needs the status.
        if (tree)
            Describe(tree.get(), 0, out);
        return out;
    }
    static std::string Leaf(CFURLRef url) {
        if (!url)
            return "-";
        UInt8 buffer[4096];
        CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer);
        std::string path = reinterpret_cast<const char*>(buffer);
        // A folder's path may end in a slash; without this, "/r/new/sub/" would give "" instead of
        // "sub".
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path.substr(path.rfind('/') + 1);
    }
    static void Describe(DiffSourceListNode* node, int depth, std::string& out) {
        // The node passed in is not printed, so the root has no line and its children start at
        // depth 0. Recursing right after each child puts its own children directly below it.
        for (DiffSourceListNode* child = node->GetFirstChildDiffNode(); child; child = child->GetNextDiffNode()) {
            out += std::string(size_t(depth) * 2, ' ') + Leaf(child->GetNewURL()) + "|" + Leaf(child->GetOldURL()) +
                   "\n";
            Describe(child, depth + 1, out);
        }
    }
    std::string fRoot;
};

TEST_F(FolderComparison, WhatEachFlagLists) {
    File("new/same.txt", "x\n");
    File("old/same.txt", "x\n");
    File("new/crlf.txt", "a\r\nb\r\n");  // the same text with other line breaks
    File("old/crlf.txt", "a\nb\n");
    File("new/changed.txt", "new\n");
    File("old/changed.txt", "old\n");
    File("new/only-new.txt", "n\n");
    File("old/only-old.txt", "o\n");
    Folder("new/sub");
    Folder("old/sub");
    File("new/sub/deep.txt", "1\n");
    File("old/sub/deep.txt", "2\n");
    Folder("new/quiet");
    Folder("old/quiet");
    File("new/quiet/q.txt", "q\n");
    File("old/quiet/q.txt", "q\n");
    Folder("new/thing");  // a folder on one side, a file on the other
    File("old/thing", "t\n");
    bool identical = false;
    // Without flags the equal pairs same.txt and crlf.txt drop out, and so does quiet, which holds
    // nothing but an equal pair; the flag reports that something was left out.
    EXPECT_EQ(Run(0, &identical),
              "changed.txt|changed.txt\nonly-new.txt|-\n-|only-old.txt\nsub|sub\n  deep.txt|deep.txt\nthing|thing\n");
    EXPECT_TRUE(identical);
    EXPECT_EQ(Run(kCompareCommonFilesOnly), "changed.txt|changed.txt\nsub|sub\n  deep.txt|deep.txt\nthing|thing\n");
    // Flattening removes the line for sub and moves deep.txt to depth 0, where it sorts between
    // changed.txt and thing.
    EXPECT_EQ(Run(kCompareFlattenHierarchy | kCompareCommonFilesOnly),
              "changed.txt|changed.txt\ndeep.txt|deep.txt\nthing|thing\n");
    EXPECT_EQ(Run(kCompareListIdenticalFiles | kCompareCommonFilesOnly),
              "changed.txt|changed.txt\ncrlf.txt|crlf.txt\nquiet|quiet\n  q.txt|q.txt\nsame.txt|same.txt\n"
              "sub|sub\n  deep.txt|deep.txt\nthing|thing\n");
    CompareOptions caseless;
    caseless.ignoreCase = true;
    // This now differs from "old\n" only in case, so ignoreCase drops the pair, while deep.txt
    // still differs with 1 against 2.
    File("new/changed.txt", "OLD\n");
    EXPECT_EQ(Run(kCompareCommonFilesOnly | kCompareFlattenHierarchy, nullptr, nullptr, caseless),
              "deep.txt|deep.txt\nthing|thing\n");
}

TEST_F(FolderComparison, IdenticalFoldersAndEmptyOnes) {
    // Run overwrites this with its own flag, which starts as false. Both runs here give an empty
    // text, and only the flag tells empty folders from equal ones.
    bool identical = true;
    EXPECT_EQ(Run(0, &identical), "");
    EXPECT_FALSE(identical);
    File("new/a", "same");
    File("old/a", "same");
    EXPECT_EQ(Run(0, &identical), "");
    EXPECT_TRUE(identical);
}

TEST_F(FolderComparison, NamesOrderLinksAndHiddenItems) {
    // README and readme must be two files, so this needs a file system that distinguishes case.
    // The numbers show that file2 sorts before file10.
    for (const char* name : {"file10", "file2", "File1", "README", "readme"})
        File(std::string("new/") + name, name);
    File("new/.hidden", "h");
    File("new/.DS_Store", "d");
    File("new/Icon\r", "i");
    Folder("new/.git");
    Folder("new/CVS");
    Folder("new/(Shielded)");
    File(std::string("new/bad-\xFF\xFE-name"), "b");
    // This lies outside "new", so target.txt can appear in the result only through a link. It is
    // listed before README, where a name starting with "link" sorts, not where its own name would.
    File("target.txt", "t");
    ::symlink((fRoot + "/target.txt").c_str(), (fRoot + "/new/link.txt").c_str());
    ::symlink((fRoot + "/old").c_str(), (fRoot + "/new/folder-link").c_str());
    ::symlink("link.txt", (fRoot + "/new/link-to-link").c_str());
    // The two flags together take out CVS and (Shielded); the hidden names and the Icon file stay
    // out even without them.
    EXPECT_EQ(Run(kCompareSkipSCMAdminFolders | kCompareSkipShieldedFolders),
              "bad-\xFF\xFE-name|-\nFile1|-\nfile2|-\nfile10|-\ntarget.txt|-\nREADME|-\nreadme|-\n");
    EXPECT_EQ(Run(0), "(Shielded)|-\nbad-\xFF\xFE-name|-\nCVS|-\nFile1|-\nfile2|-\nfile10|-\ntarget.txt|-\nREADME|-\n"
                      "readme|-\n");
}

TEST_F(FolderComparison, TextFilesOnlyAndBinaryFiles) {
    File("new/text.txt", "a\n");
    // The explicit length is needed because the literal starts with a zero byte and would
    // otherwise make an empty string.
    File("new/blob.bin", std::string("\0\1\2\3\xFF", 5));
    File("old/blob.bin", std::string("\0\1\2\4\xFF", 5));
    EXPECT_EQ(Run(kCompareTextFilesOnly), "text.txt|-\n");
    EXPECT_EQ(Run(0), "blob.bin|blob.bin\ntext.txt|-\n");
}

TEST_F(FolderComparison, AFileIsNotAFolder) {
    File("plain", "p");
    bool identical = false;
    OSStatus err = noErr;
    DiffTree tree =
        CompareFolders(URL("plain").Get(), URL("old").Get(), 0, nullptr, {}, &identical, nullptr, &err);
    EXPECT_FALSE(tree);
    EXPECT_EQ(err, -50);
}

class CancelAtOnce : public FolderCompareProgress {
public:
    void SetSubtitle(const std::string&) override { subtitles++; }
    bool IsCancelled() override { return true; }
    std::atomic<int> subtitles{0};
};

TEST_F(FolderComparison, CancelGivesNoTree) {
    // Enough pairs that the walk is still going when the first slice ends.
    for (int i = 0; i < 3000; ++i) {
        // Both files are 4096 bytes long and differ only in the last one, so sizes cannot settle a
        // pair and its content has to be read.
        File("new/f" + std::to_string(i), std::string(4096, 'a'));
        File("old/f" + std::to_string(i), std::string(4095, 'a') + "b");
    }
    CancelAtOnce progress;
    OSStatus err = noErr;
    bool identical = false;
    // The walk may finish before the first slice on a fast machine: either
    // the whole tree or a cancel, never a partial tree.
    DiffTree tree =
        CompareFolders(URL("new").Get(), URL("old").Get(), 0, nullptr, {}, &identical, &progress, &err);
    if (err == noErr) {
        ASSERT_TRUE(tree);
        // All 3000 pairs differ and lie directly in the root, so a complete tree has exactly one
        // node for each.
        EXPECT_EQ(tree->CountDescendants(), 3000);
    } else {
        EXPECT_EQ(err, -128);
        EXPECT_FALSE(tree);
    }
}

}  // namespace
