// Colouring of HTML, XML, JSP and the HTML pages with embedded Ruby or PHP:
// tags, attributes, entities, comments, declarations, CDATA sections and
// processing instructions. Where a script or style element or a "<?php" or
// "<%" block begins, the scanner marks the start of the embedded region,
// names its language and returns; the entry's loop lets that language colour
// the region and calls this scanner again after it.

#include "languages/builtin/BuiltInRunKinds.h"
#include "languages/builtin/RunCalculators.h"
#include "languages/builtin/StdScanState.h"

#include <cstring>
#include <cwctype>
#include <string>

namespace {

using namespace BuiltInRunKinds;

enum class Element { kOther, kAnchor, kImage, kScript, kStyle };

struct TagKinds {
    NSString* first;
    NSString* rest;
};

TagKinds KindsOf(Element element) {
    switch (element) {
    case Element::kAnchor: return {kRunHtmlAnchor, kRunHtmlAnchorEnd};
    case Element::kImage: return {kRunHtmlImage, kRunHtmlImageEnd};
    case Element::kScript: return {kRunHtmlScript, kRunHtmlScriptEnd};
    case Element::kStyle: return {kRunHtmlStyle, kRunHtmlStyleEnd};
    default: return {kRunSgmlOpenTag, kRunSgmlCloseTag};
    }
}

bool EqualsIgnoringCase(const std::u16string& name, const char* ascii) {
    size_t i = 0;
    for (; ascii[i]; ++i)
        if (i >= name.size() || std::towlower(wint_t(name[i])) != std::towlower(wint_t(UInt8(ascii[i]))))
            return false;
    return i == name.size();
}

bool EqualsExactly(const std::u16string& name, const char* ascii) {
    size_t i = 0;
    for (; ascii[i]; ++i)
        if (i >= name.size() || name[i] != char16_t(UInt8(ascii[i])))
            return false;
    return i == name.size();
}

class MarkupScanner {
public:
    MarkupScanner(OSType* language, SInt32 start)
        : fText(CurrentScanState().block), fSend(*language), fLanguageSlot(language), fLanguage(*language),
          fXML(*language == 'XML '), fAttributes(CurrentScanState().distinctAttributeColours), fPos(start),
          fRunStart(start) {}
    bool Scan();

private:
    UniChar At(SInt32 offset) const { return fText[offset]; }
    SInt32 End() const { return fText.Length(); }
    bool Refused() const { return fRefused || fSend.Refused(); }
    bool Emit(NSString* kind, SInt32 from, SInt32 to) {
        if (to > End())
            to = End();
        fSend.Send(kRunSgmlPcdata, fRunStart, from);
        fSend.Send(kind, from, to);
        fPos = fRunStart = to;
        return !fSend.Refused();
    }
    // The zero-length run of an embedded region's start, and the hand-over.
    bool HandOver(OSType embedded, EmbeddedEndMarker marker, bool setMarker) {
        if (!fSend.SendMarker(embedded, kRunEmbeddedStart, fPos))
            return false;
        *fLanguageSlot = embedded;
        if (setMarker)
            CurrentScanState().endMarker = marker;
        fHandedOver = true;
        return true;
    }
    SInt32 Find(SInt32 from, const char* s) const {
        for (SInt32 p = from; p < End(); ++p)
            if (At(p) == UniChar(UInt8(s[0])) && fText.HasASCII(p, s))
                return p;
        return End();
    }
    SInt32 Through(SInt32 from, const char* s) const {
        const SInt32 p = Find(from, s);
        return p < End() ? p + SInt32(std::strlen(s)) : End();
    }
    bool NameStart(UniChar c) const { return IsScanLetter(c) || (fXML && (c == '_' || c == ':')); }
    bool NameChar(UniChar c) const {
        return IsScanAlnum(c) || c == '-' || c == '.' || c == ':' || (fXML && c == '_');
    }
    SInt32 NameEnd(SInt32 p) const {
        while (p < End() && NameChar(At(p)))
            ++p;
        return p;
    }
    std::u16string NameAt(SInt32 from, SInt32 to) const {
        std::u16string name;
        for (SInt32 p = from; p < to && name.size() < 255; ++p)
            name += char16_t(At(p));
        return name;
    }
    bool Entity();
    bool ProcessingInstruction();
    bool PercentBlock();
    bool Bang();
    bool Tag();
    bool EndTag();
    Element ElementOf(const std::u16string& name) const;
    // The rest of a start tag from p: to its '>' outside quoted values.
    SInt32 TagEnd(SInt32 p) const;
    SInt32 QuotedValueEnd(SInt32 p) const;
    bool SendAttributes(SInt32 from, SInt32 tagEnd, NSString* rest);
    // The embedded language a script or style start tag names.
    void ReadEmbeddedLanguage(Element element, SInt32 from, SInt32 tagEnd, OSType* embedded, bool* external) const;

    const ScanText fText;
    RunSender fSend;
    OSType* fLanguageSlot;
    const OSType fLanguage;
    const bool fXML;
    const bool fAttributes;
    bool fHandedOver = false;
    bool fRefused = false;  // a run sent past the sender was refused
    SInt32 fPos, fRunStart;
};

bool MarkupScanner::Scan() {
    while (fPos < End() && !Refused() && !fHandedOver) {
        const UniChar c = At(fPos);
        bool consumed = false;
        if (c == '&')
            consumed = Entity();
        else if (c == '?' && At(fPos + 1) == '>')
            consumed = Emit(kRunHtmlPhpEnd, fPos, fPos + 2) || true;
        else if (c == '%' && At(fPos + 1) == '>')
            consumed = Emit(fLanguage == 'JSP ' ? kRunHtmlJspEnd : fLanguage == 'RHTM' ? kRunHtmlRubyEnd : kRunHtmlVbsEnd,
                            fPos, fPos + 2) || true;
        else if (c == '%' && fLanguage == 'RHTM' && At(fPos + 1) == '%' && At(fPos + 2) == '>')
            consumed = Emit(kRunHtmlRubyEnd, fPos, fPos + 3) || true;
        else if (c == '<') {
            const UniChar next = At(fPos + 1);
            if (next == '?')
                consumed = ProcessingInstruction();
            else if (next == '%')
                consumed = PercentBlock();
            else if (next == '!')
                consumed = Bang();
            else if (next == '/')
                consumed = NameStart(At(fPos + 2)) && EndTag();
            else if (NameStart(next))
                consumed = Tag();
        }
        if (!consumed)
            ++fPos;
    }
    if (!fHandedOver && !Refused())
        fSend.Send(kRunSgmlPcdata, fRunStart, End());
    return !Refused();
}

bool MarkupScanner::Entity() {
    SInt32 p = fPos + 1;
    bool numeric = false, hex = false;
    for (; p < End() && At(p) != ';'; ++p) {
        const UniChar c = At(p);
        const SInt32 index = p - fPos - 1;
        if (IsScanSpace(c))
            return false;
        if (c == '#') {
            if (index != 0)
                return false;
            numeric = true;
            continue;
        }
        if (numeric && index == 1 && c == 'x') {
            hex = true;
            continue;
        }
        if (IsScanPunct(c))
            return false;
        if (numeric && !(hex ? IsScanHexDigit(c) : IsScanDigit(c)))
            return false;
    }
    if (p >= End())
        return false;
    Emit(kRunSgmlEntity, fPos, p + 1);
    return true;
}

bool MarkupScanner::ProcessingInstruction() {
    const SInt32 at = fPos;
    const UniChar third = At(at + 2);
    if (third == '=') {
        Emit(kRunHtmlPhp, at, at + 4);
        return HandOver('PHP ', EmbeddedEndMarker::kDelimiter, true) || true;
    }
    if (IsScanSpace(third) && at + 2 < End()) {
        Emit(kRunHtmlPhp, at, at + 3);
        return HandOver('PHP ', EmbeddedEndMarker::kDelimiter, true) || true;
    }
    SInt32 p = at + 2;
    while (IsScanLetter(At(p)))
        ++p;
    if (p - at - 2 == 3 && fText.HasASCII(at + 2, "php", true) && IsScanSpace(At(p)) && p < End()) {
        Emit(kRunHtmlPhp, at, p + 1);
        return HandOver('PHP ', EmbeddedEndMarker::kDelimiter, true) || true;
    }
    Emit(kRunXmlPi, at, Through(at + 2, "?>"));
    return true;
}

bool MarkupScanner::PercentBlock() {
    const SInt32 at = fPos;
    const UniChar third = At(at + 2);
    if (fLanguage == 'JSP ') {
        if (third == '-' && At(at + 3) == '-') {
            Emit(kRunHtmlJspComment, at, Through(at + 4, "--%>"));
            return true;
        }
        if (third == '@') {
            Emit(kRunHtmlAsp, at, Through(at + 2, "%>"));
            return true;
        }
        Emit(kRunHtmlJsp, at, at + 2);
        HandOver('Java', EmbeddedEndMarker::kDelimiter, false);
        return true;
    }
    if (fLanguage == 'RHTM') {
        if (third == '#') {
            Emit(kRunHtmlRubyComment, at, Through(at + 2, "%>"));
            return true;
        }
        const bool doubled = third == '%';
        Emit(kRunHtmlRuby, at, at + (doubled || third == '=' ? 3 : 2));
        HandOver('Ruby', doubled ? EmbeddedEndMarker::kDoubledPercent : EmbeddedEndMarker::kDelimiter, true);
        return true;
    }
    if (third == '=' || third == '@') {
        Emit(kRunHtmlAsp, at, Through(at + 2, "%>"));
        return true;
    }
    Emit(kRunHtmlVbsStart, at, at + 2);
    HandOver('VBSc', EmbeddedEndMarker::kDelimiter, true);
    return true;
}

bool MarkupScanner::Bang() {
    const SInt32 at = fPos;
    if (At(at + 2) == '-' && At(at + 3) == '-') {
        // SGML comment parts: every further "--" toggles; '>' outside a part ends it.
        bool inside = true;
        SInt32 p = at + 4;
        for (; p < End(); ++p) {
            if (At(p) == '-' && At(p + 1) == '-') {
                inside = !inside;
                ++p;
            } else if (At(p) == '>' && !inside) {
                ++p;
                break;
            }
        }
        Emit(kRunComment, at, p);
        return true;
    }
    if (fText.HasASCII(at, "<![CDATA[")) {
        const SInt32 dataEnd = Find(at + 9, "]]>");
        Emit(kRunSgmlCdata, at, at + 9);
        if (fSend.Refused())
            return true;
        // Both runs are sent even when empty.
        const XQLMCallbackBlock* callbacks = CurrentScanState().callbacks;
        if (!callbacks->addRun(fLanguage, kRunSgmlCdataData, at + 9, dataEnd - at - 9, false) ||
            !callbacks->addRun(fLanguage, kRunSgmlCdataEnd, dataEnd, dataEnd < End() ? 3 : 0, false)) {
            fRefused = true;
            return true;
        }
        fPos = fRunStart = dataEnd < End() ? dataEnd + 3 : End();
        return true;
    }
    if (IsScanLetter(At(at + 2))) {
        Emit(kRunSgmlDecl, at, Through(at + 2, ">"));
        return true;
    }
    return false;
}

Element MarkupScanner::ElementOf(const std::u16string& name) const {
    auto same = [this, &name](const char* s) { return fXML ? EqualsExactly(name, s) : EqualsIgnoringCase(name, s); };
    if (same("a"))
        return Element::kAnchor;
    if (same("img"))
        return Element::kImage;
    if (same("script") || EqualsExactly(name, "html:script"))
        return Element::kScript;
    if (!fXML && same("style"))
        return Element::kStyle;
    return Element::kOther;
}

bool MarkupScanner::EndTag() {
    const SInt32 at = fPos;
    const SInt32 nameEnd = NameEnd(at + 2);
    const Element element = ElementOf(NameAt(at + 2, nameEnd));
    Emit(KindsOf(element).first, at, Through(nameEnd, ">"));
    return true;
}

SInt32 MarkupScanner::QuotedValueEnd(SInt32 p) const {
    const UniChar quote = At(p);
    for (++p; p < End(); ++p) {
        if (At(p) == quote)
            return p + 1;
        if (At(p) == '<' && At(p + 1) == '?')
            p = Through(p + 2, "?>") - 1;
        else if (At(p) == '<' && At(p + 1) == '%')
            p = Through(p + 2, "%>") - 1;
    }
    return End();
}

SInt32 MarkupScanner::TagEnd(SInt32 p) const {
    while (p < End()) {
        const UniChar c = At(p);
        if (c == '>')
            return p + 1;
        if (c == '"' || c == '\'')
            p = QuotedValueEnd(p);
        else
            ++p;
    }
    return End();
}

bool MarkupScanner::SendAttributes(SInt32 p, SInt32 tagEnd, NSString* rest) {
    const SInt32 closing = At(tagEnd - 1) == '>' ? tagEnd - 1 : tagEnd;
    while (p < closing) {
        SInt32 q = p;
        while (q < closing && IsScanSpace(At(q)))
            ++q;
        if (q >= closing || !NameStart(At(q)))
            break;
        q = NameEnd(q);
        fSend.Send(kRunHtmlAttributeName, p, q);
        p = q;
        while (q < closing && IsScanSpace(At(q)))
            ++q;
        if (At(q) != '=') {
            continue;
        }
        ++q;
        while (q < closing && IsScanSpace(At(q)))
            ++q;
        fSend.Send(kRunHtmlAttributeName, p, q);
        p = q;
        if (At(q) == '"' || At(q) == '\'') {
            q = std::min(QuotedValueEnd(q), closing);
        } else {
            while (q < closing && (IsScanAlnum(At(q)) || At(q) == '-' || At(q) == '.' || At(q) == '_' || At(q) == ':'))
                ++q;
        }
        fSend.Send(kRunHtmlAttributeValue, p, q);
        p = q;
    }
    if (At(p) == '/' && At(p + 1) == '>' && p + 2 == tagEnd)
        return fSend.Send(rest, p, tagEnd);
    return fSend.Send(rest, p, tagEnd);
}

void MarkupScanner::ReadEmbeddedLanguage(Element element, SInt32 p, SInt32 tagEnd, OSType* embedded,
                                         bool* external) const {
    *embedded = element == Element::kScript ? 'JScr' : 'CSS ';
    *external = false;
    while (p < tagEnd) {
        while (p < tagEnd && !NameStart(At(p))) {
            if (At(p) == '"' || At(p) == '\'')
                p = QuotedValueEnd(p);
            else
                ++p;
        }
        const SInt32 nameStart = p;
        p = NameEnd(p);
        const std::u16string name = NameAt(nameStart, p);
        while (p < tagEnd && IsScanSpace(At(p)))
            ++p;
        if (At(p) != '=')
            continue;
        ++p;
        while (p < tagEnd && IsScanSpace(At(p)))
            ++p;
        SInt32 valueStart = p, valueEnd;
        if (At(p) == '"' || At(p) == '\'') {
            valueEnd = QuotedValueEnd(p);
            ++valueStart;
            p = valueEnd;
            --valueEnd;
        } else {
            while (p < tagEnd && !IsScanSpace(At(p)) && At(p) != '>')
                ++p;
            valueEnd = p;
        }
        const std::u16string value = NameAt(valueStart, valueEnd);
        const bool language = EqualsIgnoringCase(name, "language"), type = EqualsIgnoringCase(name, "type"),
                   src = EqualsIgnoringCase(name, "src");
        if ((language || type || src) && value.empty()) {
            *embedded = 0;
        } else if (src) {
            *embedded = 0;
            *external = true;
        } else if (language) {
            const std::u16string first10 = value.substr(0, 10);
            *embedded = EqualsIgnoringCase(first10, "javascript") ? 'JScr'
                        : EqualsIgnoringCase(value, "php")        ? 'PHP '
                        : EqualsIgnoringCase(value, "vbscript") || EqualsIgnoringCase(value, "vb") ? 'VBSc'
                                                                                                   : 0;
        } else if (type && element == Element::kScript) {
            *embedded = 0;
            for (const char* js : {"text/javascript", "text/ecmascript", "application/x-ecmascript",
                                   "application/x-javascript", "application/ecmascript", "application/javascript"})
                if (EqualsIgnoringCase(value, js))
                    *embedded = 'JScr';
            if (EqualsIgnoringCase(value, "text/php"))
                *embedded = 'PHP ';
            if (EqualsIgnoringCase(value, "text/vbscript"))
                *embedded = 'VBSc';
        } else if (type) {
            *embedded = EqualsIgnoringCase(value, "text/css") ? 'CSS ' : 0;
        }
    }
}

bool MarkupScanner::Tag() {
    const SInt32 at = fPos;
    const SInt32 nameEnd = NameEnd(at + 1);
    const SInt32 tagEnd = TagEnd(nameEnd);
    if (!fXML && At(nameEnd) == '_') {
        Emit(kRunSgmlCloseTag, at, tagEnd);
        return true;
    }
    const Element element = ElementOf(NameAt(at + 1, nameEnd));
    const TagKinds kinds = KindsOf(element);
    if (!Emit(kinds.first, at, nameEnd))
        return true;
    if (fAttributes)
        SendAttributes(nameEnd, tagEnd, kinds.rest);
    else
        fSend.Send(kinds.rest, nameEnd, tagEnd);
    fPos = fRunStart = tagEnd;
    if (fSend.Refused() || (element != Element::kScript && element != Element::kStyle) || tagEnd >= End())
        return true;
    OSType embedded = 0;
    bool external = false;
    ReadEmbeddedLanguage(element, nameEnd, tagEnd, &embedded, &external);
    if (external)
        return true;
    if (embedded) {
        if (HandOver(embedded, EmbeddedEndMarker::kClosingTag, true))
            return true;
        return true;
    }
    const SInt32 dataEnd = Find(tagEnd, "</");
    fSend.Send(element == Element::kScript ? kRunHtmlScriptData : kRunHtmlStyleData, tagEnd, dataEnd);
    fPos = fRunStart = dataEnd;
    if (dataEnd < End())
        Emit(kinds.first, dataEnd, Through(dataEnd, ">"));
    return true;
}

}  // namespace

bool CalcMarkupRuns(OSType* language, SInt32 start) {
    StStopCharacters stops("<?%&");
    return MarkupScanner(language, start).Scan();
}
