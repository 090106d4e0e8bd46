// The resolution state: the resolution loop, event delivery over one target or
// a list of them, and the reply data.

#include "scripting/AEResolveState.h"

#include "AppleEvents/AESend.h"
#include "foundation/Exception.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEList.h"
#include "scripting/TAEList.h"
#include "scripting/TAEServerEvent.h"

namespace {

// Drives a specifier from key to object, delivers an event to what was found and builds the reply.
// Resolve loops over key lookup, finishing and pending operations, steered by the status each
// handler returns. Dispatch calls Resolve while the status asks for it, then offers the event to
// the container and, if that declines, to the resolved value; a list of targets gets one nested
// state per item. Handlers receive the state itself and change its container, value, key and
// operation bits, so the code rereads these after a call. TakeResult and BuildResult then read
// result and resolved.
constexpr DescType typeExistence = FourCharCodeFromText("Xist");
constexpr DescType typeDataSize = FourCharCodeFromText("Dsiz");
constexpr AEFlags kQuietly = kAEFlagQuiet | kAEFlagCoercionQuiet;
constexpr UInt32 kPendingOperations = kAEOperationDelete | kAEOperationInsert | kAEOperationMove;
// Flags bit of BuildResult: a list is answered whatever the target is.
constexpr AEFlags kBuildAsList = 0x4000;

// Steps of one resolution and rounds of one delivery; a state that keeps
// asking for more than this is given up with the event-failed error.
constexpr int kMaxResolutionSteps = 1000;
constexpr int kMaxDeliveryRounds = 1000;
// Lists of targets inside lists of targets are followed this deep.
constexpr int kMaxListNesting = 32;

// Relies on the numeric order of the statuses: those from ValueStored to ResolveKey mean more
// resolving is wanted.
bool IsResolving(int status) { return status >= kAEValueStatusValueStored && status <= kAEValueStatusResolveKey; }

[[noreturn]] void GiveUp() { RaiseOSErr(CODE_LOCATION, errAEEventFailed); }

// The nesting of list deliveries on this thread.
class StListNesting {
public:
    StListNesting() {
        if (++sDepth > kMaxListNesting) {
            // Undone by hand, since a constructor that throws never gets its destructor run. The
            // 33rd nested list raises the depth to 33, fails the test and puts it back to 32.
            --sDepth;
            GiveUp();
        }
    }
    ~StListNesting() { --sDepth; }
    StListNesting(const StListNesting&) = delete;
    StListNesting& operator=(const StListNesting&) = delete;

private:
    static thread_local int sDepth;
};

thread_local int StListNesting::sDepth = 0;

// A null pointer stores a null descriptor, so an earlier result does not linger.
void SetResult(CAEDesc& result, const AEDesc* desc) {
    if (desc)
        CAEDesc::AssignCopy(*desc, result);
    else
        CAEDesc::AssignCopy(AEDesc{typeNull, nullptr}, result);
}

}  // namespace

AEResolveState::AEResolveState(UInt32 operations_) : key(DescType(0), 0, -1), operations(operations_) {
    // The AEObjectSpec constructor used here sets the form to every element; 0 marks that no key
    // has been chosen yet.
    key.keyForm = 0;
}

AEResolveState::AEResolveState(AEValue* container_, const AEObjectSpec& key_, AEValue* resolved_, const AEDesc* result_)
    : container(container_), resolved(resolved_), key(DescType(0), 0, -1), operations(kAEOperationReplyData) {
    // Assignment duplicates the key data, so the state and the caller each own theirs.
    key = key_;
    SetResult(result, result_);
}

AEResolveState::AEResolveState(AEValue* container_, DescType desiredClass, UInt32 operations_,
                               DescType desiredClassOverride, AEValue* resolved_, const AEDesc* result_)
    : container(container_), resolved(resolved_), key(desiredClassOverride ? desiredClassOverride : desiredClass, 0, -1),
      operations(operations_) {
    // With a value already resolved the key says "inside" it; without one the form is cleared from
    // the constructor's every-element default.
    key.keyForm = resolved_ ? DescType(kAEInside) : DescType(0);
    SetResult(result, result_);
}

AEResolveState::AEResolveState(const AEResolveState& other)
    : container(other.container), resolved(other.resolved), key(DescType(0), 0, -1), operations(other.operations),
      status(other.status), dispatchResult(other.dispatchResult) {
    // Assigned in the body because AEObjectSpec has no copy constructor; the initialiser only
    // makes an empty key to assign to.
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
    // Together with NotHandled below this is the starting point Dispatch expects: the key still
    // has to be resolved and nobody has taken the event.
    status = kAEValueStatusResolveKey;
    dispatchResult = kAEValueStatusNotHandled;
    kind = 0;
    key.Reset();
    result.DisposeNoThrow();
}

int AEResolveState::SetValue(AEValue* value, AEValueKind kind_) {
    if (kind_)
        kind = kind_;
    // Storing the same value again reports Done, not ValueStored, and leaves the status alone, so
    // a handler that repeats itself does not ask for another finishing round.
    if (value && value == resolved.Get())
        return kAEValueStatusDone;
    if (!value) {
        resolved = nullptr;
        return kAEValueStatusNoSuchObject;
    }
    resolved = value;
    // Only a status still in the resolving range or below it gets the bit; a final status must not
    // be altered by it.
    if (status <= kAEValueStatusResolveKey)
        status |= kAEValueStatusValueStored;
    return kAEValueStatusValueStored;
}


void AEResolveState::PromoteResolvedValue() {
    // Takes the value before resolved is cleared, so a reference to it is held throughout.
    container = resolved;
    resolved = nullptr;
    auxiliary = nullptr;
    // With a 'self' key GetTargetClass reads the class from the context, so the desired class is
    // put there.
    key.context = intptr_t(key.desiredClass);
    key.SetSelfForm();
}

bool AEResolveState::IsSelfTarget(AEValue* value) const {
    if (!value)
        return false;
    // Once delivery has moved on to the resolved value, that value is the target; before then it
    // is the container, and only under a 'self' key.
    if (status == kAEValueStatusDeliver)
        return value == resolved.Get();
    return key.keyForm == formSelf && value == container.Get();
}

DescType AEResolveState::GetDataKeyType() const {
    return key.keyForm == formData ? key.keyData.descriptorType : DescType(0);
}

DescType AEResolveState::GetTargetClass() const {
    bool typedData = key.keyForm == formData && key.keyData.descriptorType != typeNull;
    // For 'self' and for non-null data the class comes from the context word; otherwise it is the
    // class the key asks for.
    return key.keyForm == formSelf || typedData ? DescType(key.context) : key.desiredClass;
}

int AEResolveState::RewriteKeyFully(AEFlags flags) {
    // The container is asked first, and the boolean tells the callee whether it is acting as the
    // resolved value. With neither present there is nothing to rewrite the key.
    if (container)
        return container->RewriteKeyFormFully(*this, false, flags);
    if (resolved)
        return resolved->RewriteKeyFormFully(*this, true, flags);
    return kAEValueStatusNoSuchObject;
}

bool AEResolveState::IsEveryElementKey() const { return AEKeyForm::IsAllElements(key.keyForm, key.keyData); }

AEValue* AEResolveState::GetValue(AEFlags flags, bool resolve) {
    // Each round either answers or replaces a 'data' key by what its specifier names.
    for (int round = 0; round < kMaxResolutionSteps; ++round) {
        // A 'self' key names the container, which is returned without resolving, possibly as null.
        if (key.keyForm == formSelf)
            return container.Get();
        if (key.keyForm != formData) {
            if (!resolved && resolve)
                Resolve(flags, nullptr, nullptr);
            return resolved.Get();
        }
        // Plain data names no object, so the answer is null; so it is for a specifier when the
        // caller does not allow resolving.
        if (!resolve || key.keyData.descriptorType == typeNull || AEGetSpecifierKind(key.keyData) == 0)
            return nullptr;
        CAETempDesc specifier(&key.keyData);
        if (!AEValue::ResolveSpecifierIntoState(specifier, *this))
            return nullptr;
    }
    GiveUp();
}

// ---------------------------------------------------------------------------
// The resolution loop

int AEResolveState::Resolve(AEFlags flags, TAEServerEvent* event, AEResolveState* location) {
    // Counted, so it survives the handlers replacing container and can be restored when the lookup
    // has to start over.
    SmartPtr<AEValue> startingContainer = container;
    int s = status;
    for (int step = 0;; ++step) {
        if (step >= kMaxResolutionSteps)
            GiveUp();
        // A missing object also gets here while an insertion is pending, since a place to insert
        // at need not exist yet.
        bool dataStep = s == kAEValueStatusDone || (s == kAEValueStatusNoSuchObject && (operations & kAEOperationInsert));
        if (!dataStep) {
            if (s == kAEValueStatusValueStored || resolved) {
                // Finishing: the container, then the value, have their say.
                if (container)
                    s = container->FinishResolution(*this, flags, location, event, false);
                // Tested after the container's turn, because that call receives this state and may
                // have changed resolved. If both are asked, the value's status is the one that
                // counts.
                if (resolved)
                    s = resolved->FinishResolution(*this, flags, location, event, true);
                else if (!container)
                    s = kAEValueStatusNoSuchObject;
                if (s < kAEValueStatusNoSuchObject)
                    continue;
                break;
            }
            // The key, in the container; a key it does not know is rewritten.
            if (s >= kAEValueStatusNoSuchObject)
                break;
            if (!container) {
                s = kAEValueStatusNoSuchObject;
                break;
            }
            s = container->ResolveKeyForm(*this, flags, location, event);
            if (s == kAEValueStatusNoSuchObject) {
                s = kAEValueStatusDone;
                // With an insertion pending the unknown key is kept as it is, for HandleInsertion
                // to interpret; otherwise the container may rewrite it into a form the next round
                // tries.
                if (!(operations & kAEOperationInsert)) {
                    s = container->RewriteKeyForm(*this, false, flags);
                    if (s == kAEValueStatusNotHandled) {
                        s = kAEValueStatusNoSuchObject;
                        break;
                    }
                }
            }
            if (s >= kAEValueStatusNoSuchObject)
                break;
            if (s == kAEValueStatusResolveAgain || s == 3)
                container = startingContainer;
            continue;
        }

        // A 'data' key holding one object specifier is resolved into this state.
        DescType dataType = GetDataKeyType();
        // A list is left alone here because Dispatch hands its entries out one by one.
        if (dataType != 0 && dataType != typeNull && dataType != typeAEList && AEGetSpecifierKind(key.keyData) != 0) {
            CAETempDesc specifier(&key.keyData);
            if (AEValue::ResolveSpecifierIntoState(specifier, *this)) {
                s = kAEValueStatusResolveKey;
                continue;
            }
        }

        // Pending operations.
        if (operations & kAEOperationDelete) {
            // The bit is cleared before the call so that a handler asking for another round does
            // not make the deletion run twice.
            operations &= ~UInt32(kAEOperationDelete);
            s = container ? container->HandleDelete(*this, flags, event, location) : kAEValueStatusNotHandled;
            continue;
        }
        if (operations & kAEOperationInsert) {
            operations &= ~UInt32(kAEOperationInsert);
            s = location && container ? container->HandleInsertion(*this, *location, flags, event)
                                      : kAEValueStatusNotHandled;
            if (s >= kAEValueStatusResolveAgain && (operations & kAEOperationMove)) {
                // The insertion is not finished, so its bit is put back and the loop is left
                // before the move's deletion step. Both bits stay set for a later Resolve, and the
                // source is not deleted ahead of its insertion.
                operations |= kAEOperationInsert;
                break;
            }
            continue;
        }
        if (operations & kAEOperationMove) {
            operations &= ~UInt32(kAEOperationMove);
            s = kAEValueStatusNotHandled;
            if (location && location->container) {
                location->operations |= kAEOperationDelete;
                // Held in a counted pointer because HandleDelete is given location and may replace
                // its container while the call is running.
                SmartPtr<AEValue> source = location->container;
                s = source->HandleDelete(*location, flags, event, nullptr);
            }
            continue;
        }
        break;
    }
    status = s;
    return s;
}

// ---------------------------------------------------------------------------
// Event delivery

int AEResolveState::Dispatch(TAEServerEvent& event, AEResolveState* location) {
    operations |= kAEOperationContainerFirst;
    AEFlags flags = event.GetResolutionFlags();
    for (int round = 0; round < kMaxDeliveryRounds; ++round) {
        // One Resolve call can stop with a status that still asks for more, hence the inner loop
        // with its own limit.
        for (int step = 0; IsResolving(status); ++step) {
            if (step >= kMaxDeliveryRounds)
                GiveUp();
            Resolve(flags, &event, location);
        }

        if (status == kAEValueStatusDone || status == kAEValueStatusNoSuchObject ||
            status == kAEValueStatusNotHandled) {
            bool toValue = false;
            if (dispatchResult == kAEValueStatusNotHandled && (operations & kAEOperationContainerFirst)) {
                int r = kAEValueStatusNotHandled;
                if (container) {
                    // A local reference keeps the container alive while its handler may be
                    // replacing it in this state.
                    SmartPtr<AEValue> target = container;
                    r = target->HandleEvent(event, *this, flags, location);
                }
                if (IsResolving(r)) {
                    // The container took the event on and left the work to the loop
                    // (operation bits, a changed key): it is not offered the event again.
                    operations &= ~UInt32(kAEOperationContainerFirst);
                    status = r;
                    continue;
                }
                // The value gets its turn when the container asks for that, or when it declines
                // and there is a value to try.
                if (r == kAEValueStatusDeliver || (r == kAEValueStatusNotHandled && resolved)) {
                    status = kAEValueStatusDeliver;
                    toValue = true;
                } else {
                    dispatchResult = r;
                }
            } else if (dispatchResult == kAEValueStatusNotHandled) {
                // The container has had its turn or was not to be asked, so the outcome of
                // resolving is the answer.
                dispatchResult = status;
            }
            if (!toValue) {
                int d = dispatchResult;
                bool listOfTargets = key.keyForm == formData && key.keyData.descriptorType == typeAEList;
                // A list is split up on request, or when nobody handled the event and the data key
                // holds a list.
                if (d == kAEValueStatusItemList || (d == kAEValueStatusNotHandled && listOfTargets))
                    return DispatchListItems(event, location);
                return d;
            }
        }

        if (status != kAEValueStatusDeliver)
            return status;

        // Delivery to the resolved value.
        if (dispatchResult != kAEValueStatusNotHandled)
            return kAEValueStatusDeliver;
        if (!resolved) {
            dispatchResult = kAEValueStatusNoSuchObject;
            return dispatchResult;
        }
        SmartPtr<AEValue> target = resolved;
        int r = target->HandleEvent(event, *this, flags, location);
        if (r == kAEValueStatusNotHandled) {
            // A list value that declines passes the event on to its items, each through Dispatch
            // on its own state; any other value ends unhandled.
            if (!target->IsList()) {
                dispatchResult = kAEValueStatusNotHandled;
                return dispatchResult;
            }
            auto eachItem = [](AEValue*, AEResolveState& item, AEFlags, TAEServerEvent* itemEvent,
                               AEResolveState* itemLocation) {
                return itemEvent ? item.Dispatch(*itemEvent, itemLocation) : int(kAEValueStatusNotHandled);
            };
            r = target->DispatchOnTarget(*this, flags, &event, location, eachItem);
        }
        if (IsResolving(r)) {
            // The value asked for more resolving, so the outer loop starts again with its status.
            status = r;
            continue;
        }
        dispatchResult = r;
        return r;
    }
    GiveUp();
}

int AEResolveState::DispatchListItems(TAEServerEvent& event, AEResolveState* location) {
    // Counts this level until the function returns or raises, which bounds lists nested within
    // lists.
    StListNesting nesting;
    CAEList items(key.keyData);
    CAEList results;
    results.InitList(CAEList::kInitList);
    SmartPtr<TAEValueList> values = TAEValueList::New();
    bool anyResult = false;
    bool anyValue = false;
    // An empty list never enters the loop and so answers with the status the state already had.
    int s = status;
    long count = items.CountItems();
    AEFlags flags = event.GetResolutionFlags();

    // What was gathered is stored also when an item raises.
    auto store = [&]() {
        // When no item gave data the result becomes null rather than a list of empty entries; the
        // same goes for the values below.
        if (anyResult)
            result.Adopt(results);
        else
            result.Dispose();
        resolved = anyValue ? static_cast<AEValue*>(values.Get()) : nullptr;
        dispatchResult = s;
    };
    try {
        for (long i = 1; i <= count; ++i) {
            AEResolveState item(container.Get(), DescType(key.context), 0, 0, nullptr, nullptr);
            // BeginData returns the item's own key data, so the list entry is read straight into
            // the key that Dispatch resolves.
            items.GetNthDesc(i, item.key.BeginData(), typeWildCard, flags);
            int r = item.Dispatch(event, location);
            s = r;
            // A cancelled item is passed over without a result or value, yet its status is the
            // answer if it comes last. Another status than Done ends the walk, keeping what was
            // gathered.
            if (r == kAEValueStatusCancelled)
                continue;
            if (r != kAEValueStatusDone)
                break;
            // Each finished item adds to both lists, even with a null result, because BuildResult
            // looks up the same index in the values when a result entry is missing.
            results.AppendDesc(item.result);
            anyResult = anyResult || !item.result.IsNull();
            // Where the target ended up depends on the key: the container for 'self', nothing for
            // plain data, otherwise the resolved value. Nothing is replaced by the event's default
            // target.
            AEValue* itemValue = item.key.keyForm == formSelf   ? item.container.Get()
                                 : item.key.keyForm != formData ? item.resolved.Get()
                                                                : nullptr;
            SmartPtr<AEValue> value = itemValue;
            if (!value)
                value = event.GetDefaultTarget();
            values->SetValueAt(-1, value.Get());
            anyValue = anyValue || value;
        }
    } catch (...) {
        store();
        throw;
    }
    store();
    return s;
}

// ---------------------------------------------------------------------------
// The reply data

long AEResolveState::CountResultItems() const {
    // The result list takes precedence over a list value. An empty list counts 0, which differs
    // from -1, the answer when neither is a list.
    if (result.GetType() == typeAEList)
        return CAEList::Over(result).CountItems();
    if (resolved && resolved->IsList())
        return resolved->CountItems();
    return -1;
}

bool AEResolveState::AnswersAsList(AEFlags flags, long count) const {
    // A count of 0 is enough, so an empty list is answered as an empty list and not as missing
    // data.
    return (flags & kBuildAsList) || count >= 0 || AEValue::Arity(kind) == kAEKindList ||
           (resolved && resolved->IsList());
}

OSErr AEResolveState::TakeResult(CAEDesc& out, DescType type, AETypeList* requested, AEFlags flags) {
    // A single result of an acceptable type is handed over without copying, so it should be taken
    // once; everything else goes through BuildResult, which copies.
    if (!AnswersAsList(flags, CountResultItems()) && !result.IsNull() &&
        CAEDesc::IsAcceptableType(result.GetType(), type, flags | kQuietly, requested)) {
        out.Adopt(result);
        return noErr;
    }
    return BuildResult(out, type, requested, flags, false);
}

OSErr AEResolveState::BuildResult(CAEDesc& out, DescType type, AETypeList* requested, AEFlags flags, bool merge) {
    const long n = CountResultItems();
    const bool listMode = AnswersAsList(flags, n);
    if (listMode) {
        if (!merge)
            out.SetEmptyList();
        // Views out as a list without copying, so what is appended lands in the caller's
        // descriptor. With merge set, items already in it stay in front.
        CAEList& list = CAEList::Over(out.fDesc);
        if (n < 0) {
            if (resolved) {
                // One value: its data, as the list's item unless it is a list itself.
                CAETempDesc data;
                if (resolved->GetData(data, type, kQuietly, requested)) {
                    // A list value becomes the whole answer only when out is still empty and not
                    // being merged into; otherwise it is appended as one nested item.
                    if (data.GetType() == typeAEList && !merge && list.IsEmpty())
                        out.Adopt(data);
                    else
                        list.AppendDesc(data);
                }
            }
            return noErr;
        }
        for (long i = 1; i <= n; ++i) {
            CAETempDesc item;
            DescType made = 0;
            if (result.GetType() == typeAEList)
                made = CAEList::Over(result).GetNthDescCoerced(i, item, type, flags | kQuietly, requested);
            // The stored result is tried first and the value's item i only fills a gap. An item
            // neither can supply is left out: with n = 3 and the second missing, two items are
            // added.
            if ((made == 0 || item.IsNull()) && resolved)
                made = resolved->GetItemData(i, item, type, kQuietly, requested);
            if (made != 0)
                list.AppendDesc(item);
        }
        return noErr;
    }

    if (!result.IsNull() && CAEDesc::IsAcceptableType(result.GetType(), type, flags | kQuietly, requested)) {
        CAEDesc::AssignCopy(result, out);
        return noErr;
    }
    // With neither result nor value, some types still have an answer: null is empty, existence is
    // false and data size is 0. Other types report that nothing was found.
    if (result.IsNull() && !resolved) {
        out.Dispose();
        switch (type) {
        case typeNull: return noErr;
        case typeExistence: out.SetBoolean(false); return noErr;
        case typeDataSize: out.SetSInt32(0); return noErr;
        default: return errAEDescNotFound;
        }
    }
    if (resolved) {
        // The value first narrows the requested type to one it settles on, and the data is then
        // fetched in that type.
        DescType refined = resolved->ResolveRequestedType(type, flags, requested);
        resolved->GetData(out, refined, kQuietly, requested);
    }
    return noErr;
}
