// Lists, index ranges, proxies, descriptor values and proto objects.

#include "ScriptingTestSupport.h"

#include "AppleEvents/AEBuild.h"
#include "scripting/AECreateInfo.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEDescriptor.h"
#include "scripting/TAEIndexRange.h"
#include "scripting/TAEList.h"
#include "scripting/TAEProtoObject.h"
#include "scripting/TAEValueProxy.h"

#include <gtest/gtest.h>

using namespace scripting_test;

namespace {

// The codes must match the ones spelled out in the AEBuild strings further down: 'docu' is the
// class in the make event, and 'pnam' is a key in both record texts.
constexpr DescType kDocument = FourCharCodeFromText("docu");
constexpr DescType kWindow = FourCharCodeFromText("cwin");
constexpr DescType kName = FourCharCodeFromText("pnam");

// A scriptable object of one class with a name; it makes a specifier by name
// unless told not to.
class NamedObject : public AEValue {
public:
    // The constructor is private, so New is the way to get an instance and the object starts out
    // held by a SmartPtr.
    static SmartPtr<NamedObject> New(DescType cls, std::u16string name, bool canSpecify = true) {
        return SmartPtr<NamedObject>(new NamedObject(cls, std::move(name), canSpecify));
    }
    bool IsKindOfClass(DescType cls) override { return cls == fClass || AEValue::IsKindOfClass(cls); }
    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindObject | kAEKindSingle; }
    DescType GetClass() override { return fClass; }
    // When the object may not be specified, this returns false before touching out. The target
    // list test relies on that to see a list break off in the middle.
    bool MakeSpecifier(CAEObjectSpecifier& out, AEFlags, void*, AEValue*) override {
        if (!fCanSpecify)
            return false;
        CAETempDesc name;
        SetText(name, fName);
        // A default-constructed specifier serves as the container, so the result names the object
        // by class and name alone.
        CAEObjectSpecifier application;
        CAEObjectSpecifier::Create(application, fClass, formName, name, out);
        return true;
    }
    // The flags and the list of wanted codes are ignored; the answer is a record with the name as
    // its single entry.
    DescType GetAllProperties(CAEDesc& record, AEFlags, CDescTypeList*, DescType) override {
        record.SetEmptyRecord();
        CAETempDesc name;
        SetText(name, fName);
        CAERecord::Over(record.fDesc).PutParamDesc(kName, name, 0);
        return typeAERecord;
    }

private:
    NamedObject(DescType cls, std::u16string name, bool canSpecify)
        : fClass(cls), fName(std::move(name)), fCanSpecify(canSpecify) {}
    DescType fClass;
    std::u16string fName;
    bool fCanSpecify;
};

// Index -1 adds at the end, so the list keeps the order of the arguments: in ListOf({a, b}), b
// becomes item 2.
SmartPtr<TAEValueList> ListOf(std::initializer_list<AEValue*> values) {
    SmartPtr<TAEValueList> list = TAEValueList::New();
    for (AEValue* value : values)
        list->SetValueAt(-1, value);
    return list;
}

// A plain list of numbers 1..n as a descriptor value.
SmartPtr<TAEDescriptor> NumberList(int n) {
    // The descriptor lives on the heap because it is handed over with true below, after which
    // nothing here disposes of it.
    AEDesc* list = new AEDesc{typeNull, nullptr};
    AECreateList(nullptr, 0, false, list);
    // Index 0 tells AEPutPtr to append. Each item's value equals its position, so a test can read
    // a mapped index straight from the data.
    for (SInt32 i = 1; i <= n; ++i)
        AEPutPtr(list, 0, typeSInt32, &i, sizeof i);
    return TAEDescriptor::New(list, true, 0);
}

}  // namespace

TEST(IndexRangeTest, MapsIndexesIntoItsBaseAndCountsBetweenItsEnds) {
    SmartPtr<TAEDescriptor> five = NumberList(5);
    // A positive index maps to start + index - 1, so item 3 of 3..5 is 3 + 3 - 1 = 5. Negative
    // ends count back from the end of the base: -2 in five items is 4. A negative index counts
    // back from the end of the range, so -1 in 2..4 is 4, and index 0 stays 0.
    struct Case {
        SInt32 start, stop;
        long index, mapped;
    } cases[] = {
        {3, 5, 1, 3}, {3, 5, 3, 5}, {-2, -1, 1, 4}, {2, 4, -1, 4}, {2, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SmartPtr<TAEIndexRange> range = TAEIndexRange::New(five, c.start, c.stop);
        EXPECT_EQ(range->MapIndex(c.index), c.mapped) << c.start << ".." << c.stop << " item " << c.index;
    }
    EXPECT_EQ(TAEIndexRange::New(five, 2, 4)->CountItems(), 3);
    // Ends in reverse order give an empty range; they are not swapped and the count does not go
    // negative.
    EXPECT_EQ(TAEIndexRange::New(five, 4, 2)->CountItems(), 0);
    // Zero is accepted as an index, as the last case above shows, but as a start it raises. The
    // lambda covers both creating the range and mapping, so either step may be the one that
    // raises.
    EXPECT_EQ(RaisedStatus([&] { TAEIndexRange::New(five, 0, 2)->MapIndex(1); }), errAEIllegalIndex);

    SmartPtr<TAEIndexRange> middle = TAEIndexRange::New(five, 2, 4);
    CAETempDesc item;
    // Item 2 of 2..4 is item 3 of the base, which holds the number 3.
    ASSERT_EQ(middle->GetItemData(2, item, typeSInt32, 0, nullptr), typeSInt32);
    EXPECT_EQ(item.GetSInt32(), 3);
}

TEST(TargetListTest, AcceptsValuesOfItsClass) {
    SmartPtr<NamedObject> document = NamedObject::New(kDocument, u"a");
    SmartPtr<NamedObject> window = NamedObject::New(kWindow, u"w");
    SmartPtr<TAETargetList> documents = TAETargetList::New(kDocument, nullptr);
    EXPECT_TRUE(documents->AcceptsValue(document));
    EXPECT_FALSE(documents->AcceptsValue(window));
    // The wildcard class lifts the restriction, so the window refused above is accepted here.
    SmartPtr<TAETargetList> anything = TAETargetList::New(typeWildCard, nullptr);
    EXPECT_TRUE(anything->AcceptsValue(window));
    EXPECT_EQ(documents->GetClass(), kDocument);
    EXPECT_EQ(documents->GetKind(0, 0), kAEKindObject | kAEKindList);
}

TEST(TargetListTest, SpecifierStopsAtTheFirstItemThatCannotMakeOne) {
    SmartPtr<TAETargetList> list = TAETargetList::New(kDocument, nullptr);
    SmartPtr<NamedObject> first = NamedObject::New(kDocument, u"a");
    SmartPtr<NamedObject> second = NamedObject::New(kDocument, u"b", false);
    SmartPtr<NamedObject> third = NamedObject::New(kDocument, u"c");
    // The casts give the braced list one element type, a plain AEValue pointer. The SmartPtr
    // variables above keep the objects alive meanwhile.
    for (AEValue* value : {(AEValue*)first, (AEValue*)second, (AEValue*)third})
        list->SetValueAt(-1, value);
    CAEObjectSpecifier out;
    // A false answer does not mean an empty result: out keeps the specifiers made before the
    // failure. Here that is the one for "a"; a count of 2 would mean the list had skipped "b" and
    // gone on to "c".
    EXPECT_FALSE(list->MakeSpecifier(out, 0, nullptr, nullptr));
    ASSERT_EQ(out.GetType(), typeAEList);
    EXPECT_EQ(CAEList::Over(out.fDesc).CountItems(), 1);
    EXPECT_EQ(CAEList::Over(out.fDesc).GetNthItemType(1), typeObjectSpecifier);
}

TEST(ValueListTest, ListPropertiesAndItems) {
    SmartPtr<TAEValueList> empty = TAEValueList::New();
    CAETempDesc length;
    // An empty list still has a length, given as the number 0 and not as absent data.
    ASSERT_EQ(empty->GetPropertyData(FourCharCodeFromText("leng"), length, typeWildCard, 0, nullptr, nullptr),
              typeSInt32);
    EXPECT_EQ(length.GetSInt32(), 0);
    DescType restType = 0;
    EXPECT_EQ(empty->GetPropertyInfo(FourCharCodeFromText("rest"), typeWildCard, &restType, nullptr, 0, nullptr),
              kAEKindObject | kAEKindList);
    EXPECT_EQ(restType, cObject);

    SmartPtr<NamedObject> a = NamedObject::New(kDocument, u"a");
    SmartPtr<NamedObject> b = NamedObject::New(kDocument, u"b");
    SmartPtr<TAEValueList> two = ListOf({a, b});
    EXPECT_EQ(two->CountItems(), 2);
    // Comparing the raw pointers shows that the list returns the very object put in, not an equal
    // copy.
    EXPECT_EQ(two->GetItem(2, 0, typeWildCard, nullptr).Get(), b.Get());
    EXPECT_EQ(two->GetItem(-1, 0, typeWildCard, nullptr).Get(), b.Get());
    // With no flags set, an index past the end gives null and does not raise.
    EXPECT_EQ(two->GetItem(5, 0, typeWildCard, nullptr).Get(), nullptr);

    CAETempDesc records;
    // For a list, all properties means a list with one record per item, each here coming from
    // NamedObject::GetAllProperties.
    ASSERT_EQ(two->GetAllProperties(records, 0, nullptr, 0), typeAEList);
    ASSERT_EQ(CAEList::Over(records.fDesc).CountItems(), 2);
    EXPECT_EQ(CAEList::Over(records.fDesc).GetNthItemType(2), typeAERecord);
}

TEST(ValueProxyTest, TargetSpecStandsForAnUnresolvedElement) {
    SmartPtr<NamedObject> owner = NamedObject::New(kDocument, u"owner");
    // The key asks for window number 2 of the owner, which is given no elements, so it cannot be
    // resolved.
    AEObjectSpec key(2L, kWindow, 0, -1);
    SmartPtr<TAETargetSpec> spec = TAETargetSpec::New(owner, key, nullptr, 0, -1);
    // Class and container are answered from the key and the owner without a target. GetKind at the
    // end does need one and raises.
    EXPECT_EQ(spec->GetClass(), kWindow);
    EXPECT_EQ(spec->GetContainer(errAENoSuchObject).Get(), owner.Get());
    EXPECT_TRUE(spec->IsUnresolved());
    EXPECT_EQ(spec->GetTarget(errAENoSuchObject).Get(), nullptr);
    EXPECT_EQ(RaisedStatus([&] { spec->GetKind(0, 0); }), 10003) << "no target to forward to";
}

TEST(DescriptorValueTest, PlainTextIsItsOwnOnlyItem) {
    CAETempDesc text;
    SetText(text, u"hello");
    // Passing false leaves the descriptor with text, which is declared first and so outlives
    // value.
    SmartPtr<TAEDescriptor> value = TAEDescriptor::New(text.Ptr(), false, 0);
    EXPECT_EQ(value->CountItems(), 1);
    EXPECT_FALSE(value->IsList());
    // With a single item, counting from the front and from the back must reach the same one.
    for (long index : {1L, -1L}) {
        CAETempDesc item;
        EXPECT_EQ(value->GetItemData(index, item, typeUnicodeText, 0, nullptr), typeUnicodeText) << index;
    }
    CAETempDesc asText;
    EXPECT_EQ(value->GetData(asText, typeChar, 0, nullptr), typeChar);
}

TEST(DescriptorValueTest, RecordEntriesAreProperties) {
    AEDesc* record = new AEDesc{typeNull, nullptr};
    ASSERT_EQ(AEBuildDesc(record, nullptr, "{pnam:" AE_TEXT("x") ", pidx:3}"), noErr);
    SmartPtr<TAEDescriptor> value = TAEDescriptor::New(record, true, 0);
    EXPECT_TRUE(value->IsRecord());
    EXPECT_TRUE(value->HasProperty(kName, 0));
    EXPECT_FALSE(value->HasProperty(FourCharCodeFromText("ID  "), 0));
    EXPECT_EQ(value->GetSInt32Property(FourCharCodeFromText("pidx"), typeSInt32), 3);
    // Setting replaces the entry inside the record, so the next read gives 4 where it gave 3
    // before.
    EXPECT_TRUE(value->SetSInt32Property(FourCharCodeFromText("pidx"), 4, typeSInt32));
    EXPECT_EQ(value->GetSInt32Property(FourCharCodeFromText("pidx"), typeSInt32), 4);
}

TEST(ProtoObjectTest, HoldsTheParametersOfAMakeEvent) {
    CAETempDesc event;
    // The event is parsed here and never sent, so an empty target address is enough. The class,
    // the contents and the initial properties travel as 'kocl', 'data' and 'prdt'.
    ASSERT_EQ(AEBuildAppleEvent(kAECoreSuite, kAECreateElement, typeKernelProcessID, nullptr, 0, 0, 0, &event.fDesc,
                                nullptr, "kocl:type(docu), data:" AE_TEXT("body") ", prdt:{pnam:" AE_TEXT("n") "}"),
              noErr);
    AECreateInfo info(event);
    SmartPtr<TAEProtoObject> proto = TAEProtoObject::NewFromCreateInfo(info, true);
    // After adoption the data descriptor in info is null, so the contents belong to the proto
    // object alone and must be read from there.
    EXPECT_EQ(info.data.descriptorType, typeNull) << "adopted";
    EXPECT_EQ(proto->GetClass(), kDocument);
    EXPECT_TRUE(proto->IsKindOfClass(kDocument));
    EXPECT_EQ(proto->GetKind(0, 0), kAEKindObject | kAEKindSingle);
    // The one property counted is the 'pnam' entry of the 'prdt' record.
    EXPECT_EQ(proto->CountElements(cProperty, 0, 0), 1);
    EXPECT_TRUE(proto->HasProperty(kName, 0));
    CAETempDesc body;
    EXPECT_EQ(proto->GetData(body, typeUnicodeText, 0, nullptr), typeUnicodeText);
    DescType type = 0;
    EXPECT_EQ(proto->GetDataInfo(typeWildCard, &type, nullptr, 0, nullptr), 23);
}
