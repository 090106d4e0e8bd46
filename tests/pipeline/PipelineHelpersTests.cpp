// The text-transform stage base in a real chain, main-thread calls from
// stage tasks and from the main thread itself, the byte-stream reader, and
// interruptible operations on a real queue.

#include "PipelineTestSupport.h"

#include "CoreFoundation/CFNumber.h"
#include "Runtime/PlatformRuntime.h"
#include "pipeline/CDataReader.h"
#include "pipeline/MPTextTransformTask.h"
#include "pipeline/MainThreadCalls.h"
#include "pipeline/XQInterruptibleTaskOperation.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <thread>

using namespace pipelinetest;

namespace {

// Upper-cases the text; "Fail" in the options makes it fail with that code,
// "Throw" raises; a text already in upper case is left unchanged.
class UpperCaser : public MPTextTransformTask {
public:
    using MPTextTransformTask::MPTextTransformTask;
    static MPTransformTask* Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                   MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {
        return new UpperCaser(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag);
    }
    void SetOptions(CFDictionaryRef options) override {
        // An absent "Fail" reads as 0, which TransformText takes as no failure; the code is kept
        // in the stage because the options aren't passed to that call.
        fail = CFDictionaryGetSInt32(options, CFSTR("Fail"), 0);
        if (CFDictionaryGetBoolean(options, CFSTR("Throw"), false))
            throw std::bad_alloc();
        // Counted only once the options were read without a throw, so the test can tell whether
        // the stage read them at all.
        ++sOptionsRead;
    }
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override {
        // A failure is told by the status together with a null result; *changed is left as the
        // caller set it.
        if (fail) {
            *err = fail;
            return nullptr;
        }
        std::u16string text(characters, characters + length);
        std::u16string upper = text;
        // Only ASCII letters move, by the fixed distance between the cases: 'a' is 97 and becomes
        // 65, 'A'. Everything else passes through, so upper-case input compares equal below and
        // counts as unchanged.
        for (auto& c : upper)
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - 32);
        *changed = upper != text;
        // The new string holds its own copy of the characters, so it outlives the local buffer;
        // autoreleasing it means the caller gets a reference it must not release.
        return static_cast<CFStringRef>(
            CFAutorelease(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(upper.data()),
                                                       CFIndex(upper.size()))));
    }
    static inline std::atomic<int> sOptionsRead{0};

private:
    SInt32 fail = 0;
};

// A null text leaves the key out altogether, which is different from an empty string: it gives the
// case that expects paramErr.
ObjectRef<CFMutableDictionaryRef> TextRecord(const std::string& name, const char* text) {
    auto record = NamedRecord(name);
    if (text)
        CFDictionarySetValue(record, kPipelineTextContentsKey, Adopt(CFStringCreateWithUTF8(text)).Get());
    return record;
}

// Filled on the collecting stage's task and read by the test, hence the lock; the references keep
// the records alive after the chain has let go of them.
struct Seen {
    std::mutex lock;
    std::vector<ObjectRef<CFDictionaryRef>> records;
};

TEST(TextTransformStage, RewritesTextsMarksChangesAndTurnsFailuresIntoErrorRecords) {
    struct Case {
        const char* text;  // null: no text at all
        bool errorRecordIn;
        const char* options;  // "Fail", "Throw" or ""
        std::string expectedText;
        bool expectChanged;
        // 0 means that no error record is expected. For "Fail" the same number is also handed to
        // the stage as the code to fail with, so it must come back unaltered.
        SInt32 expectedError;
    };
    // In each failing case the text must come out as it went in and unmarked: "abc" with "Fail"
    // stays "abc" and carries -1753. The record that arrives with error -36 must keep that error
    // and not be transformed.
    const Case cases[] = {
        {"abc", false, "", "ABC", true, 0},
        {"ABC", false, "", "ABC", false, 0},
        {nullptr, false, "", "<null>", false, paramErr},
        {"abc", true, "", "abc", false, -36},
        {"abc", false, "Fail", "abc", false, -1753},
        {"abc", false, "Throw", "abc", false, memFullErr},
    };
    for (const Case& c : cases) {
        // A fresh run for each case, since its destructor clears the table of stage functions. The
        // lookup takes the first match, so a leftover "source" would send the previous case's
        // record again.
        ChainRun run;
        auto record = TextRecord("r", c.text);
        if (c.errorRecordIn) {
            auto error = Adopt(CreateErrorData(nullptr, -36, nullptr));
            CFDictionarySetValue(record, kPipelineErrorDataKey, error.Get());
        }
        // The stage's own parameters under its unique ID.
        auto options = MutableDictionary();
        if (std::string(c.options) == "Fail")
            CFDictionarySetValue(options, CFSTR("Fail"), Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type,
                                                                              &c.expectedError)).Get());
        if (std::string(c.options) == "Throw")
            CFDictionarySetValue(options, CFSTR("Throw"), kCFBooleanTrue);
        // Must be in place before the start: the owner's message carries a copy of the parameters
        // taken at that moment.
        CFDictionarySetValue(run.parameters, CFSTR("upper"), options.Get());
        Seen seen;
        // The owner's message has no record, so this stage supplies the only one, held by the
        // lambda's own reference.
        run.AddFunctionStage("source", [record](FunctionStage* stage, CFDictionaryRef parameters, CFDictionaryRef,
                                                 CFDictionaryRef) { stage->PassOn(parameters, record); },
                             kTaskFlagOneShot);
        run.AddStage(UpperCaser::Create, "upper");
        run.AddFunctionStage("collect", [&seen](FunctionStage*, CFDictionaryRef, CFDictionaryRef, CFDictionaryRef got) {
            std::lock_guard<std::mutex> hold(seen.lock);
            seen.records.emplace_back(got);
        });
        // Only the terminal stage is given the termination queue; without it the wait below would
        // run into its 20-second limit and report failure.
        run.AddTerminal();
        // The counter is static and grows from case to case, so only the difference from this
        // value means anything.
        const int optionsBefore = UpperCaser::sOptionsRead.load();
        ASSERT_TRUE(run.StartAndWait());
        ASSERT_EQ(seen.records.size(), 1u) << c.text;
        CFDictionaryRef out = seen.records[0];
        EXPECT_EQ(UTF8(CFDictionaryGetString(out, kPipelineTextContentsKey)), c.expectedText);
        EXPECT_EQ(CFDictionaryGetBoolean(out, kPipelineContentsChangedKey, false), c.expectChanged);
        // Null when the record has no error; the lookup below is then expected to give its
        // default, 0.
        auto error = static_cast<CFDictionaryRef>(CFDictionaryGetValue(out, kPipelineErrorDataKey));
        EXPECT_EQ(CFDictionaryGetSInt32(error, kErrorCodeKey, 0), c.expectedError);
        // Only an error made by the stage is checked for naming the record's source; the one put
        // in by the test was not built from this record.
        if (error && !c.errorRecordIn) {
            EXPECT_TRUE(CFEqual(CFDictionaryGetValue(error, kErrorSourceKey),
                                CFDictionaryGetValue(record, kPipelineSourceDataKey)));
        }
        if (c.errorRecordIn) {
            EXPECT_EQ(UpperCaser::sOptionsRead.load(), optionsBefore);  // no option is read for it
        }
    }
}

TEST(MainThreadCalls, RunOnTheMainThreadForTasksAndAtOnceOnIt) {
    CreateMainThreadCallGroup();
    struct Context {
        bool ranOnMain = false;
        int calls = 0;
    } context;
    auto function = [](void* raw) -> OSStatus {
        auto* c = static_cast<Context*>(raw);
        c->ranOnMain = PlatformIsMainThread();
        ++c->calls;
        return -1712;
    };
    // On the main thread itself: at once, no waiting on the loop.
    EXPECT_EQ(CallOnMainThreadAndWait(function, &context), -1712);
    EXPECT_TRUE(context.ranOnMain);
    // From several tasks at once: each gets its own answer.
    std::atomic<int> answered{0};
    std::vector<std::thread> tasks;
    // Sized up front and never grown, because the tasks hold references to the elements.
    std::vector<Context> contexts(4);
    for (auto& each : contexts)
        tasks.emplace_back([&each, &answered, function] {
            if (CallOnMainThreadAndWait(function, &each) == -1712)
                ++answered;
        });
    // The loop has to turn before the joins: the tasks are blocked until the main thread serves
    // their calls, so joining first would deadlock.
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return answered.load() == 4; }));
    for (auto& task : tasks)
        task.join();
    for (const auto& each : contexts) {
        EXPECT_TRUE(each.ranOnMain);
        EXPECT_EQ(each.calls, 1);
    }
    ReleaseMainThreadCallGroup();
    EXPECT_EQ(CallOnMainThreadAndWait(nullptr, nullptr), paramErr);
}

TEST(DataReader, NumbersStringsAndTheEnd) {
    const UInt8 bytes[] = {0x00, 0x00, 0x01, 0x02, 0x03, 'a', 'b', 'c', 0xFF, 0xFE};
    {
        CDataReader big(bytes, 4, CDataReader::kByteOrderBigEndian);
        UInt32 value = 0;
        EXPECT_EQ(big.ReadUInt32(&value), noErr);
        // Bytes 00 00 01 02, most significant first: 1 * 256 + 2 = 258. Read the other way round
        // below, 02 becomes the top byte.
        EXPECT_EQ(value, 258u);
        CDataReader little(bytes, 4, CDataReader::kByteOrderLittleEndian);
        EXPECT_EQ(little.ReadUInt32(&value), noErr);
        EXPECT_EQ(value, 0x02010000u);
    }
    {
        CDataReader reader(bytes, 3, CDataReader::kByteOrderBigEndian);
        UInt8 out[4] = {};
        // Starts at a value no read here can give, so the check shows that the count is written
        // even when the read fails.
        UInt64 actual = 99;
        // A short read still delivers what there is: 3 of the 4 bytes asked for, with eofErr. At
        // the end the count is 0, while skipping nothing succeeds.
        EXPECT_EQ(reader.Read(out, 4, &actual), eofErr);
        EXPECT_EQ(actual, 3u);
        EXPECT_EQ(reader.Read(out, 1, &actual), eofErr);
        EXPECT_EQ(actual, 0u);
        EXPECT_EQ(reader.Skip(0), noErr);
    }
    {
        CDataReader reader(bytes, sizeof bytes, CDataReader::kByteOrderBigEndian);
        // Lands on the 0x03 that serves as the string's length byte; the string takes 4 bytes and
        // leaves FF FE for the signed read, which is -2.
        EXPECT_EQ(reader.Skip(4), noErr);
        CDataReader::PascalString text;
        EXPECT_EQ(reader.ReadPString(text), noErr);  // length 3, then "abc"
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "abc");
        SInt16 negative = 0;
        EXPECT_EQ(reader.ReadSInt16(&negative), noErr);
        EXPECT_EQ(negative, SInt16(0xFFFE));
        EXPECT_EQ(reader.Skip(1), eofErr);
        // All 10 bytes are used up (4 + 4 + 2), and the failed skip has not moved past them.
        EXPECT_EQ(reader.Position(), sizeof bytes);
    }
    {
        const UInt8 promise[] = {5, 'a', 'b'};
        CDataReader reader(promise, sizeof promise, CDataReader::kByteOrderBigEndian);
        CDataReader::PascalString text;
        // The string promises 5 characters but 2 follow. The stale 7 shows that a failed read
        // resets the length, so the caller is left with an empty string.
        text[0] = 7;
        EXPECT_EQ(reader.ReadPString(text), eofErr);
        EXPECT_EQ(text[0], 0);
    }
    {
        // The cast picks the CFData constructor; null data behaves as a stream of no bytes.
        CDataReader empty(static_cast<CFDataRef>(nullptr), CDataReader::kByteOrderBigEndian);
        SInt32 value = 0;
        EXPECT_EQ(empty.ReadSInt32(&value), eofErr);
        auto data = Adopt(CFDataCreate(nullptr, bytes, 2));
        CDataReader fromData(data, CDataReader::kByteOrderBigEndian);
        UInt16 word = 0;
        EXPECT_EQ(fromData.ReadUInt16(&word), noErr);
        EXPECT_EQ(word, 0u);
        EXPECT_EQ(fromData.Length(), 2);
    }
}

TEST(InterruptibleTask, ALaterRequestCancelsTheEarlierOne) {
    auto queue = Adopt(NSOperationQueue::create());
    EXPECT_EQ(RunInterruptibleTask(queue, nullptr, [](XQInterruptibleTaskOperation*) {}, [](NSUUID*, bool) {}),
              paramErr);
    EXPECT_EQ(RunInterruptibleTask(nullptr, NSUUID::UUID(), [](XQInterruptibleTaskOperation*) {},
                                   [](NSUUID*, bool) {}),
              paramErr);
    // A refused request must leave nothing behind in the queue.
    EXPECT_EQ(queue->operationCount(), 0u);

    std::atomic<bool> firstStarted{false};
    // Needs no lock because the completions arrive on the main thread, which record checks, and
    // the test reads it there too.
    std::vector<std::pair<std::string, bool>> completions;  // main thread only
    std::atomic<int> thirdRan{0};
    ObjectRef<NSUUID*> first(NSUUID::UUID()), second(NSUUID::UUID()), third(NSUUID::UUID());
    auto record = [&completions](NSUUID* uuid, bool cancelled) {
        EXPECT_TRUE(PlatformIsMainThread());
        completions.emplace_back(UTF8(uuid->UUIDString()), cancelled);
    };
    // The first runs until it is cancelled.
    RunInterruptibleTask(queue, first, [&firstStarted](XQInterruptibleTaskOperation* operation) {
        firstStarted = true;
        while (!operation->isCancelled())
            std::this_thread::yield();
    }, record);
    // Without this wait the second request could cancel the first before it ran, and the test
    // would no longer cover stopping a running task.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return firstStarted.load(); }));
    // The second waits behind it and is cancelled by the third before it starts.
    RunInterruptibleTask(queue, second, [](XQInterruptibleTaskOperation*) { ADD_FAILURE() << "cancelled task ran"; },
                         record);
    RunInterruptibleTask(queue, third, [&thirdRan](XQInterruptibleTaskOperation*) { ++thirdRan; }, record);
    // Two completions for three requests: the one cancelled before it started reports nothing.
    // They are delivered through the main loop, so it has to turn here.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return completions.size() == 2; }));
    // Gives a stray third completion time to arrive before the count is checked again.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    // The tasks refer to locals of this test, so none may still be running when it returns.
    queue->waitUntilAllOperationsAreFinished();
    ASSERT_EQ(completions.size(), 2u);
    // The running task reports its cancellation first, then the third its normal end.
    EXPECT_EQ(completions[0], std::make_pair(UTF8(first->UUIDString()), true));
    EXPECT_EQ(completions[1], std::make_pair(UTF8(third->UUIDString()), false));
    EXPECT_EQ(thirdRan.load(), 1);
}

}  // namespace
