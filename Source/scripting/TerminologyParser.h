#pragma once
// A resumable walk over an 'aete' terminology resource.
//
// The resource is read in the classic layout, big-endian, as the build's
// dictionary compiler writes it:
//
//   header       major version (8 bits), minor version (8), language (16),
//                script (16), suite count (16)
//   suite        name, description (counted strings), pad, suite ID (32),
//                level (16), version (16), then counted lists of events,
//                classes, comparisons and enumerations (each count 16 bits)
//   event        name, description, pad, event class, event ID, reply type
//                (32 each), reply description, pad, reply flags (16), direct
//                parameter type (32), its description, pad, its flags (16),
//                parameter count (16), parameters
//   parameter,   name, pad, keyword or code (32), type (32), description,
//   property     pad, flags (16)
//   class        name, pad, class ID (32), description, pad, property count
//                (16), properties, element count (16), elements
//   element      element class (32), key-form count (16), key forms (32 each)
//   comparison   name, pad, code (32), description, pad
//   enumeration  ID (32), enumerator count (16), enumerators: name, pad,
//                code (32), description, pad
//
// A counted string is a length byte and that many bytes (Mac OS Roman); pad
// skips one byte when the position from the start is odd. Every read is
// checked against the resource's size: a count or a length that runs past
// the end, or bytes left over after the last suite, raise errAECorruptData
// and nothing is read outside the resource.
//
// The walk stops at the points below (one mask bit each). At a point whose
// bit is in the walk's mask, the routine given to Walk is called, or, without
// one, the parser's own operation; an answer of true stops the walk, and the
// next Walk goes on right after that point.

#include "AppleEvents/AEDataModel.h"

#include <string_view>

class TerminologyParser;

// Called at the selected points with the parser and the walk's user value;
// true stops the walk. CurrentPoint() tells which point it is.
using TerminologyWalkProc = bool (*)(TerminologyParser* parser, void* userValue);

// The points of the walk, as mask bits.
enum : UInt32 {
    kTermOnSuite = 0x0002,
    kTermOnEvent = 0x0004,
    kTermOnParameter = 0x0008,
    kTermOnEventEnd = 0x0010,
    kTermOnClass = 0x0020,
    kTermOnProperty = 0x0040,
    kTermOnElement = 0x0080,
    kTermOnClassEnd = 0x0100,
    kTermOnKeyForm = 0x0200,
    kTermOnComparison = 0x0400,
    kTermOnEnumeration = 0x0800,
    kTermOnEnumerator = 0x1000,
    kTermOnEnumerationEnd = 0x2000,
    kTermOnSuiteEnd = 0x4000,
    kTermOnEnd = 0x8000,
    kTermOnAll = 0xFFFE,
};

// Codes with a meaning of their own in the resource.
enum : OSType {
    kAETermSuperclassCode = 'c@#^',      // property: its type is the superclass's class ID
    kAETermClassNameFlagsCode = 'c@#!',  // property: its flags are the flags of the class's name
    kAETermReplyKeyword = 'Rply',        // the reply, reported as the event's current parameter
    kAETermDirectKeyword = '----',       // the direct parameter
};

// Bit numbers of the 16-bit flags of events, parameters and properties.
enum {
    kAEUTPlural = 0,                  // the term is plural (a class's plural name)
    kAEUTMasculine = 1,
    kAEUTFeminine = 2,
    kAEUTApostrophe = 3,
    kAEUTNotDirectParamIsTarget = 8,  // the direct parameter is not the target of the event
    kAEUTParamIsTarget = 8,
    kAEUTReplyIsReference = 9,        // the value is a reference, not a value
    kAEUTDirectParamIsReference = 9,
    kAEUTParamIsReference = 9,
    kAEUTPropertyIsReference = 9,
    kAEUTEnumListIsExclusive = 10,
    kAEUTEnumsAreTypes = 11,
    kAEUTReadWrite = 12,              // a property that can be set
    kAEUTChangesState = 12,           // an event that changes state
    kAEUTEnumerated = 13,             // the value is one of an enumeration
    kAEUTlistOfItems = 14,            // the value is a list
    kAEUTOptional = 15,               // a parameter that may be left out
};

// A counted string inside the resource (valid while the resource is).
struct TerminologyString {
    const UInt8* bytes = nullptr;
    UInt8 length = 0;

    std::string_view view() const { return {reinterpret_cast<const char*>(bytes), length}; }
};

class TerminologyParser {
public:
    // The walk states.
    enum : UInt8 {
        kStateSuite = 0,        // next: a suite's header, or the end
        kStateEvent = 1,        // next: an event, or the class count
        kStateParameter = 2,    // next: a parameter, or the event's end
        kStateClass = 3,        // next: a class, or the comparison count
        kStateProperty = 4,     // next: a property, or the element count
        kStateElement = 5,      // next: an element, or the class's end
        kStateKeyForm = 6,      // next: a key form of the element
        kStateComparison = 7,   // next: a comparison, or the enumeration count
        kStateEnumeration = 8,  // next: an enumeration, or the suite's end
        kStateEnumerator = 9,   // next: an enumerator, or the enumeration's end
        kStateEnd = 15,
    };

    // The current suite. Indexes are 1-based: the number of items begun.
    struct SuiteValues {
        OSType suiteID = 0;
        UInt16 level = 0;
        UInt16 version = 0;
        TerminologyString name;
        TerminologyString description;
        UInt32 eventCount = 0, eventIndex = 0;
        UInt32 classCount = 0, classIndex = 0;
        UInt32 comparisonCount = 0, comparisonIndex = 0;
        UInt32 enumerationCount = 0, enumerationIndex = 0;
    };

    // The current event, class or enumeration.
    struct ItemValues {
        OSType code = 0;   // event class, class ID or enumeration ID
        OSType code2 = 0;  // event ID
        TerminologyString name;
        TerminologyString description;
        UInt32 count = 0, index = 0;    // parameters (the direct one included), properties or enumerators
        UInt32 count2 = 0, index2 = 0;  // elements of a class
        OSType directType = typeNull;   // an event's direct parameter
        TerminologyString directDescription;
        UInt16 directFlags = 0;
    };

    // The current parameter, property, element, key form, comparison or
    // enumerator. Before an event's parameters it holds the reply.
    struct TermValues {
        OSType code = 0;  // keyword, property code, element class, comparison or enumerator code
        OSType type = 0;
        TerminologyString name;
        TerminologyString description;
        UInt16 flags = 0;
        UInt32 keyFormCount = 0, keyFormIndex = 0;  // of an element
        OSType keyForm = 0;
    };

    // Reads the header; a resource too short for one raises errAECorruptData.
    TerminologyParser(const void* resource, Size size);
    virtual ~TerminologyParser();

    // Back to the start: state 0, suite index 0, position after the header.
    virtual void Rewind();
    // The points of the walk; this class answers false to all of them.
    virtual bool OnSuite();
    virtual bool OnEvent();
    virtual bool OnParameter();
    virtual bool OnEventEnd();
    virtual bool OnClass();
    virtual bool OnProperty();
    virtual bool OnElement();
    virtual bool OnKeyForm();
    virtual bool OnClassEnd();
    virtual bool OnComparison();
    virtual bool OnEnumeration();
    virtual bool OnEnumerator();
    virtual bool OnEnumerationEnd();
    virtual bool OnSuiteEnd();
    virtual bool OnEnd();
    // Walks on from where the last walk stopped; answers whether a callback
    // stopped it (false once the end has been reached). Corrupt data raises
    // errAECorruptData, again on every later call until Rewind.
    virtual bool Walk(UInt32 mask, TerminologyWalkProc routine, void* userValue);

    UInt8 GetState() const { return fState; }
    UInt32 CurrentPoint() const { return fPoint; }
    Size GetPosition() const { return fPosition; }
    UInt8 MajorVersion() const { return fMajorVersion; }
    UInt8 MinorVersion() const { return fMinorVersion; }
    UInt16 Language() const { return fLanguage; }
    UInt16 Script() const { return fScript; }
    UInt32 SuiteCount() const { return fSuiteCount; }
    UInt32 SuiteIndex() const { return fSuiteIndex; }
    const SuiteValues& Suite() const { return fSuite; }
    const ItemValues& Item() const { return fItem; }
    const TermValues& Term() const { return fTerm; }

private:
    // Advances to the next point; answers its mask bit (0 for a step that is no point).
    UInt32 Step();
    UInt32 StepSuite();
    UInt32 StepEvent();
    UInt32 StepParameter();
    UInt32 StepClass();
    UInt32 StepProperty();
    UInt32 StepElement();
    UInt32 StepKeyForm();
    UInt32 StepComparison();
    UInt32 StepEnumeration();
    UInt32 StepEnumerator();
    bool CallPoint(UInt32 point, TerminologyWalkProc routine, void* userValue);

    void ReadEventHeader();
    void ReadParameterOrProperty();

    [[noreturn]] void Corrupt();
    void Need(Size count);
    UInt8 ReadByte();
    UInt16 ReadWord();
    UInt32 ReadLong();
    TerminologyString ReadString();
    void Pad();

    const UInt8* fStart;
    Size fSize;
    Size fPosition = 0;
    UInt8 fState = kStateSuite;
    bool fCorrupt = false;
    UInt32 fPoint = 0;

    UInt8 fMajorVersion = 0;
    UInt8 fMinorVersion = 0;
    UInt16 fLanguage = 0;
    UInt16 fScript = 0;
    UInt32 fSuiteCount = 0;
    UInt32 fSuiteIndex = 0;

    SuiteValues fSuite;
    ItemValues fItem;
    TermValues fTerm;
};
