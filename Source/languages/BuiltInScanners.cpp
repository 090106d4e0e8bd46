/*
 * Hand-written scanners that split a text into coloured runs for grep patterns, replacement
 * patterns, shell scripts and files with "#" line comments. Each entry point builds a RunScanner
 * at the start offset, steps through the text and calls EndRun wherever the kind changes, so a run
 * covers what lies between two such calls. GrepScanner adds the measuring of pattern tokens on top
 * and is shared by the two pattern scanners. Scanning stops early once the addRun callback returns
 * false, and what is left over at the end is reported as code.
 */
#include "languages/BuiltInScanners.h"

#include "languages/CodelessCursor.h"
#include "languages/CommonRunKinds.h"
#include "languages/RunKinds.h"

#include <string>

namespace {

using namespace runkinds;
NSString* const kBackstringKind = NSSTR("com.orvane.xqlm.shell.backstring");
constexpr size_t kLongestHeredocWord = 255;

// The text of the block and the runs handed out so far.
class RunScanner {
public:
    RunScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, OSType language, SInt32 start)
        : fText(block, true, nullptr, start), fCallbacks(callbacks), fLanguage(language), fRunStart(start) {}

    SInt32 Position() const { return fText.position; }
    bool AtEnd() const { return fText.AtEnd(); }
    // Answers 0 for offsets outside the text, so the scanners can look ahead without checking the
    // length; a real NUL in the text looks the same to them.
    UniChar At(SInt32 offset) const { return offset < fText.Length() && offset >= 0 ? fText.UnitAt(offset) : 0; }
    UniChar Current() const { return At(fText.position); }
    void Step(SInt32 count = 1) { fText.position += count; }
    bool Open() const { return fOpen; }

    // The run from the run start to the position, of a kind.
    void EndRun(NSString* kind) {
        // A step of 2 over a trailing backslash can carry the position past the end, so the run is
        // cut to the text.
        const SInt32 end = fText.position < fText.Length() ? fText.position : fText.Length();
        // Empty runs are not reported, which lets callers end a run without checking that there is
        // one. After a refusal no further run is handed out.
        if (fOpen && end > fRunStart)
            fOpen = fCallbacks.addRun(fLanguage, kind, fRunStart, end - fRunStart, false);
        fRunStart = end;
    }
    // Through the next line feed (included) or the end.
    void StepThroughLine() {
        while (!AtEnd() && Current() != '\n')
            Step();
        if (!AtEnd())
            Step();
    }

private:
    CodelessCursor fText;
    const XQLMCallbackBlock& fCallbacks;
    OSType fLanguage;
    SInt32 fRunStart;
    bool fOpen = true;
};

bool IsWordStart(UniChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsWordUnit(UniChar c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }

// A quoted stretch up to and including the closer; "\" skips a unit; a line
// feed ends it when lineEnds.
void ReadQuoted(RunScanner& text, UniChar closer, bool lineEnds) {
    text.Step();
    while (!text.AtEnd()) {
        const UniChar c = text.Current();
        // Skipping the backslash together with the next unit keeps an escaped closer, or an
        // escaped line feed, from ending the string. The test below uses the unit just passed, so
        // the closer belongs to the run.
        text.Step(c == '\\' ? 2 : 1);
        if (c == closer || (lineEnds && c == '\n'))
            return;
    }
}

// A here-document from "<<": the rest of the line, then up to the line that
// begins with the delimiter word and a line feed, ";" or the end.
void ReadHeredoc(RunScanner& text) {
    text.Step(2);
    std::u16string word;
    while (IsWordUnit(text.Current()) && !text.AtEnd()) {
        // Longer words are still stepped over in full, but only the first 255 units are kept.
        if (word.size() < kLongestHeredocWord)
            word += char16_t(text.Current());
        text.Step();
    }
    text.StepThroughLine();
    while (!text.AtEnd()) {
        const SInt32 line = text.Position();
        bool matches = true;
        // Looks ahead without moving, so a line that fails can still be skipped from its start.
        for (size_t i = 0; matches && i < word.size(); ++i)
            matches = text.At(line + SInt32(i)) == word[i];
        const SInt32 after = line + SInt32(word.size());
        const UniChar next = text.At(after);
        // With the word "EOF" the line "EOF;" ends the document and 4 units are taken, while
        // "EOFX" does not end it. At the end of the text there is no following unit to include.
        if (matches && (next == '\n' || next == ';' || next == 0)) {
            text.Step(SInt32(word.size()) + (next == 0 ? 0 : 1));
            return;
        }
        text.StepThroughLine();
    }
}

bool IsCommentHash(const RunScanner& text) {
    const SInt32 at = text.Position();
    if (at == 0)
        return true;
    // In "$#" and "${#name}" the hash is part of a parameter expansion and starts no comment.
    if (text.At(at - 1) == '$')
        return false;
    return !(at >= 2 && text.At(at - 1) == '{' && text.At(at - 2) == '$');
}

// The grep kinds by their old numbers (the scanners' states).
enum GrepState : SInt32 {
    // These numbers are passed to RunKindForLegacyIndex, so changing one changes the run kind that
    // is looked up.
    kMetachar = 256,
    kEscapeSequence = 257,
    kEscapeQuote = 258,
    kMetasequence = 259,
    kCharclass = 260,
    kClassChars = 261,
    kClassEscape = 262,
    kClassEscapeQuote = 263,
    kClassMetasequence = 264,
    kPosixName = 265,
    kCharclassEnd = 266,
    kRepeat = 267,
    kRepeatData = 268,
    kRepeatEnd = 269,
};

bool IsDigit(UniChar c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(UniChar c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(UniChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// A 0 is never found, since the loop stops at the set's own NUL; loops built on this therefore end
// at the end of the text.
bool OneOf(UniChar c, const char* set) {
    for (const char* p = set; *p; ++p)
        if (c == UniChar(UInt8(*p)))
            return true;
    return false;
}

// Runs of the grep kinds over a pattern text.
class GrepScanner {
public:
    GrepScanner(RunScanner& text, OSType language) : fText(text), fLanguage(language) {}

    NSString* Kind(GrepState state) const { return RunKindForLegacyIndex(fLanguage, state); }
    // The code before, then `units` units of the state's kind.
    void Run(GrepState state, SInt32 units) {
        // Closes the pending plain text first, so that it does not take on the token's kind.
        fText.EndRun(kCode);
        fText.Step(units);
        fText.EndRun(Kind(state));
    }
    UniChar At(SInt32 i) const { return fText.At(fText.Position() + i); }

    // "\x{hex}" when the brace closes, else "\x" and up to two hex digits.
    SInt32 HexEscapeLength() const {
        // "\x{41}" gives 6. If the brace does not close, the count starts over and "\x{4" gives 2,
        // leaving the brace as ordinary text; "\x4F1" gives 4.
        if (At(2) == '{') {
            SInt32 i = 3;
            while (IsHexDigit(At(i)))
                ++i;
            if (At(i) == '}')
                return i + 1;
        }
        SInt32 i = 2;
        while (i < 4 && IsHexDigit(At(i)))
            ++i;
        return i;
    }

    // Octal digits from index `from`, at most `most` of them.
    SInt32 OctalEnd(SInt32 from, SInt32 most) const {
        // Indexes count from the backslash, so the index after the last digit is also the length
        // of the escape.
        SInt32 i = from;
        while (i < from + most && At(i) >= '0' && At(i) <= '7')
            ++i;
        return i;
    }

    // An escape at the backslash; inClass: the class forms.
    void Escape(bool inClass) {
        const UniChar c = At(1);
        const GrepState escape = inClass ? kClassEscape : kEscapeSequence;
        // A backslash with nothing after it is a run of one unit.
        if (c == 0) {
            Run(escape, 1);
        } else if (OneOf(c, "dDsSwW")) {
            Run(inClass ? kClassMetasequence : kMetasequence, 2);
        } else if (OneOf(c, "AbBCGzZ")) {
            Run(inClass ? kClassEscape : kMetasequence, 2);
        } else if (c == 'Q') {
            // A quoted stretch gives up to three runs: for "\Qa.b\E" they are 2, 3 and 2 units
            // long. Run moves the position, so the indexes below count from the unit after "\Q".
            Run(escape, 2);
            SInt32 i = 0;
            while (At(i) != 0 && !(At(i) == '\\' && At(i + 1) == 'E'))
                ++i;
            if (i > 0)
                Run(inClass ? kClassEscapeQuote : kEscapeQuote, i);
            // The loop stopped either at the end or at "\E", so a backslash here can only be the
            // closing "\E".
            if (At(0) == '\\')
                Run(escape, 2);
        } else if (c == 'x' || c == 'X') {
            Run(escape, HexEscapeLength());
        } else if (c == 'c') {
            Run(escape, At(2) ? 3 : 2);
        } else if (inClass && c >= '0' && c <= '6') {
            // In a class the first digit counts as one of up to three octal digits, so "\012"
            // takes 4 units.
            Run(escape, OctalEnd(1, 3));
        } else if (c == '0') {
            Run(escape, OctalEnd(2, 2));
        } else if (IsDigit(c)) {
            // Takes every decimal digit that follows: "\12" is one escape of 3 units.
            SInt32 i = 2;
            while (IsDigit(At(i)))
                ++i;
            Run(escape, i);
        } else {
            Run(escape, 2);
        }
    }

    // "[" ... "]": the opening, the members, the end.
    void CharacterClass() {
        SInt32 opening = 1;
        if (At(opening) == '^')
            ++opening;
        // A "]" directly after "[" or "[^" is a member and not the end, so it is counted with the
        // opening: "[^]a]" opens with 3 units.
        if (At(opening) == ']')
            ++opening;
        Run(kCharclass, opening);
        while (!fText.AtEnd() && fText.Open()) {
            const UniChar c = At(0);
            if (c == ']') {
                fText.EndRun(Kind(kClassChars));
                fText.Step();
                fText.EndRun(Kind(kCharclassEnd));
                return;
            }
            if (c == '\\') {
                // The pending members have to be ended here, because Run inside Escape would
                // otherwise report them as code.
                fText.EndRun(Kind(kClassChars));
                Escape(true);
                continue;
            }
            if (c == '[' && OneOf(At(1), ":.=")) {
                SInt32 i = 2;
                while (IsLetter(At(i)))
                    ++i;
                // For "[:alpha:]" i stops at 7, on the second colon, and the run is 9 units long.
                // If the form is not complete, the "[" is just another member.
                if (i > 2 && At(i) == At(1) && At(i + 1) == ']') {
                    fText.EndRun(Kind(kClassChars));
                    fText.Step(i + 2);
                    fText.EndRun(Kind(kPosixName));
                    continue;
                }
            }
            fText.Step();
        }
        // Reached when the class never closes or the callback refuses; the members so far keep
        // their kind.
        fText.EndRun(Kind(kClassChars));
    }

    // "{m}" or "{m,n}": false when the braces do not hold a repeat.
    bool Repeat() {
        // Measures the whole repeat before any run is made, so a false return leaves the position
        // untouched. "{2,5}" gives runs of 1, 3 and 1 units; "{2,}" is accepted and "{,5}" is not.
        SInt32 i = 1;
        while (IsDigit(At(i)))
            ++i;
        if (i == 1)
            return false;
        if (At(i) == ',')
            for (++i; IsDigit(At(i));)
                ++i;
        if (At(i) != '}')
            return false;
        Run(kRepeat, 1);
        Run(kRepeatData, i - 1);
        Run(kRepeatEnd, 1);
        return true;
    }

    // The metacharacter token a "(" begins (its length).
    SInt32 GroupTokenLength() const {
        if (At(1) != '?' || At(2) == 0)
            return 1;
        // Adds the name and its closer only when both are there: "(?P<year>" gives 9, while an
        // unclosed "(?P<year" gives 4.
        auto nameThen = [this](SInt32 from, UniChar closer) {
            SInt32 i = from;
            while (IsWordUnit(At(i)))
                ++i;
            return At(i) == closer && i > from ? i + 1 : from;
        };
        switch (At(2)) {
        case '(':
            return At(3) == 'R' && At(4) == ')' ? 5 : 3;
        case '<':
            return At(3) == '=' || At(3) == '!' ? 4 : 3;
        case 'C': {
            SInt32 i = 3;
            while (IsDigit(At(i)))
                ++i;
            return i > 3 && At(i) == ')' ? i + 1 : 3;
        }
        case 'P':
            if (At(3) == '=' || At(3) == '>')
                return nameThen(4, ')');
            return At(3) == '<' ? nameThen(4, '>') : 3;
        case ':':
        case '=':
        case '!':
        case '>':
        case 'R':
            return 3;
        default: {
            // Inline options, such as "(?i-s:" with length 6. If neither ":" nor ")" follows them,
            // only "(?" counts as the token.
            SInt32 i = 2;
            while (OneOf(At(i), "-imsxUX"))
                ++i;
            return i > 2 && (At(i) == ':' || At(i) == ')') ? i + 1 : 2;
        }
        }
    }

private:
    RunScanner& fText;
    OSType fLanguage;
};

// Whether the text begins with an option group that turns "x" on.
bool IsExtendedPattern(const RunScanner& text) {
    // Offsets here are absolute, so the beginning of the text decides even when the scan starts
    // further on.
    if (text.At(0) != '(' || text.At(1) != '?')
        return false;
    // Letters after the minus are turned off: "(?ix)" gives true, "(?i-x)" false.
    bool minus = false, extended = false;
    for (SInt32 i = 2; OneOf(text.At(i), "-imsx"); ++i) {
        if (text.At(i) == '-')
            minus = true;
        else if (text.At(i) == 'x' && !minus)
            extended = true;
    }
    return extended;
}

}  // namespace

bool CalculateGrepPatternRuns(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, OSType language,
                              SInt32 start) {
    RunScanner text(block, callbacks, language, start);
    GrepScanner grep(text, language);
    const bool extended = IsExtendedPattern(text);
    while (!text.AtEnd() && text.Open()) {
        const UniChar c = text.Current();
        if (c == '[') {
            grep.CharacterClass();
        } else if (c == '\\') {
            grep.Escape(false);
        } else if (c == '{') {
            // A brace that holds no repeat is ordinary text and joins the pending code run.
            if (!grep.Repeat())
                text.Step();
        } else if (c == '#' && extended) {
            text.EndRun(kCode);
            text.StepThroughLine();
            text.EndRun(kLineComment);
        } else if (c == '(' && grep.At(1) == '?' && grep.At(2) == '#') {
            // This branch must come before the metacharacter one, which would take the "(" of
            // "(?#" as a group. The comment runs through the first ")" or to the end.
            text.EndRun(kCode);
            while (!text.AtEnd() && text.Current() != ')')
                text.Step();
            if (!text.AtEnd())
                text.Step();
            text.EndRun(kBlockComment);
        } else if (OneOf(c, "(.?*+^$)|")) {
            SInt32 length = c == '(' ? grep.GroupTokenLength() : 1;
            // Metacharacters that follow directly join the same run, so "(?:.*" is one run of 5
            // units. "(" is left out of this set because its token length must be measured by
            // GroupTokenLength.
            while (OneOf(grep.At(length), ".?*+^$)|"))
                ++length;
            grep.Run(kMetachar, length);
        } else {
            text.Step();
        }
    }
    text.EndRun(kCode);
    return true;
}

bool CalculateReplacementPatternRuns(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks,
                                     OSType language, SInt32 start) {
    RunScanner text(block, callbacks, language, start);
    GrepScanner grep(text, language);
    while (!text.AtEnd() && text.Open()) {
        const UniChar c = text.Current();
        if (c == '&') {
            grep.Run(kMetachar, 1);
            continue;
        }
        if (c != '\\') {
            // Plain units only move the position; the next Run or the final EndRun reports them
            // together as code.
            text.Step();
            continue;
        }
        const UniChar next = grep.At(1);
        SInt32 length = 2;
        GrepState kind = kEscapeSequence;
        if (next == 'x' || next == 'X') {
            length = grep.HexEscapeLength();
        } else if ((next == 'p' || next == 'P') && grep.At(2) == '<') {
            SInt32 i = 3;
            while (IsWordUnit(grep.At(i)))
                ++i;
            // "\P<year>" takes 8 units; without the closing ">" only the backslash and the letter
            // count.
            length = grep.At(i) == '>' ? i + 1 : 2;
        } else if (OneOf(next, "ElLuU")) {
            kind = kMetasequence;
        } else if (IsDigit(next)) {
            // At most two digits belong to the reference, so in "\123" the 3 is plain text.
            length = IsDigit(grep.At(2)) ? 3 : 2;
        } else if (next == 0) {
            length = 1;
        }
        grep.Run(kind, length);
    }
    text.EndRun(kCode);
    return true;
}

bool CalculateShellRuns(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, OSType language,
                        SInt32 start) {
    RunScanner text(block, callbacks, language, start);
    // For other languages a quoted string may span lines; backquoted strings end at a line feed in
    // either case.
    const bool lineEndsStrings = language == 'ShWk';
    while (!text.AtEnd() && text.Open()) {
        const UniChar c = text.Current();
        NSString* kind = nullptr;
        if (c == '\\') {
            // Outside strings an escaped unit stays in the code run, so an escaped quote or "#"
            // starts nothing.
            text.Step(2);
            continue;
        }
        if (c == '#' && IsCommentHash(text)) {
            text.EndRun(kCode);
            text.StepThroughLine();
            kind = kLineComment;
        } else if (c == '\'' || c == '"') {
            text.EndRun(kCode);
            ReadQuoted(text, c, lineEndsStrings);
            kind = c == '\'' ? kSingleString : kDoubleString;
        } else if (c == '`') {
            text.EndRun(kCode);
            ReadQuoted(text, '`', true);
            kind = kBackstringKind;
        } else if (c == '<' && text.At(text.Position() + 1) == '<' && IsWordStart(text.At(text.Position() + 2))) {
            text.EndRun(kCode);
            ReadHeredoc(text);
            kind = kHeredocString;
        } else {
            text.Step();
            continue;
        }
        // Only the branches that have already passed their token get here; the plain ones continue
        // the loop above.
        text.EndRun(kind);
    }
    text.EndRun(kCode);
    return true;
}

bool CalculateHashLineCommentRuns(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, OSType language,
                                  SInt32 start) {
    RunScanner text(block, callbacks, language, start);
    bool lineStart = true;  // the scan starts at a line start
    while (!text.AtEnd() && text.Open()) {
        const UniChar c = text.Current();
        if (lineStart && c == '#') {
            text.EndRun(kCode);
            text.StepThroughLine();
            text.EndRun(kLineComment);
            // StepThroughLine has taken the line feed, so the next unit starts a line again.
            lineStart = true;
            continue;
        }
        // Only a "#" in the first column counts: after a space, or any unit but a line feed, this
        // is false.
        lineStart = c == '\n';
        text.Step();
    }
    text.EndRun(kCode);
    return true;
}
