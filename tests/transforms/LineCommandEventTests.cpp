// The line commands' scripting handlers given plain text (options records,
// saved grep patterns, the reply in the text's own line breaks, the errors that
// leave everything unchanged) and a text object of a real text storage.

#include "transforms/LineCommandEvents.h"

#include "TextCommandTestSupport.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AESend.h"
#include "find/XQGrepPatternManager.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAEDesc.h"
#include "scripting/CAERecord.h"
#include "textview/CClipboardManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Puts the text between curly quotes, written as UTF-8, which mark a string in the parameter
// format that AEBuildAppleEvent reads.
std::string Quoted(const std::string& text) { return "\xE2\x80\x9C" + text + "\xE2\x80\x9D"; }

// What a handler left behind: its status and the reply event it wrote into. RunEvent fills one
// that the caller owns, since a function using ASSERT_EQ must return void.
struct Outcome {
    OSErr status = noErr;
    CAETempDesc reply;
};

// Sends the event to the handler of its ID, as the application does.
void RunEvent(AEEventID id, const std::string& params, Outcome& outcome) {
    CAETempDesc event;
    ProcessSerialNumber self{0, kCurrentProcess};
    ASSERT_EQ(noErr, AEBuildAppleEvent('Q*lt', id, typeProcessSerialNumber, &self, sizeof self, kAutoGenerateReturnID,
                                       kAnyTransactionID, event.Ptr(), nullptr, params.c_str()))
        << params;
    // The handler is called directly and nothing is sent, so the reply it writes into has to be
    // built here, empty.
    ASSERT_EQ(noErr, AEBuildAppleEvent('aevt', 'ansr', typeNull, nullptr, 0, kAutoGenerateReturnID, kAnyTransactionID,
                                       outcome.reply.Ptr(), nullptr, ""));
    // Sort and duplicates have an ID each; the remaining IDs (clear, copy and process) share one
    // handler, which has to tell them apart by the event itself.
    const TextCommandHandler handler = id == kAESortLines              ? HandleSortLinesEvent
                                       : id == kAEProcessDuplicateLines ? HandleProcessDuplicatesEvent
                                                                        : HandleLinesContainingEvent;
    outcome.status = handler(*event.Ptr(), *outcome.reply.Ptr(), nullptr);
}

// Reads a text item and answers "(none)" when it cannot be had, so that the tests can tell an
// absent item from an empty string.
std::string TextOf(const AEDesc& record, AEKeyword key) {
    const ObjectRef<CFStringRef> text = Adopt(CAERecord::Over(record).CopyCFString(key, kAEFlagQuiet));
    return text ? CFStringGetUTF8(text.Get()) : "(none)";
}

std::string ReplyText(const Outcome& outcome) { return TextOf(*outcome.reply.Ptr(), keyDirectObject); }

// For replies whose direct object is a record. Without such a record the lookup runs on an empty
// descriptor and gives "(none)", which is what the refused cases expect.
std::string ReplyItem(const Outcome& outcome, AEKeyword key) {
    CAEDesc record;
    CAERecord::Over(*outcome.reply.Ptr()).GetParamDesc(keyDirectObject, record, typeAERecord, kAEFlagQuiet);
    return TextOf(*record.Ptr(), key);
}

// The handler's own error text, taken from the reply; "(none)" if it left no message.
std::string ErrorMessage(const Outcome& outcome) { return TextOf(*outcome.reply.Ptr(), keyErrorString); }

// The last line gains a line break of the text's own kind, so "b\ra\rc" comes back ending in a
// carriage return. With a pattern the match is the key: "y 1" sorts before "x 2", and "none",
// which has no match, comes first. In the last case the empty line stays in front although the
// order is reversed.
TEST(LineCommandEvents, SortLinesOfPlainTextAnswersInItsOwnLineBreaks) {
    struct Case {
        const char* name;
        std::string params;
        std::string reply;
    };
    const Case cases[] = {
        {"carriage returns", "'----':" + Quoted("b\ra\rc"), "a\rb\rc\r"},
        {"numeric, reversed", "'----':" + Quoted("9\n10\n100") + ", SlSO:{SDNu:true(), SrtR:true()}", "100\n10\n9\n"},
        {"case-sensitive", "'----':" + Quoted("b\nB\na") + ", SlSO:{SoCS:true()}", "a\nb\nB\n"},
        {"keys from a pattern", "'----':" + Quoted("x 2\ny 1\nnone") + ", SlSO:{SePa:" + Quoted("\\d") +
                                    ", SSSm:enum(EntL)}",
         "none\ny 1\nx 2\n"},
        {"a pattern without a mode keeps whole-line keys", "'----':" + Quoted("b\n\na") + ", SlSO:{SePa:" +
                                                               Quoted("zzz") + ", SrtR:true()}",
         "\nb\na\n"},
    };
    for (const Case& c : cases) {
        // A new Outcome per case keeps a reply from carrying over into the next one.
        Outcome outcome;
        RunEvent('SrtL', c.params, outcome);
        EXPECT_EQ(noErr, outcome.status) << c.name << ": " << ErrorMessage(outcome);
        EXPECT_EQ(c.reply, ReplyText(outcome)) << c.name;
    }
}

// Covers options that contradict each other or cannot be carried out, a pattern that does not
// compile and a missing direct object. Where a message is given, it is a part of the text the
// reply must hold.
TEST(LineCommandEvents, SortLinesRefusesWhatItCannotDo) {
    struct Case {
        const char* name;
        std::string params;
        OSErr status;
        const char* message;
    };
    const Case cases[] = {
        {"a replacement mode without a replacement", "'----':" + Quoted("a") + ", SlSO:{SePa:" + Quoted("a") +
                                                         ", SSSm:enum(SubP)}",
         errAEEventNotHandled, "replacement pattern"},
        {"an unknown saved pattern", "'----':" + Quoted("a") + ", SlSO:{SrPa:" + Quoted("no such pattern") + "}",
         errAEEventNotHandled, "saved grep pattern"},
        {"a new window for plain text", "'----':" + Quoted("b\na") + ", SlOO:{SlNw:true()}", OSErr(10003), nullptr},
        {"a broken pattern", "'----':" + Quoted("a") + ", SlSO:{SePa:" + Quoted("(") + ", SSSm:enum(EntL)}",
         OSErr(12300 + 14), nullptr},
        {"no text", "SlSO:{}", errAEDescNotFound, nullptr},
    };
    for (const Case& c : cases) {
        Outcome outcome;
        RunEvent('SrtL', c.params, outcome);
        EXPECT_EQ(c.status, outcome.status) << c.name;
        // A null message means that the status alone is checked.
        if (c.message) {
            EXPECT_NE(std::string::npos, ErrorMessage(outcome).find(c.message)) << c.name << ": " << ErrorMessage(outcome);
        }
    }
}

TEST(LineCommandEvents, ASavedPatternGivesItsStringsAndTheEventsOwnOverrideThem) {
    XQGrepPatternManager& manager = XQGrepPatternManager::Shared();
    // The manager is shared by the whole process and this test does not take the pattern out
    // again, so later tests can find it under this name.
    ASSERT_EQ(noErr, manager.AddPattern(CFSTR("Surname first"), CFSTR("(\\w+) (\\w+)"), CFSTR("\\2")));
    Outcome saved;
    // The replacement \2 makes the second word the key. "Adams" sorts before "Zorn", so Bob's line
    // moves to the front.
    RunEvent('SrtL',
        "'----':" + Quoted("Ann Zorn\nBob Adams") + ", SlSO:{SrPa:" + Quoted("Surname first") + ", SSSm:enum(SubP)}",
        saved);
    EXPECT_EQ(noErr, saved.status) << ErrorMessage(saved);
    EXPECT_EQ("Bob Adams\nAnn Zorn\n", ReplyText(saved));
    // 'SePa' replaces the saved search string; the saved replacement stays.
    Outcome overridden;
    // The new search string splits the first word after its first letter, and the saved \2 now
    // picks the rest of that word. The order therefore stays as given, which would not be so if
    // the saved search string were still in use.
    RunEvent('SrtL',
        "'----':" + Quoted("Ann Zorn\nBob Adams") + ", SlSO:{SrPa:" + Quoted("Surname first") + ", SePa:" +
            Quoted("(\\w)(\\w+)") + ", SSSm:enum(SubP)}",
        overridden);
    EXPECT_EQ(noErr, overridden.status) << ErrorMessage(overridden);
    EXPECT_EQ("Ann Zorn\nBob Adams\n", ReplyText(overridden));  // keys "nn" and "ob"
}

// By default the first line of a group stays and the later ones are the duplicates: "a\rb\ra"
// gives "a\r" and leaves "a\rb\r". With 'MAll' the first one goes too. When keys come from a
// pattern, "id 1 x" and "id 1 y" are duplicates because both have the key 1.
TEST(LineCommandEvents, ProcessDuplicateLinesAnswersBothTexts) {
    struct Case {
        const char* name;
        std::string params;
        OSErr status;
        std::string duplicates;
        std::string remainder;
    };
    const Case cases[] = {
        {"the first of each group stays", "'----':" + Quoted("a\rb\ra"), noErr, "a\r", "a\rb\r"},
        {"every line of a group", "'----':" + Quoted("a\nb\na") + ", PdDO:{MMod:enum(MAll)}", noErr, "a\na\n", "b\n"},
        {"an empty pattern is no pattern", "'----':" + Quoted("q\nq") + ", PdDO:{SePa:" + Quoted("") + "}", noErr,
         "q\n", "q\n"},
        {"keys from a pattern", "'----':" + Quoted("id 1 x\nid 1 y\nid 2") + ", PdDO:{SePa:" + Quoted("\\d") +
                                    ", MSSm:enum(EntL)}",
         noErr, "id 1 y\n", "id 1 x\nid 2\n"},
        {"an unknown mode", "'----':" + Quoted("a") + ", PdDO:{MMod:enum(Lev2)}", errAEEventNotHandled, "(none)",
         "(none)"},
        {"both clipboards", "'----':" + Quoted("a") + ", SlOO:{SlMc:true(), SlRc:true()}", errAEEventNotHandled, "(none)",
         "(none)"},
        {"a replacement mode with an empty replacement", "'----':" + Quoted("a") + ", PdDO:{SePa:" + Quoted("a") +
                                                              ", MSuP:" + Quoted("") + ", MSSm:enum(SubP)}",
         errAEEventNotHandled, "(none)", "(none)"},
        {"a new window for plain text", "'----':" + Quoted("a\na") + ", SlOO:{SlMw:true()}", OSErr(10003), "a\n",
         "a\n"},
    };
    // A refused command answers neither text, hence "(none)" twice. The new window case differs:
    // it reports its error, but both texts are still in the reply and are checked as usual.
    for (const Case& c : cases) {
        Outcome outcome;
        RunEvent('PDuL', c.params, outcome);
        EXPECT_EQ(c.status, outcome.status) << c.name << ": " << ErrorMessage(outcome);
        EXPECT_EQ(c.duplicates, ReplyItem(outcome, 'DLin')) << c.name;
        EXPECT_EQ(c.remainder, ReplyItem(outcome, 'ULin')) << c.name;
    }
}

// The modified text keeps its carriage returns and gains none at its end, while the copied lines
// end in line feeds whatever the text uses. If nothing is deleted, the modified text is the
// missing value. Deleting wins over keeping: searching for "e" with both flags leaves "banana\r",
// where keeping would have left the other two lines.
TEST(LineCommandEvents, ProcessLinesContainingAnswersTheKeptAndTheCopiedLines) {
    CClipboardManager clipboards;
    struct Case {
        const char* name;
        AEEventID id;
        std::string params;
        std::string modified;  // "(missing)" for the missing value
        std::string copied;
    };
    const std::string fruit = "'----':" + Quoted("apple\rbanana\rcherry");
    const Case cases[] = {
        {"clear: the rest in its own line breaks", 'ClrC', fruit + ", CntS:" + Quoted("an"), "apple\rcherry",
         "banana\n"},
        {"copy: nothing deleted", 'CopC', fruit + ", CntS:" + Quoted("an"), "(missing)", "banana\n"},
        {"process without options", 'ProC', fruit + ", CntS:" + Quoted("e"), "(missing)", "apple\ncherry\n"},
        {"process: delete wins over keep", 'ProC', fruit + ", CntS:" + Quoted("e") + ", SlOO:{LCDm:true(), KeMT:true()}",
         "banana\r", "apple\ncherry\n"},
        {"a case-sensitive grep pattern", 'CopC', fruit + ", CntS:" + Quoted("^[A-Z]") + ", LCGp:true(), Case:true()",
         "(missing)", ""},
        {"a case-insensitive grep pattern", 'CopC', fruit + ", CntS:" + Quoted("^[A-C]") + ", LCGp:true()",
         "(missing)", "apple\nbanana\ncherry\n"},
    };
    for (const Case& c : cases) {
        Outcome outcome;
        RunEvent(c.id, c.params, outcome);
        // A fatal check, as the reply of a failed command would not have the items read below.
        ASSERT_EQ(noErr, outcome.status) << c.name << ": " << ErrorMessage(outcome);
        CAEDesc record, modified;
        CAERecord::Over(*outcome.reply.Ptr()).GetParamDesc(keyDirectObject, record, typeAERecord, kAEFlagQuiet);
        // The wildcard type fetches the item as it was stored, so that the missing value can be
        // told from a text.
        CAERecord::Over(*record.Ptr()).GetParamDesc('MdfT', modified, typeWildCard, kAEFlagQuiet);
        if (c.modified == "(missing)") {
            DescType missing = 0;
            // The type is checked before the data is copied, because the four bytes mean a type
            // code only in a descriptor of typeType.
            ASSERT_EQ(typeType, modified.GetType()) << c.name;
            AEGetDescData(modified.Ptr(), &missing, sizeof missing);
            EXPECT_EQ(OSType('msng'), missing) << c.name;
        } else {
            EXPECT_EQ(c.modified, ReplyItem(outcome, 'MdfT')) << c.name;
        }
        // A search that matches no line still answers the item, as an empty string and not
        // "(none)".
        EXPECT_EQ(c.copied, ReplyItem(outcome, 'CpyL')) << c.name;
    }
    // An empty search string is a bad parameter, whereas leaving it out is reported as a missing
    // descriptor; the two errors must stay distinct.
    Outcome empty;
    RunEvent('ClrC', fruit + ", CntS:" + Quoted(""), empty);
    EXPECT_EQ(paramErr, empty.status);
    Outcome missing;
    RunEvent('ClrC', fruit, missing);
    EXPECT_EQ(errAEDescNotFound, missing.status);
}

}  // namespace

namespace {

// The options record of the key with the flags set.
transformtest::ParameterFiller Options(AEKeyword key, std::vector<AEKeyword> flags,
                                       std::function<void(CAERecord&)> more = {}) {
    // Captures by value, since the filler is stored in a case and called long after Options has
    // returned. The record is made anew on each call.
    return [=](CAERecord& event) {
        CAETempRecord record;
        for (AEKeyword flag : flags)
            record.PutBoolean(flag, true, 0);
        event.PutParamDesc(key, *record.Ptr(), 0);
        // An empty std::function must not be called, as it would throw; more is left out where the
        // flags are enough.
        if (more)
            more(event);
    };
}

// The undo name shows whether the document was touched. Sorting needs 'RSel' to replace the text
// and otherwise changes nothing. Clearing and keeping share one undo name. A search without a
// match leaves the text and undo alone, whereas deleting duplicates rewrites the text even if
// there are none, adding the final line feed.
TEST(LineCommandEvents, ATextObjectChangesInOneUndoStepNamedAfterTheCommand) {
    struct Case {
        const char* name;
        TextCommandHandler handler;
        AEEventID id;
        transformtest::ParameterFiller parameters;
        std::string before;
        std::string after;
        std::string undoName;
    };
    // The closure keeps just the pointer, so the text must still exist when the event is filled;
    // the string literals passed below last for the whole program.
    const auto search = [](const char* text) {
        return [=](CAERecord& event) { event.PutCFString('CntS', Adopt(CFStringCreateWithUTF8(text)).Get(), 0); };
    };
    const Case cases[] = {
        {"sort", HandleSortLinesEvent, kAESortLines, Options('SlOO', {'RSel'}), "b\na", "a\nb\n", "Sort Lines"},
        {"sort without replacing", HandleSortLinesEvent, kAESortLines, {}, "b\na", "b\na", ""},
        {"delete duplicates", HandleProcessDuplicatesEvent, kAEProcessDuplicateLines, Options('SlOO', {'DlDP'}),
         "a\nb\na", "a\nb\n", "Process Duplicates"},
        {"a text without duplicates still gains its line feed", HandleProcessDuplicatesEvent,
         kAEProcessDuplicateLines, Options('SlOO', {'DlDP'}), "a\nb", "a\nb\n", "Process Duplicates"},
        {"clear lines containing", HandleLinesContainingEvent, kAEClearLinesContaining, search("x"), "x1\ny\nx2",
         "y\n", "Process Lines Containing"},
        {"keep lines containing", HandleLinesContainingEvent, kAEProcessLinesContaining,
         Options('SlOO', {'KeMT'}, search("x")), "x1\ny\nx2", "x1\nx2\n", "Process Lines Containing"},
        {"no matching line changes nothing", HandleLinesContainingEvent, kAEClearLinesContaining, search("z"),
         "x1\ny", "x1\ny", ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own document. With a shared one, an undo name left by an earlier case
        // could show up where an empty name is expected.
        transformtest::Document document(c.before);
        const transformtest::Outcome outcome = document.Run(c.handler, c.id, c.parameters);
        EXPECT_EQ(noErr, outcome.status) << c.name;
        EXPECT_EQ(c.after, document.Text()) << c.name;
        EXPECT_EQ(c.undoName, document.UndoName()) << c.name;
    }
}

}  // namespace
