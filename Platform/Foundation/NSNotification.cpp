/*
 * Delivers notifications to registered blocks. Both ways of adding an observer end in a shared
 * Registration in the center's mutex-guarded list. A post copies the matching entries under the
 * lock and calls their blocks after unlocking, while removal takes entries off the list and flags
 * them, so that a post already under way skips them. The name-based post functions build a
 * notification and go through the same path.
 */
#include "Foundation/NSNotification.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Passes null through and returns its argument, so the constructor can retain optional values
// inside its initializer list.
template <class T> T* Retained(T* object) {
    if (object)
        object->retain();
    return object;
}

void ReleaseIfAny(const NSObject* object) {
    if (object)
        object->release();
}

// What addObserverForName answers.
class NotificationObserverToken : public NSObject {};

}  // namespace

// ---------------------------------------------------------------------------
// NSNotification

NSNotification::NSNotification(NSString* name, NSObject* object, NSDictionary* userInfo)
    : fName(Retained(name)), fObject(Retained(object)), fUserInfo(Retained(userInfo)) {}

NSNotification::~NSNotification() {
    ReleaseIfAny(fName);
    ReleaseIfAny(fObject);
    ReleaseIfAny(fUserInfo);
}

// The creation reference goes to autorelease, so a caller that wants to keep the notification must
// retain it.
NSNotification* NSNotification::notificationWithName(NSString* name, NSObject* object, NSDictionary* userInfo) {
    auto* notification = new NSNotification(name, object, userInfo);
    notification->autorelease();
    return notification;
}

CFStringRef NSNotification::copyDescription() const {
    std::string text = "NSConcreteNotification {name = " + CFStringGetUTF8(fName) + "}";
    return CFStringCreateWithUTF8(text);
}

// ---------------------------------------------------------------------------
// NSNotificationCenter

namespace {

struct Registration {
    const NSObject* observer = nullptr;  // the token (retained) or the caller's observer (not retained)
    bool ownsObserver = false;
    NSString* name = nullptr;           // retained; null matches every name
    // Not retained; only the address is used, in comparisons.
    const NSObject* object = nullptr;   // compared by identity; null matches every sender
    NSNotificationCenter::Block block;
    // Atomic because a post reads it without holding the center's mutex.
    std::atomic<bool> removed{false};

    // Runs when the last shared pointer goes, which may be the copy held by a running post rather
    // than the one in the center's list.
    ~Registration() {
        ReleaseIfAny(name);
        if (ownsObserver)
            ReleaseIfAny(observer);
    }
    bool matches(const NSNotification* notification) const {
        if (name && !CFEqual(name, notification->name()))
            return false;
        return !object || object == notification->object();
    }
};

}  // namespace

struct NSNotificationCenter::Impl {
    std::mutex mutex;
    std::vector<std::shared_ptr<Registration>> registrations;

    void add(std::shared_ptr<Registration> registration) {
        std::lock_guard lock(mutex);
        registrations.push_back(std::move(registration));
    }

    void remove(const NSObject* observer, NSString* name, const NSObject* object) {
        // Declared before the lock guard and therefore destroyed after it. Dropping the last
        // reference destroys the block, and whatever its captures do on destruction may call back
        // into the center, whose mutex is not recursive.
        std::vector<std::shared_ptr<Registration>> removed;  // released outside the lock
        std::lock_guard lock(mutex);
        std::erase_if(registrations, [&](std::shared_ptr<Registration>& registration) {
            if (registration->observer != observer)
                return false;
            // A given name leaves registrations for every name in place: removing "A" does not
            // touch one whose name is null. The object test below works the same way.
            if (name && !(registration->name && CFEqual(name, registration->name)))
                return false;
            if (object && registration->object != object)
                return false;
            // Reaches posts that have already copied this registration. Removal does not wait for
            // a block that is already running.
            registration->removed = true;
            removed.push_back(registration);
            return true;
        });
    }
};

NSNotificationCenter::NSNotificationCenter() : fImpl(std::make_unique<Impl>()) {}

NSNotificationCenter::~NSNotificationCenter() = default;

NSNotificationCenter* NSNotificationCenter::defaultCenter() {
    // A function-local static is initialized once, even when several threads ask for the center at
    // the same time.
    static NSNotificationCenter* const center = [] {
        auto* made = new NSNotificationCenter;
        made->makeImmortal();
        return made;
    }();
    return center;
}

NSObject* NSNotificationCenter::addObserverForName(NSString* name, NSObject* object, Block block) {
    auto registration = std::make_shared<Registration>();
    auto* token = new NotificationObserverToken;
    registration->observer = token;
    // The registration takes over the token's creation reference. The caller gets a borrowed
    // pointer and must retain it to use it after the observer is removed.
    registration->ownsObserver = true;
    registration->name = Retained(name);
    registration->object = object;
    registration->block = std::move(block);
    fImpl->add(std::move(registration));
    return token;
}

void NSNotificationCenter::addObserver(NSObject* observer, Block action, NSString* name, NSObject* object) {
    // An empty action is refused here, whereas addObserverForName stores an empty block and the
    // post skips it.
    if (!observer || !action)
        return;
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->name = Retained(name);
    registration->object = object;
    registration->block = std::move(action);
    fImpl->add(std::move(registration));
}

void NSNotificationCenter::removeObserver(NSObject* observer) { removeObserver(observer, nullptr, nullptr); }

void NSNotificationCenter::removeObserver(NSObject* observer, NSString* name, NSObject* object) {
    if (observer)
        fImpl->remove(observer, name, object);
}

void NSNotificationCenter::postNotification(NSNotification* notification) {
    if (!notification)
        return;
    // Calling the blocks from a copy, with the mutex free, lets them add, remove or post without
    // deadlock. The shared pointers keep each registration alive even if it is removed during the
    // loop.
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(fImpl->mutex);
        for (auto& registration : fImpl->registrations)
            if (registration->matches(notification))
                matching.push_back(registration);
    }
    // A block may drop the last outside reference to the notification, so the post holds its own.
    // The guard object gives it back even when a block throws.
    notification->retain();
    struct StRelease {
        NSNotification* notification;
        ~StRelease() { notification->release(); }
    } releaseAtEnd{notification};
    for (auto& registration : matching)
        if (!registration->removed && registration->block)
            registration->block(notification);
}

void NSNotificationCenter::postNotificationName(NSString* name, NSObject* object) {
    postNotificationName(name, object, nullptr);
}

void NSNotificationCenter::postNotificationName(NSString* name, NSObject* object, NSDictionary* userInfo) {
    // The guard releases the creation reference on return, so the notification ends there unless
    // someone retained it.
    auto* notification = new NSNotification(name, object, userInfo);
    struct StRelease {
        NSNotification* notification;
        ~StRelease() { notification->release(); }
    } releaseAtEnd{notification};
    postNotification(notification);
}
