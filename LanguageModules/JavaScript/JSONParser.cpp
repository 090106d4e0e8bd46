/*
 * Follows JSON brackets with an explicit stack and reports folds and keyed containers as they
 * close. parse feeds tokens to push and finish: push records a container's key and opening
 * position, and finish pops it and hands it to addBlockFold and addOne. At the end of the text the
 * same path empties the stack, giving those members an entry without an end.
 */
#include "JavaScript/JSONParser.h"

#include "foundation/ObjectRef.h"
#include "textengine/CLanguageModule.h"

#include <vector>

namespace {

constexpr UInt32 kEntryArray = 0;
constexpr UInt32 kEntryObject = 197;
constexpr UInt32 kFoldBlock = 1;

bool InRangeMessage(const XQLMParamBlock& block) { return block.message == kXQLMMessageScanFunctionsInRange; }

}  // namespace

JSONParser::JSONParser(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fBlock(block),
      fCallbacks(callbacks),
      fTokens(InRangeMessage(block) ? block.data.scanFunctionsInRange.tokens : block.data.scanFunctions.tokens),
      fFunctions(InRangeMessage(block) ? block.data.scanFunctionsInRange.functions : block.data.scanFunctions.functions),
      fTokenizer(block, callbacks, InRangeMessage(block) ? block.data.scanFunctionsInRange.start : 0,
                 SInt32(block.textLength)) {}

// Raises the depth for keyed containers but not for array elements or the outermost value, so
// depth counts listed ancestors alone.
void JSONParser::push(const JSToken& open, bool listed, const JSToken& key) {
    if (listed)
        ++fIndentLevel;
    fStack.push_back(Container{open, fTokenizer.lineBreaksPassed(), listed, key, JSToken()});
}

OSErr JSONParser::parse() {
    for (;;) {
        const JSToken token = fTokenizer.nextToken();
        if (token.type == kJSTokenEOF) {
            // Every container still open ends with the text.
            while (!fStack.empty())
                finish(JSToken(), false);
            return noErr;
        }
        const bool opens = token.type == kJSTokenBraceOpen || token.type == kJSTokenBracketOpen;
        if (fStack.empty()) {
            if (opens)
                push(token, false, JSToken());
            continue;
        }
        Container& inner = fStack.back();
        const bool inObject = inner.open.type == kJSTokenBraceOpen;
        // The key is remembered until a bracket needs it; with a scalar value, the next key simply
        // replaces it.
        if (inObject && token.type == kJSTokenKey) {
            inner.lastKey = token;
        } else if (opens) {
            // inner points into fStack, which push may move in memory, so the key is copied out
            // first.
            const JSToken key = inner.lastKey;
            // A closer that does not fit the innermost container matches no branch and is ignored.
            push(token, inObject, key);
        } else if (token.type == (inObject ? kJSTokenBraceClose : kJSTokenBracketClose)) {
            finish(token, true);
        }
    }
}

void JSONParser::finish(const JSToken& closing, bool closed) {
    // Copied, since the pop destroys the original.
    const Container container = fStack.back();
    fStack.pop_back();
    if (closed)
        addBlockFold(container, closing);
    if (container.listed) {
        // Lowered before the entry is made: in {"a":{"b":[]}} b is listed with depth 1, then a
        // with depth 0.
        --fIndentLevel;
        addOne(container, closing);
    }
}

void JSONParser::addBlockFold(const Container& container, const JSToken& closing) {
    // An unchanged line count means the container opened and closed on one line.
    if (fTokenizer.lineBreaksPassed() == container.lineBreaksAtOpen)
        return;
    const SInt32 start = container.open.start + 1;
    (void)fCallbacks.addFoldRange(start, closing.start - start, kFoldBlock);
}

void JSONParser::addOne(const Container& container, const JSToken& closing) {
    const JSToken& key = container.key;
    SInt32 nameStart = key.start, nameLength = key.length;
    // The name drops the quotes, while the selection below keeps them.
    if (nameLength > 2) {
        ++nameStart;
        nameLength -= 2;
    }
    std::vector<UniChar> units(size_t(nameLength > 0 ? nameLength : 0));
    for (SInt32 i = 0; i < nameLength; ++i)
        units[size_t(i)] = fTokenizer.charAt(nameStart + i);
    auto name = Adopt(CFStringCreateWithCharacters(nullptr, units.data(), CFIndex(units.size())));
    XQLMProcInfo entry{};
    entry.start = UInt32(key.start);
    entry.firstVisible = UInt32(key.start);
    entry.selectionStart = UInt32(key.start);
    entry.selectionEnd = UInt32(key.after());
    // An end of 0 marks a container that was never closed.
    entry.end = closing.length > 0 ? UInt32(closing.start + 1) : 0;
    entry.depth = UInt32(fIndentLevel);
    entry.kind = container.open.type == kJSTokenBraceOpen ? kEntryObject : kEntryArray;
    entry.flags = 0;
    UInt32 offset = 0;
    if (fCallbacks.addCFStringToTokenBuffer(fTokens, name.Get(), &offset) != noErr)
        return;
    entry.nameOffset = offset;
    entry.nameLength = UInt32(nameLength > 0 ? nameLength : 0);
    (void)fCallbacks.addProcToList(fFunctions, &entry, nullptr);
}
