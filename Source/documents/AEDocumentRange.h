#pragma once
// AEDocumentRange: documents start to stop of one class as a single scriptable
// value (every document, documents 2 thru 4). Its items are the documents in
// window order now (MAEDocManager::GetNthDocument).
//
// Closing it closes the clean documents at once, asks once for all the
// changed ones, closes them, and closes the project documents last through
// their windows. Other events go to the documents one by one.

#include "scripting/AEElementRange.h"

#include <vector>

class CAEList;
class CDocument;
class MAEDocManager;

class AEDocumentRange : public AEElementRange {
public:
    // A new range (one counted reference); the container is retained.
    static SmartPtr<AEDocumentRange> New(OSType cls, SInt32 start, SInt32 stop, AEValueKind kind, AEValue* container,
                                         MAEDocManager* manager);

    // The specifier of every document from start to stop; errAEIllegalIndex when the
    // bounds cannot be had.
    void AppendItemSpecifiers(CAEList& out);

    // --- MAEOpenableObject.
    bool Close(int savingOption, TAEServerEvent* event) override;

protected:
    AEDocumentRange(OSType cls, SInt32 start, SInt32 stop, AEValueKind kind, AEValue* container,
                    MAEDocManager* manager);

    long CountElementsOfClass() override;
    SmartPtr<AEValue> GetElementAt(long position) override;
    // The documents in one window-order listing made when the event arrives.
    std::vector<SmartPtr<AEValue>> CollectElementsForEvent(long first, long last) override;

private:
    // The document at an absolute 1-based position in window order.
    SmartPtr<CDocument> GetDocumentAt(long position);
    // Asks once about the changed documents left (saves them all for the
    // option "save"); false when cancelled or a save fails.
    bool ConfirmAndSaveChanged(std::vector<SmartPtr<CDocument>>& documents, int savingOption, TAEServerEvent* event);

    MAEDocManager* manager;  // the manager that made the range; not consulted
};
