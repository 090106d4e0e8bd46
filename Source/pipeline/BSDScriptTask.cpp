/*
 * Turns a script's text into a running program and collects what it prints. Run loads fCommand
 * with the interpreter, its words, the script's file and the task's arguments, executes it, then
 * keeps the exit status and signal for the output methods. With a terminal flag it writes a shell
 * command file instead and captures nothing. Where fDocument is set, it takes precedence over
 * fFile. PrepareScriptFile may leave a copy's path in fTemporaryFile, which CopyDecoded needs to
 * name the script in the output, so the output methods belong after Run.
 */
#include "pipeline/BSDScriptTask.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFDate.h"
#include "documents/CTextDocument.h"
#include "documents/LineBreakUtilities.h"
#include "documents/MAEDocManager.h"
#include "documents/TextFileWriter.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/FileTypeTests.h"
#include "foundation/FileUtilities.h"
#include "foundation/StProgressController.h"
#include "foundation/StringEscaping.h"
#include "pipeline/ScriptOutput.h"
#include "pipeline/TemporaryFileRegistry.h"
#include "scripting/ProcessUtilities.h"
#include "textengine/CTextStorage.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// How much of a script file is read to find its "#!" line.
constexpr std::streamsize kScriptHeadBytes = 65536;
// Limit for base name, extension and suffix together, in UTF-16 units; the time stamp and the dot
// before the extension come on top of it.
constexpr CFIndex kMostTemporaryNameLength = 241;
const CFStringRef kSaveBeforeRunningKey = CFSTR("RunScriptPrefs_SaveBeforeRunning");

// A carriage return alone ends the line too, so text with any of these line break styles gives the
// same "#!" line.
bool IsLineBreak(UniChar c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x85; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Adjacent blanks give empty words, which the caller has to skip: "a  b" becomes "a", "" and "b".
// The list starts with one empty word so that back() is valid from the first character.
std::vector<std::string> SplitAtBlanks(const std::string& line) {
    std::vector<std::string> words(1);
    for (char c : line) {
        if (IsBlank(c))
            words.emplace_back();
        else
            words.back() += c;
    }
    return words;
}

// Relative paths are refused, so no search path or working directory decides what runs. The
// error_code overload makes a missing or unreadable path answer false instead of throwing.
// Symbolic links are followed, and whether the file is executable is not tested here.
bool IsInterpreterFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && path[0] == '/' && std::filesystem::is_regular_file(path, error);
}

// The bytes as UTF-8 text, else as Mac OS Roman (which every byte is) (+1).
CFStringRef CopyDecodedBytes(const std::string& bytes) {
    const auto* data = reinterpret_cast<const UInt8*>(bytes.data());
    if (CFStringRef text = CFStringCreateWithBytes(nullptr, data, CFIndex(bytes.size()), kCFStringEncodingUTF8, false))
        return text;
    // Reached when the bytes are not valid UTF-8; the whole text is then read as Mac OS Roman,
    // never a mixture of the two.
    return CFStringCreateWithBytes(nullptr, data, CFIndex(bytes.size()), kCFStringEncodingMacRoman, false);
}

CFURLRef CopyFileURL(const std::string& path) {
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), false);
}

// Makes one word for a shell command line. When quoting fails it answers an empty quoted word, so
// the words after it keep their positions.
std::string QuotedWord(const std::string& word) {
    auto text = Adopt(CFStringCreateWithUTF8(word));
    auto quoted = Adopt(CFStringCreateShellQuotedWord(nullptr, text));
    return quoted ? CFStringGetUTF8(quoted) : std::string("''");
}

std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// The name without its extension, the extension ("" without one).
void SplitExtension(const std::string& name, std::string* base, std::string* extension) {
    // Only the last dot counts, so "a.tar.gz" gives "a.tar" and "gz". A leading dot does not start
    // an extension: ".profile" is all base.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        *base = name;
        extension->clear();
    } else {
        *base = name.substr(0, dot);
        *extension = name.substr(dot + 1);
    }
}

// The leading characters of a UTF-8 text (whole code points).
std::string FirstCharacters(const std::string& text, CFIndex count) {
    auto string = Adopt(CFStringCreateWithUTF8(text));
    if (!string || CFStringGetLength(string) <= count)
        return text;
    auto head = Adopt(CFStringCreateWithSubstring(nullptr, string, CFRangeMake(0, count)));
    return CFStringGetUTF8(head);
}

// Counts UTF-16 units, as CFString does; text that makes no CFString is counted in bytes.
CFIndex CharacterCount(const std::string& text) {
    auto string = Adopt(CFStringCreateWithUTF8(text));
    return string ? CFStringGetLength(string) : CFIndex(text.size());
}

}  // namespace

// On failure neither output is touched. Both spellings are taken: "#!/bin/sh -e" gives "/bin/sh"
// and the word "-e", while "#! /usr/bin/env python3" gives "/usr/bin/env" and "python3".
OSStatus ParseShebangLine(CFStringRef text, std::string* interpreter, std::vector<std::string>* words) {
    if (!text || CFStringGetLength(text) < 2 || CFStringGetCharacterAtIndex(text, 0) != '#' ||
        CFStringGetCharacterAtIndex(text, 1) != '!')
        return kNoShebangLineErr;
    CFIndex end = 0;
    while (end < CFStringGetLength(text) && !IsLineBreak(CFStringGetCharacterAtIndex(text, end)))
        ++end;
    auto line = Adopt(CFStringCreateWithSubstring(nullptr, text, CFRangeMake(0, end)));
    const std::vector<std::string> all = SplitAtBlanks(CFStringGetUTF8(line));
    size_t index = 0;
    // Steps over a "#!" standing alone and the empty words from repeated blanks, stopping at the
    // word that holds the path.
    while (index < all.size() && (all[index].empty() || all[index] == "#!"))
        ++index;
    if (index == all.size())
        return kNoInterpreterErr;
    std::string path = all[index];
    // Without a blank after it, the "#!" is still attached to the path and has to come off before
    // the file test.
    if (path.compare(0, 2, "#!") == 0)
        path.erase(0, 2);
    if (!IsInterpreterFile(path))
        return kNoInterpreterErr;
    if (interpreter)
        *interpreter = path;
    if (words) {
        words->clear();
        // Quotes have no meaning on this line: each run of blanks separates two words, whatever
        // surrounds it.
        for (size_t i = index + 1; i < all.size(); ++i)
            if (!all[i].empty())
                words->push_back(all[i]);
    }
    return noErr;
}

// --- Construction -----------------------------------------------------------------------------

BSDScriptTask::BSDScriptTask(CTextDocument* document) : fDocument(document) {}

// When no file reference can be made, the task keeps the path but is neither a program nor tied to
// a document; the later attempt to read the file reports the error.
BSDScriptTask::BSDScriptTask(std::string file) : fFile(std::move(file)) {
    FSRef ref{};
    if (_FSPathMakeRef(fFile, 0, &ref, nullptr) != noErr)
        return;
    fFileIsProgram = FSRefIsMachOExecutableWithInfo(&ref);
    // An open script runs with the text its window shows, saved or not.
    AEValue* open = nullptr;
    if (FindOpenDocumentByFSRef(&ref, &open)) {
        SmartPtr<AEValue> held(open);
        // The smart pointer holds its own reference by now, so this gives back the one from the
        // lookup and the object stays alive through the cast below.
        open->Release();
        if (auto* document = dynamic_cast<CTextDocument*>(open))
            fDocument = SmartPtr<CTextDocument>(document);
    }
}

// Deletes no file: a copy or command file stays on disk after the task is gone, because the
// terminal may still have to read it.
BSDScriptTask::~BSDScriptTask() = default;

void BSDScriptTask::AddArgument(CFStringRef argument) {
    fArguments.push_back(argument ? CFStringGetUTF8(argument) : std::string());
}

void BSDScriptTask::AddArgumentPair(CFStringRef option, CFStringRef value) {
    AddArgument(option);
    AddArgument(value);
}

// --- Queries ----------------------------------------------------------------------------------

CFStringRef BSDScriptTask::CopyScriptName() const {
    if (fDocument)
        return fDocument->CopyDisplayName();
    if (fFile.empty())
        return nullptr;
    return CFStringCreateWithUTF8(std::filesystem::path(fFile).filename().string());
}

// For a document without a file the answer is false and the path is left as it was, even if the
// task also has fFile.
bool BSDScriptTask::GetScriptPath(std::string* path) const {
    if (fDocument) {
        if (!fDocument->HasFile())
            return false;
        *path = DocumentFilePath(fDocument.Get());
        return true;
    }
    *path = fFile;
    return !fFile.empty();
}

CFURLRef BSDScriptTask::CopyScriptURL() const {
    std::string path;
    return GetScriptPath(&path) ? CopyFileURL(path) : nullptr;
}

// For a document this gives the complete current text, for a file only its head, which is enough
// to find the interpreter but must not be used as the script itself.
OSStatus BSDScriptTask::ReadScriptText(ObjectRef<CFStringRef>* text) const {
    OSStatus err = noErr;
    if (fDocument) {
        CTextStorage* storage = fDocument->GetTextStorage();
        *text = Adopt(storage ? storage->CopyText(&err) : nullptr);
        return *text ? noErr : (err ? err : OSStatus(coreFoundationUnknownErr));
    }
    std::ifstream in(fFile, std::ios::binary);
    if (!in)
        return fnfErr;
    std::string head(size_t(kScriptHeadBytes), '\0');
    in.read(head.data(), kScriptHeadBytes);
    // A file shorter than the limit fills only part of the buffer; the rest would otherwise be
    // decoded as null characters.
    head.resize(size_t(in.gcount()));
    *text = Adopt(CopyDecodedBytes(head));
    return *text ? noErr : OSStatus(coreFoundationUnknownErr);
}

// Either output may be null, so a call with two nulls just tests whether the script can run.
OSStatus BSDScriptTask::GetInterpreter(std::string* interpreter, std::vector<std::string>* words) const {
    // A program is its own interpreter and has no "#!" line to read. If it is open as a document,
    // the document's text decides instead.
    if (fFileIsProgram && !fDocument) {
        if (interpreter)
            *interpreter = fFile;
        if (words)
            words->clear();
        return noErr;
    }
    ObjectRef<CFStringRef> text;
    if (OSStatus err = ReadScriptText(&text))
        return err;
    return ParseShebangLine(text, interpreter, words);
}

// --- The file the interpreter reads ------------------------------------------------------------

OSStatus BSDScriptTask::CreateTemporaryScriptFile(CFStringRef suffix, std::string* name) const {
    // Despite its name this creates no file; it only composes a name such as
    // "report-700000000.123.py.command" from "report.py" and the suffix ".command". The time in
    // milliseconds keeps names of successive runs apart, and the extension is kept.
    auto scriptName = Adopt(CopyScriptName());
    if (!scriptName)
        return coreFoundationUnknownErr;
    std::string base, extension;
    SplitExtension(CFStringGetUTF8(scriptName), &base, &extension);
    std::string tail = suffix ? CFStringGetUTF8(suffix) : std::string();
    if (!tail.empty() && tail[0] != '.')
        tail.insert(0, ".");
    // Only the base is shortened. For "report.py" with ".command" the room is 241 - 2 - 8 = 231,
    // so a base of up to 231 stays whole. When extension and suffix use up the limit, room is not
    // positive and the base is left uncut.
    const CFIndex room = kMostTemporaryNameLength - CharacterCount(extension) - CharacterCount(tail);
    if (room > 0 && room < CharacterCount(base))
        base = FirstCharacters(base, room);
    char time[64];
    snprintf(time, sizeof time, "-%.3lf", CFAbsoluteTimeGetCurrent());
    std::string file = base + time + (extension.empty() ? "" : "." + extension) + tail;
    for (char& c : file)
        if (static_cast<unsigned char>(c) < 32 || c == '/' || c == ':')
            c = '-';
    *name = file;
    return noErr;
}

// Needs fDocument. The document itself is not saved or changed, and fTemporaryFile is set only
// once the copy is completely written.
OSStatus BSDScriptTask::WriteDocumentCopy(std::string* path) {
    std::string name;
    if (OSStatus err = CreateTemporaryScriptFile(nullptr, &name))
        return err;
    OSStatus err = noErr;
    auto text = Adopt(fDocument->GetTextStorage()->CopyText(&err));
    if (!text)
        return err ? err : OSStatus(coreFoundationUnknownErr);
    const std::u16string internal = CFStringGetU16(text);
    // The interpreter must get the line breaks a saved file would have, so they are converted from
    // the storage's form before writing.
    const std::u16string written = TextWithLineBreakStyle(internal, fDocument->GetLineBreakStyle());
    auto fileName = Adopt(CFStringCreateWithUTF8(name));
    FSRef file{};
    if (OSStatus made = CreateTemporaryFile(fileName, true, &file))
        return made;
    const std::string made = _FSRefGetPath(&file);
    // Clears the compression byte of the save format, since an interpreter needs plain text even
    // when the document is saved compressed.
    const UInt32 format = fDocument->GetSaveFormat() & ~(UInt32(0xFF) << kTextFileCompressionShift);
    if (OSErr writeErr = WriteTextToFile(reinterpret_cast<const UniChar*>(written.data()), long(written.size()),
                                            format, &file, fDocument->GetTextEncoding())) {
        // Removes the partial copy, which is not registered yet and would otherwise stay behind.
        // The write error is the one reported, whatever the removal does.
        std::error_code ignored;
        std::filesystem::remove(made, ignored);
        return writeErr;
    }
    fTemporaryFile = made;
    RegisterTemporaryFilePath(made);
    *path = made;
    return noErr;
}

// May save the document, so it can put up the save's own dialogs and must come before anything
// that relies on the file's contents.
OSStatus BSDScriptTask::PrepareScriptFile(std::string* path) {
    path->clear();
    if (!fDocument) {
        *path = fFile;
        return noErr;
    }
    // With the preference off, unsaved changes run from a copy and the user's file is left alone.
    // A save that does not succeed ends the run rather than starting an older text.
    if (fDocument->IsDirty() && CPrefManager::Shared() && CPrefManager::Shared()->GetBoolean(kSaveBeforeRunningKey))
        if (!fDocument->Save(nullptr, nullptr))
            return userCanceledErr;
    // A document that was never saved runs from a copy too (it has no file of its own).
    if (fDocument->GetCompression() == 0 && !fDocument->IsDirty() && fDocument->HasFile()) {
        *path = DocumentFilePath(fDocument.Get());
        return noErr;
    }
    return WriteDocumentCopy(path);
}

// --- Running ------------------------------------------------------------------------------------

OSStatus BSDScriptTask::Run(UInt32 flags, StProgressController* progress) {
    // The terminal way returns at once with the status of opening the terminal; the progress is
    // not used and no exit status is recorded.
    if (flags & (kScriptRunInTerminal | kScriptRunDebug))
        return RunInTerminal(flags);
    std::string interpreter;
    std::vector<std::string> words;
    if (OSStatus err = GetInterpreter(&interpreter, &words))
        return err;
    if (OSStatus err = fCommand.SetCommandPath(interpreter.c_str()))
        return err;
    // The order of these calls is the order of the argument vector. For "#!/usr/bin/env python3",
    // the file "/tmp/a.py" and the argument "x", the program /usr/bin/env receives "python3",
    // "/tmp/a.py" and "x".
    for (const std::string& word : words)
        if (OSStatus err = fCommand.AddArgument(word))
            return err;
    auto name = Adopt(CopyScriptName());
    if (progress) {
        progress->SetTitle(NSSTR("Running script:"));
        progress->SetSubtitleIfNotNull(name);
    }
    std::string scriptPath;
    // A document that was never saved has no folder, so the flag then has no effect and the run
    // goes on.
    if ((flags & kScriptRunInScriptFolder) && GetScriptPath(&scriptPath))
        fCommand.SetWorkingDirectory(FolderOf(scriptPath));
    if (!SuppliesOwnArguments(flags)) {
        // A program that runs by itself is already the command path; adding its file here would
        // hand it its own path as an argument.
        if (!fFileIsProgram || fDocument) {
            std::string prepared;
            if (OSStatus err = PrepareScriptFile(&prepared))
                return err;
            if (OSStatus err = fCommand.AddArgument(prepared))
                return err;
        }
        for (const std::string& argument : fArguments)
            if (OSStatus err = fCommand.AddArgument(argument))
                return err;
    }
    fCommand.ApplyLoginEnvironment();
    if (flags & kScriptRunDocumentEnvironment)
        if (OSStatus err = fCommand.SetDocumentEnvironment(fDocument.Get()))
            return err;
    // The callback lets the user stop the run: a true answer from DoProgress becomes
    // userCanceledErr. It captures the progress pointer, which must stay valid until Execute
    // returns.
    const OSStatus err = fCommand.Execute([progress]() -> OSStatus {
        return progress && progress->DoProgress(-1) ? userCanceledErr : noErr;
    });
    if (err != noErr)
        return err;
    fExitStatus = fCommand.GetExitStatus();
    fEndingSignal = fCommand.GetEndingSignal();
    return noErr;
}

// The command is put into the file as it stands, so the caller must already have quoted its words.
OSStatus BSDScriptTask::WriteTerminalCommandFile(const std::string& command, std::string* path) const {
    std::string name;
    if (OSStatus err = CreateTemporaryScriptFile(CFSTR(".command"), &name))
        return err;
    auto text = Adopt(CFStringCreateWithUTF8("#!/bin/sh\n\n" + command + "\n"));
    auto fileName = Adopt(CFStringCreateWithUTF8(name));
    FSRef file{};
    if (OSStatus err = CFStringWriteToTemporaryFile(text, fileName, &file))
        return err;
    *path = _FSRefGetPath(&file);
    // Registered before the permissions change, so the file is still cleaned up if that fails.
    RegisterTemporaryFilePath(*path);
    // The terminal is to run the file as a program, so its owner needs execute permission; group
    // and others get none.
    if (chmod(path->c_str(), S_IRWXU) != 0)
        return OSStatus(errno + kPOSIXErrorStatusBase);
    return noErr;
}

OSStatus BSDScriptTask::RunInTerminal(UInt32 flags) {
    std::string command;
    if (OSStatus err = BuildTerminalCommand(&command, flags))
        return err;
    std::string scriptPath, folder;
    if ((flags & kScriptRunInScriptFolder) && GetScriptPath(&scriptPath)) {
        folder = FolderOf(scriptPath);
        // Without the exit, a folder that cannot be entered would let the script run in whatever
        // folder the terminal started in.
        command = "cd " + QuotedWord(folder) + " || exit 1\n" + command;
    }
    std::string commandFile;
    if (OSStatus err = WriteTerminalCommandFile(command, &commandFile))
        return err;
    return OpenTerminalWithArguments({"-e", commandFile}, folder.empty() ? FolderOf(commandFile) : folder);
}

// Preparing comes first, so a cancelled save stops here. The result for the earlier example is the
// three quoted words /usr/bin/env, python3 and the script's path, separated by spaces.
OSStatus BSDShellScriptTask::BuildTerminalCommand(std::string* command, UInt32) {
    std::string prepared;
    if (OSStatus err = PrepareScriptFile(&prepared))
        return err;
    std::string interpreter;
    std::vector<std::string> words;
    if (OSStatus err = GetInterpreter(&interpreter, &words))
        return err;
    *command = QuotedWord(interpreter);
    for (const std::string& word : words)
        *command += " " + QuotedWord(word);
    *command += " " + QuotedWord(prepared);
    return noErr;
}

// --- Output -------------------------------------------------------------------------------------

CFStringRef BSDScriptTask::CopyDecoded(const std::string& bytes) const {
    // Without a temporary copy the decoded text goes back unchanged; this is also the fallback
    // when the replacement cannot be built. Detach hands the reference to the caller.
    auto text = Adopt(CopyDecodedBytes(bytes));
    if (!text || fTemporaryFile.empty())
        return text.Detach();
    std::string shownPath;
    ObjectRef<CFStringRef> shown;
    // Error messages then name the file the user knows. A document without a file has only its
    // display name to show.
    if (GetScriptPath(&shownPath))
        shown = Adopt(CFStringCreateWithUTF8(shownPath));
    else
        shown = Adopt(CopyScriptName());
    auto copy = Adopt(CFStringCreateWithUTF8(fTemporaryFile));
    auto replaced = Adopt(CFStringCreateMutableCopy(nullptr, 0, text));
    if (!replaced || !shown || !copy)
        return text.Detach();
    CFStringFindAndReplace(replaced, copy, shown, CFRangeMake(0, CFStringGetLength(replaced)), 0);
    return replaced.Detach();
}

CFStringRef BSDScriptTask::CopyStandardOutput() const { return CopyDecoded(fCommand.GetStandardOutput()); }
CFStringRef BSDScriptTask::CopyStandardError() const { return CopyDecoded(fCommand.GetStandardError()); }

// Empty after a normal exit with 0, and also before any run, as both numbers start at 0. A signal
// takes precedence over the exit status.
std::string BSDScriptTask::EndingLine() const {
    CFStringRef key = nullptr;
    int number = 0;
    if (fEndingSignal != 0) {
        key = CFSTR("MODULE_COMMAND_SIGNAL");
        number = fEndingSignal;
    } else if (fExitStatus != 0) {
        key = CFSTR("MODULE_COMMAND_EXIT_STATUS");
        number = fExitStatus;
    }
    if (!key)
        return {};
    auto format = Adopt(CFCopyLocalizedString(key, nullptr));
    auto name = Adopt(CopyScriptName());
    // The localized format has to take a string and then an int, in this order, to match the
    // arguments.
    auto line = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format, name ? name.Get() : CFSTR(""), number));
    return line ? CFStringGetUTF8(line) + "\n" : std::string();
}

// Line breaks are added only where a part would run on from the one before. Output "a", error
// output "b" and a non-zero exit give "a", "b" and the ending line on three lines; the two streams
// are not interleaved by time.
CFStringRef BSDScriptTask::CopyCombinedOutput() const {
    auto output = Adopt(CopyStandardOutput());
    auto errors = Adopt(CopyStandardError());
    std::string text = output ? CFStringGetUTF8(output) : std::string();
    const std::string errorText = errors ? CFStringGetUTF8(errors) : std::string();
    if (!text.empty() && !errorText.empty() && text.back() != '\n')
        text += '\n';
    text += errorText;
    const std::string ending = EndingLine();
    if (!ending.empty() && !text.empty() && text.back() != '\n')
        text += '\n';
    return CFStringCreateWithUTF8(text + ending);
}

// A script that printed nothing but failed still shows its ending line, because the test for
// emptiness is on the combined text. The URL is null for a document without a file, and the name
// then identifies the script.
OSStatus BSDScriptTask::ShowOutput(CFDictionaryRef outputSettings) {
    auto text = Adopt(CopyCombinedOutput());
    if (!text)
        return coreFoundationUnknownErr;
    if (CFStringGetLength(text) == 0)
        return noErr;
    auto url = Adopt(CopyScriptURL());
    auto name = Adopt(CopyScriptName());
    return WriteScriptOutput(text, url, name, outputSettings);
}

// --- The holder -----------------------------------------------------------------------------------

StScriptTask::StScriptTask(CTextDocument* document, OSStatus* err)
    : fTask(std::make_unique<BSDShellScriptTask>(document)) {
    *err = fTask->GetInterpreter(nullptr, nullptr);
}

// The task exists even when the status is an error, so the pointer can be used, but callers should
// look at the status before Run.
StScriptTask::StScriptTask(const std::string& file, OSStatus* err) : fTask(std::make_unique<BSDShellScriptTask>(file)) {
    *err = fTask->GetInterpreter(nullptr, nullptr);
}
