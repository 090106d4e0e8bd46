/*
 * Manages a shared broadcaster that is created on demand and deleted once it has neither listeners
 * nor a broadcast in progress. Every access to the instance pointer takes one recursive mutex,
 * which is also held while listeners run, so other threads wait until a broadcast ends.
 */
#include "foundation/TextHookBroadcaster.h"

#include "foundation/BroadcastMessages.h"

#include <mutex>
#include <new>

namespace {

// Guards the instance pointer; recursive, because listeners called by a
// text-hook broadcast may add or remove text-hook listeners.
std::recursive_mutex& InstanceMutex() {
    static std::recursive_mutex m;
    return m;
}
TextHookBroadcaster* gInstance = nullptr;
int gBroadcastDepth = 0;  // the instance is not deleted while it broadcasts

void DeleteInstanceWhenUnused() {
    if (gInstance && gBroadcastDepth == 0 && !gInstance->HasListeners())
        delete gInstance;  // its destructor clears gInstance
}

}  // namespace

TextHookBroadcaster::TextHookBroadcaster() {
    std::lock_guard lock(InstanceMutex());
    if (!gInstance)
        gInstance = this;
}

TextHookBroadcaster::~TextHookBroadcaster() {
    std::lock_guard lock(InstanceMutex());
    if (gInstance == this)
        gInstance = nullptr;
}

TextHookBroadcaster* TextHookBroadcaster::GetInstance() {
    std::lock_guard lock(InstanceMutex());
    return gInstance;
}

void AddTextHookListener(CListener* listener) {
    std::lock_guard lock(InstanceMutex());
    // The constructor stores the new object in gInstance, so the result of new is needed only for
    // the null test.
    if (!gInstance && !new (std::nothrow) TextHookBroadcaster)
        return;
    gInstance->AddListener(listener);
}

void RemoveTextHookListener(CListener* listener) {
    std::lock_guard lock(InstanceMutex());
    if (!gInstance)
        return;
    gInstance->RemoveListener(listener);
    DeleteInstanceWhenUnused();
}

bool TextHookHasListeners() {
    std::lock_guard lock(InstanceMutex());
    return gInstance && gInstance->HasListeners();
}

void BroadcastTextHookChange(void* record) {
    std::lock_guard lock(InstanceMutex());
    if (!gInstance)
        return;
    ++gBroadcastDepth;
    // A listener that removes itself during the broadcast finds the depth at 1, so deletion waits
    // for this destructor. It also runs when a listener throws, and before the mutex is released,
    // because depth is declared after lock.
    struct StDepth {
        ~StDepth() {
            --gBroadcastDepth;
            DeleteInstanceWhenUnused();
        }
    } depth;
    gInstance->BroadcastMessageWithTransientData(kMsgTextHook, nullptr, record);
}
