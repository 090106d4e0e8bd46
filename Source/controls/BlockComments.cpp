/*
 * Wraps text in comment markers and strips them again, each time editing a VBuffer made from the
 * text and turning it into a new string at the end. An error skips the remaining edits and comes
 * back through the status with a null result. The order of the edits matters: dashes are changed
 * before the markers go in and restored after they come out, so the markers' own dashes stay
 * intact.
 */
#include "controls/BlockComments.h"

#include "CoreFoundation/CFCharacterSet.h"
#include "foundation/VBuffer.h"

namespace {

constexpr UniChar kLineFeed = 10;
constexpr OSStatus kStringMakingFailed = -4960;

NSString* Finish(VBuffer& buffer, OSStatus* status) {
    NSString* result = buffer.GetString();
    *status = result ? noErr : kStringMakingFailed;
    return result;
}

// Removes the marker followed by a line feed (unless the marker holds one
// itself), then the marker alone.
OSErr RemoveMarker(VBuffer& buffer, NSString* marker) {
    // Not an error: a marker of nothing but blanks is empty once trimmed.
    if (!marker || marker->length() == 0)
        return noErr;
    if (marker->rangeOfString(NSString::stringWithFormat(CFSTR("%C"), kLineFeed)).location == NSNotFound) {
        NSString* withBreak = NSString::stringWithFormat(CFSTR("%@%C"), marker, kLineFeed);
        // Goes first, or removing the marker alone would leave an empty line where it stood.
        if (OSErr err = buffer.ReplaceAll(withBreak, NSStringFromCFString(CFSTR("")), false))
            return err;
    }
    return buffer.ReplaceAll(marker, NSStringFromCFString(CFSTR("")), false);
}

}  // namespace

NSString* WrapInBlockComment(NSString* text, NSString* prefix, NSString* suffix, bool markup, UInt32* inserted,
                             OSStatus* status) {
    *inserted = 0;
    if (!text || !prefix || !suffix) {
        *status = paramErr;
        return nullptr;
    }
    VBuffer buffer(text);
    OSErr err = markup ? buffer.ReplaceAll(NSStringFromCFString(CFSTR("--")), NSStringFromCFString(CFSTR("~~")), true)
                       : OSErr(noErr);
    const UInt32 length = buffer.GetLength();
    bool multiLine = false;
    // A single line that ends in a line feed also counts as several lines.
    for (UInt32 i = 0; i < length && !multiLine; ++i)
        multiLine = buffer.GetCharAt(SInt32(i)) == kLineFeed;
    const bool endsWithBreak = length > 0 && buffer.GetCharAt(SInt32(length - 1)) == kLineFeed;
    if (!err && multiLine) {
        err = buffer.InsertChars(0, &kLineFeed, 1);
        *inserted = 1;
    }
    if (!err) {
        err = buffer.InsertNSString(0, prefix);
        *inserted += UInt32(prefix->length());
    }
    if (!err && multiLine && !endsWithBreak)
        err = buffer.AppendChar(kLineFeed);
    if (!err)
        err = buffer.AppendNSString(suffix);
    if (!err && multiLine && endsWithBreak)
        err = buffer.AppendChar(kLineFeed);
    if (err) {
        *status = err;
        *inserted = 0;
        return nullptr;
    }
    return Finish(buffer, status);
}

NSString* RemoveBlockComment(NSString* text, NSString* prefix, NSString* suffix, bool markup, OSStatus* status) {
    if (!text || !prefix || !suffix) {
        *status = paramErr;
        return nullptr;
    }
    VBuffer buffer(text);
    const NSCharacterSet* blanks = NSCharacterSet::whitespaceAndNewlineCharacterSet();
    NSString* const passes[2][2] = {{prefix, suffix},
                                    {prefix->stringByTrimmingCharactersInSet(blanks),
                                     suffix->stringByTrimmingCharactersInSet(blanks)}};
    OSErr err = noErr;
    for (const auto& markers : passes) {
        if (!err)
            err = RemoveMarker(buffer, markers[0]);
        if (!err)
            err = RemoveMarker(buffer, markers[1]);
    }
    // Done last, so that an inner "<!~~" becomes "<!--" only after the markers are gone and is not
    // removed with them.
    if (!err && markup)
        err = buffer.ReplaceAll(NSStringFromCFString(CFSTR("~~")), NSStringFromCFString(CFSTR("--")), true);
    if (err) {
        *status = err;
        return nullptr;
    }
    return Finish(buffer, status);
}
