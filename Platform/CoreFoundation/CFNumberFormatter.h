#pragma once
// CFNumberFormatter: numbers as text for a locale (on ICU), in the decimal
// style with the locale's grouping, or plainly. Only whole numbers are
// formatted here (the callers count things).

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFLocale.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"

#include <memory>
#include <string>

using CFNumberFormatterStyle = CFIndex;
enum : CFNumberFormatterStyle {
    kCFNumberFormatterNoStyle = 0,
    kCFNumberFormatterDecimalStyle = 1,
};

class NSNumberFormatter : public NSObject {
public:
    NSNumberFormatter(const NSLocale* locale, CFNumberFormatterStyle style);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;

    // The value as text (+1); null when the locale's formatter cannot be made.
    CFStringRef copyStringFromInteger(SInt64 value) const;

    struct Engine;  // the ICU formatter, opaque here

protected:
    ~NSNumberFormatter() override;

private:
    std::string fLocaleID;
    CFNumberFormatterStyle fStyle;
    std::unique_ptr<Engine> fEngine;
};
using CFNumberFormatterRef = NSNumberFormatter*;

CFTypeID CFNumberFormatterGetTypeID();
// Null when no formatter can be made for the locale (null: the system's).
CFNumberFormatterRef CFNumberFormatterCreate(CFAllocatorRef alloc, CFLocaleRef locale, CFNumberFormatterStyle style);
// The value at valuePtr (integer types only) as text, +1; null for another type.
CFStringRef CFNumberFormatterCreateStringWithValue(CFAllocatorRef alloc, CFNumberFormatterRef formatter,
                                                   CFNumberType numberType, const void* valuePtr);
