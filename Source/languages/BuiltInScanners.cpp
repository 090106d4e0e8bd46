#include "languages/BuiltInScanners.h"

#include "languages/CodelessCursor.h"

#include <string>

namespace {

NSString* const kCodeKind = NSSTR("com.orvane.xqlm.code");
NSString* const kLineCommentKind = NSSTR("com.orvane.xqlm.line-comment");
NSString* const kSingleStringKind = NSSTR("com.orvane.xqlm.single-string");
NSString* const kDoubleStringKind = NSSTR("com.orvane.xqlm.double-string");
NSString* const kHeredocKind = NSSTR("com.orvane.xqlm.heredoc-string");
NSString* const kBackstringKind = NSSTR("com.orvane.xqlm.shell.backstring");
constexpr size_t kLongestHeredocWord = 255;

// The text of the block and the runs handed out so far.
class RunScanner {
public:
    RunScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, OSType language, SInt32 start)
        : fText(block, true, nullptr, start), fCallbacks(callbacks), fLanguage(language), fRunStart(start) {}

    SInt32 Position() const { return fText.position; }
    bool AtEnd() const { return fText.AtEnd(); }
    UniChar At(SInt32 offset) const { return offset < fText.Length() && offset >= 0 ? fText.UnitAt(offset) : 0; }
    UniChar Current() const { return At(fText.position); }
    void Step(SInt32 count = 1) { fText.position += count; }
    bool Open() const { return fOpen; }

    // The run from the run start to the position, of a kind.
    void EndRun(NSString* kind) {
        const SInt32 end = fText.position < fText.Length() ? fText.position : fText.Length();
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
        if (word.size() < kLongestHeredocWord)
            word += char16_t(text.Current());
        text.Step();
    }
    text.StepThroughLine();
    while (!text.AtEnd()) {
        const SInt32 line = text.Position();
        bool matches = true;
        for (size_t i = 0; matches && i < word.size(); ++i)
            matches = text.At(line + SInt32(i)) == word[i];
        const SInt32 after = line + SInt32(word.size());
        const UniChar next = text.At(after);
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
    if (text.At(at - 1) == '$')
        return false;
    return !(at >= 2 && text.At(at - 1) == '{' && text.At(at - 2) == '$');
}

}  // namespace

bool CalculateShellRuns(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, OSType language,
                        SInt32 start) {
    RunScanner text(block, callbacks, language, start);
    const bool lineEndsStrings = language == 'ShWk';
    while (!text.AtEnd() && text.Open()) {
        const UniChar c = text.Current();
        NSString* kind = nullptr;
        if (c == '\\') {
            text.Step(2);
            continue;
        }
        if (c == '#' && IsCommentHash(text)) {
            text.EndRun(kCodeKind);
            text.StepThroughLine();
            kind = kLineCommentKind;
        } else if (c == '\'' || c == '"') {
            text.EndRun(kCodeKind);
            ReadQuoted(text, c, lineEndsStrings);
            kind = c == '\'' ? kSingleStringKind : kDoubleStringKind;
        } else if (c == '`') {
            text.EndRun(kCodeKind);
            ReadQuoted(text, '`', true);
            kind = kBackstringKind;
        } else if (c == '<' && text.At(text.Position() + 1) == '<' && IsWordStart(text.At(text.Position() + 2))) {
            text.EndRun(kCodeKind);
            ReadHeredoc(text);
            kind = kHeredocKind;
        } else {
            text.Step();
            continue;
        }
        text.EndRun(kind);
    }
    text.EndRun(kCodeKind);
    return true;
}

bool CalculateHashLineCommentRuns(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, OSType language,
                                  SInt32 start) {
    RunScanner text(block, callbacks, language, start);
    bool lineStart = true;  // the scan starts at a line start
    while (!text.AtEnd() && text.Open()) {
        const UniChar c = text.Current();
        if (lineStart && c == '#') {
            text.EndRun(kCodeKind);
            text.StepThroughLine();
            text.EndRun(kLineCommentKind);
            lineStart = true;
            continue;
        }
        lineStart = c == '\n';
        text.Step();
    }
    text.EndRun(kCodeKind);
    return true;
}
