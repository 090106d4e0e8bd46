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
#include "scripting/MAEWindowManager.h"
#include "scripting/TAEList.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CWindow.h"

namespace {

constexpr OSStatus kInvalidIndexErr = -1719;     // errAEIllegalIndex
constexpr OSStatus kCannotSaveRangeErr = -1708;  // errAEEventNotHandled
constexpr OSStatus kIndexTooLargeErr = -10007;   // errAEIndexTooLarge
constexpr OSStatus kNoSuchObjectErr = -1728;     // errAENoSuchObject
constexpr AEValueKind kKindObject = 17;
constexpr OSType kClassWindow = 'cwin';

bool IsEvent(const TAEServerEvent& event, DescType eventClass, DescType eventID) {
    return event.GetEventClass() == eventClass && event.GetEventID() == eventID;
}

long Absolute(long index, long count) { return index < 0 ? count + 1 + index : index; }

MAEDocManager& Manager() {
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager)
        TObject::NilObjectReference();
    return *manager;
}

bool IsClosableDocument(CDocument* document) { return document->IsOpen() && !document->IsProjectDocument(); }

}  // namespace

SmartPtr<AEDocumentRange> AEDocumentRange::New(OSType cls, SInt32 start, SInt32 stop, AEValueKind kind,
                                               AEValue* container, MAEDocManager* manager) {
    return SmartPtr<AEDocumentRange>(new AEDocumentRange(cls, start, stop, kind, container, manager));
}

AEDocumentRange::AEDocumentRange(OSType cls, SInt32 first, SInt32 last, AEValueKind valueKind, AEValue* inside,
                                 MAEDocManager* maker)
    : documentClass(cls), start(first), stop(last), manager(maker), kind(valueKind) {
    InitIdentity();
    container = inside;
    if (container)
        container->Retain();
}

AEDocumentRange::~AEDocumentRange() {
    if (container)
        container->Release();
}

// --- Items -----------------------------------------------------------------------------------

long AEDocumentRange::CountDocumentsOfClass() {
    MAEDocManager* registry = MAEDocManager::Get();
    return registry ? registry->CountDocuments(documentClass) : 0;
}

void AEDocumentRange::NormalizeBounds(long& first, long& last) {
    long count = CountDocumentsOfClass();
    first = start;
    last = stop;
    if (!AEValue::ResolveItemIndex(&first, kAEFlagQuiet, &count) ||
        !AEValue::ResolveItemIndex(&last, kAEFlagQuiet, &count))
        RaiseOSErr(CODE_LOCATION, kInvalidIndexErr);
}

SmartPtr<CDocument> AEDocumentRange::GetDocumentAt(long position) {
    MAEDocManager* registry = MAEDocManager::Get();
    if (!registry || position <= 0)
        return {};
    return registry->GetNthDocument(position, documentClass);
}

long AEDocumentRange::CountItems() {
    long count = CountDocumentsOfClass();
    long first = Absolute(start, count);
    long last = Absolute(stop, count);
    // A bound that names no position (0, or before the first document) holds nothing.
    if (first < 1 || last < 1)
        return 0;
    long span = last - first + 1;
    return span > 0 ? span : 0;
}

SmartPtr<AEValue> AEDocumentRange::GetItem(long index, AEFlags flags, DescType, AETypeList*) {
    // Items are counted within the range: an index outside 1 to the range's
    // count names no document, even when a document sits at that position.
    long count = CountDocumentsOfClass();
    long items = CountItems();
    if (index < 0)
        index += items + 1;
    if (index <= 0 || index > items) {
        RaiseOrReturn(index, flags, kIndexTooLargeErr);
        return {};
    }
    return SmartPtr<AEValue>(GetDocumentAt(index + Absolute(start, count) - 1).Get());
}

void AEDocumentRange::AppendItemSpecifiers(CAEList& out) {
    long first = 0, last = 0;
    NormalizeBounds(first, last);
    for (long index = first; index <= last; ++index) {
        SmartPtr<CDocument> document = GetDocumentAt(index);
        if (!document)
            continue;
        CAEObjectSpecifier specifier;
        if (document->MakeSpecifier(specifier, 0, nullptr, nullptr))
            out.AppendDesc(specifier);
    }
}

// --- Identity and specifiers -----------------------------------------------------------------

AEValueKind AEDocumentRange::GetKind(AEFlags, DescType) { return kind; }

DescType AEDocumentRange::GetClass() { return documentClass; }

SmartPtr<AEValue> AEDocumentRange::GetContainer(OSErr) {
    if (container)
        return SmartPtr<AEValue>(container);
    return AEValue::GetApplication(kNoSuchObjectErr);
}

bool AEDocumentRange::MakeItemSpecifier(long index, CAEObjectSpecifier& out, AEFlags flags, void* context,
                                        AEValue* via) {
    if (!MakeSpecifier(out, flags, context, via))
        return false;
    out.SetIndex(documentClass, index + Absolute(start, CountDocumentsOfClass()) - 1, -1);
    return true;
}

bool AEDocumentRange::MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec*, AEFlags, void*, AEValue*) {
    inout.SetRange(documentClass, start, stop, -1);
    return true;
}

// --- Properties ------------------------------------------------------------------------------

AEValueKind AEDocumentRange::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                             AEFlags flags, void* context) {
    if (prop == 'ID  ')
        return 0;
    return MAEOpenableObject::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
}

DescType AEDocumentRange::GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType) {
    long first = 0, last = 0;
    NormalizeBounds(first, last);
    record.SetEmptyList();
    for (long index = first; index <= last; ++index) {
        SmartPtr<CDocument> document = GetDocumentAt(index);
        if (!document)
            continue;
        CAETempDesc properties;
        if (document->GetAllProperties(properties, flags, list, document->GetClass()))
            CAEList::Over(record).AppendDesc(properties);
    }
    return record.GetType();
}

bool AEDocumentRange::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    long first = 0, last = 0;
    NormalizeBounds(first, last);
    bool anyTook = false;
    for (long index = first; index <= last; ++index) {
        SmartPtr<CDocument> document = GetDocumentAt(index);
        if (!document)
            TObject::NilObjectReference();
        if (document->SetProperty(prop, value, flags, context))
            anyTook = true;
    }
    return anyTook;
}

// --- Events ----------------------------------------------------------------------------------

int AEDocumentRange::HandleEventOnItems(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                        AEResolveState* location) {
    SmartPtr<AEValue> self(this);
    SmartPtr<AEValue> savedContainer = target.container;
    auto restore = [&] {
        target.resolved = self;
        target.kind = kind;
        target.container = savedContainer;
    };
    int answer = kAEValueStatusDone;
    try {
        long first = 0, last = 0;
        NormalizeBounds(first, last);
        SmartPtr<TAEValueList> inWindowOrder =
            Manager().ListDocumentsInWindowOrderWithCallback(documentClass, nullptr, nullptr, 0);
        const long listed = inWindowOrder->CountItems();
        for (long index = first; index <= last && index <= listed && answer == kAEValueStatusDone; ++index) {
            if (index < 1)
                continue;
            SmartPtr<AEValue> document = inWindowOrder->GetItem(index, 0, 0, nullptr);
            if (!document)
                continue;
            target.resolved = document;
            target.kind = kKindObject;
            target.container = document->GetContainer(0);
            answer = document->HandleEvent(event, target, flags, location);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return answer;
}

int AEDocumentRange::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                 AEResolveState* location) {
    if (!target.IsSelfTarget(this) || IsEvent(event, 'core', 'clos'))
        return MAEOpenableObject::HandleEvent(event, target, flags, location);
    if (IsEvent(event, 'core', 'save')) {
        AEFileRecord file;
        AEGetFileParameter(event.GetEvent(), file);
        if (file.IsSet())
            RaiseOSErr(CODE_LOCATION, kCannotSaveRangeErr);
    }
    int answer = HandleEventOnItems(event, target, flags, location);
    if (answer != kAEValueStatusNotHandled)
        return answer;
    return MAEOpenableObject::HandleEvent(event, target, flags, location);
}

// --- Closing ---------------------------------------------------------------------------------

// The changed documents left in the list are asked about once; with "save"
// as the option they are all saved without a question. False when the user
// cancels or a save fails.
bool AEDocumentRange::ConfirmAndSaveChanged(std::vector<SmartPtr<CDocument>>& documents, int savingOption,
                                            TAEServerEvent* event) {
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
    if (answer != kConfirmCloseSave)
        return true;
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
            int option = savingOption == kAESaveOptionDontSave || savingOption == kAESaveOptionAsk
                             ? kAESaveOptionDontSave
                             : kAESaveOptionSave;
            if (registry.CloseDocument(document, option, event))
                documents.erase(documents.begin() + long(i));
        }
    }
    if (!ConfirmAndSaveChanged(documents, savingOption, event))
        return false;
    for (size_t i = documents.size(); i-- > 0;) {
        CDocument* document = documents[i].Get();
        if (IsClosableDocument(document) && !registry.CloseDocument(document, kAESaveOptionDontSave, event))
            return false;
    }
    // Project documents close last, through their windows.
    MAEWindowManager* windows = MAEWindowManager::Get();
    for (const SmartPtr<CDocument>& document : documents) {
        if (!document->IsOpen() || !document->IsProjectDocument())
            continue;
        SmartPtr<AEValue> window = document->GetNthWindow(kClassWindow, 1);
        auto* projectWindow = dynamic_cast<CWindow*>(window.Get());
        if (!projectWindow || !windows)
            continue;
        if (!windows->CloseWindow(projectWindow->GetWindowRef(), kAESaveOptionAsk, nullptr))
            return false;
    }
    return true;
}
