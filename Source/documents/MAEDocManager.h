#pragma once
// MAEDocManager: the registry of open documents. It keeps the table of
// document types (which class of document opens in which class of window and
// which factory makes it), registers and unregisters documents, finds them by
// id, name, file URL or internal identifier, lists them in window order and
// resolves the application's document elements for scripts. There is one per
// process (the window manager is one); its constructor publishes it.
//
// The registry (the id table and the registration-order list) is changed and
// walked only inside its critical region; callbacks run inside it and must
// not wait for the main thread. Type table and name cache: main thread only.
//
// Window order comes from the window layer (SetDocumentWindowOrder); until one
// is installed, documents count as being in registration order.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFURL.h"
#include "Multiprocessing/Multiprocessing.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CListener.h"
#include "foundation/ObjectRef.h"
#include "foundation/SmartPtr.h"
#include "scripting/MAEApplication.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class AEFileRecord;
class CDocument;
class CWindow;
class TAEValueList;
struct FSRef;

enum : OSStatus {
    kNoDocumentTypeErr = 11102,        // no document type, or no factory, for the class
    kSingleWindowDocumentErr = 13216,  // the document is shown already and may not have a second window
};

// What the registry and the opening of documents ask of the application,
// which installs it at start-up. Without it new untitled documents cannot be
// named (coreFoundationUnknownErr), changes of the saved state are not noted and no attachment
// script hears of new documents.
struct DocumentApplicationHooks {
    // The name for a new untitled document of the class (+1), or null.
    CFStringRef (*copyUntitledDocumentName)(OSType docClass) = nullptr;
    // A document or window opened or closed: the application saves its state later.
    void (*noteSavedStateChanged)() = nullptr;
    // A new document was opened and registered (its "documentDidOpen" script).
    void (*documentDidOpen)(CDocument* document) = nullptr;
};
void SetDocumentApplicationHooks(const DocumentApplicationHooks& hooks);
// Marks the application's saved state as changed (nothing without hooks).
void NoteApplicationSavedStateChanged();

// The window argument of OpenDocument that forbids reusing any window.
inline CWindow* const kNeverReuseWindow = reinterpret_cast<CWindow*>(~uintptr_t(0));

// The documents shown in windows, from the front window back, as the window
// layer walks them (a document may appear more than once).
using DocumentWindowOrder = std::function<std::vector<SmartPtr<CDocument>>()>;
void SetDocumentWindowOrder(DocumentWindowOrder order);

class MAEDocManager : public CListener, public CBroadcaster, public AEElementDirectory {
public:
    using DocumentFactory = SmartPtr<CDocument> (*)();
    using DocumentPredicate = std::function<bool(CDocument*)>;

    MAEDocManager();
    ~MAEDocManager() override;
    // The process's manager, or null.
    static MAEDocManager* Get();

    // "DocumentNameChanged" and "DocumentDiskFileChanged" mark the name cache stale.
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    // IsDocumentClass on the process's manager.
    virtual bool IsDocumentClassCode(OSType cls);
    virtual bool Reserved1() { return false; }
    virtual bool Reserved2() { return false; }
    virtual int ResolveDocuments(AEResolveState& state);
    virtual bool Reserved3() { return false; }

    // --- Types (keyed by the class's four characters).
    void RegisterDocumentType(OSType docClass, OSType windowClass, bool canExistInMultipleWindows,
                              DocumentFactory factory);
    struct DocumentType {
        OSType windowClass;
        OSType documentClass;
        bool canExistInMultipleWindows;
        DocumentFactory factory;
    };
    const DocumentType* GetDocumentTypeEntry(OSType docClass) const;
    // Raises kNoDocumentTypeErr when the class has no type or no factory.
    DocumentFactory GetDocumentFactory(OSType docClass) const;
    OSType GetWindowClassForDocumentClass(OSType docClass) const;
    OSType GetClassCodeForDocumentType(CFStringRef typeName) const;
    bool CanExistInMultipleWindows(OSType docClass) const;
    bool IsDocumentClass(OSType cls) const;

    // --- Registering (the registry holds one counted reference).
    void RegisterDocument(MAEOpenableObject* document);
    void _UnregisterDocument(MAEOpenableObject* document);
    // Closes with the option; on success unregisters it and broadcasts
    // "MAEDocManagerUnregistered". False leaves it registered.
    bool CloseDocument(CDocument* document, int savingOption, TAEServerEvent* event);

    // --- Lookups ('****' and 'docu' match every document).
    SmartPtr<CDocument> LookUpDocumentForURL(CFURLRef url, OSType docClass);
    SmartPtr<CDocument> LookUpDocumentByUUID(CFStringRef identifier, OSType docClass);
    SmartPtr<CDocument> GetDocumentByID(long id, OSType docClass);
    SmartPtr<CDocument> FindDocument(bool inWindowOrder, OSType docClass, const DocumentPredicate& predicate);
    CDocument* FindFirstDocument(OSType docClass, const DocumentPredicate& predicate);
    SmartPtr<CDocument> FindDocumentByName(CFStringRef name, OSType docClass);
    SmartPtr<CDocument> FindDocumentByNameDesc(const AEDesc& name, OSType docClass);
    SmartPtr<CDocument> GetNthDocument(long index, OSType docClass);
    long CountDocuments(OSType docClass);
    SmartPtr<TAEValueList> ListDocumentsInWindowOrder(OSType docClass, unsigned long limit,
                                                      const DocumentPredicate& predicate);
    SmartPtr<TAEValueList> ListDocumentsInWindowOrderWithCallback(OSType docClass,
                                                                  bool (*accept)(CDocument*, void*), void* data,
                                                                  long limit);
    // Registration order; the callback answers whether to go on.
    void ForEachDocument(const DocumentPredicate& callback, OSType docClass);
    // False for a null or empty name; otherwise whether at most one document
    // has it (ignoring case).
    bool IsDisplayNameUnique(CFStringRef name);

    // --- Opening (every way of opening a document ends here).
    // Finds the open document of the file, or makes one of the class (and
    // reads the file into it); has the placement (DocumentWindowPlacement.h)
    // choose its window and put it there (the window argument may be the one
    // to use, null, or kNeverReuseWindow); applies the request's properties,
    // has the window shown, answers the event with the document and
    // registers a new document. outWindow receives the window (counted; null
    // without a placement).
    SmartPtr<CDocument> OpenDocument(OSType docClass, AEFileRecord* file, CWindow* window, TAEServerEvent* event,
                                     AEValue* properties, CWindow** outWindow, bool show);
    // A new document of the class without file, window or event, registered.
    SmartPtr<CDocument> NewDocument(OSType docClass);

    // --- AEElementDirectory (the application's document elements).
    bool IsElementClass(OSType cls) override { return IsDocumentClassCode(cls); }
    int ResolveElements(AEResolveState& state) override { return ResolveDocuments(state); }

    MPCriticalRegionID GetRegistryRegion() const { return registryRegion; }

private:
    static bool MatchesClass(CDocument* document, OSType docClass);
    void RebuildDisplayNames();
    SmartPtr<CDocument> GuardedLookUp(const std::function<SmartPtr<CDocument>()>& lookUp);

    MPCriticalRegionID registryRegion = nullptr;
    std::map<OSType, DocumentType> documentTypes;
    std::map<UInt32, SmartPtr<CDocument>> documentsByID;
    std::vector<SmartPtr<CDocument>> documents;
    ObjectRef<CFMutableArrayRef> displayNames;
    std::atomic<bool> displayNamesDirty{true};  // set by registration on any thread
};

// LookUpDocumentForURL with 'docu' on the process's manager; out receives the
// document (a counted reference for the caller) or null.
bool FindOpenDocumentByURL(CFURLRef url, AEValue** out);
bool FindOpenDocumentByFSRef(const FSRef* ref, AEValue** out);
