// CTextView: text filters applied to the selection, speech, the numeric
// keypad, the Emacs variables block and writing the selection to a file.

#include "textview/CTextView.h"

#include "AppKit/SavePanel.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/FileErrors.h"
#include "Foundation/NSNotification.h"
#include "Posix/ChildProcess.h"
#include "documents/CTextDocument.h"
#include "documents/EmacsVariables.h"
#include "documents/LineBreakUtilities.h"
#include "documents/TextFileReader.h"
#include "documents/TextFileWriter.h"
#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "textview/EmacsBlockController.h"
#include "windows/AlertSheets.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <strings.h>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs the view's text through outside programs and writes it out. A filter or text factory takes
// the selection, or the whole text when nothing is selected, and its result goes back over the
// same range through ReplaceRange once the run has succeeded; a failed run leaves the text alone.
// Speech feeds the same text to a synthesizer on a detached thread, which shares only a flag and a
// stop handle with the view. Sheet answers may arrive late, so they hold on to the storage and
// look up the view again. Keypad keys become key commands or typed characters according to one
// static switch.
const CFStringRef kScriptingUndo = CFSTR("Scripting");
const CFStringRef kEmacsBlockUndo = CFSTR("Insert Emacs Local Variables");
// ApplyFilterFile waits for the program, so this bounds how long a filter can hold up the caller;
// running out of time comes back as errAETimeout.
constexpr std::chrono::milliseconds kFilterTimeLimit{30000};
// 64 shifted left by 20 is 67,108,864 bytes (64 MiB); a filter that writes more ends with
// memFullErr and its output is dropped.
constexpr size_t kFilterOutputLimit = size_t(64) << 20;
constexpr std::chrono::seconds kSpeechStopLimit{2};

// Converts in two passes: the first has no buffer and only measures, the second fills a string of
// that size. Characters that have no UTF-8 form, such as an unpaired surrogate, become '?', so the
// conversion does not stop halfway.
std::string UTF8Of(CFStringRef text) {
    const CFIndex length = CFStringGetLength(text);
    CFIndex needed = 0;
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false, nullptr, 0, &needed);
    std::string bytes(size_t(needed), '\0');
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false,
                     reinterpret_cast<UInt8*>(bytes.data()), needed, &needed);
    bytes.resize(size_t(needed));
    return bytes;
}

// Compares without regard to case, so "SCPT" matches "scpt"; a URL without an extension matches
// nothing.
bool HasExtension(CFURLRef url, const CFStringRef* extensions, size_t count) {
    ObjectRef<CFStringRef> extension = Adopt(CFURLCopyPathExtension(url));
    if (!extension)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (CFStringCompare(extension.Get(), extensions[i], kCFCompareCaseInsensitive) == kCFCompareEqualTo)
            return true;
    return false;
}

// The selected text, or the whole text when nothing is selected, and its
// range (+1); null with *status when the text cannot be copied.
CFStringRef CopySelectionOrWholeText(CTextView* view, SInt32* start, SInt32* end, OSStatus* status) {
    view->GetSelection(start, end);
    // An empty selection is widened here, and the caller sees the widened range. Filters rely on
    // this, since they later replace exactly start to end.
    if (*start == *end) {
        *start = 0;
        *end = view->GetTextStorage()->GetTextLength();
    }
    *status = noErr;
    ObjectRef<CFStringRef> all = Adopt(view->GetTextStorage()->CopyText(status));
    if (!all) {
        // A null copy without an error code is turned into memFullErr, so callers can return
        // *status on null without reporting success by mistake.
        if (*status == noErr)
            *status = memFullErr;
        return nullptr;
    }
    return CFStringCreateWithSubstring(nullptr, all.Get(), CFRangeMake(*start, *end - *start));
}

// Scripts and workflows need components this system does not have.
bool NeedsScriptingComponent(CFURLRef url) {
    static const CFStringRef kExtensions[] = {CFSTR("scpt"), CFSTR("applescript"), CFSTR("scptd"),
                                              CFSTR("workflow")};
    return HasExtension(url, kExtensions, std::size(kExtensions));
}

bool IsTextFactory(CFURLRef url) {
    static const CFStringRef kExtensions[] = {CFSTR("textfactory")};
    return HasExtension(url, kExtensions, std::size(kExtensions));
}

// A program the filter menu can run: executable, or a script that names
// its interpreter on a "#!" line (which is then run for it, with the
// script's path as its one argument).
bool FilterArguments(const std::string& path, std::vector<std::string>* arguments) {
    // *arguments is written only on the paths that return true. Directories and other things that
    // are not regular files are turned down first, because a directory can pass the X_OK test too.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // An executable file gets no further look: it is started by its own path, and a "#!" line in
    // it is left to the system.
    if (::access(path.c_str(), X_OK) == 0) {
        *arguments = {path};
        return true;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    // Zero-filled so that line[1] can be read even after a one-character line. fgets takes at most
    // 255 bytes, so a longer first line is cut there.
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read || line[0] != '#' || line[1] != '!')
        return false;
    std::string interpreter(line + 2);
    // Takes off the line end, including the '\r' of a CRLF file, which would otherwise become part
    // of the last word.
    while (!interpreter.empty() && (interpreter.back() == '\n' || interpreter.back() == '\r'))
        interpreter.pop_back();
    const size_t first = interpreter.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    interpreter.erase(0, first);
    std::vector<std::string> words;
    // Splits at runs of blanks, with no quoting. For "#! /usr/bin/env python3" in /tmp/f.py the
    // words are "/usr/bin/env" and "python3", and the path added below makes the third argument
    // "/tmp/f.py".
    for (size_t at = 0; at < interpreter.size();) {
        const size_t end = interpreter.find_first_of(" \t", at);
        words.push_back(interpreter.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = interpreter.find_first_not_of(" \t", end);
        if (at == std::string::npos)
            break;
    }
    // The interpreter must be an absolute path; a bare name such as "python3" is refused and not
    // searched for on PATH.
    if (words.empty() || words[0].empty() || words[0][0] != '/')
        return false;
    words.push_back(path);
    *arguments = std::move(words);
    return true;
}

// Folds the ways a child can end into one status. Only a normal exit with status 0 is noErr; a
// program that is missing gives fnfErr, while a non-zero exit, a signal or a stop all give ioErr.
OSStatus StatusOfRun(const ChildProcessResult& run) {
    switch (run.ending) {
    case ChildEnding::kNotStarted: return run.error == ENOENT ? OSStatus(fnfErr) : OSStatus(ioErr);
    case ChildEnding::kTimedOut: return errAETimeout;
    case ChildEnding::kOutputTooLarge: return memFullErr;
    case ChildEnding::kFailed:
    case ChildEnding::kSignalled:
    case ChildEnding::kStopped: return ioErr;
    case ChildEnding::kExited: return run.exitStatus == 0 ? OSStatus(noErr) : OSStatus(ioErr);
    }
    return ioErr;
}

// The synthesizer program on PATH, or empty.
std::string FindSynthesizer() {
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    // The name is the outer loop, so spd-say in the last PATH folder still wins over espeak-ng in
    // the first.
    for (const char* name : {"spd-say", "espeak-ng"}) {
        std::string list(path);
        // Walks the colon-separated list. In "/bin::/usr/bin" the entries start at 0, 5 and 6; the
        // one at 5 is empty and is skipped by the end > at test. After the last entry, at is one
        // past the size, which ends the loop.
        for (size_t at = 0; at <= list.size();) {
            size_t end = list.find(':', at);
            if (end == std::string::npos)
                end = list.size();
            const std::string candidate = list.substr(at, end - at) + "/" + name;
            if (end > at && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            at = end + 1;
        }
    }
    return {};
}

// Without a preference manager each setting reads as false.
bool BoolPref(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBoolean(key);
}

// The keypad's cursor keys: Mac character code and whether the line modifier is added.
struct KeypadMove {
    UInt32 keyCode;
    UInt16 character;
    bool lineModifier;
};
// Two keys may share a character and differ only in the modifier: 88 gives 29 as it is, 83 gives
// 29 with the line modifier added. A character of 0 would not work here, since HandleNumericKeypad
// takes 0 to mean no match.
constexpr KeypadMove kKeypadMoves[] = {
    {71, 8, false},  {83, 29, true}, {84, 31, false}, {85, 12, false}, {86, 28, false},
    {87, 3, false},  {88, 29, false}, {89, 28, true},  {91, 30, false}, {92, 11, false},
};

}  // namespace

// Static, so switching it in one view changes the keypad for all of them.
bool CTextView::sNumericKeypadMovesCursor = false;

// ---------------------------------------------------------------------------
// Filters

OSStatus CTextView::ApplyFilterFile(CFURLRef file) {
    if (!file)
        return paramErr;
    // Stored before the checks below, so the file is remembered even when it is then declined or
    // its run fails.
    fLastAppliedFileURL = ObjectRef<CFURLRef>(file);
    if (NeedsScriptingComponent(file))
        return errAEEventNotHandled;
    if (IsTextFactory(file)) {
        if (CanApplyTextFactory())
            return ApplyTextFactory(file);
        PlayAlertSound();
        return noErr;
    }
    char path[PATH_MAX];
    // Fails when the path does not fit into PATH_MAX bytes.
    if (!CFURLGetFileSystemRepresentation(file, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return paramErr;
    std::vector<std::string> arguments;
    if (!FilterArguments(path, &arguments)) {
        PlayAlertSound();
        return noErr;
    }
    // Checked before the program is started, so a filter is not run for a text that could not take
    // its result.
    if (!CanModifyText())
        return errAENotModifiable;
    SInt32 start = 0, end = 0;
    OSStatus status = noErr;
    ObjectRef<CFStringRef> input = Adopt(CopySelectionOrWholeText(this, &start, &end, &status));
    if (!input)
        return status;
    // Run returns once the program has ended or hit a limit. Standard error is discarded, so a
    // filter's messages cannot end up in the text.
    const ChildProcessResult run = ChildProcess(arguments)
                                       .SetStandardInput(UTF8Of(input.Get()))
                                       .SetStandardError(ChildStream::kDiscard)
                                       .SetTimeLimit(kFilterTimeLimit)
                                       .SetOutputLimit(kFilterOutputLimit)
                                       .Run();
    if (OSStatus failed = StatusOfRun(run))
        return failed;
    // Null when the bytes are not valid UTF-8, and the text then stays as it was. Empty output is
    // valid and replaces the range with nothing.
    ObjectRef<CFStringRef> output = Adopt(CFStringCreateWithBytes(
        nullptr, reinterpret_cast<const UInt8*>(run.standardOutput.data()), CFIndex(run.standardOutput.size()),
        kCFStringEncodingUTF8, false));
    if (!output)
        return coreFoundationUnknownErr;
    return ReplaceRange(output.Get(), start, end, kScriptingUndo, true);
}

bool CTextView::CanApplyTextFactory() { return CanModifyText() && GetTextStorage()->GetTextLength() > 0; }

namespace {
// One applier for the whole program, not one for each view. While it is null, ApplyTextFactory
// shows an alert and does nothing else.
CTextView::TextFactoryApplier gTextFactoryApplier = nullptr;
const CFStringRef kTextFactoryUndo = CFSTR("Text Factory");
}  // namespace

void CTextView::SetTextFactoryApplier(TextFactoryApplier applier) { gTextFactoryApplier = applier; }

// Shows its own alert when no applier is set or when the applier fails, then returns
// userCanceledErr, so a caller that stays silent on that code does not report the problem twice. A
// failure to copy the text is returned as it is, without an alert.
OSStatus CTextView::ApplyTextFactory(CFURLRef factory) {
    if (factory)
        fLastAppliedFileURL = ObjectRef<CFURLRef>(factory);
    if (!gTextFactoryApplier || !factory) {
        ShowErrorAlertWithMessage(unimpErr, NSSTR("Text factories are not available in this version of Quillet."));
        return userCanceledErr;
    }
    SInt32 start = 0, end = 0;
    OSStatus status = noErr;
    ObjectRef<CFStringRef> input = Adopt(CopySelectionOrWholeText(this, &start, &end, &status));
    if (!input)
        return status;
    CFStringRef made = nullptr, said = nullptr;
    status = gTextFactoryApplier(factory, input.Get(), &made, &said);
    // The applier hands over both strings, and both are adopted before the status is looked at, so
    // they are released on each path, including a failure that also produced output.
    ObjectRef<CFStringRef> output = Adopt(made), message = Adopt(said);
    if (status != noErr) {
        // A message that comes with userCanceledErr is shown under ioErr, so the alert carries an
        // error code and not a cancellation.
        if (message)
            ShowErrorAlertWithMessage(status == userCanceledErr ? OSStatus(ioErr) : status, (NSString*)message.Get());
        else
            ShowErrorAlert(status);
        return userCanceledErr;
    }
    // No output or unchanged output ends here without a call to ReplaceRange, so the text is not
    // touched for nothing.
    if (!output || CFEqual(output.Get(), input.Get()))
        return noErr;
    return ReplaceRange(output.Get(), start, end, kTextFactoryUndo, true);
}

// ---------------------------------------------------------------------------
// Speech

bool CTextView::CanSpeak() { return !FindSynthesizer().empty(); }

// Starts speaking and returns at once; a second call while speech goes on does nothing and returns
// noErr.
OSStatus CTextView::SpeakText() {
    if (IsSpeaking())
        return noErr;
    const std::string synthesizer = FindSynthesizer();
    if (synthesizer.empty())
        return unimpErr;
    SInt32 start = 0, end = 0;
    OSStatus status = noErr;
    ObjectRef<CFStringRef> text = Adopt(CopySelectionOrWholeText(this, &start, &end, &status));
    if (!text) {
        PlayAlertSound();
        return status;
    }
    // The text goes on standard input, never on the command line.
    std::vector<std::string> arguments = {synthesizer};
    // The two programs need different options to read standard input. For spd-say, -w also keeps
    // the process alive until the text has been spoken, so the speaking flag does not drop too
    // early.
    if (synthesizer.size() >= 7 && synthesizer.compare(synthesizer.size() - 7, 7, "spd-say") == 0)
        arguments.insert(arguments.end(), {"-w", "-e"});
    else
        arguments.push_back("--stdin");
    // Each run gets a new flag and stop handle. A thread left over from an earlier run still holds
    // its own pair and cannot clear the flag of this one.
    fSpeaking = std::make_shared<std::atomic<bool>>(true);
    fSpeechStop = std::make_shared<ChildStopHandle>();
    // The thread owns what it uses, so it may outlive the view.
    std::thread([flag = fSpeaking, stop = fSpeechStop, arguments, input = UTF8Of(text.Get())] {
        ChildProcess(arguments)
            .SetStandardInput(input)
            .SetStandardOutput(ChildStream::kDiscard)
            .SetStandardError(ChildStream::kDiscard)
            .SetTimeLimit(std::chrono::minutes(30))
            .SetStopHandle(stop)
            .Run();
        // Cleared only after Run has returned, whether the speech finished, was stopped or failed
        // to start, so IsSpeaking does not stay true after a failure.
        flag->store(false);
    }).detach();
    return noErr;
}

// Asks the child to stop, then polls the flag every 10 ms for at most 2 seconds. It can therefore
// return while the thread is still winding down, which the thread allows for by owning its data.
void CTextView::WaitForSpeechToStop() {
    if (!IsSpeaking())
        return;
    fSpeechStop->Stop();
    const auto giveUp = std::chrono::steady_clock::now() + kSpeechStopLimit;
    while (fSpeaking->load() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// ---------------------------------------------------------------------------
// Numeric keypad

void CTextView::LoadNumericKeypadPreference() {
    sNumericKeypadMovesCursor = BoolPref(CFSTR("UseNumericKeypadForCursorMovement"));
}

// Three outcomes: Option with key 71 flips the cursor switch, a mapped key or control character
// goes to HandleKeyDown, and the rest is typed. Command with a typed character is returned as not
// handled.
OSErr CTextView::HandleNumericKeypad(EventRef, UniChar character, UInt32 keyCode, UInt32 modifiers) {
    constexpr UInt32 kClearKey = 71;
    // A pending URL check is dropped on each keypad key, before it is known what the key does.
    if (fURLCheckTimer) {
        delete fURLCheckTimer;
        fURLCheckTimer = nullptr;
    }
    if ((modifiers & optionKey) && keyCode == kClearKey) {
        sNumericKeypadMovesCursor = !sNumericKeypadMovesCursor;
        if (CPrefManager* prefs = CPrefManager::Shared())
            prefs->SetBoolean(CFSTR("UseNumericKeypadForCursorMovement"), sNumericKeypadMovesCursor);
        // The wording is the reverse of the flag: when the keypad moves the cursor, Num Lock is
        // reported as off.
        auto description = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Num Lock is %@."),
                                                          sNumericKeypadMovesCursor ? CFSTR("off") : CFSTR("on")));
        NSNotificationCenter::defaultCenter()->postNotificationName(
            const_cast<NSString*>(CFSTR("Numeric Keypad Toggle")), const_cast<NSString*>(description.Get()));
        return noErr;
    }
    // 0 stands for no key command; the character is then looked at by itself below.
    UInt16 code = 0;
    if (sNumericKeypadMovesCursor)
        for (const KeypadMove& move : kKeypadMoves)
            if (move.keyCode == keyCode) {
                code = move.character;
                if (move.lineModifier) {
                    const bool exchanged = BoolPref(CFSTR("ExchangeCommandAndOptionHorizontal"));
                    // Command and Option are both cleared before one is set, so exactly one
                    // remains and Shift and the others survive. Key 83 with Shift and Option
                    // becomes Shift and Command, or stays Shift and Option when the two are
                    // exchanged.
                    modifiers = (modifiers & ~(cmdKey | optionKey)) | (exchanged ? optionKey : cmdKey);
                }
            }
    // Control characters and Delete (127) are commands, not text, and must not reach
    // TypeCharacter.
    if (!code && (character < 32 || character == 127))
        code = character;
    if (code) {
        OSStatus status = noErr;
        // A false result alone is not an error; only false together with a status is passed on.
        if (!HandleKeyDown(code, modifiers, &status) && status != noErr)
            return OSErr(status);
        return noErr;
    }
    if (modifiers & cmdKey)
        return eventNotHandledErr;
    return OSErr(TypeCharacter(character, modifiers));
}

// ---------------------------------------------------------------------------
// Emacs variables block

CFStringRef CTextView::CopyEmacsBlockText(UInt32 flags, OSErr* err) {
    if (err)
        *err = noErr;
    CAETempRecord record;
    GetDisplayProperties(&record);
    OSStatus status = noErr;
    ObjectRef<CFStringRef> block = Adopt(CreateEmacsVariablesBlock(flags, &record, &status));
    if (!block) {
        if (err)
            *err = OSErr(status != noErr ? status : paramErr);
        return nullptr;
    }
    CFStringRef commented = CommentBlockForLanguage(block.Get(), fTextStorage->GetLanguageCode());
    if (!commented && err)
        *err = -4960;
    return commented;
}

OSStatus CTextView::InsertEmacsBlockWithFlags(UInt32 flags) {
    // At least one kind of content must be asked for; kEmacsBlockAtEnd says only where the block
    // goes and is refused alone.
    if (!(flags & (kEmacsBlockEditorOptions | kEmacsBlockDisplayOptions | kEmacsBlockFontAndTabs)))
        return paramErr;
    OSErr err = noErr;
    ObjectRef<CFStringRef> block = Adopt(CopyEmacsBlockText(flags, &err));
    if (!block)
        return err;
    // At the end: before the text's final line break, or after its last
    // character when it has none.
    const SInt32 length = TextLength();
    SInt32 at = 0;
    // For "a\nb\n" the length is 4 and the block goes in at 3; for "a\nb" it goes in at 3, the
    // very end. The length test keeps CharAt from being asked for -1 in an empty text.
    if (flags & kEmacsBlockAtEnd)
        at = length > 0 && CharAt(length - 1) == '\n' ? length - 1 : length;
    return ReplaceRange(block.Get(), at, at, kEmacsBlockUndo, false);
}

OSStatus CTextView::InsertEmacsBlock() {
    // The answer goes to the view that shows the text then (this one may have gone).
    return EmacsBlockController::Run(CView::GetWindow(), [kept = SmartPtr<CTextStorage>(fTextStorage.Get())](UInt32 flags) {
        // No view may show the text any more by now; the answer is then dropped.
        if (CTextView* view = FindLiveViewOfStorage(kept.Get()))
            if (OSStatus status = view->InsertEmacsBlockWithFlags(flags))
                Exception(CODE_LOCATION, status).Log(false);
    });
}

// ---------------------------------------------------------------------------
// Writing the selection

OSStatus CTextView::WriteSelectionToFile(const char* path, bool replace) {
    if (!path || !*path)
        return paramErr;
    struct stat info {};
    // lstat does not follow links, so a symbolic link counts as an existing file even when its
    // target is gone.
    if (!replace && ::lstat(path, &info) == 0)
        return dupFNErr;
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    OSStatus status = noErr;
    ObjectRef<CFStringRef> all = Adopt(fTextStorage->CopyText(&status));
    if (!all)
        return status != noErr ? status : OSStatus(memFullErr);
    std::vector<UniChar> chars(size_t(end - start));
    CFStringGetCharacters(all.Get(), CFRangeMake(start, end - start), chars.data());
    const int style = fDocument ? fDocument->GetLineBreakStyle() : 1;
    UInt32 units = 0;
    ObjectRef<CFDataRef> encoded =
        Adopt(EncodeTextWithLineBreaks(chars.data(), UInt32(chars.size()), style, &units, &status));
    if (!encoded)
        return status != noErr ? status : OSStatus(memFullErr);
    // Only the low 16 bits come from the document. The bits above hold the compression, which is
    // set below from the new file's name, so a selection from a compressed document saved as
    // "part.txt" is written plain.
    UInt32 format = fDocument ? fDocument->GetSaveFormat() & 0xFFFF : UInt32(kTextFileKindUTF8);
    // A part of a text need not be a complete property list, so the selection is written as text
    // instead.
    if (format == kTextFileKindBinaryPropertyList)
        format = kTextFileKindUTF8WithBOM;
    const std::string name(path);
    auto endsWith = [&](const char* suffix) {
        const size_t n = std::strlen(suffix);
        return name.size() > n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
    };
    if (endsWith(".gz") || endsWith(".gzip"))
        format |= 0x10000;
    else if (endsWith(".bz2"))
        format |= 0x20000;
    const TextEncoding encoding = fDocument ? fDocument->GetTextEncoding() : kCFStringEncodingUTF8;
    const auto* text = reinterpret_cast<const UniChar*>(CFDataGetBytePtr(encoded.Get()));
    // The whole conversion is tried before anything is written, so that an
    // existing file stays as it is when the selection cannot be written.
    TextFileConversionRecord record;
    if (OSErr err = CheckTextFileConversion(text, long(units), format, nullptr, encoding, &record))
        return err;
    ObjectRef<CFURLRef> url = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path), CFIndex(name.size()), false));
    return WriteTextToURL(text, long(units), format, url.Get(), encoding);
}

// The name offered for the selection: the document's name with "\u00A7"
// before its extension ("notes.\u00A7.txt", "notes.\u00A7").
static std::string SuggestedSelectionName(CTextDocument* document) {
    std::string name = "untitled";
    if (document)
        if (auto display = Adopt(document->CopyDisplayName()))
            name = UTF8Of(display.Get());
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return name + ".\u00A7";
    return name.substr(0, dot) + ".\u00A7" + name.substr(dot);
}

OSStatus CTextView::SaveSelectionToNewFile() {
    std::string folder;
    if (fDocument)
        if (auto location = Adopt(fDocument->CopyLocationString())) {
            const std::string path = UTF8Of(location.Get());
            if (const size_t slash = path.rfind('/'); slash != std::string::npos)
                folder = path.substr(0, slash);
        }
    SavePanelChoice choice;
    // Leaving the panel without a choice is no error; the caller gets noErr and nothing is
    // written.
    if (!RunFileSavePanel(folder, SuggestedSelectionName(fDocument), &choice, "Save Selection"))
        return noErr;
    // The panel's answer on replacing is passed on, so without that consent a file that exists at
    // the path is reported with dupFNErr.
    const OSStatus status = WriteSelectionToFile(choice.path.c_str(), choice.replace);
    if (status != noErr)
        ShowErrorAlert(status);
    return status;
}

// ---------------------------------------------------------------------------
// Resetting the display settings

OSStatus CTextView::ConfirmResetDisplaySettings() {
    constexpr SInt16 kResetStrings = 213;
    auto message = Adopt(CFStringCreateFromStringListResource(nullptr, kResetStrings, 73));
    auto informative = Adopt(CFStringCreateFromStringListResource(nullptr, kResetStrings, 74));
    auto reset = Adopt(CFStringCreateFromStringListResource(nullptr, kResetStrings, 75));
    // All three strings are needed before the sheet opens; a missing or empty one ends with -4960
    // rather than a sheet with a blank text or button.
    for (CFStringRef text : {message.Get(), informative.Get(), reset.Get()})
        if (!text || CFStringGetLength(text) == 0)
            return -4960;
    // The answer goes to the view that shows the text then; the storage is
    // kept until the answer came.
    auto* kept = new SmartPtr<CTextStorage>(fTextStorage.Get());
    const OSStatus status = BeginAlertSheetWithCallback(
        kAlertCautionAlert, message.Get(), reset.Get(), kAlertDefaultTitle, nullptr, CView::GetWindow(),
        [](OSType button, UInt32, void* data) {
            // The callback takes over the pointer made below and frees it on return, whichever
            // button was chosen and whether or not a view is found.
            std::unique_ptr<SmartPtr<CTextStorage>> storage(static_cast<SmartPtr<CTextStorage>*>(data));
            if (CTextView* view = FindLiveViewOfStorage(storage->Get()))
                view->ResetDisplaySettings(button);
        },
        0, kept, informative.Get());
    // When the sheet did not open, no callback will free the pointer, so it is freed here.
    if (status != noErr)
        delete kept;
    return status;
}
