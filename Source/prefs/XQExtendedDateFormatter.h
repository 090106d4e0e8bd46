#pragma once
// XQExtendedDateFormatter: a date formatter for fields where the user may type
// a file date: "now" and "touch" (in any case, nothing around them) read as
// the current date and time, as the touch command sets it; any other text is
// read as the formatter's pattern reads it. Formatting is unchanged.
// Made (+1) by whoever shows the field. Any thread, one at a time.

#include "CoreFoundation/CFDateFormatter.h"

class XQExtendedDateFormatter : public NSDateFormatter {
public:
    using NSDateFormatter::NSDateFormatter;
    const char* className() const override { return "XQExtendedDateFormatter"; }
    bool getObjectValue(CFAbsoluteTime* time, const NSString* text, CFStringRef* error) const override;

protected:
    ~XQExtendedDateFormatter() override = default;
};
