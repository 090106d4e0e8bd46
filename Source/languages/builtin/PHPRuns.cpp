// Colouring of PHP, in a PHP document and in the PHP regions of markup
// documents: strings, comments, variables, numbers, here-documents and the
// end of the compiled part ("__halt_compiler();"). Inside markup the region
// ends at "?>" or "</" as the opener decided, and control goes back to the
// markup language.

#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/BuiltInRunKinds.h"
#include "languages/builtin/RunCalculators.h"
#include "languages/builtin/StdScanState.h"

#include <algorithm>
#include <cwctype>

namespace {

using namespace BuiltInRunKinds;

// Splits PHP text from a start offset into coloured runs and sends them in text order. CalcPHPRuns
// sets up the stop characters and calls Scan, which moves fPos forward and leaves plain code
// pending from fRunStart. When a character opens something else, a helper finds where it ends and
// calls Emit, which sends the pending code first and the new run after it. In an embedded region
// the end marker stops the walk, and the opaque preferences decide whether it also does so inside
// strings, block comments and here-document bodies.
NSString* const kRunPhpBacktickString = NSSTR("com.orvane.xqlm.php.backtick-string");

bool PHPPreference(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    // A missing preference manager counts as false, so strings, block comments and here-documents
    // then also give way to the end marker.
    return prefs && prefs->GetBooleanForLanguage('PHP ', key);
}

enum class Marker { kNone, kQuestionGreater, kLessSlash };

class PHPScanner {
public:
    explicit PHPScanner(SInt32 start)
        : fText(CurrentScanState().block), fSend('PHP '), fPos(start), fRunStart(start) {
        // Outside an embedded region fMarker stays kNone, so AtMarker never matches and "?>" is
        // coloured as code.
        const StdScanState& state = CurrentScanState();
        if (state.embedded)
            fMarker = state.endMarker == EmbeddedEndMarker::kDelimiter   ? Marker::kQuestionGreater
                      : state.endMarker == EmbeddedEndMarker::kClosingTag ? Marker::kLessSlash
                                                                          : Marker::kNone;
        fOpaqueStrings = PHPPreference(CFSTR("OpaqueStrings"));
        fOpaqueBlocks = PHPPreference(CFSTR("OpaqueBlockComments"));
        fOpaqueHereDoc = PHPPreference(CFSTR("OpaqueHereDoc"));
    }
    void Scan();

private:
    UniChar At(SInt32 offset) const { return fText[offset]; }
    SInt32 End() const { return fText.Length(); }
    bool AtMarker(SInt32 p) const {
        return (fMarker == Marker::kQuestionGreater && At(p) == '?' && At(p + 1) == '>') ||
               (fMarker == Marker::kLessSlash && At(p) == '<' && At(p + 1) == '/');
    }
    // Ends the code run, sends [fPos, to) and resumes at to; ends the region when asked.
    void Emit(NSString* kind, SInt32 to, bool regionEnds = false) {
        // Callers may pass an end past the text, as an unclosed string or a last line without a
        // newline does; the clamp spares them the check.
        to = std::min(to, End());
        fSend.Send(kRunCode, fRunStart, fPos);
        fSend.Send(kind, fPos, to);
        fPos = fRunStart = to;
        fDone |= regionEnds;
    }
    void String(UniChar quote);
    void LineComment(SInt32 bodyStart);
    void BlockComment();
    void Variable();
    void Number();
    bool HereDocument();
    bool Halt();

    const ScanText fText;
    RunSender fSend;
    // The text from fRunStart to fPos is code already passed but not yet sent.
    SInt32 fPos, fRunStart;
    Marker fMarker = Marker::kNone;
    bool fOpaqueStrings = false, fOpaqueBlocks = false, fOpaqueHereDoc = false;
    bool fDone = false, fHalted = false;
};

void PHPScanner::Scan() {
    while (!fDone && !fSend.Refused() && fPos < End()) {
        const UniChar c = At(fPos), next = At(fPos + 1);
        // Only stop characters reach the tests below, so a branch on a new opening character also
        // needs that character in the list in CalcPHPRuns.
        if (!StStopCharacters::IsStop(c)) {
            ++fPos;
            continue;
        }
        if (AtMarker(fPos)) {
            fDone = true;
            break;
        }
        if (c == '"' || c == '\'' || c == '`') {
            String(c);
        } else if (c == '#') {
            LineComment(fPos + 1);
        } else if (c == '/' && next == '/') {
            LineComment(fPos + 2);
        } else if (c == '/' && next == '*') {
            BlockComment();
        } else if (c == '$') {
            Variable();
        } else if ((IsScanDigit(c) && (fPos == 0 || !IsIdentifierChar(At(fPos - 1)))) ||
                   (c == '.' && IsScanDigit(next))) {
            Number();
        } else if (c == '<' && next == '<' && At(fPos + 2) == '<' && HereDocument()) {
        } else if (c == '_' && Halt()) {
            return;
        } else {
            ++fPos;
        }
    }
    if (!fHalted)
        fSend.Send(kRunCode, fRunStart, std::min(fPos, End()));
}

void PHPScanner::String(UniChar quote) {
    NSString* kind = quote == '"' ? kRunDoubleString : quote == '\'' ? kRunSingleString : kRunPhpBacktickString;
    SInt32 p = fPos + 1;
    while (p < End()) {
        // The marker itself stays out of the string's run; Emit ends the region with it.
        if (!fOpaqueStrings && AtMarker(p)) {
            Emit(kind, p, true);
            return;
        }
        // An escaped character is stepped over with its backslash and cannot close the string: in
        // 'a\'b' p goes 1, 2, 4, 5 and the run is six characters long.
        if (At(p) == '\\')
            p += 2;
        else if (At(p) == quote)
            break;
        else
            ++p;
    }
    Emit(kind, p + 1);
}

void PHPScanner::LineComment(SInt32 p) {
    while (p < End() && At(p) != '\n') {
        // No preference is asked here: the marker ends a line comment in every case.
        if (AtMarker(p)) {
            Emit(kRunLineComment, p, true);
            return;
        }
        ++p;
    }
    Emit(kRunLineComment, p + 1);
}

void PHPScanner::BlockComment() {
    SInt32 p = fPos + 2;
    while (p < End() && !(At(p) == '*' && At(p + 1) == '/')) {
        if (!fOpaqueBlocks && AtMarker(p)) {
            Emit(kRunBlockComment, p, true);
            return;
        }
        ++p;
    }
    Emit(kRunBlockComment, p + 2);
}

void PHPScanner::Variable() {
    SInt32 p = fPos + 1;
    // Whatever stands before the first identifier character joins the run, so "$$name" is one run
    // of six characters.
    while (p < End() && !IsIdentifierChar(At(p)) && !AtMarker(p))
        ++p;
    while (p < End() && IsIdentifierChar(At(p)))
        ++p;
    Emit(kRunVariable, p);
}

void PHPScanner::Number() {
    SInt32 p = fPos;
    if (At(p) == '0' && (At(p + 1) == 'x' || At(p + 1) == 'X')) {
        p += 2;
        // The loops in this method have no End() test and rely on At() giving no digit past the
        // text.
        while (IsScanHexDigit(At(p)))
            ++p;
    } else {
        while (IsScanDigit(At(p)) || At(p) == '.')
            ++p;
        // An exponent needs a digit or a sign behind the letter: "1.5e-3" has p at 3 here, jumps
        // to 5 and ends at 6, while "2em" gives only "2".
        if ((At(p) == 'e' || At(p) == 'E') && (IsScanDigit(At(p + 1)) || At(p + 1) == '+' || At(p + 1) == '-')) {
            p += 2;
            while (IsScanDigit(At(p)))
                ++p;
        }
    }
    Emit(kRunNumber, p);
}

// Returns false before anything is sent, so Scan can still pass the "<" as code. Otherwise the
// tag, the rest of its line and the body go out as separate runs.
bool PHPScanner::HereDocument() {
    SInt32 p = fPos + 3;
    while (At(p) == ' ' || At(p) == '\t')
        ++p;
    if (!(At(p) == '_' || IsScanLetter(At(p))))
        return false;
    const SInt32 nameStart = p;
    while (IsIdentifierChar(At(p)))
        ++p;
    // Only the first 255 characters of the name are compared with a closing line.
    const SInt32 nameLength = std::min(p - nameStart, SInt32(255));
    Emit(kRunPhpHeredocTag, p);
    SInt32 lineEnd = p;
    while (lineEnd < End() && At(lineEnd) != '\n')
        ++lineEnd;
    // This moves fPos to the next line, where the body starts; nameStart still points at the name
    // for the comparison below.
    Emit(kRunPhpHeredocPostTag, lineEnd + 1);
    // The body: through a line that begins with the name and then ';', a line end or the text's end.
    SInt32 line = fPos;
    while (line < End()) {
        bool same = true;
        for (SInt32 i = 0; same && i < nameLength; ++i)
            same = At(line + i) == At(nameStart + i);
        const SInt32 after = line + nameLength;
        if (same && (At(after) == ';' || At(after) == '\n' || At(after) == '\r' || after >= End())) {
            // A ';' is left to the following code, while a line feed or a CR LF pair joins the
            // body's run.
            SInt32 to = after;
            if (At(after) == '\r' && At(after + 1) == '\n')
                to = after + 2;
            else if (At(after) == '\n')
                to = after + 1;
            Emit(kRunHeredocString, to);
            return true;
        }
        SInt32 q = line;
        while (q < End() && At(q) != '\n') {
            if (!fOpaqueHereDoc && AtMarker(q)) {
                Emit(kRunHeredocString, q, true);
                return true;
            }
            ++q;
        }
        line = q + 1;
    }
    Emit(kRunHeredocString, End());
    return true;
}

// Matches in either letter case but without blanks inside, and then needs white space or the
// text's end. fPos is not moved.
bool PHPScanner::Halt() {
    static const char kHalt[] = "__halt_compiler();";
    SInt32 p = fPos;
    SInt32 i = 0;
    for (; kHalt[i]; ++i, ++p) {
        const UniChar c = At(p);
        if (c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0xA0)
            return false;
        if (std::towlower(wint_t(c)) != wint_t(UInt8(kHalt[i])))
            return false;
    }
    const UniChar after = At(p);
    if (!(p >= End() || after == ' ' || after == '\t' || after == '\n' || after == '\v' || after == '\f' ||
          after == '\r' || after == 0xA0))
        return false;
    fHalted = true;
    return true;
}

}  // namespace

bool CalcPHPRuns(OSType* language, SInt32 start) {
    // Scan asks IsStop without an object, so this one must exist before Scan starts and until it
    // returns.
    StStopCharacters stops("\"#$'./<?_`", true);
    PHPScanner(start).Scan();
    if (CurrentScanState().embedded)
        *language = 0;
    return true;
}
