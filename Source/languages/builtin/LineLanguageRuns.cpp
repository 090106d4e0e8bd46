// Colouring of Fortran, Pascal, Tcl and Perforce forms: code, comments,
// strings and (Pascal, Tcl) numbers. Keywords are the host's affair.

#include "languages/builtin/BuiltInRunKinds.h"
#include "languages/builtin/RunCalculators.h"
#include "languages/builtin/StdScanState.h"

namespace {

using namespace BuiltInRunKinds;

// The pieces the four calculators share: a pending code run and the text.
class LineScanner {
public:
    // Scanning may begin in the middle of the text; the first code run then starts there too.
    LineScanner(OSType language, SInt32 start)
        : fText(CurrentScanState().block), fSend(language), fPos(start), fRunStart(start) {}

protected:
    UniChar At(SInt32 offset) const { return fText[offset]; }
    SInt32 End() const { return fText.Length(); }
    // Also true once the sender has been refused, so a scanner stops early instead of colouring
    // the rest for nothing.
    bool Done() const { return fSend.Refused() || fPos >= End(); }
    // Ends the code run before fPos and sends [fPos, to) as kind; code resumes at to.
    void Emit(NSString* kind, SInt32 to) {
        // LineEnd and the block comment loops may return an offset past the end when the text
        // stops inside a token; the clamp here lets them do so.
        if (to > End())
            to = End();
        fSend.Send(kRunCode, fRunStart, fPos);
        fSend.Send(kind, fPos, to);
        fPos = fRunStart = to;
    }
    void Finish() { fSend.Send(kRunCode, fRunStart, fPos < End() ? fPos : End()); }
    // Through the line feed (a backslash takes the next character when asked).
    SInt32 LineEnd(SInt32 p, bool backslash) const {
        // Returns one past the line feed, so the line feed belongs to the comment. Skipping two
        // characters at a backslash also skips an escaped line feed, which carries the comment on
        // to the next line.
        while (p < End() && At(p) != '\n')
            p += backslash && At(p) == '\\' ? 2 : 1;
        return p + 1;
    }
    // A quoted string from fPos: through its quote, or a line feed when stopAtLineEnd.
    SInt32 QuotedEnd(UniChar quote, bool backslash, bool stopAtLineEnd) const {
        // A doubled quote needs no case of its own: 'it''s' comes out as two adjacent strings,
        // 'it' and 's'. An unclosed string runs to the end of the text unless stopAtLineEnd is
        // set.
        SInt32 p = fPos + 1;
        while (p < End()) {
            const UniChar c = At(p);
            if (backslash && c == '\\') {
                p += 2;
                continue;
            }
            if (c == quote || (stopAtLineEnd && c == '\n'))
                return p + 1;
            ++p;
        }
        return End();
    }
    // A decimal number from fPos (digits, '.', exponent); the end and whether the
    // character after it belongs to the next code run.
    SInt32 DecimalEnd(SInt32 p, bool* swallow) const;
    SInt32 HexEnd(SInt32 p, bool* swallow) const {
        while (IsScanHexDigit(At(p)))
            ++p;
        *swallow = At(p) != '.' && At(p) != 0 && p < End();
        return p;
    }
    // Swallowing moves fPos but not fRunStart, so the character is sent as code with what follows
    // and is not tested as the start of a token.
    void EmitNumber(SInt32 to, bool swallow) {
        Emit(kRunNumber, to);
        if (swallow && fPos < End())
            ++fPos;
    }
    // Keeps the digit of a name such as "x1" in the code run. Where a run has just begun, a digit
    // counts whatever stands before it.
    bool NumberMayStart() const {
        return fPos == 0 || !IsScanAlnum(At(fPos - 1)) || fPos == fRunStart;
    }

    const ScanText fText;
    RunSender fSend;
    SInt32 fPos, fRunStart;
};

// For "1.5e+3;" the digits, the point with its digits and the exponent are taken in turn; the
// result is the offset of ";" and swallow is true.
SInt32 LineScanner::DecimalEnd(SInt32 p, bool* swallow) const {
    while (IsScanDigit(At(p)))
        ++p;
    if (At(p) == '.') {
        ++p;
        while (IsScanDigit(At(p)))
            ++p;
    }
    if (At(p) == 'e' || At(p) == 'E') {
        SInt32 q = p + 1;
        if (At(q) == '+' || At(q) == '-')
            ++q;
        if (IsScanDigit(At(q))) {
            while (IsScanDigit(At(q)))
                ++q;
            p = q;
        } else {
            *swallow = false;
            // An exponent without digits still belongs to the number: "2e+x" ends before the "x",
            // which is not swallowed and so is tested as ordinary code.
            return q;
        }
    }
    *swallow = p < End();
    return p;
}

class FortranScanner : public LineScanner {
public:
    FortranScanner(OSType language, SInt32 start)
        : LineScanner(language, start), fFixedForm(language == 'Fort') {}
    void Scan() {
        // The scan may start within a line, so the character before it decides whether a "C" or
        // "*" there can begin a fixed-form comment.
        bool firstColumn = fPos == 0 || At(fPos - 1) == '\n';
        while (!Done()) {
            const UniChar c = At(fPos);
            if (c == '!' || (fFixedForm && firstColumn && (c == 'C' || c == 'c' || c == '*'))) {
                Emit(kRunLineComment, LineEnd(fPos, false));
                firstColumn = true;
            } else if (c == '"' || c == '\'') {
                // No escapes and no stop at the line feed: a Fortran string runs on across lines
                // until its quote.
                Emit(c == '"' ? kRunDoubleString : kRunSingleString, QuotedEnd(c, false, false));
                firstColumn = At(fPos - 1) == '\n';
            } else {
                firstColumn = c == '\n';
                ++fPos;
            }
        }
        Finish();
    }

private:
    const bool fFixedForm;
};

class PascalScanner : public LineScanner {
public:
    using LineScanner::LineScanner;
    void Scan() {
        while (!Done()) {
            const UniChar c = At(fPos), next = At(fPos + 1);
            bool swallow = false;
            if (c == '{') {
                SInt32 p = fPos + 1;
                // Comments do not nest; the first "}" ends the run. Without one, p reaches the end
                // and Emit cuts off the extra character.
                while (p < End() && At(p) != '}')
                    ++p;
                Emit(kRunBlockComment, p + 1);
            } else if (c == '(' && next == '*') {
                SInt32 p = fPos + 2;
                while (p < End() && !(At(p) == '*' && At(p + 1) == ')'))
                    ++p;
                Emit(kRunBlockComment, p + 2);
            } else if (c == '/' && next == '/') {
                Emit(kRunLineComment, LineEnd(fPos, true));
            } else if (c == '\'' || c == '"') {
                // Stopping at the line feed keeps an unclosed quote from colouring more than its
                // own line.
                Emit(c == '"' ? kRunDoubleString : kRunSingleString, QuotedEnd(c, false, true));
            } else if (c == '$' && IsScanHexDigit(next)) {
                // Digits are read from after the "$", but Emit starts at fPos, so "$FF" is sent as
                // one number of three characters.
                const SInt32 to = HexEnd(fPos + 1, &swallow);
                EmitNumber(to, swallow);
            } else if (IsScanDigit(c) && NumberMayStart()) {
                const SInt32 to = DecimalEnd(fPos, &swallow);
                EmitNumber(to, swallow);
            } else {
                ++fPos;
            }
        }
        Finish();
    }
};

class TclScanner : public LineScanner {
public:
    using LineScanner::LineScanner;
    void Scan() {
        while (!Done()) {
            const UniChar c = At(fPos), next = At(fPos + 1);
            bool swallow = false;
            if (c == '#') {
                Emit(kRunLineComment, LineEnd(fPos, true));
            } else if (c == '"' || c == '\'') {
                Emit(c == '"' ? kRunDoubleString : kRunSingleString, QuotedEnd(c, true, true));
            } else if (c == '.' && IsScanDigit(next)) {
                // fPos stays on the point, so ".5" is sent whole although the digits are read from
                // the next character.
                const SInt32 to = DecimalEnd(fPos + 1, &swallow);
                EmitNumber(to, swallow);
            } else if (IsScanDigit(c) && NumberMayStart()) {
                const SInt32 to = next == 'x' || next == 'X' ? HexEnd(fPos + 2, &swallow) : DecimalEnd(fPos, &swallow);
                EmitNumber(to, swallow);
            } else {
                ++fPos;
            }
        }
        Finish();
    }
};

class P4Scanner : public LineScanner {
public:
    using LineScanner::LineScanner;
    void Scan() {
        while (!Done()) {
            if (At(fPos) == '#')
                Emit(kRunLineComment, LineEnd(fPos, false));
            else
                ++fPos;
        }
        Finish();
    }
};

}  // namespace

bool CalcFortranRuns(OSType* language, SInt32 start) {
    // These are the characters on which the Scan method begins a token. The Pascal and Tcl callers
    // below also pass true, and theirs are the scanners that colour numbers.
    StStopCharacters stops("\"'!Cc*");
    FortranScanner(*language, start).Scan();
    return true;
}

bool CalcPascalRuns(OSType* language, SInt32 start) {
    StStopCharacters stops("'\"({$/", true);
    PascalScanner(*language, start).Scan();
    return true;
}

bool CalcTclRuns(OSType* language, SInt32 start) {
    StStopCharacters stops("\"#'.", true);
    TclScanner(*language, start).Scan();
    return true;
}

bool CalcP4Runs(OSType* language, SInt32 start) {
    StStopCharacters stops("#");
    P4Scanner(*language, start).Scan();
    return true;
}
