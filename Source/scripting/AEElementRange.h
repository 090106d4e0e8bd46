#pragma once
// AEElementRange: elements start to stop of one class as a single scriptable
// value (every document, windows 1 thru 3). It keeps no list: a subclass
// answers how many elements of the class there are now and which one stands
// at a position, so the range always reflects what is open at the moment. A
// negative index counts from the end (n + 1 + i, n the elements of the class).
//
// What the document and window ranges share lives here: counting and items,
// specifiers, the properties of every item, and passing events to the items
// one by one. Closing is the subclass's own.

#include "scripting/MAEOpenableObject.h"

#include <vector>

class AEElementRange : public MAEOpenableObject {
public:
    SInt32 GetStart() const { return start; }
    SInt32 GetStop() const { return stop; }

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

protected:
    // The container is retained.
    AEElementRange(OSType cls, SInt32 start, SInt32 stop, AEValueKind kind, AEValue* container);
    ~AEElementRange() override;

    // The elements of the class now.
    virtual long CountElementsOfClass() = 0;
    // The element at an absolute 1-based position, or null.
    virtual SmartPtr<AEValue> GetElementAt(long position) = 0;
    // The elements an event passes through, positions first to last.
    virtual std::vector<SmartPtr<AEValue>> CollectElementsForEvent(long first, long last);
    // An event the range serves itself rather than through its items; false
    // when it is not one of them.
    virtual bool HandleRangeEvent(TAEServerEvent&) { return false; }

    // start and stop through ResolveItemIndex; errAEIllegalIndex when either cannot be had.
    void NormalizeBounds(long& first, long& last);
    // The absolute position of a bound now (negative bounds count from the end).
    long AbsolutePosition(long bound);

    AEValue* container = nullptr;  // counted
    OSType elementClass;
    SInt32 start;
    SInt32 stop;
    AEValueKind kind;

private:
    int HandleEventOnItems(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location);
};
