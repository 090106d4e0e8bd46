/*
 * Makes URLs that name an open window or document by its id, and finds the live object again from
 * such a URL. CopyOpenableObjectURL writes the id after a "?" and ReadURLObjectID reads it from
 * there, so the two must change together. Resolving picks the path by scheme: windows go through
 * the installed gWindowLookup, documents through MAEDocManager. The plain functions and the NSURL
 * ones share one implementation, ResolveWindowOrDocumentURL forwarding to
 * resolveToWindowAndDocument.
 */
#include "documents/WindowAndDocumentURLs.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "documents/CDocument.h"
#include "documents/MAEDocManager.h"
#include "foundation/CFURLUtilities.h"
#include "foundation/ObjectRef.h"

const CFStringRef kWindowURLScheme = CFSTR("x-zendrel-window");
const CFStringRef kDocumentURLScheme = CFSTR("x-zendrel-document");

namespace {


// Borrowed, not owned: whoever installs the lookup keeps it alive while it is set. Null means that
// no window can be found.
OpenWindowLookup* gWindowLookup = nullptr;

// The id after the one "?" of the URL's text; 0 when there is none.
UInt32 ReadURLObjectID(CFURLRef url) {
    auto absolute = Adopt(CFURLCopyAbsoluteURL(url));
    if (!absolute)
        return 0;
    auto pieces = Adopt(CFStringCreateArrayBySeparatingStrings(nullptr, CFURLGetString(absolute), CFSTR("?")));
    if (!pieces)
        return 0;
    if (CFArrayGetCount(pieces) != 2)
        return 0;
    SInt32 id = CFStringGetIntValue(static_cast<CFStringRef>(CFArrayGetValueAtIndex(pieces, 1)));
    // Text that does not start with a number reads as 0, so "?abc" is refused along with negative
    // ids.
    return id > 0 ? UInt32(id) : 0;
}

OSStatus ResolveWindowURL(UInt32 id, CWindow** window, CDocument** document) {
    SmartPtr<AEValue> found = gWindowLookup ? gWindowLookup->GetWindowByID(id, 'cwin') : SmartPtr<AEValue>();
    if (!found)
        return errAENoSuchObject;
    // No null test is needed: found can be set only if there is a lookup.
    CWindow* asWindow = gWindowLookup->AsWindow(found.Get());
    if (!asWindow)
        return errAECoercionFail;
    *document = gWindowLookup->GetCurrentDocument(asWindow);
    *window = asWindow;
    return noErr;
}

OSStatus ResolveDocumentURL(UInt32 id, CWindow** window, CDocument** document) {
    MAEDocManager* manager = MAEDocManager::Get();
    SmartPtr<CDocument> found = manager ? manager->GetDocumentByID(long(id), 'docu') : SmartPtr<CDocument>();
    if (!found)
        return errAENoSuchObject;
    *document = found.Get();
    // Windows are counted from 1. A document without a window still resolves with noErr, so
    // callers must expect a null window beside a valid document.
    SmartPtr<AEValue> first = found->GetNthWindow('cwin', 1);
    *window = first && gWindowLookup ? gWindowLookup->AsWindow(first.Get()) : nullptr;
    return noErr;
}

}  // namespace

void SetOpenWindowLookup(OpenWindowLookup* lookup) { gWindowLookup = lookup; }

CFURLRef CopyOpenableObjectURL(MAEOpenableObject* object, CFStringRef scheme) {
    if (!object || !scheme)
        return nullptr;
    auto name = Adopt(object->CopyDisplayName());
    if (!name)
        return nullptr;
    // "?" is escaped as well: it ends the name, and the id follows it.
    auto escaped =
        Adopt(CFURLCreateStringByAddingPercentEscapes(nullptr, name, nullptr, CFSTR("?"), kCFStringEncodingUTF8));
    if (!escaped)
        return nullptr;
    // The escaped name is passed with Get() because a variable argument list needs the bare
    // reference, not the ObjectRef around it.
    auto text = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@:///%@?%lu"), scheme, escaped.Get(),
                                               static_cast<unsigned long>(object->GetUniqueID())));
    if (!text)
        return nullptr;
    return CFURLCreateWithString(nullptr, text, nullptr);
}

CFURLRef CopyDocumentURL(MAEOpenableObject* object) {
    // The cast gives null for a null object or one that is no CDocument; both fall through to the
    // last line, which handles them.
    if (auto* document = dynamic_cast<CDocument*>(object)) {
        auto fileURL = Adopt(document->HasFile() ? document->CopyFileURL(nullptr) : nullptr);
        if (fileURL) {
            // Not put into an ObjectRef, since the reference goes to the caller. If no absolute
            // URL can be made, the document scheme is used instead.
            if (CFURLRef absolute = CFURLCopyAbsoluteURL(fileURL))
                return absolute;
        }
    }
    return CopyOpenableObjectURL(object, kDocumentURLScheme);
}

CFURLRef CopyWindowURL(MAEOpenableObject* window) { return CopyOpenableObjectURL(window, kWindowURLScheme); }

bool URLIsWindowURL(CFURLRef url) { return url && CFURLHasScheme(url, kWindowURLScheme); }
bool URLIsDocumentURL(CFURLRef url) { return url && CFURLHasScheme(url, kDocumentURLScheme); }
bool URLIsWindowOrDocumentURL(CFURLRef url) { return URLIsWindowURL(url) || URLIsDocumentURL(url); }

OSStatus ResolveWindowOrDocumentURL(CFURLRef url, CWindow** window, CDocument** document) {
    // Cleared before the test of the URL, so the caller finds null in both outputs even when
    // paramErr comes back.
    if (window)
        *window = nullptr;
    if (document)
        *document = nullptr;
    if (!url)
        return paramErr;
    return NSURLZendrelInternals::resolveToWindowAndDocument(url, window, document);
}

namespace NSURLZendrelInternals {

NSURL* URLFromDocument(CDocument* document) {
    CFURLRef url = CopyDocumentURL(document);
    if (!url)
        return nullptr;
    // Hands the reference owned from the Copy function to the autorelease pool, so the caller must
    // not release it.
    url->autorelease();
    return const_cast<NSURL*>(url);
}

NSURL* URLFromWindow(MAEOpenableObject* window) {
    CFURLRef url = CopyWindowURL(window);
    if (!url)
        return nullptr;
    url->autorelease();
    return const_cast<NSURL*>(url);
}

bool isWindowURL(const NSURL* self) { return URLIsWindowURL(self); }
bool isDocumentURL(const NSURL* self) { return URLIsDocumentURL(self); }
bool isWindowOrDocumentURL(const NSURL* self) { return URLIsWindowOrDocumentURL(self); }

OSStatus resolveToWindowAndDocument(const NSURL* self, CWindow** window, CDocument** document) {
    // The helpers write through their pointers without a test, so they get these locals, while the
    // caller may pass null for an output it does not want.
    CWindow* foundWindow = nullptr;
    CDocument* foundDocument = nullptr;
    // This value stands when the id is valid but the scheme is neither of the two.
    OSStatus err = paramErr;
    UInt32 id = self ? ReadURLObjectID(self) : 0;
    if (id == 0)
        err = paramErr;
    else if (URLIsWindowURL(self))
        err = ResolveWindowURL(id, &foundWindow, &foundDocument);
    else if (URLIsDocumentURL(self))
        err = ResolveDocumentURL(id, &foundWindow, &foundDocument);
    if (window)
        *window = foundWindow;
    if (document)
        *document = foundDocument;
    return err;
}

}  // namespace NSURLZendrelInternals
