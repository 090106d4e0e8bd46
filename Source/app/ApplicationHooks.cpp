#include "app/ApplicationHooks.h"

#include "documents/TextFileReader.h"
#include "find/MultiFileSearch.h"
#include "textengine/TextStorageFiles.h"
#include "windows/AEWindowRange.h"

void InstallApplicationHooks() {
    InstallTextStorageFileReader();
    SetWindowRangeSearch(DoMultiFileSearchEvent);
}

void RemoveApplicationHooks() {
    SetTextStorageFileReader(nullptr);
    SetWindowRangeSearch(nullptr);
}
