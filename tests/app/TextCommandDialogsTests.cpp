// The Change Case, Rewrap, Zap Gremlins, Entab/Detab, Hex Dump and quote
// and comment commands with the real application object in this process:
// each dialog filled in with real clicks and keys, the event it sends as the
// script recorder sees it, the text the application's handler leaves (one
// undo step), the choices kept in the preferences and used by the direct
// forms, Cancel, and a recorded event replayed giving the same text.

#include "TransformDialogTestSupport.h"

#include "foundation/CPrefManager.h"
#include "textview/TextViewCommands.h"
#include "transforms/CommentToggle.h"
#include "transforms/HexDumpDialogController.h"

#include <filesystem>

using namespace transformdialogtest;

namespace {

const char* const kTextCommandPrefs[] = {
    "ChangeCaseDialogLastAction", "Rewrap_CharacterWidth", "Rewrap_RemoveSpaces", "Rewrap_LeaveTrailingSpace",
    "Rewrap_ParagraphFill", "Rewrap_ParagraphIndentation", "Rewrap_RelativeToFirstLine",
    "ZapGremlins_EightBitCharacters", "ZapGremlins_NullCharacters", "ZapGremlins_ZapControlCharacters",
    "ZapGremlins_Action", "ZapGremlins_ZappedCharacterReplacement", "ZapGremlins_ConvertToASCII",
    "ZapGremlins_UseNamedEntities", "TabConversion_EntabWidth", "TabConversion_DetabWidth",
    "HexDump_LastFileDumped", "HexDump_ConversionEncoding", "HexDump_BytesPerRow", "HexDump_BlankLines",
    "HexDump_BlankLineInterval", "HexDump_DotInPlaceOfControlCharacters", "HexDump_DotInPlaceOf8bitCharacters",
    "CommentLine"};

CFStringRef Key(const char* key) {
    static std::vector<ObjectRef<CFStringRef>> keys;
    keys.push_back(Adopt(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8)));
    return keys.back().Get();
}

class TextCommandDialogs : public TransformDialogTest {
protected:
    void ForgetSettings() override {
        for (const char* key : kTextCommandPrefs)
            CPrefManager::Shared()->RemovePref(Key(key));
    }
    // The text after the command (waiting for the event's handler).
    std::string After(CTextView* view, const std::string& expected) {
        RunMainLoopUntil([&] { return TextOf(view) == expected; }, std::chrono::seconds(3));
        return TextOf(view);
    }
};

}  // namespace

// Each dialog through its options: the event the recorder saw, the text the
// handler made of the selection or the whole text, and one undo back.
TEST_F(TextCommandDialogs, EachDialogSendsItsEventAndTheHandlerChangesTheText) {
    struct Row {
        UInt32 command;
        const char* before;
        SInt32 start, end;
        std::vector<Step> steps;
        std::vector<std::string> inEvent;
        const char* after;
    } rows[] = {
        {kCmdChangeCaseDialog, "hello big world\n", 0, 0, {{Step::choose, 10, "2"}},
         {"Case", "Cact:CapW", "RSel:true", "ctxt"}, "Hello Big World\n"},
        {kCmdChangeCaseDialog, "one TWO three\n", 4, 7, {{Step::choose, 10, "3"}}, {"Cact:Lowr", "sele"},
         "one two three\n"},
        {kCmdChangeCaseDialog, "a line. and more\nnext\n", 0, 0, {{Step::choose, 10, "5"}}, {"Cact:CapL"},
         "A line. and more\nNext\n"},
        {kCmdHardWrapDialog, "aaa bbb ccc ddd\n", 0, 0, {{Step::type, 10, "8"}},
         {"Rwrp", "Wdth:shor(\u201C8\u201D)", "Indt:nInd"}, "aaa bbb\nccc ddd\n"},
        // Spaces after the quote characters removed.
        {kCmdHardWrapDialog, "> aa bb cc\n", 0, 0, {{Step::type, 10, "7"}, {Step::click, 11, ""}},
         {"RQsp:true", "LTQs:fals"}, ">aa bb\n>cc\n"},
        {kCmdZapGremlinsDialog, "a\x01" "b\xC3\xA9" "c\n", 0, 0, {}, {"ZapG", "ZAct:Zdel", "Z8ch:true", "ZCtl:true"},
         "abc\n"},
        {kCmdZapGremlinsDialog, "a\x01" "b\n", 0, 0, {{Step::choose, 13, "2"}, {Step::type, 14, "?"}},
         {"ZAct:Zrch", "Zpch:utxt(\u201C?\u201D)"}, "a?b\n"},
        {kCmdZapGremlinsDialog, "x\xC3\xA9y\n", 0, 0, {{Step::choose, 13, "4"}},
         {"ZAct:Zent", "Znen:true"}, "x&eacute;y\n"},
        {kCmdEducateQuotes, "say \"hi\" it's 'so'", 0, 0, {}, {"EduQ", "RSel:true"},
         "say \u201Chi\u201D it\u2019s \u2018so\u2019"},
        {kCmdStraightenQuotes, "\u201Chi\u201D \u2018x\u2019 \u201Ey\u201F", 0, 0, {}, {"DumQ"}, "\"hi\" 'x' \"y\""},
        {kCmdEducateQuotes, "\"a\" \"b\"", 4, 7, {}, {"sele"}, "\"a\" \u201Cb\u201D"},
        {kCmdEntabDialog, "        x\n", 0, 0, {{Step::type, 10, "4"}}, {"Entb", "TabW:shor(\u201C4\u201D)"}, "\t\tx\n"},
        {kCmdDetabDialog, "\tx\n", 0, 0, {{Step::type, 10, "3"}}, {"Detb", "TabW:shor(\u201C3\u201D)"}, "   x\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before);
        CTextView* view = Open(row.before);
        ASSERT_NE(view, nullptr);
        view->SetSelection(row.start, row.end, -1, false, true);
        EXPECT_EQ(Obey(view, row.command, row.steps, 0), !row.steps.empty() || (row.command != kCmdEducateQuotes &&
                                                                                  row.command != kCmdStraightenQuotes));
        EXPECT_EQ(After(view, row.after), row.after);
        const std::string event = Recorded();
        for (const std::string& part : row.inEvent)
            EXPECT_NE(event.find(part), std::string::npos) << part << " in " << event;
        EXPECT_EQ(view->Undo(), noErr);
        EXPECT_EQ(TextOf(view), row.before);
        ForgetSettings();
    }
}

// OK is refused for a choice that cannot run, and the options that belong to
// one action are enabled only for it.
TEST_F(TextCommandDialogs, OKAndTheDependentOptionsFollowTheChoices) {
    struct Row {
        UInt32 command;
        std::vector<Step> steps;
        bool okAfter;
    } rows[] = {
        {kCmdHardWrapDialog, {{Step::type, 10, ""}}, false},
        {kCmdHardWrapDialog, {{Step::type, 10, "-3"}}, false},
        {kCmdHardWrapDialog, {{Step::type, 10, "40"}}, true},
        {kCmdEntabDialog, {}, false},  // no stored width: 0
        {kCmdEntabDialog, {{Step::type, 10, "2"}}, true},
        {kCmdZapGremlinsDialog, {{Step::choose, 13, "2"}}, false},
        {kCmdZapGremlinsDialog, {{Step::choose, 13, "2"}, {Step::type, 14, "_"}}, true},
        {kCmdChangeCaseDialog, {}, true},
    };
    CTextView* view = Open("a\nb\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.command) + " after " + std::to_string(row.steps.size()) + " steps");
        bool before = true, after = !row.okAfter;
        EXPECT_TRUE(Obey(view, row.command, row.steps, 1, &before, &after));
        EXPECT_EQ(after, row.okAfter);
    }
    // ASCII equivalents only for codes, named entities only for entities.
    std::vector<bool> enabled;
    StModalResponder responder([&](const ModalQuestion&) {
        for (const char* item : {"1", "3", "4"}) {
            Choose(13, MenuItemIndex(std::stoi(item)));
            enabled.push_back(IsControlEnabled(DialogControl(15)));
            enabled.push_back(IsControlEnabled(DialogControl(16)));
        }
        return 1;
    });
    int result = 0;
    EXPECT_TRUE(view->ObeyCommand(kCmdZapGremlinsDialog, &result));
    RunMainLoopUntil([&] { return !enabled.empty(); }, std::chrono::seconds(3));
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, true, false, false, true}));
    EXPECT_EQ(TextOf(view), "a\nb\n");
    EXPECT_EQ(Recorded(), "");
}

// The confirmed choices are kept, shown again and used by the direct forms;
// Cancel keeps the text and the preferences.
TEST_F(TextCommandDialogs, ConfirmedChoicesAreKeptAndUsedByTheDirectCommands) {
    CPrefManager* prefs = CPrefManager::Shared();
    CTextView* view = Open("abc def\n");
    EXPECT_TRUE(Obey(view, kCmdChangeCaseDialog, {{Step::choose, 10, "2"}}, 0));
    EXPECT_EQ(After(view, "Abc Def\n"), "Abc Def\n");
    EXPECT_EQ(prefs->GetOSType(CFSTR("ChangeCaseDialogLastAction")), OSType('CapW'));
    Recorded();
    // Cancel after a choice: nothing changes.
    EXPECT_TRUE(Obey(view, kCmdChangeCaseDialog, {{Step::choose, 10, "1"}}, 1));
    EXPECT_EQ(prefs->GetOSType(CFSTR("ChangeCaseDialogLastAction")), OSType('CapW'));
    EXPECT_EQ(TextOf(view), "Abc Def\n");
    // An old code shows as its new choice, and the again command sends it as stored.
    prefs->SetOSType(CFSTR("ChangeCaseDialogLastAction"), 'FrmW');
    SInt32 shown = 0;
    StModalResponder look([&](const ModalQuestion&) {
        shown = GetControl32BitValue(DialogControl(10));
        return 1;
    });
    int result = 0;
    EXPECT_TRUE(view->ObeyCommand(kCmdChangeCaseDialog, &result));
    RunMainLoopUntil([&] { return shown != 0; }, std::chrono::seconds(3));
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(Obey(view, kCmdMakeUpperCase, {}, 0));
    EXPECT_EQ(After(view, "ABC DEF\n"), "ABC DEF\n");
    EXPECT_NE(Recorded().find("Cact:Rase"), std::string::npos);

    // Entab and Detab keep their widths apart; without one the view's tab width.
    CTextView* tabs = Open("    x\n");
    EXPECT_TRUE(Obey(tabs, kCmdEntabDialog, {{Step::type, 10, "2"}}, 0));
    EXPECT_EQ(After(tabs, "\t\tx\n"), "\t\tx\n");
    EXPECT_EQ(prefs->GetUInt32(CFSTR("TabConversion_EntabWidth")), 2u);
    EXPECT_EQ(prefs->GetUInt32(CFSTR("TabConversion_DetabWidth")), 0u);
    Recorded();
    EXPECT_FALSE(Obey(tabs, kCmdDetab, {}, 0));
    const std::string detab = Recorded();
    EXPECT_NE(detab.find("TabW:shor(\u201C" + std::to_string(tabs->GetTabWidth()) + "\u201D)"), std::string::npos)
        << detab;
    prefs->SetUInt32(CFSTR("TabConversion_EntabWidth"), 70000);
    EXPECT_FALSE(Obey(tabs, kCmdEntab, {}, 0));
    EXPECT_NE(Recorded().find("TabW:shor(\u201C4464\u201D)"), std::string::npos) << "the width's low 16 bits";

    // Zap Gremlins: the stored choices without the dialog.
    CTextView* zapped = Open("p\x02q\n");
    EXPECT_TRUE(Obey(zapped, kCmdZapGremlinsDialog, {{Step::choose, 13, "3"}, {Step::click, 15, ""}}, 0));
    EXPECT_EQ(After(zapped, "p\\0x02q\n"), "p\\0x02q\n");
    EXPECT_FALSE(prefs->GetBoolean(CFSTR("ZapGremlins_ConvertToASCII")));
    EXPECT_EQ(zapped->Undo(), noErr);
    Recorded();
    EXPECT_FALSE(Obey(zapped, kCmdZapGremlins, {}, 0));
    EXPECT_EQ(After(zapped, "p\\0x02q\n"), "p\\0x02q\n");
    EXPECT_NE(Recorded().find("ZAct:Zrcd"), std::string::npos);

    // Rewrap: a stored width of 70000 shows as 65535 and is kept so.
    prefs->SetUInt32(CFSTR("Rewrap_CharacterWidth"), 70000);
    prefs->SetOSType(CFSTR("Rewrap_ParagraphIndentation"), 'zzzz');
    CTextView* wrapped = Open("a b\n");
    EXPECT_TRUE(Obey(wrapped, kCmdHardWrapDialog, {}, 0));
    EXPECT_EQ(prefs->GetUInt32(CFSTR("Rewrap_CharacterWidth")), 65535u);
    EXPECT_EQ(prefs->GetOSType(CFSTR("Rewrap_ParagraphIndentation")), OSType('nInd'));
}

// The events the recorder saw, sent again to the same text, do the same.
TEST_F(TextCommandDialogs, ARecordedCommandReplayedGivesTheSameText) {
    CTextView* view = Open("x\x01y \"q\"\n");
    EXPECT_TRUE(Obey(view, kCmdZapGremlinsDialog, {}, 0));
    ASSERT_EQ(After(view, "xy \"q\"\n"), "xy \"q\"\n");
    EXPECT_FALSE(Obey(view, kCmdEducateQuotes, {}, 0));
    ASSERT_EQ(After(view, "xy \u201Cq\u201D\n"), "xy \u201Cq\u201D\n");
    EXPECT_FALSE(Obey(view, kCmdMakeUpperCase, {}, 0));
    ASSERT_EQ(After(view, "XY \u201CQ\u201D\n"), "XY \u201CQ\u201D\n");
    ASSERT_EQ(recordedEvents.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view->Undo(), noErr);
    ASSERT_EQ(TextOf(view), "x\x01y \"q\"\n");
    for (AEDesc& event : recordedEvents) {
        AppleEvent reply{typeNull, nullptr};
        EXPECT_EQ(AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
        AEDisposeDesc(&reply);
    }
    EXPECT_EQ(TextOf(view), "XY \u201CQ\u201D\n");
}

// Hex Dump File: a typed path (or "~/...") allows Dump and the listing opens
// in a new window; a folder or a web address does not.
TEST_F(TextCommandDialogs, HexDumpFileDumpsTheTypedFileIntoANewWindow) {
    const std::string file = (folder / "bytes.bin").string();
    WriteFile(file, "AB\n");
    struct Row {
        std::string typed;
        bool ok;
    } rows[] = {{folder.string(), false}, {"http://example.com/x", false}, {"", false}, {file, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        bool enabled = !row.ok;
        StModalResponder responder([&](const ModalQuestion&) {
            Type(10, row.typed);
            enabled = OKEnabled();
            return row.ok ? 0 : 1;
        });
        EXPECT_EQ(RunHexDumpFileDialog(), noErr);
        EXPECT_EQ(enabled, row.ok);
    }
    CTolvarEditingWindow* window = nullptr;
    RunMainLoopUntil([&] {
        window = FrontEditingWindow();
        return window && window->GetTextView() && TextOf(window->GetTextView()).rfind("0000: 41 42 0A", 0) == 0;
    }, std::chrono::seconds(3));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TextOf(window->GetTextView()).substr(0, 15), "0000: 41 42 0A ");
    auto stored = Adopt(CreateHexDumpSettingsFromPrefs());
    EXPECT_TRUE(CFDictionaryContainsKey(stored.Get(), CFSTR("HexDump_LastFileDumped")));
    // "~" stands for the home folder.
    auto home = Adopt(CreateHexDumpLocation(CFSTR("~/x.txt")));
    ASSERT_TRUE(home);
    auto path = Adopt(CFURLCopyFileSystemPath(home.Get(), kCFURLPOSIXPathStyle));
    EXPECT_EQ(CFStringGetUTF8(path.Get()), std::string(std::getenv("HOME")) + "/x.txt");
}

// Hex Dump Front Document: the document's text in the chosen width of rows,
// with the rounded-down row width kept.
TEST_F(TextCommandDialogs, HexDumpFrontDocumentDumpsTheTextWithTheChosenRows) {
    CPrefManager::Shared()->SetShort(CFSTR("HexDump_BytesPerRow"), 20);
    CTextView* view = Open("0123456789");
    CTolvarEditingWindow* source = FrontEditingWindow();
    SInt32 shownRows = 0;
    StModalResponder responder([&](const ModalQuestion&) {
        shownRows = GetControl32BitValue(DialogControl(12));
        Choose(12, 1);  // 8 bytes a row
        return 0;
    });
    int result = -1;
    ASSERT_TRUE(source->ObeyCommand(11330, &result));
    EXPECT_EQ(result, noErr);
    // The listing is a new document in front.
    const auto listing = [&] {
        CTolvarEditingWindow* front = FrontEditingWindow();
        return front && front->GetTextView() ? TextOf(front->GetTextView()) : std::string();
    };
    RunMainLoopUntil([&] { return listing().rfind("0000:", 0) == 0; }, std::chrono::seconds(3));
    EXPECT_EQ(shownRows, 2) << "20 shows as 16";
    EXPECT_EQ(listing().substr(0, 32), "0000: 30 31 32 33 34 35 36 37 \t0");
    EXPECT_EQ(CPrefManager::Shared()->GetShort(CFSTR("HexDump_BytesPerRow")), 8);
    EXPECT_EQ(TextOf(view), "0123456789");
}

// Un/Comment from the menu: the line token of a plain document before every
// line, and taken away again; the text without a final line break keeps none.
TEST_F(TextCommandDialogs, UnCommentAddsAndRemovesTheLineToken) {
    CPrefManager::Shared()->SetCFString(CFSTR("CommentLine"), CFSTR("# "));
    CTextView* view = Open("one\n  two\nthree");
    view->SetSelection(0, 14, -1, false, true);
    int result = -1;
    ASSERT_TRUE(view->ObeyCommand(kCmdCommentLines, &result));
    EXPECT_EQ(result, noErr);
    EXPECT_EQ(TextOf(view), "# one\n#   two\n# three");
    view->SetSelection(0, SInt32(TextOf(view).size()), -1, false, true);
    ASSERT_TRUE(view->ObeyCommand(kCmdUncommentLines, &result));
    EXPECT_EQ(TextOf(view), "one\n  two\nthree");
    EXPECT_EQ(view->Undo(), noErr);
    EXPECT_EQ(TextOf(view), "# one\n#   two\n# three");
    // No comment strings at all: nothing changes.
    CPrefManager::Shared()->RemovePref(CFSTR("CommentLine"));
    ASSERT_TRUE(view->ObeyCommand(kCmdCommentLines, &result));
    EXPECT_EQ(result, userCanceledErr);
    EXPECT_EQ(TextOf(view), "# one\n#   two\n# three");
}

// The comment rules on small texts: line tokens, block comments, markup and
// Fortran's column 1.
TEST(CommentToggle, LinesBlocksMarkupAndFortran) {
    CommentStrings slashes;
    slashes.lineToken = u"//";
    slashes.blockPrefix = u"/*";
    slashes.blockSuffix = u"*/";
    CommentStrings markup;
    markup.blockPrefix = u"<!--";
    markup.blockSuffix = u"-->";
    markup.markup = true;
    CommentStrings fortran;
    fortran.lineToken = u"C";
    fortran.fortran = true;
    struct Row {
        const CommentStrings* strings;
        bool preferLine;
        std::u16string before, after;
    } rows[] = {
        {&slashes, true, u"  // word\nplain\n", u"  word\nplain\n"},
        {&slashes, true, u"a\nb\n", u"//a\n//b\n"},
        {&slashes, false, u"a b", u"/*a b*/"},
        {&slashes, false, u"/*a b*/", u"a b"},
        {&slashes, true, u"x", u"//x"},
        {&markup, true, u"a--b", u"<!--a~~b-->"},
        {&markup, true, u"<!--a~~b-->", u"a--b"},
        {&fortran, true, u"C     X = 1\n", u"      X = 1\n"},
        {&fortran, true, u"      X = 1\nY\n", u"C     X = 1\nCY\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(CFStringGetUTF8(Adopt(CFStringCreateWithCharacters(
                                         nullptr, reinterpret_cast<const UniChar*>(row.before.data()),
                                         CFIndex(row.before.size())))
                                         .Get()));
        std::u16string out;
        EXPECT_EQ(ToggleCommentText(row.before, *row.strings, row.preferLine, &out), noErr);
        EXPECT_EQ(out, row.after);
    }
    std::u16string out;
    EXPECT_EQ(ToggleCommentText(u"x", CommentStrings{}, true, &out), paramErr);
}
