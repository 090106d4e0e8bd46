// The tag files of a module's language: the user's completion data and the
// module bundle's own.

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/FileErrors.h"
#include "Foundation/NSFileManager.h"
#include "foundation/CPrefManager.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/XQLanguageMap.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// An FSRef can only be made for a file that exists, so a URL whose file is missing ends as fnfErr.
// New entries go at the end, which keeps the order in which the callers add them.
OSErr AppendFile(CFURLRef file, VArray<FSRef>* tagFiles) {
    FSRef ref{};
    if (!CFURLGetFSRef(file, &ref))
        return fnfErr;
    return tagFiles->InsertItemsAt(tagFiles->GetCount(), &ref, 1);
}

// A resource of the bundle by name (no extension), appended when present.
OSErr AppendBundleResource(CFBundleRef bundle, CFStringRef name, VArray<FSRef>* tagFiles, bool required) {
    ObjectRef<CFURLRef> file = bundle ? Adopt(CFBundleCopyResourceURL(bundle, name, nullptr, nullptr)) : nullptr;
    if (!file)
        return required ? OSErr(fnfErr) : OSErr(noErr);
    return AppendFile(file.Get(), tagFiles);
}

}  // namespace

// A folder that can't be listed counts as empty and gives noErr. An error from appending stops the
// loop, and the files added before it stay in the array.
OSErr CPlugInLanguageModule::AddTagFilesInFolder(NSURL* folder, VArray<FSRef>* tagFiles) {
    if (!folder || !tagFiles)
        return paramErr;
    if (!folder->isFileURL())
        return dirNFErr;
    NSArray* items = NSFileManager::defaultManager()->contentsOfDirectoryAtURL(folder, nullptr, 0, nullptr);
    for (NSUInteger i = 0; items && i < items->count(); ++i) {
        auto* item = static_cast<NSURL*>(items->objectAtIndex(i));
        NSString* name = item->lastPathComponent();
        struct stat info {};
        // stat follows symbolic links: a link to a file adds the file, one to a folder nothing.
        if (!name || name->hasPrefix(NSSTR(".")) || stat(item->path()->UTF8String(), &info) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        // Links are resolved first, so the entry refers to the target file itself. An item whose
        // path no longer resolves is skipped without an error.
        char resolved[PATH_MAX];
        if (!realpath(item->path()->UTF8String(), resolved))
            continue;
        NSURL* file = NSURL::fileURLWithPath(NSString::stringWithUTF8String(resolved), false);
        if (OSErr err = AppendFile(file, tagFiles))
            return err;
    }
    return noErr;
}

// Adds the user's files first, then the resources named in the module's property list, then the
// optional "tags" resource. The first error ends the collection with the earlier entries left in
// place.
OSErr CPlugInLanguageModule::CollectTagFiles(VArray<FSRef>* tagFiles) {
    if (!tagFiles)
        return paramErr;
    NSString* language = XQLanguageMap::sharedLanguageMap()->languageName(fLanguage);
    if (!language)
        return coreFoundationUnknownErr;
    // The name is a module's own text: only a plain file name picks a folder.
    const bool plainName = !language->isEqualToString(NSSTR(".")) && !language->isEqualToString(NSSTR("..")) &&
                           language->rangeOfString(NSSTR("/")).location == NSNotFound && language->length() > 0;
    // A name such as "C/C++" holds a slash and would reach into a nested folder, so that language
    // gets no user folder and goes straight on to the bundle's files.
    NSURL* completion = plainName ? CPrefManager::SupportItemURL(NSSTR("Completion Data"), false) : nullptr;
    if (completion) {
        NSURL* folder = completion->URLByAppendingPathComponent(language);
        struct stat info {};
        // Having no folder for the language is the ordinary case and is passed over, where
        // AddTagFilesInFolder would be asked to list something that isn't there.
        if (folder && stat(folder->path()->UTF8String(), &info) == 0 && S_ISDIR(info.st_mode))
            if (OSErr err = AddTagFilesInFolder(folder, tagFiles))
                return err;
    }
    // A missing property list or a value that isn't an array skips the loop, and entries that
    // aren't strings are ignored. A listed name is required, though: if the bundle lacks it,
    // fnfErr is returned and "tags" is not tried.
    if (auto* names = dynamic_cast<NSArray*>(fPropertyList ? fPropertyList->objectForKey(NSSTR("XQLMCompletionTagsFileNames"))
                                                           : nullptr))
        for (NSUInteger i = 0; i < names->count(); ++i)
            if (auto* name = dynamic_cast<NSString*>(names->objectAtIndex(i)))
                if (OSErr err = AppendBundleResource(fBundle.Get(), name, tagFiles, true))
                    return err;
    return AppendBundleResource(fBundle.Get(), CFSTR("tags"), tagFiles, false);
}
