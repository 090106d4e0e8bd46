/*
 * Writes a rectangle as text and reads one back, going by the order of the numbers alone and
 * ignoring braces and commas.
 */
#include "AppKit/NSGeometryStrings.h"

#include <charconv>
#include <cstring>

NSString* NSStringFromRect(NSRect rect) {
    return NSString::stringWithFormat(NSSTR("{{%g, %g}, {%g, %g}}"), double(rect.origin.x), double(rect.origin.y),
                                      double(rect.size.width), double(rect.size.height));
}

NSRect NSRectFromString(const NSString* text) {
    double numbers[4] = {0, 0, 0, 0};
    const char* scan = text ? text->UTF8String() : nullptr;
    for (int found = 0; scan && *scan && found < 4;) {
        // Any character that cannot begin a number is passed over.
        if (!std::strchr("+-.0123456789", *scan)) {
            ++scan;
            continue;
        }
        // A leading '+' is not part of the number for from_chars.
        const char* start = *scan == '+' ? scan + 1 : scan;
        double value = 0;
        const auto [end, error] = std::from_chars(start, start + std::strlen(start), value);
        // A sign or dot with no number after it is stepped over: in "--5" the first '-' fails,
        // then -5 is read.
        if (error != std::errc() || end == start) {
            ++scan;
            continue;
        }
        numbers[found++] = value;
        scan = end;
    }
    return NSMakeRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}
