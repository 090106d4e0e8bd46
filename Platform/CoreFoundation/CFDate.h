/*
 * Declares the date object, the offsets between epochs and the C functions over the same object.
 * The inline members show the scheme: one stored number is returned as it is or shifted by a
 * constant, and the other methods build on it.
 */
#pragma once
// CFDate / NSDate: a point in time, kept as seconds since the reference date
// 2001-01-01 00:00:00 UTC (CFAbsoluteTime).

#include "CoreFoundation/CFBase.h"

class NSDate;
using CFDateRef = const NSDate*;

// From 1970 to 2001 there are 31 years with 8 leap days, so 11323 days of 86400 seconds.
constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;
// 97 years with 25 leap days make 35430 days of 86400 seconds.
constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1904 = 3061152000.0;
constexpr NSTimeInterval NSTimeIntervalSince1970 = kCFAbsoluteTimeIntervalSince1970;

// The current time (from the system's real-time clock).
CFAbsoluteTime CFAbsoluteTimeGetCurrent();

class NSDate : public NSObject {
public:
    explicit NSDate(CFAbsoluteTime time) : fTime(time) {}

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    // "2001-01-01 00:00:00 +0000"
    CFStringRef copyDescription() const override;

    static NSDate* date();
    static NSDate* dateWithTimeIntervalSinceNow(NSTimeInterval seconds);
    static NSDate* dateWithTimeIntervalSince1970(NSTimeInterval seconds);
    static NSDate* dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds);
    static NSDate* dateWithTimeInterval(NSTimeInterval seconds, const NSDate* sinceDate);
    static NSDate* distantPast();
    static NSDate* distantFuture();

    NSTimeInterval timeIntervalSinceReferenceDate() const { return fTime; }
    // The reference date itself, stored as 0, gives 978307200.
    NSTimeInterval timeIntervalSince1970() const { return fTime + kCFAbsoluteTimeIntervalSince1970; }
    NSTimeInterval timeIntervalSinceNow() const;
    NSTimeInterval timeIntervalSinceDate(const NSDate* other) const;
    NSDate* dateByAddingTimeInterval(NSTimeInterval seconds) const;
    NSComparisonResult compare(const NSDate* other) const;
    bool isEqualToDate(const NSDate* other) const;
    NSDate* earlierDate(const NSDate* other) const;
    NSDate* laterDate(const NSDate* other) const;

protected:
    // Protected, so outside code cannot delete a date or put one on the stack; its lifetime runs
    // through reference counting.
    ~NSDate() override = default;

private:
    // Set by the constructor and changed by no method, so the hash of a date stays the same for
    // its whole life.
    CFAbsoluteTime fTime;
};

CFTypeID CFDateGetTypeID();
CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);
CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate);
CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void* context);
