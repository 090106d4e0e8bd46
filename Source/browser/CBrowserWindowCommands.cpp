// The browser window's commands, titles, close question and the
// preferences its bars and status items follow.

#include "browser/CBrowserWindow.h"

#include "AudioToolbox/AudioServices.h"
#include "browser/MBrowserEditorBars.h"
#include "documents/CDocument.h"
#include "documents/DocumentConfirmations.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "textview/StatusItemPreferences.h"
#include "windows/WindowCommandStatus.h"

namespace {

constexpr SInt16 kWindowCommandStrings = 205;
enum : SInt16 {
    // Show and hide strings come in pairs, and the one set names what the command will do next: a
    // visible navigation bar gets item 53, a hidden one item 52.
    kShowNavigationBarItem = 52,
    kHideNavigationBarItem = 53,
    kShowEditorItem = 54,
    kHideEditorItem = 55,
};
enum : UInt32 {
    kCommand118 = 118,
    // GetCommandStatus tests 233 to 236 as one inclusive range, so a new command numbered inside
    // it would also be disabled while no file is shown.
    kFirstShownItemCommand = 233,
    kLastShownItemCommand = 236,
    kFindNextAlternateCommand = 436,
    kFindPreviousAlternateCommand = 437,
    kQuickFindCommand = 509,
};
constexpr OSType kEditingWindowClass = 'TxtW';

BrowserDocumentWindowOpener gDocumentWindowOpener = nullptr;

bool HasPrefix(CFStringRef text, CFStringRef prefix) { return text && CFStringHasPrefix(text, prefix); }

// When the string cannot be loaded the command keeps the text it has.
void SetCommandText(const HICommandExtended& command, SInt16 item) {
    if (auto text = Adopt(CFStringCreateFromStringListResource(nullptr, kWindowCommandStrings, item)))
        SetWindowCommandText(PlainCommand(command), text);
}

// The close sheet's answer goes to the caller's completion with its context,
// which is held while the sheet is up.
struct CloseQuestion {
    AECloseCompletion completion;
    MAEOpenableObject* context;
    // The context is a plain pointer, so this second reference to the same object is what keeps it
    // alive until the answer. It is null when the context is not an AEValue, and then nothing is
    // held.
    SmartPtr<AEValue> hold;
};

// Takes back ownership of the question that ConfirmCloseAsync gave up. The question is deleted
// only after the completion returns, so the held context outlasts the call.
void BrowserCloseAnswered(int answer, void* data) {
    std::unique_ptr<CloseQuestion> question(static_cast<CloseQuestion*>(data));
    question->completion(answer, question->context);
}

}  // namespace

// One opener serves all browser windows; a later call replaces it and null removes it.
void SetBrowserDocumentWindowOpener(BrowserDocumentWindowOpener opener) { gDocumentWindowOpener = opener; }

// --- Commands ------------------------------------------------------------------------------------

OSStatus CBrowserWindow::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) {
    if (!command)
        return paramErr;
    // Sets the state and answers noErr, so that each case can finish in a single return.
    const auto enable = [&](bool enabled) {
        EnableWindowCommand(PlainCommand(*command), enabled);
        return OSStatus(noErr);
    };
    // While the menu is only being matched against a key press the texts are left alone; enabling
    // is still worked out, since it decides whether the key may act.
    const bool titles = !(modifiers & kMenuContextKeyMatching);
    const UInt32 id = command->commandID;
    if (id == kCommand118)
        return enable(false);
    if (id >= kFirstShownItemCommand && id <= kLastShownItemCommand) {
        if (!fShownURL)
            return enable(false);
        return CWindow::GetCommandStatus(command, modifiers);
    }
    switch (id) {
    case kFindNextAlternateCommand:
    case kFindPreviousAlternateCommand:
    case kQuickFindCommand:
        // These states mirror ObeyCommand: with the quick-find bar up the base class decides, and
        // with the bar hidden the command is enabled because obeying it shows the bar. Without an
        // editor or bars there is nothing to show, so it is disabled.
        if (!fEditor)
            return enable(false);
        if (fBars && fBars->IsQuickFindVisible())
            return CWindow::GetCommandStatus(command, modifiers);
        return enable(fBars != nullptr);
    case kBrowserOpenInTextWindowCommand: {
        CDocument* current = GetCurrentDocument();
        // GetCurrentDocument hands over a reference, which must be given back even though only the
        // pointer's being null matters here.
        TObjectRelease(current);
        return enable(current != nullptr);
    }
    case kBrowserToggleNavigationBarCommand:
        if (titles && fBars)
            SetCommandText(*command, IsNavigationBarVisible() ? kHideNavigationBarItem : kShowNavigationBarItem);
        return enable(fBars != nullptr);
    case kBrowserToggleEditorCommand:
        if (titles && fSplitter)
            SetCommandText(*command, IsEditorVisible() ? kHideEditorItem : kShowEditorItem);
        return enable(fSplitter != nullptr);
    default:
        return CWindow::GetCommandStatus(command, modifiers);
    }
}

// The return value says whether the command was handled, while the status of the work goes to
// result. A null result is pointed at a local, so the cases below can write to it without testing.
bool CBrowserWindow::ObeyCommand(UInt32 command, int* result) {
    int ignored = noErr;
    if (!result)
        result = &ignored;
    switch (command) {
    case kFindNextAlternateCommand:
    case kFindPreviousAlternateCommand:
    case kQuickFindCommand:
        // A hidden bar is shown and the command ends there.
        if (!fEditor || !fBars || fBars->IsQuickFindVisible())
            return CWindow::ObeyCommand(command, result);
        fBars->ShowQuickFind(true);
        *result = noErr;
        return true;
    case kBrowserOpenInTextWindowCommand: {
        // The smart pointer takes its own reference before the one from GetCurrentDocument is
        // given back, so the document stays alive while another window is opened or brought
        // forward for it.
        SmartPtr<CDocument> current;
        {
            CDocument* document = GetCurrentDocument();
            current = document;
            TObjectRelease(document);
        }
        if (!current)
            return false;
        OpenDocumentInTextWindow(current.Get());
        *result = noErr;
        return true;
    }
    case kBrowserToggleNavigationBarCommand: {
        CAEObjectSpecifier self;
        // Without bars, or when the window's own specifier cannot be built, no event is sent and
        // the command counts as not handled.
        if (!fBars || !MakeSpecifier(self, 0, nullptr, nullptr))
            return false;
        // Sent to itself so that the change can be recorded.
        const Boolean visible = !IsNavigationBarVisible();
        *result = AESendToSelf('core', 'setd', 0, nullptr,
                               "'----':obj {form:prop, want:type(prop), seld:type(NavB), from:@}, data:'bool'(@)",
                               self.Ptr(), visible);
        return true;
    }
    case kBrowserToggleEditorCommand:
        if (!fSplitter)
            return false;
        *result = ToggleEmbeddedEditor();
        return true;
    default:
        return CWindow::ObeyCommand(command, result);
    }
}

// The document's first editing window comes to the front with it; without
// one the installed opener shows it in the shared window or a new one.
void CBrowserWindow::OpenDocumentInTextWindow(CDocument* document) {
    // Asks for the first window of the editing class only. A null answer, or one that is not a
    // CWindow, falls through to the opener.
    SmartPtr<AEValue> shown = document->GetNthWindow(kEditingWindowClass, 1);
    if (auto* window = dynamic_cast<CWindow*>(shown.Get())) {
        window->SetSelectedDocument(document);
        window->Select();
        return;
    }
    if (gDocumentWindowOpener)
        if (CWindow* window = gDocumentWindowOpener(document))
            window->Select();
}

// --- Titles --------------------------------------------------------------------------------------

void CBrowserWindow::SetBaseTitle(CFStringRef title) {
    // A copy is kept, so a mutable string changed later by the caller does not alter the title.
    // Null clears the base title, and the window's name is worked out again at once in both cases.
    fBaseTitle = title ? Adopt(CFStringCreateCopy(nullptr, title)) : ObjectRef<CFStringRef>();
    CDocument* current = GetCurrentDocument();
    UpdateTitleForDocument(current);
    TObjectRelease(current);
}

CFStringRef CBrowserWindow::CopyBaseTitle() const {
    return fBaseTitle ? CFStringCreateCopy(nullptr, fBaseTitle.Get()) : nullptr;
}

// With no document given and none current, the base title stands alone. For the current document
// with a base title, "notes.txt" and "Results" give "notes.txt — Results". Everything else goes to
// the base class: another document, null while one is current, or no base title.
bool CBrowserWindow::UpdateTitleForDocument(CDocument* document) {
    CDocument* current = GetCurrentDocument();
    // Released at once because the pointer is only compared from here on, not followed.
    TObjectRelease(current);
    if (!document && !current) {
        SetName(fBaseTitle ? fBaseTitle.Get() : CFSTR(""));
        return true;
    }
    if (document && document == current && fBaseTitle) {
        auto name = Adopt(document->CopyDisplayName());
        auto title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %C %@"), name ? name.Get() : CFSTR(""),
                                                    UniChar(0x2014), fBaseTitle.Get()));
        SetName(title);
        return true;
    }
    return CWindow::UpdateTitleForDocument(document);
}

CFStringRef CBrowserWindow::CopyMenuTitle() {
    CDocument* current = GetCurrentDocument();
    TObjectRelease(current);
    // The order is the reverse of the window's title: base title first, then the document's name,
    // so "Results — notes.txt".
    if (current) {
        auto name = Adopt(current->CopyDisplayName());
        return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %C %@"), fBaseTitle ? fBaseTitle.Get() : CFSTR(""),
                                        UniChar(0x2014), name ? name.Get() : CFSTR(""));
    }
    if (fBaseTitle)
        return CFStringCreateCopy(nullptr, fBaseTitle.Get());
    return CWindow::CopyMenuTitle();
}

// --- Closing -------------------------------------------------------------------------------------

OSStatus CBrowserWindow::ConfirmCloseAsync(int savingOption, AECloseCompletion completion, MAEOpenableObject* context) {
    // Only a window with removed items asks its own question; the others close by the base class's
    // rules.
    if (!fItemsRemoved)
        return CWindow::ConfirmCloseAsync(savingOption, completion, context);
    // The answer arrives after this method has returned, so both the completion and its context
    // are needed to deliver it.
    if (!context || !completion)
        return paramErr;
    auto question = std::make_unique<CloseQuestion>(
        CloseQuestion{completion, context, SmartPtr<AEValue>(dynamic_cast<AEValue*>(context))});
    // The sheet carries a plain pointer, so ownership is let go before it starts. From then on
    // exactly one place deletes the question: BrowserCloseAnswered once the sheet is up, or the
    // failure branch below.
    CloseQuestion* pending = question.release();
    const OSStatus status = ConfirmCloseController::BeginSheet(
        CFSTR("Close browser window?"), CFSTR("You have removed items from the list."), CFSTR("Close"), nullptr,
        nullptr, this, BrowserCloseAnswered, pending);
    if (status != noErr)
        delete pending;  // the sheet never came up, so no answer will come
    // noErr means that the sheet is up, not that the user agreed to close; the decision reaches
    // the completion.
    return status;
}

// --- Preferences ---------------------------------------------------------------------------------

// A switch of an item sets the window's property of the item to the
// switch's value for the editor's language; a navigation bar switch also
// decides again whether the bar shows.
void CBrowserWindow::FollowPreference(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!key || !prefs)
        return;
    if (fEditor) {
        CTextStorage* storage = GetEditorTextView()->GetTextStorage();
        // An editor without a text storage uses language code 0 for the lookup.
        const OSType language = storage ? storage->GetLanguageCode() : 0;
        for (const StatusItemPreference& row : StatusItemPreferences())
            if (CFEqual(row.key, key)) {
                SetBooleanProperty(row.property, prefs->GetBooleanForLanguage(language, row.key));
                break;
            }
    }
    if (!HasPrefix(key, CFSTR("NavbarShow")) || !fBars)
        return;
    // The bar is wanted as long as at least one NavbarShow switch is on. With two on, turning one
    // off leaves the bar in place; turning off the second hides it. This reads the general values,
    // not those of the editor's language, and a switch never set counts as off.
    bool wanted = false;
    for (const StatusItemPreference& row : StatusItemPreferences())
        wanted = wanted || (HasPrefix(row.key, CFSTR("NavbarShow")) && prefs->GetBooleanWithDefault(row.key, false));
    // The bar is touched only when its visibility really changes, so switching one item among
    // several does not set it again.
    if (wanted != fBars->IsNavigationBarVisible())
        fBars->SetNavigationBarVisible(wanted);
}
