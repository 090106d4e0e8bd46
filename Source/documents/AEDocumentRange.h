#pragma once
// AEDocumentRange: documents start to stop of one class as a single scriptable
// value (every document, documents 2 thru 4). It keeps no list: its items are
// the documents in window order now (MAEDocManager::GetNthDocument), so the
// range always reflects the documents open at the moment. A negative index
// counts from the end (n + 1 + i, n the registered documents of the class).
//
// Closing it closes the clean documents at once, asks once for all the
// changed ones, closes them, and closes the project documents last through
// their windows. Other events go to the documents one by one.

#include "scripting/MAEOpenableObject.h"

#include <vector>

class CAEList;
class CDocument;
class MAEDocManager;

class AEDocumentRange : public MAEOpenableObject {
public:
    // A new range (one counted reference); the container is retained.
    static SmartPtr<AEDocumentRange> New(OSType cls, SInt32 start, SInt32 stop, AEValueKind kind, AEValue* container,
                                         MAEDocManager* manager);

    SInt32 GetStart() const { return start; }
    SInt32 GetStop() const { return stop; }
    // The specifier of every document from start to stop; -1719 when the
    // bounds cannot be had.
    void AppendItemSpecifiers(CAEList& out);

    // --- AEValue.
    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    DescType GetClass() override;
    SmartPtr<AEValue> GetContainer(OSErr errIfNone) override;
    long CountItems() override;
    SmartPtr<AEValue> GetItem(long index, AEFlags flags, DescType cls, AETypeList* requested) override;
    bool MakeItemSpecifier(long index, CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) override;
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType cls) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    bool MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                          AEValue* via) override;
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;

    // --- MAEOpenableObject.
    bool Close(int savingOption, TAEServerEvent* event) override;

protected:
    AEDocumentRange(OSType cls, SInt32 start, SInt32 stop, AEValueKind kind, AEValue* container,
                    MAEDocManager* manager);
    ~AEDocumentRange() override;

private:
    long CountDocumentsOfClass();
    // start and stop through ResolveItemIndex; -1719 when either cannot be had.
    void NormalizeBounds(long& first, long& last);
    // The document at an absolute 1-based position in window order.
    SmartPtr<CDocument> GetDocumentAt(long position);
    int HandleEventOnItems(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location);
    // Asks once about the changed documents left (saves them all for the
    // option "save"); false when cancelled or a save fails.
    bool ConfirmAndSaveChanged(std::vector<SmartPtr<CDocument>>& documents, int savingOption, TAEServerEvent* event);

    AEValue* container = nullptr;  // counted
    OSType documentClass;
    SInt32 start;
    SInt32 stop;
    MAEDocManager* manager;  // the manager that made the range; not consulted
    AEValueKind kind;
};
