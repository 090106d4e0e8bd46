/*
 * Presents a span of same-class elements in a container as one scriptable value. The bounds are
 * kept as given, may be negative, and are turned into positions against the current element count
 * when positions are needed. Counting treats a bound that names no position as an empty range,
 * while property access and event delivery go through NormalizeBounds, which raises. Apart from a
 * close, an event aimed at the range is offered to the range as a whole, then to its elements one
 * by one, and last to the base class.
 */
#include "scripting/AEElementRange.h"

#include "foundation/Exception.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/TAEServerEvent.h"

namespace {
constexpr AEValueKind kKindObject = 17;

bool IsEvent(const TAEServerEvent& event, DescType eventClass, DescType eventID) {
    return event.GetEventClass() == eventClass && event.GetEventID() == eventID;
}
}  // namespace

AEElementRange::AEElementRange(OSType cls, SInt32 first, SInt32 last, AEValueKind valueKind, AEValue* inside)
    : elementClass(cls), start(first), stop(last), kind(valueKind) {
    InitIdentity();
    container = inside;
    if (container)
        container->Retain();
}

AEElementRange::~AEElementRange() {
    if (container)
        container->Release();
}

// --- Items -----------------------------------------------------------------------------------

long AEElementRange::AbsolutePosition(long bound) {
    // With 10 elements, -1 gives 10 and -10 gives 1, but -11 gives 0, so the result can lie below
    // 1, which CountItems tests for.
    return bound < 0 ? CountElementsOfClass() + 1 + bound : bound;
}

void AEElementRange::NormalizeBounds(long& first, long& last) {
    // Each bound is checked only by itself. A start after the stop is not compared here; the loops
    // over the range then run zero times.
    long count = CountElementsOfClass();
    first = start;
    last = stop;
    if (!AEValue::ResolveItemIndex(&first, kAEFlagQuiet, &count) ||
        !AEValue::ResolveItemIndex(&last, kAEFlagQuiet, &count))
        RaiseOSErr(CODE_LOCATION, errAEIllegalIndex);
}

long AEElementRange::CountItems() {
    long first = AbsolutePosition(start);
    long last = AbsolutePosition(stop);
    // A bound that names no position (0, or before the first element) holds nothing.
    if (first < 1 || last < 1)
        return 0;
    // With 10 elements, bounds 3 and -2 become 3 and 9 and give 7 items; a stop before the start
    // gives 0.
    long span = last - first + 1;
    return span > 0 ? span : 0;
}

SmartPtr<AEValue> AEElementRange::GetItem(long index, AEFlags flags, DescType, AETypeList*) {
    // Items are counted within the range: an index outside 1 to the range's
    // count names nothing, even when an element of the class sits there.
    long items = CountItems();
    // In a range from 3 to 9, index -1 becomes 7, which is element 9 of the class; -8 becomes 0
    // and is rejected.
    if (index < 0)
        index += items + 1;
    if (index <= 0 || index > items) {
        RaiseOrReturn(index, flags, errAEIndexTooLarge);
        return {};
    }
    return GetElementAt(index + AbsolutePosition(start) - 1);
}

std::vector<SmartPtr<AEValue>> AEElementRange::CollectElementsForEvent(long first, long last) {
    // The elements are gathered before the first one handles the event, since handling may remove
    // elements and shift the positions of those after it.
    std::vector<SmartPtr<AEValue>> elements;
    for (long index = first; index <= last; ++index)
        if (SmartPtr<AEValue> element = GetElementAt(index))
            elements.push_back(element);
    return elements;
}

// --- Identity and specifiers -----------------------------------------------------------------

AEValueKind AEElementRange::GetKind(AEFlags, DescType) { return kind; }

DescType AEElementRange::GetClass() { return elementClass; }

SmartPtr<AEValue> AEElementRange::GetContainer(OSErr) {
    if (container)
        return SmartPtr<AEValue>(container);
    return AEValue::GetApplication(errAENoSuchObject);
}

bool AEElementRange::MakeItemSpecifier(long index, CAEObjectSpecifier& out, AEFlags flags, void* context,
                                       AEValue* via) {
    if (!MakeSpecifier(out, flags, context, via))
        return false;
    // Item 2 of a range that starts at 3 is element 4 of its class.
    out.SetIndex(elementClass, index + AbsolutePosition(start) - 1, -1);
    return true;
}

bool AEElementRange::MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec*, AEFlags, void*, AEValue*) {
    inout.SetRange(elementClass, start, stop, -1);
    return true;
}

// --- Properties ------------------------------------------------------------------------------

AEValueKind AEElementRange::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                            AEFlags flags, void* context) {
    if (prop == 'ID  ')
        return 0;
    return MAEOpenableObject::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
}

DescType AEElementRange::GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType) {
    long first = 0, last = 0;
    NormalizeBounds(first, last);
    record.SetEmptyList();
    for (long index = first; index <= last; ++index) {
        SmartPtr<AEValue> element = GetElementAt(index);
        if (!element)
            continue;
        CAETempDesc properties;
        if (element->GetAllProperties(properties, flags, list, element->GetClass()))
            CAEList::Over(record).AppendDesc(properties);
    }
    return record.GetType();
}

bool AEElementRange::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    long first = 0, last = 0;
    NormalizeBounds(first, last);
    // One element that takes the value is enough for true. Elements are changed in turn, and an
    // exception from a later one leaves the earlier changes in place.
    bool anyTook = false;
    for (long index = first; index <= last; ++index) {
        SmartPtr<AEValue> element = GetElementAt(index);
        if (!element)
            TObject::NilObjectReference();
        if (element->SetProperty(prop, value, flags, context))
            anyTook = true;
    }
    return anyTook;
}

// --- Events ----------------------------------------------------------------------------------

int AEElementRange::HandleEventOnItems(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                       AEResolveState* location) {
    // Keeps the range alive while the target, which may hold the last reference to it, points at
    // elements instead.
    SmartPtr<AEValue> self(this);
    SmartPtr<AEValue> savedContainer = target.container;
    auto restore = [&] {
        target.resolved = self;
        target.kind = kind;
        target.container = savedContainer;
    };
    // Stays the answer when no element is found, so an event for an empty range counts as handled.
    int answer = kAEValueStatusDone;
    try {
        long first = 0, last = 0;
        NormalizeBounds(first, last);
        for (const SmartPtr<AEValue>& element : CollectElementsForEvent(first, last)) {
            target.resolved = element;
            target.kind = kKindObject;
            target.container = element->GetContainer(0);
            answer = element->HandleEvent(event, target, flags, location);
            if (answer != kAEValueStatusDone)
                break;
        }
    } catch (...) {
        // HandleEvent may pass the same target on to the base class afterwards, so it must name
        // the range again on either way out.
        restore();
        throw;
    }
    restore();
    return answer;
}

int AEElementRange::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                AEResolveState* location) {
    if (!target.IsSelfTarget(this) || IsEvent(event, 'core', 'clos'))
        return MAEOpenableObject::HandleEvent(event, target, flags, location);
    if (IsEvent(event, 'core', 'save')) {
        AEFileRecord file;
        AEGetFileParameter(event.GetEvent(), file);
        // Each element would get the same event and so the same file, so a save that names a file
        // is refused for a range.
        if (file.IsSet())
            RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
    }
    if (HandleRangeEvent(event))
        return kAEValueStatusDone;
    int answer = HandleEventOnItems(event, target, flags, location);
    if (answer != kAEValueStatusNotHandled)
        return answer;
    return MAEOpenableObject::HandleEvent(event, target, flags, location);
}
