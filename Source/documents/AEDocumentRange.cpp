/*
 * Resolves a range of documents by position for scripting, and closes such a range as a unit.
 * Positions start at 1 and are looked up afresh in the document manager, so they can shift once a
 * document closes; Close therefore gathers smart pointers first and works from that vector. It
 * then goes in stages: documents that need no question, changed ones after a single confirmation,
 * and project documents last.
 */
#include "documents/AEDocumentRange.h"

#include "documents/CDocument.h"
#include "documents/DocumentConfirmations.h"
#include "documents/MAEDocManager.h"
#include "foundation/Exception.h"
#include "foundation/VArray.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/MAEWindow.h"
#include "scripting/TAEList.h"
#include "scripting/TAEServerEvent.h"

namespace {

constexpr OSType kClassWindow = 'cwin';

MAEDocManager& Manager() {
    MAEDocManager* manager = MAEDocManager::Get();
    // The call in this branch must not return, since the pointer is dereferenced next.
    // CountElementsOfClass and GetDocumentAt test for null themselves and answer 0 or empty
    // instead.
    if (!manager)
        TObject::NilObjectReference();
    return *manager;
}

// Asked again at each stage, because a document still in the vector may have been closed
// meanwhile. It also holds project documents back for the last stage.
bool IsClosableDocument(CDocument* document) { return document->IsOpen() && !document->IsProjectDocument(); }

}  // namespace

SmartPtr<AEDocumentRange> AEDocumentRange::New(OSType cls, SInt32 start, SInt32 stop, AEValueKind kind,
                                               AEValue* container, MAEDocManager* manager) {
    return SmartPtr<AEDocumentRange>(new AEDocumentRange(cls, start, stop, kind, container, manager));
}

AEDocumentRange::AEDocumentRange(OSType cls, SInt32 first, SInt32 last, AEValueKind valueKind, AEValue* inside,
                                 MAEDocManager* maker)
    : AEElementRange(cls, first, last, valueKind, inside), manager(maker) {}

// --- Items -----------------------------------------------------------------------------------

long AEDocumentRange::CountElementsOfClass() {
    MAEDocManager* registry = MAEDocManager::Get();
    return registry ? registry->CountDocuments(elementClass) : 0;
}

SmartPtr<CDocument> AEDocumentRange::GetDocumentAt(long position) {
    MAEDocManager* registry = MAEDocManager::Get();
    if (!registry || position <= 0)
        return {};
    return registry->GetNthDocument(position, elementClass);
}

SmartPtr<AEValue> AEDocumentRange::GetElementAt(long position) {
    return SmartPtr<AEValue>(GetDocumentAt(position).Get());
}

std::vector<SmartPtr<AEValue>> AEDocumentRange::CollectElementsForEvent(long first, long last) {
    // Items here follow window order, while GetDocumentAt uses the registry's own numbering.
    SmartPtr<TAEValueList> inWindowOrder =
        Manager().ListDocumentsInWindowOrderWithCallback(elementClass, nullptr, nullptr, 0);
    const long listed = inWindowOrder->CountItems();
    std::vector<SmartPtr<AEValue>> documents;
    // Limits the range to what is listed: with three documents, first 0 and last 9 visit items 1,
    // 2 and 3. A last below first gives an empty result.
    for (long index = first < 1 ? 1 : first; index <= last && index <= listed; ++index)
        if (SmartPtr<AEValue> document = inWindowOrder->GetItem(index, 0, 0, nullptr))
            documents.push_back(document);
    return documents;
}

void AEDocumentRange::AppendItemSpecifiers(CAEList& out) {
    long first = 0, last = 0;
    NormalizeBounds(first, last);
    for (long index = first; index <= last; ++index) {
        SmartPtr<CDocument> document = GetDocumentAt(index);
        if (!document)
            continue;
        CAEObjectSpecifier specifier;
        // A document that cannot make a specifier is left out, so the list may end up shorter than
        // the range.
        if (document->MakeSpecifier(specifier, 0, nullptr, nullptr))
            out.AppendDesc(specifier);
    }
}

// --- Closing ---------------------------------------------------------------------------------

// The changed documents left in the list are asked about once; with "save"
// as the option they are all saved without a question. False when the user
// cancels or a save fails.
bool AEDocumentRange::ConfirmAndSaveChanged(std::vector<SmartPtr<CDocument>>& documents, int savingOption,
                                            TAEServerEvent* event) {
    // Both arrays hold raw pointers, which rely on the smart pointers in documents staying in
    // place during this call.
    VArray<CDocument*> changed;
    VArray<CDocument*> toSave;
    for (size_t i = documents.size(); i-- > 0;) {
        CDocument* document = documents[i].Get();
        if (IsClosableDocument(document) && document->IsDirty())
            if (OSErr err = changed.AppendItem(document))
                RaiseOSErr(CODE_LOCATION, err);
    }
    if (changed.GetCount() == 0)
        return true;
    // Starting from the save answer lets the path without a question share the saving loop below.
    int answer = kConfirmCloseSave;
    if (savingOption == kAESaveOptionSave) {
        for (SInt32 i = 0; i < changed.GetCount(); ++i)
            if (OSErr err = toSave.AppendItem(changed.GetItemAt(i)))
                RaiseOSErr(CODE_LOCATION, err);
    } else {
        answer = ConfirmMultiClose(nullptr, &changed, &toSave, nullptr);
    }
    if (answer == kConfirmCloseCancel)
        return false;
    // An answer that is neither cancel nor save lets the close go on with nothing saved.
    if (answer != kConfirmCloseSave)
        return true;
    // Stops at the first failed save. Documents saved before it stay saved, and Close returns
    // before its later stages.
    for (SInt32 i = 0; i < toSave.GetCount(); ++i)
        if (!toSave.GetItemAt(i)->Save(nullptr, event))
            return false;
    return true;
}

bool AEDocumentRange::Close(int savingOption, TAEServerEvent* event) {
    MAEDocManager& registry = Manager();
    long first = 0, last = 0;
    NormalizeBounds(first, last);
    std::vector<SmartPtr<CDocument>> documents;
    for (long index = first; index <= last; ++index)
        if (SmartPtr<CDocument> document = GetDocumentAt(index))
            documents.push_back(document);

    // The clean documents (every one with "do not save") close at once.
    for (size_t i = documents.size(); i-- > 0;) {
        CDocument* document = documents[i].Get();
        if (!IsClosableDocument(document))
            continue;
        if (savingOption == kAESaveOptionDontSave || !document->IsDirty()) {
            // A clean document under "ask" is closed with "do not save", as it has no changes to
            // ask about.
            int option = savingOption == kAESaveOptionDontSave || savingOption == kAESaveOptionAsk
                             ? kAESaveOptionDontSave
                             : kAESaveOptionSave;
            // Going from back to front makes the erase harmless to the loop: removing index 1 of 3
            // moves only index 2, already visited. A document that refuses to close stays in the
            // vector for the later stages.
            if (registry.CloseDocument(document, option, event))
                documents.erase(documents.begin() + long(i));
        }
    }
    if (!ConfirmAndSaveChanged(documents, savingOption, event))
        return false;
    for (size_t i = documents.size(); i-- > 0;) {
        CDocument* document = documents[i].Get();
        // Saving was settled by the confirmation, so closing must not raise the question again.
        // One refusal ends the close before project documents are reached.
        if (IsClosableDocument(document) && !registry.CloseDocument(document, kAESaveOptionDontSave, event))
            return false;
    }
    // Project documents close last, through their windows.
    ScriptableWindowList* windows = GetScriptableWindowList();
    for (const SmartPtr<CDocument>& document : documents) {
        if (!document->IsOpen() || !document->IsProjectDocument())
            continue;
        SmartPtr<AEValue> window = document->GetNthWindow(kClassWindow, 1);
        auto* projectWindow = dynamic_cast<MAEWindow*>(window.Get());
        // A project document without such a window is passed over and does not make Close fail.
        if (!projectWindow || !windows)
            continue;
        // Project windows get the "ask" option whatever savingOption says.
        if (!windows->CloseWindow(projectWindow->GetWindowRef(), kAESaveOptionAsk, nullptr))
            return false;
    }
    return true;
}
