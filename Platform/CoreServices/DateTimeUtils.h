#pragma once
// Date and time utilities of the Carbon core: the UTC clock in seconds since
// 1 January 1904, and conversions between that form and CFAbsoluteTime
// (seconds since 1 January 2001, UTC).

#include "CoreFoundation/CFBase.h"

#pragma pack(push, 2)
// Seconds since 1904-01-01 00:00 UTC as a 48-bit count, and 1/65536 seconds.
struct UTCDateTime {
    UInt16 highSeconds;
    UInt32 lowSeconds;
    UInt16 fraction;
};
#pragma pack(pop)
static_assert(sizeof(UTCDateTime) == 8);

using UTCDateTimePtr = UTCDateTime*;
// Seconds since 1904-01-01 00:00 in local time.
using LongDateTime = SInt64;
using OptionBits = UInt32;

enum : OptionBits {
    kUTCDefaultOptions = 0,
};

enum : OSStatus {
    kUTCUnderflowErr = -8850,
    kUTCOverflowErr = -8851,
    kIllegalClockValueErr = -8852,
};

// The current time.
OSErr GetUTCDateTime(UTCDateTime* utcDateTime, OptionBits options);

OSStatus UCConvertCFAbsoluteTimeToUTCDateTime(CFAbsoluteTime absoluteTime, UTCDateTime* utcDateTime);
OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* utcDateTime, CFAbsoluteTime* absoluteTime);

// LongDateTime counts local time, as the classic clock did: the offset of the
// local time zone at that moment is added (and taken off again on the way back).
OSStatus UCConvertCFAbsoluteTimeToLongDateTime(CFAbsoluteTime absoluteTime, LongDateTime* longDate);
OSStatus UCConvertLongDateTimeToCFAbsoluteTime(LongDateTime longDate, CFAbsoluteTime* absoluteTime);
