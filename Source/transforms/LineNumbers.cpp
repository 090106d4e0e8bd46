// Add/Remove Line Numbers: the core and the handler of its two events.

#include "transforms/LineNumbers.h"

#include "Foundation/NSRegularExpression.h"
#include "foundation/Exception.h"
#include "foundation/NSString-XQExtensions.h"
#include "foundation/StProgressController.h"
#include "scripting/CAERecord.h"
#include "transforms/TextCommandTask.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Divides by ten until one digit is left. Starting from 1 gives the value 0 a width of one; 1000
// takes three divisions and returns 4.
int DecimalDigits(UInt64 value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// The column width of justified numbers: the digits of the start plus
// |increment| times the count, and one more for a sign when they go negative.
int JustifiedWidth(const LineNumberOptions& options, size_t count) {
    // Widened to 64 bits before llabs and the multiplication: the lowest SInt32 has no positive
    // counterpart in 32 bits, and a step times many lines can pass 32 bits. Start 95, step 5 and 4
    // lines give a span of 20, so the width is that of 115, three columns, while the last number
    // written is 110.
    const UInt64 span = UInt64(std::llabs(SInt64(options.lineNumberIncrement))) * count;
    int width = DecimalDigits(UInt64(options.startingLineNumber) + span);
    // For a falling count the sum still bounds the digits of every number. Start 5, step -3 and 4
    // lines: the span is 12, 17 has two digits, and 12 > 5 adds the sign column, so 5, 2, -1 and
    // -4 are set in three columns.
    if (options.lineNumberIncrement < 0 && span > options.startingLineNumber)
        ++width;
    return width;
}

// The formatted text holds only spaces, a minus sign and digits, so widening each char to a UTF-16
// unit is exact. Padding goes on the left and the optional space lies outside the width: 7 in
// width 3 with a space becomes two spaces, the digit and one space.
void AppendNumber(std::u16string& out, SInt64 number, int width, const LineNumberOptions& options) {
    char text[128];
    const char* space = options.spaceAfterNumber ? " " : "";
    if (options.keepJustified)
        std::snprintf(text, sizeof text, "%*lld%s", width, static_cast<long long>(number), space);
    else
        std::snprintf(text, sizeof text, "%lld%s", static_cast<long long>(number), space);
    for (const char* c = text; *c; ++c)
        out.push_back(char16_t(*c));
}

// Each pattern is anchored and needs a digit, so numbers further into a line stay. For a line of
// two spaces, 12, two spaces and abc, the first pattern leaves abc and the third leaves the two
// spaces before abc; the other two do not match, because the line begins with spaces.
const NSString* RemovalPattern(const LineNumberOptions& options) {
    if (options.spaceAfterNumber && options.keepJustified)
        return NSSTR("^ *\\d+ *");
    if (options.spaceAfterNumber)
        return NSSTR("^\\d+ *");
    if (options.keepJustified)
        return NSSTR("^ *\\d+");
    return NSSTR("^\\d+");
}

OSErr Number(std::u16string_view units, const LineNumberOptions& options, std::u16string& out) {
    const std::vector<TextLine> lines = SplitTextLines(units);
    if (options.progress) {
        options.progress->SetTitle(NSSTR("Numbering Lines\u2026"));
        options.progress->Reset(SInt32(lines.size()), 0);
    }
    const int width = JustifiedWidth(options, lines.size());
    NSString* whole = nullptr;
    NSRegularExpression* removal = nullptr;
    // The string object and the compiled pattern serve the whole loop, so they are made once, and
    // only for a removal.
    if (!options.adding) {
        whole = NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(units.data()), units.size());
        removal = ZendrelExtensions::regularExpressionWithPattern(RemovalPattern(options), true, nullptr);
        if (!whole || !removal)
            return memFullErr;
    }
    SInt64 number = options.startingLineNumber;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        // Stays at the line's start unless a removal finds a number, so an unmatched line is
        // copied unchanged.
        size_t keepFrom = line.start;
        if (options.adding) {
            AppendNumber(out, number, width, options);
            number += options.lineNumberIncrement;
        } else {
            // The match range uses offsets into the whole text, which is why its end can be used
            // directly as an index into units.
            const NSRange match = removal->rangeOfFirstMatchInString(whole, 0, NSMakeRange(line.start, line.length));
            if (match.location != NSNotFound)
                keepFrom = match.location + match.length;
        }
        out.append(units.substr(keepFrom, line.start + line.length - keepFrom));
        if (line.hasLineFeed)
            out.push_back(u'\n');
        // A stop leaves out partly filled; AddOrRemoveLineNumbers then returns null and drops it.
        if (LineCommandShouldStop(options.progress, options.cancelFlag, i + 1))
            return userCanceledErr;
    }
    return noErr;
}

}  // namespace

NSString* AddOrRemoveLineNumbers(const UniChar* text, UInt32 length, const LineNumberOptions& options,
                                 OSErr* status) {
    try {
        // Declared outside the pool's block because it must survive the pool. The result string is
        // likewise made after the block: an autoreleased string made inside would go when the pool
        // does.
        std::u16string out;
        {
            NSAutoreleasePool pool;  // the whole text and the pattern of a removal
            *status = Number(std::u16string_view(reinterpret_cast<const char16_t*>(text), text ? length : 0),
                             options, out);
        }
        if (*status)
            return nullptr;
        NSString* result = NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(out.data()), out.size());
        if (!result)
            *status = memFullErr;
        return result;
    } catch (const std::bad_alloc&) {
        *status = memFullErr;
        return nullptr;
    }
}

OSErr HandleLineNumbersEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    return RunTextCommand([&] {
        const AEEventID id = TextCommandEventID(event);
        // Tested before the parameters and the text are read, so another event is refused before
        // any work is done.
        if (id != kAEAddLineNumbers && id != kAERemoveLineNumbers)
            RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
        const CAERecord& parameters = CAERecord::Over(event);
        LineNumberOptions options;
        options.adding = id == kAEAddLineNumbers;
        options.startingLineNumber = parameters.GetMagnitude(keyStartingNumber, 1, kAEFlagQuiet);
        options.lineNumberIncrement = parameters.GetSInt32(keyNumberIncrement, 1, kAEFlagQuiet);
        options.spaceAfterNumber = parameters.GetBoolean(keySpaceAfterNumber, false, kAEFlagQuiet);
        options.keepJustified = parameters.GetBoolean(keyJustifyNumbers, false, kAEFlagQuiet);
        const TextCommandText text =
            TextCommandText::Read(event, target, TextCommandText::StringLineBreaks::converted);
        // Must outlive the call below, since the options hold only its address.
        StProgressController sheet(static_cast<CFStringRef>(nullptr), -1);
        options.progress = &sheet;
        OSErr status = noErr;
        const std::u16string& units = text.Characters();
        NSString* result =
            AddOrRemoveLineNumbers(reinterpret_cast<const UniChar*>(units.data()), UInt32(units.size()), options, &status);
        // Null alone signals failure. A text that is empty still gives an empty string, not null.
        if (!result)
            RaiseOSErr(CODE_LOCATION, status);
        text.Answer(reply, true, CFSTR("Number Lines"), CFStringGetU16(result), true);
    });
}
