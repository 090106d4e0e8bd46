#pragma once
// AEWindowRange: windows start to stop of one class as a single scriptable
// value (every window, windows 1 thru 3). Its items are read through the
// window manager each time (z-order, filtered by class).
//
// Closing it closes the clean windows first (all of them with the option
// "do not save"), then the rest in order until one refuses. Other events go
// to the items one by one; the find and replace events search the windows
// through the search the application installs (SetWindowRangeSearch), and
// without one they are refused with errAEEventNotHandled.

#include "scripting/AEElementRange.h"

class CAEList;

// Carries out a 'Q*lt'/'Find' or 'Q*lt'/'Repl' event over the sources (the
// windows' specifiers); errors raise.
using WindowRangeSearch = bool (*)(TAEServerEvent& event, CAEList& sources);
// Installs the search (null removes it); main thread.
void SetWindowRangeSearch(WindowRangeSearch search);

class AEWindowRange : public AEElementRange {
public:
    // A new range (one counted reference); the container is retained.
    static SmartPtr<AEWindowRange> New(OSType cls, SInt32 start, SInt32 stop, AEValueKind kind, AEValue* container);

    // The specifier of every window from start to stop (stop -1 = the count now).
    void AppendItemSpecifiers(CAEList& out);

    // --- AEValue.
    int ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                        TAEServerEvent* event) override;

    // --- MAEOpenableObject.
    bool Close(int savingOption, TAEServerEvent* event) override;

protected:
    AEWindowRange(OSType cls, SInt32 start, SInt32 stop, AEValueKind kind, AEValue* container);

    long CountElementsOfClass() override;
    SmartPtr<AEValue> GetElementAt(long position) override;
    // Find and replace in the windows of the range.
    bool HandleRangeEvent(TAEServerEvent& event) override;
};
