// Descriptor holders: ownership, coercion, typed reading and writing.

#include "scripting/CAEDesc.h"

#include "CoreServices/DateTimeUtils.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CFURLUtilities.h"
#include "foundation/CFUtilities.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AETypeList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace {

// Both hooks are shared by every holder in the program; null means the Apple Event Manager calls
// are used directly.
CAEDesc::DisposeHook gDisposeHook = nullptr;
CAEDesc::DuplicateHook gDuplicateHook = nullptr;

// A destination about to be written: disposed, or only cleared with kAEFlagEmptyTarget.
void PrepareTarget(AEDesc& dst, AEFlags flags) {
    // With the flag, dst may hold leftover bytes instead of a live descriptor, and disposing those
    // would release something it does not own. Without it, the old value is released.
    if (flags & kAEFlagEmptyTarget)
        AEInitializeDescInline(&dst);
    else
        CAEDesc::Dispose(&dst);
}

// The answer of a coercion: dst's type, 0 for a quiet failure, else raised.
// Running out of memory is never quiet.
DescType CoercionResult(OSErr err, const AEDesc& src, const AEDesc& dst, DescType wanted, AEFlags flags) {
    if (err == noErr)
        return dst.descriptorType;
    // Only kAEFlagCoercionQuiet silences a failure here; kAEFlagQuiet alone still raises.
    if (err != memFullErr && (flags & kAEFlagCoercionQuiet))
        return 0;
    if (err == errAECoercionFail)
        RaiseExpectedTypeError(CODE_LOCATION, wanted, &src, err);
    RaiseOSErr(CODE_LOCATION, err);
}

// The copy that meets a wildcard request or a request for the own type.
DescType CopyForCoercion(const AEDesc& src, AEDesc& dst, DescType wanted, AEFlags flags) {
    // Must come before PrepareTarget, which would otherwise destroy the source along with the
    // target.
    if (&src == &dst)
        return src.descriptorType;
    PrepareTarget(dst, flags);
    return CoercionResult(AEDuplicateDesc(&src, &dst), src, dst, wanted, flags);
}

bool IsStringType(DescType type) { return type == typePString || type == typeCString; }

// A float as a 16-bit integer: truncated toward zero, then cut to its low 16
// bits; not-a-number and the infinities give 0.
SInt16 TruncatedTo16Bits(double value) {
    // Converting a non-finite value to an integer is undefined in C++, so these are settled first.
    if (!std::isfinite(value))
        return 0;
    double whole = std::trunc(value);
    // Keeps the value inside the 64-bit range, since the cast would be undefined beyond it. The
    // unsigned casts then wrap: 70000.9 becomes 70000 and then 4464, 40000 becomes -25536, and
    // -1.5 becomes -1.
    whole = std::clamp(whole, -9.0e18, 9.0e18);
    return static_cast<SInt16>(static_cast<UInt16>(static_cast<UInt64>(static_cast<SInt64>(whole))));
}

// Fresh zero-filled memory released by free(); -108 when there is none.
std::unique_ptr<UInt8, decltype(&std::free)> AllocateZeroed(Size size) {
    // calloc may answer null for zero bytes, so at least one is requested and null can only mean
    // that memory ran out.
    std::unique_ptr<UInt8, decltype(&std::free)> buffer(static_cast<UInt8*>(std::calloc(size_t(size ? size : 1), 1)),
                                                         &std::free);
    if (!buffer)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return buffer;
}

}  // namespace

OSErr AECreateDescOrRaise(const void* data, Size size, DescType type, AEDesc* out) {
    if (OSErr err = AECreateDesc(type, data, size, out))
        RaiseOSErr(CODE_LOCATION, err);
    return noErr;
}

CAETempDesc::CAETempDesc(const AEDesc* src) {
    // A null source leaves the holder as it was constructed.
    if (src)
        DuplicateDesc(*src, fDesc);
}

// ---------------------------------------------------------------------------
// Lifecycle and ownership

void CAEDesc::Dispose(AEDesc* desc) {
    if (!desc)
        return;
    // A hook that answers true has done the disposing itself. Null descriptors are not shown to
    // it.
    bool disposedByHook = desc->descriptorType != typeNull && CallDisposeHook(desc);
    if (!disposedByHook) {
        // A failure is only logged, and the descriptor is reset all the same, so a later Dispose
        // cannot release the same data twice.
        if (OSErr err = AEDisposeDesc(desc))
            LogErrorAtLocation(CODE_LOCATION, err);
    }
    AEInitializeDescInline(desc);
}

void CAEDesc::DisposeNoThrow(AEDesc* desc) noexcept {
    // The dispose hook may throw, and this version has to be usable where no exception may escape.
    // The descriptor still ends up null.
    try {
        Dispose(desc);
    } catch (...) {
        LogErrorAtLocation(CODE_LOCATION, kForeignExceptionErr, "an exception was raised while disposing");
        if (desc)
            AEInitializeDescInline(desc);
    }
}

DescType CAEDesc::Clear() {
    Dispose();
    return typeNull;
}

void CAEDesc::DuplicateDesc(const AEDesc& src, AEDesc& dst) {
    if (&src == &dst)
        return;
    // The old content of dst is overwritten, not released, so the caller must pass an empty or
    // already disposed descriptor. AssignCopy is the variant for one that holds a value.
    AEInitializeDescInline(&dst);
    if (CallDuplicateHook(&src, &dst))
        return;
    if (OSErr err = AEDuplicateDesc(&src, &dst))
        RaiseOSErr(CODE_LOCATION, err);
}

void CAEDesc::AssignCopy(const AEDesc& src, AEDesc& dst) {
    if (&src == &dst)
        return;
    // Released before the copy is made, so if duplicating raises, dst is left without its old
    // value.
    Dispose(&dst);
    DuplicateDesc(src, dst);
}

DescType CAEDesc::AssignCoercedFrom(AEDesc& dst, const AEDesc& src) { return CoerceTo(src, dst, typeWildCard, 0); }

DescType CAEDesc::Adopt(CAEDesc& from) {
    if (&from != this) {
        Dispose();
        // Ownership moves without copying: the source becomes null, so only one holder disposes
        // the data. Adopting from itself is excluded above, because Dispose would destroy the
        // value first.
        fDesc = std::exchange(from.fDesc, AEDesc{typeNull, nullptr});
    }
    return GetType();
}

DescType CAEDesc::SetData(const void* data, Size size, DescType type) {
    // The new descriptor is built aside and adopted only once it exists, so a failure leaves the
    // present value untouched.
    CAETempDesc made;
    AECreateDescOrRaise(data, size, type, made.Ptr());
    Adopt(made);
    return type;
}

void CAEDesc::ReplaceData(const void* data, Size size, DescType type, AEDesc* target) {
    // Unlike SetData, the old value goes first and is lost if creating the new one raises.
    Dispose(target);
    AECreateDescOrRaise(data, size, type, target);
}

// Answers the previous hook, so a caller can put it back later.
CAEDesc::DisposeHook CAEDesc::SetDisposeHook(DisposeHook hook) { return std::exchange(gDisposeHook, hook); }
CAEDesc::DuplicateHook CAEDesc::SetDuplicateHook(DuplicateHook hook) { return std::exchange(gDuplicateHook, hook); }
CAEDesc::DisposeHook CAEDesc::GetDisposeHook() { return gDisposeHook; }
CAEDesc::DuplicateHook CAEDesc::GetDuplicateHook() { return gDuplicateHook; }
bool CAEDesc::CallDisposeHook(AEDesc* desc) { return gDisposeHook && gDisposeHook(desc); }
// False means that there is no hook or that it declined; DuplicateDesc then makes the copy itself.
bool CAEDesc::CallDuplicateHook(const AEDesc* src, AEDesc* dst) { return gDuplicateHook && gDuplicateHook(src, dst); }

// ---------------------------------------------------------------------------
// Coercion

DescType CAEDesc::CoerceTo(const AEDesc& src, AEDesc& dst, DescType wanted, AEFlags flags) {
    if (IsWildcardType(wanted)) {
        // Under this flag the caller insists on a named type, so a wildcard counts as a failed
        // coercion. dst has not been touched at this point.
        if (flags & kAEFlagSpecificType)
            return CoercionResult(errAECoercionFail, src, dst, typeWildCard, flags);
        return CopyForCoercion(src, dst, wanted, flags);
    }
    if (wanted == typeAERecord && src.descriptorType == typeAppleEvent)
        wanted = typeAppleEvent;  // an event already is a record
    if (src.descriptorType == wanted)
        return CopyForCoercion(src, dst, wanted, flags);
    // In place, the result is made aside and swapped in only on success, so a failure keeps the
    // original. After the swap the temporary disposes the old value.
    if (&src == &dst) {
        CAETempDesc coerced;
        DescType result = CoerceTo(src, coerced.fDesc, wanted, flags);
        if (result)
            std::swap(dst, coerced.fDesc);
        return result;
    }
    // With a separate target, the old value of dst is gone even when the coercion then fails.
    PrepareTarget(dst, flags);
    return CoercionResult(AECoerceDesc(&src, wanted, &dst), src, dst, wanted, flags);
}

DescType CAEDesc::CoerceFrom(const AEDesc& src, AEDesc& dst, DescType wanted, AEFlags flags) {
    // Disposes up front, so dst is empty even when CoerceTo refuses before it prepares the target.
    if (&src != &dst)
        Dispose(&dst);
    return CoerceTo(src, dst, wanted, flags);
}

DescType CAEDesc::AssignCoerced(AEDesc& dst, const AEDesc& src, DescType wanted, AEFlags flags) {
    return CoerceTo(src, dst, wanted, flags);
}

DescType CAEDesc::CoerceInPlace(DescType wanted, AEFlags flags) { return CoerceTo(fDesc, fDesc, wanted, flags); }

// Each requested type is tried in order until one works; an entry that cannot
// be had does not end the search, so a later entry still gets its turn.
DescType CAEDesc::CoerceToTypeList(const AEDesc& src, AEDesc& dst, DescType wanted, AEFlags flags,
                                   AETypeList* requested) {
    if (!requested || requested->IsEmpty())
        return CoerceTo(src, dst, 0, flags);
    // Gives dst a valid null state before the first attempt. When source and target are the same,
    // clearing would drop the only copy of the value.
    if ((flags & kAEFlagEmptyTarget) && &src != &dst)
        AEInitializeDescInline(&dst);
    for (long i = 1, n = requested->Count(); i <= n; ++i) {
        DescType entry = requested->Get(i, flags);
        // A wildcard in the list stands for the caller's wanted type: with the list {wildcard} and
        // wanted typeSInt32, typeSInt32 is tried.
        if (IsWildcardType(entry))
            entry = wanted;
        // Quiet for each attempt, so that a failure moves on to the next entry; the caller's own
        // flags decide only after the last. Running out of memory still raises at once.
        if (DescType made = CoerceTo(src, dst, entry, flags | kAEFlagCoercionQuiet))
            return made;
    }
    if (flags & (kAEFlagQuiet | kAEFlagCoercionQuiet))
        return 0;
    RaiseAEParamError(CODE_LOCATION, errAECoercionFail, requested->GetFirst(), 0);
    return 0;
}

DescType CAEDesc::CoerceToTypeList(DescType wanted, AEFlags flags, AETypeList* requested) {
    return CoerceToTypeList(fDesc, fDesc, wanted, flags, requested);
}

DescType CAEDesc::IsAcceptableType(DescType have, DescType wanted, AEFlags flags, AETypeList* requested) {
    DescType result = 0;
    if (have != 0) {
        bool compareWithWanted = true;
        if (requested) {
            // More than one requested type is refused outright under kAEFlagSingleType, with 0 and
            // no error whatever the quiet flag says.
            if ((flags & kAEFlagSingleType) && requested->Count() > 1)
                return 0;
            if (requested->Contains(have))
                return have;
            // wanted has a say only when the list leaves the choice open. If have is typeSInt32
            // and the list holds only typeType, the answer is no, even with typeSInt32 as wanted.
            compareWithWanted = requested->HasWildcard() || requested->IsEmpty();
        }
        if (compareWithWanted)
            result = IsWildcardType(wanted) || have == wanted ? have : 0;
    }
    if (result == 0 && !(flags & kAEFlagCoercionQuiet))
        RaiseExpectedTypeError(CODE_LOCATION, wanted, nullptr, errAECantSupplyType);
    return result;
}

bool CAEDesc::CanCoerceTo(DescType type, AEFlags flags) const {
    if (type == GetType())
        return true;
    // The only test is a real coercion whose result is thrown away, so asking costs as much as
    // coercing. Without kAEFlagCoercionQuiet a failed trial raises instead of answering false.
    CAETempDesc trial;
    return CoerceTo(fDesc, trial.fDesc, type, flags) != 0;
}

bool CAEDesc::IsBoolean() const {
    DescType type = GetType();
    return type == typeBoolean || type == typeTrue || type == typeFalse;
}

bool CAEDesc::IsMissingValue() const {
    // Both quiet flags are set so that the question itself does not raise over a failed coercion.
    return GetType() == typeType && GetFourByteValue(typeType, kAEFlagQuiet | kAEFlagCoercionQuiet) == cMissingValue;
}

long CAEDesc::CountItemsOrOne() const {
    switch (GetType()) {
    case typeNull: return 0;
    case typeAEList: {
        long count = 0;
        if (OSErr err = AECountItems(&fDesc, &count))
            RaiseOSErr(CODE_LOCATION, err);
        return count;
    }
    // Anything that is not null or a list counts as one item, records included, however many
    // fields they have.
    default: return 1;
    }
}

CAEDesc& CAEDesc::RequireList() {
    switch (GetType()) {
    case typeNull: SetEmptyList(); break;
    // Events and records are let through because the list calls of the Apple Event Manager work on
    // them too. Other values raise; they are not wrapped in a list.
    case typeAppleEvent:
    case typeAEList:
    case typeAERecord: break;
    default: RaiseExpectedTypeError(CODE_LOCATION, typeAEList, &fDesc, errAEWrongDataType);
    }
    return *this;
}

CAEDesc& CAEDesc::RequireRecord() {
    switch (GetType()) {
    // Only null is turned into a record. A plain list is refused here, although RequireList
    // accepts a record.
    case typeNull: SetEmptyRecord(); break;
    case typeAppleEvent:
    case typeAERecord: break;
    default: RaiseExpectedTypeError(CODE_LOCATION, typeAERecord, &fDesc, errAEWrongDataType);
    }
    return *this;
}

DescType CAEDesc::GetDataSize(Size* out, DescType wanted, AEFlags flags) const {
    if ((flags & kAEFlagNoCoercion) || IsWildcardType(wanted) || wanted == GetType()) {
        if (out)
            *out = AEGetDescDataSize(&fDesc);
        return GetType();
    }
    CAETempDesc coerced;
    // The size in another type is known only after coercing, so a temporary copy is made just to
    // be measured. Failure gives size 0 and typeNull.
    if (!CoerceTo(fDesc, coerced.fDesc, wanted, flags | kAEFlagCoercionQuiet | kAEFlagEmptyTarget)) {
        if (out)
            *out = 0;
        return typeNull;
    }
    // kAEFlagNoCoercion makes the second call measure what was made, even if its type is not
    // exactly the one asked for, as when an event stands in for a record.
    return coerced.GetDataSize(out, wanted, flags | kAEFlagNoCoercion);
}

// ---------------------------------------------------------------------------
// Reading

void CAEDesc::GetDataBytes(void* buffer, Size size) const {
    if (GetType() == 0) {
        if (size > 0)
            std::memset(buffer, 0, size_t(size));
        return;
    }
    // A size of 0 makes no call, so the buffer is not touched.
    if (size != 0) {
        if (OSErr err = AEGetDescData(&fDesc, buffer, size))
            RaiseOSErr(CODE_LOCATION, err);
    }
}

DescType CAEDesc::GetData(void* buffer, Size size, DescType type, Size* actual, AEFlags flags) const {
    DescType own = GetType();
    if (type == own || IsWildcardType(type)) {
        Size available = AEGetDescDataSize(&fDesc);
        // A caller that takes the actual size accepts any length and must compare it itself: it
        // can be larger than the buffer, and then only size bytes are copied. Without it the sizes
        // must match, so a 2-byte value read into 4 bytes raises. Only strings may be shorter than
        // the buffer.
        if (actual)
            *actual = available;
        else if (available != size && !(IsStringType(own) && available < size))
            RaiseAEParamError(CODE_LOCATION, errAECorruptData, 0, 0);
        Size count = std::min(size, available);
        if (count > 0)
            GetDataBytes(buffer, count);
        return own;
    }
    if (flags & kAEFlagNoCoercion)
        return 0;
    CAETempDesc coerced;
    if (!CoerceTo(fDesc, coerced.fDesc, type, flags | kAEFlagCoercionQuiet | kAEFlagEmptyTarget))
        return 0;
    // The coerced copy is read with kAEFlagNoCoercion, so a result of yet another type gives 0
    // instead of starting a further coercion.
    return coerced.GetData(buffer, size, type, actual, flags | kAEFlagNoCoercion);
}

bool CAEDesc::GetBoolean() const {
    // These two types carry the value in the type itself and need no data, so they are answered
    // before any bytes are read.
    if (GetType() == typeTrue)
        return true;
    if (GetType() == typeFalse)
        return false;
    UInt8 byte = 0;
    Size actual = 0;
    if (!GetData(&byte, 1, typeBoolean, &actual, 0) || actual < 1)
        return false;
    return byte != 0;
}

SInt16 CAEDesc::GetSInt16(DescType as, AEFlags flags) const {
    SInt16 value = 0;
    // A failed coercion gives 0, which the caller cannot tell from a stored 0.
    return GetData(&value, sizeof value, as, nullptr, flags) ? value : 0;
}

SInt32 CAEDesc::GetSInt32(DescType as, AEFlags flags) const {
    SInt32 value = 0;
    return GetData(&value, sizeof value, as, nullptr, flags) ? value : 0;
}

OSType CAEDesc::GetFourByteValue(DescType as, AEFlags flags) const {
    DescType own = GetType();
    // Signed and unsigned 32-bit values have the same four bytes, so they are read as they are. A
    // coercion could refuse a value outside the other type's range.
    bool sameWord = own == as || (own == typeSInt32 && as == typeUInt32) || (own == typeUInt32 && as == typeSInt32);
    if (sameWord) {
        OSType value = 0;
        // Shorter data fills only the leading bytes and the rest stay 0; longer data is cut to
        // four bytes.
        GetDataBytes(&value, std::min<Size>(sizeof value, AEGetDescDataSize(&fDesc)));
        return value;
    }
    if (as == typeAbsoluteOrdinal && own == typeIndexOrdinal) {
        OSType words[4] = {0, 0, 0, 0};
        GetDataBytes(words, std::min<Size>(sizeof words, AEGetDescDataSize(&fDesc)));
        // The first word names the kind of ordinal and the second holds its value. With another
        // kind, the quiet path goes on to the general coercion below.
        if (words[0] == typeAbsoluteOrdinal)
            return words[1];
        if (!(flags & kAEFlagCoercionQuiet))
            RaiseExpectedTypeError(CODE_LOCATION, typeAbsoluteOrdinal, &fDesc, errAECoercionFail);
    }
    OSType value = 0;
    return GetData(&value, sizeof value, as, nullptr, flags) ? value : 0;
}

CFStringRef CAEDesc::CopyCFString(AEFlags flags) const {
    // A missing value gives null without an error, even when the caller did not ask for quiet. A
    // null answer therefore does not always mean a failed conversion.
    if (IsMissingValue())
        return nullptr;
    OSErr err = noErr;
    CFStringRef string = CFStringCreateWithAEDesc(kCFAllocatorDefault, &fDesc, &err);
    // The conversion may give no string and yet report no error, so a coercion failure stands in
    // for the code. A string that is returned belongs to the caller.
    if (!string && !(flags & kAEFlagQuiet))
        RaiseOSErr(CODE_LOCATION, err ? err : errAECoercionFail);
    return string;
}

NSString* CAEDesc::GetNSString(AEFlags flags) const {
    CFStringRef string = CopyCFString(flags);
    // The autorelease pool takes over the reference, so the caller must not release the string.
    return string ? const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(string))) : nullptr;
}

CFURLRef CAEDesc::CopyCFURL(AEFlags flags) const {
    CAETempDesc bytes;
    const AEFlags probe = kAEFlagQuiet | kAEFlagCoercionQuiet;
    // A file URL is tried first and a general URL second. Both attempts are quiet whatever the
    // caller asked for, because the first failure is not yet an error.
    if (!CoerceTo(fDesc, bytes.fDesc, typeFileURL, probe) && !CoerceTo(fDesc, bytes.fDesc, typeURL, probe)) {
        if (flags & kAEFlagQuiet)
            return nullptr;
        RaiseExpectedTypeError(CODE_LOCATION, typeFileURL, &fDesc, errAECoercionFail);
    }
    Size size = AEGetDescDataSize(bytes.Ptr());
    auto buffer = AllocateZeroed(size);
    bytes.GetDataBytes(buffer.get(), size);
    CFURLRef url = CFURLCreateWithBytes(kCFAllocatorDefault, buffer.get(), size, kCFStringEncodingUTF8, nullptr);
    if (!url && !(flags & kAEFlagQuiet))
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    return url;
}

NSURL* CAEDesc::GetNSURL(AEFlags flags) const {
    CFURLRef url = CopyCFURL(flags);
    return url ? const_cast<NSURL*>(static_cast<const NSURL*>(CFAutorelease(url))) : nullptr;
}

NSData* CAEDesc::GetNSData() const {
    Size size = HasData() ? AEGetDescDataSize(&fDesc) : 0;
    // No data gives an empty object, not null, so callers can use the answer directly.
    if (size == 0)
        return NSData::data();
    auto buffer = AllocateZeroed(size);
    GetDataBytes(buffer.get(), size);
    // The data object takes the buffer over without copying and frees it itself. This needs memory
    // from the malloc family, which AllocateZeroed provides, and release() so that it is not freed
    // twice.
    return NSData::dataWithBytesNoCopy(buffer.release(), NSUInteger(size), true);
}

Rect CAEDesc::GetQDRect(AEFlags flags) const {
    SInt16 edges[4] = {0, 0, 0, 0};
    if (!GetData(edges, sizeof edges, typeQDRectangle, nullptr, flags))
        return Rect();
    // The order is top, left, bottom, right, the same as SetQDRect writes. A failed coercion gives
    // a default rectangle.
    return Rect(edges[0], edges[1], edges[2], edges[3]);
}

AEQDPoint CAEDesc::GetQDPoint(AEFlags flags) const {
    SInt16 point[2] = {0, 0};
    if (!GetData(point, sizeof point, typeQDPoint, nullptr, flags))
        return AEQDPoint();
    // The vertical coordinate comes first, as SetQDPoint stores it.
    return AEQDPoint{float(point[0]), float(point[1])};
}

// ---------------------------------------------------------------------------
// Writing

DescType CAEDesc::SetBoolean(bool value) { return SetData(nullptr, 0, value ? typeTrue : typeFalse); }

DescType CAEDesc::SetSInt16(SInt16 value, DescType type) { return SetData(&value, sizeof value, type); }

DescType CAEDesc::SetSInt32(SInt32 value, DescType type) { return SetData(&value, sizeof value, type); }

DescType CAEDesc::SetFourCharCode(OSType value, DescType type) { return SetData(&value, sizeof value, type); }

DescType CAEDesc::SetDouble(float value) {
    // Widened first, because the type promises eight bytes and a float has only four.
    double wide = value;
    return SetData(&wide, sizeof wide, typeIEEE64BitFloatingPoint);
}

DescType CAEDesc::SetCFAbsoluteTime(CFAbsoluteTime time) {
    LongDateTime date = 0;
    if (OSStatus err = UCConvertCFAbsoluteTimeToLongDateTime(time, &date))
        RaiseOSErr(CODE_LOCATION, err);
    return SetData(&date, sizeof date, typeLongDateTime);
}

DescType CAEDesc::SetCFString(CFStringRef string) {
    if (!string)
        RaiseOSErr(CODE_LOCATION, paramErr);
    CAETempDesc text;
    if (OSErr err = AECreateDescWithCFString(string, text.Ptr()))
        RaiseOSErr(CODE_LOCATION, err);
    return Adopt(text);
}

DescType CAEDesc::SetCFURL(CFURLRef url, DescType type) {
    if (!url)
        RaiseOSErr(CODE_LOCATION, paramErr);
    // A relative URL would lose its base once written as bytes, so it is made absolute first. The
    // leading :: is needed because the member Adopt hides the global function.
    auto absolute = ::Adopt(CFURLCopyAbsoluteURL(url));
    if (!absolute)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    // A wildcard lets the scheme choose: file URLs become typeFileURL and others typeURL. A named
    // type is used without checking that the URL fits it.
    if (IsWildcardType(type))
        type = CFURLHasScheme(absolute, CFSTR("file")) ? DescType(typeFileURL) : DescType(typeURL);
    auto bytes = ::Adopt(CFURLCreateData(kCFAllocatorDefault, absolute, kCFStringEncodingUTF8, true));
    if (!bytes)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    return SetData(CFDataGetBytePtr(bytes), CFDataGetLength(bytes), type);
}

DescType CAEDesc::SetFSRef(const FSRef* ref) {
    // A null reference takes the same path as a failed conversion and raises.
    auto url = ::Adopt(ref ? CFURLCreateFromFSRef(kCFAllocatorDefault, ref) : nullptr);
    if (!url)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    return SetCFURL(url, typeFileURL);
}

DescType CAEDesc::SetQDRect(const Rect& rect) {
    double top = std::floor(rect.top);
    double left = std::floor(rect.left);
    // Edges are rounded outward so the whole area stays covered: 1.2, 2.8, 3.1, 5.0 become 1, 2,
    // 4, 5. An empty side stays empty: top and bottom both at 1.5 give 1 and 1, where plain
    // rounding would give 1 and 2.
    double bottom = rect.bottom == rect.top ? top : std::ceil(rect.bottom);
    double right = rect.right == rect.left ? left : std::ceil(rect.right);
    SInt16 edges[4] = {0, 0, 0, 0};
    // With an infinite top or left edge, all four values stay 0.
    if (!std::isinf(top) && !std::isinf(left)) {
        edges[0] = TruncatedTo16Bits(top);
        edges[1] = TruncatedTo16Bits(left);
        edges[2] = TruncatedTo16Bits(bottom);
        edges[3] = TruncatedTo16Bits(right);
    }
    return SetData(edges, sizeof edges, typeQDRectangle);
}

DescType CAEDesc::SetQDPoint(float v, float h) {
    // Points are truncated toward zero, not rounded down as the top and left of a rectangle are:
    // -1.5 becomes -1 here and -2 there.
    SInt16 point[2] = {TruncatedTo16Bits(v), TruncatedTo16Bits(h)};
    return SetData(point, sizeof point, typeQDPoint);
}

DescType CAEDesc::SetEmptyList() {
    CAETempDesc list;
    if (OSErr err = AECreateList(nullptr, 0, false, list.Ptr()))
        RaiseOSErr(CODE_LOCATION, err);
    return Adopt(list);
}

DescType CAEDesc::SetEmptyRecord() {
    CAETempDesc record;
    // The third argument makes it a record instead of a list. The present value is replaced only
    // after the call has succeeded.
    if (OSErr err = AECreateList(nullptr, 0, true, record.Ptr()))
        RaiseOSErr(CODE_LOCATION, err);
    return Adopt(record);
}

DescType CAEDesc::SetDataCoerced(const void* data, Size size, DescType dataType, AEDesc& out, DescType wanted,
                                 AEFlags flags) {
    // Happens before any check, so out no longer has its old value whichever way the call ends.
    PrepareTarget(out, flags);
    OSErr err;
    if (IsWildcardType(wanted)) {
        // Answers 0 without raising, whatever the quiet flags say, unlike CoerceTo.
        if (flags & kAEFlagSpecificType)
            return 0;
        err = AECreateDesc(dataType, data, size, &out);
    } else if (wanted == dataType) {
        err = AECreateDesc(dataType, data, size, &out);
    } else {
        // Coerces straight from the raw bytes, so no descriptor of the source type is needed in
        // between.
        err = AECoercePtr(dataType, data, size, wanted, &out);
    }
    if (err == noErr)
        return out.descriptorType;
    // Either quiet flag is enough here, but only for a failed coercion; other errors still raise.
    if (err == errAECoercionFail && (flags & (kAEFlagQuiet | kAEFlagCoercionQuiet)))
        return 0;
    RaiseOSErr(CODE_LOCATION, err);
}

DescType CAEDesc::SetDataCoercedToTypeList(const void* data, Size size, DescType dataType, AEDesc& out,
                                           DescType wanted, AEFlags flags, AETypeList* requested) {
    if (!requested || requested->IsEmpty())
        return SetDataCoerced(data, size, dataType, out, typeWildCard, flags);
    for (long i = 1, n = requested->Count(); i <= n; ++i) {
        DescType entry = requested->Get(i, flags);
        if (IsWildcardType(entry))
            entry = wanted;
        // Each attempt prepares out anew, and the first type that can be made wins, so the order
        // of the list is the order of preference.
        if (DescType made = SetDataCoerced(data, size, dataType, out, entry, flags | kAEFlagCoercionQuiet))
            return made;
    }
    if (flags & (kAEFlagQuiet | kAEFlagCoercionQuiet))
        return 0;
    RaiseOSErr(CODE_LOCATION, errAECoercionFail);
}
