// The editing window as scripts see it: its documents by index (the order
// last shown), its properties, and the display settings that reach every
// document's view.

#include "EditingWindowTestSupport.h"

#include "scripting/CAEDesc.h"

using namespace ewtest;

namespace {

using EditingWindowScripting = EditingWindowTest;

// A boolean descriptor that disposes of itself.
struct Boolean : CAETempDesc {
    explicit Boolean(bool value) { SetBoolean(value); }
};

TEST_F(EditingWindowScripting, DocumentsAreCountedAndIndexedInTheOrderLastShown) {
    auto a = Add("a.txt");
    auto b = Add("b.txt");
    auto c = Add("c.txt");
    EXPECT_EQ(fWindow->CountElements('docu', 0, 0), 3);
    EXPECT_EQ(fWindow->GetDocument('docu', 1).Get(), c.Get());
    EXPECT_EQ(fWindow->GetDocument('TxtD', 3).Get(), a.Get());
    EXPECT_EQ(fWindow->GetDocument('docu', -1).Get(), nullptr);
    EXPECT_EQ(fWindow->GetElement(4, 'docu', kAEFlagQuiet).Get(), nullptr);
    try {
        fWindow->GetDocument('docu', 0);
        ADD_FAILURE() << "index 0 found something";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetError(), errAENoSuchObject);
    }
}

TEST_F(EditingWindowScripting, LineNumbersSetOnTheWindowReachEveryViewAndTheViewsToCome) {
    auto a = Add("a.txt");
    auto b = Add("b.txt");
    for (bool on : {false, true}) {
        EXPECT_TRUE(fWindow->SetProperty('Lin#', Boolean(on), 0, nullptr));
        EXPECT_EQ(fWindow->GetEditingTextView(a.Get())->ShowsLineNumbers(), on);
        EXPECT_EQ(fWindow->GetEditingTextView(b.Get())->ShowsLineNumbers(), on);
        auto c = Add(on ? "c-on.txt" : "c-off.txt");
        EXPECT_EQ(fWindow->GetEditingTextView(c.Get())->ShowsLineNumbers(), on);
    }
}

TEST_F(EditingWindowScripting, TheNavigationBarIsAPropertyAndHidingItGivesTheTextItsPlace) {
    Add("a.txt");
    CAEDesc value;
    fWindow->GetPropertyData('NavB', value, typeWildCard, 0, nullptr, nullptr);
    EXPECT_TRUE(value.GetBoolean());
    const float topWithBar = fWindow->GetTextAreaBounds().top;
    EXPECT_TRUE(fWindow->SetProperty('NavB', Boolean(false), 0, nullptr));
    fWindow->GetPropertyData('NavB', value, typeWildCard, 0, nullptr, nullptr);
    EXPECT_FALSE(value.GetBoolean());
    EXPECT_LT(fWindow->GetTextAreaBounds().top, topWithBar);
    EXPECT_EQ(fWindow->GetTextView()->GetFrame().top, fWindow->GetTextAreaBounds().top);
}

TEST_F(EditingWindowScripting, RemoteDocumentPropertiesNeedACurrentDocument) {
    CAEDesc value;
    try {
        fWindow->GetPropertyData('FTP?', value, typeWildCard, 0, nullptr, nullptr);
        ADD_FAILURE() << "answered without a document";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetError(), errAENoSuchObject);
    }
}

}  // namespace
