#pragma once
// The application's own URLs for an open window or an open document (which
// may have no file): "x-zendrel-window:///<name>?<id>" and
// "x-zendrel-document:///<name>?<id>". The name (percent-escaped UTF-8) is
// for people reading the URL; resolution uses the unique id alone.
//
// Windows are found through the lookup the window manager installs
// (SetOpenWindowLookup); until then no window URL resolves.

#include "CoreFoundation/CFURL.h"
#include "foundation/SmartPtr.h"
#include "scripting/AEValue.h"

class CDocument;
class CWindow;
class MAEOpenableObject;

extern const CFStringRef kWindowURLScheme;    // "x-zendrel-window"
extern const CFStringRef kDocumentURLScheme;  // "x-zendrel-document"

// What the window manager answers about open windows.
class OpenWindowLookup {
public:
    virtual ~OpenWindowLookup() = default;
    // The open window of the class with the id (counted), or empty.
    virtual SmartPtr<AEValue> GetWindowByID(UInt32 id, OSType windowClass) = 0;
    // The value as a window of the window framework, or null.
    virtual CWindow* AsWindow(AEValue* value) = 0;
    // The document the window shows now, or null (not counted).
    virtual CDocument* GetCurrentDocument(CWindow* window) = 0;
};
void SetOpenWindowLookup(OpenWindowLookup* lookup);

// New URL "<scheme>:///<display name>?<id>"; null without a display name.
CFURLRef CopyOpenableObjectURL(MAEOpenableObject* object, CFStringRef scheme);
// The document's file URL (absolute) when it has one, else its x-zendrel-document URL.
CFURLRef CopyDocumentURL(MAEOpenableObject* document);
CFURLRef CopyWindowURL(MAEOpenableObject* window);

bool URLIsWindowURL(CFURLRef url);
bool URLIsDocumentURL(CFURLRef url);
bool URLIsWindowOrDocumentURL(CFURLRef url);

// The live window and document a URL names (outputs not counted for the
// caller). paramErr for a malformed URL, id 0 or another scheme; errAENoSuchObject when no
// open window or document has the id; errAECoercionFail when what has it is no window.
OSStatus ResolveWindowOrDocumentURL(CFURLRef url, CWindow** window, CDocument** document);

// The NSURL category of the same functions.
namespace NSURLZendrelInternals {
NSURL* URLFromDocument(CDocument* document);  // autoreleased
NSURL* URLFromWindow(MAEOpenableObject* window);  // autoreleased
bool isWindowURL(const NSURL* self);
bool isDocumentURL(const NSURL* self);
bool isWindowOrDocumentURL(const NSURL* self);
OSStatus resolveToWindowAndDocument(const NSURL* self, CWindow** window, CDocument** document);
}  // namespace NSURLZendrelInternals
