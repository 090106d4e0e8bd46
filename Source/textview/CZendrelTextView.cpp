#include "textview/CZendrelTextView.h"

#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "documents/CTextDocument.h"
#include "scripting/CAERecord.h"
#include "textview/CClipboardManager.h"
#include "textview/TextViewCommands.h"
#include "windows/WindowCommandStatus.h"

namespace {

constexpr UInt32 kFindSelectionCommand = 404;
constexpr UInt32 kCommandAndOption = 0x900;
constexpr DescType kShellWorksheetClass = 'ShlD';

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
        if ((rule.offWithoutFile && HasNoFile()) || (rule.offInShell && IsShellWorksheet()))
            return false;
        CPrefManager* prefs = CPrefManager::Shared();
        return prefs && prefs->GetBooleanForLanguage(GetTextStorage()->GetLanguageCode(), rule.preference);
    }
    return false;
}

OSStatus CZendrelTextView::ObeyModifierShortcut(UInt32 modifiers) {
    if (modifiers != kCommandAndOption)
        return noErr;
    int result = noErr;
    ObeyCommand(kFindSelectionCommand, &result);
    return result;
}

OSStatus CZendrelTextView::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers,
                                            bool windowIsUserFocus) {
    if (command && command->commandID == kCmdCopyURL) {
        if (!windowIsUserFocus)
            return eventNotHandledErr;
        EnableWindowCommand(PlainCommand(*command), GetDocument() != nullptr);
        return noErr;
    }
    return CTextView::GetCommandStatus(command, modifiers, windowIsUserFocus);
}

bool CZendrelTextView::ObeyCommand(UInt32 command, int* result) {
    if (command != kCmdCopyURL)
        return CTextView::ObeyCommand(command, result);
    const OSStatus status = CopyDocumentURL();
    if (result)
        *result = status;
    return true;
}

OSStatus CZendrelTextView::CopyDocumentURL() {
    CTextDocument* document = GetDocument();
    OSErr err = noErr;
    auto url = Adopt(document ? document->CopyFileURL(&err) : nullptr);
    if (!url) {
        PlayAlertSound();
        return noErr;
    }
    // The URL's string keeps its escapes; a question mark in a name is escaped too.
    auto text = Adopt(CFStringCreateMutableCopy(nullptr, 0, CFURLGetString(url.Get())));
    CFStringFindAndReplace(text.Get(), CFSTR("?"), CFSTR("%3F"), CFRangeMake(0, CFStringGetLength(text.Get())), 0);
    CClipboardManager* clipboards = CClipboardManager::Shared();
    return clipboards ? clipboards->PutText(false, text.Get()) : OSStatus(paramErr);
}


void CZendrelTextView::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (message && CFStringCompare(message, CFSTR("TextStorageTagsChanged"), 0) == kCFCompareEqualTo) {
        if (GetViewManager())
            Invalidate();
        return;
    }
    CTextView::ListenToMessage(message, object, param);
}
