/*
 * Reads a file into a string and opens it as a new document, named by the given title or else by
 * the file's own name. The name is settled before the file is read, so a file whose name cannot be
 * had fails early. The helpers write the shared status only when they fail.
 */
#include "transforms/NewTextDocumentWithFileContents.h"

#include "documents/CDocument.h"
#include "documents/TextFileReader.h"
#include "foundation/ObjectRef.h"

namespace {

constexpr OSErr kNotAStringErr = -4960;

// The name the file has in its folder (+1), or null with *err.
CFStringRef CopyFileName(const FSRef* file, OSErr* err) {
    auto url = Adopt(CFURLCreateFromFSRef(nullptr, file));
    if (!url) {
        *err = fnfErr;
        return nullptr;
    }
    CFStringRef name = CFURLCopyLastPathComponent(url.Get());
    // The name is a bare +1 reference here, so an empty one is released by hand before the error
    // return.
    if (!name || CFStringGetLength(name) == 0) {
        if (name)
            CFRelease(name);
        *err = kNotAStringErr;
        return nullptr;
    }
    return name;
}

// The file's text (+1), or null with *err.
CFStringRef CopyFileText(const FSRef* file, OSErr* err) {
    TextFileReadInfo info;
    OSStatus status = noErr;
    UniChar* characters = ReadTextFileFromFSRefWithDefaults(file, &info, &status);
    // A null buffer is a failure even when the reader reports noErr; ioErr then stands in.
    if (!characters) {
        *err = OSErr(status != noErr ? status : OSStatus(ioErr));
        return nullptr;
    }
    // The string copies the characters, so the buffer can be deleted right after.
    CFStringRef text = CFStringCreateWithCharacters(nullptr, characters, CFIndex(info.length));
    // Characters an open document lent stay the document's.
    if (!info.cameFromOpenDocument)
        delete[] characters;
    if (!text)
        *err = kNotAStringErr;
    return text;
}

}  // namespace

SmartPtr<CDocument> NewTextDocumentWithFileContents(const FSRef* file, CFStringRef title, OSErr* err) {
    OSErr local = noErr;
    // Lets the rest of the function write a status without testing whether the caller passed err.
    OSErr& status = err ? *err : local;
    status = noErr;
    if (!file) {
        status = paramErr;
        return {};
    }
    // The title is the caller's and so is not adopted, unlike the +1 name from CopyFileName.
    ObjectRef<CFStringRef> name(title);
    if (!name) {
        name = Adopt(CopyFileName(file, &status));
        if (!name)
            return {};
    }
    auto text = Adopt(CopyFileText(file, &status));
    if (!text)
        return {};
    return NewTextDocumentWithText(text.Get(), name.Get(), &status);
}
