// Markup and style sheets: the input (UTF-8, the first byte choosing rule
// flags) runs through the tokenizer, the structure check, markup removal,
// tag case, the charset reading and rewriting, and the CSS parser with its
// formatter. Every token must lie inside the text and the scan must move on;
// tag case must keep the length; removal must never grow the text; a parsed
// style sheet written back element by element must be the input again.

#include "FuzzSupport.h"

#include "markup/CSSParser.h"
#include "markup/ChangeCaseParser.h"
#include "markup/DocCharsetParser.h"
#include "markup/MarkupStructure.h"
#include "markup/RemoveMarkupParser.h"

#include <string>

namespace {

using fuzzsupport::Fail;

constexpr UInt32 kFlagChoices[] = {kSGMLDefaultHTMLRules, kSGMLRulesHTML, kSGMLRulesXML,
                                   kSGMLDefaultHTMLRules | kSGMLCommentEndsAtArrow};

class CheckingParser : public SGMLParser {
public:
    using SGMLParser::SGMLParser;

protected:
    short ProcessTag(SGMLToken& token) override {
        if (token.offset < 0 || token.length < 0 || token.offset + token.length > Length())
            Fail("a token outside the text");
        if (token.kind != 'Err!') {
            if (token.resumeAt <= fLastResume)
                Fail("the scan did not move on");
            fLastResume = token.resumeAt;
        }
        if (token.firstLine > token.lastLine || token.firstLine < 1)
            Fail("bad line numbers");
        return 0;
    }

private:
    SInt32 fLastResume = -1;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const UInt32 flags = kFlagChoices[data[0] % 4];
    std::u16string text;
    for (size_t i = 1; i < size; ++i)
        text += char16_t(data[i]);  // bytes as Latin-1: every input is text
    const auto* chars = reinterpret_cast<const UniChar*>(text.data());
    const SInt32 length = SInt32(text.size());

    CheckingParser tokens(chars, length, flags);
    tokens.Parse(0);
    CheckMarkupStructure(chars, length, data[0] & 0x10 ? 'XML ' : 'HTML');

    std::u16string plain = text;
    if (RemoveMarkupFromText(plain, true, data[0] & 0x20) == noErr && plain.size() > text.size())
        Fail("removal made the text longer");
    std::u16string cased = text;
    ChangeTagCase(reinterpret_cast<UniChar*>(cased.data()), length, data[0] & 0x40);
    if (cased.size() != text.size())
        Fail("tag case changed the length");
    FindDeclaredCharsetName(chars, length);
    std::u16string declared = text;
    UpdateDeclaredCharsetInText(u"utf-8", declared);

    CSSElementList elements;
    CSSParser css(elements, chars, length, 0, length);
    if (css.Parse() == noErr) {
        std::u16string back;
        for (const auto& element : elements)
            back += element->text;
        if (back != text)
            Fail("the style sheet's elements do not give the text back");
        CSSFormatOptions options;
        options.simpleRulesOnOneLine = data[0] & 0x80;
        FormatCSSElementList(elements, options);
    }
    return 0;
}
