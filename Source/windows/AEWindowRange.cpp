/*
 * Presents a run of windows to scripts as one value and looks its windows up in the window manager
 * at the moment of use. CountElementsOfClass and GetElementAt give the size and the items, and the
 * specifier list is built from them. A search event turns the range into that list and hands it to
 * one function pointer shared by all ranges. Closing takes its own path: it first fixes the set of
 * windows, then goes over it twice.
 */
#include "windows/AEWindowRange.h"

#include "foundation/Exception.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"

#include <vector>

namespace {
constexpr AEValueKind kKindObject = 17;

WindowRangeSearch gSearch = nullptr;
}  // namespace

void SetWindowRangeSearch(WindowRangeSearch search) { gSearch = search; }

SmartPtr<AEWindowRange> AEWindowRange::New(OSType cls, SInt32 start, SInt32 stop, AEValueKind kind,
                                           AEValue* container) {
    return SmartPtr<AEWindowRange>(new AEWindowRange(cls, start, stop, kind, container));
}

AEWindowRange::AEWindowRange(OSType cls, SInt32 first, SInt32 last, AEValueKind valueKind, AEValue* inside)
    : AEElementRange(cls, first, last, valueKind, inside) {}

// --- Items -----------------------------------------------------------------------------------

long AEWindowRange::CountElementsOfClass() {
    MAEWindowManager* manager = MAEWindowManager::Get();
    return manager ? manager->CountWindows(elementClass) : 0;
}

SmartPtr<AEValue> AEWindowRange::GetElementAt(long position) {
    MAEWindowManager* manager = MAEWindowManager::Get();
    // Positions count from 1; a lower position or a missing manager gives an empty pointer, which
    // callers must test.
    if (!manager || position <= 0)
        return {};
    return SmartPtr<AEValue>(manager->GetNthWindow(position, elementClass).Get());
}

int AEWindowRange::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState*,
                                   TAEServerEvent*) {
    return state.SetValue(GetItem(index, flags, typeWildCard, nullptr).Get(), kKindObject);
}

void AEWindowRange::AppendItemSpecifiers(CAEList& out) {
    long count = CountElementsOfClass();
    long first = AbsolutePosition(start);
    long last = AbsolutePosition(stop);
    // With five windows, start 2 and stop -1, the loop runs from 2 to 5. A start before the first
    // window is raised to 1, and the count limits a stop that lies too far.
    if (first < 1)
        first = 1;
    for (long index = first; index <= last && index <= count; ++index) {
        SmartPtr<AEValue> window = GetElementAt(index);
        if (!window)
            continue;
        CAEObjectSpecifier specifier;
        // A window without a specifier is left out, so the list can be shorter than the range.
        if (window->MakeSpecifier(specifier, 0, nullptr, nullptr))
            out.AppendDesc(specifier);
    }
}

// --- Events ----------------------------------------------------------------------------------

bool AEWindowRange::HandleRangeEvent(TAEServerEvent& event) {
    const bool isSearch = event.GetEventClass() == 'Q*lt' &&
                          (event.GetEventID() == 'Find' || event.GetEventID() == 'Repl');
    if (!isSearch)
        return false;
    if (!gSearch)
        RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
    CAEList sources;
    sources.SetEmptyList();
    AppendItemSpecifiers(sources);
    gSearch(event, sources);
    return true;
}

// --- Closing ---------------------------------------------------------------------------------

bool AEWindowRange::Close(int savingOption, TAEServerEvent* event) {
    MAEWindowManager* manager = MAEWindowManager::Get();
    long first = 0, last = 0;
    NormalizeBounds(first, last);
    if (!manager)
        return true;
    // Closing a window renumbers those behind it, so all are collected before the first one
    // closes. The references also keep the objects alive for the IsOpened checks below.
    std::vector<SmartPtr<CWindow>> windows;
    for (long index = first; index <= last; ++index) {
        if (SmartPtr<CWindow> window = manager->GetNthWindow(index, elementClass))
            windows.push_back(window);
    }
    // Going backwards, an erase never shifts an entry still to be visited. With A clean, B changed
    // and C clean, this pass closes C, then A, and leaves B for the next one.
    for (size_t i = windows.size(); i-- > 0;) {
        CWindow* window = windows[i].Get();
        if (!window->IsOpened())
            continue;
        if (savingOption == kAESaveOptionDontSave || !window->HasUnsavedChanges()) {
            if (manager->CloseWindow(window->GetWindowRef(), savingOption, event))
                windows.erase(windows.begin() + long(i));
        }
    }
    for (const SmartPtr<CWindow>& window : windows) {
        if (window->IsOpened() && !manager->CloseWindow(window->GetWindowRef(), savingOption, event))
            return false;
    }
    return true;
}
