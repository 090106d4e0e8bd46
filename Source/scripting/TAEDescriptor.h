#pragma once
// TAEDescriptor: a plain descriptor (a value, a list or a record) seen as a
// scriptable value, so that code written against AEValue can read its data,
// items and properties. It also carries a stream for building a descriptor,
// which the result streams use.

#include "scripting/AEValue.h"
#include "scripting/CAECoercedRecord.h"
#include "scripting/CAEStream.h"

// The descriptor operations a value standing for plain data shares: its data,
// the items of a list and the entries of a record.
namespace AEDescriptorValue {
AEValueKind GetDataInfo(const CAEDesc& desc, DescType desired, DescType* outType, Size* outSize, AEFlags flags,
                        AEValueKind kind);
DescType GetData(const CAEDesc& desc, CAEDesc& out, DescType desired, AEFlags flags);
DescType GetDataPtr(const CAEDesc& desc, void* buffer, Size size, DescType type, AEFlags flags, Size* actual);
bool HasProperty(const CAEDesc& record, DescType prop);
AEValueKind GetPropertyInfo(const CAEDesc& record, DescType prop, DescType desired, DescType* outType, int* outSize,
                            AEFlags flags, AEValueKind kind);
DescType GetPropertyData(const CAEDesc& record, DescType prop, CAEDesc& out, DescType desired, AEFlags flags);
DescType GetPropertyDataPtr(const CAEDesc& record, DescType prop, void* buffer, Size size, DescType type,
                            AEFlags flags, Size* actual);
bool SetProperty(CAEDesc& record, DescType prop, const AEDesc& value, AEFlags flags);
bool SetPropertyPtr(CAEDesc& record, DescType prop, const void* data, Size size, DescType type, AEFlags flags);
}  // namespace AEDescriptorValue

class TAEDescriptor : public AEValue {
public:
    // A copy of desc (set with kAEFlagFromScript); with adopt, desc is then
    // disposed and its memory freed.
    static SmartPtr<TAEDescriptor> New(AEDesc* desc, bool adopt, AEFlags flags);

    // Closes the stream without result and disposes the descriptor.
    virtual void Clear();
    // A target type is set, or the descriptor is an 'aevt' or 'reco'.
    virtual bool IsRecord();
    // The descriptor coerced back to its target type.
    virtual CAECoercedRecord& ApplyCoercion();
    virtual void OpenStream();
    virtual void CloseStream();

    // Single data, or data of either arity for a list, so that a plain value is
    // its own item 1 and -1.
    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    bool IsList() override;
    AEValueKind GetDataInfo(DescType desired, DescType* outType, Size* outSize, AEFlags flags,
                            AETypeList* requested) override;
    DescType GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) override;
    DescType GetDataPtr(void* buffer, Size size, DescType type, AEFlags flags, Size* actual,
                        AETypeList* requested) override;
    bool SetData(const AEDesc& data, AEFlags flags) override;
    bool SetDataPtr(const void* data, Size size, DescType type, AEFlags flags) override;
    long CountItems() override;
    AEValueKind GetItemDataInfo(long index, DescType desired, DescType* outType, Size* outSize, AEFlags flags,
                                AETypeList* requested) override;
    DescType GetItemData(long index, CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) override;
    DescType GetItemDataPtr(long index, void* buffer, Size size, DescType type, AEFlags flags, Size* actual,
                            AETypeList* requested) override;
    bool SetItemFromValue(long index, AEValue* source, AEFlags flags) override;
    bool SetItemData(long index, const AEDesc& data, AEFlags flags) override;
    bool SetItemDataPtr(long index, const void* data, Size size, DescType type, AEFlags flags) override;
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

    CAECoercedRecord& Descriptor() { return fDesc; }
    CAEStream& Stream() { return fStream; }

protected:
    TAEDescriptor() = default;
    ~TAEDescriptor() override;

    CAECoercedRecord fDesc;
    CAEStream fStream;
};
