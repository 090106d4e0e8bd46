// Descriptors, lists, records, events and flattening.

#include "AppleEvents/AppleEvents.h"

#include "AppleEventTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace aetest;

namespace {

// Two keywords that the record, event and flattening tests share. They have no special role in the
// calls, so the behaviour seen with them comes from the order and state of the parameters and not
// from the keyword.
constexpr AEKeyword kKeyA = FourCharCodeFromText("keyA");
constexpr AEKeyword kKeyB = FourCharCodeFromText("keyB");

// Reads one list item as a number, with indexes counted from 1. The three null pointers leave out
// keyword, actual type and actual size. On failure the expectation is recorded and the initial 0
// is normally returned, so callers should compare with values other than 0.
SInt32 NthSInt32(const AEDescList* list, long index) {
    SInt32 value = 0;
    EXPECT_EQ(noErr, AEGetNthPtr(list, index, typeSInt32, nullptr, nullptr, &value, sizeof value, nullptr));
    return value;
}

}  // namespace

TEST(AEDescTest, CreateDisposeAndDuplicate) {
    Desc empty;
    // A type can stand on its own: with no data the descriptor keeps its type but has a null
    // handle and a size of 0.
    ASSERT_EQ(noErr, AECreateDesc(FourCharCodeFromText("exmn"), nullptr, 0, empty.get()));
    EXPECT_EQ(FourCharCodeFromText("exmn"), empty.type());
    EXPECT_EQ(nullptr, empty->dataHandle);
    EXPECT_EQ(0, AEGetDescDataSize(empty.get()));

    Desc null;
    // The opposite case: typeNull never carries data here, so the three bytes passed in are
    // dropped and no error is reported.
    ASSERT_EQ(noErr, AECreateDesc(typeNull, "abc", 3, null.get()));
    EXPECT_EQ(typeNull, null.type());
    EXPECT_EQ(nullptr, null->dataHandle);

    Desc text, copy;
    ASSERT_EQ(noErr, MakeText(typeChar, "hello", text.get()));
    ASSERT_EQ(noErr, AEDuplicateDesc(text.get(), copy.get()));
    // Changing the original after duplicating it shows that the copy has its own data; with shared
    // storage the copy would read "bye" too.
    ASSERT_EQ(noErr, AEReplaceDescData(typeChar, "bye", 3, text.get()));
    EXPECT_EQ("hello", Bytes(copy.get()));
    EXPECT_EQ("bye", Bytes(text.get()));

    AEDisposeDesc(text.get());
    EXPECT_EQ(typeNull, text.type());
    EXPECT_EQ(nullptr, text->dataHandle);
    EXPECT_EQ(noErr, AEDisposeDesc(text.get()));  // twice is harmless
    // A null pointer is accepted above with size 0, but not with a size of 4, where there would be
    // nothing to copy from.
    EXPECT_EQ(paramErr, AECreateDesc(typeChar, nullptr, 4, text.get()));
}

TEST(AEDescTest, ListPutGetCountDelete) {
    Desc list;
    ASSERT_EQ(noErr, AECreateList(nullptr, 0, false, list.get()));
    EXPECT_EQ(typeAEList, list.type());
    // True for a plain list as well, so AECheckIsRecord can't be used to tell a list from a
    // record; the descriptor type does that.
    EXPECT_TRUE(AECheckIsRecord(list.get()));

    for (SInt32 v : {10, 20, 30}) {
        Desc item;
        ASSERT_EQ(noErr, MakeSInt32(v, item.get()));
        ASSERT_EQ(noErr, AEPutDesc(list.get(), 0, item.get()));  // 0 appends
    }
    SInt32 forty = 40;
    // Put accepts 0 and 1 to count + 1. With three items, index 4 is therefore the append
    // position; the list becomes 10, 20, 30, 40 and the next call turns the 20 into 22.
    ASSERT_EQ(noErr, AEPutPtr(list.get(), 4, typeSInt32, &forty, sizeof forty));  // count + 1 appends
    SInt32 twentyTwo = 22;
    ASSERT_EQ(noErr, AEPutPtr(list.get(), 2, typeSInt32, &twentyTwo, sizeof twentyTwo));  // replaces
    // There are four items now, so 5 would append and 6 would leave a gap. Negative indexes are
    // refused as well.
    EXPECT_EQ(errAEIllegalIndex, AEPutPtr(list.get(), 6, typeSInt32, &forty, sizeof forty));
    EXPECT_EQ(errAEIllegalIndex, AEPutPtr(list.get(), -1, typeSInt32, &forty, sizeof forty));

    long count = 0;
    ASSERT_EQ(noErr, AECountItems(list.get(), &count));
    // An ASSERT, as it also shows that the two refused calls added nothing before items are read
    // by index.
    ASSERT_EQ(4, count);
    EXPECT_EQ(10, NthSInt32(list.get(), 1));
    EXPECT_EQ(22, NthSInt32(list.get(), 2));
    EXPECT_EQ(40, NthSInt32(list.get(), 4));

    AEKeyword keyword = 0;
    Desc third;
    // List items have no keyword, so the wildcard is reported in its place. The variable starts at
    // 0 to show that it was written.
    ASSERT_EQ(noErr, AEGetNthDesc(list.get(), 3, typeWildCard, &keyword, third.get()));
    EXPECT_EQ(typeWildCard, keyword);
    EXPECT_EQ(30, Scalar<SInt32>(third.get()));

    DescType type = 0;
    Size size = 0;
    ASSERT_EQ(noErr, AESizeOfNthItem(list.get(), 1, &type, &size));
    EXPECT_EQ(typeSInt32, type);
    EXPECT_EQ(4, size);

    // Reading and deleting accept just 1 to 4 here. The special meanings of 0 and of count + 1
    // belong to putting, so both are errors for these calls.
    for (long bad : {0L, 5L, -2L}) {
        Desc nothing;
        EXPECT_EQ(errAEIllegalIndex, AEGetNthDesc(list.get(), bad, typeWildCard, nullptr, nothing.get()));
        EXPECT_EQ(errAEIllegalIndex, AEDeleteItem(list.get(), bad));
    }

    // The items behind the deleted one move down, so 22 is now at index 1. Code that deletes while
    // walking a list must allow for this.
    ASSERT_EQ(noErr, AEDeleteItem(list.get(), 1));
    ASSERT_EQ(noErr, AECountItems(list.get(), &count));
    EXPECT_EQ(3, count);
    EXPECT_EQ(22, NthSInt32(list.get(), 1));

    Desc scalar;
    ASSERT_EQ(noErr, MakeSInt32(1, scalar.get()));
    // The type is checked before anything else is expected to work: a number can neither be
    // counted nor take an item.
    EXPECT_EQ(errAEWrongDataType, AECountItems(scalar.get(), &count));
    EXPECT_EQ(errAEWrongDataType, AEPutDesc(scalar.get(), 0, list.get()));
}

TEST(AEDescTest, RecordParametersReplaceCoerceAndDelete) {
    Desc record;
    ASSERT_EQ(noErr, AECreateList(nullptr, 0, true, record.get()));
    EXPECT_EQ(typeAERecord, record.type());

    SInt32 five = 5, six = 6;
    ASSERT_EQ(noErr, AEPutParamPtr(record.get(), kKeyA, typeSInt32, &five, sizeof five));
    ASSERT_EQ(noErr, AEPutKeyPtr(record.get(), kKeyB, typeChar, "text", 4));
    // The same keyword again replaces the value in place. The count stays 2, and kKeyA keeps its
    // position, which is why kKeyB is found at position 2 further down.
    ASSERT_EQ(noErr, AEPutParamPtr(record.get(), kKeyA, typeSInt32, &six, sizeof six));  // replaces

    long count = 0;
    ASSERT_EQ(noErr, AECountItems(record.get(), &count));
    EXPECT_EQ(2, count);

    // Coerced on the way out; the stored parameter keeps its type.
    double asDouble = 0;
    DescType actualType = 0;
    // The actual type reported is that of the data delivered, not of the parameter in the record.
    // AESizeOfParam below gives the stored type, which is still typeSInt32.
    ASSERT_EQ(noErr, AEGetParamPtr(record.get(), kKeyA, typeIEEE64BitFloatingPoint, &actualType, &asDouble,
                                   sizeof asDouble, nullptr));
    EXPECT_EQ(typeIEEE64BitFloatingPoint, actualType);
    EXPECT_EQ(6.0, asDouble);
    DescType storedType = 0;
    ASSERT_EQ(noErr, AESizeOfParam(record.get(), kKeyA, &storedType, nullptr));
    EXPECT_EQ(typeSInt32, storedType);

    // A short buffer gets what fits and the full size.
    char two[2] = {};
    Size actualSize = 0;
    // A buffer that is too small is no error: two of the four bytes of "text" arrive with noErr. A
    // caller must compare the actual size, 4, with its buffer size to notice that data was cut
    // off.
    ASSERT_EQ(noErr, AEGetKeyPtr(record.get(), kKeyB, typeWildCard, nullptr, two, sizeof two, &actualSize));
    EXPECT_EQ(4, actualSize);
    EXPECT_EQ('t', two[0]);
    EXPECT_EQ('e', two[1]);

    // By position, with the keyword.
    AEKeyword keyword = 0;
    Desc second;
    ASSERT_EQ(noErr, AEGetNthDesc(record.get(), 2, typeWildCard, &keyword, second.get()));
    EXPECT_EQ(kKeyB, keyword);

    Desc missing;
    // Absence and a failed conversion have different statuses: this keyword doesn't exist, whereas
    // kKeyB below does exist but "text" is no number.
    EXPECT_EQ(errAEDescNotFound, AEGetParamDesc(record.get(), FourCharCodeFromText("none"), typeWildCard,
                                                missing.get()));
    EXPECT_EQ(errAECoercionFail, AEGetParamDesc(record.get(), kKeyB, typeSInt32, missing.get()));

    // Deleting twice shows that a missing parameter is reported and not ignored. Asking for its
    // size gives the same status, even with both outputs left null.
    ASSERT_EQ(noErr, AEDeleteParam(record.get(), kKeyA));
    EXPECT_EQ(errAEDescNotFound, AEDeleteParam(record.get(), kKeyA));
    EXPECT_EQ(errAEDescNotFound, AESizeOfParam(record.get(), kKeyA, nullptr, nullptr));

    Desc list, null;
    ASSERT_EQ(noErr, AECreateList(nullptr, 0, false, list.get()));
    // Parameters need a record. A plain list passes AECheckIsRecord but is refused here, with the
    // same status as a null descriptor.
    EXPECT_EQ(errAENotAEDesc, AEPutParamPtr(list.get(), kKeyA, typeSInt32, &five, sizeof five));
    EXPECT_EQ(errAENotAEDesc, AEPutParamPtr(null.get(), kKeyA, typeSInt32, &five, sizeof five));
}

TEST(AEDescTest, PuttingARecordIntoItselfCopiesItFirst) {
    Desc record;
    ASSERT_EQ(noErr, AECreateList(nullptr, 0, true, record.get()));
    SInt32 one = 1;
    ASSERT_EQ(noErr, AEPutParamPtr(record.get(), kKeyA, typeSInt32, &one, sizeof one));
    // Source and destination are the same record, so the value has to be copied before the record
    // changes. The inner record then has just kKeyA, hence its count of 1; inserting without that
    // copy could make the record contain itself.
    ASSERT_EQ(noErr, AEPutParamDesc(record.get(), kKeyB, record.get()));

    Desc inner;
    ASSERT_EQ(noErr, AEGetParamDesc(record.get(), kKeyB, typeAERecord, inner.get()));
    long count = 0;
    ASSERT_EQ(noErr, AECountItems(inner.get(), &count));
    EXPECT_EQ(1, count);
}

// A large result is moved, not copied: into a record, out of it, and from
// one list onto the end of another; the descriptor moved from is left empty.
TEST(AEDescTest, TakingOverMovesDescriptorsInAndOutWithoutCopies) {
    Desc first, second, record;
    ASSERT_EQ(noErr, AECreateList(nullptr, 0, false, first.get()));
    ASSERT_EQ(noErr, AECreateList(nullptr, 0, false, second.get()));
    for (SInt32 value : {1, 2})
        ASSERT_EQ(noErr, AEPutPtr(first.get(), 0, typeSInt32, &value, sizeof value));
    for (SInt32 value : {3, 4, 5})
        ASSERT_EQ(noErr, AEPutPtr(second.get(), 0, typeSInt32, &value, sizeof value));
    // Moves 3, 4 and 5 behind 1 and 2, keeping their order. The source remains a valid list with
    // no items, since counting it below still succeeds.
    ASSERT_EQ(noErr, AEAppendItemsTakingOver(first.get(), second.get()));
    long count = 0;
    ASSERT_EQ(noErr, AECountItems(second.get(), &count));
    EXPECT_EQ(0, count);
    ASSERT_EQ(noErr, AECountItems(first.get(), &count));
    ASSERT_EQ(5, count);
    for (long index = 1; index <= 5; ++index)
        EXPECT_EQ(SInt32(index), NthSInt32(first.get(), index));
    Desc number;
    SInt32 seven = 7;
    ASSERT_EQ(noErr, AECreateDesc(typeSInt32, &seven, sizeof seven, number.get()));
    // The source must be a list; a single number is not treated as a one-item list here, unlike in
    // a coercion.
    EXPECT_EQ(errAEWrongDataType, AEAppendItemsTakingOver(first.get(), number.get()));

    ASSERT_EQ(noErr, AECreateList(nullptr, 0, true, record.get()));
    // Remembers the handle before the list goes into the record. Finding the same handle after
    // taking it out again proves that the list was moved, as a copy would have its own.
    const void* storage = first.get()->dataHandle;
    ASSERT_EQ(noErr, AEPutParamDescTakingOver(record.get(), kKeyA, first.get()));
    EXPECT_EQ(typeNull, first.get()->descriptorType);
    Desc taken;
    // A take with the wrong type must leave the parameter where it is; otherwise the value would
    // be lost and the next call, with the right type, would find nothing.
    EXPECT_EQ(errAECoercionFail, AETakeParamDesc(record.get(), kKeyA, typeAERecord, taken.get()));
    ASSERT_EQ(noErr, AETakeParamDesc(record.get(), kKeyA, typeAEList, taken.get()));
    EXPECT_EQ(storage, static_cast<const void*>(taken.get()->dataHandle));
    Desc none;
    // Taking removes the parameter, so a second take finds none and the record ends up empty.
    EXPECT_EQ(errAEDescNotFound, AETakeParamDesc(record.get(), kKeyA, typeWildCard, none.get()));
    ASSERT_EQ(noErr, AECountItems(record.get(), &count));
    EXPECT_EQ(0, count);
}

TEST(AEDescTest, DataOfARecordMakesTheRecordAgain) {
    Desc record;
    ASSERT_EQ(noErr, AECreateList(nullptr, 0, true, record.get()));
    ASSERT_EQ(noErr, AEPutParamPtr(record.get(), kKeyA, typeChar, "abc", 3));
    // Relabels the record by writing the type field directly, leaving its contents alone. This
    // gives a specifier whose data can be exported and read back.
    record->descriptorType = typeObjectSpecifier;

    std::string data = Bytes(record.get());
    Desc again;
    // For a record type the bytes are parsed back into parameters, so kKeyA can be looked up in
    // the new descriptor and no longer has to be found in raw data.
    ASSERT_EQ(noErr, AECreateDesc(typeObjectSpecifier, data.data(), Size(data.size()), again.get()));
    Desc value;
    ASSERT_EQ(noErr, AEGetParamDesc(again.get(), kKeyA, typeChar, value.get()));
    EXPECT_EQ("abc", Bytes(value.get()));

    // Text that happens to look like it stays text.
    Desc text;
    ASSERT_EQ(noErr, AECreateDesc(typeChar, data.data(), Size(data.size()), text.get()));
    EXPECT_FALSE(AECheckIsRecord(text.get()));
}

TEST(AppleEventTest, CreationSetsTheAttributes) {
    Desc address;
    SInt32 pid = 1234;
    ASSERT_EQ(noErr, AECreateDesc(typeKernelProcessID, &pid, sizeof pid, address.get()));

    Desc event, second;
    ASSERT_EQ(noErr, AECreateAppleEvent(kAECoreSuite, FourCharCodeFromText("getd"), address.get(),
                                        kAutoGenerateReturnID, 7, event.get()));
    // Same arguments as the first event, so that a difference in the return IDs can come just from
    // generating them.
    ASSERT_EQ(noErr, AECreateAppleEvent(kAECoreSuite, FourCharCodeFromText("getd"), address.get(),
                                        kAutoGenerateReturnID, 7, second.get()));
    EXPECT_EQ(typeAppleEvent, event.type());

    struct Row {
        AEKeyword key;
        DescType type;
        SInt64 expected;
    };
    // The value is widened through SInt32 to match the signed transaction ID. The codes aren't
    // disturbed by this because they start with an ASCII letter, which leaves the sign bit clear.
    for (const Row& row : {Row{keyEventClassAttr, typeType, SInt64(kAECoreSuite)},
                           Row{keyEventIDAttr, typeType, SInt64(FourCharCodeFromText("getd"))},
                           Row{keyTransactionIDAttr, typeSInt32, 7}}) {
        DescType type = 0;
        UInt32 value = 0;
        // One four-byte buffer is enough for the three rows, since each is a code or a 32-bit
        // number.
        ASSERT_EQ(noErr, AEGetAttributePtr(event.get(), row.key, typeWildCard, &type, &value, sizeof value, nullptr))
            << Code(row.key);
        EXPECT_EQ(row.type, type) << Code(row.key);
        EXPECT_EQ(row.expected, SInt64(SInt32(value))) << Code(row.key);
    }

    AEReturnID first = 0, next = 0;
    ASSERT_EQ(noErr, AEGetAttributePtr(event.get(), keyReturnIDAttr, typeSInt16, nullptr, &first, sizeof first,
                                       nullptr));
    ASSERT_EQ(noErr, AEGetAttributePtr(second.get(), keyReturnIDAttr, typeSInt16, nullptr, &next, sizeof next,
                                       nullptr));
    // The constant that asks for an ID must not itself end up in the event, and two events must
    // get different IDs, or replies could not be told apart.
    EXPECT_NE(kAutoGenerateReturnID, first);
    EXPECT_NE(first, next);

    Desc target;
    ASSERT_EQ(noErr, AEGetAttributeDesc(event.get(), keyAddressAttr, typeWildCard, target.get()));
    EXPECT_EQ(typeKernelProcessID, target.type());
    EXPECT_EQ(pid, Scalar<SInt32>(target.get()));

    // Attributes are not parameters, and parameters work on the event.
    long count = -1;
    // The event already has several attributes, so a count of 0 shows that they are left out.
    ASSERT_EQ(noErr, AECountItems(event.get(), &count));
    EXPECT_EQ(0, count);
    ASSERT_EQ(noErr, AEPutParamPtr(event.get(), keyDirectObject, typeChar, "x", 1));
    Desc asRecord;
    // Converting to typeAERecord keeps the parameters and not the attributes: the count is 1, for
    // the direct object.
    ASSERT_EQ(noErr, AECoerceDesc(event.get(), typeAERecord, asRecord.get()));
    ASSERT_EQ(noErr, AECountItems(asRecord.get(), &count));
    EXPECT_EQ(1, count);

    Desc record;
    ASSERT_EQ(noErr, AECreateList(nullptr, 0, true, record.get()));
    // Attributes exist on events alone; a plain record is refused even though it takes parameters.
    EXPECT_EQ(errAENotAppleEvent, AEPutAttributePtr(record.get(), keyEventSourceAttr, typeSInt32, &pid, 4));
    Desc missing;
    // Creating an event in this way sets no source attribute, and asking for it fails instead of
    // giving a default. The failed put above was made on the record and has no effect here.
    EXPECT_EQ(errAEDescNotFound, AEGetAttributeDesc(event.get(), keyEventSourceAttr, typeWildCard, missing.get()));
}

// Follows how the event remembers which parameters have been read. The missed keyword is worked
// out at the time of the request: it moves from the direct object to kKeyA, to kKeyB and then to
// none as parameters are read or declared optional.
TEST(AppleEventTest, MissedKeywordIsTheFirstUnreadRequiredParameter) {
    Desc address, event;
    ASSERT_EQ(noErr, AECreateDesc(typeKernelProcessID, "\0\0\0\1", 4, address.get()));
    ASSERT_EQ(noErr, AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, address.get(), 1, 0, event.get()));
    ASSERT_EQ(noErr, AEPutParamPtr(event.get(), keyDirectObject, typeChar, "a", 1));
    ASSERT_EQ(noErr, AEPutParamPtr(event.get(), kKeyA, typeChar, "b", 1));
    ASSERT_EQ(noErr, AEPutParamPtr(event.get(), kKeyB, typeChar, "c", 1));

    // Asks for the attribute afresh on each call. When nothing is missed the attribute can't be
    // fetched, and the lambda turns that error into 0.
    auto missed = [&]() -> AEKeyword {
        AEKeyword keyword = 0;
        OSErr err = AEGetAttributePtr(event.get(), keyMissedKeywordAttr, typeKeyword, nullptr, &keyword,
                                      sizeof keyword, nullptr);
        return err == noErr ? keyword : 0;
    };
    EXPECT_EQ(keyDirectObject, missed());

    Desc direct;
    // Reading with the wildcard is enough to count as read; what the caller does with the copy
    // plays no part.
    ASSERT_EQ(noErr, AEGetParamDesc(event.get(), keyDirectObject, typeWildCard, direct.get()));
    EXPECT_EQ(kKeyA, missed());

    // keyA declared optional: only keyB is still required.
    AEKeyword optional = kKeyA;
    // kKeyA is still unread after this. Declaring it optional just takes it out of the search, so
    // kKeyB comes next.
    ASSERT_EQ(noErr, AEPutAttributePtr(event.get(), keyOptionalKeywordAttr, typeKeyword, &optional, 4));
    EXPECT_EQ(kKeyB, missed());

    ASSERT_EQ(noErr, AESizeOfParam(event.get(), kKeyB, nullptr, nullptr));  // sizing is not reading
    EXPECT_EQ(kKeyB, missed());
    char c;
    // Fetching through a pointer marks the parameter as read too, just as AEGetParamDesc did for
    // the direct object.
    ASSERT_EQ(noErr, AEGetParamPtr(event.get(), kKeyB, typeChar, nullptr, &c, 1, nullptr));
    EXPECT_EQ(0u, missed());
}

// ---------------------------------------------------------------------------
// Flattening

namespace {

// Builds the tree used by the flattening tests: an event whose direct object is a list of a
// negative number, an empty text and a record with two UTF-16 units. Putting copies the value as
// it is at that moment, so the record must be filled before it goes into the list, and the list
// before it goes into the event. Just event creation and the last put report their status.
OSErr MakeNestedEvent(AEDesc* event) {
    Desc address;
    SInt32 pid = 42;
    AECreateDesc(typeKernelProcessID, &pid, sizeof pid, address.get());
    if (OSErr err = AECreateAppleEvent(kAECoreSuite, FourCharCodeFromText("setd"), address.get(), 3, 9, event))
        return err;
    Desc list, record;
    AECreateList(nullptr, 0, false, list.get());
    AECreateList(nullptr, 0, true, record.get());
    SInt32 n = -5;
    AEPutPtr(list.get(), 0, typeSInt32, &n, sizeof n);
    AEPutPtr(list.get(), 0, typeChar, "", 0);
    AEPutParamPtr(record.get(), kKeyA, typeUnicodeText, u"h\u00e9", 4);
    AEPutDesc(list.get(), 0, record.get());
    return AEPutParamDesc(event, keyDirectObject, list.get());
}

// Asks for the size first and allocates exactly that much, so the sizing call and the writing call
// have to agree.
std::vector<char> Flatten(const AEDesc* desc) {
    std::vector<char> flat(size_t(AESizeOfFlattenedDesc(desc)));
    EXPECT_EQ(noErr, AEFlattenDesc(desc, flat.data(), Size(flat.size()), nullptr));
    return flat;
}

}  // namespace

TEST(AEFlattenTest, RoundTripKeepsTheWholeTree) {
    Desc event;
    ASSERT_EQ(noErr, MakeNestedEvent(event.get()));
    std::vector<char> flat = Flatten(event.get());
    // The flat form starts with a four-byte mark and a version number with its high byte first,
    // whatever the byte order of the host.
    EXPECT_EQ(0, std::memcmp(flat.data(), "AEFL\0\0\0\1", 8));

    Desc again;
    ASSERT_EQ(noErr, AEUnflattenDesc(flat.data(), Size(flat.size()), again.get()));
    EXPECT_EQ(typeAppleEvent, again.type());
    // Flattening the rebuilt event and comparing bytes covers the whole tree at once, including
    // the nested record and the empty text, without looking up each part.
    EXPECT_EQ(flat, Flatten(again.get()));

    Desc target;
    ASSERT_EQ(noErr, AEGetAttributeDesc(again.get(), keyAddressAttr, typeWildCard, target.get()));
    // The address is an attribute and not a parameter, so this shows that attributes are kept as
    // well.
    EXPECT_EQ(42, Scalar<SInt32>(target.get()));

    Size small = 0;
    char buffer[8];
    // Eight bytes would hold no more than the header. The call fails but still reports the full
    // size, so a caller can allocate that and try again.
    EXPECT_EQ(paramErr, AEFlattenDesc(event.get(), buffer, sizeof buffer, &small));
    EXPECT_EQ(Size(flat.size()), small);
}

TEST(AEFlattenTest, MalformedInputIsRefused) {
    Desc event;
    ASSERT_EQ(noErr, MakeNestedEvent(event.get()));
    std::vector<char> flat = Flatten(event.get());

    // Every truncation fails cleanly.
    for (size_t length = 0; length < flat.size(); ++length) {
        Desc out;
        EXPECT_NE(noErr, AEUnflattenDesc(flat.data(), Size(length), out.get())) << length;
        EXPECT_EQ(typeNull, out.type());
    }

    struct Row {
        const char* name;
        std::vector<char> bytes;
        OSErr expected;
    };
    // The rows are named after what is wrong with them. A newer version has a status of its own,
    // so a caller can tell it from damage. The sizes and counts claim far more than the buffer
    // holds and must be compared with the bytes that are left. The last row shows that a complete
    // descriptor with something behind it is refused too.
    const std::vector<Row> rows = {
        {"bad magic", {'X', 'X', 'X', 'X', 0, 0, 0, 1, 'n', 'u', 'l', 'l', 0, 0, 0, 0, 0}, errAECorruptData},
        {"newer version", {'A', 'E', 'F', 'L', 0, 0, 0, 2, 'n', 'u', 'l', 'l', 0, 0, 0, 0, 0}, errAENewerVersion},
        {"unknown kind", {'A', 'E', 'F', 'L', 0, 0, 0, 1, 'l', 'i', 's', 't', 9, 0, 0, 0, 0}, errAECorruptData},
        {"data larger than the buffer",
         {'A', 'E', 'F', 'L', 0, 0, 0, 1, 'T', 'E', 'X', 'T', 0, 0x7F, 0, 0, 0, 'a'}, errAECorruptData},
        {"huge item count",
         {'A', 'E', 'F', 'L', 0, 0, 0, 1, 'l', 'i', 's', 't', 1, char(0xFF), char(0xFF), char(0xFF), char(0xFF)},
         errAECorruptData},
        {"trailing bytes", {'A', 'E', 'F', 'L', 0, 0, 0, 1, 'n', 'u', 'l', 'l', 0, 0, 0, 0, 0, 'x'}, errAECorruptData},
    };
    for (const auto& row : rows) {
        Desc out;
        EXPECT_EQ(row.expected, AEUnflattenDesc(row.bytes.data(), Size(row.bytes.size()), out.get())) << row.name;
    }

    // Nesting deeper than the limit.
    std::vector<char> deep = {'A', 'E', 'F', 'L', 0, 0, 0, 1};
    // Wraps 100 lists of one item around each other and closes them with a null descriptor. Apart
    // from its depth the buffer is well formed, so the refusal can only come from the nesting
    // limit, which keeps the depth of the tree bounded.
    for (int i = 0; i < 100; ++i)
        deep.insert(deep.end(), {'l', 'i', 's', 't', 1, 0, 0, 0, 1});
    deep.insert(deep.end(), {'n', 'u', 'l', 'l', 0, 0, 0, 0, 0});
    Desc out;
    EXPECT_EQ(errAECorruptData, AEUnflattenDesc(deep.data(), Size(deep.size()), out.get()));
}
