/*
 * Serialises a dictionary depth first into one byte string, with a 16-bit count ahead of each
 * list. The Write functions append to one shared Writer, so the order of their calls is the layout
 * of the resource and must not be changed. Padding goes by the length so far, which makes
 * alignment relative to the start of the output. A text or list that is too long throws
 * FormatError, and the bytes gathered until then are dropped with the Writer.
 */
#include "AeteWriter.h"

namespace aete {

namespace {

class Writer {
public:
    void Byte(uint8_t value) { fBytes.push_back(static_cast<char>(value)); }
    void Word(uint16_t value) {
        // High byte first: 0x1234 goes out as 12 34. Long relies on this by sending its high word
        // first.
        Byte(static_cast<uint8_t>(value >> 8));
        Byte(static_cast<uint8_t>(value));
    }
    void Long(uint32_t value) {
        Word(static_cast<uint16_t>(value >> 16));
        Word(static_cast<uint16_t>(value));
    }
    void String(const std::string& text, const char* what) {
        // The length must fit the single count byte; 256 would be cut to 0 and the reader of the
        // resource would lose its place. The message quotes just the first 40 bytes.
        if (text.size() > 255)
            throw FormatError(std::string(what) + " \"" + text.substr(0, 40) + "...\" is longer than 255 bytes");
        Byte(static_cast<uint8_t>(text.size()));
        fBytes += text;
    }
    // From an even offset, "name" takes 1 + 4 = 5 bytes and gets a zero, while "abc" takes 4 and
    // gets none.
    void Pad() {
        if (fBytes.size() % 2 != 0)
            Byte(0);
    }
    template <class List> void Count(const List& list, const char* what) {
        // Checked before the cast, since 65536 would wrap to a count of 0 with the items still
        // following.
        if (list.size() > 0xFFFF)
            throw FormatError(std::string("too many ") + what + " (at most 65535)");
        Word(static_cast<uint16_t>(list.size()));
    }
    const std::string& bytes() const { return fBytes; }

private:
    std::string fBytes;
};

void WriteTerm(Writer& out, const Term& term) {
    out.String(term.name, "the name");
    out.Pad();
    out.Long(term.code);
    out.Long(term.type);
    out.String(term.description, "the description");
    out.Pad();
    out.Word(term.flags);
}

void WriteEvent(Writer& out, const Event& event) {
    out.String(event.name, "the event name");
    // No pad between the two texts: they are byte-aligned, and just the code after them needs an
    // even offset. "ab" and "c" take 3 + 2 bytes, then one pad byte.
    out.String(event.description, "the description");
    out.Pad();
    out.Long(event.eventClass);
    out.Long(event.eventID);
    out.Long(event.replyType);
    out.String(event.replyDescription, "the reply description");
    out.Pad();
    out.Word(event.replyFlags);
    out.Long(event.directType);
    out.String(event.directDescription, "the direct parameter description");
    out.Pad();
    out.Word(event.directFlags);
    out.Count(event.parameters, "parameters");
    for (const Term& parameter : event.parameters)
        WriteTerm(out, parameter);
}

void WriteClass(Writer& out, const Class& cls) {
    out.String(cls.name, "the class name");
    out.Pad();
    out.Long(cls.classID);
    out.String(cls.description, "the description");
    out.Pad();
    out.Count(cls.properties, "properties");
    for (const Term& property : cls.properties)
        WriteTerm(out, property);
    // Elements hold only 32-bit codes and 16-bit counts, so the offset stays even without padding.
    out.Count(cls.elements, "elements");
    for (const Element& element : cls.elements) {
        out.Long(element.elementClass);
        out.Count(element.keyForms, "key forms");
        for (uint32_t keyForm : element.keyForms)
            out.Long(keyForm);
    }
}

void WriteSuite(Writer& out, const Suite& suite) {
    out.String(suite.name, "the suite name");
    out.String(suite.description, "the description");
    out.Pad();
    out.Long(suite.suiteID);
    out.Word(suite.level);
    out.Word(suite.version);
    out.Count(suite.events, "events");
    for (const Event& event : suite.events)
        WriteEvent(out, event);
    out.Count(suite.classes, "classes");
    for (const Class& cls : suite.classes)
        WriteClass(out, cls);
    out.Count(suite.comparisons, "comparisons");
    for (const Comparison& comparison : suite.comparisons) {
        out.String(comparison.name, "the comparison name");
        out.Pad();
        out.Long(comparison.code);
        out.String(comparison.description, "the description");
        out.Pad();
    }
    out.Count(suite.enumerations, "enumerations");
    for (const Enumeration& enumeration : suite.enumerations) {
        // An enumeration is written with its ID alone; the names belong to its enumerators.
        out.Long(enumeration.enumerationID);
        out.Count(enumeration.enumerators, "enumerators");
        for (const Enumerator& enumerator : enumeration.enumerators) {
            out.String(enumerator.name, "the enumerator name");
            out.Pad();
            out.Long(enumerator.code);
            out.String(enumerator.description, "the description");
            out.Pad();
        }
    }
}

}  // namespace

std::string WriteAete(const Dictionary& dictionary) {
    Writer out;
    // The two version bytes together keep the following words at even offsets.
    out.Byte(dictionary.majorVersion);
    out.Byte(dictionary.minorVersion);
    out.Word(dictionary.language);
    out.Word(dictionary.script);
    out.Count(dictionary.suites, "suites");
    for (const Suite& suite : dictionary.suites)
        WriteSuite(out, suite);
    return out.bytes();
}

}  // namespace aete
