// The file filter pop-up and the rule editor on real windows with real mouse
// and key events: the menu its options ask for; a saved filter chosen from
// the pop-up; a new filter made in the rule editor with every kind of rule,
// stored and read back from disk; a rule that cannot work named with Save
// disabled; a damaged filters document kept aside.

#include "browser/FileFilterMenuHelper.h"
#include "browser/XQRuleEditorWindowController.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/ModalAnswers.h"
#include "CoreServices/FileErrors.h"
#include "files/CFileFilter.h"
#include "files/FileFilterFormat.h"
#include "files/FileFilterStorage.h"
#include "find/GrepPattern.h"
#include "foundation/ObjectRef.h"
#include "HIToolbox/HIObject.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/StandardControls.h"
#include "windows/CWindow.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Editor = XQRuleEditorWindowController;

namespace {

// Works the filter pop-up and the rule editor in a real window through mouse and key events handed
// to the platform layer. The fixture points the filter storage at a new folder, supplies the grep
// functions and starts the storage; some tests restart it to show what is on disk. A chooser
// installed by the fixture stands in for the user in an open menu and picks the item whose title
// was set just before. The editor runs as a modal sheet, where a StModalResponder acts on the
// controls and then answers with a button's index.
std::string gDataFolder;

// Hands out the folder named by the global at the time of the call, so SetUp has to fill the
// global before it starts the storage.
OSStatus TestDataFolder(std::string* path) {
    *path = gDataFolder;
    return noErr;
}
OSStatus NoSupportFolder(std::string*) { return dirNFErr; }

// The compiled pattern travels as a void pointer. On success release() gives it up to the caller,
// and DisposeForTest later takes it back as the same type and frees it. On failure the unique_ptr
// frees it here, and null goes back with the status.
void* CompileForTest(CFStringRef pattern, OSStatus* status) {
    auto compiled = std::make_unique<RECntx>();
    *status = GrepPatternCompile(false, false, CFStringGetU16(pattern), compiled.get());
    return *status == noErr ? compiled.release() : nullptr;
}
void DisposeForTest(void* pattern) { std::unique_ptr<RECntx> compiled(static_cast<RECntx*>(pattern)); }

std::string Text(CFTypeRef value) {
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? CFStringGetUTF8(static_cast<CFStringRef>(value))
                                                             : std::string("<none>");
}

// The menu's items as text: "-" a separator, "[x]" a section header, "*" a
// checked item, ">" an indented one, "(hidden)" after a hidden one.
std::vector<std::string> Items(MenuRef menu) {
    std::vector<std::string> items;
    // Menu items are numbered from 1 up to and including the count.
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        MenuItemAttributes attributes = 0;
        GetMenuItemAttributes(menu, i, &attributes);
        if (attributes & kMenuItemAttrSeparator) {
            items.push_back("-");
            continue;
        }
        CFStringRef title = nullptr;
        CopyMenuItemTextAsCFString(menu, i, &title);
        std::string item = Text(title);
        if (title)
            CFRelease(title);
        CharParameter mark = 0;
        GetItemMark(menu, i, &mark);
        UInt32 indent = 0;
        GetMenuItemIndent(menu, i, &indent);
        if (attributes & kMenuItemAttrSectionHeader)
            item = "[" + item + "]";
        // The marks go on from the inside out: the check comes first and the indent after it,
        // which is why the expected lists say ">*Text Files Only" and not "*>".
        if (mark == checkMark)
            item = "*" + item;
        if (indent)
            item = ">" + item;
        if (attributes & kMenuItemAttrHidden)
            item += "(hidden)";
        items.push_back(item);
    }
    return items;
}

// Answers 0 when no title fits, which is no item's number; the chooser below turns that into
// "nothing picked". With two equal titles the first one wins.
MenuItemIndex ItemTitled(MenuRef menu, const std::string& title) {
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(menu, i, &text);
        const bool equal = Text(text) == title;
        if (text)
            CFRelease(text);
        if (equal)
            return i;
    }
    return 0;
}

// Whoever picks from a pop-up's menu: the item of the title set last.
std::string gNextChoice;
const ContextualMenuChooser kChooseByTitle = [](MenuRef menu, Point, MenuID* outMenuID, MenuItemIndex* outItem) {
    *outMenuID = GetMenuID(menu);
    *outItem = ItemTitled(menu, gNextChoice);
    return *outItem != 0;
};

// Gives timers and events left over from the last action a chance to run before the test looks at
// the outcome.
void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(60)); }

// A press and its release while the press is tracked, at the control's middle-left.
void ClickControl(ControlRef control, double dx = 8) {
    WindowRef window = GetControlOwner(control);
    HIRect frame = {};
    HIViewGetFrame(control, &frame);
    HIPoint where = {frame.origin.x + dx, frame.origin.y + frame.size.height / 2};
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    // The control's frame is in its superview's coordinates, while the mouse event is given in
    // those of the window's content view.
    HIViewConvertPoint(&where, HIViewGetSuperview(control), content);
    // The release is scheduled before the press is delivered, because tracking the press can keep
    // that call from returning until the button is up. Scheduled after it, the release would come
    // too late.
    testsupport::Later(0.02, [window, where] { PlatformDeliverMouse(window, kPlatformMouseRelease, where, 1, 0); });
    PlatformDeliverMouse(window, kPlatformMousePress, where, 1, 0);
    // If the press returned at once, the release is still waiting on its 20 ms timer; 50 ms of the
    // loop let it arrive.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    Settle();
}

void Choose(ControlRef popup, const std::string& title) {
    gNextChoice = title;
    ClickControl(popup);
}

void TypeInto(ControlRef field, const std::string& text) {
    // The click gives the field the keyboard focus, without which the keys would go elsewhere.
    ClickControl(field);
    // Sends one byte per key event, so the text has to be plain ASCII.
    for (char c : text)
        PlatformDeliverKey(GetControlOwner(field), UniChar(c), 0, true);
    Settle();
}

// A host of the pop-up: a window with a pop-up button whose menu the helper
// serves; choosing an item hands it to the helper as a real host does.
class PopupHost : public FileFilterMenuHelper {
public:
    enum : UInt32 { kPopupCommand = 'FltP' };
    PopupHost(unsigned options, CWindow& window) : FileFilterMenuHelper(options), fWindow(window) {
        HIObjectRef object = nullptr;
        EXPECT_EQ(HIObjectCreate(kHIPopupButtonClassID, nullptr, &object), noErr);
        popup = reinterpret_cast<ControlRef>(object);
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(window.GetWindowRef()), kHIViewWindowContentID, &content);
        HIViewAddSubview(content, popup);
        const HIRect frame = {{20, 20}, {240, 24}};
        HIViewSetFrame(popup, &frame);
        HIViewSetVisible(popup, true);
        EXPECT_EQ(AttachPopupButton(popup), noErr);
        menu = GetMenu();
    }
    // Opens the pop-up and picks the item of that title.
    void Pick(const std::string& title) { Choose(popup, title); }

    // The answer decides which item is checked when the menu is built; a null ID checks "(none)".
    CFStringRef GetCurrentFilterID() override { return current.Get(); }
    void SetFilter(CFStringRef uniqueID, CFDictionaryRef filter) override {
        current = uniqueID;
        chosen = filter;
        ++setCount;
    }
    WindowRef GetSheetWindow() override { return fWindow.GetWindowRef(); }
    void MenuItemChosen(MenuRef, MenuItemIndex item) override { chosenItem = item; }

    ControlRef popup = nullptr;
    MenuRef menu = nullptr;
    ObjectRef<CFStringRef> current;
    ObjectRef<CFDictionaryRef> chosen;
    // Counted apart from the values, because choosing "(none)" passes null for both and would
    // otherwise look like no call at all.
    int setCount = 0;
    MenuItemIndex chosenItem = 0;

private:
    CWindow& fWindow;
};

// Looks the editor up anew on each call, as the sheet comes and goes during a test; without one
// the answer is null.
ControlRef SheetControl(SInt32 id) {
    Editor* editor = Editor::Current();
    XTNibDialog* dialog = editor ? editor->GetDialog() : nullptr;
    return dialog ? dialog->GetControl(Editor::kSignature, id) : nullptr;
}
// Each row has a block of eight control IDs, so part p of row 3 has ID 24 + p. A part number of 8
// or more would reach into the next row's block.
ControlRef RowControl(size_t row, SInt32 part) {
    Editor* editor = Editor::Current();
    XTNibDialog* dialog = editor ? editor->GetDialog() : nullptr;
    return dialog ? dialog->GetControl(Editor::kRowSignature, SInt32(row) * 8 + part) : nullptr;
}
// The text for a missing editor keeps a closed sheet from passing as an empty problem line, which
// is how the editor says that the rules can work.
std::string ProblemLine() {
    Editor* editor = Editor::Current();
    return editor ? Text(Adopt(editor->GetDialog()->CopyControlCFString(Editor::kSignature, Editor::kProblemLineID)))
                  : "<no editor>";
}
// The responder answers by index; going by title keeps the tests independent of the order of the
// buttons. An unknown title records a failure and gives -1.
int ButtonTitled(const ModalQuestion& question, const std::string& title) {
    for (size_t i = 0; i < question.buttons.size(); ++i)
        if (question.buttons[i] == title)
            return int(i);
    ADD_FAILURE() << "no button " << title;
    return -1;
}

class FileFilterMenu : public ::testing::Test {
protected:
    void SetUp() override {
        gDataFolder = testsupport::MakeTemporaryFolder("filters").string();
        SetFileFilterStorageFolders({TestDataFolder, NoSupportFolder});
        FileFilterServices services;
        services.compilePattern = CompileForTest;
        services.disposePattern = DisposeForTest;
        SetFileFilterServices(services);
        // Ends a storage that may still run, so that the next line starts one on this test's
        // folder and not on filters read earlier.
        FileFilterStorage::Terminate();
        FileFilterStorage::Initialize();  // -43 while there is no document yet
        ASSERT_NE(gFileFilterStorage, nullptr);
        ASSERT_EQ(window.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, {100, 100, 600, 800}), noErr);
        window.Show();
        previousChooser = SetContextualMenuChooser(kChooseByTitle);
    }
    void TearDown() override {
        SetContextualMenuChooser(previousChooser);
        // The storage ends while its folders and services are still in place; those are emptied
        // only afterwards.
        FileFilterStorage::Terminate();
        SetFileFilterServices({});
        SetFileFilterStorageFolders({});
    }
    fs::path DocumentPath() const { return fs::path(gDataFolder) / kFileFiltersFileName; }
    // A saved filter of that name with one File name / Contains term.
    std::string AddFilter(const char* name) {
        // The ID is made from the name, "Filter 9" giving "ID-Filter 9", so filters added to one
        // storage need different names.
        auto uniqueID = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("ID-%s"), name));
        auto title = Adopt(CFStringCreateWithUTF8(name));
        const void* termKeys[] = {kFilterTermFieldKey, kFilterTermOperatorKey, kFilterTermDataKey};
        const void* termValues[] = {CFSTR("FileName"), CFSTR("+Cnt"), CFSTR("x")};
        // The type callbacks make the dictionary retain its keys and values, and the array below
        // does the same, so the adopted locals can let go when this method returns.
        auto term = Adopt(CFDictionaryCreate(nullptr, termKeys, termValues, 3, &kCFTypeDictionaryKeyCallBacks,
                                             &kCFTypeDictionaryValueCallBacks));
        const void* one[] = {term.Get()};
        auto terms = Adopt(CFArrayCreate(nullptr, one, 1, &kCFTypeArrayCallBacks));
        const void* keys[] = {kFilterUniqueIDKey, kFilterNameKey, kFilterModeKey, kFilterTermsKey};
        const void* values[] = {uniqueID.Get(), title.Get(), kFilterModeAnyValue, terms.Get()};
        auto filter = Adopt(CFDictionaryCreate(nullptr, keys, values, 4, &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks));
        EXPECT_EQ(gFileFilterStorage->AddFilter(filter), noErr);
        return Text(uniqueID.Get());
    }
    // Runs the editor on the filter as a sheet; the responder acts on it with
    // real events, then answers a button by title.
    ObjectRef<CFDictionaryRef> RunEditor(CFDictionaryRef filter, const std::function<std::string()>& act,
                                         bool* created) {
        bool done = false;
        ObjectRef<CFDictionaryRef> result;
        // The responder has to be in place before the sheet opens, since it is what acts on the
        // editor and presses a button.
        StModalResponder responder([&](const ModalQuestion& question) { return ButtonTitled(question, act()); });
        // The call does not wait for the answer. The callback delivers it, also after Cancel, when
        // the filter is null and wasCreated is false.
        EXPECT_EQ(Editor::BeginSheetForFilter(filter, window.GetWindowRef(),
                                              [&](CFDictionaryRef stored, bool wasCreated) {
                                                  result = stored;
                                                  *created = wasCreated;
                                                  done = true;
                                              }),
                  noErr);
        // Turns the main loop until the callback has run; the 20 seconds keep a sheet that does
        // not close from hanging the test.
        EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return done; }, std::chrono::seconds(20)));
        Settle();
        return result;
    }

    CWindow window;
    ContextualMenuChooser previousChooser;
};

}  // namespace

TEST_F(FileFilterMenu, TheMenuHoldsWhatItsOptionsAsk) {
    using H = FileFilterMenuHelper;
    // The block that kOptionShowGroup puts at the top. It is the same with and without saved
    // filters, so the cases add just their own tail to it.
    const std::vector<std::string> show = {"[Show]", ">All Available", ">*Text Files Only", ">Everything",
                                           ">SCM Admin Data(hidden)", "-", "[File Filters]"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = show;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // Separators set off a middle part, be it the saved filters or "(current criteria)"; without
    // one, "(none)" stands right above the manage item. Items are indented only when the show
    // group is there, whose section headers they stand under.
    const struct {
        unsigned options;
        bool saved;
        std::vector<std::string> expected;
    } cases[] = {
        {H::kOptionShowGroup | H::kOptionManageItem, false, with({">*(none)", "Manage Filters\u2026"})},
        {H::kOptionShowGroup | H::kOptionManageItem, true,
         with({">*(none)", "-", ">Filter 9", ">Filter 10", "-", "Manage Filters\u2026"})},
        {H::kOptionCurrentCriteria | H::kOptionNewItem | H::kOptionManageItem, false,
         {"*(none)", "-", "(current criteria)", "-", "New\u2026", "Manage Filters\u2026"}},
        {H::kOptionManageItem, false, {"*(none)", "Manage Filters\u2026"}},
        {H::kOptionNewItem, true, {"*(none)", "-", "Filter 9", "Filter 10", "-", "New\u2026"}},
    };
    for (const auto& c : cases) {
        // Ends the storage, removes its document and starts it again, in that order, so that
        // filters added for one case do not turn up in the next.
        FileFilterStorage::Terminate();
        fs::remove(DocumentPath());
        FileFilterStorage::Initialize();  // -43 while there is no document yet
        ASSERT_NE(gFileFilterStorage, nullptr);
        if (c.saved) {
            // 10 is added before 9, and "Filter 10" also comes first in plain text order, so only
            // a sort by number gives the expected list.
            AddFilter("Filter 10");
            AddFilter("Filter 9");  // names sort with their numbers by value
        }
        PopupHost host(c.options, window);
        EXPECT_EQ(Items(host.menu), c.expected) << "options " << c.options;
    }
}

TEST_F(FileFilterMenu, ASavedFilterIsChosenFromThePopUpAndThenShowsChecked) {
    AddFilter("Filter 10");
    const std::string nine = AddFilter("Filter 9");
    PopupHost host(FileFilterMenuHelper::kOptionCurrentCriteria | FileFilterMenuHelper::kOptionNewItem, window);
    Settle();

    const std::string eleven = AddFilter("Filter 11");  // after the menu was built: it shows on the next press
    host.Pick("Filter 11");
    ASSERT_EQ(host.setCount, 1);
    EXPECT_EQ(Text(host.current.Get()), eleven);

    host.Pick("Filter 9");
    ASSERT_EQ(host.setCount, 2);
    EXPECT_EQ(Text(host.current.Get()), nine);
    EXPECT_EQ(Text(CFDictionaryGetValue(host.chosen, kFilterNameKey)), "Filter 9");
    // Three places have to agree on the item's number: the callback, the menu and the pop-up's
    // value.
    EXPECT_EQ(host.chosenItem, ItemTitled(host.menu, "Filter 9"));
    EXPECT_EQ(GetControl32BitValue(host.popup), SInt32(ItemTitled(host.menu, "Filter 9")));
    // Built again because the check follows the host's current filter, which the pick has just
    // changed.
    host.BuildMenu(host.menu);
    EXPECT_EQ(Items(host.menu),
              (std::vector<std::string>{"(none)", "-", "(current criteria)", "-", "*Filter 9", "Filter 10",
                                        "Filter 11", "-", "New\u2026"}));

    // "(current criteria)" without criteria of the host's own: the bare filter.
    host.Pick("(current criteria)");
    EXPECT_EQ(Text(host.current.Get()), Text(kCurrentCriteriaFilterID));
    EXPECT_EQ(Text(CFDictionaryGetValue(host.chosen, kFilterNameKey)), "(current criteria)");

    host.Pick("(none)");
    EXPECT_FALSE(host.current);
    EXPECT_FALSE(host.chosen);
    // One call for each pick: Filter 11, Filter 9, "(current criteria)" and "(none)".
    EXPECT_EQ(host.setCount, 4);
}

TEST_F(FileFilterMenu, NewMakesAFilterWithEveryKindOfRuleThatIsStoredAndReadBack) {
    PopupHost host(FileFilterMenuHelper::kOptionCurrentCriteria | FileFilterMenuHelper::kOptionNewItem |
                       FileFilterMenuHelper::kOptionManageItem,
                   window);
    Settle();
    bool answered = false;
    StModalResponder responder([&](const ModalQuestion& question) {
        answered = true;
        EXPECT_EQ(Editor::Current()->Rows().Count(), 1u) << "a new filter starts with the default row";
        TypeInto(SheetControl(Editor::kNameFieldID), "Sources");
        // Both choices belong to one group control, so the click goes 130 from its left edge to
        // reach the second one and not the usual 8.
        ClickControl(SheetControl(Editor::kAnyAllGroupID), 130);  // "all rules"
        // One row of each kind: text, date, date and time, label, flag, contents by grep.
        Choose(RowControl(0, Editor::kRowOperator), "Ends with");
        TypeInto(RowControl(0, Editor::kRowValue), ".c");
        // Each click goes to the last row of the moment, 0 to 4, and adds one after it, so the
        // default row becomes six.
        for (int i = 0; i < 5; ++i)
            ClickControl(RowControl(size_t(i), Editor::kRowAdd));
        EXPECT_EQ(Editor::Current()->Rows().Count(), 6u);
        // The field is chosen first because it settles what the rest of the row offers: a text
        // field for a date, for instance, but a pop-up for a label.
        Choose(RowControl(1, Editor::kRowField), "Modification date");
        Choose(RowControl(1, Editor::kRowOperator), "Is greater than");
        TypeInto(RowControl(1, Editor::kRowValue), "2024-05-06");
        Choose(RowControl(2, Editor::kRowField), "Creation date and time");
        Choose(RowControl(2, Editor::kRowOperator), "Is less than or equal to");
        TypeInto(RowControl(2, Editor::kRowValue), "2024-01-02 03:04");
        Choose(RowControl(3, Editor::kRowField), "Label");
        Choose(RowControl(3, Editor::kRowOperator), "is not");
        CFArrayRef labels = FileFilterLabelNames();
        // Asked for rather than written out, so the test holds whatever the labels are called.
        const std::string label = Text(CFArrayGetValueAtIndex(labels, 2));
        Choose(RowControl(3, Editor::kRowValue), label);
        Choose(RowControl(4, Editor::kRowField), "Visibility");
        // No value is chosen for this row. The one it starts with is stored, and the table below
        // expects that as false.
        Choose(RowControl(4, Editor::kRowOperator), "is not");
        Choose(RowControl(5, Editor::kRowField), "File content");
        Choose(RowControl(5, Editor::kRowOperator), "Matches grep pattern");
        TypeInto(RowControl(5, Editor::kRowValue), "TO+DO");
        EXPECT_EQ(ProblemLine(), "");
        EXPECT_TRUE(IsControlEnabled(SheetControl(Editor::kOKButtonID)));
        return ButtonTitled(question, "Save");
    });
    host.Pick("New\u2026");
    // The responder does its work while this loop runs, and the saved filter then reaches the host
    // through SetFilter.
    ASSERT_TRUE(testsupport::RunMainLoopUntil([&] { return host.setCount == 1; }, std::chrono::seconds(20)));
    EXPECT_TRUE(answered);
    ASSERT_TRUE(host.current);
    // The text form of a UUID has 32 hex digits and 4 hyphens.
    EXPECT_EQ(CFStringGetLength(host.current), 36) << "a fresh UUID";
    EXPECT_EQ(host.chosenItem, ItemTitled(host.menu, "Sources")) << "the menu was rebuilt with the new filter";

    // Read back from the document on disk.
    const std::string uniqueID = Text(host.current.Get());
    // Restarting drops what the storage held in memory, so the filter found next has to come from
    // the file.
    FileFilterStorage::Terminate();
    FileFilterStorage::Initialize();  // -43 while there is no document yet
        ASSERT_NE(gFileFilterStorage, nullptr);
    OSErr err = noErr;
    auto stored = Adopt(gFileFilterStorage->CopyFilterForUniqueID(host.current, &err));
    ASSERT_TRUE(stored);
    EXPECT_EQ(Text(CFDictionaryGetValue(stored, kFilterNameKey)), "Sources");
    // "&&" is the stored form of the "all rules" choice clicked in the editor.
    EXPECT_EQ(Text(CFDictionaryGetValue(stored, kFilterModeKey)), "&&");
    auto terms = static_cast<CFArrayRef>(CFDictionaryGetValue(stored, kFilterTermsKey));
    ASSERT_EQ(CFArrayGetCount(terms), 6);
    auto term = [&](CFIndex i, CFStringRef key) {
        return CFDictionaryGetValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(terms, i)), key);
    };
    // Turns a term's value into text according to its type, so that one table can hold strings,
    // dates and the flag. Dates are shown with their time, which brings out what a rule without
    // one was stored as.
    auto data = [&](CFIndex i) {
        CFTypeRef value = term(i, kFilterTermDataKey);
        if (value && CFGetTypeID(value) == CFDateGetTypeID())
            return "date " + Text(Adopt(RuleEditorRows::CopyDateText(CFDateGetAbsoluteTime(static_cast<CFDateRef>(value)),
                                                                      true)).Get());
        // Comparing the pointers is enough, as Core Foundation has a single object for false.
        if (value == kCFBooleanFalse)
            return std::string("false");
        return Text(value);
    };
    // What the titles picked in the editor become on disk: "Ends with" is "+End" and "is not" is
    // "-Equ". The operators are four characters long, hence the space in "+Gt ". A date typed
    // without a time is stored as midnight.
    const struct {
        const char* field;
        const char* op;
        std::string data;
    } expected[] = {
        {"FileName", "+End", ".c"},
        {"FileModificationDate", "+Gt ", "date 2024-05-06 00:00"},
        {"FileCreationDateAndTime", "+LEq", "date 2024-01-02 03:04"},
        {"FileLabel", "-Equ", Text(CFArrayGetValueAtIndex(FileFilterLabelNames(), 2))},
        {"FileVisibility", "-Equ", "false"},
        {"FileContents", "+Grp", "TO+DO"},
    };
    for (CFIndex i = 0; i < 6; ++i) {
        EXPECT_EQ(Text(term(i, kFilterTermFieldKey)), expected[i].field) << i;
        EXPECT_EQ(Text(term(i, kFilterTermOperatorKey)), expected[i].op) << i;
        EXPECT_EQ(data(i), expected[i].data) << i;
    }

    // Opened again, the editor shows the same rows; Cancel changes nothing.
    bool created = true;
    // The flag starts as true, so false afterwards shows that the callback ran and wrote it.
    auto cancelled = RunEditor(
        stored,
        [&] {
            const RuleEditorRows& rows = Editor::Current()->Rows();
            EXPECT_EQ(rows.Count(), 6u);
            EXPECT_TRUE(rows.MatchesAll());
            // The stored midnight does not show: a rule on the date alone gives back the ten
            // characters that were typed.
            EXPECT_EQ(Text(rows.Row(1).text.Get()), "2024-05-06");
            EXPECT_EQ(Text(rows.Row(3).value->Name()), expected[3].data);
            return std::string("Cancel");
        },
        &created);
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(created);
    EXPECT_EQ(uniqueID, Text(host.current.Get()));
}

TEST_F(FileFilterMenu, ARuleThatCannotWorkIsNamedAndSaveStaysDisabledUntilItIsRight) {
    bool created = true;
    auto result = RunEditor(
        nullptr,
        [&] {
            // A null filter opens the editor on a new one, and the missing name is the first thing
            // it asks for.
            EXPECT_EQ(ProblemLine(), "Give the filter a name.");
            EXPECT_FALSE(IsControlEnabled(SheetControl(Editor::kOKButtonID)));
            TypeInto(SheetControl(Editor::kNameFieldID), "Broken");
            QDRect before = {}, after = {};
            GetWindowBounds(GetControlOwner(SheetControl(Editor::kOKButtonID)), kWindowContentRgn, &before);
            ClickControl(RowControl(0, Editor::kRowAdd));
            GetWindowBounds(GetControlOwner(SheetControl(Editor::kOKButtonID)), kWindowContentRgn, &after);
            EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 30) << "a row more, a row taller";
            EXPECT_EQ(after.top, before.top) << "the top edge stays";
            Choose(RowControl(1, Editor::kRowOperator), "Matches grep pattern");
            TypeInto(RowControl(1, Editor::kRowValue), "a(b");
            // The message counts rules from 1 and the controls count rows from 0, so row 1 is
            // "Rule 2".
            EXPECT_EQ(ProblemLine(), "Rule 2: the grep pattern is not valid (\"a(b\").");
            EXPECT_FALSE(IsControlEnabled(SheetControl(Editor::kOKButtonID)));
            // The typed character joins the text in the field: the pattern now has its closing
            // parenthesis, while ")" alone would be another bad pattern.
            TypeInto(RowControl(1, Editor::kRowValue), ")");
            EXPECT_EQ(ProblemLine(), "");
            EXPECT_TRUE(IsControlEnabled(SheetControl(Editor::kOKButtonID)));
            Choose(RowControl(0, Editor::kRowField), "Creation date");
            // The digits have the right form, but February has no 30th, so the check has to go by
            // the calendar and not just by the pattern.
            TypeInto(RowControl(0, Editor::kRowValue), "2024-02-30");
            EXPECT_EQ(ProblemLine(), "Rule 1: write the date as YYYY-MM-DD (\"2024-02-30\").");
            EXPECT_FALSE(IsControlEnabled(SheetControl(Editor::kOKButtonID)));
            // Return presses the default button: nothing is saved while a rule cannot work.
            PlatformDeliverKey(window.GetWindowRef(), '\r', 0, true);
            Settle();
            // A save that went through would have closed the sheet, so an editor that is still
            // current shows that the key was refused.
            EXPECT_NE(Editor::Current(), nullptr);
            return std::string("Cancel");
        },
        &created);
    EXPECT_FALSE(result);
    EXPECT_FALSE(created);
    EXPECT_EQ(CFArrayGetCount(gFileFilterStorage->GetFilters()), 0);
}

TEST_F(FileFilterMenu, ADamagedFiltersDocumentIsKeptAsideAndTheMenuStartsWithoutFilters) {
    AddFilter("Kept");
    FileFilterStorage::Terminate();
    // Begins with the signature of a binary property list, so the text looks like one by its first
    // bytes and fails on what follows.
    const std::string damaged = "bplist00 this is not a property list";
    // The second round meets the file kept by the first and has to find another name for its own.
    // The round's digit makes the two contents differ, so the checks at the end can tell the files
    // apart.
    for (int round = 0; round < 2; ++round) {
        testsupport::WriteFile(DocumentPath(), damaged + std::to_string(round));
        FileFilterStorage::Initialize();  // a damaged document is not an error of start-up
        EXPECT_EQ(CFArrayGetCount(gFileFilterStorage->GetFilters()), 0);
        // The damaged file is moved and not copied, which leaves its usual name free for a new
        // document.
        EXPECT_FALSE(fs::exists(DocumentPath()));
        EXPECT_EQ(gFileFilterStorage->KeptAsideDocument(),
                  DocumentPath().string() + (round == 0 ? " (damaged)" : " (damaged 2)"));
        EXPECT_NE(gFileFilterStorage->KeptAsideReason(), noErr);
        PopupHost host(FileFilterMenuHelper::kOptionNewItem, window);
        EXPECT_EQ(Items(host.menu), (std::vector<std::string>{"*(none)", "New\u2026"}));
        // Ends the storage before the next round writes a document in its folder. TearDown calls
        // Terminate once more, when no storage is running.
        FileFilterStorage::Terminate();
    }
    // Each damaged document is kept under its own name; none is written over.
    EXPECT_EQ(testsupport::ReadFile(DocumentPath().string() + " (damaged)"), damaged + "0");
    EXPECT_EQ(testsupport::ReadFile(DocumentPath().string() + " (damaged 2)"), damaged + "1");
}
