// The function list and folds of C, C++, Objective-C and Objective-C++: one
// forward pass that recognises a few keywords and shapes (a word directly
// followed by a parameter list and then "{" or ";") and walks braces.

#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/ScannerState.h"
#include "languages/builtin/StdScanState.h"

#include <cstring>

namespace {

// Walks the text once with the shared scanner state in s, which holds the cursor, nesting depth,
// current name and entry list. TopLevelStep picks a handler by the character at the cursor, and
// WordAtCursor picks one by keyword. A handler names an entry, stages it, and commits it only when
// the following text confirms the shape; a staged entry that is not committed is simply abandoned.
// Block walks bodies for folds and directives and looks for no functions inside them.
class CFamilyFunctionScanner {
public:
    // 'ObC+' sets both flags and 'C   ' sets neither, so the C++ and Objective-C branches can be
    // tested independently.
    explicit CFamilyFunctionScanner(OSType language)
        : fCPlusPlus(language == 'C++ ' || language == 'ObC+'), fObjC(language == 'ObjC' || language == 'ObC+'),
          s(CurrentScanner()) {}
    void Scan();

private:
    UniChar C() const { return ScanChar(); }
    UniChar At(SInt32 offset) const { return ScanCharAt(offset); }
    UniChar Next() const { return ScanCharAt(s.offset + 1); }
    bool IsSlashComment() const { return C() == '/' && (Next() == '/' || Next() == '*'); }
    void SkipWhiteAndComments() {
        for (;;) {
            if (ScanIsWhite(C()))
                ScanAdvance();
            else if (IsSlashComment())
                ScanSkipSlashComment(false, s.depth);
            else
                return;
        }
    }
    // Consecutive comments share one start: with a run open, a comment on the line right after the
    // last one keeps it, and a comment further down starts a new run. Code that finishes a
    // declaration sets commentRunStart to 0 to close the run.
    void NoteComment() {
        if (s.commentRunStart == 0 || s.lineStart != s.lineAfterComment)
            s.commentRunStart = s.lineStart;
    }
    void TopLevelStep();
    void WordAtCursor();
    void FunctionCandidate(bool stepBeforeParen = false);
    void ReadCandidateName();
    void OperatorName();
    void FinishCandidate();
    void Definition();
    void ObjCMethod();
    void ObjCContainer();
    void ObjCProperty();
    void Aggregate();
    void Typedef();
    void TypedefNames();
    void LineStart(bool advanceFirst);
    void Directive();
    void Block(bool consumeClosingBrace, bool foldOutermost);
    bool BraceIsContinued() const;
    // A brace with an apostrophe on each side is a character literal, so Block must not count it
    // as opening or closing anything.
    bool IsQuotedBrace() const { return At(s.offset - 1) == '\'' && Next() == '\''; }
    // The cursor is on a "#" that begins its line (after blanks): a directive.
    bool AtDirective() const {
        if (C() != '#')
            return false;
        // For "  #if" with the line at 10 and the cursor at 12, offsets 10 and 11 are blanks, so
        // it is a directive; in "a #b" the "a" rules it out.
        for (SInt32 p = s.lineStart; p < s.offset; ++p)
            if (At(p) != ' ' && At(p) != '\t')
                return false;
        return true;
    }
    // Stops on the line feed without consuming it, so that the next step sees it and runs the
    // start-of-line handling.
    void SkipToLineFeed() {
        while (C() != '\n')
            ScanAdvance();
    }

    const bool fCPlusPlus, fObjC;
    ScannerState& s;
    // While this is not 0, "-" and "+" at top level begin methods and s.depth is one higher. The
    // two must change together, at the container's start, at its @end and for a forward
    // declaration.
    int fContainer = 0;  // 1 @interface or @protocol, 2 @implementation
    int fBraceCount = 0;
    // Offset just after each open "{", indexed by fBraceCount. Block refuses to go past 255 open
    // braces, which keeps writes inside the array.
    SInt32 fBraceStarts[256] = {};
    // Brace count at each open #if, so that #else can return to it. A count never exceeds 255 and
    // so fits a UInt8.
    UInt8 fConditionals[256] = {};
    int fConditionalCount = 0;
};

void CFamilyFunctionScanner::Scan() {
    // An empty range leaves by exception, the same way a caller learns of the end of the text, so
    // callers must be ready to catch it.
    if (s.scanEnd <= s.offset)
        throw ScanEndOfText{};
    if (C() == '#')
        LineStart(false);
    while (s.offset < s.scanEnd)
        TopLevelStep();
}

// The order of the tests matters: a line feed is also below 33, and has to reach LineStart before
// the general control-character skip would swallow it.
void CFamilyFunctionScanner::TopLevelStep() {
    const UniChar c = C();
    if (c == '\n') {
        LineStart(true);
    } else if (AtDirective()) {  // reached past its line feed, after a declaration
        LineStart(false);
    } else if (c < 33) {
        ScanAdvance();
    } else if (c == '"') {
        ScanSkipCString();
    } else if (c == '\'') {
        ScanSkipCharLiteral();
    } else if (c == '/') {
        NoteComment();
        ScanSkipSlashComment(true, s.depth);
    } else if (c == '{') {
        // A brace with no recognised header, such as the initialiser in "int a[] = {", is walked
        // as a whole. It yields folds, its own included, but no entry.
        Block(true, true);
        s.commentRunStart = 0;
    } else if ((c == '-' || c == '+') && fContainer != 0) {
        ObjCMethod();
    } else if (c == '}' && fBraceCount == 0) {
        ScanAdvance();  // the close of an extern "C" or namespace region
    } else if (!(c == '@' || c == '_' || c == '~' || IsScanLetter(c))) {
        ScanAdvance();
    } else {
        WordAtCursor();
    }
}

// Keywords are tried before the general case, because a word that matches none of them is treated
// as a possible function name. The name is begun here, at the keyword, and aggregates and
// containers keep the keyword as part of their entry name.
void CFamilyFunctionScanner::WordAtCursor() {
    const SInt32 at = s.offset;
    ScanBeginName();
    if (ScanMatchWord(at, "typedef")) {
        Typedef();
    } else if (fCPlusPlus && ScanMatchWord(at, "template")) {
        ScanSkipWord();
        if (C() == '<') {
            // Counts angle brackets so that nested lists balance: "<class T, A<B> >" goes 1, 2, 1,
            // 0. The declaration after the list is left for the next step.
            int depth = 0;
            do {
                if (IsSlashComment()) {
                    ScanSkipSlashComment(false, s.depth);
                    continue;
                }
                depth += C() == '<' ? 1 : C() == '>' ? -1 : 0;
                ScanAdvance();
            } while (depth > 0);
        }
    } else if (ScanMatchWord(at, "class") || ScanMatchWord(at, "enum") || ScanMatchWord(at, "struct") ||
               ScanMatchWord(at, "union")) {
        Aggregate();
    } else if (C() == '@') {
        if (ScanMatchWord(at, "@property")) {
            ScanAdvance();
            ScanSkipWord();
            ScanSkipParens();
            ObjCProperty();
            // ObjCProperty stops on the ";" on each of its paths, so it is consumed here.
            ScanAdvance();
        } else if (fContainer != 0 && ScanMatchWord(at, "@end")) {
            fContainer = 0;
            --s.depth;
            ScanAdvanceBy(4);
        } else if (fContainer == 0 && (ScanMatchWord(at, "@interface") || ScanMatchWord(at, "@protocol") ||
                                       ScanMatchWord(at, "@implementation"))) {
            fContainer = ScanMatchWord(at, "@implementation") ? 2 : 1;
            ++s.depth;
            ObjCContainer();
        } else {
            // Only the "@" is passed; the letters after it are read as an ordinary word by the
            // next step.
            ScanAdvance();
        }
    } else if (ScanMatchWord(at, "EXTERN_API") || ScanMatchWord(at, "DEFINE_API") || ScanMatchWord(at, "CALLBACK_API")) {
        // The two macro shapes differ in where the name sits. In "EXTERN_API(long) Name(int x)" it
        // follows the ")", while in "CALLBACK_API(void, Name)(int x)" it follows the comma, so a
        // ")" stands between name and parameters and FunctionCandidate is told to step over it.
        const bool callback = ScanMatchWord(at, "CALLBACK_API");
        ScanSkipIdentifierChars();
        if (C() == '(')
            ScanAdvance();
        ScanSkipBlanks();
        ScanSkipIdentifierChars();
        if (C() == (callback ? ',' : ')'))
            ScanAdvance();
        ScanSkipBlanks();
        ScanBeginName();
        FunctionCandidate(callback);
    } else if (ScanMatchWord(at, "extern")) {
        ScanAdvanceBy(6);
        ScanSkipBlanks();
        if (C() == '"' && Next() == 'C' && At(s.offset + 2) == '"') {
            ScanSkipCString();
            ScanSkipBlanks();
            // The brace is stepped over and not given to Block, so the declarations inside are
            // still scanned as top-level ones. TopLevelStep later ignores the matching "}".
            if (C() == '{')
                ScanAdvance();
        }
        ScanBeginName();
        FunctionCandidate();
    } else if (fCPlusPlus && ScanMatchWord(at, "namespace")) {
        ScanAdvanceBy(9);
        ScanSkipBlanks();
        ScanSkipIdentifierChars();
        ScanSkipWhitespace();
        // As with extern "C", passing only the brace keeps the namespace's contents at top level
        // and at the same depth. An unnamed namespace works too, since skipping its name then
        // moves nothing.
        if (C() == '{') {
            ScanAdvance();
        } else if (C() == '=') {
            ScanAdvance();
            ScanSkipWhitespace();
            ScanSkipIdentifierChars();
        }
    } else {
        FunctionCandidate();
    }
}

// Plain C and Objective-C take identifier characters, "~" and ":" in one sweep. C++ reads part by
// part, allowing template arguments and blanks around "::".
void CFamilyFunctionScanner::ReadCandidateName() {
    if (!fCPlusPlus) {
        while (IsIdentifierChar(C()) || C() == '~' || C() == ':')
            ScanAdvance();
        ScanSetNameLength(s.offset - s.nameStart);
        return;
    }
    for (;;) {
        const SInt32 partStart = s.offset;
        // For a qualified operator such as "Foo::operator==", OperatorName reads the rest,
        // parameter list included, and finishes the entry itself.
        if (partStart > s.nameStart && ScanMatchWord(partStart, "operator") && At(partStart - 1) == ':') {
            OperatorName();
            return;
        }
        while (IsIdentifierChar(C()) || C() == '~')
            ScanAdvance();
        if (C() == '<') {
            while (C() != '>')
                ScanAdvance();
            ScanAdvance();
        }
        // Looks ahead with p and moves the cursor only when "::" really follows. For "Foo :: bar
        // (" the name is "Foo :: bar", without the blank before the parenthesis.
        SInt32 p = s.offset;
        while (At(p) == ' ' || At(p) == '\t')
            ++p;
        if (At(p) == ':' && At(p + 1) == ':') {
            p += 2;
            while (At(p) == ' ' || At(p) == '\t')
                ++p;
            while (s.offset < p)
                ScanAdvance();
            continue;
        }
        break;
    }
    ScanSetNameLength(s.offset - s.nameStart);
}

// "operator", its symbol and the parameter list, spaces shrunk to one.
void CFamilyFunctionScanner::OperatorName() {
    // The name is rebuilt character by character. The loop first copies the qualifier already
    // read, such as "Foo::", and copies nothing when the name starts at "operator" itself.
    s.nameLength = 0;
    for (SInt32 i = s.nameStart; i < s.offset; ++i)
        ScanAppendName(At(i));
    bool lastSpace = false;
    // Tabs and line breaks become spaces and a repeated space is dropped, so "(int", a line feed,
    // two spaces and "a)" are stored as "(int a)".
    auto take = [&](UniChar c) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
        if (c == ' ' && lastSpace)
            return;
        lastSpace = c == ' ';
        ScanAppendName(c);
    };
    for (int i = 0; i < 8; ++i) {  // "operator"
        take(C());
        ScanAdvance();
    }
    while (ScanIsWhite(C())) {
        take(C());
        ScanAdvance();
    }
    // In "operator()(int a)" the first pair is the operator's symbol. Taking it here lets the next
    // loop stop at the parenthesis that opens the parameters.
    if (C() == '(' && Next() == ')') {
        take('(');
        ScanAdvance();
        take(')');
        ScanAdvance();
        while (ScanIsWhite(C())) {
            take(C());
            ScanAdvance();
        }
    }
    while (C() != '(') {
        take(C());
        ScanAdvance();
    }
    int depth = 0;
    do {
        depth += C() == '(' ? 1 : C() == ')' ? -1 : 0;
        take(C());
        ScanAdvance();
    } while (depth > 0);
    ScanStageEntry(s.depth, s.textLength);
    // The staged entry is not yet part of the list, so it is addressed by the index entryCount;
    // after the commit, ScanLastEntry gives it.
    ScanSetEntrySelection(s.entryCount, s.nameStart, s.offset);
    FinishCandidate();
}

// Needs ScanBeginName to have been called at the cursor. A word not followed by "(" is given up
// with the cursor after it: in "static int main(" the first two words fail and "main" is tried
// last.
void CFamilyFunctionScanner::FunctionCandidate(bool stepBeforeParen) {
    s.declarationLineStart = s.lineStart;
    if (fCPlusPlus && ScanMatchWord(s.offset, "operator")) {
        OperatorName();
        return;
    }
    ReadCandidateName();
    // Something that cannot form a name still has to move the cursor, or the main loop would meet
    // the same character again and never end.
    if (s.nameLength == 0) {
        ScanAdvance();
        return;
    }
    SkipWhiteAndComments();
    // "__P" may wrap a parameter list, as in "f __P((int a))"; passing it brings the cursor to the
    // opening parenthesis.
    if (ScanMatchWord(s.offset, "__P")) {
        ScanAdvanceBy(3);
        ScanSkipBlanks();
    }
    if (stepBeforeParen && C() != '(')
        ScanAdvance();
    if (C() != '(')
        return;
    ScanStageEntry(s.depth, s.textLength);
    const SInt32 open = s.offset;
    bool lineFeed = false;
    int depth = 0;
    // Strings, character literals and comments are skipped whole, so a parenthesis inside them
    // does not upset the count. The loop ends on the matching ")", which leaves both parentheses
    // outside the fold.
    for (;;) {
        const UniChar c = C();
        if (c == '"') {
            ScanSkipCString();
            continue;
        }
        if (c == '\'') {
            ScanSkipCharLiteral();
            continue;
        }
        if (IsSlashComment()) {
            ScanSkipSlashComment(false, s.depth);
            continue;
        }
        lineFeed |= c == '\n';
        if (c == '(')
            ++depth;
        if (c == ')' && --depth == 0)
            break;
        ScanAdvance();
    }
    if (lineFeed)
        ScanAddFold(open + 1, s.offset, kFoldBlock);
    ScanAdvance();
    FinishCandidate();
}

// Decides the fate of the staged entry. It is committed once a ";" or "{" is reached, whatever
// qualifiers, initialiser lists or directives stand in between.
void CFamilyFunctionScanner::FinishCandidate() {
    ScanSkipWhitespace();
    // A parameter list followed directly by one of these is taken as a macro call or an
    // expression, and the entry is dropped.
    if (C() == '(' || C() == ',' || C() == '?') {
        ScanAdvance();
        return;
    }
    for (;;) {
        const UniChar c = C();
        if (c == ';' || c == '{')
            break;
        if (c == 0)
            return;
        if (IsSlashComment()) {
            ScanSkipSlashComment(false, s.depth);
        } else if (c == '\n') {
            LineStart(true);
        } else if (AtDirective()) {
            LineStart(false);
        } else if (c == '=' ) {
            ScanAdvance();
            ScanAdvance();
        } else {
            ScanAdvance();
        }
    }
    ScanCommitEntry();
    if (C() == ';') {
        // A declaration, unless a body follows after all; committed first so
        // that a declaration at the very end of the text is kept.
        const SInt32 entry = ScanLastEntry();
        ScanAddEntryFlags(entry, kEntryFlagDeclaration);
        ScanSetEntryEnd(entry, s.offset);
        s.commentRunStart = 0;
        ScanAdvance();
        SkipWhiteAndComments();
        // In an old-style definition such as "int f(a) int a; { }" the first ";" ends a
        // parameter's declaration. The brace after it shows that the entry is a definition, so the
        // flag is taken back.
        if (C() != '{')
            return;
        ScanClearEntryFlags(entry, kEntryFlagDeclaration);
    }
    Definition();
}

void CFamilyFunctionScanner::Definition() {
    const SInt32 entry = ScanLastEntry();
    const SInt32 open = s.offset;
    ++s.depth;
    // Block is told to stop on the closing brace and not to fold this outermost pair, since the
    // function-body fold is added here over the same range.
    Block(false, false);
    --s.depth;
    ScanAddFold(open + 1, s.offset, kFoldFunctionBody);
    ScanSetEntryEnd(entry, s.offset + 1);
    s.commentRunStart = 0;
    ScanAdvance();
}

// Builds the name from the sign and the selector parts, leaving out types and parameter names: "-
// (void)setX:(int)x y:(int)y;" is stored as "-setX:y:". The selection is made from source offsets
// instead and does cover types and parameters.
void CFamilyFunctionScanner::ObjCMethod() {
    const UniChar sign = C();
    ScanAdvance();
    ScanSkipWhitespace();
    ScanSkipParens();
    ScanSkipWhitespace();
    ScanBeginName();
    ScanAppendName(sign);
    SInt32 selectorEnd = s.offset;
    bool any = false;
    for (;;) {
        while (IsIdentifierChar(C())) {
            ScanAppendName(C());
            ScanAdvance();
            any = true;
        }
        selectorEnd = s.offset;
        ScanSkipWhitespace();
        if (C() != ':')
            break;
        ScanAppendName(':');
        ScanAdvance();
        ScanSkipWhitespace();
        ScanSkipParens();
        ScanSkipWhitespace();
        ScanSkipIdentifierChars();
        selectorEnd = s.offset;
        ScanSkipWhitespace();
    }
    // A sign with no word or colon text after it is no method, and nothing is staged.
    if (!any)
        return;
    ScanStageEntry(s.depth, s.textLength);
    ScanSetEntrySelection(s.entryCount, s.nameStart, selectorEnd);
    FinishCandidate();
}

// The name runs from the "@" and takes in a category, as in "@interface Foo (Bar)". The entry is
// staged at depth - 1 because WordAtCursor has already raised the depth for the container's
// members.
void CFamilyFunctionScanner::ObjCContainer() {
    ScanAdvance();  // '@'
    ScanSkipWord();
    ScanSkipIdentifierChars();
    SInt32 nameEnd = s.offset;
    ScanSkipWhitespace();
    if (C() == '(') {
        while (C() != ')')
            ScanAdvance();
        ScanAdvance();
        nameEnd = s.offset;
    }
    ScanSetNameLength(nameEnd - s.nameStart);
    ScanStageEntry(s.depth - 1, s.textLength);
    ScanCommitEntry();
    s.commentRunStart = 0;
    ScanSetEntryEnd(ScanLastEntry(), s.offset);
    ScanSkipWhitespace();
    // A forward declaration such as "@protocol Foo;" has no @end, so the container and the raised
    // depth are undone here.
    if (C() == ';') {
        ScanAddEntryFlags(ScanLastEntry(), kEntryFlagDeclaration);
        ScanAdvance();
        --s.depth;
        fContainer = 0;
    } else if (C() == ':') {
        ScanAdvance();
        ScanSkipWhitespace();
        ScanSkipIdentifierChars();
    }
    LineStart(false);
}

void CFamilyFunctionScanner::ObjCProperty() {
    // Repeats until a pass finds no qualifier, so they may come in various orders with comments
    // between them.
    for (bool skipped = true; skipped;) {
        SkipWhiteAndComments();
        skipped = false;
        for (const char* word : {"IBOutlet", "__weak", "__strong", "__unsafe_unretained"})
            if (ScanMatchWord(s.offset, word)) {
                ScanAdvanceBy(SInt32(std::strlen(word)));
                skipped = true;
            }
    }
    ScanBeginName();
    ScanSkipIdentifierChars();
    ScanSetNameLength(s.offset - s.nameStart);
    // The first word is staged in case it is the name itself, when ";" follows. In "int count;" a
    // second word follows, and "count" is staged in its place and committed.
    ScanStageEntry(s.depth, 0);
    ScanSkipWhitespace();
    if (C() == '*') {
        ScanAdvance();
        ScanSkipBlanks();
    }
    if (C() == ';') {
        ScanCommitEntry();
        ScanAddEntryFlags(ScanLastEntry(), kEntryFlagDeclaration);
        return;
    }
    if (IsIdentifierChar(C())) {
        ScanBeginName();
        ScanSkipIdentifierChars();
        ScanSetNameLength(s.offset - s.nameStart);
        ScanStageEntry(s.depth, 0);
        ScanCommitEntry();
        ScanAddEntryFlags(ScanLastEntry(), kEntryFlagDeclaration);
    }
    while (C() != ';')
        ScanAdvance();
}

void CFamilyFunctionScanner::Aggregate() {
    s.declarationLineStart = s.offset;
    ScanSkipIdentifierChars();
    ScanSkipWhitespace();
    ScanSkipIdentifierChars();
    ScanSetNameLength(s.offset - s.nameStart);
    ScanStageEntry(s.depth, s.textLength);
    SkipWhiteAndComments();
    if (C() == ';') {
        ScanCommitEntry();
        ScanAddEntryFlags(ScanLastEntry(), kEntryFlagDeclaration);
        ScanSetEntryEnd(ScanLastEntry(), s.offset);
        return;
    }
    if (C() == ':') {
        ScanCommitEntry();
        while (C() != '{') {
            if (IsSlashComment())
                ScanSkipSlashComment(false, s.depth);
            else
                ScanAdvance();
        }
    } else if (C() == '{') {
        ScanCommitEntry();
    } else {
        // Here the keyword only begins a type. For "struct Foo *make(int n)" nothing is committed
        // and the cursor stays on the "*", so that "make" is found as a function later.
        return;
    }
    // Saved before the body is walked, since directives inside it can commit further entries. The
    // members themselves are not listed.
    const SInt32 entry = ScanLastEntry();
    const SInt32 open = s.offset;
    ++s.depth;
    Block(false, false);
    --s.depth;
    ScanAddFold(open + 1, s.offset, kFoldAggregateBody);
    ScanAdvance();
    ScanSkipWhitespace();
    ScanSetEntryEnd(entry, s.offset);
}

void CFamilyFunctionScanner::Typedef() {
    // Marks where this typedef's entries begin. The loop at the end gives each entry added since
    // then the same visible start line and an end at the line feed after the ";".
    const SInt32 firstEntry = s.entryCount;
    const SInt32 lineStart = s.lineStart;
    ScanSkipWord();
    if (ScanMatchWord(s.offset, "const") || ScanMatchWord(s.offset, "volatile"))
        ScanSkipWord();
    const SInt32 at = s.offset;
    if (ScanMatchWord(at, "struct") || ScanMatchWord(at, "class") || ScanMatchWord(at, "union") ||
        ScanMatchWord(at, "enum")) {
        ScanSkipWord();
        ScanSkipWord();
        if (C() == ':')
            while (C() != '{')
                ScanAdvance();
        if (C() == '{') {
            const SInt32 open = s.offset;
            Block(false, false);
            ScanAddFold(open + 1, s.offset, kFoldTypedefBody);
            ScanAdvance();
            ScanSkipWhitespace();
        }
    } else if (ScanMatchWord(at, "CALLBACK_API")) {
        ScanSkipIdentifierChars();
        if (C() == '(')
            ScanAdvance();
        ScanSkipBlanks();
        ScanSkipIdentifierChars();
        if (C() == ',')
            ScanAdvance();
        ScanSkipBlanks();
        if (IsScanLetter(C())) {
            ScanBeginName();
            // Characters from 128 up are tested as 'a', so they count as part of the name. For 0,
            // strchr finds the list's own terminator, hence the separate test that lets it pass.
            while (!std::strchr(" \t\r,;()", char(C() < 128 ? C() : 'a')) || C() == 0)
                ScanAdvance();
            ScanSetNameLength(s.offset - s.nameStart);
            ScanStageEntry(s.depth, 0);
            ScanCommitEntry();
            ScanSetEntryKind(ScanLastEntry(), kEntryTypeName);
        }
        return;
    } else {
        if (ScanMatchWord(s.offset, "pascal"))
            ScanSkipWord();
        ScanSkipWord();
        if (fCPlusPlus) {
            // Passes a qualified type: "std::vector<int> Ints" loses "std", then "::vector", then
            // "<int>", leaving the cursor at the new name.
            while (C() == ':' && Next() == ':') {
                ScanAdvanceBy(2);
                ScanSkipWord();
            }
            if (C() == '<') {
                while (C() != '>')
                    ScanAdvance();
                ScanAdvance();
                ScanSkipWhitespace();
            }
        }
        static const char* const kTypeWords[] = {"char", "far", "FAR", "near", "NEAR", "huge", "HUGE", "__huge",
                                                 "int", "double", "short", "long", "unsigned", "const", "volatile"};
        // Consumes types of several words. In "unsigned long int Size" the first word is already
        // gone, "long" and "int" go here, and "Size" ends the loop.
        for (bool skipped = true; skipped && IsScanLetter(C());) {
            skipped = false;
            for (const char* word : kTypeWords)
                if (ScanMatchWord(s.offset, word)) {
                    ScanSkipWord();
                    skipped = true;
                    break;
                }
        }
    }
    TypedefNames();
    SkipToLineFeed();
    for (SInt32 i = firstEntry; i < s.entryCount; ++i) {
        ScanSetEntryEnd(i, s.offset);
        ScanSetEntryFirstVisible(i, lineStart);
    }
}

// Takes one name per declarator, so "Rec, *RecPtr;" gives two. In "(*Proc)(int code, long n);" the
// name is Proc: once named, later words are ignored, and a comma inside parentheses does not start
// a new declarator.
void CFamilyFunctionScanner::TypedefNames() {
    s.declarationLineStart = s.lineStart;
    int parens = 0;
    bool named = false;
    while (C() != ';') {
        const UniChar c = C();
        if (c == '(' || c == ')') {
            parens += c == '(' ? 1 : -1;
            ScanAdvance();
        } else if (c == ',' && parens == 0) {
            named = false;
            ScanAdvance();
        } else if (IsSlashComment()) {
            ScanSkipSlashComment(false, s.depth);
        } else if ((c == '_' || IsScanLetter(c)) && !named) {
            ScanBeginName();
            s.declarationLineStart = s.lineStart;
            while (!(C() == ' ' || C() == '\t' || C() == '\r' || C() == ',' || C() == ';' || C() == '(' ||
                     C() == ')' || C() == '\n'))
                ScanAdvance();
            const SInt32 length = s.offset - s.nameStart;
            ScanSetNameLength(length);
            s.name[length] = 0;
            // Pointer-size words are not names. "far", "near" and "huge" match in either case,
            // while "__huge" needs its lower-case "h".
            const bool skip = (length == 6 && UniCharsCaseCompare(s.name, "__huge", 6) == 0 && s.name[2] == 'h') ||
                              (length == 4 && (UniCharsCaseCompare(s.name, "huge", 4) == 0 ||
                                               UniCharsCaseCompare(s.name, "near", 4) == 0)) ||
                              (length == 3 && UniCharsCaseCompare(s.name, "far", 3) == 0);
            if (!skip) {
                ScanStageEntry(s.depth, 0);
                ScanCommitEntry();
                ScanSetEntryKind(ScanLastEntry(), kEntryTypeName);
                named = true;
            }
        } else {
            ScanAdvance();
        }
    }
}

// Pass true when the cursor is on the line feed, false when it is already past it. After a
// directive the cursor is left on the line feed that ends it, so the caller's next step starts the
// following line and consecutive directives are all seen.
void CFamilyFunctionScanner::LineStart(bool advanceFirst) {
    if (advanceFirst)
        ScanAdvance();
    ScanSkipWhitespace();
    if (C() != '#') {
        // Skipped with the rest of its line, as the macro and its parentheses would otherwise look
        // like a function.
        if (ScanMatchWord(s.offset, "RCS_ID")) {
            ScanSkipIdentifierChars();
            ScanSkipParens();
            ScanSkipToLineEnd();
        }
        return;
    }
    for (;;) {
        Directive();
        // The rest of the line; a backslash before its line feed continues it.
        while (C() != '\n') {
            if (IsSlashComment())
                ScanSkipSlashComment(false, s.depth);
            else
                ScanAdvance();
        }
        if (At(s.offset - 1) != '\\')
            return;
        ScanAdvance();
        ScanSkipWhitespace();
        const SInt32 at = s.offset;
        if (ScanMatchWord(at, "typedef")) {
            ScanBeginName();
            Typedef();
            return;
        }
        if (ScanMatchWord(at, "class") || ScanMatchWord(at, "enum") || ScanMatchWord(at, "struct") ||
            ScanMatchWord(at, "union")) {
            ScanBeginName();
            Aggregate();
            return;
        }
        if (C() != '#')
            return;
    }
}

void CFamilyFunctionScanner::Directive() {
    ScanAdvance();
    ScanSkipBlanks();
    const SInt32 at = s.offset;
    // Compares without moving the cursor and requires the word to end there, so "if" does not
    // match "ifdef".
    auto word = [&](const char* w) {
        const SInt32 n = SInt32(std::strlen(w));
        for (SInt32 i = 0; i < n; ++i)
            if (At(at + i) != UniChar(w[i]))
                return false;
        return !IsIdentifierChar(At(at + n));
    };
    if (word("define")) {
        // Runs to the first line feed with no backslash before it, so the braces of a macro body
        // never enter the brace count.
        while (!(C() == '\n' && At(s.offset - 1) != '\\')) {
            if (IsSlashComment())
                ScanSkipSlashComment(false, s.depth);
            else
                ScanAdvance();
        }
    } else if (word("if") || word("ifdef") || word("ifndef")) {
        if (fConditionalCount < 256)
            fConditionals[fConditionalCount++] = UInt8(fBraceCount);
    } else if (word("else") || word("elif")) {
        // Alternative branches may each open the same block. With a count of 1 at #if, a "{" in
        // the first branch makes 2, #else returns to 1, and a "{" in the second makes 2 again, so
        // the single "}" after #endif balances. The saved value stays, since another branch may
        // follow.
        if (fConditionalCount > 0)
            fBraceCount = fConditionals[fConditionalCount - 1];
    } else if (word("endif")) {
        if (fConditionalCount > 0) {
            --fConditionalCount;
        } else {
            // An #endif with no open #if is put in the list under the name "endif".
            ScanBeginName();
            ScanSetNameLength(5);
            ScanStageEntry(0, 0);
            ScanCommitEntry();
        }
    } else if (word("include") || word("import")) {
        ScanSkipIdentifierChars();
        while (C() != '"' && C() != '<' && C() != '\n')
            ScanAdvance();
        // With neither a quote nor "<" on the line, as when a macro names the header, there is no
        // file name to list.
        if (C() == '\n')
            return;
        const bool quoted = C() == '"';
        ScanAdvance();
        ScanBeginName();
        while (C() != '"' && C() != '>' && C() != '\r' && C() != '\n' && s.offset - s.nameStart < 511)
            ScanAdvance();
        if (s.offset > s.nameStart) {
            ScanSetNameLength(s.offset - s.nameStart);
            ScanStageEntry(0, 0);
            ScanCommitEntry();
            ScanSetEntryKind(ScanLastEntry(), quoted ? kEntryQuotedInclude : kEntryAngleInclude);
        }
    } else if (word("pragma") && (At(at + 6) == ' ' || At(at + 6) == '\t')) {
        const SInt32 mark = at + 7;
        const char* m = "mark";
        bool isMark = true;
        for (SInt32 i = 0; i < 4; ++i)
            isMark &= At(mark + i) == UniChar(m[i]);
        if (!isMark)
            return;
        while (s.offset < mark + 4)
            ScanAdvance();
        ScanSkipBlanks();
        ScanBeginName();
        while (C() != '\t' && C() != '\n')
            ScanAdvance();
        ScanSetNameLength(s.offset - s.nameStart);
        ScanStageEntry(0, 0);
        ScanCommitEntry();
        ScanSetEntryKind(ScanLastEntry(), kEntryMark);
    }
}

// Looks only past blanks on the same line and leaves the cursor alone. An "else" on the next line
// does not count.
bool CFamilyFunctionScanner::BraceIsContinued() const {
    SInt32 p = s.offset + 1;
    while (At(p) == ' ' || At(p) == '\t')
        ++p;
    auto word = [&](const char* w) {
        const SInt32 n = SInt32(std::strlen(w));
        for (SInt32 i = 0; i < n; ++i)
            if (std::tolower(At(p + i) < 128 ? At(p + i) : 0) != std::tolower(w[i]))
                return false;
        return !IsIdentifierChar(At(p + n));
    };
    return word("else") || (fCPlusPlus && word("catch")) ||
           (fObjC && (word("@catch") || word("@finally") || word("NS_HANDLER")));
}

// Starts on a "{" and walks to its partner, adding folds for nested braces and for parentheses
// that span lines. With consumeClosingBrace false the cursor stays on the final "}", which callers
// use as the end of their own fold.
void CFamilyFunctionScanner::Block(bool consumeClosingBrace, bool foldOutermost) {
    const int outer = fBraceCount;
    if (fBraceCount >= 255)
        throw ScanFailure{userCanceledErr};
    ScanAdvance();
    fBraceStarts[fBraceCount++] = s.offset;
    // Per parenthesis depth: the offset after the group's "(" and the
    // deepest depth opened inside that group.
    SInt32 parenStarts[257] = {};
    int deepestInside[257] = {};
    int parenDepth = 0;
    while (fBraceCount > outer) {
        const UniChar c = C();
        if (c == '\n') {
            LineStart(true);
        } else if (c == '"') {
            // Strings are skipped whole so that braces and parentheses in them are not counted.
            // The apostrophe test below lets one before a brace pass alone, leaving IsQuotedBrace
            // to judge that brace.
            ScanSkipCString();
        } else if (c == '\'' && !(Next() == '{' || Next() == '}')) {
            ScanSkipCharLiteral();
        } else if (c == '/') {
            ScanSkipSlashComment(parenDepth == 0, s.depth);
        } else if (c == '(') {
            // Closing a group reads the slot at parenDepth + 1, so a limit of 255 keeps that index
            // within the 257 slots.
            if (parenDepth >= 255)
                throw ScanFailure{userCanceledErr};
            ScanAdvance();
            ++parenDepth;
            parenStarts[parenDepth] = s.offset;
            deepestInside[parenDepth] = parenDepth;
        } else if (c == ')' && parenDepth > 0) {
            // A group with groups two or more levels inside it folds only
            // when a line breaks before the last group directly inside it.
            const SInt32 groupStart = parenStarts[parenDepth], groupEnd = s.offset;
            // In "f(a(b(c)), d)" the outer group has depth 1 and deepest 3, so only the text up to
            // just after "a(" is searched and a line feed before "d" makes no fold. In "f(a(b),
            // d)" the deepest is 2 and the whole group is searched.
            const SInt32 limit = deepestInside[parenDepth] >= parenDepth + 2 ? parenStarts[parenDepth + 1] : groupEnd;
            bool lineFeed = false;
            for (SInt32 p = groupStart; p < limit && !lineFeed; ++p)
                lineFeed = At(p) == '\n';
            if (lineFeed && groupEnd > groupStart + 1)
                ScanAddFold(groupStart, groupEnd, kFoldBlock);
            ScanAdvance();
            --parenDepth;
            // Hands the depth reached up to the enclosing group before the slot is used again by
            // the next group.
            deepestInside[parenDepth] = std::max(deepestInside[parenDepth], deepestInside[parenDepth + 1]);
        } else if (c == '{' && !IsQuotedBrace()) {
            if (fBraceCount >= 255)
                throw ScanFailure{userCanceledErr};
            ScanAdvance();
            fBraceStarts[fBraceCount++] = s.offset;
            // A brace inside parentheses drops the groups still open; their closing parentheses
            // are later stepped over without a fold.
            parenDepth = 0;
        } else if (c == '}' && !IsQuotedBrace()) {
            SInt32 foldEnd = s.offset;
            if (BraceIsContinued()) {
                SInt32 p = s.offset - 1;
                while (At(p) == ' ' || At(p) == '\t')
                    --p;
                // Ending at the line feed above keeps a "} else {" line out of the fold. If "}"
                // directly follows a line feed at 10 and the block began at 10, the fold has
                // length 0 and is not added.
                if (At(p) == '\n')
                    foldEnd = p;
            }
            const SInt32 blockStart = fBraceStarts[--fBraceCount];
            const bool outermost = fBraceCount == outer;
            if (!(outermost && !foldOutermost)) {
                bool lineFeed = false;
                for (SInt32 p = blockStart; p < foldEnd && !lineFeed; ++p)
                    lineFeed = At(p) == '\n';
                if (foldEnd - blockStart > 1 && lineFeed)
                    ScanAddFold(blockStart, foldEnd, kFoldBlock);
            }
            if (outermost && !consumeClosingBrace)
                return;
            ScanAdvance();
            parenDepth = 0;
        } else {
            ScanAdvance();
        }
    }
}

}  // namespace

// The scanner state is shared, so the depth is reset before the object binds to it. The
// end-of-text exception and the failure thrown for nesting that is too deep both pass through to
// the caller.
void ScanCFamilyFunctions(OSType language) {
    CurrentScanner().depth = 0;
    CFamilyFunctionScanner(language).Scan();
}
