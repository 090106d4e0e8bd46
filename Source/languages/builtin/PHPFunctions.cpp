// The classes, interfaces and functions of PHP (named, anonymous and
// bodiless), comment callouts and, when the user asks for them, the
// variables used; folds over brace blocks, parenthesised groups and
// multi-line block comments.

#include "foundation/CPrefManager.h"
#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/ScannerState.h"
#include "languages/builtin/StdScanState.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

namespace {

struct VarIdentifier {
    SInt32 offset;
    std::u16string name;
};

class PHPFunctionScanner {
public:
    PHPFunctionScanner() : s(CurrentScanner()) {}
    void Scan();
    void AddVariables();

private:
    UniChar C() const { return ScanChar(); }
    bool Keyword(const char* word, SInt32 minimum) const {
        const SInt32 n = SInt32(std::strlen(word));
        if (ScanRemaining() < std::max(n, minimum))
            return false;
        for (SInt32 i = 0; i < n; ++i)
            if (std::towlower(wint_t(ScanCharAt(s.offset + i))) != wint_t(UInt8(word[i])))
                return false;
        return true;
    }
    void SkipIdentifier() {
        if (C() == '$')
            ScanAdvance();
        while (IsIdentifierChar(C()))
            ScanAdvance();
        ScanSkipWhitespace();
    }
    void SkipString() {
        const UniChar quote = C();
        ScanAdvance();
        while (C() != quote) {
            if (C() == '\\')
                ScanAdvance();
            ScanAdvance();
        }
        ScanAdvance();
    }
    // The identifier characters at the cursor (at most 511), stepped over.
    std::u16string CollectName() {
        std::u16string name;
        while (IsIdentifierChar(C()) && name.size() < 511) {
            name += char16_t(C());
            ScanAdvance();
        }
        return name;
    }
    void Comment(bool fold);
    void SkipCommentsAndWhite() {
        for (;;) {
            ScanSkipWhitespace();
            if (C() == '#' || (C() == '/' && (ScanCharAt(s.offset + 1) == '/' || ScanCharAt(s.offset + 1) == '*')))
                Comment(false);
            else
                return;
        }
    }
    void Variable();
    void Group();
    void HereDocument();
    // Handles the constructs common to the main loop and brace blocks; false for other characters.
    bool Common(SInt32 depth, bool inBlock);
    void Function(SInt32 depth);
    void ClassOrInterface(SInt32 depth, SInt32 keywordLength);
    SInt32 Block(SInt32 depth);
    void AddEntry(SInt32 depth, SInt32 start, SInt32 selectionStart, SInt32 selectionEnd, const std::u16string& name,
                  SInt32 end, UInt32 flags);

    ScannerState& s;
    std::vector<VarIdentifier> fVariables;
};

void PHPFunctionScanner::AddEntry(SInt32 depth, SInt32 start, SInt32 selectionStart, SInt32 selectionEnd,
                                  const std::u16string& name, SInt32 end, UInt32 flags) {
    s.nameStart = start;
    s.declarationLineStart = start;
    s.commentRunStart = 0;
    s.nameLength = 0;
    for (char16_t c : name)
        ScanAppendName(c);
    ScanStageEntry(depth, end);
    ScanSetEntrySelection(s.entryCount, selectionStart, selectionEnd);
    ScanCommitEntry();
    if (flags)
        ScanAddEntryFlags(ScanLastEntry(), flags);
}

void PHPFunctionScanner::Comment(bool fold) {
    if (C() == '#') {
        ScanAdvance();
        ScanSkipBlanks();
        if (!(std::strchr("!?FMNRTXfmnrtx", char(C() < 128 ? C() : ' ')) && C() && ScanCommentCallout(0, false)))
            ScanSkipToLineEnd();
        s.lineAfterComment = s.lineStart;
        return;
    }
    ScanSkipSlashComment(fold, 0);
}

void PHPFunctionScanner::Variable() {
    ScanAdvance();
    VarIdentifier variable{s.offset, {}};
    while (IsIdentifierChar(C())) {
        if (variable.name.size() < 255)
            variable.name += char16_t(C());
        ScanAdvance();
    }
    fVariables.push_back(std::move(variable));
    ScanSkipWhitespace();
}

void PHPFunctionScanner::Group() {
    std::vector<SInt32> open;
    open.push_back(s.offset + 1);
    ScanAdvance();
    while (!open.empty()) {
        const UniChar c = C();
        if (c == '"' || c == '\'' || c == '`') {
            SkipString();
        } else if (c == '#' || c == '/') {
            if (c == '#' || ScanCharAt(s.offset + 1) == '/' || ScanCharAt(s.offset + 1) == '*')
                Comment(false);
            else
                ScanAdvance();
        } else if (c == '$') {
            Variable();
        } else if (c == '\\') {
            ScanAdvanceBy(2);
        } else if (c == '(') {
            if (open.size() >= 255)
                throw ScanFailure{userCanceledErr};
            ScanAdvance();
            open.push_back(s.offset);
        } else if (c == ')') {
            const SInt32 o = open.back();
            open.pop_back();
            if (o + 1 < s.offset)
                ScanAddFold(o, s.offset, kFoldBlock);
            ScanAdvance();
        } else if (IsIdentifierChar(c)) {
            SkipIdentifier();
        } else {
            ScanAdvance();
        }
    }
}

void PHPFunctionScanner::HereDocument() {
    if (ScanRemaining() < 4 || !(ScanCharAt(s.offset + 1) == '<' && ScanCharAt(s.offset + 2) == '<') ||
        !(ScanCharAt(s.offset + 3) == '_' || IsScanLetter(ScanCharAt(s.offset + 3)))) {
        ScanAdvance();
        return;
    }
    ScanAdvanceBy(3);
    std::u16string name;
    while (IsIdentifierChar(C()) && name.size() < 511) {
        name += char16_t(C());
        ScanAdvance();
    }
    for (;;) {
        while (C() != '\n')
            ScanAdvance();
        ScanAdvance();
        bool same = true;
        for (size_t i = 0; same && i < name.size(); ++i)
            same = ScanCharAt(s.offset + SInt32(i)) == name[i];
        if (same) {
            ScanAdvanceBy(SInt32(name.size()));
            return;
        }
    }
}

bool PHPFunctionScanner::Common(SInt32 depth, bool inBlock) {
    const UniChar c = C();
    if (c == '"' || c == '\'' || c == '`') {
        SkipString();
    } else if (c == '#' || c == '/') {
        if (c == '/' && ScanCharAt(s.offset + 1) != '/' && ScanCharAt(s.offset + 1) != '*')
            ScanAdvance();
        else
            Comment(true);
    } else if (c == '$') {
        Variable();
    } else if (c == '(') {
        Group();
    } else if (c == '<') {
        HereDocument();
    } else if ((c == 'c' || c == 'C') && Keyword("class", 5)) {
        ClassOrInterface(depth, 5);
    } else if ((c == 'f' || c == 'F') && Keyword("function", 8)) {
        Function(depth);
    } else if ((c == 'i' || c == 'I') && Keyword("interface", inBlock ? 5 : 9)) {
        ClassOrInterface(depth, 9);
    } else {
        return false;
    }
    return true;
}

void PHPFunctionScanner::Function(SInt32 depth) {
    const SInt32 start = s.offset;
    ScanAdvanceBy(8);
    if (ScanIsWhite(C())) {
        ScanSkipWhitespace();
        if (C() == '&') {
            ScanAdvance();
            ScanSkipWhitespace();
        }
    } else if (C() == '&') {
        ScanAdvance();
        ScanSkipWhitespace();
    } else if (C() != '(') {
        return;
    }
    const SInt32 selectionStart = s.offset;
    std::u16string name = CollectName();
    const SInt32 selectionEnd = s.offset;
    if (name.empty())
        name = u"[anonymous]";
    ScanSkipWhitespace();
    if (C() != '(')
        return;
    Group();
    SkipCommentsAndWhite();
    if (C() == ';') {
        AddEntry(depth, start, selectionStart, selectionEnd, name, s.offset, kEntryFlagDeclaration);
        ScanAdvance();
    } else if (C() == '{') {
        AddEntry(depth, start, selectionStart, selectionEnd, name, 0, 0);
        const SInt32 entry = ScanLastEntry();
        const SInt32 extra = Block(depth + 1);
        ScanSetEntryEnd(entry, s.offset + extra);
    }
}

void PHPFunctionScanner::ClassOrInterface(SInt32 depth, SInt32 keywordLength) {
    const SInt32 start = s.offset;
    ScanAdvanceBy(keywordLength);
    ScanSkipWhitespace();
    const SInt32 selectionStart = s.offset;
    std::u16string name = CollectName();
    const SInt32 selectionEnd = s.offset;
    ScanSkipWhitespace();
    for (;;) {
        const bool extends = Keyword("extends", 8) && ScanIsWhite(ScanCharAt(s.offset + 7));
        const bool implements = Keyword("implements", 11) && ScanIsWhite(ScanCharAt(s.offset + 10));
        if (!extends && !implements)
            break;
        ScanAdvanceBy(extends ? 7 : 10);
        ScanSkipWhitespace();
        while (IsIdentifierChar(C()) || C() == ',') {
            ScanAdvance();
            ScanSkipWhitespace();
        }
    }
    SkipCommentsAndWhite();
    if (C() != '{')
        return;
    AddEntry(depth, start, selectionStart, selectionEnd, name, 0, 0);
    const SInt32 entry = ScanLastEntry();
    const SInt32 extra = Block(depth + 1);
    ScanSetEntryEnd(entry, s.offset + extra);
}

SInt32 PHPFunctionScanner::Block(SInt32 depth) {
    std::vector<SInt32> open;
    ScanAdvance();
    open.push_back(s.offset);
    while (!open.empty()) {
        if (Common(depth, true))
            continue;
        const UniChar c = C();
        if (c == '{') {
            if (open.size() >= 47)
                throw ScanFailure{userCanceledErr};
            ScanAdvance();
            open.push_back(s.offset);
        } else if (c == '}') {
            const SInt32 o = open.back();
            open.pop_back();
            if (o + 1 < s.offset)
                ScanAddFold(o, s.offset, kFoldBlock);
            if (s.offset + 1 >= s.scanEnd)
                return 1;
            ScanAdvance();
        } else if (IsIdentifierChar(c)) {
            SkipIdentifier();
        } else {
            ScanAdvance();
        }
    }
    return 0;
}

void PHPFunctionScanner::Scan() {
    while (s.offset < s.scanEnd) {
        ScanSkipWhitespace();
        if (Common(0, false))
            continue;
        const UniChar c = C();
        if (c == '\\')
            ScanAdvance();
        else if (c == '{')
            Block(0);
        else if (IsIdentifierChar(c))
            SkipIdentifier();
        else
            ScanAdvance();
    }
}

void PHPFunctionScanner::AddVariables() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs || !prefs->GetBooleanForLanguage('PHP ', CFSTR("ShowVariablesInFunctionList")))
        return;
    std::stable_sort(fVariables.begin(), fVariables.end(), [](const VarIdentifier& a, const VarIdentifier& b) {
        return a.name < b.name;
    });
    std::u16string previous;
    for (const VarIdentifier& v : fVariables) {
        if (v.name == previous)
            continue;
        previous = v.name;
        const SInt32 end = v.offset + SInt32(v.name.size());
        AddEntry(0, v.offset, v.offset, end, v.name, end, 0);
        ScanSetEntryKind(ScanLastEntry(), 36);
    }
}

}  // namespace

void ScanPHPFunctions() {
    if (CurrentScanner().scanEnd <= CurrentScanner().offset)
        throw ScanEndOfText{};
    // Callouts ignore case for the length of the scan.
    struct StPHPCallouts {
        StPHPCallouts() { CurrentScanner().phpCallouts = true; }
        ~StPHPCallouts() { CurrentScanner().phpCallouts = false; }
    } callouts;
    PHPFunctionScanner scanner;
    try {
        scanner.Scan();
    } catch (const ScanEndOfText&) {
        scanner.AddVariables();
        throw;
    }
    scanner.AddVariables();
}
