/*
 * Keeps the list of adapters and ties one shared event handler to it: Register installs the
 * handler before adding an entry, Unregister removes it once the list is empty, and FindAt walks
 * the list to match a point.
 */
#include "controls/AdapterRegistry.h"

#include <algorithm>

OSStatus AdapterRegistry::Register(void* adapter) {
    if (!fHandler) {
        if (OSStatus status = InstallApplicationEventHandler(fHandlerProc, ItemCount(fEvents.size()), fEvents.data(),
                                                             nullptr, &fHandler)) {
            // Left null so that the next Register tries again; the adapter has not been added.
            fHandler = nullptr;
            return status;
        }
    }
    fAdapters.push_back(adapter);
    return noErr;
}

OSStatus AdapterRegistry::Unregister(void* adapter) {
    auto found = std::find(fAdapters.begin(), fAdapters.end(), adapter);
    if (found == fAdapters.end())
        return paramErr;
    // Erases one entry only, so an adapter registered twice needs two calls.
    fAdapters.erase(found);
    if (!fAdapters.empty())
        return noErr;
    if (!fHandler)
        return paramErr;
    const OSStatus status = RemoveEventHandler(fHandler);
    fHandler = nullptr;
    return status;
}

void* AdapterRegistry::FindAt(WindowRef window, Point where, const TargetOf& targetOf) const {
    for (void* adapter : fAdapters) {
        WindowRef target = nullptr;
        QDRect bounds = {0, 0, 0, 0};
        targetOf(adapter, &target, &bounds);
        if (target == window && where.v >= bounds.top && where.v <= bounds.bottom && where.h >= bounds.left &&
            where.h <= bounds.right)
            return adapter;
    }
    return nullptr;
}
