#include "HIToolbox/WindowSheets.h"

#include <map>

namespace {

std::map<WindowRef, int>& SheetCounts() {
    static std::map<WindowRef, int> counts;  // main thread only
    return counts;
}

}  // namespace

void HIWindowNoteSheetAttached(WindowRef window, bool attached) {
    if (!window)
        return;
    auto& counts = SheetCounts();
    if (attached) {
        ++counts[window];
        return;
    }
    auto found = counts.find(window);
    if (found != counts.end() && --found->second <= 0)
        counts.erase(found);
}

Boolean HIWindowIsDocumentModalTarget(WindowRef window, WindowRef* outOwner) {
    const bool attached = window && SheetCounts().count(window) > 0;
    if (outOwner)
        *outOwner = attached ? window : nullptr;
    return attached;
}
