#pragma once
// AEResolveState: the working record of one object reference while an Apple
// event is served: the container a key is looked up in, the key, the value it
// resolved to, the result to return for it, pending operations and the status
// that drives resolution and delivery.

#include "foundation/SmartPtr.h"
#include "scripting/AEObjectSpecifierLevel.h"
#include "scripting/AEValue.h"
#include "scripting/CAEDesc.h"

class AETypeList;
class TAEServerEvent;

// Pending operations and dispatch options.
enum : UInt32 {
    kAEOperationCount = 0x1,       // count or exists (read by the core handlers)
    kAEOperationDelete = 0x2,      // delete the target
    kAEOperationInsert = 0x4,      // insert at the location
    kAEOperationMove = 0x8,        // after inserting, delete the location's objects
    kAEOperationReplyData = 0x10,  // the reply carries a result
    kAEOperationReplyObject = 0x20,
    kAEOperationContainerFirst = 0x100,  // offer the event to the container first
};

class AEResolveState {
public:
    // An empty state: no values, empty key, result 'null', status 7.
    explicit AEResolveState(UInt32 operations = 0);
    // Container and key (data duplicated), with a value and result when given; bits 0x10.
    AEResolveState(AEValue* container, const AEObjectSpec& key, AEValue* resolved, const AEDesc* result);
    // An element lookup: the desired class (or its override); with a resolved
    // value the key form is 'in  '.
    AEResolveState(AEValue* container, DescType desiredClass, UInt32 operations, DescType desiredClassOverride,
                   AEValue* resolved, const AEDesc* result);
    // Values retained, key copied; the result starts 'null' and the kind 0.
    AEResolveState(const AEResolveState& other);
    AEResolveState& operator=(const AEResolveState& other);
    ~AEResolveState();

    // Back to the start: values released, bits 0, status 7, key emptied (its form stays).
    void Reset();

    // Stores value (kind when non-zero): 0 when it is the one stored already,
    // 1 for a new value (status raised to at least 1), 8 for null.
    int SetValue(AEValue* value, AEValueKind kind);
    // The resolved value becomes the container; the key becomes 'self'.
    void PromoteResolvedValue();
    bool IsSelfTarget(AEValue* value) const;
    // The key data's type for the form 'data', else 0.
    DescType GetDataKeyType() const;
    DescType GetTargetClass() const;
    int RewriteKeyFully(AEFlags flags);
    bool IsEveryElementKey() const;
    // The value of the key (not retained): the container for 'self', the
    // resolved value (resolving first when allowed), an object reference in
    // 'data' key data resolved through the accessors.
    AEValue* GetValue(AEFlags flags, bool resolve);

    int Resolve(AEFlags flags, TAEServerEvent* event, AEResolveState* location);
    int Dispatch(TAEServerEvent& event, AEResolveState* location);
    int DispatchListItems(TAEServerEvent& event, AEResolveState* location);
    // The reply data for this target: 0, or errAEDescNotFound when there is nothing to return.
    OSErr BuildResult(CAEDesc& out, DescType type, AETypeList* requested, AEFlags flags, bool merge);
    // BuildResult without merging, for the last use of the result: a result
    // answered as it is moves into out (it may be a large record) and the
    // result is left empty.
    OSErr TakeResult(CAEDesc& out, DescType type, AETypeList* requested, AEFlags flags);

    // Fields (read and written by every scriptable class's handlers).
    SmartPtr<AEValue> container;
    SmartPtr<TObject> auxiliary;
    SmartPtr<AEValue> resolved;
    AEObjectSpec key;
    CAEDesc result;
    UInt32 operations = 0;
    SInt32 status = kAEValueStatusResolveKey;
    SInt32 dispatchResult = kAEValueStatusNotHandled;
    AEValueKind kind = 0;

private:
    // The items the result has as a list (of the result or the resolved value), or -1.
    long CountResultItems() const;
    bool AnswersAsList(AEFlags flags, long count) const;
};
