// Reference-counted objects, SmartPtr and ObjectBridge.

#include "foundation/Exception.h"
#include "foundation/ObjectBridge.h"
#include "foundation/SmartPtr.h"
#include "foundation/TObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records its life in a journal the test keeps.
class TJournaled : public TObject {
public:
    explicit TJournaled(std::vector<std::string>* journal) : fJournal(journal) {}

    // Initialize has to run before the object counts as initialized and PostInitialize after. A
    // call at the wrong moment writes a different word and so fails the journal comparison.
    void Initialize() override { fJournal->push_back(IsInitialized() ? "Initialize(late)" : "Initialize"); }
    void PostInitialize() override {
        fJournal->push_back(IsInitialized() ? "PostInitialize" : "PostInitialize(early)");
    }
    void Finalize() override {
        fJournal->push_back("Finalize");
        // Takes the count up and down again while the object is being disposed of, which must not
        // start a second disposal.
        if (fReachBackInFinalize) {  // as holders emptied by Finalize do
            Retain();
            Release();
        }
        // The journal entry comes before the throw, so a failed Finalize still shows up. 1 raises
        // the library's own Exception, 2 an exception of another type.
        if (fFinalizeThrows == 1)
            RaiseOSErr(CODE_LOCATION, -50);
        if (fFinalizeThrows == 2)
            throw std::runtime_error("not an Exception");
    }
    CFTypeRef GetDescriptiveName() override { return fName; }

    bool fReachBackInFinalize = false;
    int fFinalizeThrows = 0;
    CFStringRef fName = nullptr;

    // For the one test whose object survives a failed Dispose.
    void DeleteAfterFailedDispose() { delete this; }

protected:
    // Protected, so that other code has to go through Release and cannot delete the object
    // directly.
    ~TJournaled() override { fJournal->push_back("deleted"); }

private:
    // Not owned. The journal must outlive the object, because the destructor still writes to it.
    std::vector<std::string>* fJournal;
};

// TObject reached through a virtual base, as the scriptable classes hold it.
class TScriptableBase : public virtual TObject {};
// Both paths name TObject as a virtual base, so the object has a single TObject and a single
// reference count.
class TScriptable : public TScriptableBase, public virtual TObject {
public:
    explicit TScriptable(int* deletions) : fDeletions(deletions) {}

protected:
    // Counts in the caller's variable, which remains readable once the object is gone.
    ~TScriptable() override { ++*fDeletions; }

private:
    int* fDeletions;
};

}  // namespace

TEST(TObjectTest, FirstRetainInitializesOnceAndInOrder) {
    std::vector<std::string> journal;
    auto* object = new (std::nothrow) TJournaled(&journal);
    ASSERT_NE(nullptr, object);
    // A new object starts without references and uninitialized; the first retain, not the
    // constructor, triggers the initialization.
    EXPECT_EQ(0, object->GetRetainCount());
    EXPECT_FALSE(object->IsInitialized());
    EXPECT_NE(std::string::npos, CFStringGetUTF8(object->Description()).find("refcount 0"));
    EXPECT_TRUE(journal.empty());

    EXPECT_EQ(object, TObjectRetain(object));
    EXPECT_TRUE(object->IsInitialized());
    EXPECT_EQ((std::vector<std::string>{"Initialize", "PostInitialize"}), journal);

    TObjectRetain(object);
    EXPECT_EQ(2, object->GetRetainCount());
    // The second retain adds no journal entry.
    EXPECT_EQ(2u, journal.size());

    TObjectRelease(object);
    EXPECT_EQ(2u, journal.size());
    // Returns null, so a caller can clear its pointer in the same statement.
    EXPECT_EQ(nullptr, TObjectRelease(object));
    EXPECT_EQ((std::vector<std::string>{"Initialize", "PostInitialize", "Finalize", "deleted"}), journal);
}

TEST(TObjectTest, ReferencesTakenDuringFinalizeDoNotDisposeAgain) {
    std::vector<std::string> journal;
    auto* object = new TJournaled(&journal);
    object->fReachBackInFinalize = true;
    TObjectRetain(object);
    TObjectRelease(object);
    // A single Finalize and a single deletion, although the count dropped back during Finalize.
    EXPECT_EQ((std::vector<std::string>{"Initialize", "PostInitialize", "Finalize", "deleted"}), journal);
}

TEST(TObjectTest, FinalizeFailures) {
    // An Exception is logged and the object is still deleted.
    std::vector<std::string> journal;
    auto* object = new TJournaled(&journal);
    object->fFinalizeThrows = 1;
    TObjectRetain(object);
    // The log goes to stderr, so it is captured around the release.
    testing::internal::CaptureStderr();
    TObjectRelease(object);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ("deleted", journal.back());
    EXPECT_NE(std::string::npos, log.find("An exception was caught during object finalize:"));
    EXPECT_NE(std::string::npos, log.find("Exception: -50 (TObjectTests.cpp:"));

    // Anything else reaches the releasing caller, and the object is not deleted.
    journal.clear();
    object = new TJournaled(&journal);
    object->fFinalizeThrows = 2;
    TObjectRetain(object);
    EXPECT_THROW(object->Release(), std::runtime_error);
    EXPECT_EQ((std::vector<std::string>{"Initialize", "PostInitialize", "Finalize"}), journal);
    // The object keeps the dead mark in place of a normal count, so it can no longer be freed by a
    // release. The test deletes it itself.
    EXPECT_EQ(TObject::kDeadMark, object->GetRetainCount());
    object->DeleteAfterFailedDispose();
}

TEST(TObjectTest, AssignRetainsTheNewBeforeReleasingTheOld) {
    std::vector<std::string> journal;
    auto* a = TObjectRetain(new TJournaled(&journal));
    auto* b = TObjectRetain(new TJournaled(&journal));

    // Assigning an object to itself must not let the count touch 0 on the way, which would dispose
    // of it.
    EXPECT_EQ(a, TObjectAssign(a, a));
    EXPECT_EQ(1, a->GetRetainCount());
    EXPECT_EQ(nullptr, TObjectAssign(nullptr, nullptr));

    TObject* held = TObjectRetain(a);  // a: 2
    held = TObjectAssign(held, b);     // a: 1, b: 2
    EXPECT_EQ(b, held);
    EXPECT_EQ(1, a->GetRetainCount());
    EXPECT_EQ(2, b->GetRetainCount());
    // This variant takes the new object first and the old one second, the reverse of
    // TObjectAssign.
    held = TObjectAssignNewOld(nullptr, held);  // b: 1
    EXPECT_EQ(nullptr, held);
    EXPECT_EQ(1, b->GetRetainCount());

    // Releasing the old one fails: the holder still owns the new one.
    b->fFinalizeThrows = 2;
    // The count of b falls from 1 to 0 and its Finalize throws. The failure does not reach this
    // caller, who gets a back with its count already raised to 2.
    held = TObjectAssign(b, a);  // drops the creation reference of b
    EXPECT_EQ(a, held);
    EXPECT_EQ(2, a->GetRetainCount());
    b->DeleteAfterFailedDispose();
    // Two releases, one for the creation reference of a and one for held.
    TObjectRelease(a);
    TObjectRelease(a);
    EXPECT_EQ("deleted", journal.back());
}

TEST(TObjectTest, DescriptionNamesTypeNameAddressAndCount) {
    std::vector<std::string> journal;
    // The holder takes the first reference, hence the "refcount 1" expected below.
    SmartPtr<TJournaled> object(new TJournaled(&journal));
    std::string plain = CFStringGetUTF8(object->Description());
    EXPECT_NE(std::string::npos, plain.find(typeid(TJournaled).name())) << plain;
    EXPECT_NE(std::string::npos, plain.find(" @ 0x")) << plain;
    EXPECT_NE(std::string::npos, plain.find("refcount 1")) << plain;

    object->fName = CFSTR("Untitled 3");
    std::string named = CFStringGetUTF8(object->Description());
    // The name stands in quotes between the type and the address.
    EXPECT_NE(std::string::npos, named.find(" \"Untitled 3\" @ ")) << named;
}

TEST(TObjectTest, NilObjectReferenceRaises10003) {
    try {
        TObject::NilObjectReference();
        FAIL() << "did not raise";
    } catch (const Exception& e) {
        EXPECT_EQ(kNilObjectReferenceErr, e.GetError());
    }
}

TEST(TObjectTest, CountsSurviveManyThreads) {
    std::vector<std::string> journal;
    // This reference is held throughout, so the count cannot reach 0 while the threads run.
    auto* object = TObjectRetain(new TJournaled(&journal));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([object] {
            for (int i = 0; i < 20000; ++i) {
                // Each round takes two references and drops both, which makes 320000 retains over
                // 8 threads and 20000 rounds. One lost update would leave a count other than 1.
                SmartPtr<TJournaled> local(object);
                SmartPtr<TJournaled> copy = local;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(1, object->GetRetainCount());
    // Still only the two entries from the first retain: no thread initialized the object again.
    EXPECT_EQ(2u, journal.size());
    TObjectRelease(object);
    EXPECT_EQ((std::vector<std::string>{"Initialize", "PostInitialize", "Finalize", "deleted"}), journal);
}

TEST(SmartPtrTest, CopiesAssignsMovesAndReleases) {
    int deletions = 0;
    {
        SmartPtr<TScriptable> first(new TScriptable(&deletions));
        // A raw pointer that adds no reference, used only to read the count.
        TObject* base = first.Get();
        EXPECT_EQ(1, base->GetRetainCount());
        SmartPtr<TScriptable> copy(first);
        EXPECT_EQ(2, base->GetRetainCount());
        copy = first;  // the same object: no change
        copy = copy;
        EXPECT_EQ(2, base->GetRetainCount());

        SmartPtr<TScriptable> moved(std::move(copy));
        // A move hands the reference over: the source becomes empty and the count stays at 2.
        EXPECT_EQ(nullptr, copy.Get());
        EXPECT_EQ(2, base->GetRetainCount());

        SmartPtr<TScriptableBase> asBase = first;  // converts to a base holder
        EXPECT_EQ(3, base->GetRetainCount());
        asBase = nullptr;
        moved = nullptr;
        // From 3, the two holders set to null give up one reference each, which leaves first.
        EXPECT_EQ(1, base->GetRetainCount());

        SmartPtr<TScriptable> other(new TScriptable(&deletions));
        // The first object loses its last reference here and is deleted, while the second is now
        // held by both first and other.
        first = other.Get();  // the old object goes
        EXPECT_EQ(1, deletions);
    }
    EXPECT_EQ(2, deletions);
}

// ---------------------------------------------------------------------------
// ObjectBridge

TEST(ObjectBridgeTest, CopyHoldsItsOwnReference) {
    std::vector<std::string> journal;
    SmartPtr<TJournaled> object(new TJournaled(&journal));

    auto* bridge = (new ObjectBridge)->initWithRefcountedObject(object);
    EXPECT_EQ(object.Get(), bridge->object());
    // One reference belongs to the SmartPtr and one to the bridge.
    EXPECT_EQ(2, object->GetRetainCount());

    auto* copy = static_cast<ObjectBridge*>(bridge->copy());
    EXPECT_EQ(object.Get(), copy->object());
    EXPECT_EQ(3, object->GetRetainCount());
    bridge->release();
    EXPECT_EQ(2, object->GetRetainCount());
    // Gives up the reference at once, while the copy itself lives on until its release.
    copy->setObject(nullptr);
    EXPECT_EQ(1, object->GetRetainCount());
    copy->release();

    {
        NSAutoreleasePool pool;
        // The bridge is autoreleased, so its reference lasts until the pool closes at the end of
        // the block.
        ObjectBridge::bridgeWithObject(object);
        EXPECT_EQ(2, object->GetRetainCount());
    }
    EXPECT_EQ(1, object->GetRetainCount());
}

TEST(ObjectBridgeTest, DescriptionIsTheHeldObjects) {
    std::vector<std::string> journal;
    SmartPtr<TJournaled> object(new TJournaled(&journal));
    object->fName = CFSTR("held");
    // Declared after the object, so the pool drains first and the bridge lets go before the
    // SmartPtr does.
    NSAutoreleasePool pool;
    ObjectBridge* bridge = ObjectBridge::bridgeWithObject(object);
    EXPECT_EQ(CFStringGetUTF8(object->Description()), CFStringGetUTF8(bridge->description()));

    ObjectBridge* empty = ObjectBridge::bridgeWithObject(nullptr);
    EXPECT_EQ(nullptr, empty->object());
    // Without an object the bridge must still give a description, but one that mentions no count.
    EXPECT_EQ(std::string::npos, CFStringGetUTF8(empty->description()).find("refcount"));
}
