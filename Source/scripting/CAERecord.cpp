// Record holders: keyed access, typed getters and putters.

#include "scripting/CAERecord.h"

#include "CoreServices/DateTimeUtils.h"
#include "foundation/AEMergeRecords.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CFUtilities.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Runs a keyed access on desc; when desc is not a record (-1704) it runs again
// on a copy of desc coerced to a record (an empty record when it has no such
// form, so that the keyword is then simply missing).
template <class Access> OSErr WithRecordRetry(const AEDesc& desc, Access&& access) {
    OSErr err = access(desc);
    if (err != errAENotAEDesc)
        return err;
    CAERecord copy;
    CAEDesc::CoerceTo(desc, copy.fDesc, typeAERecord, kAEFlagCoercionQuiet | kAEFlagEmptyTarget);
    copy.MakeRecord(0);
    return access(copy.fDesc);
}

// The answer of a keyed read: the type, 0 for a quiet failure, else raised.
DescType KeyedReadResult(OSErr err, DescType typeRead, DescType typeAsked, AEKeyword key, AEFlags flags) {
    if (err == noErr)
        return typeRead;
    if ((err == errAEDescNotFound && (flags & kAEFlagQuiet)) ||
        (err == errAECoercionFail && (flags & kAEFlagCoercionQuiet)))
        return 0;
    RaiseAEParamError(CODE_LOCATION, err, typeAsked, key);
    return 0;
}

}  // namespace

DescType CAERecord::MakeRecord(AEFlags flags) {
    switch (GetType()) {
    case typeAppleEvent:
    case typeAERecord: return GetType();
    case typeNull:
        InitList(kInitRecord);
        return GetType();
    default: return CoerceInPlace(typeAERecord, flags);
    }
}

CAERecord& CAERecord::AsRecord() {
    MakeRecord(0);
    return *this;
}

DescType CAERecord::GetParamType(AEKeyword key, Size* sizeOut, DescType typeForError, AEFlags flags) const {
    DescType typeCode = 0;
    OSErr err = WithRecordRetry(fDesc, [&](const AEDesc& record) {
        return AESizeOfParam(&record, key, &typeCode, sizeOut);
    });
    if (err && sizeOut)
        *sizeOut = 0;
    if (err == errAEDescNotFound && (flags & kAEFlagQuiet))
        return 0;
    RaiseAEParamError(CODE_LOCATION, err, typeForError, key);
    return typeCode;
}

DescType CAERecord::HasKey(AEKeyword key) const { return GetParamType(key, nullptr, typeWildCard, kAEFlagQuiet); }

DescType CAERecord::GetParamDesc(AEKeyword key, CAEDesc& out, DescType type, AEFlags flags) const {
    CAETempDesc value;  // out may be this very record
    OSErr err = WithRecordRetry(fDesc, [&](const AEDesc& record) {
        value.Dispose();
        return AEGetParamDesc(&record, key, type, value.Ptr());
    });
    out.Adopt(value);
    return KeyedReadResult(err, out.GetType(), type, key, flags);
}

DescType CAERecord::GetParamPtr(AEKeyword key, void* buffer, Size size, DescType type, Size* actual,
                                AEFlags flags) const {
    DescType typeCode = 0;
    Size dataSize = 0;
    OSErr err = WithRecordRetry(fDesc, [&](const AEDesc& record) {
        return AEGetParamPtr(&record, key, type, &typeCode, buffer, size, &dataSize);
    });
    if (actual)
        *actual = err ? 0 : dataSize;
    else if (err == noErr && dataSize != size)
        err = errAECorruptData;
    return KeyedReadResult(err, typeCode, type, key, flags);
}

bool CAERecord::DeleteParam(AEKeyword key, AEFlags flags) {
    OSErr err = IsNull() ? errAEDescNotFound : AEDeleteParam(&fDesc, key);
    if (err == errAEDescNotFound && (flags & kAEFlagQuiet))
        return true;
    RaiseAEParamError(CODE_LOCATION, err, 0, key);
    return true;
}

DescType CAERecord::PutParamDesc(AEKeyword key, const AEDesc& desc, AEFlags flags) {
    if (flags & kAEFlagKeepExisting) {
        if (DescType existing = HasKey(key))
            return existing;
    }
    RaiseAEParamError(CODE_LOCATION, AEPutParamDesc(&fDesc, key, &desc), 0, key);
    return desc.descriptorType;
}

DescType CAERecord::PutParamPtr(AEKeyword key, const void* data, Size size, DescType type, AEFlags flags) {
    if (flags & kAEFlagKeepExisting) {
        if (DescType existing = HasKey(key))
            return existing;
    }
    RaiseAEParamError(CODE_LOCATION, AEPutParamPtr(&fDesc, key, type, data, size), 0, key);
    return type;
}

bool CAERecord::MergeParams(const AEDesc& source, bool replaceExisting) {
    if (OSErr err = AEMergeRecords(source, fDesc, replaceExisting))
        RaiseOSErr(CODE_LOCATION, err);
    return true;
}

bool CAERecord::CopyBooleanFlag(const AERecord& source, AEKeyword key) {
    if (Over(source).GetBoolean(key, false, kAEFlagQuiet | kAEFlagCoercionQuiet)) {
        PutParamPtr(key, nullptr, 0, typeTrue, 0);
        return true;
    }
    DeleteParam(key, kAEFlagQuiet);
    return false;
}

// ---------------------------------------------------------------------------
// Typed getters

bool CAERecord::GetBoolean(AEKeyword key, bool defaultValue, AEFlags flags) const {
    UInt8 value = 0;
    Size actual = 0;
    if (!GetParamPtr(key, &value, sizeof value, typeBoolean, &actual, flags))
        return defaultValue;
    return value != 0;
}

SInt16 CAERecord::GetSInt16(AEKeyword key, SInt16 defaultValue, AEFlags flags) const {
    SInt16 value = 0;
    Size actual = 0;
    return GetParamPtr(key, &value, sizeof value, typeSInt16, &actual, flags) ? value : defaultValue;
}

SInt32 CAERecord::GetSInt32(AEKeyword key, SInt32 defaultValue, AEFlags flags) const {
    SInt32 value = 0;
    Size actual = 0;
    return GetParamPtr(key, &value, sizeof value, typeSInt32, &actual, flags) ? value : defaultValue;
}

UInt32 CAERecord::GetMagnitude(AEKeyword key, UInt32 defaultValue, AEFlags flags) const {
    UInt32 value = 0;
    Size actual = 0;
    return GetParamPtr(key, &value, sizeof value, typeUInt32, &actual, flags) ? value : defaultValue;
}

OSType CAERecord::GetEnum(AEKeyword key, OSType defaultValue, AEFlags flags) const {
    OSType value = 0;
    Size actual = 0;
    return GetParamPtr(key, &value, sizeof value, typeEnumerated, &actual, flags) ? value : defaultValue;
}

float CAERecord::GetDouble(AEKeyword key, float defaultValue, AEFlags flags) const {
    double value = 0;
    return GetParamPtr(key, &value, sizeof value, typeIEEE64BitFloatingPoint, nullptr, flags) ? float(value)
                                                                                                : defaultValue;
}

Rect CAERecord::GetQDRect(AEKeyword key, AEFlags flags) const {
    SInt16 edges[4] = {0, 0, 0, 0};
    if (!GetParamPtr(key, edges, sizeof edges, typeQDRectangle, nullptr, flags))
        return Rect();
    return Rect(edges[0], edges[1], edges[2], edges[3]);
}

AEQDPoint CAERecord::GetQDPoint(AEKeyword key, AEFlags flags) const {
    SInt16 point[2] = {0, 0};
    if (!GetParamPtr(key, point, sizeof point, typeQDPoint, nullptr, flags))
        return AEQDPoint();
    return AEQDPoint{float(point[0]), float(point[1])};
}

CFStringRef CAERecord::CopyCFString(AEKeyword key, AEFlags flags) const {
    OSErr err = noErr;
    CFStringRef string = CFStringCreateWithAERecord(kCFAllocatorDefault, &fDesc, key, &err);
    if (!string && !(flags & kAEFlagQuiet))
        RaiseAEParamError(CODE_LOCATION, err ? err : errAEDescNotFound, typeUnicodeText, key);
    return string;
}

NSString* CAERecord::GetNSString(AEKeyword key, AEFlags flags) const {
    CFStringRef string = CopyCFString(key, flags);
    return string ? const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(string))) : nullptr;
}

NSData* CAERecord::GetNSData(AEKeyword key, AEFlags flags) const {
    CAETempDesc data;
    if (!GetParamDesc(key, data, typeData, flags))
        return nullptr;
    return data.GetNSData();
}

// A web URL ('url ') is no file URL: the first attempt is only a probe, so that
// the second one gets its turn.
CFURLRef CAERecord::CopyCFURL(AEKeyword key, AEFlags flags) const {
    CAETempDesc url;
    if (!GetParamDesc(key, url, typeFileURL, flags | kAEFlagCoercionQuiet) &&
        !GetParamDesc(key, url, typeURL, flags))
        return nullptr;
    return url.CopyCFURL(flags);
}

NSURL* CAERecord::GetNSURL(AEKeyword key, AEFlags flags) const {
    CFURLRef url = CopyCFURL(key, flags);
    return url ? const_cast<NSURL*>(static_cast<const NSURL*>(CFAutorelease(url))) : nullptr;
}

// ---------------------------------------------------------------------------
// Typed putters

DescType CAERecord::PutBoolean(AEKeyword key, bool value, AEFlags flags) {
    return PutParamPtr(key, nullptr, 0, value ? typeTrue : typeFalse, flags);
}

DescType CAERecord::PutSInt16(AEKeyword key, SInt16 value, AEFlags flags) {
    return PutParamPtr(key, &value, sizeof value, typeSInt16, flags);
}

DescType CAERecord::PutSInt32(AEKeyword key, SInt32 value, AEFlags flags) {
    return PutParamPtr(key, &value, sizeof value, typeSInt32, flags);
}

DescType CAERecord::PutEnum(AEKeyword key, OSType value, AEFlags flags) {
    return PutParamPtr(key, &value, sizeof value, typeEnumerated, flags);
}

DescType CAERecord::PutCString(AEKeyword key, const char* text, AEFlags flags) {
    return PutParamPtr(key, text, text ? Size(std::strlen(text)) : 0, typeChar, flags);
}

DescType CAERecord::PutCFString(AEKeyword key, CFStringRef string, AEFlags flags) {
    if (!string)
        RaiseOSErr(CODE_LOCATION, paramErr);
    CFIndex length = CFStringGetLength(string);
    const UniChar* characters = CFStringGetCharactersPtr(string);
    std::unique_ptr<UniChar[]> copied;
    if (!characters && length > 0) {
        copied.reset(new (std::nothrow) UniChar[size_t(length)]);
        if (!copied)
            RaiseOSErr(CODE_LOCATION, memFullErr);
        CFStringGetCharacters(string, CFRangeMake(0, length), copied.get());
        characters = copied.get();
    }
    return PutParamPtr(key, characters, Size(length) * Size(sizeof(UniChar)), typeUnicodeText, flags);
}

DescType CAERecord::PutCFStringOrEmpty(AEKeyword key, CFStringRef string, AEFlags flags) {
    return string ? PutCFString(key, string, flags) : PutParamPtr(key, nullptr, 0, typeUnicodeText, flags);
}

DescType CAERecord::PutURLString(AEKeyword key, NSURL* url, AEFlags flags) {
    return PutCFStringOrEmpty(key, url ? url->absoluteString() : nullptr, flags);
}

DescType CAERecord::PutURL(AEKeyword key, NSURL* url, AEFlags flags) {
    if (!url)
        RaiseOSErr(CODE_LOCATION, paramErr);
    DescType type = url->isFileURL() ? DescType(typeFileURL) : DescType(typeURL);
    auto absolute = ::Adopt(CFURLCopyAbsoluteURL(url));
    auto bytes = ::Adopt(absolute ? CFURLCreateData(kCFAllocatorDefault, absolute, kCFStringEncodingUTF8, true)
                                  : nullptr);
    if (!bytes)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    return PutParamPtr(key, CFDataGetBytePtr(bytes), CFDataGetLength(bytes), type, flags);
}

DescType CAERecord::PutFSRef(AEKeyword key, const FSRef* ref, AEFlags flags) {
    if (!ref)
        RaiseOSErr(CODE_LOCATION, paramErr);
    auto url = ::Adopt(CFURLCreateFromFSRef(kCFAllocatorDefault, ref));
    if (!url)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    return PutURL(key, const_cast<NSURL*>(static_cast<const NSURL*>(url.Get())), flags);
}

DescType CAERecord::PutNSData(AEKeyword key, NSData* data, AEFlags flags) {
    return PutParamPtr(key, data ? data->bytes() : nullptr, data ? Size(data->length()) : 0, typeData, flags);
}

DescType CAERecord::PutCFAbsoluteTime(AEKeyword key, CFAbsoluteTime time) {
    LongDateTime date = 0;
    if (OSStatus err = UCConvertCFAbsoluteTimeToLongDateTime(time, &date))
        RaiseOSErr(CODE_LOCATION, err);
    return PutParamPtr(key, &date, sizeof date, typeLongDateTime, 0);
}

DescType CAERecord::PutNSDate(AEKeyword key, NSDate* date) {
    if (!date)
        RaiseOSErr(CODE_LOCATION, paramErr);
    return PutCFAbsoluteTime(key, date->timeIntervalSinceReferenceDate());
}

DescType CAERecord::PutDouble(AEKeyword key, float value) {
    double wide = value;
    return PutParamPtr(key, &wide, sizeof wide, typeIEEE64BitFloatingPoint, 0);
}

DescType CAERecord::PutQDRect(AEKeyword key, const Rect& rect) {
    CAETempDesc value;
    value.SetQDRect(rect);
    return PutParamDesc(key, value, 0);
}

DescType CAERecord::PutQDPoint(AEKeyword key, float v, float h) {
    CAETempDesc value;
    value.SetQDPoint(v, h);
    return PutParamDesc(key, value, 0);
}

// ---------------------------------------------------------------------------

CAETempRecord::CAETempRecord() { InitList(kInitRecord); }

CAETempRecord::CAETempRecord(const AEDesc& src) {
    CoerceTo(src, fDesc, typeAERecord, kAEFlagCoercionQuiet | kAEFlagEmptyTarget);
}
