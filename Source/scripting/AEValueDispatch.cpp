// Dispatch of one operation (delete, insert, ...) over the targets of a
// resolution state: a single object, every item of a list of objects, or a
// list of object specifiers given as data; the pair form does the same over
// the objects of the location state.

#include "scripting/AEValue.h"

#include "AppleEvents/AESend.h"
#include "foundation/Exception.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEList.h"
#include "scripting/TAEList.h"
#include "scripting/TAEServerEvent.h"

#include <algorithm>

namespace {

constexpr AEValueKind kKindOneObject = kAEKindObject | kAEKindSingle;
constexpr AEValueKind kKindObjectList = kAEKindObject | kAEKindList;
constexpr UInt32 kOperationsCarriedOut = kAEOperationDelete | kAEOperationInsert | kAEOperationMove;

// Nested dispatches (a specifier that resolves to another dispatch, lists of
// lists) and the walk over one list are bounded.
constexpr int kMaxDispatchDepth = 256;
constexpr long kMaxDispatchItems = 1000000;

int gDispatchDepth = 0;

class StDispatchDepth {
public:
    StDispatchDepth() {
        if (gDispatchDepth >= kMaxDispatchDepth)
            RaiseOSErr(CODE_LOCATION, errAEEventFailed);
        ++gDispatchDepth;
    }
    ~StDispatchDepth() { --gDispatchDepth; }
    StDispatchDepth(const StDispatchDepth&) = delete;
    StDispatchDepth& operator=(const StDispatchDepth&) = delete;
};

bool IsListDesc(const AEDesc& desc) { return desc.descriptorType == typeAEList; }

bool HasDataKey(const AEResolveState& state) { return state.key.keyForm == formData && state.key.KeyData().HasData(); }

// A 'data' key holding one object specifier, resolved into the state.
bool ResolveDataKeyIntoState(AEResolveState& state) {
    if (!AEGetSpecifierKind(state.key.keyData))
        return false;
    CAETempDesc specifier(&state.key.keyData);
    return AEValue::ResolveSpecifierIntoState(specifier, state);
}

AETypeList* RequestedTypes(TAEServerEvent* event) { return event ? &event->GetRequestedTypes() : nullptr; }

// The sources of a walk over the targets of one state: its values, the
// specifiers of its 'data' key and the results gathered so far.
class TargetWalk {
public:
    TargetWalk(AEResolveState& state, AEFlags flags, bool countFirst) : fResults(state.result) {
        if (state.key.keyForm != formData)
            fValues = state.GetValue(kAEFlagQuiet, true);
        if (IsListDesc(state.key.keyData)) {
            fHasKeys = true;
            CAEDesc::AssignCopy(state.key.keyData, fKeys);
        }
        if (fValues && (countFirst || (fValues->GetItemAccessFlags(flags) & 1))) {
            fCounted = true;
            fValueCount = fValues->CountItems();
            fItemFlags = flags & ~AEFlags(kAEFlagQuiet);
        } else {
            fValueCount = fValues ? kMaxDispatchItems : 0;
            fCounted = !fValues;
            fItemFlags = flags | kAEFlagQuiet;
        }
    }

    // Whether the walk ends by itself: its values were counted (or it has none).
    bool Counted() const { return fCounted; }

    // The largest count of the three sources (the walk goes downwards from it).
    long Count() const {
        return std::max({fResults.CountItems(), fValues ? fValueCount : 0L, fHasKeys ? fKeys.CountItems() : 0L});
    }

    // The item state at position index: false when it has nothing to work on.
    bool Prepare(AEResolveState& item, long index, DescType cls, TAEServerEvent* event) {
        item.resolved = nullptr;
        item.kind = 0;
        if (index <= fResults.CountItems())
            fResults.GetNthDesc(index, item.result, typeWildCard, 0);
        bool hasKey = false;
        if (fHasKeys) {
            item.key.KeyData().DisposeNoThrow();
            if (index <= fKeys.CountItems()) {
                fKeys.GetNthDesc(index, item.key.KeyData(), typeWildCard, 0);
                hasKey = true;
            }
        }
        if (fValues && index <= fValueCount) {
            SmartPtr<AEValue> value = fValues->GetItem(index, fItemFlags, cls, RequestedTypes(event));
            if (value) {
                item.resolved = value;
                item.kind = kKindOneObject;
                // A 'self' key would name the list again: the item is known already.
                if (item.key.keyForm == formSelf)
                    item.key.keyForm = kAEInside;
            }
        }
        return item.resolved || hasKey;
    }

private:
    SmartPtr<AEValue> fValues;
    long fValueCount = 0;
    bool fCounted = true;
    AEFlags fItemFlags = 0;
    bool fHasKeys = false;
    CAEList fKeys;
    CAEList fResults;
};

// What the walk gathers: one result and one target per position.
class WalkOutcome {
public:
    WalkOutcome(AEResolveState& state, long padTo)
        : fTargets(TAETargetList::New(state.key.desiredClass, state.container.Get())) {
        fResults.SetEmptyList();
        for (long i = 1; i <= padTo; ++i) {
            fResults.AppendDesc(AEDesc{typeNull, nullptr});
            fTargets->SetValueAt(i, nullptr);
        }
    }

    void Store(long index, AEResolveState& item) {
        if (!item.result.IsNull())
            fHasResult = true;
        PutAt(index, item.result);
        AEValue* value = item.GetValue(kAEFlagQuiet, false);
        if (value)
            fHasTarget = true;
        fTargets->SetValueAt(index, value);
    }

    void Skip(long index) {
        PutAt(index, AEDesc{typeNull, nullptr});
        fTargets->SetValueAt(index, nullptr);
    }

    // Results and targets into the state; the operations are carried out.
    void Finish(AEResolveState& state) {
        state.operations &= ~kOperationsCarriedOut;
        if (fHasResult)
            state.result.Adopt(fResults);
        else
            state.result.DisposeNoThrow();
        if (fHasTarget) {
            state.resolved = fTargets.Get();
            state.kind = kKindObjectList;
        } else {
            state.resolved = nullptr;
            state.kind = kAEKindData;
        }
    }

private:
    void PutAt(long index, const AEDesc& desc) {
        while (fResults.CountItems() < index - 1)
            fResults.AppendDesc(AEDesc{typeNull, nullptr});
        if (index > fResults.CountItems())
            fResults.AppendDesc(desc);
        else
            fResults.PutDesc(index, desc);
    }

    SmartPtr<TAETargetList> fTargets;
    CAEList fResults;
    bool fHasResult = false;
    bool fHasTarget = false;
};

// A walk over values of unknown count that has not ended after this many
// positions is given up.
void CheckWalkLength(const TargetWalk& walk, long step) {
    if (!walk.Counted() && step >= kMaxDispatchItems)
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);
}

// Runs one position of a walk; exceptions are swallowed under kAEFlagContinueOnError.
template <class Step> bool RunStep(AEFlags flags, const Step& step) {
    if (!(flags & kAEFlagContinueOnError)) {
        step();
        return true;
    }
    try {
        step();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Shared by the single and pair forms: r > 7 ends the dispatch, else the target is resolved on.
// A deletion is carried out by the handler; the bit that asked for it is
// cleared first, so that resolving on never deletes the same object again.
int CallHandler(AEValue* self, AEResolveState& target, AEFlags flags, TAEServerEvent* event,
                AEResolveState* location, const AEDispatchProc& handler) {
    if (flags & kAEFlagDeleting)
        target.operations &= ~UInt32(kAEOperationDelete);
    int status = handler(self, target, flags, event, location);
    if (status > kAEValueStatusResolveKey)
        return status;
    return target.Resolve(flags, event, location);
}

}  // namespace

int AEValue::DispatchOnTarget(AEResolveState& state, AEFlags flags, TAEServerEvent* event, AEResolveState* location,
                              const AEDispatchProc& handler) {
    StDispatchDepth depth;
    if (HasDataKey(state)) {
        if (IsListDesc(state.key.keyData))
            return DispatchOnTargetList(state, flags, event, location, handler);
        if (ResolveDataKeyIntoState(state)) {
            SmartPtr<AEValue> container = state.container;
            if (!container)
                return kAEValueStatusNoSuchObject;
            return container->DispatchOnTarget(state, flags, event, location, handler);
        }
    } else {
        AEValue* value = state.GetValue(kAEFlagQuiet, true);
        if (!value || value->GetKind(0, 0) == kAEKindNone)
            return kAEValueStatusNotHandled;
        if (!value->IsSingle())
            return DispatchOnTargetList(state, flags, event, location, handler);
    }
    return CallHandler(this, state, flags, event, location, handler);
}

int AEValue::DispatchOnTargetList(AEResolveState& state, AEFlags flags, TAEServerEvent* event,
                                  AEResolveState* location, const AEDispatchProc& handler) {
    StDispatchDepth depth;
    const bool deleting = (state.operations & kAEOperationDelete) || (flags & kAEFlagDeleting);
    TargetWalk walk(state, flags, deleting);
    const long count = deleting ? walk.Count() : 0;
    WalkOutcome outcome(state, count);
    int status = kAEValueStatusNotHandled;
    const DescType cls = state.key.desiredClass;
    for (long step = 0;; ++step) {
        CheckWalkLength(walk, step);
        const long index = deleting ? count - step : step + 1;
        if (index < 1)
            break;
        AEResolveState item(state);
        if (!walk.Prepare(item, index, cls, event))
            break;
        int itemStatus = kAEValueStatusDone;
        bool ran = RunStep(flags, [&] { itemStatus = DispatchOnTarget(item, flags, event, location, handler); });
        if (!ran) {
            outcome.Skip(index);
            continue;
        }
        status = itemStatus;
        if (status != kAEValueStatusDone)
            break;
        outcome.Store(index, item);
    }
    outcome.Finish(state);
    return status;
}

int AEValue::DispatchOnTargetPair(AEResolveState& target, AEResolveState& location, AEFlags flags,
                                  TAEServerEvent* event, const AEDispatchProc& handler) {
    StDispatchDepth depth;
    if (HasDataKey(location)) {
        if (IsListDesc(location.key.keyData))
            return DispatchOnTargetPairList(target, location, flags, event, handler);
        if (!ResolveDataKeyIntoState(location))
            return CallHandler(this, target, flags, event, &location, handler);
    }
    AEValue* value = location.GetValue(kAEFlagQuiet, true);
    if (!value || value->GetKind(0, 0) == kAEKindNone)
        return kAEValueStatusNotHandled;
    if (!value->IsSingle())
        return DispatchOnTargetPairList(target, location, flags, event, handler);
    return CallHandler(this, target, flags, event, &location, handler);
}

int AEValue::DispatchOnTargetPairList(AEResolveState& target, AEResolveState& location, AEFlags flags,
                                      TAEServerEvent* event, const AEDispatchProc& handler) {
    StDispatchDepth depth;
    const bool moving = (target.operations & kAEOperationMove) != 0;
    TargetWalk walk(location, flags, moving);
    CAEList targetResults(target.result);
    const long count = moving ? std::max(walk.Count(), targetResults.CountItems()) : 0;
    WalkOutcome outcome(target, count);
    int status = kAEValueStatusNotHandled;
    const DescType cls = location.key.desiredClass;
    for (long step = 0;; ++step) {
        CheckWalkLength(walk, step);
        const long index = moving ? count - step : step + 1;
        if (index < 1)
            break;
        AEResolveState source(location);
        if (!walk.Prepare(source, index, cls, event))
            break;
        AEResolveState item(target);
        if (index <= targetResults.CountItems())
            targetResults.GetNthDesc(index, item.result, typeWildCard, 0);
        int itemStatus = kAEValueStatusDone;
        bool ran = RunStep(flags, [&] { itemStatus = DispatchOnTargetPair(item, source, flags, event, handler); });
        if (!ran) {
            outcome.Skip(index);
            continue;
        }
        status = itemStatus;
        if (status != kAEValueStatusDone)
            break;
        outcome.Store(index, item);
    }
    outcome.Finish(target);
    return status;
}
