#pragma once
// AEWindowRange: windows start to stop of one class as a single scriptable
// value (every window, windows 1 thru 3). It keeps no list: the items are
// read through the window manager each time (z-order, filtered by class), so
// the range always reflects the windows open now. A negative index counts
// from the end (n + 1 + i, n the windows of the class now).
//
// Closing it closes the clean windows first (all of them with the option
// "do not save"), then the rest in order until one refuses. Other events go
// to the items one by one; the find and replace events search the windows.

#include "scripting/MAEOpenableObject.h"

class CAEList;

class AEWindowRange : public MAEOpenableObject {
public:
    // A new range (one counted reference); the container is retained.
    static SmartPtr<AEWindowRange> New(OSType cls, SInt32 start, SInt32 stop, AEValueKind kind, AEValue* container);

    SInt32 GetStart() const { return start; }
    SInt32 GetStop() const { return stop; }
    // The specifier of every window from start to stop (stop -1 = the count now).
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
    int ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                        TAEServerEvent* event) override;
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;

    // --- MAEOpenableObject.
    bool Close(int savingOption, TAEServerEvent* event) override;

protected:
    AEWindowRange(OSType cls, SInt32 start, SInt32 stop, AEValueKind kind, AEValue* container);
    ~AEWindowRange() override;

private:
    long CountWindowsOfClass();
    // start and stop through ResolveItemIndex; -1719 when either cannot be had.
    void NormalizeBounds(long& first, long& last);
    // The window at an absolute 1-based position among the class's windows.
    SmartPtr<AEValue> GetWindowAt(long position);
    int HandleEventOnItems(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location);

    AEValue* container = nullptr;  // counted
    OSType windowClass;
    SInt32 start;
    SInt32 stop;
    AEValueKind kind;
};
