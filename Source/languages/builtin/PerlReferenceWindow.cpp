/*
 * Puts looked-up reference text into read-only windows built from copies of the query and the
 * result text. Construction only copies the strings, sets the title and registers the window;
 * FinishCreate later fills the storage, makes the view and asks the installed maker for a search
 * bar. Layout comes back from the view, whose Layout calls PlaceTextView to take the area left
 * below the bar. The list of live windows is shared state: the lookups at the end walk it, and
 * PositionWindow and Finalize use the stored frame only while it holds a single entry.
 */
#include "languages/builtin/PerlReferenceWindow.h"

#include "CoreServices/Events.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/MacWindows.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CTextStorage.h"
#include "textview/SingleRangeDocumentTextView.h"
#include "windows/WindowCommandStatus.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr UInt32 kQuickSearchCommand = 509;
constexpr short kPageGuideExtra = 21;
constexpr short kHeightExtra = 26;
constexpr SInt32 kFewestLines = 24;
constexpr short kDefaultPageGuide = 80;
CFStringRef const kLastWindowRectKey = CFSTR("#!FindInReference_LastWindowRect");

// Read once for each window, in FinishCreate, so a maker installed later gives no bar to windows
// that already have their view.
ReferenceQuickFindMaker gQuickFindMaker = nullptr;
// Plain pointers that own nothing: the constructor adds and the destructor removes. A window that
// is closing but not yet destroyed is still listed and still counts in the size tests.
std::vector<PerlReferenceWindow*> gOpenWindows;

// The caller owns the returned string and must release it.
CFStringRef CopyTitle(CFStringRef query) {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Reference: %@"), query);
}

}  // namespace

void SetReferenceQuickFindMaker(ReferenceQuickFindMaker maker) { gQuickFindMaker = maker; }

// The window's read-only text view: it lays the window's views out.
class PerlReferenceWindow::View : public SingleRangeDocumentTextView {
public:
    View(PerlReferenceWindow* window, CTextStorage* storage)
        : SingleRangeDocumentTextView(window, storage, nullptr, false, false), fWindow(window) {}

    // The frame is set first so that the base layout works with the current text area.
    void Layout() override {
        fWindow->PlaceTextView();
        CTextView::Layout();
    }

private:
    PerlReferenceWindow* fWindow;
};

OSErr PerlReferenceWindow::Present(OSType language, CFStringRef query, CFStringRef text) {
    try {
        // The returned pointer is dropped at once, which suits only a window that is opened here.
        CreateForScripting(language, query, text, true, nullptr);
    } catch (const Exception& e) {
        return OSErr(e.GetError());
    }
    return noErr;
}

SmartPtr<PerlReferenceWindow> PerlReferenceWindow::CreateForScripting(OSType language, CFStringRef query,
                                                                      CFStringRef text, bool open,
                                                                      AEValue* properties) {
    SmartPtr<PerlReferenceWindow> window(new PerlReferenceWindow(language, query, text));
    // A missing WindowRef with a zero status still raises, as memFullErr, so a failed creation
    // can't be reported as noErr.
    if (!window->GetWindowRef())
        RaiseOSErr(CODE_LOCATION, window->GetCreationStatus() ? window->GetCreationStatus() : OSStatus(memFullErr));
    if (open) {
        window->Open(nullptr);
        window->Show();
        SelectWindow(window->GetWindowRef());
    }
    // Applied last, so the given properties override what construction and opening have set.
    if (properties)
        window->SetAllPropertiesFrom(properties);
    return window;
}

PerlReferenceWindow::PerlReferenceWindow(OSType language, CFStringRef query, CFStringRef text)
    : CTextWindow(false, true), fLanguage(language) {
    // A copy keeps later changes to a caller's mutable string out of the window. A null argument
    // leaves the member null, and FinishCreate then raises.
    if (query)
        fQuery = Adopt(CFStringCreateCopy(nullptr, query));
    if (text)
        fText = Adopt(CFStringCreateCopy(nullptr, text));
    if (fQuery)
        if (auto title = Adopt(CopyTitle(fQuery.Get())))
            SetName(title.Get());
    gOpenWindows.push_back(this);
}

PerlReferenceWindow::~PerlReferenceWindow() {
    gOpenWindows.erase(std::remove(gOpenWindows.begin(), gOpenWindows.end(), this), gOpenWindows.end());
}

const std::vector<PerlReferenceWindow*>& PerlReferenceWindow::OpenWindows() { return gOpenWindows; }

CTextView* PerlReferenceWindow::GetTextView() const { return fView; }

bool PerlReferenceWindow::IsQuickFindVisible() const { return fQuickFind && fQuickFind->IsVisible(); }

bool PerlReferenceWindow::IsKindOfClass(DescType cls) {
    return cls == kReferenceWindowClass || CTextWindow::IsKindOfClass(cls);
}

void PerlReferenceWindow::FinishCreate() {
    // Without a WindowRef there is nothing to fill, and an existing view means the content was
    // already made; both cases leave only the base class's part.
    if (!GetWindowRef() || fView)
        return CTextWindow::FinishCreate();
    if (!fQuery || !fText)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    fStorage = CTextStorage::Create(nullptr);
    if (!fStorage)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    if (OSErr err = fStorage->SetText(fText.Get()))
        RaiseOSErr(CODE_LOCATION, err);
    // The unique_ptr holds the view while its setup can still raise; it is released just before
    // the view manager takes over.
    auto view = std::make_unique<View>(this, fStorage.Get());
    view->SetFrame(GetContentBounds());
    view->InitPEView();
    fView = view.release();
    GetViewManager()->AddView(fView, nullptr, nullptr, true);
    GetViewManager()->EnsureFocus();
    // The maker is handed the text view to search, so it can run only once fView is set.
    if (gQuickFindMaker)
        fQuickFind = gQuickFindMaker(this, fView);
    CTextWindow::FinishCreate();
    LayoutViews();
}

void PerlReferenceWindow::PositionWindow() {
    CTextWindow::PositionWindow();
    // Without a view the standard size would be 21 wide and 32767 high, so the window is left
    // where the base class put it.
    if (fView)
        PlaceAtStoredFrame();
}

void PerlReferenceWindow::Finalize() {
    // Comes first because StoreFrame does nothing once the WindowRef is gone.
    StoreFrame();
    fQuickFind.reset();
    CTextWindow::Finalize();
}

void PerlReferenceWindow::PlaceTextView() {
    const Rect area = GetTextAreaBounds();
    // This runs inside the view's own Layout, so a frame that already fits is not set again.
    if (fView && !(area == fView->GetFrame()))
        fView->SetFrame(area);
}

Rect PerlReferenceWindow::GetTextAreaBounds() {
    Rect area = GetDocumentAreaBounds();
    // The bar takes 30 and one more unit separates it from the text: a top of 0 becomes 31. The
    // limit at the bottom gives an empty area, not an inverted one, when the window is lower than
    // that.
    if (IsQuickFindVisible())
        area.top = std::min(area.bottom, area.top + kQuickFindHeight + 1);
    return area;
}

DocumentTextView* PerlReferenceWindow::GetFocusTextView() { return fView; }

// The first window takes the stored corner with the standard size.
void PerlReferenceWindow::PlaceAtStoredFrame() {
    CPrefManager* prefs = CPrefManager::Shared();
    QDRect stored = {};
    // This window is already in the list, so a size of 1 means it is alone. The stored right and
    // bottom only prove that the rectangle isn't empty; the size comes from the zoomed measures. A
    // stored corner of top 100, left 50 with a zoomed size of 700 by 480 gives the bounds 100, 50,
    // 580, 750.
    const bool hasStored = gOpenWindows.size() == 1 && prefs && prefs->GetRect(kLastWindowRectKey, &stored) == noErr &&
                           stored.right > stored.left && stored.bottom > stored.top;
    const Rect current = GetBounds();
    const float top = hasStored ? stored.top : current.top;
    const float left = hasStored ? stored.left : current.left;
    MoveAndResize(Rect(top, left, top + GetZoomedHeight(), left + GetZoomedWidth()));
}

// Only the last window leaves its frame behind.
void PerlReferenceWindow::StoreFrame() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (gOpenWindows.size() != 1 || !prefs || !GetWindowRef())
        return;
    const Rect bounds = GetBounds();
    if (!std::isfinite(bounds.top) || !std::isfinite(bounds.bottom) || bounds.bottom <= bounds.top ||
        bounds.right <= bounds.left)
        return;
    // Rounds outward so that the whole-number rectangle covers the window: a top of 10.4 is stored
    // as 10, a bottom of 300.2 as 301.
    QDRect rect;
    rect.top = SInt16(std::floor(bounds.top));
    rect.left = SInt16(std::floor(bounds.left));
    rect.bottom = SInt16(std::ceil(bounds.bottom));
    rect.right = SInt16(std::ceil(bounds.right));
    prefs->SetRect(kLastWindowRectKey, &rect);
}

bool PerlReferenceWindow::HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when) {
    if (fView && keyCode == kVK_Space && (modifiers & shiftKey)) {
        fView->PageUpOrDown(0, true);
        return true;
    }
    return CTextWindow::HandleKeyDown(character, keyCode, modifiers, when);
}

OSStatus PerlReferenceWindow::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) {
    if (command && command->commandID == kQuickSearchCommand) {
        EnableWindowCommand(PlainCommand(*command), fView != nullptr);
        return noErr;
    }
    return CTextWindow::GetCommandStatus(command, modifiers);
}

bool PerlReferenceWindow::ObeyCommand(UInt32 command, int* result) {
    if (command != kQuickSearchCommand)
        return CTextWindow::ObeyCommand(command, result);
    // The command never hides the bar; repeating it while the bar shows changes nothing and still
    // answers noErr.
    if (fQuickFind && !fQuickFind->IsVisible())
        fQuickFind->Show(true);
    if (result)
        *result = noErr;
    return true;
}

void PerlReferenceWindow::GetMinimumSize(short* width, short* height) {
    CTextWindow::GetMinimumSize(width, height);
    // Either pointer may be null. While the bar shows, a base minimum of 300 becomes 460 and one
    // of 500 stays.
    if (width && IsQuickFindVisible())
        *width = std::max(*width, kMinimumWidthWithQuickFind);
}

short PerlReferenceWindow::GetZoomedWidth() {
    CPrefManager* prefs = CPrefManager::Shared();
    const SInt16 guide = prefs ? prefs->GetShort(CFSTR("EditingWindowPageGuideWidth")) : 0;
    int width = kPageGuideExtra;
    if (fView) {
        // A missing, zero or negative page guide counts as 80 characters. If those take 560, with
        // a line-number bar of 30 and a gutter of 10, the width is 21 + 560 + 30 + 10 = 621.
        width += fView->GetWidthOfCharacters(guide > 0 ? guide : kDefaultPageGuide);
        width += fView->GetLineNumberBarWidth() + fView->GetGutterWidth();
    }
    return short(std::min(width, 32767));
}

short PerlReferenceWindow::GetZoomedHeight() {
    if (!fView)
        return 32767;
    // Ten lines of height 15 count as 24, giving 24 * 15 + 26 = 386. For 3000 such lines the sum
    // is 45026, which is cut to 32767 so that it fits a short.
    const long height = long(std::max(fView->GetLineCount(), kFewestLines)) * fView->GetLineHeight() + kHeightExtra;
    return short(std::min(height, 32767L));
}

AEValueKind PerlReferenceWindow::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                                 AEFlags flags, void* context) {
    switch (prop) {
    case 'Gttr': case 'Lin#': case 'PhBr': case 'SSta': case 'SoLn': case 'Stat': case 'TabS':
        return kAEKindNone;
    default:
        return CTextWindow::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
    }
}

OSStatus PerlReferenceWindow::CopyRestorableState(CFDictionaryRef* out) {
    *out = nullptr;
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    // The language name is borrowed and so isn't adopted, unlike the display name, which is a copy
    // to release.
    CFStringRef language = map ? static_cast<CFStringRef>(static_cast<const void*>(map->languageName(fLanguage))) : nullptr;
    auto title = Adopt(CopyDisplayName());
    if (!language || !title || !fQuery || !fText)
        return coreFoundationUnknownErr;
    const void* keys[] = {CFSTR("LanguageName"), CFSTR("QueryString"), CFSTR("QueryResults"),
                          CFSTR("ReferenceWindowTitle")};
    // Keys and values pair up by index, so both arrays must keep the same order. The dictionary
    // retains the values, which lets the title be released on return.
    const void* values[] = {language, fQuery.Get(), fText.Get(), title.Get()};
    *out = CFDictionaryCreate(nullptr, keys, values, 4, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
    return *out ? OSStatus(noErr) : OSStatus(coreFoundationUnknownErr);
}

OSStatus PerlReferenceWindow::RestoreState(CFDictionaryRef state) {
    if (OSStatus err = CTextWindow::RestoreState(state))
        return err;
    // Treats an absent key and a value that isn't a string alike, as null.
    auto entry = [state](CFStringRef key) {
        CFTypeRef value = state ? CFDictionaryGetValue(state, key) : nullptr;
        return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
    };
    CFStringRef language = entry(CFSTR("LanguageName"));
    CFStringRef query = entry(CFSTR("QueryString"));
    CFStringRef text = entry(CFSTR("QueryResults"));
    CFStringRef title = entry(CFSTR("ReferenceWindowTitle"));
    if (!language || !query || !text || !title)
        return coreFoundationUnknownErr;
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    const OSType code = map ? map->languageCodeForLanguageName(static_cast<NSString*>(
                                  const_cast<void*>(static_cast<const void*>(language))))
                            : 0;
    // Everything is checked before the first member changes, so a refused state leaves the
    // language, query and text as they were.
    if (!code)
        return paramErr;
    fLanguage = code;
    fQuery = Adopt(CFStringCreateCopy(nullptr, query));
    fText = Adopt(CFStringCreateCopy(nullptr, text));
    // Before FinishCreate there is no storage yet, and the new fText is loaded when it is made.
    if (fStorage)
        if (OSErr err = fStorage->SetText(fText.Get()))
            return err;
    SetName(title);
    return noErr;
}

PerlReferenceWindow* FindReferenceWindow(OSType language, CFStringRef query) {
    if (!query)
        return nullptr;
    for (PerlReferenceWindow* window : gOpenWindows)
        if (window->GetLanguage() == language && window->GetQuery() && !window->IsClosing() &&
            CFStringCompare(window->GetQuery(), query, kCFCompareCaseInsensitive) == kCFCompareEqualTo)
            return window;
    return nullptr;
}

bool HasReferenceWindow(OSType language, CFStringRef query) { return FindReferenceWindow(language, query) != nullptr; }

bool GetReferenceWindowLanguage(WindowRef window, OSType* language) {
    auto* reference = dynamic_cast<PerlReferenceWindow*>(GetCWindowFromWindowRef(window));
    if (language)
        *language = reference ? reference->GetLanguage() : 'null';
    return reference != nullptr;
}
