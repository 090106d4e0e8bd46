// The run calculators of languages coloured by modules of their own
// (JavaScript, Java, Ruby, CSS) and the finders of where an embedded region
// ends inside a markup document.

#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/BuiltInScannerTable.h"
#include "languages/builtin/EmbeddedModules.h"
#include "languages/builtin/RunCalculators.h"
#include "languages/builtin/StdScanState.h"

namespace {

using EndFinder = SInt32 (*)(SInt32 start);

// Answers the offset of the tag's "<", so the closing tag itself stays outside the region. Without
// a tag the region runs to the end of the text.
SInt32 FindClosingTag(SInt32 start, SInt32* out, const char* tag, bool caseSensitive) {
    const ScanText text(CurrentScanState().block);
    SInt32 p = start;
    for (; p < text.Length(); ++p)
        if (text[p] == '<' && text.HasASCII(p, tag, !caseSensitive))
            break;
    // The loop leaves p beyond the text only when start already was; the result is then the text's
    // length.
    if (p > text.Length())
        p = text.Length();
    if (out)
        *out = p;
    return p;
}

SInt32 FindScriptEndTag(SInt32 start) { return FindClosingTag(start, nullptr, "</script>", false); }
SInt32 FindStyleEndTag(SInt32 start) { return FindClosingTag(start, nullptr, "</style>", false); }

// Stops at the "%" of "%>", which stays outside the region. Without the pair the answer is the
// text's length.
SInt32 FindPercentGreater(SInt32 start) {
    const ScanText text(CurrentScanState().block);
    SInt32 p = start;
    while (p < text.Length() && !(text[p] == '%' && text[p + 1] == '>'))
        ++p;
    return p;
}

// Also false when there is no preference manager; FindPHPEnd then treats strings, comments and
// here-documents as plain text, and an end marker inside them counts.
bool PHPPreference(const char* key) {
    CPrefManager* prefs = CPrefManager::Shared();
    auto name = Adopt(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    return prefs && prefs->GetBooleanForLanguage('PHP ', name);
}

bool IsNameStart(UniChar c) { return c == '_' || IsScanLetter(c); }

// After "<<<" at p: where the here-document ends (just after its closing
// line's line feed), or p when no here-document name follows.
SInt32 SkipHereDocument(const ScanText& text, SInt32 p) {
    const SInt32 nameStart = p;
    if (!IsNameStart(text[p]))
        return p;
    while (p - nameStart < 255 && IsIdentifierChar(text[p]))
        ++p;
    const SInt32 nameLength = p - nameStart;
    // The name must be followed directly by a line feed. Otherwise the caller goes on scanning
    // just after the name, as in ordinary code.
    if (text[p] != '\n')
        return p;
    // Each pass tests one line from its first column. In "<<<EOT\nhi\nEOT;\n" the name is at 3 to
    // 5; the line at 7 fails, the line at 10 matches, the ";" at 13 is passed and the answer is
    // 15.
    for (SInt32 line = p + 1; line < text.Length();) {
        SInt32 q = 0;
        while (q < nameLength && text[line + q] == text[nameStart + q])
            ++q;
        if (q == nameLength) {
            SInt32 after = line + q;
            if (text[after] == ';')
                ++after;
            // A closing name that ends the text needs no line feed. A longer word such as "EOTX"
            // passes neither test here, so the search goes on with the next line.
            if (after >= text.Length())
                return text.Length();
            if (text[after] == '\n')
                return after + 1;
        }
        while (line < text.Length() && text[line] != '\n')
            ++line;
        ++line;
    }
    return text.Length();
}

SInt32 FindPHPEnd(SInt32 start) {
    const ScanText text(CurrentScanState().block);
    // The region ends at "?>" unless it was opened by a tag; then it ends at "</".
    const bool delimiter = CurrentScanState().endMarker != EmbeddedEndMarker::kClosingTag;
    const UniChar first = delimiter ? '?' : '<', second = delimiter ? '>' : '/';
    const bool opaqueStrings = PHPPreference("OpaqueStrings"), opaqueBlocks = PHPPreference("OpaqueBlockComments"),
               opaqueLines = PHPPreference("OpaqueLineComments"), opaqueHereDoc = PHPPreference("OpaqueHereDoc");
    const SInt32 end = text.Length();
    SInt32 p = start;
    while (p < end) {
        const UniChar c = text[p];
        if (c == 0)
            return p;
        if (c == '"' || c == '\'') {
            ++p;
            if (opaqueStrings) {
                // A backslash takes the next character with it, so an escaped quote does not close
                // the string. This can carry p past the end, which the final return evens out.
                while (p < end && text[p] != c)
                    p += text[p] == '\\' ? 2 : 1;
                ++p;
            }
        } else if (c == '/' && text[p + 1] == '/') {
            p += 2;
            if (opaqueLines) {
                while (p < end && text[p] != '\n') {
                    // "?>" ends the region even inside an opaque line comment, while "</" does
                    // not.
                    if (delimiter && text[p] == '?' && text[p + 1] == '>')
                        return p;
                    ++p;
                }
            }
        } else if (c == '/' && text[p + 1] == '*') {
            p += 2;
            if (opaqueBlocks) {
                while (p < end && !(text[p] == '*' && text[p + 1] == '/'))
                    ++p;
                p += 2;
            }
        } else if (c == '<' && text[p + 1] == '<' && text[p + 2] == '<') {
            p += 3;
            if (opaqueHereDoc)
                p = SkipHereDocument(text, p);
        } else if (c == first && text[p + 1] == second) {
            return p;
        } else {
            ++p;
        }
    }
    // Answers end and not p, because the two-unit steps above can overshoot the text.
    return end;
}

// Colours the region from start with the target module (limited to the
// region's end inside markup) and hands control back to the markup language.
bool CalcForwarded(OSType target, EndFinder findEnd, OSType* language, SInt32 start) {
    StdScanState& state = CurrentScanState();
    XQLMParamBlock* block = state.block;
    // The block belongs to the caller, so the three fields changed for the target are saved here
    // and put back on both ways out.
    const OSType savedLanguage = block->data.calculateRuns.runLanguage;
    const SInt32 savedStart = block->data.calculateRuns.start;
    const UInt32 savedLength = block->textLength;
    block->data.calculateRuns.runLanguage = *language;
    block->data.calculateRuns.start = start;
    const bool embedded = state.embedded;
    // textLength is an offset from the start of the text, not the region's length: with start 100
    // and the closing tag at 250 it becomes 250. The end must be found before the field is
    // narrowed.
    if (embedded)
        block->textLength = UInt32(findEnd(start));
    try {
        // The result is dropped: with no module for the target the region simply gets no runs from
        // here, and the caller still sees true.
        ForwardToEmbeddedModule(target, block);
    } catch (...) {
        block->data.calculateRuns.runLanguage = savedLanguage;
        block->data.calculateRuns.start = savedStart;
        block->textLength = savedLength;
        state.embedded = embedded;
        throw;
    }
    // The target may itself use the shared scan state, so the fields the caller relies on are set
    // again after it returns.
    state.embedded = embedded;
    state.block = block;
    // Zero hands the text after the region back to the markup language; a document wholly in the
    // target language keeps its code.
    if (embedded)
        *language = 0;
    block->data.calculateRuns.runLanguage = savedLanguage;
    block->data.calculateRuns.start = savedStart;
    block->textLength = savedLength;
    return true;
}

}  // namespace

bool CalcEmbeddedJavaScriptRuns(OSType* language, SInt32 start) {
    return CalcForwarded('JScr', FindScriptEndTag, language, start);
}
bool CalcEmbeddedJavaRuns(OSType* language, SInt32 start) {
    return CalcForwarded('Java', FindPercentGreater, language, start);
}
bool CalcEmbeddedRubyRuns(OSType* language, SInt32 start) {
    return CalcForwarded('Ruby', FindPercentGreater, language, start);
}
bool CalcEmbeddedCSSRuns(OSType* language, SInt32 start) {
    return CalcForwarded('CSS ', FindStyleEndTag, language, start);
}

// Only the embedded code and start matter. For PHP the current scan state must be set up as well,
// since its end marker decides what is searched for.
SInt32 FindEmbeddedLanguageEnd(OSType embedded, OSType, SInt32, SInt32 start, SInt32* end) {
    SInt32 result = start;
    switch (embedded) {
    case 'CSS ': case 'SCSS': result = FindStyleEndTag(start); break;
    case 'JScr': case 'VBSc': result = FindScriptEndTag(start); break;
    case 'Java': case 'Ruby': result = FindPercentGreater(start); break;
    case 'PHP ': result = FindPHPEnd(start); break;
    // An unknown language gives an empty region and leaves *end untouched.
    default: return start;
    }
    if (end)
        *end = result;
    return result;
}

// Where the embedded PHP region that starts at start ends.
SInt32 FindEmbeddedPHPEnd(SInt32 start) { return FindPHPEnd(start); }
