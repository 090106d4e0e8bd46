#pragma once
// The registry behind the wheel and gesture routing: adapters that take
// events for a region of a window, in registration order and not owned, and
// one application-level handler for their events, installed while at least
// one adapter is registered. Main thread only.

#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIGeometry.h"

#include <functional>
#include <vector>

class AdapterRegistry {
public:
    // An adapter's window and region (content or window coordinates, as
    // its user says); both are cleared before the call.
    using TargetOf = std::function<void(void* adapter, WindowRef* outWindow, QDRect* outBounds)>;

    AdapterRegistry(EventHandlerUPP handler, std::vector<EventTypeSpec> events)
        : fHandlerProc(handler), fEvents(std::move(events)) {}

    // Installs the handler first when none is (its status on failure).
    OSStatus Register(void* adapter);
    // paramErr for an adapter not registered; the last one removes the handler.
    OSStatus Unregister(void* adapter);
    bool IsHandlerInstalled() const { return fHandler != nullptr; }
    // The first adapter whose window is the window and whose region holds
    // the point, all four edges included; null for none.
    void* FindAt(WindowRef window, Point where, const TargetOf& targetOf) const;

private:
    EventHandlerUPP fHandlerProc;
    std::vector<EventTypeSpec> fEvents;
    std::vector<void*> fAdapters;
    EventHandlerRef fHandler = nullptr;
};
