#pragma once
// WebView: the embedded web view of the preview, as a view inside a Carbon
// window (a subview of the given HIView, kept over the whole of it). It
// shows HTML from memory (with a base URL for relative references) or from
// a URL, reloads, tells where it is scrolled and scrolls there, prints to a
// PDF file, and asks its delegate before it goes anywhere.
//
// What a page may do is limited: no plug-ins, no windows of its own (a new
// window is refused and told to the delegate), no clipboard, no remote
// content from local pages, and no local file outside the folder given with
// SetLocalRoot (other file requests are blocked before they are made).
// Script panels (alert, confirm, prompt) are refused. Content from memory
// is served to the engine under a scheme of the preview's own
// ("x-quillet-preview"), its relative references resolved in the document's
// folder (and only there); the delegate sees such URLs as those files.
//
// The engine runs in child processes; when the program runs as root their
// sandbox cannot start, and it is then turned off for this process (the
// other limits above still hold). Life: made and disposed by its owner on
// the main thread; the delegate must outlive the view.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/HIView.h"

#include <functional>

struct OpaqueWebViewRef;
using WebViewRef = OpaqueWebViewRef*;

enum WebNavigationType : int {
    kWebNavigationLinkClicked = 0,
    kWebNavigationFormSubmitted = 1,
    kWebNavigationBackForward = 2,
    kWebNavigationReload = 3,
    kWebNavigationFormResubmitted = 4,
    kWebNavigationOther = 5,
};

struct WebViewDelegate {
    // Whether the main frame may go to the URL (current: the page shown now).
    std::function<bool(CFURLRef url, CFURLRef current, WebNavigationType type)> decideNavigation;
    // A page asked for a window of its own (refused); the URL it wanted.
    std::function<void(CFURLRef url)> refusedNewWindow;
    // The main frame finished loading (ok: without failure).
    std::function<void(bool ok)> didFinishLoad;
    // Whether a script may show a panel now.
    std::function<bool()> scriptPanelsAllowed;
};

OSStatus WebViewCreate(HIViewRef parent, WebViewDelegate delegate, WebViewRef* outView);
void WebViewDispose(WebViewRef view);

// Only files under this folder load (null: none).
void WebViewSetLocalRoot(WebViewRef view, CFURLRef folder);
void WebViewSetApplicationNameForUserAgent(WebViewRef view, CFStringRef name);
// The user agent as the engine sends it (+1).
CFStringRef WebViewCopyUserAgent(WebViewRef view);

// The page from memory, its relative references in the base URL's folder;
// scripts run only when allowed.
OSStatus WebViewLoadHTMLString(WebViewRef view, CFStringRef html, CFURLRef baseURL, bool allowScripts);
OSStatus WebViewLoadURL(WebViewRef view, CFURLRef url, bool allowScripts);
void WebViewReload(WebViewRef view);
bool WebViewIsLoading(WebViewRef view);
// The URL of the page shown (+1; null when none).
CFURLRef WebViewCopyURL(WebViewRef view);

// The top left of what shows, and the size of the whole page, in CSS pixels.
HIPoint WebViewGetScrollPosition(WebViewRef view);
HISize WebViewGetContentsSize(WebViewRef view);
void WebViewScrollTo(WebViewRef view, HIPoint position);

// Prints the page into a PDF file; done gets whether it was written.
void WebViewPrintToPDF(WebViewRef view, const char* path, std::function<void(bool written)> done);
// Runs a script in the page's own isolated world (for the program, not the
// page) and hands its result as text to done.
void WebViewEvaluateScript(WebViewRef view, CFStringRef script, std::function<void(CFStringRef result)> done);
