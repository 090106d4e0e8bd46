#pragma once
// NSNotification and the notification center. Posting calls the matching
// observers synchronously on the posting thread, in the order they were added;
// an observer added while a notification is being posted is first called by the
// next post, one removed meanwhile is not called any more. Any thread may add,
// remove and post.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

#include <functional>
#include <memory>

class NSNotification : public NSObject {
public:
    // initWithName:object:userInfo: (+1); all three are retained (each may be nil).
    NSNotification(NSString* name, NSObject* object, NSDictionary* userInfo);
    static NSNotification* notificationWithName(NSString* name, NSObject* object, NSDictionary* userInfo);

    NSString* name() const { return fName; }
    NSObject* object() const { return fObject; }
    NSDictionary* userInfo() const { return fUserInfo; }

    CFStringRef copyDescription() const override;

protected:
    ~NSNotification() override;

private:
    NSString* fName;
    NSObject* fObject;
    NSDictionary* fUserInfo;
};

class NSNotificationCenter : public NSObject {
public:
    using Block = std::function<void(NSNotification* notification)>;

    static NSNotificationCenter* defaultCenter();
    NSNotificationCenter();

    // addObserverForName:object:queue:usingBlock: with a nil queue: the block
    // runs on the posting thread for every notification of that name (nil: all
    // names) from that object (nil: any sender; compared by identity). Answers
    // the observer token, which the center keeps until removeObserver.
    NSObject* addObserverForName(NSString* name, NSObject* object, Block block);
    // addObserver:selector:name:object:, the selector given as a callable. The
    // observer is not retained; it must be removed before it goes.
    void addObserver(NSObject* observer, Block action, NSString* name, NSObject* object);

    // Removes every registration of the observer (or of the token).
    void removeObserver(NSObject* observer);
    // Removes the observer's registrations matching the name and the object
    // (nil matches every name / object).
    void removeObserver(NSObject* observer, NSString* name, NSObject* object);

    void postNotification(NSNotification* notification);
    void postNotificationName(NSString* name, NSObject* object);
    void postNotificationName(NSString* name, NSObject* object, NSDictionary* userInfo);

protected:
    ~NSNotificationCenter() override;

private:
    struct Impl;
    std::unique_ptr<Impl> fImpl;
};
