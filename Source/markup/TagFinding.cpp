/*
 * Answers questions about a text's tags by running a small tokenizer subclass over the text, one
 * scan per question. The tokenizer hands tokens to ProcessTag, where 0 lets the scan go on,
 * kSGMLScanFinished ends it early and an error status aborts it. The parser keeps what it found in
 * members it owns. The functions at the end clear the caller's pointers, run the scan, turn the
 * early stop into success through Finished, and hand the result over when there was no error.
 */
#include "markup/TagFinding.h"

#include "markup/SGMLParser.h"

#include <cctype>

namespace {

// A caret on a tag's edge is outside it, while a non-empty selection may touch both edges. For a
// tag at 10 with length 5, the carets 11 to 14 are inside and 10 and 15 are not, yet the selection
// 10 to 15 passes the first test.
bool TagContainsSelection(const SGMLToken& token, SInt32 selStart, SInt32 selEnd) {
    const SInt32 end = token.offset + token.length;
    if (selStart < selEnd && selStart >= token.offset && selEnd <= end)
        return true;
    return token.offset < selStart && selEnd < end;
}

// Names equal without case; two missing names are equal, one is not.
bool NamesMatch(const TagInfo& tag, const char* name) {
    if (!name)
        return tag.Name().empty();
    return !tag.Name().empty() && CStringCompareNoCase(tag.NameUTF8().c_str(), name) == 0;
}

// The quick test: the first letter of the name against the character at.
bool QuickTest(const SGMLParser& parser, SInt32 at, const char* name) {
    if (!name || !*name)
        return true;
    // Spares building a TagInfo for tags that cannot match. The c < 128 test and the UInt8 cast
    // keep the arguments of std::tolower in the range it is defined for.
    const UniChar c = parser.At(at);
    return c < 128 && std::tolower(c) == std::tolower(UInt8(*name));
}

// Reads the name and no further (level 1). Attributes are read from the same text when the caller
// asks for them, so the text must outlive the returned tag. encodeValues decides how values set on
// the tag later are escaped.
std::unique_ptr<TagInfo> ReadTag(const SGMLParser& parser, const SGMLToken& token, bool encodeValues,
                                 OSStatus* err) {
    return std::make_unique<TagInfo>(parser.Text(), token.offset, token.length, false, 1, encodeValues, err);
}

short Finished(short result) { return result == kSGMLScanFinished ? 0 : result; }

class FindTagParser : public SGMLParser {
public:
    FindTagParser(const UniChar* text, SInt32 length, bool findEndTag, const char* name)
        : SGMLParser(text, length), fFindEndTag(findEndTag), fName(name) {}
    std::unique_ptr<TagInfo> found;

protected:
    short ProcessTag(SGMLToken& token) override {
        if (token.kind != 'Tag ')
            return 0;
        found.reset();
        if (fFindEndTag && At(token.offset + 1) != '/')
            return 0;
        if (!QuickTest(*this, token.offset + (fFindEndTag ? 2 : 1), fName))
            return 0;
        OSStatus err = noErr;
        auto tag = ReadTag(*this, token, true, &err);
        if (err)
            return short(err);
        if (NamesMatch(*tag, fName) && tag->IsEndTag() == fFindEndTag) {
            found = std::move(tag);
            return kSGMLScanFinished;
        }
        return 0;
    }

private:
    bool fFindEndTag;
    const char* fName;
};

class InsideOpenTagParser : public SGMLParser {
public:
    InsideOpenTagParser(const UniChar* text, SInt32 length, const char* name, SInt32 selStart, SInt32 selEnd)
        : SGMLParser(text, length), fName(name), fSelStart(selStart), fSelEnd(selEnd) {}
    std::unique_ptr<TagInfo> found;

protected:
    short ProcessTag(SGMLToken& token) override {
        if (token.kind == 'Tag ') {
            found.reset();
            if (!QuickTest(*this, token.offset + 1, fName))
                return 0;
            OSStatus err = noErr;
            found = ReadTag(*this, token, false, &err);
            if (err)
                return short(err);
            if (!found->IsEndTag() && NamesMatch(*found, fName) && TagContainsSelection(token, fSelStart, fSelEnd))
                return kSGMLScanFinished;
            return 0;
        }
        // Tokens come in text order, so once a token other than a tag ends beyond the selection or
        // at the end of the text, no later tag can contain the selection.
        if (token.offset + token.length > fSelEnd || token.offset + token.length >= Length()) {
            found.reset();
            return kSGMLScanFinished;
        }
        return 0;
    }

private:
    const char* fName;
    SInt32 fSelStart, fSelEnd;
};

// Keeps the latest fitting start tag as open and takes the first fitting end tag that ends behind
// the selection as close. Nesting is not counted: a start tag of the name that does not come
// before the selection drops open, and the scan ends without a pair.
class InsideTagPairParser : public SGMLParser {
public:
    InsideTagPairParser(const UniChar* text, SInt32 length, const char* name, SInt32 selStart, SInt32 selEnd)
        : SGMLParser(text, length), fName(name), fSelStart(selStart), fSelEnd(selEnd) {}
    std::unique_ptr<TagInfo> open, close;

protected:
    short ProcessTag(SGMLToken& token) override {
        if (token.kind != 'Tag ')
            return 0;
        const bool endTag = At(token.offset + 1) == '/';
        if (!open || !endTag || !QuickTest(*this, token.offset + 2, fName)) {
            if (!endTag && QuickTest(*this, token.offset + 1, fName)) {
                OSStatus err = noErr;
                auto tag = ReadTag(*this, token, false, &err);
                if (err)
                    return short(err);
                if (NamesMatch(*tag, fName)) {
                    // A non-empty selection may begin exactly at the start tag and so include it;
                    // a caret there stands in front of the element. With a tag at 10, the
                    // selection 10 to 20 accepts it and the caret 10 does not.
                    const bool before = fSelStart == fSelEnd ? token.offset < fSelStart : token.offset <= fSelStart;
                    if (before)
                        open = std::move(tag);
                    else
                        open.reset();
                }
            }
        } else if (token.offset + token.length > fSelEnd ||
                   (fSelEnd >= Length() && token.offset + token.length >= fSelEnd - 1)) {
            // The end tag must end beyond the selection, but a selection that reaches the end of
            // the text may include it. In a text of 9 characters, an end tag from 4 to 8 followed
            // by a line break closes the selection 0 to 9, since 8 >= 9 - 1.
            OSStatus err = noErr;
            auto tag = ReadTag(*this, token, false, &err);
            if (err)
                return short(err);
            if (NamesMatch(*tag, fName)) {
                close = std::move(tag);
                return kSGMLScanFinished;
            }
        }
        // Later tokens start further on still, so none of them could become open.
        if (token.offset > fSelStart && !open)
            return kSGMLScanFinished;
        return 0;
    }

private:
    const char* fName;
    SInt32 fSelStart, fSelEnd;
};

class InsideTagParser : public SGMLParser {
public:
    InsideTagParser(const UniChar* text, SInt32 length, SInt32 selStart, SInt32 selEnd)
        : SGMLParser(text, length), fSelStart(selStart), fSelEnd(selEnd) {}
    std::unique_ptr<TagInfo> found;

protected:
    short ProcessTag(SGMLToken& token) override {
        if (token.kind == 'Tag ') {
            if (!TagContainsSelection(token, fSelStart, fSelEnd))
                return 0;
            OSStatus err = noErr;
            found = ReadTag(*this, token, false, &err);
            return err ? short(err) : kSGMLScanFinished;
        }
        return token.offset > fSelEnd ? kSGMLScanFinished : 0;
    }

private:
    SInt32 fSelStart, fSelEnd;
};

}  // namespace

OSStatus FindTag(const UniChar* text, SInt32 length, SInt32 startOffset, bool findEndTag, const char* name,
                 std::unique_ptr<TagInfo>* out) {
    out->reset();
    if (!text || startOffset < 0 || startOffset >= length)
        return paramErr;
    FindTagParser parser(text, length, findEndTag, name);
    const short result = Finished(parser.Parse(startOffset));
    if (!result)
        *out = std::move(parser.found);
    return result;
}

OSStatus FindEnclosingOpenTag(const UniChar* text, SInt32 length, SInt32 selStart, SInt32 selEnd,
                              const char* name, std::unique_ptr<TagInfo>* out) {
    out->reset();
    InsideOpenTagParser parser(text, length, name, selStart, selEnd);
    const short result = Finished(parser.Parse(0));
    if (!result && parser.found && !parser.found->IsEndTag() && NamesMatch(*parser.found, name))
        *out = std::move(parser.found);
    return result;
}

OSStatus FindEnclosingTagPair(const UniChar* text, SInt32 length, SInt32 selStart, SInt32 selEnd,
                              const char* name, std::unique_ptr<TagInfo>* open, std::unique_ptr<TagInfo>* close) {
    open->reset();
    close->reset();
    InsideTagPairParser parser(text, length, name, selStart, selEnd);
    const short result = Finished(parser.Parse(0));
    // When one half is missing both outputs stay empty, and a scan without error still answers
    // noErr.
    if (result || !parser.open || !parser.close)
        return result;
    const SInt32 closeEnd = parser.close->End();
    if (closeEnd >= selEnd || (selEnd >= length && closeEnd >= selEnd - 1)) {
        *open = std::move(parser.open);
        *close = std::move(parser.close);
    }
    return noErr;
}

OSStatus FindTagAroundSelection(const UniChar* text, SInt32 length, SInt32 selStart, SInt32 selEnd,
                                std::unique_ptr<TagInfo>* out) {
    out->reset();
    InsideTagParser parser(text, length, selStart, selEnd);
    const short result = Finished(parser.Parse(0));
    if (!result)
        *out = std::move(parser.found);
    return result;
}
