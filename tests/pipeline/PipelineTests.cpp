// Chains of real stages on their own tasks: how a chain starts and fails to,
// how messages travel and end, what the terminal stage reports, how a
// cancelled or out-of-memory run drains, the error texts, the memory
// count that holds readers back, and stages of several workers.

#include "PipelineTestSupport.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <set>
#include <thread>

namespace fs = std::filesystem;

using namespace pipelinetest;

namespace {

// The owner's message becomes one record per name, passed on.
FunctionStage::Work Emit(std::vector<ObjectRef<CFMutableDictionaryRef>> records) {
    // The list is captured by copy, so the work keeps its records after Emit has returned. A
    // message that carries no record is the owner's; it is answered with the whole list in order
    // and is not itself passed on, so later stages see the made records and no owner's message.
    return [records](FunctionStage* stage, CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) {
        if (record)
            return;
        for (const auto& made : records)
            stage->PassOn(parameters, made);
    };
}

// The sink is held as a bare pointer and written on the stage's task, so it has to live until the
// run has ended. The name is added before the message goes on, and an owner's message shows up as
// "<owner>", so a test expecting plain names also proves that none arrived.
FunctionStage::Work Record(Sink* sink) {
    return [sink](FunctionStage* stage, CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) {
        sink->Add(record ? RecordName(record) : "<owner>");
        stage->PassOn(parameters, record);
    };
}

// The memory amount is only written into the record, not added to the global count. The caller has
// to add the same total with AddMemoryUsage, or the count will not return to the fixture's
// baseline once the chain has given the amounts back.
ObjectRef<CFMutableDictionaryRef> ErrorRecord(CFDictionaryRef source, OSStatus code, SInt64 memory = 0) {
    auto record = MutableDictionary();
    CFDictionarySetValue(record, kPipelineSourceDataKey, source);
    auto error = Adopt(CreateErrorData(source, code, nullptr));
    CFDictionarySetValue(record, kPipelineErrorDataKey, error.Get());
    // Zero leaves the key out altogether, so such a record claims no memory.
    if (memory)
        CFDictionarySetValue(record, kPipelineMemoryUsageKey, Number64(memory).Get());
    return record;
}

// The file has to exist already, because the reference is made from a real path. EXPECT is used
// since ASSERT would need a function returning void.
ObjectRef<CFMutableDictionaryRef> FileSource(const std::filesystem::path& path) {
    FSRef ref;
    EXPECT_EQ(_FSPathMakeRef(path.string(), 0, &ref, nullptr), noErr);
    auto data = Adopt(CreateDataFromFSRef(&ref));
    auto source = MutableDictionary();
    CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeFSRef);
    CFDictionarySetValue(source, kSourceDataRefKey, data.Get());
    return source;
}


// A stage of the test's whose messages several workers take at once.
class ParallelFunctionStage : public FunctionStage {
public:
    using FunctionStage::FunctionStage;
    // With four workers the work function can run on four threads at once, so whatever it shares
    // between calls needs a lock or an atomic.
    int WorkerCount() const override { return 4; }
    static MPTransformTask* Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                   MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {
        // The counter is the one inherited from FunctionStage, so it covers stages of both kinds.
        ++sMade;
        return new ParallelFunctionStage(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag);
    }
};

// Names run from r0 to r(count - 1). A nonzero memoryEach is counted here at once, before the
// chain starts: 200 records of 1000 raise the count by 200000. Those records must then go through
// a chain that gives the memory back.
std::vector<ObjectRef<CFMutableDictionaryRef>> NumberedRecords(int count, SInt64 memoryEach = 0) {
    std::vector<ObjectRef<CFMutableDictionaryRef>> records;
    for (int i = 0; i < count; ++i) {
        records.push_back(NamedRecord("r" + std::to_string(i)));
        if (memoryEach) {
            AddMemoryUsage(memoryEach);
            CFDictionarySetValue(records.back(), kPipelineMemoryUsageKey, Number64(memoryEach).Get());
        }
    }
    return records;
}

// Undoes the naming of NumberedRecords: "r50" gives 50. A name without digits after its first
// letter makes stoi throw.
int NumberOf(const std::string& name) { return std::stoi(name.substr(1)); }

// Which records a stage has done with, for work that waits on another's.
struct DoneRecords {
    // Guards the set; workers add to it and look numbers up from different threads.
    std::mutex lock;
    std::condition_variable changed;
    std::set<int> done;
    void Add(int number) {
        std::lock_guard<std::mutex> hold(lock);
        done.insert(number);
        // Several workers may be waiting for different numbers, so waking a single one could pick
        // the wrong waiter and leave the right one asleep.
        changed.notify_all();
    }
    // The predicate looks in the set before sleeping, so a number added earlier returns at once.
    // There is no time limit: waiting for a number that is never added blocks the worker for good.
    void WaitFor(int number) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return done.count(number) > 0; });
    }
};

// Brackets each test with two balances, the global memory count and the number of living stages. A
// test that adds memory must see it given back by the chain or subtract it itself.
class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMemoryUsageManagement();
        // Taken after the initialisation and compared as a difference, so the tests do not depend
        // on the count starting at zero.
        baseline = CurrentMemoryUsage();
        living = FunctionStage::sLiving.load();
    }
    void TearDown() override {
        // Tests wait for the end of their run before they return, so by now the count must already
        // be level. The stages below get extra time, since their deletion may come slightly later
        // than the end of the run.
        EXPECT_EQ(CurrentMemoryUsage(), baseline);
        // Every stage deletes itself once the stream has passed it.
        EXPECT_TRUE(testsupport::RunMainLoopUntil([this] { return FunctionStage::sLiving.load() == living; }));
    }
    SInt64 baseline = 0;
    int living = 0;
};

TEST_F(PipelineTest, AChainOfOneEntryStartsNothing) {
    ChainRun run;
    // The counter runs on over the whole program, so the test compares it with its value just
    // before the start instead of with zero.
    const int made = FunctionStage::sMade.load();
    run.AddStage(FunctionStage::Create, "only", kTaskFlagOneShot, true);
    EXPECT_EQ(run.Start(), nullptr);
    EXPECT_EQ(FunctionStage::sMade.load(), made);
    // Missing arguments give the same null answer as a chain that is too short.
    EXPECT_EQ(StartEngineChain(nullptr, nullptr, nullptr), nullptr);
}

TEST_F(PipelineTest, RecordsTravelInOrderAndTheOneShotHeadEndsTheStream) {
    ChainRun run;
    Sink sink;
    run.AddFunctionStage("source", Emit({NamedRecord("a"), NamedRecord("b"), NamedRecord("c")}), kTaskFlagOneShot);
    run.AddFunctionStage("middle", Record(&sink));
    run.AddTerminal();
    // No end mark from the owner: the one-shot head sends it.
    ASSERT_TRUE(run.StartAndWait());
    // No "<owner>" among the names: the head used up the owner's message and passed on just the
    // three records it made.
    EXPECT_EQ(sink.Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(run.ResultLines().empty());
}

TEST_F(PipelineTest, MalformedMessagesAreReleasedWithoutProcessing) {
    ChainRun run;
    Sink sink;
    run.AddFunctionStage("middle", Record(&sink));
    run.AddTerminal();
    // Start is used without waiting because the test plays the owner here and posts its own
    // messages to the head's queue.
    MPQueueID head = run.Start();
    ASSERT_NE(head, nullptr);
    // Two kinds of bad message follow: one whose first word is no dictionary, and one with proper
    // parameters but a record that is no dictionary.
    auto notDictionary = Adopt(CFStringCreateWithUTF8("not a dictionary"));
    auto notRecord = Adopt(CFStringCreateWithUTF8("not a record"));
    auto parameters = Adopt(CFDictionaryCreateCopy(nullptr, run.parameters));
    // Each message hands one reference over to the stage.
    MPNotifyQueue(head, const_cast<NSString*>(static_cast<CFStringRef>(CFRetain(notDictionary))), nullptr, nullptr);
    MPNotifyQueue(head, const_cast<NSDictionary*>(static_cast<CFDictionaryRef>(CFRetain(parameters))),
                  const_cast<NSString*>(static_cast<CFStringRef>(CFRetain(notRecord))), nullptr);
    auto good = NamedRecord("good");
    MPNotifyQueue(head, const_cast<NSDictionary*>(static_cast<CFDictionaryRef>(CFRetain(parameters))),
                  static_cast<NSMutableDictionary*>(const_cast<void*>(CFRetain(good.Get()))), nullptr);
    // This stage has no one-shot flag, so the test must send the end mark itself: two null words
    // and -1 in the third. Without it the stage would go on waiting for messages and WaitForEnd
    // could not succeed.
    MPNotifyQueue(head, nullptr, nullptr, reinterpret_cast<void*>(intptr_t(-1)));
    ASSERT_TRUE(run.WaitForEnd());
    // Neither bad message reached the work; one treated as an owner's message would have left
    // "<owner>" here.
    EXPECT_EQ(sink.Names(), std::vector<std::string>{"good"});
    // One reference is the test's own. A count of 2 would mean the stage dropped the message
    // without releasing the reference handed to it.
    EXPECT_EQ(CFGetRetainCount(notDictionary), 1);
    EXPECT_EQ(CFGetRetainCount(notRecord), 1);
}

TEST_F(PipelineTest, ACancelledRunStillEndsAndReleasesWhatItHeld) {
    ChainRun run;
    Sink sink;
    run.AddFunctionStage("source", Record(&sink), kTaskFlagOneShot);
    run.AddTerminal();
    // The flag is up before the chain starts, so the head finds the run cancelled when its first
    // message arrives.
    run.cancel = 1;
    ASSERT_TRUE(run.StartAndWait());
    // Not even "<owner>" was noted, so the work was never called, yet the run came to its end.
    EXPECT_TRUE(sink.Names().empty());
}

TEST_F(PipelineTest, TheTerminalReportsErrorRecordsAtTheirSource) {
    const auto folder = testsupport::MakeTemporaryFolder("terminal");
    testsupport::WriteFile(folder / "broken.txt", "x");
    testsupport::WriteFile(folder / "fine.txt", "x");
    ChainRun run;
    auto noURLSource = MutableDictionary();  // a "String" source has no URL
    CFDictionarySetValue(noURLSource, kSourceDataTypeKey, kSourceTypeString);
    // Stands for the 100 and 200 that the first two records carry. The terminal stage has to give
    // back both, including the 200 of the record whose code is noErr.
    AddMemoryUsage(300);
    run.AddFunctionStage("source",
                         Emit({ErrorRecord(FileSource(folder / "broken.txt"), -43, 100),
                               ErrorRecord(FileSource(folder / "fine.txt"), noErr, 200),
                               ErrorRecord(noURLSource, -36), ErrorRecord(FileSource(folder / "fine.txt"), -128)}),
                         kTaskFlagOneShot);
    run.AddTerminal();
    ASSERT_TRUE(run.StartAndWait());
    const auto lines = run.ResultLines();
    ASSERT_EQ(lines.size(), 1u);
    // A find from position 0 that must answer 0 is a test for a prefix. The message after the path
    // is left open, as its wording is not the point here.
    EXPECT_EQ(lines[0].rfind("2 " + (folder / "broken.txt").string() + ": ", 0), 0u) << lines[0];
    // An ordinary file error is reported without stopping the run, unlike memFullErr in the next
    // test.
    EXPECT_EQ(run.cancel, 0);
    // The one entry was also posted to the status queue.
    int posted = 0;
    // Entries are added up over the results messages, so the check holds however they are divided
    // among messages.
    for (const auto& status : run.DrainStatus())
        if (status.code == kPipelineStatusResults)
            posted += int(CFArrayGetCount(static_cast<CFArrayRef>(status.value.Get())));
    EXPECT_EQ(posted, 1);
}

TEST_F(PipelineTest, OutOfMemoryCancelsTheRunWhichDrainsAndEnds) {
    const auto folder = testsupport::MakeTemporaryFolder("memory");
    testsupport::WriteFile(folder / "big.txt", "x");
    ChainRun run;
    // The out-of-memory record goes first, so the cancel comes while the fifty records behind it
    // may still be travelling.
    std::vector<ObjectRef<CFMutableDictionaryRef>> records{ErrorRecord(FileSource(folder / "big.txt"), memFullErr)};
    for (int i = 0; i < 50; ++i) {
        auto record = NamedRecord("r" + std::to_string(i));
        CFDictionarySetValue(record, kPipelineMemoryUsageKey, Number64(1000).Get());
        records.push_back(record);
    }
    // Matches the 1000 written into each of the fifty records; 50000 must be given back even
    // though the run is cancelled on the way.
    AddMemoryUsage(50 * 1000);
    Sink sink;
    run.AddFunctionStage("source", Emit(records), kTaskFlagOneShot);
    run.AddFunctionStage("after", Record(&sink));
    run.AddTerminal();
    ASSERT_TRUE(run.StartAndWait());
    EXPECT_EQ(run.cancel, 1);
    // The error that caused the cancel is still reported. The sink is not checked, since how many
    // records get past it before the cancel depends on timing.
    EXPECT_EQ(run.ResultLines().size(), 1u);
    // TearDown checks that every record's memory was given back.
}

TEST_F(PipelineTest, AFailingFactoryEndsTheStagesAlreadyStarted) {
    ChainRun run;
    Sink sink;
    // The failing entry is the head, while the stages behind it do get started. Start therefore
    // has to end those again before it answers null, as no owner will ever have a queue to send
    // them an end mark.
    run.AddStage(FunctionStage::Fail, "fails");
    run.AddFunctionStage("started", Record(&sink));
    run.AddFunctionStage("made", Record(&sink));
    run.AddTerminal();
    EXPECT_EQ(run.Start(), nullptr);
    // The terminal stage was started and got the end mark: its task ends.
    EXPECT_TRUE(run.WaitForEnd());
    EXPECT_TRUE(sink.Names().empty());
}

TEST_F(PipelineTest, ErrorEntriesTellTheCodeWhenNoMessageIsGiven) {
    ChainRun run;
    // The stage is never started, so it does not delete itself and can be a local. It is gone
    // before TearDown compares the number of living stages.
    FunctionStage stage(nullptr, CFSTR("direct"), run.statusQueue, nullptr, 0, &run.cancel);
    auto url = Adopt(CFURLCreateWithString(nullptr, CFSTR("file:///tmp/some.txt"), nullptr));
    // The known text comes from the same function the stage is expected to use, so the test does
    // not fix its wording. The two checks after the loop make sure it is a real sentence and not
    // the bare number.
    auto expectedKnown = Adopt(CreateErrorMessageForCode(-43));
    struct Case {
        OSStatus code;
        CFStringRef message;
        std::string expected;  // "" for no entry
    };
    // noErr and the user's cancel give no entry, even with a message. A given message wins over
    // the code's own text, and an empty one counts as none: 987654 with "" still reads "error
    // 987654."
    const Case cases[] = {
        {noErr, nullptr, ""},
        {userCanceledErr, CFSTR("cancelled"), ""},
        {987654, nullptr, "error 987654."},
        {987654, CFSTR(""), "error 987654."},
        {-43, CFSTR("It is gone."), "It is gone."},
        {-43, nullptr, UTF8(expectedKnown)},
    };
    for (const Case& c : cases) {
        // The array is shared by the cases; without this the entry of one case would be counted in
        // the next.
        CFArrayRemoveAllValues(run.results);
        stage.PostError(run.results, url, c.code, c.message);
        const auto lines = run.ResultLines();
        if (c.expected.empty()) {
            EXPECT_TRUE(lines.empty()) << c.code;
        } else {
            ASSERT_EQ(lines.size(), 1u) << c.code;
            EXPECT_EQ(lines[0], "2 /tmp/some.txt: " + c.expected);
        }
    }
    EXPECT_NE(UTF8(expectedKnown), "error -43.");
    EXPECT_EQ(UTF8(expectedKnown).back(), '.');
}

TEST_F(PipelineTest, RecordHelpers) {
    const auto folder = testsupport::MakeTemporaryFolder("helpers");
    testsupport::WriteFile(folder / "f.txt", "x");
    auto source = FileSource(folder / "f.txt");
    auto url = Adopt(CopySourceDataURL(source));
    ASSERT_TRUE(url);
    EXPECT_EQ(UTF8(Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle))), (folder / "f.txt").string());
    // Data of another length gives a zeroed reference, which has no URL.
    auto shortData = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("abc"), 3));
    // Puts three bytes in place of the real file reference, so the same source that had a URL
    // above now has none.
    CFDictionarySetValue(source, kSourceDataRefKey, shortData.Get());
    EXPECT_FALSE(Adopt(CopySourceDataURL(source)));
    FSRef zeroed;
    GetFSRefFromData(shortData, &zeroed);
    // The first and the last of the 80 bytes, so a reference filled only in part would be noticed.
    EXPECT_EQ(zeroed.hidden[0] | zeroed.hidden[79], 0);

    auto record = NamedRecord("r");
    EXPECT_FALSE(RecordHasError(record));
    OSErr err = noErr;
    // A record with neither text nor container gives null and paramErr; once it has text, the same
    // call must also set the error back to noErr.
    EXPECT_FALSE(Adopt(CopyRecordText(record, &err)));
    EXPECT_EQ(err, paramErr);
    CFDictionarySetValue(record, kPipelineTextContentsKey, CFSTR("text"));
    EXPECT_EQ(UTF8(Adopt(CopyRecordText(record, &err))), "text");
    EXPECT_EQ(err, noErr);
    auto error = Adopt(CreateErrorData(nullptr, -39, nullptr));
    CFDictionarySetValue(record, kPipelineErrorDataKey, error.Get());
    EXPECT_TRUE(RecordHasError(record));
    // The message stays empty when none was given. The text for a code is added when the entry is
    // posted, as ErrorEntriesTellTheCodeWhenNoMessageIsGiven shows.
    EXPECT_EQ(UTF8(CFDictionaryGetString(error, kErrorMessageKey)), "");
}

// A reader-like stage: before each "read" it waits for the count to be below
// the limit, then adds a large text; a later stage holds records back for a
// while before they leave the chain.
TEST_F(PipelineTest, ReadersWaitWhileTextsInFlightReachTheLimit) {
    // 200 MiB as a number only; no such text is allocated. Eight reads come to 1600 MiB.
    constexpr SInt64 kText = 200LL << 20;
    constexpr int kReads = 8;
    ChainRun run;
    std::atomic<int> overLimitReads{0};
    FunctionStage::SetWork("reader", [&](FunctionStage* stage, CFDictionaryRef parameters, CFDictionaryRef,
                                         CFDictionaryRef record) {
        if (record)
            return;
        for (int i = 0; i < kReads; ++i) {
            WaitForMemoryBelowLimit();
            // Nothing but this loop adds to the count during the run, so after the wait it can
            // only fall. A value at the limit here would mean the wait let the reader through too
            // early.
            if (CurrentMemoryUsage() - baseline >= kPipelineMemoryLimit)
                ++overLimitReads;
            AddMemoryUsage(kText);
            auto made = NamedRecord("r" + std::to_string(i));
            CFDictionarySetValue(made, kPipelineMemoryUsageKey, Number64(kText).Get());
            stage->PassOn(parameters, made);
        }
    });
    run.AddStage(FunctionStage::Create, "reader", kTaskFlagOneShot);
    // Holds records until three are in flight, then lets them all go.
    std::vector<ObjectRef<CFDictionaryRef>> held;
    FunctionStage::SetWork("gate", [&held](FunctionStage* stage, CFDictionaryRef parameters, CFDictionaryRef,
                                           CFDictionaryRef record) {
        held.emplace_back(record);
        // With eight reads the groups are r0 to r2, r3 to r5, and then r6 with r7. The last group
        // has two records, so r7 must open the gate by name; otherwise both would stay held and
        // their 400 MiB would never be given back.
        if (held.size() < 3 && RecordName(record) != "r7")
            return;
        for (const auto& each : held)
            stage->PassOn(parameters, each);
        held.clear();
    });
    run.AddStage(FunctionStage::Create, "gate");
    run.AddTerminal();
    ASSERT_TRUE(run.StartAndWait());
    EXPECT_EQ(overLimitReads.load(), 0);
}

TEST_F(PipelineTest, SeveralWorkersPassRecordsOnInTheOrderTheyCame) {
    constexpr int kRecords = 60;
    ChainRun run;
    Sink sink;
    DoneRecords done;
    std::mutex threadsLock;
    std::set<std::thread::id> threads;
    run.AddFunctionStage("source", Emit(NumberedRecords(kRecords)), kTaskFlagOneShot);
    // Each even record waits until the record after it is done, so the
    // workers finish them out of order.
    FunctionStage::SetWork("work", [&](FunctionStage* stage, CFDictionaryRef parameters, CFDictionaryRef,
                                       CFDictionaryRef record) {
        const int number = NumberOf(RecordName(record));
        {
            // The lock lives in its own block and is released before the wait below. Held any
            // longer, it would keep the next worker from getting as far as the record being waited
            // for.
            std::lock_guard<std::mutex> hold(threadsLock);
            threads.insert(std::this_thread::get_id());
        }
        // The bound matters for an odd number of records: with 61, r60 would wait for an r61 that
        // never comes.
        if (number % 2 == 0 && number + 1 < kRecords)
            done.WaitFor(number + 1);
        // Record 1 is passed on before it is marked done, and record 0 is passed on only after
        // that. The later record thus always comes first here, and the stage has to restore the
        // order. PassOn must not wait for the earlier record either, or the two would block each
        // other.
        stage->PassOn(parameters, record);
        done.Add(number);
    });
    run.AddStage(ParallelFunctionStage::Create, "work");
    run.AddFunctionStage("sink", Record(&sink));
    run.AddTerminal();
    ASSERT_TRUE(run.StartAndWait());
    std::vector<std::string> expected;
    for (int i = 0; i < kRecords; ++i)
        expected.push_back("r" + std::to_string(i));
    EXPECT_EQ(sink.Names(), expected);
    // An even record cannot finish on its own thread alone, because a second worker must handle
    // its neighbour meanwhile.
    EXPECT_GE(threads.size(), 2u);
}

TEST_F(PipelineTest, CancellingWhileSeveralWorkersRunDrainsInOrderAndReleasesTheMemory) {
    constexpr int kRecords = 200;
    ChainRun run;
    Sink sink;
    run.AddFunctionStage("source", Emit(NumberedRecords(kRecords, 1000)), kTaskFlagOneShot);
    FunctionStage::SetWork("work", [](FunctionStage* stage, CFDictionaryRef parameters, CFDictionaryRef,
                                      CFDictionaryRef record) {
        // Cancels in the middle of the stream, while other workers may hold records on both sides
        // of r50.
        if (RecordName(record) == "r50")
            stage->Cancel();
        stage->PassOn(parameters, record);
    });
    run.AddStage(ParallelFunctionStage::Create, "work");
    run.AddFunctionStage("sink", Record(&sink));
    run.AddTerminal();
    ASSERT_TRUE(run.StartAndWait());
    const std::vector<std::string> names = sink.Names();
    // Some records must have been cut off. How many is a matter of timing, so only the order of
    // those that arrived is checked; gaps between them are allowed.
    EXPECT_LT(names.size(), size_t(kRecords));
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(NumberOf(names[i - 1]), NumberOf(names[i]));
    // TearDown: every record's memory was given back.
}

TEST_F(PipelineTest, WorkersWaitingForMemoryLetTheOldestRecordGoOn) {
    constexpr int kRecords = 30;
    // The count cannot fall below the limit while this is in place, so a worker gets past the wait
    // only by holding the oldest message. Without that exception the run would never end.
    AddMemoryUsage(kPipelineMemoryLimit);  // over the limit for the whole run
    ChainRun run;
    Sink sink;
    std::atomic<int> notOldest{0};
    run.AddFunctionStage("source", Emit(NumberedRecords(kRecords)), kTaskFlagOneShot);
    FunctionStage::SetWork("reader", [&](FunctionStage* stage, CFDictionaryRef parameters, CFDictionaryRef,
                                         CFDictionaryRef record) {
        WaitForMemoryBelowLimitOrOldest(*stage);
        if (!stage->IsOldestMessage())
            ++notOldest;
        stage->PassOn(parameters, record);
    });
    run.AddStage(ParallelFunctionStage::Create, "reader");
    run.AddFunctionStage("sink", Record(&sink));
    run.AddTerminal();
    const bool ended = run.StartAndWait();
    // Comes before the assertion, because a failing ASSERT leaves the test at once and the raised
    // count would then spoil the check in TearDown and the tests that follow.
    SubtractMemoryUsage(kPipelineMemoryLimit);
    ASSERT_TRUE(ended);
    EXPECT_EQ(sink.Names().size(), size_t(kRecords));
    // A worker let through while an older record was still unfinished would have been counted
    // here.
    EXPECT_EQ(notOldest.load(), 0);
}

}  // namespace

#include "documents/CZendrelTextDocument.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectBridge.h"
#include "textengine/CTextStorage.h"

namespace {

// An open document as a source: its URL is its file's, and a record that
// carries it as its container reads the document's live text.
TEST_F(PipelineTest, OpenDocumentsStandForTheirFileAndText) {
    // The preferences are shared by the whole program, so they are made only if an earlier test
    // has not done so.
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    const auto folder = testsupport::MakeTemporaryFolder("document");
    const auto path = folder / "open.txt";
    testsupport::WriteFile(path, "first");
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                             CFIndex(path.string().size()), false));
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    AEFileRecord file((NSURL*)url.Get());
    document->OpenFromFile(file, nullptr);

    // Declared after the document, so it is destroyed before the document is released.
    NSAutoreleasePool pool;
    auto source = MutableDictionary();
    CFDictionarySetValue(source, kSourceDataTypeKey, kSourceTypeDocument);
    CFDictionarySetValue(source, kSourceDataRefKey, ObjectBridge::bridgeWithObject(document.Get()));
    auto sourceURL = Adopt(CopySourceDataURL(source));
    // The expected path is the canonical one, since the temporary folder may be reached through a
    // symbolic link that the document's URL has resolved.
    EXPECT_EQ(UTF8(Adopt(CFURLCopyFileSystemPath(sourceURL, kCFURLPOSIXPathStyle))),
              fs::canonical(path).string());

    auto record = NamedRecord("open");
    CFDictionarySetValue(record, kPipelineTextContainerKey, ObjectBridge::bridgeWithObject(document.Get()));
    // Starts at a value that is not noErr, so the check below proves that the call wrote its
    // result.
    OSErr err = -1;
    EXPECT_EQ(UTF8(Adopt(CopyRecordText(record, &err))), "first");
    EXPECT_EQ(err, noErr);
    // An empty bridge holds no text.
    auto other = NamedRecord("other");
    CFDictionarySetValue(other, kPipelineTextContainerKey, ObjectBridge::bridgeWithObject(nullptr));
    EXPECT_FALSE(Adopt(CopyRecordText(other, &err)));
    EXPECT_EQ(err, paramErr);
}

}  // namespace
