/*
 * Keeps the registry of open documents and answers searches in it by URL, identifier, ID, name,
 * index or predicate. Registering stores a document both in a list in order of arrival and in a
 * map by ID, and the two must change together inside the registry region. Closing takes it out of
 * both. Searches filter by class first, then go through the registry or through a window order
 * supplied from outside. A cache of display names is marked stale by messages and rebuilt when
 * next needed. Scripting requests end up in the same lookups.
 */
#include "documents/MAEDocManager.h"

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/NSLog.h"
#include "documents/AEDocumentRange.h"
#include "documents/CDocument.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "foundation/NSURL-Extensions.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEKeyForm.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/StCriticalRegion.h"
#include "scripting/TAEList.h"
#include "documents/WindowAndDocumentURLs.h"

#include <set>

namespace {

// This code stands for documents of whatever class, so lookups that do not care about the class
// pass it.
constexpr DescType kClassDocument = 'docu';

MAEDocManager* gDocManager = nullptr;
// While this is empty, listings fall back to the order of registration.
DocumentWindowOrder gWindowOrder;

bool SameDisplayName(CFStringRef a, CFStringRef b) {
    // Besides case, the nonliteral option ignores whether an accented letter is stored composed or
    // decomposed.
    return CFStringCompare(a, b, kCFCompareCaseInsensitive | kCFCompareNonliteral) == kCFCompareEqualTo;
}

}  // namespace

void SetDocumentWindowOrder(DocumentWindowOrder order) { gWindowOrder = std::move(order); }

MAEDocManager::MAEDocManager() {
    // The region comes first: if it cannot be made the constructor raises before the global
    // pointer and the application directory refer to this object.
    OSStatus err = MPCreateCriticalRegion(&registryRegion);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    gDocManager = this;
    SetApplicationDocumentDirectory(this);
}

MAEDocManager::~MAEDocManager() {
    // Both global pointers are cleared only if they still point here, so a manager installed later
    // stays in place.
    if (GetApplicationDocumentDirectory() == this)
        SetApplicationDocumentDirectory(nullptr);
    if (gDocManager == this)
        gDocManager = nullptr;
    // Documents may live on through references held elsewhere, so they must stop sending messages
    // to this object before it goes away.
    for (SmartPtr<CDocument>& document : documents)
        document->RemoveListener(this);
    documents.clear();
    documentsByID.clear();
    MPDeleteCriticalRegion(registryRegion);
}

MAEDocManager* MAEDocManager::Get() { return gDocManager; }

void MAEDocManager::ListenToMessage(CFStringRef message, TObject*, void*) {
    // Only a flag is set here. A run of name changes then costs one rebuild, at the next
    // uniqueness check.
    if (CFEqual(message, kMsgDocumentNameChanged) || CFEqual(message, kMsgDocumentDiskFileChanged))
        displayNamesDirty = true;
}

bool MAEDocManager::IsDocumentClassCode(OSType cls) { return gDocManager && gDocManager->IsDocumentClass(cls); }

// --- Types -----------------------------------------------------------------------------------

void MAEDocManager::RegisterDocumentType(OSType docClass, OSType windowClass, bool canExistInMultipleWindows,
                                         DocumentFactory factory) {
    // Both codes serve as "no class" in the lookups, so they cannot name a type.
    if (docClass == 0 || docClass == typeNull)
        return;
    // Registering the same class again replaces its earlier entry.
    documentTypes[docClass] = DocumentType{windowClass, docClass, canExistInMultipleWindows, factory};
}

const MAEDocManager::DocumentType* MAEDocManager::GetDocumentTypeEntry(OSType docClass) const {
    auto found = documentTypes.find(docClass);
    return found == documentTypes.end() ? nullptr : &found->second;
}

MAEDocManager::DocumentFactory MAEDocManager::GetDocumentFactory(OSType docClass) const {
    const DocumentType* entry = GetDocumentTypeEntry(docClass);
    // A type may be registered without a factory; asking for one then fails just as for an unknown
    // class.
    if (!entry || !entry->factory)
        RaiseOSErr(CODE_LOCATION, kNoDocumentTypeErr);
    return entry->factory;
}

OSType MAEDocManager::GetWindowClassForDocumentClass(OSType docClass) const {
    const DocumentType* entry = GetDocumentTypeEntry(docClass);
    // typeNull tells the caller that the class is not registered.
    return entry ? entry->windowClass : OSType(typeNull);
}

OSType MAEDocManager::GetClassCodeForDocumentType(CFStringRef typeName) const {
    if (!typeName || CFStringGetLength(typeName) != 4)
        return typeNull;
    for (const auto& [code, entry] : documentTypes) {
        // Each registered code is turned into text and compared, so a type name matches only with
        // exact case and spaces.
        auto name = Adopt(CFStringCreateWithOSType(nullptr, code));
        if (name && CFEqual(name, typeName))
            return entry.documentClass;
    }
    return typeNull;
}

bool MAEDocManager::CanExistInMultipleWindows(OSType docClass) const {
    const DocumentType* entry = GetDocumentTypeEntry(docClass);
    return entry && entry->canExistInMultipleWindows;
}

bool MAEDocManager::IsDocumentClass(OSType cls) const {
    if (cls == 0 || cls == typeNull)
        return false;
    // These two codes count as document classes without being registered.
    if (cls == kClassDocument || cls == 'TxD*')
        return true;
    return GetDocumentTypeEntry(cls) != nullptr;
}

// --- Registering ---------------------------------------------------------------------------------

void MAEDocManager::RegisterDocument(MAEOpenableObject* object) {
    auto* document = dynamic_cast<CDocument*>(object);
    // An object that is not a document raises an error here, while unregistering one is quietly
    // ignored.
    if (!document)
        RaiseOSErr(CODE_LOCATION, paramErr);
    {
        // The block ends the region before the listener is added and the message is sent, so
        // receivers do not run while this thread holds the registry.
        StCriticalRegion region(1, registryRegion, nullptr);
        // A document registers once: a second entry would count it twice and
        // outlive its unregistration.
        auto entry = documentsByID.find(document->GetUniqueID());
        if (entry != documentsByID.end() && entry->second.Get() == document)
            return;
        SmartPtr<CDocument> held(document);
        documentsByID[document->GetUniqueID()] = held;
        documents.push_back(held);
    }
    // The early return above also means a document already registered is not listened to twice.
    document->AddListener(this);
    displayNamesDirty = true;
    BroadcastMessageWithObject(kMsgMAEDocManagerRegistered, document);
}

void MAEDocManager::_UnregisterDocument(MAEOpenableObject* object) {
    auto* document = dynamic_cast<CDocument*>(object);
    if (!document)
        return;
    // The registry may hold the last references. This one keeps the document alive until the
    // listener has been removed below.
    SmartPtr<CDocument> keepAlive(document);
    bool found = false;
    {
        StCriticalRegion region(1, registryRegion, nullptr);
        auto entry = documentsByID.find(document->GetUniqueID());
        // The pointer is compared as well as the ID, so a different document under the same ID is
        // not removed by mistake.
        if (entry != documentsByID.end() && entry->second.Get() == document) {
            found = true;
            documentsByID.erase(entry);
            for (auto it = documents.begin(); it != documents.end(); ++it)
                if (it->Get() == document) {
                    documents.erase(it);
                    // Stopping at the first match is enough because a document is entered once,
                    // and the erase has made the iterator invalid.
                    break;
                }
        }
    }
    // An unknown document is logged, yet the listener is still removed and the names are still
    // marked stale.
    if (!found) {
        auto name = Adopt(document->CopyDisplayName());
        NSLog(NSSTR("MAEDocManager::_UnregisterDocument: document \"%@\" @ %p NOT FOUND\n"),
              name ? name.Get() : CFSTR(""), static_cast<void*>(document));
    }
    document->RemoveListener(this);
    displayNamesDirty = true;
}

bool MAEDocManager::CloseDocument(CDocument* document, int savingOption, TAEServerEvent* event) {
    if (!document)
        return false;
    // The document is needed after it leaves the registry, for the broadcast, so a reference is
    // held over the whole close.
    SmartPtr<CDocument> held(document);
    // If the document refuses to close, for example because the user cancels, it stays registered
    // and no message is sent.
    if (!document->Close(savingOption, event))
        return false;
    NoteApplicationSavedStateChanged();
    _UnregisterDocument(document);
    // Sent after the removal, so a receiver that searches the registry no longer finds the
    // document. Calling _UnregisterDocument on its own sends no such message.
    BroadcastMessageWithObject(kMsgMAEDocManagerUnregistered, document);
    return true;
}

// --- Lookups -------------------------------------------------------------------------------------

bool MAEDocManager::MatchesClass(CDocument* document, OSType docClass) {
    // A null document matches nothing, so callers can pass a failed lookup straight in.
    return document &&
           (docClass == typeWildCard || docClass == kClassDocument || document->IsKindOfClass(docClass));
}

SmartPtr<CDocument> MAEDocManager::GuardedLookUp(const std::function<SmartPtr<CDocument>()>& lookUp) {
    try {
        // An Exception raised inside a lookup is logged and becomes an empty result, so callers
        // see "not found". Other exception types pass through.
        return lookUp();
    } catch (Exception& e) {
        e.LogAlways();
    }
    return {};
}

SmartPtr<CDocument> MAEDocManager::LookUpDocumentForURL(CFURLRef url, OSType docClass) {
    if (!url)
        return {};
    // A URL that names a window or document is resolved directly. If that fails there is no second
    // try by file URL, as the registry loop compares file locations.
    if (URLIsWindowOrDocumentURL(url)) {
        CWindow* window = nullptr;
        CDocument* document = nullptr;
        if (ResolveWindowOrDocumentURL(url, &window, &document) == noErr && MatchesClass(document, docClass))
            return SmartPtr<CDocument>(document);
        return {};
    }
    return GuardedLookUp([&]() -> SmartPtr<CDocument> {
        StCriticalRegion region(1, registryRegion, nullptr);
        for (SmartPtr<CDocument>& document : documents) {
            if (!MatchesClass(document.Get(), docClass))
                continue;
            // A document without a file URL is skipped. The copy is adopted on each turn so that
            // it is released before the next.
            auto fileURL = Adopt(document->CopyFileURL(nullptr));
            if (fileURL && NSURLExtensions::isEqualToURL(fileURL, url))
                return document;
        }
        return {};
    });
}

SmartPtr<CDocument> MAEDocManager::LookUpDocumentByUUID(CFStringRef identifier, OSType docClass) {
    if (!identifier)
        return {};
    return GuardedLookUp([&]() -> SmartPtr<CDocument> {
        StCriticalRegion region(1, registryRegion, nullptr);
        for (SmartPtr<CDocument>& document : documents)
            if (MatchesClass(document.Get(), docClass) && document->GetIdentifier() &&
                CFEqual(document->GetIdentifier(), identifier))
                return document;
        return {};
    });
}

SmartPtr<CDocument> MAEDocManager::GetDocumentByID(long id, OSType docClass) {
    // The bounds are checked before narrowing to 32 bits; with a 64-bit long, 4294967297 would
    // otherwise turn into ID 1.
    if (id <= 0 || id > long(UINT32_MAX))
        return {};
    StCriticalRegion region(1, registryRegion, nullptr);
    auto found = documentsByID.find(UInt32(id));
    if (found == documentsByID.end() || !MatchesClass(found->second.Get(), docClass))
        return {};
    return found->second;
}

SmartPtr<CDocument> MAEDocManager::FindDocument(bool inWindowOrder, OSType docClass,
                                                const DocumentPredicate& predicate) {
    return GuardedLookUp([&]() -> SmartPtr<CDocument> {
        // Raised inside the guard, so a missing predicate is logged and the caller gets an empty
        // result.
        if (!predicate)
            RaiseOSErr(CODE_LOCATION, paramErr);
        // In window order the predicate runs without the region being held by this code; in the
        // loop below it runs inside it and should be short.
        if (inWindowOrder)
            return SmartPtr<CDocument>(FindFirstDocument(docClass, predicate));
        StCriticalRegion region(1, registryRegion, nullptr);
        for (SmartPtr<CDocument>& document : documents)
            if (MatchesClass(document.Get(), docClass) && predicate(document.Get()))
                return document;
        return {};
    });
}

CDocument* MAEDocManager::FindFirstDocument(OSType docClass, const DocumentPredicate& predicate) {
    // A limit of 1 ends the listing at the first match, so the predicate is not run on the
    // documents behind it.
    SmartPtr<TAEValueList> list = ListDocumentsInWindowOrder(docClass, 1, predicate);
    if (list->CountItems() < 1)
        return nullptr;
    // The list numbers its items from 1. The pointer returned carries no reference of its own, and
    // the callers here wrap it in a SmartPtr at once.
    return dynamic_cast<CDocument*>(list->GetItem(1, 0, 0, nullptr).Get());
}

SmartPtr<CDocument> MAEDocManager::FindDocumentByName(CFStringRef name, OSType docClass) {
    if (!name)
        return {};
    // This comparison is exact, unlike the uniqueness check: "notes" does not find "Notes". Of
    // several documents with one name, the first in window order wins.
    return SmartPtr<CDocument>(FindFirstDocument(docClass, [name](CDocument* document) {
        auto displayName = Adopt(document->CopyDisplayName());
        return displayName && CFStringCompare(displayName, name, 0) == kCFCompareEqualTo;
    }));
}

SmartPtr<CDocument> MAEDocManager::FindDocumentByNameDesc(const AEDesc& nameDesc, OSType docClass) {
    return GuardedLookUp([&]() -> SmartPtr<CDocument> {
        OSErr err = noErr;
        auto name = Adopt(CFStringCreateWithAEDesc(nullptr, &nameDesc, &err));
        // The conversion can fail without giving a code, and a general coercion error is raised
        // then.
        if (!name)
            RaiseOSErr(CODE_LOCATION, err ? err : errAECoercionFail);
        return FindDocumentByName(name, docClass);
    });
}

SmartPtr<CDocument> MAEDocManager::GetNthDocument(long index, OSType docClass) {
    // The first document is the common request and needs no full listing.
    if (index == 1)
        return SmartPtr<CDocument>(FindFirstDocument(docClass, [](CDocument*) { return true; }));
    SmartPtr<TAEValueList> list = ListDocumentsInWindowOrder(docClass, 0, {});
    SmartPtr<AEValue> item = list->GetItem(index, 0, 0, nullptr);
    return SmartPtr<CDocument>(dynamic_cast<CDocument*>(item.Get()));
}

long MAEDocManager::CountDocuments(OSType docClass) {
    // These codes match all documents, so the size of the list is the answer.
    if (docClass == typeWildCard || docClass == kClassDocument)
        return long(documents.size());
    long count = 0;
    for (SmartPtr<CDocument>& document : documents)
        if (MatchesClass(document.Get(), docClass))
            ++count;
    return count;
}

SmartPtr<TAEValueList> MAEDocManager::ListDocumentsInWindowOrder(OSType docClass, unsigned long limit,
                                                                 const DocumentPredicate& predicate) {
    SmartPtr<TAEValueList> list = TAEValueList::New();
    if (!list)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    std::vector<SmartPtr<CDocument>> order;
    if (gWindowOrder) {
        // The supplied order is used as it is; a document missing from it is not listed even if it
        // is registered.
        order = gWindowOrder();
    } else {
        StCriticalRegion region(1, registryRegion, nullptr);
        // The list is copied, so the region is free again while the predicates run, and a
        // predicate that changes the registry does not disturb the loop.
        order = documents;
    }
    // A document shown in several windows can occur more than once in the order. It is listed
    // once, at its first place.
    std::set<CDocument*> seen;
    unsigned long count = 0;
    for (SmartPtr<CDocument>& document : order) {
        if (!document)
            TObject::NilObjectReference();
        // The document is noted as seen before the predicate is asked, so one it rejects is not
        // asked about again.
        if (!MatchesClass(document.Get(), docClass) || !seen.insert(document.Get()).second)
            continue;
        if (predicate && !predicate(document.Get()))
            continue;
        list->SetValueAt(-1, document.Get());
        // The count is raised before the comparison, so a limit of 0 is never met and means no
        // limit. With a limit of 2 the loop ends right after the second document is added.
        if (++count == limit)
            break;
    }
    return list;
}

SmartPtr<TAEValueList> MAEDocManager::ListDocumentsInWindowOrderWithCallback(OSType docClass,
                                                                             bool (*accept)(CDocument*, void*),
                                                                             void* data, long limit) {
    DocumentPredicate predicate;
    // Without a callback the predicate stays empty, which the listing takes as accepting each
    // document of the class.
    if (accept)
        predicate = [accept, data](CDocument* document) { return accept(document, data); };
    // Negative limits become 0, no limit, before the change to an unsigned type.
    return ListDocumentsInWindowOrder(docClass, limit > 0 ? (unsigned long)limit : 0, predicate);
}

void MAEDocManager::ForEachDocument(const DocumentPredicate& callback, OSType docClass) {
    try {
        if (!callback)
            RaiseOSErr(CODE_LOCATION, paramErr);
        // The region is held for the whole walk, so the callback runs inside it. Returning false
        // ends the walk early.
        StCriticalRegion region(1, registryRegion, nullptr);
        for (SmartPtr<CDocument>& document : documents)
            if (MatchesClass(document.Get(), docClass) && !callback(document.Get()))
                break;
    } catch (Exception& e) {
        e.LogAlways();
    }
}

void MAEDocManager::RebuildDisplayNames() {
    displayNames = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    // The names stay marked stale on this path, so the next check tries again.
    if (!displayNames)
        return;
    ForEachDocument(
        [this](CDocument* document) {
            if (auto name = Adopt(document->CopyDisplayName()))
                CFArrayAppendValue(displayNames, name);
            // Returning true keeps the walk going even when a document has no name to add.
            return true;
        },
        kClassDocument);
    displayNamesDirty = false;
}

bool MAEDocManager::IsDisplayNameUnique(CFStringRef name) {
    if (!name || CFStringGetLength(name) == 0)
        return false;
    if (!displayNames || displayNamesDirty)
        RebuildDisplayNames();
    // Without a list there is nothing to compare with, and the name passes as unique.
    if (!displayNames)
        return true;
    int times = 0;
    for (CFIndex index = 0, count = CFArrayGetCount(displayNames); index < count; ++index)
        if (SameDisplayName(static_cast<CFStringRef>(CFArrayGetValueAtIndex(displayNames, index)), name))
            ++times;
    // The name asked about usually belongs to an open document and is in the list itself, so one
    // match is fine. With "Notes" and "notes" both open, either name counts 2 and is not unique.
    return times < 2;
}

// --- Document elements of the application -----------------------------------------------------

int MAEDocManager::ResolveDocuments(AEResolveState& state) {
    OSType docClass = state.key.desiredClass;
    // Other classes are turned away at once, so the code below can take the wanted class as a
    // document class.
    if (!IsDocumentClass(docClass))
        return kAEValueStatusNoSuchObject;
    const CAEDesc& keyData = state.key.KeyData();
    switch (state.key.keyForm) {
        // A range gives a range object built from its two boundary indexes; no single document is
        // looked up here.
        case formRange: {
            SmartPtr<AEDocumentRange> documents =
                AEDocumentRange::New(docClass, ReadRangeBoundaryIndex(state.key.keyData, keyAERangeStart),
                                     ReadRangeBoundaryIndex(state.key.keyData, keyAERangeStop), 18, nullptr, this);
            return state.SetValue(documents.Get(), 18);
        }
        case formName:
            return state.SetValue(FindDocumentByNameDesc(keyData, docClass).Get(), 17);
        case formUniqueID:
            // An ID outside 1 to the 32-bit maximum is refused by GetDocumentByID itself.
            return state.SetValue(GetDocumentByID(keyData.GetSInt32(typeSInt32, kAEFlagCoercionQuiet), docClass).Get(),
                                  17);
        default:
            // "Every document" is expressed as the range from 1 to -1, a negative index counting
            // from the end as usual in Apple events.
            if (AEKeyForm::IsAllElements(state.key.keyForm, keyData))
                return state.SetValue(AEDocumentRange::New(docClass, 1, -1, 18, nullptr, this).Get(), 18);
            return kAEValueStatusNoSuchObject;
    }
}

// --- Plain lookups ---------------------------------------------------------------------------------

bool FindOpenDocumentByURL(CFURLRef url, AEValue** out) {
    // The output is cleared before anything can fail, so it is null whenever the result is false.
    if (out)
        *out = nullptr;
    if (!gDocManager)
        return false;
    SmartPtr<CDocument> document = gDocManager->LookUpDocumentForURL(url, kClassDocument);
    if (!document)
        return false;
    if (out) {
        // The extra reference belongs to the caller, who must release it; the local SmartPtr gives
        // up its own on return.
        document->Retain();
        *out = document.Get();
    }
    return true;
}

bool FindOpenDocumentByFSRef(const FSRef* ref, AEValue** out) {
    if (out)
        *out = nullptr;
    if (!ref)
        return false;
    auto url = Adopt(CFURLCreateFromFSRef(nullptr, ref));
    if (!url)
        return false;
    // The search goes by file URL, so a reference finds a document only when the URL made from it
    // equals the document's own.
    return FindOpenDocumentByURL(url, out);
}
