// Prefix/Suffix Lines: the core over the edge cases and the six events.

#include "TextCommandTestSupport.h"
#include "transforms/PrefixSuffix.h"

#include <gtest/gtest.h>

using transformtest::Document;
using transformtest::Units;

namespace {

// Runs the core on the UTF-16 units of a UTF-8 text and gives its result back as UTF-8. A null
// result becomes "(nil)", so a refused run can't be mistaken for an empty text. The error code is
// handed out whether or not there is a result.
std::string Lines(const std::string& text, bool adding, CFStringRef prefix, CFStringRef suffix,
                  bool applyToEmptyText = false, OSErr* status = nullptr) {
    PrefixSuffixOptions options;
    options.adding = adding;
    options.applyToEmptyText = applyToEmptyText;
    options.prefix = prefix;
    options.suffix = suffix;
    const std::u16string units = Units(text);
    OSErr err = noErr;
    NSMutableString* result =
        AddOrRemovePrefixSuffix(reinterpret_cast<const UniChar*>(units.data()), UInt32(units.size()), options, &err);
    if (status)
        *status = err;
    return result ? CFStringGetUTF8(result) : "(nil)";
}

// A closing line feed starts no further line, so "a\n\nb\n" gets three prefixes and not four.
// Escapes in the strings are decoded before use: \x{41} arrives as "A". In "aba" the prefix "ab"
// and the suffix "ba" share the b; once one of them is gone only "a" is left, and the other finds
// no match.
TEST(PrefixSuffix, AddingAndRemovingOverTheEdgeCases) {
    struct Case {
        const char* name;
        const char* text;
        bool adding;
        CFStringRef prefix;
        CFStringRef suffix;
        const char* result;
    } cases[] = {
        {"every line, the empty one too", "a\n\nb\n", true, CFSTR("> "), nullptr, "> a\n> \n> b\n"},
        {"a last line without a line feed", "a\nb", true, CFSTR("["), CFSTR("]"), "[a]\n[b]"},
        {"an escaped line feed", "a\nb", true, CFSTR("\\n"), nullptr, "\na\n\nb"},
        {"escapes in the suffix", "x", true, nullptr, CFSTR("\\t\\x{41}"), "x\tA"},
        {"suffix first, then the prefix no longer matches", "aba", false, CFSTR("ab"), CFSTR("ba"), "a"},
        {"case-sensitive", "abc def\nABC x", false, CFSTR("ABC"), nullptr, "abc def\n x"},
        {"one of each at most", "--x--\n-- y", false, CFSTR("-"), CFSTR("-"), "-x-\n- y"},
        {"lines without them stay", "keep\n#drop", false, CFSTR("#"), nullptr, "keep\ndrop"},
        {"an empty text", "", true, CFSTR("p"), CFSTR("s"), ""},
    };
    // These rows leave applyToEmptyText false, which is why the empty text stays empty in spite of
    // its prefix and suffix.
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.text, c.adding, c.prefix, c.suffix), c.result) << c.name;
    // With applyToEmptyText set, the empty text counts as one empty line and gets both strings.
    // Removing from it finds nothing to take away and still gives an empty string, not a null
    // result.
    EXPECT_EQ(Lines("", true, CFSTR("/*"), CFSTR("*/"), true), "/**/");
    EXPECT_EQ(Lines("", false, CFSTR("/*"), CFSTR("*/"), true), "");
}

// The flag is already set when the run starts, so not even a partly changed text may come back:
// the result is null and the error tells a cancel from a failure.
TEST(PrefixSuffix, ACancelledRunGivesNothing) {
    const std::u16string text = Units("a\nb\nc\n");
    std::atomic<bool> cancel{true};
    PrefixSuffixOptions options;
    options.prefix = CFSTR("x");
    options.cancelFlag = &cancel;
    OSErr err = noErr;
    EXPECT_EQ(AddOrRemovePrefixSuffix(reinterpret_cast<const UniChar*>(text.data()), UInt32(text.size()), options,
                                      &err),
              nullptr);
    EXPECT_EQ(err, userCanceledErr);
}

TEST(PrefixSuffixEvent, EachEventReadsItsStringsAndAStringKeepsItsLineBreaks) {
    // Makes a filler that puts only the strings it was given. A null pointer leaves the parameter
    // out of the event, which is not the same as putting an empty string. The pointers are
    // captured by value and point at literals, so they outlive the filler.
    const auto strings = [](const char* prefix, const char* suffix) {
        return [=](CAERecord& event) {
            if (prefix)
                event.PutCString(keyPrefixString, prefix, 0);
            if (suffix)
                event.PutCString(keySuffixString, suffix, 0);
        };
    };
    struct Case {
        AEEventID id;
        const char* text;
        const char* prefix;
        const char* suffix;
        const char* result;
    } cases[] = {
        {kAEAddPrefix, "a\rb\r", "> ", "ignored", "> a\r> b\r"},
        {kAEAddSuffix, "a\r\nb", nullptr, ";", "a;\r\nb;"},
        {kAEAddPrefixAndSuffix, "a", "<", ">", "<a>"},
        {kAERemovePrefix, "#a\n#b", "#", nullptr, "a\nb"},
        {kAERemoveSuffix, "a;\nb", nullptr, ";", "a\nb"},
        {kAERemovePrefixAndSuffix, "<a>\n<b", "<", ">", "a\nb"},
    };
    // The "ignored" row shows that Add Prefix leaves a suffix in the event alone. In "a\r\nb" the
    // pair is one line break, so the suffix goes in front of both characters and the break itself
    // is kept.
    for (const Case& c : cases)
        EXPECT_EQ(transformtest::RunOnString(HandlePrefixSuffixEvent, c.id, c.text, strings(c.prefix, c.suffix)).reply,
                  c.result)
            << c.text;
    // The command for both strings needs both: with the suffix left out it fails and doesn't fall
    // back to the prefix alone.
    EXPECT_EQ(transformtest::RunOnString(HandlePrefixSuffixEvent, kAEAddPrefixAndSuffix, "a", strings("<", nullptr))
                  .status,
              errAEDescNotFound);
    // The event carries a text and both strings, so the refusal comes from its id.
    EXPECT_EQ(transformtest::RunOnString(HandlePrefixSuffixEvent, kAEChangeCase, "a", strings("<", ">")).status,
              errAEEventNotHandled);
}

TEST(PrefixSuffixEvent, ATextChangesAsOneUndoStep) {
    Document document("one\ntwo\n");
    const auto quote = [](CAERecord& event) { event.PutCString(keyPrefixString, "> ", 0); };
    EXPECT_EQ(document.Run(HandlePrefixSuffixEvent, kAEAddPrefix, quote).reply, "> one\n> two\n");
    EXPECT_EQ(document.Text(), "> one\n> two\n");
    EXPECT_EQ(document.UndoName(), "Prefix Suffix Lines");
    // Two lines changed but one step was made, and the text set by the Document's constructor
    // doesn't count as a step.
    EXPECT_EQ(document.Storage()->CountUndoSteps(), 1);
}

}  // namespace
