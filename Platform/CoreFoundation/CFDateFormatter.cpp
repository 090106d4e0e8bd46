/*
 * Turns times into text and back through ICU, and wraps ICU zone identifiers as time zone objects.
 * A formatter holds plain settings: locale, styles, pattern and zone. The first call that needs
 * ICU builds an engine from them, and later calls reuse it. Setters therefore drop the engine, so
 * the next use picks up the change. Times cross between seconds since 2001 and ICU's milliseconds
 * since 1970 on the way in and out.
 */
#include "CoreFoundation/CFDateFormatter.h"

#include "CoreFoundation/CFStringInternal.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr double kSecondsFrom1970To2001 = 978307200.0;

// ICU counts milliseconds from 1970, so time 0 becomes 978307200000.
UDate ToUDate(CFAbsoluteTime time) { return (time + kSecondsFrom1970To2001) * 1000.0; }

UDateFormatStyle ICUStyle(CFDateFormatterStyle style) {
    switch (style) {
    case kCFDateFormatterShortStyle:
        return UDAT_SHORT;
    case kCFDateFormatterMediumStyle:
        return UDAT_MEDIUM;
    case kCFDateFormatterLongStyle:
        return UDAT_LONG;
    case kCFDateFormatterFullStyle:
        return UDAT_FULL;
    // The no-style value lands here too and leaves that half out of the output.
    default:
        return UDAT_NONE;
    }
}

// Asks ICU on each call and falls back to GMT. A name that exactly fills the buffer has no
// terminator, which ICU reports as a warning rather than a failure, so the string is built from
// the returned length.
std::u16string SystemZoneID() {
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucal_getDefaultTimeZone(buffer, 128, &status);
    if (U_FAILURE(status) || n <= 0)
        return u"GMT";
    return std::u16string(buffer, static_cast<size_t>(std::min(n, 128)));
}

// "GMT", or "GMT+hh:mm" / "GMT-hh:mm" for whole minutes.
std::u16string ZoneIDForOffset(long seconds) {
    if (seconds == 0)
        return u"GMT";
    // Seconds beyond a whole minute are dropped. For -19800 this gives 330 minutes, which prints
    // as GMT-05:30; the sign is taken from the original value.
    long minutes = std::labs(seconds) / 60;
    char text[32];
    std::snprintf(text, sizeof text, "GMT%c%02ld:%02ld", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace

// ---------------------------------------------------------------------------
// NSTimeZone

NSTimeZone::NSTimeZone(std::u16string identifier) : fIdentifier(std::move(identifier)) {}

CFTypeID NSTimeZone::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFTimeZone");
    return typeID;
}

CFTypeID NSTimeZone::typeID() const { return TypeID(); }

CFHashCode NSTimeZone::hash() const { return std::hash<std::u16string>()(fIdentifier); }

bool NSTimeZone::isEqual(const NSObject* other) const {
    auto* zone = dynamic_cast<const NSTimeZone*>(other);
    return zone && zone->fIdentifier == fIdentifier;
}

NSTimeZone* NSTimeZone::timeZoneForSecondsFromGMT(NSInteger seconds) {
    return static_cast<NSTimeZone*>((new NSTimeZone(ZoneIDForOffset(seconds)))->autorelease());
}

// The create function returns an owned reference, or null for a name it rejects. CFAutorelease
// hands that reference to the pool.
NSTimeZone* NSTimeZone::timeZoneWithName(const NSString* name) {
    CFTimeZoneRef zone = CFTimeZoneCreateWithName(kCFAllocatorDefault, name, false);
    return zone ? const_cast<NSTimeZone*>(static_cast<const NSTimeZone*>(CFAutorelease(zone))) : nullptr;
}

// One shared object, built on the first call and marked immortal. Its identifier is read once, so
// a later change of the default zone does not show here.
NSTimeZone* NSTimeZone::systemTimeZone() {
    static NSTimeZone* zone = [] {
        auto* z = new NSTimeZone(SystemZoneID());
        z->makeImmortal();
        return z;
    }();
    return zone;
}

NSString* NSTimeZone::name() const { return cfstr::Autoreleased(fIdentifier); }

// Asks ICU for the offset in force at the given moment, daylight saving included: 3600000 ms of
// zone plus 3600000 ms of summer time gives 7200. A failure returns 0, the same as GMT.
NSInteger NSTimeZone::secondsFromGMTAtAbsoluteTime(CFAbsoluteTime at) const {
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* calendar = ucal_open(fIdentifier.data(), static_cast<int32_t>(fIdentifier.size()), "", UCAL_GREGORIAN,
                                    &status);
    if (U_FAILURE(status))
        return 0;
    ucal_setMillis(calendar, ToUDate(at), &status);
    int32_t zone = ucal_get(calendar, UCAL_ZONE_OFFSET, &status);
    int32_t dst = ucal_get(calendar, UCAL_DST_OFFSET, &status);
    // Closed before the status is looked at, so a failed query does not leak the calendar. ICU
    // calls do nothing once the status is a failure, which lets one check cover all three.
    ucal_close(calendar);
    return U_SUCCESS(status) ? (zone + dst) / 1000 : 0;
}

CFTypeID CFTimeZoneGetTypeID() { return NSTimeZone::TypeID(); }

// The shared zone is retained so that the caller gets a reference to release, as the Copy name
// promises.
CFTimeZoneRef CFTimeZoneCopySystem() { return static_cast<CFTimeZoneRef>(NSTimeZone::systemTimeZone()->retain()); }

CFTimeZoneRef CFTimeZoneCopyDefault() { return CFTimeZoneCopySystem(); }

CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef, CFTimeInterval interval) {
    // Fractions are rounded to the nearest second first, then cut to whole minutes: 19800.4
    // becomes GMT+05:30.
    return new NSTimeZone(ZoneIDForOffset(std::lround(interval)));
}

CFTimeZoneRef CFTimeZoneCreateWithName(CFAllocatorRef, CFStringRef name, Boolean) {
    if (!name || name->length() == 0)
        return nullptr;
    // Known to the zone database? (An unknown id canonicalises to nothing.)
    UChar canonical[128];
    // ICU requires this output, but it does not affect the result, so custom offset names that ICU
    // can canonicalise are accepted as well.
    UBool isSystem = false;
    UErrorCode status = U_ZERO_ERROR;
    ucal_getCanonicalTimeZoneID(name->units(), static_cast<int32_t>(name->length()), canonical, 128, &isSystem,
                                &status);
    if (U_FAILURE(status))
        return nullptr;
    // Keeps the name as the caller spelled it. The canonical form only serves as the test, so an
    // alias and its canonical name make unequal zones.
    return new NSTimeZone(std::u16string(name->view()));
}

CFStringRef CFTimeZoneGetName(CFTimeZoneRef zone) { return zone ? zone->name() : nullptr; }

CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef zone, CFAbsoluteTime at) {
    return zone ? static_cast<CFTimeInterval>(zone->secondsFromGMTAtAbsoluteTime(at)) : 0.0;
}

// ---------------------------------------------------------------------------
// NSDateFormatter

struct NSDateFormatter::Engine {
    // Stays null when ICU could not open a formatter; users of engine() must check it.
    UDateFormat* format = nullptr;
    ~Engine() {
        if (format)
            udat_close(format);
    }
};

NSDateFormatter::NSDateFormatter()
    : NSDateFormatter(NSLocale::currentLocale(), kCFDateFormatterNoStyle, kCFDateFormatterNoStyle) {}

// Only records the settings; ICU is not opened until engine() is first called. The zone starts as
// the system zone of this moment.
NSDateFormatter::NSDateFormatter(const NSLocale* locale, CFDateFormatterStyle dateStyle,
                                 CFDateFormatterStyle timeStyle)
    : fLocaleID(cfstr::LocaleIdentifier(locale, true)),
      fDateStyle(dateStyle),
      fTimeStyle(timeStyle),
      fZoneID(SystemZoneID()) {}

// Defaulted here rather than in the header because destroying the engine needs the complete Engine
// type.
NSDateFormatter::~NSDateFormatter() = default;

CFTypeID NSDateFormatter::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFDateFormatter");
    return typeID;
}

CFTypeID NSDateFormatter::typeID() const { return TypeID(); }

// Builds the ICU formatter on first use and keeps it. A failed open is kept too, as an Engine with
// a null format, so it is not retried until a setter resets it. The reference is valid only until
// then.
NSDateFormatter::Engine& NSDateFormatter::engine() const {
    if (fEngine)
        return *fEngine;
    fEngine = std::make_unique<Engine>();
    UErrorCode status = U_ZERO_ERROR;
    UDateFormatStyle dateStyle = ICUStyle(fDateStyle), timeStyle = ICUStyle(fTimeStyle);
    // A pattern outranks the styles. With neither date nor time style there is nothing for ICU to
    // derive, so fPattern is used even if it is empty.
    if (fHasPattern || (dateStyle == UDAT_NONE && timeStyle == UDAT_NONE)) {
        fEngine->format = udat_open(UDAT_PATTERN, UDAT_PATTERN, fLocaleID.c_str(), fZoneID.data(),
                                    static_cast<int32_t>(fZoneID.size()), fPattern.data(),
                                    static_cast<int32_t>(fPattern.size()), &status);
    } else {
        // ICU takes the time style before the date style.
        fEngine->format = udat_open(timeStyle, dateStyle, fLocaleID.c_str(), fZoneID.data(),
                                    static_cast<int32_t>(fZoneID.size()), nullptr, 0, &status);
    }
    if (U_FAILURE(status)) {
        if (fEngine->format)
            udat_close(fEngine->format);
        fEngine->format = nullptr;
    }
    return *fEngine;
}

// The pattern applies until a style setter clears fHasPattern. Those setters keep fPattern itself,
// so it takes effect again if both styles end up as none.
void NSDateFormatter::setDateFormat(const NSString* format) {
    fPattern = CFStringGetU16(format);
    fHasPattern = true;
    fEngine.reset();
}

// Reports the pattern ICU really uses, so a formatter set up by styles also returns one. Without
// an ICU formatter it falls back to the stored pattern.
NSString* NSDateFormatter::dateFormat() const {
    Engine& e = engine();
    if (!e.format)
        return cfstr::Autoreleased(fPattern);
    std::u16string pattern(64, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = udat_toPattern(e.format, false, pattern.data(), static_cast<int32_t>(pattern.size()), &status);
    // On overflow ICU returns the full length needed, so the second call fits exactly. It leaves
    // no room for a terminator, which is only a warning. The same two steps appear in
    // copyStringFromAbsoluteTime.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        pattern.assign(static_cast<size_t>(n), u'\0');
        status = U_ZERO_ERROR;
        n = udat_toPattern(e.format, false, pattern.data(), n, &status);
    }
    // Cuts off the unused tail of the buffer; a failure gives an empty string.
    pattern.resize(U_SUCCESS(status) ? static_cast<size_t>(n) : 0);
    return cfstr::Autoreleased(std::move(pattern));
}

void NSDateFormatter::setLocale(const NSLocale* locale) {
    fLocaleID = cfstr::LocaleIdentifier(locale, true);
    fEngine.reset();
}

void NSDateFormatter::setTimeZone(const NSTimeZone* zone) {
    // Null goes back to the system zone, read afresh.
    fZoneID = zone ? zone->identifier() : SystemZoneID();
    fEngine.reset();
}

void NSDateFormatter::setDateStyle(NSDateFormatterStyle style) {
    fDateStyle = static_cast<CFDateFormatterStyle>(style);
    // Choosing a style ends the rule of an explicit pattern, otherwise the new style would have no
    // effect.
    fHasPattern = false;
    fEngine.reset();
}

void NSDateFormatter::setTimeStyle(NSDateFormatterStyle style) {
    fTimeStyle = static_cast<CFDateFormatterStyle>(style);
    fHasPattern = false;
    fEngine.reset();
}

NSString* NSDateFormatter::stringFromDate(const NSDate* date) const {
    return date ? stringFromAbsoluteTime(date->timeIntervalSinceReferenceDate()) : nullptr;
}

NSString* NSDateFormatter::stringFromAbsoluteTime(CFAbsoluteTime time) const {
    CFStringRef text = copyStringFromAbsoluteTime(time);
    return text ? const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(text))) : nullptr;
}

// Succeeds only if the whole text is a date. With the pattern yyyy-MM-dd, "2001-01-01x" stops at
// position 10 of 11 and is refused. On failure time is left unwritten, and the error string, if
// asked for, is the caller's to release.
bool NSDateFormatter::getObjectValue(CFAbsoluteTime* time, const NSString* text, CFStringRef* error) const {
    if (error)
        *error = nullptr;
    UDateFormat* format = engine().format;
    const std::u16string_view units = text ? text->view() : std::u16string_view();
    UErrorCode status = U_ZERO_ERROR;
    int32_t position = 0;
    // ICU is called only with a formatter and some text; position then moves to where parsing
    // stopped.
    const UDate date = format && !units.empty()
                           ? udat_parse(format, units.data(), static_cast<int32_t>(units.size()), &position, &status)
                           : 0;
    if (!format || units.empty() || U_FAILURE(status) || position != static_cast<int32_t>(units.size())) {
        if (error)
            *error = CFStringCreateWithCString(nullptr, "Invalid date", kCFStringEncodingUTF8);
        return false;
    }
    // The reverse of ToUDate: 978307201500 ms becomes 1.5.
    if (time)
        *time = date / 1000.0 - kSecondsFrom1970To2001;
    return true;
}

// Returns a string the caller must release, or null when ICU has no formatter or fails.
// stringFromAbsoluteTime wraps this for callers that expect an autoreleased result.
CFStringRef NSDateFormatter::copyStringFromAbsoluteTime(CFAbsoluteTime at) const {
    UDateFormat* format = engine().format;
    if (!format)
        return nullptr;
    std::u16string text(64, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = udat_format(format, ToUDate(at), text.data(), static_cast<int32_t>(text.size()), nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        text.assign(static_cast<size_t>(n), u'\0');
        status = U_ZERO_ERROR;
        n = udat_format(format, ToUDate(at), text.data(), n, nullptr, &status);
    }
    if (U_FAILURE(status))
        return nullptr;
    text.resize(static_cast<size_t>(n));
    return new NSString(std::move(text));
}

const CFStringRef kCFDateFormatterTimeZone = CFSTR("kCFDateFormatterTimeZone");

CFTypeID CFDateFormatterGetTypeID() { return NSDateFormatter::TypeID(); }

CFDateFormatterRef CFDateFormatterCreate(CFAllocatorRef, CFLocaleRef locale, CFDateFormatterStyle dateStyle,
                                         CFDateFormatterStyle timeStyle) {
    // Null selects the system locale here, while the default constructor uses the current one.
    return new NSDateFormatter(locale ? locale : NSLocale::systemLocale(), dateStyle, timeStyle);
}

void CFDateFormatterSetFormat(CFDateFormatterRef formatter, CFStringRef formatString) {
    if (formatter)
        formatter->setDateFormat(formatString);
}

CFStringRef CFDateFormatterGetFormat(CFDateFormatterRef formatter) {
    return formatter ? formatter->dateFormat() : nullptr;
}

void CFDateFormatterSetProperty(CFDateFormatterRef formatter, CFStringRef key, CFTypeRef value) {
    if (!formatter || !key)
        return;
    // Only the time zone key has an effect; others are ignored. A value that casts to null resets
    // the formatter to the system zone.
    if (CFEqual(key, kCFDateFormatterTimeZone))
        formatter->setTimeZone(NSDynamicCast<NSTimeZone>(value));
}

CFStringRef CFDateFormatterCreateStringWithAbsoluteTime(CFAllocatorRef, CFDateFormatterRef formatter,
                                                        CFAbsoluteTime at) {
    return formatter ? formatter->copyStringFromAbsoluteTime(at) : nullptr;
}

CFStringRef CFDateFormatterCreateStringWithDate(CFAllocatorRef, CFDateFormatterRef formatter, CFDateRef date) {
    return formatter && date ? formatter->copyStringFromAbsoluteTime(date->timeIntervalSinceReferenceDate()) : nullptr;
}
