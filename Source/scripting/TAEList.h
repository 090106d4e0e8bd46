#pragma once
// Scriptable collections: TAEList gives a list its own behaviour (length,
// rest, reverse, the properties of every item); TAEValueList holds any
// counted values; TAETargetList holds the targets found for one key in one
// container.

#include "foundation/BridgeArray.h"
#include "scripting/AEObjectSpecifierLevel.h"
#include "scripting/AEValue.h"

class TAEList : public AEValue {
public:
    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    DescType ResolvePropertyType(DescType prop, DescType desired, AEFlags flags, AETypeList* requested) override;
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    DescType GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType cls) override;
    int ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location,
                           TAEServerEvent* event) override;
    int ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                        TAEServerEvent* event) override;
    long CountElements(DescType cls, AEFlags flags, DescType containerClass) override;
    int ApplyToProperty(DescType prop, const AEApplyProc& fn, AEFlags flags, void* context,
                        AETypeList* requested) override;
    int ApplyToPropertyEx(DescType prop, const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags,
                          void* context, AETypeList* requested) override;

protected:
    TAEList() = default;
};

class TAEValueList : public virtual TAEList {
public:
    static SmartPtr<TAEValueList> New();

    bool IsList() override { return true; }
    long CountItems() override;
    // Null outside the list (no error).
    SmartPtr<AEValue> GetItem(long index, AEFlags flags, DescType cls, AETypeList* requested) override;

    virtual bool AcceptsValue(AEValue* value);
    // Replaces inside the list; appends at -1 or count + 1.
    virtual bool SetValueAt(long position, AEValue* value);

protected:
    TAEValueList();
    ~TAEValueList() override;

    BridgeArray fValues;
};

class TAETargetList : public TAEValueList {
public:
    static SmartPtr<TAETargetList> New(DescType cls, AEValue* container);

    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    DescType GetClass() override;
    SmartPtr<AEValue> GetContainer(OSErr errIfNone) override;
    bool IsList() override { return true; }
    DescType GetItemClass() override;
    // The list of the items' specifiers; false when one could not make its own.
    bool MakeSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) override;
    bool AcceptsValue(AEValue* value) override;

    const AEObjectSpec& GetKey() const { return fKey; }

protected:
    TAETargetList(DescType cls, AEValue* container);

private:
    SmartPtr<AEValue> fContainer;
    AEObjectSpec fKey;
};
