// Text drawn over a highlight keeps the plain text colour: the selection
// while the view draws it in its own highlight colours, and the text view's
// highlighted ranges, where they hold the whole segment's part they cover.
// Drawn by the engine into a bitmap: keywords are painted in their colour,
// the plain colour is pure red, so red pixels mean a keyword went plain.

#include "BuiltInModuleHarness.h"
#include "PaneHarness.h"
#include "TestBitmap.h"
#include "languages/CPlugInLanguageModule.h"
#include "textengine/PEViewGroup.h"

#include <gtest/gtest.h>

namespace {

bool HasRedPixels(const testsupport::Bitmap& bitmap) {
    for (size_t y = 0; y < bitmap.height(); ++y)
        for (size_t x = 0; x < bitmap.width(); ++x) {
            const auto pixel = bitmap.at(x, y);
            if (pixel[0] > 150 && pixel[1] < 90 && pixel[2] < 90)
                return true;
        }
    return false;
}

TEST(HighlightColouring, HighlightedKeywordsAreDrawnInThePlainColour) {
    LoadBuiltInLanguages();
    struct Case {
        const char* name;
        bool customHighlight;
        SInt32 selectionStart, selectionEnd;
        PEHighlightedRange highlighted;
        bool plain;
    };
    const Case cases[] = {
        {"selection without custom colours", false, 0, 6, {}, false},
        {"selection in custom colours", true, 0, 6, {}, true},
        {"selection over both lines", true, 0, 14, {}, true},
        {"selection only partly over each line", true, 2, 10, {}, false},
        {"highlighted range", false, 0, 0, {7, 6}, true},
        {"highlighted range partly over a line", false, 0, 0, {3, 6}, false},
    };
    NSColor* red = NSColor::colorWithDeviceRed(1, 0, 0, 1);
    NSColor* white = NSColor::whiteColor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
        storage->SetText(Adopt(CFStringCreateWithUTF8("return\nreturn\n")));
        StPane shown(storage.Get());
        storage->SetLanguage('C   ', true);
        auto* module = dynamic_cast<CPlugInLanguageModule*>(storage->GetLanguageModule());
        ASSERT_NE(module, nullptr);
        ASSERT_FALSE(module->GetColorForRunKind(NSSTR("com.orvane.xqlm.keyword"))->isEqual(red));
        PESetTextColor(shown.pane, red);
        PERecViewState& views = shown.record->views;
        views.primaryHighlightColor = white;
        views.secondaryHighlightColor = white;
        views.customHighlight = c.customHighlight;
        PESetSelection(shown.pane, c.selectionStart, c.selectionEnd, false, false);
        shown.pane->group->highlightedRanges[0] = c.highlighted;
        testsupport::Bitmap bitmap(300, 60);
        PEDraw(shown.pane, nullptr, bitmap.context());
        EXPECT_EQ(HasRedPixels(bitmap), c.plain);
        views.primaryHighlightColor = views.secondaryHighlightColor = nullptr;
    }
}

}  // namespace
