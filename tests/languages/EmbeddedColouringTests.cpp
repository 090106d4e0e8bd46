// Recolouring after an edit inside and around a block of another language:
// the outer module hands the block to the inner one (callback 14), and the
// runs after the edit are those of colouring the edited text from scratch.

#include "CoreFoundation/CFNumber.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/LanguageHooks.h"
#include "languages/RunArray.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CTextStorage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

UniChar UnitAt(const XQLMParamBlock* block, UInt32 i) {
    return block->text[i < block->gapStart ? i : i + block->gapLength];
}

UInt32 LineEnd(const XQLMParamBlock* block, UInt32 start) {
    while (start < block->textLength && UnitAt(block, start) != '\n')
        ++start;
    return start < block->textLength ? start + 1 : start;
}

// The inner language: one string run a line.
OSErr InnerEntry(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) {
    if (block->message != kXQLMMessageCalculateRuns)
        return noErr;
    for (UInt32 start = UInt32(block->data.calculateRuns.start); start < block->textLength;) {
        UInt32 end = LineEnd(block, start);
        if (!callbacks->addRun(block->data.calculateRuns.runLanguage, NSSTR("com.orvane.xqlm.string"),
                               SInt32(start), SInt32(end - start), false))
            break;
        start = end;
    }
    return noErr;
}

// The outer language: one code run a line; the lines between a "<" line and
// a ">" line are a block of the inner language between two markers.
OSErr OuterEntry(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) {
    if (block->message != kXQLMMessageCalculateRuns)
        return noErr;
    const OSType own = block->data.calculateRuns.runLanguage;
    for (UInt32 start = UInt32(block->data.calculateRuns.start); start < block->textLength;) {
        UInt32 end = LineEnd(block, start);
        if (!callbacks->addRun(own, NSSTR("com.orvane.xqlm.code"), SInt32(start), SInt32(end - start), false))
            return noErr;
        if (UnitAt(block, start) == '<') {
            UInt32 blockEnd = end;
            while (blockEnd < block->textLength && UnitAt(block, blockEnd) != '>')
                blockEnd = LineEnd(block, blockEnd);
            if (!callbacks->addRun('EmbI', kXQLMEmbeddedStartRunKind, SInt32(end), 0, false))
                return noErr;
            bool keepGoing = true;
            if (OSErr err = callbacks->calculateEmbeddedRuns('EmbI', block, SInt32(end), SInt32(blockEnd - end),
                                                             &keepGoing))
                return err;
            if (!keepGoing || !callbacks->addRun('EmbI', kXQLMEmbeddedEndRunKind, SInt32(blockEnd), 0, false))
                return noErr;
            end = blockEnd;
        }
        start = end;
    }
    return noErr;
}

void Register(const char* code, XQLMEntryPoint entry) {
    NSMutableDictionary* plist = NSMutableDictionary::dictionary();
    plist->setObject(S(code), S("XQLMLanguageCode"));
    plist->setObject(S(code), S("XQLMLanguageDisplayName"));
    plist->setObject(NSNumber::numberWithBool(true), S("XQLMColorsSyntax"));
    XQLanguageMap::sharedLanguageMap()->addLanguagePropertyList(plist, nullptr, entry, nullptr, nullptr);
}

std::string RunsOf(CTextStorage* storage) {
    std::string text;
    for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->Records())
        text += std::to_string(run.start) + "+" + std::to_string(run.length) + (run.language == 'EmbI' ? "i " : " ");
    return text;
}

TEST(EmbeddedColouringTest, EditsInsideAndAroundABlockGiveTheRunsOfAFreshColouring) {
    InstallLanguageHooks();
    Register("EmbI", &InnerEntry);
    Register("EmbO", &OuterEntry);
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "outer line\n";
    text += "<\n";
    for (int i = 0; i < 20; ++i)
        text += "inner line\n";
    text += ">\n";
    for (int i = 0; i < 300; ++i)
        text += "outer line\n";
    // Each edit finds its place in the current text.
    struct Edit {
        const char* anchor;  // the edit is at the first occurrence
        SInt32 shift;        // ... plus this many units
        SInt32 removed;
        const char* inserted;
    };
    const Edit edits[] = {
        {"<\n", 2 + 11 * 5 + 3, 0, "x"},   // inside the block
        {"<\n", 2 + 11 * 5, 0, "new\n"},  // a new inner line
        {"<\n", 1, 0, "q"},                // the line that opens the block
        {">\n", -11, 11, ""},              // the last inner line removed
        {"outer", 5, 0, "y"},              // far before the block
    };
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    storage->SetText(Adopt(CFStringCreateWithUTF8(text)));
    storage->SetLanguage('EmbO', true);
    CPlugInLanguageModule* outer = XQLanguageMap::sharedLanguageMap()->moduleForCode('EmbO');
    for (const Edit& edit : edits) {
        const SInt32 offset = SInt32(text.find(edit.anchor)) + edit.shift;
        text.replace(size_t(offset), size_t(edit.removed), edit.inserted);
        NSString* inserted = S(edit.inserted);
        ASSERT_EQ(storage->ReplaceRange(offset, offset + edit.removed, inserted->units(), SInt32(inserted->length())),
                  noErr);
        EXPECT_LE(outer->GetLastRecalculatedRunCount(), 30) << edit.inserted;
        OSStatus err = noErr;
        SmartPtr<CTextStorage> fresh = CTextStorage::Create(nullptr);
        fresh->SetText(Adopt(storage->CopyText(&err)));
        fresh->SetLanguage('EmbO', true);
        EXPECT_EQ(RunsOf(storage.Get()), RunsOf(fresh.Get())) << edit.inserted;
        EXPECT_NE(RunsOf(fresh.Get()).find("i "), std::string::npos);  // the inner language coloured its block
    }
}

}  // namespace
