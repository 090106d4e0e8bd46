// The real program on a private X display: Show Preview (Ctrl-Alt-P) opens
// the preview of the HTML document in front, which paints the page; text
// typed into the document window then shows in the preview; Ctrl-W closes
// the preview and leaves the document.

#include "ProgramOnADisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using apptest::Folder;
using apptest::QuilletProgram;
using displaytest::Added;
using displaytest::Image;
using displaytest::ProgramOnADisplay;
using displaytest::TopLevel;
using displaytest::WaitUntil;

namespace {

using namespace std::chrono_literals;

class PreviewOnADisplay : public ::testing::Test, protected ProgramOnADisplay {
protected:
    void SetUp() override {
        if (const std::string missing = MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        if (!std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
            setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
#if defined(__SANITIZE_ADDRESS__)
        // The system's browser engine (Chromium inside Qt WebEngine, not built
        // with the sanitizer) frees some of its own objects with a sized delete
        // of another size; the program under test is told to let that pass,
        // and is checked for everything else.
        const char* options = std::getenv("ASAN_OPTIONS");
        fSavedSanitizerOptions = options ? options : "";
        const std::string relaxed =
            fSavedSanitizerOptions + (fSavedSanitizerOptions.empty() ? "" : ":") + "new_delete_type_mismatch=0";
        setenv("ASAN_OPTIONS", relaxed.c_str(), 1);
#endif
        const std::string document = fHome.Write(
            "page.html", "<html><body style=\"background:#fff\">\n<h1 style=\"color:#c00\">Preview</h1>\n"
                         "<p style=\"font-size:40px;color:#00c\">Start</p>\n</body></html>\n");
        ASSERT_NO_FATAL_FAILURE(Start(document));
    }
    void TearDown() override {
        Stop();
#if defined(__SANITIZE_ADDRESS__)
        setenv("ASAN_OPTIONS", fSavedSanitizerOptions.c_str(), 1);
#endif
    }
    // How many pixels of the window are of the colour (0xRRGGBB, give or take a little),
    // where the window is now (it may have moved since it was found).
    size_t CountOf(const TopLevel& window, uint32_t colour) const {
        TopLevel now = window;
        for (const TopLevel& each : Windows())
            if (each.id == window.id)
                now = each;
        const Image picture = fDisplay->Capture(now.content);
        size_t count = 0;
        for (uint32_t pixel : picture.pixels) {
            const int dr = int((pixel >> 16) & 0xFF) - int((colour >> 16) & 0xFF);
            const int dg = int((pixel >> 8) & 0xFF) - int((colour >> 8) & 0xFF);
            const int db = int(pixel & 0xFF) - int(colour & 0xFF);
            count += dr * dr + dg * dg + db * db < 40 * 40;
        }
        return count;
    }

    Folder fHome;
    std::string fSavedSanitizerOptions;
};

}  // namespace

TEST_F(PreviewOnADisplay, ShowPreviewPaintsThePageAndFollowsTyping) {
    const TopLevel document = Windows().back();
    fDisplay->Xdotool({"key", "ctrl+alt+p"});
    TopLevel preview;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const TopLevel& window : Opened())
                if (window.frame.width > 400) {
                    preview = window;
                    return true;
                }
            return false;
        },
        20s))
        << "no preview window" << fProgram->Output();
    // The page paints: its red heading and its blue paragraph.
    ASSERT_TRUE(WaitUntil([&] { return CountOf(preview, 0xCC0000) > 50 && CountOf(preview, 0x0000CC) > 50; }, 30s))
        << "the page did not paint";
    const size_t blueBefore = CountOf(preview, 0x0000CC);
    displaytest::KeepScreen(*fDisplay, "markup-preview");

    // Typing into the document (after "Start"): the preview follows.
    fDisplay->Xdotool({"mousemove", std::to_string(document.content.x + 80), std::to_string(document.content.y + 300),
                       "click", "1"});
    std::this_thread::sleep_for(300ms);
    fDisplay->Xdotool({"key", "ctrl+Home"});
    for (int i = 0; i < 2; ++i)
        fDisplay->Xdotool({"key", "Down"});
    fDisplay->Xdotool({"key", "End"});
    for (int i = 0; i < 4; ++i)
        fDisplay->Xdotool({"key", "Left"});  // before "</p>"
    fDisplay->Xdotool({"type", "--delay", "30", " more"});
    const bool followed = WaitUntil([&] { return CountOf(preview, 0x0000CC) > blueBefore * 3 / 2; }, 20s);
    displaytest::KeepScreen(*fDisplay, "markup-preview-typed");
    ASSERT_TRUE(followed) << "the preview did not follow typing: " << blueBefore << " " << CountOf(preview, 0x0000CC);

    // The preview closes by its key; the document stays.
    for (const TopLevel& each : Windows())
        if (each.id == preview.id)
            preview = each;
    fDisplay->Xdotool({"mousemove", std::to_string(preview.content.x + 200), std::to_string(preview.content.y + 400),
                       "click", "1"});
    std::this_thread::sleep_for(300ms);
    fDisplay->Xdotool({"key", "ctrl+w"});
    EXPECT_TRUE(WaitUntil([&] { return Opened().empty(); }, 10s)) << "the preview stayed open";
    EXPECT_TRUE(fProgram->Running()) << fProgram->Output();
    if (const char* seconds = std::getenv("QL_KEEP_WINDOWS_OPEN_SECONDS")) {
        fDisplay->Xdotool({"key", "ctrl+alt+p"});
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(seconds)));
    }
}
