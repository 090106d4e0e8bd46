// Closing an editing window of several documents: one question for all
// changed documents, or, when none changed, whether to close a window that
// holds several; the documents chosen are saved before the window closes.
// A window of one document asks as any window does (its document's question).

#include "editingwindow/CTolvarEditingWindow.h"

#include "CoreFoundation/CFBundle.h"
#include "HIToolbox/Dialogs.h"
#include "documents/CDocument.h"
#include "documents/DocumentConfirmations.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/MAEApplication.h"

namespace {

// The confirmations count the window's documents of this class: below two they hand over to
// CTextWindow, from two up the handling in these methods applies.
constexpr OSType kAnyTextDocumentClass = 'TxD*';
// The option that only reports: nothing is asked, no document is put on the close list and an
// attached sheet does not matter. It is also the upper bound that ConfirmCloseAsync and
// ResolveSaveOption test against, so an option numbered above it is turned away there.
constexpr int kSaveOptionCheckOnly = 3;
constexpr SInt16 kCloseStrings = 2000;
constexpr SInt16 kCloseMessageItem = 24;
constexpr SInt16 kCloseExplanationItem = 25;
constexpr SInt16 kCloseButtonItem = 26;
constexpr long kNamesListedInFull = 5;
constexpr long kTrailerThreshold = 3;  // fewer left over than this are all named

// Without an application object of the expected class the answer is false, so the close question
// is still asked.
bool ApplicationQuitting() {
    auto* application = dynamic_cast<MAEApplication*>(AEValue::GetApplication(0).Get());
    return application && application->IsQuitting();
}

// The string-list item with the arguments put in for its format.
template <class... Arguments>
ObjectRef<CFStringRef> FormattedItem(SInt16 item, Arguments... arguments) {
    // A missing string gives an empty reference, which callers must be ready to replace. The
    // arguments pass unchecked through C varargs, so their types have to match the string's format
    // exactly; this is why counts are cast to long.
    auto format = Adopt(CFStringCreateFromStringListResource(nullptr, kCloseStrings, item));
    if (!format)
        return {};
    // Text without arguments is returned as it stands, so a percent sign in it is not taken for a
    // format.
    if constexpr (sizeof...(arguments) == 0)
        return format;
    else
        return Adopt(CFStringCreateWithFormat(nullptr, nullptr, format, arguments...));
}

// Answers without asking: one changed document is enough for cancel, none gives "don't save",
// meaning that the window could close as it is.
int CheckOnly(SInt32 dirtyCount) { return dirtyCount > 0 ? kAEAnswerCancel : kAEAnswerDontSave; }

// The asynchronous question's completion, called at once (questions are answered before they return).
struct CloseAnswer {
    AECloseCompletion completion;
    MAEOpenableObject* context;
    // The data pointer leads back to a record in ConfirmCloseAsync's stack frame, so it is valid
    // only until that call returns.
    static void Answered(int answer, void* data) {
        auto* self = static_cast<CloseAnswer*>(data);
        self->completion(answer, self->context);
    }
};

}  // namespace

// Empties the array before filling it, so callers may pass one used before. The pointers are not
// counted: they hold good only while the documents stay in the list. On an error the array may be
// partly filled.
OSErr CTolvarEditingWindow::CollectDirtyDocuments(VArray<CDocument*>& out) const {
    if (OSErr err = out.RemoveAllItems())
        return err;
    for (const MDInfo& record : fDocuments) {
        CDocument* document = record.document.Get();
        // A changed document that a second window also shows loses nothing when this one closes,
        // so it is left out of the question.
        if (document->IsDirty() && document->CountWindows('cwin') < 2)
            if (OSErr err = out.AppendItem(document))
                return err;
    }
    return noErr;
}

OSErr CTolvarEditingWindow::ClearDocumentArray() { return fDirtyDocuments.RemoveAllItems(); }

// The answer itself is not used here. Emptying the array keeps uncounted pointers to documents
// that may now close from staying behind in the window.
void CTolvarEditingWindow::CloseSheetAnswered(int) { ClearDocumentArray(); }

// With several documents the window is changed only if closing it would lose changes, which is the
// same test the close question uses.
bool CTolvarEditingWindow::IsDirty() {
    if (HasDocumentOfClass(kAnyTextDocumentClass) < 2)
        return CTextWindow::IsDirty();
    VArray<CDocument*> dirty;
    return CollectDirtyDocuments(dirty) == noErr && dirty.GetCount() > 0;
}

CFStringRef CTolvarEditingWindow::CopyDocumentListText() {
    const std::vector<MDInfo> ordered = GetDocumentsInDisplayOrder();
    const long count = long(ordered.size());
    // Up to seven names are listed in full, because a remainder of one or two is not worth a
    // trailer: with 7 documents 7 - 5 = 2 is below 3, so all 7 are named; with 8 the remainder is
    // 3, so 5 are named and the trailer counts 3.
    const long named = count - kNamesListedInFull < kTrailerThreshold ? count : kNamesListedInFull;
    CFMutableStringRef text = CFStringCreateMutable(nullptr, 0);
    for (long i = 0; i < named; ++i) {
        auto name = Adopt(ordered[size_t(i)].document->CopyDisplayName());
        // The line break goes before each name but the first, so the text does not end in one. A
        // document without a name leaves an empty line.
        if (i > 0)
            CFStringAppend(text, CFSTR("\n"));
        if (name)
            CFStringAppend(text, name);
    }
    if (named < count) {
        auto format = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), CFSTR("MDI_CONFIRM_CLOSE_TRAILER"),
                                                        CFSTR(""), nullptr));
        auto trailer = format ? Adopt(CFStringCreateWithFormat(nullptr, nullptr, format, long(count - named)))
                              : ObjectRef<CFStringRef>();
        if (trailer && CFStringGetLength(trailer) > 0) {
            CFStringAppend(text, CFSTR("\n"));
            CFStringAppend(text, trailer);
        }
    }
    return text;
}

// Drops what an earlier asynchronous question left, then gathers the changed documents afresh. The
// sheet test comes before the gathering, and a mere check passes it because it puts up no question
// of its own.
void CTolvarEditingWindow::StartConfirmation(int savingOption, VArray<CDocument*>& out) {
    ClearDocumentArray();
    if (savingOption != kSaveOptionCheckOnly && IsDocumentModalTarget())
        RaiseOSErr(CODE_LOCATION, kCloseWithSheetErr);
    if (OSErr err = CollectDirtyDocuments(out))
        RaiseOSErr(CODE_LOCATION, err);
}

// Replaces the close list, which SaveForClose later walks, so nothing chosen in an earlier,
// cancelled close is saved by this one.
void CTolvarEditingWindow::SetSaveOnCloseList(const VArray<CDocument*>& documents) {
    VArray<CDocument*>& list = GetCloseList();
    if (OSErr err = list.RemoveAllItems())
        RaiseOSErr(CODE_LOCATION, err);
    for (SInt32 i = 0; i < documents.GetCount(); ++i)
        if (OSErr err = list.AppendItem(documents.GetItemAt(i)))
            RaiseOSErr(CODE_LOCATION, err);
}

// Reached only when no document needs saving, so the answer is either cancel or "don't save".
// Raises when the alert cannot be made or run; the window then stays open unless the caller
// decides otherwise.
int CTolvarEditingWindow::AskToCloseWindowOfDocuments(TAEServerEvent*) {
    Select();
    auto message = FormattedItem(kCloseMessageItem, long(fDocuments.size()));
    auto names = Adopt(CopyDocumentListText());
    auto explanation = FormattedItem(kCloseExplanationItem, names.Get());
    auto closeTitle = FormattedItem(kCloseButtonItem);
    AlertStdCFStringAlertParamRec params{};
    GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne);
    params.defaultText = closeTitle ? closeTitle.Get() : CFSTR("Close");
    // This constant is a marker that tells the alert to use its standard Cancel title, not a real
    // string, so it must not be retained, released or read.
    params.cancelText = reinterpret_cast<CFStringRef>(kAlertDefaultCancelText);
    params.defaultButton = kAlertStdAlertOKButton;
    params.cancelButton = kAlertStdAlertCancelButton;
    params.position = kWindowAlertPositionOnParentWindow;
    DialogRef alert = nullptr;
    if (OSStatus status = CreateStandardAlert(kAlertNoteAlert, message ? message.Get() : CFSTR("Close the window?"),
                                              explanation, &params, &alert))
        RaiseOSErr(CODE_LOCATION, status);
    DialogItemIndex hit = 0;
    if (OSStatus status = RunStandardAlert(alert, nullptr, &hit))
        RaiseOSErr(CODE_LOCATION, status);
    // Only the Cancel button keeps the window open; any other item closes it.
    return hit == kAlertStdAlertCancelButton ? kAEAnswerCancel : kAEAnswerDontSave;
}

int CTolvarEditingWindow::ConfirmClose(int savingOption, AEFileRecord* file, TAEServerEvent* event) {
    if (HasDocumentOfClass(kAnyTextDocumentClass) < 2)
        return CTextWindow::ConfirmClose(savingOption, file, event);
    VArray<CDocument*> dirty;
    StartConfirmation(savingOption, dirty);
    switch (savingOption) {
        case kSaveOptionCheckOnly:
            return CheckOnly(dirty.GetCount());
        case kAESaveOptionSave:
            // Saving was requested outright, so nobody is asked. With no changed documents the
            // list is empty, and SaveForClose succeeds without saving.
            SetSaveOnCloseList(dirty);
            SetSuspendedEvent(event);
            return kAEAnswerSave;
        case kAESaveOptionAsk:
            break;
        default:
            return kAEAnswerDontSave;
    }
    if (dirty.GetCount() > 0) {
        // The question receives this list to hold the documents chosen, so leftovers must go
        // first.
        GetCloseList().RemoveAllItems();
        SetSuspendedEvent(event);
        Select();
        return ConfirmMultiClose(nullptr, &dirty, &GetCloseList(), this);
    }
    // While quitting, a window of clean documents closes without a question.
    if (ApplicationQuitting() || !AsksBeforeClosingWindow())
        return kAEAnswerDontSave;
    return AskToCloseWindowOfDocuments(event);
}

OSStatus CTolvarEditingWindow::ConfirmCloseAsync(int savingOption, AECloseCompletion completion,
                                                 MAEOpenableObject* context) {
    if (HasDocumentOfClass(kAnyTextDocumentClass) < 2)
        return CTextWindow::ConfirmCloseAsync(savingOption, completion, context);
    // An option outside the four would leave the close waiting for ever.
    if (!completion || !context || savingOption < 0 || savingOption > kSaveOptionCheckOnly)
        return paramErr;
    // Keeps the context alive until the completion has used it, even if closing releases other
    // references.
    SmartPtr<TObject> held(context);
    try {
        // Fills the member array, not a local one, and turns exceptions into a status. When an
        // error is returned from here the completion has not been called.
        StartConfirmation(savingOption, fDirtyDocuments);
    } catch (const Exception& e) {
        return e.GetError();
    }
    int choice = kAEAnswerDontSave;
    try {
        switch (savingOption) {
            case kAESaveOptionSave:
                SetSaveOnCloseList(fDirtyDocuments);
                SetSuspendedEvent(nullptr);
                choice = kAEAnswerSave;
                break;
            case kAESaveOptionDontSave:
                break;
            case kSaveOptionCheckOnly:
                choice = CheckOnly(fDirtyDocuments.GetCount());
                break;
            default:
                if (fDirtyDocuments.GetCount() > 0) {
                    GetCloseList().RemoveAllItems();
                    SetSuspendedEvent(nullptr);
                    Select();
                    CloseAnswer answer{completion, context};
                    // This path returns directly because the question calls the completion through
                    // CloseAnswer; falling through to the call at the end would answer twice.
                    return ConfirmMultiCloseAsync(nullptr, &fDirtyDocuments, &GetCloseList(), this,
                                                  CloseAnswer::Answered, &answer);
                }
                if (!ApplicationQuitting() && AsksBeforeClosingWindow())
                    choice = AskToCloseWindowOfDocuments(nullptr);
                break;
        }
    } catch (const Exception& e) {
        return e.GetError();
    }
    // Outside the try block, so an exception raised by the completion is not mistaken for a failed
    // question.
    completion(choice, context);
    return noErr;
}

// Asks document by document, unlike ConfirmClose with its single question. Those to be saved are
// collected in the close list for SaveForClose.
int CTolvarEditingWindow::ResolveSaveOption(int savingOption, AEFileRecord* file, TAEServerEvent* event) {
    if (HasDocumentOfClass(kAnyTextDocumentClass) < 2)
        return CTextWindow::ResolveSaveOption(savingOption, file, event);
    if (savingOption > kSaveOptionCheckOnly)
        return kAEAnswerStopQuietly;
    VArray<CDocument*> dirty;
    if (OSErr err = CollectDirtyDocuments(dirty))
        RaiseOSErr(CODE_LOCATION, err);
    if (savingOption == kSaveOptionCheckOnly)
        return CheckOnly(dirty.GetCount());
    if (savingOption == kAESaveOptionDontSave || dirty.GetCount() == 0)
        return kAEAnswerDontSave;
    Select();
    VArray<CDocument*>& list = GetCloseList();
    if (OSErr err = list.RemoveAllItems())
        RaiseOSErr(CODE_LOCATION, err);
    SetSuspendedEvent(event);
    for (SInt32 i = 0; i < dirty.GetCount(); ++i) {
        CDocument* document = dirty.GetItemAt(i);
        const int answer = document->ResolveSaveOption(savingOption, nullptr, event);
        // One cancel ends the round at once; the documents after it are not asked.
        if (answer == kAEAnswerCancel)
            return kAEAnswerCancel;
        if (answer == kAEAnswerSave)
            if (OSErr err = list.AppendItem(document))
                RaiseOSErr(CODE_LOCATION, err);
    }
    return list.GetCount() > 0 ? kAEAnswerSave : kAEAnswerDontSave;
}

// The documents chosen are saved, nothing else (the current one only when chosen).
bool CTolvarEditingWindow::SaveForClose(AEFileRecord* file, TAEServerEvent* event) {
    if (HasDocumentOfClass(kAnyTextDocumentClass) < 2)
        return CTextWindow::SaveForClose(file, event);
    VArray<CDocument*>& list = GetCloseList();
    // Stops at the first document that fails, and those before it stay saved. The caller's file
    // record is not passed on, since one destination cannot serve several documents.
    for (SInt32 i = 0; i < list.GetCount(); ++i)
        if (!list.GetItemAt(i)->SaveForClose(nullptr, event))
            return false;
    return true;
}
