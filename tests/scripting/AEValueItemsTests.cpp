// Items of scriptable values: index normalisation and clamping, range
// lengths and ranges, single values as their own item, item data and its
// type choice, and the loops and collection over items.

#include "scripting/AEValue.h"

#include "AEValueTestValues.h"
#include "ScriptingTestSupport.h"
#include "foundation/BridgeArray.h"
#include "scripting/AETypeList.h"
#include "scripting/AEValueDataChoice.h"
#include "scripting/TAEIndexRange.h"

#include <climits>

namespace {

using namespace scripting_test;

// With this flag alone the highest index is count - 1: index 9 of 5 becomes 4.
constexpr AEFlags kClamp = kAEFlagClampIndex;
// With both flags the highest index is the count itself: index 9 of 5 becomes 5.
constexpr AEFlags kClampToCount = kAEFlagClampIndex | kAEFlagClampToCount;

// One row per call. `ok` false with `raised` noErr stands for a quiet refusal, where the caller
// learns of the failure only from the return value.
struct NormalizeCase {
    long count;
    long index;
    AEFlags flags;
    bool ok;
    long expected;  // the index afterwards (0 on failure)
    OSStatus raised;
};

TEST(AEValueItemIndexes, NormalizationAcceptsClampsOrRefuses) {
    // A negative index inside the range stays negative: -5 of 5 passes as -5, while -9 is pulled
    // up to 1. Index 0 is replaced by the highest index, 5 or 4 depending on the flags. With
    // kClamp and a count of 1 the highest index is 0, so nothing is left to choose: index 9 then
    // fails with errAEIndexTooLarge and index 0 with errAENoSuchObject.
    const NormalizeCase cases[] = {
        // Without clamping any non-zero index passes unchanged; 0 is no object.
        {5, 3, 0, true, 3, noErr},
        {5, 9, 0, true, 9, noErr},
        {5, -9, 0, true, -9, noErr},
        {5, 0, 0, false, 0, errAENoSuchObject},
        {5, 0, kAEFlagQuiet, false, 0, noErr},
        // Clamping to the count.
        {5, 0, kClampToCount, true, 5, noErr},
        {5, 9, kClampToCount, true, 5, noErr},
        {5, -9, kClampToCount, true, 1, noErr},
        {5, -5, kClampToCount, true, -5, noErr},
        {0, 3, kClampToCount, false, 0, errAEIndexTooLarge},
        {0, 0, kClampToCount | kAEFlagQuiet, false, 0, noErr},
        // Clamping below the count.
        {5, 9, kClamp, true, 4, noErr},
        {5, 0, kClamp, true, 4, noErr},
        {5, -9, kClamp, true, 1, noErr},
        {1, 9, kClamp, false, 0, errAEIndexTooLarge},
        {0, -1, kClamp, false, 0, errAEIndexTooLarge},
        {1, 0, kClamp, false, 0, errAENoSuchObject},
    };
    for (const NormalizeCase& c : cases) {
        SmartPtr<ListValue> list = ListValue::OfCount(c.count);
        long index = c.index;
        // A negative count asks the list to count its items and store the result here. A count of
        // 0 or more would be taken as given.
        long count = -1;
        bool ok = false;
        OSStatus raised = RaisedStatus([&] { ok = list->NormalizeItemIndex(&index, c.flags, &count); });
        SCOPED_TRACE(testing::Message() << "count " << c.count << " index " << c.index << " flags 0x" << std::hex
                                        << c.flags);
        EXPECT_EQ(raised, c.raised);
        // After an exception `ok` was never assigned and still has its initial value, so there is
        // nothing to compare.
        if (raised == noErr) {
            EXPECT_EQ(ok, c.ok);
        }
        // Compared after an exception as well, since a refused index is set to 0 before the error
        // is raised.
        EXPECT_EQ(index, c.expected);
        EXPECT_EQ(count, c.count) << "the count is stored for the caller";
    }
}

TEST(AEValueItemIndexes, AGivenCountIsUsedAndNegativeIndexesResolveAgainstIt) {
    SmartPtr<ListValue> list = ListValue::OfCount(2);
    long count = 10;  // the caller's count wins over CountItems
    long index = 12;
    // Clamping 12 against the given 10 yields 9. The list's own count of 2 would have yielded 1.
    EXPECT_TRUE(list->NormalizeItemIndex(&index, kClamp, &count));
    EXPECT_EQ(index, 9);
    index = -1;
    // A negative index resolves to count + 1 + index, here 10 + 1 - 1 = 10.
    EXPECT_TRUE(list->ResolveItemIndex(&index, 0, &count));
    EXPECT_EQ(index, 10);
    index = -4;
    // Without a count from the caller the list's own 2 is used: 2 + 1 - 4 = -1. The call still
    // answers true, so without clamping a caller has to check the resolved index itself.
    EXPECT_TRUE(list->ResolveItemIndex(&index, 0, nullptr));
    EXPECT_EQ(index, -1) << "-4 over two items, not clamped";
}

// The ends are passed by address and come back resolved. A negative length means that there is no
// range.
struct RangeCase {
    long count;
    long start, stop;
    AEFlags flags;
    long length;
    OSStatus raised;
    long resolvedStart, resolvedStop;
};

TEST(AEValueItemIndexes, RangeLengths) {
    // The length is stop - start + 1 after both ends are resolved. 3 to 2 gives 0 and is accepted
    // as empty, while 3 to 1 gives -1 and is refused. From 2 to 9 of 4, clamped to the count, the
    // stop becomes 4 and the length 3. A start of 0 is refused before its length matters: quietly,
    // 0 to 2 answers -1 and not 3.
    const RangeCase cases[] = {
        {5, 2, 4, 0, 3, noErr, 2, 4},
        {5, 3, 2, 0, 0, noErr, 3, 2},  // an empty range is allowed
        {5, 3, 1, 0, 0, errAEImpossibleRange, 3, 1},
        {5, 3, 1, kAEFlagQuiet, -1, noErr, 3, 1},
        {4, -1, -1, 0, 1, noErr, 4, 4},
        {4, 1, -1, 0, 4, noErr, 1, 4},
        {4, 0, 2, 0, 0, errAENoSuchObject, 0, 2},
        {4, 0, 2, kAEFlagQuiet, -1, noErr, 0, 2},
        {4, 2, 9, kClampToCount, 3, noErr, 2, 4},
    };
    for (const RangeCase& c : cases) {
        SmartPtr<ListValue> list = ListValue::OfCount(c.count);
        long start = c.start, stop = c.stop;
        long length = 0;
        OSStatus raised = RaisedStatus([&] { length = list->GetItemRangeLength(&start, &stop, c.flags, nullptr); });
        SCOPED_TRACE(testing::Message() << "range " << c.start << " to " << c.stop << " of " << c.count);
        EXPECT_EQ(raised, c.raised);
        // The resolved ends of the rows that raise are listed for completeness but not compared.
        if (raised == noErr) {
            EXPECT_EQ(length, c.length);
            EXPECT_EQ(start, c.resolvedStart);
            EXPECT_EQ(stop, c.resolvedStop);
        }
    }
}

TEST(AEValueItemIndexes, ItemRangeIsAWindowOverTheResolvedEnds) {
    SmartPtr<ListValue> list = ListValue::OfCount(6);
    // Starts at a value no correct result has, so that the 4 below must have been stored by the
    // call.
    long length = -5;
    // -2 of six items resolves to 5, and 2 to 5 covers four items.
    SmartPtr<TAEIndexRange> range = list->GetItemRange(2, -2, 0, &length);
    ASSERT_TRUE(range);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(range->CountItems(), 4);
    CAETempDesc first;
    // The window counts from 1 again: its item 1 is item 2 of the list.
    ASSERT_EQ(range->GetItemData(1, first, typeSInt32, 0, nullptr), typeSInt32);
    EXPECT_EQ(first.GetSInt32(), 2);
    length = 0;
    EXPECT_FALSE(list->GetItemRange(4, 1, kAEFlagQuiet, &length));
    // The quiet refusal still stores the computed length, 1 - 4 + 1 = -2, so callers should test
    // for a negative length and not for -1.
    EXPECT_EQ(length, -2);
}

TEST(AEValueItems, ASingleValueIsItsOwnOnlyItem) {
    SmartPtr<DataValue> value = DataValue::WithLong(7);
    EXPECT_EQ(value->CountItems(), 1);
    // Both 1 and -1 name the value itself, and the pointer comparison rules out a copy.
    EXPECT_EQ(value->GetItem(1, 0, typeWildCard, nullptr).Get(), value.Get());
    EXPECT_EQ(value->GetItem(-1, 0, typeWildCard, nullptr).Get(), value.Get());
    EXPECT_EQ(RaisedStatus([&] { value->GetItem(2, 0, typeWildCard, nullptr); }), errAEIndexTooLarge);
    EXPECT_FALSE(value->GetItem(2, kAEFlagQuiet, typeWildCard, nullptr));
    EXPECT_EQ(value->GetItemKind(1, 0), kAEKindSingle | kAEKindData);
    EXPECT_EQ(value->GetItemKind(-1, 0), kAEKindSingle | kAEKindData);
    // Asking for the kind of an item that does not exist answers kAEKindNone, where GetItem with
    // the same flags raises.
    EXPECT_EQ(value->GetItemKind(2, 0), kAEKindNone);
    EXPECT_TRUE(value->IsItemOfClass(cObject, 0));
    EXPECT_TRUE(value->IsItemOfClass(typeWildCard, 0)) << "the base item class is '****'";
    EXPECT_FALSE(value->IsItemOfClass(FourCharCodeFromText("docu"), 0));
}

TEST(AEValueItems, ItemDataInPointerAndDescriptorFormAndItsInformation) {
    SmartPtr<ListValue> list = ListValue::OfCount(3);
    CAETempDesc text;
    ASSERT_EQ(list->GetItemData(2, text, typeChar, 0, nullptr), typeChar);
    EXPECT_EQ(Print(text), AE_TEXT("2"));

    SInt16 small = 0;
    // The return value is the type that was delivered, and 0 means that nothing was.
    EXPECT_EQ(list->GetItemDataPtr(3, &small, sizeof small, typeSInt16, 0, nullptr, nullptr), typeSInt16);
    EXPECT_EQ(small, 3);
    // The same request that just succeeded is refused once kAEFlagConverted is set.
    EXPECT_EQ(list->GetItemDataPtr(3, &small, sizeof small, typeSInt16, kAEFlagConverted, nullptr, nullptr), 0u);

    DescType type = 0;
    Size size = 0;
    // A nonzero answer means that the data can be had in the requested type. Type and size then
    // describe that type, two bytes for a short, and not the form in which the item keeps its
    // number.
    EXPECT_EQ(list->GetItemDataInfo(1, typeSInt16, &type, &size, 0, nullptr), 7);
    EXPECT_EQ(type, DescType(typeSInt16));
    EXPECT_EQ(size, 2);
    EXPECT_EQ(list->GetItemDataInfo(1, typeSInt16, &type, &size, kAEFlagConverted, nullptr), 0);
    EXPECT_EQ(list->GetItemDataInfo(9, typeSInt16, &type, &size, 0, nullptr), 0) << "no such item";
}

// An item that gives data only as 'long' and raises for 'utxt'.
class PickyValue : public DataValue {
public:
    DescType GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) override {
        // Recorded before the type is judged, so that a request that raises still shows up in
        // `tried`.
        tried.push_back(desired);
        if (desired == typeUnicodeText)
            RaiseOSErr(CODE_LOCATION, errAECoercionFail);
        // Answering 0 is the quiet way to decline a type. Together with the exception above it
        // gives the choice two kinds of refusal to get past.
        if (desired != typeSInt32)
            return 0;
        return DataValue::GetData(out, desired, flags, requested);
    }
    std::vector<DescType> tried;
};

TEST(AEValueItems, DataChoiceTriesTheRequestedTypesInOrder) {
    SmartPtr<PickyValue> item(new PickyValue);
    item->fData.SetSInt32(4);
    // The closing 0 ends the list of types.
    const DescType order[] = {typeUnicodeText, typeChar, typeSInt32, 0};
    CDescTypeList requested(order);
    CAETempDesc out;
    // The exception for typeUnicodeText is held back because more types follow, and the 0 for
    // typeChar also moves on to the next one. The desired typeWildCard is not asked for, as
    // `tried` shows.
    EXPECT_EQ(AEChooseItemData(item, out, typeWildCard, 0, &requested), typeSInt32);
    EXPECT_EQ(out.GetSInt32(), 4);
    EXPECT_EQ(item->tried, (std::vector<DescType>{typeUnicodeText, typeChar, typeSInt32}));

    // The last type's exception is the answer.
    const DescType lastRaises[] = {typeChar, typeUnicodeText, 0};
    CDescTypeList failing(lastRaises);
    EXPECT_EQ(RaisedStatus([&] { AEChooseItemData(item, out, typeWildCard, 0, &failing); }), errAECoercionFail);

    // Without a list the desired type is asked, with coercion failures quiet.
    item->tried.clear();
    EXPECT_EQ(AEChooseItemData(item, out, typeSInt32, 0, nullptr), typeSInt32);
    EXPECT_EQ(item->tried, (std::vector<DescType>{typeSInt32}));
    // With a single desired type a refusal is final and is answered with 0.
    EXPECT_EQ(AEChooseItemData(item, out, typeChar, 0, nullptr), 0u);

    CAETempDesc list;
    list.SetEmptyList();
    // Something is appended only when a type was delivered. The refused typeChar below leaves the
    // list as it was, so it prints with one entry.
    EXPECT_EQ(AEAppendChosenItemData(item, list, typeSInt32, 0, nullptr), typeSInt32);
    EXPECT_EQ(AEAppendChosenItemData(item, list, typeChar, 0, nullptr), 0u);
    EXPECT_EQ(Print(list), "[4]");
}

TEST(AEValueItems, SettingAnItemGoesToTheItemAsAScriptRequest) {
    SmartPtr<ListValue> list = ListValue::OfCount(2);
    CAETempDesc nine;
    nine.SetSInt32(9);
    EXPECT_TRUE(list->SetItemData(2, nine, 0));
    EXPECT_EQ(list->fItems[1]->fData.GetSInt32(), 9);
    // The test passes flags of 0, so the list itself adds kAEFlagFromScript on the way to the
    // item.
    EXPECT_TRUE(list->fItems[1]->fSetFlags & kAEFlagFromScript);

    const SInt16 five = 5;
    EXPECT_TRUE(list->SetItemDataPtr(1, &five, sizeof five, typeSInt16, 0));
    EXPECT_EQ(list->fItems[0]->fData.GetSInt32(), 5);

    SmartPtr<DataValue> source = DataValue::WithLong(11);
    // Takes the data out of another value: item 1 changes from 5 to 11.
    EXPECT_TRUE(list->SetItemFromValue(1, source, 0));
    EXPECT_EQ(list->fItems[0]->fData.GetSInt32(), 11);

    EXPECT_FALSE(list->SetItemData(3, nine, 0)) << "no item 3";
    // With kAEFlagConverted the short is refused. Without it the next call stores it, and the item
    // then holds typeSInt16, the type passed in.
    EXPECT_FALSE(list->SetItemDataPtrViaDesc(1, &five, sizeof five, typeSInt16, kAEFlagConverted));
    EXPECT_TRUE(list->SetItemDataPtrViaDesc(1, &five, sizeof five, typeSInt16, 0));
    EXPECT_EQ(list->fItems[0]->fData.GetType(), DescType(typeSInt16));
}

// ---------------------------------------------------------------------------
// Loops

TEST(AEValueItemLoops, AKnownCountIsWalkedAndAnUnknownOneEndsAtTheFirstMissingItem) {
    SmartPtr<ListValue> list = ListValue::OfCount(3);
    long sum = 0, visited = 0;
    auto add = [&](AEValue* item, AEFlags, void*) {
        sum += item->GetSInt32Data(typeSInt32);
        return kAEValueStatusContinue;
    };
    // The sum is 1 + 2 + 3 = 6, and with a known count the number of visits equals the number of
    // items.
    EXPECT_EQ(list->ForEachItem(add, 0, nullptr, nullptr, &visited), kAEValueStatusContinue);
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(visited, 3);

    list->fCountKnown = false;
    sum = visited = 0;
    // The fourth lookup finds nothing and ends the walk. It counts as a visit but adds nothing to
    // the sum, so callers of a list with an unknown count must expect this status after a complete
    // walk.
    EXPECT_EQ(list->ForEachItem(add, 0, nullptr, nullptr, &visited), kAEValueStatusNoSuchObject);
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(visited, 4);

    CAETempDesc out;
    visited = 0;
    // Produces nothing, since only the status and the visits of the walk matter here.
    auto collect = [](AEValue*, CAEDesc&, DescType, AEFlags, void*, AETypeList*) { return kAEValueStatusContinue; };
    EXPECT_EQ(list->ForEachItemEx(collect, out, typeWildCard, 0, nullptr, nullptr, &visited),
              kAEValueStatusNoSuchObject);
    EXPECT_EQ(visited, 4);

    // An empty known count answers 0 at once.
    SmartPtr<ListValue> empty = ListValue::OfCount(0);
    EXPECT_EQ(empty->ForEachItem(add, 0, nullptr, nullptr, nullptr), kAEValueStatusContinue);
    // No lookup took place, so a known count of 0 is trusted without trying item 1.
    EXPECT_EQ(empty->fLookups, 0);
}

TEST(AEValueItemLoops, AStatusEndsTheLoopAndExceptionsPassUnlessContinuing) {
    SmartPtr<ListValue> list = ListValue::OfCount(4);
    long visited = 0;
    // A status other than kAEValueStatusContinue ends the walk and becomes its result. The item
    // that caused it is included in the visits, hence 2.
    auto stopAtTwo = [](AEValue* item, AEFlags, void*) {
        return item->GetSInt32Data(typeSInt32) == 2 ? kAEValueStatusCancelled : kAEValueStatusContinue;
    };
    EXPECT_EQ(list->ForEachItem(stopAtTwo, 0, nullptr, nullptr, &visited), kAEValueStatusCancelled);
    EXPECT_EQ(visited, 2);

    list->fRaisingIndex = 2;
    // Neither fails nor stops, so the -50 below can come only from the lookup of item 2.
    auto none = [](AEValue*, AEFlags, void*) { return kAEValueStatusContinue; };
    EXPECT_EQ(RaisedStatus([&] { list->ForEachItem(none, 0, nullptr, nullptr, nullptr); }), -50);
    visited = 0;
    // The item that raises is skipped but still visited: all four count, and the walk ends as if
    // nothing had happened.
    EXPECT_EQ(list->ForEachItem(none, kAEFlagContinueOnError, nullptr, nullptr, &visited), kAEValueStatusContinue);
    EXPECT_EQ(visited, 4);
}

TEST(AEValueItemLoops, AnUnknownCountEndsWhenALookupRaisesThatTheItemIsMissing) {
    SmartPtr<ListValue> list = ListValue::OfCount(2);
    list->fCountKnown = false;
    // Makes the list report a missing item by an exception instead of null, the other way a lookup
    // can signal the end.
    list->fRaiseWhenMissing = true;
    auto none = [](AEValue*, AEFlags, void*) { return kAEValueStatusContinue; };
    // Both settings must end the same way. If kAEFlagContinueOnError also skipped the error for a
    // missing item, a walk without a count would have nothing left to stop it.
    for (AEFlags flags : {AEFlags(0), AEFlags(kAEFlagContinueOnError)}) {
        long visited = 0;
        EXPECT_EQ(list->ForEachItem(none, flags, nullptr, nullptr, &visited), kAEValueStatusNoSuchObject);
        // Two items plus the lookup that raised.
        EXPECT_EQ(visited, 3);
        BridgeArray array;
        BridgeArrayCreate(array);
        // The end of the walk is no failure for collecting: two items were found, so the status is
        // kAEValueStatusContinue.
        EXPECT_EQ(list->CollectItems(nullptr, array, flags, nullptr, nullptr), kAEValueStatusContinue);
        EXPECT_EQ(BridgeArrayCount(array), 2);
    }
    // Other errors still pass, and with a known count a missing item raises as it is.
    list->fRaisingIndex = 1;
    // -50 does not say that an item is missing, so it is not mistaken for the end of the list.
    EXPECT_EQ(RaisedStatus([&] { list->ForEachItem(none, 0, nullptr, nullptr, nullptr); }), -50);
    list->fRaisingIndex = 0;
    list->fCountKnown = true;
    // Replaces the last item by null and keeps the length of fItems at 2, so item 2 lies within
    // the count but has no value.
    list->fItems.pop_back();
    list->fItems.push_back(nullptr);
    EXPECT_EQ(list->ForEachItem(none, 0, nullptr, nullptr, nullptr), kAEValueStatusNoSuchObject);

    // A single value whose count is kept back is walked once.
    struct Reticent : DataValue {
        // Gives the same answer as a Shelf whose count is not known, so the loop cannot rely on
        // the value having one item.
        int GetItemAccessFlags(AEFlags) override { return 2; }
    };
    SmartPtr<Reticent> one(new Reticent);
    one->fData.SetSInt32(1);
    long visited = 0;
    EXPECT_EQ(one->ForEachItem(none, 0, nullptr, nullptr, &visited), kAEValueStatusNoSuchObject);
    // The first visit is the value itself, the second the failed lookup of item 2. The loop turns
    // that into a status, although a plain GetItem(2) on a single value raises errAEIndexTooLarge.
    EXPECT_EQ(visited, 2);
}

TEST(AEValueItemLoops, ProducingLoopRemembersMissingItemsOnlyWhenQuietWithAKnownCount) {
    SmartPtr<ListValue> list = ListValue::OfCount(3);
    // Builds a callback that reports one chosen number as missing. The number is captured by value
    // because the callback is used after this call has returned.
    auto missingAt = [](SInt32 missing) {
        return [missing](AEValue* item, CAEDesc&, DescType, AEFlags, void*, AETypeList*) {
            return item->GetSInt32Data(typeSInt32) == missing ? kAEValueStatusNoSuchObject : kAEValueStatusContinue;
        };
    };
    CAETempDesc out;
    long visited = 0;
    // Without kAEFlagQuiet the missing item 2 ends the walk, and item 3 is not visited.
    EXPECT_EQ(list->ForEachItemEx(missingAt(2), out, typeWildCard, 0, nullptr, nullptr, &visited),
              kAEValueStatusNoSuchObject);
    EXPECT_EQ(visited, 2);
    visited = 0;
    // Quietly, the walk goes on past item 2, and the success of item 3 replaces the remembered
    // status.
    EXPECT_EQ(list->ForEachItemEx(missingAt(2), out, typeWildCard, kAEFlagQuiet, nullptr, nullptr, &visited),
              kAEValueStatusContinue);
    EXPECT_EQ(visited, 3);
    // When the last item is the missing one, no later success replaces its status, and it becomes
    // the result.
    EXPECT_EQ(list->ForEachItemEx(missingAt(3), out, typeWildCard, kAEFlagQuiet, nullptr, nullptr, nullptr),
              kAEValueStatusNoSuchObject);

    list->fRaisingIndex = 3;
    auto none = [](AEValue*, CAEDesc&, DescType, AEFlags, void*, AETypeList*) { return kAEValueStatusContinue; };
    // An exception in the lookup of the last item leaves no such mark: with kAEFlagContinueOnError
    // the result is still kAEValueStatusContinue.
    EXPECT_EQ(list->ForEachItemEx(none, out, typeWildCard, kAEFlagContinueOnError, nullptr, nullptr, nullptr),
              kAEValueStatusContinue);
}

// A list of any values, so that lists can nest.
class MixedList : public AEValue {
public:
    // The vector is taken by value and moved into the list, which then shares ownership of the
    // items with their other holders.
    static SmartPtr<MixedList> Of(std::vector<SmartPtr<AEValue>> items) {
        SmartPtr<MixedList> made(new MixedList);
        made->fItems = std::move(items);
        return made;
    }
    // The list kind is what makes a walk over leaves go into this value instead of visiting it as
    // a leaf.
    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindObject | kAEKindList; }
    long CountItems() override { return long(fItems.size()); }
    SmartPtr<AEValue> GetItem(long index, AEFlags, DescType, AETypeList*) override {
        // Both bounds are checked before the index is converted to size_t, where 0 or a negative
        // index would turn into a huge position. Negative indexes are not counted from the end
        // here.
        return index >= 1 && index <= long(fItems.size()) ? fItems[size_t(index - 1)] : nullptr;
    }
    std::vector<SmartPtr<AEValue>> fItems;
};

// Returns the base type, so that numbers and nested lists can stand side by side in the items
// given to MixedList::Of.
SmartPtr<AEValue> Long(SInt32 value) { return SmartPtr<AEValue>(DataValue::WithLong(value).Get()); }

TEST(AEValueItemLoops, LeavesOfNestedListsProduceNestedResults) {
    SmartPtr<MixedList> inner = MixedList::Of({Long(2), Long(3)});
    SmartPtr<MixedList> outer = MixedList::Of({Long(1), SmartPtr<AEValue>(inner.Get()), Long(4)});
    std::vector<SInt32> leaves;
    auto visit = [&](AEValue* item, AEFlags, void*) {
        leaves.push_back(item->GetSInt32Data(typeSInt32));
        return kAEValueStatusContinue;
    };
    // The leaves arrive in reading order, depth first, and neither list is passed to the callback
    // itself.
    EXPECT_EQ(outer->ApplyToLeaves(visit, 0, nullptr, nullptr), kAEValueStatusContinue);
    EXPECT_EQ(leaves, (std::vector<SInt32>{1, 2, 3, 4}));

    CAETempDesc out;
    // Sets its descriptor and does not append to it. The walk places each result where its leaf
    // stood, so 1, [2, 3], 4 becomes 2, [4, 6], 8 with the nesting kept.
    auto twice = [](AEValue* item, CAEDesc& into, DescType, AEFlags, void*, AETypeList*) {
        into.SetSInt32(2 * item->GetSInt32Data(typeSInt32));
        return kAEValueStatusContinue;
    };
    EXPECT_EQ(outer->ApplyToLeavesEx(twice, out, typeWildCard, 0, nullptr, nullptr), kAEValueStatusContinue);
    EXPECT_EQ(Print(out), "[2, [4, 6], 8]");

    // A single value is its own leaf, also when it is walked as a list.
    SmartPtr<DataValue> one = DataValue::WithLong(5);
    leaves.clear();
    // Even with kAEFlagAsList the value is visited exactly once, so treating it as a list of
    // itself does not recurse.
    EXPECT_EQ(one->ApplyToLeaves(visit, kAEFlagAsList, nullptr, nullptr), kAEValueStatusContinue);
    EXPECT_EQ(leaves, (std::vector<SInt32>{5}));
}

TEST(AEValueItemCollection, FilteredItemsAreAppendedAndNoneAnswersNoSuchObject) {
    SmartPtr<ListValue> list = ListValue::OfCount(5);
    BridgeArray array;
    BridgeArrayCreate(array);
    auto even = [](AEValue* item) { return item->GetSInt32Data(typeSInt32) % 2 == 0; };
    EXPECT_EQ(list->CollectItems(even, array, 0, nullptr, nullptr), kAEValueStatusContinue);
    ASSERT_EQ(BridgeArrayCount(array), 2);
    // Array positions start at 1 and fItems at 0: the even numbers 2 and 4 are fItems[1] and
    // fItems[3]. Comparing pointers shows that the items themselves were added.
    EXPECT_EQ(BridgeArrayGetObject(array, 1).Get(), static_cast<TObject*>(list->fItems[1].Get()));
    EXPECT_EQ(BridgeArrayGetObject(array, 2).Get(), static_cast<TObject*>(list->fItems[3].Get()));

    auto nothing = [](AEValue*) { return false; };
    // The array still holds the two items from before, so the status speaks for this call alone
    // and not for the contents of the array.
    EXPECT_EQ(list->CollectItems(nothing, array, 0, nullptr, nullptr), kAEValueStatusNoSuchObject);
    // A null filter accepts each item, and without an array the status still tells whether there
    // was one.
    EXPECT_EQ(list->CollectItems(nullptr, nullptr, 0, nullptr, nullptr), kAEValueStatusContinue)
        << "counted without an array";

    SmartPtr<ListValue> empty = ListValue::OfCount(0);
    EXPECT_EQ(empty->CollectItems(nullptr, array, 0, nullptr, nullptr), kAEValueStatusNoSuchObject);

    list->fCountKnown = false;
    // Reset so that only the lookups of the next call are counted: five that succeed and the sixth
    // that finds nothing.
    list->fLookups = 0;
    EXPECT_EQ(list->CollectItems(nullptr, array, 0, nullptr, nullptr), kAEValueStatusContinue);
    EXPECT_EQ(list->fLookups, 6) << "an unknown count ends at the first missing item";
}

}  // namespace
