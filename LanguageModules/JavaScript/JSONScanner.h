#pragma once
// JSONScanner: the colouring runs of JSON (message 5) and the widening of a
// recolouring range to whole structural units (message 4). It follows the
// object and array structure, gives every bracket, ":" and "," a run kind
// of its own, and colours tokens not allowed where they stand as errors.
//
// The structure is followed with a stack of its own, not by recursion, so
// that any depth of nesting is coloured. Colouring that starts inside the
// text begins at the nearest bracket or comma run before the start and
// learns the containers around it from the runs the host keeps before the
// start (outer ones only when colouring reaches them), so that it colours
// exactly as a colouring from the start of the text would.

#include "JavaScript/JSONStructureKinds.h"
#include "JavaScript/JSONTokenizer.h"

#include <vector>

class JSONScanner {
public:
    JSONScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);

    OSErr scan();               // message 5
    OSErr adjustRescanRange();  // message 4

private:
    enum class State : UInt8 {
        kObjectMember,
        kObjectAfterKey,
        kObjectValue,
        kObjectAfterValue,
        kArrayValue,
        kArrayAfterValue,
    };

    JSToken next();
    void pushBack(const JSToken& token);
    void addRunAt(NSString* kind, SInt32 start, SInt32 length);
    void addTokenRun(const JSToken& token, NSString* kind);
    void open(const JSToken& token, State* outer, State inner);
    void close();
    void step(const JSToken& token);
    void stepTopLevel(const JSToken& token);
    void stepObject(const JSToken& token, State& state);
    void stepArray(const JSToken& token, State& state);
    // Where colouring begins (at or before the range start) and the
    // containers around that place.
    SInt32 findRestart();
    struct FrameKinds {  // the placed kinds of one container's runs, made on first use
        NSString* comma = nullptr;
        NSString* blockOpen = nullptr;
        NSString* arrayOpen = nullptr;
    };

    // A scanner that only follows the structure from restart on (message
    // 4's look at the state where the old runs would take over).
    JSONScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 restart);
    // Whether the state in which the token at offset is first met is the one
    // the old run of placement was made in.
    bool reachesStateAt(SInt32 offset, NSString* base, const jsonkinds::Placement& placement);
    // The run index up to which the old runs are made again (message 4).
    SInt32 recolourEnd(SInt32 count);

    void discoverEnclosingContainer();
    void pushFrame(State state, UInt64 path);
    void popFrame();
    void pushPlaced(jsonkinds::Container container, bool afterValue, UInt64 path);
    UInt64 CurrentPath() const { return fPaths.empty() ? jsonkinds::kTopLevelPath : fPaths.back(); }
    SInt32 EnclosingOpenRun(SInt32 from) const;
    NSString* KindOfRun(SInt32 index) const;
    jsonkinds::Container Innermost() const;
    // The kind of an opening bracket or comma run placed where it stands now.
    NSString* PlacedKind(NSString* base, jsonkinds::Container container);

    XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    SInt32 fRangeStart;
    SInt32 fLastEnd;
    bool fContinue = true;
    bool fEnded = false;
    JSToken fPushedBack;
    bool fHasPushedBack = false;
    bool fProbing = false;
    std::vector<State> fStack;
    std::vector<UInt64> fPaths;
    std::vector<FrameKinds> fKinds;
    FrameKinds fTopKinds;
    // The containers around the known ones that colouring may still meet:
    // how many (-1: not known), the opening run of the outermost known one
    // (-1: still to be found, walking back from fWalkIndex).
    SInt64 fUnknownBelow = 0;
    SInt32 fOuterOpen = -1;
    SInt32 fWalkIndex = -1;
    JSONTokenizer fTokenizer;
};
