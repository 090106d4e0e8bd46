// Colouring of C, C++, Objective-C, Objective-C++ and Rez: code, directives,
// comments, strings and numbers. Keywords are the host's affair.

#include "languages/builtin/BuiltInRunKinds.h"
#include "languages/builtin/RunCalculators.h"
#include "languages/builtin/StdScanState.h"

namespace {

using namespace BuiltInRunKinds;

// Walks the text once from the start offset. fPos is the reading position and fRunStart the start
// of the code not yet sent. Scan looks for the start of a token, sends the code before it and
// hands the token to one of the other Scan methods, which sends it and leaves both positions just
// behind it.
class CFamilyRunScanner {
public:
    CFamilyRunScanner(OSType language, SInt32 start)
        : fText(CurrentScanState().block), fSend(language), fScanStart(start), fPos(start), fRunStart(start),
          fObjC(language == 'ObjC' || language == 'ObC+'), fEmbedded(CurrentScanState().embedded) {}

    void Scan();

private:
    // Scan asks for fPos + 1 even at the last character, so the text's index operator has to
    // accept offsets past the end.
    UniChar At(SInt32 offset) const { return fText[offset]; }
    bool AtEmbeddedEnd(SInt32 offset) const { return fEmbedded && At(offset) == '%' && At(offset + 1) == '>'; }
    // Ends the pending code run before offset; false when the host refused it.
    bool EndCodeRun(SInt32 offset) { return fSend.Send(kRunCode, fRunStart, offset); }
    // Sends [from, to) and resumes code there.
    bool SendAndResume(NSString* kind, SInt32 from, SInt32 to);
    void ScanDirective();
    void ScanDirectiveTail(NSString* kind, SInt32 from);
    void ScanLineComment(SInt32 from);
    void ScanBlockComment(SInt32 from);
    void ScanQuoted(SInt32 from, SInt32 bodyStart, UniChar quote);
    void ScanNumber(SInt32 from, SInt32 digitsStart, bool hex, bool binary, bool fraction);

    const ScanText fText;
    RunSender fSend;
    const SInt32 fScanStart;
    SInt32 fPos, fRunStart;
    const bool fObjC, fEmbedded;
    // True while nothing but blanks has come since the last line break; a '#' opens a directive
    // only then.
    bool fLineStart = false;
    bool fDone = false;  // refused, or the embedding page's region ended
};

bool CFamilyRunScanner::SendAndResume(NSString* kind, SInt32 from, SInt32 to) {
    fPos = fRunStart = to;
    // A line comment that took its newline leaves the next line ready for a directive. A block
    // comment ends in '/', so a '#' behind it on the same line stays code.
    fLineStart = At(to - 1) == '\n';
    if (!fSend.Send(kind, from, to))
        fDone = true;
    return !fDone;
}

void CFamilyRunScanner::Scan() {
    const SInt32 end = fText.Length();
    fLineStart = fPos == 0 || At(fPos - 1) == '\n';
    while (!fDone && fPos < end) {
        const UniChar c = At(fPos);
        // Characters outside the stop set need no further test. Blanks leave fLineStart alone, so
        // an indented '#' still counts as the first thing on its line.
        if (!StStopCharacters::IsStop(c)) {
            if (c != ' ' && c != '\t' && c != 202)
                fLineStart = false;
            ++fPos;
            continue;
        }
        const UniChar next = At(fPos + 1);
        if (c == '\n' || c == '\r') {
            fLineStart = true;
            ++fPos;
        } else if (c == '#' && fLineStart) {
            if (!EndCodeRun(fPos))
                return;
            ScanDirective();
        } else if (c == '/' && (next == '*' || next == '/')) {
            if (!EndCodeRun(fPos))
                return;
            next == '*' ? ScanBlockComment(fPos) : ScanLineComment(fPos);
        } else if (c == '"' || c == '\'') {
            if (!EndCodeRun(fPos))
                return;
            ScanQuoted(fPos, fPos + 1, c);
        } else if (c == '@' && fObjC && (next == '"' || IsScanDigit(next))) {
            // The '@' belongs to the run: in @"ab" the body starts two characters on, in @42 the
            // digits start one on.
            if (!EndCodeRun(fPos))
                return;
            next == '"' ? ScanQuoted(fPos, fPos + 2, '"') : ScanNumber(fPos, fPos + 1, false, false, false);
        } else if (c == '.' && IsScanDigit(next)) {
            if (!EndCodeRun(fPos))
                return;
            // The point has already been passed, so fraction starts out true and the 'f' of ".5f"
            // is taken as a suffix.
            ScanNumber(fPos, fPos + 1, false, false, true);
        } else if (IsScanDigit(c) && (fPos == fScanStart || !IsIdentifierChar(At(fPos - 1)))) {
            if (!EndCodeRun(fPos))
                return;
            const bool hex = next == 'x' || next == 'X', binary = next == 'b' || next == 'B';
            ScanNumber(fPos, fPos + (hex || binary ? 2 : 1), hex, binary, false);
        } else if (c == '%' && next == '>' && fEmbedded) {
            // The code before "%>" is sent, and the marker itself is left out of every run.
            EndCodeRun(fPos);
            return;
        } else {
            fLineStart = false;
            ++fPos;
        }
    }
    if (!fDone)
        EndCodeRun(fPos < end ? fPos : end);
}

// Sends '#', blanks and name as one run, then picks the rest by name. In "# include <a>" the name
// runs from offset 2 to 9, so its length of 7 fits "include". After "define" control goes back to
// Scan, which colours the macro's body as ordinary code.
void CFamilyRunScanner::ScanDirective() {
    const SInt32 hash = fPos;
    SInt32 p = fPos + 1;
    while (At(p) == ' ' || At(p) == '\t')
        ++p;
    const SInt32 nameStart = p;
    while (p - nameStart < 255 && At(p) >= 'a' && At(p) <= 'z')
        ++p;
    const bool define = p - nameStart == 6 && fText.HasASCII(nameStart, "define");
    const bool include = (p - nameStart == 7 && fText.HasASCII(nameStart, "include")) ||
                         (p - nameStart == 6 && fText.HasASCII(nameStart, "import"));
    if (!SendAndResume(kRunPreprocessor, hash, p))
        return;
    fLineStart = false;
    if (!define)
        ScanDirectiveTail(include ? kRunFileInclude : kRunPostpreprocessor, p);
}

// Sends the rest of the line as one run of the given kind, newline included. A comment cuts it
// short and gets its own run; what follows a block comment on that line is scanned as code.
void CFamilyRunScanner::ScanDirectiveTail(NSString* kind, SInt32 from) {
    const SInt32 end = fText.Length();
    SInt32 p = from;
    while (p < end) {
        const UniChar c = At(p);
        if (c == '\\') {
            // Skipping the character after a backslash keeps a continued line in the same run. The
            // step can pass the end of the text, so the final send clamps p.
            p += 2;
        } else if (c == '/' && (At(p + 1) == '*' || At(p + 1) == '/')) {
            if (!SendAndResume(kind, from, p))
                return;
            At(p + 1) == '*' ? ScanBlockComment(p) : ScanLineComment(p);
            return;
        } else if (c == '\n') {
            ++p;
            break;
        } else {
            ++p;
        }
    }
    SendAndResume(kind, from, p < end ? p : end);
}

void CFamilyRunScanner::ScanLineComment(SInt32 from) {
    const SInt32 end = fText.Length();
    SInt32 p = from + 2;
    while (p < end) {
        // In an embedded script "%>" ends the region even inside a comment. The run stops before
        // it, and fDone keeps Scan from sending anything more.
        if (AtEmbeddedEnd(p)) {
            fSend.Send(kRunLineComment, from, p);
            fDone = true;
            return;
        }
        const UniChar c = At(p);
        if (c == '\\')
            p += 2;
        else if (c == '\n') {
            ++p;
            break;
        } else
            ++p;
    }
    SendAndResume(kRunLineComment, from, p < end ? p : end);
}

void CFamilyRunScanner::ScanBlockComment(SInt32 from) {
    const SInt32 end = fText.Length();
    SInt32 p = from + 2;
    while (p < end) {
        if (AtEmbeddedEnd(p)) {
            fSend.Send(kRunBlockComment, from, p);
            fDone = true;
            return;
        }
        if (At(p) == '*' && At(p + 1) == '/') {
            p += 2;
            break;
        }
        ++p;
    }
    SendAndResume(kRunBlockComment, from, p < end ? p : end);
}

// The run starts at from, which may be an '@', while the search starts at bodyStart. An unclosed
// literal ends with its line, so one missing quote does not colour the rest of the text; a
// backslash carries it over the newline.
void CFamilyRunScanner::ScanQuoted(SInt32 from, SInt32 bodyStart, UniChar quote) {
    const SInt32 end = fText.Length();
    SInt32 p = bodyStart;
    while (p < end) {
        if (AtEmbeddedEnd(p)) {
            fSend.Send(quote == '"' ? kRunDoubleString : kRunSingleString, from, p);
            fDone = true;
            return;
        }
        const UniChar c = At(p);
        if (c == '\\')
            p += 2;
        else if (c == quote || c == '\n') {
            ++p;
            break;
        } else
            ++p;
    }
    SendAndResume(quote == '"' ? kRunDoubleString : kRunSingleString, from, p < end ? p : end);
}

// Takes digits from p on; a prefix such as "0x" is already behind it. In "1.5e-3f" the point sets
// fraction, 'e' and '-' are taken together because a digit follows, and the 'f' ends the number
// since fraction is set.
void CFamilyRunScanner::ScanNumber(SInt32 from, SInt32 p, bool hex, bool binary, bool fraction) {
    const SInt32 end = fText.Length();
    bool swallowNext = false;  // the character after the number belongs to the next code run
    while (p < end) {
        const UniChar c = At(p);
        if (hex ? IsScanHexDigit(c) : binary ? (c == '0' || c == '1') : IsScanDigit(c)) {
            ++p;
        } else if (c == '.') {
            if (hex)
                break;
            fraction = true;
            ++p;
        } else if ((c == 'e' || c == 'E') && !hex) {
            ++p;
            if (At(p) == '+' || At(p) == '-')
                ++p;
            if (!IsScanDigit(At(p)))
                break;
        } else if ((c == 'f' || c == 'F') && fraction) {
            ++p;
            break;
        } else if (c == 'u' || c == 'U' || c == 'l' || c == 'L') {
            ++p;
            while (At(p) == 'l' || At(p) == 'L')
                ++p;
            break;
        } else {
            // In "12ab" the run is "12", and the 'a' is stepped over as the first character of the
            // next code run.
            swallowNext = c != 0 && !IsScanSpace(c) && !IsScanPunct(c);
            break;
        }
    }
    if (p > end)
        p = end;
    if (SendAndResume(kRunNumber, from, p) && swallowNext) {
        fLineStart = false;
        ++fPos;
    }
}

}  // namespace

bool CalcCFamilyRuns(OSType* language, SInt32 start) {
    // Scan tests these characters through a static call, so the object must live until the scan is
    // over. A character Scan branches on has to be in the set, or it is passed over as plain code.
    StStopCharacters stops("\"#%'@\r\n./", true);
    CFamilyRunScanner(*language, start).Scan();
    if (CurrentScanState().embedded)
        *language = 0;
    return true;
}
