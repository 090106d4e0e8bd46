#pragma once
// TAEProtoObject: the object a make event is about to create: its class, its
// initial data and its initial properties, until the container creates the
// real element from it.

#include "scripting/AEValue.h"
#include "scripting/CAERecord.h"

class AECreateInfo;

class TAEProtoObject : public AEValue {
public:
    // With adopt the descriptors are taken over (the caller's left 'null'), else copied.
    static SmartPtr<TAEProtoObject> New(DescType cls, AEDesc* data, AEDesc* properties, bool adopt);
    static SmartPtr<TAEProtoObject> NewFromCreateInfo(AECreateInfo& info, bool adopt);

    bool IsKindOfClass(DescType cls) override;
    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    DescType GetClass() override;
    AEValueKind GetDataInfo(DescType desired, DescType* outType, Size* outSize, AEFlags flags,
                            AETypeList* requested) override;
    DescType GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) override;
    DescType GetDataPtr(void* buffer, Size size, DescType type, AEFlags flags, Size* actual,
                        AETypeList* requested) override;
    bool SetData(const AEDesc& data, AEFlags flags) override;
    bool SetDataPtr(const void* data, Size size, DescType type, AEFlags flags) override;
    bool HasProperty(DescType prop, AEFlags flags) override;
    bool IsObjectProperty(DescType prop, AEFlags flags) override;
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    DescType GetPropertyDataPtr(DescType prop, void* buffer, Size size, DescType type, AEFlags flags, Size* actual,
                                void* context, AETypeList* requested) override;
    DescType GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType cls) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    bool SetPropertyPtr(DescType prop, const void* data, Size size, DescType type, AEFlags flags,
                        void* context) override;
    long CountElements(DescType cls, AEFlags flags, DescType containerClass) override;

    const CAEDesc& Data() const { return fData; }
    const CAERecord& Properties() const { return fProperties; }

protected:
    TAEProtoObject(DescType cls, AEDesc* data, AEDesc* properties, bool adopt);

private:
    DescType fClass;
    CAETempDesc fData;
    CAERecord fProperties;
};
