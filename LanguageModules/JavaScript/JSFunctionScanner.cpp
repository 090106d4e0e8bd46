/*
 * Turns the tokens of a script into function-list entries and fold ranges, which go to the host
 * through callbacks as constructs close. One recursive loop, scanUntilClosingToken, reads up to a
 * given closer and hands the constructs it knows to sub-scans, which call it again for their
 * bodies. Names come from the tokens ahead or from the tokenizer's history, so a name has to be
 * looked up before the body is read. The levels of the recursion share fIndentLevel, fNesting and
 * fInInterface, and whoever changes one of these restores it afterwards.
 */
#include "JavaScript/JSFunctionScanner.h"

#include "JavaScript/JSCharacters.h"
#include "JavaScript/JSPreferences.h"
#include "foundation/ObjectRef.h"
#include "textengine/CLanguageModule.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UInt32 kEntryFunction = 0;
constexpr UInt32 kEntryMark = 2;
constexpr UInt32 kEntryInclude = 3;
constexpr UInt32 kEntryObject = 197;
constexpr UInt32 kFoldBlock = 1;
constexpr UInt32 kFoldClass = 3;
constexpr UInt32 kFoldFunction = 4;
constexpr UInt32 kFoldComment = 6;
// Limits the UTF-16 units copied from the text into an entry's name; a prefix such as "get " comes
// on top of it.
constexpr SInt32 kNameCapacity = 255;

// Expects an opening token: what is neither a bracket nor a parenthesis counts as a brace.
JSTokenType CloserOf(JSTokenType open) {
    switch (open) {
    case kJSTokenBracketOpen: return kJSTokenBracketClose;
    case kJSTokenParenOpen: return kJSTokenParenClose;
    default: return kJSTokenBraceClose;
    }
}

// The message also decides which member of block.data is filled in, so the constructor asks here
// before taking the buffers from either.
bool InRangeMessage(const XQLMParamBlock& block) { return block.message == kXQLMMessageScanFunctionsInRange; }

// Counts one level of nesting for as long as it lives.
class NestingLevel {
public:
    // The destructor takes the level back on early returns and when an exception passes through,
    // so fNesting stays balanced.
    explicit NestingLevel(SInt32& nesting) : fNesting(nesting) { ++fNesting; }
    ~NestingLevel() { --fNesting; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    SInt32& fNesting;
};

}  // namespace

// fInRange is declared ahead of fTokens and fFunctions, so it is already set when they choose
// their buffers by it. An embedded script starts at depth 1 instead of 0, which puts its entries
// one level in.
JSFunctionScanner::JSFunctionScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start,
                                     SInt32 end)
    : fBlock(block),
      fCallbacks(callbacks),
      fStart(start),
      fEnd(end),
      fInRange(InRangeMessage(block)),
      fIndentLevel(InRangeMessage(block) ? 1 : 0),
      fActionScript(block.language == 'AScr'),
      fShowAnonymous(prefsAllowAnonymousFunctions(block.language)),
      fAllowPrototype(prefsAllowPrototypeObjectExtend()),
      fTokens(fInRange ? block.data.scanFunctionsInRange.tokens : block.data.scanFunctions.tokens),
      fFunctions(fInRange ? block.data.scanFunctionsInRange.functions : block.data.scanFunctions.functions),
      fTokenizer(block, callbacks, start, end) {}

// Asks for the EOF token as the closer, so the outermost loop ends on the end of the text. The
// answer is dropped: entries and folds have already gone to the host when a sub-scan gives up.
OSErr JSFunctionScanner::scan() {
    JSToken end;
    try {
        scanUntilClosingToken(kJSTokenEOF, end);
    } catch (const std::out_of_range&) {
        // A backward search ran past the history: the entries found so far stand.
    }
    return noErr;
}

// Answers true when the token is used up here, so a loop that reads raw tokens can skip it before
// looking at its type.
bool JSFunctionScanner::HandleCommentToken(const JSToken& token) {
    if (token.type == kJSTokenBlockComment) {
        // The fold leaves out the two-unit delimiters at both ends: a comment of 10 units at 5
        // folds 6 units from 7. Below four units the length would turn negative.
        if (token.length >= 4)
            (void)fCallbacks.addFoldRange(token.start + 2, token.length - 4, kFoldComment);
        return true;
    }
    if (token.type == kJSTokenPragma) {
        addPragma(token);
        return true;
    }
    return false;
}

// Looks back from the token just read. At the start of the text, or behind "new", it counts as a
// constructor call; behind anything else it is an ordinary word.
bool JSFunctionScanner::FunctionObjectIsConstructor() {
    SInt32 index = 0;
    JSToken previous;
    try {
        previous = fTokenizer.prevNonCommentToken(index);
    } catch (const std::out_of_range&) {
        return true;  // no previous token
    }
    if (previous.type == kJSTokenBOF)
        return true;
    return previous.type == kJSTokenOperator && previous.length == 3 && TokenTextIs(previous, "new");
}

// Leaves the stream just behind the closer and returns that token in closeToken, which keeps its
// old value on failure. Closers of another kind are passed over like other plain tokens, so a
// stray ")" does not end a brace block.
bool JSFunctionScanner::scanUntilClosingToken(JSTokenType closing, JSToken& closeToken) {
    NestingLevel level(fNesting);
    // The level is counted before the test, so the call that would make it 200 gives up without
    // reading a token.
    if (fNesting >= kMaxNesting)
        return false;
    for (;;) {
        const JSToken token = fTokenizer.nextToken();
        if (token.type == closing) {
            closeToken = token;
            return true;
        }
        if (HandleCommentToken(token))
            continue;
        bool ok = true;
        switch (token.type) {
        case kJSTokenBracketOpen:
        case kJSTokenParenOpen: {
            // A parenthesis or bracket directly before a function, as in "(function", gets no fold
            // of its own; the function's body brings one. The peeked token is given back, so the
            // inner scan meets the function itself.
            const JSToken peeked = fTokenizer.nextToken();
            fTokenizer.rewind(1);
            JSToken close;
            if (peeked.type == kJSTokenFunction)
                ok = scanUntilClosingToken(CloserOf(token.type), close);
            else
                ok = scanAndFoldBlock(token, close, kFoldBlock);
            break;
        }
        case kJSTokenBraceOpen: {
            JSToken name;
            JSToken close;
            // A brace behind "a =" or "b:" is an object bound to a name and gets an entry besides
            // its fold. The lookup has to come first, while the brace is still the token last
            // read.
            if (findAssignedFuncName(name))
                ok = addAndScanBlock(token, name);
            else
                ok = scanAndFoldBlock(token, close, kFoldBlock);
            break;
        }
        case kJSTokenPackage:
        case kJSTokenInterface:
        case kJSTokenClass:
            ok = scanClass(token);
            break;
        case kJSTokenFunctionObject:
            if (!FunctionObjectIsConstructor())
                break;
            [[fallthrough]];
        case kJSTokenFunction: {
            JSToken name;
            bool anonymous = false;
            // With no name and anonymous functions switched off, this loop simply reads on into
            // the body, so functions nested there are still found. Otherwise the keyword stands in
            // for the name and gives the entry its place in the text.
            if (!findFuncName(name)) {
                if (!fShowAnonymous)
                    break;
                name = token;
                anonymous = true;
            }
            ok = scanFunction(token, name, anonymous);
            break;
        }
        case kJSTokenGet:
        case kJSTokenSet: {
            JSToken name;
            // "get" and "set" are also ordinary words, so without a name nothing is listed and the
            // scan goes on.
            if (findFuncName(name))
                ok = scanFunction(token, name, false);
            break;
        }
        case kJSTokenObjectExtend:
            // The answer is ignored on purpose: it is also false when the call merely has no name,
            // which is no reason to stop the loop.
            if (fAllowPrototype) {
                JSToken name;
                (void)scanPrototypeObjectExtend(token, name);
            }
            break;
        case kJSTokenClassCreate:
            if (fAllowPrototype)
                ok = scanPrototypeClassCreate(token);
            break;
        case kJSTokenInclude:
            ok = scanInclude(token);
            break;
        // The wanted closer was tested above, so EOF arriving here means the text ended inside an
        // open construct.
        case kJSTokenEOF:
            return false;
        default:
            break;
        }
        if (!ok)
            return false;
    }
}

// The fold is added after the inner scan, so blocks inside are folded before the block around
// them, and an unclosed block gets none.
bool JSFunctionScanner::scanAndFoldBlock(const JSToken& open, JSToken& closeToken, UInt32 foldKind) {
    if (!scanUntilClosingToken(CloserOf(open.type), closeToken))
        return false;
    addBlockFold(open, closeToken, foldKind);
    return true;
}

// The level is raised for the content and lowered again before the block's own entry. In "a = { b:
// {} }" at level 0, b is added first with depth 1, then a with depth 0.
bool JSFunctionScanner::addAndScanBlock(const JSToken& open, const JSToken& name) {
    ++fIndentLevel;
    JSToken close;
    const bool ok = scanAndFoldBlock(open, close, kFoldBlock);
    --fIndentLevel;
    if (ok)
        addfuncWithNamePrefix("", name, name, close, kEntryObject, 0, false, kJSTokenNone);
    return ok;
}

// --- Names ------------------------------------------------------------------

bool JSFunctionScanner::findNamedFuncName(JSToken& name) {
    // Accessor words between the keyword and the name are stepped over, so "function get size"
    // yields "size". A token that is no name is given back for the caller to read.
    JSToken token = fTokenizer.nextNonCommentToken();
    while (token.type == kJSTokenGet || token.type == kJSTokenSet)
        token = fTokenizer.nextNonCommentToken();
    if (token.type == kJSTokenIdentifier) {
        name = token;
        return true;
    }
    fTokenizer.rewind(1);
    return false;
}

// Walks back from the token last read, in the order the source would be read from right to left:
// an optional "(", an optional operator of three units such as "new", then ":" or "=". So "x = new
// (function" gives x, and "key: function" gives key. The stream does not move.
bool JSFunctionScanner::findAssignedFuncName(JSToken& name) {
    try {
        SInt32 index = 0;
        JSToken token = fTokenizer.prevNonCommentToken(index);
        if (token.type == kJSTokenParenOpen) {
            ++index;
            token = fTokenizer.prevNonCommentToken(index);
        }
        if (token.type == kJSTokenOperator) {
            // Other operators mean that the value is part of a larger expression and is not bound
            // to a name directly.
            if (token.length != 3)
                return false;
            ++index;
            token = fTokenizer.prevNonCommentToken(index);
        }
        if (token.type == kJSTokenColon) {
            ++index;
            // An object key may be quoted; the string token is kept whole here, and its quotes are
            // dropped when the entry text is built.
            const JSToken before = fTokenizer.prevNonCommentToken(index);
            if (before.type != kJSTokenString && before.type != kJSTokenIdentifier)
                return false;
            name = before;
            return true;
        }
        if (token.type == kJSTokenAssign) {
            // The left side can be longer than one token, so the tokenizer collects it from the
            // token before the "=". A result that is not a kJSTokenName cannot serve as a name.
            SInt32 lhs = index + 1;
            const JSToken assigned = fTokenizer.prevLHSAssignmentToken(lhs);
            if (assigned.type != kJSTokenName)
                return false;
            name = assigned;
            return true;
        }
    } catch (const std::out_of_range&) {
        // No token left to look at: no name.
    }
    return false;
}

bool JSFunctionScanner::findFuncName(JSToken& name) {
    // A declared name wins over an assigned one: "a = function b()" is listed as b. The forward
    // search must also run first because it gives back the token it could not use, which leaves
    // the keyword as the point to look back from.
    if (findNamedFuncName(name) || findAssignedFuncName(name))
        return true;
    fTokenizer.advance(1);
    return false;
}

// Moves sigStart back over the words in front of the keyword, so that behind a "{" the signature
// of "public static function f" starts at "public". If an accessor word belongs to the function,
// signature becomes that token, and its type later puts "get " or "set " before the name.
void JSFunctionScanner::findSigStartTok(JSToken& signature, JSToken& sigStart) const {
    sigStart = signature;
    JSToken moved = signature;
    // Staying below kHistorySize keeps the walk within the tokens the tokenizer remembers.
    for (size_t at = 1; at < JSTokenizer::kHistorySize; ++at) {
        const JSToken& token = fTokenizer.prevToken(at);
        if (token.type == kJSTokenBlockComment || token.type == kJSTokenPragma)
            continue;
        // This comes before the position test because in "function get x" the accessor stands
        // behind the keyword and would be skipped there.
        if ((token.type == kJSTokenGet || token.type == kJSTokenSet) && signature.type == kJSTokenFunction) {
            signature = token;
            continue;
        }
        // Skips the keyword and what was read after it. The BOF token is exempt, so it ends the
        // walk whatever its start is.
        if (token.start >= sigStart.start && token.type != kJSTokenBOF)
            continue;
        if (token.type == kJSTokenIdentifier || token.type == kJSTokenAttribute) {
            moved = sigStart;
            sigStart = token;
            continue;
        }
        if (token.type == kJSTokenOperator)
            sigStart = moved;
        break;
    }
}

// --- Functions, classes and the rest ------------------------------------------

bool JSFunctionScanner::scanFunction(JSToken signature, const JSToken& name, bool anonymous) {
    // Must run before more tokens are read, since reading on pushes the words before the keyword
    // deeper into the history. signature is a copy, so the caller's token is not changed.
    JSToken sigStart;
    findSigStartTok(signature, sigStart);
    // Reads parameter list, type and body in a loop instead of a fixed order, so comments may
    // stand between the parts. An unexpected token returns false and thereby ends the whole scan.
    for (;;) {
        const JSToken token = fTokenizer.nextToken();
        if (HandleCommentToken(token))
            continue;
        if (token.type == kJSTokenParenOpen) {
            JSToken close;
            if (!scanAndFoldBlock(token, close, kFoldBlock))
                return false;
            // A function object takes its body as string arguments, so the entry ends at the
            // closing parenthesis and no brace is awaited.
            if (signature.type == kJSTokenFunctionObject) {
                addfuncWithNamePrefix("", name, sigStart, close, kEntryFunction, 0, anonymous, kJSTokenNone);
                return true;
            }
            continue;
        }
        // In ActionScript a colon behind the parameters introduces the result type, which has to
        // be read past to reach the body.
        if (fActionScript && token.type == kJSTokenColon) {
            if (!scanASTypeSpec())
                return false;
            continue;
        }
        if (token.type == kJSTokenBraceOpen) {
            // Functions inside the body are listed one level deeper, and before this one, whose
            // entry needs the closing brace for its end.
            ++fIndentLevel;
            JSToken close;
            const bool ok = scanAndFoldBlock(token, close, kFoldFunction);
            --fIndentLevel;
            if (ok)
                addfuncWithNamePrefix("", name, sigStart, close, kEntryFunction, 0, anonymous, signature.type);
            return ok;
        }
        // Interface methods have no body: the semicolon ends the entry, which carries flag 1 to
        // set it apart.
        if (fInInterface && token.type == kJSTokenOperator && fTokenizer.charAt(token.start) == ';') {
            addfuncWithNamePrefix("", name, sigStart, token, kEntryFunction, 1, anonymous, signature.type);
            return true;
        }
        return false;
    }
}

// Accepts "void", "*", a plain identifier, or an identifier with one type parameter such as
// "Vector.<int>". A token that cannot belong to the type is given back, so the caller still sees
// the "{" that follows.
bool JSFunctionScanner::scanASTypeSpec() {
    const JSToken token = fTokenizer.nextNonCommentToken();
    if (token.type == kJSTokenOperator && (TokenTextIs(token, "void") || TokenTextIs(token, "*")))
        return true;
    if (token.type != kJSTokenIdentifier) {
        fTokenizer.rewind(1);
        return true;
    }
    const JSToken after = fTokenizer.nextNonCommentToken();
    if (after.type != kJSTokenPeriod) {
        fTokenizer.rewind(1);
        return true;
    }
    const JSToken less = fTokenizer.nextNonCommentToken();
    if (less.type != kJSTokenOperator || !TokenTextIs(less, "<"))
        return false;
    if (fTokenizer.nextNonCommentToken().type != kJSTokenIdentifier)
        return false;
    const JSToken greater = fTokenizer.nextNonCommentToken();
    return greater.type == kJSTokenOperator && TokenTextIs(greater, ">");
}

// Joins a dotted or indexed name into a single token, so "a.b[0]" is listed as written. It reads
// raw tokens, so a comment ends the name.
JSToken JSFunctionScanner::scanIdentifier(const JSToken& first) {
    JSToken last = first;
    for (;;) {
        const JSToken token = fTokenizer.nextToken();
        if (token.type == kJSTokenPeriod) {
            const JSToken part = fTokenizer.nextToken();
            if (part.type == kJSTokenIdentifier) {
                last = part;
                continue;
            }
            // Both the period and the token behind it go back, since neither belongs to the name.
            fTokenizer.rewind(2);
            break;
        }
        if (token.type == kJSTokenBracketOpen) {
            JSToken close;
            // If the bracket does not close, the name stops before it.
            if (!scanAndFoldBlock(token, close, kFoldBlock))
                break;
            last = close;
            continue;
        }
        fTokenizer.rewind(1);
        break;
    }
    return JSToken(kJSTokenName, first.start, last.after() - first.start);
}

// Serves classes, interfaces and packages alike. A true answer does not promise an entry: where
// the words turn out not to be a declaration, the scan simply goes on behind them.
bool JSFunctionScanner::scanClass(const JSToken& keyword) {
    JSToken signature = keyword, sigStart;
    findSigStartTok(signature, sigStart);
    const JSToken first = fTokenizer.nextNonCommentToken();
    if (first.type == kJSTokenEOF)
        return false;
    // A keyword without an identifier after it declares nothing here, and the token may open
    // something the calling loop must see.
    if (first.type != kJSTokenIdentifier) {
        fTokenizer.rewind(1);
        return true;
    }
    const JSToken name = scanIdentifier(first);
    for (;;) {
        const JSToken token = fTokenizer.nextToken();
        if (HandleCommentToken(token))
            continue;
        // Steps over what may stand between the name and the body, such as base classes and lists
        // of interfaces. Other tokens end the attempt without an entry.
        switch (token.type) {
        case kJSTokenIdentifier:
        case kJSTokenColon:
        case kJSTokenPeriod:
        case kJSTokenAttribute:
            continue;
        case kJSTokenOperator:
            if (TokenTextIs(token, ","))
                continue;
            return true;
        case kJSTokenBracketOpen: {
            JSToken close;
            if (!scanUntilClosingToken(kJSTokenBracketClose, close))
                return false;
            continue;
        }
        case kJSTokenBraceOpen: {
            ++fIndentLevel;
            // Declarations can nest, so the outer value is kept and put back. A class inside an
            // interface switches the flag off for its own body, where methods need braces.
            const bool wasInInterface = fInInterface;
            fInInterface = keyword.type == kJSTokenInterface;
            JSToken close;
            const bool ok = scanAndFoldBlock(token, close, kFoldClass);
            fInInterface = wasInInterface;
            --fIndentLevel;
            if (!ok)
                return false;
            // Interfaces and packages carry their keyword in the listed name and use the function
            // kind; classes use the object kind and the bare name.
            if (keyword.type == kJSTokenClass)
                addfuncWithNamePrefix("", name, sigStart, close, kEntryObject, 0, false, kJSTokenNone);
            else
                addfuncWithNamePrefix(keyword.type == kJSTokenInterface ? "interface " : "package ", name, sigStart,
                                      close, kEntryFunction, 0, false, kJSTokenNone);
            return true;
        }
        case kJSTokenEOF:
            return false;
        default:
            return true;
        }
    }
}

// The name comes from an assignment in front of the call or, failing that, from the first
// argument. It is handed back through name, so an outer call can take it over from an inner one.
bool JSFunctionScanner::scanPrototypeObjectExtend(const JSToken& extend, JSToken& name) {
    // Calls nested as first arguments recurse here without passing through scanUntilClosingToken,
    // so they have to count against the same limit.
    NestingLevel level(fNesting);
    if (fNesting >= kMaxNesting)
        return false;
    const bool assigned = findAssignedFuncName(name);
    const JSToken open = fTokenizer.nextNonCommentToken();
    bool named = assigned;
    if (open.type == kJSTokenParenOpen && !assigned) {
        const JSToken first = fTokenizer.nextNonCommentToken();
        // The inner call reads up to its own ")" and adds its entry one level deeper; the outer
        // one then reads its remaining arguments.
        if (first.type == kJSTokenObjectExtend) {
            ++fIndentLevel;
            named = scanPrototypeObjectExtend(first, name);
            --fIndentLevel;
        } else if (first.type == kJSTokenIdentifier) {
            name = scanIdentifier(first);
            named = true;
        } else {
            fTokenizer.rewind(1);
        }
    }
    if (named && open.type == kJSTokenParenOpen) {
        ++fIndentLevel;
        JSToken close;
        const bool ok = scanUntilClosingToken(kJSTokenParenClose, close);
        --fIndentLevel;
        if (!ok)
            return false;
        addfuncWithNamePrefix("", name, name, close, kEntryObject, 0, false, kJSTokenNone);
        return true;
    }
    // The parenthesis stays read if there was one, and the calling loop goes through the
    // arguments. The anonymous entry is made before their end is known, so it gets an empty end
    // token, which is stored as end 0.
    if (open.type != kJSTokenParenOpen)
        fTokenizer.rewind(1);
    if (fShowAnonymous)
        addfuncWithNamePrefix("", extend, extend, JSToken(), kEntryObject, 0, true, kJSTokenNone);
    return false;
}

// Without an assigned name there is nothing to list, and the calling loop reads the arguments.
// With one, the members inside the parentheses are listed a level deeper before the class itself.
bool JSFunctionScanner::scanPrototypeClassCreate(const JSToken&) {
    JSToken name;
    if (!findAssignedFuncName(name))
        return true;
    const JSToken open = fTokenizer.nextNonCommentToken();
    if (open.type != kJSTokenParenOpen)
        return false;
    ++fIndentLevel;
    JSToken close;
    const bool ok = scanUntilClosingToken(kJSTokenParenClose, close);
    --fIndentLevel;
    if (ok)
        addfuncWithNamePrefix("", name, name, close, kEntryObject, 0, false, kJSTokenNone);
    return ok;
}

bool JSFunctionScanner::scanInclude(const JSToken& include) {
    const JSToken file = fTokenizer.nextNonCommentToken();
    if (file.type == kJSTokenEOF)
        return false;
    // A length of 2 is just the pair of quotes, so there is no file name to list.
    if (file.type != kJSTokenString || file.length <= 2) {
        fTokenizer.rewind(1);
        return true;
    }
    // The quotes are left out: "a.as" in quotes at 8 has length 6, so the name is 4 units from 9
    // and the selection runs from 9 to 13. Cutting a long name does not shorten the selection.
    const SInt32 nameStart = file.start + 1;
    SInt32 nameLength = file.length - 2;
    if (nameLength > kNameCapacity)
        nameLength = kNameCapacity;
    std::vector<UniChar> units(static_cast<size_t>(nameLength));
    for (SInt32 i = 0; i < nameLength; ++i)
        units[size_t(i)] = fTokenizer.charAt(nameStart + i);
    auto name = Adopt(CFStringCreateWithCharacters(nullptr, units.data(), CFIndex(units.size())));
    addEntry(name.Get(), include.start, file.after(), nameStart, file.start + file.length - 1, kEntryInclude, 0);
    return true;
}

// --- Entries and folds --------------------------------------------------------

bool JSFunctionScanner::HasLineBreak(SInt32 from, SInt32 to) const {
    // The range is half open: the unit at to is not looked at.
    for (SInt32 at = from; at < to; ++at)
        if (jschars::IsLineBreak(fTokenizer.charAt(at)))
            return true;
    return false;
}

bool JSFunctionScanner::TokenTextIs(const JSToken& token, const char* text) const {
    // Comparing lengths first keeps a mere prefix from matching. The cast stops a char above 127
    // from becoming negative before the comparison.
    const SInt32 length = SInt32(std::strlen(text));
    if (token.length != length)
        return false;
    for (SInt32 i = 0; i < length; ++i)
        if (fTokenizer.charAt(token.start + i) != UInt8(text[i]))
            return false;
    return true;
}

// Folds what lies between the brackets, and only if it holds a line break: with "{" at 10 and "}"
// at 20 the range is 9 units from 11. An empty pair such as "{}" is dropped.
void JSFunctionScanner::addBlockFold(const JSToken& open, const JSToken& closeToken, UInt32 kind) {
    if (closeToken.type != kJSTokenParenClose && closeToken.type != kJSTokenBracketClose &&
        closeToken.type != kJSTokenBraceClose)
        return;
    const SInt32 start = open.start + 1;
    if (closeToken.start <= start || !HasLineBreak(start, closeToken.start))
        return;
    (void)fCallbacks.addFoldRange(start, closeToken.start - start, kind);
}

void JSFunctionScanner::addPragma(const JSToken& token) {
    // Relies on the tokenizer having recognised the mark. For "// #mark Foo" at 0, at goes from 2
    // to 3, over the word to 8 and to the name at 9; lineEnd is 12.
    SInt32 at = token.start + 2;
    const SInt32 end = token.after();
    while (at < end && jschars::IsBlank(fTokenizer.charAt(at)))
        ++at;
    at += 5;  // "#mark"
    while (at < end && jschars::IsBlank(fTokenizer.charAt(at)))
        ++at;
    SInt32 lineEnd = end;
    while (lineEnd > at && jschars::IsLineBreak(fTokenizer.charAt(lineEnd - 1)))
        --lineEnd;
    // A mark without a title gets no entry.
    if (lineEnd <= at)
        return;
    const SInt32 length = lineEnd - at > kNameCapacity ? kNameCapacity : lineEnd - at;
    std::vector<UniChar> units(static_cast<size_t>(length));
    for (SInt32 i = 0; i < length; ++i)
        units[size_t(i)] = fTokenizer.charAt(at + i);
    auto name = Adopt(CFStringCreateWithCharacters(nullptr, units.data(), CFIndex(units.size())));
    addEntry(name.Get(), token.start, lineEnd, at, lineEnd, kEntryMark, 0);
}

// Builds the listed text from prefix, accessor word and name, then derives the positions. The
// accessor argument matters just for the get and set types; others add nothing.
void JSFunctionScanner::addfuncWithNamePrefix(const char* prefix, const JSToken& name, const JSToken& sigStart,
                                              const JSToken& endToken, UInt32 kind, UInt32 flags, bool anonymous,
                                              JSTokenType accessor) {
    std::u16string text;
    for (const char* c = prefix; *c; ++c)
        text += char16_t(*c);
    if (anonymous) {
        text += u"[ anonymous ]";
    } else {
        if (accessor == kJSTokenGet)
            text += u"get ";
        else if (accessor == kJSTokenSet)
            text += u"set ";
        SInt32 from = name.start, length = name.length;
        // A quoted key is listed without its quotes. An empty one keeps them, so its entry still
        // has a visible name.
        if (name.type == kJSTokenString && length > 2) {
            ++from;
            length -= 2;
        }
        if (length > kNameCapacity)
            length = kNameCapacity;
        for (SInt32 i = 0; i < length; ++i)
            text += char16_t(fTokenizer.charAt(from + i));
    }
    auto string = Adopt(
        CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size())));
    // In "x = function" the name stands before the keyword, while in a declaration the signature
    // does, so the entry starts at whichever comes first.
    const SInt32 start = sigStart.start < name.start ? sigStart.start : name.start;
    const SInt32 end = endToken.length > 0 ? endToken.after() : 0;
    addEntry(string.Get(), start, end, name.start, name.end() + 1, kind, flags);
}

void JSFunctionScanner::addEntry(CFStringRef name, SInt32 start, SInt32 end, SInt32 selStart, SInt32 selEnd,
                                 UInt32 kind, UInt32 flags) {
    // The entry refers to its name by offset and length in the token buffer, so the name is stored
    // first; if that fails, no entry is added. Depth is read from fIndentLevel at this moment,
    // which is why callers lower the level beforehand.
    UInt32 offset = 0;
    if (fCallbacks.addCFStringToTokenBuffer(fTokens, name, &offset) != noErr)
        return;
    XQLMProcInfo entry{};
    entry.start = UInt32(start);
    entry.end = UInt32(end);
    entry.selectionStart = UInt32(selStart);
    entry.selectionEnd = UInt32(selEnd);
    entry.firstVisible = UInt32(start);
    entry.depth = UInt32(fIndentLevel);
    entry.kind = kind;
    entry.flags = flags;
    entry.nameOffset = offset;
    entry.nameLength = UInt32(CFStringGetLength(name));
    (void)fCallbacks.addProcToList(fFunctions, &entry, nullptr);
}
