// The object accessor, its tokens and the callbacks of the object support library.
//
// A token ('objR', or 'objM' for a mark token) is 16 bytes: the signature
// 'AccS', the registry number of the accessor that made it, and a slot index
// and generation in this process's token table, which holds the resolution
// state. Every use looks the token up in the table; a token whose slot is
// free or reused (another generation), or whose accessor is not the one that
// made it, is refused. Nothing in a token is ever taken as an address.

#include "scripting/AEAccessor.h"

#include "AppleEvents/AEObjectSupport.h"
#include "AppleEvents/AERedaction.h"
#include "Runtime/PlatformRuntime.h"
#include "foundation/AEMergeRecords.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "foundation/PreferenceQueries.h"
#include "scripting/AEFileParameter.h"
#include "scripting/AEResolveState.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEList.h"

#include <memory>
#include <vector>

namespace {

// Written as the first field of the token data and checked in ReadTokenData, so 16 bytes of
// unrelated content are refused before their slot number is used.
constexpr UInt32 kAccessorSignature = 'AccS';
constexpr DescType typeObjectToken = 'objR';
constexpr DescType typeMarkToken = 'objM';
// Carries an error record in place of an object. AccessObject copies it from container to result,
// and AEResolveObjectSpecifier merges its fields into the error record of that resolution.
constexpr DescType typeErrorToken = 'ErrT';
constexpr DescType cApplication = 'capp';
// Tokens alive at once; beyond this a new one fails with -108.
constexpr size_t kMaximumTokens = 1 << 20;

// ---------------------------------------------------------------------------
// The accessor registry: every accessor made, by number (index + 1).

struct RegisteredAccessor {
    // Null once the accessor is destroyed or its installation failed. The entry itself stays,
    // because removing it would shift the numbers held by tokens of later accessors.
    AEAccessor* accessor;
    DescType desiredClass;
    DescType containerType;
};
std::vector<RegisteredAccessor> gAccessors;

// Compares addresses and does not follow the pointer, so a refcon whose accessor is gone can be
// looked up too. 0 means not registered: the first accessor has number 1, at index 0.
UInt32 RegistryNumberOf(const AEAccessor* accessor) {
    for (size_t i = 0; i < gAccessors.size(); ++i)
        if (gAccessors[i].accessor == accessor)
            return UInt32(i + 1);
    return 0;
}

// Gives null for 0, for a number past the end and for an accessor already destroyed; callers treat
// the three alike.
AEAccessor* AccessorNumbered(UInt32 number) {
    if (number == 0 || number > gAccessors.size())
        return nullptr;
    return gAccessors[number - 1].accessor;
}

// ---------------------------------------------------------------------------
// The token table.

struct TokenData {
    UInt32 signature;
    UInt32 accessor;
    UInt32 slot;
    UInt32 generation;
};
// ReadTokenData compares the descriptor's size with this one and copies the bytes straight into
// the struct: four fields of 4 bytes, without padding.
static_assert(sizeof(TokenData) == 16);

struct TokenSlot {
    // Starts at 1 and skips 0, so data with a zero generation matches no slot. A token made in
    // slot 5 at generation 1 is refused once the slot is freed, since the next token there carries
    // 2.
    UInt32 generation = 1;
    UInt32 accessor = 0;
    // Null marks the slot as free. Being held by pointer, the state keeps its address when gSlots
    // grows.
    std::unique_ptr<AEResolveState> state;
};
std::vector<TokenSlot> gSlots;
// Indexes of freed slots, the last one freed being reused first; gSlots itself does not shrink.
std::vector<UInt32> gFreeSlots;

bool IsTokenType(DescType type) { return type == typeObjectToken || type == typeMarkToken; }

// The token's data when it has the size and signature of one.
bool ReadTokenData(const AEDesc* desc, TokenData* out) {
    // The size has to match exactly before anything is copied, so the read below fills the whole
    // struct.
    if (!desc || !desc->dataHandle || AEGetDescDataSize(desc) != Size(sizeof(TokenData)))
        return false;
    if (AEGetDescData(desc, out, sizeof *out) != noErr)
        return false;
    return out->signature == kAccessorSignature;
}

// The live slot the descriptor names, or null.
TokenSlot* SlotOf(const AEDesc* desc, UInt32* accessorOut = nullptr) {
    TokenData data{};
    if (!ReadTokenData(desc, &data) || data.slot >= gSlots.size())
        return nullptr;
    TokenSlot& slot = gSlots[data.slot];
    // A copy of the descriptor that outlived its slot fails on the null state or the generation.
    // The registry test refuses tokens of an accessor whose destructor has cleared its entry but
    // not yet freed the slots.
    if (!slot.state || slot.generation != data.generation || slot.accessor != data.accessor ||
        !AccessorNumbered(data.accessor))
        return nullptr;
    if (accessorOut)
        *accessorOut = data.accessor;
    // Points into gSlots, so it holds only until the next AllocateSlot, which may move the vector.
    // The state behind it stays put until the slot is freed.
    return &slot;
}

// The state of a live 'objR'/'objM' token, or null.
AEResolveState* StateOf(const AEDesc* token) {
    if (!token || !IsTokenType(token->descriptorType))
        return nullptr;
    TokenSlot* slot = SlotOf(token);
    return slot ? slot->state.get() : nullptr;
}

// Takes ownership of the state and returns the slot's index. The generation is left as FreeSlot
// set it, so the caller must read it from the slot when building the token data.
UInt32 AllocateSlot(UInt32 accessor, std::unique_ptr<AEResolveState> state) {
    UInt32 index;
    if (!gFreeSlots.empty()) {
        index = gFreeSlots.back();
        gFreeSlots.pop_back();
    } else {
        // The limit counts slots, not calls: 1 << 20 is 1,048,576, and freed slots are handed out
        // again before this test is reached.
        if (gSlots.size() >= kMaximumTokens)
            RaiseOSErr(CODE_LOCATION, memFullErr);
        gSlots.emplace_back();
        index = UInt32(gSlots.size() - 1);
    }
    gSlots[index].accessor = accessor;
    gSlots[index].state = std::move(state);
    return index;
}

// Frees the slot; the state is destroyed after the table is consistent again,
// since releasing its values may dispose other tokens.
void FreeSlot(TokenSlot& slot) {
    std::unique_ptr<AEResolveState> state = std::move(slot.state);
    // The index comes from the element's address, so the argument must be a reference into gSlots
    // and not a copy.
    const UInt32 index = UInt32(&slot - gSlots.data());
    // Makes the tokens that still name this slot stale. After 0xFFFFFFFF the count wraps to 0 and
    // is moved on to 1.
    ++slot.generation;
    if (slot.generation == 0)
        slot.generation = 1;
    slot.accessor = 0;
    gFreeSlots.push_back(index);
    state.reset();
}

// A new token descriptor in out (whose old contents are not disposed).
void WriteNewToken(AEDesc& out, UInt32 accessor, const AEResolveState& state) {
    // Each token gets a copy of its own, so disposing one leaves the others valid. The copy is
    // complete before a slot is taken, so a failure while copying costs no slot.
    auto copy = std::make_unique<AEResolveState>(0);
    *copy = state;
    const UInt32 index = AllocateSlot(accessor, std::move(copy));
    const TokenData data{kAccessorSignature, accessor, index, gSlots[index].generation};
    AEInitializeDescInline(&out);
    if (OSErr err = AECreateDesc(typeObjectToken, &data, sizeof data, &out)) {
        // No descriptor refers to the new slot yet, so it has to be given back here or it would
        // stay occupied.
        FreeSlot(gSlots[index]);
        RaiseOSErr(CODE_LOCATION, err);
    }
}

// ---------------------------------------------------------------------------
// Process-wide state of resolution (main thread only).

bool gLogging = false;
// Null outside a resolution. StResolution points it at its own record and puts the previous one
// back at its end.
AEDesc* gErrorRecord = nullptr;          // where errors raised inside callbacks go
// The specifier of the outermost resolution; nested ones leave it as it is.
const AEDesc* gResolvingSpecifier = nullptr;
int gResolveDepth = 0;
AEDesc gLibraryErrorDesc{typeNull, nullptr};  // filled by the library with the failing step

bool gInitialised = false;
OSErr gInitialisationError = noErr;
CAEDesc::DisposeHook gPreviousDisposeHook = nullptr;
CAEDesc::DuplicateHook gPreviousDuplicateHook = nullptr;

// ---------------------------------------------------------------------------
// The debug log of object access.

std::string Printed(const AEDesc* desc) { return desc ? AEPrintRedactedDescToString(desc) : "(null)"; }

// The refcon is logged as the accessor's registry number, not as its address.
void LogAccess(DescType desiredClass, DescType containerClass, DescType keyForm, const AEDesc* keyData,
               UInt32 accessor, const AEDesc* containerToken) {
    DebugLogAppendUTF8(0, "Accessing: ");
    DebugLogOSType(desiredClass, 0);
    DebugLogAppendUTF8(0, " from ");
    DebugLogOSType(containerClass, kDebugLogWriteLine);
    DebugLogAppendUTF8(0, "     form: ");
    DebugLogOSType(keyForm, 0);
    DebugLogAppendUTF8(0, " seld: ");
    DebugLogAppendUTF8(0, Printed(keyData));
    DebugLogAppendUTF8(0, " refcon: ");
    DebugLogLong(long(accessor), kDebugLogWriteLine);
    DebugLogAppendUTF8(0, "    token: ");
    DebugLogAppendUTF8(kDebugLogWriteLine, Printed(containerToken));
}

void LogOutcome(OSErr status, const AEDesc* token) {
    if (status == errAEEventNotHandled) {
        DebugLogAppendUTF8(kDebugLogWriteLine, "delegated...");
    } else if (status != noErr) {
        DebugLogAppendUTF8(0, "    error: ");
        DebugLogLong(long(status), kDebugLogWriteLine);
    } else {
        DebugLogAppendUTF8(0, "   result: ");
        DebugLogAppendUTF8(kDebugLogWriteLine, Printed(token));
    }
}

// ---------------------------------------------------------------------------
// The callbacks of the library. Errors never escape into it: they become
// statuses, their parameters kept in the current error record.

template <class Fn> OSErr Guarded(Fn&& fn) {
    // Without a resolution running, or with a record that has no data, the error is reduced to its
    // status and its parameters have no record to go to.
    AppleEvent* record = gErrorRecord && gErrorRecord->dataHandle ? gErrorRecord : nullptr;
    return Exception::CatchAEErrors(record, fn);
}

// The one function installed for every accessor; the refcon tells them apart. A false result from
// AccessObject becomes errAEEventNotHandled, meaning that this accessor declined.
OSErr AccessorProc(DescType desiredClass, const AEDesc* containerToken, DescType containerClass, DescType keyForm,
                   const AEDesc* keyData, AEDesc* value, SRefCon refcon) {
    if (!value || !containerToken || !keyData)
        return paramErr;
    AEInitializeDescInline(value);
    auto* accessor = static_cast<AEAccessor*>(refcon);
    const UInt32 number = RegistryNumberOf(accessor);
    // The refcon must be known to the registry before it is followed.
    if (number == 0)
        return errAEEventNotHandled;
    AEAccessorInfo info(accessor, *containerToken, desiredClass, containerClass, keyForm, *keyData);
    // Read once, so a request and its outcome are logged as a pair even if logging is switched
    // while the accessor runs.
    const bool logging = gLogging;
    if (logging)
        LogAccess(desiredClass, containerClass, keyForm, keyData, number, containerToken);
    OSErr status = Guarded([&]() -> int {
        return accessor->AccessObject(info, *value) ? OSErr(noErr) : OSErr(errAEEventNotHandled);
    });
    if (logging)
        LogOutcome(status, value);
    return status;
}

// Finds the accessor through the token and runs fn inside Guarded, so an error raised by the
// lookup also becomes a status. A token nobody owns, and a false result from fn, both give
// errAEEventNotHandled.
template <class Fn> OSErr WithAccessorOf(const AEDesc* token, Fn&& fn) {
    return Guarded([&]() -> int {
        AEAccessor* accessor = AEAccessor::ForToken(token);
        if (!accessor)
            return errAEEventNotHandled;
        return fn(accessor) ? OSErr(noErr) : OSErr(errAEEventNotHandled);
    });
}

// The operand tokens belong to the library, which disposes them after the call.
OSErr CompareCallback(DescType op, const AEDesc* token1, const AEDesc* token2, Boolean* result) {
    if (!result)
        return paramErr;
    *result = false;
    return WithAccessorOf(token1, [&](AEAccessor* accessor) { return accessor->Compare(op, token1, token2, result); });
}

// The result is set to 0 first, so a container without an accessor or an error while counting
// leaves 0 beside the failing status.
OSErr CountCallback(DescType desiredClass, DescType containerClass, const AEDesc* container, long* result) {
    if (!result)
        return paramErr;
    *result = 0;
    return WithAccessorOf(container, [&](AEAccessor* accessor) {
        *result = accessor->Count(desiredClass, containerClass, container);
        return true;
    });
}

OSErr DisposeTokenCallback(AEDesc* token) {
    if (!token)
        return paramErr;
    // A list is left to the library, which disposes each item as a token.
    if (token->descriptorType == typeAEList)
        return errAEEventNotHandled;
    // Goes through the descriptor layer, whose DisposeHook finds the owning accessor and frees the
    // slot.
    return Guarded([&] { CAEDesc::Dispose(token); });
}

OSErr GetMarkTokenCallback(const AEDesc* container, DescType containerClass, AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDescInline(result);
    return WithAccessorOf(container,
                          [&](AEAccessor* accessor) { return accessor->GetMarkToken(container, containerClass, result); });
}

OSErr MarkCallback(const AEDesc* token, const AEDesc* markToken, long index) {
    return WithAccessorOf(token, [&](AEAccessor* accessor) { return accessor->Mark(token, markToken, SInt32(index)); });
}

OSErr AdjustMarksCallback(long newStart, long newStop, const AEDesc* markToken) {
    return WithAccessorOf(markToken, [&](AEAccessor* accessor) {
        return accessor->AdjustMarks(SInt32(newStart), SInt32(newStop), markToken);
    });
}

OSErr GetErrorDescCallback(AEDesc** out) {
    if (!out)
        return paramErr;
    *out = &gLibraryErrorDesc;
    return noErr;
}

// ---------------------------------------------------------------------------
// The descriptor layer's hooks.

// Tokens live on the main thread only; descriptors disposed or copied on other
// threads go straight to the previous hooks, without touching the token table.
bool DisposeHook(AEDesc* desc) {
    if (desc && desc->descriptorType != typeNull && PlatformIsMainThread()) {
        if (AEAccessor* accessor = AEAccessor::ForToken(desc)) {
            // Marks have to be released while the slot is live; DisposeToken frees it, and the
            // mark token could no longer be looked up.
            if (accessor->IsMarkToken(desc))
                accessor->ReleaseMarks(desc);
            // False for what is not a token, such as a list or text, which then goes on to the
            // previous hook.
            if (accessor->DisposeToken(desc))
                return true;
        }
    }
    return gPreviousDisposeHook && gPreviousDisposeHook(desc);
}

bool DuplicateHook(const AEDesc* src, AEDesc* dst) {
    if (!dst)
        return false;
    // The destination's old contents are overwritten without being disposed, and it is a valid
    // null descriptor if no hook makes the copy.
    AEInitializeDescInline(dst);
    if (src && PlatformIsMainThread()) {
        if (AEAccessor* accessor = AEAccessor::ForToken(src))
            if (accessor->CopyToken(src, dst))
                return true;
    }
    return gPreviousDuplicateHook && gPreviousDuplicateHook(src, dst);
}

void InitialiseOnce() {
    if (gInitialised)
        return;
    // Set before the work, so a failed start is not tried again: its error is kept, and each later
    // AEAccessor constructor raises it.
    gInitialised = true;
    gInitialisationError = AEObjectInit();
    if (gInitialisationError == noErr)
        gInitialisationError =
            AESetObjectCallbacks(NewOSLCompareUPP(CompareCallback), NewOSLCountUPP(CountCallback),
                                 NewOSLDisposeTokenUPP(DisposeTokenCallback),
                                 NewOSLGetMarkTokenUPP(GetMarkTokenCallback), NewOSLMarkUPP(MarkCallback),
                                 NewOSLAdjustMarksUPP(AdjustMarksCallback), NewOSLGetErrDescUPP(GetErrorDescCallback));
    if (gInitialisationError != noErr)
        return;
    // The hooks go in only after the library accepted the callbacks. The returned hooks are kept
    // because ours call them for whatever they do not handle.
    gPreviousDisposeHook = CAEDesc::SetDisposeHook(DisposeHook);
    gPreviousDuplicateHook = CAEDesc::SetDuplicateHook(DuplicateHook);
}

// The registered accessor installed for the pair, or null.
AEAccessor* InstalledAccessor(DescType desiredClass, DescType containerType) {
    OSLAccessorUPP proc = nullptr;
    SRefCon refcon = nullptr;
    // The refcon may be taken as an AEAccessor only when the installed function is ours; another
    // function's refcon can be anything.
    if (AEGetObjectAccessor(desiredClass, containerType, &proc, &refcon, false) != noErr || proc != AccessorProc)
        return nullptr;
    auto* accessor = static_cast<AEAccessor*>(refcon);
    return RegistryNumberOf(accessor) ? accessor : nullptr;
}

// The value of a token through the accessor that owns it.
SmartPtr<AEValue> ValueOfToken(const AEDesc& token, bool quiet) {
    AEAccessor* accessor = AEAccessor::ForToken(&token);
    if (accessor)
        return accessor->ValueFromToken(&token, quiet);
    if (!quiet)
        RaiseEventNotHandled();
    return nullptr;
}

// An object token is used directly. Other items are resolved first, and the temporary token is
// disposed on return, while the value found through it is held by the SmartPtr.
SmartPtr<AEValue> ValueOfListItem(const AEDesc& item, bool quiet) {
    if (item.descriptorType == typeObjectToken)
        return ValueOfToken(item, quiet);
    CAETempDesc token;
    if (!AEResolveObjectSpecifier(item, token)) {
        if (!quiet)
            RaiseEventNotHandled();
        return nullptr;
    }
    return ValueOfToken(token, quiet);
}

// Lists of lists are followed this deep.
constexpr int kMaximumListNesting = 32;
int gListNesting = 0;

class StListNesting {
public:
    StListNesting() {
        // Raised before the count goes up. A constructor that throws gets no destructor call, so
        // the counter stays balanced.
        if (gListNesting >= kMaximumListNesting)
            RaiseOSErr(CODE_LOCATION, errAEEventFailed);
        ++gListNesting;
    }
    ~StListNesting() { --gListNesting; }
    StListNesting(const StListNesting&) = delete;
    StListNesting& operator=(const StListNesting&) = delete;
};

// Builds one target list from the items' values, in their order. Quiet mode leaves out items
// without a value, so three items of which one is missing give a list of two; otherwise one bad
// item fails the whole list.
SmartPtr<AEValue> ValueOfList(const AEDesc& list, bool quiet) {
    StListNesting nesting;
    SmartPtr<TAETargetList> targets = TAETargetList::New(cObject, nullptr);
    const CAEList& items = CAEList::Over(list);
    const long count = items.CountItems();
    for (long i = 1; i <= count; ++i) {
        CAETempDesc item;
        // Items of Apple event lists count from 1. The wildcard type keeps each item in its own
        // type, which ValueOfListItem needs to tell tokens from specifiers.
        items.GetNthDesc(i, item, typeWildCard, 0);
        SmartPtr<AEValue> value;
        try {
            value = ValueOfListItem(item, quiet);
        } catch (const Exception&) {
            // The item's own error is replaced by "event not handled". In quiet mode value is
            // still null here, so the item is skipped below.
            if (!quiet)
                RaiseEventNotHandled();
        }
        if (!value) {
            if (quiet)
                continue;
            RaiseEventNotHandled();
        }
        targets->SetValueAt(-1, value);
    }
    return targets;
}

bool IsFileClass(DescType cls) {
    return cls == typeAlias || cls == 'cdis' || cls == 'cfol' || cls == 'file' || cls == cPOSIXFile;
}

bool IsTextType(DescType type) { return type == typeChar || type == typeUnicodeText || type == typeUTF8Text; }

// A file specifier answered without the library: its key data as a file reference or URL.
bool ResolveFileSpecifier(const AEDesc& specifier, CAEDesc& out) {
    DescType desiredClass = 0;
    CAETempDesc keyData;
    // Container and key form are not asked for: a file class with usable key data is enough to
    // answer here.
    if (AESplitObjectSpecifier(specifier, &desiredClass, nullptr, nullptr, keyData.Ptr()) != noErr ||
        !IsFileClass(desiredClass))
        return false;
    if (!IsTextType(keyData.GetType())) {
        for (DescType wanted : {typeFSRef, typeFileURL}) {
            CAETempDesc coerced;
            // A file reference is tried before a file URL, and the first type reached ends the
            // search. The quiet flags turn a failed coercion into another result type instead of
            // an error.
            if (CAEDesc::CoerceTo(keyData, coerced, wanted, kAEFlagQuiet | kAEFlagCoercionQuiet) == wanted) {
                out.Adopt(coerced);
                return true;
            }
        }
    }
    // Only text names a path: a number or a record is a key for the library.
    NSString* path = IsTextType(keyData.GetType()) ? keyData.GetNSString(kAEFlagQuiet | kAEFlagCoercionQuiet)
                                                   : nullptr;
    if (!path)
        return false;
    NSURL* url = AEFileURLFromText(path);
    // Text under a file class is settled here: if it gives no URL the resolution fails, and the
    // library is not asked as a second try.
    if (!url)
        RaiseOSErr(CODE_LOCATION, errAECoercionFail);
    out.SetNSURL(url, typeFileURL);
    return true;
}

// The scope of one resolution: depth, remembered specifier and error record.
class StResolution {
public:
    explicit StResolution(const AEDesc& specifier)
        : fPreviousRecord(gErrorRecord), fPreviousSpecifier(gResolvingSpecifier) {
        // A resolution started from inside a callback has a depth above 0 and keeps the outer
        // specifier, which AEGetResolvingSpecifier reports.
        if (gResolveDepth == 0)
            gResolvingSpecifier = &specifier;
        ++gResolveDepth;
        // Each level collects errors in a record of its own, so parameters left by a nested
        // resolution do not mix with the outer one's.
        fRecord.SetEmptyRecord();
        gErrorRecord = fRecord.Ptr();
    }
    ~StResolution() {
        --gResolveDepth;
        // The saved values are put back rather than cleared, because an outer resolution may still
        // be running.
        gResolvingSpecifier = fPreviousSpecifier;
        gErrorRecord = fPreviousRecord;
    }
    StResolution(const StResolution&) = delete;
    StResolution& operator=(const StResolution&) = delete;

    CAEDesc& Record() { return fRecord; }

private:
    CAETempDesc fRecord;
    AEDesc* fPreviousRecord;
    const AEDesc* fPreviousSpecifier;
};

}  // namespace

// ---------------------------------------------------------------------------
// AEAccessorInfo

AEAccessorInfo::AEAccessorInfo(AEAccessor* refcon_, const AEDesc& containerToken_, DescType desiredClass,
                               DescType containerClass, DescType keyForm, const AEDesc& keyData)
    : refcon(refcon_), containerToken(containerToken_), key(desiredClass, intptr_t(containerClass), -1) {
    key.keyForm = keyForm;
    key.keyData = keyData;  // borrowed
}

// Detaches the borrowed descriptor before key is destroyed; the key data belongs to the caller of
// AccessorProc.
AEAccessorInfo::~AEAccessorInfo() { AEInitializeDescInline(&key.keyData); }

// ---------------------------------------------------------------------------
// AEAccessor

AEAccessor::AEAccessor(DescType desiredClass, DescType containerType) : signature(kAccessorSignature) {
    InitialiseOnce();
    if (gInitialisationError)
        RaiseOSErr(CODE_LOCATION, gInitialisationError);
    // Registered before it is installed, since AccessorProc declines accessors that the registry
    // does not know.
    gAccessors.push_back({this, desiredClass, containerType});
    if (OSErr err = AEInstallObjectAccessor(desiredClass, containerType, NewOSLAccessorUPP(AccessorProc), this,
                                            false)) {
        // The entry is emptied, not removed, as in the destructor, so numbers are not given out
        // twice.
        gAccessors.back().accessor = nullptr;
        RaiseOSErr(CODE_LOCATION, err);
    }
}

AEAccessor::~AEAccessor() {
    const UInt32 number = RegistryNumberOf(this);
    if (number == 0)
        return;
    RegisteredAccessor& entry = gAccessors[number - 1];
    // Another accessor may have been installed for the same pair since; in that case its entry in
    // the library must stay.
    if (InstalledAccessor(entry.desiredClass, entry.containerType) == this)
        AERemoveObjectAccessor(entry.desiredClass, entry.containerType, AccessorProc, false);
    entry.accessor = nullptr;  // its tokens are refused from now on
    // Walks by index because releasing a state can dispose further tokens and so change the table
    // during the loop.
    for (size_t i = 0; i < gSlots.size(); ++i)
        if (gSlots[i].state && gSlots[i].accessor == number)
            FreeSlot(gSlots[i]);
}

void AEAccessor::ReadDebugPreference() { SetDebugLogging(GetDiagnosticPreference(CFSTR("DebugObjectAccess"))); }

// Returns the previous setting, so a caller can switch logging for a while and then restore it.
bool AEAccessor::SetDebugLogging(bool on) {
    const bool previous = gLogging;
    gLogging = on;
    return previous;
}

// One step along the specifier: the container token becomes a value, and that value resolves the
// key into the next token. False means declined.
bool AEAccessor::AccessObject(AEAccessorInfo& info, AEDesc& outToken) {
    if (info.containerToken.descriptorType == typeErrorToken) {
        // A failure found earlier in the chain is handed on as the result, so its record reaches
        // the end of the resolution.
        CAEDesc::DuplicateDesc(info.containerToken, outToken);
        return true;
    }
    SmartPtr<AEValue> container = ValueFromToken(&info.containerToken, false);
    if (!container)
        return false;
    return container->ResolveKeyToToken(outToken, info.key);
}

bool AEAccessor::Compare(DescType op, const AEDesc* token1, const AEDesc* token2, Boolean* result) {
    if (!token1 || !token2)
        return false;
    SmartPtr<AEValue> first = ValueFromToken(token1, true);
    SmartPtr<AEValue> second = ValueFromToken(token2, true);
    bool holds = false;
    bool handled = false;
    // The first operand's value is asked first, with the second as a value if it has one and as a
    // raw descriptor if not. With an object against plain text, second is null and Compare
    // receives the text.
    if (first)
        handled = second ? first->CompareWithValue(&holds, op, second, false)
                         : first->Compare(&holds, op, *token2, false);
    // Only when the first side declined. The operands are now passed in reverse, and the final
    // true says so: for "a < b", b is asked about a with the same op.
    if (!handled && second)
        handled = first ? second->CompareWithValue(&holds, op, first, true)
                        : second->Compare(&holds, op, *token1, true);
    // An unhandled comparison leaves the caller's result untouched.
    if (handled && result)
        *result = holds;
    return handled;
}

long AEAccessor::Count(DescType desiredClass, DescType containerClass, const AEDesc* containerToken) {
    SmartPtr<AEValue> container = ValueFromToken(containerToken, false);
    if (!container)
        TObject::NilObjectReference();
    return container->CountElements(desiredClass, 0, containerClass);
}

bool AEAccessor::DisposeToken(AEDesc* token) {
    if (!token || !IsTokenType(token->descriptorType))
        return false;
    // A stale token frees no slot, but its descriptor is still released below.
    if (TokenSlot* slot = SlotOf(token))
        FreeSlot(*slot);
    // A failure is logged and the token still counts as handled, so DisposeHook does not pass it
    // on to the previous hook.
    if (OSErr err = AEDisposeDesc(token))
        LogErrorAtLocation(CODE_LOCATION, err);
    return true;
}

bool AEAccessor::IsMarkToken(const AEDesc* token) { return token && token->descriptorType == typeMarkToken; }
// This and the next three marking functions decline; through WithAccessorOf that reaches the
// library as errAEEventNotHandled.
bool AEAccessor::GetMarkToken(const AEDesc*, DescType, AEDesc*) { return false; }
bool AEAccessor::Mark(const AEDesc*, const AEDesc*, SInt32) { return false; }
bool AEAccessor::ReleaseMarks(AEDesc*) { return false; }
bool AEAccessor::AdjustMarks(SInt32, SInt32, const AEDesc*) { return false; }

// Judges by type alone. A stale object token passes here and is refused later, when its slot is
// looked up.
bool AEAccessor::HandlesToken(const AEDesc* token) {
    if (!token)
        return false;
    const DescType type = token->descriptorType;
    return type == typeAEList || type == typeNull || IsTokenType(type);
}

// A null descriptor stands for the application. For an object token the class comes from the key
// in its state; a stale one raises errAENoSuchObject.
DescType AEAccessor::GetTokenClass(const AEDesc* token) {
    if (token && token->descriptorType == typeNull)
        return cApplication;
    if (token && IsTokenType(token->descriptorType)) {
        if (AEResolveState* state = StateOf(token))
            return state->key.desiredClass;
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    }
    RaiseEventNotHandled();
}

// Answers false only for an object or mark token that is no longer live; a type it cannot judge
// raises instead.
bool AEAccessor::IsKnownToken(const AEDesc* token) {
    if (token && token->descriptorType == typeNull)
        return true;
    if (token && IsTokenType(token->descriptorType))
        return StateOf(token) != nullptr;
    RaiseEventNotHandled();
}

// Turns a token into the value it stands for. With quiet set, a stale token or an unknown type
// gives null; otherwise it raises. A null pointer counts as a null descriptor, that is, the
// application.
SmartPtr<AEValue> AEAccessor::ValueFromToken(const AEDesc* token, bool quiet) {
    const DescType type = token ? token->descriptorType : typeNull;
    if (token && type == typeObjectBeingExamined)
        return AEValue::GetDefaultTarget(errAENoSuchObject);
    if (type == typeNull)
        return AEValue::GetApplication(errAENoSuchObject);
    if (IsTokenType(type)) {
        if (AEResolveState* state = StateOf(token))
            return state->resolved;
        if (!quiet)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        return nullptr;
    }
    if (type == typeAEList) {
        if (!quiet)
            return ValueOfList(*token, false);
        // Quiet mode skips failing items, but the nesting limit still raises, so the list as a
        // whole needs a catch as well.
        try {
            return ValueOfList(*token, true);
        } catch (const Exception&) {
            return nullptr;
        }
    }
    if (!quiet)
        RaiseEventNotHandled();
    return nullptr;
}

SmartPtr<AEValue> AEAccessor::ContainerFromToken(const AEDesc* token, bool quiet) {
    if (token && IsTokenType(token->descriptorType)) {
        if (AEResolveState* state = StateOf(token))
            return state->container;
        if (!quiet)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        return nullptr;
    }
    if (!quiet)
        RaiseEventNotHandled();
    return nullptr;
}

// Fills the state from the best source available: the token's own state, then a container, then
// the token's value, and last the default target. Only the last case returns false, and even then
// the state has been changed.
bool AEAccessor::ResolveTokenIntoState(const AEDesc* token, AEResolveState& state) {
    if (token && IsTokenType(token->descriptorType)) {
        AEResolveState* held = StateOf(token);
        if (!held)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        // The state passed in may be the one the token holds; then there is nothing to copy.
        if (held != &state) {
            state.container = held->container;
            state.key = held->key;
            state.resolved = held->resolved;
            state.kind = held->kind;
            state.status = held->status;
        }
        return true;
    }
    // ContainerFromToken as written here gives null for types other than object and mark tokens,
    // so a null descriptor or a list goes on to the next step.
    if (SmartPtr<AEValue> container = ContainerFromToken(token, true)) {
        state.container = container;
        state.resolved = ValueFromToken(token, true);
        return true;
    }
    if (SmartPtr<AEValue> value = ValueFromToken(token, true)) {
        // For a null descriptor the application becomes the container and the key is set to the
        // self form. The status leaves the key still to be resolved, which is why resolved is
        // cleared.
        state.container = value;
        state.resolved = nullptr;
        state.key.Reset();
        state.key.SetSelfForm();  // the token stands for the container itself
        state.status = kAEValueStatusResolveKey;
        return true;
    }
    state.container = AEValue::GetDefaultTarget(errAENoSuchObject);
    // The token is kept as key data under the default target, so what could not be interpreted is
    // still at hand for the caller.
    if (token)
        state.key.SetData(*token);
    state.status = kAEValueStatusResolveKey;
    return false;
}

// The copy gets a slot of its own under the same accessor. A stale source returns false, and
// DuplicateHook then tries the previous hook.
bool AEAccessor::CopyToken(const AEDesc* from, AEDesc* to) {
    if (!from || !to || !IsTokenType(from->descriptorType))
        return false;
    UInt32 accessor = 0;
    TokenSlot* slot = SlotOf(from, &accessor);
    if (!slot)
        return false;
    const AEResolveState& state = *slot->state;  // stays put: slots hold their state by pointer
    WriteNewToken(*to, accessor, state);
    return true;
}

void AEAccessor::MakeToken(AEDesc& token, const AEResolveState& state) {
    const UInt32 number = RegistryNumberOf(this);
    if (number == 0)
        RaiseEventNotHandled();
    // WriteNewToken overwrites the descriptor without disposing it, so the old token has to be
    // released first or its slot would stay occupied.
    CAEDesc::Dispose(&token);
    WriteNewToken(token, number, state);
}

AEAccessor* AEAccessor::ForToken(const AEDesc* token) {
    if (!token)
        return nullptr;
    // Object and mark tokens are traced only through the table. There is no fallback to the
    // installed accessors, so a stale token has no owner.
    if (IsTokenType(token->descriptorType)) {
        UInt32 number = 0;
        return SlotOf(token, &number) ? AccessorNumbered(number) : nullptr;
    }
    UInt32 number = 0;
    // A descriptor of another type can still hold token data; its accessor must also accept that
    // type.
    if (SlotOf(token, &number)) {
        AEAccessor* accessor = AccessorNumbered(number);
        return accessor && accessor->HandlesToken(token) ? accessor : nullptr;
    }
    // Descriptors without a slot, such as null or a list, go to the accessor installed for their
    // type, if it accepts them.
    AEAccessor* accessor = Lookup(token->descriptorType);
    return accessor && accessor->HandlesToken(token) ? accessor : nullptr;
}

// An accessor for exactly this token type comes before the general one installed for any type.
AEAccessor* AEAccessor::Lookup(DescType tokenType) {
    if (AEAccessor* accessor = InstalledAccessor(typeWildCard, tokenType))
        return accessor;
    return InstalledAccessor(typeWildCard, typeWildCard);
}

// ---------------------------------------------------------------------------
// Resolving specifiers

bool AEResolveObjectSpecifier(const AEDesc& specifier, CAEDesc& outToken) {
    if (specifier.descriptorType != typeObjectSpecifier) {
        // A descriptor of specifier kind 0 cannot be resolved; another kind counts as resolved
        // already and is copied to the output.
        if (AEGetSpecifierKind(specifier) == 0)
            return false;
        CAEDesc::AssignCopy(specifier, outToken);
        return true;
    }
    // Comes before the thread check, so a file specifier answered here also works on other
    // threads.
    if (ResolveFileSpecifier(specifier, outToken))
        return true;
    if (!PlatformIsMainThread())
        RaiseOSErr(CODE_LOCATION, kNotOnMainThreadErr);

    // Must be in place before AEResolve, whose callbacks write their error parameters into this
    // record.
    StResolution resolution(specifier);
    CAETempDesc token;
    // The flag tells the library that the accessors take "whose" tests themselves.
    const OSErr err = AEResolve(&specifier, kAEIDoWhose, token.Ptr());
    CAEDesc& record = resolution.Record();
    if (token.GetType() == typeErrorToken) {
        CAETempDesc contents;
        if (CAEDesc::CoerceTo(token, contents, typeAERecord, kAEFlagQuiet | kAEFlagCoercionQuiet) == typeAERecord)
            AEMergeRecords(contents, record, false);
    }
    if (err != noErr) {
        const CAERecord& errors = CAERecord::Over(record.fDesc);
        // A number recorded by a callback is more exact than the library's status and wins; a
        // recorded 0 is no error and falls back to err. If all accessors decline, err is -1708 and
        // no number is recorded, so the code below raises -1728.
        SInt32 number = errors.GetSInt32(keyErrorNumber, err, kAEFlagQuiet | kAEFlagCoercionQuiet);
        if (number == 0)
            number = err;
        // Every accessor declined: there is no library default behind them, so
        // the object is not there (and the event is not "unhandled").
        if (number == errAEEventNotHandled) {
            number = errAENoSuchObject;
            CAERecord::Over(record.fDesc).PutParamDesc(kAEErrorOffendingObject, specifier, kAEFlagKeepExisting);
        }
        RaiseOSErrWithAERecord(CODE_LOCATION, number, record.Ptr());
    }
    // Moves the token instead of copying it, so no second slot is taken.
    outToken.Adopt(token);
    return true;
}

// The state outlives the temporary token, as ResolveTokenIntoState copies what it needs. An
// unresolvable specifier leaves the state as it was.
bool AEResolveSpecifierIntoState(const AEDesc& specifier, AEResolveState& state) {
    CAETempDesc token;
    if (!AEResolveObjectSpecifier(specifier, token))
        return false;
    AEAccessor* accessor = AEAccessor::ForToken(token.Ptr());
    return accessor && accessor->ResolveTokenIntoState(token.Ptr(), state);
}

bool AEGetResolvingSpecifier(CAEDesc& out) {
    if (!gResolvingSpecifier || gResolvingSpecifier->descriptorType != typeObjectSpecifier)
        return false;
    // The caller gets a copy, since the remembered pointer is valid only while the outermost
    // resolution runs.
    CAEDesc::AssignCopy(*gResolvingSpecifier, out);
    return true;
}
