/*
 * Gathers what a document offers to links: the href of the first base element, or the ids and
 * names that links can point to. Each function runs a small parser over the caller's text and
 * takes the result from the parser's public member. In both parsers a tag that cannot be read
 * makes ProcessTag return the error instead of 0.
 */
#include "markup/LinkTargets.h"

#include <algorithm>

namespace {

class BaseHREFParser : public SGMLParser {
public:
    BaseHREFParser(const UniChar* text, SInt32 length) : SGMLParser(text, length) {}
    std::optional<std::u16string> href;

protected:
    short ProcessTag(SGMLToken& token) override {
        if (token.kind != 'Tag ')
            return 0;
        OSStatus err = noErr;
        const TagInfo tag(Text(), token.offset, token.length, false, 2, false, &err);
        if (err)
            return short(err);
        if (tag.NameIs("base")) {
            // The first base element ends the walk even without an href, so a later one is not
            // consulted.
            href = tag.AttributeValue("href");
            return kSGMLScanFinished;
        }
        return tag.NameIs("body") ? kSGMLScanFinished : 0;
    }
};

class InternalTargetParser : public SGMLParser {
public:
    InternalTargetParser(const UniChar* text, SInt32 length, SInt32 mode, bool addHash)
        : SGMLParser(text, length), fMode(mode), fAddHash(addHash) {}
    std::vector<std::u16string> targets;

protected:
    short ProcessTag(SGMLToken& token) override {
        if (token.kind != 'Tag ' || At(token.offset + 1) == '/')
            return 0;
        const bool xml = Flags() & kSGMLRulesXML;
        OSStatus err = noErr;
        const TagInfo tag(Text(), token.offset, token.length, xml, 1, false, &err);
        if (err)
            return short(err);
        bool isA = tag.NameIs("a");
        if (fMode == kLinkTargetsNamedAnchors && !(isA || tag.NameIs("div")))
            return 0;
        if (fMode == kLinkTargetsImageMaps && !tag.NameIs("map"))
            return 0;
        // In the two narrower modes the tests above have already chosen the elements, so a name
        // counts for a div or map as it does for an anchor.
        if (fMode != kLinkTargetsAll)
            isA = true;
        // A quick look at the raw text that may say yes too often: class="wide" contains "id", and
        // the attribute lookup below then finds nothing.
        if (!Holds(token, "id") && !(isA && Holds(token, "name")))
            return 0;
        // An element gives at most one target: its id, or its name when it has no id.
        auto value = tag.AttributeValue("id");
        if (!value && isA)
            value = tag.AttributeValue("name");
        if (value)
            targets.push_back(fAddHash ? u"#" + *value : *value);
        return 0;
    }

private:
    bool Holds(const SGMLToken& token, const char* word) const {
        const bool xml = Flags() & kSGMLRulesXML;
        // The XML comparison respects case and handles words of two or four letters only.
        for (SInt32 p = token.offset; p < token.offset + token.length; ++p)
            if (xml ? (At(p) == UniChar(word[0]) && At(p + 1) == UniChar(word[1]) &&
                       (!word[2] || (At(p + 2) == UniChar(word[2]) && At(p + 3) == UniChar(word[3]))))
                    : TextBeginsWithNoCase(Text(), Length(), p, word))
                return true;
        return false;
    }

    SInt32 fMode;
    bool fAddHash;
};

}  // namespace

std::optional<std::u16string> FindBaseHREF(const UniChar* text, SInt32 length) {
    BaseHREFParser parser(text, length);
    parser.Parse(0);
    return parser.href;
}

std::vector<std::u16string> CollectLinkTargets(SInt32 length, const UniChar* text, SInt32 mode, OSErr* err,
                                               bool addHash) {
    InternalTargetParser parser(text, length, mode, addHash);
    const short result = parser.Parse(0);
    if (err)
        *err = result == kSGMLScanFinished ? OSErr(noErr) : OSErr(result);
    // Targets found before an error are still returned. A member of a local object is not moved
    // implicitly, hence std::move.
    return std::move(parser.targets);
}
