// Retaining holders and the null-safe helpers.

#include "foundation/ObjectRef.h"

#include <gtest/gtest.h>

#include <climits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// An object whose destruction looks back into the holder that owned it.
class Watcher : public NSObject {
public:
    Watcher(ObjectRef<Watcher*>* owner, bool* ownerWasEmpty) : fOwner(owner), fOwnerWasEmpty(ownerWasEmpty) {}

protected:
    ~Watcher() override { *fOwnerWasEmpty = fOwner->IsNull(); }

private:
    ObjectRef<Watcher*>* fOwner;
    bool* fOwnerWasEmpty;
};

CFStringRef MakeString(const char* text) { return CFStringCreateWithUTF8(text); }

}  // namespace

TEST(ObjectRefTest, CopyMoveAndDestroyKeepOneReferencePerHolder) {
    CFStringRef created = MakeString("held");
    ObjectRef<CFStringRef> holder(created);
    CFRelease(created);
    EXPECT_EQ(1, CFGetRetainCount(holder));
    {
        ObjectRef<CFStringRef> copy(holder);
        EXPECT_EQ(2, CFGetRetainCount(holder));
        EXPECT_EQ(holder.Get(), copy.Get());
    }
    EXPECT_EQ(1, CFGetRetainCount(holder));

    ObjectRef<CFStringRef> moved(std::move(holder));
    EXPECT_TRUE(holder.IsNull());
    EXPECT_FALSE(holder);
    EXPECT_EQ(1, CFGetRetainCount(moved));

    moved = moved;  // self copy-assignment
    EXPECT_EQ(1, CFGetRetainCount(moved));
    moved = std::move(moved);  // self move-assignment
    EXPECT_TRUE(moved.IsValid());
    ObjectRef<CFStringRef> same(moved);
    moved = std::move(same);  // the same pointer: nothing changes
    EXPECT_EQ(2, CFGetRetainCount(moved));
    EXPECT_TRUE(same.IsValid());  // its move did nothing, so it still holds its reference
    same.Reset();
    EXPECT_EQ(1, CFGetRetainCount(moved));

    std::vector<ObjectRef<CFStringRef>> many(3, moved);
    EXPECT_EQ(4, CFGetRetainCount(moved));
    many.clear();
    EXPECT_EQ(1, CFGetRetainCount(moved));
}

TEST(ObjectRefTest, ResetEmptiesBeforeReleasing) {
    bool ownerWasEmpty = false;
    ObjectRef<Watcher*> holder;
    auto* watcher = new Watcher(&holder, &ownerWasEmpty);
    holder = ObjectRef<Watcher*>(watcher);
    watcher->release();  // the creation reference
    holder.Reset();
    EXPECT_TRUE(ownerWasEmpty);

    ownerWasEmpty = false;
    watcher = new Watcher(&holder, &ownerWasEmpty);
    holder = ObjectRef<Watcher*>(watcher);
    watcher->release();
    holder = nullptr;
    EXPECT_TRUE(ownerWasEmpty);
}

TEST(ObjectRefTest, AdoptTakesTheCreationReferenceWithoutRetaining) {
    auto adopted = Adopt(MakeString("owned"));
    EXPECT_EQ(1, CFGetRetainCount(adopted));
    CFStringRef handedOut = adopted.Detach();
    EXPECT_TRUE(adopted.IsNull());
    EXPECT_EQ(1, CFGetRetainCount(handedOut));
    adopted = Adopt(handedOut);
    EXPECT_EQ(1, CFGetRetainCount(adopted));

    EXPECT_TRUE(Adopt<CFStringRef>(nullptr).IsNull());

    // The holder's release is the only one: it destroys the object.
    bool ownerWasEmpty = false;
    ObjectRef<Watcher*> holder;
    holder = Adopt(new Watcher(&holder, &ownerWasEmpty));
    EXPECT_EQ(1, CFGetRetainCount(holder));
    holder.Reset();
    EXPECT_TRUE(ownerWasEmpty);
}

TEST(ObjectRefTest, DetachForgetAndSwap) {
    ObjectRef<NSString*> empty;
    EXPECT_EQ(nullptr, empty.Detach());

    CFStringRef created = MakeString("a");
    ObjectRef<CFStringRef> a(created);
    CFRelease(created);
    CFStringRef detached = a.Detach();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(1, CFGetRetainCount(detached));  // now the caller's
    a = ObjectRef<CFStringRef>(detached);
    CFRelease(detached);

    created = MakeString("b");
    ObjectRef<CFStringRef> b(created);
    CFRelease(created);
    CFStringRef aPtr = a, bPtr = b;
    a.Swap(b);
    EXPECT_EQ(bPtr, a.Get());
    EXPECT_EQ(aPtr, b.Get());
    std::swap(aPtr, bPtr);
    EXPECT_EQ(1, CFGetRetainCount(a));

    ObjectRef<CFStringRef> alsoA(a);
    EXPECT_TRUE(a == alsoA);
    EXPECT_TRUE(a == aPtr);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == nullptr);
    EXPECT_EQ(a.Hash(), alsoA.Hash());
    std::unordered_set<ObjectRef<CFStringRef>> set{a, b, a};
    EXPECT_EQ(2u, set.size());
    set.clear();

    CFRetain(b.Get());
    CFStringRef forgotten = b.Forget();
    EXPECT_TRUE(b.IsNull());
    CFRelease(forgotten);
    CFRelease(forgotten);
}

TEST(ObjectRefTest, NullSafeHelpers) {
    EXPECT_EQ(INT_MAX, CFGetRetainCountIfNotNull(nullptr));
    EXPECT_EQ(INT_MAX, ObjCRetainCountIfNotNil(nullptr));
    EXPECT_EQ(nullptr, CFRetainIfNotNull(nullptr));
    EXPECT_EQ(nullptr, ObjCRetainIfNotNil(nullptr));
    CFReleaseIfNotNull(nullptr);
    ObjCReleaseIfNotNil(nullptr);
    EXPECT_EQ(nullptr, ObjCRetainAutoreleaseIfNotNil(nullptr));

    CFStringRef text = MakeString("text");
    {
        NSAutoreleasePool pool;
        ObjCRetainAutoreleaseIfNotNil(_CFMutableObject(text));
        EXPECT_EQ(2, CFGetRetainCountIfNotNull(text));
    }
    EXPECT_EQ(1, CFGetRetainCountIfNotNull(text));

    EXPECT_EQ(nullptr, CFCreateCopyIfNotNull(nullptr));
    EXPECT_EQ(nullptr, CFCreateMutableCopyIfNotNull(nullptr, 0));
    EXPECT_EQ(nullptr, CFTypeCreateCopyIfNotNull(nullptr));

    CFMutableStringRef mutableCopy = CFCreateMutableCopyIfNotNull(text, 0);
    ASSERT_NE(nullptr, mutableCopy);
    CFStringAppend(mutableCopy, CFSTR("!"));
    EXPECT_EQ("text!", CFStringGetUTF8(mutableCopy));
    EXPECT_EQ("text", CFStringGetUTF8(text));
    CFRelease(mutableCopy);

    CFStringRef copy = CFCreateCopyIfNotNull(text);
    EXPECT_EQ("text", CFStringGetUTF8(copy));
    CFRelease(copy);
    CFRelease(text);
}
