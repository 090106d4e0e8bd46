/*
 * Cuts a text into tokens with one loop over its characters and hands them to the virtual hooks
 * through Report. ScanState tells which construct is open and where it or the pending text began:
 * a '<' reports the text before it, and a '>' that ends the construct reports the construct. fLine
 * has to match fPosition, so a jump made for a hook, a CDATA section or a raw script body corrects
 * the line count too. The free functions at the end compare text with only ASCII letters folded.
 */
#include "markup/SGMLParser.h"

#include "markup/DoctypeParser.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr SInt32 kSniffedLength = 65536;

// Narrower than IsCSpace: vertical tab and form feed do not count, so the trimming methods leave
// them in place.
bool IsTokenSpace(UniChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsCSpace(UniChar c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Beyond ASCII a single UTF-16 unit is judged by iswalpha, so the answer can vary with the C
// locale.
bool IsAlpha(UniChar c) { return c < 128 ? ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') : std::iswalpha(wint_t(c)) != 0; }
int LowerASCII(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

UInt32 FlagsForText(const UniChar* text, SInt32 length) {
    return TextLooksLikeXHTML(text, std::min(length, kSniffedLength), 0) ? kSGMLRulesXML : kSGMLDefaultHTMLRules;
}

}  // namespace

// The flags of one scan.
struct SGMLParser::ScanState {
    // At most one of inTag, inDeclaration and inInstruction is set: '<' opens a tag, and the
    // character after it may turn that into one of the others. inComment comes on top of a tag or
    // declaration.
    bool inTag = false, inDeclaration = false, inInstruction = false, inComment = false;
    bool inSingleQuote = false, inDoubleQuote = false;
    UniChar delimiter = 0;  // of the instruction: '?' or '%'
    SInt32 tagStart = 0, contentStart = 0;

    bool InQuote() const { return inSingleQuote || inDoubleQuote; }
    void Clear() { inTag = inDeclaration = inInstruction = inComment = inSingleQuote = inDoubleQuote = false; }
};

SGMLParser::SGMLParser(const UniChar* text, SInt32 length, UInt32 flags)
    : fText(text), fLength(text && length > 0 ? length : 0), fFlags(flags), fCaseSensitive(flags & kSGMLRulesXML) {}

SGMLParser::SGMLParser(const UniChar* text, SInt32 length)
    : SGMLParser(text, length, FlagsForText(text, text && length > 0 ? length : 0)) {}

UInt32 SGMLParser::FlagsForLanguage(OSType language) {
    return language == 'XML ' ? kSGMLRulesXML : kSGMLDefaultHTMLRules;
}

// Takes line feeds off again when moving back, so a hook may send the scan in either direction.
void SGMLParser::AdjustLineCount(SInt32 from, SInt32 to) {
    from = std::clamp(from, SInt32(0), fLength);
    to = std::clamp(to, SInt32(0), fLength);
    if (to >= from)
        fLine += SInt32(std::count(fText + from, fText + to, UniChar('\n')));
    else
        fLine -= SInt32(std::count(fText + to, fText + from, UniChar('\n')));
}

SInt32 SGMLParser::GetTokenStartLine(const SGMLToken& token) const {
    const SInt32 start = std::clamp(token.offset, SInt32(0), fLength);
    const SInt32 end = std::clamp(token.offset + token.length, start, fLength);
    return token.lastLine - SInt32(std::count(fText + start, fText + end, UniChar('\n')));
}

bool SGMLParser::IsWhitespaceRange(SInt32 start, SInt32 length) const {
    for (SInt32 i = 0; i < length; ++i)
        if (!IsTokenSpace(At(start + i)))
            return false;
    return true;
}

void SGMLParser::TrimLeadingWhitespace(SInt32& start, SInt32& length) const {
    while (length > 0 && IsTokenSpace(At(start))) {
        ++start;
        --length;
    }
}

void SGMLParser::TrimTrailingWhitespace(SInt32& start, SInt32& length) const {
    while (length > 0 && IsTokenSpace(At(start + length - 1)))
        --length;
}

SInt32 SGMLParser::TrimWhitespace(SInt32& start, SInt32& length) const {
    TrimLeadingWhitespace(start, length);
    TrimTrailingWhitespace(start, length);
    return length;
}

// fLine must stand at the token's end here, because it becomes lastLine and firstLine is derived
// from it.
SGMLToken SGMLParser::MakeToken(OSType kind, SInt32 start, SInt32 end, SInt32 next) const {
    SGMLToken token{kind, start, end - start, 0, fLine, next, 0};
    token.firstLine = GetTokenStartLine(token);
    return token;
}

bool SGMLParser::Report(SGMLToken& token, short* result) {
    WillProcessTag(token);
    if (short r = ProcessTag(token)) {
        *result = r;
        return true;
    }
    DidProcessTag(token);
    return false;
}

SInt32 SGMLParser::FindRawEnd(SInt32 from, bool script) {
    const bool full = fFlags & kSGMLRawTextNeedsFullEndTag;
    SInt32& none = script ? fNoScriptEndFrom : fNoStyleEndFrom;
    // An earlier search from none reached the end of the text without a match, so one that starts
    // there or later must fail too.
    if (full && none >= 0 && from >= none)
        return -1;
    const char* end = script ? "</script>" : "</style>";
    for (SInt32 p = from; p + 1 < fLength; ++p) {
        if (fText[p] != '<' || fText[p + 1] != '/')
            continue;
        // Without the full-tag flag the first "</" ends the body whatever name follows, and
        // RawBody reports a wrong one.
        if (!full || TextBeginsWithNoCase(fText, fLength, p, end))
            return p;
    }
    if (full)
        none = from;
    return -1;
}

// The raw body after a script or style start tag that ends at tagEnd ('>').
// False when the scan goes on as usual (no end found); true when it resumed
// at the end tag, or stopped (*result set, then it answers true as well).
bool SGMLParser::RawBody(ScanState& state, SInt32 tagEnd, bool script, short* result) {
    const SInt32 bodyStart = tagEnd + 1;
    const SInt32 e = FindRawEnd(bodyStart, script);
    if (e < 0)
        return false;
    const SInt32 bodyLine = fLine;
    AdjustLineCount(bodyStart, e);
    if (!TextBeginsWithNoCase(fText, fLength, e, script ? "</script>" : "</style>")) {
        SGMLToken error{'Err!', e, 2, fLine, fLine, e + 3, kSGMLErrBadRawTextEnd};
        if (Report(error, result))
            return true;
    }
    if (e > bodyStart) {
        SGMLToken body{'Cont', bodyStart, e - bodyStart, bodyLine, fLine, e + 1, 0};
        if (Report(body, result))
            return true;
    }
    // Leaves the scan on the '<' of the end tag with no text pending, so the main loop reports
    // that tag as usual and does not report the body twice.
    state.Clear();
    state.contentStart = state.tagStart = e;
    fPosition = e;
    return true;
}

short SGMLParser::Parse(SInt32 start) {
    start = std::clamp(start, SInt32(0), fLength);
    AdjustLineCount(0, start);
    ScanState s;
    s.tagStart = s.contentStart = start;
    short result = 0;
    // Resumes where a hook moved a token's next.
    auto resumeAt = [&](SInt32 from, SInt32 next) {
        // The caller passes as from the offset that fLine matches at that moment; otherwise later
        // line numbers would be off. The flags are cleared, so the scan goes on at next as in
        // plain text.
        next = std::clamp(next, SInt32(0), fLength);
        AdjustLineCount(from, next);
        s.Clear();
        s.contentStart = s.tagStart = next;
        fPosition = next;
    };
    fPosition = start;
    for (;;) {
    while (fPosition < fLength) {
        const SInt32 p = fPosition;
        const UniChar c = fText[p];
        switch (c) {
        case '\n':
            ++fLine;
            break;
        case '!':
            if (s.inTag && p == s.tagStart + 1) {
                s.inTag = false;
                s.inDeclaration = true;
            }
            break;
        case '?':
        case '%':
            if (s.inTag && !s.inDeclaration && p == s.tagStart + 1) {
                s.inTag = false;
                s.inInstruction = true;
                s.delimiter = c;
            }
            break;
        case '"':
        case '\'': {
            bool& own = c == '"' ? s.inDoubleQuote : s.inSingleQuote;
            const bool other = c == '"' ? s.inSingleQuote : s.inDoubleQuote;
            if (s.inTag) {
                if (own) {
                    own = false;
                } else if (!other) {
                    // A quote opens after '=', with spaces allowed between. In "<a title=it's>"
                    // the apostrophe follows a letter, so it opens nothing and the '>' still ends
                    // the tag.
                    SInt32 q = p - 1;
                    while (q > s.tagStart && IsCSpace(fText[q]))
                        --q;
                    own = q <= s.tagStart || fText[q] == '=';
                }
            } else if (s.inInstruction && c == '"' && At(p - 1) != '\\') {
                // Only double quotes count in an instruction, unless a backslash precedes them. In
                // <?php echo "a?>b"; ?> the first "?>" is quoted, so the block ends at the second.
                own = !own;
            }
            break;
        }
        case '-':
            // A pair of dashes switches the comment state; the extra step passes the second dash,
            // so "---" is not read as two overlapping pairs.
            if (!s.InQuote() && (s.inTag || s.inDeclaration) && At(p + 1) == '-') {
                s.inComment = !s.inComment;
                ++fPosition;
            }
            break;
        case '<': {
            if (s.InQuote() || s.inComment || s.inInstruction || s.inDeclaration || p + 1 >= fLength)
                break;
            const UniChar n = fText[p + 1];
            if (!(n == '/' || n == '!' || n == '%' || n == '?' || IsAlpha(n)))
                break;
            // A '<' inside an open tag means that tag was left unclosed: in "<b <i>" the part "<b
            // " goes out as content and a new tag starts at the second '<'.
            if (s.inTag || s.contentStart < p) {
                SGMLToken token = MakeToken('Cont', s.inTag ? s.tagStart : s.contentStart, p, p + 1);
                if (Report(token, &result))
                    return result;
                // p + 1 only marks a token that no hook moved; the scan still stands on the '<' at
                // p and goes on to open the new construct.
                if (token.resumeAt != p + 1) {
                    resumeAt(p, token.resumeAt);
                    continue;
                }
                s.contentStart = p;
            }
            // The section is taken in one step, so markup characters inside it mean nothing. With
            // no "]]>" after it, it is scanned as a declaration instead.
            if (TextBeginsWithNoCase(fText, fLength, p, "<![CDATA[") && fLength - p >= 13) {
                const UniChar close[] = {']', ']', '>'};
                const UniChar* found = std::search(fText + p + 9, fText + fLength, close, close + 3);
                if (found != fText + fLength) {
                    const SInt32 end = SInt32(found - fText) + 3;
                    // Has to come before MakeToken, which takes fLine as the line of the token's
                    // end.
                    AdjustLineCount(p, end);
                    SGMLToken token = MakeToken('CDat', p, end, end);
                    if (Report(token, &result))
                        return result;
                    resumeAt(end, token.resumeAt);
                    continue;
                }
            }
            s.tagStart = p;
            s.inTag = true;
            s.inDeclaration = s.inInstruction = s.inComment = false;
            break;
        }
        case '>': {
            // In "<!-- a -- b -->" the three pairs of dashes switch the comment on, off and on
            // again; without this flag the '>' would still count as inside it.
            if ((fFlags & kSGMLCommentEndsAtArrow) && s.inComment && At(p - 1) == '-' && At(p - 2) == '-')
                s.inComment = false;
            if (s.inComment || p < s.tagStart)
                break;
            OSType kind = 0;
            if (s.inTag && !s.InQuote()) {
                kind = 'Tag ';
            } else if (s.inDeclaration) {
                kind = 'Decl';
            } else if (s.inInstruction && !s.inDoubleQuote) {
                // Decides whether a bare '>' is enough. "<?php if ($a > 1) ?>" passes over the
                // first '>', which has a space before it, while under HTML rules "<?foo>" ends at
                // its '>'.
                const bool long_ = s.delimiter == '%' ||
                                   (fFlags & kSGMLRulesXML) ||
                                   (p - s.tagStart >= 5 && TextBeginsWithNoCase(fText, fLength, s.tagStart, "<?php") &&
                                    IsCSpace(At(s.tagStart + 5)));
                if (!long_ || (p >= s.tagStart + 2 && fText[p - 1] == s.delimiter))
                    kind = 'Inst';
            }
            if (!kind)
                break;
            SGMLToken token = MakeToken(kind, s.tagStart, p + 1, p + 1);
            if (Report(token, &result))
                return result;
            const SInt32 tagStart = s.tagStart;
            s.inTag = s.inDeclaration = s.inInstruction = false;
            s.contentStart = token.resumeAt;
            if (token.resumeAt != p + 1) {
                resumeAt(p + 1, token.resumeAt);
                continue;
            }
            // Mask 3 covers both rule bits, so raw bodies need the HTML bit without the XML one.
            // The letter test spares other tags a TagInfo; an end tag has '/' in that place and
            // fails it.
            if (kind == 'Tag ' && (At(tagStart + 1) | 0x20) == 's' && (fFlags & 3) == kSGMLRulesHTML) {
                OSStatus err = noErr;
                const TagInfo tag(fText, tagStart, p + 1 - tagStart, false, 1, false, &err);
                if (err)
                    return short(err);
                const bool script = tag.NameIs("script");
                if (!tag.IsEndTag() && (script || tag.NameIs("style")) && RawBody(s, p, script, &result)) {
                    if (result)
                        return result;
                    // RawBody has already put fPosition on the end tag; the step at the bottom of
                    // the loop would pass over its '<'.
                    continue;
                }
            }
            break;
        }
        default:
            break;
        }
        ++fPosition;
    }
    // The end of the text.
    if (s.inTag || s.inDeclaration || s.inInstruction) {
        // The unfinished construct goes out as content from its '<', then an empty 'Err!' token
        // tells what was open: "<!-- a" gives its whole text, then kSGMLErrUnterminatedComment.
        SGMLToken token = MakeToken('Cont', s.tagStart, fLength, fLength + 1);
        if (Report(token, &result))
            return result;
        if (token.resumeAt != fLength + 1 && token.resumeAt >= 0 && token.resumeAt < fLength) {
            // A hook sent the scan back into the text: go on from there.
            resumeAt(fLength, token.resumeAt);
            continue;
        }
        const SInt32 kind = s.inTag ? kSGMLErrUnterminatedTag
                            : s.inDeclaration ? (s.inComment ? kSGMLErrUnterminatedComment
                                                             : kSGMLErrUnterminatedDeclaration)
                                              : kSGMLErrUnterminatedInstruction;
        SGMLToken error{'Err!', fLength, 0, fLine, fLine, fLength + 1, kind};
        if (Report(error, &result))
            return result;
        return 0;
    }
    if (s.contentStart < fLength) {
        SGMLToken token = MakeToken('Cont', s.contentStart, fLength, fLength + 1);
        if (Report(token, &result))
            return result;
    }
    return 0;
    }
}

int CStringCompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int x = LowerASCII(UInt8(*a)), y = LowerASCII(UInt8(*b));
        if (x != y || !x)
            return x - y;
    }
}

int CStringCompareNoCaseN(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const int x = LowerASCII(UInt8(a[i])), y = LowerASCII(UInt8(b[i]));
        if (x != y || !x)
            return x - y;
    }
    return 0;
}

int UniCharsCompareCStringNoCaseN(const char* a, const UniChar* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const int x = LowerASCII(UInt8(a[i])), y = LowerASCII(b[i]);
        if (x != y || !x)
            return x - y;
    }
    return 0;
}

// Stops at a's terminator at the latest, so b needs none of its own, but it must hold one unit
// more than a's length unless it differs sooner.
int UniStringCompareCStringNoCase(const char* a, const UniChar* b) {
    for (;; ++a, ++b) {
        const int x = LowerASCII(UInt8(*a)), y = LowerASCII(*b);
        if (x != y || !x)
            return x - y;
    }
}

bool TextBeginsWithNoCase(const UniChar* text, SInt32 length, SInt32 at, const char* ascii) {
    // The length is checked before the read, so a text that ends partway through ascii answers
    // false. at must not be negative; an empty ascii answers true.
    for (SInt32 i = 0; ascii[i]; ++i)
        if (at + i >= length || LowerASCII(text[at + i]) != LowerASCII(UInt8(ascii[i])))
            return false;
    return true;
}
