// The compare dialog driven by clicks and typing: a typed "~/" path, the
// recent menu (empty, then with an open document), swap, OK enabled only
// for two different items of one kind, the switches kept in preferences and
// put into the request, and the file filter pop-up.
#include "../find/FindTestSupport.h"
#include "ObjectModelSupport.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"
#include "CoreFoundation/ModalAnswers.h"
#include "compare/DiffDialog.h"
#include "compare/DifferenceEngine.h"
#include "compare/CompareCommands.h"
#include "documents/TextFileReader.h"
#include "files/CFileFilter.h"
#include "files/FileFilterFormat.h"
#include "foundation/CPrefManager.h"
#include "scripting/CAERecord.h"
#include "scripting/ProcessUtilities.h"
#include "windows/CButton.h"
#include "windows/MAEWindowManager.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::string Title(MenuRef menu, MenuItemIndex item) {
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(menu, item, &text);
    const std::string title = UTF8(text);
    if (text)
        CFRelease(text);
    return title;
}

std::string gChoice;
std::vector<std::string> gShownTitles;
// Picks the item titled gChoice from whatever menu pops up, noting its titles.
const ContextualMenuChooser kChooser = [](MenuRef menu, Point, MenuID* outMenuID, MenuItemIndex* outItem) {
    gShownTitles.clear();
    *outItem = 0;
    for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
        gShownTitles.push_back(Title(menu, item));
        if (gShownTitles.back() == gChoice)
            *outItem = item;
    }
    *outMenuID = GetMenuID(menu);
    return *outItem != 0;
};

class DiffDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::MakeObjectAccessorAndPreferences();
        for (CFStringRef key : {CFSTR("DifferencesDialog_NewItem"), CFSTR("DifferencesDialog_OldItem"),
                                CFSTR("DifferencesDialog_TextFilesOnly"), CFSTR("DifferencesDialog_CaseSensitive"),
                                CFSTR("DifferencesDialog_IgnoreBlankLines"),
                                CFSTR("DifferencesDialog_LastUsedFilterUniqueID")})
            CPrefManager::Shared()->RemovePref(key);
        previousApplication = AEValue::GetApplication();
        application = SmartPtr<DispatchingApplication>(new DispatchingApplication);
        AEValue::SetApplication(application.Get());
        windows = std::make_unique<MAEWindowManager>();
        documents = std::make_unique<MAEDocManager>();
        InstallTextStorageFileReader();
        folder = testsupport::MakeTemporaryFolder("diffdialog");
        testsupport::WriteFile(folder / "a.txt", "a\n");
        testsupport::WriteFile(folder / "b.txt", "b\n");
        std::filesystem::create_directories(folder / "dir");
        const char* home = std::getenv("HOME");
        savedHome = home ? home : "";
        setenv("HOME", folder.c_str(), 1);
        previousChooser = SetContextualMenuChooser(kChooser);
        dialog = SmartPtr<DiffDialog>(new DiffDialog([this](const AEDesc& n, const AEDesc& o, const AEDesc& options,
                                                            const AEDesc* filter) {
            ++sent;
            AEDisposeDesc(sentOptions.Ptr());
            AEDuplicateDesc(&options, sentOptions.Ptr());
            sentFilter = filter != nullptr;
            AEDisposeDesc(sentFilterRecord.Ptr());
            if (filter)
                AEDuplicateDesc(filter, sentFilterRecord.Ptr());
            (void)n;
            (void)o;
        }));
        ASSERT_TRUE(dialog->GetWindowRef());
        dialog->Show();
        SelectWindow(dialog->GetWindowRef());
        testsupport::RunMainLoopUntil([&] { return dialog->IsActive(); });
        Settle();
    }
    void TearDown() override {
        SetContextualMenuChooser(previousChooser);
        dialog->Close(kAESaveOptionDontSave, nullptr);
        dialog = SmartPtr<DiffDialog>();
        setenv("HOME", savedHome.c_str(), 1);
        documents.reset();
        windows.reset();
        AEValue::SetApplication(previousApplication.Get());
    }
    void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(60)); }
    void ClickControl(ControlRef control) {
        WindowRef window = GetControlOwner(control);
        HIRect frame = {};
        HIViewGetFrame(control, &frame);
        HIPoint where = {frame.origin.x + 8, frame.origin.y + frame.size.height / 2};
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
        HIViewConvertPoint(&where, HIViewGetSuperview(control), content);
        testsupport::Later(0.02, [window, where] { PlatformDeliverMouse(window, kPlatformMouseRelease, where, 1, 0); });
        PlatformDeliverMouse(window, kPlatformMousePress, where, 1, 0);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
        Settle();
    }
    void TypeInto(ControlRef field, const std::string& text) {
        ClickControl(field);
        HIViewSetText(field, CFSTR(""));
        for (char c : text)
            PlatformDeliverKey(GetControlOwner(field), UniChar(c), 0, true);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(150));  // the dialog reads its fields on its timer
    }
    std::string Location(bool newItem) {
        CFURLRef url = dialog->GetLocation(newItem);
        if (!url)
            return "";
        auto path = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
        return UTF8(path);
    }

    SmartPtr<AEValue> previousApplication;
    SmartPtr<DispatchingApplication> application;
    std::unique_ptr<MAEWindowManager> windows;
    std::unique_ptr<MAEDocManager> documents;
    std::filesystem::path folder;
    std::string savedHome;
    ContextualMenuChooser previousChooser;
    SmartPtr<DiffDialog> dialog;
    int sent = 0;
    CAETempRecord sentOptions;
    bool sentFilter = false;
    CAETempRecord sentFilterRecord;
};

TEST_F(DiffDialogTest, TypedPathsSwapAndTheOKRule) {
    EXPECT_TRUE(dialog->GetOption(DiffDialog::kTextFilesOnly));  // on the first time
    TypeInto(dialog->GetField(true), "~/a.txt");
    EXPECT_EQ((folder / "a.txt").string(), Location(true));
    TypeInto(dialog->GetField(false), "b.txt");  // relative: ignored
    EXPECT_EQ("", Location(false));
    EXPECT_FALSE(dialog->IsOKEnabled());
    TypeInto(dialog->GetField(false), (folder / "a.txt").string());
    EXPECT_FALSE(dialog->IsOKEnabled());  // the same file twice
    TypeInto(dialog->GetField(false), (folder / "dir").string());
    EXPECT_FALSE(dialog->IsOKEnabled());  // a file against a folder
    EXPECT_TRUE(dialog->AreFolderOptionsEnabled());
    TypeInto(dialog->GetField(false), "~/b.txt");
    EXPECT_TRUE(dialog->IsOKEnabled());

    // Choose… picks a folder in the open panel.
    {
        StModalResponder responder([&](const ModalQuestion& question) {
            EXPECT_TRUE(question.choosePath && question.choosePath((folder / "dir").string()));
            return question.defaultButton;
        });
        ClickControl(dialog->GetChooseButton(false)->GetControl());
        testsupport::RunMainLoopUntil([&] { return Location(false) == (folder / "dir").string(); });
    }
    EXPECT_EQ((folder / "dir").string(), Location(false));
    TypeInto(dialog->GetField(false), "~/b.txt");

    ClickControl(dialog->GetSwapButton()->GetControl());
    EXPECT_EQ((folder / "b.txt").string(), Location(true));
    EXPECT_EQ((folder / "a.txt").string(), Location(false));
}

TEST_F(DiffDialogTest, TheRecentMenuOffersOpenDocuments) {
    gChoice = "";
    ClickControl(dialog->GetRecentButton(true)->GetControl());
    EXPECT_EQ(std::vector<std::string>{"(no recent items)"}, gShownTitles);

    SmartPtr<CTextDocument> document = CTextDocument::New();
    {
        testsupport::FileURL url(folder / "b.txt");
        AEFileRecord file((NSURL*)(CFURLRef)url);
        document->OpenFromFile(file, nullptr);
    }
    documents->RegisterDocument(document.Get());
    gChoice = "~/b.txt";
    ClickControl(dialog->GetRecentButton(false)->GetControl());
    ASSERT_EQ(2u, gShownTitles.size());
    EXPECT_EQ("Open Text Documents", gShownTitles[0]);
    EXPECT_EQ((folder / "b.txt").string(), Location(false));
    EXPECT_EQ("", Location(true));
    document->Close(kAESaveOptionDontSave, nullptr);
}

TEST_F(DiffDialogTest, OKSendsTheSwitchesAndKeepsThem) {
    TypeInto(dialog->GetField(true), "~/a.txt");
    TypeInto(dialog->GetField(false), "~/b.txt");
    ClickControl(dialog->GetOptionBox(DiffDialog::kIgnoreBlankLines)->GetControl());
    EXPECT_TRUE(dialog->GetOption(DiffDialog::kIgnoreBlankLines));
    // The filter pop-up offers the filters; "(none)" keeps none.
    gChoice = "(none)";
    ClickControl(dialog->GetFilterPopup());
    EXPECT_NE(gShownTitles.end(), std::find(gShownTitles.begin(), gShownTitles.end(), "(none)"));
    EXPECT_EQ(nullptr, dialog->GetCurrentFilterID());

    ClickControl(dialog->GetOKButton()->GetControl());
    ASSERT_EQ(1, sent);
    EXPECT_TRUE(dialog->HasEnded());
    EXPECT_FALSE(sentFilter);  // files: no filter
    EXPECT_EQ(DescType(typeFalse), sentOptions.HasKey(kCaseSensitiveKey));
    EXPECT_EQ(DescType(typeTrue), sentOptions.HasKey(kIgnoreBlankLinesKey));
    EXPECT_EQ(DescType(0), sentOptions.HasKey(kCompareTextOnlyKey));  // folder switches only for folders
    EXPECT_TRUE(CPrefManager::Shared()->GetBooleanWithDefault(CFSTR("DifferencesDialog_IgnoreBlankLines"), false));

    // The next dialog starts with the same items and switches.
    SmartPtr<DiffDialog> next(new DiffDialog(nullptr));
    EXPECT_TRUE(next->GetOption(DiffDialog::kIgnoreBlankLines));
    ASSERT_TRUE(next->GetLocation(true));
    EXPECT_TRUE(CFEqual(next->GetLocation(true), dialog->GetLocation(true)));
    next->Close(kAESaveOptionDontSave, nullptr);
}

// A filter chosen for two folders goes into the request as the filter's own
// record, which the folder comparison reads back term by term.
TEST_F(DiffDialogTest, FoldersAreComparedThroughTheChosenFiltersRecord) {
    std::filesystem::create_directories(folder / "other");
    TypeInto(dialog->GetField(true), "~/dir");
    TypeInto(dialog->GetField(false), "~/other");
    const void* termKeys[] = {kFilterTermFieldKey, kFilterTermOperatorKey, kFilterTermDataKey};
    const void* termValues[] = {CFSTR("FileName"), CFSTR("+Wld"), CFSTR("*.txt")};
    auto term = Adopt(CFDictionaryCreate(nullptr, termKeys, termValues, 3, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
    const void* terms[] = {term.Get()};
    auto termList = Adopt(CFArrayCreate(nullptr, terms, 1, &kCFTypeArrayCallBacks));
    const void* keys[] = {kFilterUniqueIDKey, kFilterNameKey, kFilterModeKey, kFilterTermsKey};
    const void* values[] = {CFSTR("F1"), CFSTR("Text"), kFilterModeAnyValue, termList.Get()};
    auto filter = Adopt(CFDictionaryCreate(nullptr, keys, values, 4, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks));
    dialog->SetFilter(CFSTR("F1"), filter);

    ClickControl(dialog->GetOKButton()->GetControl());
    ASSERT_EQ(1, sent);
    ASSERT_TRUE(sentFilter);
    CFileFilter read;
    ASSERT_EQ(noErr, read.SetFromRecord(sentFilterRecord.Ptr()));
    ASSERT_EQ(1u, read.GetCriteria().size());
    EXPECT_EQ(OSType('Fnam'), read.GetCriteria()[0].field);
    EXPECT_EQ(OSType(kFilterModeAny), read.Mode());
}

// Reveal shows an item in the file browser (its folder handed to xdg-open);
// without an item there is nothing to show.
TEST_F(DiffDialogTest, RevealShowsTheItemsFolderInTheFileBrowser) {
    std::vector<std::vector<std::string>> spawned;
    StProcessSpawner spawner([&](const std::vector<std::string>& argv, const std::string&) {
        spawned.push_back(argv);
        return noErr;
    });
    TypeInto(dialog->GetField(true), "~/dir/");
    TypeInto(dialog->GetField(false), "~/a.txt");
    ClickControl(dialog->GetRevealButton(false)->GetControl());
    ASSERT_EQ(1u, spawned.size());
    EXPECT_EQ((std::vector<std::string>{"xdg-open", folder.string()}), spawned[0]);
}

// A file dropped on a field becomes that side's item; a drop elsewhere in
// the dialog sets nothing.
TEST_F(DiffDialogTest, AFileDroppedOnAFieldBecomesItsItem) {
    auto centre = [&](ControlRef control) {
        HIRect frame = {};
        HIViewGetFrame(control, &frame);
        return HIPoint{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    };
    bool accepted = false;
    PlatformDeliverDrop(dialog->GetWindowRef(), centre(dialog->GetField(false)), {(folder / "b.txt").string()}, "", 0,
                        &accepted);
    Settle();
    EXPECT_TRUE(accepted);
    EXPECT_EQ((folder / "b.txt").string(), Location(false));
    EXPECT_EQ("~/b.txt", UTF8(Adopt(HIViewCopyText(dialog->GetField(false)))));
    PlatformDeliverDrop(dialog->GetWindowRef(), HIPoint{30, 250}, {(folder / "a.txt").string()}, "", 0, &accepted);
    Settle();
    EXPECT_FALSE(accepted);
    EXPECT_NE((folder / "a.txt").string(), Location(true));
}

}  // namespace
