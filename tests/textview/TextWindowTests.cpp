// The text window: a window from the nib that shows one text document in a
// text view made when the document is set; its class tests, sizes, lock
// following and the display settings it reports as window properties.

#include "TextViewTestSupport.h"

#include "CoreFoundation/CFNumber.h"
#include "HIToolbox/MacWindows.h"
#include "documents/CTextDocument.h"
#include "foundation/Exception.h"
#include "scripting/CAEDesc.h"
#include "textview/CTextWindow.h"

using namespace textviewtest;

namespace {

struct Shown {
    SmartPtr<CTextWindow> window;
    SmartPtr<CTextDocument> document;
};

Shown ShowDocument(const char* text) {
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    Shown shown;
    shown.window = SmartPtr<CTextWindow>(new CTextWindow(true, true));
    shown.document = CTextDocument::New();
    auto string = Adopt(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
    shown.document->GetTextStorage()->SetText(string.Get());
    shown.window->SetDocument(shown.document.Get());
    return shown;
}

TEST(TextWindow, ItShowsItsDocumentInATextView) {
    Shown shown = ShowDocument("hello");
    CTextView* view = shown.window->GetTextView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetTextStorage(), shown.document->GetTextStorage());
    EXPECT_NE(shown.window->GetFocusTextView(), nullptr);
    EXPECT_EQ(shown.window->GetTextViewForDocument(shown.document.Get()), shown.window->GetFocusTextView());
    EXPECT_TRUE(shown.window->IsKindOfClass('TxtW'));
    EXPECT_TRUE(shown.window->IsKindOfClass('TxW*'));
    EXPECT_EQ(shown.window->GetClass(), OSType('TxtW'));
    shown.window->Close(kAESaveOptionDontSave, nullptr);
}

TEST(TextWindow, ItsSizesFollowTheLineNumberBar) {
    Shown shown = ShowDocument("hello");
    short width = 0, height = 0, maxWidth = 0, maxHeight = 0;
    shown.window->GetMaximumSize(&maxWidth, &maxHeight);
    EXPECT_EQ(maxWidth, 32767);
    EXPECT_EQ(maxHeight, 32767);
    shown.window->GetTextView()->SetShowLineNumbers(false);
    shown.window->GetMinimumSize(&width, &height);
    const short without = width;
    shown.window->GetTextView()->SetShowLineNumbers(true);
    shown.window->GetMinimumSize(&width, &height);
    EXPECT_EQ(width, without + shown.window->GetTextView()->GetLineNumberBarWidth());
    shown.window->Close(kAESaveOptionDontSave, nullptr);
}

TEST(TextWindow, LockingTheDocumentMakesTheViewReadOnly) {
    Shown shown = ShowDocument("hello");
    CTextView* view = shown.window->GetTextView();
    EXPECT_TRUE(view->IsModifiable());
    shown.document->Lock();
    EXPECT_FALSE(view->IsModifiable());
    shown.document->Unlock(false);
    EXPECT_TRUE(view->IsModifiable());
    shown.window->Close(kAESaveOptionDontSave, nullptr);
}

TEST(TextWindow, DisplaySettingsAreWindowProperties) {
    Shown shown = ShowDocument("hello");
    shown.window->GetTextView()->SetShowLineNumbers(true);
    CAEDesc value;
    EXPECT_NE(shown.window->GetPropertyData('Lin#', value, typeWildCard, 0, nullptr, nullptr), 0u);
    EXPECT_TRUE(value.GetBoolean());
    CAEDesc state;
    EXPECT_NE(shown.window->GetPropertyData('Stat', state, typeWildCard, 0, nullptr, nullptr), 0u);
    EXPECT_FALSE(state.GetBoolean());
    CAEDesc truth;
    truth.SetBoolean(true);
    EXPECT_TRUE(shown.window->SetProperty('Stat', truth, 0, nullptr));
    DescType type = 0;
    int size = 0;
    EXPECT_EQ(shown.window->GetPropertyInfo('TabW', typeWildCard, &type, &size, 0, nullptr), 23);
    EXPECT_EQ(type, typeSInt16);
    CAEDesc tabs;
    EXPECT_EQ(shown.window->GetPropertyData('TabW', tabs, typeWildCard, 0, nullptr, nullptr), typeSInt16);
    EXPECT_EQ(tabs.GetSInt16(), shown.window->GetTextView()->GetTabWidth());
    shown.window->Close(kAESaveOptionDontSave, nullptr);
}

TEST(TextWindow, ANonTextDocumentIsRefusedAndNoViewIsKept) {
    SmartPtr<CTextWindow> window(new CTextWindow(true, true));
    try {
        window->SetDocument(nullptr);
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetError(), errAEWrongDataType);
    }
    EXPECT_EQ(window->GetTextView(), nullptr);
    EXPECT_EQ(window->GetProperty('sele', kAEFlagQuiet, nullptr, nullptr), nullptr);
    window->Close(kAESaveOptionDontSave, nullptr);
}

TEST(TextWindow, TheSavedStateRestoresTheFrameAndTheSplit) {
    Shown shown = ShowDocument(Lines(300).c_str());
    CTextView* view = shown.window->GetTextView();
    const SInt32 lowerTopOffset = view->GetLineOffset(120);
    auto state = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(state.Get(), CFSTR("WindowShape"), CFSTR("rect(80,90,580,790)"));
    const SInt32 split = 40;
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &split));
    CFDictionarySetValue(state.Get(), CFSTR("SplitPosition"), number.Get());
    auto offset = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &lowerTopOffset));
    CFDictionarySetValue(state.Get(), CFSTR("SplitScrollBar"), offset.Get());
    CFDictionarySetValue(state.Get(), CFSTR("SplitViewHasFocus"), kCFBooleanTrue);
    EXPECT_EQ(view->ApplyDocumentState(state.Get(), nullptr), noErr);
    QDRect bounds = {};
    GetWindowBounds(shown.window->GetWindowRef(), kWindowStructureRgn, &bounds);
    EXPECT_EQ(bounds.top, 80);
    EXPECT_EQ(bounds.left, 90);
    EXPECT_EQ(bounds.bottom, 580);
    EXPECT_EQ(bounds.right, 790);
    ASSERT_EQ(view->CountPanes(), 2);
    EXPECT_EQ(view->GetActivePaneIndex(), 1);
    EXPECT_EQ(view->GetPEViewPtr(1)->topLine, 120);
    shown.window->Close(kAESaveOptionDontSave, nullptr);
}

}  // namespace
