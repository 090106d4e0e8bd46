// The server browser on a real vsftpd, driven with real clicks and keys on
// the offscreen platform: browse into a folder, make a folder, rename and
// delete an item, show its info, open a file as a remote document.

#include "../platform/HIToolboxTestSupport.h"
#include "FTPServer.h"

#include "CoreFoundation/ModalAnswers.h"
#include "documents/MAEDocManager.h"
#include "documents/TextFileReader.h"
#include "remote/CRemoteTextDocument.h"
#include "remote/FTPBrowserController.h"
#include "remote/RemoteDocuments.h"

#include <ObjectModelSupport.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Browser = FTPBrowserController;
using testsupport::RunMainLoopFor;

ControlRef Control(WindowRef window, OSType signature, SInt32 id) {
    const ControlID controlID = {signature, id};
    ControlRef found = nullptr;
    GetControlByID(window, &controlID, &found);
    return found;
}

void ClickAt(WindowRef window, double x, double y) {
    hitest::Click(window, QPointF(x, y));
    RunMainLoopFor(std::chrono::milliseconds(10));
}

void ClickButton(WindowRef window, SInt32 id) {
    QDRect bounds{};
    ASSERT_EQ(GetControlBounds(Control(window, Browser::kSignature, id), &bounds), noErr);
    ClickAt(window, (bounds.left + bounds.right) / 2.0, (bounds.top + bounds.bottom) / 2.0);
}

// Clicks the row of the item of that name in the list; false when it is not listed.
bool SelectItem(WindowRef window, const std::string& name) {
    Browser* browser = Browser::Current();
    const auto& items = browser->Items();
    const auto found = std::find_if(items.begin(), items.end(), [&](const FTPItemRecord& i) { return i.name == name; });
    if (found == items.end())
        return false;
    const int row = int(found - items.begin());  // the list shows them sorted by name, as held
    ClickAt(window, Browser::kListBounds.left + 60,
            Browser::kListBounds.top + kDataBrowserHeaderHeight + kDataBrowserRowHeight * row + double(kDataBrowserRowHeight) / 2);
    return browser->SelectedRow() == row;
}

void TypeOver(WindowRef window, const std::string& text) {
    hitest::SendKey(window, QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    for (int i = 0; i < 40; ++i)  // what the field held
        hitest::SendKey(window, QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    for (char c : text) {
        const QString key(QChar::fromLatin1(c));
        hitest::SendKey(window, QEvent::KeyPress, key.toUpper().at(0).unicode(), Qt::NoModifier, key);
        hitest::SendKey(window, QEvent::KeyRelease, key.toUpper().at(0).unicode(), Qt::NoModifier, key);
    }
    RunMainLoopFor(std::chrono::milliseconds(20));
}

int ButtonIndex(const ModalQuestion& question, const std::string& title) {
    const auto at = std::find(question.buttons.begin(), question.buttons.end(), title);
    return at == question.buttons.end() ? -1 : int(at - question.buttons.begin());
}

TEST(FTPBrowser, BrowsesMakesRenamesDeletesShowsAndOpens) {
    if (!FTPServer::IsAvailable())
        GTEST_SKIP() << "vsftpd is not installed (scripts/bootstrap installs it)";
    FTPServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    std::filesystem::create_directories(server.Root() / "pub");
    testsupport::WriteFile(server.Root() / "pub" / "notes.txt", "on the server\n");
    testsupport::WriteFile(server.Root() / "pub" / "old.txt", "old\n");
    testsupport::MakeObjectAccessorAndPreferences();
    InstallTextStorageFileReader();
    auto manager = std::make_unique<MAEDocManager>();
    manager->RegisterDocumentType(kRemoteTextDocumentClass, 'TxtW', true, MakeRemoteTextDocument);

    std::string nextName, infoText, folderAfterOpen;
    std::vector<std::string> listed;
    StModalResponder responder([&](const ModalQuestion& question) -> int {
        WindowRef window = GetUserFocusWindow();
        if (question.title == "Server") {
            EXPECT_TRUE(SelectItem(window, "pub"));
            ClickButton(window, Browser::kOpenID);
            folderAfterOpen = Browser::Current()->Folder();
            nextName = "made";
            ClickButton(window, Browser::kNewFolderID);
            EXPECT_TRUE(SelectItem(window, "old.txt"));
            nextName = "renamed.txt";
            ClickButton(window, Browser::kRenameID);
            EXPECT_TRUE(SelectItem(window, "renamed.txt"));
            ClickButton(window, Browser::kDeleteID);
            EXPECT_TRUE(SelectItem(window, "notes.txt"));
            ClickButton(window, Browser::kInfoID);
            ClickButton(window, Browser::kOpenID);
            for (const FTPItemRecord& item : Browser::Current()->Items())
                listed.push_back(item.name);
            return ButtonIndex(question, "Close");
        }
        if (question.title.rfind("Delete", 0) == 0)
            return ButtonIndex(question, "Delete");
        if (question.title == "notes.txt") {
            infoText = question.informativeText;
            return 0;
        }
        if (!nextName.empty()) {  // the name's entry dialog
            TypeOver(window, nextName);
            nextName.clear();
            return 0;
        }
        return question.cancelButton;
    });
    auto url = Adopt(CFStringCreateWithUTF8(server.URL("")));
    auto serverURL = Adopt(CFURLCreateWithString(nullptr, url.Get(), nullptr));
    ASSERT_EQ(Browser::RunFTPBrowser(serverURL.Get()), noErr);

    EXPECT_EQ(folderAfterOpen, (server.Root() / "pub").string());
    EXPECT_TRUE(std::filesystem::is_directory(server.Root() / "pub" / "made"));
    EXPECT_FALSE(std::filesystem::exists(server.Root() / "pub" / "old.txt"));
    EXPECT_FALSE(std::filesystem::exists(server.Root() / "pub" / "renamed.txt")) << "deleted after its rename";
    EXPECT_EQ(listed, (std::vector<std::string>{"made", "notes.txt"}));
    EXPECT_NE(infoText.find("Size: 14 bytes"), std::string::npos) << infoText;
    SmartPtr<CDocument> opened = manager->FindDocument(false, typeWildCard, [](CDocument* document) {
        return dynamic_cast<CRemoteTextDocument*>(document) != nullptr;
    });
    ASSERT_TRUE(opened) << "the file did not open as a remote document";
    auto text = Adopt(opened->GetTextStorage()->CopyText(nullptr));
    EXPECT_EQ(CFStringGetUTF8(text.Get()), "on the server\n");
    manager->ForEachDocument([&](CDocument* document) {
        manager->CloseDocument(document, kAESaveOptionDontSave, nullptr);
        return true;
    }, typeWildCard);
}

}  // namespace
