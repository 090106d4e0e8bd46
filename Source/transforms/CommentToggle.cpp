/*
 * Switches the selected text between commented and plain and puts the result back into the view as
 * one insertion. ToggleCommentSelection looks up the strings for the language at the selection's
 * start, cuts the selected range out of a copy of the text and hands it to ToggleCommentText,
 * which picks the Fortran, block or line form. The beginning of the text alone sets the direction:
 * a comment mark there means uncomment, for the later lines too. The text functions write to a
 * separate string, so an error from them returns before the document's text is changed.
 */
#include "transforms/CommentToggle.h"

#include "controls/BlockComments.h"
#include "documents/CTextDocument.h"
#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "transforms/PrefixSuffix.h"

#include <algorithm>
#include <vector>

namespace {

const CFStringRef kUndoName = CFSTR("Un/Comment");

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
// Line feed is left out because the Fortran code tests lines that have already lost theirs;
// Trimmed adds it for itself.
bool IsWhite(char16_t c) { return IsBlank(c) || c == u'\r' || c == u'\f' || c == u'\v' || c == 0xA0 || c == 0x3000; }

std::u16string Trimmed(const std::u16string& text) {
    size_t start = 0, end = text.size();
    while (start < end && (IsWhite(text[start]) || text[start] == u'\n'))
        ++start;
    while (end > start && (IsWhite(text[end - 1]) || text[end - 1] == u'\n'))
        --end;
    return text.substr(start, end - start);
}

std::u16string Units(CFStringRef text) { return text ? CFStringGetU16(text) : std::u16string(); }

// The lines of the text, without their line feeds; whether it ended with one.
std::vector<std::u16string> Lines(const std::u16string& text, bool* endsWithFeed) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    // The loop runs one past the last character so that the piece after the final line feed is
    // stored as well. An empty text therefore gives one empty line, not an empty list.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == u'\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    *endsWithFeed = !text.empty() && text.back() == u'\n';
    // With "a\nb\n" the pieces are "a", "b" and an empty one that stands for no line; it is
    // dropped and the flag remembers the feed.
    if (*endsWithFeed)
        lines.pop_back();
    return lines;
}

// Undoes Lines: the same list and flag give back the same text, so a toggle neither adds nor loses
// a final line feed.
std::u16string Joined(const std::vector<std::u16string>& lines, bool endsWithFeed) {
    std::u16string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || endsWithFeed)
            out += u'\n';
    }
    return out;
}

// The length of "^[ \t]*token[ \t]?" at the start of the line (0: no match);
// *blanks gets the leading blanks' length.
size_t CommentMarkLength(const std::u16string& line, const std::u16string& token, size_t* blanks) {
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    *blanks = i;
    // An empty token would match at once, so it is ruled out first. i is at most the line's length
    // here, which keeps compare from throwing on a line of blanks.
    if (token.empty() || line.compare(i, token.size(), token) != 0)
        return 0;
    i += token.size();
    if (i < line.size() && IsBlank(line[i]))
        ++i;
    // For a tab followed by "// x" and the token "//", blanks is 1 and the length is 4:
    // LineToggled erases the 3 characters from 1 on and keeps the indentation.
    return i;
}

// The first character of the text decides for all its lines. Uncommenting blanks column 1 instead
// of deleting it, so the statement stays in its columns; lines without a mark there are left as
// they are.
std::u16string FortranToggled(const std::u16string& text, const std::u16string& token) {
    bool endsWithFeed = false;
    std::vector<std::u16string> lines = Lines(text, &endsWithFeed);
    const auto commentChar = [](char16_t c) { return c == u'C' || c == u'c' || c == u'!' || c == u'*'; };
    const bool commented = !text.empty() && commentChar(text[0]);
    for (std::u16string& line : lines) {
        if (commented) {
            if (!line.empty() && commentChar(line[0]))
                line[0] = u' ';
        } else if (!line.empty() && IsWhite(line[0])) {
            // Replacing the blank keeps the columns for a one-character token: six blanks and X=1
            // become C, five blanks and X=1. An empty line, or one with text in column 1, has no
            // blank to give up and grows by the token.
            line.replace(0, 1, token);
        } else {
            line.insert(0, token);
        }
    }
    return Joined(lines, endsWithFeed);
}

// The trimmed token finds the mark, while the untrimmed one is inserted. With "// " as the token,
// both "// x" and "//x" are recognised, and the first loses its blank together with the mark.
OSStatus LineToggled(const std::u16string& text, const CommentStrings& strings, std::u16string* out) {
    const std::u16string token = Trimmed(strings.lineToken);
    bool endsWithFeed = false;
    std::vector<std::u16string> lines = Lines(text, &endsWithFeed);
    size_t blanks = 0;
    if (!lines.empty() && CommentMarkLength(lines[0], token, &blanks) > 0) {
        // Lines without a mark pass through unchanged, so a partly commented selection that starts
        // with a comment loses one level just where there is one.
        for (std::u16string& line : lines) {
            const size_t mark = CommentMarkLength(line, token, &blanks);
            if (mark > 0)
                line.erase(blanks, mark - blanks);
        }
        *out = Joined(lines, endsWithFeed);
        return noErr;
    }
    auto prefix = Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(strings.lineToken.data()),
                                                     CFIndex(strings.lineToken.size())));
    PrefixSuffixOptions options;
    options.adding = true;
    options.applyToEmptyText = true;
    options.prefix = prefix.Get();
    OSErr status = noErr;
    NSMutableString* result = AddOrRemovePrefixSuffix(reinterpret_cast<const UniChar*>(text.data()),
                                                      UInt32(text.size()), options, &status);
    if (!result)
        return status;
    *out = CFStringGetU16(result);
    return noErr;
}

OSStatus BlockToggled(const std::u16string& text, const CommentStrings& strings, std::u16string* out) {
    auto string = Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                                     CFIndex(text.size())));
    auto prefix = Adopt(CFStringCreateWithCharacters(
        nullptr, reinterpret_cast<const UniChar*>(strings.blockPrefix.data()), CFIndex(strings.blockPrefix.size())));
    auto suffix = Adopt(CFStringCreateWithCharacters(
        nullptr, reinterpret_cast<const UniChar*>(strings.blockSuffix.data()), CFIndex(strings.blockSuffix.size())));
    size_t blanks = 0;
    // Just the first line is tested, and with the trimmed prefix, so a mark still counts when it
    // is indented or lacks a blank that the stored prefix ends with. For a text without a line
    // feed, find gives npos and substr takes the whole text.
    const bool commented = CommentMarkLength(text.substr(0, text.find(u'\n')), Trimmed(strings.blockPrefix), &blanks) > 0;
    OSStatus status = noErr;
    UInt32 inserted = 0;
    NSString* result = commented ? RemoveBlockComment(NSStringFromCFString(string.Get()), NSStringFromCFString(prefix.Get()),
                                                      NSStringFromCFString(suffix.Get()), strings.markup, &status)
                                 : WrapInBlockComment(NSStringFromCFString(string.Get()), NSStringFromCFString(prefix.Get()),
                                                      NSStringFromCFString(suffix.Get()), strings.markup, &inserted,
                                                      &status);
    // paramErr stands in when no string came back but the status is still noErr; otherwise the
    // caller would take *out for a result.
    if (!result)
        return status ? status : OSStatus(paramErr);
    *out = CFStringGetU16(result);
    return noErr;
}

bool IsMarkupLanguage(OSType language) {
    return language == 'HTML' || language == 'JSP ' || language == 'PHTM' || language == 'RHTM' || language == 'XML ';
}

}  // namespace

// Without preferences the flags alone are filled in. The strings stay empty, which
// ToggleCommentText answers with paramErr.
CommentStrings CommentStringsForLanguage(OSType language) {
    CommentStrings strings;
    strings.fortran = language == 'Fort' || language == 'F77 ';
    strings.markup = IsMarkupLanguage(language);
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        return strings;
    // A language with no value of its own for the key gives an empty string, which later code
    // reads as that form of comment not existing.
    const auto forLanguage = [&](CFStringRef key) {
        if (!prefs->HasPrefForLanguage(language, key))
            return std::u16string();
        auto text = Adopt(prefs->CopyStringForLanguage(language, key, nullptr));
        return Units(text.Get());
    };
    strings.blockPrefix = forLanguage(CFSTR("CommentPrefix"));
    strings.blockSuffix = forLanguage(CFSTR("CommentSuffix"));
    if (language == kNullLanguage || language == 0) {
        auto text = Adopt(prefs->HasPref(CFSTR("CommentLine")) ? prefs->CopyString(CFSTR("CommentLine"), nullptr)
                                                               : nullptr);
        strings.lineToken = Units(text.Get());
    } else {
        strings.lineToken = forLanguage(CFSTR("CommentLine"));
    }
    // Blanks around the token would shift the columns FortranToggled works with, so they are
    // trimmed off.
    if (strings.fortran)
        strings.lineToken = strings.lineToken.empty() ? u"C" : Trimmed(strings.lineToken);
    return strings;
}

OSStatus ToggleCommentText(const std::u16string& text, const CommentStrings& strings, bool preferLine,
                           std::u16string* out) {
    if (strings.lineToken.empty() && !strings.HasBlock())
        return paramErr;
    // Fortran is handled before the choice between block and line, so preferLine has no effect on
    // it.
    if (strings.fortran) {
        *out = FortranToggled(text, strings.lineToken);
        return noErr;
    }
    // The check at the top guarantees a line token for the line branch: with none, a block comment
    // must exist and is taken. With both present, preferLine decides.
    const bool block = strings.HasBlock() && (!preferLine || strings.lineToken.empty());
    return block ? BlockToggled(text, strings, out) : LineToggled(text, strings, out);
}

OSStatus ToggleCommentSelection(CTextView* view, bool preferLineComments) {
    if (!view)
        return paramErr;
    CTextStorage* storage = view->GetTextStorage();
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    // The language at the start offset applies to the whole selection, even if it runs on into
    // text of another language.
    const CommentStrings strings = CommentStringsForLanguage(storage->GetLanguageCodeAtOffset(start));
    if (strings.lineToken.empty() && !strings.HasBlock()) {
        PlayAlertSound();
        return userCanceledErr;
    }
    // An insertion point with the preference on: its whole line, the point kept.
    CPrefManager* prefs = CPrefManager::Shared();
    const bool caretMode = start == end && prefs &&
                           prefs->GetBooleanForDocument(view->GetDocument(), CFSTR("CommentWholeLineWithInsertionPoint"));
    const SInt32 caret = start;
    if (caretMode) {
        // start and end now describe the line, which is selected for InsertText to replace, while
        // caret keeps the old point for the end of the function.
        start = view->GetHardLineStart(start);
        end = view->GetHardLineEnd(end);
        view->SetSelection(start, end, -1, false, false);
    }
    OSStatus err = noErr;
    auto all = Adopt(storage->CopyText(&err));
    if (!all)
        return err ? err : OSStatus(memFullErr);
    const std::u16string whole = CFStringGetU16(all.Get());
    const std::u16string text = whole.substr(size_t(start), size_t(end - start));
    std::u16string result;
    if (OSStatus status = ToggleCommentText(text, strings, preferLineComments, &result))
        return status;
    auto replacement = Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(result.data()),
                                                          CFIndex(result.size())));
    if (!replacement)
        return memFullErr;
    if (OSStatus status = view->InsertText(replacement.Get(), kUndoName, !caretMode))
        return status;
    if (caretMode) {
        // The insertion point stays by its text: it moves as far as the line's start moved its text.
        const SInt32 moved = SInt32(result.size()) - SInt32(text.size());
        // Say "// " is added to a line at 10 to 20 with the point at 12: moved is 3 and the point
        // becomes 15. Uncommenting can push it before the line: a point at 11 less 3 is 8, and the
        // clamp brings it back to 10.
        const SInt32 point = std::max(start, std::min<SInt32>(caret + moved, start + SInt32(result.size())));
        view->SetSelection(point, point, -1, true, false);
    }
    return noErr;
}
