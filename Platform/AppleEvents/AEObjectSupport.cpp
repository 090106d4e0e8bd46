// The object support library: accessor table, callbacks and AEResolve.

#include "AppleEvents/AEObjectSupport.h"

#include "AppleEvents/AERegistry.h"
#include "AppleEvents/AEStorage.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

using namespace ae;

namespace {

// Resolves object specifiers into tokens by calling the accessors an application has installed.
// AEResolve creates a Resolver, which collects the chain of containers, then works from the
// outermost step to the requested one, handing each token to the next accessor as its container.
// Steps with a test are either passed to an accessor as a whose record or evaluated here by
// counting, fetching and comparing elements. The accessor table and callbacks are shared by all
// threads under one mutex, while nesting depth is kept per thread. Failures are traced to the
// first step that failed and can be copied to the application's error descriptor.
constexpr DescType kErrorTokenType = FourCharCodeFromText("ErrT");
constexpr DescType kFormAbsolutePosition = FourCharCodeFromText("indx");
constexpr DescType kFormRange = FourCharCodeFromText("rang");
constexpr DescType kFormTest = FourCharCodeFromText("test");
constexpr DescType kFormWhose = FourCharCodeFromText("whos");
constexpr DescType kOrdinalAll = FourCharCodeFromText("all ");
constexpr AEKeyword kWhoseIndexKey = FourCharCodeFromText("kidx");
constexpr AEKeyword kWhoseTestKey = FourCharCodeFromText("ktst");
constexpr AEKeyword kLogicalOperatorKey = FourCharCodeFromText("logc");
constexpr AEKeyword kLogicalTermsKey = FourCharCodeFromText("term");
constexpr DescType kLogicalAnd = FourCharCodeFromText("AND ");
constexpr DescType kLogicalOr = FourCharCodeFromText("OR  ");
constexpr DescType kLogicalNot = FourCharCodeFromText("NOT ");

// ---------------------------------------------------------------------------
// Accessor table and callbacks

struct AccessorEntry {
    OSLAccessorUPP accessor = nullptr;
    SRefCon refcon = nullptr;
};
using AccessorKey = std::pair<DescType, DescType>;  // (desired class, container type)

struct Callbacks {
    OSLCompareUPP compare = nullptr;
    OSLCountUPP count = nullptr;
    OSLDisposeTokenUPP disposeToken = nullptr;
    OSLGetMarkTokenUPP getMarkToken = nullptr;
    OSLMarkUPP mark = nullptr;
    OSLAdjustMarksUPP adjustMarks = nullptr;
    OSLGetErrDescUPP getErrDesc = nullptr;
};

// Guards both gAccessors and gCallbacks. Lookups copy what they need and unlock before any
// application code runs, so a callback may install accessors or call AEResolve again without
// deadlocking on this non-recursive mutex.
std::mutex gMutex;
std::map<AccessorKey, AccessorEntry> gAccessors;
Callbacks gCallbacks;

Callbacks CurrentCallbacks() {
    std::lock_guard lock(gMutex);
    return gCallbacks;
}

// The entry that serves a step: exact first, then the wildcards.
bool FindServingAccessor(DescType desiredClass, DescType containerType, AccessorEntry* entry) {
    // A wildcard class for this container type outranks the exact class for a wildcard container.
    // If both of those are installed and no exact entry is, the one naming the container type
    // serves the step.
    const AccessorKey candidates[] = {
        {desiredClass, containerType},
        {typeWildCard, containerType},
        {desiredClass, typeWildCard},
        {typeWildCard, typeWildCard},
    };
    std::lock_guard lock(gMutex);
    for (const auto& key : candidates) {
        auto found = gAccessors.find(key);
        if (found != gAccessors.end()) {
            *entry = found->second;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Disposal

bool IsEmptyNull(const AEDesc& desc) { return desc.descriptorType == typeNull && !desc.dataHandle; }
bool IsList(const AEDesc& desc) { return KindOf(desc) == Kind::list; }

// Disposes a token, taking lists apart first so that the application's callback gets the elements
// one by one and not the list that the library built around them. Errors from elements are
// dropped; the result is that of freeing the list itself. A list nested at the depth limit is
// treated as a single token.
OSErr DisposeTokenAtDepth(AEDesc* token, int depth) {
    if (IsEmptyNull(*token))
        return noErr;
    if (IsList(*token) && depth < kAEMaximumResolveDepth) {
        for (Item& item : token->dataHandle->items)
            DisposeTokenAtDepth(&item.desc, depth + 1);
        return AEDisposeDesc(token);
    }
    if (OSLDisposeTokenUPP dispose = CurrentCallbacks().disposeToken) {
        // Only errAEEventNotHandled falls through to the default disposal. With any other result,
        // success included, the callback has had the last word and the descriptor is not touched
        // again here.
        OSErr err = dispose(token);
        if (err != errAEEventNotHandled)
            return err;
    }
    return AEDisposeDesc(token);
}

// A token the library owns; disposed (AEDisposeToken) when it goes.
class Token {
public:
    Token() = default;
    // Takes over the descriptor's storage without copying it, so the caller must not dispose its
    // own copy afterwards.
    explicit Token(const AEDesc& desc) : fDesc(desc) {}
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    Token(Token&& other) noexcept : fDesc(other.Release()) {}
    Token& operator=(Token&& other) noexcept {
        // Without this test a self-move would dispose the token and then keep an empty one.
        if (this != &other) {
            Dispose();
            fDesc = other.Release();
        }
        return *this;
    }
    ~Token() { Dispose(); }

    const AEDesc* get() const { return &fDesc; }
    AEDesc* get() { return &fDesc; }
    DescType type() const { return fDesc.descriptorType; }
    // Hands ownership to the caller and leaves a null descriptor behind, which makes the later
    // Dispose in the destructor do nothing.
    AEDesc Release() {
        AEDesc desc = fDesc;
        AEInitializeDescInline(&fDesc);
        return desc;
    }
    void Dispose() { AEDisposeToken(&fDesc); }

private:
    AEDesc fDesc{typeNull, nullptr};
};

// A descriptor the library made for itself (not a token).
class OwnedDesc {
public:
    OwnedDesc() = default;
    OwnedDesc(const OwnedDesc&) = delete;
    OwnedDesc& operator=(const OwnedDesc&) = delete;
    // Uses AEDisposeDesc, not AEDisposeToken, so the application's dispose callback does not see
    // descriptors that it did not make.
    ~OwnedDesc() { AEDisposeDesc(&fDesc); }
    AEDesc* get() { return &fDesc; }

private:
    AEDesc fDesc{typeNull, nullptr};
};

// ---------------------------------------------------------------------------
// Reading specifiers and tests

const AEDesc* FindField(const AEDesc& record, AEKeyword key) {
    // Plain data and lists have no keywords to search, so they are turned away before dataHandle
    // is used.
    if (!HasKeyedItems(record))
        return nullptr;
    const Item* item = FindItem(record.dataHandle->items, key);
    return item ? &item->desc : nullptr;
}

// A field that must be there: errAENotAEDesc for a descriptor that is no
// record, errAEDescNotFound for a missing field.
OSErr RequireField(const AEDesc& record, AEKeyword key, const AEDesc** field) {
    if (!HasKeyedItems(record))
        return errAENotAEDesc;
    *field = FindField(record, key);
    return *field ? OSErr(noErr) : OSErr(errAEDescNotFound);
}

// A four-character code field, coerced to the type.
OSErr ReadCode(const AEDesc& record, AEKeyword key, DescType asType, FourCharCode* code) {
    Size actualSize = 0;
    OSErr err = AEGetParamPtr(&record, key, asType, nullptr, code, sizeof *code, &actualSize);
    if (err)
        return err;
    // The actual size is compared as well, because a value that is not exactly four bytes long
    // would leave code partly filled or cut short.
    return actualSize == Size(sizeof *code) ? noErr : OSErr(errAENotAEDesc);
}

// One step of a specifier, pointing into the specifier's storage.
struct Step {
    // The pointers are borrowed, so the specifier must stay alive and unchanged for as long as a
    // Step is in use.
    const AEDesc* record = nullptr;
    DescType desiredClass = 0;
    DescType keyForm = 0;
    const AEDesc* container = nullptr;
    const AEDesc* keyData = nullptr;
};

// Checks the fields in a fixed order and stops at the first problem, so the error tells a wrong
// descriptor type (errAENotAnObjSpec) from a specifier type without keyed items (errAENotAEDesc)
// and from a missing container or key data (errAEDescNotFound).
OSErr ReadStep(const AEDesc& record, Step* step) {
    step->record = &record;
    if (record.descriptorType != typeObjectSpecifier)
        return errAENotAnObjSpec;
    if (!HasKeyedItems(record))
        return errAENotAEDesc;
    OSErr err = ReadCode(record, keyAEDesiredClass, typeType, &step->desiredClass);
    if (!err)
        err = ReadCode(record, keyAEKeyForm, typeEnumerated, &step->keyForm);
    if (!err)
        err = RequireField(record, keyAEContainer, &step->container);
    if (!err)
        err = RequireField(record, keyAEKeyData, &step->keyData);
    return err;
}

// A null descriptor counts as a test; EvaluateTest lets each element pass it.
bool IsTestType(DescType type) {
    return type == typeCompDescriptor || type == typeLogicalDescriptor || type == typeNull;
}

// Nesting of specifiers and tests, counted per thread so that an accessor
// resolving again from inside AEResolve shares the bound.
thread_local int gResolveDepth = 0;

class DepthScope {
public:
    DepthScope() = default;
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    // Gives back exactly the levels this scope entered, on error returns too. ResolveSpecifier
    // enters once per step and EvaluateTest once per call, so the number varies.
    ~DepthScope() { gResolveDepth -= fEntered; }
    bool Enter() {
        // Levels add up across nested calls: a chain of 3 steps holds 3, a comparison evaluated
        // inside it makes 4, and an operand that is itself a 2-step specifier brings the count to
        // 6.
        if (gResolveDepth >= kAEMaximumResolveDepth)
            return false;
        ++gResolveDepth;
        ++fEntered;
        return true;
    }

private:
    int fEntered = 0;
};

// ---------------------------------------------------------------------------
// Collecting the elements that pass a test

// A 'list' of tokens, or a mark token whose objects are marked in turn.
class MatchCollector {
public:
    // Keeps a reference, so the callbacks must outlive the collector; EvaluateWhose passes the
    // Resolver's own copy.
    explicit MatchCollector(const Callbacks& callbacks) : fCallbacks(callbacks) {}

    // Chooses how matches are kept. Marking needs the caller's flag and both mark callbacks; when
    // one is missing, or getMarkToken answers errAEEventNotHandled, a plain list is used instead.
    // Any other error from getMarkToken ends the collection.
    OSErr Begin(bool wantsMarking, const AEDesc* containerToken, DescType containerClass) {
        if (wantsMarking && fCallbacks.getMarkToken && fCallbacks.mark) {
            AEDesc mark{typeNull, nullptr};
            OSErr err = fCallbacks.getMarkToken(containerToken, containerClass, &mark);
            // Wrapped before the error is looked at, so that anything the callback stored is
            // disposed on the failing paths as well.
            Token markToken(mark);
            if (!err) {
                fResult = std::move(markToken);
                fMarking = true;
                return noErr;
            }
            if (err != errAEEventNotHandled)
                return err;
        }
        AEDesc list{typeNull, nullptr};
        OSErr err = AECreateList(nullptr, 0, false, &list);
        fResult = Token(list);
        return err;
    }

    OSErr Add(Token element) {
        // Marks are numbered from 1 in the order of the matches. The element was passed by value,
        // so its token is disposed on return; the mark token alone stands for the result.
        if (fMarking)
            return fCallbacks.mark(element.get(), fResult.get(), ++fMarked);
        try {
            // The list receives the same storage that element owns. Ownership passes with the
            // Release below, after push_back has succeeded; if it throws, element still owns the
            // token and disposes it.
            fResult.get()->dataHandle->items.push_back({typeWildCard, *element.get(), false});
        } catch (const std::bad_alloc&) {
            return memFullErr;
        }
        element.Release();
        return noErr;
    }

    // With no matches this is still a valid result: an empty list, or a mark token on which
    // nothing was marked.
    Token Finish() { return std::move(fResult); }

private:
    const Callbacks& fCallbacks;
    Token fResult;
    bool fMarking = false;
    long fMarked = 0;
};

// ---------------------------------------------------------------------------
// Resolution

// The element under examination while the library evaluates a test.
struct Examined {
    // Borrowed from the loop in EvaluateWhose, which keeps the element alive until its test has
    // finished.
    const AEDesc* token;
    DescType objectClass;
};

// An operand of a comparison: a token the library made, or a borrowed descriptor.
struct Operand {
    // May point at the descriptor inside owned, so an Operand must not be moved or copied
    // elsewhere once ResolveOperand has filled it.
    const AEDesc* desc = nullptr;
    Token owned;
};

class Resolver {
public:
    // Copies the callbacks once, so counting, comparing and marking use one consistent set for the
    // whole call even if AESetObjectCallbacks runs meanwhile. Token disposal and accessor lookup
    // read the shared tables afresh each time.
    explicit Resolver(SInt16 flags) : fFlags(flags), fCallbacks(CurrentCallbacks()) {}

    OSErr Resolve(const AEDesc& specifier, AEDesc* theToken);

private:
    OSErr ResolveSpecifier(const AEDesc& specifier, const Examined* examined, Token& result);
    OSErr ResolveStep(const Step& step, const AEDesc* containerToken, DescType containerClass, Token& result);
    OSErr ResolveRange(const Step& step, const AEDesc* containerToken, DescType containerClass, Token& result);
    OSErr ResolveTest(const Step& step, const AEDesc* containerToken, DescType containerClass, Token& result);
    OSErr PassWhoseToAccessor(const Step& step, const AEDesc* containerToken, DescType containerClass,
                              Token& result);
    OSErr EvaluateWhose(const Step& step, const AEDesc* containerToken, DescType containerClass, Token& result);
    OSErr EvaluateTest(const AEDesc& test, const Examined& examined, bool* passes);
    OSErr EvaluateComparison(const AEDesc& test, const Examined& examined, bool* passes);
    OSErr EvaluateLogical(const AEDesc& test, const Examined& examined, bool* passes);
    OSErr ResolveOperand(const AEDesc& operand, const Examined& examined, Operand& out);
    OSErr CallAccessor(DescType desiredClass, const AEDesc* containerToken, DescType containerClass,
                       DescType keyForm, const AEDesc* keyData, Token& result);
    OSErr KeepErrorToken(Token token);
    OSErr FailAt(OSErr err, const AEDesc& step);
    void ReportFailure(const AEDesc& specifier);

    SInt16 fFlags;
    Callbacks fCallbacks;
    // Points into the caller's specifier and is set by the first failure, so it can be used only
    // while AEResolve is running.
    const AEDesc* fFailedStep = nullptr;
    Token fErrorToken;
};

OSErr Resolver::Resolve(const AEDesc& specifier, AEDesc* theToken) {
    Token token;
    OSErr err;
    // Growing the vector of steps can throw; the exception is turned into memFullErr here so that
    // it does not leave AEResolve.
    try {
        err = ResolveSpecifier(specifier, nullptr, token);
    } catch (const std::bad_alloc&) {
        err = memFullErr;
    }
    if (!err) {
        *theToken = token.Release();
        return noErr;
    }
    // On failure theToken receives the accessor's error token if there was one, and otherwise a
    // null descriptor. Either way the caller owns it.
    ReportFailure(specifier);
    *theToken = fErrorToken.Release();
    return err;
}

// Walks the chain from the outermost container outwards. Each step's token
// replaces (and so disposes) the one before it.
OSErr Resolver::ResolveSpecifier(const AEDesc& specifier, const Examined* examined, Token& result) {
    DepthScope depth;
    std::vector<Step> steps;
    // Collects steps from the requested object towards its root, so steps.back() is the outermost.
    // For a window of a document of the application, the vector holds window, then document, and
    // the loop further down runs it backwards. The levels entered here are held until the method
    // returns, accessor calls included.
    for (const AEDesc* current = &specifier;;) {
        if (!depth.Enter())
            return FailAt(errAENotAEDesc, *current);
        Step step;
        if (OSErr err = ReadStep(*current, &step))
            return FailAt(err, *current);
        steps.push_back(step);
        DescType containerType = step.container->descriptorType;
        // Both types end the chain: null stands for the application itself, the other for the
        // element whose test is being evaluated.
        if (containerType == typeNull || containerType == typeObjectBeingExamined)
            break;
        if (containerType != typeObjectSpecifier)
            return FailAt(errAENotAnObjSpec, *current);
        current = step.container;
    }

    const AEDesc application{typeNull, nullptr};
    const AEDesc* root = steps.back().container;
    const AEDesc* containerToken = &application;
    DescType containerClass = typeNull;
    // Inside a test the chain starts at the element under examination. Outside one there is no
    // such element, so the root descriptor itself is passed on, and an accessor installed for its
    // type may serve it.
    if (root->descriptorType == typeObjectBeingExamined) {
        containerToken = examined ? examined->token : root;
        containerClass = examined ? examined->objectClass : typeObjectBeingExamined;
    }

    Token current;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        Token next;
        // The next token is made while the old one is still alive, because the accessor reads its
        // container. Assigning next to current then disposes the old token.
        if (OSErr err = ResolveStep(*step, containerToken, containerClass, next))
            return err;
        current = std::move(next);
        containerToken = current.get();
        containerClass = step->desiredClass;
    }
    result = std::move(current);
    return noErr;
}

OSErr Resolver::ResolveStep(const Step& step, const AEDesc* containerToken, DescType containerClass,
                            Token& result) {
    OSErr err;
    if (step.keyForm == kFormTest)
        err = ResolveTest(step, containerToken, containerClass, result);
    else if (step.keyForm == kFormRange)
        err = ResolveRange(step, containerToken, containerClass, result);
    else
        err = CallAccessor(step.desiredClass, containerToken, containerClass, step.keyForm, step.keyData, result);
    // Errors of all three routes are tied to this step here. If a specifier inside a test has
    // already failed, FailAt keeps that inner step.
    return err ? FailAt(err, *step.record) : noErr;
}

// The range record goes to the accessor as it stands, once it has both boundaries.
OSErr Resolver::ResolveRange(const Step& step, const AEDesc* containerToken, DescType containerClass,
                             Token& result) {
    // The boundaries are checked for presence alone and are not resolved; boundary serves just to
    // receive the pointer.
    const AEDesc* boundary = nullptr;
    OSErr err = RequireField(*step.keyData, keyAERangeStart, &boundary);
    if (!err)
        err = RequireField(*step.keyData, keyAERangeStop, &boundary);
    if (!err)
        err = CallAccessor(step.desiredClass, containerToken, containerClass, kFormRange, step.keyData, result);
    return err;
}

OSErr Resolver::ResolveTest(const Step& step, const AEDesc* containerToken, DescType containerClass,
                            Token& result) {
    // Checked before any counting, so a bad test is reported even when the container has no
    // elements and EvaluateTest would not run.
    if (!IsTestType(step.keyData->descriptorType))
        return errAEBadTestKey;
    if (fFlags & kAEIDoWhose)
        return PassWhoseToAccessor(step, containerToken, containerClass, result);
    return EvaluateWhose(step, containerToken, containerClass, result);
}

OSErr Resolver::PassWhoseToAccessor(const Step& step, const AEDesc* containerToken, DescType containerClass,
                                    Token& result) {
    // Rewrites the step for the accessor: the key form changes from test to whose, and the key
    // data becomes a record with the ordinal for all under the index key and the original test
    // under the test key. The record is freed on return, so the accessor can rely on it during the
    // call only.
    OwnedDesc whose;
    const DescType all = kOrdinalAll;
    OSErr err = MakeStructured(typeWhoseDescriptor, Kind::record, whose.get());
    if (!err)
        err = AEPutParamPtr(whose.get(), kWhoseIndexKey, typeAbsoluteOrdinal, &all, sizeof all);
    if (!err)
        err = AEPutParamDesc(whose.get(), kWhoseTestKey, step.keyData);
    if (!err)
        err = CallAccessor(step.desiredClass, containerToken, containerClass, kFormWhose, whose.get(), result);
    return err;
}

// Counts the container's elements, gets each by index and keeps those that pass.
OSErr Resolver::EvaluateWhose(const Step& step, const AEDesc* containerToken, DescType containerClass,
                              Token& result) {
    if (!fCallbacks.count)
        return errAEEventNotHandled;
    long count = 0;
    if (OSErr err = fCallbacks.count(step.desiredClass, containerClass, containerToken, &count))
        return err;
    // A negative count gets its own error; otherwise the loop would simply not run and report an
    // empty match.
    if (count < 0)
        return errAENegativeCount;
    if (count > INT32_MAX)
        return errAEIndexTooLarge;

    MatchCollector matches(fCallbacks);
    // Starts after the count has been accepted, so a failing count callback does not leave the
    // application with a mark token it was asked for in vain.
    if (OSErr err = matches.Begin((fFlags & kAEIDoMarking) != 0, containerToken, containerClass))
        return err;
    // Indexes start at 1: a count of 3 asks for elements 1, 2 and 3. The first error abandons the
    // whole collection, and the destructors dispose the matches gathered so far. An element that
    // does not pass is disposed at the end of its turn.
    for (SInt32 index = 1; index <= count; ++index) {
        AEDesc indexDesc{typeNull, nullptr};
        Token element;
        OSErr err = AECreateDesc(typeSInt32, &index, sizeof index, &indexDesc);
        if (!err) {
            err = CallAccessor(step.desiredClass, containerToken, containerClass, kFormAbsolutePosition,
                               &indexDesc, element);
            AEDisposeDesc(&indexDesc);
        }
        bool passes = false;
        if (!err)
            err = EvaluateTest(*step.keyData, Examined{element.get(), step.desiredClass}, &passes);
        if (!err && passes)
            err = matches.Add(std::move(element));
        if (err)
            return err;
    }
    result = matches.Finish();
    return noErr;
}

OSErr Resolver::EvaluateTest(const AEDesc& test, const Examined& examined, bool* passes) {
    DepthScope depth;
    // Logical tests recurse through here, so deep nesting ends in errAENotAEDesc instead of
    // exhausting the stack.
    if (!depth.Enter())
        return errAENotAEDesc;
    switch (test.descriptorType) {
    case typeNull:
        *passes = true;
        return noErr;
    case typeCompDescriptor:
        return EvaluateComparison(test, examined, passes);
    case typeLogicalDescriptor:
        return EvaluateLogical(test, examined, passes);
    default:
        return errAEBadTestKey;
    }
}

OSErr Resolver::EvaluateComparison(const AEDesc& test, const Examined& examined, bool* passes) {
    DescType op = 0;
    const AEDesc* first = nullptr;
    const AEDesc* second = nullptr;
    OSErr err = ReadCode(test, keyAECompOperator, typeEnumerated, &op);
    if (!err)
        err = RequireField(test, keyAEObject1, &first);
    if (!err)
        err = RequireField(test, keyAEObject2, &second);
    // Asked after the fields have been read, so a malformed comparison reports its own error even
    // if no compare callback is set.
    if (!err && !fCallbacks.compare)
        err = errAEEventNotHandled;
    if (err)
        return err;

    // Tokens made for the operands live until this method returns, which keeps them valid during
    // the compare callback.
    Operand left, right;
    err = ResolveOperand(*first, examined, left);
    if (!err)
        err = ResolveOperand(*second, examined, right);
    Boolean result = false;
    if (!err)
        err = fCallbacks.compare(op, left.desc, right.desc, &result);
    *passes = !err && result;
    return err;
}

OSErr Resolver::EvaluateLogical(const AEDesc& test, const Examined& examined, bool* passes) {
    DescType op = 0;
    const AEDesc* terms = nullptr;
    OSErr err = ReadCode(test, kLogicalOperatorKey, typeEnumerated, &op);
    if (!err)
        err = RequireField(test, kLogicalTermsKey, &terms);
    if (!err && !IsList(*terms))
        err = errAENotAEDesc;
    if (!err && op != kLogicalAnd && op != kLogicalOr && op != kLogicalNot)
        err = errAENoSuchLogical;
    if (err)
        return err;

    const std::vector<Item>& items = terms->dataHandle->items;
    // NOT takes exactly one term, while AND and OR need at least one; an empty list is therefore
    // an error and is not treated as true or false.
    if (op == kLogicalNot ? items.size() != 1 : items.empty())
        return errAEWrongNumberArgs;
    if (op == kLogicalNot) {
        bool inner = false;
        err = EvaluateTest(items.front().desc, examined, &inner);
        *passes = !err && !inner;
        return err;
    }
    // 'AND ' stops at the first term that fails, 'OR  ' at the first that passes.
    const bool deciding = op == kLogicalOr;
    for (const Item& term : items) {
        bool termPasses = false;
        // An error in a term ends the test at once, but a term after the deciding one is not
        // reached and so cannot fail it.
        if ((err = EvaluateTest(term.desc, examined, &termPasses)))
            return err;
        if (termPasses == deciding) {
            *passes = deciding;
            return noErr;
        }
    }
    *passes = !deciding;
    return noErr;
}

OSErr Resolver::ResolveOperand(const AEDesc& operand, const Examined& examined, Operand& out) {
    switch (operand.descriptorType) {
    case typeObjectBeingExamined:
        out.desc = examined.token;
        return noErr;
    case typeObjectSpecifier: {
        // Passing examined along lets a specifier rooted in the object being examined start from
        // the current element. The resulting token belongs to out.
        OSErr err = ResolveSpecifier(operand, &examined, out.owned);
        out.desc = out.owned.get();
        return err;
    }
    default:
        // Literal values go to the compare callback as they stand, still owned by the test record.
        out.desc = &operand;
        return noErr;
    }
}

OSErr Resolver::CallAccessor(DescType desiredClass, const AEDesc* containerToken, DescType containerClass,
                             DescType keyForm, const AEDesc* keyData, Token& result) {
    AccessorEntry entry;
    // The lookup uses the token's actual descriptor type, not containerClass; the class is just
    // passed on to the accessor. Accessors must therefore be installed under the type of token
    // that the previous step returns.
    if (!FindServingAccessor(desiredClass, containerToken->descriptorType, &entry))
        return errAEAccessorNotFound;
    AEDesc value{typeNull, nullptr};
    OSErr err = entry.accessor(desiredClass, containerToken, containerClass, keyForm, keyData, &value, entry.refcon);
    // Takes ownership before the error check, so a token written by an accessor that then fails is
    // still disposed.
    Token made(value);
    if (err)
        return err;
    if (made.type() == kErrorTokenType)
        return KeepErrorToken(std::move(made));
    result = std::move(made);
    return noErr;
}

// An error token ends the walk; its 'errn' is the answer.
OSErr Resolver::KeepErrorToken(Token token) {
    SInt32 number = 0;
    // A number that cannot be read, or one equal to noErr, becomes errAENoSuchObject. Otherwise an
    // error token could make the walk look successful without having produced a result.
    if (AEGetParamPtr(token.get(), keyErrorNumber, typeSInt32, nullptr, &number, sizeof number, nullptr) ||
        number == noErr)
        number = errAENoSuchObject;
    fErrorToken = std::move(token);
    return OSErr(number);
}

OSErr Resolver::FailAt(OSErr err, const AEDesc& step) {
    // The innermost step reports first as errors travel outwards, so later calls must not
    // overwrite it.
    if (!fFailedStep)
        fFailedStep = &step;
    return err;
}

// Gives the application's error descriptor a copy of the step that failed.
void Resolver::ReportFailure(const AEDesc& specifier) {
    if (!fCallbacks.getErrDesc)
        return;
    // The application supplies the address of its own descriptor. The old contents are disposed
    // before the copy is stored, so that descriptor must hold something valid or null beforehand.
    AEDesc* errorDesc = nullptr;
    if (fCallbacks.getErrDesc(&errorDesc) || !errorDesc)
        return;
    AEDisposeDesc(errorDesc);
    // Falls back to the whole specifier when no step was recorded, as when memory ran out while
    // the steps were being collected.
    AEDuplicateDesc(fFailedStep ? fFailedStep : &specifier, errorDesc);
}

}  // namespace

// ---------------------------------------------------------------------------
// The library's calls

OSErr AEObjectInit() { return noErr; }

OSErr AESetObjectCallbacks(OSLCompareUPP compareProc, OSLCountUPP countProc, OSLDisposeTokenUPP disposeTokenProc,
                           OSLGetMarkTokenUPP getMarkTokenProc, OSLMarkUPP markProc,
                           OSLAdjustMarksUPP adjustMarksProc, OSLGetErrDescUPP getErrDescProc) {
    // Replaces the whole set at once. A null argument clears that callback; it does not keep the
    // earlier one.
    std::lock_guard lock(gMutex);
    gCallbacks = Callbacks{compareProc, countProc,       disposeTokenProc, getMarkTokenProc,
                           markProc,    adjustMarksProc, getErrDescProc};
    return noErr;
}

OSErr AEInstallObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP accessor,
                              SRefCon accessorRefcon, Boolean) {
    // Refusing null here is what lets CallAccessor call a found entry without testing it.
    if (!accessor)
        return paramErr;
    std::lock_guard lock(gMutex);
    // Installing again for the same pair replaces the earlier accessor and its refcon. The unnamed
    // Boolean is ignored: there is a single table.
    gAccessors[{desiredClass, containerType}] = AccessorEntry{accessor, accessorRefcon};
    return noErr;
}

OSErr AEGetObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP* accessor,
                          SRefCon* accessorRefcon, Boolean) {
    std::lock_guard lock(gMutex);
    // Looks for the exact pair and does not try wildcards as FindServingAccessor does. An entry
    // installed under typeWildCard is found by asking for typeWildCard.
    auto found = gAccessors.find({desiredClass, containerType});
    if (found == gAccessors.end())
        return errAEAccessorNotFound;
    if (accessor)
        *accessor = found->second.accessor;
    if (accessorRefcon)
        *accessorRefcon = found->second.refcon;
    return noErr;
}

OSErr AERemoveObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP accessor, Boolean) {
    std::lock_guard lock(gMutex);
    auto found = gAccessors.find({desiredClass, containerType});
    // A null accessor removes whatever is installed for the pair; any other must match the
    // installed one, so a caller cannot remove an accessor that has since been replaced.
    if (found == gAccessors.end() || (accessor && found->second.accessor != accessor))
        return errAEAccessorNotFound;
    gAccessors.erase(found);
    return noErr;
}

OSErr AEResolve(const AEDesc* objectSpecifier, SInt16 callbackFlags, AEDesc* theToken) {
    if (!objectSpecifier || !theToken)
        return paramErr;
    // Each call gets its own Resolver, so an accessor that calls AEResolve again does not disturb
    // the outer call's failed step or error token; the two share the thread's depth count.
    Resolver resolver(callbackFlags);
    return resolver.Resolve(*objectSpecifier, theToken);
}

OSErr AEDisposeToken(AEDesc* theToken) {
    if (!theToken)
        return paramErr;
    return DisposeTokenAtDepth(theToken, 0);
}
