// Lists and records: indexed and keyed access with their error policy, typed
// getters and putters, coerced records, event attributes.

#include "scripting/CAECoercedRecord.h"
#include "scripting/CAEList.h"
#include "scripting/CAERecord.h"
#include "scripting/CAppleEvent.h"
#include "scripting/AETypeList.h"

#include "CoreFoundation/CFData.h"
#include "CoreServices/DateTimeUtils.h"

#include "ScriptingTestSupport.h"

using namespace scripting_test;

namespace {

constexpr AEKeyword kKeyCount = FourCharCodeFromText("cnt ");
constexpr AEKeyword kKeyFlag = FourCharCodeFromText("flag");
constexpr AEKeyword kKeyName = FourCharCodeFromText("pnam");
constexpr AEKeyword kKeyAbsent = FourCharCodeFromText("none");

// A list holder with three items: 10, “b” and {k:1}.
void MakeThreeItems(CAEList& list) { Build(list, "[10, " AE_TEXT("b") ", {k:1}]"); }

}  // namespace

// ---------------------------------------------------------------------------
// Lists

TEST(CAEListTest, NullHolderIsAnEmptyListThatGrowsOnAppend) {
    CAEList list;
    EXPECT_EQ(0, list.CountItems());
    EXPECT_TRUE(list.IsEmpty());
    CAETempDesc item;
    EXPECT_EQ(0u, list.GetNthDesc(1, item, typeWildCard, kAEFlagQuiet));
    EXPECT_EQ(errAEDescNotFound, RaisedStatus([&] { list.GetNthDesc(1, item, typeWildCard, 0); }));

    EXPECT_EQ(typeUnicodeText, list.AppendCFString(CFSTR("one")));
    EXPECT_EQ(typeAEList, list.GetType());
    EXPECT_EQ(1, list.CountItems());
    EXPECT_FALSE(list.IsEmpty());
    SInt32 two = 2;
    EXPECT_EQ(typeSInt32, list.AppendPtr(&two, sizeof two, typeSInt32));
    EXPECT_EQ("[utxt(" AE_TEXT("one") "), 2]", Print(list));
}

TEST(CAEListTest, IndexesCountFromTheEndAndMissingItemsAreQuietOnRequest) {
    CAEList list;
    MakeThreeItems(list);
    struct Case {
        long index;
        AEFlags flags;
        DescType answer;
        OSStatus raised;
    } cases[] = {
        {1, 0, typeSInt32, 0},         {-1, 0, typeAERecord, 0},
        {-3, 0, typeSInt32, 0},        {2, 0, typeChar, 0},
        {4, 0, 0, errAEDescNotFound},  {4, kAEFlagQuiet, 0, 0},
        {-4, 0, 0, errAEDescNotFound}, {0, kAEFlagQuiet, 0, 0},
    };
    for (const auto& c : cases) {
        CAETempDesc item;
        DescType answer = 0;
        auto e = Raised([&] { answer = list.GetNthDesc(c.index, item, typeWildCard, c.flags); });
        EXPECT_EQ(c.raised, e ? e->GetError() : 0) << c.index;
        if (e)
            EXPECT_EQ(DescType(typeWildCard), ErrorCode(*e, kAEErrorExpectedType)) << c.index;
        else
            EXPECT_EQ(c.answer, answer) << c.index;
    }

    CAETempDesc coerced;
    EXPECT_EQ(0u, list.GetNthDesc(2, coerced, typeSInt32, kAEFlagCoercionQuiet));
    auto e = Raised([&] { list.GetNthDesc(2, coerced, typeSInt32, 0); });
    ASSERT_TRUE(e);
    EXPECT_EQ(errAECoercionFail, e->GetError());
    EXPECT_EQ(DescType(typeSInt32), ErrorCode(*e, kAEErrorExpectedType));

    AEKeyword key = 0;
    EXPECT_EQ(typeSInt32, list.GetNthDesc(1, list, typeWildCard, 0, &key));  // into the list itself
    EXPECT_EQ("10", Print(list));
    EXPECT_EQ(DescType(typeWildCard), key);
}

TEST(CAEListTest, ReadingIntoBuffersAndItemTypes) {
    CAEList list;
    MakeThreeItems(list);
    SInt32 value = 0;
    EXPECT_EQ(typeSInt32, list.GetNthPtr(1, &value, sizeof value, typeSInt32, nullptr, 0));
    EXPECT_EQ(10, value);
    SInt16 small = 0;
    EXPECT_EQ(errAECorruptData, RaisedStatus([&] { list.GetNthPtr(1, &small, sizeof small, typeSInt32, nullptr, 0); }));
    Size actual = 0;
    EXPECT_EQ(typeSInt32, list.GetNthPtr(-3, &small, sizeof small, typeSInt32, &actual, 0));
    EXPECT_EQ(4, actual);
    EXPECT_EQ(0u, list.GetNthPtr(9, &value, sizeof value, typeSInt32, nullptr, kAEFlagQuiet));
    EXPECT_EQ(errAECoercionFail,
              RaisedStatus([&] { list.GetNthPtr(2, &value, sizeof value, typeSInt32, nullptr, kAEFlagQuiet); }));

    Size size = 0;
    EXPECT_EQ(typeChar, list.GetNthItemType(2, &size, typeWildCard, 0));
    EXPECT_EQ(1, size);
    EXPECT_EQ(typeAERecord, list.GetNthItemType(-1));
    EXPECT_EQ(0u, list.GetNthItemType(7, nullptr, typeWildCard, kAEFlagQuiet));
    EXPECT_EQ(errAEDescNotFound, RaisedStatus([&] { list.GetNthItemType(7); }));

    CAETempDesc record;
    Build(record, "{k:1, pnam:" AE_TEXT("x") "}");
    AEKeyword key = 0;
    EXPECT_EQ(typeChar, AEListGetNthItemType(record.Ptr(), 2, &key, &size));
    EXPECT_EQ(kKeyName, key);
    EXPECT_EQ(0u, AEListGetNthItemType(record.Ptr(), 3, nullptr, nullptr));
}

TEST(CAEListTest, CoercedItemsFollowTheRequestedTypes) {
    CAEList list;
    Build(list, "[" AE_TEXT("12") ", 'null'()]");
    const DescType longFirst[] = {typeSInt32, 0};
    CDescTypeList requested(longFirst);
    CAETempDesc item;
    EXPECT_EQ(typeSInt32, list.GetNthDescCoerced(1, item, typeWildCard, 0, &requested));
    EXPECT_EQ(12, item.GetSInt32());
    EXPECT_EQ(0u, list.GetNthDescCoerced(2, item, typeWildCard, 0, &requested));  // 'null' is not coerced
    EXPECT_EQ(0u, list.GetNthDescCoerced(5, item, typeWildCard, kAEFlagQuiet, &requested));
}

TEST(CAEListTest, PutsReplaceAppendAndTurnOtherDescriptorsIntoLists) {
    CAEList list;
    SetText(list, u"single");
    SInt32 one = 1;
    EXPECT_EQ(typeSInt32, list.PutPtr(1, &one, sizeof one, typeSInt32));
    EXPECT_EQ("[1]", Print(list));  // the text was replaced by an empty list first

    CAETempDesc text;
    SetText(text, u"t");
    EXPECT_EQ(typeUnicodeText, list.PutDesc(0, text));
    SInt32 nine = 9;
    list.PutPtr(-1, &nine, sizeof nine, typeSInt32);  // the last item replaced
    EXPECT_EQ("[1, 9]", Print(list));
    EXPECT_EQ(errAEIllegalIndex, RaisedStatus([&] { list.PutPtr(5, &nine, sizeof nine, typeSInt32); }));
    list.AppendDesc(text);
    EXPECT_EQ(3, list.CountItems());

    // A list made from another descriptor, and the in-place forms.
    CAEList fromText(text);
    EXPECT_EQ("[utxt(" AE_TEXT("t") ")]", Print(fromText));
    CAETempRecord record;
    Build(record, "{k:1}");
    EXPECT_EQ(typeAEList, CAEList(record.fDesc).GetType());
    struct Case {
        const char* source;
        DescType made;
    } cases[] = {{"'null'()", typeAEList}, {"7", typeAEList}, {"{a:1}", typeAERecord}, {"[]", typeAEList}};
    for (const auto& c : cases) {
        CAEList holder;
        Build(holder, c.source);
        EXPECT_EQ(c.made, holder.MakeList(0)) << c.source;
    }
    CAEList initialised;
    initialised.InitList(CAEList::kInitRecord);
    EXPECT_EQ(typeAERecord, initialised.GetType());
    initialised.Dispose();
    initialised.InitFactoredList(nullptr, 0);
    EXPECT_EQ(typeAEList, initialised.GetType());
}

// ---------------------------------------------------------------------------
// Records

TEST(CAERecordTest, MissingKeywordsGiveTheDefaultOnlyWhenQuiet) {
    CAETempRecord record;
    EXPECT_EQ(5, record.GetSInt32(kKeyAbsent, 5, kAEFlagQuiet));
    auto e = Raised([&] { record.GetSInt32(kKeyAbsent, 5, 0); });
    ASSERT_TRUE(e);
    EXPECT_EQ(errAEDescNotFound, e->GetError());
    EXPECT_EQ(kKeyAbsent, ErrorCode(*e, kAEErrorOffendingObject));

    record.PutCString(kKeyName, "abc", 0);
    EXPECT_EQ(7, record.GetSInt32(kKeyName, 7, kAEFlagCoercionQuiet));
    auto coercion = Raised([&] { record.GetSInt32(kKeyName, 7, 0); });
    ASSERT_TRUE(coercion);
    EXPECT_EQ(errAECoercionFail, coercion->GetError());
    EXPECT_EQ(DescType(typeSInt32), ErrorCode(*coercion, kAEErrorExpectedType));

    EXPECT_EQ(typeChar, record.HasKey(kKeyName));
    EXPECT_EQ(0u, record.HasKey(kKeyAbsent));
    Size size = 0;
    EXPECT_EQ(typeChar, record.GetParamType(kKeyName, &size, typeWildCard, 0));
    EXPECT_EQ(3, size);
    EXPECT_EQ(errAEDescNotFound, RaisedStatus([&] { record.GetParamType(kKeyAbsent, nullptr, typeWildCard, 0); }));
}

TEST(CAERecordTest, TypedValuesRoundTrip) {
    CAETempRecord record;
    record.PutBoolean(kKeyFlag, true, 0);
    record.PutSInt16(FourCharCodeFromText("shor"), -12, 0);
    record.PutSInt32(kKeyCount, -70000, 0);
    record.PutEnum(FourCharCodeFromText("enum"), FourCharCodeFromText("yes "), 0);
    record.PutParamPtr(FourCharCodeFromText("magn"), "\xFF\xFF\xFF\xFF", 4, typeUInt32, 0);
    record.PutDouble(FourCharCodeFromText("doub"), 2.5f);
    record.PutCFString(kKeyName, CFSTR("name \u00e9"), 0);
    record.PutCFStringOrEmpty(FourCharCodeFromText("empt"), nullptr, 0);
    record.PutQDRect(FourCharCodeFromText("rect"), Rect(1.5f, 2, 3, 4.2f));
    record.PutQDPoint(FourCharCodeFromText("pt  "), 5, 6);
    NSData* bytes = NSData::dataWithBytes("\x01\x02\x03", 3);
    record.PutNSData(FourCharCodeFromText("tdta"), bytes, 0);
    record.PutCFAbsoluteTime(FourCharCodeFromText("ldt "), 0);

    EXPECT_TRUE(record.GetBoolean(kKeyFlag, false, 0));
    EXPECT_EQ(-12, record.GetSInt16(FourCharCodeFromText("shor"), 0, 0));
    EXPECT_EQ(-70000, record.GetSInt32(kKeyCount, 0, 0));
    EXPECT_EQ(FourCharCodeFromText("yes "), record.GetEnum(FourCharCodeFromText("enum"), 0, 0));
    EXPECT_EQ(0xFFFFFFFFu, record.GetMagnitude(FourCharCodeFromText("magn"), 0, 0));
    EXPECT_EQ(2.5f, record.GetDouble(FourCharCodeFromText("doub"), 0, 0));
    EXPECT_EQ("name \u00e9", Utf8(record.CopyCFString(kKeyName, 0)));
    EXPECT_EQ("", Utf8(record.CopyCFString(FourCharCodeFromText("empt"), 0)));
    EXPECT_EQ(nullptr, record.CopyCFString(kKeyAbsent, kAEFlagQuiet));
    EXPECT_EQ(errAEDescNotFound, RaisedStatus([&] { record.CopyCFString(kKeyAbsent, 0); }));
    EXPECT_EQ(Rect(1, 2, 3, 5), record.GetQDRect(FourCharCodeFromText("rect"), 0));
    EXPECT_EQ((AEQDPoint{5, 6}), record.GetQDPoint(FourCharCodeFromText("pt  "), 0));
    EXPECT_EQ(Rect(), record.GetQDRect(kKeyAbsent, kAEFlagQuiet));
    NSData* back = record.GetNSData(FourCharCodeFromText("tdta"), 0);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(3u, back->length());
    EXPECT_EQ(0, std::memcmp(back->bytes(), "\x01\x02\x03", 3));
    EXPECT_EQ(nullptr, record.GetNSData(kKeyAbsent, kAEFlagQuiet));
    LongDateTime date = 0, expected = 0;
    UCConvertCFAbsoluteTimeToLongDateTime(0, &expected);
    EXPECT_EQ(DescType(typeLongDateTime),
              record.GetParamPtr(FourCharCodeFromText("ldt "), &date, sizeof date, typeLongDateTime, nullptr, 0));
    EXPECT_EQ(expected, date);

    // The pieces of a rectangle must be exactly eight bytes.
    record.PutSInt32(FourCharCodeFromText("rect"), 1, 0);
    record.PutParamPtr(FourCharCodeFromText("rect"), "abcd", 4, typeQDRectangle, 0);
    EXPECT_EQ(errAECorruptData, RaisedStatus([&] { record.GetQDRect(FourCharCodeFromText("rect"), 0); }));
}

TEST(CAERecordTest, UrlsGoInAsFileOrWebUrlsAndComeBack) {
    CAETempRecord record;
    NSURL* file = NSURL::fileURLWithPath(NSSTR("/tmp/some file.txt"));
    NSURL* web = NSURL::URLWithString(NSSTR("https://example.org/a?b=c"));
    EXPECT_EQ(typeFileURL, record.PutURL(FourCharCodeFromText("file"), file, 0));
    EXPECT_EQ(DescType(typeURL), record.PutURL(FourCharCodeFromText("web "), web, 0));
    record.PutURLString(FourCharCodeFromText("text"), web, 0);
    EXPECT_EQ(paramErr, RaisedStatus([&] { record.PutURL(kKeyName, nullptr, 0); }));

    NSURL* fileBack = record.GetNSURL(FourCharCodeFromText("file"), 0);
    NSURL* webBack = record.GetNSURL(FourCharCodeFromText("web "), 0);
    ASSERT_NE(nullptr, fileBack);
    ASSERT_NE(nullptr, webBack);
    EXPECT_EQ(CFStringGetUTF8(file->absoluteString()), CFStringGetUTF8(fileBack->absoluteString()));
    EXPECT_EQ("https://example.org/a?b=c", CFStringGetUTF8(webBack->absoluteString()));
    EXPECT_EQ("https://example.org/a?b=c", Utf8(record.CopyCFString(FourCharCodeFromText("text"), 0)));
    EXPECT_EQ(nullptr, record.GetNSURL(kKeyAbsent, kAEFlagQuiet));
    EXPECT_EQ(nullptr, record.GetNSURL(FourCharCodeFromText("text"), kAEFlagQuiet | kAEFlagCoercionQuiet));
}

TEST(CAERecordTest, KeepExistingDeleteAndMerge) {
    CAETempRecord record;
    record.PutSInt32(kKeyCount, 1, 0);
    EXPECT_EQ(typeSInt32, record.PutParamPtr(kKeyCount, "x", 1, typeChar, kAEFlagKeepExisting));
    EXPECT_EQ(1, record.GetSInt32(kKeyCount, 0, 0));
    record.PutParamPtr(kKeyCount, "2", 1, typeChar, 0);
    EXPECT_EQ(2, record.GetSInt32(kKeyCount, 0, 0));

    EXPECT_TRUE(record.DeleteParam(kKeyCount, 0));
    EXPECT_TRUE(record.DeleteParam(kKeyCount, kAEFlagQuiet));
    auto e = Raised([&] { record.DeleteParam(kKeyCount, 0); });
    ASSERT_TRUE(e);
    EXPECT_EQ(errAEDescNotFound, e->GetError());
    EXPECT_EQ(kKeyCount, ErrorCode(*e, kAEErrorOffendingObject));

    CAETempRecord other;
    other.PutSInt32(kKeyCount, 3, 0);
    other.PutSInt32(kKeyName, 4, 0);
    record.PutSInt32(kKeyName, 9, 0);
    EXPECT_TRUE(record.MergeParams(other, false));
    EXPECT_EQ(3, record.GetSInt32(kKeyCount, 0, 0));
    EXPECT_EQ(9, record.GetSInt32(kKeyName, 0, 0));
    EXPECT_TRUE(record.MergeParams(other, true));
    EXPECT_EQ(4, record.GetSInt32(kKeyName, 0, 0));
}

TEST(CAERecordTest, BooleanFlagsAreCopiedOrRemoved) {
    struct Case {
        const char* source;
        bool copied;
    } cases[] = {
        {"{flag:true()}", true}, {"{flag:1}", true},  {"{flag:fals()}", false},
        {"{flag:0}", false},     {"{othr:1}", false}, {"{flag:" AE_TEXT("yes") "}", false},
    };
    for (const auto& c : cases) {
        CAETempRecord source;
        Build(source, c.source);
        for (bool present : {true, false}) {
            CAETempRecord here;
            if (present)
                here.PutSInt32(kKeyFlag, 5, 0);
            EXPECT_EQ(c.copied, here.CopyBooleanFlag(source, kKeyFlag)) << c.source;
            EXPECT_EQ(c.copied ? DescType(typeTrue) : 0u, here.HasKey(kKeyFlag)) << c.source;
        }
    }
    CAERecord nothing;
    CAETempRecord falseFlag;
    Build(falseFlag, "{flag:fals()}");
    EXPECT_FALSE(nothing.CopyBooleanFlag(falseFlag, kKeyFlag));  // a 'null' holder has nothing to remove
}

TEST(CAERecordTest, KeyedFieldsOfSpecifiersAndOtherDescriptors) {
    CAETempDesc specifier;
    Build(specifier, "obj{want:type(docu), from:'null'(), form:indx, seld:2}");
    const CAERecord& fields = CAERecord::Over(specifier.fDesc);
    EXPECT_EQ(FourCharCodeFromText("docu"), fields.GetEnum(keyAEDesiredClass, 0, 0));
    EXPECT_EQ(FourCharCodeFromText("indx"), fields.GetEnum(keyAEKeyForm, 0, 0));
    EXPECT_EQ(2, fields.GetSInt32(keyAEKeyData, 0, 0));
    CAETempDesc container;
    EXPECT_EQ(typeNull, fields.GetParamDesc(keyAEContainer, container, typeWildCard, 0));

    // A descriptor that is not a record has no keywords: read through a record copy.
    CAERecord text;
    SetText(text, u"abc");
    CAETempDesc value;
    EXPECT_EQ(0u, text.GetParamDesc(kKeyName, value, typeWildCard, kAEFlagQuiet));
    EXPECT_EQ(errAEDescNotFound, RaisedStatus([&] { text.GetParamDesc(kKeyName, value, typeWildCard, 0); }));
    EXPECT_EQ(0u, text.HasKey(kKeyName));
    EXPECT_EQ(typeUnicodeText, text.GetType());  // unchanged by the reads

    // A parameter read into the record itself replaces it.
    CAETempRecord record;
    Build(record, "{pnam:{innr:1}}");
    EXPECT_EQ(typeAERecord, record.GetParamDesc(kKeyName, record, typeWildCard, 0));
    EXPECT_EQ("{innr:1}", Print(record));
}

TEST(CAERecordTest, TempRecordsAndMakeRecord) {
    CAETempRecord empty;
    EXPECT_EQ(typeAERecord, empty.GetType());
    EXPECT_EQ(0, empty.CountItems());

    CAETempDesc specifier;
    Build(specifier, "obj{want:type(docu), from:'null'(), form:indx, seld:1}");
    CAETempRecord copy(specifier);
    EXPECT_EQ(typeAERecord, copy.GetType());
    CAETempDesc text;
    SetText(text, u"x");
    CAETempRecord none(text);
    EXPECT_TRUE(none.IsNull());

    struct Case {
        const char* source;
        AEFlags flags;
        DescType made;
        OSStatus raised;
    } cases[] = {
        {"'null'()", 0, typeAERecord, 0},
        {"{a:1}", 0, typeAERecord, 0},
        {"obj{want:type(docu)}", 0, typeAERecord, 0},
        {"7", 0, 0, errAECoercionFail},
        {"7", kAEFlagCoercionQuiet, 0, 0},
    };
    for (const auto& c : cases) {
        CAERecord holder;
        Build(holder, c.source);
        DescType made = 0;
        EXPECT_EQ(c.raised, RaisedStatus([&] { made = holder.MakeRecord(c.flags); })) << c.source;
        EXPECT_EQ(c.made, made) << c.source;
    }
}

// ---------------------------------------------------------------------------
// Coerced records and events

TEST(CAECoercedRecordTest, ReadAsRecordAndCoercedBack) {
    CAETempDesc specifier;
    Build(specifier, "obj{want:type(cwor), from:'null'(), form:indx, seld:3}");
    std::string original = Print(specifier);

    CAECoercedRecord record;
    EXPECT_FALSE(record.IsRecordLike());
    record.Assign(specifier);
    EXPECT_EQ(typeAERecord, record.GetType());
    EXPECT_EQ(typeObjectSpecifier, record.GetTargetType());
    EXPECT_TRUE(record.IsRecordLike());
    EXPECT_EQ(3, record.GetSInt32(keyAEKeyData, 0, 0));
    record.Assign(record);  // nothing
    EXPECT_EQ(typeObjectSpecifier, record.ApplyCoercion().GetType());
    EXPECT_EQ(original, Print(record));

    CAECoercedRecord inPlace;
    AEDuplicateDesc(specifier.Ptr(), inPlace.Ptr());
    EXPECT_EQ(typeAERecord, inPlace.AsRecord().GetType());
    EXPECT_EQ(typeObjectSpecifier, inPlace.GetTargetType());
    EXPECT_EQ(original, Print(inPlace.ApplyCoercion()));

    CAECoercedRecord fromNull;
    fromNull.AsRecord();
    EXPECT_EQ(typeAERecord, fromNull.GetType());
    EXPECT_EQ(typeAERecord, fromNull.GetTargetType());

    CAECoercedRecord text;
    SetText(text, u"x");
    EXPECT_EQ(errAECoercionFail, RaisedStatus([&] { text.Assign(CAETempDesc(text.Ptr())); }));
}

TEST(CAppleEventTest, AttributesAreReadWithTheRecordErrorPolicy) {
    CAETempDesc target;
    SInt32 pid = 1;
    target.SetData(&pid, sizeof pid, typeKernelProcessID);
    CAppleEvent event;
    ASSERT_EQ(noErr, AECreateAppleEvent(kAECoreSuite, FourCharCodeFromText("getd"), target.Ptr(), 7,
                                        kAnyTransactionID, event.Ptr()));
    AEEventID id = 0;
    EXPECT_EQ(typeType, event.GetAttributePtr(keyEventIDAttr, &id, sizeof id, typeType, nullptr, 0));
    EXPECT_EQ(FourCharCodeFromText("getd"), id);
    SInt16 returnID = 0;
    EXPECT_EQ(typeSInt16, event.GetAttributePtr(keyReturnIDAttr, &returnID, sizeof returnID, typeSInt16, nullptr, 0));
    EXPECT_EQ(7, returnID);
    SInt32 wide = 0;
    EXPECT_EQ(errAECorruptData,
              RaisedStatus([&] { event.GetAttributePtr(keyReturnIDAttr, &wide, 2, typeSInt32, nullptr, 0); }));
    EXPECT_EQ(0u, event.GetAttributePtr(keySubjectAttr, &wide, sizeof wide, typeSInt32, nullptr, kAEFlagQuiet));

    CAETempDesc address;
    EXPECT_EQ(typeKernelProcessID, event.GetAttributeDesc(keyAddressAttr, address, typeWildCard, 0));
    EXPECT_EQ(0u, event.GetAttributeDesc(keySubjectAttr, address, typeWildCard, kAEFlagQuiet));
    auto e = Raised([&] { event.GetAttributeDesc(keySubjectAttr, address, typeWildCard, 0); });
    ASSERT_TRUE(e);
    EXPECT_EQ(errAEDescNotFound, e->GetError());
    EXPECT_EQ(DescType(keySubjectAttr), ErrorCode(*e, kAEErrorOffendingObject));

    // Its parameters are a record's.
    event.PutSInt32(keyDirectObject, 4, 0);
    EXPECT_EQ(4, event.GetSInt32(keyDirectObject, 0, 0));
}
