// The multi-file stages over real files: the reader, searcher and replacer
// in real chains on their own tasks, the saver called on the main thread as
// its task would have it call there, with each save mode, the confirm
// question answered, a cancelled run, an open document as the source.

#include "PipelineTestSupport.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/ModalAnswers.h"
#include "CoreServices/Files.h"
#include "documents/CTextDocument.h"
#include "documents/TextEncodingAttribute.h"
#include "documents/TextEncodings.h"
#include "documents/TextFileReader.h"
#include "files/ZipArchiveReader.h"
#include "documents/MAEDocManager.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectBridge.h"
#include "pipeline/MPTextFileReader.h"
#include "pipeline/MPTextFileReplacer.h"
#include "pipeline/MPTextFileSaver.h"
#include "pipeline/MPTextFileSearcher.h"
#include "pipeline/PipelineTextFileRead.h"
#include "textengine/CTextStorage.h"

#include "../files/ZipTestArchive.h"

#include <DocumentFile.h>
#include <ObjectModelSupport.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sys/stat.h>

using namespace pipelinetest;
namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The reference is owned by the returned object. Where it is used as a temporary, as in
// Str(key).Get(), the string lives to the end of that full expression, which covers the call it is
// passed to.
ObjectRef<CFStringRef> Str(const std::string& text) { return Adopt(CFStringCreateWithUTF8(text)); }

// Builds the kind of record the reader takes for a file: a source dictionary with type, file
// reference, location and name, wrapped in a record under the source data key.
ObjectRef<CFMutableDictionaryRef> FileRecord(const fs::path& path) {
    FSRef ref{};
    const bool exists = _FSPathMakeRef(path.string(), 0, &ref, nullptr) == noErr;
    auto data = Adopt(CreateDataFromFSRef(&ref));
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                             CFIndex(path.native().size()), false));
    auto source = MutableDictionary();
    CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeFSRef);
    // A path that does not exist when the record is made gets no file reference, just its location
    // and name. A file deleted later keeps the reference it had.
    if (exists)
        CFDictionarySetValue(source, kSourceDataRefKey, data.Get());
    CFDictionarySetValue(source, kSourceDataLocationKey, url.Get());
    CFDictionarySetValue(source, kSourceDataNameKey, Str(path.filename().string()).Get());
    auto record = MutableDictionary();
    CFDictionarySetValue(record, kPipelineSourceDataKey, source.Get());
    return record;
}

// Work for a source stage. It ignores calls that bring a record and sends its own on the call with
// a null record. The lambda holds a copy of the vector, so the records stay alive as long as the
// stage does.
FunctionStage::Work Emit(std::vector<ObjectRef<CFMutableDictionaryRef>> records) {
    return [records](FunctionStage* stage, CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) {
        if (record)
            return;
        for (const auto& made : records)
            stage->PassOn(parameters, made);
    };
}

// Keeps a copy of every record that passes, and passes it on.
struct Kept {
    // The stage adds records on its own task while the test owns the object, hence the lock. The
    // tests read the records without it, after the chain has ended.
    std::mutex lock;
    std::vector<ObjectRef<CFDictionaryRef>> records;
};
// Holds a bare pointer, so the Kept object has to outlive the run. A null record is not kept but
// still goes on, because the stages behind need it too.
FunctionStage::Work Keep(Kept* kept) {
    return [kept](FunctionStage* stage, CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) {
        if (record) {
            std::lock_guard<std::mutex> hold(kept->lock);
            // A copy is kept so that keys changed in the record further down the chain do not show
            // up in what the test examines.
            kept->records.push_back(Adopt(CFDictionaryCreateCopy(nullptr, record)));
        }
        stage->PassOn(parameters, record);
    };
}

// Files the values under the stage's id inside the run's parameters, which is where the stage with
// that id looks for them. It has to be called before the run is started.
void SetStageParameters(ChainRun& run, const std::string& id, const std::map<std::string, CFTypeRef>& values) {
    auto dictionary = MutableDictionary();
    for (const auto& [key, value] : values)
        CFDictionarySetValue(dictionary, Str(key).Get(), value);
    CFDictionarySetValue(run.parameters, Str(id).Get(), dictionary.Get());
}

std::string PathOf(XQResultEntry* entry) {
    if (!entry->locatorAsCFURL())
        return "<none>";
    auto path = Adopt(CFURLCopyFileSystemPath(entry->locatorAsCFURL(), kCFURLPOSIXPathStyle));
    return fs::path(UTF8(path)).filename().string();
}

// A search result together with the file it came from; line and location follow the same counting
// as in the search routine, with -1 for both where a file is listed for having no match.
struct Found {
    std::string file;
    long line;
    SInt32 location, length;
    std::string context;
    bool operator==(const Found&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Found& f) {
    return out << "{" << f.file << " " << f.line << " " << f.location << "+" << f.length << " \"" << f.context << "\"}";
}

// Works on a copy of the result list and turns its entries into plain values, keeping their order,
// so that a test can compare the order as well as the contents.
std::vector<Found> FoundIn(ChainRun& run) {
    std::vector<Found> found;
    auto copy = Adopt(CopyResultEntries(run.results));
    for (CFIndex i = 0; i < CFArrayGetCount(copy); ++i) {
        auto* entry = static_cast<XQResultEntry*>(const_cast<void*>(CFArrayGetValueAtIndex(copy, i)));
        const ResultRange range = entry->selectionRange();
        found.push_back({PathOf(entry), entry->lineNumber(), range.location, range.length,
                         entry->messageString() ? UTF8(entry->messageString()) : ""});
    }
    return found;
}

// The mask keeps the permission, set-id and sticky bits and drops the file type, so the result
// compares directly with a value such as 0755.
mode_t ModeOf(const fs::path& path) {
    struct stat info{};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Gives each test its own folder and document support, and checks at the end that the pipeline's
// memory accounting is back where it began.
class MultiFileStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The accounting has to be set up before the baseline is read, or TearDown would compare
        // against a number from before the setup.
        InitMemoryUsageManagement();
        baseline = CurrentMemoryUsage();
        folder = testsupport::MakeTemporaryFolder("mfs");
    }
    void TearDown() override {
        // The responders capture locals of the test body by reference, and those are gone by now,
        // so the responder is removed first. Memory that a stage counted but did not take off
        // again shows up in the comparison after it.
        SetModalResponder(nullptr);
        EXPECT_EQ(CurrentMemoryUsage(), baseline);
    }

    // Reader, then the replacer with the strings; the records that left the
    // replacer, in order.
    std::vector<ObjectRef<CFDictionaryRef>> ReadAndReplace(const std::vector<fs::path>& files,
                                                           const std::string& search, const std::string& replacement,
                                                           bool grep = false) {
        ChainRun run;
        std::vector<ObjectRef<CFMutableDictionaryRef>> records;
        for (const fs::path& file : files)
            records.push_back(FileRecord(file));
        // Sits behind the replacer and copies what it passes on, so these records can be handed to
        // Save as though the saver were the next stage of the chain.
        Kept kept;
        run.AddFunctionStage("source", Emit(records), kTaskFlagOneShot);
        run.AddStage(MPTextFileReader::Create, "reader");
        run.AddStage(MPTextFileReplacer::Create, "replace");
        run.AddFunctionStage("keep", Keep(&kept));
        run.AddTerminal();
        SetStageParameters(run, "replace", {{"SearchString", Str(search).Get()},
                                            {"ReplaceString", Str(replacement).Get()},
                                            {"UseGrep", grep ? kCFBooleanTrue : kCFBooleanFalse}});
        // ASSERT_TRUE cannot be used in a function that returns a value; a failed run is recorded
        // here and the caller then sees too few records.
        EXPECT_TRUE(run.StartAndWait());
        return std::move(kept.records);
    }

    // The saver in the mode, given each record on this (the main) thread and
    // then the end of its input (a file saved in a batch goes on only then);
    // the error code of each record it passed on (0 for none), in the order
    // the records came. With cancelAfter, the cancel flag is set once that
    // many records were given.
    std::vector<OSStatus> Save(const std::string& mode, const std::vector<ObjectRef<CFDictionaryRef>>& records,
                               volatile UInt8* cancel, size_t cancelAfter = SIZE_MAX) {
        auto arguments = MutableDictionary();
        CFDictionarySetValue(arguments, CFSTR("SaveMode"), Str(mode).Get());
        MPQueueID out = nullptr;
        MPCreateQueue(&out);
        // The saver gets the address of the caller's flag, not its value. Setting the flag between
        // records therefore reaches it, and the saver can set the flag itself when the user
        // cancels.
        std::unique_ptr<MPTransformTask> saver(
            MPTextFileSaver::Create(arguments, CFSTR("saver"), nullptr, nullptr, 0, cancel));
        saver->SetOutputQueue(out);
        auto parameters = MutableDictionary();
        for (size_t index = 0; index < records.size(); ++index) {
            // The flag goes up just before the record with this index is handed over, so exactly
            // cancelAfter records were given before it. The default, SIZE_MAX, is no reachable
            // index, and such a run is not cancelled from here.
            if (index == cancelAfter)
                *cancel = 1;
            saver->ProcessRecord(parameters, nullptr, records[index]);
        }
        // Without this call the files of the last batch would stay held back and their records
        // would not reach the queue.
        saver->InputEnded();
        // The starting value 1 stands for a record that did not come out. It differs from noErr
        // and from the error codes expected by the tests, so a lost record fails the comparison.
        std::vector<OSStatus> codes(records.size(), 1);
        std::vector<bool> given(records.size(), false);
        for (size_t passedCount = 0; passedCount < records.size(); ++passedCount) {
            void *p = nullptr, *r = nullptr, *unused = nullptr;
            // The saver ran on this thread and is finished, so whatever it passed on is already
            // queued and waiting would gain nothing.
            EXPECT_EQ(MPWaitOnQueue(out, &p, &r, &unused, kDurationImmediate), noErr);
            // A queue message carries a reference to each dictionary; adopting them releases both
            // at the end of the pass.
            auto passedParameters = Adopt(static_cast<CFDictionaryRef>(p));
            auto passed = Adopt(static_cast<CFDictionaryRef>(r));
            if (!passed)
                break;
            auto* error = static_cast<CFDictionaryRef>(CFDictionaryGetValue(passed, kPipelineErrorDataKey));
            CFTypeRef source = CFDictionaryGetValue(passed, kPipelineSourceDataKey);
            for (size_t index = 0; index < records.size(); ++index) {
                // Records held for a batch can come out after later ones, so they are matched by
                // their source dictionary instead of by position. The given marks let two equal
                // sources pair off one to one instead of both hitting the first slot.
                if (!given[index] && CFEqual(source, CFDictionaryGetValue(records[index], kPipelineSourceDataKey))) {
                    given[index] = true;
                    codes[index] = error ? CFDictionaryGetSInt32(error, kErrorCodeKey, 0) : 0;
                    break;
                }
            }
        }
        MPDeleteQueue(out);
        return codes;
    }

    // The memory count at the start of the test, in the unit that CurrentMemoryUsage reports.
    SInt64 baseline = 0;
    fs::path folder;
    // The factory makes text documents, the type the saver opens for a file it leaves unsaved and
    // the tests open by hand.
    testsupport::ScriptableDocuments documents{[] { return SmartPtr<CDocument>(CTextDocument::New()); }};
};

// --- Search -------------------------------------------------------------------------------

struct ChainSearchCase {
    const char* name;
    // The values are held without a reference of their own. That works here because the rows use
    // constant strings and booleans, which are not freed.
    std::map<std::string, CFTypeRef> options;
    bool exclude;
    std::vector<Found> expected;
};

// Locations refer to the text after CRLF has become a single line feed: "alpha Beta\n" is 11 units
// long, so the second match of a.txt is at 11, where the file on disk has it at byte 12. The grep
// match "gamma" follows 5 units later, at 16.
TEST_F(MultiFileStageTest, SearchesRealFilesAsTheTableSays) {
    WriteFile(folder / "a.txt", "alpha Beta\r\nbeta gamma\r\n");
    fs::create_directory(folder / "sub");
    WriteFile(folder / "sub" / "b.txt", "nothing here\n");
    WriteFile(folder / "c.txt", "alphabet betas\n");
    const std::vector<fs::path> files = {folder / "a.txt", folder / "sub" / "b.txt", folder / "c.txt"};
    const std::vector<ChainSearchCase> cases = {
        {"literal", {{"SearchString", CFSTR("beta")}}, false,
         {{"a.txt", 1, 6, 4, "alpha Beta"}, {"a.txt", 2, 11, 4, "beta gamma"}, {"c.txt", 1, 9, 4, "alphabet betas"}}},
        {"case", {{"SearchString", CFSTR("Beta")}, {"CaseSensitive", kCFBooleanTrue}}, false,
         {{"a.txt", 1, 6, 4, "alpha Beta"}}},
        {"whole word", {{"SearchString", CFSTR("beta")}, {"MatchWords", kCFBooleanTrue}}, false,
         {{"a.txt", 1, 6, 4, "alpha Beta"}, {"a.txt", 2, 11, 4, "beta gamma"}}},
        {"grep", {{"SearchString", CFSTR("g[a-z]+a")}, {"UseGrep", kCFBooleanTrue}}, false,
         {{"a.txt", 2, 16, 5, "beta gamma"}}},
        {"exclude matches", {{"SearchString", CFSTR("beta")}}, true, {{"b.txt", -1, -1, 0, ""}}},
    };
    for (const ChainSearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChainRun run;
        std::vector<ObjectRef<CFMutableDictionaryRef>> records;
        for (const fs::path& file : files)
            records.push_back(FileRecord(file));
        run.AddFunctionStage("source", Emit(records), kTaskFlagOneShot);
        run.AddStage(MPTextFileReader::Create, "reader");
        run.AddStage(MPTextFileSearcher::Create, "search");
        run.AddTerminal();
        SetStageParameters(run, "search", c.options);
        // This option goes into the run's parameters themselves, while the search options sit one
        // level deeper under the stage's id.
        if (c.exclude)
            CFDictionarySetValue(run.parameters, CFSTR("ExcludeMatches"), kCFBooleanTrue);
        ASSERT_TRUE(run.StartAndWait());
        EXPECT_EQ(FoundIn(run), c.expected);
    }
}

// The reader and the searcher run several workers: files of very different
// sizes finish out of order, yet the entries and the counts come in the
// files' order.
TEST_F(MultiFileStageTest, ManyFilesGiveTheirEntriesAndCountsInTheFilesOrder) {
    // The match counts repeat 1, 2, 3, 4 from file to file, so 40 files give ten rounds of 10, a
    // total of 100.
    constexpr int kFiles = 40;
    std::vector<ObjectRef<CFMutableDictionaryRef>> records;
    std::vector<Found> expected;
    long total = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(100 + i) + ".txt";
        // A third of the files are about 200 kB and the others 11 bytes, so a worker with a small
        // file is likely to finish before one that took an earlier, large file.
        std::string text = std::string(size_t(i % 3 == 0 ? 200000 : 10), 'z') + "\n";
        for (int match = 0; match <= i % 4; ++match) {
            expected.push_back({name, long(2 + match), SInt32(text.size()), 3, "key"});
            text += "key\n";
        }
        total += i % 4 + 1;
        WriteFile(folder / name, text);
        records.push_back(FileRecord(folder / name));
    }
    ChainRun run;
    run.AddFunctionStage("source", Emit(records), kTaskFlagOneShot);
    run.AddStage(MPTextFileReader::Create, "reader");
    run.AddStage(MPTextFileSearcher::Create, "search");
    run.AddTerminal();
    SetStageParameters(run, "search", {{"SearchString", CFSTR("key")}});
    ASSERT_TRUE(run.StartAndWait());
    EXPECT_EQ(FoundIn(run), expected);
    std::vector<long> counts;
    void *code = nullptr, *value = nullptr, *unused = nullptr;
    // Empties the status queue after the run. A completed message carries a plain number in the
    // pointer; other messages carry an object reference that the receiver has to release.
    while (MPWaitOnQueue(run.statusQueue, &code, &value, &unused, kDurationImmediate) == noErr) {
        if (UInt32(reinterpret_cast<uintptr_t>(code)) == kPipelineStatusCompleted)
            counts.push_back(long(reinterpret_cast<intptr_t>(value)));
        else if (value)
            CFRelease(static_cast<CFTypeRef>(value));
    }
    // The counts are running totals over the whole run. If a worker posted its own file's total
    // out of turn, the sequence would drop somewhere.
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    ASSERT_FALSE(counts.empty());
    // The last message has to hold the full total, whatever intermediate counts were left out.
    EXPECT_EQ(counts.back(), total);
}

TEST_F(MultiFileStageTest, TheCountIsPostedThinnedAndAtTheEndOfEachFile) {
    std::vector<long> firstEleven;
    for (long i = 1; i <= 11; ++i)
        firstEleven.push_back(i);
    // Builds an expected sequence from the counts 1 to 11 followed by the given ones.
    auto then = [&](std::vector<long> more) {
        std::vector<long> all = firstEleven;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // With 120 matches the counts after 11 come at the tens up to 100. The missing 110 shows that
    // the steps widen from there, and 120 appears because the end of the file posts the count
    // reached.
    const std::vector<std::pair<int, std::vector<long>>> cases = {
        {12, then({12})},  // each of the first eleven as found, then the count at the end of the file
        {120, then({20, 30, 40, 50, 60, 70, 80, 90, 100, 120})},
    };
    for (const auto& [matches, expected] : cases) {
        SCOPED_TRACE(matches);
        std::string text;
        for (int i = 0; i < matches; ++i)
            text += "x\n";
        WriteFile(folder / "many.txt", text);
        ChainRun run;
        run.AddFunctionStage("source", Emit({FileRecord(folder / "many.txt")}), kTaskFlagOneShot);
        run.AddStage(MPTextFileReader::Create, "reader");
        run.AddStage(MPTextFileSearcher::Create, "search");
        run.AddTerminal();
        SetStageParameters(run, "search", {{"SearchString", CFSTR("x")}});
        ASSERT_TRUE(run.StartAndWait());
        std::vector<long> counts;
        int resultMessages = 0;
        void *code = nullptr, *value = nullptr, *unused = nullptr;
        while (MPWaitOnQueue(run.statusQueue, &code, &value, &unused, kDurationImmediate) == noErr) {
            const auto kind = UInt32(reinterpret_cast<uintptr_t>(code));
            if (kind == kPipelineStatusCompleted)
                counts.push_back(long(reinterpret_cast<intptr_t>(value)));
            else if (value)
                CFRelease(static_cast<CFTypeRef>(value));
            // The comparison adds 1 or 0. One results message is expected for the whole run,
            // however many entries were added, so 120 matches do not flood the queue.
            resultMessages += kind == kPipelineStatusResults;
        }
        EXPECT_EQ(counts, expected);
        EXPECT_EQ(resultMessages, 1);
        EXPECT_EQ(FoundIn(run).size(), size_t(matches));
    }
}

TEST_F(MultiFileStageTest, UnreadableFilesGoOnAsErrorsAtTheirSource) {
    // The length is given because the header contains a zero byte: 4 header bytes and 32 of text
    // make 36. The start looks like gzip, but what follows cannot be decompressed.
    WriteFile(folder / "damaged.gz", std::string("\x1F\x8B\x08\x00garbage that is not deflate data", 36));
    WriteFile(folder / "gone.txt", "x\n");
    // The records are made while both files exist, so the second one carries a valid file
    // reference and the failure happens in the reader, not in FileRecord.
    auto records = std::vector{FileRecord(folder / "damaged.gz"), FileRecord(folder / "gone.txt")};
    fs::remove(folder / "gone.txt");  // vanished between the scan and the read
    ChainRun run;
    Kept kept;
    run.AddFunctionStage("source", Emit(records), kTaskFlagOneShot);
    run.AddStage(MPTextFileReader::Create, "reader");
    run.AddStage(MPTextFileSearcher::Create, "search");
    run.AddFunctionStage("keep", Keep(&kept));
    run.AddTerminal();
    SetStageParameters(run, "search", {{"SearchString", CFSTR("x")}});
    ASSERT_TRUE(run.StartAndWait());
    ASSERT_EQ(kept.records.size(), 2u);
    std::vector<SInt32> codes;
    for (const auto& record : kept.records) {
        auto* error = static_cast<CFDictionaryRef>(CFDictionaryGetValue(record, kPipelineErrorDataKey));
        codes.push_back(error ? CFDictionaryGetSInt32(error, kErrorCodeKey, 0) : 0);
        // A failed record must not carry text, or a later stage could take it for a file that was
        // read.
        EXPECT_FALSE(CFDictionaryGetValue(record, kPipelineTextContentsKey));
    }
    EXPECT_EQ(codes, (std::vector<SInt32>{ioErr, fnfErr}));
    const auto lines = run.ResultLines();
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 tests for a prefix: the line has to start with "2 " and the file's
    // path, and the wording of the message after it is left open.
    EXPECT_EQ(lines[0].rfind("2 " + (folder / "damaged.gz").string(), 0), 0u) << lines[0];
}

// The records the reader passes on for the ones given it on this thread.
std::vector<ObjectRef<CFDictionaryRef>> ReadDirectly(const std::vector<ObjectRef<CFMutableDictionaryRef>>& records,
                                                     volatile UInt8* cancel) {
    MPQueueID out = nullptr;
    MPCreateQueue(&out);
    std::unique_ptr<MPTransformTask> reader(MPTextFileReader::Create(nullptr, CFSTR("reader"), nullptr, nullptr, 0, cancel));
    reader->SetOutputQueue(out);
    auto parameters = MutableDictionary();
    std::vector<ObjectRef<CFDictionaryRef>> passed;
    for (const auto& record : records) {
        reader->ProcessRecord(parameters, nullptr, record);
        void *p = nullptr, *r = nullptr, *unused = nullptr;
        EXPECT_EQ(MPWaitOnQueue(out, &p, &r, &unused, kDurationImmediate), noErr);
        auto ignored = Adopt(static_cast<CFDictionaryRef>(p));
        passed.push_back(Adopt(static_cast<CFDictionaryRef>(r)));
        // There is no next stage here to take the passed record off the memory account. Without
        // this line TearDown would find the count above its baseline.
        SubtractMemoryUsage(RecordMemoryUsage(passed.back()));
    }
    MPDeleteQueue(out);
    return passed;
}

TEST_F(MultiFileStageTest, TheReaderMakesNewRecordsAndLeavesOthersAsTheyCame) {
    auto stringRecord = NamedRecord("s");
    // Works on a mutable copy of the source dictionary and puts it back into the record, so that
    // the reference can be replaced by the string to be read.
    auto source = Adopt(CFDictionaryCreateMutableCopy(
        nullptr, 0, static_cast<CFDictionaryRef>(CFDictionaryGetValue(stringRecord, kPipelineSourceDataKey))));
    CFDictionarySetValue(source, kSourceDataRefKey, CFSTR("a\r\nb"));
    CFDictionarySetValue(stringRecord, kPipelineSourceDataKey, source.Get());
    // A key that the reader does not know, used to show that the record for the text is built new
    // instead of being copied from the incoming one.
    CFDictionarySetValue(stringRecord, CFSTR("LeftBehind"), kCFBooleanTrue);
    auto unknown = MutableDictionary();
    auto teletype = MutableDictionary();
    CFDictionarySetValue(teletype, kSourceDataTypeKey, CFSTR("Teletype"));
    CFDictionarySetValue(unknown, kPipelineSourceDataKey, teletype.Get());
    // A record that already carries an error has nothing left to read; it has to come out equal to
    // what went in, with its first error intact.
    auto failed = NamedRecord("f");
    auto error = Adopt(CreateErrorData(nullptr, ioErr, nullptr));
    CFDictionarySetValue(failed, kPipelineErrorDataKey, error.Get());
    volatile UInt8 cancel = 0;
    auto passed = ReadDirectly({stringRecord, unknown, failed}, &cancel);
    ASSERT_EQ(passed.size(), 3u);
    // A string keeps its breaks; encoding and line ends default to 0; nothing else comes along.
    EXPECT_EQ(UTF8(static_cast<CFStringRef>(CFDictionaryGetValue(passed[0], kPipelineTextContentsKey))), "a\r\nb");
    EXPECT_EQ(CFDictionaryGetSInt32(passed[0], kPipelineTextEncodingKey, -1), 0);
    EXPECT_EQ(CFDictionaryGetSInt32(passed[0], kPipelineTextLineEndsKey, -1), 0);
    EXPECT_FALSE(CFDictionaryGetValue(passed[0], kPipelineTextWasOpenKey));
    EXPECT_FALSE(CFDictionaryGetValue(passed[0], CFSTR("LeftBehind")));
    // A source type the reader does not know becomes an error on the record, so the record still
    // reaches the later stages and is not dropped.
    auto* refused = static_cast<CFDictionaryRef>(CFDictionaryGetValue(passed[1], kPipelineErrorDataKey));
    EXPECT_EQ(CFDictionaryGetSInt32(refused, kErrorCodeKey, 0), kUnknownSourceTypeErr);
    EXPECT_TRUE(CFEqual(passed[2], failed));
    // Once the run is cancelled records go on as they came.
    cancel = 1;
    auto afterCancel = ReadDirectly({stringRecord}, &cancel);
    EXPECT_TRUE(CFEqual(afterCancel[0], stringRecord));
}

// --- Replace and save ---------------------------------------------------------------------

struct TreeFile {
    // A file with its exact bytes before and after the replacement, so byte-order marks and line
    // breaks are compared too.
    fs::path path;
    std::string before, after;
};

TEST_F(MultiFileStageTest, ReplaceAndSaveKeepsEachFilesFormAndMode) {
    fs::create_directories(folder / "sub");
    // The escapes are split from the letters after them because c, a, d and f are hexadecimal
    // digits: "\xFEc" would be read as one longer escape. The UTF-16 strings are 8 bytes, 2 for
    // the mark and 2 for each of three letters.
    const std::vector<TreeFile> tree = {
        {folder / "lf.txt", "cat and cat\n", "dog and dog\n"},
        {folder / "sub" / "crlf.txt", "a cat\r\nno\r\n", "a dog\r\nno\r\n"},
        {folder / "utf16.txt", std::string("\xFF\xFE" "c\0a\0t\0", 8), std::string("\xFF\xFE" "d\0o\0g\0", 8)},
        {folder / "bom.txt", "\xEF\xBB\xBF" "caf\xC3\xA9 cat", "\xEF\xBB\xBF" "caf\xC3\xA9 dog"},
        {folder / "none.txt", "no match\n", "no match\n"},
    };
    std::vector<fs::path> files;
    for (const TreeFile& file : tree) {
        WriteFile(file.path, file.before);
        files.push_back(file.path);
    }
    // Set after the file is written, so the later check shows that saving carries the permissions
    // over to the new contents.
    fs::permissions(folder / "lf.txt", fs::perms(0755));
    auto records = ReadAndReplace(files, "cat", "dog");
    ASSERT_EQ(records.size(), tree.size());
    volatile UInt8 cancel = 0;
    EXPECT_EQ(Save("yes ", records, &cancel), std::vector<OSStatus>(tree.size(), noErr));
    for (const TreeFile& file : tree)
        EXPECT_EQ(ReadFile(file.path), file.after) << file.path;
    EXPECT_EQ(ModeOf(folder / "lf.txt"), mode_t(0755));
    // A file that was saved successfully is not left behind as a registered document.
    EXPECT_EQ(MAEDocManager::Get()->CountDocuments('TxtD'), 0);
}

// Files are saved in batches: more files than one batch holds are all saved,
// and a run cancelled while a batch is held back leaves each of its files as
// it was (and no temporary file beside it), while the batch saved before
// stays saved.
TEST_F(MultiFileStageTest, BatchedSavingSavesEveryFileAndACancelLeavesTheHeldFilesAsTheyWere) {
    // Large enough that a full batch is written before the end of the input; the cancelled half
    // below relies on that.
    constexpr size_t kFiles = 60;
    std::vector<fs::path> files;
    for (size_t index = 0; index < kFiles; ++index) {
        files.push_back(folder / ("file" + std::to_string(index) + ".txt"));
        WriteFile(files.back(), "a cat " + std::to_string(index) + "\n");
    }
    auto records = ReadAndReplace(files, "cat", "dog");
    ASSERT_EQ(records.size(), kFiles);
    volatile UInt8 cancel = 0;
    EXPECT_EQ(Save("yes ", records, &cancel), std::vector<OSStatus>(kFiles, noErr));
    for (size_t index = 0; index < kFiles; ++index)
        EXPECT_EQ(ReadFile(files[index]), "a dog " + std::to_string(index) + "\n");

    records = ReadAndReplace(files, "dog", "cow");
    // The flag is set before record 58 is given, so records 0 to 57 went in beforehand. Some of
    // them were written in a full batch and the rest are still held.
    const std::vector<OSStatus> codes = Save("yes ", records, &cancel, kFiles - 2);
    size_t saved = 0;
    for (size_t index = 0; index < kFiles; ++index) {
        const std::string number = std::to_string(index);
        const std::string now = ReadFile(files[index]);
        // The code and the file have to agree: noErr goes with the new text, a cancel with the old
        // one. A mixed state would mean a record that reports the wrong outcome.
        if (codes[index] == noErr) {
            ++saved;
            EXPECT_EQ(now, "a cow " + number + "\n");
        } else {
            EXPECT_EQ(codes[index], userCanceledErr) << index;
            EXPECT_EQ(now, "a dog " + number + "\n") << index;
        }
    }
    EXPECT_GT(saved, 0u);           // the batch saved before the cancel
    EXPECT_LE(saved, kFiles - 2);   // nothing held back at the cancel was written
    // This record was handed over after the flag went up, so it cannot have been saved.
    EXPECT_EQ(codes[kFiles - 1], userCanceledErr);
    // New contents are prepared in temporary files. A cancelled batch has to remove those it had
    // already made.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(MultiFileStageTest, AWrittenFileHasItsEncodingAttributeSetOrRemovedByItsForm) {
    // Set so that the saver writes the attribute, and removed again right after the save, before
    // the possible skip, so that later tests do not inherit it.
    CPrefManager::Shared()->SetValue(CFSTR("WriteExtendedAttributes"), CFSTR("Always"));
    WriteFile(folder / "utf8.txt", "caf\xC3\xA9 cat\n");
    WriteFile(folder / "utf16.txt", std::string("\xFF\xFE" "c\0a\0t\0", 8));
    FSRef marked;
    ASSERT_EQ(_FSPathMakeRef((folder / "utf16.txt").string(), 0, &marked, nullptr), noErr);
    // Does two jobs: it gives the UTF-16 file an attribute that the save then has to remove, and
    // it finds out whether this file system supports extended attributes at all.
    const bool attributes = WriteTextEncodingAttribute(&marked, kTextEncodingUTF16LE) == noErr;
    auto records = ReadAndReplace({folder / "utf8.txt", folder / "utf16.txt"}, "cat", "dog");
    volatile UInt8 cancel = 0;
    EXPECT_EQ(Save("yes ", records, &cancel), (std::vector<OSStatus>{noErr, noErr}));
    CPrefManager::Shared()->RemovePref(CFSTR("WriteExtendedAttributes"));
    if (!attributes)
        GTEST_SKIP() << "no extended attributes here";
    testsupport::FileURL utf8(folder / "utf8.txt"), utf16(folder / "utf16.txt");
    TextEncoding encoding = 0;
    ReadTextEncodingAttribute((NSURL*)(CFURLRef)utf8, &encoding);
    EXPECT_EQ(encoding, TextEncoding(kTextEncodingUTF8));
    // The variable still holds UTF-8 from the read before, so this passes only if the second read
    // reports that no attribute is there.
    ReadTextEncodingAttribute((NSURL*)(CFURLRef)utf16, &encoding);
    EXPECT_EQ(encoding, kNoTextEncoding);  // a form with a byte-order mark needs none
}

TEST_F(MultiFileStageTest, WhatCannotBeWrittenIsLeftAsItWasAndShownOrReported) {
    // Not UTF-8, so read in an 8-bit encoding, which has no snowman.
    WriteFile(folder / "roman.txt", "cat \xA5\n");
    WriteFile(folder / "damaged.gz", std::string("\x1F\x8B\x08\x00not deflate data at all", 27));
    // The snowman has no code in the 8-bit encoding used for roman.txt, so the replacement
    // succeeds in memory and fails when the text is to be encoded.
    auto records = ReadAndReplace({folder / "roman.txt", folder / "damaged.gz"}, "cat", "\u2603");
    ASSERT_EQ(records.size(), 2u);
    volatile UInt8 cancel = 0;
    const auto codes = Save("yes ", records, &cancel);
    EXPECT_EQ(codes[0], kUnrepresentableTextErr);
    // The damaged archive already failed in the reader; the saver has to hand on an error and
    // leave the file's bytes alone.
    EXPECT_NE(codes[1], noErr);
    EXPECT_EQ(ReadFile(folder / "roman.txt"), "cat \xA5\n");
    EXPECT_EQ(ReadFile(folder / "damaged.gz"), std::string("\x1F\x8B\x08\x00not deflate data at all", 27));
    // The changes are not lost: the file is open with them, unsaved.
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>((folder / "roman.txt").c_str()),
        CFIndex((folder / "roman.txt").native().size()), false));
    SmartPtr<CDocument> shown = MAEDocManager::Get()->LookUpDocumentForURL(url, 'TxtD');
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->IsDirty());
    OSStatus err = noErr;
    auto text = Adopt(shown->GetTextStorage()->CopyText(&err));
    // Tests the beginning alone, because the character that the byte A5 was decoded to depends on
    // which 8-bit encoding was chosen.
    EXPECT_EQ(UTF8(text).rfind("\u2603 ", 0), 0u);
    // Documents stay registered beyond the test, and others count the open ones, so a document
    // left open has to be taken off the list here.
    MAEDocManager::Get()->_UnregisterDocument(shown.Get());
}

TEST_F(MultiFileStageTest, AFileChangedAfterItWasReadIsNotOverwritten) {
    WriteFile(folder / "moving.txt", "cat\n");
    auto records = ReadAndReplace({folder / "moving.txt"}, "cat", "dog");
    // Rewrites the file between reading and saving. The record still carries the stamp of the
    // first contents, and the saver compares it before it overwrites.
    WriteFile(folder / "moving.txt", "cat, changed by someone else\n");
    volatile UInt8 cancel = 0;
    EXPECT_EQ(Save("yes ", records, &cancel), std::vector<OSStatus>{kFileChangedSinceReadErr});
    EXPECT_EQ(ReadFile(folder / "moving.txt"), "cat, changed by someone else\n");
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>((folder / "moving.txt").c_str()),
        CFIndex((folder / "moving.txt").native().size()), false));
    // The test does not demand that the file was opened with its changes; if it was, the document
    // is unregistered for the sake of later tests.
    if (SmartPtr<CDocument> shown = MAEDocManager::Get()->LookUpDocumentForURL(url, 'TxtD'))
        MAEDocManager::Get()->_UnregisterDocument(shown.Get());
}

// The bytes 63 61 74 0A are "cat\n" in ASCII but the two units 6361 and 740A in big-endian UTF-16.
// The reader leaves the encoding of pure ASCII open, so the difference comes to light at saving,
// and the file is then refused instead of being written in a form that does not match its text.
TEST_F(MultiFileStageTest, AnASCIIFileWhoseEncodingReadsItOtherwiseIsNotRewritten) {
    // Its recorded encoding, UTF-16, reads the four ASCII bytes as two other characters.
    WriteFile(folder / "odd.txt", "cat\n");
    FSRef file;
    ASSERT_EQ(_FSPathMakeRef((folder / "odd.txt").string(), 0, &file, nullptr), noErr);
    // The attribute is the whole point of the case, so without support for it the test is skipped
    // instead of passing for the wrong reason.
    if (WriteTextEncodingAttribute(&file, kTextEncodingUTF16BE) != noErr)
        GTEST_SKIP() << "no extended attributes here";
    auto records = ReadAndReplace({folder / "odd.txt"}, "cat", "dog");
    volatile UInt8 cancel = 0;
    EXPECT_EQ(Save("yes ", records, &cancel), std::vector<OSStatus>{kProvisionalEncodingDiffersErr});
    EXPECT_EQ(ReadFile(folder / "odd.txt"), "cat\n");
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>((folder / "odd.txt").c_str()),
        CFIndex((folder / "odd.txt").native().size()), false));
    if (SmartPtr<CDocument> shown = MAEDocManager::Get()->LookUpDocumentForURL(url, 'TxtD'))
        MAEDocManager::Get()->_UnregisterDocument(shown.Get());
}

TEST_F(MultiFileStageTest, SaveModeNoLeavesEveryChangedFileOpenAndWritesNothing) {
    WriteFile(folder / "a.txt", "cat\n");
    WriteFile(folder / "b.txt", "plain\n");
    auto records = ReadAndReplace({folder / "a.txt", folder / "b.txt"}, "cat", "dog");
    volatile UInt8 cancel = 0;
    // Both records report success: leaving a changed file open is the proper outcome of this mode,
    // not an error.
    EXPECT_EQ(Save("no  ", records, &cancel), (std::vector<OSStatus>{noErr, noErr}));
    EXPECT_EQ(ReadFile(folder / "a.txt"), "cat\n");
    EXPECT_EQ(MAEDocManager::Get()->CountDocuments('TxtD'), 1);  // b.txt was not changed
    // Documents are numbered from 1, so this is the single one counted above.
    SmartPtr<CDocument> open = MAEDocManager::Get()->GetNthDocument(1, 'TxtD');
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->IsDirty());
    OSStatus err = noErr;
    EXPECT_EQ(UTF8(Adopt(open->GetTextStorage()->CopyText(&err))), "dog\n");
    MAEDocManager::Get()->_UnregisterDocument(open.Get());
}

// The four files get Save, Don't Save, Cancel and no question at all. The file at which the user
// cancels still reports noErr, since it was dealt with by leaving it open; the one after it gets
// the cancel code.
TEST_F(MultiFileStageTest, AskingFollowsEachAnswerAndCancelLeavesTheRestAsTheyWere) {
    const std::vector<std::string> names = {"save.txt", "dont.txt", "cancel.txt", "later.txt"};
    std::vector<fs::path> files;
    for (const std::string& name : names) {
        WriteFile(folder / name, "cat\n");
        files.push_back(folder / name);
    }
    auto records = ReadAndReplace(files, "cat", "dog");
    std::vector<std::string> asked;
    // The return values are button numbers: 0 saves, 3 discards and 1 cancels. The file is
    // recognised by its name in the question's title.
    SetModalResponder([&](const ModalQuestion& question) {
        asked.push_back(question.title);
        if (question.title.find("save.txt") != std::string::npos)
            return 0;  // Save
        if (question.title.find("dont.txt") != std::string::npos)
            return 3;  // Don't Save
        return 1;      // Cancel
    });
    volatile UInt8 cancel = 0;
    const auto codes = Save("ask ", records, &cancel);
    EXPECT_EQ(codes, (std::vector<OSStatus>{noErr, noErr, noErr, userCanceledErr}));
    EXPECT_EQ(asked.size(), 3u);
    // The test did not set this flag. The saver raised it after the Cancel answer, which is how
    // the rest of a run learns of it.
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(ReadFile(folder / "save.txt"), "dog\n");
    EXPECT_EQ(ReadFile(folder / "dont.txt"), "cat\n");
    EXPECT_EQ(ReadFile(folder / "cancel.txt"), "cat\n");
    EXPECT_EQ(ReadFile(folder / "later.txt"), "cat\n");
    // Cancel left its file open with the changes.
    EXPECT_EQ(MAEDocManager::Get()->CountDocuments('TxtD'), 1);
    if (SmartPtr<CDocument> open = MAEDocManager::Get()->GetNthDocument(1, 'TxtD')) {
        EXPECT_TRUE(open->IsDirty());
        MAEDocManager::Get()->_UnregisterDocument(open.Get());
    }
}

TEST_F(MultiFileStageTest, AWholeChainAsksOnTheMainThreadAndWritesOnItsTask) {
    WriteFile(folder / "one.txt", "cat\n");
    WriteFile(folder / "two.txt", "two cats\n");
    int asked = 0;
    // The counter is changed without a lock, which works because the question is put on the main
    // thread, the one that also reads it after the run.
    SetModalResponder([&](const ModalQuestion&) {
        ++asked;
        return 0;  // Save
    });
    ChainRun run;
    run.AddFunctionStage("source", Emit({FileRecord(folder / "one.txt"), FileRecord(folder / "two.txt")}),
                         kTaskFlagOneShot);
    run.AddStage(MPTextFileReader::Create, "reader");
    run.AddStage(MPTextFileReplacer::Create, "replace");
    auto arguments = MutableDictionary();
    CFDictionarySetValue(arguments, CFSTR("SaveMode"), CFSTR("ask "));
    // The saver needs its own arguments for the save mode, so its entry is made by hand and
    // appended. The order matters: it has to come after the replacer and before the terminal
    // stage.
    auto saver = Adopt(MakeEngineMapEntry(MPTextFileSaver::Create, arguments, CFSTR("saver"), nullptr, 0));
    CFArrayAppendValue(run.entries, saver.Get());
    run.AddTerminal();
    SetStageParameters(run, "replace", {{"SearchString", CFSTR("cat")}, {"ReplaceString", CFSTR("dog")},
                                        {"RecordReplaceResults", kCFBooleanTrue}});
    MPQueueID head = run.Start();
    ASSERT_TRUE(head);
    // Start gives the queue of the first stage; this message is what sets the chain going.
    run.PostOwnerMessage(head);
    // The saver's questions need the main loop running while the chain works.
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] {
        // The wait returns at once if the chain has not ended, so the main loop gets its turn
        // between checks. A blocking wait here would hold up the very thread that has to answer
        // the questions.
        return MPWaitOnQueue(run.terminationQueue, nullptr, nullptr, nullptr, kDurationImmediate) == noErr;
    }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ReadFile(folder / "one.txt"), "dog\n");
    EXPECT_EQ(ReadFile(folder / "two.txt"), "two dogs\n");
    // The lines come from the recorded replace results and follow the order of the source. "two
    // cats" counts as one replacement, since the match lies inside the word.
    EXPECT_EQ(run.ResultLines(), (std::vector<std::string>{"0 " + (folder / "one.txt").string() + ": 1 replacement made",
                                                           "0 " + (folder / "two.txt").string() + ": 1 replacement made"}));
}

// --- An open document as the source --------------------------------------------------------

TEST_F(MultiFileStageTest, AnOpenDocumentGivesTheTextAndTakesTheReplacement) {
    WriteFile(folder / "open.txt", "cat on disk\n");
    // Registering the document is what lets the reader find it as the open document for this file
    // when the record names just the file.
    SmartPtr<CTextDocument> document = OpenDocumentAt<CTextDocument>(folder / "open.txt");
    MAEDocManager::Get()->RegisterDocument(document.Get());
    // The text in the document differs from the file's: the document's counts.
    auto edited = Str("cat in the window\n");
    document->GetTextStorage()->SetText(edited);
    auto records = ReadAndReplace({folder / "open.txt"}, "cat", "dog");
    ASSERT_EQ(records.size(), 1u);
    // The record carries the document's text container besides the text, and a mark that it was
    // open beforehand; these lead the saver to the document instead of the file.
    EXPECT_TRUE(CFDictionaryGetValue(records[0], kPipelineTextContainerKey));
    EXPECT_TRUE(CFDictionaryGetBoolean(records[0], kPipelineTextWasOpenKey, false));
    volatile UInt8 cancel = 0;
    EXPECT_EQ(Save("yes ", records, &cancel), std::vector<OSStatus>{noErr});
    OSStatus err = noErr;
    EXPECT_EQ(UTF8(Adopt(document->GetTextStorage()->CopyText(&err))), "dog in the window\n");
    // Saved through the document's own save.
    EXPECT_EQ(ReadFile(folder / "open.txt"), "dog in the window\n");
    EXPECT_FALSE(document->IsDirty());
    MAEDocManager::Get()->_UnregisterDocument(document.Get());
}

// Here the record names the document itself as its source. In the test before, a file record led
// to the same kind of document and was saved; with the document as the source the text changes in
// memory, the document stays dirty and the file keeps its bytes.
TEST_F(MultiFileStageTest, AChangedOpenDocumentSourceIsUpdatedButNeverSaved) {
    WriteFile(folder / "doc.txt", "cat\n");
    SmartPtr<CTextDocument> document = OpenDocumentAt<CTextDocument>(folder / "doc.txt");
    MAEDocManager::Get()->RegisterDocument(document.Get());
    auto source = MutableDictionary();
    CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeDocument);
    // The bridge wraps the document as a CF value so that it can stand in a dictionary. The test
    // keeps its own reference throughout the run.
    CFDictionarySetValue(source, kSourceDataRefKey, ObjectBridge::bridgeWithObject(document.Get()));
    auto record = MutableDictionary();
    CFDictionarySetValue(record, kPipelineSourceDataKey, source.Get());
    ChainRun run;
    Kept kept;
    run.AddFunctionStage("source", Emit({record}), kTaskFlagOneShot);
    run.AddStage(MPTextFileReader::Create, "reader");
    run.AddStage(MPTextFileReplacer::Create, "replace");
    run.AddFunctionStage("keep", Keep(&kept));
    run.AddTerminal();
    SetStageParameters(run, "replace", {{"SearchString", CFSTR("cat")}, {"ReplaceString", CFSTR("dog")}});
    ASSERT_TRUE(run.StartAndWait());
    ASSERT_EQ(kept.records.size(), 1u);
    volatile UInt8 cancel = 0;
    EXPECT_EQ(Save("yes ", kept.records, &cancel), std::vector<OSStatus>{noErr});
    OSStatus err = noErr;
    EXPECT_EQ(UTF8(Adopt(document->GetTextStorage()->CopyText(&err))), "dog\n");
    EXPECT_TRUE(document->IsDirty());
    EXPECT_EQ(ReadFile(folder / "doc.txt"), "cat\n");
    MAEDocManager::Get()->_UnregisterDocument(document.Get());
}

// --- Zip entries ---------------------------------------------------------------------------

// The member's text as the application reads it.
CFStringRef ReadMemberText(const FSRef* file, ZipEntryTextReading* reading, OSStatus* status) {
    TextFileReadInfo info;
    // The member is to be read from the file's bytes, so the lookup of open documents is switched
    // off.
    info.skipOpenDocuments = true;
    std::unique_ptr<UniChar[]> units(ReadTextFileFromFSRefWithDefaults(file, &info, status));
    if (!units)
        return nullptr;
    // Passes on what was found out about the file's form. The reader stage takes the line break
    // kind from here, as the text itself has plain line feeds by now.
    reading->fileKind = info.fileKind;
    reading->encodingFound = info.encodingFound;
    reading->lineBreakKind = static_cast<UInt32>(info.lineBreakStyle);
    return CFStringCreateWithCharacters(nullptr, units.get(), static_cast<CFIndex>(info.length));
}

// A record whose source is a URL instead of a file reference; used for a zip member and for an
// ordinary web address.
ObjectRef<CFMutableDictionaryRef> URLRecord(CFURLRef url) {
    auto source = MutableDictionary();
    CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeURL);
    CFDictionarySetValue(source, kSourceDataRefKey, url);
    auto record = MutableDictionary();
    CFDictionarySetValue(record, kPipelineSourceDataKey, source.Get());
    return record;
}

TEST_F(MultiFileStageTest, AZipEntryIsReadAndSearchedButNeverWrittenBack) {
    // The callback is one setting for the whole process, so it is set before the chain starts and
    // cleared at the end of the test.
    SetZipEntryTextReader(ReadMemberText);
    ASSERT_TRUE(ziptest::WriteArchive(folder / "box.zip", {{"notes.txt", "a cat\r\n"}}));
    // Kept to show at the end that the archive is unchanged byte for byte.
    const std::string archiveBytes = ReadFile(folder / "box.zip");
    testsupport::FileURL archive(folder / "box.zip");
    OSStatus status = noErr;
    auto member = Adopt(CreateZipFileURL(archive, CFSTR("notes.txt"), CFSTR("notes.txt"), &status));
    ASSERT_TRUE(member);
    auto web = Adopt(CFURLCreateWithString(nullptr, CFSTR("https://example.com/a.txt"), nullptr));
    ChainRun run;
    Kept kept;
    run.AddFunctionStage("source", Emit({URLRecord(member), URLRecord(web)}), kTaskFlagOneShot);
    run.AddStage(MPTextFileReader::Create, "reader");
    run.AddStage(MPTextFileReplacer::Create, "replace");
    run.AddFunctionStage("keep", Keep(&kept));
    run.AddTerminal();
    SetStageParameters(run, "replace", {{"SearchString", CFSTR("cat")}, {"ReplaceString", CFSTR("dog")}});
    ASSERT_TRUE(run.StartAndWait());
    ASSERT_EQ(kept.records.size(), 2u);
    EXPECT_EQ(UTF8(static_cast<CFStringRef>(CFDictionaryGetValue(kept.records[0], kPipelineTextContentsKey))),
              "a dog\n");
    // The member's "\r\n" was folded to "\n" in the text, and the value 2 records CRLF as its line
    // end.
    EXPECT_EQ(CFDictionaryGetSInt32(kept.records[0], kPipelineTextLineEndsKey, -1), 2);
    auto* refused = static_cast<CFDictionaryRef>(CFDictionaryGetValue(kept.records[1], kPipelineErrorDataKey));
    // A URL source has to name a member of an archive. The web address is refused with an error on
    // its record, and the record before it is not affected.
    EXPECT_EQ(CFDictionaryGetSInt32(refused, kErrorCodeKey, 0), kNotArchiveEntryErr);
    volatile UInt8 cancel = 0;
    // The replacement was made in the record's text, but the saver has no way to put it back into
    // the archive, so it reports an error instead of dropping the change silently.
    EXPECT_EQ(Save("yes ", {kept.records[0]}, &cancel), std::vector<OSStatus>{kArchiveEntryNotWritableErr});
    EXPECT_EQ(ReadFile(folder / "box.zip"), archiveBytes);
    SetZipEntryTextReader(nullptr);
}

}  // namespace
