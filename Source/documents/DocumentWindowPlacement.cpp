/*
 * A mutex guards the one placement, which is copied whole in and out, so a reader never sees a
 * half-installed one.
 */
#include "documents/DocumentWindowPlacement.h"

#include <mutex>

namespace {
std::mutex gPlacementLock;
DocumentWindowPlacement gPlacement;
}  // namespace

void SetDocumentWindowPlacement(const DocumentWindowPlacement& placement) {
    std::lock_guard lock(gPlacementLock);
    gPlacement = placement;
}

DocumentWindowPlacement GetDocumentWindowPlacement() {
    std::lock_guard lock(gPlacementLock);
    return gPlacement;
}
