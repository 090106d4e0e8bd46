/*
 * Checks what a storage does when its language changes and when its text is edited: which lists it
 * rebuilds, when it scans again and what it announces. A scripted module counts the calls it gets
 * and keeps the last edit it was told of, and the test compares these with the storage's answers.
 * The resolver connects the two and must be set before SetLanguage. The second test works on a
 * token buffer alone, where names are collected during a scan.
 */
#include "TextStorageTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A module that reports a fixed function list and fold points, and counts
// the calls the storage makes.
class ScriptedModule final : public CLanguageModule {
public:
    // These run on for the life of the module and are not reset, so the exact counts below hold
    // because a single test uses it, once per process.
    int scans = 0, allRuns = 0, recalculations = 0;
    // Start at -1, as 0 is a real value here: an insertion has an old length of 0.
    SInt32 lastEditOffset = -1, lastOldLength = -1, lastNewLength = -1;

    OSType GetLanguageCode() const override { return 'Scrp'; }
    // The second flag promises that ScanFunctions fills the folds in the same pass. ScanFoldRanges
    // therefore adds nothing, yet the storage must end up with two folds.
    UInt32 GetFeatures() const override { return kXQLMScansFunctions | kXQLMFunctionScannerDoesFoldsToo; }
    OSErr ScanFunctions(CTextStorage*, UInt32, VArray<XQLMProcInfo>* functions, XQLMTokenBuffer* tokens,
                        CFoldList* folds) override {
        ++scans;
        // The entries are not reported in order of position: the include at 50 comes before inner
        // at 10, and the separator at 30 before the call-out at 12. The storage has to sort them.
        Add(functions, tokens, u"outer", 0, 40, 1, 0);
        Add(functions, tokens, u"stdio.h", 50, 60, kXQLMProcKindQuotedInclude, 1);
        Add(functions, tokens, u"inner", 10, 20, 1, 0);
        Add(functions, tokens, u" - ", 30, 31, kXQLMProcKindSeparator, 0);
        Add(functions, tokens, u"TODO", 12, 14, 6, 0);  // a comment call-out
        // The list may be null, so folds are added only when one is given.
        if (folds) {
            folds->AddFold(0, 40, 1);
            folds->AddFold(10, 20, 1);
        }
        return noErr;
    }
    OSErr ScanFoldRanges(CTextStorage*, CFoldList*) override { return noErr; }
    OSErr CalculateAllRuns(CTextStorage*, RunArray**) override {
        ++allRuns;
        return noErr;
    }
    OSErr RecalculateRuns(SInt32 oldLength, SInt32 newLength, SInt32 editOffset, CTextStorage*, RunArray**,
                          SInt32* endOffset) override {
        ++recalculations;
        lastOldLength = oldLength;
        lastNewLength = newLength;
        lastEditOffset = editOffset;
        *endOffset = editOffset + newLength;
        return noErr;
    }
    // One embedded run of 'Embd' over [5, 8).
    bool GetRunAtOffset(const RunArray*, SInt32 offset, OSType* language, CFStringRef*, SInt32* start,
                        SInt32* length) const override {
        if (offset < 5 || offset >= 8)
            return false;
        *language = 'Embd';
        if (start)
            *start = 5;
        if (length)
            *length = 3;
        return true;
    }
    void DisposeRuns(RunArray**) override {}
    bool IsLanguageSpecificPreferenceKey(CFStringRef, CFStringRef) const override { return true; }
    NSString* CopyLinePattern(SInt32, OSType, bool) override { return nullptr; }

private:
    // The entry keeps just an offset and a length for its name, and the offset is known only after
    // the name is in the token buffer. That is why the buffer call comes before AppendItem.
    static void Add(VArray<XQLMProcInfo>* functions, XQLMTokenBuffer* tokens, const std::u16string& name, UInt32 start,
                    UInt32 end, UInt32 kind, UInt32 depth) {
        XQLMProcInfo entry{start, end, start, end, start, depth, kind, 0, 0, static_cast<UInt32>(name.size())};
        ASSERT_EQ(XQLMTokenBufferAppend(tokens, reinterpret_cast<const UniChar*>(name.data()),
                                        static_cast<UInt32>(name.size()), &entry.nameOffset),
                  noErr);
        functions->AppendItem(entry);
    }
};

ScriptedModule gModule;

// Answers null for other codes, 'null' among them, which the test later uses to go back to a
// storage without functions or folds.
CLanguageModule* ResolveScripted(OSType code) { return code == 'Scrp' ? &gModule : nullptr; }

std::u16string NameOf(NSString* name) { return ToU16(name); }

TEST(CTextStorageLanguage, ChangingLanguageRebuildsListsFoldsAndRuns) {
    SetLanguageModuleResolver(&ResolveScripted);
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    // 64 units cover the scripted entries, the last of which ends at 60.
    CFStringRef text = MakeString(std::u16string(64, u'x'));
    ASSERT_EQ(storage->SetText(text), noErr);
    CFRelease(text);
    EXPECT_EQ(storage->GetLanguageCode(), 'null');
    // Attached after SetText, so messages from setting the text are not counted.
    MessageRecorder recorder(storage.Get());

    storage->SetLanguage('Scrp', true, 7);
    EXPECT_EQ(storage->GetLanguageCode(), 'Scrp');
    EXPECT_TRUE(storage->IsLanguageExplicit());
    // One scan serves both the function list and the folds, and the runs are calculated once.
    EXPECT_EQ(gModule.scans, 1);
    EXPECT_EQ(gModule.allRuns, 1);
    EXPECT_EQ(recorder.Count(u"TextStorageLanguageChanged"), 1);
    EXPECT_EQ(recorder.Count(u"TextStorageFoldsReset"), 1);
    EXPECT_EQ(recorder.Count(u"TextStorageChangedFunctionList"), 1);
    EXPECT_EQ(storage->GetFoldPointCount(), 2);
    EXPECT_EQ(storage->CountFunctions(), 4);  // the include went to its own list
    ASSERT_EQ(storage->GetIncludeList().GetCount(), 1);
    CFStringRef include = storage->CopyIncludeName(0);
    // The name is read from the text at 50 to 60, ten times "x", and not from the token buffer,
    // where the module put "stdio.h".
    EXPECT_EQ(ToU16(include), std::u16string(10, u'x'));
    CFRelease(include);

    VArray<XQLMProcInfo> ordered;
    ASSERT_EQ(storage->CopyFunctionListInDisplayOrder(&ordered), noErr);
    EXPECT_EQ(gModule.scans, 1);  // not stale: no rescan
    ASSERT_EQ(ordered.GetCount(), 4);
    EXPECT_EQ(NameOf(storage->CopyFunctionName(ordered.GetItemAt(0))), u"outer");
    // Sorted by start the entries are outer at 0, inner at 10, the call-out at 12 and the
    // separator at 30, which puts the nameless one at index 3.
    EXPECT_EQ(NameOf(storage->CopyFunctionName(ordered.GetItemAt(1))), u"inner");
    EXPECT_EQ(storage->CopyFunctionName(ordered.GetItemAt(3)), nullptr);  // the separator

    XQLMProcInfo entry{};
    // Offset 13 is in outer, inner and the call-out from 12 to 14. With false the call-out is
    // skipped and inner is the innermost; with true the call-out wins.
    ASSERT_TRUE(storage->FindFunctionAt(13, false, &entry, nullptr));
    EXPECT_EQ(NameOf(storage->CopyFunctionName(entry)), u"inner");
    ASSERT_TRUE(storage->FindFunctionAt(13, true, &entry, nullptr));
    EXPECT_EQ(NameOf(storage->CopyFunctionName(entry)), u"TODO");
    // 45 lies between the end of outer at 40 and the include at 50, so nothing is found even with
    // call-outs allowed.
    EXPECT_FALSE(storage->FindFunctionAt(45, true, &entry, nullptr));
    SInt32 err = 1;
    // 25 is past the end of inner at 20 and still inside outer. The error starts at 1 to show that
    // success is written.
    EXPECT_EQ(NameOf(storage->CopyNameOfFunctionAt(25, &err)), u"outer");
    EXPECT_EQ(err, noErr);

    // An edit shifts the folds, recolours and makes the lists stale.
    const UniChar unit = 'y';
    ASSERT_EQ(storage->ReplaceRange(2, 2, &unit, 1), noErr);
    // The edit replaces nothing by one unit at 2, so the module hears old length 0 and new length
    // 1, and the runs are updated without a full recalculation.
    EXPECT_EQ(gModule.recalculations, 1);
    EXPECT_EQ(gModule.lastEditOffset, 2);
    EXPECT_EQ(gModule.lastOldLength, 0);
    EXPECT_EQ(gModule.lastNewLength, 1);
    SInt32 start, end;
    storage->GetFoldPoints()->GetRange(0, &start, &end);
    // The outer fold ran from 0 to 40, and one unit went in at 2.
    EXPECT_EQ(end, 41);
    SInt32 index = -1;
    // The first request after the edit causes the second scan; the edit itself only marked the
    // lists as stale. The module reports the same offsets again, so 15 is still in inner.
    CFStringRef name = storage->CopyFunctionNameAtOffset(15, &index);
    EXPECT_EQ(gModule.scans, 2);
    EXPECT_EQ(ToU16(name), u"inner");
    CFRelease(name);

    // 6 is in the embedded run and gets its code, while 9 is behind it and falls back to the
    // storage's own language.
    EXPECT_EQ(storage->GetLanguageCodeAtOffset(6), 'Embd');
    EXPECT_EQ(storage->GetLanguageCodeAtOffset(9), 'Scrp');

    storage->SetLanguage('Scrp', false);  // the same module: only the flag changes
    EXPECT_FALSE(storage->IsLanguageExplicit());
    EXPECT_EQ(recorder.Count(u"TextStorageLanguageChanged"), 1);

    storage->SetLanguage('null', true);
    EXPECT_EQ(storage->GetLanguageCode(), 'null');
    EXPECT_EQ(storage->CountFunctions(), 0);
    EXPECT_EQ(storage->GetFoldPointCount(), 0);
    // The resolver is global, so it is cleared for the tests that follow.
    SetLanguageModuleResolver(nullptr);
}

TEST(CTextStorageLanguage, TokenBufferChecksItsArguments) {
    XQLMTokenBuffer buffer;
    // Starts at 99 so that the offset 0 of the first name is seen to be written.
    UInt32 offset = 99;
    const UniChar units[] = {'a', 'b'};
    EXPECT_EQ(XQLMTokenBufferAppend(&buffer, units, 2, &offset), noErr);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(XQLMTokenBufferAppendString(&buffer, CFSTR("cd"), &offset), noErr);
    EXPECT_EQ(offset, 2u);
    // Offsets count units, but usedSize counts bytes: four units of two bytes make 8.
    EXPECT_EQ(buffer.usedSize, 8u);
    EXPECT_EQ(XQLMTokenBufferAppend(nullptr, units, 2, &offset), paramErr);
    EXPECT_EQ(XQLMTokenBufferAppend(&buffer, nullptr, 2, &offset), paramErr);
    // A locked buffer refuses an append even with good arguments, but it can still be reset.
    buffer.locked = 1;
    EXPECT_EQ(XQLMTokenBufferAppend(&buffer, units, 2, &offset), paramErr);
    EXPECT_EQ(XQLMTokenBufferReset(&buffer), noErr);
    EXPECT_EQ(buffer.usedSize, 0u);
    XQLMTokenBufferDispose(&buffer);
    // An unknown code gives the shared null module and not a null pointer, so callers can use the
    // result directly.
    EXPECT_EQ(FindLanguageModule('Nope'), CNullLanguageModule::Get());
}

}  // namespace
