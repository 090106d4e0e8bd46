/*
 * Implements the reference counting, type registry, C type functions and autorelease pools that
 * the object family rests on. The C functions turn an untyped reference back into its object and
 * forward to its methods, so both interfaces share one count. Type ids come from a process-wide
 * table behind a mutex, while pools live in thread-local storage and need no lock. Autoreleasing
 * hands a reference to the calling thread's innermost pool, or to its root pool when there is
 * none, and draining that pool releases it.
 */
#include "CoreFoundation/CFBase.h"

#include "CoreFoundation/CFString.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Only the addresses of these tags matter: each gives its allocator constant a distinct, non-null
// identity.
struct AllocatorTag {
    const char* name;
};
const AllocatorTag gNullAllocator{"kCFAllocatorNull"};
const AllocatorTag gMallocAllocator{"kCFAllocatorMalloc"};
const AllocatorTag gSystemAllocator{"kCFAllocatorSystemDefault"};

// The mutex and the table are function-local statics, so they are built on first use and work even
// when a type is registered during static initialisation.
std::mutex& TypeRegistryMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& TypeNames() {
    // The placeholder occupies index 0, so 0 is never a registered id and CFGetTypeID can return
    // it for null.
    static std::vector<std::string> names{"(invalid)"};
    return names;
}

}  // namespace

const CFAllocatorRef kCFAllocatorNull = reinterpret_cast<CFAllocatorRef>(&gNullAllocator);
const CFAllocatorRef kCFAllocatorMalloc = reinterpret_cast<CFAllocatorRef>(&gMallocAllocator);
const CFAllocatorRef kCFAllocatorSystemDefault = reinterpret_cast<CFAllocatorRef>(&gSystemAllocator);

// The id is the index of the new entry: with only the placeholder present, the first call returns
// 2 - 1 = 1. Names are not compared, so registering one twice yields two ids; the TypeID() methods
// keep theirs in a static for that reason.
CFTypeID _CFRegisterTypeID(const char* name) {
    std::lock_guard lock(TypeRegistryMutex());
    TypeNames().emplace_back(name);
    return TypeNames().size() - 1;
}

const char* _CFTypeIDName(CFTypeID typeID) {
    std::lock_guard lock(TypeRegistryMutex());
    auto& names = TypeNames();
    return typeID < names.size() ? names[typeID].c_str() : "(unknown)";
}

// ---------------------------------------------------------------------------
// NSObject

NSObject::~NSObject() = default;

// Relaxed order is enough, since the caller must already hold a reference and nothing is published
// here.
NSObject* NSObject::retain() const {
    if (fRetainCount.load(std::memory_order_relaxed) < kImmortal)
        fRetainCount.fetch_add(1, std::memory_order_relaxed);
    return const_cast<NSObject*>(this);
}

void NSObject::release() const {
    if (fRetainCount.load(std::memory_order_relaxed) >= kImmortal)
        return;
    // fetch_sub returns the old value, so 1 means this was the last reference. The acquire-release
    // order makes other threads' earlier writes to the object visible to the thread that destroys
    // it.
    if (fRetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        dealloc();
}

// Takes no extra reference: the caller's own one passes to the pool, so the caller must not
// release it again.
NSObject* NSObject::autorelease() const {
    NSAutoreleasePool::addObject(this);
    return const_cast<NSObject*>(this);
}

CFIndex NSObject::retainCount() const {
    int32_t count = fRetainCount.load(std::memory_order_relaxed);
    return count >= kImmortal ? INT32_MAX : count;
}

// Stores 2147483645, far above the threshold of 1073741823, so a release that passed its check
// just before this store still leaves the object immortal.
void NSObject::makeImmortal() const { fRetainCount.store(kImmortal * 2 - 1, std::memory_order_relaxed); }

void NSObject::dealloc() const { delete this; }

CFTypeID NSObject::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("NSObject");
    return typeID;
}

CFTypeID NSObject::typeID() const { return TypeID(); }

// Drops the four low address bits, which are normally zero for heap objects: 0x1230 hashes to
// 0x123.
CFHashCode NSObject::hash() const { return reinterpret_cast<CFHashCode>(this) >> 4; }

bool NSObject::isEqual(const NSObject* other) const { return other == this; }

const char* NSObject::className() const {
    // The demangled C++ class name, kept per type.
    static std::mutex m;
    // The names sit in their own heap buffers, so growing the vector moves only the owners and
    // pointers returned earlier stay valid.
    static std::vector<std::pair<const std::type_info*, std::unique_ptr<char, decltype(&std::free)>>> cache;
    const std::type_info& info = typeid(*this);
    std::lock_guard lock(m);
    for (auto& [type, name] : cache)
        if (*type == info)
            return name.get();
    int status = 0;
    // The demangler returns malloc memory. The fallback copy uses malloc too, so that the one free
    // deleter fits both.
    char* demangled = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    if (!demangled) {
        demangled = static_cast<char*>(std::malloc(std::strlen(info.name()) + 1));
        std::strcpy(demangled, info.name());
    }
    cache.emplace_back(&info, std::unique_ptr<char, decltype(&std::free)>(demangled, &std::free));
    return demangled;
}

CFStringRef NSObject::copyDescription() const {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "<%s: %p>", className(), static_cast<const void*>(this));
    return CFStringCreateWithUTF8(buffer);
}

NSString* NSObject::description() const {
    CFStringRef text = copyDescription();
    return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(text)));
}

NSObject* NSObject::copy() const { return retain(); }

// A class with a mutable form has to override this, otherwise the caller gets the same object
// back.
NSObject* NSObject::mutableCopy() const { return retain(); }

// ---------------------------------------------------------------------------
// CF type functions

CFTypeRef CFRetain(CFTypeRef cf) {
    if (!cf)
        std::abort();  // as on the platform: retaining NULL is a programming error
    return _CFObject(cf)->retain();
}

void CFRelease(CFTypeRef cf) {
    if (!cf)
        std::abort();
    _CFObject(cf)->release();
}

CFTypeRef CFAutorelease(CFTypeRef cf) {
    if (cf)
        _CFObject(cf)->autorelease();
    return cf;
}

CFIndex CFGetRetainCount(CFTypeRef cf) { return cf ? _CFObject(cf)->retainCount() : 0; }

CFTypeID CFGetTypeID(CFTypeRef cf) { return cf ? _CFObject(cf)->typeID() : 0; }

CFHashCode CFHash(CFTypeRef cf) { return cf ? _CFObject(cf)->hash() : 0; }

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
    // Identity settles the case of two nulls as well; past this point a single null means unequal.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return _CFObject(a)->isEqual(_CFObject(b));
}

CFStringRef CFCopyDescription(CFTypeRef cf) {
    if (!cf)
        return CFStringCreateWithUTF8("(null)");
    return _CFObject(cf)->copyDescription();
}

CFStringRef CFCopyTypeIDDescription(CFTypeID typeID) { return CFStringCreateWithUTF8(_CFTypeIDName(typeID)); }

CFAllocatorRef CFGetAllocator(CFTypeRef) { return kCFAllocatorDefault; }

// ---------------------------------------------------------------------------
// Autorelease pools

struct NSAutoreleasePool::Impl {
    std::vector<const NSObject*> objects;
};

namespace {

struct ThreadPools {
    std::vector<NSAutoreleasePool::Impl*> stack;  // innermost last
    NSAutoreleasePool::Impl root;
    ~ThreadPools() {
        // The thread ends: what it autoreleased outside any pool goes now.
        while (!root.objects.empty()) {
            // The list is moved out because a release may append to root.objects, which would
            // invalidate the loop. The clear() gives the moved-from vector a definite empty state.
            auto objects = std::move(root.objects);
            root.objects.clear();
            for (const NSObject* object : objects)
                object->release();
        }
    }
};

ThreadPools& Pools() {
    thread_local ThreadPools pools;
    return pools;
}

void DrainImpl(NSAutoreleasePool::Impl& impl) {
    // Releasing can autorelease more objects into the same pool: repeat.
    while (!impl.objects.empty()) {
        std::vector<const NSObject*> objects;
        // The swap leaves the pool empty to collect whatever these releases autorelease; the outer
        // loop then picks that up.
        objects.swap(impl.objects);
        for (const NSObject* object : objects)
            object->release();
    }
}

}  // namespace

// Registers with the calling thread's stack, so the pool must be destroyed on the same thread.
NSAutoreleasePool::NSAutoreleasePool() : fImpl(new Impl) { Pools().stack.push_back(fImpl); }

NSAutoreleasePool::~NSAutoreleasePool() {
    // Drains while still on the stack, so objects autoreleased by these releases can land in this
    // pool and be handled too.
    DrainImpl(*fImpl);
    auto& stack = Pools().stack;
    // Pools are strictly nested; tolerate an inner pool that outlived us.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (*it == fImpl) {
            // base() of a reverse iterator points one past its element, so the next one's base()
            // is the forward iterator to this pool.
            stack.erase(std::next(it).base());
            break;
        }
    }
    delete fImpl;
}

void NSAutoreleasePool::drain() { DrainImpl(*fImpl); }

void NSAutoreleasePool::addObject(const NSObject* object) {
    auto& pools = Pools();
    Impl& impl = pools.stack.empty() ? pools.root : *pools.stack.back();
    impl.objects.push_back(object);
}

// Touches only the root pool; objects waiting in pools on the stack stay there.
void NSAutoreleasePool::drainThreadRootPool() { DrainImpl(Pools().root); }

size_t NSAutoreleasePool::pendingCountOnThisThread() {
    auto& pools = Pools();
    size_t count = pools.root.objects.size();
    for (Impl* impl : pools.stack)
        count += impl->objects.size();
    return count;
}
