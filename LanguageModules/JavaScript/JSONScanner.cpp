/*
 * Colours JSON by driving a state machine over the tokens, with one frame for each known open
 * container, and works out how much must be coloured again after an edit. Opening brackets and
 * commas get run kinds that record where they stand, so a later pass can resume at one of them
 * without reading from the top. Containers outside the restart point are looked up in earlier runs
 * when the inner one closes. A second, probing scanner takes the same steps without adding runs,
 * to find where old and new colouring agree.
 */
#include "JavaScript/JSONScanner.h"

#include "JavaScript/JSRunKinds.h"

using namespace runkinds;
using namespace jsonkinds;

// findRestart runs while fTokenizer is being initialised: it picks the tokenizer's start, moves
// fLastEnd and may push the first frame, so the members it uses have to be set up before.
JSONScanner::JSONScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fBlock(block),
      fCallbacks(callbacks),
      fRangeStart(block.message == kXQLMMessageCalculateRuns ? block.data.calculateRuns.start : 0),
      fLastEnd(fRangeStart),
      fTokenizer(block, callbacks, findRestart(), SInt32(block.textLength)) {}

// The probing form begins at a given offset and follows states without sending runs to the host.
JSONScanner::JSONScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 restart)
    : fBlock(block),
      fCallbacks(callbacks),
      fRangeStart(restart),
      fLastEnd(restart),
      fProbing(true),
      fTokenizer(block, callbacks, findRestart(), SInt32(block.textLength)) {}

NSString* JSONScanner::KindOfRun(SInt32 index) const {
    OSType language = 0;
    NSString* kind = nullptr;
    SInt32 start = 0, length = 0;
    if (!fCallbacks.getRun(index, &language, &kind, &start, &length))
        return nullptr;
    return kind;
}

// Walks back over complete pairs to the bracket still open at from. For the runs "{", "[", "]",
// "," searched from the comma, "]" raises depth to 1, "[" lowers it to 0 and "{" is the answer.
// Without such a run it returns -1.
SInt32 JSONScanner::EnclosingOpenRun(SInt32 from) const {
    SInt64 depth = 0;
    for (SInt32 index = from; index >= 0; --index) {
        NSString* kind = KindOfRun(index);
        // Closers come in one plain kind, so pointers are compared; openers may carry a placement
        // and go through IsKind.
        if (kind == kJsRunIsBlockClose || kind == kJsRunIsArrayClose) {
            ++depth;
        } else if (IsKind(kind, kJsRunIsBlockOpen) || IsKind(kind, kJsRunIsArrayOpen)) {
            if (depth == 0)
                return index;
            --depth;
        }
    }
    return -1;
}

// Describes the known frames alone; an empty stack gives kNone.
Container JSONScanner::Innermost() const {
    if (fStack.empty())
        return Container::kNone;
    const State state = fStack.back();
    return state == State::kArrayValue || state == State::kArrayAfterValue ? Container::kArray : Container::kObject;
}

NSString* JSONScanner::PlacedKind(NSString* base, Container container) {
    // fUnknownBelow is the number of open containers beneath the known frames, or negative when
    // that number is not known. Without it no depth can be stated, so the plain kind is used.
    if (fUnknownBelow < 0)
        return base;
    FrameKinds& kinds = fKinds.empty() ? fTopKinds : fKinds.back();
    // Container, depth and path stay the same while a frame is innermost, so a kind is built once
    // per frame and reused. With one known frame and two below it, the recorded depth is 3.
    NSString*& kind = base == kJsRunIsComma ? kinds.comma : base == kJsRunIsBlockOpen ? kinds.blockOpen : kinds.arrayOpen;
    if (!kind)
        kind = KindFor(base, container, UInt32(fStack.size() + size_t(fUnknownBelow)), CurrentPath());
    return kind;
}

// The three stacks run in parallel and must grow and shrink together, which is why pushing and
// popping go through these two methods.
void JSONScanner::pushFrame(State state, UInt64 path) {
    fStack.push_back(state);
    fPaths.push_back(path);
    fKinds.emplace_back();
}

void JSONScanner::popFrame() {
    fStack.pop_back();
    fPaths.pop_back();
    fKinds.pop_back();
}

void JSONScanner::pushPlaced(Container container, bool afterValue, UInt64 path) {
    if (container == Container::kObject)
        pushFrame(afterValue ? State::kObjectAfterValue : State::kObjectValue, path);
    else
        pushFrame(afterValue ? State::kArrayAfterValue : State::kArrayValue, path);
}

// Returns the offset from which tokens are read, at or before the wanted start, and rebuilds the
// state that holds there.
SInt32 JSONScanner::findRestart() {
    if ((fBlock.message != kXQLMMessageCalculateRuns && !fProbing) || fRangeStart <= 0)
        return fRangeStart < 0 ? 0 : fRangeStart;
    // The nearest bracket or comma before the start: the state there is known.
    SInt32 anchor = fCallbacks.findRunIndex(fRangeStart - 1);
    NSString* kind = nullptr;
    for (; anchor >= 0; --anchor) {
        kind = KindOfRun(anchor);
        if (IsKind(kind, kJsRunIsBlockOpen) || IsKind(kind, kJsRunIsArrayOpen) || IsKind(kind, kJsRunIsComma))
            break;
    }
    // With no bracket or comma to resume from, reading starts at the beginning with an empty
    // stack.
    if (anchor < 0) {
        fLastEnd = 0;
        return 0;
    }
    OSType language = 0;
    SInt32 start = 0, length = 0;
    fCallbacks.getRun(anchor, &language, &kind, &start, &length);
    // Text from the anchor on is read again; what lies before fRangeStart is dropped or clipped in
    // addRunAt.
    fLastEnd = start;
    const bool atComma = IsKind(kind, kJsRunIsComma);
    Placement placement;
    if (PlacementOf(kind, &placement)) {
        // The run says where it stands: a comma in its container, a bracket
        // where a value of its container belongs.
        if (placement.container != Container::kNone) {
            // One frame is enough to go on: a depth of 3 leaves two containers below, which are
            // looked up when this one closes. A comma is met after a value, a bracket in the place
            // of a value.
            pushPlaced(placement.container, atComma, placement.path);
            fUnknownBelow = SInt64(placement.depth) - 1;
            fWalkIndex = anchor - 1;
        }
        return start;
    }
    // The run carries no placement, so just the type of the innermost container can be learned,
    // from its opening run. The path of 0 is a filler: while fUnknownBelow is negative, no
    // placement is written or compared.
    const SInt32 container = EnclosingOpenRun(anchor - 1);
    if (container >= 0) {
        pushPlaced(IsKind(KindOfRun(container), kJsRunIsBlockOpen) ? Container::kObject : Container::kArray, atComma,
                   0);
        fOuterOpen = container;
        fUnknownBelow = -1;
    }
    return start;
}

// Called when the last known frame has closed but others may lie below it. The opening run of the
// closed container tells what it stood in. Restarting at a comma in the array of {"a":[1,2]} gives
// one array frame with one below; at "]" the "[" run names the object, which becomes the new frame
// with none below.
void JSONScanner::discoverEnclosingContainer() {
    // The opening run of the container that just ended.
    const SInt32 open = fOuterOpen >= 0 ? fOuterOpen : EnclosingOpenRun(fWalkIndex);
    // Reset first, so that finding nothing leaves the scanner at the top level with no containers
    // below.
    fOuterOpen = -1;
    fUnknownBelow = 0;
    if (open < 0)
        return;
    // A container ended inside this one: the place after a value.
    Placement placement;
    if (PlacementOf(KindOfRun(open), &placement)) {
        if (placement.container == Container::kNone)
            return;
        pushPlaced(placement.container, true, placement.path);
        fUnknownBelow = SInt64(placement.depth) - 1;
        fWalkIndex = open - 1;
        return;
    }
    const SInt32 outer = EnclosingOpenRun(open - 1);
    if (outer < 0)
        return;
    pushPlaced(IsKind(KindOfRun(outer), kJsRunIsBlockOpen) ? Container::kObject : Container::kArray, true, 0);
    fOuterOpen = outer;
    fUnknownBelow = -1;
}

JSToken JSONScanner::next() {
    if (fHasPushedBack) {
        fHasPushedBack = false;
        return fPushedBack;
    }
    return fTokenizer.nextToken();
}

// Holds a single token. The steps push back at most one, and next hands it out before the
// tokenizer is asked again.
void JSONScanner::pushBack(const JSToken& token) {
    fPushedBack = token;
    fHasPushedBack = true;
}

void JSONScanner::addRunAt(NSString* kind, SInt32 start, SInt32 length) {
    // Once the host has refused a run, nothing more is sent.
    if (length <= 0 || !fContinue)
        return;
    // A probe keeps fLastEnd moving but leaves the host's runs alone.
    if (fProbing) {
        fLastEnd = start + length;
        return;
    }
    const SInt32 end = start + length;
    // Cuts away what lies before the wanted start: with fRangeStart 10, a run of 5 units at 8 is
    // sent as 3 units at 10.
    if (end <= fRangeStart) {
        fLastEnd = end;
        return;
    }
    if (start < fRangeStart)
        start = fRangeStart;
    fLastEnd = end;
    fContinue = fCallbacks.addRun(fBlock.data.calculateRuns.runLanguage, kind, start, end - start, false);
}

// Fills the gap since the last run with code first, so runs follow each other without holes.
// Tokens that get no run of their own end up in such a gap.
void JSONScanner::addTokenRun(const JSToken& token, NSString* kind) {
    addRunAt(kCode, fLastEnd, token.start - fLastEnd);
    addRunAt(kind, token.start, token.length);
}

void JSONScanner::open(const JSToken& token, State* outer, State inner) {
    const bool object = token.type == kJSTokenBraceOpen;
    // The kind is taken before the push, because it records the container the bracket stands in,
    // not the one it opens.
    addTokenRun(token, PlacedKind(object ? kJsRunIsBlockOpen : kJsRunIsArrayOpen, Innermost()));
    // The value this container is ends where it closes; set before the push,
    // which may move the stack.
    if (outer)
        *outer = *outer == State::kObjectValue ? State::kObjectAfterValue : State::kArrayAfterValue;
    pushFrame(inner, PathWith(CurrentPath(), object ? Container::kObject : Container::kArray));
}

// After this call a reference to the closed frame's state is dead, so the callers leave it alone.
void JSONScanner::close() {
    popFrame();
    if (fStack.empty() && fUnknownBelow != 0)
        discoverEnclosingContainer();
}

OSErr JSONScanner::scan() {
    // fEnded is set at the top level alone, so the frames still open at EOF are unwound before the
    // loop ends.
    while (fContinue && !fEnded)
        step(next());
    return noErr;
}

void JSONScanner::step(const JSToken& token) {
    if (fStack.empty()) {
        stepTopLevel(token);
        return;
    }
    State& state = fStack.back();
    if (state == State::kArrayValue || state == State::kArrayAfterValue)
        stepArray(token, state);
    else
        stepObject(token, state);
}

// Handles tokens outside containers, where several values may follow one another. Stray closers
// get their normal colours.
void JSONScanner::stepTopLevel(const JSToken& token) {
    switch (token.type) {
    case kJSTokenIdentifier: addTokenRun(token, kJsRunIsError); break;
    case kJSTokenColon: addTokenRun(token, kJsRunIsColon); break;
    case kJSTokenComma: addTokenRun(token, PlacedKind(kJsRunIsComma, Container::kNone)); break;
    case kJSTokenBracketClose: addTokenRun(token, kJsRunIsArrayClose); break;
    case kJSTokenBraceClose: addTokenRun(token, kJsRunIsBlockClose); break;
    case kJSTokenKey: addTokenRun(token, kKeyword); break;
    case kJSTokenString: addTokenRun(token, kDoubleString); break;
    case kJSTokenNumber: addTokenRun(token, kNumber); break;
    case kJSTokenBracketOpen: open(token, nullptr, State::kArrayValue); break;
    case kJSTokenBraceOpen: open(token, nullptr, State::kObjectMember); break;
    case kJSTokenEOF:
        // Sends the text behind the last token; its length is 0 if a closing object has sent it
        // already.
        addRunAt(kCode, fLastEnd, token.start - fLastEnd);
        fEnded = true;
        break;
    default: break;  // true, false and null at the top level stay code
    }
}

// An object runs through member, after key, value and after value, then back to member. A token
// that does not fit is coloured as an error, passed over, or pushed back for another state to
// judge.
void JSONScanner::stepObject(const JSToken& token, State& state) {
    switch (state) {
    case State::kObjectMember:
        switch (token.type) {
        case kJSTokenKey: addTokenRun(token, kKeyword); state = State::kObjectAfterKey; break;
        case kJSTokenIdentifier: addTokenRun(token, kJsRunIsError); state = State::kObjectAfterKey; break;
        case kJSTokenBraceClose: addTokenRun(token, kJsRunIsBlockClose); close(); break;
        case kJSTokenEOF:
            // EOF closes one frame per step: it is pushed back so that the frame below, or the top
            // level, meets it next.
            addRunAt(kCode, fLastEnd, token.start - fLastEnd);
            pushBack(token);
            close();
            break;
        default: addTokenRun(token, kJsRunIsError); break;
        }
        break;
    case State::kObjectAfterKey:
        switch (token.type) {
        case kJSTokenIdentifier: addTokenRun(token, kJsRunIsError); break;
        // Closing is left to the member state, so "}" after a lone key still ends the object.
        case kJSTokenBraceClose:
        case kJSTokenEOF: pushBack(token); state = State::kObjectMember; break;
        case kJSTokenColon: addTokenRun(token, kJsRunIsColon); state = State::kObjectValue; break;
        default: break;
        }
        break;
    case State::kObjectValue:
        switch (token.type) {
        case kJSTokenIdentifier: addTokenRun(token, kJsRunIsError); state = State::kObjectAfterValue; break;
        case kJSTokenBracketOpen: open(token, &state, State::kArrayValue); break;
        case kJSTokenBraceOpen: open(token, &state, State::kObjectMember); break;
        // A key where a value belongs means the value is missing; it starts the next member
        // instead.
        case kJSTokenKey: pushBack(token); state = State::kObjectMember; break;
        case kJSTokenString: addTokenRun(token, kDoubleString); state = State::kObjectAfterValue; break;
        case kJSTokenNumber: addTokenRun(token, kNumber); state = State::kObjectAfterValue; break;
        case kJSTokenBoolean:
        case kJSTokenNull: addTokenRun(token, kKeyword); state = State::kObjectAfterValue; break;
        default: state = State::kObjectAfterValue; break;  // passed over without a run
        }
        break;
    default:  // after a value
        // A missing comma is not marked itself: the token goes to the member state, which also
        // takes the closing brace.
        if (token.type == kJSTokenComma)
            addTokenRun(token, PlacedKind(kJsRunIsComma, Container::kObject));
        else
            pushBack(token);
        state = State::kObjectMember;
        break;
    }
}

void JSONScanner::stepArray(const JSToken& token, State& state) {
    if (state == State::kArrayValue) {
        switch (token.type) {
        // A comma without a value before it is an error, and a value is still awaited. It gets no
        // placement, so scanning does not restart there.
        case kJSTokenComma: addTokenRun(token, kJsRunIsError); return;
        case kJSTokenBracketClose: addTokenRun(token, kJsRunIsArrayClose); close(); return;
        case kJSTokenBracketOpen: open(token, &state, State::kArrayValue); return;
        case kJSTokenBraceOpen: open(token, &state, State::kObjectMember); return;
        case kJSTokenString: addTokenRun(token, kDoubleString); break;
        case kJSTokenNumber: addTokenRun(token, kNumber); break;
        case kJSTokenBoolean:
        case kJSTokenNull: addTokenRun(token, kKeyword); break;
        case kJSTokenEOF: pushBack(token); close(); return;
        default: addTokenRun(token, kJsRunIsError); break;
        }
        state = State::kArrayAfterValue;
        return;
    }
    switch (token.type) {
    case kJSTokenComma: addTokenRun(token, PlacedKind(kJsRunIsComma, Container::kArray)); state = State::kArrayValue; break;
    // The value state does the closing, so "[1]", "[]" and "[1,]" end through the same line.
    case kJSTokenBracketClose: pushBack(token); state = State::kArrayValue; break;
    case kJSTokenEOF: pushBack(token); close(); break;
    default: addTokenRun(token, kJsRunIsError); break;
    }
}

OSErr JSONScanner::adjustRescanRange() {
    XQLMAdjustRangeData& data = fBlock.data.adjustRange;
    const SInt32 count = fCallbacks.countRuns();
    SInt32 first = data.firstRun;
    NSString* kind = nullptr;
    OSType language = 0;
    SInt32 start = 0, length = 0;
    if (!fCallbacks.getRun(first, &language, &kind, &start, &length))
        return noErr;
    auto restartsHere = [](NSString* kind) {
        return IsKind(kind, kJsRunIsBlockOpen) || IsKind(kind, kJsRunIsArrayOpen) || IsKind(kind, kJsRunIsComma);
    };
    // Colouring can resume at an opening bracket or a comma, so the first run is moved back to
    // one, or to run 0 if there is none. This has to happen before recolourEnd, which starts its
    // probe at data.firstRun.
    if (!restartsHere(kind)) {
        while (first > 0) {
            --first;
            if (!fCallbacks.getRun(first, &language, &kind, &start, &length))
                break;
            if (restartsHere(kind))
                break;
        }
        data.firstRun = first;
    }
    data.endRun = recolourEnd(count);
    return noErr;
}

// The old runs after an edit are taken over from the first bracket or comma
// run behind it at which the new colouring is in the very state the old one
// was in (the same containers, the same place in the innermost): from there
// on both make the same runs. Where that cannot be shown (an edit over
// several runs, no such run, another state), the runs are made again to the
// end of the text, which the host does in slices. A run can equal an old one
// while the containers around it differ, so meeting an old run is not enough.
SInt32 JSONScanner::recolourEnd(SInt32 count) {
    XQLMAdjustRangeData& data = fBlock.data.adjustRange;
    OSType language = 0;
    NSString* kind = nullptr;
    SInt32 start = 0, length = 0;
    // A negative editRun gives no single run to compare lengths with, so everything up to count is
    // coloured again.
    if (data.editRun < 0 || data.endRun >= count || !fCallbacks.getRun(data.editRun, &language, &kind, &start, &length))
        return count;
    // Old runs behind the edit still hold old offsets. If the edited run grew from 4 to 7 units,
    // delta is 3, and a bracket recorded at 50 is looked for at 53.
    const SInt32 delta = data.editRunRecord.length - length;
    // Bounds the search, so a long stretch without brackets or commas costs no more than colouring
    // to the end.
    constexpr SInt32 kRunsLookedAt = 4096;
    SInt32 at = data.endRun;
    for (; at < count && at < data.endRun + kRunsLookedAt; ++at) {
        kind = KindOfRun(at);
        if (IsKind(kind, kJsRunIsBlockOpen) || IsKind(kind, kJsRunIsArrayOpen) || IsKind(kind, kJsRunIsComma))
            break;
    }
    Placement placement;
    // A candidate without a placement gives nothing to compare with, so it cannot end the range.
    if (at >= count || at >= data.endRun + kRunsLookedAt || !PlacementOf(kind, &placement))
        return count;
    fCallbacks.getRun(at, &language, &kind, &start, &length);
    SInt32 restart = 0, restartLength = 0;
    NSString* restartKind = nullptr;
    if (!fCallbacks.getRun(data.firstRun, &language, &restartKind, &restart, &restartLength))
        return count;
    JSONScanner probe(fBlock, fCallbacks, restart);
    return probe.reachesStateAt(start + delta, placement.base, placement) ? at : count;
}

// Steps through the new text up to offset and compares the state there with the placement of the
// old run. The token at offset is examined but not stepped, since the state before it is what
// counts.
bool JSONScanner::reachesStateAt(SInt32 offset, NSString* base, const Placement& placement) {
    constexpr int kTokensFollowed = 1 << 16;
    for (int tokens = 0; tokens < kTokensFollowed; ++tokens) {
        const JSToken token = next();
        // Passing offset means that no token starts there in the new text, so the old run has no
        // counterpart.
        if (token.type == kJSTokenEOF || token.start > offset || fEnded)
            return false;
        if (token.start < offset) {
            step(token);
            continue;
        }
        const bool comma = base == kJsRunIsComma;
        if (token.type != (comma ? kJSTokenComma : base == kJsRunIsBlockOpen ? kJSTokenBraceOpen : kJSTokenBracketOpen))
            return false;
        // Depth, path and innermost container must agree together; with the depth unknown,
        // equality cannot be shown.
        if (fUnknownBelow < 0 || fStack.size() + size_t(fUnknownBelow) != placement.depth ||
            CurrentPath() != placement.path || Innermost() != placement.container)
            return false;
        // At the top level there is no further state that could differ.
        if (fStack.empty())
            return true;
        const State state = fStack.back();
        // Placed commas are written after a value and placed brackets where a value belongs, so
        // the new state has to be of that sort too. In "[,", for instance, the comma meets the
        // value state and would be coloured as an error.
        if (comma)
            return state == State::kObjectAfterValue || state == State::kArrayAfterValue;
        return state == State::kObjectValue || state == State::kArrayValue;
    }
    // After 65536 tokens the probe gives up, and the caller colours to the end instead.
    return false;
}
