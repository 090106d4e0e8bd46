// The Markup menu on documents in editing windows of the real application:
// each command chosen from its menu item (or pressed by its key) changes the
// front document as one undo step, and the checks list their findings in a
// results window.

#include "HIToolbox/KeyPressSimulation.h"
#include "HIToolbox/Menus.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/ApplicationMain.h"
#include "app/CApplication.h"
#include "documents/CTextDocument.h"
#include "documents/MAEDocManager.h"
#include "documents/TextEncodings.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "find/CResultsWindow.h"
#include "find/XQResultEntry.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "markuptools/CPreviewWindow.h"
#include "markuptools/MarkupCommands.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CWindowManager.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace testsupport;

namespace {

using apptest::UTF8;

// Gives -1 while there is no document manager, which keeps that state apart from a manager with
// zero documents; either way the first document opened counts as an increase.
long DocumentCount() { return MAEDocManager::Get() ? MAEDocManager::Get()->CountDocuments('TxtD') : -1; }
CTolvarEditingWindow* FrontEditingWindow() { return dynamic_cast<CTolvarEditingWindow*>(GetFrontCommandWindow()); }

// Open brings a document in, Choose and Undo act on it, and Text or ResultMessages read the
// outcome. All of these but Text run the main loop themselves, because their effects may arrive in
// later turns of it.
class MarkupMenu : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTemporaryFolder("markupmenu");
        apptest::StartTestApplication(fApplication, "markupmenu");
        // A fatal failure here makes the framework skip the test body, while TearDown still runs.
        ASSERT_TRUE(fApplication);
    }
    void TearDown() override {
        // A responder may capture a test's local variables by reference, as the syntax check does
        // with its list of questions. Those are gone by now, so it is taken out before the
        // application stops.
        SetModalResponder(nullptr);
        apptest::StopTestApplication(fApplication, std::chrono::milliseconds(200));
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Writes the file first, then lets the application open it through the launch event it sends
    // to itself. The result is null when no editing window is in front after the wait, so callers
    // assert on it before use.
    CTextView* Open(const std::string& name, const std::string& contents) {
        const std::string path = (folder / name).string();
        WriteFile(path, contents);
        // Read before the event is sent. In a test that opens a second document an editing window
        // exists already, and without the count the wait could end at once with the first
        // document's view.
        const long before = DocumentCount();
        EXPECT_EQ(SendLaunchEventToSelf({path}), noErr);
        RunMainLoopUntil([&] { return DocumentCount() > before && FrontEditingWindow(); });
        CTolvarEditingWindow* window = FrontEditingWindow();
        if (!window)
            return nullptr;
        window->Select();
        return window->GetTextView();
    }
    static std::string Text(CTextView* view) {
        OSStatus err = noErr;
        return UTF8(Adopt(view->GetTextStorage()->CopyText(&err)).Get());
    }
    // Chooses the command's item in the menu bar, as a click on it does.
    static void Choose(UInt32 command) {
        // A failed assertion here leaves Choose but not the calling test, which goes on to its own
        // comparisons.
        MenuRef menu = nullptr;
        MenuItemIndex item = 0;
        ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item), noErr) << command;
        // Brings the items up to date as opening the menu does; the check below could otherwise
        // see a state left from another front window or selection.
        UpdateMenuItemsStatus(menu, kMenuContextMenuBar | kMenuContextPullDown);
        ASSERT_TRUE(IsMenuItemEnabled(menu, item)) << command;
        HICommand chosen = {};
        // The attribute marks the menu reference and item index filled in below as valid parts of
        // the command record.
        chosen.attributes = kHICommandFromMenu;
        chosen.commandID = command;
        chosen.menu.menuRef = menu;
        chosen.menu.menuItemIndex = item;
        ProcessHICommand(&chosen);
        RunMainLoopFor(std::chrono::milliseconds(10));
    }
    // The expected text ends the wait but is not checked here, so the caller compares it again. An
    // editing window must be in front, since its window reference is taken without a test.
    static void Undo(CTextView* view, const std::string& expected) {
        HIWindowSimulateKeyPress(FrontEditingWindow()->GetWindowRef(), 'z', cmdKey);
        RunMainLoopUntil([&] { return Text(view) == expected; });
    }
    // Without a results window the list comes back empty, so callers check its size before
    // indexing. The messages keep the order of the window's entries.
    static std::vector<std::string> ResultMessages(CFStringRef identifier) {
        std::vector<std::string> messages;
        RunMainLoopUntil([&] { return CResultsWindow::FindByIdentifier(identifier) != nullptr; });
        if (CResultsWindow* window = CResultsWindow::FindByIdentifier(identifier))
            for (const auto& entry : window->Entries())
                messages.push_back(UTF8(entry.Get()->messageString()));
        return messages;
    }
    std::filesystem::path folder;
    SmartPtr<CApplication> fApplication;
};

}  // namespace

TEST_F(MarkupMenu, TheMenuIsInTheBarWithItsCommands) {
    // Presence alone is tested: no document has been opened, so the enabled state is left out.
    for (UInt32 command : {kBalanceTagsCommand, kCloseCurrentTagCommand, kCheckMarkupSyntaxCommand,
                           kRemoveMarkupCommand, kTagsToLowercaseCommand, kTagsToUppercaseCommand,
                           kUpdateCharsetDeclarationCommand, kFormatCSSCommand, kShowPreviewCommand})
        EXPECT_NE(apptest::CommandItemText(command), "(none)") << command;
    EXPECT_EQ(apptest::CommandItemText(kRemoveMarkupCommand), "Remove Markup");
}

TEST_F(MarkupMenu, RemoveMarkupAndTagCaseChangeTheDocumentAsOneUndoStep) {
    const std::string page = "<P CLASS=Intro>Hello <B>world</B></P>\n";
    CTextView* view = Open("page.html", page);
    ASSERT_TRUE(view);
    // Tag and attribute names change case, but the value Intro stays as written and unquoted.
    // Upper-casing the result therefore gives back exactly the starting page.
    Choose(kTagsToLowercaseCommand);
    EXPECT_EQ(Text(view), "<p class=Intro>Hello <b>world</b></p>\n");
    Choose(kTagsToUppercaseCommand);
    EXPECT_EQ(Text(view), "<P CLASS=Intro>Hello <B>world</B></P>\n");
    Choose(kRemoveMarkupCommand);
    EXPECT_EQ(Text(view), "Hello world\n");
    // A single undo takes back Remove Markup alone. The text before that command was the
    // upper-cased one, which equals page, so page is expected even though two case changes came
    // earlier.
    Undo(view, page);
    EXPECT_EQ(Text(view), page);
    // A selection: only its markup goes.
    view->SetSelection(0, 24, -1, false, false);
    // The selection from 0 to 24 holds the P start tag (15 characters), "Hello " (6) and the B
    // start tag (3). Both end tags lie behind it and stay.
    Choose(kRemoveMarkupCommand);
    EXPECT_EQ(Text(view), "Hello world</B></P>\n");
}

// In this text the li tag starts at 5, the em tag at 9, "one" at 13, and the em end tag runs from
// 16 to 21. The li and ul elements have no end tags, which both commands depend on here.
TEST_F(MarkupMenu, BalanceTagsSelectsTheElementAndCloseCurrentTagTypesItsEndTag) {
    CTextView* view = Open("list.html", "<ul>\n<li><em>one</em>\n");
    ASSERT_TRUE(view);
    view->SetSelection(13, 16, -1, false, false);  // "one"
    // Ctrl-Alt-B is Balance Tags.
    ASSERT_EQ(HIWindowSimulateKeyPress(FrontEditingWindow()->GetWindowRef(), 'b', cmdKey | optionKey), noErr);
    SInt32 start = 0, end = 0;
    // The selection is polled until its start leaves 13, as the key's command may be carried out
    // in a later turn of the loop.
    RunMainLoopUntil([&] {
        view->GetSelection(&start, &end);
        return start != 13;
    });
    EXPECT_EQ(start, 9);
    EXPECT_EQ(end, 21);  // <em>one</em>
    Choose(kBalanceTagsCommand);
    view->GetSelection(&start, &end);
    EXPECT_EQ(start, 9);  // no element around it is closed: the selection stays
    EXPECT_EQ(end, 21);
    // Offset 22 is the end of the text. The em element is closed, so li is the innermost open one;
    // its end tag adds 5 characters, which makes 27 the place for closing ul.
    view->SetSelection(22, 22, -1, false, false);
    Choose(kCloseCurrentTagCommand);
    EXPECT_EQ(Text(view), "<ul>\n<li><em>one</em>\n</li>");
    view->SetSelection(27, 27, -1, false, false);
    Choose(kCloseCurrentTagCommand);
    EXPECT_EQ(Text(view), "<ul>\n<li><em>one</em>\n</li></ul>");
}

TEST_F(MarkupMenu, CheckSyntaxListsTheProblemsInAResultsWindow) {
    CTextView* view = Open("broken.html", "<!DOCTYPE html>\n<div>\n<b>bold</div>\n<a href=\"x\n");
    ASSERT_TRUE(view);
    const std::string before = Text(view);
    Choose(kCheckMarkupSyntaxCommand);
    const std::vector<std::string> messages = ResultMessages(CFSTR("MarkupCheckResults"));
    // A lower bound, since further findings may follow. The size must be asserted before the two
    // messages are indexed: the b left open at the div's end, then the a tag whose quoted value
    // runs to the end of the text.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_NE(messages[0].find("“b”"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("tag is not closed"), std::string::npos) << messages[1];
    EXPECT_EQ(Text(view), before) << "a check changes nothing";

    // A document without problems answers with a note instead.
    std::vector<std::string> asked;
    SetModalResponder([&](const ModalQuestion& question) {
        asked.push_back(question.title);
        return question.defaultButton;
    });
    CTextView* clean = Open("clean.html", "<!DOCTYPE html>\n<p>fine</p>\n");
    ASSERT_TRUE(clean);
    Choose(kCheckMarkupSyntaxCommand);
    RunMainLoopUntil([&] { return !asked.empty(); });
    // Exactly one question also shows that opening the second document asked nothing, because the
    // responder was in place before it.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "No problems were found.");
}

TEST_F(MarkupMenu, UpdateCharsetDeclarationWritesTheDocumentsEncoding) {
    CTextView* view = Open("charset.html", "<html><head>\n<meta charset=iso-8859-1>\n<title>t</title>\n");
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->GetDocument());
    // The encoding is set before the command runs, so the declaration has to change from
    // iso-8859-1 to the new one. The value gains quotes it did not have, and the text around it
    // stays.
    view->GetDocument()->SetTextEncoding(kCFStringEncodingUTF8, true);
    Choose(kUpdateCharsetDeclarationCommand);
    EXPECT_EQ(Text(view), "<html><head>\n<meta charset=\"utf-8\">\n<title>t</title>\n");
}

TEST_F(MarkupMenu, FormatCSSLaysOutTheSheetAndListsAnUnfinishedStatement) {
    // Set explicitly, as the layout expected below puts every declaration of this simple rule on
    // its own line.
    CPrefManager::Shared()->SetBoolean(CFSTR("CSSMarkup_SimpleRulesOnOneLine"), false);
    CTextView* view = Open("site.css", "a{color:red;margin:0}\n");
    ASSERT_TRUE(view);
    Choose(kFormatCSSCommand);
    // The last declaration gets the semicolon it lacked, and the indentation is a tab.
    EXPECT_EQ(Text(view), "a {\n\tcolor: red;\n\tmargin: 0;\n}\n");

    CTextView* broken = Open("broken.css", "a{color:red}\np { margin: 0\n");
    ASSERT_TRUE(broken);
    Choose(kFormatCSSCommand);
    const std::vector<std::string> messages = ResultMessages(CFSTR("FormatCSSResults"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("not finished"), std::string::npos);
    // The first rule is complete, yet it is not laid out either: an unfinished statement leaves
    // the whole sheet as it was.
    EXPECT_EQ(Text(broken), "a{color:red}\np { margin: 0\n") << "nothing changed";
}

namespace {

// Turns the asynchronous evaluation into a plain call by running the main loop until the callback
// has stored its value. The answer stays "(none)" if no value arrives within 20 seconds.
std::string Evaluate(CWebKitView* view, const char* script) {
    std::string result = "(none)";
    bool done = false;
    auto text = Adopt(CFStringCreateWithCString(nullptr, script, kCFStringEncodingUTF8));
    WebViewEvaluateScript(view->GetWebView(), text.Get(), [&](CFStringRef value) {
        result = UTF8(value);
        done = true;
    });
    RunMainLoopUntil([&] { return done; }, std::chrono::seconds(20));
    return result;
}

// Returns a reference the caller owns, so callers wrap it in Adopt.
CFURLRef URL(const char* text) {
    return CFURLCreateWithString(nullptr, Adopt(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8)).Get(),
                                 nullptr);
}

}  // namespace

TEST(PreviewLinkPolicy, SamePageIsFollowedOtherPagesAreNot) {
    // This test has no fixture to start the application, so the preferences may not exist yet.
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    CPrefManager* preferences = CPrefManager::Shared();
    ASSERT_TRUE(preferences);
    preferences->SetBoolean(CFSTR("DontFollowLinksInLivePreviews"), true);
    struct Row {
        const char* url;
        const char* current;
        WebNavigationType type;
        bool follow;
    };
    const Row rows[] = {
        {"file:///d/page.html#part", "file:///d/page.html", kWebNavigationLinkClicked, true},
        {"file:///d/other.html", "file:///d/page.html", kWebNavigationLinkClicked, false},
        {"http://example.org/x", "file:///d/page.html", kWebNavigationFormSubmitted, false},
        {"http://example.org/x", "file:///d/page.html", kWebNavigationReload, true},
        {"http://h/a#", "http://h/a", kWebNavigationLinkClicked, false},
    };
    for (const Row& row : rows) {
        auto url = Adopt(URL(row.url));
        auto current = Adopt(URL(row.current));
        EXPECT_EQ(CWebKitView::ShouldFollowInPreview(url.Get(), current.Get(), row.type), row.follow) << row.url;
    }
    auto bare = Adopt(URL("http://h/a#"));
    auto fragment = Adopt(URL("http://h/a#b"));
    EXPECT_EQ(CWebKitView::AbsoluteStringWithoutFragment(bare.Get()), u"http://h/a#");
    EXPECT_EQ(CWebKitView::AbsoluteStringWithoutFragment(fragment.Get()), u"http://h/a");
    // Removed so that later tests do not inherit the restriction.
    preferences->RemovePref(CFSTR("DontFollowLinksInLivePreviews"));
}

TEST(PreviewScrollPlace, MovesWithTheChangeOfHeightNeverAboveTheTop) {
    // The position moves by new height minus old: 400 + 100 gives 500, and 400 - 500 would be -100
    // and is held at 0. An old height of 0 means there is nothing to compare with, so 400 is kept
    // instead of becoming 900.
    EXPECT_EQ(CWebKitView::RestoredPosition({0, 400}, 1000, 1000).y, 400);
    EXPECT_EQ(CWebKitView::RestoredPosition({0, 400}, 1000, 1100).y, 500);
    EXPECT_EQ(CWebKitView::RestoredPosition({0, 400}, 1000, 500).y, 0);
    EXPECT_EQ(CWebKitView::RestoredPosition({0, 400}, 0, 500).y, 400);
}

TEST_F(MarkupMenu, ThePreviewShowsTheDocumentAndFollowsTyping) {
#if defined(__SANITIZE_ADDRESS__)
    // The browser engine of the system (Chromium inside Qt WebEngine, not
    // built with the sanitizer) frees some of its own objects with a sized
    // delete of another size, which AddressSanitizer stops at; nothing of
    // ours is involved. The test runs in the ordinary build.
    GTEST_SKIP() << "the system's browser engine under AddressSanitizer";
#endif
    // Must happen before the first preview creates the browser engine, which takes its flags from
    // the environment at start-up. Flags already set by the caller are respected.
    if (!getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    CTextView* view = Open("preview.html", "<html><body><p id=t>Hello</p></body></html>\n");
    ASSERT_TRUE(view);
    // Kept now, because the preview may be the front window later and FrontEditingWindow would
    // then give null.
    CTolvarEditingWindow* editing = FrontEditingWindow();
    Choose(kShowPreviewCommand);
    CPreviewWindow* preview = CPreviewWindow::FindForDocument(view->GetDocument());
    ASSERT_TRUE(preview);
    CWebKitView* web = preview->GetWebKitView();
    ASSERT_TRUE(web && web->ok());
    // The script below needs a loaded page, so the first finished load is awaited with a long
    // limit for the engine's start.
    ASSERT_TRUE(RunMainLoopUntil([&] { return web->FinishedLoads() >= 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(Evaluate(web, "document.getElementById('t').textContent"), "Hello");

    // Typing in the document: the preview follows.
    editing->Select();
    // The html and body tags take 6 characters each and the p tag 8, so "Hello" runs from 20 to
    // 25.
    view->SetSelection(25, 25, -1, false, false);  // after "Hello"
    ASSERT_EQ(HIWindowSimulateKeyPress(editing->GetWindowRef(), 'X', 0), noErr);
    RunMainLoopUntil([&] { return Text(view).find("HelloX") != std::string::npos; });
    ASSERT_NE(Text(view).find("HelloX"), std::string::npos);
    // The script is run again and again, since a reading taken before the page is renewed still
    // gives the old text.
    RunMainLoopUntil([&] { return Evaluate(web, "document.getElementById('t').textContent") == "HelloX"; },
                     std::chrono::seconds(30));
    EXPECT_EQ(Evaluate(web, "document.getElementById('t').textContent"), "HelloX");
    // Asking again brings the same window.
    Choose(kShowPreviewCommand);
    EXPECT_EQ(CPreviewWindow::FindForDocument(view->GetDocument()), preview);
    // The page cannot read a file outside the document's folder.
    EXPECT_EQ(Evaluate(web, "(function(){try{var r=new XMLHttpRequest();r.open('GET','file:///etc/passwd',false);"
                            "r.send();return 'read:'+r.responseText.length;}catch(e){return 'blocked';}})()"),
              "blocked");
    // Ctrl-W closes the preview; the document stays open.
    SelectWindow(preview->GetWindowRef());
    ASSERT_EQ(HIWindowSimulateKeyPress(preview->GetWindowRef(), 'w', cmdKey), noErr);
    // The preview is looked up by document, so a null answer means its window is gone; the view
    // read next belongs to the editing window.
    EXPECT_TRUE(RunMainLoopUntil([&] { return !CPreviewWindow::FindForDocument(view->GetDocument()); }));
    EXPECT_EQ(Text(view), "<html><body><p id=t>HelloX</p></body></html>\n");
}
