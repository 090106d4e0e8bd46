// Type lists and property references: forwarding to the owner, the guard
// against endless forwarding, nested forms over lists, specifiers.

#include "scripting/AEProperty.h"

#include "foundation/ObjectRef.h"
#include "scripting/AETypeList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/CAEStream.h"

#include "ScriptingTestSupport.h"

#include <new>
#include <string>
#include <vector>

using namespace scripting_test;

namespace {

// Tests type lists, property references and the value protocol beneath them. The sample tree is an
// application that contains three named documents, also reachable as one list. A document handles
// its name itself and leaves other properties to the base class. GetProperty yields a reference,
// and reading or writing it goes back to the owner's GetPropertyData or SetProperty, where a
// document notes the flags for the tests to check. A test that needs the tree builds its own, so
// changes do not carry over.
constexpr DescType kClassApplication = FourCharCodeFromText("capp");
constexpr DescType kClassDocument = FourCharCodeFromText("docu");
constexpr DescType kPropertyUnknown = FourCharCodeFromText("zzzz");

template <class T, class... Args> SmartPtr<T> Make(Args&&... args) {
    return SmartPtr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

// The root: its specifier is the empty ('null') container.
class TestApplication : public AEValue {
public:
    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindObject | kAEKindSingle; }
    DescType GetClass() override { return kClassApplication; }
    bool MakeSpecifier(CAEObjectSpecifier& out, AEFlags, void*, AEValue*) override {
        // The chain of containers ends here: an emptied specifier is the 'null' container seen
        // innermost in the printed forms.
        out.Dispose();
        return true;
    }
};

// A document with a name ('pnam') and an index among the application's documents.
class TestDocument : public AEValue {
public:
    TestDocument(AEValue* application, SInt32 index, CFStringRef name)
        : fApplication(application), fIndex(index), fName(name) {}

    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindObject | kAEKindSingle; }
    DescType GetClass() override { return kClassDocument; }
    bool IsKindOfClass(DescType cls) override { return cls == kClassDocument || AEValue::IsKindOfClass(cls); }
    SmartPtr<AEValue> GetContainer(OSErr) override { return fApplication; }
    bool MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                          AEValue* via) override {
        // Only the plain case is built here; a given key or a via value is left to the base class.
        if (key || via)
            return AEValue::MakeKeySpecifier(inout, key, flags, context, via);
        CAETempDesc index;
        index.SetSInt32(fIndex);
        // inout serves twice: it comes in holding the container's specifier and goes out holding
        // the document's, wrapped around it. Document 2 under the application becomes want docu,
        // from 'null', form indx, seld 2.
        CAEObjectSpecifier::Create(inout, kClassDocument, formAbsolutePosition, index, inout);
        return true;
    }
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override {
        if (prop != pName)
            return AEValue::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
        // Either output may be null when the caller wants just one of the facts.
        if (outType)
            *outType = typeUnicodeText;
        if (outSize)
            *outSize = 255;
        return kAEKindSingle | kAEKindData;
    }
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override {
        // Counted before the property code is looked at, so that requests for unknown properties
        // show up too; the test of endless forwarding depends on this.
        ++fPropertyRequests;
        fLastFlags = flags;
        if (prop != pName)
            return AEValue::GetPropertyData(prop, out, desired, flags, context, requested);
        // The return value doubles as the answer: a type code for data, zero for none.
        return out.SetCFString(fName);
    }
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override {
        if (prop != pName)
            return AEValue::SetProperty(prop, value, flags, context);
        // Flags are noted only for the name, after the code check, so fLastFlags keeps its value
        // when another property is passed to the base class.
        fLastFlags = flags;
        // CopyCFString hands over ownership and ObjectRef keeps a reference of its own, so the
        // local one is released after the assignment.
        CFStringRef name = CAEDesc::Over(value).CopyCFString(0);
        fName = ObjectRef<CFStringRef>(name);
        CFRelease(name);
        return true;
    }
    bool SetPropertyPtr(DescType prop, const void* data, Size size, DescType type, AEFlags flags,
                        void* context) override {
        // Wraps the raw bytes in a descriptor and so ends in SetProperty above, which stays the
        // one place where the name changes.
        return SetPropertyPtrViaDesc(prop, data, size, type, flags, context);
    }
    bool SetPropertyFromValue(DescType prop, AEValue* source, AEFlags flags) override {
        CAETempDesc data;
        // Stops at the first failure: a null source, or a source whose GetData returns zero, gives
        // false and leaves the property alone.
        return source && source->GetData(data, typeWildCard, flags, nullptr) && SetProperty(prop, data, flags, nullptr);
    }

    SmartPtr<AEValue> fApplication;
    SInt32 fIndex;
    ObjectRef<CFStringRef> fName;
    int fPropertyRequests = 0;
    AEFlags fLastFlags = 0;
};

// The documents as one list value.
class TestDocumentList : public AEValue {
public:
    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindObject | kAEKindList; }
    long CountItems() override { return long(fDocuments.size()); }
    SmartPtr<AEValue> GetItem(long index, AEFlags flags, DescType, AETypeList*) override {
        // Negative indexes count from the end: with three documents -1 becomes 3 and -3 becomes 1.
        // -4 becomes 0 and fails the range check, as does a plain 0.
        if (index < 0)
            index += CountItems() + 1;
        if (index < 1 || index > CountItems()) {
            RaiseOrReturn(index, flags, errAEIndexTooLarge);
            return nullptr;
        }
        return fDocuments[size_t(index - 1)].Get();
    }

    std::vector<SmartPtr<TestDocument>> fDocuments;
};

// Builds the sample tree. The list holds the documents and each document holds the application,
// which points back at neither, so the smart pointers form no cycle.
struct Documents {
    Documents() {
        application = Make<TestApplication>();
        list = Make<TestDocumentList>();
        CFStringRef names[] = {CFSTR("alpha"), CFSTR("beta"), CFSTR("gamma")};
        // i runs from 0 while document indexes start at 1, so alpha gets index 1 and gamma index
        // 3, matching their places in the list.
        for (SInt32 i = 0; i < 3; ++i)
            list->fDocuments.push_back(Make<TestDocument>(application.Get(), i + 1, names[i]));
    }
    TestDocument& Document(int index) { return *list->fDocuments[size_t(index - 1)]; }

    SmartPtr<TestApplication> application;
    SmartPtr<TestDocumentList> list;
};

// Gives "(none)" when there is no data, so a missing value fails a comparison instead of looking
// like an empty name.
std::string TextOf(AEValue& value, AEFlags flags = 0) {
    CAETempDesc data;
    if (!value.GetData(data, typeUnicodeText, flags, nullptr))
        return "(none)";
    return Utf8(data.CopyCFString(0));
}

}  // namespace

// ---------------------------------------------------------------------------
// Type lists

TEST(AETypeListTest, ZeroTerminatedListsCountAndIndex) {
    const DescType codes[] = {pName, FourCharCodeFromText("pidx"), 0};
    CDescTypeList list(codes);
    // Two codes are counted, the closing zero is not: -1 maps to the second code and -2 to the
    // first. 0, 3 and -3 fall outside and give zero rather than an error.
    EXPECT_EQ(2, list.Count());
    EXPECT_EQ(FourCharCodeFromText("pidx"), list.Get(-1, 0));
    EXPECT_EQ(DescType(pName), list.Get(-2, 0));
    EXPECT_EQ(0u, list.Get(3, 0));
    EXPECT_EQ(0u, list.Get(0, 0));
    EXPECT_EQ(0u, list.Get(-3, 0));
    EXPECT_EQ(DescType(pName), list.GetFirst());

    CDescTypeList none(nullptr);
    EXPECT_EQ(0, none.Count());
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(DescType(typeWildCard), none.GetFirst());

    CDescType single(typeSInt32);
    EXPECT_EQ(1, single.Count());
    EXPECT_EQ(typeSInt32, single.Get(1, 0));
    EXPECT_EQ(typeSInt32, single.Get(-1, 0));
    EXPECT_EQ(0u, single.Get(2, 0));
}

TEST(AETypeListTest, WhatAListAccepts) {
    const DescType empty[] = {0};
    const DescType text[] = {typeChar, 0};
    const DescType textOrAny[] = {typeChar, typeWildCard, 0};
    const DescType textOrBest[] = {typeChar, typeBest, 0};
    // An empty list accepts Unicode text though it has no wildcard of its own; a list naming just
    // typeChar does not, until a wildcard or typeBest joins it.
    struct Case {
        const DescType* codes;
        bool acceptsUnicode, containsText, hasWildcard;
    } cases[] = {
        {empty, true, false, false},
        {text, false, true, false},
        {textOrAny, true, true, true},
        {textOrBest, true, true, true},
    };
    for (const auto& c : cases) {
        CDescTypeList list(c.codes);
        EXPECT_EQ(c.acceptsUnicode, list.Accepts(typeUnicodeText)) << list.Count();
        EXPECT_EQ(c.containsText, list.Contains(typeChar)) << list.Count();
        EXPECT_EQ(c.hasWildcard, list.HasWildcard()) << list.Count();
    }
}

// ---------------------------------------------------------------------------
// Property references

TEST(AEPropertyTest, DataComesFromTheOwnersPropertyTable) {
    Documents docs;
    TestDocument& document = docs.Document(2);
    SmartPtr<AEValue> name = document.GetProperty(pName, 0, nullptr, nullptr);
    ASSERT_TRUE(name);
    EXPECT_EQ("beta", TextOf(*name));
    EXPECT_NE(0u, document.fLastFlags & kAEFlagViaProperty);

    // The buffer has room for the four letters and no terminator, so the string below is built
    // with an explicit length.
    char buffer[4] = {};
    Size actual = 0;
    EXPECT_EQ(typeChar, name->GetDataPtr(buffer, sizeof buffer, typeChar, 0, &actual, nullptr));
    EXPECT_EQ(4, actual);
    EXPECT_EQ(std::string("beta"), std::string(buffer, 4));

    SmartPtr<AEValue> cls = document.GetProperty(pClass, 0, nullptr, nullptr);
    CAETempDesc data;
    EXPECT_EQ(typeType, cls->GetData(data, typeWildCard, 0, nullptr));
    EXPECT_EQ(kClassDocument, data.GetFourByteValue(typeType, 0));
    SmartPtr<AEValue> best = document.GetProperty(pBestType, 0, nullptr, nullptr);
    EXPECT_EQ(typeType, best->GetData(data, typeWildCard, 0, nullptr));
    EXPECT_EQ(DescType(typeWildCard), data.GetFourByteValue(typeType, 0));

    // The container of a property is its owner, whatever error is asked for.
    EXPECT_EQ(&document, name->GetContainer(errAENoSuchObject).Get());
    EXPECT_FALSE(name->IsList());
}

TEST(AEPropertyTest, AnUnknownPropertyEndsAfterOneForwardingWithoutData) {
    Documents docs;
    TestDocument& document = docs.Document(1);
    SmartPtr<AEValue> unknown = document.GetProperty(kPropertyUnknown, 0, nullptr, nullptr);
    ASSERT_TRUE(unknown);
    CAETempDesc data;
    // The reference asks the owner, whose base class finds nothing. The forwarding flag must then
    // stop the owner from making a fresh reference and asking itself again; the single counted
    // request proves it.
    EXPECT_EQ(0u, unknown->GetData(data, typeWildCard, 0, nullptr));
    EXPECT_EQ(1, document.fPropertyRequests);
    EXPECT_TRUE(data.IsNull());
    SInt32 value = 0;
    EXPECT_EQ(0u, unknown->GetDataPtr(&value, sizeof value, typeSInt32, 0, nullptr, nullptr));

    // Asked through the owner's own typed path, the same.
    EXPECT_EQ(0u, document.GetPropertyData(kPropertyUnknown, data, typeWildCard, 0, nullptr, nullptr));

    // Under the forwarding flag only the container answers.
    EXPECT_FALSE(document.GetProperty(pName, kAEFlagViaProperty, nullptr, nullptr));
    EXPECT_EQ(docs.application.Get(), document.GetProperty(pContainer, kAEFlagViaProperty, nullptr, nullptr).Get());
}

TEST(AEPropertyTest, SettingGoesToTheOwner) {
    Documents docs;
    TestDocument& document = docs.Document(3);
    SmartPtr<AEValue> name = document.GetProperty(pName, 0, nullptr, nullptr);
    CAETempDesc text;
    text.SetCFString(CFSTR("renamed"));
    EXPECT_TRUE(name->SetData(text, kAEFlagFromScript));
    EXPECT_EQ("renamed", CFStringGetUTF8(document.fName));
    // The caller's flag is passed on and the forwarding flag added to it.
    EXPECT_EQ(kAEFlagFromScript | kAEFlagViaProperty, document.fLastFlags);

    EXPECT_TRUE(name->SetDataPtr("raw", 3, typeChar, 0));
    EXPECT_EQ("raw", CFStringGetUTF8(document.fName));

    // Copies the value behind one document's name reference into another's: alpha is read as data
    // from document 1 and then set on document 3.
    SmartPtr<AEValue> source = docs.Document(1).GetProperty(pName, 0, nullptr, nullptr);
    EXPECT_TRUE(name->SetDataFromValue(source, 0));
    EXPECT_EQ("alpha", CFStringGetUTF8(document.fName));

    SmartPtr<AEValue> unknown = document.GetProperty(kPropertyUnknown, 0, nullptr, nullptr);
    EXPECT_FALSE(unknown->SetData(text, 0));
}

TEST(AEPropertyTest, AllPropertiesAreSetInTurn) {
    Documents docs;
    TestDocument& document = docs.Document(1);
    CAETempRecord record;
    record.PutCFString(pName, CFSTR("from record"), 0);
    // pAll does not reach the name branch of SetProperty: the base class walks the record's
    // entries and sets each of them on the document.
    EXPECT_TRUE(document.SetProperty(pAll, record, 0, nullptr));
    EXPECT_EQ("from record", CFStringGetUTF8(document.fName));

    CAETempRecord empty;
    EXPECT_FALSE(document.SetAllProperties(empty, 0, nullptr));

    CAETempRecord unknownFirst;
    // The refused entry goes in first on purpose, as only then can the checks tell stopping at it
    // from carrying on past it.
    unknownFirst.PutSInt32(kPropertyUnknown, 1, 0);
    unknownFirst.PutCFString(pName, CFSTR("second"), 0);
    EXPECT_EQ(errAENoSuchObject, RaisedStatus([&] { document.SetAllProperties(unknownFirst, 0, nullptr); }));
    EXPECT_EQ("from record", CFStringGetUTF8(document.fName));  // nothing after the refused entry
    // With kAEFlagQuiet the refusal no longer raises, the walk goes on to the name, and one
    // success is enough for true.
    EXPECT_TRUE(document.SetAllProperties(unknownFirst, kAEFlagQuiet, nullptr));
    EXPECT_EQ("second", CFStringGetUTF8(document.fName));
}

TEST(AEPropertyTest, ThePropertyOfAListIsTheListOfTheProperties) {
    Documents docs;
    SmartPtr<AEValue> names = docs.list->GetProperty(pName, 0, nullptr, nullptr);
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->IsList());  // the list does not know the property: its own arity

    SmartPtr<AEValue> second = names->GetItem(2, 0, typeWildCard, nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ("beta", TextOf(*second));
    // The list has three items. Even with kAEFlagQuiet, asking for one that is not there ends in a
    // nil reference error.
    EXPECT_EQ(kNilObjectReferenceErr, RaisedStatus([&] { names->GetItem(9, kAEFlagQuiet, typeWildCard, nullptr); }));

    std::vector<std::string> seen;
    long visited = 0;
    int status = names->ForEachItem(
        [&](AEValue* property, AEFlags, void*) {
            seen.push_back(TextOf(*property));
            return kAEValueStatusContinue;
        },
        0, nullptr, nullptr, &visited);
    EXPECT_EQ(kAEValueStatusContinue, status);
    EXPECT_EQ((std::vector<std::string>{"alpha", "beta", "gamma"}), seen);
    EXPECT_EQ(3, visited);

    CAETempDesc out;
    // What the callback writes is collected as one item of out per call, so three names come back
    // as a list in document order.
    status = names->ForEachItemEx(
        [](AEValue* property, CAEDesc& into, DescType desired, AEFlags flags, void*, AETypeList* requested) {
            return property->GetData(into, desired, flags, requested) ? kAEValueStatusContinue
                                                                     : kAEValueStatusNoSuchObject;
        },
        out, typeUnicodeText, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(kAEValueStatusContinue, status);
    EXPECT_EQ("[utxt(" AE_TEXT("alpha") "), utxt(" AE_TEXT("beta") "), utxt(" AE_TEXT("gamma") ")]", Print(out));

    // A stop status from the callback ends the walk.
    seen.clear();
    status = names->ForEachItem(
        [&](AEValue* property, AEFlags, void*) {
            seen.push_back(TextOf(*property));
            // The second name returns a status other than continue; gamma is never visited and
            // ForEachItem passes that status back.
            return seen.size() == 2 ? kAEValueStatusNotHandled : kAEValueStatusContinue;
        },
        0, nullptr, nullptr, nullptr);
    EXPECT_EQ(kAEValueStatusNotHandled, status);
    EXPECT_EQ(2u, seen.size());
}

TEST(AEPropertyTest, ResolvedValuesAnswerInsteadOfTheOwner) {
    Documents docs;
    TestDocument& owner = docs.Document(1);
    SmartPtr<AEValue> found = docs.Document(2).GetProperty(pName, 0, nullptr, nullptr);
    // A value given as already resolved takes over the answers: the owner is document 1, but the
    // text is beta and document 1 is never asked.
    SmartPtr<AEProperty> reference = AEProperty::New(&owner, pName, nullptr, nullptr, 0, found);
    EXPECT_EQ("beta", TextOf(*reference));
    EXPECT_EQ(0, owner.fPropertyRequests);
    EXPECT_EQ(found.Get(), reference->GetResolved());
    EXPECT_EQ(&owner, reference->GetOwner());
    EXPECT_EQ(DescType(pName), reference->GetPropertyCode());
    EXPECT_EQ(kNilObjectReferenceErr, RaisedStatus([] { AEProperty::New(nullptr, pName, nullptr, nullptr, 0); }));
}

TEST(AEPropertyTest, SpecifierNamesThePropertyOfItsOwner) {
    Documents docs;
    SmartPtr<AEValue> name = docs.Document(2).GetProperty(pName, 0, nullptr, nullptr);
    CAEObjectSpecifier specifier;
    ASSERT_TRUE(name->MakeSpecifier(specifier, 0, nullptr, nullptr));
    specifier.ApplyCoercion();
    // Reads from the inside out: the null application, the document at index 2 within it, then the
    // property pnam of that document.
    EXPECT_EQ("obj{want:type(prop), from:obj{want:type(docu), from:'null'(), form:indx, seld:2}, form:prop, "
              "seld:type(pnam)}",
              Print(specifier));

    // Read back field by field.
    EXPECT_EQ(DescType(cProperty), specifier.GetDesiredClass());
    CAETempDesc key;
    EXPECT_EQ(DescType(formPropertyID), specifier.GetKeyFormAndData(key));
    EXPECT_EQ(DescType(pName), key.GetFourByteValue(typeType, 0));
    CAEObjectSpecifier container;
    ASSERT_TRUE(specifier.GetContainer(container));
    EXPECT_EQ(DescType(formAbsolutePosition), container.GetKeyForm());

    // Asked for its data as an object, a value answers its specifier.
    CAETempDesc data;
    EXPECT_EQ(typeObjectSpecifier, docs.Document(3).GetData(data, typeWildCard, 0, nullptr));
    EXPECT_EQ("obj{want:type(docu), from:'null'(), form:indx, seld:3}", Print(data));
}

// ---------------------------------------------------------------------------
// The base protocol the references rest on

TEST(AEValueBaseTest, SingleValuesAreTheirOwnOnlyItem) {
    Documents docs;
    TestDocument& document = docs.Document(1);
    EXPECT_EQ(1, document.CountItems());
    // Indexes 1 and -1 meet on the single item; 2 is out of range and raises, or gives null under
    // kAEFlagQuiet.
    EXPECT_EQ(&document, document.GetItem(1, 0, typeWildCard, nullptr).Get());
    EXPECT_EQ(&document, document.GetItem(-1, 0, typeWildCard, nullptr).Get());
    EXPECT_EQ(errAEIndexTooLarge, RaisedStatus([&] { document.GetItem(2, 0, typeWildCard, nullptr); }));
    EXPECT_FALSE(document.GetItem(2, kAEFlagQuiet, typeWildCard, nullptr));
    // kAEFlagQuiet covers a missing object, which is returned as a status, but not a failed
    // coercion, which is raised all the same.
    EXPECT_EQ(errAENoSuchObject, document.RaiseOrReturn(0, kAEFlagQuiet, errAENoSuchObject));
    EXPECT_EQ(errAECoercionFail, RaisedStatus([&] { document.RaiseOrReturn(0, kAEFlagQuiet, errAECoercionFail); }));

    EXPECT_TRUE(document.IsSingle());
    EXPECT_TRUE(document.IsObject());
    EXPECT_FALSE(docs.list->IsSingle());
    EXPECT_TRUE(docs.list->IsList());
    EXPECT_EQ(DescType(typeChar), document.ResolveRequestedType(typeCString, 0, nullptr));
    EXPECT_EQ(DescType(typeWildCard), document.ResolveRequestedType(0, 0, nullptr));
}

TEST(AEValueBaseTest, ListDataIsTheDataOfTheItems) {
    Documents docs;
    CAETempDesc data;
    EXPECT_EQ(typeAEList, docs.list->GetData(data, typeAEList, 0, nullptr));
    EXPECT_EQ(3, CAEList::Over(data.fDesc).CountItems());
    CAERecord last;
    // The last item is the specifier of gamma, read as a record so that its key data, the index 3,
    // can be checked.
    CAEList::Over(data.fDesc).GetNthDesc(-1, last, typeWildCard, 0);
    EXPECT_EQ(3, last.GetSInt32(keyAEKeyData, 0, 0));

    // Data written into a stream.
    CAEStream stream;
    // The stream must be open before data is written, and Close is what hands over the finished
    // descriptor.
    stream.Open();
    EXPECT_EQ(typeObjectSpecifier, docs.Document(1).WriteData(stream, typeObjectSpecifier, 0, nullptr));
    CAETempDesc written;
    stream.Close(written.Ptr());
    EXPECT_EQ(typeObjectSpecifier, written.GetType());

    // The leaves of the list.
    std::vector<SInt32> indexes;
    int status = docs.list->ApplyToLeaves(
        [&](AEValue* leaf, AEFlags, void*) {
            indexes.push_back(static_cast<TestDocument*>(leaf)->fIndex);
            return kAEValueStatusContinue;
        },
        0, nullptr, nullptr);
    EXPECT_EQ(kAEValueStatusContinue, status);
    EXPECT_EQ((std::vector<SInt32>{1, 2, 3}), indexes);
    status = docs.Document(2).ApplyToLeaves(
        [&](AEValue*, AEFlags, void*) { return kAEValueStatusNotHandled; }, kAEFlagAsList, nullptr, nullptr);
    EXPECT_EQ(kAEValueStatusNotHandled, status);  // a single value walked as a list is its own leaf
}

TEST(AEValueBaseTest, LoopsStopSwallowOrCarryOn) {
    Documents docs;
    int calls = 0;
    // Raises at the second document, so the call count shows how far each walk went: 2 when the
    // error ends it, 3 when kAEFlagContinueOnError swallows it and gamma still gets its turn.
    auto failing = [&](AEValue* item, AEFlags, void*) -> int {
        ++calls;
        if (static_cast<TestDocument*>(item)->fIndex == 2)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        return kAEValueStatusContinue;
    };
    EXPECT_EQ(errAENoSuchObject, RaisedStatus([&] { docs.list->ForEachItem(failing, 0, nullptr, nullptr, nullptr); }));
    EXPECT_EQ(2, calls);
    calls = 0;
    EXPECT_EQ(kAEValueStatusContinue,
              docs.list->ForEachItem(failing, kAEFlagContinueOnError, nullptr, nullptr, nullptr));
    EXPECT_EQ(3, calls);

    // An extended walk over the leaves collects their results.
    CAETempDesc names;
    // The leaves are the documents, so the callback asks each for its name; the three results form
    // one list.
    int status = docs.list->ApplyToLeavesEx(
        [](AEValue* leaf, CAEDesc& into, DescType, AEFlags flags, void* context, AETypeList* requested) {
            return leaf->GetPropertyData(pName, into, typeUnicodeText, flags, context, requested)
                       ? kAEValueStatusContinue
                       : kAEValueStatusNoSuchObject;
        },
        names, typeUnicodeText, 0, nullptr, nullptr);
    EXPECT_EQ(kAEValueStatusContinue, status);
    EXPECT_EQ(3, CAEList::Over(names.fDesc).CountItems());
}

TEST(AEValueBaseTest, AllPropertiesMakeOneRecord) {
    Documents docs;
    TestDocument& document = docs.Document(1);
    // The list mixes plain codes with ones treated apart. "c@#^" and pAll are left out of the
    // record, the unknown code stays in as type(msng), and the others keep the order of the list.
    const DescType codes[] = {pName, FourCharCodeFromText("c@#^"), pAll, kPropertyUnknown, pClass, 0};
    CDescTypeList list(codes);
    CAETempDesc record;
    EXPECT_EQ(typeAERecord, document.GetAllProperties(record, 0, &list, kClassDocument));
    EXPECT_EQ("{pnam:utxt(" AE_TEXT("alpha") "), zzzz:type(msng), pcls:type(docu)}", Print(record));

    // From a script only object properties enter the record.
    CAETempDesc objectsOnly;
    // None of the listed properties yields an object, so the record stays empty.
    document.GetAllProperties(objectsOnly, kAEFlagFromScript, &list, kClassDocument);
    EXPECT_EQ("{}", Print(objectsOnly));

    // Entries already there are replaced unless asked to keep them.
    CAETempRecord existing;
    // The number 1 under pnam differs in type from a real name, so it shows at once whether the
    // entry was replaced.
    existing.PutSInt32(pName, 1, 0);
    document.GetAllProperties(existing, kAEFlagKeepExisting, &list, kClassDocument);
    EXPECT_EQ(1, existing.GetSInt32(pName, 0, 0));

    // Without a list the class's properties come from the terminology: none for
    // a class it does not know; through a property reference as well.
    constexpr DescType kUnknownClass = FourCharCodeFromText("zzcl");
    CAETempDesc none;
    EXPECT_EQ(typeAERecord, document.GetAllProperties(none, 0, nullptr, kUnknownClass));
    EXPECT_EQ("{}", Print(none));
    SmartPtr<AEValue> all = docs.application->GetProperty(pAll, 0, nullptr, nullptr);
    CAETempDesc data;
    EXPECT_EQ(typeAERecord, all->GetData(data, typeWildCard, 0, nullptr)) << Print(data);
}
