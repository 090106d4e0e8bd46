// The resolution state.

#pragma GCC diagnostic ignored "-Wunused-parameter"

#include "scripting/AEResolveState.h"
#include "scripting/ScaffoldUnbuilt.h"

namespace {

void SetResult(CAEDesc& result, const AEDesc* desc) {
    if (desc)
        CAEDesc::AssignCopy(*desc, result);
    else
        CAEDesc::AssignCopy(AEDesc{typeNull, nullptr}, result);
}

}  // namespace

AEResolveState::AEResolveState(UInt32 operations_) : key(DescType(0), 0, -1), operations(operations_) {
    key.keyForm = 0;
}

AEResolveState::AEResolveState(AEValue* container_, const AEObjectSpec& key_, AEValue* resolved_, const AEDesc* result_)
    : container(container_), resolved(resolved_), key(DescType(0), 0, -1), operations(kAEOperationReplyData) {
    key = key_;
    SetResult(result, result_);
}

AEResolveState::AEResolveState(AEValue* container_, DescType desiredClass, UInt32 operations_,
                               DescType desiredClassOverride, AEValue* resolved_, const AEDesc* result_)
    : container(container_), resolved(resolved_), key(desiredClassOverride ? desiredClassOverride : desiredClass, 0, -1),
      operations(operations_) {
    key.keyForm = resolved_ ? DescType(kAEInside) : DescType(0);
    SetResult(result, result_);
}

AEResolveState::AEResolveState(const AEResolveState& other)
    : container(other.container), resolved(other.resolved), key(DescType(0), 0, -1), operations(other.operations),
      status(other.status), dispatchResult(other.dispatchResult) {
    key = other.key;
}

AEResolveState& AEResolveState::operator=(const AEResolveState& other) {
    container = other.container;
    auxiliary = other.auxiliary;
    resolved = other.resolved;
    if (&other != this) {
        key = other.key;
        CAEDesc::AssignCopy(other.result, result);
    }
    operations = other.operations;
    status = other.status;
    dispatchResult = other.dispatchResult;
    kind = other.kind;
    return *this;
}

AEResolveState::~AEResolveState() { result.DisposeNoThrow(); }

void AEResolveState::Reset() {
    container = nullptr;
    auxiliary = nullptr;
    resolved = nullptr;
    operations = 0;
    status = kAEValueStatusResolveKey;
    dispatchResult = kAEValueStatusNotHandled;
    kind = 0;
    key.Reset();
    result.DisposeNoThrow();
}

int AEResolveState::SetValue(AEValue* value, AEValueKind kind_) {
    if (kind_)
        kind = kind_;
    if (value && value == resolved.Get())
        return kAEValueStatusDone;
    if (!value) {
        resolved = nullptr;
        return kAEValueStatusNoSuchObject;
    }
    resolved = value;
    if (status <= kAEValueStatusResolveKey)
        status |= kAEValueStatusValueStored;
    return kAEValueStatusValueStored;
}

