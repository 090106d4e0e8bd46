#pragma once
// AEValue: the root of everything a script can reach. Every operation of the
// protocol is a virtual function with a base behaviour, so a derived class
// overrides only what it knows (its class, its properties, its items) and
// inherits the rest.
//
// This part of the protocol covers identity and kind, data in descriptor and
// pointer form, items, properties (with the 'pALL' record of all of them),
// specifiers and the apply and for-each walks over items and properties. Comparison, elements, key-form
// resolution, the core-suite events and transactions join it with the parts
// of the object model that need them.
//
// Conventions: a slot returning a SmartPtr returns a counted reference (empty
// for none); a get slot returning a DescType returns the type it produced, 0
// when it could not (no error: the caller tries another way); a bool slot
// answers false when it did nothing. The descriptor and pointer forms of each
// get and set are implemented through each other in the base, marked with
// kAEFlagConverted so that the two bases never call each other endlessly.

#include "foundation/SmartPtr.h"
#include "AppleEvents/AEEventHandlers.h"
#include "scripting/CAEDesc.h"

#include <functional>

class AETypeList;
class CDescTypeList;
class CAEObjectSpecifier;
class CAEStream;
class AEResolveState;
class TAEServerEvent;
class TAEIndexRange;
class TAETargetList;
class TAETargetSpec;
class NSMutableArray;
class NSString;
struct AEObjectSpec;

// Value kinds: a bit set whose two low bits are the arity (1 single, 2 list,
// 3 either, 0 nothing).
using AEValueKind = SInt32;
enum : AEValueKind {
    kAEKindNone = 0,
    kAEKindSingle = 0x1,
    kAEKindList = 0x2,
    kAEKindData = 0x4,
    kAEKindObject = 0x10,
    kAEKindArityMask = 0x3,
};

// Request flags (the descriptor layer's flags share the word, CAEDesc.h).
enum : AEFlags {
    kAEFlagViaProperty = 0x20,      // a property reference forwards to its owner
    kAEFlagInfoOnly = 0x40,         // the data is fetched only for its type and size
    kAEFlagFromScript = 0x100,      // the request comes from a script
    kAEFlagAsList = 0x800,          // walk the items even when the value is not a list
    kAEFlagClampToCount = 0x4000,
    kAEFlagClampIndex = 0x8000,
    kAEFlagConverted = 0x10000,     // a call made by the other form (descriptor or pointer)
    kAEFlagDeleting = 0x2000000,
    kAEFlagContinueOnError = 0x4000000,  // an exception for one item is swallowed in loops
    kAEFlagNoResolve = 0x8000000,   // a nested lookup does not start another resolution
};

// Statuses of resolution and dispatch (the resolution state's state machine):
// 0 finished here, 1 a value was just stored, 2 resolve again from the
// starting container, 7 resolve the key in the container, 8 no such object,
// 12 not handled. A handler answering more than 7 ends the dispatch.

// Statuses of the walks: 0 goes on; any other stops a loop and is returned.
enum : int {
    kAEValueStatusContinue = 0,
    kAEValueStatusDone = 0,
    kAEValueStatusValueStored = 1,
    kAEValueStatusResolveAgain = 2,
    kAEValueStatusResolveKey = 7,
    kAEValueStatusNoSuchObject = 8,
    kAEValueStatusCancelled = 9,
    kAEValueStatusItemList = 10,
    kAEValueStatusFinal = 11,
    kAEValueStatusNotHandled = 12,
    kAEValueStatusNoInteraction = 13,
    kAEValueStatusUserCanceled = 14,
    kAEValueStatusDeliver = 15,
};

class AEValue;

// Callbacks of the apply family; the caller's own state travels in the callable.
using AEApplyProc = std::function<int(AEValue* item, AEFlags flags, void* context)>;
using AEApplyExProc = std::function<int(AEValue* item, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                        AETypeList* requested)>;
// The filter of the collect family: true keeps the item.
using AEFilterProc = std::function<bool(AEValue* item)>;
// The per-target routine of the dispatch family: called as
// handler(value, state, flags, event, location); the pair form passes the
// target as state. The caller's own arguments travel in the callable.
using AEDispatchProc =
    std::function<int(AEValue* value, AEResolveState& state, AEFlags flags, TAEServerEvent* event,
                      AEResolveState* location)>;

class AEValue : public virtual TObject {
public:
    // --- Identity and kind.
    // True for 0, '****', 'best', 'cobj' and 'prop'; derived classes add their codes.
    virtual bool IsKindOfClass(DescType cls);
    virtual AEValueKind GetKind(AEFlags flags, DescType desiredClass);
    // 0 and 'best' mean '****', 'cstr', 'itxt' and 'pstr' mean 'TEXT'; 'list'
    // asks for the type of the items; anything else is answered unchanged.
    virtual DescType ResolveRequestedType(DescType desired, AEFlags flags, AETypeList* requested);
    virtual DescType GetClass();
    // None in the base: raises errIfNone when it is not 0.
    virtual SmartPtr<AEValue> GetContainer(OSErr errIfNone);
    virtual bool IsList();
    virtual bool IsObject();
    virtual bool IsSingle();
    // True only for 'prop'.
    virtual bool HasElementsOfClass(DescType cls);
    // Kind not 0 and at least one item.
    virtual bool IsNonEmpty();
    // A value that stands for another one answers whether it holds it.
    virtual bool IsUnresolved();
    virtual bool IsResolved();

    // --- The application object and the default target. Neither pointer
    // holds a reference; destroying the object it points at clears it.
    // Each setter answers the previous pointer, counted.
    static SmartPtr<AEValue> SetApplication(AEValue* application);
    // The application, counted; none raises errIfNone when it is not 0.
    static SmartPtr<AEValue> GetApplication(OSErr errIfNone = 0);
    static SmartPtr<AEValue> SetDefaultTarget(AEValue* target);
    // The default target when one is set, else GetApplication(errIfNone).
    static SmartPtr<AEValue> GetDefaultTarget(OSErr errIfNone = 0);

    // The value handed out when resolution stops at this object: itself.
    virtual SmartPtr<AEValue> GetValueForClass(DescType desiredClass, AEValueKind kind, AEFlags flags);

    // --- Comparison (whose tests). Each answers whether it handled the
    // operator; *result tells whether the relation holds. swapped: the other
    // operand is the left one.
    virtual bool Compare(bool* result, DescType op, const AEDesc& other, bool swapped);
    virtual bool CompareWithValue(bool* result, DescType op, AEValue* other, bool swapped);

    // --- Data.
    virtual AEValueKind GetDataInfo(DescType desired, DescType* outType, Size* outSize, AEFlags flags,
                                    AETypeList* requested);
    // The base answers the value's object specifier for 'obj ' (or a class it
    // is of), and the data of its items for 'list' (or when it is a list).
    virtual DescType GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested);
    virtual DescType GetDataPtr(void* buffer, Size size, DescType type, AEFlags flags, Size* actual,
                                AETypeList* requested);
    virtual DescType WriteData(CAEStream& stream, DescType desired, AEFlags flags, AETypeList* requested);
    virtual bool SetDataFromValue(AEValue* source, AEFlags flags);
    virtual bool SetData(const AEDesc& data, AEFlags flags);
    virtual bool SetDataPtr(const void* data, Size size, DescType type, AEFlags flags);
    // For a class that implements only the pointer form of a setter: the
    // descriptor (coerced when another type is asked) given to the pointer form.
    bool SetDataViaPtr(const AEDesc& data, DescType type, AEFlags flags);

    // Typed access to the value's own data.
    bool GetBooleanData(AEFlags flags);
    bool GetBooleanData(AEFlags flags, bool defaultValue);
    SInt16 GetSInt16Data(DescType type);
    SInt32 GetSInt32Data(DescType type);
    // At most 255 bytes of 'TEXT', length-prefixed.
    void GetPStringData(unsigned char* pstring);
    bool SetBooleanData(bool value);
    bool SetSInt16Data(SInt16 value, DescType type);
    bool SetSInt32Data(SInt32 value, DescType type);

    // --- Items.
    // 1 for a value that is not a list, 0 for one that is (list classes override).
    virtual long CountItems();
    // Bit 0: the count is known before a loop.
    virtual int GetItemAccessFlags(AEFlags flags);
    virtual DescType GetItemType(long index, DescType defaultType, AEFlags flags, AETypeList* requested);
    // A single value is its own item 1 and -1 (errAEIndexTooLarge for any other index,
    // empty with kAEFlagQuiet); the items of other values come from their classes.
    virtual SmartPtr<AEValue> GetItem(long index, AEFlags flags, DescType cls, AETypeList* requested);
    virtual bool IsItemOfClass(DescType cls, DescType containerClass);
    virtual DescType GetItemClass();
    // Index checks against the count (asked when *count is negative or count is
    // null); errAENoSuchObject for index 0, errAEIndexTooLarge out of range, raised unless quiet.
    virtual bool NormalizeItemIndex(long* index, AEFlags flags, long* count);
    // Normalised, then a negative index made absolute.
    virtual bool ResolveItemIndex(long* index, AEFlags flags, long* count);
    // stop - start + 1 of the resolved ends; -1 when either fails; errAEImpossibleRange for an
    // inverted range unless quiet.
    virtual long GetItemRangeLength(long* start, long* stop, AEFlags flags, long* count);
    virtual AEValueKind GetItemKind(long index, AEFlags flags);
    virtual SmartPtr<TAEIndexRange> GetItemRange(long start, long stop, AEFlags flags, long* count);
    virtual AEValueKind GetItemDataInfo(long index, DescType desired, DescType* outType, Size* outSize,
                                        AEFlags flags, AETypeList* requested);
    virtual DescType GetItemData(long index, CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested);
    virtual DescType GetItemDataPtr(long index, void* buffer, Size size, DescType type, AEFlags flags, Size* actual,
                                    AETypeList* requested);
    virtual DescType WriteItemData(long index, CAEStream& stream, DescType desired, AEFlags flags,
                                   AETypeList* requested);
    virtual bool SetItemFromValue(long index, AEValue* source, AEFlags flags);
    virtual bool SetItemData(long index, const AEDesc& data, AEFlags flags);
    virtual bool SetItemDataPtr(long index, const void* data, Size size, DescType type, AEFlags flags);
    bool SetItemDataViaPtr(long index, const AEDesc& data, DescType type, AEFlags flags);
    bool SetItemDataPtrViaDesc(long index, const void* data, Size size, DescType type, AEFlags flags);

    // --- Properties.
    virtual bool HasProperty(DescType prop, AEFlags flags = 0);
    virtual bool IsObjectProperty(DescType prop, AEFlags flags = 0);
    virtual AEValueKind GetPropertyKind(DescType prop, AEFlags flags);
    virtual DescType ResolvePropertyType(DescType prop, DescType desired, AEFlags flags, AETypeList* requested);
    // A new property reference; with kAEFlagViaProperty only 'ctnr' (the container) answers.
    virtual SmartPtr<AEValue> GetProperty(DescType prop, AEFlags flags, void* context, AETypeList* requested);
    // Kind, type and size (1, 2, 4, 8, or 255 for a variable size) of a property; kind 0 for none.
    virtual AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                        AEFlags flags, void* context);
    virtual DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                     AETypeList* requested);
    virtual DescType GetPropertyDataPtr(DescType prop, void* buffer, Size size, DescType type, AEFlags flags,
                                        Size* actual, void* context, AETypeList* requested);
    // record := a record of every property of the list (without one: the
    // properties of class cls in the scripting terminology); a property that
    // gives no data is entered as the missing value. With kAEFlagFromScript
    // only object properties are entered.
    virtual DescType GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType cls);
    virtual bool SetPropertyFromValue(DescType prop, AEValue* source, AEFlags flags);
    virtual bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context);
    virtual bool SetPropertyPtr(DescType prop, const void* data, Size size, DescType type, AEFlags flags,
                                void* context);
    // Each entry through SetProperty; errAENoSuchObject at the first one refused unless quiet.
    virtual bool SetAllProperties(const AERecord& record, AEFlags flags, void* context);
    // The pointer setter of a class whose properties are set from descriptors:
    // the bytes made a descriptor and given to SetProperty.
    bool SetPropertyPtrViaDesc(DescType prop, const void* data, Size size, DescType type, AEFlags flags,
                               void* context);
    bool SetPropertyViaPtr(DescType prop, const AEDesc& data, DescType type, AEFlags flags, void* context);
    virtual DescType WritePropertyData(DescType prop, CAEStream& stream, DescType desired, AEFlags flags,
                                       AETypeList* requested);
    virtual int GetUserProperty(const AEDesc& name, DescType desiredClass, AEFlags flags);
    virtual bool SetUserProperty(const AEDesc& name, const AEDesc& value, AEFlags flags);

    // Typed property accessors.
    // No data: the default under kAEFlagQuiet, else errAEEventNotHandled.
    bool GetBooleanProperty(DescType prop, AEFlags flags, bool defaultValue);
    // +1, or null for no data or the missing value.
    CFStringRef CopyStringProperty(DescType prop);
    NSString* GetAutoreleasedStringProperty(DescType prop);
    SInt16 GetSInt16Property(DescType prop, DescType type);
    SInt32 GetSInt32Property(DescType prop, DescType type);
    bool SetBooleanProperty(DescType prop, bool value);
    bool SetStringProperty(DescType prop, CFStringRef value);
    bool SetSInt16Property(DescType prop, SInt16 value, DescType type);
    bool SetSInt32Property(DescType prop, SInt32 value, DescType type);
    DescType GetPropertyDataAsDesc(DescType prop, CAEDesc& out, DescType type, AEFlags flags, void* buffer,
                                   Size size);

    // --- Elements.
    // Bit 0: the count is known before a loop.
    virtual int GetElementAccessFlags(DescType cls, AEFlags flags);
    virtual long CountElements(DescType cls, AEFlags flags, DescType containerClass);
    // Resolved through an 'indx' (or every-element) key; none raises errAENoSuchObject unless quiet.
    virtual SmartPtr<AEValue> GetElement(long index, DescType cls, AEFlags flags, DescType containerClass = 0);
    virtual SmartPtr<AEValue> GetAllElements(DescType cls, AEFlags flags, DescType containerClass = 0);
    virtual bool ContainsElement(AEValue* element, AEFlags flags);
    // The set of elements a key selects; empty in the base.
    virtual SmartPtr<AEValue> ResolveElementSet(const AEObjectSpec& key, AEValueKind kind, AEFlags flags, long start,
                                                long stop);
    virtual bool IsSelfKey(const AEObjectSpec& key, AEFlags flags);
    // The key resolved in a new state with this value as container.
    virtual SmartPtr<AEValue> ResolveKey(const AEObjectSpec& key, AEFlags flags);

    // --- Key-form resolution; statuses as above.
    virtual int ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                               TAEServerEvent* event);
    virtual int FinishResolution(AEResolveState& state, AEFlags flags, AEResolveState* location,
                                 TAEServerEvent* event, bool asValue);
    virtual int ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location,
                                   TAEServerEvent* event);
    virtual int ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                                TAEServerEvent* event);
    virtual int ResolveRange(const CAEObjectSpecifier& start, const CAEObjectSpecifier& stop, AEResolveState& state,
                             AEFlags flags, AEResolveState* location, TAEServerEvent* event);
    virtual int ResolveWhose(const AEDesc& test, const AEDesc& index, AEResolveState& state, AEFlags flags,
                             AEResolveState* location, TAEServerEvent* event);
    virtual int ResolvePropertyKey(DescType prop, AEResolveState& state, AEFlags flags);
    virtual int ResolveUserPropertyKey(const AEDesc& name, AEResolveState& state, AEFlags flags);
    virtual int RewriteKeyForm(AEResolveState& state, bool onValue, AEFlags flags);
    virtual int RewriteKeyFormFully(AEResolveState& state, bool onValue, AEFlags flags);
    virtual AEValueKind GetKeyFormKind(const AEObjectSpec& key, AEFlags flags, DescType desiredClass);
    virtual bool IsMultipleElementKey(const AEObjectSpec& key);

    // The specifier resolved to a token and the token loaded into state.
    static bool ResolveSpecifierIntoState(const AEDesc& specifier, AEResolveState& state);

    // --- Tokens.
    virtual bool ResolveKeyToToken(AEDesc& token, const AEObjectSpec& key);
    virtual bool MakeToken(AEDesc& token, const AEResolveState& state);
    virtual void MakeTokenForSpecifier(AEDesc& token, const AEResolveState& state);
    virtual SmartPtr<TAETargetSpec> CreateTargetSpec(const AEResolveState& state);
    virtual int StoreInto(SmartPtr<AEValue>* out);
    virtual int GetItemInto(SmartPtr<AEValue>* out, long index, DescType cls);
    virtual int GetElementInto(SmartPtr<AEValue>* out, const AEObjectSpec* key);
    virtual SmartPtr<TAETargetList> CreateTargetListForKey(const AEObjectSpec* key);
    virtual SmartPtr<TAETargetList> CreateTargetList(DescType cls);
    virtual SmartPtr<TAETargetList> CreateTargetListFor(void* context, DescType cls);

    // --- Events. Statuses as above; 12 lets the server offer the event elsewhere.
    virtual int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location);
    virtual int HandleCoreEvent(TAEServerEvent& event, AEResolveState& target, AEResolveState* location);
    virtual int HandleSetData(TAEServerEvent& event, AEResolveState& target);
    virtual int HandleSort(TAEServerEvent& event, AEResolveState& target, AEResolveState* location);
    virtual int InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags,
                                 TAEServerEvent* event);
    virtual int AdoptNewElement(AEResolveState& target, AEValue* element, AEFlags flags, TAEServerEvent* event);
    virtual int Delete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location);
    virtual SmartPtr<AEValue> CreateElement(AEFlags flags, AEValue* container, const AEObjectSpec* key);
    virtual SmartPtr<AEValue> NewElement(AEFlags flags, AEValue* container, const AEObjectSpec* key);
    virtual void InitNewElement(AEValue* creator, AEFlags flags, AEValue* container, const AEObjectSpec* key);
    virtual int HandleDelete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location);
    virtual int HandleInsertion(AEResolveState& target, AEResolveState& location, AEFlags flags,
                                TAEServerEvent* event);

    // --- Transactions.
    virtual int HandleBeginTransaction(TAEServerEvent& event, AEResolveState& state);
    virtual int HandleEndTransaction(TAEServerEvent& event, AEResolveState& state, bool abort);
    virtual bool IsInTransaction(long id);
    virtual bool BeginTransaction(long id);
    virtual bool EndTransaction(long id, bool abort);

    // --- Dispatch of one operation over targets.
    virtual int DispatchOnTarget(AEResolveState& state, AEFlags flags, TAEServerEvent* event,
                                 AEResolveState* location, const AEDispatchProc& handler);
    virtual int DispatchOnTargetList(AEResolveState& state, AEFlags flags, TAEServerEvent* event,
                                     AEResolveState* location, const AEDispatchProc& handler);
    virtual int DispatchOnTargetPair(AEResolveState& target, AEResolveState& location, AEFlags flags,
                                     TAEServerEvent* event, const AEDispatchProc& handler);
    virtual int DispatchOnTargetPairList(AEResolveState& target, AEResolveState& location, AEFlags flags,
                                         TAEServerEvent* event, const AEDispatchProc& handler);

    // The 'pnam' property as text, autoreleased; nil when none (nothing raises).
    virtual NSString* CopyName();
    CFTypeRef GetDescriptiveName() override;

    // --- Specifiers.
    // via (when given and not this value) first, else the container's
    // specifier with this value's key around it.
    virtual bool MakeSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via);
    virtual bool MakeContainerSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via);
    // Wraps the key (when given) around inout; derived classes add their own key.
    virtual bool MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                                  AEValue* via);
    virtual bool CanMakeSpecifier(void* context);
    virtual bool MakeSpecifierVia(CAEObjectSpecifier& out, AEValue* other, AEFlags flags, void* context,
                                  const AEObjectSpec* key);
    virtual bool MakeKeySpecifierIn(CAEObjectSpecifier& out, const AEObjectSpec& key, AEFlags flags, void* context,
                                    AEValue* via);
    virtual bool MakeItemSpecifier(long index, CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via);
    virtual bool MakePropertySpecifier(DescType prop, CAEObjectSpecifier& out, AEFlags flags, void* context,
                                       AEValue* via);

    // --- Errors.
    virtual bool CheckWritable(AEFlags flags);
    // 'pbst' and 'deft' through CheckModifiable; any other property errAENoSuchObject unless quiet.
    virtual bool CanSetProperty(DescType prop, AEFlags flags);
    // Refuses (errAENotModifiable) a request from a script.
    virtual bool CheckModifiable(DescType prop, AEFlags flags);
    // errIfEmpty for an empty pointer; a non-zero failCode raises the event-failed error.
    static SmartPtr<AEValue> CheckedValue(const SmartPtr<AEValue>& value, OSErr errIfEmpty, OSErr failCode);

    // The dispatcher's one event-handler entry, remembered on first use.
    static AEEventHandlerUPP GetEventHandlerProc();
    // errAENoSuchObject and errAEIndexTooLarge are returned under kAEFlagQuiet; anything else is raised.
    virtual OSErr RaiseOrReturn(long key, AEFlags flags, OSErr err);
    // Both raise errAEEventFailed (the event failed), whatever code they are given.
    virtual void RaiseEventFailed(OSErr err);
    virtual void RaiseTargetMissing(OSErr errIfNone);
    // Raises err for this object.
    virtual void RaiseForObject(DescType key, AEFlags flags, OSErr err);

    // --- Walks. A status other than 0 ends a loop and is answered; 8 means no such object.
    // The items of a list (or with kAEFlagAsList), down to their leaves; else fn on this value.
    virtual int ApplyToLeaves(const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested);
    // The same producing data: out becomes the list of the leaves' results.
    virtual int ApplyToLeavesEx(const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags,
                                void* context, AETypeList* requested);
    virtual int ApplyToItem(long index, const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested);
    virtual int ApplyToItemEx(long index, const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags,
                              void* context, AETypeList* requested);
    virtual int ApplyToProperty(DescType prop, const AEApplyProc& fn, AEFlags flags, void* context,
                                AETypeList* requested);
    virtual int ApplyToPropertyEx(DescType prop, const AEApplyExProc& fn, CAEDesc& out, DescType desired,
                                  AEFlags flags, void* context, AETypeList* requested);
    // Items 1 to the count (when the access flags say it is known), else until
    // an item is missing; visited (when given) counts the items tried.
    virtual int ForEachItem(const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested,
                            long* visited);
    virtual int ForEachItemEx(const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                              AETypeList* requested, long* visited);
    // The items kept by filter (all without one) appended to out; 8 when none.
    virtual int CollectItems(const AEFilterProc& filter, NSMutableArray* out, AEFlags flags, void* context,
                             AETypeList* requested);
    virtual int ApplyToElement(long index, DescType cls, const AEApplyProc& fn, AEFlags flags, void* context);
    virtual int ApplyToElementEx(long index, DescType cls, const AEApplyExProc& fn, CAEDesc& out, DescType desired,
                                 AEFlags flags, void* context, AETypeList* requested);
    virtual int ForEachElement(DescType cls, const AEApplyProc& fn, AEFlags flags, void* context, long* visited);
    virtual int ForEachElementEx(DescType cls, const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags,
                                 void* context, AETypeList* requested, long* visited);
    virtual int CollectElements(DescType cls, const AEFilterProc& filter, NSMutableArray* out, AEFlags flags,
                                void* context);

    // The arity bits of a kind.
    static AEValueKind Arity(AEValueKind kind) { return kind & kAEKindArityMask; }

protected:
    AEValue() = default;
    ~AEValue() override;
};

// The value a descriptor stands for: 'null' is the default target, an 'obj '
// is resolved, a token is asked of its accessor. Empty when none.
SmartPtr<AEValue> AEValueFromDesc(const AEDesc& desc, AEFlags flags);
// The specifier resolved to a token, then AEValueFromDesc quietly.
SmartPtr<AEValue> AEValueFromSpecifier(const AEDesc& specifier);
