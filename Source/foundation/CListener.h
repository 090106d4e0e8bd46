#pragma once
// CListener: the mix-in base of everything that listens to broadcasters. A
// listener is called with every message of the broadcasters it is registered
// with while it is listening. The broadcaster's list and the listener's list
// mirror each other: a listener is in a broadcaster's list exactly when the
// broadcaster is in the listener's.
//
// Each listener is guarded by the synchronized region of its address. Locks
// are always taken broadcaster first, then listener; the destructor leaves
// its broadcasters without holding its own lock, so it never waits for a
// broadcaster while a broadcast on another thread waits for it.

#include "CoreFoundation/CFString.h"
#include "foundation/VArray.h"

class CBroadcaster;
class TObject;

class CListener {
public:
    CListener();
    // Leaves every broadcaster it is registered with, so no broadcaster ever
    // calls a dead listener.
    virtual ~CListener();
    CListener(const CListener&) = delete;
    CListener& operator=(const CListener&) = delete;

    void StartListening();
    void StopListening();
    bool IsListening() const;

    // Records the broadcaster unless it is there already (called by
    // CBroadcaster::AddListener only).
    void AddBroadcaster(CBroadcaster* broadcaster);
    // Drops the broadcaster (nothing when absent; called by
    // CBroadcaster::RemoveListener and the broadcaster's destructor).
    void RemoveBroadcaster(CBroadcaster* broadcaster);

    // Called for each message delivered while listening; empty here.
    virtual void ListenToMessage(CFStringRef message, TObject* object, void* param);

    // The broadcasters this listener is registered with.
    bool HasBroadcaster(const CBroadcaster* broadcaster) const;
    SInt32 CountBroadcasters() const;

private:
    VArray<CBroadcaster*>* fBroadcasters = nullptr;  // made on the first registration
    bool fListening = true;
};
