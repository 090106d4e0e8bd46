// The object support library against a small application: documents and
// paragraphs with names, reached by index, name, range, property and whose
// tests; every token it makes is counted so that leaks and double disposals show.

#include "AppleEvents/AEObjectSupport.h"

#include "AppleEvents/AEHelpers.h"
#include "AppleEvents/AEPackObject.h"
#include "AppleEvents/AERegistry.h"

#include "AppleEventTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace aetest;

namespace {

// The tests describe objects as AEBuild text, resolve them with AEResolve and watch how the
// library calls back into a small in-memory object tree. The accessor reaches that tree through
// its refcon, while the other callbacks find it through a static pointer that must be set before
// the library runs. Tokens made by the tree carry a fresh serial number, which stays in a live set
// until the dispose callback moves it to a disposal count. Tests compare the returned token, the
// recorded accessor calls and these counts. The fixture installs the callbacks and a catch-all
// accessor before each test and takes them out afterwards, so a test may change them freely.
constexpr DescType kDocument = FourCharCodeFromText("docu");
constexpr DescType kParagraph = FourCharCodeFromText("cpar");
constexpr DescType kDeep = FourCharCodeFromText("deep");  // any container answers itself
constexpr DescType kLoop = FourCharCodeFromText("loop");  // resolves itself again, without end
constexpr DescType kNodeToken = FourCharCodeFromText("tNod");
constexpr DescType kPropertyToken = FourCharCodeFromText("tPrp");
constexpr DescType kWhoseToken = FourCharCodeFromText("tWho");
constexpr DescType kMarkToken = FourCharCodeFromText("tMrk");
constexpr DescType kErrorToken = FourCharCodeFromText("ErrT");
constexpr DescType kFailingOperator = FourCharCodeFromText("fail");

// Copied as raw bytes into a token's descriptor and read back the same way. The serial belongs to
// the token as made, not to one descriptor, so copies of a token share it.
struct TokenData {
    SInt32 serial;
    SInt32 node;
    FourCharCode property;
};

// Children are indexes into the node vector rather than pointers, so they stay valid when the
// vector grows.
struct Node {
    DescType objectClass;
    std::string name;
    std::vector<SInt32> children;
};

struct AccessRecord {
    DescType desiredClass;
    DescType containerType;
    DescType containerClass;
    DescType keyForm;
};

// The application: node 0 is the application itself.
class FakeApplication {
public:
    // The root must be pushed first because Add writes into its parent's child list. The numbers
    // come out as 0 for the application, 1 alpha, 2 to 4 its paragraphs, 5 beta, 6 four and 7
    // broken.
    FakeApplication() {
        fNodes.push_back({typeNull, "", {}});
        SInt32 alpha = Add(0, kDocument, "alpha");
        for (const char* name : {"one", "two", "three"})
            Add(alpha, kParagraph, name);
        SInt32 beta = Add(0, kDocument, "beta");
        Add(beta, kParagraph, "four");
        Add(0, kDocument, "broken");
    }

    // The callbacks other than the accessor receive no refcon, so this pointer is their way to the
    // application under test.
    static FakeApplication* sCurrent;

    std::vector<AccessRecord> accesses;
    std::map<SInt32, int> disposals;  // serial -> times disposed
    // Serials of tokens made and not yet disposed through the dispose callback.
    std::set<SInt32> live;
    std::vector<std::pair<SInt32, long>> marks;  // node, index
    int compares = 0;
    // While false, GetMarkToken and Mark decline with errAEEventNotHandled, and the library
    // answers whose matches as a list instead.
    bool markingHandled = false;
    // A copy of the last whose record given to the accessor, kept so that a test can examine it
    // after AEResolve has returned.
    Desc lastWhoseKey;
    // The library writes the failing specifier here through GetErrDescProc. The application owns
    // it, so it is disposed in the destructor.
    AEDesc errorDesc{typeNull, nullptr};

    ~FakeApplication() { AEDisposeDesc(&errorDesc); }

    // The parent must already exist. It is looked up by index after the push, since push_back may
    // move the nodes and leave an earlier reference dangling.
    SInt32 Add(SInt32 parent, DescType objectClass, const std::string& name) {
        fNodes.push_back({objectClass, name, {}});
        SInt32 node = SInt32(fNodes.size() - 1);
        fNodes[size_t(parent)].children.push_back(node);
        return node;
    }

    const Node& NodeAt(SInt32 node) const { return fNodes[size_t(node)]; }
    // Looks at direct children only and ignores their class; -1 means that no child has the name.
    SInt32 FindChild(SInt32 parent, const std::string& name) const {
        for (SInt32 child : NodeAt(parent).children)
            if (NodeAt(child).name == name)
                return child;
        return -1;
    }

    // Every call takes a new serial, even for a node that already has a token, so two tokens for
    // one node are counted apart.
    OSErr MakeToken(DescType type, SInt32 node, FourCharCode property, AEDesc* out) {
        TokenData data{fNextSerial++, node, property};
        live.insert(data.serial);
        return AECreateDesc(type, &data, sizeof data, out);
    }

    // Error tokens and lists are not in this set, so Dispose declines them and leaves them to the
    // library.
    static bool IsOwnToken(const AEDesc* token) {
        DescType type = token->descriptorType;
        return (type == kNodeToken || type == kPropertyToken || type == kWhoseToken || type == kMarkToken) &&
               AEGetDescDataSize(token) == Size(sizeof(TokenData));
    }
    // Call it only on a descriptor that passed IsOwnToken, because the bytes are taken as a
    // TokenData without a check here.
    static TokenData DataOf(const AEDesc* token) { return Scalar<TokenData>(token); }

    // The node behind a container token.
    bool ContainerNode(const AEDesc* container, SInt32* node) const {
        // A null container stands for the application itself, which is node 0.
        if (container->descriptorType == typeNull) {
            *node = 0;
            return true;
        }
        // Property, whose and mark tokens also carry a node, yet they are refused as containers;
        // the node is left unset in that case.
        if (container->descriptorType != kNodeToken || !IsOwnToken(container))
            return false;
        *node = DataOf(container).node;
        return true;
    }

    // Keeps the order in which the children were added, which is what gives an element its index:
    // the paragraphs of alpha are one, two, three at 1, 2, 3.
    std::vector<SInt32> Elements(SInt32 container, DescType objectClass) const {
        std::vector<SInt32> found;
        for (SInt32 child : NodeAt(container).children)
            if (NodeAt(child).objectClass == objectClass)
                found.push_back(child);
        return found;
    }

    OSErr Access(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType keyForm,
                 const AEDesc* keyData, AEDesc* value) {
        // Recorded before anything can fail, so the tests can count refused calls as well as
        // successful ones.
        accesses.push_back({desiredClass, container->descriptorType, containerClass, keyForm});
        SInt32 node = 0;
        if (!ContainerNode(container, &node))
            return errAEWrongDataType;
        // Ignores the key and makes a new token for the same node, so a chain can be as long as a
        // test wants without a tree of that depth.
        if (desiredClass == kDeep)
            return MakeToken(kNodeToken, node, 0, value);
        if (desiredClass == kLoop)
            return ResolveLoop(value);
        // The property code is not checked against a list; the token just remembers it beside the
        // node that has it.
        if (keyForm == formPropertyID) {
            FourCharCode property = 0;
            if (OSErr err = AEGetDescData(keyData, &property, sizeof property))
                return err;
            return MakeToken(kPropertyToken, node, property, value);
        }
        std::vector<SInt32> elements = Elements(node, desiredClass);
        if (keyForm == formAbsolutePosition)
            return ByIndex(elements, keyData, value);
        if (keyForm == FourCharCodeFromText("name"))
            return ByName(node, Bytes(keyData), value);
        if (keyForm == FourCharCodeFromText("rang"))
            return ByRange(elements, keyData, value);
        // The test is not evaluated here. The token names the container, and the stored key lets a
        // test see what the library passed.
        if (keyForm == FourCharCodeFromText("whos")) {
            AEDuplicateDesc(keyData, lastWhoseKey.get());
            return MakeToken(kWhoseToken, node, 0, value);
        }
        // Key forms not handled above, such as the relative one, end here as declined.
        return errAEEventNotHandled;
    }

    // Runs AEResolve inside an accessor call, whose own accessor call comes back here. The
    // recursion ends when the library refuses to go deeper, and that error is passed up through
    // every level.
    OSErr ResolveLoop(AEDesc* value) {
        Desc again, key;
        MakeSInt32(1, key.get());
        CreateObjSpecifier(kLoop, nullptr, formAbsolutePosition, key.get(), false, again.get());
        return AEResolve(again.get(), kAEIDoMinimum, value);
    }

    // Index 0 stands for "nothing usable", so other ordinals and other key types fail the range
    // check below. With three elements, kAELast gives 3; with none it gives 0, which is refused as
    // well.
    OSErr ByIndex(const std::vector<SInt32>& elements, const AEDesc* keyData, AEDesc* value) {
        SInt32 index = 0;
        if (keyData->descriptorType == typeAbsoluteOrdinal) {
            DescType ordinal = Scalar<DescType>(keyData);
            index = ordinal == kAEFirst ? 1 : ordinal == kAELast ? SInt32(elements.size()) : 0;
        } else if (keyData->descriptorType == typeSInt32) {
            index = Scalar<SInt32>(keyData);
        }
        if (index < 1 || index > SInt32(elements.size()))
            return errAENoSuchObject;
        // Apple event indexes start at 1 and the vector at 0, hence the subtraction: index 2 reads
        // elements[1].
        return MakeToken(kNodeToken, elements[size_t(index - 1)], 0, value);
    }

    OSErr ByName(SInt32 container, const std::string& name, AEDesc* value) {
        SInt32 node = FindChild(container, name);
        // No node has this name, so the next check returns errAENoSuchObject while value already
        // holds a live token. The resolver has to dispose that token, or the leak check fails.
        if (name == "half made")  // fails after making its token
            MakeToken(kNodeToken, container, 0, value);
        if (node < 0)
            return errAENoSuchObject;
        // Answers noErr with an error token in place of a node token. It has no serial and is not
        // in the live set, so the disposal counts do not see it.
        if (name == "broken") {
            AEBuildError error{};
            SInt32 number = errAEIllegalIndex;
            return AEBuildDesc(value, &error, "ErrT{errn:long(@),errs:“broken node”}", Size(sizeof number), &number);
        }
        return MakeToken(kNodeToken, node, 0, value);
    }

    // The boundaries are specifiers of the elements by index.
    OSErr ByRange(const std::vector<SInt32>& elements, const AEDesc* range, AEDesc* value) {
        // The index is read straight from each boundary's key data. The boundary specifiers are
        // not resolved and their containers are not looked at.
        SInt32 bounds[2] = {0, 0};
        AEKeyword keys[2] = {keyAERangeStart, keyAERangeStop};
        for (int i = 0; i < 2; ++i) {
            Desc boundary;
            if (OSErr err = AEGetParamDesc(range, keys[i], typeObjectSpecifier, boundary.get()))
                return err;
            if (OSErr err = AEGetParamPtr(boundary.get(), keyAEKeyData, typeSInt32, nullptr, &bounds[i],
                                          sizeof bounds[i], nullptr))
                return err;
        }
        // Both ends are 1-based and included. The three conditions together keep every index of
        // the loop inside the vector, and with no elements no range can pass.
        if (bounds[0] < 1 || bounds[1] > SInt32(elements.size()) || bounds[0] > bounds[1])
            return errAENoSuchObject;
        AECreateList(nullptr, 0, false, value);
        for (SInt32 index = bounds[0]; index <= bounds[1]; ++index) {
            AEDesc token{typeNull, nullptr};
            MakeToken(kNodeToken, elements[size_t(index - 1)], 0, &token);
            // Index 0 appends to the list, which keeps the tokens in element order.
            AEPutDesc(value, 0, &token);
            // The plain descriptor call leaves the serial in the live set, so that its one counted
            // disposal comes when the list is given to AEDisposeToken.
            AEDisposeDesc(&token);  // the list holds the copy; same serial
        }
        return noErr;
    }

    // Text of an operand: a node's name, a name property, or text.
    std::string ValueOf(const AEDesc* operand) const {
        // Answers the node's name for any token, whichever property it holds, so a property token
        // and a node token of the same paragraph compare alike. A mark token gives the name of its
        // container.
        if (IsOwnToken(operand))
            return NodeAt(DataOf(operand).node).name;
        return Bytes(operand);
    }

    // An operator it does not know is declined with errAEEventNotHandled, while the failing
    // operator gives a different error, so a test can tell a real failure from a refusal. The
    // result is left unset in both cases.
    OSErr Compare(DescType op, const AEDesc* first, const AEDesc* second, Boolean* result) {
        ++compares;
        std::string left = ValueOf(first), right = ValueOf(second);
        if (op == FourCharCodeFromText("=   "))
            *result = left == right;
        else if (op == FourCharCodeFromText("bgwt"))
            *result = left.rfind(right, 0) == 0;
        else if (op == kFailingOperator)
            return errAEWrongDataType;
        else
            return errAEEventNotHandled;
        return noErr;
    }

    // Counts through the same Elements call that ByIndex uses, so the indexes from 1 up to this
    // count are exactly those the accessor accepts.
    OSErr Count(DescType desiredClass, const AEDesc* container, long* result) const {
        SInt32 node = 0;
        if (!ContainerNode(container, &node))
            return errAEWrongDataType;
        *result = long(Elements(node, desiredClass).size());
        return noErr;
    }

    // Declining a foreign descriptor is part of what is tested, as the library then has to dispose
    // it by itself.
    OSErr Dispose(AEDesc* token) {
        if (!IsOwnToken(token))
            return errAEEventNotHandled;
        // The serial must be read first, because AEDisposeDesc releases the data it is stored in.
        SInt32 serial = DataOf(token).serial;
        // A second disposal of the same serial changes nothing in the live set and shows up only
        // as a count of 2 here.
        ++disposals[serial];
        live.erase(serial);
        return AEDisposeDesc(token);
    }

    // The token made here stands for the container whose elements will be marked, not for any one
    // of them.
    OSErr GetMarkToken(const AEDesc* container, AEDesc* result) {
        SInt32 node = 0;
        if (!markingHandled)
            return errAEEventNotHandled;
        if (!ContainerNode(container, &node))
            return errAEWrongDataType;
        return MakeToken(kMarkToken, node, 0, result);
    }

    OSErr Mark(const AEDesc* token, long index) {
        if (!markingHandled)
            return errAEEventNotHandled;
        marks.push_back({DataOf(token).node, index});
        return noErr;
    }

    // Every token made was disposed exactly once, and none is left.
    void ExpectAllDisposedOnce() const {
        // Two checks are needed: the live set shows tokens that were not disposed, the counts show
        // those disposed more than once.
        EXPECT_TRUE(live.empty()) << live.size() << " tokens leaked";
        for (const auto& [serial, times] : disposals)
            EXPECT_EQ(1, times) << "token " << serial;
    }

private:
    std::vector<Node> fNodes;
    // Not reset between resolutions, so a serial is not used twice in one test and old entries in
    // the counts cannot hide a new fault.
    SInt32 fNextSerial = 1;
};

FakeApplication* FakeApplication::sCurrent = nullptr;

// Uses the refcon given at installation rather than sCurrent, so these tests also depend on the
// library handing the refcon through.
OSErr AccessorProc(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType keyForm,
                   const AEDesc* keyData, AEDesc* value, SRefCon refcon) {
    return static_cast<FakeApplication*>(refcon)->Access(desiredClass, container, containerClass, keyForm, keyData,
                                                         value);
}
OSErr CompareProc(DescType op, const AEDesc* first, const AEDesc* second, Boolean* result) {
    return FakeApplication::sCurrent->Compare(op, first, second, result);
}
OSErr CountProc(DescType desiredClass, DescType, const AEDesc* container, long* result) {
    return FakeApplication::sCurrent->Count(desiredClass, container, result);
}
OSErr DisposeProc(AEDesc* token) { return FakeApplication::sCurrent->Dispose(token); }
OSErr GetMarkTokenProc(const AEDesc* container, DescType, AEDesc* result) {
    return FakeApplication::sCurrent->GetMarkToken(container, result);
}
OSErr MarkProc(const AEDesc* token, const AEDesc*, long index) { return FakeApplication::sCurrent->Mark(token, index); }
OSErr AdjustMarksProc(long, long, const AEDesc*) { return errAEEventNotHandled; }
// Gives out the address of the application's own descriptor; the library fills it in and ownership
// stays with the application.
OSErr GetErrDescProc(AEDesc** errDesc) {
    *errDesc = &FakeApplication::sCurrent->errorDesc;
    return noErr;
}

// An accessor that answers a token naming itself (for the table tests).
struct NamedToken {
    SInt32 which;
    SInt32 refcon;
};
// Each value of Which makes a separate function, so the table entries have different procedures
// and the token tells which of them ran. The refcon carries a small integer in place of an
// address.
template <SInt32 Which> OSErr NamedAccessor(DescType, const AEDesc*, DescType, DescType, const AEDesc*, AEDesc* value,
                                            SRefCon refcon) {
    NamedToken data{Which, SInt32(reinterpret_cast<intptr_t>(refcon))};
    return AECreateDesc(FourCharCodeFromText("whoo"), &data, sizeof data, value);
}

// GoogleTest builds a new fixture object for each test, so the node tree, the serials and the
// counts start afresh.
class AEObjectSupportTest : public ::testing::Test {
protected:
    // The application pointer is set before the callbacks that dereference it are installed. A
    // failed step ends the setup, since the later ones depend on it.
    void SetUp() override {
        FakeApplication::sCurrent = &app;
        ASSERT_EQ(noErr, AEObjectInit());
        ASSERT_EQ(noErr, AESetObjectCallbacks(CompareProc, CountProc, DisposeProc, GetMarkTokenProc, MarkProc,
                                              AdjustMarksProc, GetErrDescProc));
        // Wildcards for both class and container send every lookup without a closer entry to the
        // fake application.
        ASSERT_EQ(noErr, AEInstallObjectAccessor(typeWildCard, typeWildCard, AccessorProc, &app, false));
    }
    // The callbacks and the accessor must be gone before the app member is destroyed. The
    // removal's result is ignored because a test may already have removed the accessor.
    void TearDown() override {
        AERemoveObjectAccessor(typeWildCard, typeWildCard, nullptr, false);
        AESetObjectCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        FakeApplication::sCurrent = nullptr;
    }

    // A specifier from AEBuild text.
    static void Build(AEDesc* out, const std::string& text) {
        // The text is itself the AEBuild format and no arguments follow it, so it must not contain
        // an @ placeholder.
        AEBuildError error{};
        ASSERT_EQ(noErr, AEBuildDesc(out, &error, text.c_str())) << text << " at " << error.fErrorPos;
    }

    // Resolves, checks the answer and gives back the token (owned by the caller).
    OSErr Resolve(const std::string& text, SInt16 flags, AEDesc* token) {
        Desc specifier;
        Build(specifier.get(), text);
        return AEResolve(specifier.get(), flags, token);
    }

    // List items are numbered from 1. The wildcard type takes each item as it is, since coercing
    // it would lose the token type that ValueOf relies on.
    std::vector<std::string> NamesInList(const AEDesc* list) {
        std::vector<std::string> names;
        long count = 0;
        EXPECT_EQ(noErr, AECountItems(list, &count));
        for (long i = 1; i <= count; ++i) {
            Desc item;
            EXPECT_EQ(noErr, AEGetNthDesc(list, i, typeWildCard, nullptr, item.get()));
            names.push_back(app.ValueOf(item.get()));
        }
        return names;
    }

    FakeApplication app;
};

// An absolute ordinal in AEBuild text (the data is kept in host byte order).
std::string Ordinal(DescType ordinal) {
    // Writes each byte as two hexadecimal digits, high half first, so a byte 0x6C becomes "6C" and
    // an ordinal gives eight digits.
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "abso(«";
    for (char byte : Raw(ordinal)) {
        text += kDigits[(UInt8(byte) >> 4) & 0xF];
        text += kDigits[UInt8(byte) & 0xF];
    }
    return text + "»)";
}

// The usual container of the paragraph tests. Resolving a paragraph through it normally takes two
// accessor calls, one for the document and one for the paragraph.
const std::string kAlpha = "obj{want:type(docu),from:null(),form:name,seld:“alpha”}";
std::string ParagraphOfAlpha(const std::string& form, const std::string& keyData) {
    return "obj{want:type(cpar),from:" + kAlpha + ",form:" + form + ",seld:" + keyData + "}";
}
// The key is a bare test without an index, which the library treats as a request for all matching
// paragraphs.
std::string TestOfAlpha(const std::string& test) {
    return "obj{want:type(cpar),from:" + kAlpha + ",form:test,seld:" + test + "}";
}
// The name of the paragraph under examination compared with text.
std::string NameTest(const std::string& op, const std::string& text) {
    // The exmn() container stands for whichever paragraph is being tested. The operator goes
    // between quotes as a four-character code, so short ones need their padding, as in "=   ".
    return "cmpd{relo:'" + op + "',obj1:obj{want:type(prop),from:exmn(),form:prop,seld:type(pnam)},obj2:“" + text +
           "”}";
}

}  // namespace

// ---------------------------------------------------------------------------
// The accessor table

TEST_F(AEObjectSupportTest, AccessorsAreFoundExactlyThenByWildcards) {
    const DescType words = FourCharCodeFromText("cwor");
    // The three entries go in from the closest match to the loosest: exact class and container,
    // any class with the exact container, exact class with any container. Each refcon is 10 plus
    // the accessor's number.
    AEInstallObjectAccessor(words, typeNull, NamedAccessor<1>, reinterpret_cast<SRefCon>(11), false);
    // Installed with the system flag set but removed below with it clear, so the test passes only
    // if both reach the same entry.
    AEInstallObjectAccessor(typeWildCard, typeNull, NamedAccessor<2>, reinterpret_cast<SRefCon>(12), true);
    AEInstallObjectAccessor(words, typeWildCard, NamedAccessor<3>, reinterpret_cast<SRefCon>(13), false);
    const std::string wordOne = "obj{want:type(cwor),from:null(),form:indx,seld:1}";
    // Each removal uncovers the next entry in order; the last one is the fixture's.
    const std::pair<DescType, DescType> removals[] = {{words, typeNull}, {typeWildCard, typeNull}, {words, typeWildCard}};
    for (SInt32 expected = 1; expected <= 3; ++expected) {
        Desc token;
        ASSERT_EQ(noErr, Resolve(wordOne, kAEIDoMinimum, token.get()));
        ASSERT_EQ(FourCharCodeFromText("whoo"), token.type());
        auto data = Scalar<NamedToken>(token.get());
        EXPECT_EQ(expected, data.which);
        EXPECT_EQ(10 + expected, data.refcon);
        // Naming a procedure other than the installed one must fail and leave the entry in place;
        // the call with a null procedure then removes it.
        EXPECT_EQ(errAEAccessorNotFound, AERemoveObjectAccessor(removals[expected - 1].first,
                                                                removals[expected - 1].second, NamedAccessor<9>, false));
        EXPECT_EQ(noErr, AERemoveObjectAccessor(removals[expected - 1].first, removals[expected - 1].second,
                                                nullptr, false));
    }
    Desc token;
    ASSERT_EQ(errAENoSuchObject, Resolve(wordOne, kAEIDoMinimum, token.get()));  // the fixture's: no words
    EXPECT_EQ(typeNull, token.type());
}

TEST_F(AEObjectSupportTest, GetAccessorAnswersTheExactEntryOnly) {
    OSLAccessorUPP accessor = nullptr;
    SRefCon refcon = nullptr;
    ASSERT_EQ(noErr, AEGetObjectAccessor(typeWildCard, typeWildCard, &accessor, &refcon, false));
    EXPECT_EQ(&AccessorProc, accessor);
    EXPECT_EQ(&app, refcon);
    // The wildcard entry would serve this class during a resolve, but the lookup function does not
    // fall back to it.
    EXPECT_EQ(errAEAccessorNotFound, AEGetObjectAccessor(kDocument, typeNull, &accessor, &refcon, false));
    EXPECT_EQ(paramErr, AEInstallObjectAccessor(kDocument, typeNull, nullptr, nullptr, false));

    // Removal succeeds here because the named procedure is the installed one, which leaves the
    // table with nothing that fits.
    AERemoveObjectAccessor(typeWildCard, typeWildCard, AccessorProc, false);
    Desc token;
    EXPECT_EQ(errAEAccessorNotFound, Resolve(kAlpha, kAEIDoMinimum, token.get()));
    EXPECT_EQ(errAEAccessorNotFound, AEGetObjectAccessor(typeWildCard, typeWildCard, nullptr, nullptr, false));
}

// ---------------------------------------------------------------------------
// Walking specifiers

TEST_F(AEObjectSupportTest, NestedSpecifiersResolveFromTheApplicationOutwards) {
    struct Case {
        std::string specifier;
        DescType tokenType;
        std::string name;
    } cases[] = {
        {kAlpha, kNodeToken, "alpha"},
        {ParagraphOfAlpha("indx", "2"), kNodeToken, "two"},
        {ParagraphOfAlpha("indx", Ordinal(kAELast)), kNodeToken, "three"},
        {ParagraphOfAlpha("name", "“one”"), kNodeToken, "one"},
        {"obj{want:type(prop),from:" + ParagraphOfAlpha("indx", "1") + ",form:prop,seld:type(pnam)}", kPropertyToken,
         "one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.specifier);
        app.accesses.clear();
        AEDesc token{typeNull, nullptr};
        ASSERT_EQ(noErr, Resolve(c.specifier, kAEIDoMinimum, &token));
        EXPECT_EQ(c.tokenType, token.descriptorType);
        EXPECT_EQ(c.name, app.ValueOf(&token));
        // The document's token was needed only on the way to the paragraph, so the library must
        // already have disposed it.
        EXPECT_EQ(1u, app.live.size()) << "only the answer is left";
        EXPECT_EQ(noErr, AEDisposeToken(&token));
        EXPECT_EQ(typeNull, token.descriptorType);
    }
    app.ExpectAllDisposedOnce();

    // The first step sees the application; later ones the class and token of their container.
    app.accesses.clear();
    // This token is not handed to AEDisposeToken, so the disposal check has to come before it.
    Desc token;
    ASSERT_EQ(noErr, Resolve(ParagraphOfAlpha("indx", "2"), kAEIDoMinimum, token.get()));
    ASSERT_EQ(2u, app.accesses.size());
    EXPECT_EQ(kDocument, app.accesses[0].desiredClass);
    EXPECT_EQ(typeNull, app.accesses[0].containerType);
    EXPECT_EQ(typeNull, app.accesses[0].containerClass);
    EXPECT_EQ(FourCharCodeFromText("name"), app.accesses[0].keyForm);
    EXPECT_EQ(kParagraph, app.accesses[1].desiredClass);
    EXPECT_EQ(kNodeToken, app.accesses[1].containerType);
    EXPECT_EQ(kDocument, app.accesses[1].containerClass);
    EXPECT_EQ(formAbsolutePosition, app.accesses[1].keyForm);
}

TEST_F(AEObjectSupportTest, RangeRecordReachesTheAccessorUnchanged) {
    // Left open on purpose: each use appends the index and the closing brace. The ccnt() container
    // means the container of the range itself, here alpha.
    const std::string bound = "obj{want:type(cpar),from:ccnt(),form:indx,seld:";
    AEDesc token{typeNull, nullptr};
    ASSERT_EQ(noErr, Resolve(ParagraphOfAlpha("rang", "rang{star:" + bound + "2},stop:" + bound + "3}}"),
                             kAEIDoMinimum, &token));
    EXPECT_EQ(FourCharCodeFromText("rang"), app.accesses.back().keyForm);
    EXPECT_EQ((std::vector<std::string>{"two", "three"}), NamesInList(&token));
    EXPECT_EQ(noErr, AEDisposeToken(&token));  // every item of the list as a token
    app.ExpectAllDisposedOnce();

    // A range without its stop is refused before any accessor sees it.
    app.accesses.clear();
    EXPECT_EQ(errAEDescNotFound, Resolve(ParagraphOfAlpha("rang", "rang{star:" + bound + "2}}"), 0, &token));
    // The one call is for alpha; the paragraph step is refused before its accessor runs.
    EXPECT_EQ(1u, app.accesses.size());
    app.ExpectAllDisposedOnce();
}

TEST_F(AEObjectSupportTest, DeepChainsAreRefused) {
    // Covers the last depth allowed, the first one refused and one far beyond it.
    for (int levels : {kAEMaximumResolveDepth, kAEMaximumResolveDepth + 1, 300}) {
        SCOPED_TRACE(levels);
        Desc specifier;
        for (int i = 0; i < levels; ++i) {
            Desc key, outer;
            ASSERT_EQ(noErr, MakeSInt32(1, key.get()));
            ASSERT_EQ(noErr, CreateObjSpecifier(kDeep, specifier.get(), formAbsolutePosition, key.get(), false,
                                                outer.get()));
            // The chain is built from the inside out: the new specifier becomes the container of
            // the next round, and the first round starts from a null container, the application.
            std::swap(specifier.d, outer.d);
        }
        Desc token;
        OSErr err = AEResolve(specifier.get(), kAEIDoMinimum, token.get());
        if (levels <= kAEMaximumResolveDepth) {
            EXPECT_EQ(noErr, err);
            EXPECT_EQ(kNodeToken, token.type());
            // Each level makes one token and the last of them is the answer, so a chain of n
            // levels disposes n - 1 on the way.
            EXPECT_EQ(size_t(levels - 1), app.disposals.size()) << "every intermediate token";
        } else {
            EXPECT_EQ(errAENotAEDesc, err);
            EXPECT_EQ(typeNull, token.type());
        }
        AEDisposeToken(token.get());
        app.ExpectAllDisposedOnce();
        // Cleared so that the size compared in the next round counts that round's tokens alone.
        app.disposals.clear();
    }
}

TEST_F(AEObjectSupportTest, ResolvingAgainFromAnAccessorSharesTheBound) {
    Desc token;
    EXPECT_EQ(errAENotAEDesc, Resolve("obj{want:type(loop),from:null(),form:indx,seld:1}", 0, token.get()));
    // Every nested resolve makes one accessor call, so the calls add up to the depth limit. A
    // limit counted afresh for each AEResolve would never stop this recursion.
    EXPECT_EQ(size_t(kAEMaximumResolveDepth), app.accesses.size());
    EXPECT_EQ(typeNull, token.type());
}

// ---------------------------------------------------------------------------
// Whose tests

TEST_F(AEObjectSupportTest, WhoseTestGoesToTheAccessorWithIDoWhose) {
    const std::string test = NameTest("=   ", "two");
    AEDesc token{typeNull, nullptr};
    ASSERT_EQ(noErr, Resolve(TestOfAlpha(test), kAEIDoWhose, &token));
    EXPECT_EQ(kWhoseToken, token.descriptorType);
    EXPECT_EQ(FourCharCodeFromText("whos"), app.accesses.back().keyForm);
    // With kAEIDoWhose the library must leave the test to the application, so no comparison may
    // have happened.
    EXPECT_EQ(0, app.compares);

    const AEDesc* whose = app.lastWhoseKey.get();
    EXPECT_EQ(typeWhoseDescriptor, whose->descriptorType);
    DescType indexType = 0, ordinal = 0;
    // The wildcard type reads the index without coercion, so the type reported is the one the
    // library really stored.
    ASSERT_EQ(noErr, AEGetParamPtr(whose, FourCharCodeFromText("kidx"), typeWildCard, &indexType, &ordinal,
                                   sizeof ordinal, nullptr));
    EXPECT_EQ(typeAbsoluteOrdinal, indexType);
    EXPECT_EQ(kAEAll, ordinal);
    Desc passed, expected;
    ASSERT_EQ(noErr, AEGetParamDesc(whose, FourCharCodeFromText("ktst"), typeWildCard, passed.get()));
    Build(expected.get(), test);
    // The printed forms are compared to show that the test record arrives as it was written.
    EXPECT_EQ(AEPrintDescToString(expected.get()), AEPrintDescToString(passed.get()));
    AEDisposeToken(&token);
    app.ExpectAllDisposedOnce();
}

TEST_F(AEObjectSupportTest, LibraryEvaluatesWhoseTestsWithoutIDoWhose) {
    // Fits two and three. Joined by AND with NOT "two", it leaves three alone.
    const std::string startsWithT = NameTest("bgwt", "t");
    struct Case {
        std::string test;
        std::vector<std::string> names;
    } cases[] = {
        {NameTest("=   ", "two"), {"two"}},
        {NameTest("=   ", "nothing"), {}},
        {"logi{logc:'AND ',term:[" + startsWithT + ",logi{logc:'NOT ',term:[" + NameTest("=   ", "two") + "]}]}",
         {"three"}},
        {"logi{logc:'OR  ',term:[" + NameTest("=   ", "one") + "," + NameTest("=   ", "three") + "]}",
         {"one", "three"}},
        {"cmpd{relo:'=   ',obj1:exmn(),obj2:“one”}", {"one"}},
        {"null()", {"one", "two", "three"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.test);
        AEDesc token{typeNull, nullptr};
        // Marking is asked for, but the application declines it, so the library has to fall back
        // to a list of matches.
        ASSERT_EQ(noErr, Resolve(TestOfAlpha(c.test), kAEIDoMarking, &token));
        EXPECT_EQ(typeAEList, token.descriptorType);
        EXPECT_EQ(c.names, NamesInList(&token));
        // Tokens of paragraphs that failed the test, of operands and of the container must be gone
        // by now. A test without matches leaves an empty list and no live token.
        EXPECT_EQ(c.names.size(), app.live.size()) << "only the matches are left";
        EXPECT_EQ(noErr, AEDisposeToken(&token));
        app.ExpectAllDisposedOnce();
    }
    // The examined paragraph, not the application, contains the operand's property.
    for (const AccessRecord& access : app.accesses) {
        if (access.desiredClass == cProperty) {
            EXPECT_EQ(kParagraph, access.containerClass);
        }
    }
}

TEST_F(AEObjectSupportTest, WhoseMatchesAreMarkedWhenTheApplicationMarks) {
    app.markingHandled = true;
    AEDesc token{typeNull, nullptr};
    ASSERT_EQ(noErr, Resolve(TestOfAlpha(NameTest("bgwt", "t")), kAEIDoMarking, &token));
    EXPECT_EQ(kMarkToken, token.descriptorType);
    ASSERT_EQ(2u, app.marks.size());
    EXPECT_EQ("alpha", app.ValueOf(&token)) << "marks the paragraphs of the document";
    // The index counts the matches and not the paragraphs: two is the second paragraph but the
    // first match.
    EXPECT_EQ(1, app.marks[0].second);
    EXPECT_EQ(2, app.marks[1].second);
    EXPECT_EQ(app.FindChild(app.FindChild(0, "alpha"), "two"), app.marks[0].first);
    EXPECT_EQ(app.FindChild(app.FindChild(0, "alpha"), "three"), app.marks[1].first);
    AEDisposeToken(&token);
    app.ExpectAllDisposedOnce();
}

TEST_F(AEObjectSupportTest, FailedWhoseEvaluationDisposesEveryToken) {
    // The second paragraph's comparison fails after the first one matched.
    const std::string test = "logi{logc:'OR  ',term:[" + NameTest("=   ", "one") + "," + NameTest("fail", "x") + "]}";
    Desc token;
    // Paragraph one satisfies the first term. Paragraph two does not, so its result depends on the
    // failing operator, at a time when a match is already held.
    EXPECT_EQ(errAEWrongDataType, Resolve(TestOfAlpha(test), kAEIDoMinimum, token.get()));
    EXPECT_EQ(typeNull, token.type());
    // Makes sure that tokens were made at all; with none, the check that follows would pass
    // without showing anything.
    EXPECT_FALSE(app.disposals.empty());
    app.ExpectAllDisposedOnce();

    // Without a count or compare callback the library cannot evaluate.
    AESetObjectCallbacks(nullptr, nullptr, DisposeProc, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(errAEEventNotHandled, Resolve(TestOfAlpha(NameTest("=   ", "one")), kAEIDoMinimum, token.get()));
    AESetObjectCallbacks(nullptr, CountProc, DisposeProc, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(errAEEventNotHandled, Resolve(TestOfAlpha(NameTest("=   ", "one")), kAEIDoMinimum, token.get()));
    app.ExpectAllDisposedOnce();
}

TEST_F(AEObjectSupportTest, DeepTestsAreRefused) {
    std::string test = NameTest("=   ", "one");
    // Wraps the comparison in 200 nested NOT records, which is deeper than the library agrees to
    // evaluate.
    for (int i = 0; i < 200; ++i)
        test = "logi{logc:'NOT ',term:[" + test + "]}";
    Desc token;
    EXPECT_EQ(errAENotAEDesc, Resolve(TestOfAlpha(test), kAEIDoMinimum, token.get()));
    EXPECT_EQ(typeNull, token.type());
    app.ExpectAllDisposedOnce();
}

// ---------------------------------------------------------------------------
// Errors

TEST_F(AEObjectSupportTest, ErrorTokenEndsTheWalkWithItsNumber) {
    const std::string broken = "obj{want:type(docu),from:null(),form:name,seld:“broken”}";
    Desc token;
    app.accesses.clear();
    // The accessor itself succeeded; the result comes from the error number inside the token it
    // returned.
    EXPECT_EQ(errAEIllegalIndex,
              Resolve("obj{want:type(cpar),from:" + broken + ",form:indx,seld:1}", kAEIDoMinimum, token.get()));
    // Unlike the other failures, this one leaves the token with the caller, because it carries the
    // message.
    EXPECT_EQ(kErrorToken, token.type());
    EXPECT_EQ(1u, app.accesses.size()) << "no accessor after the error token";
    Desc message;
    ASSERT_EQ(noErr, AEGetParamDesc(token.get(), keyErrorString, typeChar, message.get()));
    EXPECT_EQ("broken node", Bytes(message.get()));
    // The application's error descriptor names the step that failed.
    Desc expected;
    Build(expected.get(), broken);
    EXPECT_EQ(AEPrintDescToString(expected.get()), AEPrintDescToString(&app.errorDesc));
    app.ExpectAllDisposedOnce();
}

TEST_F(AEObjectSupportTest, MalformedSpecifiersAnswerErrorsAndLeakNothing) {
    // The cases run from missing or wrongly typed fields, through steps the accessor refuses, to
    // faults inside whose tests. Index 9, for example, has the right form but alpha has only three
    // paragraphs.
    struct Case {
        std::string specifier;
        OSErr expected;
    } cases[] = {
        {"obj{from:null(),form:indx,seld:1}", errAEDescNotFound},
        {"obj{want:type(docu),from:null(),seld:1}", errAEDescNotFound},
        {"obj{want:type(docu),from:null(),form:indx}", errAEDescNotFound},
        {"obj{want:type(docu),form:indx,seld:1}", errAEDescNotFound},
        {"obj{want:“document”,from:null(),form:indx,seld:1}", errAECoercionFail},
        {"obj{want:'shor'(«0001»),from:null(),form:indx,seld:1}", errAECoercionFail},
        {"obj(«00000000»)", errAENotAEDesc},
        {"obj{want:type(cpar),from:“alpha”,form:indx,seld:1}", errAENotAnObjSpec},
        {"“not a specifier”", errAENotAnObjSpec},
        {"obj{want:type(prop),from:exmn(),form:prop,seld:type(pnam)}", errAEWrongDataType},  // no test here
        {ParagraphOfAlpha("indx", "9"), errAENoSuchObject},
        {ParagraphOfAlpha("name", "“half made”"), errAENoSuchObject},
        {ParagraphOfAlpha("rele", "next"), errAEEventNotHandled},
        {ParagraphOfAlpha("rang", "2"), errAENotAEDesc},
        {TestOfAlpha("17"), errAEBadTestKey},
        {TestOfAlpha("cmpd{relo:'=   ',obj1:exmn()}"), errAEDescNotFound},
        {TestOfAlpha("cmpd{obj1:exmn(),obj2:exmn()}"), errAEDescNotFound},
        {TestOfAlpha("logi{logc:'XOR ',term:[]}"), errAENoSuchLogical},
        {TestOfAlpha("logi{logc:'NOT ',term:[null(),null()]}"), errAEWrongNumberArgs},
        {TestOfAlpha("logi{logc:'AND ',term:[]}"), errAEWrongNumberArgs},
        {TestOfAlpha("logi{logc:'OR  ',term:null()}"), errAENotAEDesc},
        {TestOfAlpha("logi{logc:'AND ',term:[17]}"), errAEBadTestKey},
        {TestOfAlpha("cmpd{relo:'=   ',obj1:obj{want:type(prop),from:exmn(),form:prop},obj2:“x”}"),
         errAEDescNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.specifier);
        Desc token;
        EXPECT_EQ(c.expected, Resolve(c.specifier, kAEIDoMinimum, token.get()));
        // Holds for the "half made" case too, where the accessor had already filled in the token
        // before failing.
        EXPECT_EQ(typeNull, token.type());
        EXPECT_NE(typeNull, app.errorDesc.descriptorType) << "the failing step is reported";
        // Emptied so that the next case has to report its own failure and cannot pass on the
        // descriptor left by this one.
        AEDisposeDesc(&app.errorDesc);
        app.ExpectAllDisposedOnce();
    }
    EXPECT_EQ(paramErr, AEResolve(nullptr, 0, nullptr));
}

TEST_F(AEObjectSupportTest, ErrorDescriptorNamesTheInnermostFailingStep) {
    const std::string missing = "obj{want:type(docu),from:null(),form:name,seld:“missing”}";
    Desc token;
    // The paragraph step depends on the document step, so the error descriptor must hold the inner
    // document specifier and not the whole one.
    EXPECT_EQ(errAENoSuchObject, Resolve("obj{want:type(cpar),from:" + missing + ",form:indx,seld:1}", 0, token.get()));
    Desc expected;
    Build(expected.get(), missing);
    EXPECT_EQ(AEPrintDescToString(expected.get()), AEPrintDescToString(&app.errorDesc));
}

// ---------------------------------------------------------------------------
// Disposing tokens

TEST_F(AEObjectSupportTest, DisposeTokenFallsBackToTheDescriptorLayer) {
    AEDesc foreign{typeNull, nullptr};
    // Plain text is not one of the application's token types, so its Dispose answers
    // errAEEventNotHandled.
    ASSERT_EQ(noErr, MakeText(typeChar, "not a token of the application", &foreign));
    EXPECT_EQ(noErr, AEDisposeToken(&foreign));  // the callback declines
    EXPECT_EQ(typeNull, foreign.descriptorType);
    EXPECT_EQ(nullptr, foreign.dataHandle);

    // With no dispose callback at all, the outcome must be the same as when the callback declines.
    AESetObjectCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(noErr, MakeText(typeChar, "no callback", &foreign));
    EXPECT_EQ(noErr, AEDisposeToken(&foreign));
    EXPECT_EQ(nullptr, foreign.dataHandle);
    EXPECT_EQ(paramErr, AEDisposeToken(nullptr));
}
