// Links resolved to local files, and the context that travels with them.

#include "foundation/Exception.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/URL.h"

#include <cstring>

// --- LinkResolutionContext -------------------------------------------------------------

LinkResolutionContext::LinkResolutionContext(const LinkResolutionContext& other) { CopyFrom(other); }

LinkResolutionContext& LinkResolutionContext::operator=(const LinkResolutionContext& other) {
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

LinkResolutionContext::~LinkResolutionContext() { Clear(); }

void LinkResolutionContext::CopyFrom(const LinkResolutionContext& other) {
    SetServerURL(other.fServerURL);
    SetSecondURL(other.fSecondURL);
    SetFirstObject(other.fFirstObject);
    SetCallerObject(other.fCallerObject);
    if (fName)
        fName->release();
    fName = other.fName ? static_cast<NSString*>(other.fName->copy()) : nullptr;
    number = other.number;
    firstFlag = other.firstFlag;
    secondFlag = other.secondFlag;
    secondNumber = other.secondNumber;
}

void LinkResolutionContext::Clear() {
    SetServerURL(nullptr);
    SetSecondURL(nullptr);
    SetFirstObject(nullptr);
    SetCallerObject(nullptr);
    if (fName)
        fName->release();
    fName = nullptr;
}

namespace {

void ReplaceURL(URL*& field, const URL* url) {
    URL* copy = url ? new URL(*url) : nullptr;
    delete field;
    field = copy;
}

void ReplaceObject(NSObject*& field, NSObject* object) {
    if (object)
        object->retain();
    if (field)
        field->release();
    field = object;
}

bool EqualIgnoringCase(const NSString* a, const NSString* b) {
    return a && b && a->caseInsensitiveCompare(b) == NSOrderedSame;
}

bool IsWebScheme(OSType scheme) { return scheme == kURLSchemeHTTP || scheme == kURLSchemeHTTPS; }

// Whether the link names something on this machine: a local reference, or a
// web link when there is no server, or one to the server's own host.
bool ResolvesLocally(const URL* link, const LinkResolutionContext* context) {
    if (link->IsLocalReference())
        return true;
    if (!IsWebScheme(link->GetScheme()))
        return false;
    const URL* server = context ? context->GetServerURL() : nullptr;
    NSString* serverHost = server ? server->GetHost() : nullptr;
    return !serverHost || serverHost->length() == 0 || EqualIgnoringCase(serverHost, link->GetHost());
}

}  // namespace

void LinkResolutionContext::SetServerURL(const URL* url) { ReplaceURL(fServerURL, url); }

void LinkResolutionContext::SetSecondURL(const URL* url) { ReplaceURL(fSecondURL, url); }

void LinkResolutionContext::SetFirstObject(NSObject* object) { ReplaceObject(fFirstObject, object); }

void LinkResolutionContext::SetCallerObject(NSObject* object) { ReplaceObject(fCallerObject, object); }

void LinkResolutionContext::SetName(NSString* name) {
    NSString* copy = name ? static_cast<NSString*>(name->copy()) : nullptr;
    if (fName)
        fName->release();
    fName = copy;
    if (name && name->length() == 0)
        firstFlag = false;
}

// --- Resolution ------------------------------------------------------------------------

NSURL* LocalFileURLForLink(const URL* link, const LinkResolutionContext* context, OSStatus* err,
                           UInt32* resolveFlags, void* scratch) {
    if (scratch)
        *static_cast<UniChar*>(scratch) = 0;
    if (!link)
        return nullptr;
    if (!ResolvesLocally(link, context)) {
        OSType scheme = link->GetScheme();
        bool neverAFile = scheme == kURLSchemeJavaScript || scheme == kURLSchemeMail || scheme == kURLSchemeNews;
        if (resolveFlags)
            *resolveFlags = neverAFile ? 0u : UInt32(kLinkNotLocalFile);
        return nullptr;
    }
    if (err)
        *err = noErr;
    if (resolveFlags)
        *resolveFlags = 0;
    if (scratch)
        memset(scratch, 0, kLinkResolutionScratchSize);
    if (link->GetScheme() != kURLSchemeFile && link->GetScheme() != kURLSchemeEditor) {
        if (resolveFlags)
            *resolveFlags |= kLinkNotLocalFile;
        return nullptr;
    }
    try {
        NSString* path = link->GetPath() ? link->GetPath() : NSSTR("");
        NSURL* url = NSURL::URLWithString(NSString::stringWithFormat(NSSTR("file://%@"), path));
        if (url && NSURLExtensions::isValidFileURL(url, nullptr))
            return url;
        if (resolveFlags)
            *resolveFlags |= kLinkFileNotFound;
    } catch (const Exception& exception) {
        if (err)
            *err = exception.GetOSErr();
    }
    return nullptr;
}
