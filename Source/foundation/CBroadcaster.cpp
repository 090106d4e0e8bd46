#include "foundation/CBroadcaster.h"

#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"
#include "foundation/DebugLog.h"
#include "foundation/ObjectRef.h"
#include "foundation/SynchronizedRegion.h"
#include "foundation/TObject.h"
#include "foundation/UncaughtException.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSValue.h"
#include "Runtime/PlatformRuntime.h"

#include <new>

namespace {

// What the notification carries under "param" for a parameter of the kind.
NSObject* NotificationParam(void* param, SInt32 kind) {
    if (kind == kBroadcastParamPointer)
        return NSValue::valueWithPointer(param);
    if (kind == kBroadcastParamCFObject)
        return param ? _CFMutableObject(param) : NSValue::valueWithPointer(nullptr);
    if (kind >= 0 && param)
        return NSData::dataWithBytes(param, static_cast<NSUInteger>(kind));
    return NSValue::valueWithPointer(nullptr);  // transient data, a null pointer, an unknown kind
}

// Calls one listener; nothing it throws gets out.
void CallListener(CListener* listener, CFStringRef message, TObject* object, void* param) {
    CallCatchingExceptions("a listener", [&] { listener->ListenToMessage(message, object, param); });
}

}  // namespace

CBroadcaster::CBroadcaster() = default;

CBroadcaster::~CBroadcaster() {
    StSynchronizedRegion region(this);
    if (fAlive)
        *fAlive = false;  // broadcasts still on their way to the main queue only complete
    if (!fListeners)
        return;
    fBroadcasting = true;
    // The death notice carries the broadcaster's address (pointer-sized).
    CBroadcaster* self = this;
    try {
        BroadcastMessage(kMsgBroadcasterDied, nullptr, &self, static_cast<SInt32>(sizeof self), nullptr);
    } catch (...) {
        SystemLog("An exception was caught while broadcasting the death of a broadcaster");
    }
    VArrayIterator<CListener*> iterator(*fListeners);
    CListener* listener = nullptr;
    while (iterator.Next(&listener))
        if (listener)
            listener->RemoveBroadcaster(this);
    delete fListeners;
    fListeners = nullptr;
}

void CBroadcaster::StartBroadcasting() {
    StSynchronizedRegion region(this);
    fBroadcasting = true;
}

void CBroadcaster::StopBroadcasting() {
    StSynchronizedRegion region(this);
    fBroadcasting = false;
}

bool CBroadcaster::IsBroadcasting() const {
    StSynchronizedRegion region(this);
    return fBroadcasting;
}

bool CBroadcaster::HasListeners() const {
    StSynchronizedRegion region(this);
    return fListeners && fListeners->GetCount() > 0;
}

bool CBroadcaster::HasListener(const CListener* listener) const {
    StSynchronizedRegion region(this);
    CListener* key = const_cast<CListener*>(listener);
    return fListeners && fListeners->FetchIndexOf(key) != VArrayBase::kNotFound;
}

void CBroadcaster::AddListener(CListener* listener) {
    if (!listener)
        return;
    StSynchronizedRegion region(this);
    if (!fListeners) {
        fListeners = new (std::nothrow) VArray<CListener*>;
        if (!fListeners)
            return;
    }
    if (fListeners->FetchIndexOf(listener) == VArrayBase::kNotFound && fListeners->AppendItem(listener) == noErr)
        listener->AddBroadcaster(this);
}

void CBroadcaster::RemoveListener(CListener* listener) {
    if (!listener)
        return;
    StSynchronizedRegion region(this);
    if (fListeners) {
        SInt32 index = fListeners->FetchIndexOf(listener);
        if (index != VArrayBase::kNotFound)
            fListeners->RemoveItemAt(index);
    }
    listener->RemoveBroadcaster(this);
}

void CBroadcaster::WillBroadcastMessage(CFStringRef, TObject*, void*, SInt32, const CBroadcastCompletion&) {}

void CBroadcaster::BroadcastMessage(CFStringRef message, TObject* object, void* param, SInt32 kind,
                                    const CBroadcastCompletion& completion) {
    StSynchronizedRegion region(this);
    if (!fBroadcasting) {
        if (completion)
            completion(object, param);
        return;
    }
    if (!PlatformIsMainThread() && message != kMsgBroadcasterDied) {
        RepostToMainQueue(message, object, param, kind, completion);
        return;
    }
    WillBroadcastMessage(message, object, param, kind, completion);
    PostNotification(message, object, param, kind);
    if (!fListeners) {
        if (completion)
            completion(object, param);
        return;
    }
    ObjectRef<CFTypeRef> keptParam(kind == kBroadcastParamCFObject ? param : nullptr);
    CBroadcastCompletion block = completion;
    // Nothing below touches the broadcaster after the walk: a listener may have destroyed it.
    DeliverToListeners(message, object, param);
    if (block)
        block(object, param);
}

void CBroadcaster::DeliverToListeners(CFStringRef message, TObject* object, void* param) {
    // A registered iterator: a listener added meanwhile (at the end) is still
    // called; one removed before the walk reaches it is not.
    VArrayIterator<CListener*> iterator(*fListeners);
    CListener* listener = nullptr;
    while (iterator.Next(&listener))
        if (listener && listener->IsListening())
            CallListener(listener, message, object, param);
}

void CBroadcaster::PostNotification(CFStringRef message, TObject* object, void* param, SInt32 kind) {
    NSAutoreleasePool pool;
    NSDictionary* userInfo = NSDictionary::dictionaryWithObjectsAndKeys(
        NSValue::valueWithPointer(object), NSSTR("object"), NotificationParam(param, kind), NSSTR("param"));
    NSNotificationCenter::defaultCenter()->postNotificationName(const_cast<NSString*>(message), nullptr, userInfo);
}

void CBroadcaster::RepostToMainQueue(CFStringRef message, TObject* object, void* param, SInt32 kind,
                                     const CBroadcastCompletion& completion) {
    if (!fAlive)
        fAlive = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> alive = fAlive;
    if (object)
        object->Retain();
    CBroadcastCompletion finish;
    if (completion) {
        ObjectRef<CFTypeRef> keptParam(kind == kBroadcastParamCFObject ? param : nullptr);
        finish = [callerBlock = completion, keptParam](TObject* heldObject, void* heldParam) {
            callerBlock(heldObject, heldParam);
            if (heldObject)
                heldObject->Release();
        };
    } else {
        // Without a block the parameter is not carried over.
        param = nullptr;
        kind = 0;
        finish = [](TObject* heldObject, void*) {
            if (heldObject)
                heldObject->Release();
        };
    }
    CBroadcaster* broadcaster = this;
    ObjectRef<CFStringRef> keptMessage(message);
    dispatch_async(dispatch_get_main_queue(), [broadcaster, alive, keptMessage, object, param, kind,
                                               finish = std::move(finish)] {
        // The broadcaster's destructor clears `alive` inside this same region.
        StSynchronizedRegion region(broadcaster);
        if (*alive)
            broadcaster->BroadcastMessage(keptMessage, object, param, kind, finish);
        else
            finish(object, param);
    });
}

void CBroadcaster::BroadcastSimpleMessage(CFStringRef message) { BroadcastMessage(message, nullptr, nullptr, 0, nullptr); }

void CBroadcaster::BroadcastMessageWithObject(CFStringRef message, TObject* object) {
    BroadcastMessage(message, object, nullptr, 0, nullptr);
}

void CBroadcaster::BroadcastMessageWithParam(CFStringRef message, TObject* object, void* param, SInt32 kind) {
    BroadcastMessage(message, object, param, kind, nullptr);
}

void CBroadcaster::BroadcastMessageWithCFObject(CFStringRef message, TObject* object, CFTypeRef cfObject) {
    BroadcastMessage(message, object, const_cast<void*>(cfObject), kBroadcastParamCFObject, nullptr);
}

void CBroadcaster::BroadcastMessageWithPointer(CFStringRef message, void* param) {
    BroadcastMessage(message, nullptr, param, kBroadcastParamPointer, nullptr);
}

void CBroadcaster::BroadcastMessageWithPointer(CFStringRef message, TObject* object, void* param) {
    BroadcastMessage(message, object, param, kBroadcastParamPointer, nullptr);
}

void CBroadcaster::BroadcastMessageWithTransientData(CFStringRef message, TObject* object, void* param) {
    BroadcastMessage(message, object, param, kBroadcastParamTransientData, nullptr);
}
