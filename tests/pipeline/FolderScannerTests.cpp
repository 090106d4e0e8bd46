// The folder scanner at the head of a real chain over real trees in a
// temporary folder: the Finder's order, which folders are entered, links
// that stay inside the scanned folder (and those that loop or lead out),
// unreadable folders, zip archives, sources passed through, Spotlight
// sources, and cancelling mid-walk.

#include "PipelineTestSupport.h"

#include "../files/ZipTestArchive.h"
#include "Foundation/NSURLResourceValues.h"
#include "pipeline/FSRefFolderScanner.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

using namespace pipelinetest;
namespace fs = std::filesystem;

namespace {

// A null URL gives a readable marker, so a missing location shows up in a failed comparison
// instead of crashing the test.
std::string PathOfURL(CFURLRef url) {
    if (!url)
        return "<no url>";
    auto path = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    return UTF8(path);
}

// What reached the stage after the scanner: each record's location (a file's
// path relative to the root, or a zip entry's "archive!entry").
struct Collected {
    // Taken while the collecting function appends. Items and records grow together, so the same
    // index in both means the same arrival.
    std::mutex lock;
    std::vector<std::string> items;
    std::vector<ObjectRef<CFDictionaryRef>> records;
};

// Names a folder, or a single file or archive, by its reference alone. Neither name nor location
// is set, which is why a file named directly is later described as "source:<null>".
ObjectRef<CFDictionaryRef> FolderSource(const fs::path& path) {
    FSRef ref;
    EXPECT_EQ(_FSPathMakeRef(path.string(), 0, &ref, nullptr), noErr) << path;
    auto data = Adopt(CreateDataFromFSRef(&ref));
    auto source = MutableDictionary();
    CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeFSRef);
    CFDictionarySetValue(source, kSourceDataRefKey, data.Get());
    return ObjectRef<CFDictionaryRef>(source.Get());
}

// One chain of scanner, collector and terminal. Set the flags and add the sources first, then call
// Scan once, then Results. Scan adds the stages to the chain, so another scan needs a new object.
class ScannerRun {
public:
    // The root is stored with its links resolved because Relative compares paths as text: a
    // resolved location would not begin with an unresolved root.
    explicit ScannerRun(const fs::path& root) : root(fs::canonical(root)) {
        sources = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        // The parameters hold this very array, still empty, so sources appended later reach the
        // scanner as well.
        CFDictionarySetValue(run.parameters, kScannerSourcesKey, sources.Get());
    }
    // A flag that is not set stays absent and the scanner uses its own default. The archive test
    // depends on this: without the compressed flag, archives are opened.
    void Flag(CFStringRef key, bool value) {
        CFDictionarySetValue(run.parameters, key, value ? kCFBooleanTrue : kCFBooleanFalse);
    }
    void AddSource(CFDictionaryRef source) { CFArrayAppendValue(sources, source); }
    // Scans; answers the items in the order they arrived.
    std::vector<std::string> Scan() {
        run.AddStage(FSRefFolderScanner::Create, "scanner", kTaskFlagOneShot);
        // Notes each record under the lock and passes none on, so the terminal stage gets no
        // record from here.
        run.AddFunctionStage("collect", [this](FunctionStage*, CFDictionaryRef, CFDictionaryRef, CFDictionaryRef record) {
            std::lock_guard<std::mutex> hold(collected.lock);
            collected.items.push_back(Describe(record));
            collected.records.emplace_back(record);
        });
        run.AddTerminal();
        // Waits for the chain to end, after which nothing appends any more and the items can be
        // read without the lock.
        EXPECT_TRUE(run.StartAndWait());
        return collected.items;
    }
    // Archive members are recognised first, by a URL type together with an archive map, so they
    // are named as entries whether or not they have a location. Next comes the location, and a
    // source with neither is shown by its name.
    std::string Describe(CFDictionaryRef record) {
        auto source = static_cast<CFDictionaryRef>(CFDictionaryGetValue(record, kPipelineSourceDataKey));
        CFStringRef type = CFDictionaryGetString(source, kSourceDataTypeKey);
        if (type && CFEqual(type, kSourceTypeURL) && CFDictionaryGetValue(source, kSourceDataArchiveMapKey))
            return "zip:" + UTF8(CFDictionaryGetString(source, kSourceDataNameKey));
        auto location = static_cast<CFURLRef>(CFDictionaryGetValue(source, kSourceDataLocationKey));
        if (!location)
            return "source:" + UTF8(CFDictionaryGetString(source, kSourceDataNameKey));
        return Relative(PathOfURL(location));
    }
    std::string Relative(const std::string& path) {
        const std::string prefix = root.string() + "/";
        // Searching backwards from position 0 can match only at the start. The slash ending the
        // prefix matters: under /t/root, /t/root/a.txt becomes a.txt, but /t/root2/a.txt stays
        // whole.
        return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
    }
    // "kind relative-path: message" of the results.
    std::vector<std::string> Results() {
        std::vector<std::string> lines;
        // Only the text after the first space is shortened, so "2 /t/root/locked: ..." becomes "2
        // locked: ...". In a line without a space, npos + 1 wraps to 0, the first part is empty
        // and the whole line goes to Relative.
        for (const std::string& line : run.ResultLines()) {
            const size_t space = line.find(' ');
            lines.push_back(line.substr(0, space + 1) + Relative(line.substr(space + 1)));
        }
        return lines;
    }

    fs::path root;
    ChainRun run;
    ObjectRef<CFMutableArrayRef> sources;
    Collected collected;
};

// Works on its own copy. Used where the order of arrival is not what is tested; it sorts by bytes,
// so capitals and parentheses come before small letters.
std::vector<std::string> Sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

// Creates missing parent folders, so a test can name a deep file at once. The text is 5 bytes
// long, which the size check in the order test relies on.
void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    testsupport::WriteFile(path, "text\n");
}

TEST(FolderScanner, FilesOfAFolderComeInTheFindersOrder) {
    const fs::path root = testsupport::MakeTemporaryFolder("order");
    // Made in an order that differs from the expected one. Sorting by bytes would give B, a10, a2;
    // the expected a2, a10, B needs digits compared as numbers and case set aside.
    for (const char* name : {"a10", "B", "a2"})
        Touch(root / name);
    // The folder is empty and recursion is not asked for; no item may appear for the folder
    // itself.
    fs::create_directory(root / "sub");
    ScannerRun scan(root);
    scan.AddSource(FolderSource(root));
    EXPECT_EQ(scan.Scan(), (std::vector<std::string>{"a2", "a10", "B"}));
    EXPECT_EQ(scan.run.CurrentNames(), (std::vector<std::string>{"a2", "a10", "B"}));
    EXPECT_TRUE(scan.Results().empty());
    // A file's record: its name, its 80-byte reference, its URL and resource values.
    ASSERT_FALSE(scan.collected.records.empty());
    auto source = static_cast<CFDictionaryRef>(
        CFDictionaryGetValue(scan.collected.records[0], kPipelineSourceDataKey));
    EXPECT_EQ(UTF8(CFDictionaryGetString(source, kSourceDataTypeKey)), "FSRef");
    EXPECT_EQ(UTF8(CFDictionaryGetString(source, kSourceDataNameKey)), "a2");
    EXPECT_EQ(CFDataGetLength(CFDictionaryGetData(source, kSourceDataRefKey)), 80);
    auto properties = static_cast<CFDictionaryRef>(CFDictionaryGetValue(source, kSourceDataPropertiesKey));
    EXPECT_EQ(UTF8(CFDictionaryGetString(properties, NSURLNameKey)), "a2");
    // The default of -1 keeps a missing size from passing for a real one.
    EXPECT_EQ(CFDictionaryGetSInt32(properties, NSURLFileSizeKey, -1), 5);
    EXPECT_TRUE(CFDictionaryGetBoolean(properties, NSURLIsRegularFileKey, false));
    auto url = Adopt(CopySourceDataURL(source));
    EXPECT_EQ(scan.Relative(PathOfURL(url)), "a2");
}

// The tree of the folder rules, and what each set of options enters.
TEST(FolderScanner, WhichFoldersAreEntered) {
    // Each entry stands for one rule, and the name of each file tells which folder was entered
    // when a comparison fails.
    const fs::path root = testsupport::MakeTemporaryFolder("rules");
    Touch(root / "top.txt");
    Touch(root / ".hidden.txt");
    Touch(root / "sub" / "deep.txt");
    Touch(root / ".svn" / "svn.txt");
    for (const char* name : {"Entries", "Repository", "Root"})
        Touch(root / "CVS" / name);
    Touch(root / "(shielded)" / "s.txt");
    // Nothing stands between these parentheses, and the folder is expected even when shielded
    // folders are skipped: an empty pair does not count as a shield.
    Touch(root / "()" / "empty-shield.txt");
    Touch(root / ".dot" / "d.txt");
    Touch(root / "Tool.app" / "inner.txt");

    struct Case {
        bool recursive, invisibles, cvsInvisible, skipShielded;
        std::vector<std::string> expected;
    };
    // Both files lie directly in the root and are expected in all the cases. The dot file arrives
    // even with invisibles off, so that option decides about folders here, not about files.
    const std::vector<std::string> always{".hidden.txt", "top.txt"};
    // Adds the two constant files and sorts, so the lists below can be written in any order and
    // still compare equal to the sorted scan.
    auto with = [&always](std::vector<std::string> more) {
        more.insert(more.end(), always.begin(), always.end());
        return Sorted(more);
    };
    // Read the cases as differences. The third drops CVS and (shielded) from the second. The
    // fourth adds .svn, .dot and Tool.app to it. The last changes only cvsInvisible from the
    // fourth and loses both CVS and .svn, while .dot and Tool.app stay.
    const Case cases[] = {
        {false, false, false, false, with({})},
        {true, false, false, false,
         with({"sub/deep.txt", "CVS/Entries", "CVS/Repository", "CVS/Root", "(shielded)/s.txt", "()/empty-shield.txt"})},
        {true, false, true, true, with({"sub/deep.txt", "()/empty-shield.txt"})},
        {true, true, false, false,
         with({"sub/deep.txt", "CVS/Entries", "CVS/Repository", "CVS/Root", "(shielded)/s.txt", "()/empty-shield.txt",
               ".svn/svn.txt", ".dot/d.txt", "Tool.app/inner.txt"})},
        {true, true, true, false,
         with({"sub/deep.txt", "(shielded)/s.txt", "()/empty-shield.txt", ".dot/d.txt", "Tool.app/inner.txt"})},
    };
    for (const Case& c : cases) {
        ScannerRun scan(root);
        scan.Flag(kScannerRecursiveKey, c.recursive);
        scan.Flag(kScannerInvisiblesKey, c.invisibles);
        scan.Flag(kScannerCVSInvisibleKey, c.cvsInvisible);
        scan.Flag(kScannerSkipShieldedKey, c.skipShielded);
        scan.AddSource(FolderSource(root));
        // The flags are printed as four digits in the order of the struct, so 1110 points to the
        // last case.
        EXPECT_EQ(Sorted(scan.Scan()), c.expected)
            << c.recursive << c.invisibles << c.cvsInvisible << c.skipShielded;
    }
}

TEST(FolderScanner, LinksNeverLeadOutOfTheScannedFolder) {
    const fs::path base = testsupport::MakeTemporaryFolder("links");
    // The root is one level below the temporary folder, so that "outside" can be a real neighbour
    // and the links to it lead to something that exists.
    const fs::path root = base / "root";
    Touch(root / "sub" / "target.txt");
    Touch(base / "outside" / "secret.txt");
    fs::create_symlink("sub/target.txt", root / "file-link");
    fs::create_symlink("../outside/secret.txt", root / "out-link");
    // Each of the two points at the other, so following either one never reaches a file. Both are
    // reported, each under its own name.
    fs::create_symlink("loop-b", root / "loop-a");
    fs::create_symlink("loop-a", root / "loop-b");
    fs::create_symlink(".", root / "self");               // a folder link: not followed
    fs::create_symlink("../outside", root / "out-folder");  // nor this one
    // Neither delivered nor reported, as with the two folder links above: the expected results
    // name only the loops and the link to the outside file.
    fs::create_symlink("missing.txt", root / "broken");
    ScannerRun scan(root);
    scan.Flag(kScannerRecursiveKey, true);
    // The target is expected twice, once from walking sub and once through file-link, both times
    // under its own path and not the link's.
    scan.AddSource(FolderSource(root));
    // The link to a file inside stands for that file.
    EXPECT_EQ(Sorted(scan.Scan()), (std::vector<std::string>{"sub/target.txt", "sub/target.txt"}));
    EXPECT_EQ(Sorted(scan.Results()),
              (std::vector<std::string>{"1 loop-a: This link leads round in a loop; it was not followed.",
                                        "1 loop-b: This link leads round in a loop; it was not followed.",
                                        "1 out-link: This link leads outside the folder being searched; it was not "
                                        "followed."}));
}

// Without the capabilities that let the super-user read any folder, the
// calling thread (and the tasks it starts) meet folder permissions as anyone does.
class StWithoutFilePermissionOverride {
public:
    StWithoutFilePermissionOverride() {
        // If the capabilities cannot be read, nothing is changed and fApplied stays false, so the
        // destructor has nothing to undo.
        if (syscall(SYS_capget, &fHeader, fSaved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {fSaved[0], fSaved[1]};
        // Version 3 of the interface uses two 32-bit halves; these capabilities are numbers 1 and
        // 2, so both lie in the first and the mask clears the bits worth 6. Only the effective set
        // is reduced: the permitted set stays, and that is what allows the destructor to raise
        // them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        fApplied = syscall(SYS_capset, &fHeader, reduced) == 0;
    }
    // Puts the saved sets back only if the reduction took hold. It must run on the thread that
    // constructed the object, since capabilities belong to a thread.
    ~StWithoutFilePermissionOverride() {
        if (fApplied)
            syscall(SYS_capset, &fHeader, fSaved);
    }
    // A copy would restore the saved sets a second time, at a moment of its own.
    StWithoutFilePermissionOverride(const StWithoutFilePermissionOverride&) = delete;
    StWithoutFilePermissionOverride& operator=(const StWithoutFilePermissionOverride&) = delete;

private:
    // A process number of 0 means the calling thread.
    __user_cap_header_struct fHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct fSaved[2]{};
    bool fApplied = false;
};

TEST(FolderScanner, AnUnreadableFolderIsReportedAndTheRestScanned) {
    const fs::path root = testsupport::MakeTemporaryFolder("locked");
    Touch(root / "a" / "one.txt");
    Touch(root / "locked" / "hidden-away.txt");
    Touch(root / "z" / "two.txt");
    // Takes all permissions away; they are given back after the thread has ended, before any check
    // can leave the test, so the folder can be cleaned up.
    fs::permissions(root / "locked", fs::perms::none);
    std::vector<std::string> items, results;
    bool unreadable = false;
    // The reduced rights belong to this thread and to those started from it, so the chain is built
    // and run here while the test's main thread keeps its own.
    std::thread owner([&] {
        StWithoutFilePermissionOverride restricted;
        // Tries the folder once to learn whether the permissions really deny this process. If it
        // opens, the scan is not run and the test is skipped below.
        DIR* probe = opendir((root / "locked").c_str());
        unreadable = probe == nullptr;
        if (probe)
            closedir(probe);
        if (!unreadable)
            return;
        ScannerRun scan(root);
        scan.Flag(kScannerRecursiveKey, true);
        scan.AddSource(FolderSource(root));
        items = scan.Scan();
        results = scan.Results();
    });
    // Only after the join may the items, results and flag written by the thread be read.
    owner.join();
    fs::permissions(root / "locked", fs::perms::owner_all);
    if (!unreadable)
        GTEST_SKIP() << "folder permissions cannot be made to deny this process";
    EXPECT_EQ(items, (std::vector<std::string>{"a/one.txt", "z/two.txt"}));
    // Asserted, not expected, because the next line reads the first result.
    ASSERT_EQ(results.size(), 1u);
    // Only the kind and the folder are compared, since the wording after them is not fixed by this
    // test.
    EXPECT_EQ(results[0].rfind("2 locked", 0), 0u) << results[0];
}

TEST(FolderScanner, ZipArchivesInFoldersAndNamedDirectly) {
    const fs::path root = testsupport::MakeTemporaryFolder("zips");
    // Two entries are there to be left out: by default neither __MACOSX nor .git shows up. With
    // invisibles on, .git/config appears and the __MACOSX entry still does not.
    ASSERT_TRUE(ziptest::WriteArchive(root / "pack.zip", {{"docs/read.txt", "r"},
                                                          {"__MACOSX/docs/._read.txt", "x"},
                                                          {".git/config", "c"},
                                                          {"top.txt", "t"}}));
    // Has the extension and first letters of an archive but no archive structure, to bring about
    // the reading failure.
    testsupport::WriteFile(root / "broken.zip", "PK not really a zip");
    Touch(root / "plain.txt");
    {
        ScannerRun scan(root);
        scan.AddSource(FolderSource(root));
        const auto items = scan.Scan();
        // The archives themselves are not among the items: the good one is replaced by its entries
        // and the broken one leaves only a result.
        EXPECT_EQ(Sorted(items), (std::vector<std::string>{"plain.txt", "zip:docs/read.txt", "zip:top.txt"}));
        // The archive that cannot be read is reported; the scan went on.
        const auto results = scan.Results();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].rfind("2 broken.zip: ", 0), 0u) << results[0];
    }
    {
        ScannerRun scan(root);
        // With archives not searched, both zip files arrive as ordinary files, the broken one
        // included, since neither has to be opened.
        scan.Flag(kScannerCompressedKey, false);
        scan.AddSource(FolderSource(root));
        EXPECT_EQ(Sorted(scan.Scan()), (std::vector<std::string>{"broken.zip", "pack.zip", "plain.txt"}));
    }
    {
        ScannerRun scan(root);
        scan.Flag(kScannerCompressedKey, false);
        scan.Flag(kScannerInvisiblesKey, true);
        scan.AddSource(FolderSource(root / "pack.zip"));  // named directly: always opened
        EXPECT_EQ(Sorted(scan.Scan()),
                  (std::vector<std::string>{"zip:.git/config", "zip:docs/read.txt", "zip:top.txt"}));
    }
}

TEST(FolderScanner, OtherSourcesPassThroughAndBadOnesEndTheScan) {
    const fs::path root = testsupport::MakeTemporaryFolder("sources");
    Touch(root / "file.txt");
    // This source has neither an archive map nor a location, so Describe falls through to its name
    // and gives "source:remote".
    auto url = MutableDictionary();
    CFDictionarySetValue(url, kSourceDataTypeKey, kSourceTypeURL);
    CFDictionarySetValue(url, kSourceDataNameKey, CFSTR("remote"));
    auto query = MutableDictionary();
    CFDictionarySetValue(query, kScannerQueryStringKey, CFSTR("kMDItemDisplayName == '*.txt'"));
    auto spotlight = MutableDictionary();
    CFDictionarySetValue(spotlight, kSourceDataTypeKey, kSourceTypeMDQuery);
    CFDictionarySetValue(spotlight, kSourceDataNameKey, CFSTR("Texts"));
    CFDictionarySetValue(spotlight, kSourceDataRefKey, query.Get());
    // Has no type at all, which is what the scanner refuses in the second block.
    auto untyped = MutableDictionary();
    {
        ScannerRun scan(root);
        scan.AddSource(url);
        scan.AddSource(FolderSource(root / "file.txt"));  // a file named directly: passed on as it is
        scan.AddSource(spotlight);
        scan.AddSource(FolderSource(root));  // not reached: the query ended the scan
        // In order: the URL under its name, then the file, which has no name or location and so
        // reads <null>. Had the scan gone on after the query, file.txt would follow from the
        // folder.
        EXPECT_EQ(scan.Scan(), (std::vector<std::string>{"source:remote", "source:<null>"}));
        const auto results = scan.Results();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], "2 <none>: The Spotlight search \"Texts\" cannot run: this system has no Spotlight "
                              "index.");
    }
    {
        ScannerRun scan(root);
        scan.AddSource(untyped);  // 13704 ends the scan, unreported
        // The same source came through in the block above, so its absence here shows that the scan
        // ended before reaching it.
        scan.AddSource(url);
        EXPECT_TRUE(scan.Scan().empty());
        EXPECT_TRUE(scan.Results().empty());
    }
}

// A filter that is asked about every file and folder of the walk; asked
// about the folder "b", it stops the run, as a user's Stop would then.
class StoppingFilter : public GitBatchCheckIgnore {
public:
    // The flag belongs to the run and is only pointed to, so the run must outlive all calls to the
    // filter.
    StoppingFilter(volatile UInt8* cancel, std::string stopAt) : fCancel(cancel), fStopAt(std::move(stopAt)) {}
    bool isLocationIgnored(CFURLRef location) override {
        const std::string path = PathOfURL(location);
        {
            // The lock covers only the list and is released before the flag is touched.
            std::lock_guard<std::mutex> hold(lock);
            asked.push_back(fs::path(path).filename().string());
        }
        // The name is noted before the run is stopped, so the stopping folder is itself the last
        // entry in the list. The answer for it is still false: the walk ends because of the flag,
        // not because the folder was ignored.
        if (fs::path(path).filename() == fStopAt)
            *fCancel = 1;
        return fs::path(path).filename() == "ignored.txt";
    }
    std::mutex lock;
    std::vector<std::string> asked;

private:
    volatile UInt8* fCancel;
    std::string fStopAt;
};

TEST(FolderScanner, FilterSkipsItemsAndCancellingStopsTheWalk) {
    const fs::path root = testsupport::MakeTemporaryFolder("cancel");
    Touch(root / "a" / "one.txt");
    Touch(root / "a" / "ignored.txt");
    // If the walk went on into this folder, the names of these files would show up in the filter's
    // list.
    for (int i = 0; i < 300; ++i)
        Touch(root / "b" / ("f" + std::to_string(i)));
    Touch(root / "c" / "never.txt");
    ScannerRun scan(root);
    scan.Flag(kScannerRecursiveKey, true);
    // Held by a plain pointer and released by hand at the end, after its list has been read.
    auto* filter = new StoppingFilter(&scan.run.cancel, "b");
    // FolderSource answers an immutable dictionary, so the filter is added to a mutable copy.
    auto source = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, FolderSource(root)));
    CFDictionarySetValue(source, kSourceDataGitFilterKey, filter);
    scan.AddSource(source);
    // What was posted before the stop may or may not have been taken on by then.
    for (const std::string& item : scan.Scan())
        EXPECT_EQ(item, "a/one.txt");
    // Stopped as "b" was entered: none of its files and nothing after it was looked at.
    EXPECT_EQ(filter->asked, (std::vector<std::string>{"a", "ignored.txt", "one.txt", "b"}));
    EXPECT_TRUE(scan.Results().empty());
    filter->release();
}

}  // namespace
