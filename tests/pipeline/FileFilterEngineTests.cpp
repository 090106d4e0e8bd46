// The file filter stage on real files: which file and URL sources pass
// (regular files, administration files, compressed files, text sniffing of
// the first 8192 bytes, zip archives, the user's filter), and the stage in a
// running chain passing and dropping records.

#include "PipelineTestSupport.h"
#include "../files/ZipTestArchive.h"
#include "CoreFoundation/CFArray.h"
#include "Foundation/NSURLResourceValues.h"
#include "files/AEDescHolder.h"
#include "files/CFileFilter.h"
#include "files/FileFilterFormat.h"
#include "files/ZipArchiveReader.h"
#include "pipeline/FileFilterEngine.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pipelinetest;

namespace {

// Reads five resource values of a file from disk, as a file source carries them. A typeOverride
// replaces the type identifier, so that a case does not depend on the type the system reports for
// that file.
ObjectRef<CFDictionaryRef> PropertiesOf(CFURLRef url, CFStringRef typeOverride = nullptr) {
    const void* keys[] = {NSURLNameKey, NSURLIsRegularFileKey, NSURLTypeIdentifierKey, NSURLFileSizeKey,
                          kNSURLFinderInfoKey};
    auto wanted = Adopt(CFArrayCreate(nullptr, keys, 5, &kCFTypeArrayCallBacks));
    NSError* error = nullptr;
    NSDictionary* values = NSURLResourceValues::resourceValuesForKeys(url, wanted, &error);
    // The override goes into a copy, so the dictionary answered by the lookup stays as it was.
    auto copy = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, values));
    if (typeOverride)
        CFDictionarySetValue(copy, NSURLTypeIdentifierKey, typeOverride);
    return ObjectRef<CFDictionaryRef>(copy.Get());
}

// Builds the parameters the filter stage reads. The filter travels as its address inside a number,
// which keeps no hold on the object: the filter must outlive every use of the dictionary. With no
// filter the key is left out, not set to zero.
ObjectRef<CFMutableDictionaryRef> Parameters(bool textOnly, bool searchCompressed, CFileFilter* filter = nullptr) {
    auto parameters = MutableDictionary();
    CFDictionarySetValue(parameters, CFSTR("TextFilesOnly"), textOnly ? kCFBooleanTrue : kCFBooleanFalse);
    CFDictionarySetValue(parameters, CFSTR("SearchCompressedFiles"), searchCompressed ? kCFBooleanTrue : kCFBooleanFalse);
    if (filter)
        CFDictionarySetValue(parameters, CFSTR("FilterInstancePtr"), Number64(reinterpret_cast<intptr_t>(filter)).Get());
    return parameters;
}

// Builds a filter with a single term on the file name, turns the dictionary into a record and
// loads that. If the conversion fails its error is returned and the filter is not touched, which
// is why the tests assert noErr before relying on it.
OSErr LoadNameFilter(CFileFilter* filter, CFStringRef pattern) {
    const void* termKeys[] = {kFilterTermFieldKey, kFilterTermOperatorKey, kFilterTermDataKey};
    const void* termValues[] = {CFSTR("FileName"), CFSTR("+Wld"), pattern};
    auto term = Adopt(CFDictionaryCreate(nullptr, termKeys, termValues, 3, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
    const void* termList[] = {term.Get()};
    auto terms = Adopt(CFArrayCreate(nullptr, termList, 1, &kCFTypeArrayCallBacks));
    const void* keys[] = {kFilterUniqueIDKey, kFilterNameKey, kFilterModeKey, kFilterTermsKey};
    const void* values[] = {CFSTR("ID"), CFSTR("names"), kFilterModeAllValue, terms.Get()};
    auto dictionary = Adopt(CFDictionaryCreate(nullptr, keys, values, 4, &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks));
    StAEDesc record;
    OSErr err = FileFilterRecordFromDictionary(dictionary, record.get());
    return err != noErr ? err : filter->SetFromRecord(record.get());
}

class FileFilterStageTest : public ::testing::Test {
protected:
    // Runs before each test, so each one gets its own set of files. Between them they cover plain
    // text, an administration file, a compressed file, binary data, an archive and a folder.
    void SetUp() override {
        root = fs::canonical(testsupport::MakeTemporaryFolder("stage"));
        testsupport::WriteFile(root / "notes.txt", "plain text\n");
        testsupport::WriteFile(root / "main.c", "int main(void) { return 0; }\n");
        testsupport::WriteFile(root / ".DS_Store", "Bud1");
        // The length is given because the text contains a zero byte, at which a plain C string
        // would end: four bytes before "rest" and four in it make 8.
        testsupport::WriteFile(root / "log.txt.gz", std::string("\x1f\x8b\x08\x00rest", 8));
        testsupport::WriteFile(root / "README", "just words\n");
        // Text for the first 8192 bytes, binary after them: sniffing sees text.
        testsupport::WriteFile(root / "mostly", std::string(8192, 'a') + std::string(64, '\0'));
        // The literal is split after \x7f because a hex escape swallows all hex digits that
        // follow, and E is one. The count of 12 keeps the embedded zeros; with 64 more the file
        // has 76 bytes, all within the part that is sniffed.
        testsupport::WriteFile(root / "binary", std::string("\x7f" "ELF\0\0\0\1\2\0\0\0", 12) + std::string(64, '\0'));
        // The two members differ in both extension and content, so the name filter and the text
        // rule each have something to tell them apart by.
        ziptest::WriteArchive(root / "bundle.dat", {{"docs/a.c", "int a;"}, {"docs/b.bin", "\1\2"}});
        fs::create_directory(root / "folder");
    }

    // Asks the filter function directly, without a chain, handing it the reference, URL and
    // properties of one file. The name must be one that SetUp created.
    bool File(const char* name, CFDictionaryRef parameters, CFStringRef typeOverride = nullptr) {
        testsupport::FileURL url(root / name);
        FSRef ref{};
        CFURLGetFSRef(url, &ref);
        auto properties = PropertiesOf(url, typeOverride);
        return FileFilterEngine::FilterFileSource(&ref, url, properties, parameters);
    }

    // Makes the URL of one member of bundle.dat. The entry is the whole path inside the archive
    // and the name its last part, as in docs/a.c and a.c.
    ObjectRef<CFURLRef> Member(const char* entry, const char* name) {
        testsupport::FileURL archive(root / "bundle.dat");
        auto entryPath = Adopt(CFStringCreateWithUTF8(entry));
        auto nameString = Adopt(CFStringCreateWithUTF8(name));
        OSStatus status = noErr;
        return Adopt(CreateZipFileURL(archive, entryPath, nameString, &status));
    }

    fs::path root;
};

}  // namespace

TEST_F(FileFilterStageTest, FileSources) {
    // Compressed files are allowed in the first two sets, so a refusal under textOnly is not owed
    // to that switch. The third set differs from the second in that switch alone, and log.txt.gz
    // is tried under both.
    auto textOnly = Parameters(true, true);
    auto everything = Parameters(false, true);
    auto noCompressed = Parameters(false, false);
    // The cases hold bare references to the dictionaries, so the three locals above must stay
    // alive through the loop. A null type leaves the one read from disk.
    struct Case {
        const char* name;
        CFDictionaryRef parameters;
        CFStringRef type;
        bool passes;
    } cases[] = {
        {"notes.txt", textOnly, nullptr, true},
        {"main.c", textOnly, nullptr, true},
        {"folder", everything, nullptr, false},
        {".DS_Store", everything, nullptr, false},
        {"log.txt.gz", noCompressed, CFSTR("org.gnu.gnu-zip-archive"), false},
        {"log.txt.gz", everything, CFSTR("org.gnu.gnu-zip-archive"), true},
        {"README", textOnly, nullptr, true},
        {"mostly", textOnly, nullptr, true},
        {"binary", textOnly, nullptr, false},
        {"binary", everything, nullptr, true},
        {"bundle.dat", textOnly, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(File(c.name, c.parameters, c.type), c.passes) << c.name;
    // Without properties a file record shows no regular file.
    FSRef ref{};
    // The same file passed above under the stricter textOnly, so it is the null properties that
    // make the difference here.
    testsupport::FileURL url(root / "notes.txt");
    CFURLGetFSRef(url, &ref);
    EXPECT_FALSE(FileFilterEngine::FilterFileSource(&ref, url, nullptr, everything));
}

TEST_F(FileFilterStageTest, TheUsersFilterDecidesForFilesAndArchiveMembers) {
    // Declared before the parameters because they store its address; both then last to the end of
    // the test.
    CFileFilter filter;
    ASSERT_EQ(LoadNameFilter(&filter, CFSTR("*.c")), noErr);
    auto parameters = Parameters(true, true, &filter);
    // Checks that the pointer survives its way through the number, on which the expectations below
    // depend.
    EXPECT_EQ(FileFilterOfParameters(parameters), &filter);
    EXPECT_TRUE(File("main.c", parameters));
    // The file is plain text and would pass the text rule, so it is the name pattern that refuses
    // it.
    EXPECT_FALSE(File("notes.txt", parameters));
    EXPECT_TRUE(FileFilterEngine::FilterURLSource(Member("docs/a.c", "a.c"), parameters));
    // No filter in these two: the text rule by itself refuses b.bin and lets a.c through.
    EXPECT_FALSE(FileFilterEngine::FilterURLSource(Member("docs/b.bin", "b.bin"), Parameters(true, true)));
    EXPECT_TRUE(FileFilterEngine::FilterURLSource(Member("docs/a.c", "a.c"), Parameters(true, true)));
    // Not text-only: the filter alone judges a member.
    EXPECT_TRUE(FileFilterEngine::FilterURLSource(Member("docs/a.c", "a.c"), Parameters(false, true, &filter)));
    // With text-only off, b.bin can fail only on its name, which does not match *.c.
    EXPECT_FALSE(FileFilterEngine::FilterURLSource(Member("docs/b.bin", "b.bin"), Parameters(false, true, &filter)));
}

// Seven records enter the chain and four reach the sink. The folder, the binary file and the
// binary archive member are dropped; the string source and the error record pass, though neither
// is a text file.
TEST_F(FileFilterStageTest, InAChainRecordsPassOrAreDropped) {
    ChainRun run;
    CFDictionarySetValue(run.parameters, CFSTR("TextFilesOnly"), kCFBooleanTrue);
    Sink sink;
    // Builds a file record by hand with the reference, location and properties that File passes
    // directly, so the stage judges the same inputs inside a chain.
    auto fileRecord = [this](const char* name) {
        testsupport::FileURL url(root / name);
        FSRef ref{};
        CFURLGetFSRef(url, &ref);
        auto source = MutableDictionary();
        CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeFSRef);
        auto nameString = Adopt(CFStringCreateWithUTF8(name));
        CFDictionarySetValue(source, kSourceDataNameKey, nameString.Get());
        // The adopted data is released when this statement ends, so the dictionary must hold its
        // own reference by then.
        CFDictionarySetValue(source, kSourceDataRefKey, Adopt(CreateDataFromFSRef(&ref)).Get());
        CFDictionarySetValue(source, kSourceDataLocationKey, static_cast<CFURLRef>(url));
        CFDictionarySetValue(source, kSourceDataPropertiesKey, PropertiesOf(url).Get());
        auto record = MutableDictionary();
        CFDictionarySetValue(record, kPipelineSourceDataKey, source.Get());
        return record;
    };
    auto urlRecord = [](CFURLRef url, const char* name) {
        auto record = NamedRecord(name);
        // The record made by NamedRecord is turned into a URL source in place. Casting away const
        // relies on its source dictionary having been created mutable.
        auto source = static_cast<CFMutableDictionaryRef>(
            const_cast<void*>(CFDictionaryGetValue(record, kPipelineSourceDataKey)));
        CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeURL);
        CFDictionarySetValue(source, kSourceDataRefKey, url);
        return record;
    };
    // Captured by reference in the emitting function, as are the two record builders, so all of
    // them must outlive the run.
    auto member = Member("docs/b.bin", "b.bin");
    run.AddFunctionStage("emit", [&](FunctionStage* stage, CFDictionaryRef parameters, CFDictionaryRef,
                                     CFDictionaryRef record) {
        // The records are emitted on the call that brings no record; a call that does bring one
        // emits nothing, so the set goes out once.
        if (record)
            return;
        for (const char* name : {"notes.txt", "folder", "binary", "mostly"})
            stage->PassOn(parameters, fileRecord(name));
        stage->PassOn(parameters, urlRecord(member, "docs/b.bin"));
        stage->PassOn(parameters, NamedRecord("a string source"));
        auto failed = NamedRecord("an error record");
        auto error = Adopt(CreateErrorData(nullptr, -43, CFSTR("gone")));
        CFDictionarySetValue(failed, kPipelineErrorDataKey, error.Get());
        stage->PassOn(parameters, failed);
    }, kTaskFlagOneShot);
    // Stages run in the order they are added, which puts the filter between the emitter and the
    // sink.
    run.AddStage(FileFilterEngine::Create, "filter");
    run.AddFunctionStage("sink", [&](FunctionStage* stage, CFDictionaryRef parameters, CFDictionaryRef,
                                     CFDictionaryRef record) {
        // Calls without a record are skipped, so only real records are named. Each is also passed
        // on to the terminal stage.
        if (record) {
            sink.Add(RecordName(record));
            stage->PassOn(parameters, record);
        }
    });
    run.AddTerminal();
    MPQueueID head = run.Start();
    ASSERT_TRUE(head);
    run.PostOwnerMessage(head);
    // The main loop runs meanwhile: the stage asks it about open documents.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] {
        // An immediate wait only polls, so the main loop keeps turning between tries. A blocking
        // wait would leave the stage's question unanswered and the chain could not finish.
        return MPWaitOnQueue(run.terminationQueue, nullptr, nullptr, nullptr, kDurationImmediate) == noErr;
    }));
    // Compared in order, so this also shows that the survivors keep their sequence.
    EXPECT_EQ(sink.Names(),
              (std::vector<std::string>{"notes.txt", "mostly", "a string source", "an error record"}));
}
