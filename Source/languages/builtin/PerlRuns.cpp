// Colouring of Perl: the fixed, local guesses that tell a pattern from a
// division, a quote-like operator from a word and a here-document from a
// shift, and the documentation after "=" lines and "__END__".

#include "languages/builtin/BuiltInRunKinds.h"
#include "languages/builtin/RunCalculators.h"
#include "languages/builtin/StdScanState.h"

#include <cstring>
#include <string>

namespace {

using namespace BuiltInRunKinds;

// Walks the text once from fPos and sends coloured runs in order. The text from fRunStart to fPos
// is code not yet sent, and whoever sends another kind of run must first send that code and then
// move fRunStart. A here-document is taken in two steps: HereDocument notes the tag and sets
// fHereDocPending, and the body is consumed at the next line feed, comment or variable.
class PerlScanner {
public:
    PerlScanner(OSType language, SInt32 start)
        : fText(CurrentScanState().block), fSend(language), fPos(start), fRunStart(start) {}
    void Scan();

private:
    // Callers look past End() without testing, as in At(fPos + 1) and the identifier loops, so
    // fText has to answer there with a character that ends those loops.
    UniChar At(SInt32 offset) const { return fText[offset]; }
    SInt32 End() const { return fText.Length(); }
    // The end is clipped because callers overshoot: an escape advances by two, and an unclosed
    // quote asks for one past the end.
    bool Send(NSString* kind, SInt32 from, SInt32 to) { return fSend.Send(kind, from, std::min(to, End()), fHereDocPending); }
    // Ends the code run before from, sends [from, to), resumes code at to.
    void Emit(NSString* kind, SInt32 from, SInt32 to) {
        Send(kRunCode, fRunStart, from);
        Send(kind, from, to);
        fPos = fRunStart = std::min(to, End());
    }
    SInt32 LineEnd(SInt32 p) const {
        while (p < End() && At(p) != '\n')
            ++p;
        return p;
    }
    // The word must be followed by the end of the text, a newline, a blank or "#", so "=cut"
    // matches and "=cute" does not.
    bool LineIs(SInt32 line, const char* word) const {
        const SInt32 n = SInt32(std::strlen(word));
        if (!fText.HasASCII(line, word))
            return false;
        const UniChar after = At(line + n);
        return line + n >= End() || after == '\n' || after == '#' || after == ' ' || after == '\t';
    }
    bool AtLineStart() const { return fPos == 0 || At(fPos - 1) == '\n'; }
    void LineFeed();
    void LineStartTests();
    void Comment();
    void Quoted(UniChar quote, NSString* kind);
    void Variable();
    bool HereDocument();
    bool QuoteLike();
    bool SlashIsPattern() const;
    void QuoteLikeBody(SInt32 from, bool twoParts);
    void HereDocumentBody(SInt32 from);

    const ScanText fText;
    RunSender fSend;
    SInt32 fPos, fRunStart;
    bool fHereDocPending = false;
    std::u16string fTag;
    bool fEnded = false;
};

void PerlScanner::Scan() {
    // A scan can begin mid-line, where "=" or "__END__" has no special meaning; later lines are
    // tested from LineFeed.
    if (AtLineStart())
        LineStartTests();
    while (!fEnded && !fSend.Refused() && fPos < End()) {
        const UniChar c = At(fPos);
        if (!StStopCharacters::IsStop(c)) {
            ++fPos;
            continue;
        }
        switch (c) {
        case '\\': fPos += 2; break;
        case '\n': LineFeed(); break;
        case '#': Comment(); break;
        case '"':
        case '`': Quoted(c, kRunDoubleString); break;
        case '\'': {
            // An apostrophe inside a name is the old package separator, as in &main'dump, and
            // opens no string. The character before it must belong to the current code run, and an
            // identifier character must follow.
            const bool name = fPos != fRunStart && (IsScanAlnum(At(fPos - 1)) || At(fPos - 1) == '&' || At(fPos - 1) == '_') &&
                              IsIdentifierChar(At(fPos + 1));
            name ? void(++fPos) : Quoted('\'', kRunSingleString);
            break;
        }
        case '$':
        case '%':
        case '@': Variable(); break;
        case '<':
            if (!HereDocument())
                ++fPos;
            break;
        case '/':
            // Two slashes are passed over as code, whether they are the defined-or operator or an
            // empty pattern.
            if (At(fPos + 1) == '/')
                fPos += 2;
            else if (SlashIsPattern()) {
                Send(kRunCode, fRunStart, fPos);
                fRunStart = fPos;
                QuoteLikeBody(fPos, false);
            } else
                ++fPos;
            break;
        default:
            if (!QuoteLike())
                ++fPos;
            break;
        }
    }
    // After "__END__" or "__DATA__" the text has been sent up to its end, so no code is left over.
    if (!fEnded)
        Send(kRunCode, fRunStart, std::min(fPos, End()));
}

void PerlScanner::LineFeed() {
    ++fPos;
    // The newline still belongs to the code run; the here-document run starts on the line after
    // it.
    if (fHereDocPending) {
        Send(kRunCode, fRunStart, fPos);
        fRunStart = fPos;
        HereDocumentBody(fPos);
        return;
    }
    LineStartTests();
}

void PerlScanner::LineStartTests() {
    const SInt32 line = fPos;
    if (At(line) == '=') {
        Send(kRunCode, fRunStart, line);
        SInt32 p = LineEnd(line);
        while (p < End()) {
            const SInt32 next = p + 1;
            // The opening line itself is not tested, only those after it. In "=head1", "text",
            // "=cut" the lines start at 0, 7 and 12, and the run ends at 17, just past the newline
            // of "=cut". Without a "=cut" it reaches the end of the text.
            if (LineIs(next, "=cut")) {
                p = LineEnd(next);
                break;
            }
            p = LineEnd(next);
        }
        const SInt32 to = p < End() ? p + 1 : End();
        Send(kRunPerlInnerPod, line, to);
        fPos = fRunStart = to;
        // The line after the documentation is reached without passing LineFeed, so it is tested
        // here; it may open another block or end the program.
        if (fPos < End() && (At(fPos) == '=' || At(fPos) == '_'))
            LineStartTests();
    } else if (At(line) == '_' && (LineIs(line, "__END__") || LineIs(line, "__DATA__"))) {
        Send(kRunCode, fRunStart, line);
        Send(kRunPerlOuterPod, line, End());
        fEnded = true;
    }
}

void PerlScanner::Comment() {
    SInt32 p = fPos;
    while (p < End() && At(p) != '\n')
        p += At(p) == '\\' ? 2 : 1;
    Emit(kRunLineComment, fPos, p);
    // The comment stopped at its newline, which goes into the here-document run and is not left
    // for LineFeed.
    if (fHereDocPending && fPos < End()) {
        fRunStart = fPos;
        HereDocumentBody(fPos);
    }
}

void PerlScanner::Quoted(UniChar quote, NSString* kind) {
    SInt32 p = fPos + 1;
    while (p < End() && At(p) != quote)
        p += At(p) == '\\' ? 2 : 1;
    Emit(kind, fPos, p + 1);
}

void PerlScanner::Variable() {
    SInt32 p = fPos + 1;
    if (At(p) == '#')
        ++p;
    // One character is taken whatever it is, so punctuation variables such as $! work; identifier
    // characters then extend the name. With the "#" skipped above, $#list is one run.
    ++p;
    while (IsIdentifierChar(At(p)))
        ++p;
    Emit(kRunVariable, fPos, p);
    if (fHereDocPending && fPos < End()) {
        const SInt32 from = fPos;
        fPos = LineEnd(fPos);
        // The rest of the line goes out in one run with the body, so the run starts at the
        // variable's end, not at the line's.
        fRunStart = from;
        HereDocumentBody(from);
    }
}

bool PerlScanner::HereDocument() {
    if (At(fPos + 1) != '<')
        return false;
    SInt32 p = fPos + 2;
    bool blanks = false;
    while (At(p) == ' ' || At(p) == '\t')
        ++p, blanks = true;
    NSString* kind = nullptr;
    std::u16string tag;
    SInt32 end = p;
    const UniChar c = At(p);
    if (c == '"' || c == '\'') {
        kind = c == '"' ? kRunPerlHeredocDouble : kRunPerlHeredocSingle;
        SInt32 q = p + 1;
        while (q < End() && At(q) != c && tag.size() < 255) {
            if (At(q) == '\\')
                ++q;
            tag += char16_t(At(q));
            ++q;
        }
        end = q + 1;
    } else if (!blanks && (c == '_' || IsScanLetter(c))) {
        kind = kRunPerlHeredocTagId;
        SInt32 q = p;
        while (IsIdentifierChar(At(q)) && tag.size() < 255)
            tag += char16_t(At(q++));
        end = q;
    } else {
        return false;
    }
    // Only the tag is sent now; fTag keeps its text without the quotes for comparison with the
    // body's lines.
    fHereDocPending = true;
    fTag = tag;
    Emit(kind, fPos, end);
    return true;
}

void PerlScanner::HereDocumentBody(SInt32 from) {
    SInt32 line = fPos;
    // The body starts at the next line when called on a line's remainder.
    if (line > 0 && At(line - 1) != '\n') {
        line = LineEnd(line);
        if (line < End())
            ++line;
    }
    while (line < End()) {
        const SInt32 lineEnd = LineEnd(line);
        // The closing line has to equal the tag exactly, with no blanks around it, and it is part
        // of the run. An empty tag ends at the first empty line; an unmatched one takes the text
        // to its end.
        bool same = SInt32(fTag.size()) == lineEnd - line;
        for (size_t i = 0; same && i < fTag.size(); ++i)
            same = At(line + SInt32(i)) == fTag[i];
        line = lineEnd < End() ? lineEnd + 1 : End();
        if (same)
            break;
    }
    fHereDocPending = false;
    fSend.Send(kRunHeredocString, from, line, false);
    fPos = fRunStart = line;
}

bool PerlScanner::QuoteLike() {
    const UniChar c = At(fPos);
    const UniChar before = fPos > 0 ? At(fPos - 1) : 0;
    // A letter that continues a word or follows a sigil is a name, as in $s or @m, and after "-"
    // it is a file test such as -s.
    if (IsIdentifierChar(before) || (before && std::strchr("@#$%&*-", char(before < 128 ? before : 0)) && before != 0))
        return false;
    SInt32 p = fPos + 1;
    bool twoParts = false;
    if (c == 'm') {
    } else if (c == 'q') {
        if (At(p) == 'q' || At(p) == 'r' || At(p) == 'w' || At(p) == 'x')
            ++p;
    } else if (c == 's' || c == 'y') {
        twoParts = true;
    } else if (c == 't' && At(p) == 'r') {
        ++p;
        twoParts = true;
    } else {
        return false;
    }
    SInt32 q = p;
    // With a here-document pending the search stops at the newline, since the body begins there
    // and must not be taken for the delimiter's place.
    while (At(q) == ' ' || At(q) == '\t' || (At(q) == '\n' && !fHereDocPending))
        ++q;
    const UniChar delimiter = At(q);
    // No delimiter follows, so this is an ordinary word. In "sort" the "s" is followed by "o";
    // scanning goes on at "o", and the later "t" is refused because a letter precedes it.
    if (q >= End() || IsIdentifierChar(delimiter) || IsScanSpace(delimiter)) {
        fPos = p;
        return true;
    }
    Send(kRunCode, fRunStart, fPos);
    Send(kRunPerlPreGenericString, fPos, q);
    fRunStart = q;
    QuoteLikeBody(q, twoParts);
    return true;
}

// Looks back past blanks at what precedes the slash. After an operand it divides, as in "$x / 2"
// or ") / 2"; after an operator, at a line's start or after one of the listed words it opens a
// pattern, as in "split /,/".
bool PerlScanner::SlashIsPattern() const {
    SInt32 p = fPos - 1;
    while (p >= 0 && (At(p) == ' ' || At(p) == '\t'))
        --p;
    if (p < 0 || At(p) == '\n')
        return true;
    const UniChar c = At(p);
    if (IsIdentifierChar(c)) {
        SInt32 wordStart = p;
        while (wordStart > 0 && IsIdentifierChar(At(wordStart - 1)) && p - wordStart < 255)
            --wordStart;
        // A name called with "&" and no parentheses may take an argument, so the slash after it
        // opens a pattern.
        if (wordStart > 0 && At(wordStart - 1) == '&')
            return true;
        std::string word;
        for (SInt32 i = wordStart; i <= p; ++i)
            word += char(At(i) < 128 ? At(i) : '?');
        for (const char* w : {"if", "or", "and", "grep", "split", "while", "until", "unless"})
            if (word == w)
                return true;
        return false;
    }
    if (c == ')' || c == ']' || c == '}')
        return false;
    // After "++" or "--" the slash is read as a division, while a single "+" or "-" still awaits
    // an operand.
    if ((c == '+' && p > 0 && At(p - 1) == '+') || (c == '-' && p > 0 && At(p - 1) == '-'))
        return false;
    return true;
}

UniChar ClosingOf(UniChar c) {
    return c == '{' ? '}' : c == '[' ? ']' : c == '(' ? ')' : c == '<' ? '>' : c;
}

void PerlScanner::QuoteLikeBody(SInt32 from, bool twoParts) {
    // One part from the delimiter at p: the offset just past its closing delimiter.
    auto part = [this](SInt32 p) {
        const UniChar open = At(p), close = ClosingOf(open);
        int depth = 0;
        for (++p; p < End(); ++p) {
            const UniChar c = At(p);
            if (c == '\\') {
                ++p;
            } else if (open != close && c == open) {
                // Brackets nest: in q{a{b}c} the inner pair raises and lowers the depth, and only
                // the last brace ends the part. When both delimiters are the same character, the
                // first unescaped one ends it.
                ++depth;
            } else if (c == close) {
                if (depth == 0)
                    return p + 1;
                --depth;
            }
        }
        return End();
    };
    SInt32 p = part(from);
    if (twoParts && p < End()) {
        if (ClosingOf(At(from)) == At(from)) {
            // The middle delimiter serves both parts, so the second starts one back. In s/a/b/
            // with the first slash at 1, the first part ends at 4 and the second runs from 3 to 6.
            p = part(p - 1);
        } else {
            // A bracketed first part is closed by itself; the second brings its own delimiter,
            // possibly after white space, as in s{a} {b}.
            while (IsScanSpace(At(p)))
                ++p;
            p = part(p);
        }
    }
    Send(twoParts ? kRunPerlGenericDoubleString : kRunPerlGenericString, from, p);
    fPos = fRunStart = std::min(p, End());
    SInt32 q = p;
    while (At(q) == ' ' || At(q) == '\t')
        ++q;
    SInt32 modifiers = q;
    while (At(modifiers) && std::strchr("gimosxe", char(At(modifiers) < 128 ? At(modifiers) : 0)))
        ++modifiers;
    // Blanks before the modifiers go into their run; blanks with no modifier after them stay code.
    if (modifiers > q) {
        Send(kRunPerlPostGenericString, p, modifiers);
        fPos = fRunStart = modifiers;
    }
}

}  // namespace

bool CalcPerlRuns(OSType* language, SInt32 start) {
    // Scan looks only at stop characters, so the first letter of each quote-like operator (m, q,
    // s, t, y) has to be listed here or QuoteLike is never asked. The object must exist before
    // Scan starts.
    StStopCharacters stops("\"#$%'/<@\\`mqsty");
    PerlScanner(*language, start).Scan();
    return true;
}
