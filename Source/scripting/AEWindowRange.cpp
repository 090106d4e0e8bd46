/*
 * Presents a run of windows as one scriptable value by turning the stored bounds into window
 * positions whenever it is used. Counting, item lookup and specifiers work out the bounds
 * leniently through Absolute, so a bad bound gives fewer items or none. Property access, event
 * delivery and closing go through NormalizeBounds, which raises instead. Positions are then looked
 * up in the window manager, and a window can be gone by the time its position is reached. Events
 * are delivered by pointing the shared resolve state at each window in turn and putting it back
 * afterwards.
 */
#include "scripting/AEWindowRange.h"

#include "find/MultiFileSearch.h"
#include "foundation/Exception.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/MAEWindowManager.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CWindow.h"

#include <vector>

namespace {
constexpr OSStatus kInvalidIndexErr = -1719;       // errAEIllegalIndex
constexpr OSStatus kCannotSaveRangeErr = -1708;    // errAEEventNotHandled
constexpr OSStatus kIndexTooLargeErr = -10007;     // errAEIndexTooLarge
constexpr OSStatus kNoSuchObjectErr = -1728;       // errAENoSuchObject
constexpr AEValueKind kKindObject = 17;

bool IsEvent(const TAEServerEvent& event, DescType eventClass, DescType eventID) {
    return event.GetEventClass() == eventClass && event.GetEventID() == eventID;
}

// With 5 windows, -1 becomes 5 and -2 becomes 4, while -6 becomes 0 and names no position. Zero
// and positive indexes pass through unchanged, even beyond the count, so callers check the range
// themselves.
long Absolute(long index, long count) { return index < 0 ? count + 1 + index : index; }
}  // namespace

SmartPtr<AEWindowRange> AEWindowRange::New(OSType cls, SInt32 start, SInt32 stop, AEValueKind kind,
                                           AEValue* container) {
    return SmartPtr<AEWindowRange>(new AEWindowRange(cls, start, stop, kind, container));
}

AEWindowRange::AEWindowRange(OSType cls, SInt32 first, SInt32 last, AEValueKind valueKind, AEValue* inside)
    : windowClass(cls), start(first), stop(last), kind(valueKind) {
    InitIdentity();
    // The container is a plain pointer, so its reference is taken by hand here and given back in
    // the destructor. A range without a container is allowed.
    container = inside;
    if (container)
        container->Retain();
}

AEWindowRange::~AEWindowRange() {
    if (container)
        container->Release();
}

// --- Items -----------------------------------------------------------------------------------

long AEWindowRange::CountWindowsOfClass() {
    MAEWindowManager* manager = MAEWindowManager::Get();
    // Without a window manager the class simply has no windows.
    return manager ? manager->CountWindows(windowClass) : 0;
}

void AEWindowRange::NormalizeBounds(long& first, long& last) {
    long count = CountWindowsOfClass();
    first = start;
    last = stop;
    // Both bounds are resolved against one count, so they refer to the same state of the window
    // list. The lookup is asked to be quiet, and a refusal is raised here with one error for
    // either bound.
    if (!AEValue::ResolveItemIndex(&first, kAEFlagQuiet, &count) || !AEValue::ResolveItemIndex(&last, kAEFlagQuiet, &count))
        RaiseOSErr(CODE_LOCATION, kInvalidIndexErr);
}

SmartPtr<AEValue> AEWindowRange::GetWindowAt(long position) {
    MAEWindowManager* manager = MAEWindowManager::Get();
    // Negative positions are not counted from the end here; callers convert them first.
    if (!manager || position <= 0)
        return {};
    return SmartPtr<AEValue>(manager->GetNthWindow(position, windowClass).Get());
}

long AEWindowRange::CountItems() {
    long count = CountWindowsOfClass();
    long first = Absolute(start, count);
    long last = Absolute(stop, count);
    // A bound that names no position (0, or before the first window) holds nothing.
    if (first < 1 || last < 1)
        return 0;
    // With 5 windows, start 2 and stop -1 give 5 - 2 + 1 = 4 items. Reversed bounds such as 4 and
    // 2 give -1, which is answered as 0.
    long span = last - first + 1;
    return span > 0 ? span : 0;
}

SmartPtr<AEValue> AEWindowRange::GetItem(long index, AEFlags flags, DescType, AETypeList*) {
    // Items are counted within the range: an index outside 1 to the range's
    // count names no window, even when a window of the class sits there.
    long count = CountWindowsOfClass();
    long items = CountItems();
    // Negative indexes count from the end of the range, not of the class: with 4 items, -1 becomes
    // 4, and -5 becomes 0 and is refused below.
    if (index < 0)
        index += items + 1;
    if (index <= 0 || index > items) {
        // Depending on the flags this raises or comes back, so an empty answer must follow it.
        RaiseOrReturn(index, flags, kIndexTooLargeErr);
        return {};
    }
    // Item 1 is the window at start, hence the minus 1: in a range that begins at window 3, item 2
    // is window 4.
    return GetWindowAt(index + Absolute(start, count) - 1);
}

int AEWindowRange::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState*,
                                   TAEServerEvent*) {
    // The smart pointer from GetItem lives until the end of this statement, so the window is still
    // held while the state takes it over.
    return state.SetValue(GetItem(index, flags, typeWildCard, nullptr).Get(), kKindObject);
}

void AEWindowRange::AppendItemSpecifiers(CAEList& out) {
    long count = CountWindowsOfClass();
    long first = Absolute(start, count);
    long last = Absolute(stop, count);
    // The bounds are clipped to the existing windows instead of raising: 0 thru 9 with 4 windows
    // gives specifiers for 1 to 4. Windows that are gone or make no specifier are left out.
    if (first < 1)
        first = 1;
    for (long index = first; index <= last && index <= count; ++index) {
        SmartPtr<AEValue> window = GetWindowAt(index);
        if (!window)
            continue;
        CAEObjectSpecifier specifier;
        if (window->MakeSpecifier(specifier, 0, nullptr, nullptr))
            out.AppendDesc(specifier);
    }
}

// --- Identity and specifiers -----------------------------------------------------------------

AEValueKind AEWindowRange::GetKind(AEFlags, DescType) { return kind; }

DescType AEWindowRange::GetClass() { return windowClass; }

SmartPtr<AEValue> AEWindowRange::GetContainer(OSErr) {
    if (container)
        return SmartPtr<AEValue>(container);
    // A range made without a container belongs to the application.
    return AEValue::GetApplication(kNoSuchObjectErr);
}

bool AEWindowRange::MakeItemSpecifier(long index, CAEObjectSpecifier& out, AEFlags flags, void* context,
                                      AEValue* via) {
    if (!MakeSpecifier(out, flags, context, via))
        return false;
    // Starts from the range's own specifier, then replaces its key by the window's position in the
    // class, by the same shift as in GetItem.
    out.SetIndex(windowClass, index + Absolute(start, CountWindowsOfClass()) - 1, -1);
    return true;
}

bool AEWindowRange::MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec*, AEFlags, void*, AEValue*) {
    // The bounds are written as stored, not as resolved positions, so a stop of -1 still means the
    // last window when the specifier is resolved later.
    inout.SetRange(windowClass, start, stop, -1);
    return true;
}

// --- Properties ------------------------------------------------------------------------------

AEValueKind AEWindowRange::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                           AEFlags flags, void* context) {
    // A range answers 0 for the ID without asking the base class, while other properties take the
    // usual path.
    if (prop == 'ID  ')
        return 0;
    return MAEOpenableObject::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
}

DescType AEWindowRange::GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType) {
    long first = 0, last = 0;
    NormalizeBounds(first, last);
    // Despite its name, record becomes a list with one entry for each window that supplied
    // properties. Each window is asked with its own class, and the class argument is ignored.
    record.SetEmptyList();
    for (long index = first; index <= last; ++index) {
        SmartPtr<AEValue> window = GetWindowAt(index);
        if (!window)
            continue;
        CAETempDesc properties;
        if (window->GetAllProperties(properties, flags, list, window->GetClass()))
            CAEList::Over(record).AppendDesc(properties);
    }
    return record.GetType();
}

bool AEWindowRange::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    long first = 0, last = 0;
    NormalizeBounds(first, last);
    bool anyTook = false;
    for (long index = first; index <= last; ++index) {
        SmartPtr<AEValue> window = GetWindowAt(index);
        // A missing window is reported here, not passed over as in GetAllProperties, since the
        // call below needs a real object.
        if (!window)
            TObject::NilObjectReference();
        // A refusal does not end the loop, and one window that accepts makes the answer true. If a
        // window raises, the changes already made to earlier ones stay.
        if (window->SetProperty(prop, value, flags, context))
            anyTook = true;
    }
    return anyTook;
}

// --- Events ----------------------------------------------------------------------------------

int AEWindowRange::HandleEventOnItems(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                      AEResolveState* location) {
    // Holds the range while target.resolved points at a window, since the state may have had the
    // last reference to it.
    SmartPtr<AEValue> self(this);
    SmartPtr<AEValue> savedContainer = target.container;
    auto restore = [&] {
        target.resolved = self;
        target.kind = kind;
        target.container = savedContainer;
    };
    // A range with no windows to visit answers done. The first window that answers something else
    // ends the loop, and its answer is passed on.
    int answer = kAEValueStatusDone;
    try {
        long first = 0, last = 0;
        NormalizeBounds(first, last);
        for (long index = first; index <= last && answer == kAEValueStatusDone; ++index) {
            SmartPtr<AEValue> window = GetWindowAt(index);
            if (!window)
                continue;
            target.resolved = window;
            target.kind = kKindObject;
            // The window sees itself as the target, with its own container, just as if the event
            // had been addressed to it directly.
            target.container = window->GetContainer(0);
            answer = window->HandleEvent(event, target, flags, location);
        }
    } catch (...) {
        // The state belongs to the caller, so it must name the range again after an exception too.
        restore();
        throw;
    }
    restore();
    return answer;
}

int AEWindowRange::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                               AEResolveState* location) {
    // Close is kept away from the window loop, because the range closes its windows as a group.
    // Events aimed at something other than the range itself also go straight to the base class.
    if (!target.IsSelfTarget(this) || IsEvent(event, 'core', 'clos'))
        return MAEOpenableObject::HandleEvent(event, target, flags, location);
    if (IsEvent(event, 'core', 'save')) {
        AEFileRecord file;
        AEGetFileParameter(event.GetEvent(), file);
        // A save that names a file is refused before any window is touched, even for a range of
        // one. Without a file it goes on to the windows one by one.
        if (file.IsSet())
            RaiseOSErr(CODE_LOCATION, kCannotSaveRangeErr);
    }
    if (IsEvent(event, 'Q*lt', 'Find') || IsEvent(event, 'Q*lt', 'Repl')) {
        CAEList sources;
        sources.SetEmptyList();
        AppendItemSpecifiers(sources);
        // All windows go into one search as a list of sources, instead of one search for each
        // window.
        DoMultiFileSearchEvent(event, sources);
        return kAEValueStatusDone;
    }
    int answer = HandleEventOnItems(event, target, flags, location);
    // If a window answers not handled, the base class gets the event for the whole range, even
    // when earlier windows have already handled it.
    if (answer != kAEValueStatusNotHandled)
        return answer;
    return MAEOpenableObject::HandleEvent(event, target, flags, location);
}

// --- Closing ---------------------------------------------------------------------------------

bool AEWindowRange::Close(int savingOption, TAEServerEvent* event) {
    MAEWindowManager* manager = MAEWindowManager::Get();
    long first = 0, last = 0;
    NormalizeBounds(first, last);
    if (!manager)
        return true;
    // The windows are gathered and held before the first one closes, because each closing shifts
    // the positions of those that remain.
    std::vector<SmartPtr<CWindow>> windows;
    for (long index = first; index <= last; ++index) {
        if (SmartPtr<CWindow> window = manager->GetNthWindow(index, windowClass))
            windows.push_back(window);
    }
    // Runs from the back, so that erasing entry i does not move the entries still to come.
    for (size_t i = windows.size(); i-- > 0;) {
        CWindow* window = windows[i].Get();
        if (!window->IsOpened())
            continue;
        if (savingOption == kAESaveOptionDontSave || !window->HasUnsavedChanges()) {
            // A window that refuses stays in the list and is tried again in the second pass.
            if (manager->CloseWindow(window->GetWindowRef(), savingOption, event))
                windows.erase(windows.begin() + long(i));
        }
    }
    for (const SmartPtr<CWindow>& window : windows) {
        // Windows that closed in the meantime are passed over. A refusal stops the rest, but
        // windows closed before it stay closed.
        if (window->IsOpened() && !manager->CloseWindow(window->GetWindowRef(), savingOption, event))
            return false;
    }
    return true;
}
