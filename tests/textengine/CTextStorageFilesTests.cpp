/*
 * Checks two things a storage does with files: loading one when no reader is set, and passing its
 * text through an external program to make a preview. The helpers write small scripts into a
 * temporary folder, turn their paths into URLs and bring the result back as UTF-16, where a null
 * result reads as "<null>". The storage tests go through CopyPreviewText, which reports by an
 * error code and a string the caller releases. The last test calls RunPreviewFilter directly,
 * since that is where limits on time and output can be given.
 */
#include "TextStorageTestSupport.h"

#include "CoreServices/FileErrors.h"
#include "CoreServices/Files.h"
#include "TestSupport.h"
#include "textengine/PreviewFilter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {
using testsupport::WriteFile;

namespace fs = std::filesystem;

// The file must exist already, since a path is resolved to a ref here; if that fails the test is
// marked failed and a zeroed ref is returned.
FSRef RefTo(const fs::path& path) {
    FSRef ref{};
    EXPECT_EQ(_FSPathMakeRef(path.string(), kFSPathMakeRefDefaultOptions, &ref, nullptr), noErr);
    return ref;
}

// Loading files with the documents' reader: tests/documents/TextStorageLoadingTests.cpp.
TEST(CTextStorageFiles, WithoutAReaderNoFileLoadsAndTheTextIsKept) {
    const fs::path folder = testsupport::MakeTemporaryFolder("load");
    WriteFile(folder / "file.txt", "new text\n");
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    CFStringRef text = MakeString(u"kept");
    storage->SetText(text);
    CFRelease(text);
    const FSRef ref = RefTo(folder / "file.txt");
    // A good ref to a readable file still gives unimpErr, and a null ref gives paramErr; after
    // both calls the earlier text must be unchanged.
    EXPECT_EQ(storage->LoadFromFSRef(&ref), unimpErr);
    EXPECT_EQ(storage->LoadFromFSRef(nullptr), paramErr);
    EXPECT_EQ(TextOf(storage.Get()), u"kept");
}

// --- Preview text ------------------------------------------------------------

fs::path WriteScript(const fs::path& path, const std::string& body) {
    // The body holds just shell commands, because the interpreter line is put in front here.
    // Without the chmod the file could not be run, which is the case the "not-executable" check
    // below relies on.
    WriteFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0700);
    return path;
}

CFURLRef FileURL(const fs::path& path) {
    const std::string text = path.string();
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                   static_cast<CFIndex>(text.size()), false);
}

// Releases the result only when there is one, as CFRelease must not be given null. Failing filters
// therefore come back as "<null>", with the reason in err.
std::u16string PreviewThrough(CTextStorage* storage, const fs::path& filter, OSErr* err) {
    CFURLRef url = FileURL(filter);
    CFStringRef result = CTextStorage::CopyPreviewText(storage, nullptr, url, err);
    CFRelease(url);
    std::u16string text = ToU16(result);
    if (result)
        CFRelease(result);
    return text;
}

TEST(CTextStorageFiles, PreviewTextGoesThroughAnExecutableFilter) {
    const fs::path folder = testsupport::MakeTemporaryFolder("filter");
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    CFStringRef text = MakeString(u"h\u00e9llo\nworld");
    storage->SetText(text);
    CFRelease(text);

    // Starts at -1 so that noErr afterwards proves the call wrote it. With no filter URL the text
    // comes back unchanged.
    OSErr err = -1;
    CFStringRef plain = CTextStorage::CopyPreviewText(storage.Get(), nullptr, nullptr, &err);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(ToU16(plain), u"h\u00e9llo\nworld");
    CFRelease(plain);

    // The name is never read by a shell.
    const fs::path upper = WriteScript(folder / "up; touch pwned", "tr a-z A-Z; printf ' \\342\\234\\223'\n");
    // tr changes a to z alone, so the accented letter stays small. The three octal bytes are the
    // UTF-8 form of U+2713, which shows that the output is decoded as UTF-8.
    EXPECT_EQ(PreviewThrough(storage.Get(), upper, &err), u"H\u00e9LLO\nWORLD \u2713");
    EXPECT_EQ(err, noErr);
    // Were the path handed to a shell, the part after the semicolon would create this file, in the
    // script's folder or in the working directory, so both are checked.
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));

    // A filter that does not read its input still answers.
    std::u16string big(1 << 20, u'x');
    // 1 << 20 is 1,048,576 units, more than a pipe normally holds. A writer that had to deliver
    // the whole input first would block or meet a closed pipe, and neither may spoil the answer.
    CFStringRef bigText = MakeString(big);
    storage->SetText(bigText);
    CFRelease(bigText);
    const fs::path ignoring = WriteScript(folder / "ignore", "echo done\n");
    EXPECT_EQ(PreviewThrough(storage.Get(), ignoring, &err), u"done\n");
    EXPECT_EQ(err, noErr);
}

TEST(CTextStorageFiles, PreviewFilterFailures) {
    const fs::path folder = testsupport::MakeTemporaryFolder("filter");
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    OSErr err = 0;
    // A path with nothing behind it must give fnfErr, not a general launch failure.
    EXPECT_EQ(PreviewThrough(storage.Get(), folder / "missing", &err), u"<null>");
    EXPECT_EQ(err, fnfErr);

    WriteFile(folder / "Filter.applescript", "on run\nend run\n");
    WriteFile(folder / "Compiled.SCPT", "FasdUAS");
    // Neither file is executable, yet both must give exactly -1708, while the plain non-executable
    // file further down merely has to fail. The second ending is in capitals, so a match on small
    // letters alone would miss it.
    for (const char* name : {"Filter.applescript", "Compiled.SCPT"}) {
        EXPECT_EQ(PreviewThrough(storage.Get(), folder / name, &err), u"<null>") << name;
        EXPECT_EQ(err, -1708) << name;
    }

    WriteFile(folder / "not-executable", "#!/bin/sh\ncat\n");
    EXPECT_EQ(PreviewThrough(storage.Get(), folder / "not-executable", &err), u"<null>");
    EXPECT_NE(err, noErr);

    // Octal 351 is the byte 0xE9, which in UTF-8 opens a three-byte sequence; the "t" after it
    // cannot continue one. The output is thus not valid UTF-8 and no text is returned.
    const fs::path latin1 = WriteScript(folder / "latin1", "printf '\\351t\\351'\n");
    EXPECT_EQ(PreviewThrough(storage.Get(), latin1, &err), u"<null>");
    EXPECT_EQ(err, -4960);

    EXPECT_EQ(CTextStorage::CopyPreviewText(nullptr, nullptr, nullptr, &err), nullptr);
    EXPECT_EQ(err, paramErr);
}

TEST(PreviewFilter, RunsAreBoundedInTimeAndOutput) {
    const fs::path folder = testsupport::MakeTemporaryFolder("filter");
    // Filled beforehand so that the empty string after the timeout shows the output was cleared.
    std::string output = "stale";
    PreviewFilterLimits quick;
    quick.timeoutMilliseconds = 200;
    // exec makes sleep take over the shell's own process, so no child is left behind. The program
    // would run 30 seconds against a limit of 200 milliseconds.
    EXPECT_EQ(RunPreviewFilter(WriteScript(folder / "sleeper", "exec sleep 30\n"), "", &output, quick),
              errAETimeout);
    EXPECT_EQ(output, "");
    // Closing the output does not end the wait for the program.
    EXPECT_EQ(RunPreviewFilter(WriteScript(folder / "lingers", "exec >&-; exec sleep 30\n"), "", &output, quick),
              errAETimeout);

    PreviewFilterLimits small;
    small.mostOutputBytes = 4096;
    // yes writes without end, so the run can stop only through a limit; passing 4096 bytes gives
    // memFullErr.
    EXPECT_EQ(RunPreviewFilter(WriteScript(folder / "flood", "exec yes\n"), "", &output, small), memFullErr);
    // The shell kills itself by its own process number. Death by a signal is an error, unlike the
    // non-zero exit status at the end of this test.
    EXPECT_EQ(RunPreviewFilter(WriteScript(folder / "killed", "kill -9 $$\n"), "", &output), ioErr);

    // The filter starts with no signal blocked, though SIGPIPE is blocked here meanwhile.
    WriteFile(folder / "mask", "#!/usr/bin/perl\nopen(S, '/proc/self/status'); print grep(/^SigBlk/, <S>);\n");
    // Made executable by hand, because WriteScript would put the shell's interpreter line before
    // the Perl one.
    chmod((folder / "mask").c_str(), 0700);
    EXPECT_EQ(RunPreviewFilter(folder / "mask", "", &output), noErr);
    // The script prints the blocked-signal line of its own process from /proc, so this check needs
    // Linux. Sixteen zeros mean an empty mask.
    EXPECT_EQ(output, "SigBlk:\t0000000000000000\n");

    // A failing status still gives the output.
    EXPECT_EQ(RunPreviewFilter(WriteScript(folder / "fails", "cat; exit 3\n"), "abc", &output), noErr);
    EXPECT_EQ(output, "abc");
}

}  // namespace
