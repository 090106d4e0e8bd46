#pragma once
// CBroadcaster: the mix-in base of everything that tells listeners about its
// changes. Broadcasting a message calls every listening listener with the
// message name, an optional counted object and an optional parameter, and
// posts a Cocoa notification of the same name (user info: "object", an NSValue
// holding the object pointer; "param", by the parameter's kind).
//
// Broadcasts are delivered on the main thread: one made on another thread is
// re-posted to the main queue (without its parameter unless a completion block
// is given), except the death notice "BroadcasterDied", which is delivered at
// once on the destroying thread. A re-posted broadcast keeps its object alive
// by one retain until delivery; when the broadcaster is destroyed before then,
// only the completion block runs.
//
// Each broadcaster is guarded by the synchronized region of its address, held
// for the whole of a delivery (recursive, so listeners may broadcast again).

#include "CoreFoundation/CFString.h"
#include "foundation/VArray.h"

#include <atomic>
#include <functional>
#include <memory>

class CListener;
class TObject;

// What a broadcast's completion block receives: the object and the parameter.
using CBroadcastCompletion = std::function<void(TObject* object, void* param)>;

// Parameter kinds: what the parameter pointer is. 0 or more: a pointer to that
// many bytes.
enum : SInt32 {
    kBroadcastParamPointer = -14,        // passed unchanged
    kBroadcastParamCFObject = -15,       // a CF object, retained while the broadcast runs
    kBroadcastParamTransientData = -16,  // the caller's data, valid only during the call
};

class CBroadcaster {
public:
    CBroadcaster();
    // With listeners: broadcasts "BroadcasterDied" (parameter: a pointer to the
    // broadcaster's address, kind sizeof(void*)) on this thread, then leaves
    // every listener. Without listeners it dies silently.
    virtual ~CBroadcaster();
    CBroadcaster(const CBroadcaster&) = delete;
    CBroadcaster& operator=(const CBroadcaster&) = delete;

    void StartBroadcasting();
    void StopBroadcasting();
    bool IsBroadcasting() const;
    bool HasListeners() const;

    // Registers the listener once (also in the listener's own list).
    void AddListener(CListener* listener);
    // Unregisters it (nothing when it is not registered).
    void RemoveListener(CListener* listener);

    // Delivers: WillBroadcastMessage, the notification, the listeners in the
    // order they were added, then the completion block with (object, param).
    // With broadcasting off only the block runs. Nothing a listener throws
    // reaches the caller.
    void BroadcastMessage(CFStringRef message, TObject* object, void* param, SInt32 kind,
                          const CBroadcastCompletion& completion);
    void BroadcastSimpleMessage(CFStringRef message);
    void BroadcastMessageWithObject(CFStringRef message, TObject* object);
    void BroadcastMessageWithParam(CFStringRef message, TObject* object, void* param, SInt32 kind);
    void BroadcastMessageWithCFObject(CFStringRef message, TObject* object, CFTypeRef cfObject);
    void BroadcastMessageWithPointer(CFStringRef message, void* param);
    void BroadcastMessageWithPointer(CFStringRef message, TObject* object, void* param);
    void BroadcastMessageWithTransientData(CFStringRef message, TObject* object, void* param);

    // Called first in every delivered broadcast; empty here.
    virtual void WillBroadcastMessage(CFStringRef message, TObject* object, void* param, SInt32 kind,
                                      const CBroadcastCompletion& completion);

    // Whether the listener is registered here.
    bool HasListener(const CListener* listener) const;

private:
    void RepostToMainQueue(CFStringRef message, TObject* object, void* param, SInt32 kind,
                           const CBroadcastCompletion& completion);
    void PostNotification(CFStringRef message, TObject* object, void* param, SInt32 kind);
    void DeliverToListeners(CFStringRef message, TObject* object, void* param);

    VArray<CListener*>* fListeners = nullptr;  // made on the first AddListener; registration order
    bool fBroadcasting = true;
    // Tells re-posted broadcasts whether the broadcaster still lives (made on
    // the first re-post; cleared by the destructor inside the region).
    std::shared_ptr<std::atomic<bool>> fAlive;
};
