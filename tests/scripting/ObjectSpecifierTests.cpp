// Object specifiers made level by level and taken apart again; key forms.

#include "ScriptingTestSupport.h"

#include "AppleEvents/AEPackObject.h"
#include "scripting/AEKeyForm.h"
#include "scripting/AEObjectSpecifierLevel.h"
#include "scripting/CAEObjectSpecifier.h"

using namespace scripting_test;


namespace {

// The specifiers in these tests are built and taken apart but not resolved, so the class codes
// need no real documents or words behind them.
constexpr DescType kDocument = FourCharCodeFromText("docu");
constexpr DescType kWord = FourCharCodeFromText("cwor");

// One decoded level: class, form and the key printed.
struct Level {
    DescType desiredClass;
    DescType form;
    // The key is kept as printed text, so two keys compare as plain strings and a mismatch can be
    // read in the failure message.
    std::string key;
};

// Reads just the level the descriptor itself holds, which is the one added last. Anything it
// stands inside stays in the container and needs DecodeContainer.
Level Decode(CAEObjectSpecifier& spec) {
    CAETempDesc key;
    DescType form = spec.GetKeyFormAndData(key);
    return {spec.GetDesiredClass(), form, Print(key)};
}

// Steps one level outward and decodes that. The check on GetContainer does not stop the test, so a
// specifier without a container goes on to be decoded as a null descriptor.
Level DecodeContainer(CAEObjectSpecifier& spec) {
    CAETempDesc container;
    EXPECT_TRUE(spec.GetContainer(container));
    CAEObjectSpecifier outer(container);
    return Decode(outer);
}

// "abso:xxxx" is an absolute ordinal; anything else is built from the AEBuild text.
void BuildKey(CAEDesc& desc, const char* text) {
    // The four characters after the prefix are packed with the first in the top byte, so "abso:all
    // " gives 0x616C6C20. The trailing space is part of the code, and a text with fewer than four
    // characters after the colon must not be passed.
    if (std::strncmp(text, "abso:", 5) == 0) {
        const char* c = text + 5;
        desc.SetFourCharCode(OSType(c[0]) << 24 | OSType(c[1]) << 16 | OSType(c[2]) << 8 | OSType(c[3]),
                             typeAbsoluteOrdinal);
        return;
    }
    Build(desc, text);
}

// Expected keys go through the same Print as the decoded ones, so the comparison does not depend
// on how Print spells a long.
std::string PrintLong(SInt32 value) {
    CAETempDesc d;
    d.SetSInt32(value);
    return Print(d);
}

// The type matters as much as the code: the same four characters as typeType and as
// typeAbsoluteOrdinal are different keys.
std::string PrintCode(OSType code, DescType type) {
    CAETempDesc d;
    d.SetFourCharCode(code, type);
    return Print(d);
}

}  // namespace

TEST(ObjectSpecifier, KeyFormsBuildAndDecode) {
    struct Case {
        const char* name;
        std::function<void(CAEObjectSpecifier&)> build;
        Level expected;
    };
    // The setters reduce some positions to ordinals. Index 3 of 3 becomes last, but 1 of 1 becomes
    // first, so the test for 1 wins over the test for the count. Index 2 with count 0 stays a
    // long, while -1 means last even with count 0. A range from 1 to the count, or from 1 to -1,
    // collapses to the ordinal for every element.
    const Case cases[] = {
        {"index equal to count is last", [](auto& s) { s.SetIndex(kDocument, 3, 3); },
         {kDocument, formAbsolutePosition, PrintCode(kAELast, typeAbsoluteOrdinal)}},
        {"index -1 is last", [](auto& s) { s.SetIndex(kDocument, -1, 0); },
         {kDocument, formAbsolutePosition, PrintCode(kAELast, typeAbsoluteOrdinal)}},
        {"index 1 of 1 is first", [](auto& s) { s.SetIndex(kDocument, 1, 1); },
         {kDocument, formAbsolutePosition, PrintCode(kAEFirst, typeAbsoluteOrdinal)}},
        {"plain index", [](auto& s) { s.SetIndex(kDocument, 2, 0); },
         {kDocument, formAbsolutePosition, PrintLong(2)}},
        {"ordinal", [](auto& s) { s.SetAbsoluteOrdinal(kWord, kAEMiddle); },
         {kWord, formAbsolutePosition, PrintCode(kAEMiddle, typeAbsoluteOrdinal)}},
        {"unique id", [](auto& s) { s.SetKeyLong(kDocument, formUniqueID, 77); },
         {kDocument, formUniqueID, PrintLong(77)}},
        {"name", [](auto& s) { s.SetKeyData(kDocument, formName, typeUTF8Text, "notes", 5); },
         {kDocument, formName, [] {
              // The lambda is called on the spot because the expected text needs a descriptor of
              // its own. The length 5 leaves out the terminating zero.
              CAETempDesc d;
              d.SetData("notes", 5, typeUTF8Text);
              return Print(d);
          }()}},
        {"whole range is every element", [](auto& s) { s.SetRange(kWord, 1, 10, 10); },
         {kWord, formAbsolutePosition, PrintCode(kAEAll, typeAbsoluteOrdinal)}},
        {"1 to -1 is every element", [](auto& s) { s.SetRange(kWord, 1, -1, 0); },
         {kWord, formAbsolutePosition, PrintCode(kAEAll, typeAbsoluteOrdinal)}},
        {"property", [](auto& s) { s.SetProperty(FourCharCodeFromText("pnam")); },
         {cProperty, formPropertyID, PrintCode(FourCharCodeFromText("pnam"), typeType)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new specifier for each case keeps the setters from wrapping the previous case's result
        // as a container.
        CAEObjectSpecifier spec;
        c.build(spec);
        EXPECT_EQ(typeObjectSpecifier, spec.GetType());
        Level got = Decode(spec);
        EXPECT_EQ(Code(c.expected.desiredClass), Code(got.desiredClass));
        EXPECT_EQ(Code(c.expected.form), Code(got.form));
        EXPECT_EQ(c.expected.key, got.key);
        CAETempDesc container;
        EXPECT_TRUE(spec.GetContainer(container));
        EXPECT_EQ(typeNull, container.GetType()) << "the application is the container";
    }
}

TEST(ObjectSpecifier, RangeKeyHoldsLongBoundaries) {
    CAEObjectSpecifier spec;
    // The end equals the count, but the start is 2, so this is not the whole range and has to keep
    // formRange.
    spec.SetRange(kWord, 2, 10, 10);
    CAETempDesc key;
    ASSERT_EQ(formRange, spec.GetKeyFormAndData(key));
    ASSERT_EQ(typeRangeDescriptor, key.GetType());
    CAETempDesc record;
    // The range descriptor is coerced to a record so that its two boundaries can be fetched by
    // keyword.
    CAEDesc::CoerceTo(key, record.fDesc, typeAERecord, 0);
    const CAERecord& range = CAERecord::Over(record.fDesc);
    CAETempDesc start, stop;
    range.GetParamDesc(keyAERangeStart, start, typeWildCard, 0);
    range.GetParamDesc(keyAERangeStop, stop, typeWildCard, 0);
    EXPECT_EQ(PrintLong(2), Print(start));
    // The stop stays the long 10 although it equals the count; SetIndex would have turned the same
    // position into the ordinal for last.
    EXPECT_EQ(PrintLong(10), Print(stop));
}

TEST(ObjectSpecifier, LevelsNestOutward) {
    // word 3 of document 1, then its property 'pnam', then 'ID  ' of that.
    CAEObjectSpecifier spec;
    spec.SetIndex(kDocument, 1, 0);
    // Setting a second index does not replace the first. The document specifier already there
    // becomes the container of the word.
    spec.SetIndex(kWord, 3, 0);
    Level word = Decode(spec);
    EXPECT_EQ(kWord, word.desiredClass);
    EXPECT_EQ(PrintLong(3), word.key);
    Level document = DecodeContainer(spec);
    EXPECT_EQ(kDocument, document.desiredClass);
    // Index 1 was given with count 0 and still comes back as the ordinal for first, so the rule
    // for 1 does not need a known count.
    EXPECT_EQ(PrintCode(kAEFirst, typeAbsoluteOrdinal), document.key);

    // Properties nest by the same rule: 'bbbb' is set last and is the level read directly, with
    // 'aaaa' as its container.
    CAEObjectSpecifier props;
    props.SetProperty(FourCharCodeFromText("aaaa"));
    props.SetProperty(FourCharCodeFromText("bbbb"));
    EXPECT_EQ(PrintCode(FourCharCodeFromText("bbbb"), typeType), Decode(props).key);
    EXPECT_EQ(PrintCode(FourCharCodeFromText("aaaa"), typeType), DecodeContainer(props).key);
}

TEST(ObjectSpecifier, ContainerMayBeTheOutputOrReadAsRecord) {
    CAEObjectSpecifier document;
    document.SetIndex(kDocument, 2, 0);
    CAETempDesc key;
    key.SetSInt32(5);
    // The document is both the container read and the output written. Create must finish using the
    // container before it replaces the output, or the inner level would be lost.
    CAEObjectSpecifier::Create(document, kWord, formAbsolutePosition, key, document);
    EXPECT_EQ(kWord, Decode(document).desiredClass);
    EXPECT_EQ(kDocument, DecodeContainer(document).desiredClass);

    // A container read as a record goes back into the new level as 'obj '.
    CAEObjectSpecifier container(document);
    EXPECT_EQ(typeAERecord, container.GetType());
    AEObjectSpec spec(kAEAll, FourCharCodeFromText("cha "), 0, -1);
    // Form and key are written together through the two references, so they cannot disagree about
    // which kind of key the spec holds.
    AEKeyForm::SetAbsoluteOrdinal(spec.keyForm, spec.keyData, kAEAll);
    CAEObjectSpecifier characters(container, spec);
    CAETempDesc from;
    ASSERT_TRUE(characters.GetContainer(from));
    EXPECT_EQ(typeObjectSpecifier, from.GetType());

    // With kAEAll and no further key, a container held as a record comes out as a proper object
    // specifier.
    CAETempDesc self;
    CAEObjectSpecifier::SetFromKeyForm(self, container, AEObjectSpec(kAEAll, 0, 0));
    EXPECT_EQ(typeObjectSpecifier, self.GetType());
    AEObjectSpec selfSpec(kAEAll, 0, -1);
    selfSpec.SetSelfForm();
    // Starts out null, so that a null type after the call shows that the self form wrote nothing
    // to the output.
    CAETempDesc untouched;
    CAEObjectSpecifier::SetFromKeyForm(untouched, container, selfSpec);
    EXPECT_EQ(typeNull, untouched.GetType());
}

TEST(ObjectSpecifier, SelfContainedDescriptors) {
    // Both types stand for an object without describing it by class, form and key. Such a
    // descriptor answers with its own type as key form and as key type, and reports that it has no
    // container.
    for (DescType type : {typeNull, typeObjectBeingExamined}) {
        CAETempDesc d;
        d.SetData(nullptr, 0, type);
        CAEObjectSpecifier spec;
        // The descriptor is assigned directly because the setters would build a level around it.
        CAEDesc::AssignCopy(d, spec.fDesc);
        EXPECT_EQ(type, spec.GetKeyForm());
        CAETempDesc container, key;
        EXPECT_FALSE(spec.GetContainer(container));
        EXPECT_EQ(typeNull, container.GetType());
        EXPECT_EQ(type, spec.GetKeyFormAndData(key));
        EXPECT_EQ(type, key.GetType());
    }
    // An empty record is not self-contained in that sense: the class is looked up in it, is
    // missing, and the lookup raises.
    CAEObjectSpecifier record;
    record.SetEmptyRecord();
    EXPECT_EQ(errAEDescNotFound, RaisedStatus([&] { record.GetDesiredClass(); }));
}

TEST(AEObjectSpec, ClassAndCountStayTogether) {
    AEObjectSpec spec(kWord, 0, 12);
    // A count of -1 means unknown. For the same class it does not overwrite the known 12, whereas
    // a real count such as 4 does.
    spec.SetClassAndCount(kWord, -1);
    EXPECT_EQ(12, spec.count) << "the same class keeps a known count";
    spec.SetClassAndCount(kWord, 4);
    EXPECT_EQ(4, spec.count);
    // The old count was a count of words, so it is dropped when the class changes, even though the
    // new count is unknown.
    spec.SetClassAndCount(kDocument, -1);
    EXPECT_EQ(-1, spec.count);
    spec.SetIndex(kDocument, 2, 9);
    EXPECT_EQ(formAbsolutePosition, spec.keyForm);
    EXPECT_EQ(2, spec.KeyData().GetSInt32());
    EXPECT_EQ(9, spec.count);
    // The class is still the document, so the count 9 survives the change of form; the index 2
    // belonged to the old form and is cleared.
    spec.SetForm(kAEAll, kDocument);
    EXPECT_EQ(9, spec.count);
    EXPECT_EQ(typeNull, spec.keyData.descriptorType);
    spec.SetSelf(kWord);
    EXPECT_EQ(formSelf, spec.keyForm);
    EXPECT_EQ(-1, spec.count);

    spec.SetAbsoluteOrdinal(kWord, kAELast, 3);
    AEObjectSpec copy(kAEAll, 0, -1);
    copy = spec;
    EXPECT_EQ(Print(spec.keyData), Print(copy.keyData));
    {
        AEObjectSpec other(kAEAll, 0, -1);
        other = spec;
        // Disposing of one copy must leave the others usable. If assignment shared the handle,
        // spec and copy would now point at freed data.
        AEDisposeDesc(&other.keyData);
        EXPECT_EQ(Print(spec.keyData), Print(copy.keyData)) << "each copy's data is its own";
    }
    AEObjectSpec taken(kAEAll, 0, -1);
    // Take moves the key data instead of copying it. The source is left with a null descriptor, so
    // the two do not both own the handle.
    taken.Take(copy);
    EXPECT_EQ(typeNull, copy.keyData.descriptorType);
    EXPECT_EQ(kWord, taken.desiredClass);

    // BeginData hands out the spec's own key descriptor for the caller to fill, with the form
    // already set to formData and the class to the wildcard.
    CAEDesc& data = taken.BeginData();
    data.SetSInt32(1);
    EXPECT_EQ(formData, taken.keyForm);
    EXPECT_EQ(typeWildCard, taken.desiredClass);
    // The reset clears the class but not the form, so code that reuses a spec for a new context
    // must set the form itself.
    taken.SetContext(42, true);
    EXPECT_EQ(42, taken.context);
    EXPECT_EQ(0u, taken.desiredClass);
    EXPECT_EQ(formData, taken.keyForm) << "a reset keeps the key form";
}

TEST(AEObjectSpec, FromSpecifier) {
    CAEObjectSpecifier word;
    word.SetIndex(kWord, 4, 0);
    // The starting count of 5 has to disappear: a specifier says which element is meant but not
    // how many there are.
    AEObjectSpec spec(kAEAll, 0, 5);
    spec.SetFromSpecifier(word);
    EXPECT_EQ(kWord, spec.desiredClass);
    EXPECT_EQ(formAbsolutePosition, spec.keyForm);
    EXPECT_EQ(4, spec.KeyData().GetSInt32());
    EXPECT_EQ(-1, spec.count);

    // A null descriptor stands for the application, so it is read as the self form and not as
    // missing input.
    CAETempDesc application;
    spec.SetFromSpecifier(application);
    EXPECT_EQ(typeNull, spec.desiredClass);
    EXPECT_EQ(formSelf, spec.keyForm);

    // A list is no specifier, so it is taken over as literal data with its type kept.
    CAETempDesc list;
    list.SetEmptyList();
    spec.SetFromSpecifier(list);
    EXPECT_EQ(formData, spec.keyForm);
    EXPECT_EQ(typeAEList, spec.keyData.descriptorType);

    // This record names a class but has no form or key. It looks like a specifier, so the gap
    // raises instead of being treated as data.
    CAETempDesc incomplete;
    Build(incomplete, "{want:type(cwor)}");
    EXPECT_EQ(errAEDescNotFound, RaisedStatus([&] { spec.SetFromSpecifier(incomplete); }));
}

TEST(AEKeyForm, Classification) {
    struct Case {
        DescType form;
        const char* key;
        int kind;
        bool all;
    };
    // Kind and "all" are separate answers. A test with a real comparison may match several
    // elements but not necessarily every one, while a test with a null key excludes nothing and
    // counts as all. Text under formAbsolutePosition is a bad index, not a name.
    const Case cases[] = {
        {formAbsolutePosition, "abso:all ", kAEKeyFormSeveralElements, true},
        {formAbsolutePosition, "abso:firs", kAEKeyFormOneElement, false},
        {formAbsolutePosition, "long(3)", kAEKeyFormOneElement, false},
        {formAbsolutePosition, AE_TEXT("x"), kAEKeyFormBadIndex, false},
        {formRange, "rang{star:1,stop:2}", kAEKeyFormOther, false},
        {formSelf, "null()", kAEKeyFormOther, false},
        {formTest, "null()", kAEKeyFormSeveralElements, true},
        {formTest, "cmpd{relo:'=   ',obj1:1,obj2:2}", kAEKeyFormSeveralElements, false},
        {formPropertyID, "type(pnam)", kAEKeyFormValue, false},
        {formName, AE_TEXT("a"), kAEKeyFormOneElement, false},
        {kAEAll, "null()", kAEKeyFormSeveralElements, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Code(c.form) + " " + c.key);
        CAETempDesc key;
        BuildKey(key, c.key);
        EXPECT_EQ(c.kind, AEKeyForm::ClassifyKeyForm(c.form, key));
        EXPECT_EQ(c.all, AEKeyForm::IsAllElements(c.form, key));
    }
    // A property code comes back only when both form and key fit. A wrong form or a text key gives
    // 0, without an exception.
    CAETempDesc property;
    Build(property, "type(pnam)");
    EXPECT_EQ(FourCharCodeFromText("pnam"), AEKeyForm::GetPropertyCode(formPropertyID, property));
    EXPECT_EQ(0u, AEKeyForm::GetPropertyCode(formName, property));
    CAETempDesc text;
    Build(text, AE_TEXT("x"));
    EXPECT_EQ(0u, AEKeyForm::GetPropertyCode(formPropertyID, text));
}

namespace {

long CountFive(intptr_t, void* calls) {
    // The counter arrives through the untyped pointer and lets the test see whether the container
    // was counted again.
    ++*static_cast<int*>(calls);
    return 5;
}

}  // namespace

TEST(AEKeyForm, Ordinals) {
    CAETempDesc none;
    struct Case {
        DescType form;
        long count;
        long index;
    };
    // Middle rounds up: (count + 1) / 2 gives 1 for 2, 2 for 3 and for 4, and 3 for 5. An empty or
    // unknown count gives 0, which is no index. Last stays -1 even when the count 7 is known, and
    // a form that is no ordinal, such as formName, gives 0.
    const Case cases[] = {
        {kAEFirst, -1, 1},  {kAELast, 7, -1},   {kAEMiddle, 0, 0}, {kAEMiddle, 1, 1}, {kAEMiddle, 2, 1},
        {kAEMiddle, 3, 2},  {kAEMiddle, 4, 2},  {kAEMiddle, 5, 3}, {kAEMiddle, -1, 0}, {kAEAny, 1, 1},
        {kAEAny, 0, 0},     {formName, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Code(c.form) + " of " + std::to_string(c.count));
        EXPECT_EQ(c.index, AEKeyForm::ResolveOrdinal(c.form, none, c.count));
    }
    // The pick is random, so only its bounds can be checked; 50 draws make an index outside 1 to 3
    // likely to show.
    for (int i = 0; i < 50; ++i) {
        long index = AEKeyForm::ResolveOrdinal(kAEAny, none, 3);
        EXPECT_GE(index, 1);
        EXPECT_LE(index, 3);
    }

    int calls = 0;
    // -1 makes the first call ask CountFive and store 5 here. The second call finds the 5 and
    // resolves the middle, 3, without asking.
    long count = -1;
    CAETempDesc middle;
    BuildKey(middle, "abso:midd");
    EXPECT_EQ(3, AEKeyForm::ResolveOrdinal(formAbsolutePosition, middle, 0, CountFive, &calls, &count));
    EXPECT_EQ(5, count);
    EXPECT_EQ(3, AEKeyForm::ResolveOrdinal(kAEMiddle, none, 0, CountFive, &calls, &count));
    EXPECT_EQ(1, calls) << "a counted container is not counted again";

    CAETempDesc index, text;
    Build(index, "long(4)");
    Build(text, AE_TEXT("x"));
    // A numeric index is returned as it is, even with the count unknown, so it is not checked
    // against the container's size.
    EXPECT_EQ(4, AEKeyForm::ResolveOrdinal(formAbsolutePosition, index, -1));
    EXPECT_EQ(0, AEKeyForm::ResolveOrdinal(formAbsolutePosition, text, -1));
    AEObjectSpec spec(kAEAll, 0, 8);
    AEKeyForm::SetAbsoluteOrdinal(spec.keyForm, spec.keyData, kAELast);
    // Last resolves to -1 without counting, which is why no callback is needed here.
    EXPECT_EQ(-1, AEKeyForm::ResolveOrdinal(spec, nullptr, nullptr));
    EXPECT_EQ(1, RandomInRange(1, 1));
}

TEST(AEKeyForm, PropertyTestAndTests) {
    AEObjectSpec spec(kWord, 0, -1);
    CAETempDesc value;
    value.SetSInt32(12);
    // Builds the condition "ptsz > 12". The value is passed by pointer because the call can clear
    // it once it is stored in the test.
    AEKeyForm::SetPropertyTest(spec.keyForm, spec.keyData, FourCharCodeFromText("ptsz"), value.Ptr(),
                               FourCharCodeFromText(">   "), true, true);
    EXPECT_EQ(formTest, spec.keyForm);
    EXPECT_EQ(typeNull, value.GetType()) << "the value is cleared when asked";
    ASSERT_EQ(typeCompDescriptor, spec.keyData.descriptorType);
    CAETempDesc record;
    CAEDesc::CoerceTo(spec.keyData, record.fDesc, typeAERecord, 0);
    const CAERecord& test = CAERecord::Over(record.fDesc);
    EXPECT_EQ(FourCharCodeFromText(">   "), test.GetEnum(keyAECompOperator, 0, 0));
    EXPECT_EQ(12, test.GetSInt32(keyAEObject2, 0, 0));
    CAETempDesc flag, property;
    test.GetParamDesc(FourCharCodeFromText("1obj"), flag, typeWildCard, 0);
    EXPECT_TRUE(flag.GetBoolean());
    // The left side is a property specifier whose container is the object being examined, so the
    // comparison reads 'ptsz' from whichever element is being tested.
    test.GetParamDesc(keyAEObject1, property, typeWildCard, 0);
    CAEObjectSpecifier examined(property);
    CAETempDesc key, from;
    EXPECT_EQ(formPropertyID, examined.GetKeyFormAndData(key));
    EXPECT_EQ(FourCharCodeFromText("ptsz"), key.GetFourByteValue(typeType, 0));
    ASSERT_TRUE(examined.GetContainer(from));
    EXPECT_EQ(typeObjectBeingExamined, from.GetType());

    CAETempDesc out;
    EXPECT_TRUE(AEKeyForm::GetTest(spec.keyForm, spec.keyData, out.Ptr()));
    EXPECT_EQ(Print(spec.keyData), Print(out));
    // A null output is allowed when the caller only wants to know whether the key holds a test.
    EXPECT_FALSE(AEKeyForm::GetTest(formRange, spec.keyData, nullptr));

    CAETempDesc whoseAll, whoseFirst;
    auto whose = [](CAEDesc& desc, OSType ordinal) {
        CAETempDesc index;
        index.SetFourCharCode(ordinal, typeAbsoluteOrdinal);
        // AEBuildDesc overwrites the descriptor without freeing it, so what it held is disposed of
        // first.
        desc.Dispose();
        ASSERT_EQ(noErr, AEBuildDesc(desc.Ptr(), nullptr, "whos{kidx:@,ktst:cmpd{relo:'=   ',obj1:1,obj2:1}}",
                                     index.Ptr()));
    };
    whose(whoseAll, kAEAll);
    whose(whoseFirst, kAEFirst);
    CAETempDesc condition;
    // A whose key for every match says no more than its condition, so that condition can be handed
    // out as a plain test. With the index for first it picks one match, and reducing it to the
    // test would lose that.
    EXPECT_TRUE(AEKeyForm::GetTest(formWhose, whoseAll, condition.Ptr()));
    EXPECT_EQ(typeCompDescriptor, condition.GetType());
    EXPECT_FALSE(AEKeyForm::GetTest(formWhose, whoseFirst, nullptr));
    CAETempDesc noIndex;
    // A missing index is a malformed key and raises; false is kept for keys that are well formed
    // but hold no plain test.
    Build(noIndex, "whos{ktst:null()}");
    EXPECT_EQ(errAEDescNotFound, RaisedStatus([&] { AEKeyForm::GetTest(formWhose, noIndex, nullptr); }));
}
