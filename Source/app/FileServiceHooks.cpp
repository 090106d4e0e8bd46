#include "app/FileServiceHooks.h"

#include "documents/TextFileReader.h"
#include "files/ZipArchiveReader.h"

#include <memory>

namespace {

// The member's text as a text file is read, never an open document's text.
CFStringRef ReadZipEntryText(const FSRef* file, ZipEntryTextReading* reading, OSStatus* status) {
    TextFileReadInfo info;
    info.skipOpenDocuments = true;
    info.encodingIn = kDetectTextEncoding;
    *status = noErr;
    UniChar* units = ReadTextFileFromFSRefWithDefaults(file, &info, status);
    if (!units)
        return nullptr;
    if (info.cameFromOpenDocument) {  // a buffer of a document, not ours to take
        *status = paramErr;
        return nullptr;
    }
    std::unique_ptr<UniChar[]> owned(units);
    reading->fileKind = info.fileKind;
    reading->encodingFound = info.encodingFound;
    reading->lineBreakKind = static_cast<UInt32>(info.lineBreakStyle);
    CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, owned.get(), static_cast<CFIndex>(info.length));
    if (!text)
        *status = coreFoundationUnknownErr;
    return text;
}

}  // namespace

void InstallFileServiceHooks() { SetZipEntryTextReader(ReadZipEntryText); }

void RemoveFileServiceHooks() { SetZipEntryTextReader(nullptr); }
