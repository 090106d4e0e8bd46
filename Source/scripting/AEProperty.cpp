// Property references: everything forwarded to the owner's property operations.

#include "scripting/AEProperty.h"

#include "foundation/Exception.h"
#include "scripting/CAEObjectSpecifier.h"

#include <new>

// Stands in for a property by calling its owner with the property code. When a resolved value was
// supplied, questions about kind, list nature, data and items go to that value, while writes, type
// resolution and walks still go to the owner. A requested-type list passed by the caller wins over
// the stored one, and in the walks so does a context. Walking the items applies the same property
// code to each item of the owner in turn.
SmartPtr<AEProperty> AEProperty::New(AEValue* owner, DescType property, void* context, AETypeList* requested,
                                     AEFlags flags, AEValue* resolved) {
    if (!owner)
        TObject::NilObjectReference();
    // The nothrow form returns null, so that running out of memory is reported as memFullErr like
    // other OS errors and not as a C++ bad_alloc.
    auto* reference = new (std::nothrow) AEProperty(owner, resolved, requested, property, context, flags);
    if (!reference)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return SmartPtr<AEProperty>(reference);
}

AEProperty::AEProperty(AEValue* owner, AEValue* resolved, AETypeList* requested, DescType property, void* context,
                       AEFlags flags)
    : fOwner(owner), fResolved(resolved), fRequested(requested), fProperty(property), fContext(context),
      fFlags(flags) {}

AEProperty::~AEProperty() = default;

AEValueKind AEProperty::GetKind(AEFlags flags, DescType desiredClass) {
    if (fResolved)
        return fResolved->GetKind(flags, desiredClass);
    return fOwner->GetPropertyKind(fProperty, flags);
}

DescType AEProperty::ResolveRequestedType(DescType desired, AEFlags flags, AETypeList* requested) {
    return fOwner->ResolvePropertyType(fProperty, desired, flags, Requested(requested));
}

SmartPtr<AEValue> AEProperty::GetContainer(OSErr) { return fOwner; }

bool AEProperty::IsList() {
    if (fResolved)
        return fResolved->IsList();
    AEValueKind kind = fOwner->GetPropertyKind(fProperty, 0);
    // When the owner has no kind for the property, the owner's own nature decides: a list owner
    // makes this a list, whose items GetItem then finds as the property of each owner item.
    return kind == kAEKindNone ? fOwner->IsList() : Arity(kind) == kAEKindList;
}

AEValueKind AEProperty::GetDataInfo(DescType desired, DescType* outType, Size* outSize, AEFlags flags,
                                    AETypeList* requested) {
    // Without a resolved value nothing is known about the data yet; the owner is not asked and the
    // out parameters stay untouched.
    if (!fResolved)
        return kAEKindNone;
    return fResolved->GetDataInfo(desired, outType, outSize, flags | kAEFlagViaProperty, Requested(requested));
}

DescType AEProperty::GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) {
    // Set before either branch, so a resolved value sees the flag just as the owner does.
    flags |= kAEFlagViaProperty;
    if (fResolved)
        return fResolved->GetData(out, desired, flags, Requested(requested));
    return fOwner->GetPropertyData(fProperty, out, desired, flags, fContext, Requested(requested));
}

DescType AEProperty::GetDataPtr(void* buffer, Size size, DescType type, AEFlags flags, Size* actual,
                                AETypeList* requested) {
    flags |= kAEFlagViaProperty;
    if (fResolved)
        return fResolved->GetDataPtr(buffer, size, type, flags, actual, Requested(requested));
    return fOwner->GetPropertyDataPtr(fProperty, buffer, size, type, flags, actual, fContext, Requested(requested));
}

bool AEProperty::SetDataFromValue(AEValue* source, AEFlags flags) {
    return fOwner->SetPropertyFromValue(fProperty, source, flags | kAEFlagViaProperty);
}

bool AEProperty::SetData(const AEDesc& data, AEFlags flags) {
    return fOwner->SetProperty(fProperty, data, flags | kAEFlagViaProperty, fContext);
}

bool AEProperty::SetDataPtr(const void* data, Size size, DescType type, AEFlags flags) {
    return fOwner->SetPropertyPtr(fProperty, data, size, type, flags | kAEFlagViaProperty, fContext);
}

SmartPtr<AEValue> AEProperty::GetItem(long index, AEFlags flags, DescType cls, AETypeList* requested) {
    if (fResolved)
        return fResolved->GetItem(index, flags, cls, Requested(requested));
    SmartPtr<AEValue> item = fOwner->GetItem(index, flags, cls, Requested(requested));
    if (!item)
        TObject::NilObjectReference();
    // The via-property flag is cleared here because the item is a new object: it has to be free to
    // make its own reference to the property, which the flag would prevent.
    return item->GetProperty(fProperty, flags & ~kAEFlagViaProperty, fContext, Requested(requested));
}

// The property asked for is ignored; the type resolved is that of the property this reference
// stands for.
DescType AEProperty::ResolvePropertyType(DescType, DescType desired, AEFlags flags, AETypeList* requested) {
    return fOwner->ResolvePropertyType(fProperty, desired, flags, Requested(requested));
}

bool AEProperty::MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec*, AEFlags, void*, AEValue*) {
    // Only the key is written, and it depends on nothing but the property code, so the other
    // arguments go unused.
    inout.SetProperty(fProperty);
    return true;
}

int AEProperty::ApplyToLeaves(const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested) {
    return fOwner->ApplyToProperty(fProperty, fn, flags, Context(context), Requested(requested));
}

int AEProperty::ApplyToLeavesEx(const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags,
                                void* context, AETypeList* requested) {
    return fOwner->ApplyToPropertyEx(fProperty, fn, out, desired, flags, Context(context), Requested(requested));
}

int AEProperty::ForEachItem(const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested,
                            long* visited) {
    AETypeList* types = Requested(requested);
    // Puts the property between the walk and fn: fn receives what the item's property yields, not
    // the item. The captures are by reference and hold only for the duration of the walk.
    auto onProperty = [&](AEValue* item, AEFlags f, void* c) {
        return item->ApplyToProperty(fProperty, fn, f, c, types);
    };
    return fOwner->ForEachItem(onProperty, flags, Context(context), types, visited);
}

// The item's position is the number of items tried so far; a result goes in at
// that position when the list already reaches it, else at the end.
int AEProperty::ForEachItemEx(const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags,
                              void* context, AETypeList* requested, long* visited) {
    AETypeList* types = Requested(requested);
    // The callback counts and puts items in out, so it has to be a list before the walk starts; an
    // existing list keeps its items.
    if (out.GetType() != typeAEList)
        out.SetEmptyList();
    long tried = 0;
    // The output descriptor handed in is left unnamed: results are built in a local descriptor and
    // put into the captured out, which allows choosing the position.
    auto onProperty = [&](AEValue* item, CAEDesc&, DescType d, AEFlags f, void* c, AETypeList* r) {
        CAETempDesc result;
        int status = item->ApplyToPropertyEx(fProperty, fn, result, d, f, c, r);
        if (status == kAEValueStatusContinue) {
            long count = 0;
            AECountItems(out.Ptr(), &count);
            // Position 0 makes AEPutDesc append. With two items in the list, tried = 2 gives
            // position 2, whereas tried = 3 is past the end and gives 0, so the result becomes the
            // third item.
            long position = tried <= count ? tried : 0;
            if (OSErr err = AEPutDesc(out.Ptr(), position, result.Ptr()))
                RaiseOSErr(CODE_LOCATION, err);
        }
        return status;
    };
    // tried is also what the callback reads for its position, so the owner's walk must receive
    // this variable and not the caller's visited.
    int status = fOwner->ForEachItemEx(onProperty, out, desired, flags, Context(context), types, &tried);
    if (visited)
        *visited += tried;
    return status;
}
