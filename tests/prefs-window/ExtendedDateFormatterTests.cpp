// The extended date formatter: "now" and "touch" in any case read as the
// current date; anything else, even text that only begins with those words,
// is read by the pattern (and a date in the pattern reads back as written).

#include "CoreFoundation/CFDate.h"
#include "foundation/ObjectRef.h"
#include "prefs/XQExtendedDateFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(ExtendedDateFormatter, NowAndTouchAreTheCurrentDateAndOtherTextIsReadByThePattern) {
    auto formatter = Adopt(new XQExtendedDateFormatter);
    formatter->setDateFormat(NSSTR("yyyy-MM-dd HH:mm"));
    struct Row {
        const char* text;
        bool reads, isNow;
    };
    const Row rows[] = {{"now", true, true},         {"NOW", true, true},         {"Touch", true, true},
                        {" now", false, false},      {"nowhere", false, false},   {"touched", false, false},
                        {"2026-01-02 03:04", true, false}, {"", false, false}};
    for (const Row& row : rows) {
        auto text = Adopt(CFStringCreateWithCString(nullptr, row.text, kCFStringEncodingUTF8));
        CFAbsoluteTime time = 0;
        CFStringRef error = nullptr;
        const bool reads = formatter->getObjectValue(&time, text.Get(), &error);
        auto held = Adopt(error);
        EXPECT_EQ(reads, row.reads) << row.text;
        EXPECT_EQ(held.Get() != nullptr, !row.reads) << row.text;
        if (row.isNow) {  // the clock's date, not a time measured
            EXPECT_LT(std::fabs(time - CFAbsoluteTimeGetCurrent()), 60.0) << row.text;
        } else if (row.reads) {
            EXPECT_EQ(CFStringGetUTF8(formatter->stringFromAbsoluteTime(time)), row.text);
        }
    }
}

}  // namespace
