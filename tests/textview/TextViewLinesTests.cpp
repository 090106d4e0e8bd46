// Lines and navigation on a real window: moving, deleting, inserting and
// duplicating lines, placeholders, occurrences, Go To Line (the lines
// typed, the movement, and the panel answered by typing into it),
// a filter run on the selection through a real process, the numeric keypad
// from real keypad keys, the Emacs variables block and writing the
// selection to a file.

#include "TextViewTestSupport.h"

#include "CoreFoundation/CFURL.h"
#include "CoreServices/FileErrors.h"
#include "HIToolbox/HIView.h"
#include "AppKit/SavePanel.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/EmacsVariables.h"
#include "textview/EmacsBlockController.h"
#include "textview/GoToLineController.h"
#include "textview/TextViewCommands.h"
#include "windows/WindowCommandStatus.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace textviewtest;

namespace {

// Sends one command to the window and returns the status it wrote. The odd starting value keeps a
// command that is taken but leaves its status unset from passing for noErr. An untaken command
// fails the expectation but still returns, so a table of rows runs on. Settling comes before the
// return because callers compare the text and selection straight after.
int Obey(TextViewWindow& w, UInt32 command) {
    int result = -12345;
    EXPECT_TRUE(w.window.ObeyCommand(command, &result)) << command;
    w.Settle();
    return result;
}

// A null string reads as "<null>" and not as "", so a test for an empty text cannot pass merely
// because no text was fetched.
std::string Str(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("<null>"); }

// A scratch folder removed with its files.
struct Scratch {
    Scratch() {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ql-lines-XXXXXX";
        path = mkdtemp(pattern);
    }
    // Tests declare the scratch folder ahead of their window, so the window is destroyed first and
    // the files outlast it.
    ~Scratch() { std::filesystem::remove_all(path); }
    std::string Write(const std::string& name, const std::string& contents, bool executable = false) {
        const std::string file = path + "/" + name;
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the contents are on disk before the mode changes and before a caller runs or reads the
        // file.
        std::ofstream(file, std::ios::binary) << contents;
        if (executable)
            ::chmod(file.c_str(), 0755);
        return file;
    }
    // A file that does not exist reads as an empty string. The speech test relies on this when it
    // polls for a file that its script has yet to write.
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::string path;
};

ObjectRef<CFURLRef> FileURL(const std::string& path) {
    // The path goes in as raw file system bytes, with no URL escaping by the caller, and false
    // marks it as a file and not a folder. Adopt takes over the reference that the Create call
    // returns.
    return Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                         CFIndex(path.size()), false));
}

// Types into the window with the keyboard focus, a key at a time.
void TypeIntoFocus(const std::string& text) {
    // Each byte becomes one key, so this works for ASCII text only. The focus window is looked up
    // again for each key, and the short run of the main loop afterwards lets the dialog react
    // before its controls are read.
    for (char c : text)
        PlatformDeliverKey(GetUserFocusWindow(), UniChar(c), 0, true);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
}

// A control of the dialog that has the keyboard focus.
ControlRef FocusWindowControl(OSType signature, SInt32 id) {
    const ControlID controlID = {signature, id};
    // The lookup's status is ignored, so the null set here is what a caller gets when the focus
    // window has no such control.
    ControlRef control = nullptr;
    GetControlByID(GetUserFocusWindow(), &controlID, &control);
    return control;
}

ControlRef GoToLineControl(SInt32 id) { return FocusWindowControl(GoToLineController::kSignature, id); }

// Reads an editable field by its text and falls back to the title for a control that does not
// answer the edit text tag, so one helper serves both the entry field and the problem message.
// Either way the string belongs to this function and is released once.
std::string ControlText(SInt32 id) {
    CFStringRef text = nullptr;
    if (GetControlData(GoToLineControl(id), 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr) != noErr)
        CopyControlTitleAsCFString(GoToLineControl(id), &text);
    std::string result = Str(text);
    if (text)
        CFRelease(text);
    return result;
}

// Selects the field's text and replaces it by typing, as a person would.
void ReplaceFieldText(const std::string& text) {
    // Command-A and Delete clear the field first. Without them "+5" would join the "10" that the
    // panel opens with instead of replacing it.
    PlatformDeliverKey(GetUserFocusWindow(), 'a', cmdKey, true);
    PlatformDeliverKeyCode(GetUserFocusWindow(), kVK_Delete, 0, 0);
    TypeIntoFocus(text);
}

}  // namespace

// In the marked strings "|" is the caret and "[ ]" the selection. A moved block trades places with
// its neighbour and the line breaks stay between lines: in "[a\nb]\nc" moving down, "c" goes above
// both lines, and "b" ends the text without a break. A move with no neighbour to trade with
// answers userCanceledErr and leaves text and selection alone.
TEST(TextViewLines, MoveDeleteInsertAndDuplicateLines) {
    struct Row {
        const char* before;
        UInt32 command;
        const char* after;
        int result;
    } rows[] = {
        {"a\nb|\nc", kCmdMoveLineUp, "b|\na\nc", noErr},
        {"a\nb|\nc", kCmdMoveLineDown, "a\nc\nb|", noErr},
        {"a\n[b\nc]", kCmdMoveLineUp, "[b\nc]\na", noErr},
        {"[a\nb]\nc", kCmdMoveLineDown, "c\n[a\nb]", noErr},
        {"a|\nb", kCmdMoveLineUp, "a|\nb", userCanceledErr},
        {"a\nb\nc|", kCmdMoveLineDown, "a\nb\nc|", userCanceledErr},
        {"a\n[b\nc]", kCmdMoveLineDown, "a\n[b\nc]", userCanceledErr},  // ends on the last line
        {"a\nb|\nc", kCmdDeleteLine, "a\n|c", noErr},
        {"a\nb\nc|", kCmdDeleteLine, "a\nb\n|", noErr},
        {"a\nb\n|", kCmdDeleteLine, "a\nb|", noErr},  // the empty last line takes its line break
        {"a\nb|c", kCmdInsertLineAbove, "a\n|\nbc", noErr},
        {"a|b\nc", kCmdInsertLineBelow, "ab\n|\nc", noErr},
        {"a\nb|", kCmdInsertLineBelow, "a\nb\n|", noErr},
        {"a|\nb", kCmdDuplicateLine, "a\n|a\nb", noErr},
        {"a\nb|", kCmdDuplicateLine, "a\nb\n|b\n", noErr},
        {"[a\nb]\nc", kCmdDuplicateLine, "a\nb\n|a\nb\nc", noErr},
    };
    for (const Row& row : rows) {
        TextViewWindow w(row.before);
        EXPECT_EQ(Obey(w, row.command), row.result) << row.before << " " << row.command;
        EXPECT_EQ(w.Marked(), row.after) << row.before << " " << row.command;
        // Only rows that changed the text are undone. The comparison strips the marks from the
        // starting string, so it covers the characters and not where the caret lands after the
        // Undo.
        if (row.result == noErr) {  // one step takes it back
            EXPECT_EQ(w.view->Undo(), noErr);
            SInt32 s = 0, e = 0;
            EXPECT_EQ(UTF8(w.Text()), UTF8(TextViewWindow::Unmark(row.before, &s, &e))) << row.before;
        }
    }
}

TEST(TextViewLines, MovedLinesFollowTheArrowKeysAndAddLineBuildsAColumn) {
    TextViewWindow w("one\ntwo\nth|ree");
    // The caret sits at column 2 of "three" and keeps that column going up, which gives "tw|o".
    // The line moves after that must carry the caret along inside its line.
    w.Keys("UP");  // the caret to "tw|o"
    EXPECT_EQ(Obey(w, kCmdMoveLineUp), noErr);
    EXPECT_EQ(w.Marked(), "tw|o\none\nthree");
    EXPECT_EQ(Obey(w, kCmdMoveLineDown), noErr);
    EXPECT_EQ(Obey(w, kCmdMoveLineDown), noErr);
    EXPECT_EQ(w.Marked(), "one\nthree\ntw|o");

    TextViewWindow column("ab|cd\nefgh\nijkl");
    EXPECT_EQ(Obey(column, kCmdAddLineBelow), noErr);
    EXPECT_EQ(column.view->CountSelectedRanges(), 2);
    SInt32 s = 0, e = 0;
    // Range 0 is the upper caret at offset 2. The second line starts at offset 5, after "abcd" and
    // its break, so the same column there is 5 + 2 = 7.
    column.view->GetSelectionRangeAt(1, &s, &e);
    EXPECT_EQ(s, 7);  // "ef|gh"
}

// The search starts beyond the current selection, so a placeholder that is already selected is not
// found again, and it wraps at either end of the text. One that begins with "<#?" is removed and
// leaves a caret in its place. With no placeholder at all the command still answers noErr and
// nothing moves.
TEST(TextViewLines, PlaceholdersAreSelectedWrappingAndOptionalOnesGo) {
    struct Row {
        const char* before;
        UInt32 command;
        const char* after;
    } rows[] = {
        {"|f(<#a#>, <#b#>)", kCmdNextPlaceholder, "f([<#a#>], <#b#>)"},
        {"f([<#a#>], <#b#>)", kCmdNextPlaceholder, "f(<#a#>, [<#b#>])"},
        {"f(<#a#>, [<#b#>])", kCmdNextPlaceholder, "f([<#a#>], <#b#>)"},  // wraps to the first
        {"f(<#a#>, <#b#>)|", kCmdPreviousPlaceholder, "f(<#a#>, [<#b#>])"},
        {"|f(<#a#>, <#b#>)", kCmdPreviousPlaceholder, "f(<#a#>, [<#b#>])"},  // wraps to the last
        {"x <#?opt#> y|", kCmdNextPlaceholder, "x | y"},
        {"no placeholders|", kCmdNextPlaceholder, "no placeholders|"},
    };
    for (const Row& row : rows) {
        TextViewWindow w(row.before);
        EXPECT_EQ(Obey(w, row.command), noErr) << row.before;
        EXPECT_EQ(w.Marked(), row.after) << row.before << " " << row.command;
    }
}

TEST(TextViewLines, NextAndPreviousOccurrenceFromACaretBetweenMatches) {
    TextViewWindow w("tea and tea and t|ea");
    // The matches are set by hand, so no background search has to finish first. From the caret at
    // 12 the previous match is 8-11; the two steps forward from there reach 16-19 and then wrap to
    // 0-3.
    CRangeList matches;
    matches.AddRange(0, 3);
    matches.AddRange(8, 11);
    matches.AddRange(16, 19);
    w.view->SetLiveMatchRanges(&matches);
    w.view->SetSelection(12, 12, -1, false, true);  // between the second and the third
    Obey(w, kCmdPreviousOccurrence);
    EXPECT_EQ(w.Marked(), "tea and [tea] and tea");
    Obey(w, kCmdNextOccurrence);
    Obey(w, kCmdNextOccurrence);  // past the last: the first
    EXPECT_EQ(w.Marked(), "[tea] and tea and tea");
}

TEST(TextViewLines, TheLinesTypedIntoGoToLine) {
    struct Row {
        const char* spec;
        bool valid;
        SInt32 line, column;
    } rows[] = {
        {"12", true, 12, 0},     {" 12 \n", true, 12, 0}, {"12:3", true, 12, 3},  {"+5", true, 15, 0},
        {"-20", true, -10, 0},   {"+2:4", true, 12, 4},   {"12:", false, 0, 0},   {"12:0", false, 0, 0},
        {"12a", false, 0, 0},    {"", false, 0, 0},       {"+", false, 0, 0},     {"1:2:3", false, 0, 0},
        {"0", false, 0, 0},      {"-", false, 0, 0},      {"x", false, 0, 0},
    };
    for (const Row& row : rows) {
        auto spec = Adopt(CFStringCreateWithCString(nullptr, row.spec, kCFStringEncodingUTF8));
        SInt32 line = 0, column = 0;
        EXPECT_EQ(CTextView::ParseLineSpec(10, spec.Get(), &line, &column), row.valid) << row.spec;
        // The line and column are compared for accepted specs only; a refused one promises nothing
        // about what they hold.
        if (row.valid) {
            EXPECT_EQ(line, row.line) << row.spec;
            EXPECT_EQ(column, row.column) << row.spec;
        }
    }
}

TEST(TextViewLines, GoToLineCorrectsLinesAndColumns) {
    std::string text;
    for (int i = 1; i <= 6; ++i)
        text += "line-" + std::to_string(i) + "\n";  // six characters each
    TextViewWindow w("|" + text);
    struct Row {
        SInt32 line;
        UInt32 column;
        SInt32 offset;
    } rows[] = {
        {0, 0, 0},          // line 1
        {5, 3, 4 * 7 + 3},  // after the third character
        {5, 6, 4 * 7 + 6},  // at the line's end
        {5, 10, 4 * 7 + 6}, // past it: the end as well
        {99, 0, 6 * 7},     // the last line (empty, after the final break)
        {-3, 2, 2},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(w.view->GoToLine(row.line, row.column), noErr);
        // Both ends start at -1, which no row expects, so a call that left them unset would be
        // noticed.
        SInt32 s = -1, e = -1;
        w.view->GetSelection(&s, &e);
        EXPECT_EQ(s, row.offset) << row.line << ":" << row.column;
        EXPECT_EQ(e, row.offset) << row.line << ":" << row.column;
    }
    // The selected number goes to its line; other selections beep and stay.
    TextViewWindow numbered("a\nb\nc\n[3]");
    EXPECT_EQ(Obey(numbered, kCmdGoToSelectedLine), noErr);
    EXPECT_EQ(numbered.Marked(), "a\nb\n|c\n3");
    TextViewWindow word("a\nb\nc\n[x3]");
    // The command answers noErr even for a selection that is no line number, so only the unchanged
    // marks show that it was turned down.
    EXPECT_EQ(Obey(word, kCmdGoToSelectedLine), noErr);
    EXPECT_EQ(word.Marked(), "a\nb\nc\n[x3]");
}

TEST(TextViewLines, GoToLinePanelTakesARelativeLineAndRefusesABadOne) {
    TextViewWindow w(NumberedLines(30));
    w.view->GoToLine(10, 0);
    // Filled in while the sheet is up and checked after it has been answered. If the responder
    // never ran, the initial text would stay empty and fail the comparison with "10".
    struct Seen {
        std::string initial, problem, afterReturn;
        int darkPixels = 0;
        bool goEnabled = true;
    };
    struct Row {
        const char* typed;
        int answer;  // 0 Go, 1 Cancel
        SInt32 line; // the hard line (1-based) the caret ends on
        bool valid;
    } rows[] = {
        {"+5", 0, 15, true},
        {"-20", 0, 1, true},  // before the first line: line 1
        {"7:3", 0, 7, true},
        {"12x", 1, 10, false},  // Go stays disabled; cancelling keeps the place
    };
    for (const Row& row : rows) {
        w.view->GoToLine(10, 0);
        Seen seen;
        // Plays the person at the sheet: it types, notes what the controls show and returns the
        // button to press. It holds references to this row and to what was seen, so the sheet has
        // to be finished within the same pass of the loop.
        StModalResponder responder([&](const ModalQuestion&) {
            seen.initial = ControlText(GoToLineController::kFieldID);
            ReplaceFieldText(row.typed);
            seen.goEnabled = IsControlEnabled(GoToLineControl(GoToLineController::kGoButtonID));
            seen.problem = ControlText(GoToLineController::kProblemID);
            std::vector<UInt32> pixels;
            int width = 0, height = 0;
            PlatformCopyWindowPixels(GetUserFocusWindow(), &pixels, &width, &height);
            // The sum is compared before it is added, so each pixel adds 1 or 0. A pixel counts
            // when its three channels total less than 300: 0x404040 gives 192 and counts, 0x808080
            // gives 384 and does not.
            for (UInt32 p : pixels)  // the prompt, the field's text and the buttons' titles
                seen.darkPixels += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100;
            if (!row.valid) {  // Return does not take a bad entry, and the text stays
                // The field can be read afterwards only if the sheet is still up with the focus,
                // so finding "12x" in it shows that Return neither closed the sheet nor changed
                // the entry.
                PlatformDeliverKeyCode(GetUserFocusWindow(), kVK_Return, '\r', 0);
                testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
                seen.afterReturn = ControlText(GoToLineController::kFieldID);
            }
            return row.answer;
        });
        EXPECT_EQ(Obey(w, kCmdGoToLine), noErr);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(100));  // the sheet is answered on a later turn
        EXPECT_EQ(seen.initial, "10") << row.typed;
        EXPECT_EQ(seen.goEnabled, row.valid) << row.typed;
        EXPECT_EQ(seen.problem.empty(), row.valid) << row.typed << ": " << seen.problem;
        if (!row.valid) {
            EXPECT_EQ(seen.afterReturn, row.typed);
        }
        EXPECT_GT(seen.darkPixels, 200) << row.typed;
        SInt32 s = 0;
        w.view->GetSelection(&s, nullptr);
        EXPECT_EQ(w.view->GetHardLineIndex(s) + 1, row.line) << row.typed;
        if (row.line == 7 && row.valid) {
            EXPECT_EQ(s - w.view->GetHardLineOffset(6), 3);
        }
    }
}

// A filter reads the selection on its standard input, and its output replaces the selection. The
// failing script reads all its input before it exits with 3, so its status is what gets reported,
// and the word it prints must not reach the text.
TEST(TextViewLines, AFilterRunsOnTheSelectionThroughAProgramAndUndoes) {
    Scratch scratch;
    const std::string upper = scratch.Write("upper", "#!/bin/sh\ntr a-z A-Z\n", true);
    const std::string failing = scratch.Write("failing", "#!/bin/sh\ncat >/dev/null; echo broken; exit 3\n", true);
    const std::string script = scratch.Write("tidy.scpt", "not runnable here");
    const std::string plain = scratch.Write("notes.txt", "just text");
    TextViewWindow w("one [two three] four");
    EXPECT_EQ(w.view->ApplyFilterFile(FileURL(upper).Get()), noErr);
    EXPECT_EQ(w.Marked(), "one [TWO THREE] four");
    EXPECT_EQ(w.view->Undo(), noErr);
    EXPECT_EQ(UTF8(w.Text()), "one two three four");
    // Apply Again takes the same program.
    w.view->SetSelection(0, 3, -1, false, false);
    // The program is remembered from the ApplyFilterFile call above, and the Undo in between does
    // not make the view forget it.
    EXPECT_EQ(Obey(w, kCmdApplyLastFilter), noErr);
    EXPECT_EQ(UTF8(w.Text()), "ONE two three four");
    struct Row {
        std::string file;
        int status;
    } refused[] = {{failing, ioErr}, {script, errAEEventNotHandled}, {plain, noErr}};
    // The plain file answers noErr just as a successful run would, so for that row the unchanged
    // text is the real check.
    for (const Row& row : refused) {
        EXPECT_EQ(w.view->ApplyFilterFile(FileURL(row.file).Get()), row.status) << row.file;
        EXPECT_EQ(UTF8(w.Text()), "ONE two three four") << row.file;
    }
}

TEST(TextViewLines, TheNumericKeypadMovesOrTypes) {
    // Keypad keys by their key codes: 71 Clear, 82 0, 83 1, 84 2, 89 7, 91 8.
    auto keypad = [](TextViewWindow& w, UInt16 keyCode, UniChar text, UInt32 modifiers = 0) {
        PlatformDeliverKeyCode(w.window.GetWindowRef(), keyCode, text, modifiers);
        w.Settle();
    };
    // The shared preferences have to exist before the setting is written, and the setting has to
    // be written before the view class loads it. The keypad mode belongs to the class and not to
    // one view, so a value left by another test would otherwise carry over.
    CPrefManager::MakeShared();
    CPrefManager::Shared()->SetBoolean(CFSTR("UseNumericKeypadForCursorMovement"), false);
    CTextView::LoadNumericKeypadPreference();
    TextViewWindow w("ab|cd\nef");
    keypad(w, 89, '7');
    keypad(w, 82, '0');
    EXPECT_EQ(w.Marked(), "ab70|cd\nef");
    keypad(w, 71, 0x1B, optionKey);  // Option-Clear: the keypad moves the caret now
    EXPECT_TRUE(CTextView::NumericKeypadMovesCursor());
    EXPECT_TRUE(CPrefManager::Shared()->GetBoolean(CFSTR("UseNumericKeypadForCursorMovement")));
    // The rows share one window, so each starts where the one before ended and their order
    // matters. Down from column 6 stops at the end of the short "ef", yet up returns to column 6
    // and not to 2: vertical moves keep the column they set out from.
    struct Row {
        UInt16 key;
        UniChar text;
        const char* after;
    } moves[] = {
        {89, '7', "|ab70cd\nef"},  // line start
        {83, '1', "ab70cd|\nef"},  // line end
        {84, '2', "ab70cd\nef|"},  // down
        {91, '8', "ab70cd|\nef"},  // up
        {82, '0', "ab70cd0|\nef"}, // 0 always types
    };
    for (const Row& row : moves) {
        keypad(w, row.key, row.text);
        EXPECT_EQ(w.Marked(), row.after) << char(row.text);
    }
    // The second Option-Clear switches the mode back, which also leaves the class-wide setting off
    // for the tests that follow.
    keypad(w, 71, 0x1B, optionKey);
    EXPECT_FALSE(CTextView::NumericKeypadMovesCursor());
}

TEST(TextViewLines, TheEmacsBlockGoesBeforeTheFinalLineBreak) {
    TextViewWindow w("int x;\n|");
    // The flags combine a place with at least one group of variables. The place alone, tried
    // below, is refused with paramErr.
    EXPECT_EQ(w.view->InsertEmacsBlockWithFlags(kEmacsBlockAtEnd | kEmacsBlockFontAndTabs), noErr);
    const std::string text = UTF8(w.Text());
    // A match of rfind limited to position 0 means that the text begins with this string, so the
    // original line is still whole in front of the block.
    EXPECT_EQ(text.rfind("int x;\n", 0), 0u) << text;
    EXPECT_NE(text.find("Local Variables:"), std::string::npos) << text;
    EXPECT_NE(text.find("tab-width: 4"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(w.view->InsertEmacsBlockWithFlags(kEmacsBlockAtEnd), paramErr);  // no group chosen
    // Without a final line break the block follows the last character whole.
    TextViewWindow unended("int y;|");
    EXPECT_EQ(unended.view->InsertEmacsBlockWithFlags(kEmacsBlockAtEnd | kEmacsBlockFontAndTabs), noErr);
    EXPECT_EQ(UTF8(unended.Text()).rfind("int y;", 0), 0u);
    EXPECT_NE(UTF8(unended.Text()).find("tab-width"), std::string::npos);
    // A single Undo takes the whole block out. The refused insertion above came later and so
    // cannot have left an undo step of its own.
    EXPECT_EQ(w.view->Undo(), noErr);
    EXPECT_EQ(UTF8(w.Text()), "int x;\n");
}

TEST(TextViewLines, TheSelectionIsWrittenToANewFileAndOnlyReplacesWhenAsked) {
    Scratch scratch;
    TextViewWindow w("one [two\nthree] four");
    const std::string fresh = scratch.path + "/part.txt";
    // The flag says whether an existing file may be replaced. Without it a taken name answers
    // dupFNErr and the old contents stay.
    EXPECT_EQ(w.view->WriteSelectionToFile(fresh.c_str(), false), noErr);
    EXPECT_EQ(Scratch::Read(fresh), "two\nthree");
    const std::string existing = scratch.Write("keep.txt", "precious");
    EXPECT_EQ(w.view->WriteSelectionToFile(existing.c_str(), false), dupFNErr);
    EXPECT_EQ(Scratch::Read(existing), "precious");
    EXPECT_EQ(w.view->WriteSelectionToFile(existing.c_str(), true), noErr);
    EXPECT_EQ(Scratch::Read(existing), "two\nthree");
    // A name ending in ".gz" gets compressed contents; the two bytes checked below are the gzip
    // signature. The size is asserted first because the bytes are then indexed.
    const std::string packed = scratch.path + "/part.txt.gz";
    EXPECT_EQ(w.view->WriteSelectionToFile(packed.c_str(), false), noErr);
    const std::string bytes = Scratch::Read(packed);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(UInt8(bytes[0]), 0x1F);
    EXPECT_EQ(UInt8(bytes[1]), 0x8B);
}

TEST(TextViewLines, SpeechAnswersUnsupportedWithoutASynthesizer) {
    // With a synthesizer installed the command would really start to speak, so the unsupported
    // answer can be tested only where there is none.
    if (CTextView::CanSpeak())
        GTEST_SKIP() << "a speech synthesizer is installed";
    TextViewWindow w("say [this]");
    EXPECT_EQ(Obey(w, kCmdSpeak), unimpErr);
}

// Whether the window enables the command, as the menu manager would ask.
struct SpeechItemStatus : WindowCommandStatus {
    // The object registers itself as the receiver of command states and takes itself out when
    // destroyed, so no pointer to a dead local stays behind.
    SpeechItemStatus() { SetWindowCommandStatus(this); }
    ~SpeechItemStatus() { SetWindowCommandStatus(nullptr); }
    void EnableCommand(const HICommand&, bool enable) override { enabled = enable; }
    OSStatus SetCommandText(const HICommand&, CFStringRef) override { return noErr; }
    void SetCommandMark(const HICommand&, UniChar) override {}
    bool Ask(TextViewWindow& w) {
        HICommandExtended command;
        command.attributes = 0;
        command.commandID = kCmdSpeak;
        // Cleared before each question, so a window that does not answer at all counts as disabled
        // instead of repeating the previous answer.
        enabled = false;
        w.window.GetCommandStatus(&command, 0);
        return enabled;
    }
    bool enabled = false;
};

// A stand-in synthesizer on PATH: it notes its process id and what it was
// given to say, then speaks on (sleeps) until it is stopped. While it
// speaks the command stays enabled, so that it can stop the speech.
TEST(TextViewLines, SpeechStopsOnTheCommandAndWhenTheViewCloses) {
    Scratch scratch;
    // The script writes its process id before it reads the text, so the id is there once the text
    // is. The exec turns the shell into the sleep under the same id, so stopping the noted process
    // stops the speaker itself and leaves no child behind.
    const std::string synthesizer = scratch.Write(
        "espeak-ng", "#!/bin/sh\necho $$ > \"$0.pid\"\ncat > \"$0.heard\"\nexec sleep 30\n", true);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (scratch.path + ":" + oldPath).c_str(), 1);
    const auto speakerPid = [&] {
        testsupport::RunMainLoopUntil([&] { return Scratch::Read(synthesizer + ".heard").size() > 0; },
                                      std::chrono::seconds(5));
        const std::string pid = Scratch::Read(synthesizer + ".pid");
        return pid.empty() ? pid_t(-1) : pid_t(std::stol(pid));
    };
    // Signal 0 only asks whether the process exists. A child that has ended but has not been
    // waited for still exists, so this also requires the view to have collected it. The check for
    // a positive id matters because kill treats -1 as every process it may signal.
    const auto gone = [](pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0; };
    // Declared outside the block because it is checked after the window in the block has been
    // destroyed.
    pid_t second = -1;
    {
        TextViewWindow w("say [this] and more");
        ASSERT_TRUE(CTextView::CanSpeak());
        EXPECT_EQ(Obey(w, kCmdSpeak), noErr);
        EXPECT_TRUE(w.view->IsSpeaking());
        const pid_t pid = speakerPid();
        SpeechItemStatus status;
        EXPECT_TRUE(status.Ask(w));
        EXPECT_EQ(Scratch::Read(synthesizer + ".heard"), "this");
        EXPECT_EQ(Obey(w, kCmdSpeak), noErr);  // the same command stops it
        EXPECT_FALSE(w.view->IsSpeaking());
        EXPECT_TRUE(gone(pid));
        // Without this the next wait would end at once on the first run's text and could return
        // the id of the speaker that is already stopped.
        std::remove((synthesizer + ".heard").c_str());
        EXPECT_EQ(Obey(w, kCmdSpeak), noErr);
        second = speakerPid();
        EXPECT_TRUE(w.view->IsSpeaking());
    }  // the window closes while it speaks
    EXPECT_TRUE(gone(second));
    setenv("PATH", oldPath.c_str(), 1);
}

TEST(TextViewLines, SaveSelectionOffersTheMarkedNameAndReplacesOnlyWhenConfirmed) {
    Scratch scratch;
    const std::string existing = scratch.Write("taken.txt", "precious");
    struct Row {
        std::string path;
        bool replace;
        int status;
        std::string contents;
    } rows[] = {
        {scratch.path + "/new.txt", false, noErr, "two"},
        {existing, false, dupFNErr, "precious"},
        {existing, true, noErr, "two"},
    };
    // The order of the rows matters: the refused one has to find "precious" still in the file
    // before the last one replaces it.
    for (const Row& row : rows) {
        TextViewWindow w("one [two] three");
        std::string offered;
        // Stands in for the save panel and returns the row's path and replace choice. It refers to
        // locals of this pass, so the previous chooser has to be put back before they go out of
        // scope.
        SavePanelChooser previous = SetSavePanelChooser(
            [&](const std::string&, const std::string& name, SavePanelChoice* choice) {
                offered = name;
                choice->path = row.path;
                choice->replace = row.replace;
                return true;
            });
        StModalResponder alerts([](const ModalQuestion&) { return 0; });
        EXPECT_EQ(Obey(w, kCmdSaveSelection), row.status) << row.path;
        SetSavePanelChooser(previous);
        EXPECT_EQ(offered, "untitled.\u00A7");
        EXPECT_EQ(Scratch::Read(row.path), row.contents) << row.path;
    }
}

namespace {

ControlRef EmacsControl(SInt32 id) { return FocusWindowControl(EmacsBlockController::kSignature, id); }


}  // namespace

TEST(TextViewLines, TheEmacsBlockSheetChoosesGroupsAndKeepsThemOnlyOnInsert) {
    const CFStringRef keys[] = {CFSTR("IncludeEditorOptionsInEmacsBlock"), CFSTR("IncludeDisplayOptionsInEmacsBlock"),
                                CFSTR("IncludeFontAndTabsInEmacsBlock"), CFSTR("InsertEmacsBlockAtEnd")};
    TextViewWindow w("int x;\n|");
    // Set once, before both rows. The cancelled row runs first, and if it stored its clicks, the
    // second row's first click would switch a group on instead of off and the recorded button
    // states would differ.
    for (CFStringRef key : keys)
        CPrefManager::Shared()->SetBoolean(key, true);
    struct Row {
        int answer;  // 0 Insert, 1 Cancel
        bool inserted;
    } rows[] = {{1, false}, {0, true}};
    for (const Row& row : rows) {
        std::vector<bool> enabled;
        StModalResponder responder([&](const ModalQuestion&) {
            for (SInt32 id : {EmacsBlockController::kEditorID, EmacsBlockController::kDisplayID,
                              EmacsBlockController::kFontID}) {
                ClickControl(EmacsControl(id));  // off
                enabled.push_back(IsControlEnabled(EmacsControl(EmacsBlockController::kInsertID)));
            }
            ClickControl(EmacsControl(EmacsBlockController::kFontID));  // font and tabs on again
            enabled.push_back(IsControlEnabled(EmacsControl(EmacsBlockController::kInsertID)));
            return row.answer;
        });
        EXPECT_EQ(Obey(w, kCmdInsertEmacsBlock), noErr);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(100));
        // Insert stays enabled while at least one group is on: two are left after the first click,
        // one after the second and none after the third, and the fourth brings font and tabs back.
        EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, true}));
        const std::string text = UTF8(w.Text());
        EXPECT_EQ(text.find("tab-width") != std::string::npos, row.inserted) << text;
        EXPECT_EQ(text.find("x-show-line-numbers"), std::string::npos) << text;
        // Cancelling keeps the editor options preference on and inserting stores it as off. Font
        // and tabs was switched on again before either answer, so its preference is on in both
        // rows.
        EXPECT_EQ(CPrefManager::Shared()->GetBoolean(keys[0]), !row.inserted);
        EXPECT_TRUE(CPrefManager::Shared()->GetBoolean(keys[2]));
    }
}

TEST(TextViewLines, ResetDisplaySettingsAsksFirst) {
    struct Row {
        int answer;  // 0 Reset, 1 Cancel
        SInt16 tabWidth;
    } rows[] = {{1, 7}, {0, 4}};
    for (const Row& row : rows) {
        TextViewWindow w("text|");
        w.window.Retain();  // the sheet holds the window it shows on; this one lives on the stack
        // Any width other than 4 would do; it has to differ from what a reset gives so that the
        // two answers can be told apart.
        w.view->SetTabWidth(7);
        std::string asked;
        StModalResponder responder([&](const ModalQuestion& question) {
            asked = question.title;
            return row.answer;
        });
        EXPECT_EQ(Obey(w, kCmdResetDisplaySettings), noErr);
        // The command returns noErr as soon as the question is up, whatever the answer will be, so
        // the width can be checked only after the main loop has run.
        testsupport::RunMainLoopFor(std::chrono::milliseconds(100));
        EXPECT_EQ(asked, "Reset the display settings of this document?");
        EXPECT_EQ(w.view->GetTabWidth(), row.tabWidth) << row.answer;
    }
}

// The storage measures its longest line with the view's tab stops.
TEST(TextViewLines, TheStorageCountsColumnsWithTheViewsTabWidth) {
    TextViewWindow w("a\tb|\nlonger line");
    w.view->SetTabWidth(16);
    EXPECT_EQ(w.storage->GetTabWidth(), 16);
    // The text tells the widths apart: with tabs every 4 columns the first line would be 5 columns
    // and "longer line", with 11, would win. Only a width of 16 makes the first line the longest.
    EXPECT_EQ(w.storage->GetLongestLineColumns(), 17);  // "a", a tab to column 16, "b"
}

// The selection grows over the rest of the file name and then over ":" and a number if digits
// follow. So "main" becomes "main.c:12", stops at "main.c" when "x" follows the colon, and stays
// as it is before a space.
TEST(TextViewLines, ASelectedNameTakesItsLineReference) {
    struct Row {
        const char* before;
        const char* selected;
    } rows[] = {
        {"see [main].c:12: here", "main.c:12"},  // the second ':' has no digit after it
        {"see [main].c:x", "main.c"},
        {"see [main] now", "main"},
    };
    for (const Row& row : rows) {
        TextViewWindow w(row.before);
        // Starts as an error so that the call has to write noErr itself.
        OSErr err = -1;
        auto text = Adopt(w.view->ExtendSelectionOverLineReference(&err));
        EXPECT_EQ(err, noErr);
        EXPECT_EQ(Str(text.Get()), row.selected) << row.before;
    }
    TextViewWindow lines("[a\nb].c:1");
    OSErr err = noErr;
    EXPECT_EQ(lines.view->ExtendSelectionOverLineReference(&err), nullptr);  // not on one line
}

TEST(TextViewLines, TheJumpStacksAsNavigationPoints) {
    TextViewWindow w("|" + NumberedLines(40));
    // Each stop is marked explicitly, so the stack does not depend on whether the moves between
    // these lines count as far.
    for (SInt32 line : {3, 9, 20, 30}) {
        w.view->GoToLine(line, 0);
        EXPECT_EQ(w.view->SetJumpMark(), noErr);
    }
    w.view->GoToLine(35, 0);
    EXPECT_EQ(w.view->JumpBack(), noErr);
    EXPECT_EQ(w.view->JumpBack(), noErr);
    int current = -1;
    // The points are the back stack followed by the forward stack, and the current one is the last
    // of the back part. The expected values come from the stacks' own sizes, so they hold however
    // the two jumps back divided the entries.
    const std::vector<CTextView::NavigationPoint> points = w.view->CopyNavigationPoints(&current);
    const size_t back = w.view->GetJumpBackStack().size(), forward = w.view->GetJumpForwardStack().size();
    EXPECT_EQ(points.size(), back + forward);
    EXPECT_EQ(current, int(back) - 1);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points[0].lineNumber, 3);
    EXPECT_EQ(points[0].start, w.view->GetHardLineOffset(2));
}
