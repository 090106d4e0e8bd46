#pragma once
// AEProperty: the value that stands for one property of one object. Every
// request made of it (get or set data, count or walk items, make a specifier)
// is forwarded to its owner's property operations, so that an object only has
// to implement its property table once and still supports nested forms such
// as the name of every document.
//
// Requests forwarded to the owner carry kAEFlagViaProperty: the owner's base
// property operations then make no new reference, so a property the owner
// does not know ends after one round trip without data.

#include "scripting/AEValue.h"

class AEProperty : public AEValue {
public:
    // A counted reference to property of owner (owner and resolved are counted
    // too); the requested-type list and the context are borrowed and must
    // outlive it.
    static SmartPtr<AEProperty> New(AEValue* owner, DescType property, void* context, AETypeList* requested,
                                    AEFlags flags, AEValue* resolved = nullptr);

    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    DescType ResolveRequestedType(DescType desired, AEFlags flags, AETypeList* requested) override;
    // The owner; never raises.
    SmartPtr<AEValue> GetContainer(OSErr errIfNone) override;
    bool IsList() override;
    AEValueKind GetDataInfo(DescType desired, DescType* outType, Size* outSize, AEFlags flags,
                            AETypeList* requested) override;
    DescType GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) override;
    DescType GetDataPtr(void* buffer, Size size, DescType type, AEFlags flags, Size* actual,
                        AETypeList* requested) override;
    bool SetDataFromValue(AEValue* source, AEFlags flags) override;
    bool SetData(const AEDesc& data, AEFlags flags) override;
    bool SetDataPtr(const void* data, Size size, DescType type, AEFlags flags) override;
    // The property of the owner's item index.
    SmartPtr<AEValue> GetItem(long index, AEFlags flags, DescType cls, AETypeList* requested) override;
    DescType ResolvePropertyType(DescType prop, DescType desired, AEFlags flags, AETypeList* requested) override;
    bool MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                          AEValue* via) override;
    int ApplyToLeaves(const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested) override;
    int ApplyToLeavesEx(const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                        AETypeList* requested) override;
    // fn on the property of every item of the owner.
    int ForEachItem(const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested,
                    long* visited) override;
    // The property of every item of the owner into the list out, each at its item's position.
    int ForEachItemEx(const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                      AETypeList* requested, long* visited) override;

    AEValue* GetOwner() const { return fOwner; }
    AEValue* GetResolved() const { return fResolved; }
    DescType GetPropertyCode() const { return fProperty; }

protected:
    AEProperty(AEValue* owner, AEValue* resolved, AETypeList* requested, DescType property, void* context,
               AEFlags flags);
    ~AEProperty() override;

    AETypeList* Requested(AETypeList* given) const { return given ? given : fRequested; }
    void* Context(void* given) const { return given ? given : fContext; }

    SmartPtr<AEValue> fOwner;
    SmartPtr<AEValue> fResolved;
    AETypeList* fRequested;
    DescType fProperty;
    void* fContext;
    AEFlags fFlags;
};
