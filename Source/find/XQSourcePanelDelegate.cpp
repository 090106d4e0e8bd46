/*
 * Settles one URL by a chain of early exits, from the caller's filter to the file's content, so
 * the later tests run only when the earlier ones have not decided.
 */
#include "find/XQSourcePanelDelegate.h"

#include "CoreServices/Files.h"
#include "foundation/FileContentRecognition.h"
#include "foundation/FileTypeTests.h"
#include "foundation/FileUtilities.h"
#include "foundation/ProjectFiles.h"

bool XQSourcePanelDelegate::ShouldEnableURL(CFURLRef url) const {
    if (fFileFilter && !fFileFilter(url))
        return false;
    FSRef ref;
    if (!url || !CFURLGetFSRef(url, &ref))
        return false;
    if (FSRefIsFolder(&ref))
        return true;
    FSCatalogInfo info;
    HFSUniStr255 name;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, &name, nullptr, nullptr) != noErr)
        return false;
    bool package = false;
    // Comes before the text test, which might accept a project file.
    if (FSRefIsProjectFile(&ref, &info, &name, &package))
        return false;
    return FSRefLooksLikeText(&ref, &info, &name, true) || FSRefIsZipArchive(&ref);
}
