#include "app/ApplicationHooks.h"

#include "find/MultiFileSearch.h"
#include "windows/AEWindowRange.h"

void InstallApplicationHooks() {
    SetWindowRangeSearch(DoMultiFileSearchEvent);
}

void RemoveApplicationHooks() {
    SetWindowRangeSearch(nullptr);
}
