// CApplication: the commands of the application's own suite that it serves
// itself: the replacement within a string ('Q*lt'/'Repl' with 'RplS'), the
// password prompt ('Sudo'), results from text ('shwR'), the text commands
// given text or a text object, the appearance change ('appr'), the URLs of
// 'GURL' and 'Arch', the external-editor protocol ('KAHL'), and the events
// it declines ('¶erl'), the preferences window ('pref') and installing the
// command-line tools ('CmdT'). Commands whose part of the program is not here
// (the text commands that have no handler here) fail with a message that says
// so, never as a success.

#include "app/CApplication.h"

#include "compare/ASCIITransliteration.h"
#include "compare/CompareCommands.h"
#include "documents/CAEText.h"
#include "documents/CDocument.h"
#include "documents/CTextDocument.h"
#include "documents/CEditNotifier.h"
#include "find/CheckerOutput.h"
#include "find/CSearcher.h"
#include "find/TextSearchEvents.h"
#include "languages/builtin/CommandLineToolInstaller.h"
#include "prefs/window/XQPreferencesWindowController.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "remote/RemoteDocuments.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "textengine/CTextStorage.h"
#include "transforms/ChangeCase.h"
#include "transforms/EducateQuotes.h"
#include "find/MultiFileSearch.h"
#include "transforms/LineCommandEvents.h"
#include "transforms/LineNumbers.h"
#include "transforms/PrefixSuffix.h"
#include "transforms/TabConversion.h"
#include "transforms/TextViewCommandEvents.h"
#include "transforms/ZapGremlins.h"
#include "windows/XQStringEntryDialogController.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Serves the application's own Apple events by handing each to the code that does the work and
// turning the outcome into a status. HandleOwnCommandEvent tests event class and ID from top to
// bottom, and the first branch that returns ends the search, so narrower tests stand ahead of
// wider ones. Parameters are read through a CAERecord laid over the event, answers go into its
// reply, and failures found here are raised as errors instead of returned. Text commands come from
// one table that both the ID test and the dispatcher search, so the two agree on which IDs count.
constexpr DescType kOwnSuite = 'Q*lt';
constexpr AEEventID kReplaceEvent = 'Repl';
constexpr AEEventID kPasswordEvent = 'Sudo';
constexpr AEEventID kResultsFromTextEvent = 'shwR';
constexpr AEEventID kInstallToolsEvent = 'CmdT';
constexpr AEEventID kPreferencesEvent = 'pref';
constexpr DescType kAppearanceSuite = 'appr';
constexpr DescType kURLSuite = 'GURL';
constexpr DescType kArchiveURLSuite = 'Arch';
constexpr DescType kExternalEditorSuite = 'KAHL';
// Spelled as a number because the first character lies outside ASCII, where a four-character
// literal would depend on the encoding of the source; 65 72 6C are the ASCII codes of 'erl'.
constexpr DescType kDeclinedSuite = 0xA665726C;  // '¶erl' (Mac Roman pilcrow)
constexpr AEKeyword kSubjectKey = 'RplS';
constexpr AEKeyword kSearchTargetKey = 'FnIn';
constexpr AEKeyword kOptionsKey = 'Opts';
// The same four characters as kReplaceEvent in another role: this one looks up a parameter, that
// one is compared with event IDs.
constexpr AEKeyword kReplacementKey = 'Repl';
constexpr OSStatus kSubjectWithTargetErr = 13403;
constexpr OSStatus kTextConversionErr = -4960;

// A command whose part of the program this version does not have.
[[noreturn]] void RaiseUnavailable(OSStatus err, const std::string& what) {
    // The argument continues a sentence and gets its full stop here, so it has to begin with a
    // verb, as in "cannot run X from a script", and carry no punctuation at its end.
    auto message = Adopt(CFStringCreateWithUTF8("This version of Quillet " + what + "."));
    RaiseOSErrWithMessage(CODE_LOCATION, err, message.Get());
}

void RaiseIf(OSStatus err) {
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
}

// The item as text; a missing item raises errAEDescNotFound.
ObjectRef<CFStringRef> RequiredText(const CAERecord& parameters, AEKeyword key) {
    CAEDesc item;
    // Flags of 0, not kAEFlagQuiet, are what make a missing key raise.
    parameters.GetParamDesc(key, item, typeUnicodeText, 0);
    CFStringRef text = item.CopyCFString(0);
    // The item was present but yielded no string, so it gets a code different from that of a
    // missing key.
    if (!text)
        RaiseOSErr(CODE_LOCATION, kTextConversionErr);
    return Adopt(text);
}

// The search settings of 'Opts': literal with every flag off, then the record's keys.
SearchParameters OptionsOf(const CAERecord& parameters) {
    SearchParameters options;
    CAEDesc record;
    // The options are optional: with no 'Opts', or one that is not a record, the quiet flag and
    // the type test leave the defaults in force.
    if (parameters.GetParamDesc(kOptionsKey, record, typeAERecord, kAEFlagQuiet) && record.GetType() == typeAERecord)
        options.ReadFromRecord(*record.Ptr(), true);
    // Set after the record has been read, so that its keys cannot override these values.
    options.startAtTop = true;  // the whole subject
    options.selectionOnly = false;
    options.timeLimitMs = kTextSearchTimeLimitMs;  // a pattern from outside cannot stall the program
    return options;
}

// 'Q*lt'/'2asc': the text transliterated to plain ASCII, in the common
// shape of the text commands.
OSErr HandleConvertToASCIIEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    // The lambda returns nothing; the OSErr this handler returns comes from RunTextCommand, which
    // the whole command runs inside.
    return RunTextCommand([&] {
        const bool replyWanted = TextCommandReplyWanted(event);
        const TextCommandText text = TextCommandText::Read(event, target, TextCommandText::StringLineBreaks::kept);
        const std::u16string& units = text.Characters();
        bool changed = false;
        OSStatus err = noErr;
        // UniChar and char16_t are both 16-bit units, so the buffer is passed without conversion,
        // and its length counts UTF-16 units: a character outside the basic plane counts as two.
        auto converted = Adopt(CopyTextConvertedToASCII(reinterpret_cast<const UniChar*>(units.data()),
                                                        unsigned(units.size()), nullptr, &changed, &err));
        if (!converted)
            RaiseOSErr(CODE_LOCATION, err);
        // The answer is given even when nothing was converted; the changed flag tells the two
        // cases apart.
        text.Answer(reply, replyWanted, CFSTR("Convert to ASCII"), CFStringGetU16(converted.Get()), changed);
    });
}

// A text command of the suite: what it is called and its handler.
struct TextCommand {
    AEEventID id;
    const char* name;
    // May be null: the ID still counts as a text command, but running it raises an error that
    // quotes the name.
    TextCommandHandler handler;
};

// Several IDs can share a handler, as the six prefix and suffix commands do; the handler is given
// the whole event, so it can tell from the ID which was asked for. An entry here is enough for
// both IsTextCommand and HandleTextCommandEvent to recognise a command.
const TextCommand kTextCommands[] = {
    {'2asc', "Convert to ASCII", HandleConvertToASCIIEvent},
    {'AdLn', "Add Line Numbers", HandleLineNumbersEvent},
    {'RmLn', "Remove Line Numbers", HandleLineNumbersEvent},
    {'Apfx', "Add Prefix", HandlePrefixSuffixEvent},
    {'Apsx', "Add Prefix and Suffix", HandlePrefixSuffixEvent},
    {'Asfx', "Add Suffix", HandlePrefixSuffixEvent},
    {'Rpfx', "Remove Prefix", HandlePrefixSuffixEvent},
    {'Rpsx', "Remove Prefix and Suffix", HandlePrefixSuffixEvent},
    {'Rsfx', "Remove Suffix", HandlePrefixSuffixEvent},
    {'Case', "Change Case", HandleChangeCaseEvent},
    {'ClrC', "Clear Lines Containing", HandleLinesContainingEvent},
    {'CopC', "Copy Lines Containing", HandleLinesContainingEvent},
    {'CutC', "Cut Lines Containing", HandleLinesContainingEvent},
    {'ProC', "Process Lines Containing", HandleLinesContainingEvent},
    {'Detb', "Detab", HandleEntabDetabEvent},
    {'Entb', "Entab", HandleEntabDetabEvent},
    {'DumQ', "Straighten Quotes", HandleQuotesEvent},
    {'EduQ', "Educate Quotes", HandleQuotesEvent},
    {'NLE ', "Normalize Line Endings", HandleNormalizeLineEndingsEvent},
    {'PDuL', "Process Duplicate Lines", HandleProcessDuplicatesEvent},
    {'SrtL', "Sort Lines", HandleSortLinesEvent},
    {'ZapG', "Zap Gremlins", HandleZapGremlinsEvent},
    {'Shft', "Shift", HandleShiftEvent},
    {'Wrap', "Hard Wrap", HandleHardWrapEvent},
    {'Rwrp', "Rewrap", HandleRewrapEvent},
    {'RHLB', "Remove Line Breaks", HandleRemoveLineBreaksEvent},
    {'IHLB', "Add Line Breaks", HandleAddLineBreaksEvent},
    {'IQuo', "Increase Quote Level", HandleQuoteEvent},
    {'RQuo', "Decrease Quote Level", HandleQuoteEvent},
    {'SQuo', "Strip Quotes", HandleQuoteEvent},
};

// Null means that the ID is no text command. The search runs in table order, so a second entry
// with the same ID would not be reached.
const TextCommand* FindTextCommand(AEEventID id) {
    for (const TextCommand& command : kTextCommands)
        if (command.id == id)
            return &command;
    return nullptr;
}

}  // namespace

bool CApplication::IsTextCommand(AEEventID id) { return FindTextCommand(id) != nullptr; }

// Runs the text command that the event's ID selects, handing the given text object, which may be
// null, on to the handler. An unknown ID is answered as not handled and raises nothing.
int CApplication::HandleTextCommandEvent(CAEText* given, TAEServerEvent& event) {
    const TextCommand* command = FindTextCommand(event.GetEventID());
    if (!command)
        return kAEValueStatusNotHandled;
    if (command->handler) {
        // Handlers report failure by their result; raising it here means that the done status is
        // reached only after success.
        RaiseIf(command->handler(event.GetEvent(), event.GetReply(), given));
        return kAEValueStatusDone;
    }
    RaiseUnavailable(errAEEventFailed, std::string("cannot run \u201C") + command->name + "\u201D from a script");
}

void CApplication::ShowResultsFromText(TAEServerEvent& event) {
    const CAERecord& parameters = CAERecord::Over(event.GetEvent());
    const ObjectRef<CFStringRef> text = RequiredText(parameters, keyDirectObject);
    std::string bytes = CFStringGetUTF8(text.Get());
    // Turns text separated by zero bytes into lines when '0Del' is true: "a\0b\0" becomes
    // "a\nb\n". Working on bytes harms no other character, since UTF-8 uses a zero byte for U+0000
    // alone.
    if (parameters.GetBoolean('0Del', false, kAEFlagQuiet))
        std::replace(bytes.begin(), bytes.end(), '\0', '\n');
    const ObjectRef<CFStringRef> pattern = Adopt(parameters.CopyCFString('Npat', kAEFlagQuiet));
    // The folder as a file URL or as a path.
    ObjectRef<CFURLRef> folder = Adopt(parameters.CopyCFURL('CWD ', kAEFlagQuiet | kAEFlagCoercionQuiet));
    // The same key is read a second time, as a POSIX path, when it gave no URL. The final true
    // marks the path as a directory, so that relative names resolve inside the folder and not
    // beside it.
    if (!folder)
        if (auto path = Adopt(parameters.CopyCFString('CWD ', kAEFlagQuiet | kAEFlagCoercionQuiet)))
            folder = Adopt(CFURLCreateWithFileSystemPath(nullptr, path.Get(), kCFURLPOSIXPathStyle, true));
    // Without a usable folder in the event the home directory serves, or "/" when HOME is unset or
    // empty.
    if (!folder) {
        const char* home = std::getenv("HOME");
        const std::string path = home && *home ? home : "/";
        folder = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                               CFIndex(path.size()), true));
    }
    // Errors win over warnings: with both 'dErr' and 'dWrn' true the result is
    // kCheckerDefaultsToErrors, and with neither it is 0.
    const unsigned options = parameters.GetBoolean('dErr', false, kAEFlagQuiet)   ? kCheckerDefaultsToErrors
                             : parameters.GetBoolean('dWrn', false, kAEFlagQuiet) ? kCheckerDefaultsToWarnings
                                                                                  : 0u;
    auto data = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
    CFStringRef unmatched = nullptr;
    const OSErr err =
        ShowResultsFromCheckerOutput(data.Get(), folder.Get(), pattern.Get(), nullptr, options, &unmatched);
    // The string belongs to this method once it is filled in, and it has to be released before
    // RaiseIf, which would leave without doing so.
    if (unmatched)
        CFRelease(unmatched);
    RaiseIf(err);
}

// Gives done when a branch has served the event, the callee's own status for text commands and
// URLs, and -1 when no test matches, which keeps an unknown event distinct from one that is
// declined.
int CApplication::HandleOwnCommandEvent(TAEServerEvent& event) {
    const DescType suite = event.GetEventClass();
    const AEEventID id = event.GetEventID();
    const CAERecord& parameters = CAERecord::Over(event.GetEvent());
    // Has to come before the multi-file search: a 'Repl' with both 'RplS' and 'FnIn' must reach
    // ReplaceInString, which rejects the pair, and not run as a search over files.
    if (suite == kOwnSuite && id == kReplaceEvent && parameters.HasKey(kSubjectKey)) {
        ReplaceInString(event.GetEvent(), event.GetReply());
        return kAEValueStatusDone;
    }
    // A find, replace or extract over files, folders and windows: the multi-file search.
    if (suite == kOwnSuite && (id == 'Find' || id == kReplaceEvent || id == 'Extr') &&
        parameters.HasKey(kSearchTargetKey)) {
        CAETempDesc searchIn;
        // The wild card accepts the target in whatever type it was sent; interpreting it is left
        // to the search.
        parameters.GetParamDesc(kSearchTargetKey, searchIn, typeWildCard, 0);
        // A false result does not end the matter: control goes on to the tests below and, if none
        // of them matches, to -1.
        if (DoMultiFileSearchEvent(event, searchIn))
            return kAEValueStatusDone;
    }
    if (suite == kOwnSuite && id == kCompareRequestID) {
        HandleCompareRequest(event);
        return kAEValueStatusDone;
    }
    if (suite == kOwnSuite && id == kPasswordEvent) {
        PromptForPassword(event);
        return kAEValueStatusDone;
    }
    if (suite == kOwnSuite && id == kResultsFromTextEvent) {
        ShowResultsFromText(event);
        return kAEValueStatusDone;
    }
    if (suite == kOwnSuite && id == kInstallToolsEvent) {
        CFStringRef failure = nullptr;
        // Adopt takes over the failure text, so it is released when the raised error leaves this
        // scope.
        if (!InstallCommandLineTools(kCommandLineToolsMenuCommandFlags, nullptr, &failure))
            RaiseOSErrWithMessage(CODE_LOCATION, userCanceledErr, Adopt(failure).Get());
        return kAEValueStatusDone;
    }
    // This command arrives in the core event class, unlike those above it.
    if (suite == kCoreEventClass && id == kPreferencesEvent) {
        XQPreferencesWindowController::showPreferencesWindow();
        return kAEValueStatusDone;
    }
    if (suite == kOwnSuite && IsTextCommand(id))
        return HandleTextCommandEvent(nullptr, event);
    // Must precede the next test, which takes whatever else comes in the 'Arch' class and treats
    // it as a URL.
    if (suite == kArchiveURLSuite && (id == 'Ftch' || id == 'Stor')) {
        HandleRemoteFileEvent(event);  // a location record: download and open, or upload
        return kAEValueStatusDone;
    }
    if (suite == kURLSuite || suite == kArchiveURLSuite)
        return HandleGetURLEvent(event);
    if (suite == kExternalEditorSuite) {
        HandleExternalEditorEvent(&event.GetEvent());
        return kAEValueStatusDone;
    }
    if (suite == kAppearanceSuite) {
        // Listeners get the event ID through a pointer to this local, which is valid only during
        // the broadcast, so they must copy the value if they need it later.
        AEEventID changed = id;
        BroadcastMessageWithTransientData(kMsgAppearanceChanged, nullptr, &changed);
        return kAEValueStatusDone;
    }
    if (suite == kDeclinedSuite)
        return kAEValueStatusNotHandled;
    return -1;
}

// Replaces the matches in the 'RplS' string and answers with the whole resulting string. The
// request's direct object is the pattern, 'Repl' the replacement; the reply's direct object is the
// result.
void CApplication::ReplaceInString(const AppleEvent& request, AppleEvent& reply) {
    const CAERecord& parameters = CAERecord::Over(request);
    // A request works on a string or on a search target, not both, and the clash is reported
    // before any other parameter is read.
    if (parameters.HasKey(kSearchTargetKey))
        RaiseOSErr(CODE_LOCATION, kSubjectWithTargetErr);
    const SearchParameters options = OptionsOf(parameters);
    const ObjectRef<CFStringRef> subject = RequiredText(parameters, kSubjectKey);
    const ObjectRef<CFStringRef> pattern = RequiredText(parameters, keyDirectObject);
    const ObjectRef<CFStringRef> replacement = RequiredText(parameters, kReplacementKey);

    // The subject in a text of its own (line breaks made line feeds), the
    // strings unescaped in literal mode; a grep pattern is compiled, never run.
    SmartPtr<CTextStorage> text = CTextStorage::Create(nullptr);
    if (!text)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    text->SetText(subject.Get());
    CSearcher searcher;
    searcher.Parameters() = options;
    const bool literal = options.mode != kSearchModeGrep;
    RaiseIf(searcher.SetSearchString(pattern.Get(), literal, false));
    RaiseIf(searcher.SetReplaceString(replacement.Get(), literal));
    // Puts the request's options back in full before compiling, whatever the two setters above
    // left in the searcher's parameters.
    searcher.Parameters() = options;
    RaiseIf(searcher.CompileIfNeeded());
    long count = 0, selectionStart = 0, selectionEnd = 0;
    OSErr err = noErr;
    const bool replaced =
        searcher.ReplaceAllInTextStorage(text.Get(), options, 0, text->GetTextLength(), 0, 0, false, {}, &count,
                                         &selectionStart, &selectionEnd, &err);
    // Checked ahead of the count, so that a failed search is not answered as a text without
    // matches.
    RaiseIf(err);
    CAERecord& answer = CAERecord::Over(reply);
    if (!replaced || count == 0) {
        // Uses the caller's string and not the storage, whose line breaks were already made line
        // feeds: "a\rb" without a match comes back as "a\rb".
        answer.PutCFString(keyDirectObject, subject.Get(), 0);  // unchanged, line breaks and all
        return;
    }
    OSStatus copyErr = noErr;
    ObjectRef<CFStringRef> result = Adopt(text->CopyTextRange(0, text->GetTextLength(), &copyErr));
    // The copy can fail with copyErr still 0; memFullErr then stands in, because raising 0 would
    // report no error.
    if (!result)
        RaiseOSErr(CODE_LOCATION, copyErr ? copyErr : OSStatus(memFullErr));
    answer.PutCFString(keyDirectObject, result.Get(), 0);
}

void CApplication::PromptForPassword(TAEServerEvent& event) {
    const CAERecord& parameters = CAERecord::Over(event.GetEvent());
    // The prompt may be left out; the dialog is then given null.
    ObjectRef<CFStringRef> prompt = Adopt(parameters.CopyCFString(keyDirectObject, kAEFlagQuiet));
    XQStringEntryDialogController* dialog =
        XQStringEntryDialogController::passwordEntryDialogController(prompt.Get(), CFSTR("OK"), nullptr, nullptr);
    if (!dialog)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    AppleEvent& reply = event.GetReply();
    // The reply is captured by reference, so the password goes straight into the event's own
    // reply, which outlives the modal run.
    const OSStatus status = dialog->runModal([&reply](CFStringRef entered) {
        if (entered)  // an empty password too; nothing when cancelled
            CAERecord::Over(reply).PutCFStringOrEmpty(keyDirectObject, entered, 0);
    });
    RaiseIf(status);
}
