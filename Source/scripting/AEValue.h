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
#include "scripting/CAEDesc.h"

#include <functional>

class AETypeList;
class CDescTypeList;
class CAEObjectSpecifier;
class CAEStream;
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

// Statuses of the walks: 0 goes on; any other stops a loop and is returned.
enum : int {
    kAEValueStatusContinue = 0,
    kAEValueStatusNoSuchObject = 8,
    kAEValueStatusNotHandled = 12,
};

class AEValue;

// Callbacks of the apply family; the caller's own state travels in the callable.
using AEApplyProc = std::function<int(AEValue* item, AEFlags flags, void* context)>;
using AEApplyExProc = std::function<int(AEValue* item, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                        AETypeList* requested)>;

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
    static void SetApplication(AEValue* application);
    static AEValue* GetApplication();
    static void SetDefaultTarget(AEValue* target);
    // The default target when one is set, else the application.
    static AEValue* GetDefaultTarget();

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

    // --- Items.
    // 1 for a value that is not a list, 0 for one that is (list classes override).
    virtual long CountItems();
    // Bit 0: the count is known before a loop.
    virtual int GetItemAccessFlags(AEFlags flags);
    virtual DescType GetItemType(long index, DescType defaultType, AEFlags flags, AETypeList* requested);
    // A single value is its own item 1 and -1 (-10007 for any other index,
    // empty with kAEFlagQuiet); the items of other values come from their classes.
    virtual SmartPtr<AEValue> GetItem(long index, AEFlags flags, DescType cls, AETypeList* requested);

    // --- Properties.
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
    // Each entry through SetProperty; -1728 at the first one refused unless quiet.
    virtual bool SetAllProperties(const AERecord& record, AEFlags flags, void* context);
    // The pointer setter of a class whose properties are set from descriptors:
    // the bytes made a descriptor and given to SetProperty.
    bool SetPropertyPtrViaDesc(DescType prop, const void* data, Size size, DescType type, AEFlags flags,
                               void* context);

    // --- Specifiers.
    // via (when given and not this value) first, else the container's
    // specifier with this value's key around it.
    virtual bool MakeSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via);
    virtual bool MakeContainerSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via);
    // Wraps the key (when given) around inout; derived classes add their own key.
    virtual bool MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                                  AEValue* via);

    // --- Errors.
    virtual bool CheckWritable(AEFlags flags);
    // -1728 and -10007 are returned under kAEFlagQuiet; anything else is raised.
    virtual OSErr RaiseOrReturn(long key, AEFlags flags, OSErr err);
    // Both raise -10000 (the event failed), whatever code they are given.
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

    // The arity bits of a kind.
    static AEValueKind Arity(AEValueKind kind) { return kind & kAEKindArityMask; }

protected:
    AEValue() = default;
    ~AEValue() override;
};
