#pragma once
// CAERecord: keyed access to a record (an event's parameters included), typed
// getters with defaults and typed putters; CAETempRecord, born an empty record.
//
// A missing keyword is errAEDescNotFound with 'erob' naming the keyword (quiet with
// kAEFlagQuiet: the getters then answer their default); a failed coercion is
// errAECoercionFail with 'errt' (quiet with kAEFlagCoercionQuiet). A holder that is not a
// record where a keyword is asked for (an object specifier, an insertion
// location) is read through a copy coerced to a record.

#include "scripting/CAEList.h"

class NSDate;

class CAERecord : public CAEList {
public:
    CAERecord() = default;

    static CAERecord& Over(AEDesc& desc) { return reinterpret_cast<CAERecord&>(desc); }
    static const CAERecord& Over(const AEDesc& desc) { return reinterpret_cast<const CAERecord&>(desc); }

    // Records and events stay; 'null' becomes an empty record; anything else
    // is coerced in place to 'reco'.
    DescType MakeRecord(AEFlags flags);
    CAERecord& AsRecord();

    DescType GetParamType(AEKeyword key, Size* sizeOut, DescType typeForError, AEFlags flags) const;
    // The parameter's type, 0 when it is absent.
    DescType HasKey(AEKeyword key) const;
    DescType GetParamDesc(AEKeyword key, CAEDesc& out, DescType type, AEFlags flags) const;
    // Without an actual-size pointer the data's size must equal size (errAECorruptData).
    DescType GetParamPtr(AEKeyword key, void* buffer, Size size, DescType type, Size* actual, AEFlags flags) const;
    bool DeleteParam(AEKeyword key, AEFlags flags);
    // With kAEFlagKeepExisting a keyword already present is left as it is.
    DescType PutParamDesc(AEKeyword key, const AEDesc& desc, AEFlags flags);
    DescType PutParamPtr(AEKeyword key, const void* data, Size size, DescType type, AEFlags flags);
    bool MergeParams(const AEDesc& source, bool replaceExisting);
    // Copies a true flag of source ('true' here); a false or absent one removes key here.
    bool CopyBooleanFlag(const AERecord& source, AEKeyword key);

    // --- Typed getters: the default when nothing could be had under a quiet flag.
    using CAEDesc::CopyCFString;
    using CAEDesc::CopyCFURL;
    using CAEDesc::GetBoolean;
    using CAEDesc::GetNSData;
    using CAEDesc::GetNSString;
    using CAEDesc::GetNSURL;
    using CAEDesc::GetQDPoint;
    using CAEDesc::GetQDRect;
    using CAEDesc::GetSInt16;
    using CAEDesc::GetSInt32;

    bool GetBoolean(AEKeyword key, bool defaultValue, AEFlags flags) const;
    SInt16 GetSInt16(AEKeyword key, SInt16 defaultValue, AEFlags flags) const;
    SInt32 GetSInt32(AEKeyword key, SInt32 defaultValue, AEFlags flags) const;
    UInt32 GetMagnitude(AEKeyword key, UInt32 defaultValue, AEFlags flags) const;
    OSType GetEnum(AEKeyword key, OSType defaultValue, AEFlags flags) const;
    float GetDouble(AEKeyword key, float defaultValue, AEFlags flags) const;
    Rect GetQDRect(AEKeyword key, AEFlags flags) const;
    AEQDPoint GetQDPoint(AEKeyword key, AEFlags flags) const;
    CFStringRef CopyCFString(AEKeyword key, AEFlags flags) const;
    NSString* GetNSString(AEKeyword key, AEFlags flags) const;
    NSData* GetNSData(AEKeyword key, AEFlags flags) const;
    CFURLRef CopyCFURL(AEKeyword key, AEFlags flags) const;
    NSURL* GetNSURL(AEKeyword key, AEFlags flags) const;

    // --- Typed putters; each answers the type put.
    DescType PutBoolean(AEKeyword key, bool value, AEFlags flags);
    DescType PutSInt16(AEKeyword key, SInt16 value, AEFlags flags);
    DescType PutSInt32(AEKeyword key, SInt32 value, AEFlags flags);
    DescType PutEnum(AEKeyword key, OSType value, AEFlags flags);
    // 'TEXT' without the terminator; empty for null.
    DescType PutCString(AEKeyword key, const char* text, AEFlags flags);
    DescType PutCFString(AEKeyword key, CFStringRef string, AEFlags flags);
    DescType PutCFStringOrEmpty(AEKeyword key, CFStringRef string, AEFlags flags);
    DescType PutURLString(AEKeyword key, NSURL* url, AEFlags flags);
    // 'furl' for a file URL, else 'url ': the bytes of the absolute URL.
    DescType PutURL(AEKeyword key, NSURL* url, AEFlags flags);
    DescType PutFSRef(AEKeyword key, const FSRef* ref, AEFlags flags);
    DescType PutNSData(AEKeyword key, NSData* data, AEFlags flags);
    DescType PutCFAbsoluteTime(AEKeyword key, CFAbsoluteTime time);
    DescType PutNSDate(AEKeyword key, NSDate* date);
    DescType PutDouble(AEKeyword key, float value);
    DescType PutQDRect(AEKeyword key, const Rect& rect);
    DescType PutQDPoint(AEKeyword key, float v, float h);
};

class CAETempRecord : public CAERecord {
public:
    // An empty record.
    CAETempRecord();
    // A copy of src coerced to 'reco', quietly: 'null' when that is impossible.
    explicit CAETempRecord(const AEDesc& src);
};
