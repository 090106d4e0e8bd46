/*
 * Checks the markers of a storage: their order, what removing one does to the indexes of the
 * others, the notifications sent, and how their ranges move with edits. Removal works in two
 * stages, first a flag and then a purge, and the indexes change only at the second. The helpers
 * make a storage from a string and write a marker as one short text, so that name and range are
 * compared together.
 */
#include "TextStorageTestSupport.h"

#include "Foundation/NSNotification.h"

#include <gtest/gtest.h>

namespace {

SmartPtr<CTextStorage> MakeStorage(const std::u16string& text) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    CFStringRef string = MakeString(text);
    EXPECT_EQ(storage->SetText(string), noErr);
    CFRelease(string);
    return storage;
}

// Gives for example "c@5,6". Each offset is written by adding it to '0', so just 0 to 9 come out
// as digits; keep the test texts that short. A removed or missing marker gives "-".
std::u16string MarkerAt(CTextStorage* storage, SInt32 index) {
    SInt32 start = -1, end = -1;
    CFStringRef name = nullptr;
    if (!storage->GetMarker(index, &start, &end, &name))
        return u"-";
    return ToU16(name) + u"@" + std::u16string(1, char16_t(u'0' + start)) + u"," +
           std::u16string(1, char16_t(u'0' + end));
}

TEST(CTextStorageMarkers, RemovedMarkersKeepTheirIndexesUntilPurged) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"0123456789");
    int notifications = 0;
    // The callback holds a reference to the local counter, so the observer has to be removed
    // before the test returns.
    NSObject* observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        const_cast<NSString*>(kMarkerListChangedNotification), nullptr, [&](NSNotification*) { ++notifications; });

    ASSERT_EQ(storage->AddMarker(5, 6, CFSTR("c"), false), noErr);
    ASSERT_EQ(storage->AddMarker(1, 2, CFSTR("a"), false), noErr);
    ASSERT_EQ(storage->AddMarker(3, 4, CFSTR("b"), true), noErr);  // sorted by start
    EXPECT_EQ(storage->AddMarker(1, 2, nullptr, false), paramErr);
    EXPECT_EQ(MarkerAt(storage.Get(), 0), u"a@1,2");
    EXPECT_EQ(MarkerAt(storage.Get(), 2), u"c@5,6");

    // Index 1 is "b", as the markers are sorted. The count stays 3 because the flagged marker
    // keeps its place, and "c" is still at 2.
    ASSERT_EQ(storage->RemoveMarker(1), noErr);
    EXPECT_EQ(storage->CountMarkers(), 3);
    EXPECT_EQ(MarkerAt(storage.Get(), 1), u"-");  // flagged, still in its place
    EXPECT_EQ(MarkerAt(storage.Get(), 2), u"c@5,6");
    EXPECT_NE(storage->RemoveMarker(7), noErr);

    storage->PurgeDeletedMarkers();
    // Purging closes the gap, so "c" moves from index 2 to 1. Indexes held from before a purge are
    // no longer valid.
    EXPECT_EQ(storage->CountMarkers(), 2);
    EXPECT_EQ(MarkerAt(storage.Get(), 1), u"c@5,6");
    // Three additions, one removal and one purge make five changes, each of which has to be
    // announced at least once.
    EXPECT_GE(notifications, 5);

    EXPECT_EQ(storage->ClearMarkers(), noErr);
    EXPECT_EQ(storage->CountMarkers(), 0);
    OSErr err = 0;
    EXPECT_FALSE(storage->FindAndMark(CFSTR("x"), CFSTR("y"), true, &err));
    EXPECT_EQ(err, -1708);
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
}

TEST(CTextStorageMarkers, MarkersFollowEdits) {
    SmartPtr<CTextStorage> storage = MakeStorage(u"0123456789");
    ASSERT_EQ(storage->AddMarker(2, 4, CFSTR("m"), false), noErr);
    struct Case {
        SInt32 start, end, length;
        std::u16string marker;
    };
    // The cases build on each other, as one storage goes through them in order. The marker at 2 to
    // 4 moves by two to 4 to 6 and grows by one to 4 to 7. Cutting 3 to 5 then takes its first
    // unit: the start goes back to 3 and the end drops by two to 5. Reordering the rows would
    // break the expected values.
    const Case cases[] = {
        {6, 7, 0, u"m@2,4"},  // behind it: unchanged
        {0, 0, 2, u"m@4,6"},  // in front: shifted
        {5, 5, 1, u"m@4,7"},  // inside: it grows
        {3, 5, 0, u"m@3,5"},  // cuts its start: clamped to the edit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const std::u16string inserted(static_cast<size_t>(c.length), u'+');
        ASSERT_EQ(storage->ReplaceRange(c.start, c.end, reinterpret_cast<const UniChar*>(inserted.data()), c.length),
                  noErr);
        EXPECT_EQ(MarkerAt(storage.Get(), 0), c.marker);
    }
}

}  // namespace
