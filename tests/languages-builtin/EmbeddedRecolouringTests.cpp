// Edits inside a page's script and style blocks: the block's own language
// recolours from the edit and stops where its runs meet the old ones, and
// the runs after every edit equal those of colouring the edited text anew.

#include "BuiltInModuleHarness.h"
#include "RandomTextEdits.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/RunArray.h"
#include "languages/SlicedColouring.h"
#include "textengine/CTextStorage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string RunsOf(CTextStorage* storage) {
    std::string out;
    for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->items) {
        out.append(reinterpret_cast<const char*>(&run.language), 4);
        out += std::string(":") + (run.kind ? run.kind->UTF8String() : "-") + "@" + std::to_string(run.start) + "+" +
               std::to_string(run.length) + "\n";
    }
    return out;
}

std::u16string Units(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string Page(int scriptLines, int styleLines) {
    std::string page = "<html><p class=\"a\">text</p>\n<script>\n";
    for (int i = 0; i < scriptLines; ++i)
        page += "var s = \"x\"; // c\nfunction f(a) { return a / 2; } /* b */\n";
    page += "</script>\n<p>between</p>\n<style>\n";
    for (int i = 0; i < styleLines; ++i)
        page += "p { color: red; } /* c */\n";
    page += "</style>\n<p>end</p>\n";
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

// A random offset inside the body of the first block opened by tag.
SInt32 InsideBlock(CTextStorage* storage, const std::u16string& tag, std::mt19937& random) {
    const std::u16string text = TextOf(storage);
    const size_t open = text.find(u"<" + tag + u">");
    const size_t close = text.find(u"</" + tag + u">");
    if (open == std::u16string::npos || close == std::u16string::npos || close <= open + tag.size() + 2)
        return -1;
    const size_t body = open + tag.size() + 2;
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
    const std::u16string alphabet = u"\"'/*\n x;{}:";
    const std::u16string tags[] = {u"script", u"style"};
    std::mt19937 random(1920);
    for (int step = 0; step < 300; ++step) {
        const SInt32 at = InsideBlock(storage.Get(), tags[step % 2], random);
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
    struct Case {
        const char* tag;
        const char* anchor;  // the letter goes just after its occurrence past the block's middle
        OSType language;
    };
    const Case cases[] = {{"script", "return", 'JScr'}, {"style", "color", 'CSS '}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        SmartPtr<CTextStorage> storage = StorageOf(Page(2000, 2000));
        storage->SetLanguage('HTML', true);
        CSlicedColouring::Shared().Finish(storage.Get());
        auto* module = dynamic_cast<CPlugInLanguageModule*>(storage->GetLanguageModule());
        ASSERT_NE(module, nullptr);
        const std::u16string text = TextOf(storage.Get());
        const size_t open = text.find(Units(std::string("<") + c.tag + ">"));
        const size_t close = text.find(Units(std::string("</") + c.tag + ">"));
        const SInt32 at = SInt32(text.find(Units(c.anchor), (open + close) / 2));
        const UniChar letter[] = {'z'};
        ASSERT_EQ(storage->ReplaceRange(at, at, letter, 1), noErr);
        EXPECT_LE(module->GetLastRecalculatedRunCount(), 12);
        OSType language = 0;
        ASSERT_TRUE(module->GetRunAtOffset(*storage->GetRunArraySlot(), at, &language, nullptr, nullptr, nullptr));
        EXPECT_EQ(language, c.language);
        EXPECT_EQ(RunsOf(storage.Get()), FreshRuns(storage.Get()));
    }
}

}  // namespace
