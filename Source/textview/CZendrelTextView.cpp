/*
 * Adds document behaviour on top of CTextView: which bar items show, dropped colours, the
 * document's URL on the clipboard, preference changes and the print job's title. The document is
 * looked up at each use and may be null, so the small predicates settle that case for their
 * callers. Preferences are mostly read for the language of the text storage, which is used without
 * a null check. Messages arrive in ListenToMessage, which either acts and passes them on to
 * CTextView or consumes them. Text, names and URLs from Copy calls carry a reference that is
 * adopted here or handed to the caller.
 */
#include "textview/CZendrelTextView.h"

#include "foundation/AppIdentity.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "documents/CTextDocument.h"
#include "scripting/CAERecord.h"
#include "foundation/NSColor-XQColorUtilities.h"
#include "textview/CClipboardManager.h"
#include "textview/CPEDropItem.h"
#include "textview/TextViewColorDrops.h"
#include "textview/TextViewCommands.h"
#include "windows/CWindow.h"
#include "windows/WindowCommandStatus.h"

namespace {

constexpr UInt32 kFindSelectionCommand = 404;
// The Carbon masks cmdKey (0x100) and optionKey (0x800) together. The value is compared whole, so
// Shift held as well (0xB00) does not match.
constexpr UInt32 kCommandAndOption = 0x900;
constexpr DescType kShellWorksheetClass = 'ShlD';

// One bar item: its preference, and the two situations that force it off whatever the preference
// says.
struct ItemRule {
    OSType item;
    CFStringRef preference;
    bool offWithoutFile;
    bool offInShell;
};

const ItemRule kItemRules[] = {
    {'Curs', CFSTR("TextStatusBarShowCursorPosition"), false, false},
    {'STXS', CFSTR("TextStatusBarShowDocumentStatistics"), false, false},
    {'ShLn', CFSTR("TextStatusBarShowLanguageMenu"), false, false},
    {'Mgni', CFSTR("TextStatusBarShowMagnification"), false, false},
    {'FcnP', CFSTR("NavbarShowFunctionMenu"), false, false},
    {'MrkP', CFSTR("NavbarShowMarkerMenu"), false, false},
    {'TxOp', CFSTR("ToolbarShowTextOptionsMenu"), false, false},
    {'IncP', CFSTR("NavbarShowIncludedFilesMenu"), false, true},
    {'DDat', CFSTR("TextStatusBarShowDocumentDate"), true, false},
    {'DNav', CFSTR("NavbarShowDocumentNavigation"), true, false},
    {'DSta', CFSTR("NavbarShowDocumentIcon"), true, false},
    {'CntP', CFSTR("NavbarShowCounterpartButton"), true, true},
    {'DLck', CFSTR("TextStatusBarShowDocumentLockState"), true, true},
    {'SLBT', CFSTR("TextStatusBarShowLineBreakMenu"), true, true},
    {'TxtE', CFSTR("TextStatusBarShowTextEncodingMenu"), true, true},
};

}  // namespace

CZendrelTextView::CZendrelTextView(CWindow* window, CTextStorage* storage, CTextDocument* document, bool modifiable,
                                   bool splittable)
    : CTextView(window, storage, document, modifiable, splittable) {}

CZendrelTextView::~CZendrelTextView() = default;

bool CZendrelTextView::IsShellWorksheet() {
    CTextDocument* document = GetDocument();
    return document && document->IsKindOfClass(kShellWorksheetClass);
}

// A view without a document counts as having no file, while IsShellWorksheet answers false for it.
bool CZendrelTextView::HasNoFile() {
    CTextDocument* document = GetDocument();
    return !document || document->IsScratch();
}

bool CZendrelTextView::IsItemShown(OSType item) {
    if (item == 'Shel')
        return IsShellWorksheet();
    for (const ItemRule& rule : kItemRules) {
        if (rule.item != item)
            continue;
        // The forced cases come before the preference. For a scratch document 'CntP' ends here,
        // whereas 'IncP' has offWithoutFile false and goes on to its preference.
        if ((rule.offWithoutFile && HasNoFile()) || (rule.offInShell && IsShellWorksheet()))
            return false;
        CPrefManager* prefs = CPrefManager::Shared();
        return prefs && prefs->GetBooleanForLanguage(GetTextStorage()->GetLanguageCode(), rule.preference);
    }
    // A code without a row in the table is hidden, so a new item needs its row above.
    return false;
}

bool CZendrelTextView::CanAcceptDrag(DragRef drag) {
    // This gate also covers the drags CTextView would take: while a drop request waits, nothing
    // further is accepted.
    if (IsDropRequestPending() || !IsModifiable())
        return false;
    // A drag carrying both text and colour is judged by CTextView alone; the colour counts only
    // when there is no text.
    return CTextView::CanAcceptDrag(drag) || (!DragCarriesText(drag) && DragHasColor(drag));
}

OSErr CZendrelTextView::ReceiveDrop(DragRef drag, bool droppedOnSource, bool copy) {
    const SInt32 offset = GetDropCaretOffset();
    // Repeats the tests of CanAcceptDrag for a colour alone. With a negative offset there is no
    // insertion point, and the drop goes straight to CTextView.
    if (offset >= 0 && IsModifiable() && !DragCarriesText(drag) && DragHasColor(drag)) {
        OSStatus err = noErr;
        // The offset is capped at the text's end: 120 in a text of 100 characters becomes 100.
        ObjectRef<CFStringRef> text =
            Adopt(CopyColorDropText(drag, GetTextStorage(), std::min(offset, GetTextStorage()->GetTextLength()), &err));
        if (!text)
            return OSErr(err);
        auto item = std::make_unique<CPEDropItem>();
        item->SetText(text.Get(), false);
        // The item's text must be set before this, since the move gives the item away. On false
        // the drop ends here with noErr; otherwise CTextView::ReceiveDrop carries on with it.
        if (!AddPendingDropItem(std::move(item)))
            return noErr;
    }
    return CTextView::ReceiveDrop(drag, droppedOnSource, copy);
}

OSStatus CZendrelTextView::ObeyModifierShortcut(UInt32 modifiers) {
    if (modifiers != kCommandAndOption)
        return noErr;
    int result = noErr;
    ObeyCommand(kFindSelectionCommand, &result);
    return result;
}

OSStatus CZendrelTextView::CopyDocumentURL() {
    CTextDocument* document = GetDocument();
    OSErr err = noErr;
    auto url = Adopt(document ? document->CopyFileURL(&err) : nullptr);
    // The alert sound is the whole report: the caller gets noErr, and the clipboard is left as it
    // was.
    if (!url) {
        PlayAlertSound();
        return noErr;
    }
    // The URL's string keeps its escapes; a question mark in a name is escaped too.
    auto text = Adopt(CFStringCreateMutableCopy(nullptr, 0, CFURLGetString(url.Get())));
    // An unescaped question mark would be read as the start of a URL's query, so "what?.txt" must
    // become "what%3F.txt".
    CFStringFindAndReplace(text.Get(), CFSTR("?"), CFSTR("%3F"), CFRangeMake(0, CFStringGetLength(text.Get())), 0);
    CClipboardManager* clipboards = CClipboardManager::Shared();
    return clipboards ? clipboards->PutText(false, text.Get()) : OSStatus(paramErr);
}


// A change may be announced under the plain key or under the key made for one language; a change
// for another language than this text's does not match.
bool CZendrelTextView::IsPreferenceKey(CFStringRef changed, CFStringRef key) {
    if (!changed)
        return false;
    if (CFStringCompare(changed, key, 0) == kCFCompareEqualTo)
        return true;
    auto forLanguage = Adopt(CPrefManager::CopyKeyForLanguage(GetTextStorage()->GetLanguageCode(), key));
    return forLanguage && CFStringCompare(changed, forLanguage.Get(), 0) == kCFCompareEqualTo;
}

void CZendrelTextView::DocumentPreferenceChanged(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs || !key)
        return;
    const OSType language = GetTextStorage()->GetLanguageCode();
    const bool font = IsPreferenceKey(key, CFSTR("XQEditorFont"));
    if (font || IsPreferenceKey(key, CFSTR("EditorDefaultTabWidth")) ||
        IsPreferenceKey(key, CFSTR("EditorLineSpacingMultiplier"))) {
        // For the line spacing key alone, font and tab width are both unmatched, so this is true:
        // 0 is passed in place of the tab width and the line number bars are redrawn.
        const bool spacingOnly = !font && !IsPreferenceKey(key, CFSTR("EditorDefaultTabWidth"));
        SInt16 tabWidth = 0;
        NSFont* display = prefs->GetTextDisplayFont(language, &tabWidth);
        SetFontAndTabWidth(display, spacingOnly ? 0 : tabWidth, 0);
        if (spacingOnly)
            InvalidateLineNumberBars();
    } else if (IsPreferenceKey(key, CFSTR("EditorCheckSpellingAsYouType"))) {
        // Read for the document here, not just for its language as in ListenToMessage.
        SetCheckSpellingAsYouType(prefs->GetBooleanForDocument(GetDocument(), CFSTR("EditorCheckSpellingAsYouType")));
    }
}

void CZendrelTextView::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    auto is = [message](CFStringRef name) {
        return message && CFStringCompare(message, name, 0) == kCFCompareEqualTo;
    };
    if (is(kMsgPrefChanged) || is(kMsgPrefRemoved)) {
        try {
            if (param)
                DocumentPreferenceChanged(static_cast<const PrefChangeParam*>(param)->key);
        } catch (const Exception& exception) {
            // The exception stops here, so CTextView still hears of the preference change below.
            LogErrorAtLocation(CODE_LOCATION, exception.GetError());
        }
    } else if (is(kMsgDocumentSaved) || is(kMsgDocumentOpenComplete)) {
        // Until the document's saved state has chosen, the language's preference decides.
        if (!fSpellingDecided) {
            // Runs once per view: the flag set afterwards keeps later saves from overwriting the
            // spelling setting. Without a preference manager spelling is turned off.
            CPrefManager* prefs = CPrefManager::Shared();
            SetCheckSpellingAsYouType(prefs && prefs->GetBooleanForLanguage(GetTextStorage()->GetLanguageCode(),
                                                                          CFSTR("EditorCheckSpellingAsYouType")));
            fSpellingDecided = true;
        }
        return;
    } else if (is(CFSTR("TextStorageTagsChanged"))) {
        if (GetViewManager())
            Invalidate();
        return;
    }
    CTextView::ListenToMessage(message, object, param);
}

// Tries the sources from most to least specific and answers the first that yields a title. With
// windowTitleOnly the remote URL and the full path are skipped, but a file's name is still used.
CFStringRef CZendrelTextView::CopyPrintTitle(const AERecord& options, bool windowTitleOnly) {
    if (!windowTitleOnly)
        if (CFStringRef remote = CopyRemoteURLOfWindow())
            return remote;
    CTextDocument* document = GetDocument();
    if (!document)
        return CTextView::CopyPrintTitle(options, windowTitleOnly);
    if (document->HasFile()) {
        OSErr err = noErr;
        ObjectRef<CFURLRef> url = Adopt(document->CopyFileURL(&err));
        if (url && !windowTitleOnly && CAERecord::Over(options).GetBoolean('Ppth', false, kAEFlagQuiet))
            if (auto path = Adopt(CFURLCopyFileSystemPath(url.Get(), kCFURLPOSIXPathStyle)))
                return CFStringCreateByAbbreviatingWithTildeInPath(nullptr, path.Get());
        if (url) {
            // An empty last component is released, and the title falls through to the document's
            // display name, as it does when there is no URL.
            if (CFStringRef name = CFURLCopyLastPathComponent(url.Get()); name && CFStringGetLength(name) > 0)
                return name;
            else if (name)
                CFRelease(name);
        }
    }
    return document->CopyDisplayName();
}

// The remote URL ('ArUR' of the window's 'FTP\xA5' record) of a window
// that shows a document from a server (its 'FTP?' true), +1; else null.
CFStringRef CZendrelTextView::CopyRemoteURLOfWindow() {
    CWindow* window = CView::GetWindow();
    if (!window)
        return nullptr;
    CAEDesc remote;
    // The answered type is checked before the bytes are read, so a property of another type counts
    // as not remote.
    if (window->GetPropertyData('FTP?', remote, typeBoolean, kAEFlagQuiet | kAEFlagCoercionQuiet, nullptr,
                                nullptr) != typeBoolean)
        return nullptr;
    Boolean isRemote = false;
    if (AEGetDescData(remote.Ptr(), &isRemote, sizeof isRemote) != noErr || !isRemote)
        return nullptr;
    CAEDesc record;
    if (window->GetPropertyData(DescType(0x465450A5), record, typeAERecord, kAEFlagQuiet | kAEFlagCoercionQuiet,
                                nullptr, nullptr) != typeAERecord)
        return nullptr;
    // A null answer sends CopyPrintTitle on to the document's own names.
    return CAERecord::Over(*record.Ptr()).CopyCFString('ArUR', kAEFlagQuiet);
}
