// Edits inside a page's PHP blocks: the block's own language
// recolours from the edit and stops where its runs meet the old ones, and
// the runs after every edit equal those of colouring the edited text anew.

#include "BuiltInModuleHarness.h"
#include "RunListing.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/RunArray.h"
#include "languages/SlicedColouring.h"
#include "textengine/CTextStorage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string RunsOf(CTextStorage* storage) { return RunListing(storage); }

std::u16string Units(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A page with two PHP blocks of the given numbers of lines.
std::u16string Page(int firstLines, int secondLines) {
    std::string page = "<html><p class=\"a\">text</p>\n<?php\n";
    for (int i = 0; i < firstLines; ++i)
        page += "$x = 'a'; // c\nfunction f($a) { return $a / 2; } /* b */\n";
    page += "?>\n<p>between</p>\n<?php\n";
    for (int i = 0; i < secondLines; ++i)
        page += "echo \"s\" . $y; # c\n";
    page += "?>\n<p>end</p>\n";
    return Units(page);
}

SmartPtr<CTextStorage> StorageOf(const std::u16string& text) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    storage->SetText(Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                                        CFIndex(text.size()))));
    return storage;
}

std::u16string TextOf(CTextStorage* storage) {
    OSStatus err = noErr;
    auto text = Adopt(storage->CopyText(&err));
    return std::u16string(reinterpret_cast<const char16_t*>(text.Get()->units()), size_t(text.Get()->length()));
}

std::string FreshRuns(CTextStorage* storage) {
    SmartPtr<CTextStorage> fresh = StorageOf(TextOf(storage));
    fresh->SetLanguage('HTML', true);
    CSlicedColouring::Shared().Finish(fresh.Get());
    return RunsOf(fresh.Get());
}

// A random offset inside the body of the block-th PHP block (0 or 1).
SInt32 InsideBlock(CTextStorage* storage, int block, std::mt19937& random) {
    const std::u16string text = TextOf(storage);
    size_t open = text.find(u"<?php\n");
    if (block == 1 && open != std::u16string::npos)
        open = text.find(u"<?php\n", open + 1);
    const size_t close = open == std::u16string::npos ? open : text.find(u"?>", open);
    const size_t body = open + 6;
    if (open == std::u16string::npos || close == std::u16string::npos || close <= body)
        return -1;
    return SInt32(body + random() % (close - body));
}

class EmbeddedRecolouring : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadBuiltInLanguages(); }
    void TearDown() override { CSlicedColouring::Shared().FinishAll(); }
};

TEST_F(EmbeddedRecolouring, RandomEditsInsideBlocksGiveTheRunsOfAFreshColouring) {
    SmartPtr<CTextStorage> storage = StorageOf(Page(40, 40));
    storage->SetLanguage('HTML', true);
    CSlicedColouring::Shared().Finish(storage.Get());
    const std::u16string alphabet = u"\"'/*\n x;{}$#";
    std::mt19937 random(1920);
    for (int step = 0; step < 300; ++step) {
        const SInt32 at = InsideBlock(storage.Get(), step % 2, random);
        ASSERT_GE(at, 0) << step;
        OSErr err;
        if (random() % 3 == 0) {
            err = storage->ReplaceRange(at, at + 1, nullptr, 0);
        } else {
            const UniChar unit[] = {UniChar(alphabet[random() % alphabet.size()])};
            err = storage->ReplaceRange(at, at, unit, 1);
        }
        ASSERT_EQ(err, noErr);
        CSlicedColouring::Shared().Finish(storage.Get());
        ASSERT_EQ(RunsOf(storage.Get()), FreshRuns(storage.Get())) << "after edit " << step << " at " << at;
    }
}

// A letter typed in the middle of a long block recolours a few runs of the
// block's language, not the block from its start.
TEST_F(EmbeddedRecolouring, ALetterInALongBlockRecoloursOnlyNearIt) {
    SmartPtr<CTextStorage> storage = StorageOf(Page(2000, 2000));
    storage->SetLanguage('HTML', true);
    CSlicedColouring::Shared().Finish(storage.Get());
    auto* module = dynamic_cast<CPlugInLanguageModule*>(storage->GetLanguageModule());
    ASSERT_NE(module, nullptr);
    const std::u16string text = TextOf(storage.Get());
    struct Case {
        const char16_t* anchor;  // the letter goes just after its first occurrence past the offset
        size_t from;
    };
    const Case cases[] = {{u"return", text.size() / 4}, {u"echo", text.size() * 3 / 4}};
    for (const Case& c : cases) {
        const SInt32 at = SInt32(TextOf(storage.Get()).find(c.anchor, c.from));
        OSType language = 0;
        ASSERT_TRUE(module->GetRunAtOffset(*storage->GetRunArraySlot(), at, &language, nullptr, nullptr, nullptr));
        ASSERT_EQ(language, OSType('PHP '));
        const UniChar letter[] = {'z'};
        ASSERT_EQ(storage->ReplaceRange(at, at, letter, 1), noErr);
        EXPECT_LE(module->GetLastRecalculatedRunCount(), 12);
        EXPECT_EQ(RunsOf(storage.Get()), FreshRuns(storage.Get()));
    }
}

}  // namespace
