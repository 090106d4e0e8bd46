// The walks of scriptable values: a callback applied to the leaves, to one
// item, property or element, to every item or element in turn, and the
// collection of items or elements into an array. A status other than 0 ends a
// loop and is answered.

#include "scripting/AEValue.h"

#include "foundation/BridgeArray.h"
#include "foundation/Exception.h"
#include "scripting/AEValueSupport.h"
#include "scripting/CAEList.h"

namespace {

// How many items a loop visits: bounded when the count is known, else until an item is missing.
struct WalkBounds {
    // While this is false, count is not consulted: Includes accepts every index, so the loop can
    // end only from inside, through a missing item, a status or an exception.
    bool countKnown;
    long count;

    // Positions start at 1: a known count of 3 takes in 1, 2 and 3, and a known count of 0 or less
    // takes in nothing.
    bool Includes(long index) const { return !countKnown || index <= count; }
};

// The plain loop: the first status other than 0 ends it.
int RunWalk(const WalkBounds& bounds, AEFlags flags, long* visited, const std::function<int(long index)>& visit) {
    for (long i = 1; bounds.Includes(i); ++i) {
        // Counted before the visit, so a position that turns out missing or raises is included. An
        // unbounded walk over three items that ends on the missing fourth has added 4. The counter
        // is not reset here, so the caller sets its starting value.
        if (visited)
            ++*visited;
        int status;
        try {
            status = visit(i);
        } catch (const Exception& error) {
            // When the walk may not go on, the error itself is dropped and the caller sees only
            // the status for a missing object. When it may, status was never filled in, so the
            // loop has to skip the test below.
            if (!AEWalkGoesOnAfterException(error, flags, bounds.countKnown))
                return kAEValueStatusNoSuchObject;
            continue;
        }
        if (status != kAEValueStatusContinue)
            return status;
    }
    // Reached only with a known count. An unbounded walk leaves from inside the loop, so one that
    // merely runs out of items answers 8, not 0.
    return kAEValueStatusContinue;
}

// The loop of the producing walks: with a known count and kAEFlagQuiet a
// missing item (8) is remembered and the loop goes on, so the answer is 8
// only when the last item was missing; an exception swallowed under
// kAEFlagContinueOnError counts as 0.
int RunWalkEx(const WalkBounds& bounds, AEFlags flags, long* visited, const std::function<int(long index)>& visit) {
    // Holds the outcome of the latest visit that did not end the loop. It stays 0 when there is
    // nothing to visit.
    int last = kAEValueStatusContinue;
    for (long i = 1; bounds.Includes(i); ++i) {
        if (visited)
            ++*visited;
        int status;
        try {
            status = visit(i);
        } catch (const Exception& error) {
            if (!AEWalkGoesOnAfterException(error, flags, bounds.countKnown))
                return kAEValueStatusNoSuchObject;
            status = kAEValueStatusContinue;
        }
        // With a count of 3, kAEFlagQuiet and the statuses 0, 8, 0 the walk answers 0; with 0, 0,
        // 8 it answers 8. Without a known count the same 8 must end the loop, because nothing else
        // marks the end of the items.
        if (status == kAEValueStatusNoSuchObject && bounds.countKnown && (flags & kAEFlagQuiet)) {
            last = status;
            continue;
        }
        if (status != kAEValueStatusContinue)
            return status;
        last = kAEValueStatusContinue;
    }
    return last;
}

// The items fetch gives (until the first it does not give) that filter keeps,
// appended to out; 8 when none was kept.
int RunCollect(const WalkBounds& bounds, AEFlags flags, const AEFilterProc& filter, NSMutableArray* out,
               const std::function<SmartPtr<AEValue>(long index)>& fetch) {
    // A count known to be empty is settled before the array is touched, with the same answer as a
    // walk that kept nothing.
    if (bounds.countKnown && bounds.count <= 0)
        return kAEValueStatusNoSuchObject;
    BridgeArray array(out);
    long collected = 0;
    for (long i = 1; bounds.Includes(i); ++i) {
        try {
            // The fetch and the filter share one try block, so an Exception from either is judged
            // alike: the item is passed over, or the collection stops with what it has so far.
            SmartPtr<AEValue> item = fetch(i);
            if (!item)
                break;
            // A rejected item does not stop the walk and is not counted. If each item is rejected,
            // the answer is therefore 8, as for an empty value.
            if (filter && !filter(item))
                continue;
            // Without an array the items are still counted, so a caller can pass null to learn
            // only whether some item passes the filter.
            if (out)
                BridgeArrayAppendObject(array, item);
            ++collected;
        } catch (const Exception& error) {
            if (!AEWalkGoesOnAfterException(error, flags, bounds.countKnown))
                break;
        }
    }
    // An early stop does not show in the answer: one kept item is enough for 0, even if a later
    // fetch raised.
    return collected ? kAEValueStatusContinue : kAEValueStatusNoSuchObject;
}

}  // namespace

// ---------------------------------------------------------------------------
// Leaves, one item, one property

int AEValue::ApplyToLeaves(const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested) {
    // A value that is not a list is its own leaf and goes straight to fn, unless kAEFlagAsList
    // asks for its items.
    if (!(flags & kAEFlagAsList) && !IsList())
        return fn(this, flags, context);
    auto intoItem = [&](AEValue* item, AEFlags f, void* c) {
        // The flag is taken off below the top level. If it stayed, an item that is not a list
        // would be walked for its own items instead of being handed to fn.
        return item->ApplyToLeaves(fn, f & ~kAEFlagAsList, c, requested);
    };
    return ForEachItem(intoItem, flags & ~kAEFlagAsList, context, requested, nullptr);
}

int AEValue::ApplyToLeavesEx(const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) {
    if (!(flags & kAEFlagAsList) && !IsList())
        return fn(this, out, desired, flags, context, requested);
    // The list must exist before the walk, since each item appends to it. A walk that ends early
    // leaves the results gathered up to then.
    out.SetEmptyList();
    auto intoItem = [&](AEValue* item, CAEDesc&, DescType d, AEFlags f, void* c, AETypeList* r) {
        // Each item writes to its own temporary, because out is the list being built. An inner
        // list makes its own list there, so the nesting is kept: a value {a, {b, c}} gives {A, {B,
        // C}}.
        CAETempDesc result;
        int status = item->ApplyToLeavesEx(fn, result, d, f & ~kAEFlagAsList, c, r);
        // Only a status of 0 adds a result. An item passed over as missing leaves no placeholder,
        // so the answer can be shorter than the source and positions need not match.
        if (status == kAEValueStatusContinue)
            CAEList::Over(out.fDesc).AppendDesc(result);
        return status;
    };
    return ForEachItemEx(intoItem, out, desired, flags & ~kAEFlagAsList, context, requested, nullptr);
}

int AEValue::ApplyToItem(long index, const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested) {
    // The smart pointer keeps the item alive while fn runs. An empty one becomes status 8, which
    // is how the unbounded loops learn that they have passed the end.
    SmartPtr<AEValue> item = GetItem(index, flags, typeWildCard, requested);
    return item ? fn(item, flags, context) : kAEValueStatusNoSuchObject;
}

int AEValue::ApplyToItemEx(long index, const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags,
                           void* context, AETypeList* requested) {
    SmartPtr<AEValue> item = GetItem(index, flags, typeWildCard, requested);
    return item ? fn(item, out, desired, flags, context, requested) : kAEValueStatusNoSuchObject;
}

int AEValue::ApplyToProperty(DescType prop, const AEApplyProc& fn, AEFlags flags, void* context,
                             AETypeList* requested) {
    // Unlike the item lookup, the property lookup is given the caller's context as well as fn.
    SmartPtr<AEValue> property = GetProperty(prop, flags, context, requested);
    return property ? fn(property, flags, context) : kAEValueStatusNoSuchObject;
}

int AEValue::ApplyToPropertyEx(DescType prop, const AEApplyExProc& fn, CAEDesc& out, DescType desired,
                               AEFlags flags, void* context, AETypeList* requested) {
    SmartPtr<AEValue> property = GetProperty(prop, flags, context, requested);
    return property ? fn(property, out, desired, flags, context, requested) : kAEValueStatusNoSuchObject;
}

// ---------------------------------------------------------------------------
// Every item

int AEValue::ForEachItem(const AEApplyProc& fn, AEFlags flags, void* context, AETypeList* requested,
                         long* visited) {
    // The lowest access bit says whether the items can be counted. CountItems is called only when
    // it is set.
    const bool countKnown = (GetItemAccessFlags(flags) & 1) != 0;
    // The count is taken once, before the first visit, so items that fn adds beyond it are not
    // reached.
    const WalkBounds bounds{countKnown, countKnown ? CountItems() : 0};
    return RunWalk(bounds, flags, visited,
                   [&](long i) { return ApplyToItem(i, fn, flags, context, requested); });
}

int AEValue::ForEachItemEx(const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                           AETypeList* requested, long* visited) {
    const bool countKnown = (GetItemAccessFlags(flags) & 1) != 0;
    const WalkBounds bounds{countKnown, countKnown ? CountItems() : 0};
    // Without a count the walk must step past the last item to find the end, so that lookup is
    // made quiet. RunWalkEx still gets the caller's own flags for judging exceptions.
    const AEFlags callFlags = countKnown ? flags : flags | kAEFlagQuiet;
    return RunWalkEx(bounds, flags, visited,
                     [&](long i) { return ApplyToItemEx(i, fn, out, desired, callFlags, context, requested); });
}

int AEValue::CollectItems(const AEFilterProc& filter, NSMutableArray* out, AEFlags flags, void*,
                          AETypeList* requested) {
    const bool countKnown = (GetItemAccessFlags(flags) & 1) != 0;
    const WalkBounds bounds{countKnown, countKnown ? CountItems() : 0};
    // A lookup that gives nothing ends the collection even when the count is known, unlike the
    // walks above, which may pass over a missing item.
    return RunCollect(bounds, flags, filter, out,
                      [&](long i) { return GetItem(i, flags, typeWildCard, requested); });
}

// ---------------------------------------------------------------------------
// Elements

int AEValue::ApplyToElement(long index, DescType cls, const AEApplyProc& fn, AEFlags flags, void* context) {
    SmartPtr<AEValue> element = GetElement(index, cls, flags);
    return element ? fn(element, flags, context) : kAEValueStatusNoSuchObject;
}

int AEValue::ApplyToElementEx(long index, DescType cls, const AEApplyExProc& fn, CAEDesc& out, DescType desired,
                              AEFlags flags, void* context, AETypeList* requested) {
    SmartPtr<AEValue> element = GetElement(index, cls, flags);
    return element ? fn(element, out, desired, flags, context, requested) : kAEValueStatusNoSuchObject;
}

int AEValue::ForEachElement(DescType cls, const AEApplyProc& fn, AEFlags flags, void* context, long* visited) {
    // The access flags are asked for the given class, so one container can be counted for one
    // class and probed for another.
    const bool countKnown = (GetElementAccessFlags(cls, flags) & 1) != 0;
    const WalkBounds bounds{countKnown, countKnown ? CountElements(cls, flags, 0) : 0};
    return RunWalk(bounds, flags, visited, [&](long i) { return ApplyToElement(i, cls, fn, flags, context); });
}

int AEValue::ForEachElementEx(DescType cls, const AEApplyExProc& fn, CAEDesc& out, DescType desired, AEFlags flags,
                              void* context, AETypeList* requested, long* visited) {
    const bool countKnown = (GetElementAccessFlags(cls, flags) & 1) != 0;
    const WalkBounds bounds{countKnown, countKnown ? CountElements(cls, flags, 0) : 0};
    // As with items, probing for the end is made quiet only when no count bounds the loop.
    const AEFlags callFlags = countKnown ? flags : flags | kAEFlagQuiet;
    return RunWalkEx(bounds, flags, visited, [&](long i) {
        return ApplyToElementEx(i, cls, fn, out, desired, callFlags, context, requested);
    });
}

int AEValue::CollectElements(DescType cls, const AEFilterProc& filter, NSMutableArray* out, AEFlags flags, void*) {
    const bool countKnown = (GetElementAccessFlags(cls, flags) & 1) != 0;
    const WalkBounds bounds{countKnown, countKnown ? CountElements(cls, flags, 0) : 0};
    // GetElement takes no type list, so the kept elements are chosen by class, index and filter
    // alone.
    return RunCollect(bounds, flags, filter, out, [&](long i) { return GetElement(i, cls, flags); });
}
