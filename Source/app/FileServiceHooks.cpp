/*
 * Plugs functions built on documents, languages, grep and windows into the zip, tar, disk browser,
 * open-by-name and file filter code, which reach them through function pointers. File text takes
 * one path: ReadText yields a raw buffer, its caller puts that into a unique_ptr, and CreateText
 * turns it into a CFString the receiver must release. Compiled patterns travel as void* and have
 * to come back to DisposeFilterPattern. Installing and removing are mirror images, so a hook added
 * to one belongs in the other too.
 */
#include "app/FileServiceHooks.h"

#include "app/SupportFolders.h"
#include "browser/CDiskBrowserWindow.h"
#include "browser/CFileListPanelView.h"
#include "browser/OpenByNameEngine.h"
#include "documents/CDocument.h"
#include "documents/MAEDocManager.h"
#include "files/TarArchiveReader.h"
#include "documents/TextFileReader.h"
#include "files/CFileFilter.h"
#include "files/FileFilterStorage.h"
#include "files/ZipArchiveReader.h"
#include "find/CFindMultipleWindow.h"
#include "find/GrepPattern.h"
#include "find/SourceNodeData.h"
#include "HIToolbox/MacWindows.h"
#include "foundation/ObjectRef.h"
#include "foundation/StringEscaping.h"
#include "languages/XQLanguageMap.h"

#include <memory>
#include <string>

namespace {

// A file's text as a text file is read, never an open document's text;
// null with paramErr when the reader answered a document's buffer anyway.
UniChar* ReadText(const FSRef* file, TextFileReadInfo* info, OSStatus* status) {
    info->skipOpenDocuments = true;
    info->encodingIn = kDetectTextEncoding;
    *status = noErr;
    UniChar* units = ReadTextFileFromFSRefWithDefaults(file, info, status);
    // Null is returned without deleting the buffer: callers put a non-null result into a
    // unique_ptr, which would otherwise free memory that the document still uses.
    if (units && info->cameFromOpenDocument) {  // a buffer of a document, not ours to take
        *status = paramErr;
        return nullptr;
    }
    return units;
}

// Takes over the buffer and frees it on return, which works because the CFString holds its own
// copy. info.length counts UTF-16 units, not bytes.
CFStringRef CreateText(std::unique_ptr<UniChar[]> units, const TextFileReadInfo& info, OSStatus* status) {
    CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, units.get(), static_cast<CFIndex>(info.length));
    if (!text)
        *status = coreFoundationUnknownErr;
    return text;
}

// The kind, encoding and line breaks found are stored before the string is made, so they are set
// even if making it fails. When reading fails, reading stays untouched.
CFStringRef ReadZipEntryText(const FSRef* file, ZipEntryTextReading* reading, OSStatus* status) {
    TextFileReadInfo info;
    std::unique_ptr<UniChar[]> units(ReadText(file, &info, status));
    if (!units)
        return nullptr;
    reading->fileKind = info.fileKind;
    reading->encodingFound = info.encodingFound;
    reading->lineBreakKind = static_cast<UInt32>(info.lineBreakStyle);
    return CreateText(std::move(units), info, status);
}

// The same reading as for zip members, but what was detected about the file is dropped.
CFStringRef ReadFilterFileText(const FSRef* file, OSStatus* status) {
    TextFileReadInfo info;
    std::unique_ptr<UniChar[]> units(ReadText(file, &info, status));
    return units ? CreateText(std::move(units), info, status) : nullptr;
}

// On success the caller owns the RECntx behind the void* and must return it through
// DisposeFilterPattern; on failure the result is null and *status tells why.
void* CompileFilterPattern(CFStringRef pattern, OSStatus* status) {
    auto compiled = std::make_unique<RECntx>();
    *status = GrepPatternCompile(false, false, CFStringGetU16(pattern), compiled.get());
    return *status == noErr ? compiled.release() : nullptr;
}

// True if the pattern matches somewhere in the text. The match's position is thrown away, and a
// status other than noErr, whether no match or a real error, counts as false.
bool FilterPatternMatches(void* pattern, CFStringRef text) {
    std::u16string units = CFStringGetU16(text);
    long start = 0, end = 0;
    return GrepPatternMatch(static_cast<RECntx*>(pattern), false, false, reinterpret_cast<const UniChar*>(units.data()),
                            0, static_cast<long>(units.size()), &start, &end, nullptr, 0) == noErr;
}

// Two steps are needed: GrepPatternDispose works on the contents of the RECntx, then the
// unique_ptr deletes the object that CompileFilterPattern released.
void DisposeFilterPattern(void* pattern) {
    std::unique_ptr<RECntx> compiled(static_cast<RECntx*>(pattern));
    GrepPatternDispose(compiled.get());
}

// A grep pattern is compiled for this one call and disposed of again. Otherwise escapes in the
// search string are resolved first and case is ignored; a string that ends up empty finds nothing.
// *found stays false when an error is returned.
OSStatus SearchFilterText(CFStringRef text, CFStringRef searchString, bool grep, bool* found) {
    *found = false;
    if (grep) {
        OSStatus status = noErr;
        void* pattern = CompileFilterPattern(searchString, &status);
        if (!pattern)
            return status;
        *found = FilterPatternMatches(pattern, text);
        DisposeFilterPattern(pattern);
        return noErr;
    }
    auto literal = Adopt(CFStringCreateByUnescaping(kCFAllocatorDefault, searchString, false));
    if (!literal)
        return coreFoundationUnknownErr;
    *found = CFStringGetLength(literal) > 0 &&
             CFStringFind(text, literal, kCFCompareCaseInsensitive).location != kCFNotFound;
    return noErr;
}

OSType LanguageOfFileName(CFStringRef name) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    return map ? map->languageCodeForFileName(const_cast<NSString*>(static_cast<const NSString*>(name))) : 'null';
}

// Both 0 and 'null' mean no language, the latter also being the answer when there is no language
// map.
bool NameClaimedByLanguage(CFStringRef name) {
    const OSType language = LanguageOfFileName(name);
    return language != 0 && language != 'null';
}

void OpenDiskBrowserOn(const std::string& path) { OpenDiskBrowserForPath(path); }

// The files of the open text documents, for open by name.
std::vector<std::string> OpenDocumentPaths() {
    // Documents without a file are skipped, as are those whose path does not fit the 4096-byte
    // buffer, terminator included. The list is built afresh on each call.
    std::vector<std::string> paths;
    if (MAEDocManager* documents = MAEDocManager::Get())
        documents->ForEachDocument(
            [&](CDocument* document) {
                OSErr err = noErr;
                auto url = Adopt(document && document->HasFile() ? document->CopyFileURL(&err) : nullptr);
                char path[4096] = {};
                if (url && CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
                    paths.emplace_back(path);
                return true;
            },
            'TxtD');
    return paths;
}

// The multi-file find window searching the folder.
OSStatus FindInFolder(CFURLRef folder) {
    // The source node's data is the folder's URL as a string, not a file system path.
    auto text = Adopt(CFStringCreateCopy(nullptr, CFURLGetString(folder)));
    const void* keys[] = {kSourceNodeTypeKey, kSourceNodeDataKey};
    const void* values[] = {SourceNodeTypeName(kSourceNodeFolder), text.Get()};
    auto source = Adopt(CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks));
    const void* one[] = {source.Get()};
    auto sources = Adopt(CFArrayCreate(nullptr, one, 1, &kCFTypeArrayCallBacks));
    CFindMultipleWindow* window = CFindMultipleWindow::ShowWithSources(sources);  // +1
    if (!window)
        return memFullErr;
    window->Open(nullptr);
    window->Show();
    SelectWindow(window->GetWindowRef());
    // Gives back the reference ShowWithSources returned, once the window has been opened, shown
    // and selected.
    TObjectRelease(window);
    return noErr;
}

// Answers 0 without a language map, where LanguageOfFileName answers 'null'.
OSType LanguageOfName(CFStringRef languageName) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    return map ? map->languageCodeForLanguageName(const_cast<NSString*>(static_cast<const NSString*>(languageName)))
               : 0;
}

// Turns a folder callback into a path. An empty path is reported as dirNFErr, so noErr from the
// block means *path holds something.
OSStatus PathOfFolder(OSStatus (*with)(OSStatus, const SupportFolderBlock&), std::string* path) {
    return with(dirNFErr, [path](const FSRef* folder) {
        *path = _FSRefGetPath(folder);
        return path->empty() ? OSStatus(dirNFErr) : OSStatus(noErr);
    });
}

// These two give PathOfFolder the plain one-argument form that the storage hooks take, with the
// folder fixed.
OSStatus FilterDataFolder(std::string* path) { return PathOfFolder(WithSupportDataFolder, path); }
OSStatus FilterSupportFolder(std::string* path) { return PathOfFolder(WithSupportFolder, path); }

}  // namespace

void InstallFileServiceHooks() {
    SetZipEntryTextReader(ReadZipEntryText);
    SetTarNameClaimedByLanguage(NameClaimedByLanguage);
    SetDiskBrowserOpener(OpenDiskBrowserOn);
    SetDiskBrowserFindOpener(FindInFolder);
    OpenByNameEngine::Shared().SetOpenDocumentsSource(OpenDocumentPaths);
    FileFilterServices services;
    services.compilePattern = CompileFilterPattern;
    services.patternMatches = FilterPatternMatches;
    services.disposePattern = DisposeFilterPattern;
    services.copyFileText = ReadFilterFileText;
    services.searchText = SearchFilterText;
    services.languageForFileName = LanguageOfFileName;
    services.languageForName = LanguageOfName;
    SetFileFilterServices(services);
    SetFileFilterStorageFolders({FilterDataFolder, FilterSupportFolder});
}

void RemoveFileServiceHooks() {
    SetZipEntryTextReader(nullptr);
    SetTarNameClaimedByLanguage(nullptr);
    SetDiskBrowserOpener(nullptr);
    SetDiskBrowserFindOpener(nullptr);
    OpenByNameEngine::Shared().SetOpenDocumentsSource(nullptr);
    SetFileFilterServices({});
    SetFileFilterStorageFolders({});
}
