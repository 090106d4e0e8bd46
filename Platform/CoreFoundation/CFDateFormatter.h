#pragma once
// CFDateFormatter / NSDateFormatter and CFTimeZone / NSTimeZone: dates as text
// for a locale, by style or by a format pattern (Unicode date-format
// patterns, as the platform takes them), in a time zone.

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFLocale.h"
#include "CoreFoundation/CFString.h"

#include <memory>
#include <string>

// ---------------------------------------------------------------------------
// Time zones.

class NSTimeZone : public NSObject {
public:
    // An ICU/Olson zone id ("Europe/Berlin", "GMT", "GMT+01:00").
    explicit NSTimeZone(std::u16string identifier);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;

    const std::u16string& identifier() const { return fIdentifier; }

    // --- Cocoa ---------------------------------------------------------------
    static NSTimeZone* timeZoneForSecondsFromGMT(NSInteger seconds);
    static NSTimeZone* timeZoneWithName(const NSString* name);  // null when unknown
    static NSTimeZone* systemTimeZone();
    static NSTimeZone* defaultTimeZone() { return systemTimeZone(); }
    static NSTimeZone* localTimeZone() { return systemTimeZone(); }
    NSString* name() const;
    // The offset from GMT at the given time.
    NSInteger secondsFromGMTAtAbsoluteTime(CFAbsoluteTime at) const;

protected:
    ~NSTimeZone() override = default;

private:
    std::u16string fIdentifier;
};
using CFTimeZoneRef = const NSTimeZone*;

CFTypeID CFTimeZoneGetTypeID();
CFTimeZoneRef CFTimeZoneCopySystem();
CFTimeZoneRef CFTimeZoneCopyDefault();
CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef alloc, CFTimeInterval interval);
CFTimeZoneRef CFTimeZoneCreateWithName(CFAllocatorRef alloc, CFStringRef name, Boolean tryAbbrev);
CFStringRef CFTimeZoneGetName(CFTimeZoneRef zone);  // not owned
CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef zone, CFAbsoluteTime at);

// ---------------------------------------------------------------------------
// Date formatters.

using CFDateFormatterStyle = CFIndex;
enum : CFDateFormatterStyle {
    kCFDateFormatterNoStyle = 0,
    kCFDateFormatterShortStyle = 1,
    kCFDateFormatterMediumStyle = 2,
    kCFDateFormatterLongStyle = 3,
    kCFDateFormatterFullStyle = 4,
};
using NSDateFormatterStyle = NSUInteger;
enum : NSDateFormatterStyle {
    NSDateFormatterNoStyle = 0,
    NSDateFormatterShortStyle = 1,
    NSDateFormatterMediumStyle = 2,
    NSDateFormatterLongStyle = 3,
    NSDateFormatterFullStyle = 4,
};

class NSDateFormatter : public NSObject {
public:
    NSDateFormatter();  // current locale, no styles, the system time zone
    NSDateFormatter(const NSLocale* locale, CFDateFormatterStyle dateStyle, CFDateFormatterStyle timeStyle);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;

    // --- Cocoa ---------------------------------------------------------------
    void setDateFormat(const NSString* format);
    NSString* dateFormat() const;  // the pattern in use (from the styles when none was set)
    void setLocale(const NSLocale* locale);
    void setTimeZone(const NSTimeZone* zone);
    void setDateStyle(NSDateFormatterStyle style);
    void setTimeStyle(NSDateFormatterStyle style);
    // The date as text; null when the formatter cannot be made.
    NSString* stringFromDate(const NSDate* date) const;
    NSString* stringFromAbsoluteTime(CFAbsoluteTime time) const;
    // The same, new (+1).
    CFStringRef copyStringFromAbsoluteTime(CFAbsoluteTime time) const;
    // getObjectValue:forString:errorDescription: for a date: the whole text
    // read in the formatter's pattern into *time; false (and *error, when
    // asked, a new description, +1) when it does not read.
    virtual bool getObjectValue(CFAbsoluteTime* time, const NSString* text, CFStringRef* error) const;

    struct Engine;  // the ICU formatter, opaque here

protected:
    ~NSDateFormatter() override;

private:
    Engine& engine() const;  // (re)made after a change

    std::string fLocaleID;
    CFDateFormatterStyle fDateStyle = kCFDateFormatterNoStyle;
    CFDateFormatterStyle fTimeStyle = kCFDateFormatterNoStyle;
    std::u16string fPattern;
    bool fHasPattern = false;
    std::u16string fZoneID;
    mutable std::unique_ptr<Engine> fEngine;
};
using CFDateFormatterRef = NSDateFormatter*;

extern const CFStringRef kCFDateFormatterTimeZone;

CFTypeID CFDateFormatterGetTypeID();
CFDateFormatterRef CFDateFormatterCreate(CFAllocatorRef alloc, CFLocaleRef locale, CFDateFormatterStyle dateStyle,
                                         CFDateFormatterStyle timeStyle);
void CFDateFormatterSetFormat(CFDateFormatterRef formatter, CFStringRef formatString);
CFStringRef CFDateFormatterGetFormat(CFDateFormatterRef formatter);  // not owned (autoreleased)
// kCFDateFormatterTimeZone takes a CFTimeZoneRef; other keys are ignored.
void CFDateFormatterSetProperty(CFDateFormatterRef formatter, CFStringRef key, CFTypeRef value);
CFStringRef CFDateFormatterCreateStringWithAbsoluteTime(CFAllocatorRef alloc, CFDateFormatterRef formatter,
                                                        CFAbsoluteTime at);
CFStringRef CFDateFormatterCreateStringWithDate(CFAllocatorRef alloc, CFDateFormatterRef formatter, CFDateRef date);
