// The setup window on the offscreen platform, driven by clicks and keys: its
// bar chooses the editors and titles the window; the patterns editor adds a
// pattern through the editor sheet, edits one, moves rows as a drag does and
// removes one after asking; the filters editor edits a stored filter in the
// rule editor and removes one from the store after asking.

#include "TestSupport.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSTextField.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/ModalAnswers.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "browser/XQRuleEditorWindowController.h"
#include "files/FileFilterFormat.h"
#include "files/FileFilterStorage.h"
#include "find/XQGrepPatternManager.h"
#include "foundation/CPrefManager.h"
#include "prefs/window/PreferencePanes.h"
#include "prefs/window/XQBookmarkEditorWindowController.h"
#include "prefs/window/XQPatternEditorWindowController.h"
#include "remote/XQFTPBookmarkManager.h"
#include "AppKit/NSArrayController.h"
#include "Foundation/NSIndexSet.h"
#include "prefs/window/XQSetupListPanes.h"
#include "prefs/window/XQSetupWindowController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("(null)"); }

std::string gFilterFolder;
OSStatus FilterFolder(std::string* path) {
    *path = gFilterFolder;
    return noErr;
}
OSStatus NoFilterSupportFolder(std::string*) { return dirNFErr; }

class SetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CPrefManager::Shared()) {
            ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        }
        RegisterPreferenceModules();
        XQGrepPatternManager& patterns = XQGrepPatternManager::Shared();
        while (patterns.NumberOfPatterns() > 0)
            patterns.RemovePatternAtIndex(0);
        for (const char* name : {"A", "B", "C", "D"})
            patterns.AddPattern(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8), CFSTR("x+"), CFSTR(""));
        controller = XQSetupWindowController::sharedSetupWindowController();
        controller->selectPatternsEditor();
        ASSERT_TRUE(controller->window()->isVisible());
    }
    void TearDown() override {
        SetModalResponder(nullptr);
        controller->close();
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    }
    static void ClickIn(NSView* view, NSPoint local, UInt32 modifiers = 0) {
        const NSPoint where = view->convertPointToView(local, nullptr);
        const HIPoint point = {where.x, where.y};
        WindowRef ref = view->window()->windowRef();
        testsupport::Later(0.03, [ref, point, modifiers] {
            PlatformDeliverMouse(ref, kPlatformMouseRelease, point, 1, modifiers);
        });
        PlatformDeliverMouse(ref, kPlatformMousePress, point, 1, modifiers);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(60));
    }
    static void Click(NSView* view) {
        ClickIn(view, NSMakePoint(view->bounds().size.width / 2, view->bounds().size.height / 2));
    }
    static NSButton* Button(NSView* view, const std::string& title) {
        for (NSView* each : view->subviews())
            if (auto* button = dynamic_cast<NSButton*>(each); button && UTF8(button->title()) == title)
                return button;
        return nullptr;
    }
    static void Type(NSView* field, const std::u16string& keys) {
        Click(field);
        for (char16_t key : keys)
            PlatformDeliverKey(field->window()->windowRef(), key, 0, true);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    }
    XQSetupListPane* Pane() const { return dynamic_cast<XQSetupListPane*>(controller->currentModule()); }
    void ClickRow(size_t row, UInt32 modifiers = 0) {
        ClickIn(Pane()->listView(), NSMakePoint(30, row * 20.0 + 10), modifiers);
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        XQGrepPatternManager& patterns = XQGrepPatternManager::Shared();
        for (size_t i = 0; i < patterns.NumberOfPatterns(); ++i) {
            CFStringRef name = nullptr, search = nullptr, replace = nullptr;
            patterns.GetPatternAtIndex(i, &name, &search, &replace);
            names.push_back(UTF8(name));
        }
        return names;
    }

    XQSetupWindowController* controller = nullptr;
};

TEST_F(SetupWindowTest, TheBarChoosesTheEditorsAndTitlesTheWindow) {
    EXPECT_TRUE(controller->isPatternsEditorSelected());
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(controller->window()->windowRef(), &title);
    EXPECT_EQ(UTF8(title), "Setup: Patterns");
    if (title)
        CFRelease(title);
    ASSERT_EQ(controller->toolbarItemIdentifiers().size(), 3u);
    Click(controller->toolbarButton(NSSTR("XQFiltersListPane")));
    EXPECT_TRUE(controller->isFiltersEditorSelected());
    CopyWindowTitleAsCFString(controller->window()->windowRef(), &title);
    EXPECT_EQ(UTF8(title), "Setup: Filters");
    if (title)
        CFRelease(title);
}

TEST_F(SetupWindowTest, APatternIsAddedEditedMovedAndRemovedAfterAsking) {
    NSView* pane = Pane()->view();
    Click(Button(pane, "Add…"));
    XQPatternEditorWindowController* sheet = XQPatternEditorWindowController::running();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->okButton()->isEnabled());
    Type(sheet->nameField(), u"Trailing spaces");
    Type(sheet->searchField(), u" +$");
    EXPECT_TRUE(sheet->okButton()->isEnabled());
    Click(sheet->okButton());
    EXPECT_EQ(XQPatternEditorWindowController::running(), nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "Trailing spaces"}));

    // Edit… edits the selected row.
    ClickRow(1);
    Click(Button(pane, "Edit…"));
    sheet = XQPatternEditorWindowController::running();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(UTF8(sheet->nameField()->stringValue()), "B");
    Type(sheet->nameField(), u"\bBee");
    Click(sheet->okButton());
    EXPECT_EQ(Names()[1], "Bee");

    // Rows 0 and 2 dropped before row 4; then row 4 before row 0.
    auto* patterns = dynamic_cast<XQPatternsListPane*>(Pane());
    patterns->moveRows({0, 2}, 4);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bee", "D", "A", "C", "Trailing spaces"}));
    EXPECT_EQ(Pane()->selectedRows(), (std::set<size_t>{2, 3}));
    patterns->moveRows({4}, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Trailing spaces", "Bee", "D", "A", "C"}));
    EXPECT_EQ(Pane()->selectedRows(), (std::set<size_t>{0}));

    // Removing asks; Cancel keeps the pattern, Delete removes it.
    std::string asked;
    int answer = 1;
    SetModalResponder([&](const ModalQuestion& question) {
        asked = question.title;
        return answer;
    });
    ClickRow(2);
    Click(Button(pane, "Remove"));
    EXPECT_EQ(asked, "Delete the pattern \u201CD\u201D?");
    EXPECT_EQ(Names().size(), 5u);
    answer = 0;
    ClickRow(3, 0x200);  // Shift: two rows
    Click(Button(pane, "Remove"));
    EXPECT_EQ(asked, "Delete the selected patterns?");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Trailing spaces", "Bee", "C"}));
}

TEST_F(SetupWindowTest, AFilterIsEditedInTheRuleEditorAndRemovedFromTheStore) {
    gFilterFolder = testsupport::MakeTemporaryFolder("setupfilters").string();
    SetFileFilterStorageFolders({FilterFolder, NoFilterSupportFolder});
    FileFilterStorage::Terminate();
    FileFilterStorage::Initialize();
    ASSERT_TRUE(gFileFilterStorage);
    for (const char* id : {"ID-1", "ID-2"}) {
        const void* termKeys[] = {kFilterTermFieldKey, kFilterTermOperatorKey, kFilterTermDataKey};
        const void* termValues[] = {CFSTR("FileName"), CFSTR("+Cnt"), CFSTR(".c")};
        auto term = Adopt(CFDictionaryCreate(nullptr, termKeys, termValues, 3, &kCFTypeDictionaryKeyCallBacks,
                                             &kCFTypeDictionaryValueCallBacks));
        const void* one[] = {term.Get()};
        auto terms = Adopt(CFArrayCreate(nullptr, one, 1, &kCFTypeArrayCallBacks));
        auto uid = Adopt(CFStringCreateWithCString(nullptr, id, kCFStringEncodingUTF8));
        CFStringRef name = std::string(id) == "ID-1" ? CFSTR("Sources") : CFSTR("Headers");
        const void* keys[] = {kFilterUniqueIDKey, kFilterNameKey, kFilterModeKey, kFilterTermsKey};
        const void* values[] = {uid.Get(), name, kFilterModeAnyValue, terms.Get()};
        auto filter = Adopt(CFDictionaryCreate(nullptr, keys, values, 4, &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks));
        ASSERT_EQ(gFileFilterStorage->AddFilter(filter), noErr);
    }
    controller->selectFiltersEditor();
    auto* filters = dynamic_cast<XQFiltersListPane*>(Pane());
    ASSERT_NE(filters, nullptr);
    filters->readFilters();
    ASSERT_EQ(filters->count(), 2u);
    EXPECT_EQ(filters->nameAt(0), "Headers");  // by name
    NSView* pane = filters->view();

    ClickRow(1);
    ASSERT_EQ(filters->selectedRows(), (std::set<size_t>{1}));
    // The rule editor's sheet: it shows the filter; a new name, then its default button.
    std::string shownName;
    SetModalResponder([&](const ModalQuestion& question) {
        XQRuleEditorWindowController* editor = XQRuleEditorWindowController::Current();
        if (!editor)
            return question.cancelButton;
        auto shown = Adopt(editor->CopyFilterTerms());
        shownName = UTF8(static_cast<CFStringRef>(CFDictionaryGetValue(shown, kFilterNameKey)));
        editor->GetDialog()->SetControlCFString(XQRuleEditorWindowController::kSignature,
                                                XQRuleEditorWindowController::kNameFieldID, CFSTR("C sources"));
        return question.defaultButton;
    });
    Click(Button(pane, "Edit…"));
    testsupport::RunMainLoopUntil([] { return XQRuleEditorWindowController::Current() == nullptr; });
    EXPECT_EQ(shownName, "Sources");
    ASSERT_EQ(filters->count(), 2u);
    EXPECT_EQ(filters->nameAt(0), "C sources");
    auto stored = Adopt(gFileFilterStorage->CopyNameForUniqueID(CFSTR("ID-1")));
    EXPECT_EQ(UTF8(stored), "C sources");

    SetModalResponder([](const ModalQuestion& question) {
        return question.title == "Delete the filter \u201CHeaders\u201D?" ? 0 : 1;
    });
    ClickRow(1);
    Click(Button(pane, "Remove"));
    EXPECT_EQ(filters->count(), 1u);
    EXPECT_EQ(gFileFilterStorage->CopyNameForUniqueID(CFSTR("ID-2")), nullptr);
    FileFilterStorage::Terminate();
    SetFileFilterStorageFolders({});
}

TEST_F(SetupWindowTest, ABookmarkIsAddedEditedAndRemovedAndItsPasswordNeverShown) {
    XQFTPBookmarkManager* bookmarks = XQFTPBookmarkManager::sharedBookmarkManager();
    while (bookmarks->numberOfBookmarks() > 0)
        bookmarks->bookmarks()->removeObjectsAtArrangedObjectIndexes(NSIndexSet::indexSetWithIndex(0));
    Click(controller->toolbarButton(NSSTR("XQBookmarksListPane")));
    ASSERT_TRUE(controller->isBookmarksEditorSelected());
    NSView* pane = Pane()->view();
    Click(Button(pane, "Add…"));
    XQBookmarkEditorWindowController* sheet = XQBookmarkEditorWindowController::running();
    ASSERT_NE(sheet, nullptr);
    using E = XQBookmarkEditorWindowController;
    Type(sheet->field(E::kName), u"Work");
    Type(sheet->field(E::kServer), u"example.org:99999");
    EXPECT_FALSE(sheet->okButton()->isEnabled()) << "no such port";
    Type(sheet->field(E::kServer), u"\b\b\b\b\b2121");
    EXPECT_TRUE(sheet->okButton()->isEnabled());
    Type(sheet->field(E::kUser), u"me");
    Type(sheet->field(E::kPassword), u"p@ss");
    Type(sheet->field(E::kPath), u"/pub");
    Click(sheet->sftpSwitch());
    Click(sheet->okButton());
    ASSERT_EQ(bookmarks->numberOfBookmarks(), 1u);
    CFStringRef name = nullptr, url = nullptr;
    bookmarks->getBookmarkAtIndex(0, &name, &url);
    EXPECT_EQ(UTF8(name), "Work");
    const std::string stored = UTF8(url);
    EXPECT_TRUE(stored == "sftp://me:p%40ss@example.org:2121/pub" || stored == "sftp://me@example.org:2121/pub") << stored;
    EXPECT_EQ(Pane()->detailAt(0), "sftp://me@example.org:2121/pub");

    ClickRow(0);
    Click(Button(pane, "Edit…"));
    sheet = XQBookmarkEditorWindowController::running();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(UTF8(sheet->field(E::kServer)->stringValue()), "example.org:2121");
    EXPECT_EQ(UTF8(sheet->field(E::kPath)->stringValue()), "/pub");
    EXPECT_EQ(sheet->sftpSwitch()->state(), NSControlStateValueOn);
    Type(sheet->field(E::kName), u"\b\b\b\bHome");
    Click(sheet->okButton());
    ASSERT_EQ(bookmarks->numberOfBookmarks(), 1u);
    bookmarks->getBookmarkAtIndex(0, &name, &url);
    EXPECT_EQ(UTF8(name), "Home");

    std::string asked;
    SetModalResponder([&](const ModalQuestion& question) {
        asked = question.title;
        return 0;
    });
    ClickRow(0);
    Click(Button(pane, "Remove"));
    EXPECT_EQ(asked, "Delete the bookmark \u201CHome\u201D?");
    EXPECT_EQ(bookmarks->numberOfBookmarks(), 0u);
}

}  // namespace
