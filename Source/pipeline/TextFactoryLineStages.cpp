/*
 * Implements the text factory stages that rework text by lines or by single characters. In the
 * stages with options, SetOptions reads the action's dictionary into the record of a text routine,
 * and TransformText adds the cancel flag, runs the routine and reports through *changed and *err.
 * The records hold bare string pointers, so the stages retain those strings in members of their
 * own and let them go after the run; SetOptions must therefore come before each run. New strings
 * that this code owns are autoreleased on return.
 */
#include "pipeline/TextFactoryLineStages.h"

#include "foundation/CFUtilities.h"
#include "transforms/EducateQuotes.h"
#include "transforms/ZapGremlins.h"

#include <string>
#include <vector>

namespace {

constexpr OSStatus kCannotMakeErr = -4960;
// Passed to the provider as the size of its output buffer, so the two cannot disagree.
constexpr unsigned kLongestASCIIEquivalent = 12;

// Turns a +1 string into one the caller need not release. CFAutorelease does not accept null,
// which a failed or cancelled routine may hand over.
CFStringRef Autoreleased(CFStringRef string) {
    return string ? static_cast<CFStringRef>(CFAutorelease(string)) : nullptr;
}

// Retains a string borrowed from the options dictionary, so that it can outlast the dictionary
// until the text is transformed.
ObjectRef<CFStringRef> Kept(CFStringRef string) { return ObjectRef<CFStringRef>(string); }

CFStringRef NewString(const std::u16string& text) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size()));
}

// A quote routine over a copy of the characters.
CFStringRef TransformQuotes(bool (*routine)(UniChar*, long), const UniChar* characters, CFIndex length, bool* changed,
                            OSStatus* err) {
    // The routine edits its buffer in place and the source characters are const, hence the copy.
    // It has no way to report a new length, so the result has as many UTF-16 units as the input.
    std::u16string text(reinterpret_cast<const char16_t*>(characters), size_t(length));
    *changed = routine(reinterpret_cast<UniChar*>(text.data()), long(text.size()));
    // The string is made even when the routine changed nothing; *changed tells the two cases
    // apart.
    CFStringRef made = NewString(text);
    if (!made)
        *err = kCannotMakeErr;
    return Autoreleased(made);
}

}  // namespace

// The outputs start in the whole-line state and each false return leaves them so: no pattern, no
// replacement, kKeyIsWholeLine. Callers can copy them into their record without looking at the
// result. The strings are borrowed from the dictionary, and a caller that keeps them must retain
// them.
bool ReadPatternOptions(CFDictionaryRef options, CFStringRef useKey, CFStringRef patternKey, CFStringRef typeKey,
                        CFStringRef subPatternKey, CFStringRef* pattern, SInt16* mode, CFStringRef* replacement) {
    *pattern = nullptr;
    *replacement = nullptr;
    *mode = kKeyIsWholeLine;
    if (!CFDictionaryGetBoolean(options, useKey, false))
        return false;
    CFStringRef found = CFDictionaryGetString(options, patternKey);
    if (!found || CFStringGetLength(found) == 0)
        return false;
    // The names must match exactly; an unknown type turns the whole pattern off, even if the
    // pattern itself is good.
    const std::string type = CFStringGetUTF8(CFDictionaryGetString(options, typeKey, CFSTR("")));
    if (type == "EntireSearchPattern")
        *mode = kKeyIsEntireMatch;
    else if (type == "AllSubPatterns")
        *mode = kKeyIsAllSubPatterns;
    else if (type == "UseSubPattern")
        *mode = kKeyIsReplacement;
    else
        return false;
    // Only "UseSubPattern" needs a second string. Without one the mode, already set above, has to
    // go back to whole lines; with "EntireSearchPattern" the sub-pattern key is not read and the
    // replacement stays null.
    if (*mode == kKeyIsReplacement) {
        CFStringRef sub = CFDictionaryGetString(options, subPatternKey);
        if (!sub || CFStringGetLength(sub) == 0) {
            *mode = kKeyIsWholeLine;
            return false;
        }
        *replacement = sub;
    }
    *pattern = found;
    return true;
}

// --- NumberLines ----------------------------------------------------------------------------

QL_DEFINE_STAGE_FACTORY(MPNumberLinesTask)

void MPNumberLinesTask::SetOptions(CFDictionaryRef dictionary) {
    // A fresh record clears what an earlier call left behind, the cancel flag included;
    // TransformText sets that again just before the run.
    options = LineNumberOptions();
    options.adding = CFDictionaryGetBoolean(dictionary, CFSTR("AddLineNumbers"), true);
    // Read as a signed number and stored unsigned, while the increment stays signed and so can
    // carry a negative step.
    options.startingLineNumber = UInt32(CFDictionaryGetSInt32(dictionary, CFSTR("StartingLineNumber"), 1));
    options.lineNumberIncrement = CFDictionaryGetSInt32(dictionary, CFSTR("LineNumberIncrement"), 1);
    options.spaceAfterNumber = CFDictionaryGetBoolean(dictionary, CFSTR("SpaceAfterNumber"), true);
    options.keepJustified = CFDictionaryGetBoolean(dictionary, CFSTR("KeepLinesJustified"), false);
}

CFStringRef MPNumberLinesTask::TransformText(const UniChar* characters, CFIndex length, bool* changed,
                                             OSStatus* err) {
    options.cancelFlag = RoutineCancelFlag();
    OSErr status = noErr;
    // The routine has no output for a change, so a non-null result counts as one. With null the
    // text counts as unchanged and the status tells whether there was an error.
    NSString* result = AddOrRemoveLineNumbers(characters, UInt32(length), options, &status);
    *err = status;
    *changed = result != nullptr;
    return (CFStringRef)result;
}

// --- PrefixSuffixLines ----------------------------------------------------------------------

QL_DEFINE_STAGE_FACTORY(MPPrefixLinesTask)

void MPPrefixLinesTask::SetOptions(CFDictionaryRef dictionary) {
    options = PrefixSuffixOptions();
    options.adding = CFDictionaryGetBoolean(dictionary, CFSTR("AddingPrefixOrSuffix"), true);
    // Both strings are retained first and the record then points at the retained ones, so it does
    // not depend on the dictionary staying alive. Neither key has a default.
    prefix = Kept(CFDictionaryGetString(dictionary, CFSTR("PrefixString")));
    suffix = Kept(CFDictionaryGetString(dictionary, CFSTR("SuffixString")));
    options.prefix = prefix.Get();
    options.suffix = suffix.Get();
}

CFStringRef MPPrefixLinesTask::TransformText(const UniChar* characters, CFIndex length, bool* changed,
                                             OSStatus* err) {
    options.cancelFlag = RoutineCancelFlag();
    OSErr status = noErr;
    NSMutableString* result = AddOrRemovePrefixSuffix(characters, UInt32(length), options, &status);
    *err = status;
    *changed = result != nullptr;
    // The strings serve one run; the record's pointers must not be used after this until
    // SetOptions has filled them again.
    prefix = nullptr;
    suffix = nullptr;
    return (CFStringRef)result;
}

// --- SortLines ------------------------------------------------------------------------------

QL_DEFINE_STAGE_FACTORY(MPSortLinesTask)

void MPSortLinesTask::SetOptions(CFDictionaryRef dictionary) {
    options = SortLinesOptions();
    options.sortNumerically = CFDictionaryGetBoolean(dictionary, CFSTR("SortNumerically"), false);
    options.ignoreLeadingWhiteSpace = CFDictionaryGetBoolean(dictionary, CFSTR("SortIgnoreLeadingWhiteSpace"), false);
    options.reverseOrder = CFDictionaryGetBoolean(dictionary, CFSTR("SortReverseOrder"), false);
    options.caseSensitive = CFDictionaryGetBoolean(dictionary, CFSTR("SortCaseSensitive"), false);
    // These receive borrowed strings. They are retained below before the record gets its pointers,
    // which stay good until the end of TransformText.
    CFStringRef search = nullptr, sub = nullptr;
    options.usePattern = ReadPatternOptions(dictionary, CFSTR("SortUsingPattern"), CFSTR("SortPattern"),
                                            CFSTR("SortSubPatternType"), CFSTR("SortSubPattern"), &search,
                                            &options.subPatternMode, &sub);
    pattern = Kept(search);
    replacement = Kept(sub);
    options.searchPattern = pattern.Get();
    options.replacePattern = replacement.Get();
}

CFStringRef MPSortLinesTask::TransformText(const UniChar* characters, CFIndex length, bool* changed,
                                           OSStatus* err) {
    options.cancelFlag = RoutineCancelFlag();
    OSErr status = noErr;
    // Unlike the line number routine, this one reports the change itself and returns a +1 string,
    // which is autoreleased after the patterns are let go.
    CFStringRef result = SortLinesCore(characters, UInt32(length), options, changed, &status);
    *err = status;
    pattern = nullptr;
    replacement = nullptr;
    return Autoreleased(result);
}

// --- ProcessDuplicateLines ------------------------------------------------------------------

QL_DEFINE_STAGE_FACTORY(MPProcessDuplicateLinesTask)

void MPProcessDuplicateLinesTask::SetOptions(CFDictionaryRef dictionary) {
    options = DuplicateLinesOptions();
    options.processAllMatches = CFDictionaryGetBoolean(dictionary, CFSTR("ProcessAllMatches"), false);
    options.sortNumerically = CFDictionaryGetBoolean(dictionary, CFSTR("MatchNumerically"), false);
    options.ignoreLeadingWhiteSpace = CFDictionaryGetBoolean(dictionary, CFSTR("MatchIgnoreLeadingWhiteSpace"), false);
    options.caseSensitive = CFDictionaryGetBoolean(dictionary, CFSTR("MatchCaseSensitive"), false);
    CFStringRef search = nullptr, sub = nullptr;
    // Same scheme as in MPSortLinesTask, with the "Match" keys: without a usable pattern the mode
    // falls back to comparing whole lines.
    options.usePattern = ReadPatternOptions(dictionary, CFSTR("MatchUsingPattern"), CFSTR("MatchPattern"),
                                            CFSTR("MatchSubPatternType"), CFSTR("MatchSubPattern"), &search,
                                            &options.subPatternMode, &sub);
    pattern = Kept(search);
    replacement = Kept(sub);
    options.searchPattern = pattern.Get();
    options.replacePattern = replacement.Get();
}

CFStringRef MPProcessDuplicateLinesTask::TransformText(const UniChar* characters, CFIndex length, bool* changed,
                                                       OSStatus* err) {
    options.cancelFlag = RoutineCancelFlag();
    // Only the remainder is asked for; the output before it is passed as null. The change is
    // judged by length alone: 100 units in and 80 left is a change, 100 left is none.
    CFStringRef remainder = nullptr;
    *err = ProcessDuplicateLinesCore(characters, UInt32(length), options, nullptr, &remainder);
    pattern = nullptr;
    replacement = nullptr;
    *changed = *err == noErr && remainder && CFStringGetLength(remainder) != length;
    return Autoreleased(remainder);
}

// --- ProcessLinesContaining -----------------------------------------------------------------

QL_DEFINE_STAGE_FACTORY(MPProcessLinesContainingTask)

void MPProcessLinesContainingTask::SetOptions(CFDictionaryRef dictionary) {
    options = LinesContainingOptions();
    options.useGrep = CFDictionaryGetBoolean(dictionary, CFSTR("UseGrep"), false);
    options.caseSensitive = CFDictionaryGetBoolean(dictionary, CFSTR("CaseSensitive"), false);
    // Kept outside the record as well, because TransformText also needs it to choose which output
    // to ask for.
    excludeMatches = CFDictionaryGetBoolean(dictionary, CFSTR("ExcludeMatches"), false);
    options.deleteMatchedLines = excludeMatches;
    searchString = Kept(CFDictionaryGetString(dictionary, CFSTR("SearchString"), CFSTR("")));
}

CFStringRef MPProcessLinesContainingTask::TransformText(const UniChar* characters, CFIndex length, bool* changed,
                                                        OSStatus* err) {
    options.cancelFlag = RoutineCancelFlag();
    // One variable serves both modes: with "ExcludeMatches" its address goes to the output for the
    // text without the matched lines, otherwise to the output for the matched lines, and the other
    // output gets null. The count decides on the change, so zero matches leave the text reported
    // as unchanged in either mode.
    CFStringRef text = nullptr;
    int count = 0;
    *err = FindLinesContaining(characters, UInt32(length), searchString.Get(), options,
                               excludeMatches ? &text : nullptr, excludeMatches ? nullptr : &text, &count);
    searchString = nullptr;
    *changed = *err == noErr && text && count > 0;
    return Autoreleased(text);
}

// --- Quotes and ASCII -----------------------------------------------------------------------

QL_DEFINE_STAGE_FACTORY(MPEducateQuotesTask)
QL_DEFINE_STAGE_FACTORY(MPStupifyQuotesTask)
QL_DEFINE_STAGE_FACTORY(MPConvertToASCIITask)

CFStringRef MPEducateQuotesTask::TransformText(const UniChar* characters, CFIndex length, bool* changed,
                                               OSStatus* err) {
    // No cancel flag here: the quote routines take only the buffer and its length, so once started
    // they run to the end.
    return TransformQuotes(EducateQuotesInBuffer, characters, length, changed, err);
}

CFStringRef MPStupifyQuotesTask::TransformText(const UniChar* characters, CFIndex length, bool* changed,
                                               OSStatus* err) {
    return TransformQuotes(StraightenQuotesInBuffer, characters, length, changed, err);
}

CFStringRef MPConvertToASCIITask::TransformText(const UniChar* characters, CFIndex length, bool* changed,
                                                OSStatus* err) {
    return Autoreleased(ConvertTextToASCII(characters, length, cancelFlag, changed, err));
}

// Works on one UTF-16 unit at a time, so the two halves of a surrogate pair are looked up
// separately. *changed is only ever set to true and *err only written on failure; the caller must
// initialize both.
CFStringRef ConvertTextToASCII(const UniChar* characters, CFIndex length, const volatile UInt8* cancelFlag,
                               bool* changed, OSStatus* err) {
    const ASCIIEquivalentProvider provider = GetASCIIEquivalentProvider();
    std::u16string out;
    // Only a first estimate: an equivalent may be longer than the unit it replaces, and the string
    // then grows.
    out.reserve(size_t(length));
    UniChar equivalent[kLongestASCIIEquivalent];
    for (CFIndex index = 0; index < length; ++index) {
        // The mask lets the flag be read at index 0, 65536, 131072 and so on, which keeps the
        // atomic load out of most passes. A text of 100000 units is checked twice.
        if ((index & 0xFFFF) == 0 && cancelFlag && __atomic_load_n(cancelFlag, __ATOMIC_ACQUIRE)) {
            *err = userCanceledErr;
            return nullptr;
        }
        const UniChar c = characters[index];
        // Units below 0x80 are ASCII already and skip the provider. A count of 0 means keep the
        // unit, which also covers a missing provider: the text then comes out as it went in.
        const unsigned count = c >= 0x80 && provider ? provider(c, equivalent, kLongestASCIIEquivalent) : 0;
        if (count == 0) {
            out.push_back(char16_t(c));
            continue;
        }
        out.append(reinterpret_cast<const char16_t*>(equivalent), count);
        *changed = true;
    }
    CFStringRef made = NewString(out);
    if (!made)
        *err = kCannotMakeErr;
    return made;
}
