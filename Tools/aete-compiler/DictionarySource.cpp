/*
 * Turns source text into a Dictionary by recursive descent, one line per statement. The Reader's
 * constructor splits the text into token lines, dropping empty ones but keeping the source
 * numbering; Read then draws lines through Next, and the method for a block goes on until its own
 * "end". Each Line has a cursor that moves as tokens are taken, so lines are passed by reference
 * and read once. Errors leave as SourceError with a line number, so a caller never gets half a
 * dictionary.
 */
#include "DictionarySource.h"

#include "MacRoman.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

namespace aete {

namespace {

// The quotes and escapes are gone from value by the time a token exists. Number means only that
// the word starts with a digit; NumberValue decides whether it is a valid number.
struct Token {
    enum Kind { Word, Text, CodeLiteral, Number } kind;
    std::string value;  // a word as written; a text or code in Mac OS Roman; a number's digits
};

// A cursor over the tokens of one source line. The Peek methods leave it in place, the taking
// methods move it on, and fNumber serves the error messages.
class Line {
public:
    Line(int number, std::vector<Token> tokens) : fNumber(number), fTokens(std::move(tokens)) {}

    int number() const { return fNumber; }
    bool AtEnd() const { return fNext >= fTokens.size(); }
    const Token* Peek() const { return AtEnd() ? nullptr : &fTokens[fNext]; }
    // The kind is compared too, so a quoted "dictionary" does not pass for the keyword.
    bool PeekWord(const char* word) const {
        const Token* token = Peek();
        return token && token->kind == Token::Word && token->value == word;
    }
    // Being noreturn, it lets Code end in a failure without a return value.
    [[noreturn]] void Fail(const std::string& message) const { throw SourceError(fNumber, message); }

    std::string Word() {
        const Token& token = Take("a keyword");
        if (token.kind != Token::Word)
            Fail("expected a keyword");
        return token.value;
    }
    std::string Text(const char* what) {
        const Token& token = Take(what);
        if (token.kind != Token::Text)
            Fail(std::string("expected ") + what + " in double quotes");
        return token.value;
    }
    // Leaves a token of another kind in place for ReadFlags. A missing text and an empty one give
    // the same result.
    std::string OptionalText() {
        const Token* token = Peek();
        if (token && token->kind == Token::Text) {
            ++fNext;
            return token->value;
        }
        return {};
    }
    // Takes either a quoted code or a number for the whole 32-bit value. 'ID  ' gives 0x49442020.
    uint32_t Code(const char* what) {
        const Token& token = Take(what);
        if (token.kind == Token::CodeLiteral) {
            // The size is counted after conversion to Mac OS Roman, so an accented letter that
            // took two bytes in UTF-8 counts as one character.
            if (token.value.size() != 4)
                Fail(std::string(what) + " must be four characters");
            return (uint32_t(uint8_t(token.value[0])) << 24) | (uint32_t(uint8_t(token.value[1])) << 16) |
                   (uint32_t(uint8_t(token.value[2])) << 8) | uint32_t(uint8_t(token.value[3]));
        }
        if (token.kind == Token::Number)
            return static_cast<uint32_t>(NumberValue(token, 0xFFFFFFFFu));
        Fail(std::string("expected ") + what + " (four characters in single quotes)");
    }
    // The limit is inclusive. Callers pass 0xFFFF before casting to 16 bits, so the cast loses
    // nothing.
    unsigned long Number(unsigned long largest) {
        const Token& token = Take("a number");
        if (token.kind != Token::Number)
            Fail("expected a number");
        return NumberValue(token, largest);
    }
    // The next token as written, whatever its kind.
    std::string Raw(const char* what) { return Take(what).value; }
    void ExpectEnd() const {
        if (!AtEnd())
            Fail("unexpected \"" + fTokens[fNext].value + "\"");
    }

private:
    // The returned reference stays valid while the line exists, because fTokens is not changed
    // after construction.
    const Token& Take(const char* what) {
        if (AtEnd())
            Fail(std::string("missing ") + what);
        return fTokens[fNext++];
    }
    unsigned long NumberValue(const Token& token, unsigned long largest) const {
        char* end = nullptr;
        // strtoul sets errno on overflow but does not reset it on success, so an old error would
        // be taken for a new one.
        errno = 0;
        // Base 0 lets the prefix choose: 16, 0x10 and 020 are the same number. The end test below
        // then rejects leftovers, as in 12ab.
        unsigned long value = std::strtoul(token.value.c_str(), &end, 0);
        if (errno != 0 || !end || *end != '\0' || value > largest)
            Fail("the number " + token.value + " is out of range");
        return value;
    }

    int fNumber;
    std::vector<Token> fTokens;
    size_t fNext = 0;
};

// Applied to texts and codes, so their lengths are later measured in the bytes that go into the
// resource. Plain words stay as written.
std::string Converted(const std::string& utf8, int line) {
    std::optional<std::string> bytes = MacRomanFromUTF8(utf8);
    if (!bytes)
        throw SourceError(line, "\"" + utf8 + "\" has characters that Mac OS Roman cannot hold");
    return *bytes;
}

// Splits one source line into tokens.
std::vector<Token> Tokenize(const std::string& text, int line) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // std::getline leaves the carriage return of a CRLF line in the text, so it counts as a
        // blank.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // Reached only outside quotes, so a # within a text or a code is kept.
            break;
        } else if (c == '"') {
            std::string value;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // The backslash is dropped and the next character taken as it is: \" gives a quote
                // and \n just an n. The bound keeps a backslash at the end of the line from
                // reading past it.
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                value += text[i];
            }
            // The loop stopped at the end of the line, not at a quote; a text cannot run on to the
            // next line.
            if (i >= text.size())
                throw SourceError(line, "a text without its closing quote");
            ++i;
            tokens.push_back({Token::Text, Converted(value, line)});
        } else if (c == '\'') {
            // Codes have no escapes: the next single quote closes them.
            size_t close = text.find('\'', i + 1);  // a code may hold spaces ('ID  ')
            if (close == std::string::npos)
                throw SourceError(line, "a code without its closing quote");
            tokens.push_back({Token::CodeLiteral, Converted(text.substr(i + 1, close - i - 1), line)});
            i = close + 1;
        } else {
            size_t start = i;
            // A quote does not end a word, so a blank is needed between a keyword and the text
            // after it.
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '#')
                ++i;
            std::string word = text.substr(start, i - start);
            // The first digit decides, so 1.2 is a Number token as well; ReadHeader takes it
            // through Raw for that reason.
            bool number = !word.empty() && word[0] >= '0' && word[0] <= '9';
            tokens.push_back({number ? Token::Number : Token::Word, word});
        }
    }
    return tokens;
}

// Built on the first call and shared afterwards. Different words may stand for one bit: readwrite
// and changesstate both set bit 12, under the name that suits a property or an event.
const std::map<std::string, uint16_t>& FlagWords() {
    static const std::map<std::string, uint16_t> words = {
        {"plural", 1u << 0},       {"masculine", 1u << 1},   {"feminine", 1u << 2},
        {"apostrophe", 1u << 3},   {"target", 1u << 8},      {"nottarget", 1u << 8},
        {"reference", 1u << 9},    {"exclusive", 1u << 10},  {"enumsaretypes", 1u << 11},
        {"readwrite", 1u << 12},   {"changesstate", 1u << 12}, {"enumerated", 1u << 13},
        {"list", 1u << 14},        {"optional", 1u << 15},
    };
    return words;
}

// Shorthands for key forms, used by ReadKeyForm; a form without a word here can still be given as
// a code.
const std::map<std::string, uint32_t>& KeyFormWords() {
    static const std::map<std::string, uint32_t> words = {
        {"index", aete::Code("indx")}, {"name", aete::Code("name")},     {"id", aete::Code("ID  ")},
        {"range", aete::Code("rang")}, {"test", aete::Code("test")},     {"relative", aete::Code("rele")},
        {"property", aete::Code("prop")},
    };
    return words;
}

// Runs to the end of the line, so it has to be the last read of a statement. Words and numbers mix
// and are combined with OR: "list optional" gives 0x4000 | 0x8000 = 0xC000, and no flags give 0.
uint16_t ReadFlags(Line& line) {
    uint16_t flags = 0;
    while (!line.AtEnd()) {
        const Token* token = line.Peek();
        if (token->kind == Token::Number) {
            flags |= static_cast<uint16_t>(line.Number(0xFFFF));
            continue;
        }
        std::string word = line.Word();
        auto found = FlagWords().find(word);
        if (found == FlagWords().end())
            line.Fail("unknown flag \"" + word + "\"");
        flags |= found->second;
    }
    return flags;
}

class Reader {
public:
    // The whole text is split before parsing begins, so an unclosed quote near the end is reported
    // ahead of a wrong statement near the start.
    explicit Reader(const std::string& text) {
        std::istringstream in(text);
        std::string content;
        int number = 0;
        while (std::getline(in, content)) {
            // Counted before empty lines are dropped, so messages show the number an editor would.
            ++number;
            std::vector<Token> tokens = Tokenize(content, number);
            if (!tokens.empty())
                fLines.emplace_back(number, std::move(tokens));
        }
        fLastLine = number;
    }

    // Works once per Reader, since fNext is not set back. A source without statements gives a
    // dictionary with the default header and no suites.
    Dictionary Read() {
        Dictionary dictionary;
        // The header is optional and recognised only as the first statement. Peeking leaves the
        // word in place, so a suite line stays whole for the loop below.
        if (More() && Current().PeekWord("dictionary"))
            ReadHeader(Next(), dictionary);
        while (More()) {
            Line& line = Next();
            std::string word = line.Word();
            if (word != "suite")
                line.Fail("expected \"suite\", found \"" + word + "\"");
            dictionary.suites.push_back(ReadSuite(line));
        }
        return dictionary;
    }

private:
    bool More() const { return fNext < fLines.size(); }
    // Needs More() to be true; Read tests it first.
    Line& Current() { return fLines[fNext]; }
    Line& Next() {
        // Read checks More() before it asks for a line, so running out here means that a suite or
        // a block inside it is still open.
        if (!More())
            throw SourceError(fLastLine, "the source ends inside a block (missing \"end\")");
        return fLines[fNext++];
    }

    void ReadHeader(Line& line, Dictionary& dictionary) {
        // Skips the word "dictionary", which Read has only peeked at.
        line.Word();
        while (!line.AtEnd()) {
            std::string word = line.Word();
            if (word == "version") {
                // Taken as written because Number would reject the dot.
                std::string text = line.Raw("the version");
                size_t dot = text.find('.');
                // Without a dot, substr takes the whole text, so 3 means 3.0. The parts are
                // separate integers: 1.10 has the minor version 10.
                std::string major = text.substr(0, dot);
                std::string minor = dot == std::string::npos ? "0" : text.substr(dot + 1);
                char* end = nullptr;
                unsigned long majorValue = std::strtoul(major.c_str(), &end, 10);
                // The empty test is needed because strtoul stops at once on "" and *end is then
                // zero, as after a good number. 1.2.3 fails as the minor part stops at its dot.
                bool good = !major.empty() && *end == '\0' && majorValue <= 255;
                unsigned long minorValue = std::strtoul(minor.c_str(), &end, 10);
                good = good && !minor.empty() && *end == '\0' && minorValue <= 255;
                if (!good)
                    line.Fail("the version must be major.minor, each 0-255");
                dictionary.majorVersion = static_cast<uint8_t>(majorValue);
                dictionary.minorVersion = static_cast<uint8_t>(minorValue);
            } else if (word == "language") {
                dictionary.language = static_cast<uint16_t>(line.Number(0xFFFF));
            } else if (word == "script") {
                dictionary.script = static_cast<uint16_t>(line.Number(0xFFFF));
            } else {
                line.Fail("unknown dictionary setting \"" + word + "\"");
            }
        }
    }

    // Takes the header line already begun by Read, then lines up to the suite's "end". Settings
    // may come in either order, and a repeated one replaces the earlier value.
    Suite ReadSuite(Line& header) {
        Suite suite;
        suite.name = header.Text("the suite name");
        suite.suiteID = header.Code("the suite ID");
        while (!header.AtEnd()) {
            std::string word = header.Word();
            if (word == "level")
                suite.level = static_cast<uint16_t>(header.Number(0xFFFF));
            else if (word == "version")
                suite.version = static_cast<uint16_t>(header.Number(0xFFFF));
            else
                header.Fail("unknown suite setting \"" + word + "\"");
        }
        // Left by the return at "end" or by an exception, also the one Next throws when the source
        // runs out.
        for (;;) {
            Line& line = Next();
            std::string word = line.Word();
            if (word == "end") {
                line.ExpectEnd();
                return suite;
            }
            if (word == "description")
                suite.description = ReadDescription(line);
            else if (word == "event")
                suite.events.push_back(ReadEvent(line));
            else if (word == "class")
                ReadClass(line, suite.classes);
            else if (word == "comparison")
                suite.comparisons.push_back(ReadComparison(line));
            else if (word == "enumeration")
                suite.enumerations.push_back(ReadEnumeration(line));
            else
                line.Fail("unknown statement \"" + word + "\" in a suite");
        }
    }

    std::string ReadDescription(Line& line) {
        std::string text = line.Text("the description");
        line.ExpectEnd();
        return text;
    }

    // Nests one level below ReadSuite: its "end" closes the event, and the suite goes on with the
    // line after it.
    Event ReadEvent(Line& header) {
        Event event;
        event.name = header.Text("the event name");
        event.eventClass = header.Code("the event class");
        event.eventID = header.Code("the event ID");
        header.ExpectEnd();
        // Flags are needed because replyType and directType cannot show a repeat: a source may
        // state 'null', which is also their default.
        bool haveReply = false, haveDirect = false;
        for (;;) {
            Line& line = Next();
            std::string word = line.Word();
            if (word == "end") {
                line.ExpectEnd();
                return event;
            }
            if (word == "description") {
                event.description = ReadDescription(line);
            } else if (word == "reply") {
                if (haveReply)
                    line.Fail("a second reply");
                haveReply = true;
                event.replyType = line.Code("the reply type");
                // The text has to be read before the flags, since ReadFlags accepts only words and
                // numbers.
                event.replyDescription = line.OptionalText();
                event.replyFlags = ReadFlags(line);
            } else if (word == "direct") {
                if (haveDirect)
                    line.Fail("a second direct parameter");
                haveDirect = true;
                event.directType = line.Code("the direct parameter type");
                event.directDescription = line.OptionalText();
                event.directFlags = ReadFlags(line);
            } else if (word == "parameter") {
                Term parameter;
                parameter.name = line.Text("the parameter name");
                parameter.code = line.Code("the keyword");
                parameter.type = line.Code("the type");
                parameter.description = line.OptionalText();
                parameter.flags = ReadFlags(line);
                event.parameters.push_back(parameter);
            } else {
                line.Fail("unknown statement \"" + word + "\" in an event");
            }
        }
    }

    // Appends to the list itself instead of returning a class, because a class with a plural name
    // adds two records.
    void ReadClass(Line& header, std::vector<Class>& classes) {
        Class cls;
        cls.name = header.Text("the class name");
        cls.classID = header.Code("the class ID");
        // Optional rather than empty, so that plural "" still makes a record.
        std::optional<std::string> plural;
        if (!header.AtEnd()) {
            if (header.Word() != "plural")
                header.Fail("expected \"plural\"");
            plural = header.Text("the plural name");
        }
        header.ExpectEnd();
        // Kept aside so that they can go ahead of the properties, wherever "inherits" stands in
        // the block.
        std::vector<Term> superclasses;
        for (;;) {
            Line& line = Next();
            std::string word = line.Word();
            if (word == "end") {
                line.ExpectEnd();
                break;
            }
            if (word == "description") {
                cls.description = ReadDescription(line);
            } else if (word == "inherits") {
                // The superclass's code goes into the type field; the name, code and description
                // are the same for each such entry.
                Term superclass{"<Inheritance>", kSuperclassCode, line.Code("the superclass"),
                                "inherits the elements and properties of its superclass", 0};
                line.ExpectEnd();
                superclasses.push_back(superclass);
            } else if (word == "property") {
                Term property;
                property.name = line.Text("the property name");
                property.code = line.Code("the property code");
                property.type = line.Code("the type");
                property.description = line.OptionalText();
                property.flags = ReadFlags(line);
                // These codes mark the entries built from "inherits" and "plural", and a property
                // using one could not be told from them.
                if (property.code == kSuperclassCode || property.code == kClassNameFlagsCode)
                    line.Fail("this code is reserved; use \"inherits\" or \"plural\"");
                cls.properties.push_back(property);
            } else if (word == "element") {
                Element element;
                element.elementClass = line.Code("the element class");
                while (!line.AtEnd())
                    element.keyForms.push_back(ReadKeyForm(line));
                cls.elements.push_back(element);
            } else {
                line.Fail("unknown statement \"" + word + "\" in a class");
            }
        }
        // The superclasses keep their own order: property A, inherits X, inherits Y becomes X, Y,
        // A.
        cls.properties.insert(cls.properties.begin(), superclasses.begin(), superclasses.end());
        classes.push_back(cls);
        if (plural) {
            // The plural is a second class record with the same ID, right after the singular. It
            // has no description or elements, just one property whose flag is the bit that the
            // word plural stands for.
            Class pluralRecord;
            pluralRecord.name = *plural;
            pluralRecord.classID = cls.classID;
            pluralRecord.properties.push_back({"<Plural>", kClassNameFlagsCode, Code("type"), "", 1u << 0});
            classes.push_back(pluralRecord);
        }
    }

    // A bare word is looked up in the table; anything else goes to Code, so a quoted code or a
    // number works too.
    uint32_t ReadKeyForm(Line& line) {
        const Token* token = line.Peek();
        if (token->kind == Token::Word) {
            std::string word = line.Word();
            auto found = KeyFormWords().find(word);
            if (found == KeyFormWords().end())
                line.Fail("unknown key form \"" + word + "\"");
            return found->second;
        }
        return line.Code("a key form");
    }

    // A comparison is a single line with no "end" of its own, so ExpectEnd closes it here.
    Comparison ReadComparison(Line& line) {
        Comparison comparison;
        comparison.name = line.Text("the comparison name");
        comparison.code = line.Code("the comparison code");
        comparison.description = line.OptionalText();
        line.ExpectEnd();
        return comparison;
    }

    // The header has an ID but no name. Enumerators are kept in source order, and an empty block
    // gives an enumeration without any.
    Enumeration ReadEnumeration(Line& header) {
        Enumeration enumeration;
        enumeration.enumerationID = header.Code("the enumeration ID");
        header.ExpectEnd();
        for (;;) {
            Line& line = Next();
            std::string word = line.Word();
            if (word == "end") {
                line.ExpectEnd();
                return enumeration;
            }
            if (word != "enumerator")
                line.Fail("unknown statement \"" + word + "\" in an enumeration");
            Enumerator enumerator;
            enumerator.name = line.Text("the enumerator name");
            enumerator.code = line.Code("the enumerator code");
            enumerator.description = line.OptionalText();
            line.ExpectEnd();
            enumeration.enumerators.push_back(enumerator);
        }
    }

    std::vector<Line> fLines;
    // Index of the next line to hand out. fLines is filled only in the constructor, so the
    // references from Next stay valid through nested blocks.
    size_t fNext = 0;
    // Counts dropped lines too, so a missing "end" is reported at the real end of the source.
    int fLastLine = 0;
};

}  // namespace

// The Reader lives for this one call; the dictionary is returned by value and keeps no reference
// to the text.
Dictionary ReadDictionarySource(const std::string& text) { return Reader(text).Read(); }

}  // namespace aete
