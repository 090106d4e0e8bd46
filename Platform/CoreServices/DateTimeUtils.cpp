/*
 * Converts between three clocks: CFAbsoluteTime, the split UTC count in UTCDateTime, and whole
 * seconds of local time since 1904. The conversions shift a double by fixed epoch distances, and
 * the time-zone rules are consulted with the 1970 form. GetUTCDateTime feeds the system clock into
 * the first conversion, so its null and range checks apply there too.
 */
#include "CoreServices/DateTimeUtils.h"

#include <cmath>
#include <ctime>

namespace {

// Seconds from 1904-01-01 to 2001-01-01 (24107 days), and from 1970 to 2001.
constexpr double kSeconds1904To2001 = 3061152000.0;
constexpr double kSeconds1970To2001 = 978307200.0;
// The 48-bit seconds field of UTCDateTime.
constexpr double kUTCSecondsLimit = 281474976710656.0;

CFAbsoluteTime CurrentAbsoluteTime() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) - kSeconds1970To2001 + now.tv_nsec / 1e9;
}

// The offset of local time from UTC at a moment given in seconds since 1970.
long LocalOffsetAt(time_t moment) {
    tm local;
    if (!localtime_r(&moment, &local))
        return 0;
    return local.tm_gmtoff;
}

}  // namespace

OSStatus UCConvertCFAbsoluteTimeToUTCDateTime(CFAbsoluteTime absoluteTime, UTCDateTime* utcDateTime) {
    // NaN is refused here because it would compare false in both range tests below and reach the
    // integer casts.
    if (!utcDateTime || std::isnan(absoluteTime))
        return paramErr;
    double since1904 = absoluteTime + kSeconds1904To2001;
    if (since1904 < 0)
        return kUTCUnderflowErr;
    if (since1904 >= kUTCSecondsLimit)
        return kUTCOverflowErr;
    // Floor splits the value into whole seconds and a remainder: an absoluteTime of 0.5 gives
    // 3061152000.5, so highSeconds is 0, lowSeconds 3061152000 and fraction 32768.
    double whole = std::floor(since1904);
    auto seconds = static_cast<UInt64>(whole);
    auto fraction = static_cast<UInt32>(std::floor((since1904 - whole) * 65536.0));
    utcDateTime->highSeconds = static_cast<UInt16>(seconds >> 32);
    utcDateTime->lowSeconds = static_cast<UInt32>(seconds & 0xFFFFFFFFu);
    utcDateTime->fraction = static_cast<UInt16>(fraction > 0xFFFF ? 0xFFFF : fraction);
    return noErr;
}

OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* utcDateTime, CFAbsoluteTime* absoluteTime) {
    if (!utcDateTime || !absoluteTime)
        return paramErr;
    UInt64 seconds = (static_cast<UInt64>(utcDateTime->highSeconds) << 32) | utcDateTime->lowSeconds;
    *absoluteTime = static_cast<double>(seconds) - kSeconds1904To2001 + utcDateTime->fraction / 65536.0;
    return noErr;
}

OSErr GetUTCDateTime(UTCDateTime* utcDateTime, OptionBits /*options*/) {
    return UCConvertCFAbsoluteTimeToUTCDateTime(CurrentAbsoluteTime(), utcDateTime);
}

OSStatus UCConvertCFAbsoluteTimeToLongDateTime(CFAbsoluteTime absoluteTime, LongDateTime* longDate) {
    // The bound lies just under 2^53, so whole seconds stay exact in a double and fit the 64-bit
    // casts.
    if (!longDate || std::isnan(absoluteTime) || std::fabs(absoluteTime) > 9.0e15)
        return paramErr;
    double unixSeconds = std::floor(absoluteTime + kSeconds1970To2001);
    long offset = LocalOffsetAt(static_cast<time_t>(unixSeconds));
    *longDate = static_cast<LongDateTime>(std::floor(absoluteTime + kSeconds1904To2001)) + offset;
    return noErr;
}

OSStatus UCConvertLongDateTimeToCFAbsoluteTime(LongDateTime longDate, CFAbsoluteTime* absoluteTime) {
    if (!absoluteTime)
        return paramErr;
    // Read the local wall-clock time back through the time-zone rules.
    auto localUnix = static_cast<time_t>(longDate - static_cast<LongDateTime>(kSeconds1904To2001 - kSeconds1970To2001));
    tm wall;
    if (!gmtime_r(&localUnix, &wall))
        return paramErr;
    // gmtime_r merely split the number into clock fields; minus one makes mktime decide whether
    // daylight saving applied to that local time.
    wall.tm_isdst = -1;
    time_t utc = mktime(&wall);
    // Minus one is mktime's failure value but also the second before 1970, so both cases are
    // worked out from the zone offset.
    if (utc == static_cast<time_t>(-1))
        utc = localUnix - LocalOffsetAt(localUnix);
    *absoluteTime = static_cast<double>(utc) - kSeconds1970To2001;
    return noErr;
}
