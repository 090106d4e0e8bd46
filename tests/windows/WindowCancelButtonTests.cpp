// A window's cancel button and the Escape key. (Kept apart: the toolbox's
// control header and the preference store's headers do not go together.)

#include "HIToolbox/HIObject.h"
#include "HIToolbox/StandardControls.h"
#include "windows/CWindow.h"

#include <gtest/gtest.h>

namespace {

SmartPtr<CWindow> MakeWindow() {
    auto* made = new CWindow;
    const QDRect content = {100, 100, 300, 400};
    EXPECT_EQ(made->Create(kDocumentWindowClass, kWindowCloseBoxAttribute, content), noErr);
    return SmartPtr<CWindow>(made);
}

}  // namespace

TEST(WindowBaseTest, AWindowWithACancelButtonTakesTheEscapeKey) {
    SmartPtr<CWindow> window = MakeWindow();
    SmartPtr<CWindow> other = MakeWindow();
    EXPECT_FALSE(window->HandlesEscapeKey());

    HIObjectRef object = nullptr;
    ASSERT_EQ(HIObjectCreate(kHIViewClassID, nullptr, &object), noErr);
    auto button = reinterpret_cast<HIViewRef>(object);
    ASSERT_EQ(HIViewAddSubview(HIViewGetRoot(window->GetWindowRef()), button), noErr);
    EXPECT_EQ(SetWindowCancelButton(other->GetWindowRef(), button), paramErr) << "a button of another window";
    ASSERT_EQ(SetWindowCancelButton(window->GetWindowRef(), button), noErr);
    EXPECT_TRUE(window->HandlesEscapeKey());
    EXPECT_FALSE(other->HandlesEscapeKey());

    // A button that went is no cancel button any more.
    DisposeControl(button);
    ControlRef cancel = button;
    EXPECT_EQ(GetWindowCancelButton(window->GetWindowRef(), &cancel), noErr);
    EXPECT_EQ(cancel, nullptr);
    EXPECT_FALSE(window->HandlesEscapeKey());
}
