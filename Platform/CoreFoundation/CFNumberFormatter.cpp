/*
 * Formats whole numbers as locale text through one ICU number format, opened in the constructor
 * and held for the object's life. The C functions are thin: one fills in a default locale, the
 * other reads the value by its type and widens it to 64 bits for copyStringFromInteger. If ICU
 * could not open the format, conversions give null.
 */
#include "CoreFoundation/CFNumberFormatter.h"

#include "CoreFoundation/CFStringInternal.h"

#include <unicode/unum.h>

struct NSNumberFormatter::Engine {
    UNumberFormat* format = nullptr;
    ~Engine() {
        if (format)
            unum_close(format);
    }
};

NSNumberFormatter::NSNumberFormatter(const NSLocale* locale, CFNumberFormatterStyle style)
    : fLocaleID(cfstr::LocaleIdentifier(locale, true)), fStyle(style), fEngine(std::make_unique<Engine>()) {
    UErrorCode status = U_ZERO_ERROR;
    // The decimal style takes its pattern from the locale, so 1234567 becomes "1,234,567" in US
    // English; the pattern "0" has no grouping and gives "1234567". The -1 says the pattern is
    // null-terminated.
    fEngine->format = unum_open(style == kCFNumberFormatterDecimalStyle ? UNUM_DECIMAL : UNUM_PATTERN_DECIMAL,
                                style == kCFNumberFormatterDecimalStyle ? nullptr : u"0", -1, fLocaleID.c_str(),
                                nullptr, &status);
    // Nulling the handle lets later code test the pointer alone and keeps ~Engine from closing it
    // twice.
    if (U_FAILURE(status) && fEngine->format) {
        unum_close(fEngine->format);
        fEngine->format = nullptr;
    }
}

// Defined here because unique_ptr needs the complete Engine to delete it.
NSNumberFormatter::~NSNumberFormatter() = default;

CFTypeID NSNumberFormatter::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("CFNumberFormatter");
    return typeID;
}

CFTypeID NSNumberFormatter::typeID() const { return TypeID(); }

CFStringRef NSNumberFormatter::copyStringFromInteger(SInt64 value) const {
    if (!fEngine->format)
        return nullptr;
    // The longest grouped value in US English, -9,223,372,036,854,775,808, takes 26 units, so one
    // call usually suffices.
    std::u16string text(32, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length =
        unum_formatInt64(fEngine->format, value, text.data(), int32_t(text.size()), nullptr, &status);
    // On overflow ICU still returns the length needed. The status must be reset, since ICU calls
    // do nothing when entered with a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        text.assign(size_t(length), u'\0');
        status = U_ZERO_ERROR;
        length = unum_formatInt64(fEngine->format, value, text.data(), int32_t(text.size()), nullptr, &status);
    }
    if (U_FAILURE(status))
        return nullptr;
    text.resize(size_t(length));
    return new NSString(std::move(text));
}

CFTypeID CFNumberFormatterGetTypeID() { return NSNumberFormatter::TypeID(); }

CFNumberFormatterRef CFNumberFormatterCreate(CFAllocatorRef, CFLocaleRef locale, CFNumberFormatterStyle style) {
    return new NSNumberFormatter(locale ? locale : NSLocale::systemLocale(), style);
}

CFStringRef CFNumberFormatterCreateStringWithValue(CFAllocatorRef, CFNumberFormatterRef formatter,
                                                   CFNumberType numberType, const void* valuePtr) {
    if (!formatter || !valuePtr)
        return nullptr;
    // The type decides how many bytes are read from valuePtr, so it must match what the caller
    // stored there.
    switch (numberType) {
        case kCFNumberSInt16Type:
            return formatter->copyStringFromInteger(*static_cast<const SInt16*>(valuePtr));
        case kCFNumberSInt32Type:
        case kCFNumberIntType:
            return formatter->copyStringFromInteger(*static_cast<const SInt32*>(valuePtr));
        case kCFNumberSInt64Type:
        case kCFNumberLongType:
        case kCFNumberCFIndexType:
            return formatter->copyStringFromInteger(*static_cast<const SInt64*>(valuePtr));
        default:
            return nullptr;
    }
}
