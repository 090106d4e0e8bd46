// The core-suite events of every scriptable value: routing by class and ID,
// clone, count, create, delete, exists, data size, get data, move and set
// data; insertion and deletion of elements; target lists.
//
// Most handlers only mark the target state with the operations to carry out
// and answer "resolve again", so that the resolution loop does the work for a
// single object, a list of objects, a whose test or a range alike.

#include "scripting/AEValue.h"

#include "AppleEvents/AESend.h"
#include "foundation/Exception.h"
#include "scripting/AECreateInfo.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEList.h"
#include "scripting/TAEProtoObject.h"
#include "scripting/TAEResultStream.h"
#include "scripting/TAEServerEvent.h"

namespace {

// Events of the core suite.
constexpr AEEventID kEventClone = FourCharCodeFromText("clon");
constexpr AEEventID kEventCountElements = FourCharCodeFromText("cnte");
constexpr AEEventID kEventDelete = FourCharCodeFromText("delo");
constexpr AEEventID kEventDoObjectsExist = FourCharCodeFromText("doex");
constexpr AEEventID kEventGetDataSize = FourCharCodeFromText("dsiz");
constexpr AEEventID kEventGetData = FourCharCodeFromText("getd");
constexpr AEEventID kEventMove = FourCharCodeFromText("move");
constexpr AEEventID kEventSetData = FourCharCodeFromText("setd");

// Transactions and the data suite.
constexpr AEEventClass kEventClassMiscStandards = FourCharCodeFromText("misc");
constexpr AEEventID kEventBeginTransaction = FourCharCodeFromText("begi");
constexpr AEEventID kEventEndTransaction = FourCharCodeFromText("endt");
constexpr AEEventClass kEventClassData = FourCharCodeFromText("DATA");
constexpr AEEventID kEventAbortTransaction = FourCharCodeFromText("ABRT");
constexpr AEEventID kEventSort = FourCharCodeFromText("SORT");

constexpr DescType kFormUserProperty = FourCharCodeFromText("usrp");
constexpr AEKeyword kParamData = FourCharCodeFromText("data");

// Reply and request flags the server event interprets when it builds the reply.
constexpr AEFlags kReplyFlagCreated = 0x800;
constexpr AEFlags kRequestFlagCreating = 0x200;
constexpr AEFlags kRequestFlagReplyData = 0x80;
constexpr AEFlags kRequestFlagsInquiry = kAEFlagInfoOnly | kRequestFlagReplyData;

constexpr UInt32 kOperationsClone = kAEOperationInsert | kAEOperationReplyData | kAEOperationReplyObject;
constexpr UInt32 kOperationsMove = kOperationsClone | kAEOperationMove;
constexpr UInt32 kOperationsReply = kAEOperationReplyData | kAEOperationReplyObject;

constexpr AEValueKind kKindOneObject = kAEKindObject | kAEKindSingle;

bool IsCoreEventHandledByContainer(AEEventID id) {
    switch (id) {
    case kEventClone:
    case kEventCountElements:
    case kAECreateElement:
    case kEventDelete:
    case kEventDoObjectsExist:
    case kEventGetDataSize:
    case kEventGetData:
    case kEventMove: return true;
    default: return false;
    }
}

// The direct object (any type) becomes the key data of the state: the
// objects a clone or move copies.
void ReadDirectObjectIntoKey(TAEServerEvent& event, AEResolveState& state) {
    CAEDesc& keyData = state.key.BeginData();
    CAERecord::Over(event.GetEvent()).GetParamDesc(keyDirectObject, keyData, typeWildCard, 0);
}

// The prototype of the object a make event creates becomes the state's value.
void MakePrototypeInto(TAEServerEvent& event, AEResolveState& state) {
    AECreateInfo info(event.GetEvent());
    SmartPtr<TAEProtoObject> prototype = TAEProtoObject::NewFromCreateInfo(info, true);
    state.SetValue(prototype.Get(), kKindOneObject);
    state.key.SetClassAndCount(info.classToCreate, -1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Storing values and target lists

int AEValue::StoreInto(SmartPtr<AEValue>* out) {
    *out = this;
    return kAEValueStatusDone;
}

int AEValue::GetItemInto(SmartPtr<AEValue>* out, long index, DescType cls) {
    AEObjectSpec key(index, cls, 0, -1);
    return GetElementInto(out, &key);
}

int AEValue::GetElementInto(SmartPtr<AEValue>* out, const AEObjectSpec*) {
    SmartPtr<AEValue> held = *out;
    if (!held)
        return kAEValueStatusNoSuchObject;
    return held->StoreInto(out);
}

SmartPtr<TAETargetList> AEValue::CreateTargetListForKey(const AEObjectSpec* key) {
    return TAETargetList::New(key ? key->desiredClass : DescType(0), this);
}

SmartPtr<TAETargetList> AEValue::CreateTargetList(DescType cls) { return TAETargetList::New(cls, this); }

SmartPtr<TAETargetList> AEValue::CreateTargetListFor(void*, DescType cls) { return TAETargetList::New(cls, this); }

// ---------------------------------------------------------------------------
// Routing

int AEValue::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags, AEResolveState* location) {
    const AEEventClass eventClass = event.GetEventClass();
    const AEEventID eventID = event.GetEventID();
    if (eventClass == kAECoreSuite) {
        if (IsCoreEventHandledByContainer(eventID))
            return HandleCoreEvent(event, target, location);
        if (eventID == kEventSetData)
            return HandleSetData(event, target);
    } else if (eventClass == kEventClassMiscStandards) {
        if (eventID == kEventBeginTransaction)
            return HandleBeginTransaction(event, target);
        if (eventID == kEventEndTransaction)
            return HandleEndTransaction(event, target, false);
    } else if (eventClass == kEventClassData) {
        if (eventID == kEventAbortTransaction)
            return HandleEndTransaction(event, target, true);
        if (eventID == kEventSort)
            return HandleSort(event, target, location);
    }
    return kAEValueStatusNotHandled;
}

// ---------------------------------------------------------------------------
// The core suite

namespace {

// Inquiries (count, exists, data size, get data) resolve the target at once;
// the other events mark operations for the resolution loop.
enum class Inquiry { None, Exists, Other };

struct CoreEventSetup {
    bool known = true;  // an event of the core suite that containers handle
    Inquiry inquiry = Inquiry::None;
};

// Sets the reply type, the request flags and the target's operation bits of
// the event, and reads its parameters.
CoreEventSetup PrepareCoreEvent(TAEServerEvent& event, AEResolveState& target) {
    CoreEventSetup setup;
    switch (event.GetEventID()) {
    case kEventClone:
    case kEventMove:
        event.SetReplyType(typeObjectSpecifier, 0);
        target.operations |= event.GetEventID() == kEventMove ? kOperationsMove : kOperationsClone;
        ReadDirectObjectIntoKey(event, event.GetSecondState());
        break;
    case kAECreateElement:
        event.SetReplyType(typeObjectSpecifier, kReplyFlagCreated);
        event.AddResolutionFlags(kRequestFlagCreating);
        target.operations |= kOperationsClone;
        MakePrototypeInto(event, event.GetSecondState());
        break;
    case kEventDelete:
        event.SetReplyType(typeNull, 0);
        target.operations |= kAEOperationDelete;
        break;
    case kEventCountElements: {
        DescType cls = 0;
        CAERecord::Over(event.GetEvent()).GetParamPtr(keyAEObjectClass, &cls, sizeof cls, typeType, nullptr, 0);
        event.SetReplyType(typeSInt32, 0);
        event.AddResolutionFlags(kRequestFlagsInquiry);
        event.SetResultStream(TAECountElementsStream::New(cls).Get());
        target.operations |= kAEOperationCount;
        setup.inquiry = Inquiry::Other;
        break;
    }
    case kEventDoObjectsExist:
        event.SetReplyType(typeBoolean, 0);
        event.AddResolutionFlags(kRequestFlagsInquiry);
        target.operations |= kAEOperationCount;
        setup.inquiry = Inquiry::Exists;
        break;
    case kEventGetDataSize:
        event.SetReplyType(typeWildCard, 0);
        event.AddResolutionFlags(kRequestFlagsInquiry);
        target.operations |= kAEOperationReplyData;
        setup.inquiry = Inquiry::Other;
        break;
    case kEventGetData:
        event.SetReplyType(typeWildCard, 0);
        event.AddResolutionFlags(kRequestFlagReplyData);
        event.SetResultStream(TAEGetDataStream::New(&event).Get());
        target.operations |= kAEOperationReplyData;
        setup.inquiry = Inquiry::Other;
        break;
    default: setup.known = false; break;
    }
    return setup;
}

// Clone, move, create and delete: the resolution loop carries the bits out.
int FinishLoopOperation(TAEServerEvent& event, AEResolveState& target) {
    event.CheckForMissedParams();
    if (event.GetReplyType() == typeNull)
        target.operations &= ~kOperationsReply;
    if (target.key.keyForm == kAEReplace)
        target.operations |= kAEOperationDelete;
    return kAEValueStatusResolveAgain;
}

void SetExistsResult(AEResolveState& target, bool exists) {
    target.result.SetBoolean(exists);
    target.result.CoerceInPlace(typeBoolean, 0);
}

// Count, exists, data size and get data: the target is resolved now.
int ResolveInquiry(TAEServerEvent& event, AEResolveState& target, AEResolveState* location, Inquiry inquiry) {
    event.CheckForMissedParams();
    const bool exists = inquiry == Inquiry::Exists;
    int status;
    try {
        status = target.Resolve(event.GetResolutionFlags(), &event, location);
    } catch (...) {
        if (!exists)
            throw;
        SetExistsResult(target, false);
        return kAEValueStatusNotHandled;
    }
    AEValue* value = status == kAEValueStatusDone ? target.GetValue(kAEFlagQuiet, false) : nullptr;
    if (exists) {
        SetExistsResult(target, value && value->IsNonEmpty());
        target.resolved = nullptr;
        return kAEValueStatusDone;
    }
    // Several objects given as data (a list of specifiers) have no value as a
    // whole: the event is left to the delivery loop, which serves them one by one.
    if (status == kAEValueStatusDone && !value && target.key.keyForm == formData &&
        target.key.keyData.descriptorType == typeAEList)
        return kAEValueStatusNotHandled;
    return status;
}

}  // namespace

int AEValue::HandleCoreEvent(TAEServerEvent& event, AEResolveState& target, AEResolveState* location) {
    if (target.resolved.Get() == this) {
        if (target.container.Get() == this)
            RaiseOSErr(CODE_LOCATION, errAEEventFailed);
        if (!target.container) {
            target.container = GetContainer(0);
            if (!target.container)
                return kAEValueStatusNotHandled;
        }
        SmartPtr<AEValue> container = target.container;
        return container->HandleEvent(event, target, event.GetResolutionFlags(), location);
    }
    if (target.container.Get() != this || event.GetEventClass() != kAECoreSuite)
        return kAEValueStatusNotHandled;

    CoreEventSetup setup = PrepareCoreEvent(event, target);
    if (!setup.known)
        return kAEValueStatusNotHandled;
    if (setup.inquiry == Inquiry::None)
        return FinishLoopOperation(event, target);
    return ResolveInquiry(event, target, location, setup.inquiry);
}

int AEValue::HandleSetData(TAEServerEvent& event, AEResolveState& target) {
    const DescType form = target.key.keyForm;
    if (form == formPropertyID || form == formSelf || form == kFormUserProperty) {
        CAETempDesc data;
        CAERecord::Over(event.GetEvent()).GetParamDesc(kParamData, data, typeWildCard, 0);
        event.CheckForMissedParams();
        bool agreed;
        if (form == formPropertyID) {
            DescType prop = target.key.KeyData().GetFourByteValue(typeType, 0);
            agreed = SetProperty(prop, data, kAEFlagFromScript, nullptr);
        } else if (form == formSelf) {
            agreed = SetData(data, kAEFlagFromScript);
        } else {
            agreed = SetUserProperty(target.key.keyData, data, kAEFlagFromScript);
        }
        if (!agreed)
            RaiseOSErr(CODE_LOCATION, errAEEventFailed);
        return kAEValueStatusDone;
    }
    if (target.resolved.Get() == this)
        return kAEValueStatusNoSuchObject;
    if (!target.resolved)
        TObject::NilObjectReference();
    SmartPtr<AEValue> resolved = target.resolved;
    return resolved->HandleSetData(event, target);
}

int AEValue::HandleSort(TAEServerEvent&, AEResolveState&, AEResolveState*) { return kAEValueStatusNotHandled; }

// ---------------------------------------------------------------------------
// Insertion and deletion

int AEValue::InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags,
                              TAEServerEvent* event) {
    SmartPtr<AEValue> source = location.GetValue(flags, true);
    if (!source)
        return kAEValueStatusNotHandled;
    SmartPtr<AEValue> element = source->CreateElement(flags, this, &target.key);
    if (!element)
        return kAEValueStatusNotHandled;
    target.operations &= ~UInt32(kAEOperationInsert);
    return AdoptNewElement(target, element.Get(), flags, event);
}

int AEValue::AdoptNewElement(AEResolveState& target, AEValue* element, AEFlags, TAEServerEvent*) {
    if (!element)
        return kAEValueStatusNotHandled;
    SmartPtr<AEValue> elementContainer = element->GetContainer(0);
    if (elementContainer.Get() != this)
        return kAEValueStatusNotHandled;
    target.container = this;
    target.resolved = element;
    target.kind = kKindOneObject;
    target.key.keyForm = kAEInside;
    target.status = kAEValueStatusResolveKey;
    return kAEValueStatusResolveKey;
}

int AEValue::Delete(AEResolveState&, AEFlags, TAEServerEvent*, AEResolveState*) { return kAEValueStatusNotHandled; }

SmartPtr<AEValue> AEValue::CreateElement(AEFlags flags, AEValue* container, const AEObjectSpec* key) {
    SmartPtr<AEValue> element = NewElement(flags, container, key);
    if (element)
        element->InitNewElement(this, flags, container, key);
    return element;
}

SmartPtr<AEValue> AEValue::NewElement(AEFlags, AEValue*, const AEObjectSpec*) { return nullptr; }

void AEValue::InitNewElement(AEValue*, AEFlags, AEValue*, const AEObjectSpec*) {}

int AEValue::HandleDelete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location) {
    return DispatchOnTarget(target, flags | kAEFlagDeleting, event, location,
                            [](AEValue* value, AEResolveState& state, AEFlags f, TAEServerEvent* e,
                               AEResolveState* l) { return value->Delete(state, f, e, l); });
}

int AEValue::HandleInsertion(AEResolveState& target, AEResolveState& location, AEFlags flags,
                             TAEServerEvent* event) {
    return DispatchOnTargetPair(target, location, flags, event,
                                [](AEValue* value, AEResolveState& state, AEFlags f, TAEServerEvent* e,
                                   AEResolveState* l) { return value->InsertAtLocation(state, *l, f, e); });
}
