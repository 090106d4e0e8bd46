/*
 * Plain value types that the source reader fills and the writer walks: a dictionary holds suites,
 * and these hold their events, classes, comparisons and enumerations. The order in the vectors is
 * the order of output, and the integer widths are those written to the resource.
 */
#pragma once
// The scripting dictionary as the compiler holds it between reading the
// source and writing the 'aete' resource. Texts are Mac OS Roman bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace aete {

// The array size of 5 counts the closing zero, so a literal must have four characters. "null"
// packs to 0x6E756C6C. The uint8_t casts keep bytes above 127 from being sign-extended over the
// others.
constexpr uint32_t Code(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

constexpr uint32_t kNullCode = Code("null");
// The reader makes the properties with these two codes itself and rejects them in a property
// statement.
constexpr uint32_t kSuperclassCode = Code("c@#^");
constexpr uint32_t kClassNameFlagsCode = Code("c@#!");

// A parameter or a property (the same shape in the resource).
struct Term {
    std::string name;
    uint32_t code = 0;
    uint32_t type = 0;
    std::string description;
    uint16_t flags = 0;
};

struct Event {
    std::string name;
    std::string description;
    uint32_t eventClass = 0;
    uint32_t eventID = 0;
    // Stays when the source has no reply statement; directType does the same for the direct
    // parameter.
    uint32_t replyType = kNullCode;
    std::string replyDescription;
    uint16_t replyFlags = 0;
    uint32_t directType = kNullCode;
    std::string directDescription;
    uint16_t directFlags = 0;
    std::vector<Term> parameters;
};

struct Element {
    uint32_t elementClass = 0;
    std::vector<uint32_t> keyForms;
};

struct Class {
    std::string name;
    uint32_t classID = 0;
    std::string description;
    std::vector<Term> properties;
    std::vector<Element> elements;
};

struct Comparison {
    std::string name;
    uint32_t code = 0;
    std::string description;
};

struct Enumerator {
    std::string name;
    uint32_t code = 0;
    std::string description;
};

struct Enumeration {
    uint32_t enumerationID = 0;
    std::vector<Enumerator> enumerators;
};

struct Suite {
    std::string name;
    std::string description;
    uint32_t suiteID = 0;
    uint16_t level = 1;
    uint16_t version = 1;
    std::vector<Event> events;
    std::vector<Class> classes;
    std::vector<Comparison> comparisons;
    std::vector<Enumeration> enumerations;
};

struct Dictionary {
    uint8_t majorVersion = 1;
    uint8_t minorVersion = 0;
    uint16_t language = 0;  // English
    uint16_t script = 0;    // Roman
    std::vector<Suite> suites;
};

}  // namespace aete
