#pragma once
// CAEDesc: the holder of one Apple-event descriptor, and CAETempDesc, the one
// that disposes it at scope end.
//
// A CAEDesc is exactly one AEDesc (no base, no virtual functions), so it can be
// laid over any descriptor (CAEDesc::Over). A plain CAEDesc does not dispose
// what it holds; CAETempDesc, the list and record holders do. Every Apple
// Event Manager failure is raised as a StdException with the status and the
// raising line; coercion failures carry 'errt' (and 'erob' where the source is
// known). The flags below steer coercion and make the two expected failures
// (errAEDescNotFound missing, errAECoercionFail not coercible) quiet.
//
// Ownership rules:
// - disposing leaves {'null', null}; disposing an empty holder is harmless;
// - Adopt moves type and storage over and leaves the source empty;
// - an operation that writes a destination disposes the old contents first,
//   unless kAEFlagEmptyTarget says the destination holds nothing;
// - copying or coercing a holder onto itself works in place.

#include "AppleEvents/AERegistry.h"
#include "AppleEvents/AppleEvents.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/Rect.h"

#include <type_traits>

class AETypeList;
class NSData;
struct FSRef;

// One word of flags, shared with the request flags of the object model (AEValue.h).
using AEFlags = UInt32;

enum : AEFlags {
    kAEFlagNone = 0,
    kAEFlagNoCoercion = 0x1,        // copy only when the type is already the one asked for
    kAEFlagSpecificType = 0x2,      // a wildcard request is not met by a plain copy
    kAEFlagSingleType = 0x4,        // IsAcceptableType refuses requested lists of several types
    kAEFlagEmptyTarget = 0x8,       // the destination holds nothing: set it empty, do not dispose it
    kAEFlagKeepExisting = 0x10,     // a put into a record leaves an existing keyword alone
    kAEFlagQuiet = 0x10000000,      // a missing item (errAEDescNotFound) gives an empty result
    kAEFlagCoercionQuiet = 0x20000000,  // a failed coercion (errAECoercionFail) gives an empty result
};

// 0, '****' and 'best'.
constexpr bool IsWildcardType(DescType type) { return type == 0 || type == typeWildCard || type == typeBest; }

// A point as stored in 'QDpt': vertical first.
struct AEQDPoint {
    float v = 0;
    float h = 0;
    bool operator==(const AEQDPoint&) const = default;
};

// Makes a descriptor; a failure is raised. Answers 0.
OSErr AECreateDescOrRaise(const void* data, Size size, DescType type, AEDesc* out);

class CAEDesc {
public:
    // Asked first for every descriptor that is not 'null'; true: it disposed the descriptor.
    using DisposeHook = bool (*)(AEDesc* desc);
    // Asked first by DuplicateDesc; true: it filled dst.
    using DuplicateHook = bool (*)(const AEDesc* src, AEDesc* dst);

    CAEDesc() = default;
    CAEDesc(const CAEDesc&) = delete;
    CAEDesc& operator=(const CAEDesc&) = delete;

    // The holder laid over a descriptor owned elsewhere.
    static CAEDesc& Over(AEDesc& desc) { return reinterpret_cast<CAEDesc&>(desc); }
    static const CAEDesc& Over(const AEDesc& desc) { return reinterpret_cast<const CAEDesc&>(desc); }

    operator AEDesc&() { return fDesc; }
    operator const AEDesc&() const { return fDesc; }
    AEDesc* Ptr() { return &fDesc; }
    const AEDesc* Ptr() const { return &fDesc; }
    DescType GetType() const { return fDesc.descriptorType; }
    bool IsNull() const { return fDesc.descriptorType == typeNull; }
    bool HasData() const { return fDesc.dataHandle != nullptr; }

    // --- Lifecycle and ownership.

    // The dispose hook, else AEDisposeDesc (a failure only logged); never raises.
    static void Dispose(AEDesc* desc);
    static void DisposeNoThrow(AEDesc* desc) noexcept;
    void Dispose() { Dispose(&fDesc); }
    void DisposeNoThrow() noexcept { DisposeNoThrow(&fDesc); }
    DescType Clear();

    // dst := a duplicate of src (dst's old contents are not disposed); the
    // duplicate hook first, else AEDuplicateDesc. Nothing when they are the same.
    static void DuplicateDesc(const AEDesc& src, AEDesc& dst);
    // The same after disposing dst.
    static void AssignCopy(const AEDesc& src, AEDesc& dst);
    static DescType AssignCoercedFrom(AEDesc& dst, const AEDesc& src);
    DescType Adopt(CAEDesc& from);
    DescType Adopt(AEDesc& from) { return Adopt(Over(from)); }
    DescType SetData(const void* data, Size size, DescType type);
    static void ReplaceData(const void* data, Size size, DescType type, AEDesc* target);

    static DisposeHook SetDisposeHook(DisposeHook hook);
    static DuplicateHook SetDuplicateHook(DuplicateHook hook);
    static DisposeHook GetDisposeHook();
    static DuplicateHook GetDuplicateHook();
    static bool CallDisposeHook(AEDesc* desc);
    static bool CallDuplicateHook(const AEDesc* src, AEDesc* dst);

    // --- Coercion and inspection.

    // dst := src coerced to wanted; answers dst's type, 0 after a quiet failure.
    static DescType CoerceTo(const AEDesc& src, AEDesc& dst, DescType wanted, AEFlags flags);
    static DescType CoerceFrom(const AEDesc& src, AEDesc& dst, DescType wanted, AEFlags flags);
    static DescType AssignCoerced(AEDesc& dst, const AEDesc& src, DescType wanted, AEFlags flags);
    DescType CoerceInPlace(DescType wanted, AEFlags flags);
    // The first type of the requested list that src coerces to (a wildcard entry
    // stands for wanted); a plain copy without a list.
    static DescType CoerceToTypeList(const AEDesc& src, AEDesc& dst, DescType wanted, AEFlags flags,
                                     AETypeList* requested);
    DescType CoerceToTypeList(DescType wanted, AEFlags flags, AETypeList* requested);
    // The type the caller can deliver unchanged, or 0 (raised as errAECantSupplyType unless
    // kAEFlagCoercionQuiet).
    static DescType IsAcceptableType(DescType have, DescType wanted, AEFlags flags, AETypeList* requested);
    bool CanCoerceTo(DescType type, AEFlags flags) const;
    bool IsType(DescType type) const { return IsWildcardType(type) || type == GetType(); }
    bool IsRecord() const { return GetType() == typeAppleEvent || GetType() == typeAERecord; }
    bool IsBoolean() const;
    bool IsMissingValue() const;
    // A list's item count, 0 for 'null', 1 for anything else.
    long CountItemsOrOne() const;
    // 'null' becomes an empty list; lists, records and events stay; else errAEWrongDataType.
    CAEDesc& RequireList();
    // 'null' becomes an empty record; records and events stay; else errAEWrongDataType.
    CAEDesc& RequireRecord();
    // The type and data size the descriptor has, or would have once coerced to
    // wanted; 'null' and size 0 when the coercion fails.
    DescType GetDataSize(Size* out, DescType wanted, AEFlags flags) const;

    // --- Reading the data.

    void GetDataBytes(void* buffer, Size size) const;
    // Copies the data as type into the buffer, coercing (quietly) when needed.
    // Without an actual-size pointer the size must match (errAECorruptData), except that
    // 'pstr' and 'cstr' data may be shorter than the buffer. Answers the type
    // copied, 0 when none could be had.
    DescType GetData(void* buffer, Size size, DescType type, Size* actual, AEFlags flags) const;
    bool GetBoolean() const;
    SInt16 GetSInt16(DescType as = typeSInt16, AEFlags flags = 0) const;
    SInt32 GetSInt32(DescType as = typeSInt32, AEFlags flags = 0) const;
    OSType GetFourByteValue(DescType as, AEFlags flags) const;
    // The text; null for the missing value, and with kAEFlagQuiet when there is no text.
    CFStringRef CopyCFString(AEFlags flags) const;
    NSString* GetNSString(AEFlags flags) const;
    // The URL of a 'furl' or 'url ' descriptor (or one that coerces to them).
    CFURLRef CopyCFURL(AEFlags flags) const;
    NSURL* GetNSURL(AEFlags flags) const;
    NSData* GetNSData() const;
    Rect GetQDRect(AEFlags flags) const;
    AEQDPoint GetQDPoint(AEFlags flags) const;

    // --- Writing the data; each disposes the old contents and answers the new type.

    DescType SetBoolean(bool value);
    DescType SetSInt16(SInt16 value, DescType type = typeSInt16);
    DescType SetSInt32(SInt32 value, DescType type = typeSInt32);
    DescType SetFourCharCode(OSType value, DescType type);
    DescType SetDouble(float value);
    DescType SetCFAbsoluteTime(CFAbsoluteTime time);
    DescType SetCFString(CFStringRef string);
    DescType SetNSString(NSString* string) { return SetCFString(string); }
    // '****' picks 'furl' for a "file" URL and 'url ' for any other.
    DescType SetCFURL(CFURLRef url, DescType type);
    DescType SetNSURL(NSURL* url, DescType type) { return SetCFURL(url, type); }
    DescType SetFSRef(const FSRef* ref);
    DescType SetQDRect(const Rect& rect);
    DescType SetQDPoint(float v, float h);
    DescType SetEmptyList();
    DescType SetEmptyRecord();
    // out := the bytes as a descriptor of wanted (coerced from dataType when needed).
    static DescType SetDataCoerced(const void* data, Size size, DescType dataType, AEDesc& out, DescType wanted,
                                   AEFlags flags);
    static DescType SetDataCoercedToTypeList(const void* data, Size size, DescType dataType, AEDesc& out,
                                             DescType wanted, AEFlags flags, AETypeList* requested);

    AEDesc fDesc{typeNull, nullptr};
};

static_assert(std::is_standard_layout_v<CAEDesc> && sizeof(CAEDesc) == sizeof(AEDesc),
              "a CAEDesc must lay over an AEDesc");

// The holder of every temporary descriptor: disposes at scope end.
class CAETempDesc : public CAEDesc {
public:
    CAETempDesc() = default;
    // A duplicate of src, or empty.
    explicit CAETempDesc(const AEDesc* src);
    ~CAETempDesc() { DisposeNoThrow(); }
};
