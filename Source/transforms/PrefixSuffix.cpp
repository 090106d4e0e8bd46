// Prefix/Suffix Lines: the core and the handler of its six events.

#include "transforms/PrefixSuffix.h"

#include "foundation/Exception.h"
#include "foundation/StProgressController.h"
#include "foundation/StringEscaping.h"
#include "scripting/CAERecord.h"
#include "transforms/TextCommandTask.h"

#include <string_view>

namespace {

constexpr OSErr kStringNotMadeErr = -4960;  // coreFoundationUnknownErr

// The string with its escapes resolved; false when it cannot be made.
bool Resolved(CFStringRef typed, std::u16string* out) {
    // A missing string counts as empty, so an event that reads only one of the two strings adds or
    // strips nothing for the other.
    if (!typed) {
        out->clear();
        return true;
    }
    auto resolved = Adopt(CFStringCreateByUnescaping(nullptr, typed, false));
    if (!resolved)
        return false;
    *out = CFStringGetU16(resolved.Get());
    return true;
}

// The size is compared first because the subtraction is unsigned: a line shorter than the ending
// would wrap round to a huge offset.
bool EndsWith(std::u16string_view line, std::u16string_view end) {
    return line.size() >= end.size() && line.substr(line.size() - end.size()) == end;
}

bool StartsWith(std::u16string_view line, std::u16string_view start) {
    return line.size() >= start.size() && line.substr(0, start.size()) == start;
}

// The line with its suffix, then its prefix, taken away when it carries them.
std::u16string_view Stripped(std::u16string_view line, std::u16string_view prefix, std::u16string_view suffix) {
    // Each end is stripped once, and the suffix goes first. With prefix and suffix both "-", the
    // line "-" loses it as a suffix and the prefix finds nothing left; with prefix "> ", the line
    // "> > a" becomes "> a".
    if (!suffix.empty() && EndsWith(line, suffix))
        line.remove_suffix(suffix.size());
    if (!prefix.empty() && StartsWith(line, prefix))
        line.remove_prefix(prefix.size());
    return line;
}

// What an event asks for: the direction, and which of the two strings its parameters must supply.
struct PrefixSuffixLinesRequest {
    bool adding;
    bool readsPrefix;
    bool readsSuffix;
};

// The three fields stand in the order adding, prefix, suffix. A string that is not read stays null
// in the handler and has no effect in the core.
PrefixSuffixLinesRequest RequestOf(AEEventID id) {
    switch (id) {
    case kAEAddPrefix: return {true, true, false};
    case kAERemovePrefix: return {false, true, false};
    case kAEAddPrefixAndSuffix: return {true, true, true};
    case kAERemovePrefixAndSuffix: return {false, true, true};
    case kAEAddSuffix: return {true, false, true};
    case kAERemoveSuffix: return {false, false, true};
    default: RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
    }
}

}  // namespace

// Resolves both strings once, then builds the new text line by line in one buffer and copies it
// into the result at the end. Returning null always goes with a status that is set.
NSMutableString* AddOrRemovePrefixSuffix(const UniChar* text, UInt32 length, const PrefixSuffixOptions& options,
                                         OSErr* status) {
    *status = noErr;
    try {
        if (options.progress)
            options.progress->SetTitle(NSSTR("Prefixing and Suffixing Lines\u2026"));
        const std::u16string_view units(reinterpret_cast<const char16_t*>(text), text ? length : 0);
        std::vector<TextLine> lines = SplitTextLines(units);
        // Gives an empty text one line without a line feed, so that the loop runs for it: prefix
        // "> " and suffix ";" then yield "> ;".
        if (units.empty() && options.adding && options.applyToEmptyText)
            lines.push_back({0, 0, false});
        if (options.progress)
            options.progress->Reset(SInt32(lines.size()), 0);
        std::u16string prefix, suffix;
        // Escapes are resolved for removing as well as adding, so the same typed strings take away
        // what they put in.
        if (!Resolved(options.prefix, &prefix) || !Resolved(options.suffix, &suffix)) {
            *status = kStringNotMadeErr;
            return nullptr;
        }
        std::u16string out;
        // Enough for adding, and more than enough for removing. "a\nb" is 3 units in 2 lines; a
        // prefix of 2 and a suffix of 1 reserve 3 + 2 * 3 = 9.
        out.reserve(units.size() + lines.size() * (prefix.size() + suffix.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::u16string_view line = units.substr(lines[i].start, lines[i].length);
            if (options.adding)
                out.append(prefix).append(line).append(suffix);
            else
                out.append(Stripped(line, prefix, suffix));
            // The line feed is not part of the line's length, so it goes back after the suffix:
            // "a\n" with suffix ";" becomes "a;\n".
            if (lines[i].hasLineFeed)
                out.push_back(u'\n');
            // Takes i + 1, the number of lines finished. A stop gives up the text built so far, so
            // the caller never gets half a result.
            if (LineCommandShouldStop(options.progress, options.cancelFlag, i + 1)) {
                *status = userCanceledErr;
                return nullptr;
            }
        }
        NSMutableString* result = NSMutableString::stringWithCapacity(out.size());
        if (!result) {
            *status = memFullErr;
            return nullptr;
        }
        result->appendUnits(out);
        return result;
    } catch (const std::bad_alloc&) {
        *status = memFullErr;
        return nullptr;
    }
}

OSErr HandlePrefixSuffixEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    return RunTextCommand([&] {
        StProgressController sheet(static_cast<CFStringRef>(nullptr), -1);
        const AEEventID id = TextCommandEventID(event);
        // Refuses an unknown event before its strings or the text are read.
        const PrefixSuffixLinesRequest request = RequestOf(id);
        const CAERecord& parameters = CAERecord::Over(event);
        // These own the strings until the closure ends; the options below carry only bare
        // references to them.
        ObjectRef<CFStringRef> prefix, suffix;
        if (request.readsPrefix)
            prefix = Adopt(parameters.CopyCFString(keyPrefixString, 0));
        if (request.readsSuffix)
            suffix = Adopt(parameters.CopyCFString(keySuffixString, 0));
        const TextCommandText text =
            TextCommandText::Read(event, target, TextCommandText::StringLineBreaks::converted);
        PrefixSuffixOptions options;
        options.adding = request.adding;
        options.prefix = prefix.Get();
        options.suffix = suffix.Get();
        options.progress = &sheet;
        OSErr status = noErr;
        const std::u16string& units = text.Characters();
        NSMutableString* result = AddOrRemovePrefixSuffix(reinterpret_cast<const UniChar*>(units.data()),
                                                          UInt32(units.size()), options, &status);
        // An empty result is still an object, so only null leads to the error, with the status the
        // core has set.
        if (!result)
            RaiseOSErr(CODE_LOCATION, status);
        text.Answer(reply, true, CFSTR("Prefix Suffix Lines"), CFStringGetU16(result), true);
    });
}
