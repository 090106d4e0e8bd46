/*
 * Implements points in time as a single count of seconds from the reference date, with the C
 * functions forwarding to the same methods. Dates are never changed in place: the arithmetic
 * methods return new autoreleased objects, while CFDateCreate returns one the caller must release.
 * In the difference and ordering methods a null date stands for the reference date, whereas the
 * equality tests treat null as unequal.
 */
#include "CoreFoundation/CFDate.h"

#include "CoreFoundation/CFString.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

NSDate* Autoreleased(CFAbsoluteTime time) { return static_cast<NSDate*>((new NSDate(time))->autorelease()); }

}  // namespace

CFAbsoluteTime CFAbsoluteTimeGetCurrent() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The large whole numbers are subtracted first, which leaves a smaller value and more
    // precision for the nanoseconds. A clock at 978307201 s and 500000000 ns gives 1.5.
    return static_cast<double>(now.tv_sec) - kCFAbsoluteTimeIntervalSince1970 + static_cast<double>(now.tv_nsec) * 1e-9;
}

CFTypeID NSDate::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFDate");
    return typeID;
}

CFTypeID NSDate::typeID() const { return TypeID(); }

CFHashCode NSDate::hash() const { return std::hash<double>()(fTime); }

bool NSDate::isEqual(const NSObject* other) const {
    auto* date = dynamic_cast<const NSDate*>(other);
    return date && date->fTime == fTime;
}

CFStringRef NSDate::copyDescription() const {
    // Whole seconds, rounded down, in UTC.
    double seconds = std::floor(fTime + kCFAbsoluteTimeIntervalSince1970);
    // The value is already floored, because a plain cast would round times before 1970 up: -0.5
    // would become 0 instead of -1.
    time_t unixTime = static_cast<time_t>(seconds);
    tm parts{};
    char buffer[64];
    // The bound is roughly 1.9 million years either side of 1970. gmtime_r returns null when it
    // cannot represent the year.
    if (std::fabs(seconds) > 6.0e13 || !gmtime_r(&unixTime, &parts))
        return CFStringCreateWithUTF8("(date out of range)");
    // tm counts years from 1900 and months from 0, so the reference date arrives as 101 and 0 and
    // prints as 2001-01.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d +0000", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return CFStringCreateWithUTF8(buffer);
}

NSDate* NSDate::date() { return Autoreleased(CFAbsoluteTimeGetCurrent()); }

NSDate* NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval seconds) {
    return Autoreleased(CFAbsoluteTimeGetCurrent() + seconds);
}

NSDate* NSDate::dateWithTimeIntervalSince1970(NSTimeInterval seconds) {
    return Autoreleased(seconds - kCFAbsoluteTimeIntervalSince1970);
}

NSDate* NSDate::dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) { return Autoreleased(seconds); }

NSDate* NSDate::dateWithTimeInterval(NSTimeInterval seconds, const NSDate* sinceDate) {
    return Autoreleased((sinceDate ? sinceDate->fTime : 0) + seconds);
}

// The year 1 and the year 4001, as on the platform.
NSDate* NSDate::distantPast() { return Autoreleased(-63114076800.0); }

// 2000 Gregorian years after the reference date: 730485 days of 86400 seconds.
NSDate* NSDate::distantFuture() { return Autoreleased(63113904000.0); }

NSTimeInterval NSDate::timeIntervalSinceNow() const { return fTime - CFAbsoluteTimeGetCurrent(); }

NSTimeInterval NSDate::timeIntervalSinceDate(const NSDate* other) const { return fTime - (other ? other->fTime : 0); }

NSDate* NSDate::dateByAddingTimeInterval(NSTimeInterval seconds) const { return Autoreleased(fTime + seconds); }

// A null date is ordered as time 0, so a date before 2001 sorts ahead of it.
NSComparisonResult NSDate::compare(const NSDate* other) const {
    double otherTime = other ? other->fTime : 0;
    return fTime < otherTime ? NSOrderedAscending : (fTime > otherTime ? NSOrderedDescending : NSOrderedSame);
}

bool NSDate::isEqualToDate(const NSDate* other) const { return other && other->fTime == fTime; }

// On a tie or a null argument this object wins. The result is one of the two existing objects, not
// a copy, and is not retained for the caller.
NSDate* NSDate::earlierDate(const NSDate* other) const {
    return const_cast<NSDate*>(other && other->fTime < fTime ? other : this);
}

NSDate* NSDate::laterDate(const NSDate* other) const {
    return const_cast<NSDate*>(other && other->fTime > fTime ? other : this);
}

CFTypeID CFDateGetTypeID() { return NSDate::TypeID(); }

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) { return new NSDate(at); }

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate) { return theDate->timeIntervalSinceReferenceDate(); }

// theDate must not be null, but otherDate may be, in which case the result is the time since the
// reference date.
CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate) {
    return theDate->timeIntervalSinceDate(otherDate);
}

CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void*) { return theDate->compare(otherDate); }
