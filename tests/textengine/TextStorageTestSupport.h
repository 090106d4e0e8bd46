/*
 * Lets a test drive a CTextStorage and check what it does without a full text view. TestPane ties
 * a PEView to the storage's own record and to a selection it holds itself, while MessageRecorder
 * registers with the storage on construction and notes the record's state at each broadcast. Both
 * keep plain pointers into the storage, so the storage has to stay alive while they are in use.
 */
#pragma once
// Helpers of the text storage tests: a selection kept in a range list, a
// listener that records the storage's broadcasts, and string conversions.

#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"
#include "textengine/CTextStorage.h"
#include "textengine/PESelection.h"
#include "textengine/PEView.h"

#include <string>
#include <vector>

inline std::u16string ToU16(CFStringRef string) {
    if (!string)
        return u"<null>";
    // Lengths count UTF-16 units. The string is sized first because CFStringGetCharacters fills
    // the buffer and adds no terminator.
    std::u16string text(static_cast<size_t>(CFStringGetLength(string)), u'\0');
    CFStringGetCharacters(string, CFRangeMake(0, CFStringGetLength(string)), reinterpret_cast<UniChar*>(text.data()));
    return text;
}

// The caller owns the returned string and has to release it.
inline CFStringRef MakeString(const std::u16string& text) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                        static_cast<CFIndex>(text.size()));
}

inline std::u16string TextOf(CTextStorage* storage) {
    CFStringRef text = storage->CopyText(nullptr);
    std::u16string result = ToU16(text);
    if (text)
        CFRelease(text);
    return result;
}

// A pane's selection held in a range list.
class TestSelection : public PESelection {
public:
    CRangeList ranges;

    TestSelection() { ranges.SetRange(0, 0); }
    void GetSelection(SInt32* start, SInt32* end) const override { ranges.GetBounds(start, end); }
    // An empty list still counts as one range, so callers can rely on at least 1.
    SInt32 CountRanges() const override { return std::max<SInt32>(1, ranges.GetCount()); }
    CRangeList* CopyRanges(OSErr* err) const override {
        if (err)
            *err = noErr;
        return new CRangeList(ranges);
    }
    void SetSelection(SInt32 start, SInt32 end) override { ranges.SetRange(start, end); }
    OSErr SetRanges(const CRangeList& other) override { return ranges.Assign(other); }
    // Each range takes the whole text.
    OSErr MakeInsertionRanges(const UniChar*, SInt32 length, bool column, CRangeList** out) const override {
        *out = nullptr;
        // For a single range without column mode the result stays null with noErr, so a caller has
        // to test the pointer as well as the error.
        if (!column && ranges.GetCount() <= 1)
            return noErr;
        auto* result = new CRangeList;
        result->SetMerge(false);
        // Holds how far earlier replacements have moved the text. With ranges 2-4 and 6-6 and
        // length 3, the first gives 2-5 and a shift of 1, the second 7-10.
        SInt32 shift = 0;
        for (SInt32 i = 0; i < ranges.GetCount(); ++i) {
            SInt32 a, b;
            ranges.GetRange(i, &a, &b);
            result->AddRange(a + shift, a + shift + length);
            shift += length - (b - a);
        }
        *out = result;
        return noErr;
    }
};

struct TestPane {
    TestSelection selection;
    PEView view;
    explicit TestPane(CTextStorage* storage) {
        view.record = storage->GetRecord();
        view.selection = &selection;
    }
};

// Records every message a storage broadcasts.
class MessageRecorder : public CListener {
public:
    struct Heard {
        std::u16string message;
        // Kept as an address to compare, not to read through later, since the storage may have
        // moved its text by then.
        const UniChar* buffer;
        SInt32 gapStart;
        // Filled only for the contents-changed message with a parameter; for others it keeps its
        // initial value.
        TextStorageChange change;
    };
    std::vector<Heard> heard;
    CTextStorage* storage = nullptr;

    explicit MessageRecorder(CTextStorage* s) : storage(s) { s->AddListener(this); }
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        Heard entry{ToU16(message), storage->GetRecord()->text, storage->GetRecord()->gapStart, {}};
        if (CFStringCompare(message, kMsgTextStorageContentsChanged, 0) == kCFCompareEqualTo && param)
            entry.change = *static_cast<const TextStorageChange*>(param);
        heard.push_back(entry);
    }
    int Count(const std::u16string& message) const {
        int count = 0;
        for (const Heard& entry : heard)
            count += entry.message == message ? 1 : 0;
        return count;
    }
};
