#pragma once
// Small scriptable values for the tests of the value protocol: a value with
// data, a list of such values with a chosen count and access flags, and an
// owner of a property table.

#include "scripting/AEValue.h"

#include "foundation/Exception.h"
#include "scripting/CAERecord.h"

#include <map>
#include <new>
#include <vector>

namespace scripting_test {

// A single value holding one descriptor; its data in any type it coerces to.
class DataValue : public AEValue {
public:
    static SmartPtr<DataValue> New() { return SmartPtr<DataValue>(new (std::nothrow) DataValue); }
    static SmartPtr<DataValue> WithLong(SInt32 value) {
        SmartPtr<DataValue> made = New();
        made->fData.SetSInt32(value);
        return made;
    }
    static SmartPtr<DataValue> WithDesc(const AEDesc& desc) {
        SmartPtr<DataValue> made = New();
        CAEDesc::AssignCopy(desc, made->fData);
        return made;
    }

    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindSingle | kAEKindData; }
    DescType GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList*) override {
        ++fGetDataCalls;
        if (fData.IsNull())
            return 0;
        if (IsWildcardType(desired) || desired == fData.GetType()) {
            CAEDesc::AssignCopy(fData, out);
            return out.GetType();
        }
        return CAEDesc::CoerceTo(fData, out, desired, flags | kAEFlagCoercionQuiet);
    }
    bool SetData(const AEDesc& data, AEFlags flags) override {
        CAEDesc::AssignCopy(data, fData);
        fSetFlags = flags;
        return true;
    }

    CAETempDesc fData;
    AEFlags fSetFlags = 0;
    int fGetDataCalls = 0;
};

// A list of data values 'long' 1 ... n (or chosen values); the count may be
// kept back (access flags without bit 0) and an item may raise.
class ListValue : public AEValue {
public:
    static SmartPtr<ListValue> OfCount(long count) {
        SmartPtr<ListValue> made(new (std::nothrow) ListValue);
        for (long i = 1; i <= count; ++i)
            made->fItems.push_back(DataValue::WithLong(SInt32(i)));
        return made;
    }

    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindObject | kAEKindList; }
    long CountItems() override { return long(fItems.size()); }
    int GetItemAccessFlags(AEFlags) override { return fCountKnown ? 3 : 2; }
    SmartPtr<AEValue> GetItem(long index, AEFlags flags, DescType, AETypeList*) override {
        ++fLookups;
        if (index == fRaisingIndex)
            RaiseOSErr(CODE_LOCATION, fRaisedError);
        if (index < 1 || index > long(fItems.size())) {
            if (fRaiseWhenMissing)
                RaiseOrReturn(index, flags, errAEIndexTooLarge);
            return nullptr;
        }
        return SmartPtr<AEValue>(fItems[size_t(index - 1)].Get());
    }

    std::vector<SmartPtr<DataValue>> fItems;
    bool fCountKnown = true;
    bool fRaiseWhenMissing = false;
    long fRaisingIndex = 0;
    OSStatus fRaisedError = -50;
    long fLookups = 0;
};

// An object with a table of properties: code -> (kind, data); a property
// whose data is 'null' is known but gives none. Setting replaces the data of
// a known property and refuses an unknown one.
class PropertyOwner : public AEValue {
public:
    static SmartPtr<PropertyOwner> New() { return SmartPtr<PropertyOwner>(new (std::nothrow) PropertyOwner); }

    void Define(DescType prop, AEValueKind kind, const AEDesc* data) {
        Entry& entry = fTable[prop];
        entry.kind = kind;
        if (data)
            CAEDesc::AssignCopy(*data, entry.data);
    }

    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindObject | kAEKindSingle; }
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override {
        auto found = fTable.find(prop);
        if (found == fTable.end())
            return AEValue::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
        if (outType)
            *outType = found->second.data.GetType();
        if (outSize)
            *outSize = 255;
        return found->second.kind;
    }
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override {
        if (prop == fRaisingProperty)
            RaiseOSErr(CODE_LOCATION, -50);
        auto found = fTable.find(prop);
        if (found == fTable.end())
            return AEValue::GetPropertyData(prop, out, desired, flags, context, requested);
        if (found->second.data.IsNull())
            return 0;
        CAEDesc::AssignCopy(found->second.data, out);
        return out.GetType();
    }
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override {
        if (prop == pAll)
            return AEValue::SetProperty(prop, value, flags, context);
        fSetLog.push_back(prop);
        fLastSetFlags = flags;
        auto found = fTable.find(prop);
        if (found == fTable.end())
            return false;
        CAEDesc::AssignCopy(value, found->second.data);
        return true;
    }
    bool SetPropertyPtr(DescType prop, const void* data, Size size, DescType type, AEFlags flags,
                        void* context) override {
        return SetPropertyPtrViaDesc(prop, data, size, type, flags, context);
    }

    struct Entry {
        AEValueKind kind = 0;
        CAETempDesc data;
    };
    std::map<DescType, Entry> fTable;
    std::vector<DescType> fSetLog;
    AEFlags fLastSetFlags = 0;
    DescType fRaisingProperty = 0;
};

}  // namespace scripting_test
