#include "JavaScript/JSONScanner.h"

#include "JavaScript/JSRunKinds.h"

using namespace runkinds;
using namespace jsonkinds;

JSONScanner::JSONScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fBlock(block),
      fCallbacks(callbacks),
      fRangeStart(block.message == kXQLMMessageCalculateRuns ? block.data.calculateRuns.start : 0),
      fLastEnd(fRangeStart),
      fTokenizer(block, callbacks, findRestart(), SInt32(block.textLength)) {}

NSString* JSONScanner::KindOfRun(SInt32 index) const {
    OSType language = 0;
    NSString* kind = nullptr;
    SInt32 start = 0, length = 0;
    if (!fCallbacks.getRun(index, &language, &kind, &start, &length))
        return nullptr;
    return kind;
}

SInt32 JSONScanner::EnclosingOpenRun(SInt32 from) const {
    SInt64 depth = 0;
    for (SInt32 index = from; index >= 0; --index) {
        NSString* kind = KindOfRun(index);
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

Container JSONScanner::Innermost() const {
    if (fStack.empty())
        return Container::kNone;
    const State state = fStack.back();
    return state == State::kArrayValue || state == State::kArrayAfterValue ? Container::kArray : Container::kObject;
}

NSString* JSONScanner::PlacedKind(NSString* base, Container container, UInt32 depthAdded) const {
    if (fUnknownBelow < 0)
        return base;
    return KindFor(base, container, UInt32(fStack.size() + size_t(fUnknownBelow)) + depthAdded);
}

void JSONScanner::pushPlaced(Container container, bool afterValue) {
    if (container == Container::kObject)
        fStack.push_back(afterValue ? State::kObjectAfterValue : State::kObjectValue);
    else
        fStack.push_back(afterValue ? State::kArrayAfterValue : State::kArrayValue);
}

SInt32 JSONScanner::findRestart() {
    if (fBlock.message != kXQLMMessageCalculateRuns || fRangeStart <= 0)
        return fRangeStart < 0 ? 0 : fRangeStart;
    // The nearest bracket or comma before the start: the state there is known.
    SInt32 anchor = fCallbacks.findRunIndex(fRangeStart - 1);
    NSString* kind = nullptr;
    for (; anchor >= 0; --anchor) {
        kind = KindOfRun(anchor);
        if (IsKind(kind, kJsRunIsBlockOpen) || IsKind(kind, kJsRunIsArrayOpen) || IsKind(kind, kJsRunIsComma))
            break;
    }
    if (anchor < 0) {
        fLastEnd = 0;
        return 0;
    }
    OSType language = 0;
    SInt32 start = 0, length = 0;
    fCallbacks.getRun(anchor, &language, &kind, &start, &length);
    fLastEnd = start;
    const bool atComma = IsKind(kind, kJsRunIsComma);
    Placement placement;
    if (PlacementOf(kind, &placement)) {
        // The run says where it stands: a comma in its container, a bracket
        // where a value of its container belongs.
        if (placement.container != Container::kNone) {
            pushPlaced(placement.container, atComma);
            fUnknownBelow = SInt64(placement.depth) - 1;
            fWalkIndex = anchor - 1;
        }
        return start;
    }
    const SInt32 container = EnclosingOpenRun(anchor - 1);
    if (container >= 0) {
        pushPlaced(IsKind(KindOfRun(container), kJsRunIsBlockOpen) ? Container::kObject : Container::kArray, atComma);
        fOuterOpen = container;
        fUnknownBelow = -1;
    }
    return start;
}

void JSONScanner::discoverEnclosingContainer() {
    // The opening run of the container that just ended.
    const SInt32 open = fOuterOpen >= 0 ? fOuterOpen : EnclosingOpenRun(fWalkIndex);
    fOuterOpen = -1;
    fUnknownBelow = 0;
    if (open < 0)
        return;
    // A container ended inside this one: the place after a value.
    Placement placement;
    if (PlacementOf(KindOfRun(open), &placement)) {
        if (placement.container == Container::kNone)
            return;
        pushPlaced(placement.container, true);
        fUnknownBelow = SInt64(placement.depth) - 1;
        fWalkIndex = open - 1;
        return;
    }
    const SInt32 outer = EnclosingOpenRun(open - 1);
    if (outer < 0)
        return;
    pushPlaced(IsKind(KindOfRun(outer), kJsRunIsBlockOpen) ? Container::kObject : Container::kArray, true);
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

void JSONScanner::pushBack(const JSToken& token) {
    fPushedBack = token;
    fHasPushedBack = true;
}

void JSONScanner::addRunAt(NSString* kind, SInt32 start, SInt32 length) {
    if (length <= 0 || !fContinue)
        return;
    const SInt32 end = start + length;
    if (end <= fRangeStart) {
        fLastEnd = end;
        return;
    }
    if (start < fRangeStart)
        start = fRangeStart;
    fLastEnd = end;
    fContinue = fCallbacks.addRun(fBlock.data.calculateRuns.runLanguage, kind, start, end - start, false);
}

void JSONScanner::addTokenRun(const JSToken& token, NSString* kind) {
    addRunAt(kCode, fLastEnd, token.start - fLastEnd);
    addRunAt(kind, token.start, token.length);
}

void JSONScanner::open(const JSToken& token, State* outer, State inner) {
    addTokenRun(token, PlacedKind(token.type == kJSTokenBraceOpen ? kJsRunIsBlockOpen : kJsRunIsArrayOpen,
                                  Innermost(), 0));
    // The value this container is ends where it closes; set before the push,
    // which may move the stack.
    if (outer)
        *outer = *outer == State::kObjectValue ? State::kObjectAfterValue : State::kArrayAfterValue;
    fStack.push_back(inner);
}

void JSONScanner::close() {
    fStack.pop_back();
    if (fStack.empty() && fUnknownBelow != 0)
        discoverEnclosingContainer();
}

OSErr JSONScanner::scan() {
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

void JSONScanner::stepTopLevel(const JSToken& token) {
    switch (token.type) {
    case kJSTokenIdentifier: addTokenRun(token, kJsRunIsError); break;
    case kJSTokenColon: addTokenRun(token, kJsRunIsColon); break;
    case kJSTokenComma: addTokenRun(token, PlacedKind(kJsRunIsComma, Container::kNone, 0)); break;
    case kJSTokenBracketClose: addTokenRun(token, kJsRunIsArrayClose); break;
    case kJSTokenBraceClose: addTokenRun(token, kJsRunIsBlockClose); break;
    case kJSTokenKey: addTokenRun(token, kKeyword); break;
    case kJSTokenString: addTokenRun(token, kDoubleString); break;
    case kJSTokenNumber: addTokenRun(token, kNumber); break;
    case kJSTokenBracketOpen: open(token, nullptr, State::kArrayValue); break;
    case kJSTokenBraceOpen: open(token, nullptr, State::kObjectMember); break;
    case kJSTokenEOF:
        addRunAt(kCode, fLastEnd, token.start - fLastEnd);
        fEnded = true;
        break;
    default: break;  // true, false and null at the top level stay code
    }
}

void JSONScanner::stepObject(const JSToken& token, State& state) {
    switch (state) {
    case State::kObjectMember:
        switch (token.type) {
        case kJSTokenKey: addTokenRun(token, kKeyword); state = State::kObjectAfterKey; break;
        case kJSTokenIdentifier: addTokenRun(token, kJsRunIsError); state = State::kObjectAfterKey; break;
        case kJSTokenBraceClose: addTokenRun(token, kJsRunIsBlockClose); close(); break;
        case kJSTokenEOF:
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
        case kJSTokenKey: pushBack(token); state = State::kObjectMember; break;
        case kJSTokenString: addTokenRun(token, kDoubleString); state = State::kObjectAfterValue; break;
        case kJSTokenNumber: addTokenRun(token, kNumber); state = State::kObjectAfterValue; break;
        case kJSTokenBoolean:
        case kJSTokenNull: addTokenRun(token, kKeyword); state = State::kObjectAfterValue; break;
        default: state = State::kObjectAfterValue; break;  // passed over without a run
        }
        break;
    default:  // after a value
        if (token.type == kJSTokenComma)
            addTokenRun(token, PlacedKind(kJsRunIsComma, Container::kObject, 0));
        else
            pushBack(token);
        state = State::kObjectMember;
        break;
    }
}

void JSONScanner::stepArray(const JSToken& token, State& state) {
    if (state == State::kArrayValue) {
        switch (token.type) {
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
    case kJSTokenComma: addTokenRun(token, PlacedKind(kJsRunIsComma, Container::kArray, 0)); state = State::kArrayValue; break;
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
    // The old runs after the edit are not taken over early: a run can equal
    // an old one while the containers around it differ (an edit that opens,
    // closes or retypes a bracket, a key or a string changes the state of
    // everything after it), so the runs are made again to the end, which
    // the host does in slices.
    if (data.endRun < count)
        data.endRun = count;
    return noErr;
}
