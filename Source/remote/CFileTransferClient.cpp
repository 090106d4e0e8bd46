/*
 * Filters names found in server listings and turns a failed operation's status into an exception
 * that carries the recorded failure text.
 */
#include "remote/CFileTransferClient.h"

#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"

bool IsHiddenFromListings(const std::string& name) {
    for (const char* extension : {".xqprojectd", ".xqproject", ".filegroup"}) {
        const std::string suffix = extension;
        // The strict size comparison keeps a name that is nothing but the suffix: ".filegroup" (10
        // characters) stays listed, "a.filegroup" (11) is left out.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

bool IsUsableListedName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

OSStatus CFileTransferClient::TooLarge(const std::string& what) {
    SetFailureText("The server sent " + what + " larger than this program accepts; the transfer was stopped.");
    return kFileTransferTooLargeErr;
}

void CFileTransferClient::ThrowError(OSStatus status) {
    if (status == noErr)
        return;
    // Without a recorded text the status is raised alone.
    if (fFailureText.empty())
        RaiseOSErr(CODE_LOCATION, status);
    auto message = Adopt(CFStringCreateWithUTF8(fFailureText));
    RaiseOSErrWithMessage(CODE_LOCATION, status, message.Get());
}
