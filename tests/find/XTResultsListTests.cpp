// Result entries: counting runs, display mode, common location, and the AE
// result records written and read back.
#include "find/XTResultsList.h"

#include "scripting/CAERecord.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The length is passed in bytes without the terminator, and false says that the path is not a
// directory. The returned reference owns the URL.
ObjectRef<CFURLRef> FileURL(const char* path) {
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                         static_cast<CFIndex>(strlen(path)), false));
}

TEST(XTResultsList, CountsFileRunsAndChoosesTheDisplayMode) {
    auto a = FileURL("/src/a.c"), b = FileURL("/src/b.c"), c = FileURL("/src/sub/c.c");
    XTResultsList runs;
    runs.AddError(1, CFSTR("e"), a);
    runs.AddWarning(2, CFSTR("w"), a);
    runs.AddNote(3, CFSTR("n"), b);
    // The order of files is a, a, b, a. The count is of runs and not of distinct files, so the
    // return to a makes it 3. Kind 4 is none of error, warning or note, yet it is counted among
    // the notes.
    runs.AddEntry(4, 4, -1, -1, -1, CFSTR("other kind"), 0, nullptr, a);
    EXPECT_EQ(runs.fileCount, 3);
    EXPECT_EQ(runs.errorCount, 1);
    EXPECT_EQ(runs.warningCount, 1);
    EXPECT_EQ(runs.noteCount, 2);
    EXPECT_EQ(runs.GetDisplayMode(), static_cast<OSType>(kResultsDisplayUndecided));

    // Three entries in three different files, one each, are enough for the flat display, while the
    // list above with its repeated file stays undecided.
    XTResultsList distinct;
    distinct.AddNote(1, CFSTR("x"), a);
    distinct.AddNote(1, CFSTR("x"), b);
    distinct.AddNote(1, CFSTR("x"), c);
    EXPECT_EQ(distinct.GetDisplayMode(), static_cast<OSType>(kResultsDisplayFlat));
    // The file c lies one folder deeper than a and b, so the deepest folder shared by the three is
    // /src.
    CFURLRef common = distinct.GetCommonLocation();
    ASSERT_TRUE(common);
    EXPECT_TRUE(CFEqual(Adopt(CFURLCopyFileSystemPath(common, kCFURLPOSIXPathStyle)).Get(), CFSTR("/src")));

    // When the entries share one file, the common location is that file itself and not its folder.
    XTResultsList one;
    one.AddNote(1, CFSTR("x"), a);
    one.AddNote(2, CFSTR("y"), a);
    EXPECT_TRUE(CFEqual(one.GetCommonLocation(), a.Get()));

    // A URL of another scheme shares no location with the file URLs. The list has already answered
    // /src once, so adding an entry must make it work the answer out again.
    auto remote = Adopt(CFURLCreateWithString(nullptr, CFSTR("sftp://host/src/d.c"), nullptr));
    distinct.AddNote(1, CFSTR("x"), remote);
    EXPECT_EQ(distinct.GetCommonLocation(), nullptr);
}

TEST(XTResultsList, RecordsRoundTripTheirRanges) {
    auto a = FileURL("/src/a.c");
    XTResultsList list;
    list.AddErrorInRange(7, 4, 7, CFSTR("bad"), a);
    list.AddNote(-1, CFSTR("no range"), a);
    // This entry has no range, and a record with neither a line nor a range is refused on reading,
    // so it needs a line number to survive the round trip.
    list.Entries()[1]->setLineNumber(3);
    list.Entries()[1]->setMatchString(CFSTR("m"));
    CAETempDesc records;
    ASSERT_EQ(list.CopyAEResultList(records.Ptr()), noErr);
    // Over views the descriptor in place, so records has to outlive items.
    const CAEList& items = CAEList::Over(*records.Ptr());
    ASSERT_EQ(items.CountItems(), 2);
    CAETempDesc first;
    // Apple event lists are indexed from 1.
    items.GetNthDesc(1, first, typeAERecord, 0);
    const CAERecord& record = CAERecord::Over(*first.Ptr());
    EXPECT_EQ(record.GetSInt32('Estr', 0, 0), 5);
    EXPECT_EQ(record.GetSInt32('Eend', 0, 0), 8);
    EXPECT_EQ(record.GetEnum('Ersl', 0, 0), static_cast<OSType>('Err '));

    int flags = 0;
    // Starting from a value other than noErr shows that the call really writes its result.
    OSErr err = 1;
    auto read = CreateResultEntriesFromAEList(*records.Ptr(), &flags, &err);
    ASSERT_EQ(err, noErr);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->resultKind(), kResultError);
    EXPECT_EQ(read[0]->selectionRange().location, 4);  // the range as written
    EXPECT_EQ(read[0]->selectionRange().length, 3);
    EXPECT_EQ(read[0]->lineNumber(), 7);
    EXPECT_TRUE(CFEqual(read[0]->locatorAsCFURL(), a.Get()));
    // A location of -1 stands for an entry without a range.
    EXPECT_EQ(read[1]->selectionRange().location, -1);
    // The flags tell what the whole list lacks. Here one entry with a match string is enough to
    // clear the flag, though the other was given none.
    EXPECT_EQ(flags, 0);  // messages and a match string
}

TEST(XTResultsList, ReadingTableOfRecords) {
    // One record per row. A start, end or line of -1 and a kind of 0 leave that key out of the
    // record. A record needs a file, a message and either a line or a range. Kinds that are
    // unknown or absent are read as 0, the same as a note. Offsets 5 and 7 become location 4 and
    // length 2; 1 and 1 become an empty range at 0.
    struct Case {
        const char* name;
        bool file;
        OSType kind;  // 0: absent
        long start, end, line;
        bool message;
        OSErr err;
        long kindRead, location, length;
    } cases[] = {
        {"noLineRange", true, 'Note', 5, 7, -1, true, noErr, 0, 4, 2},
        {"unknownKind", true, 'Zzzz', 5, 7, 2, true, noErr, 0, 4, 2},
        {"absentKind", true, 0, 5, 7, 2, true, noErr, 0, 4, 2},
        {"warning", true, 'Wrng', 1, 1, 2, true, noErr, 1, 0, 0},
        {"noLocation", false, 'Note', 5, 7, 2, true, errAEDescNotFound, 0, 0, 0},
        {"noMessage", true, 'Note', 5, 7, 2, false, errAEDescNotFound, 0, 0, 0},
        {"noLineNoRange", true, 'Note', -1, -1, -1, true, errAEDescNotFound, 0, 0, 0},
    };
    auto a = FileURL("/src/a.c");
    for (const Case& c : cases) {
        CAETempRecord record;
        if (c.file)
            record.PutURL('Efil', const_cast<NSURL*>(static_cast<const NSURL*>(a.Get())), 0);
        if (c.kind)
            record.PutEnum('Ersl', c.kind, 0);
        if (c.start != -1)
            record.PutSInt32('Estr', static_cast<SInt32>(c.start), 0);
        if (c.end != -1)
            record.PutSInt32('Eend', static_cast<SInt32>(c.end), 0);
        if (c.line != -1)
            record.PutSInt32('Elin', static_cast<SInt32>(c.line), 0);
        if (c.message)
            record.PutCFString('Etxt', CFSTR("text"), 0);
        CAEList list;
        // The descriptor has to be made a list before a record can be appended to it.
        list.SetEmptyList();
        list.AppendDesc(record);
        int flags = 0;
        OSErr err = 1;
        auto read = CreateResultEntriesFromAEList(*list.Ptr(), &flags, &err);
        EXPECT_EQ(err, c.err) << c.name;
        // A refused record leaves no entries behind, so there is nothing further to compare in
        // these rows.
        if (c.err != noErr) {
            EXPECT_TRUE(read.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(read.size(), 1u) << c.name;
        EXPECT_EQ(read[0]->resultKind(), c.kindRead) << c.name;
        EXPECT_EQ(read[0]->selectionRange().location, c.location) << c.name;
        EXPECT_EQ(read[0]->selectionRange().length, c.length) << c.name;
        // The records carry a message but no match string, so just the one flag is expected.
        EXPECT_EQ(flags, kResultEntriesHaveNoMatch) << c.name;
    }
}

TEST(XTResultsList, EmptyListsAndEntriesWithoutLocator) {
    XTResultsList empty;
    CAETempDesc records;
    // No results still produce a valid list with no items, not an error.
    ASSERT_EQ(empty.CopyAEResultList(records.Ptr()), noErr);
    EXPECT_EQ(CAEList::Over(*records.Ptr()).CountItems(), 0);
    int flags = 0;
    OSErr err = 1;
    EXPECT_TRUE(CreateResultEntriesFromAEList(*records.Ptr(), &flags, &err).empty());
    // Both flags stay set because no entry has shown a message or a match string.
    EXPECT_EQ(flags, kResultEntriesHaveNoMessage | kResultEntriesHaveNoMatch);
    // A null descriptor is read as an empty list and not as a failure.
    AEDesc null{typeNull, nullptr};
    EXPECT_TRUE(CreateResultEntriesFromAEList(null, &flags, &err).empty());
    EXPECT_EQ(err, noErr);

    XTResultsList unlocated;
    unlocated.AddNote(1, CFSTR("x"), nullptr);
    CAETempDesc none;
    // An entry without a file cannot be written. This agrees with reading, where a record without
    // a location is refused.
    EXPECT_EQ(unlocated.CopyAEResultList(none.Ptr()), paramErr);
}

TEST(XQResultEntry, EntryTextNamesPathLineAndMessage) {
    XTResultsList list;
    // The space in the path checks that the text shows the plain file path and not the escaped
    // form used in the URL.
    list.AddError(12, CFSTR("missing ;"), FileURL("/src/a b.c"));
    OSStatus err = 1;
    auto text = Adopt(list.Entries()[0]->createCFStringForEntryText(&err));
    EXPECT_EQ(err, noErr);
    EXPECT_TRUE(CFEqual(text, CFSTR("/src/a b.c:12: missing ;")));
    auto name = Adopt(list.Entries()[0]->copyFileNameForDisplay());
    EXPECT_TRUE(CFEqual(name, CFSTR("a b.c")));
}

}  // namespace

namespace {

// A navigation point as the navigation panels keep one.
struct TestNavPoint {
    // The location is unsigned, so a point cannot use -1 for a missing range as ResultRange does;
    // 0x7FFFFFFF takes that part in the cases below.
    struct Range {
        unsigned long location, length;
    };
    SInt32 line;
    Range range;
    CFStringRef name;
    SInt32 lineNumber() const { return line; }
    Range selectionRange() const { return range; }
    CFStringRef displayName() const { return name; }
};

TEST(XQResultEntry, NavigationPointBecomesAnEntryOfItsOwnKind) {
    struct Case {
        TestNavPoint point;
        ResultRange range;
    };
    const Case cases[] = {
        {{12, {40, 7}, CFSTR("main")}, {40, 7}},
        {{3, {0x7FFFFFFF, 0}, CFSTR("no range")}, {-1, 0}},
        {{0, {0, 0}, CFSTR("")}, {0, 0}},
    };
    for (const Case& c : cases) {
        XQResultEntry* entry = XQResultEntry::resultEntryFromNavPoint(c.point);
        EXPECT_EQ(entry->resultKind(), kResultNavigationPoint);
        // A navigation point carries neither a file nor a column, so the entry has a null locator
        // and -1 for the column.
        EXPECT_EQ(entry->locator(), nullptr);
        EXPECT_EQ(entry->lineNumber(), c.point.line);
        EXPECT_EQ(entry->columnNumber(), -1);
        EXPECT_EQ(entry->selectionRange().location, c.range.location);
        EXPECT_EQ(entry->selectionRange().length, c.range.length);
        EXPECT_TRUE(CFEqual(entry->messageString(), c.point.name));
        EXPECT_EQ(entry->matchString(), nullptr);
    }
}

TEST(XQResultEntry, DescriptionListsEveryField) {
    XQResultEntry* entry = XQResultEntry::resultEntryWithKindAndLocation(
        kResultError, FileURL("/src/a.c"), 12, 4, 30, 35, CFSTR("missing ;"), 'ABCD', nullptr);
    entry->setMatchString(CFSTR("x = 1"));
    auto description = Adopt(entry->copyDescription());
    // The description contains the address of the entry, which differs from run to run, so the
    // expected text is put together here with the same pointer format.
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(entry));
    // The kind is printed as its number, 2 for an error, and the range as location and length, so
    // 35 is a length and not an end. The signature appears as its four characters, and absent user
    // data as (null).
    const std::string expected = std::string("XQResultEntry @ ") + address +
                                 ":\n\tlocator: file:///src/a.c\n\tkind: 2\n\tline: 12\n\tcolumn: 4\n"
                                 "\trange: {30, 35}\n\tmessage: missing ;\n\tmatchString: x = 1\n"
                                 "\tuserDataSignature: ABCD\n\tuserData: (null)\n";
    char buffer[512] = {};
    ASSERT_TRUE(CFStringGetCString(description, buffer, sizeof buffer, kCFStringEncodingUTF8));
    EXPECT_EQ(std::string(buffer), expected);
}

}  // namespace
