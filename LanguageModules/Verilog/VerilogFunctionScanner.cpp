/*
 * Lists Verilog modules, their tasks and functions, and include directives by walking the text
 * outside comments. scan handles the text between modules and hands over to scanModule, which
 * reads on to "endmodule" and calls scanSubprogram on the way; include directives are looked for
 * only in scan. Each of these steps moves the shared position forward and returns kGoOn, or
 * returns kEnd to finish the scan. fStatus then tells whether an add callback failed or the text
 * simply gave no more. A module is listed first with a provisional end, which endModuleAt later
 * replaces.
 */
#include "Verilog/VerilogFunctionScanner.h"

#include "SharedSources/XQLMTextUtils.h"

namespace {

constexpr UInt32 kIncludeEntryKind = 3;
constexpr SInt32 kIncludeDirectiveLength = 8;  // "`include"

// The quote belongs to the set so that a run takes in the closing quote, which scanInclude then
// cuts off.
bool IsFileNameChar(UniChar c) { return xqlmchars::IsAlnum(c) || c == '"' || c == '.' || c == '/'; }

}  // namespace

VerilogFunctionScanner::VerilogFunctionScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fBlock(block), fCallbacks(callbacks), fIterator(block), fEnd(fIterator.End()) {}

OSErr VerilogFunctionScanner::scan() {
    if (OSErr err = fCallbacks.resetTokenBuffer(fBlock.data.scanFunctions.tokens))
        return err;
    if (OSErr err = fCallbacks.resetProcList(fBlock.data.scanFunctions.functions))
        return err;
    SInt32 at = 0;
    while (at < fEnd) {
        // Passes one comment at most. When white space is followed by another comment, the test
        // below starts a new round, so no keyword is matched at a comment's opening.
        if (!skipComment(at))
            return fStatus;
        at = skipSpace(at);
        if (at >= fEnd)
            return fStatus;
        if (matches(at, "//") || matches(at, "/*"))
            continue;
        Step step = Step::kGoOn;
        if (matches(at, "endmodule"))
            at += 9;  // a stray one: its "module" starts no module
        else if (matches(at, "module"))
            step = scanModule(at);
        else if (charAt(at) == '`' && matches(at + 1, "include"))
            step = scanInclude(at);
        else
            ++at;
        if (step == Step::kEnd)
            return fStatus;
    }
    return fStatus;
}

// At "module": the module's entry, then its body up to "endmodule".
VerilogFunctionScanner::Step VerilogFunctionScanner::scanModule(SInt32& at) {
    const SInt32 keyword = at;
    const SInt32 nameEnd = skipName(skipSpace(keyword + 6));
    // Clears what the previous module left in the record, since endModuleAt sends the whole record
    // again.
    fModule = XQLMProcInfo{};
    fModule.start = fModule.selectionStart = fModule.firstVisible = UInt32(keyword);
    fModule.end = fModule.selectionEnd = UInt32(nameEnd);
    // The module is added before its body is read, so it precedes its tasks and functions in the
    // list. Until endModuleAt runs, its end is the end of its name.
    if ((fStatus = addEntry(fModule, keyword, nameEnd, &fModuleIndex)))
        return Step::kEnd;
    SInt32 p = nameEnd;
    while (p < fEnd) {
        if (!skipComment(p))
            return Step::kEnd;
        p = skipSpace(p);
        if (p >= fEnd) {
            endModuleAt(fEnd);
            return Step::kEnd;
        }
        if (matches(p, "//") || matches(p, "/*"))
            continue;
        // The words that close a task or a function open none.
        if (matches(p, "endtask")) {
            p += 7;
            continue;
        }
        if (matches(p, "endfunction")) {
            p += 11;
            continue;
        }
        const bool task = matches(p, "task");
        if (task || matches(p, "function")) {
            if (scanSubprogram(p, !task) == Step::kEnd)
                return Step::kEnd;
        }
        // scanSubprogram may have moved p beyond fEnd, hence the bounds test. "endmodule" is tried
        // at the new position before p moves on.
        if (p < fEnd && matches(p, "endmodule")) {
            endModuleAt(p + 9);
            at = p + 9;  // past the word, whose "module" starts no module
            return Step::kGoOn;
        }
        ++p;
    }
    return Step::kEnd;
}

// At "task" or "function" inside a module: its entry; `at` ends on the
// character after the one that ended its name.
VerilogFunctionScanner::Step VerilogFunctionScanner::scanSubprogram(SInt32& at, bool function) {
    const SInt32 keyword = at;
    const SInt32 first = skipSpace(keyword + (function ? 8 : 4));
    if (first >= fEnd) {
        endModuleAt(fEnd);
        return Step::kEnd;
    }
    // A task's name is the first run of letters and digits, but a function may have a range or
    // type before its name, so its whole declaration is searched. The search starts one character
    // late; for "function f;" that is already the ";", which is where the name ends.
    const SInt32 nameEnd = function ? functionNameEnd(first + 1) : skipName(first);
    // No ";" follows, so the scan ends without an entry for this function, and fStatus stays
    // noErr.
    if (nameEnd < 0)
        return Step::kEnd;
    XQLMProcInfo entry{};
    entry.start = entry.selectionStart = entry.firstVisible = UInt32(keyword);
    entry.end = entry.selectionEnd = UInt32(nameEnd);
    entry.depth = 1;
    UInt32 index = 0;
    if ((fStatus = addEntry(entry, keyword, nameEnd, &index)))
        return Step::kEnd;
    at = nameEnd + 1;
    return Step::kGoOn;
}

// Takes the last word before the ";" as the name. For "function [7:0] add;" starting at 0, from is
// 10, the last letter after white space is at 15 and the ";" at 18, so the result is 18.
SInt32 VerilogFunctionScanner::functionNameEnd(SInt32 from) {
    // A start between the earlier start and its ";" has the same next ";". The last noted position
    // also holds for the shorter stretch, provided it lies behind the new start.
    if (!(fSearchedFrom >= 0 && fSearchedFrom <= from && from <= fSemicolon)) {
        fSearchedFrom = from;
        fLastNoted = -1;
        SInt32 at = from;
        for (; at < fEnd && charAt(at) != ';'; ++at)
            if (at > from && xqlmchars::IsAlnum(charAt(at)) && xqlmchars::IsSpace(charAt(at - 1)))
                fLastNoted = at;
        if (at >= fEnd) {
            // Marks the stored search as unusable, because fSemicolon was not updated.
            fSearchedFrom = -1;
            return -1;
        }
        fSemicolon = at;
    }
    // The first character read counts as following white space.
    SInt32 noted = fLastNoted > from ? fLastNoted : -1;
    // Covers a name directly behind the keyword: in "function add;" from is 10, inside the name,
    // and no later word is noted, so skipName runs from there to 12.
    if (noted < 0 && from < fSemicolon && xqlmchars::IsAlnum(charAt(from)))
        noted = from;
    // Without any such letter or digit the name ends at the ";".
    return noted < 0 ? fSemicolon : skipName(noted);
}

// At the backquote of "`include": an entry named by the file name that
// follows the first non-blank character (its quote); the scan goes on at the
// character after the one that ended the name's run.
VerilogFunctionScanner::Step VerilogFunctionScanner::scanInclude(SInt32& at) {
    const SInt32 keyword = at;
    const SInt32 opener = skipSpace(keyword + kIncludeDirectiveLength);
    if (opener >= fEnd)
        return Step::kEnd;
    SInt32 runEnd = opener + 1;
    while (runEnd < fEnd && IsFileNameChar(charAt(runEnd)))
        ++runEnd;
    // Drops the last character of the run, normally the closing quote. With the quotes of "a.v" at
    // 9 and 13, runEnd is 14 and the name covers 10 to 12. For an empty pair of quotes nameEnd
    // equals opener + 1, and no entry is made.
    const SInt32 nameEnd = runEnd - 1;
    if (nameEnd > opener + 1) {
        XQLMProcInfo entry{};
        entry.start = entry.selectionStart = entry.firstVisible = UInt32(keyword);
        entry.end = entry.selectionEnd = UInt32(nameEnd);
        entry.kind = kIncludeEntryKind;
        UInt32 index = 0;
        if ((fStatus = addEntry(entry, opener + 1, nameEnd, &index)))
            return Step::kEnd;
    }
    at = runEnd + 1;
    return Step::kGoOn;
}

bool VerilogFunctionScanner::skipComment(SInt32& at) const {
    if (charAt(at) != '/')
        return true;
    if (charAt(at + 1) == '/') {
        SInt32 p = at + 2;
        while (p < fEnd && !xqlmchars::IsLineBreak(charAt(p)))
            ++p;
        if (p >= fEnd)
            return false;
        at = p + 1;
        return true;
    }
    if (charAt(at + 1) == '*') {
        SInt32 p = at + 2;
        while (p < fEnd && !(charAt(p) == '*' && charAt(p + 1) == '/'))
            ++p;
        if (p >= fEnd)
            return false;
        at = p + 2;
        return true;
    }
    return true;
}

// Changes only the end; the selection still stops at the module's name. It needs the name fields
// and index that addEntry stored when the module was added.
void VerilogFunctionScanner::endModuleAt(SInt32 end) {
    fModule.end = UInt32(end);
    fCallbacks.updateProcInfo(fBlock.data.scanFunctions.functions, fModuleIndex, &fModule);
}

// Writes the name's length and offset into the caller's record, which is why entry is not const:
// fModule must still hold them when it is sent again.
OSErr VerilogFunctionScanner::addEntry(XQLMProcInfo& entry, SInt32 nameStart, SInt32 nameEnd, UInt32* index) {
    fName.clear();
    for (SInt32 at = nameStart; at < nameEnd; ++at)
        fName.push_back(charAt(at));
    entry.nameLength = UInt32(fName.size());
    const XQLMScanFunctionsData& data = fBlock.data.scanFunctions;
    if (OSErr err = fCallbacks.addToTokenBuffer(data.tokens, fName.data(), entry.nameLength, &entry.nameOffset))
        return err;
    return fCallbacks.addProcToList(data.functions, &entry, index);
}

bool VerilogFunctionScanner::matches(SInt32 at, const char* word) const {
    // The bounds test on each character makes a word cut off by the end of the text fail.
    for (SInt32 i = 0; word[i]; ++i)
        if (at + i >= fEnd || charAt(at + i) != UniChar(word[i]))
            return false;
    return true;
}

SInt32 VerilogFunctionScanner::skipSpace(SInt32 at) const {
    while (at < fEnd && xqlmchars::IsSpace(charAt(at)))
        ++at;
    return at;
}

SInt32 VerilogFunctionScanner::skipName(SInt32 at) const {
    while (at < fEnd && xqlmchars::IsAlnum(charAt(at)))
        ++at;
    return at;
}
