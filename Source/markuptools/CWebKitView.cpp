/*
 * Wraps a web view for previews, deciding which links it follows and keeping the reader's place
 * across loads. Each load first records the scroll position and page height, and DidFinishLoad
 * uses them once to scroll the new page. Text loaded from memory is kept with its base URL so that
 * Reload can load it again; a load by URL clears both, which sends Reload to the engine instead.
 * When the web view could not be made, the load methods return paramErr and Reload does nothing.
 */
#include "markuptools/CWebKitView.h"

#include "CoreServices/LaunchServicesOpen.h"
#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"

namespace {

// A null string gives an empty result, which lets callers pass on a failed copy unchecked.
std::u16string Characters(CFStringRef string) {
    std::u16string out(string ? size_t(CFStringGetLength(string)) : 0, u'\0');
    if (!out.empty())
        CFStringGetCharacters(string, CFRangeMake(0, CFIndex(out.size())), reinterpret_cast<UniChar*>(out.data()));
    return out;
}

bool IsFileURL(CFURLRef url) {
    auto scheme = Adopt(url ? CFURLCopyScheme(url) : nullptr);
    return scheme && CFStringCompare(scheme.Get(), CFSTR("file"), kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

std::u16string FilePath(CFURLRef url) {
    auto path = Adopt(url ? CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle) : nullptr);
    return Characters(path.Get());
}

// Opens the URL outside the preview; false when that is not done.
bool FollowOutside(CFURLRef url) {
    CPrefManager* preferences = CPrefManager::Shared();
    // Counts as handled although nothing opens, so the callers stay silent for local files and
    // when the preference is on. The alert sound is left for a missing URL or a failed launch.
    if ((preferences && preferences->GetBoolean(CFSTR("DontFollowLinksInLivePreviews"))) || IsFileURL(url))
        return true;
    return url && LSOpenCFURLRef(url, nullptr) == noErr;
}

// The caller owns the returned string, whether it comes from the preference or is formatted here.
CFStringRef CreateUserAgentName() {
    if (CPrefManager* preferences = CPrefManager::Shared())
        if (CFStringRef name = preferences->CopyString(CFSTR("HTMLPreview_UserAgentAppName"), nullptr))
            return name;
    CFStringRef version = GetMarketingVersion();
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s/%@-%d"), "Quillet", version ? version : CFSTR("0"),
                                    int(GetProductBuildNumber()));
}

}  // namespace

std::u16string CWebKitView::AbsoluteStringWithoutFragment(CFURLRef url) {
    if (!url)
        return {};
    auto absolute = Adopt(CFURLCopyAbsoluteURL(url));
    std::u16string text = Characters(CFURLGetString(absolute ? absolute.Get() : url));
    // "page.html#top" becomes "page.html", but "page.html#" is kept whole because nothing follows
    // the sign.
    const size_t hash = text.find(u'#');
    if (hash != std::u16string::npos && hash + 1 < text.size())
        text.erase(hash);
    return text;
}

bool CWebKitView::ShouldFollowInPreview(CFURLRef url, CFURLRef current, WebNavigationType type) {
    // Only clicks and form submissions are held to the policy; other navigation passes unchecked.
    if (type != kWebNavigationLinkClicked && type != kWebNavigationFormSubmitted && type != kWebNavigationFormResubmitted)
        return true;
    // The path comparison accepts file URLs whose strings differ though the file is the same, for
    // instance by a query or a bare "#" at the end.
    const bool same = AbsoluteStringWithoutFragment(url) == AbsoluteStringWithoutFragment(current) ||
                      (IsFileURL(url) && IsFileURL(current) && FilePath(url) == FilePath(current));
    if (same)
        return true;
    if (!FollowOutside(url))
        PlayAlertSound();
    return false;
}

// The place keeps its distance from the bottom of the page. At y 100, growth from 800 to 1000
// gives 300; shrinking from 800 to 600 would give -100, so the shift is cut to -100 and y becomes
// 0. Without a saved height there is nothing to compare and the place is returned unchanged.
HIPoint CWebKitView::RestoredPosition(HIPoint saved, CGFloat savedHeight, CGFloat newHeight) {
    if (savedHeight <= 0)
        return saved;
    CGFloat d = newHeight - savedHeight;
    if (saved.y + d < 0)
        d = -saved.y;
    return {saved.x, saved.y + d};
}

CWebKitView::CWebKitView(HIViewRef content) {
    WebViewDelegate delegate;
    delegate.decideNavigation = &CWebKitView::ShouldFollowInPreview;
    delegate.refusedNewWindow = [](CFURLRef url) {
        if (!FollowOutside(url))
            PlayAlertSound();
    };
    // These two callbacks hold this object's address, so it must not move or go away before the
    // web view is disposed of in the destructor.
    delegate.didFinishLoad = [this](bool ok) { DidFinishLoad(ok); };
    delegate.scriptPanelsAllowed = [this] { return !fReloading; };
    if (WebViewCreate(content, std::move(delegate), &fView) != noErr)
        fView = nullptr;
    if (fView) {
        auto name = Adopt(CreateUserAgentName());
        WebViewSetApplicationNameForUserAgent(fView, name.Get());
    }
}

CWebKitView::~CWebKitView() { WebViewDispose(fView); }

void CWebKitView::RememberScrollPosition() {
    // Before the first finished load there is no page whose place could be kept.
    if (!fView || fFinishedLoads == 0)
        return;
    fSavedPosition = WebViewGetScrollPosition(fView);
    fSavedHeight = WebViewGetContentsSize(fView).height;
    fHasSavedPosition = true;
}

OSStatus CWebKitView::LoadDocumentText(CFStringRef text, CFURLRef baseURL, bool allowScripts) {
    if (!fView)
        return paramErr;
    RememberScrollPosition();
    // The local root is set before the load starts, and set to null for other bases so that the
    // folder of an earlier document does not stay allowed.
    if (baseURL && IsFileURL(baseURL)) {
        auto folder = Adopt(CFURLCreateCopyDeletingLastPathComponent(nullptr, baseURL));
        WebViewSetLocalRoot(fView, folder.Get());
    } else {
        WebViewSetLocalRoot(fView, nullptr);
    }
    fLastText = text;
    fLastBase = baseURL;
    return WebViewLoadHTMLString(fView, text, baseURL, allowScripts);
}

OSStatus CWebKitView::LoadURL(CFURLRef url, bool allowScripts) {
    if (!fView)
        return paramErr;
    RememberScrollPosition();
    fLastText = nullptr;
    fLastBase = nullptr;
    return WebViewLoadURL(fView, url, allowScripts);
}

void CWebKitView::Reload() {
    if (!fView)
        return;
    if (fLastText) {
        // Content from memory is loaded again (the engine's reload would not repeat it), without scripts' panels.
        fReloading = true;
        RememberScrollPosition();
        WebViewLoadHTMLString(fView, fLastText.Get(), fLastBase.Get(), false);
        return;
    }
    RememberScrollPosition();
    WebViewReload(fView);
}

// The result is ignored: a failed load counts and restores the place too.
void CWebKitView::DidFinishLoad(bool) {
    ++fFinishedLoads;
    if (fHasSavedPosition) {
        const HIPoint to = RestoredPosition(fSavedPosition, fSavedHeight, WebViewGetContentsSize(fView).height);
        WebViewScrollTo(fView, to);
        fHasSavedPosition = false;
    }
    // Cleared before the action runs, because the action may call Reload, which sets the flag
    // again for the next load.
    fReloading = false;
    if (fAfterLoad)
        fAfterLoad();
}
