// Result streams: the answer of get-data and count events over every target.

#include "scripting/TAEResultStream.h"

#include "AppleEvents/AERegistry.h"
#include "foundation/Exception.h"
#include "scripting/AEResolveState.h"
#include "scripting/TAEServerEvent.h"

// ---------------------------------------------------------------------------
// TAEResultStream

int TAEResultStream::AddTarget(AEResolveState& state) {
    AEValue* value = state.GetValue(0, true);
    if (!value)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    return AddValue(value, state.key.desiredClass);
}

int TAEResultStream::AddValue(AEValue* value, DescType cls) {
    if (!value)
        return kAEValueStatusNoSuchObject;
    return value->IsList() ? AddList(value, cls) : AddSingle(value, cls);
}

int TAEResultStream::AddSingle(AEValue*, DescType) { return kAEValueStatusDone; }

int TAEResultStream::AddList(AEValue* value, DescType cls) {
    CAEStream::WithAEList level(fStream);
    auto addItem = [&](AEValue* item, AEFlags, void*) { return AddValue(item, cls); };
    return value->ForEachItem(addItem, 0, nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// TAECountElementsStream

SmartPtr<TAECountElementsStream> TAECountElementsStream::New(DescType cls) {
    return SmartPtr<TAECountElementsStream>(new TAECountElementsStream(cls));
}

namespace {

void WriteCount(CAEStream& stream, long count) {
    SInt32 value = SInt32(count);
    stream.WriteDesc(typeSInt32, &value, sizeof value);
}

}  // namespace

int TAECountElementsStream::AddSingle(AEValue* value, DescType) {
    if (!value)
        return kAEValueStatusNoSuchObject;
    WriteCount(fStream, value->CountElements(fClass, 0, 0));
    return kAEValueStatusDone;
}

int TAECountElementsStream::AddList(AEValue* value, DescType) {
    if (!value)
        return kAEValueStatusNoSuchObject;
    WriteCount(fStream, value->CountItems());
    return kAEValueStatusDone;
}

// ---------------------------------------------------------------------------
// TAEGetDataStream

SmartPtr<TAEGetDataStream> TAEGetDataStream::New(TAEServerEvent* event) {
    return SmartPtr<TAEGetDataStream>(new TAEGetDataStream(event));
}

namespace {

// The data in the first requested type the value can give. An error while
// the value makes its data ends the search with what was made so far.
DescType GetDataInRequestedTypes(AEValue* value, CAEDesc& out, AEFlags flags, AETypeList& requested,
                                 bool& stopped) {
    for (long i = 1, n = requested.Count(); i <= n; ++i) {
        DescType type = 0;
        try {
            type = value->ResolveRequestedType(requested.Get(i, flags), flags, &requested);
        } catch (const Exception&) {
            continue;
        }
        if (!type)
            continue;
        try {
            if (DescType made = value->GetData(out, type, flags, &requested))
                return made;
        } catch (const Exception&) {
            stopped = true;
            return out.GetType();
        }
    }
    return 0;
}

}  // namespace

int TAEGetDataStream::AddSingle(AEValue* value, DescType) {
    if (!value)
        return kAEValueStatusNoSuchObject;
    AEFlags flags = fEvent->GetResolutionFlags();
    AETypeList& requested = fEvent->GetRequestedTypes();
    CAETempDesc data;
    bool stopped = false;
    DescType made = GetDataInRequestedTypes(value, data, flags, requested, stopped);
    if (!made && !stopped) {
        DescType replyType = fEvent->GetReplyType();
        DescType type = 0;
        value->GetDataInfo(replyType, &type, nullptr, flags | kAEFlagCoercionQuiet | kAEFlagConverted, &requested);
        if (!type)
            type = value->ResolveRequestedType(replyType, flags, &requested);
        if (!type)
            RaiseOSErr(CODE_LOCATION, errAECantSupplyType);
        if (!value->GetData(data, type, flags | kAEFlagCoercionQuiet, &requested))
            RaiseOSErr(CODE_LOCATION, errAECantSupplyType);
    }
    fStream.WriteAEDesc(data);
    return kAEValueStatusDone;
}
