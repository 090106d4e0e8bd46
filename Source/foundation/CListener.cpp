#include "foundation/CListener.h"

#include "foundation/CBroadcaster.h"
#include "foundation/SynchronizedRegion.h"

#include <chrono>
#include <new>
#include <thread>

CListener::CListener() = default;

CListener::~CListener() {
    // Leave the broadcasters one at a time. A broadcaster is only touched while
    // this listener's list still holds it (so it has not finished dying) and
    // while its own lock is held (so it does not start); when another thread
    // holds that lock - a broadcast waiting to read this listener, or the
    // broadcaster's own destructor - this listener lets go of its lock for a
    // moment instead of waiting with it, so neither side can deadlock.
    for (;;) {
        bool busy = false;
        {
            StSynchronizedRegion own(this);
            CBroadcaster* broadcaster = nullptr;
            if (!fBroadcasters || fBroadcasters->FetchItemAt(0, &broadcaster) != noErr) {
                delete fBroadcasters;
                fBroadcasters = nullptr;
                return;
            }
            SInt32 status = SyncObjectTryEnter(broadcaster);
            if (status == kSyncBusyErr) {
                busy = true;
            } else {
                broadcaster->RemoveListener(this);
                RemoveBroadcaster(broadcaster);  // in case the broadcaster did not list us
                if (status == 0)
                    SyncObjectExit(broadcaster);
            }
        }
        if (busy)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void CListener::StartListening() {
    StSynchronizedRegion region(this);
    fListening = true;
}

void CListener::StopListening() {
    StSynchronizedRegion region(this);
    fListening = false;
}

bool CListener::IsListening() const {
    StSynchronizedRegion region(this);
    return fListening;
}

void CListener::AddBroadcaster(CBroadcaster* broadcaster) {
    StSynchronizedRegion region(this);
    if (!fBroadcasters) {
        fBroadcasters = new (std::nothrow) VArray<CBroadcaster*>;
        if (!fBroadcasters)
            return;
    }
    if (fBroadcasters->FetchIndexOf(broadcaster) == VArrayBase::kNotFound)
        fBroadcasters->AppendItem(broadcaster);
}

void CListener::RemoveBroadcaster(CBroadcaster* broadcaster) {
    StSynchronizedRegion region(this);
    if (!fBroadcasters)
        return;
    SInt32 index = fBroadcasters->FetchIndexOf(broadcaster);
    if (index != VArrayBase::kNotFound)
        fBroadcasters->RemoveItemAt(index);
}

void CListener::ListenToMessage(CFStringRef, TObject*, void*) {}

bool CListener::HasBroadcaster(const CBroadcaster* broadcaster) const {
    StSynchronizedRegion region(this);
    CBroadcaster* key = const_cast<CBroadcaster*>(broadcaster);
    return fBroadcasters && fBroadcasters->FetchIndexOf(key) != VArrayBase::kNotFound;
}

SInt32 CListener::CountBroadcasters() const {
    StSynchronizedRegion region(this);
    return fBroadcasters ? fBroadcasters->GetCount() : 0;
}
