// Colouring of VBScript: strings and comments, and inside markup the end of
// its region (an ASP "<%" region ends at "%>", a script element at "</").

#include "languages/builtin/BuiltInRunKinds.h"
#include "languages/builtin/RunCalculators.h"
#include "languages/builtin/StdScanState.h"

#include <algorithm>

namespace {

using namespace BuiltInRunKinds;

// Walks the block once and sends adjoining runs: fRunStart marks where plain code not yet sent
// begins, and Emit sends that code ahead of the coloured run. Scan chooses the kind, and ToLineEnd
// finds where strings and comments end.
class VBScriptScanner {
public:
    explicit VBScriptScanner(SInt32 start)
        : fText(CurrentScanState().block), fSend('VBSc'), fPos(start), fRunStart(start) {
        const StdScanState& state = CurrentScanState();
        fASP = state.embedded && state.endMarker != EmbeddedEndMarker::kClosingTag;
        fScriptElement = state.embedded && state.endMarker == EmbeddedEndMarker::kClosingTag;
    }
    void Scan();

private:
    UniChar At(SInt32 offset) const { return fText[offset]; }
    SInt32 End() const { return fText.Length(); }
    // Both flags are false for text that is not embedded, so such text has no region end.
    bool AtRegionEnd(SInt32 p) const {
        return (fASP && At(p) == '%' && At(p + 1) == '>') || (fScriptElement && At(p) == '<' && At(p + 1) == '/');
    }
    void Emit(NSString* kind, SInt32 to) {
        // Callers pass ends such as fPos + 2 that may lie past the text. With fRunStart 0, fPos 4
        // and to 9, code goes out for 0 to 4 and kind for 4 to 9, and both members become 9.
        to = std::min(to, End());
        fSend.Send(kRunCode, fRunStart, fPos);
        fSend.Send(kind, fPos, to);
        fPos = fRunStart = to;
    }
    // To and with the line feed, or before the region's end.
    void ToLineEnd(NSString* kind, bool stopAtQuote);
    void SkipStatementStart() {
        while (At(fPos) == ' ' || At(fPos) == '\t' || At(fPos) == '\n')
            ++fPos;
    }

    const ScanText fText;
    RunSender fSend;
    SInt32 fPos, fRunStart;
    bool fASP = false, fScriptElement = false;
    bool fDone = false;
};

void VBScriptScanner::ToLineEnd(NSString* kind, bool stopAtQuote) {
    // Starts one past the opening character, or a string would end at its own first quote.
    SInt32 p = fPos + 1;
    while (p < End()) {
        // The marker wins inside strings and comments too: a comment in an ASP region stops before
        // %>, and fDone then ends Scan.
        if (AtRegionEnd(p)) {
            Emit(kind, p);
            fDone = true;
            return;
        }
        if (At(p) == '\n' || (stopAtQuote && At(p) == '"')) {
            ++p;
            break;
        }
        ++p;
    }
    Emit(kind, p);
}

void VBScriptScanner::Scan() {
    bool statementStart = fPos == 0 || At(fPos - 1) == '\n';
    while (!fDone && !fSend.Refused() && fPos < End()) {
        if (statementStart) {
            SkipStatementStart();
            statementStart = false;
            // SkipStatementStart does not test for the end itself.
            if (fPos >= End())
                break;
        }
        const UniChar c = At(fPos);
        if (!StStopCharacters::IsStop(c)) {
            ++fPos;
            continue;
        }
        if (AtRegionEnd(fPos))
            break;
        // Looks back over blanks: in x = 1 : rem note it finds the colon, so rem starts a comment;
        // in x = rem it finds the = and rem stays code. A line feed after _ does not count as a
        // start.
        const bool atStatementStart = fPos == 0 || [&] {
            SInt32 p = fPos - 1;
            while (p >= 0 && (At(p) == ' ' || At(p) == '\t'))
                --p;
            return p < 0 || At(p) == ':' || (At(p) == '\n' && !(p > 0 && At(p - 1) == '_'));
        }();
        if (c == '"') {
            ToLineEnd(kRunDoubleString, true);
        } else if (c == '\'') {
            ToLineEnd(kRunLineComment, false);
        } else if ((c == 'R' || c == 'r') && atStatementStart && fText.HasASCII(fPos, "rem", true) &&
                   (fPos + 3 >= End() || IsScanSpace(At(fPos + 3)))) {
            // The test for space after the word keeps names such as remote out.
            ToLineEnd(kRunLineComment, false);
            statementStart = true;
        } else if (fScriptElement && c == '<' && At(fPos + 1) == '%') {
            // An <%= expression becomes one run through its %>, while a plain <% gets a run of two
            // characters and what follows is scanned as VBScript.
            if (At(fPos + 2) == '=') {
                SInt32 p = fPos + 3;
                while (p < End() && !(At(p) == '%' && At(p + 1) == '>'))
                    ++p;
                Emit(kRunHtmlAsp, p + 2);
            } else {
                Emit(kRunHtmlVbsStart, fPos + 2);
            }
        } else if (fScriptElement && c == '%' && At(fPos + 1) == '>') {
            Emit(kRunHtmlVbsEnd, fPos + 2);
        } else if (c == ':') {
            ++fPos;
            statementStart = true;
        } else if (c == '\n') {
            const bool continued = fPos > 0 && At(fPos - 1) == '_';
            ++fPos;
            statementStart = !continued;
        } else {
            ++fPos;
        }
    }
    // Sends the plain code left since the last run, ending before the region's marker; after fDone
    // it is empty.
    fSend.Send(kRunCode, fRunStart, std::min(fPos, End()));
}

}  // namespace

bool CalcVBScriptRuns(OSType* language, SInt32 start) {
    // Scan asks IsStop without being handed this object, so the object has to live until Scan
    // returns. A branch there is reached only for characters IsStop accepts.
    StStopCharacters stops("\"':Rr%_<");
    VBScriptScanner(start).Scan();
    if (CurrentScanState().embedded)
        *language = 0;
    return true;
}
