// AEStream: nested descriptors written in one pass; event streams; misuse
// answered with errAEStreamBadNesting. Object specifiers and ranges.

#include "AppleEvents/AEHelpers.h"
#include "AppleEvents/AEPackObject.h"
#include "AppleEvents/AEStream.h"

#include "AppleEventTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using aetest::Desc;

namespace {

constexpr AEKeyword kKeyName = FourCharCodeFromText("pnam");
constexpr AEKeyword kKeyItems = FourCharCodeFromText("itms");

// Comparing text lets one expectation cover a whole nested descriptor: its types, its keys and the
// order of its items.
std::string Printed(const AEDesc* desc) { return AEPrintDescToString(desc); }

// Closes the stream into a descriptor and answers its printed form.
std::string CloseAndPrint(AEStreamRef stream) {
    Desc result;
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and so can't be
    // used in a function that returns a string. After a failed close, whatever the result holds is
    // still printed, and the caller's comparison fails as well. The stream is finished here;
    // callers must open a new one before writing again.
    EXPECT_EQ(noErr, AEStreamClose(stream, result.get()));
    return Printed(result.get());
}

}  // namespace

// Builds an outer list of three items: the number 1, a record, and an empty list. The record holds
// a text, an inner list and an empty text. Each open call is matched by its own close, innermost
// first.
TEST(AEStreamTest, NestedListsAndRecordsComeOutAsWritten) {
    AEStreamRef stream = AEStreamOpen();
    ASSERT_NE(nullptr, stream);
    SInt32 one = 1, two = 2;
    ASSERT_EQ(noErr, AEStreamOpenList(stream));
    ASSERT_EQ(noErr, AEStreamWriteDesc(stream, typeSInt32, &one, sizeof one));
    ASSERT_EQ(noErr, AEStreamOpenRecord(stream, typeAERecord));
    // Key, type and bytes go in with one call, so no level stays open afterwards.
    ASSERT_EQ(noErr, AEStreamWriteKeyDesc(stream, kKeyName, typeChar, "ab", 2));
    // A key written alone waits for its value, and the next item written or opened supplies it.
    // Here that is the whole list opened on the next line.
    ASSERT_EQ(noErr, AEStreamWriteKey(stream, kKeyItems));
    ASSERT_EQ(noErr, AEStreamOpenList(stream));
    ASSERT_EQ(noErr, AEStreamWriteDesc(stream, typeSInt32, &two, sizeof two));
    ASSERT_EQ(noErr, AEStreamOpenDesc(stream, typeChar));
    // Data may arrive in pieces while a descriptor is open. "x" and then "yz" join into the single
    // text "xyz".
    ASSERT_EQ(noErr, AEStreamWriteData(stream, "x", 1));
    ASSERT_EQ(noErr, AEStreamWriteData(stream, "yz", 2));
    ASSERT_EQ(noErr, AEStreamCloseDesc(stream));
    ASSERT_EQ(noErr, AEStreamCloseList(stream));
    // Opened and closed with no data between, which gives an empty text under the key, not a
    // missing field.
    ASSERT_EQ(noErr, AEStreamOpenKeyDesc(stream, keyAEKeyData, typeChar));
    ASSERT_EQ(noErr, AEStreamCloseDesc(stream));
    // The type can be changed until the record is closed, and the fields already written stay. The
    // record was opened as typeAERecord but prints as "obj{...}".
    ASSERT_EQ(noErr, AEStreamSetRecordType(stream, typeObjectSpecifier));
    ASSERT_EQ(noErr, AEStreamCloseRecord(stream));
    Desc inner;
    ASSERT_EQ(noErr, AECreateList(nullptr, 0, false, inner.get()));
    // A descriptor built outside the stream goes in whole as the outer list's third item, printed
    // as the final "[]".
    ASSERT_EQ(noErr, AEStreamWriteAEDesc(stream, inner.get()));
    ASSERT_EQ(noErr, AEStreamCloseList(stream));

    // The escapes are the UTF-8 bytes of the curly quotes the printer puts around text. The
    // literal is split before "ab" because a hex escape takes every hex digit that follows, so
    // "\x9Cab" would be read as one escape. "xyz" needs no split, as x is not a hex digit.
    EXPECT_EQ("[1, obj{pnam:\xE2\x80\x9C" "ab\xE2\x80\x9D, itms:[2, \xE2\x80\x9Cxyz\xE2\x80\x9D], "
              "seld:\xE2\x80\x9C\xE2\x80\x9D}, []]",
              CloseAndPrint(stream));
}

TEST(AEStreamTest, TopLevelTakesOneDescriptorAndEmptyStreamGivesNull) {
    AEStreamRef stream = AEStreamOpen();
    // Closing with nothing written is no error; the result is a null descriptor.
    EXPECT_EQ("'null'()", CloseAndPrint(stream));

    stream = AEStreamOpen();
    SInt32 value = 7;
    ASSERT_EQ(noErr, AEStreamWriteDesc(stream, typeSInt32, &value, sizeof value));
    // A second descriptor at the top level is refused, and the first is kept, so the stream still
    // closes to "7".
    EXPECT_EQ(errAEStreamBadNesting, AEStreamWriteDesc(stream, typeSInt32, &value, sizeof value));
    EXPECT_EQ("7", CloseAndPrint(stream));
}

TEST(AEStreamTest, MisplacedCallsAreRefusedAndLeaveTheStreamUsable) {
    using Step = std::function<OSStatus(AEStreamRef)>;
    // Captured by reference in one of the steps below, so it has to outlive the loop that runs
    // them.
    SInt32 value = 3;
    struct Case {
        const char* what;
        // Brings a fresh stream to the state the row needs; it has to succeed, or the misuse would
        // be tested in the wrong place.
        Step prepare;
        // The one call that doesn't fit that state.
        Step misuse;
    } cases[] = {
        {"data outside a descriptor", [](AEStreamRef) { return noErr; },
         [](AEStreamRef s) { return AEStreamWriteData(s, "a", 1); }},
        {"record item without a key", [](AEStreamRef s) { return AEStreamOpenRecord(s, typeAERecord); },
         [&](AEStreamRef s) { return AEStreamWriteDesc(s, typeSInt32, &value, sizeof value); }},
        {"key inside a list", [](AEStreamRef s) { return AEStreamOpenList(s); },
         [](AEStreamRef s) { return AEStreamWriteKey(s, kKeyName); }},
        {"closing a list while a record is open", [](AEStreamRef s) { return AEStreamOpenRecord(s, typeAERecord); },
         [](AEStreamRef s) { return AEStreamCloseList(s); }},
        {"closing a record at the top", [](AEStreamRef) { return noErr; },
         [](AEStreamRef s) { return AEStreamCloseRecord(s); }},
        {"a list inside an open descriptor", [](AEStreamRef s) { return AEStreamOpenDesc(s, typeChar); },
         [](AEStreamRef s) { return AEStreamOpenList(s); }},
        {"retyping a list", [](AEStreamRef s) { return AEStreamOpenList(s); },
         [](AEStreamRef s) { return AEStreamSetRecordType(s, typeObjectSpecifier); }},
        {"an optional parameter outside an event", [](AEStreamRef) { return noErr; },
         [](AEStreamRef s) { return AEStreamOptionalParam(s, kKeyName); }},
    };
    for (const auto& c : cases) {
        AEStreamRef stream = AEStreamOpen();
        ASSERT_EQ(noErr, c.prepare(stream)) << c.what;
        EXPECT_EQ(errAEStreamBadNesting, c.misuse(stream)) << c.what;
        // Still open where it was: a close with a result complains only when a level is open.
        Desc result;
        // Which answer comes depends on the row. After "key inside a list" the list is still open,
        // so the close is refused; after "closing a record at the top" nothing is open, so it can
        // succeed.
        OSStatus closed = AEStreamClose(stream, result.get());
        EXPECT_TRUE(closed == noErr || closed == errAEStreamBadNesting) << c.what;
        if (closed) {
            // A refused close hands back no half-built descriptor.
            EXPECT_EQ(typeNull, result.type()) << c.what;
        }
    }
}

TEST(AEStreamTest, ClosingWithALevelOpenGivesNothing) {
    AEStreamRef stream = AEStreamOpen();
    ASSERT_EQ(noErr, AEStreamOpenList(stream));
    Desc result;
    EXPECT_EQ(errAEStreamBadNesting, AEStreamClose(stream, result.get()));
    EXPECT_EQ(typeNull, result.type());

    stream = AEStreamOpen();
    ASSERT_EQ(noErr, AEStreamOpenList(stream));
    // With no result asked for, the open list doesn't matter and the close succeeds.
    EXPECT_EQ(noErr, AEStreamClose(stream, nullptr));  // discarded
}

TEST(AEStreamTest, EventStreamsWriteParametersAndOptionalKeywords) {
    SInt32 pid = 42;
    // The process ID's bytes become the target address. The last argument, 9, is the transaction
    // ID read back below.
    AEStreamRef stream = AEStreamCreateEvent(kAECoreSuite, FourCharCodeFromText("getd"), typeKernelProcessID, &pid,
                                             sizeof pid, kAutoGenerateReturnID, 9);
    ASSERT_NE(nullptr, stream);
    ASSERT_EQ(noErr, AEStreamWriteKeyDesc(stream, keyDirectObject, typeChar, "t", 1));
    ASSERT_EQ(noErr, AEStreamOpenKeyDesc(stream, kKeyName, typeChar));
    ASSERT_EQ(noErr, AEStreamWriteData(stream, "n", 1));
    ASSERT_EQ(noErr, AEStreamCloseDesc(stream));
    ASSERT_EQ(noErr, AEStreamOptionalParam(stream, kKeyName));
    // Nothing was written under this key, yet it may be named as optional: the call records the
    // keyword and doesn't look for a parameter.
    ASSERT_EQ(noErr, AEStreamOptionalParam(stream, kKeyItems));
    Desc event;
    ASSERT_EQ(noErr, AEStreamClose(stream, event.get()));
    ASSERT_EQ(typeAppleEvent, event.type());

    AEEventID id = 0;
    SInt32 transaction = 0;
    ASSERT_EQ(noErr, AEGetAttributePtr(event.get(), keyEventIDAttr, typeType, nullptr, &id, sizeof id, nullptr));
    ASSERT_EQ(noErr, AEGetAttributePtr(event.get(), keyTransactionIDAttr, typeSInt32, nullptr, &transaction,
                                       sizeof transaction, nullptr));
    EXPECT_EQ(FourCharCodeFromText("getd"), id);
    EXPECT_EQ(9, transaction);
    Desc optional;
    // Optional keywords are kept in one list attribute of the event, in the order they were named,
    // apart from the parameters themselves.
    ASSERT_EQ(noErr, AEGetAttributeDesc(event.get(), keyOptionalKeywordAttr, typeAEList, optional.get()));
    EXPECT_EQ("[keyw(pnam), keyw(itms)]", Printed(optional.get()));
    Desc name;
    // The wildcard asks for the parameter in whatever type it was written, so it prints as quoted
    // text.
    ASSERT_EQ(noErr, AEGetParamDesc(event.get(), kKeyName, typeWildCard, name.get()));
    EXPECT_EQ("\xE2\x80\x9Cn\xE2\x80\x9D", Printed(name.get()));
}

TEST(AEStreamTest, OpenEventTakesTheEventOverAndGivesItBack) {
    // The target serves twice: as the event's address, and as a descriptor that is not an event.
    Desc target, event;
    SInt32 pid = 1;
    ASSERT_EQ(noErr, AECreateDesc(typeKernelProcessID, &pid, sizeof pid, target.get()));
    ASSERT_EQ(noErr, AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, target.get(), kAutoGenerateReturnID,
                                        kAnyTransactionID, event.get()));
    EXPECT_EQ(nullptr, AEStreamOpenEvent(target.get()));  // not an event

    AEStreamRef stream = AEStreamOpenEvent(event.get());
    ASSERT_NE(nullptr, stream);
    // The stream now holds the event, so the caller's descriptor is null until the close below
    // fills it again.
    EXPECT_EQ(typeNull, event.type());
    SInt32 value = 5;
    ASSERT_EQ(noErr, AEStreamWriteKeyDesc(stream, keyDirectObject, typeSInt32, &value, sizeof value));
    // Closing into the same variable gives back the event with the new parameter added.
    ASSERT_EQ(noErr, AEStreamClose(stream, event.get()));
    SInt32 read = 0;
    ASSERT_EQ(noErr, AEGetParamPtr(event.get(), keyDirectObject, typeSInt32, nullptr, &read, sizeof read, nullptr));
    EXPECT_EQ(5, read);
}

TEST(AEPackObjectTest, SpecifiersAndRangesAreRecordsOfTheirFields) {
    // The application descriptor is never filled. As a null container it puts the specifier at the
    // top of the object hierarchy, and it prints as "from:'null'()".
    Desc application, index, specifier;
    SInt32 two = 2;
    ASSERT_EQ(noErr, AECreateDesc(typeSInt32, &two, sizeof two, index.get()));
    // The false argument leaves the input descriptors with the caller, which is checked through
    // the index below.
    ASSERT_EQ(noErr, CreateObjSpecifier(FourCharCodeFromText("docu"), application.get(),
                                        FourCharCodeFromText("indx"), index.get(), false, specifier.get()));
    EXPECT_EQ("obj{want:type(docu), from:'null'(), form:indx, seld:2}", Printed(specifier.get()));
    EXPECT_EQ(typeSInt32, index.type());  // kept

    Desc start, stop, range;
    // A duplicate, because the range call is told to dispose of its inputs and the specifier
    // itself should survive.
    ASSERT_EQ(noErr, AEDuplicateDesc(specifier.get(), start.get()));
    ASSERT_EQ(noErr, AECreateDesc(typeSInt32, &two, sizeof two, stop.get()));
    ASSERT_EQ(noErr, CreateRangeDescriptor(start.get(), stop.get(), true, range.get()));
    EXPECT_EQ(typeNull, start.type());  // disposed
    EXPECT_EQ(typeNull, stop.type());
    // Finding the text at position 0 means the output starts with it. Only the beginning is
    // compared; the full text is shown on failure.
    EXPECT_EQ(0u, Printed(range.get()).find("rang{star:obj{want:type(docu)")) << Printed(range.get());
}
