#pragma once
// CWebKitView: the web view of the preview inside a window's content, with
// the rules of an embedded preview. A link to the previewed page itself (an
// anchor, a reload) is followed; a link elsewhere is not: it opens in the
// default browser unless "DontFollowLinksInLivePreviews" is on or it is a
// local file (then nothing happens); a page never opens a window. A reload
// keeps the reader's place: the position is remembered before the load and
// restored when it finishes, moved by as much as the page grew or shrank
// (never above the top). Script panels are refused while content is being
// reloaded. Local files load only from the previewed document's folder.
//
// The user agent names the application ("HTMLPreview_UserAgentAppName", or
// Quillet/version-build). Life: owned by its window; main thread.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "WebKit/WebView.h"
#include "foundation/ObjectRef.h"

#include <functional>

class CWebKitView {
public:
    // In the content view of the window; ok() tells whether the web view was made.
    explicit CWebKitView(HIViewRef content);
    ~CWebKitView();
    CWebKitView(const CWebKitView&) = delete;
    CWebKitView& operator=(const CWebKitView&) = delete;

    bool ok() const { return fView != nullptr; }
    // The document's text as HTML with its URL as base (its folder the only
    // local files allowed); paramErr for a text too large to show from memory.
    OSStatus LoadDocumentText(CFStringRef text, CFURLRef baseURL, bool allowScripts);
    OSStatus LoadURL(CFURLRef url, bool allowScripts);
    // Loads the last content again, keeping the place.
    void Reload();
    bool IsLoading() const { return fView && WebViewIsLoading(fView); }
    // Loads finished since the view was made (for waiting on them).
    UInt32 FinishedLoads() const { return fFinishedLoads; }
    WebViewRef GetWebView() const { return fView; }
    // Called after each finished load (the window reloads what came in between).
    void SetLoadFinishedAction(std::function<void()> action) { fAfterLoad = std::move(action); }

    // The link policy (see above): whether the web view goes to url.
    static bool ShouldFollowInPreview(CFURLRef url, CFURLRef current, WebNavigationType type);
    // The absolute string without its fragment ("#" and what follows; a bare
    // "#" at the end stays).
    static std::u16string AbsoluteStringWithoutFragment(CFURLRef url);
    // Where a remembered place goes when the page's height changed.
    static HIPoint RestoredPosition(HIPoint saved, CGFloat savedHeight, CGFloat newHeight);

private:
    void RememberScrollPosition();
    void DidFinishLoad(bool ok);

    WebViewRef fView = nullptr;
    bool fHasSavedPosition = false;
    HIPoint fSavedPosition = {0, 0};
    CGFloat fSavedHeight = 0;
    bool fReloading = false;
    UInt32 fFinishedLoads = 0;
    ObjectRef<CFStringRef> fLastText;
    ObjectRef<CFURLRef> fLastBase;
    std::function<void()> fAfterLoad;
};
