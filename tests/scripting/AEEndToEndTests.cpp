// The whole object model from the outside: a second process serves the test
// object model over the Apple-event socket, started as the application
// starts; this process sends it get, set, count, exists, make and delete
// events and reads the replies and errors. Refused peers and frames that are
// not events never reach the model.

#include "AEEventTestSupport.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AEClient.h"
#include "AppleEvents/AETransport.h"
#include "AppleEvents/AETransportIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using aetest::ChildProcess;
using aetest::Desc;

// Ticks are sixtieths of a second, so 10 * 60 makes a send wait up to ten seconds.
constexpr SInt32 kTimeOutTicks = 10 * 60;

// AEBuild text of a Unicode string literal: “text”.
std::string Quoted(const std::string& text) { return "\xE2\x80\x9C" + text + "\xE2\x80\x9D"; }

// The null() container stands for the application itself. The name goes into the text as it is, so
// a name holding a closing curly quote would end the literal early.
std::string Document(const std::string& name) {
    return "obj{want:type(docu),from:null(),form:name,seld:" + Quoted(name) + "}";
}
// Positions count from 1, and a negative one counts from the end, so -1 is the last element.
std::string DocumentAt(int index) {
    return "obj{want:type(docu),from:null(),form:indx,seld:" + std::to_string(index) + "}";
}
// The ordinal 'all ' picks the whole set of documents, so a property asked of this specifier comes
// back as a list.
std::string EveryDocument() { return "obj{want:type(docu),from:null(),form:indx,seld:abso('all ')}"; }
// The container's text is nested in the from field, so specifiers are built from the outside in:
// ParagraphAt(2, Document("Notes")) holds the whole document specifier.
std::string ParagraphAt(int index, const std::string& document) {
    return "obj{want:type(cpar),from:" + document + ",form:indx,seld:" + std::to_string(index) + "}";
}
// The code goes in as a bare four-character type, blanks included, as in "ID  ".
std::string Property(const char* code, const std::string& of) {
    return "obj{want:type(prop),from:" + of + ",form:prop,seld:type(" + code + ")}";
}

// The build must define this macro as the path of the server program.
std::string ServerPath() { return QL_AE_OM_SERVER; }


// The server process and one connection to it.
class ObjectModelServer {
public:
    // The explicit std::string matters. A bare character pointer converts to bool more readily
    // than to std::string, so without the wrapper this constructor would delegate to itself.
    // Callers that pass a mode as a literal must wrap it for the same reason.
    explicit ObjectModelServer(bool refusePeers = false) : ObjectModelServer(std::string(refusePeers ? "refuse" : "")) {}
    // mode: "" (the test model), "refuse" or "openable" (see AEObjectModelServer.h).
    explicit ObjectModelServer(const std::string& mode)
        : fIdentifier(aetest::UniqueIdentifier("om")),
          fChild(!mode.empty() ? std::vector<std::string>{ServerPath(), fIdentifier, mode}
                               : std::vector<std::string>{ServerPath(), fIdentifier}) {
        // A refusing server gets no connection here, so fOpenStatus keeps its starting error and
        // connected() is false.
        const bool refusePeers = mode == "refuse";
        // Blocks until the server has written its first line. The connection is opened after that,
        // because before it the server may not be listening yet.
        fReadyLine = fChild.waitForLine();
        if (ready() && !refusePeers)
            fOpenStatus = AEClientConnection::Open(fIdentifier, &fConnection);
    }
    // Over an open connection the server is asked to quit and its exit is awaited. Without one
    // nothing is sent, and the process is left to the destruction of fChild.
    ~ObjectModelServer() {
        if (fConnection && fConnection->isOpen()) {
            Desc quit, reply;
            if (Build(kCoreEventClass, kAEQuitApplication, "", quit.get()) == noErr)
                fConnection->Send(quit.get(), reply.get(), kAEWaitReply, kTimeOutTicks);
            fChild.waitForExit();
        }
    }

    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test. An empty or different first line counts as not ready.
    bool ready() const { return fReadyLine.rfind("ready ", 0) == 0; }
    bool connected() const { return fOpenStatus == noErr && fConnection; }
    const std::string& identifier() const { return fIdentifier; }
    ChildProcess& child() { return fChild; }

    // Addresses the event to the server by using its identifier as a bundle ID, and gives it a
    // fresh return ID by which the reply is matched. Text that does not parse is recorded as a
    // test failure with its error position, and the code is returned too, so that callers can
    // stop.
    OSStatus Build(AEEventClass eventClass, AEEventID eventID, const std::string& params, AppleEvent* event) {
        AEBuildError error{};
        OSStatus err = AEBuildAppleEvent(eventClass, eventID, typeApplicationBundleID, fIdentifier.data(),
                                         Size(fIdentifier.size()), kAutoGenerateReturnID, kAnyTransactionID, event,
                                         &error, params.c_str());
        EXPECT_EQ(err, noErr) << params << " at " << error.fErrorPos;
        return err;
    }

    // Sends the event and reads its reply; the send status goes to *status.
    std::unique_ptr<AEReplyContents> Send(const AppleEvent& event, OSStatus* status = nullptr,
                                          AESendMode mode = kAEWaitReply) {
        Desc reply;
        // The connection is used unchecked, so connected() must hold before a test sends through
        // this class.
        OSStatus err = fConnection->Send(&event, reply.get(), mode, kTimeOutTicks);
        if (status)
            *status = err;
        auto contents = std::make_unique<AEReplyContents>();
        // With kAENoReply, or after a failed send, the reply can still be a null descriptor. It is
        // then not parsed, and the caller gets the contents as they were constructed.
        if (reply.type() != typeNull) {
            EXPECT_EQ(AEReadReply(reply.get(), contents.get()), noErr);
        }
        return contents;
    }

    // Builds the event from text and passes it to the overload above. If building fails nothing is
    // sent, *status is left untouched, and the failure has already been recorded by Build.
    std::unique_ptr<AEReplyContents> Send(AEEventClass eventClass, const char* eventID, const std::string& params,
                                          OSStatus* status = nullptr) {
        Desc event;
        if (Build(eventClass, aetest::CodeOf(eventID), params, event.get()) != noErr)
            return std::make_unique<AEReplyContents>();
        return Send(event.d, status);
    }

    // The text of a property, or "errn <n>".
    std::string Get(const std::string& specifier) {
        // The key '----' is the direct object. The error is looked at before the result, so a
        // missing object gives "errn -1728" and not an empty text.
        auto reply = Send(kAECoreSuite, "getd", "'----':" + specifier);
        if (reply->errorNumber)
            return "errn " + std::to_string(reply->errorNumber);
        return Text(reply->result);
    }

    // The count of elements of class cls; without a container, of the application's.
    SInt32 Count(const std::string& container, const char* cls) {
        // Count("", "docu") sends just "kocl:type(docu)", while Count("null()", "docu") sends
        // "'----':null(), kocl:type(docu)". Both ask the application.
        std::string params = (container.empty() ? "" : "'----':" + container + ", ") + "kocl:type(" + cls + ")";
        auto reply = Send(kAECoreSuite, "cnte", params);
        EXPECT_EQ(reply->errorNumber, 0) << container;
        // Starts at -1, which no count can equal, so a reply without data fails the caller's
        // comparison. AEGetDescData copies raw bytes without converting them, hence the separate
        // check of the type below.
        SInt32 count = -1;
        AEGetDescData(&reply->result, &count, sizeof count);
        EXPECT_EQ(reply->result.descriptorType, typeSInt32);
        return count;
    }

    // "true", "false", or "errn <n>".
    std::string Exists(const std::string& specifier) {
        // An object that is not there is a regular answer of false. The "errn" form is for a
        // request that itself failed.
        auto reply = Send(kAECoreSuite, "doex", "'----':" + specifier);
        if (reply->errorNumber)
            return "errn " + std::to_string(reply->errorNumber);
        Desc flag;
        // The result is coerced and not read directly, and a result that is no Boolean yields a
        // text that matches neither answer.
        if (AECoerceDesc(&reply->result, typeBoolean, flag.get()) != noErr)
            return "no answer";
        return aetest::Scalar<Boolean>(flag.get()) ? "true" : "false";
    }

    // UTF-8 text of a descriptor; a list as its items joined by "|".
    static std::string Text(const AEDesc& desc) {
        // Calls itself for each item, so a list within a list is flattened into the same "|"
        // separators.
        if (desc.descriptorType == typeAEList) {
            long count = 0;
            AECountItems(&desc, &count);
            std::string joined;
            // Apple event lists are indexed from 1, and the wildcard type fetches an item without
            // converting it.
            for (long i = 1; i <= count; ++i) {
                Desc item;
                AEKeyword key = 0;
                AEGetNthDesc(&desc, i, typeWildCard, &key, item.get());
                joined += (i > 1 ? "|" : "") + Text(item.d);
            }
            return joined;
        }
        Desc text;
        // A descriptor with no text form is shown as its type code in parentheses, which makes a
        // failed comparison readable.
        if (AECoerceDesc(&desc, typeUTF8Text, text.get()) != noErr)
            return "(" + aetest::Code(desc.descriptorType) + ")";
        return aetest::Bytes(text.get());
    }

private:
    // The order of these members matters. The identifier must exist before fChild is started with
    // it, and since destruction runs backwards, the connection is closed before the child object
    // goes.
    std::string fIdentifier;
    ChildProcess fChild;
    std::string fReadyLine;
    // Starts as an error, so a server that was not connected to does not pass for a connected one.
    OSStatus fOpenStatus = connectionInvalid;
    std::unique_ptr<AEClientConnection> fConnection;
};

class AEEndToEnd : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so each one gets its own server process and an
    // unaltered model. A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(fServer.ready()) << "the object-model server did not start";
        ASSERT_TRUE(fServer.connected());
    }
    ObjectModelServer fServer;
};

// The expected values show the starting model: document 1 is "Notes" with the paragraphs "one two"
// and "three", and document 2 is "Letters" with the single paragraph "dear reader".
TEST_F(AEEndToEnd, GetDataOfPropertiesElementsAndLists) {
    struct Case {
        std::string specifier;
        std::string text;
    };
    // The last case sends a list of two specifiers as the direct object. Its results come back in
    // the order asked, across different documents and properties.
    const Case cases[] = {
        {Property("pnam", DocumentAt(1)), "Notes"},
        {Property("pnam", Document("Letters")), "Letters"},
        {Property("pcnt", ParagraphAt(2, Document("Notes"))), "three"},
        {Property("pcnt", ParagraphAt(-1, DocumentAt(2))), "dear reader"},
        {Property("pnam", EveryDocument()), "Notes|Letters"},
        {"[" + Property("pnam", DocumentAt(2)) + "," + Property("pcnt", ParagraphAt(1, DocumentAt(1))) + "]",
         "Letters|one two"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fServer.Get(c.specifier), c.text) << c.specifier;

    // Without a requested type an element answers its own specifier, usable in the next event.
    auto reply = fServer.Send(kAECoreSuite, "getd", "'----':" + DocumentAt(2));
    ASSERT_EQ(reply->errorNumber, 0) << reply->errorString;
    ASSERT_EQ(reply->result.descriptorType, typeObjectSpecifier);
    Desc event;
    // Built without parameters, because the specifier from the reply is a descriptor and not text.
    // It is put in unchanged as the direct object.
    ASSERT_EQ(fServer.Build(kAECoreSuite, aetest::CodeOf("doex"), "", event.get()), noErr);
    ASSERT_EQ(AEPutParamDesc(event.get(), keyDirectObject, &reply->result), noErr);
    auto exists = fServer.Send(event.d);
    EXPECT_EQ(exists->errorNumber, 0);
    EXPECT_EQ(exists->result.descriptorType, typeBoolean);
}

TEST_F(AEEndToEnd, CountAndExists) {
    EXPECT_EQ(fServer.Count(Document("Notes"), "cpar"), 2);
    EXPECT_EQ(fServer.Count(DocumentAt(2), "cpar"), 1);
    EXPECT_EQ(fServer.Count("", "docu"), 2);
    // A null container and a missing one must mean the same thing, the application.
    EXPECT_EQ(fServer.Count("null()", "docu"), 2);

    struct Case {
        std::string specifier;
        std::string answer;
    };
    // The last case has a missing container, document 7, and still expects false and not an error.
    const Case cases[] = {
        {Document("Notes"), "true"},
        {Document("Nope"), "false"},
        {ParagraphAt(2, DocumentAt(1)), "true"},
        {ParagraphAt(9, DocumentAt(1)), "false"},
        {ParagraphAt(1, DocumentAt(7)), "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fServer.Exists(c.specifier), c.answer) << c.specifier;
}

TEST_F(AEEndToEnd, SetDataChangesTheModel) {
    auto reply = fServer.Send(kAECoreSuite, "setd",
                              "'----':" + Property("pnam", DocumentAt(2)) + ", data:" + Quoted("Postcards"));
    EXPECT_EQ(reply->errorNumber, 0) << reply->errorString;
    // The document keeps its position and changes its name, so it is found by index 2 and by the
    // new name, but no longer by the old one.
    EXPECT_EQ(fServer.Get(Property("pnam", DocumentAt(2))), "Postcards");
    EXPECT_EQ(fServer.Exists(Document("Letters")), "false");
    EXPECT_EQ(fServer.Exists(Document("Postcards")), "true");

    // A setter that refuses, and an object that is not there: errors, nothing changed.
    reply = fServer.Send(kAECoreSuite, "setd", "'----':" + Property("ID  ", DocumentAt(1)) + ", data:99");
    // Checks for some error without tying the test to a particular code.
    EXPECT_NE(reply->errorNumber, 0);
    reply = fServer.Send(kAECoreSuite, "setd",
                         "'----':" + Property("pnam", Document("Nope")) + ", data:" + Quoted("x"));
    EXPECT_EQ(reply->errorNumber, errAENoSuchObject);
    EXPECT_EQ(fServer.Get(Property("pnam", EveryDocument())), "Notes|Postcards");
}

TEST_F(AEEndToEnd, MakeAndDeleteElements) {
    // make new paragraph at end of document "Notes" with data "four"
    auto reply = fServer.Send(kAECoreSuite, "crel",
                              "kocl:type(cpar), insh:insl{kobj:" + Document("Notes") +
                                  ", kpos:enum('end ')}, data:" + Quoted("four"));
    ASSERT_EQ(reply->errorNumber, 0) << reply->errorString;
    // The reply to a make event is a specifier for the new element, not its data.
    EXPECT_EQ(reply->result.descriptorType, typeObjectSpecifier);
    EXPECT_EQ(fServer.Count(Document("Notes"), "cpar"), 3);
    EXPECT_EQ(fServer.Get(Property("pcnt", ParagraphAt(3, Document("Notes")))), "four");

    // make new document with properties {name:"Drafts"}
    reply = fServer.Send(kAECoreSuite, "crel",
                         "kocl:type(docu), insh:insl{kobj:null(), kpos:enum('end ')}, prdt:{pnam:" +
                             Quoted("Drafts") + "}");
    ASSERT_EQ(reply->errorNumber, 0) << reply->errorString;
    EXPECT_EQ(fServer.Get(Property("pnam", EveryDocument())), "Notes|Letters|Drafts");

    // delete paragraph 1 of document "Notes"; delete document "Letters"
    reply = fServer.Send(kAECoreSuite, "delo", "'----':" + ParagraphAt(1, Document("Notes")));
    EXPECT_EQ(reply->errorNumber, 0) << reply->errorString;
    // "Notes" held "one two", "three" and "four". With the first gone the others move up, so
    // paragraph 1 is now "three".
    EXPECT_EQ(fServer.Get(Property("pcnt", ParagraphAt(1, Document("Notes")))), "three");
    reply = fServer.Send(kAECoreSuite, "delo", "'----':" + Document("Letters"));
    EXPECT_EQ(reply->errorNumber, 0) << reply->errorString;
    EXPECT_EQ(fServer.Get(Property("pnam", EveryDocument())), "Notes|Drafts");

    // delete {paragraph 1, paragraph 2} of document "Notes": each is found before any is deleted
    reply = fServer.Send(kAECoreSuite, "crel",
                         "kocl:type(cpar), insh:insl{kobj:" + Document("Notes") + ", kpos:enum('bgng')}, data:" +
                             Quoted("zero"));
    ASSERT_EQ(reply->errorNumber, 0) << reply->errorString;
    reply = fServer.Send(kAECoreSuite, "delo",
                         "'----':[" + ParagraphAt(1, Document("Notes")) + "," + ParagraphAt(2, Document("Notes")) +
                             "]");
    EXPECT_EQ(reply->errorNumber, 0) << reply->errorString;
    // Before this event the paragraphs were "zero", "three" and "four", and removing 1 and 2
    // leaves "four". Had paragraph 2 been looked up after "zero" was deleted, it would have meant
    // "four", and "three" would be left instead.
    EXPECT_EQ(fServer.Get(Property("pcnt", ParagraphAt(1, Document("Notes")))), "four");

    // delete every paragraph of document "Notes" (from the last one), then of nothing
    reply = fServer.Send(kAECoreSuite, "delo",
                         "'----':obj{want:type(cpar),from:" + Document("Notes") + ",form:indx,seld:abso('all ')}");
    EXPECT_EQ(reply->errorNumber, 0) << reply->errorString;
    EXPECT_EQ(fServer.Count(Document("Notes"), "cpar"), 0);
    reply = fServer.Send(kAECoreSuite, "delo", "'----':" + Document("Letters"));
    // "Letters" was deleted above, so this second delete finds no object and must leave the other
    // documents alone.
    EXPECT_EQ(reply->errorNumber, errAENoSuchObject);
    EXPECT_EQ(fServer.Get(Property("pnam", EveryDocument())), "Notes|Drafts");
}

TEST_F(AEEndToEnd, CloneAndMoveElements) {
    // duplicate paragraph 1 of document "Notes" to end of document "Letters"
    auto reply = fServer.Send(kAECoreSuite, "clon",
                              "'----':" + ParagraphAt(1, Document("Notes")) + ", insh:insl{kobj:" +
                                  Document("Letters") + ", kpos:enum('end ')}");
    ASSERT_EQ(reply->errorNumber, 0) << reply->errorString;
    EXPECT_EQ(reply->result.descriptorType, typeObjectSpecifier);
    // The copy lands behind "dear reader", as paragraph 2, and the source document still counts
    // two paragraphs.
    EXPECT_EQ(fServer.Get(Property("pcnt", ParagraphAt(2, Document("Letters")))), "one two");
    EXPECT_EQ(fServer.Count(Document("Notes"), "cpar"), 2);

    // move paragraph 2 of document "Notes" to beginning of document "Letters": gone where it was
    reply = fServer.Send(kAECoreSuite, "move",
                         "'----':" + ParagraphAt(2, Document("Notes")) + ", insh:insl{kobj:" + Document("Letters") +
                             ", kpos:enum('bgng')}");
    ASSERT_EQ(reply->errorNumber, 0) << reply->errorString;
    EXPECT_EQ(fServer.Get(Property("pcnt", ParagraphAt(1, Document("Letters")))), "three");
    // "Letters" now holds "three", "dear reader" and "one two": its own paragraph, the copy and
    // the moved one.
    EXPECT_EQ(fServer.Count(Document("Letters"), "cpar"), 3);
    EXPECT_EQ(fServer.Count(Document("Notes"), "cpar"), 1);
    EXPECT_EQ(fServer.Get(Property("pcnt", ParagraphAt(1, Document("Notes")))), "one two");
}

TEST_F(AEEndToEnd, BadRequestsGetErrorsAndChangeNothing) {
    struct Case {
        const char* what;
        const char* eventClass;
        const char* eventID;
        std::string params;
        SInt32 errn;
    };
    // Two kinds of failure are told apart: a well-formed specifier that finds nothing gives
    // errAENoSuchObject, while a required key that is absent, such as kocl in a count or the form
    // and seld fields of a specifier, gives errAEDescNotFound.
    const Case cases[] = {
        {"no such document", "core", "getd", "'----':" + Property("pnam", Document("Nope")), errAENoSuchObject},
        {"index out of range", "core", "getd", "'----':" + Property("pcnt", ParagraphAt(5, DocumentAt(1))),
         errAENoSuchObject},
        {"unknown class", "core", "getd", "'----':obj{want:type(zzzz),from:null(),form:indx,seld:1}", errAENoSuchObject},
        {"delete of nothing", "core", "delo", "'----':" + Document("Nope"), errAENoSuchObject},
        {"unknown event", "test", "nope", "'----':" + DocumentAt(1), errAEEventNotHandled},
        {"count without class", "core", "cnte", "'----':" + DocumentAt(1), errAEDescNotFound},
        {"specifier without fields", "core", "getd", "'----':obj{want:type(docu)}", errAEDescNotFound},
        {"specifier that is no record", "core", "getd", "'----':'obj '(\xC2\xAB" "67617262616765" "\xC2\xBB)",
         errAENotAEDesc},
    };
    for (const Case& c : cases) {
        auto reply = fServer.Send(aetest::CodeOf(c.eventClass), c.eventID, c.params);
        EXPECT_EQ(reply->errorNumber, c.errn) << c.what;
    }
    // The server goes on serving, with its model unchanged.
    EXPECT_EQ(fServer.Get(Property("pnam", EveryDocument())), "Notes|Letters");
    EXPECT_EQ(fServer.Count(Document("Notes"), "cpar"), 2);
}

// Frames written to the socket as they are, past the checks of the sending side.
class RawFrames {
public:
    // Connects straight to the server's socket path. The error code is dropped, so callers must
    // check connected() before they exchange frames.
    explicit RawFrames(const std::string& identifier) {
        OSStatus err = noErr;
        fSocket = ae::transport::ConnectToPath(AEEventSocketPath(identifier), Soon(), &err, &fServerPid);
    }
    ~RawFrames() {
        if (fSocket >= 0)
            close(fSocket);
    }
    // The object owns the socket, and a copy would close the same descriptor a second time.
    RawFrames(const RawFrames&) = delete;
    RawFrames& operator=(const RawFrames&) = delete;

    bool connected() const { return fSocket >= 0; }
    pid_t serverPid() const { return fServerPid; }

    // Writes the frame and answers the 'errn' of the reply to returnID (0: a frame the server could not take).
    SInt32 Exchange(const std::vector<UInt8>& frame, AEReturnID returnID) {
        // The null callback means that nothing is run on this side while the transport waits.
        ae::transport::IdleCaller idle(nullptr);
        EXPECT_EQ(ae::transport::WriteAll(fSocket, frame, Soon(), idle), noErr);
        Desc reply;
        EXPECT_EQ(ae::transport::ReadReply(fSocket, returnID, Soon(), idle, reply.get()), noErr);
        return aetest::LongParam(reply.get(), keyErrorNumber, 0);
    }

private:
    // Made anew at each call, so connecting, writing and reading have five seconds each and do not
    // share one limit.
    static ae::transport::Deadline Soon() { return ae::transport::Deadline::After(std::chrono::seconds(5)); }
    int fSocket = -1;
    pid_t fServerPid = 0;
};

// Puts the payload's length, highest byte first, in front of the payload. A text of 34 bytes gets
// a length ending in 0x22 after zero bytes. The shift starts at 24 and falls by 8, so the loop
// fits a header of four bytes.
std::vector<UInt8> FrameOf(const std::string& payload) {
    std::vector<UInt8> frame(ae::transport::kFrameHeaderSize + payload.size(), 0);
    const auto length = UInt32(payload.size());
    for (size_t i = 0; i < ae::transport::kFrameHeaderSize; ++i)
        frame[i] = UInt8(length >> (24 - 8 * i));
    std::copy(payload.begin(), payload.end(), frame.begin() + std::ptrdiff_t(ae::transport::kFrameHeaderSize));
    return frame;
}

TEST_F(AEEndToEnd, MalformedFramesAndForgedTokensNeverReachTheModel) {
    {
        // A second connection beside the fixture's own, closed at the end of this block.
        RawFrames raw(fServer.identifier());
        ASSERT_TRUE(raw.connected());
        // The process at the other end of the socket must be the child that this fixture started.
        EXPECT_EQ(raw.serverPid(), fServer.child().pid());
        EXPECT_EQ(raw.Exchange(FrameOf("this is not a flattened descriptor"), 0), errAECorruptData);
    }
    {
        // "delete" of a token that claims to be one of the server's own.
        Desc event;
        // The hex digits stand in a literal of their own because a \x escape takes in the hex
        // digits that follow it. Joined to the opening mark, they would become part of that
        // escape.
        ASSERT_EQ(fServer.Build(kAECoreSuite, aetest::CodeOf("delo"),
                                "'----':'objR'(\xC2\xAB" "4163635300000001000000000000000100000001" "\xC2\xBB)",
                                event.get()),
                  noErr);
        // Build let the system choose the return ID, so it is read back from the event. Exchange
        // needs it to pick out the matching reply.
        AEReturnID returnID = 0;
        AEGetAttributePtr(event.get(), keyReturnIDAttr, typeSInt16, nullptr, &returnID, sizeof returnID, nullptr);
        std::vector<UInt8> frame;
        ASSERT_EQ(ae::transport::EncodeFrame(event.d, kAEMaximumFrameSize, &frame), noErr);
        RawFrames raw(fServer.identifier());
        ASSERT_TRUE(raw.connected());
        // The frame itself is well formed, so this error comes from the type of the direct object
        // and not from the decoding that failed in the first block.
        EXPECT_EQ(raw.Exchange(frame, returnID), errAEWrongDataType);
    }
    // The model serves on, unchanged.
    EXPECT_EQ(fServer.Get(Property("pnam", EveryDocument())), "Notes|Letters");
}

TEST(AEEndToEndPeers, RefusedPeerIsNeverServed) {
    // No connection is opened in this mode, so the destructor sends no quit event either.
    ObjectModelServer server(true);
    ASSERT_TRUE(server.ready());
    Desc event, reply;
    ASSERT_EQ(server.Build(kAECoreSuite, aetest::CodeOf("delo"), "'----':" + DocumentAt(1), event.get()), noErr);
    // The send goes through the general AESend, since this server object holds no connection of
    // its own.
    EXPECT_EQ(AESend(event.get(), reply.get(), kAEWaitReply, kAENormalPriority, kTimeOutTicks, nullptr, nullptr),
              connectionInvalid);
    // The ready line was taken by the constructor, so this is the next one: the word "refused",
    // then the user and process IDs of the peer. Both numbers start at -1, so a shorter line fails
    // the comparisons.
    std::istringstream line(server.child().waitForLine());
    std::string word;
    int uid = -1, pid = -1;
    line >> word >> uid >> pid;
    EXPECT_EQ(word, "refused");
    EXPECT_EQ(uid_t(uid), geteuid());
    EXPECT_EQ(pid_t(pid), getpid());
}

}  // namespace

// --- An application on the scriptable application base -------------------------------------

namespace {

// An odoc event for the server whose direct object is a list of one file URL.
void BuildOpenEvent(ObjectModelServer& server, const std::string& path, Desc& event) {
    // The ASSERT macros return from the function they stand in, which is why this helper returns
    // void and hands the event back through a parameter.
    ASSERT_EQ(server.Build(kCoreEventClass, kAEOpenDocuments, "", event.get()), noErr);
    std::string url = "file://" + path;
    Desc file, list;
    ASSERT_EQ(AECreateDesc(typeFileURL, url.data(), Size(url.size()), file.get()), noErr);
    ASSERT_EQ(AECreateList(nullptr, 0, false, list.get()), noErr);
    // Index 0 appends to the list.
    ASSERT_EQ(AEPutDesc(list.get(), 0, file.get()), noErr);
    ASSERT_EQ(AEPutParamDesc(event.get(), keyDirectObject, list.get()), noErr);
}

}  // namespace

TEST(AEEndToEndApplication, OpenEventsFromOutsideWaitUntilLaunchHasFinished) {
    ObjectModelServer server(std::string("openable"));
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.connected());
    // This must be a writable array, because mkdtemp replaces the X characters in place. The same
    // array names the folder when it is removed at the end.
    char folderTemplate[] = "/tmp/ql-open-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    std::string path = std::string(folderTemplate) + "/first.txt";
    FILE* made = std::fopen(path.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);

    Desc early;
    BuildOpenEvent(server, path, early);
    // Starts as an error value, so noErr below must have been set by the send.
    OSStatus status = -1;
    // Sent without asking for a reply. The event is held until launch has finished, and this test
    // triggers the launch afterwards, so waiting here would hold up the very step that releases
    // the event.
    server.Send(early.d, &status, kAENoReply);
    EXPECT_EQ(status, noErr);
    // The application finishes launching: "launched" comes before the kept event is served.
    auto launched = server.Send(FourCharCodeFromText("QLts"), "lnch", "");
    EXPECT_EQ(launched->errorNumber, 0);
    // Lines are read in the order the server wrote them, so these two checks also prove that the
    // launch came before the opening.
    EXPECT_EQ(server.child().waitForLine(), "launched");
    EXPECT_EQ(server.child().waitForLine(), "opened " + path);

    // After launch an open event is served at once and answered.
    Desc late;
    BuildOpenEvent(server, path, late);
    // The default mode waits for a reply, which can come now because the event is no longer held.
    auto reply = server.Send(late.d, &status);
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(reply->errorNumber, 0);
    EXPECT_EQ(server.child().waitForLine(), "opened " + path);
    // Saving the application itself is no such object.
    auto save = server.Send(kAECoreSuite, "save", "");
    EXPECT_EQ(save->errorNumber, errAENoSuchObject);
    // The file goes first, since rmdir removes empty folders only.
    unlink(path.c_str());
    rmdir(folderTemplate);
}
