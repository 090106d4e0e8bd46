// Elements of scriptable values: a class that only answers the set of its
// elements for a key gets lookup by index, the set of all, counting,
// containment, the loops and collection from the base; a list value without
// its own item lookup finds its items the same way.

#include "scripting/AEValue.h"

#include "AEValueTestValues.h"
#include "ScriptingTestSupport.h"
#include "TestObjectModel.h"
#include "foundation/BridgeArray.h"
#include "scripting/AEObjectSpecifierLevel.h"

namespace {

using namespace scripting_test;

constexpr DescType cShelf = FourCharCodeFromText("shlf");
constexpr DescType cBook = FourCharCodeFromText("book");
constexpr DescType cPen = FourCharCodeFromText("pen ");

// Differs from a plain DataValue only in its class. The number stays readable through
// GetSInt32Data, which is how the loop tests below tell one book from another.
class Book : public DataValue {
public:
    static SmartPtr<AEValue> New(SInt32 number) {
        SmartPtr<Book> made(new Book);
        made->fData.SetSInt32(number);
        // `made` still holds the book while a second SmartPtr is built from the raw pointer, so
        // the two must share ownership through the object itself.
        return SmartPtr<AEValue>(made.Get());
    }
    DescType GetClass() override { return cBook; }
};

// A shelf of books 'long' 1 ... n; it knows nothing but the set of its books.
class Shelf : public AEValue {
public:
    // The default kind makes the shelf a single object. The test for list items passes kAEKindList
    // instead, so that GetItem looks among the books.
    static SmartPtr<Shelf> New(long books, AEValueKind kind = kAEKindObject | kAEKindSingle) {
        SmartPtr<Shelf> made(new Shelf);
        made->fKind = kind;
        // Numbers start at 1, so book i sits in fBooks[i - 1] and its number equals its index as
        // an element.
        for (long i = 1; i <= books; ++i)
            made->fBooks.push_back(Book::New(SInt32(i)));
        return made;
    }

    DescType GetClass() override { return cShelf; }
    AEValueKind GetKind(AEFlags, DescType) override { return fKind; }
    // The answer changes with fCountKnown: with 3 the loops walk a known count, with 2 they have
    // to look for the end themselves.
    int GetElementAccessFlags(DescType, AEFlags) override { return fCountKnown ? 3 : 2; }
    // Ignores the kind, the flags and the range, and hands out a new list over the whole of
    // fBooks. Picking one element from that list is left to the caller.
    SmartPtr<AEValue> ResolveElementSet(const AEObjectSpec& key, AEValueKind, AEFlags, long, long) override {
        // Counted before the class check, so a refused request is counted too.
        ++fSetRequests;
        // A request for cObject gets the books as well. For another class the null set becomes
        // errAENoSuchObject in a lookup and 0 in a count.
        if (key.desiredClass != cBook && key.desiredClass != cObject)
            return nullptr;
        return SmartPtr<AEValue>(test_om::TestElementList::New(fBooks).Get());
    }

    std::vector<SmartPtr<AEValue>> fBooks;
    AEValueKind fKind = 0;
    bool fCountKnown = true;
    int fSetRequests = 0;
};

TEST(AEValueElements, LookupByIndexAndTheSetOfAllResolveAgainstTheContainer) {
    SmartPtr<Shelf> shelf = Shelf::New(3);
    // Pointers are compared, so the lookup has to return the book itself. Index 2 is fBooks[1],
    // and -1 counts from the end, which makes it the third of three.
    EXPECT_EQ(shelf->GetElement(2, cBook, 0).Get(), shelf->fBooks[1].Get());
    EXPECT_EQ(shelf->GetElement(-1, cBook, 0).Get(), shelf->fBooks[2].Get());
    EXPECT_EQ(shelf->GetElement(1, 0, 0, cBook).Get(), shelf->fBooks[0].Get()) << "the trailing class stands in";

    SmartPtr<AEValue> all = shelf->GetAllElements(cBook, 0);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->CountItems(), 3);

    // Index 9 of three books raises. With kAEFlagQuiet the same miss comes back as null.
    EXPECT_EQ(RaisedStatus([&] { shelf->GetElement(9, cBook, 0); }), errAENoSuchObject);
    EXPECT_FALSE(shelf->GetElement(9, cBook, kAEFlagQuiet));
    EXPECT_EQ(RaisedStatus([&] { shelf->GetAllElements(cPen, 0); }), errAENoSuchObject);
    EXPECT_FALSE(shelf->GetAllElements(cPen, kAEFlagQuiet));

    // A nested lookup does not start another resolution.
    shelf->fSetRequests = 0;
    EXPECT_FALSE(shelf->GetElement(1, cBook, kAEFlagNoResolve));
    EXPECT_FALSE(shelf->GetAllElements(cBook, kAEFlagNoResolve));
    // Zero requests show that kAEFlagNoResolve is honoured before ResolveElementSet is called, and
    // not by dropping its result afterwards.
    EXPECT_EQ(shelf->fSetRequests, 0);
}

TEST(AEValueElements, CountingAndContainment) {
    SmartPtr<Shelf> shelf = Shelf::New(3);
    EXPECT_EQ(shelf->CountElements(cBook, 0, 0), 3);
    EXPECT_EQ(shelf->CountElements(cPen, 0, 0), 0) << "no such set counts 0 without an error";
    // Here the set exists but is empty, which gives the same 0 as having no set.
    EXPECT_EQ(Shelf::New(0)->CountElements(cBook, 0, 0), 0);

    EXPECT_TRUE(shelf->ContainsElement(shelf->fBooks[2], 0));
    // The stranger carries the same number as the second book, so equal data alone must not count
    // as containment.
    SmartPtr<DataValue> stranger = DataValue::WithLong(2);
    EXPECT_FALSE(shelf->ContainsElement(stranger, 0));
    EXPECT_FALSE(shelf->ContainsElement(nullptr, 0));
}

TEST(AEValueElements, LoopsAndCollectionOverElements) {
    SmartPtr<Shelf> shelf = Shelf::New(4);
    long sum = 0, visited = 0;
    // Returning kAEValueStatusContinue keeps the walk going. `sum` is captured by reference and
    // grows with each later walk, so it is compared right after the first one.
    auto add = [&](AEValue* book, AEFlags, void*) {
        sum += book->GetSInt32Data(typeSInt32);
        return kAEValueStatusContinue;
    };
    EXPECT_EQ(shelf->ForEachElement(cBook, add, 0, nullptr, &visited), kAEValueStatusContinue);
    EXPECT_EQ(sum, 10);
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(shelf->ApplyToElement(9, cBook, add, kAEFlagQuiet, nullptr), kAEValueStatusNoSuchObject);

    CAETempDesc out;
    out.SetEmptyList();
    // Appends to the descriptor it is handed, so `out` has to be a list before the walk starts.
    auto append = [](AEValue* book, CAEDesc& into, DescType, AEFlags, void*, AETypeList*) {
        CAETempDesc data;
        book->GetData(data, typeSInt32, 0, nullptr);
        CAEList::Over(into.fDesc).AppendDesc(data);
        return kAEValueStatusContinue;
    };
    EXPECT_EQ(shelf->ForEachElementEx(cBook, append, out, typeWildCard, 0, nullptr, nullptr, nullptr),
              kAEValueStatusContinue);
    EXPECT_EQ(Print(out), "[1, 2, 3, 4]");

    // Without a known count the walk runs to the first missing element.
    shelf->fCountKnown = false;
    visited = 0;
    EXPECT_EQ(shelf->ForEachElementEx(cBook, append, out, typeWildCard, 0, nullptr, nullptr, &visited),
              kAEValueStatusNoSuchObject);
    // Four books plus the failed lookup at index 5 make 5 visits. The final status is that of the
    // missing element, although each book was handled.
    EXPECT_EQ(visited, 5);
    visited = 0;
    EXPECT_EQ(shelf->ForEachElement(cBook, add, 0, nullptr, &visited), kAEValueStatusNoSuchObject);
    EXPECT_EQ(visited, 5);
    BridgeArray unknownCount;
    BridgeArrayCreate(unknownCount);
    // Collecting treats the same end of the walk as success, because books were found before it.
    EXPECT_EQ(shelf->CollectElements(cBook, nullptr, unknownCount, 0, nullptr), kAEValueStatusContinue);
    EXPECT_EQ(BridgeArrayCount(unknownCount), 4);

    BridgeArray array;
    BridgeArrayCreate(array);
    // Keeps books 1 and 3 of the four, hence the count of 2 in a fresh array.
    auto odd = [](AEValue* book) { return book->GetSInt32Data(typeSInt32) % 2 == 1; };
    shelf->fCountKnown = true;
    EXPECT_EQ(shelf->CollectElements(cBook, odd, array, 0, nullptr), kAEValueStatusContinue);
    EXPECT_EQ(BridgeArrayCount(array), 2);
    // A class without a set is reported as a status here, where CountElements answers 0.
    EXPECT_EQ(shelf->CollectElements(cPen, nullptr, array, 0, nullptr), kAEValueStatusNoSuchObject);
}

TEST(AEValueElements, TheItemsOfAListValueAreResolvedAsIndexKeys) {
    SmartPtr<Shelf> books = Shelf::New(3, kAEKindObject | kAEKindList);
    EXPECT_EQ(books->GetItem(2, 0, typeWildCard, nullptr).Get(), books->fBooks[1].Get());
    EXPECT_EQ(books->GetItem(-1, 0, typeWildCard, nullptr).Get(), books->fBooks[2].Get());
    // An index past the end gives null even without kAEFlagQuiet, unlike GetElement, which raises.
    EXPECT_FALSE(books->GetItem(4, 0, typeWildCard, nullptr));
    // Item 1 exists, so the null is due to the flag alone.
    EXPECT_FALSE(books->GetItem(1, kAEFlagNoResolve, typeWildCard, nullptr));
}

}  // namespace
