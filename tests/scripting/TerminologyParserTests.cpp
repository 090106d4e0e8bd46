// The 'aete' walker: the order of its points, masks and resumption, and its
// refusal of resources that are truncated or whose counts do not add up.

#include "TerminologyTestSupport.h"
#include "foundation/Exception.h"
#include "scripting/TerminologyParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using termtest::CompileOrFail;
using termtest::GuardedBytes;

namespace {

// One suite with everything the format has: an event with reply, direct and
// named parameters, an event with neither reply nor direct parameter, a class
// with a superclass, a plural, elements with key forms, a comparison and an
// enumeration. Odd and even name lengths exercise the padding.
const char kSmallDictionary[] = R"(
dictionary version 1.2 language 3 script 4
suite "Small" 'smal' level 2 version 7
    description "A small suite."
    event "count" 'core' 'cnte'
        description "Count."
        reply 'long' "the count" list
        direct 'obj ' "the object" optional
        parameter "each" 'kocl' 'type' "the class" optional
    end
    event "beep" 'smal' 'beep'
    end
    class "thing" 'thng' plural "things"
        inherits 'cobj'
        property "size" 'ptsz' 'long' "Its size." readwrite
        element 'cwin' index name
    end
    comparison "equals" '=   ' "Equal."
    enumeration 'savo'
        enumerator "yes" 'yes ' "Yes."
        enumerator "no" 'no  '
    end
end
)";

// Takes the bytes from the highest to the lowest, so the text reads as the code is written:
// 0x736D616C gives "smal".
std::string CodeText(OSType code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>(code >> shift);
    return text;
}

// The points of a walk as text, one line each.
std::string Describe(const TerminologyParser& parser) {
    // Item describes the enclosing event, class or enumeration, and Term the part within it. At an
    // event point Term holds the reply, which is why that line prints both.
    const auto& item = parser.Item();
    const auto& term = parser.Term();
    switch (parser.CurrentPoint()) {
        case kTermOnSuite: return "suite " + CodeText(parser.Suite().suiteID) + " " + std::string(parser.Suite().name.view());
        case kTermOnEvent:
            return "event " + CodeText(item.code) + "/" + CodeText(item.code2) + " reply " + CodeText(term.code) + " " +
                   CodeText(term.type);
        case kTermOnParameter: return "parameter " + CodeText(term.code) + " " + CodeText(term.type);
        case kTermOnEventEnd: return "event end";
        case kTermOnClass: return "class " + CodeText(item.code) + " " + std::string(item.name.view());
        case kTermOnProperty: return "property " + CodeText(term.code) + " " + CodeText(term.type);
        case kTermOnElement: return "element " + CodeText(term.code);
        case kTermOnKeyForm: return "key form " + CodeText(term.keyForm);
        case kTermOnClassEnd: return "class end";
        case kTermOnComparison: return "comparison " + CodeText(term.code);
        case kTermOnEnumeration: return "enumeration " + CodeText(item.code);
        case kTermOnEnumerator: return "enumerator " + CodeText(term.code) + " " + std::string(term.name.view());
        case kTermOnEnumerationEnd: return "enumeration end";
        case kTermOnSuiteEnd: return "suite end";
        case kTermOnEnd: return "end";
        default: return "?";
    }
}

// Passed to Walk as the user value. With stopEachTime set, the walk is interrupted at each
// recorded point.
struct Recorder {
    std::vector<std::string> points;
    bool stopEachTime = false;
};

// The result is Walk's signal: true stops the walk at this point, false lets it go on.
bool Record(TerminologyParser* parser, void* userValue) {
    auto* recorder = static_cast<Recorder*>(userValue);
    recorder->points.push_back(Describe(*parser));
    return recorder->stopEachTime;
}

// The list has more entries than the source has statements. The plural becomes a second class
// "things" with the marker property c@#!, and the superclass becomes the property c@#^ ahead of
// "size". The event "beep" declares no reply but still reports one of type null, and one element
// line with two key forms gives two key form points.
const std::vector<std::string> kAllPoints = {
    "suite smal Small",
    "event core/cnte reply Rply long",
    "parameter ---- obj ",
    "parameter kocl type",
    "event end",
    "event smal/beep reply Rply null",
    "event end",
    "class thng thing",
    "property c@#^ cobj",
    "property ptsz long",
    "element cwin",
    "key form indx",
    "key form name",
    "class end",
    "class thng things",
    "property c@#! type",
    "class end",
    "comparison =   ",
    "enumeration savo",
    "enumerator yes  yes",
    "enumerator no   no",
    "enumeration end",
    "suite end",
    "end",
};

// Walks the whole resource without a routine and turns an exception into its status. The parser is
// constructed inside the try, so an error raised for a bad header is counted as well.
OSStatus WalkStatus(const void* data, Size size) {
    try {
        TerminologyParser parser(data, size);
        parser.Walk(kTermOnAll, nullptr, nullptr);
        return noErr;
    } catch (const Exception& e) {
        return e.GetOSStatus();
    }
}

TEST(TerminologyParser, WalksEveryPointInOrder) {
    std::string bytes = CompileOrFail(kSmallDictionary);
    GuardedBytes resource(bytes);
    TerminologyParser parser(resource.data(), resource.size());
    EXPECT_EQ(parser.MajorVersion(), 1);
    EXPECT_EQ(parser.MinorVersion(), 2);
    EXPECT_EQ(parser.Language(), 3);
    EXPECT_EQ(parser.Script(), 4);
    EXPECT_EQ(parser.SuiteCount(), 1u);

    Recorder recorder;
    // False means that the walk ran to the end without a routine stopping it.
    EXPECT_FALSE(parser.Walk(kTermOnAll, Record, &recorder));
    EXPECT_EQ(recorder.points, kAllPoints);
    EXPECT_EQ(parser.GetState(), TerminologyParser::kStateEnd);
    // The suite's fields can still be read after the walk has passed the suite's end.
    EXPECT_EQ(parser.Suite().level, 2);
    EXPECT_EQ(parser.Suite().version, 7);

    // A walk at the end has nothing left to visit.
    recorder.points.clear();
    EXPECT_FALSE(parser.Walk(kTermOnAll, Record, &recorder));
    EXPECT_TRUE(recorder.points.empty());
}

TEST(TerminologyParser, ReportsReplyAndDirectParameterWithTheirFlagsAndDescriptions) {
    std::string bytes = CompileOrFail(kSmallDictionary);
    TerminologyParser parser(bytes.data(), static_cast<Size>(bytes.size()));
    // The routine returns true at once, so the walk halts on the first event, "count", and its
    // Item and Term can be examined.
    ASSERT_TRUE(parser.Walk(kTermOnEvent, [](TerminologyParser*, void*) { return true; }, nullptr));
    EXPECT_EQ(parser.Item().name.view(), "count");
    EXPECT_EQ(parser.Item().description.view(), "Count.");
    EXPECT_EQ(parser.Item().count, 2u);  // the direct parameter and "each"
    EXPECT_EQ(parser.Term().code, OSType(kAETermReplyKeyword));
    EXPECT_EQ(parser.Term().description.view(), "the count");
    // The kAEUT constants are bit numbers, not masks, so they are shifted before the comparison.
    EXPECT_EQ(parser.Term().flags, 1u << kAEUTlistOfItems);

    // Goes on from the event, so the next parameter met is the direct one, which comes before
    // "each". Its index is 1: the index counts from one and includes the direct parameter.
    ASSERT_TRUE(parser.Walk(kTermOnParameter, [](TerminologyParser*, void*) { return true; }, nullptr));
    EXPECT_EQ(parser.Term().code, OSType(kAETermDirectKeyword));
    EXPECT_EQ(parser.Term().description.view(), "the object");
    EXPECT_EQ(parser.Term().flags, 1u << kAEUTOptional);
    EXPECT_EQ(parser.Item().index, 1u);
}

TEST(TerminologyParser, CallsOnlyThePointsOfTheMask) {
    std::string bytes = CompileOrFail(kSmallDictionary);
    TerminologyParser parser(bytes.data(), static_cast<Size>(bytes.size()));
    Recorder recorder;
    // The points between the chosen ones are walked without a call. Both the singular and the
    // plural class match kTermOnClass, so two class lines are expected.
    parser.Walk(kTermOnClass | kTermOnKeyForm | kTermOnEnd, Record, &recorder);
    EXPECT_EQ(recorder.points, (std::vector<std::string>{"class thng thing", "key form indx", "key form name",
                                                         "class thng things", "end"}));
}

TEST(TerminologyParser, ResumesRightAfterTheStoppingPoint) {
    std::string bytes = CompileOrFail(kSmallDictionary);
    TerminologyParser parser(bytes.data(), static_cast<Size>(bytes.size()));
    Recorder recorder;
    recorder.stopEachTime = true;
    size_t walks = 0;
    // A stop at the last point, "end", also returns true. The loop therefore counts 24 walks for
    // the 24 points, and one further walk returns false and ends it. A point repeated or skipped
    // on resuming would show in the recorded list.
    while (parser.Walk(kTermOnAll, Record, &recorder))
        ++walks;
    EXPECT_EQ(recorder.points, kAllPoints);
    EXPECT_EQ(walks, kAllPoints.size());

    // Rewind starts over.
    parser.Rewind();
    recorder.points.clear();
    recorder.stopEachTime = false;
    parser.Walk(kTermOnAll, Record, &recorder);
    EXPECT_EQ(recorder.points, kAllPoints);
}

// The parser's own operations are called when no routine is given.
class CountingParser : public TerminologyParser {
public:
    using TerminologyParser::TerminologyParser;
    // Returns true for the first property alone, so a walk can be stopped from within the class
    // and then resumed.
    bool OnProperty() override {
        ++properties;
        return properties == 1;  // stop at the first
    }
    bool OnEnd() override {
        ++ends;
        return false;
    }
    int properties = 0;
    int ends = 0;
};

TEST(TerminologyParser, CallsItsOwnOperationsWithoutARoutine) {
    std::string bytes = CompileOrFail(kSmallDictionary);
    CountingParser parser(bytes.data(), static_cast<Size>(bytes.size()));
    // Stops at the superclass property of "thing". The second walk meets "size" and the plural
    // marker of "things", which makes 3 properties in all, and reaches the end once.
    EXPECT_TRUE(parser.Walk(kTermOnAll, nullptr, nullptr));
    EXPECT_EQ(parser.Term().code, OSType(kAETermSuperclassCode));
    EXPECT_FALSE(parser.Walk(kTermOnAll, nullptr, nullptr));
    EXPECT_EQ(parser.properties, 3);
    EXPECT_EQ(parser.ends, 1);
}

TEST(TerminologyParser, EveryTruncationOfTheApplicationDictionaryFailsCleanly) {
    std::string bytes = termtest::ApplicationDictionaryBytes();
    // Guards the loop below, which would prove little on an empty or tiny dictionary. The next
    // line makes sure that the complete bytes are accepted, so the failures come from the cut
    // alone.
    ASSERT_GT(bytes.size(), 100u);
    ASSERT_EQ(WalkStatus(bytes.data(), static_cast<Size>(bytes.size())), noErr);
    for (size_t length = 0; length < bytes.size(); ++length) {
        // The copy has exactly the truncated length, so a read beyond the cut leaves the buffer
        // instead of finding the rest of the original bytes.
        GuardedBytes truncated(bytes.substr(0, length));
        ASSERT_EQ(WalkStatus(truncated.data(), truncated.size()), errAECorruptData) << "length " << length;
    }
    EXPECT_EQ(WalkStatus(nullptr, 0), errAECorruptData);
}

TEST(TerminologyParser, DamagedBytesNeverLeadToAReadPastTheEnd) {
    // Whatever a byte is changed to, the walk either succeeds or reports
    // corrupt data; a read past the end would hit the guard page.
    std::string bytes = termtest::ApplicationDictionaryBytes();
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (char value : {'\x00', '\x01', '\xFF'}) {
            // A fresh copy per change keeps the damage to one byte at a time. Some changes write
            // the value already there or hit harmless text, so success is accepted along with
            // corrupt data.
            std::string damaged = bytes;
            damaged[i] = value;
            GuardedBytes resource(damaged);
            OSStatus status = WalkStatus(resource.data(), resource.size());
            ASSERT_TRUE(status == noErr || status == errAECorruptData) << "byte " << i << " status " << status;
        }
    }
}

// Where the counts of the small dictionary are, found by walking it.
struct CountPlaces {
    // Zero stands for not found. It cannot be a real place, because the resource starts with its
    // version and not with a count.
    Size eventCount = 0, parameterCount = 0, propertyCount = 0, keyFormCount = 0, enumeratorCount = 0;
};

CountPlaces FindCountPlaces(const std::string& bytes) {
    CountPlaces places;
    TerminologyParser parser(bytes.data(), static_cast<Size>(bytes.size()));
    while (parser.Walk(kTermOnAll, [](TerminologyParser*, void*) { return true; }, nullptr)) {
        // At a stop on a header the position is just past that header, so its two-byte count
        // starts 2 bytes back. At other points the value is computed but not used.
        Size before = parser.GetPosition() - 2;  // the count is the last field of each header
        switch (parser.CurrentPoint()) {
            case kTermOnSuite: places.eventCount = before; break;
            // Keeps the first event's place, that of "count" with its two parameters; "beep" comes
            // later and must not replace it. The class line below likewise keeps "thing" and not
            // "things".
            case kTermOnEvent: if (!places.parameterCount) places.parameterCount = before; break;
            case kTermOnClass: if (!places.propertyCount) places.propertyCount = before; break;
            case kTermOnElement: places.keyFormCount = before; break;
            case kTermOnEnumeration: places.enumeratorCount = before; break;
        }
    }
    return places;
}

TEST(TerminologyParser, CountsThatDoNotMatchTheDataAreRefused) {
    std::string bytes = CompileOrFail(kSmallDictionary);
    CountPlaces places = FindCountPlaces(bytes);
    struct Case {
        const char* what;
        Size offset;
        int change;
    };
    // The suite count is at the fixed offset 6, while the others come from the walk. A count that
    // is too high makes the parser take the following data for another entry; one that is too low
    // leaves an entry over to be read as something else.
    const Case cases[] = {
        {"one suite more", 6, +1},
        {"one suite less (bytes left over)", 6, -1},
        {"one event more", places.eventCount, +1},
        {"one parameter more", places.parameterCount, +1},
        {"one property more", places.propertyCount, +1},
        {"one key form more", places.keyFormCount, +1},
        {"one enumerator more", places.enumeratorCount, +1},
        {"one enumerator less", places.enumeratorCount, -1},
        {"a count of 65535", places.propertyCount, 0xFFFF - 1},
    };
    for (const Case& c : cases) {
        std::string lying = bytes;
        // An offset of 0 would mean that FindCountPlaces did not meet the point, and the version
        // bytes would be changed instead of a count.
        ASSERT_GT(c.offset, 0);
        // Counts are stored high byte first. The UInt8 casts keep a byte of 0x80 or more from
        // being sign-extended into the sum. For one enumerator more, the bytes 00 02 are read as 2
        // and written back as 00 03.
        UInt16 count = static_cast<UInt16>((UInt8(lying[size_t(c.offset)]) << 8) | UInt8(lying[size_t(c.offset) + 1]));
        count = static_cast<UInt16>(count + c.change);
        lying[size_t(c.offset)] = static_cast<char>(count >> 8);
        lying[size_t(c.offset) + 1] = static_cast<char>(count);
        GuardedBytes resource(lying);
        EXPECT_EQ(WalkStatus(resource.data(), resource.size()), errAECorruptData) << c.what;
    }

    std::string longName = bytes;
    // The suite count fills bytes 6 and 7, so the name begins at byte 8. "Small" now claims 255
    // characters instead of 5.
    longName[8] = '\xFF';  // the suite name's length byte
    GuardedBytes resource(longName);
    EXPECT_EQ(WalkStatus(resource.data(), resource.size()), errAECorruptData);

    // Two zero bytes after a complete dictionary are refused too: the data must end exactly where
    // the last suite does.
    GuardedBytes extended(bytes + std::string(2, '\0'));
    EXPECT_EQ(WalkStatus(extended.data(), extended.size()), errAECorruptData);
}

TEST(TerminologyParser, StaysCorruptUntilRewound) {
    std::string bytes = CompileOrFail(kSmallDictionary);
    std::string truncated = bytes.substr(0, bytes.size() - 3);
    TerminologyParser parser(truncated.data(), static_cast<Size>(truncated.size()));
    EXPECT_THROW(parser.Walk(kTermOnAll, nullptr, nullptr), Exception);
    // The second walk throws as well, instead of going on from the damaged place or reporting an
    // ordinary end.
    EXPECT_THROW(parser.Walk(kTermOnAll, nullptr, nullptr), Exception);
    parser.Rewind();
    Recorder recorder;
    // The points before the cut are delivered before the exception is thrown, so the recorder has
    // a first entry to compare.
    EXPECT_THROW(parser.Walk(kTermOnAll, Record, &recorder), Exception);
    EXPECT_EQ(recorder.points.front(), kAllPoints.front());  // walked again from the start
}

}  // namespace
