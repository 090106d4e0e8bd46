/*
 * Runs a language module's command on a view's document and routes what the tool printed.
 * RunModuleCommandNamed is the way in: it looks up the command, settles the document's file,
 * builds the argument vector and hands it either to RunInTerminal, where its part ends, or to a
 * ChildProcess whose result it waits for. After such a run ParseErrors comes first, if the command
 * names an error stream; then the output replaces text, is shown as documentation or goes to the
 * output presenter. The two presenters are shared by all calls, and an empty one means a fallback.
 */
#include "editingwindow/ModuleCommandRunner.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/NSLog.h"
#include "Posix/ChildProcess.h"
#include "documents/CTextDocument.h"
#include "editingwindow/ModuleOutputWindow.h"
#include "find/CheckerOutput.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/ModuleCommands.h"
#include "scripting/MAEOpenableObject.h"
#include "scripting/ProcessUtilities.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

#include <sys/stat.h>

namespace {

// A tool run from the menu may take its time, but not for ever.
constexpr std::chrono::milliseconds kModuleCommandTimeLimit{120000};

// A function-local static is built at its first use, so a setter called during another file's
// static initialisation still finds it ready. The setter assigns through the returned reference.
ModuleCommandOutputPresenter& OutputPresenter() {
    static ModuleCommandOutputPresenter presenter;
    return presenter;
}

ModuleDocumentationPresenter& DocumentationPresenter() {
    static ModuleDocumentationPresenter presenter;
    return presenter;
}

OSStatus PresentOutput(CFStringRef text, CFURLRef documentURL, CFStringRef fileName) {
    if (OutputPresenter())
        return OutputPresenter()(text, documentURL, fileName);
    return ShowModuleOutputWindow(text, documentURL, fileName);
}

// How a tool that did not succeed ended, as a line for its output; empty
// for a tool that exited with status 0.
std::string EndingLine(const ModuleCommand& command, const ChildProcessResult& run) {
    // The key stays null for every ending except a non-zero exit and a signal, and a null key
    // gives the empty line. A tool that exits with 2 gets the exit status text with the number 2.
    CFStringRef key = nullptr;
    int number = 0;
    if (run.ending == ChildEnding::kExited && run.exitStatus != 0) {
        key = CFSTR("MODULE_COMMAND_EXIT_STATUS");
        number = run.exitStatus;
    } else if (run.ending == ChildEnding::kSignalled) {
        key = CFSTR("MODULE_COMMAND_SIGNAL");
        number = run.signal;
    }
    if (!key)
        return {};
    auto format = Adopt(CFCopyLocalizedString(key, nullptr));
    auto tool = Adopt(CFStringCreateWithUTF8(command.toolName));
    // The localized format is given the tool as a CFString and then an int, so every translation
    // must use specifiers that fit these two arguments.
    auto line = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format, tool.Get(), number));
    return line ? CFStringGetUTF8(line) + "\n" : std::string();
}

// Null when there is no view, no storage or no language module, and also when the module is not a
// plug-in one, because the dynamic_cast then fails.
CPlugInLanguageModule* ModuleOfView(CTextView* view) {
    CTextStorage* storage = view ? view->GetTextStorage() : nullptr;
    return storage ? dynamic_cast<CPlugInLanguageModule*>(storage->GetLanguageModule()) : nullptr;
}

// Empty text stays empty. RunModuleCommandNamed relies on this when it joins both streams and
// tests whether there is anything to show.
std::string WithFinalLineBreak(std::string text) {
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text;
}

// "/a/b.c" gives "/a". For "/b.c" the slash is at 0 and substr would give an empty string, so the
// root is returned instead.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The document's file is current: saved when the user agrees, else it must exist.
OSErr MakeFileCurrent(CTextDocument* document) {
    // Declining to save is accepted when the document has a file: the tool then reads what is on
    // disk, without the unsaved changes.
    switch (document->ResolveSaveOption(kAESaveOptionAsk, nullptr, nullptr)) {
    case kAEAnswerSave:
        return document->Save(nullptr, nullptr) ? noErr : userCanceledErr;
    case kAEAnswerDontSave:
        return document->HasFile() ? noErr : userCanceledErr;
    default:
        return userCanceledErr;
    }
}

// The terminal script: a new private file holding one quoted command line.
OSStatus RunInTerminal(const ModuleCommand& command, const std::vector<std::string>& argv, const std::string& folder) {
    // If cd fails the script ends with status 1 instead of running the tool in some other folder.
    const std::string text = "#!/bin/sh\ncd " + QuotedCommandLine({folder}) + " || exit 1\n" + QuotedCommandLine(argv) + "\n";
    // The tool's name as written may be a path: only its last part names the file.
    std::string tool = command.toolName.substr(command.toolName.rfind('/') + 1);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a plain name is kept whole.
    // "bin/lint" gives "lint", while "bin/" leaves nothing and falls back to "command".
    if (tool.empty() || tool == "." || tool == "..")
        tool = "command";
    auto bundleID = CFBundleGetIdentifier(CFBundleGetMainBundle());
    auto name = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@-%.3lf-%s.sh"),
                                               bundleID ? bundleID : CFSTR("quillet"),
                                               CFAbsoluteTimeGetCurrent(), tool.c_str()));
    auto script = Adopt(CFStringCreateWithUTF8(text));
    FSRef file{};
    if (OSStatus err = CFStringWriteToTemporaryFile(script, name, &file))
        return err;
    const std::string path = _FSRefGetPath(&file);
    // The execute bit is needed because the terminal is given the script itself as the program to
    // run.
    if (chmod(path.c_str(), S_IRWXU) != 0)
        return OSStatus(errno + 100000);
    return OpenTerminalWithArguments({"-e", path}, folder);
}

// The bytes are copied, so the data does not depend on the string's life. The caller owns the
// result and must release it, here through Adopt.
CFDataRef CopyData(const std::string& bytes) {
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()));
}

OSErr ParseErrors(const ModuleCommand& command, const ChildProcessResult& run, const std::string& folder,
                  CFURLRef documentURL, CFStringRef fileName) {
    const std::string& stream =
        command.errorStream == ModuleCommandErrorStream::kStandardOutput ? run.standardOutput : run.standardError;
    // The command's own message wins. Only CheckSyntax has a default; for other commands the
    // message may stay null.
    ObjectRef<CFStringRef> message(command.noResultsMessage.Get());
    if (!message && command.name == "CheckSyntax")
        message = Adopt(CFCopyLocalizedString(CFSTR("SYNTAX_CHECK_OK"), nullptr));
    auto bytes = Adopt(CopyData(stream));
    auto folderPath = Adopt(CFStringCreateWithUTF8(folder));
    auto base = Adopt(CFURLCreateWithFileSystemPath(nullptr, folderPath, kCFURLPOSIXPathStyle, true));
    CFStringRef remainder = nullptr;
    OSErr err = ShowResultsFromCheckerOutput(bytes, base, command.errorPattern ? command.errorPattern.Get() : CFSTR(""),
                                             message, command.resultOptions, &remainder);
    // Adopted before err is looked at, so the remainder is released on every path.
    auto rest = Adopt(remainder);
    if (err == noErr && rest && CFStringGetLength(rest) > 0) {
        auto shown = Adopt(CFStringCreateWithUTF8(WithFinalLineBreak(CFStringGetUTF8(rest))));
        err = OSErr(PresentOutput(shown, documentURL, fileName));
    }
    return err;
}

OSErr ReplaceText(CTextView* view, const ModuleCommand& command, const ChildProcessResult& run, SInt32 start,
                  SInt32 end, CFURLRef documentURL, CFStringRef fileName) {
    // Only exit status 0 lets the output replace text, since a tool that failed may have written
    // just a part of it. The range is the one recorded when the input was taken.
    if (!run.ExitedWithStatusZero()) {
        // The text stays as it was; the user learns why.
        auto text = Adopt(CFStringCreateWithUTF8(WithFinalLineBreak(run.standardError) + EndingLine(command, run)));
        NSLog(NSSTR("%@"), text.Get());
        return OSErr(PresentOutput(text, documentURL, fileName));
    }
    auto output = Adopt(CFStringCreateWithUTF8(run.standardOutput));
    // Output that cannot be made into a string leaves the text untouched.
    if (!output)
        return paramErr;
    return OSErr(view->ReplaceRange(output, start, end, CFSTR("Scripting"), true));
}

}  // namespace

// Setting an empty function brings back the output window, as PresentOutput tests the presenter at
// each call.
void SetModuleCommandOutputPresenter(ModuleCommandOutputPresenter presenter) { OutputPresenter() = std::move(presenter); }

void SetModuleDocumentationPresenter(ModuleDocumentationPresenter presenter) {
    DocumentationPresenter() = std::move(presenter);
}

bool ViewHasModuleCommand(CTextView* view, CFStringRef name) {
    return ModuleCommands(ModuleOfView(view)).HasCommand(name);
}

OSErr RunModuleCommandNamed(CTextView* view, CFStringRef name, UInt32 flags) {
    CPlugInLanguageModule* module = ModuleOfView(view);
    const ModuleCommands commands(module);
    CFDictionaryRef entry = commands.FindCommand(name);
    // Below this check view and module are used without null tests, so the lookup must find
    // nothing for a null module.
    if (!entry)
        return kXQLMNoSuchCommandErr;
    CTextDocument* document = view->GetDocument();
    if (!document)
        return kXQLMCommandWithoutDocumentErr;
    ModuleCommand command;
    if (OSErr err = commands.MakeCommand(entry, &command))
        return err;
    // A tool fed through standard input gets the text from the view, so unsaved changes need no
    // question.
    if (!command.useStandardIO)
        if (OSErr err = MakeFileCurrent(document))
            return err;
    OSErr err = noErr;
    auto url = Adopt(document->CopyFileURL(&err));
    char path[PATH_MAX] = {};
    // A standard input tool needs a file too: the path is its last argument and gives the working
    // folder. The call also fails when the path does not fit the buffer.
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return fnfErr;
    auto fileName = Adopt(CFURLCopyLastPathComponent(url));
    const std::string folder = FolderOf(path);
    std::vector<std::string> argv = command.argv;
    argv.push_back(path);
    // What runs is on record (the module's tool, its arguments and the path).
    NSLog(NSSTR("Running the %@ command of the language module: %s"), name, QuotedCommandLine(argv).c_str());

    if ((flags & kModuleCommandRunInTerminal) || command.runInTerminal)
        return OSErr(RunInTerminal(command, argv, folder));

    // The range to replace later. It stays 0 to 0 unless the command uses standard input, and
    // becomes 0 to the text length for a whole document.
    SInt32 start = 0, end = 0;
    ChildProcess child(argv);
    child.SetWorkingFolder(folder).SetTimeLimit(kModuleCommandTimeLimit);
    if (command.useStandardIO) {
        OSStatus status = noErr;
        ObjectRef<CFStringRef> input;
        if (command.wholeDocument) {
            input = Adopt(view->GetTextStorage()->CopyText(&status));
            end = view->GetTextStorage()->GetTextLength();
        } else {
            OSErr selectionErr = noErr;
            input = Adopt(view->CopySelectedText(&selectionErr));
            view->GetSelection(&start, &end);
        }
        // Without input the tool is not started, and the command counts as done.
        if (!input)
            return noErr;
        child.SetStandardInput(CFStringGetUTF8(input));
    }
    const ChildProcessResult run = child.Run();
    if (run.ending == ChildEnding::kNotStarted)
        return run.error == ENOENT ? fnfErr : ioErr;
    // A signalled run goes on, because what it printed and its ending line can still be shown. The
    // remaining endings stop here.
    if (run.ending != ChildEnding::kExited && run.ending != ChildEnding::kSignalled)
        return ioErr;

    // This comes before ReplaceText, so when the errors cannot be shown the command ends with the
    // text unchanged.
    if (command.errorStream != ModuleCommandErrorStream::kNone)
        if (OSErr parsed = ParseErrors(command, run, folder, url, fileName))
            return parsed;
    if (command.useStandardIO)
        return ReplaceText(view, command, run, start, end, url, fileName);
    if (command.IsShowDocumentation()) {
        auto text = Adopt(CFStringCreateWithUTF8(run.standardOutput));
        // ISO Latin-1 has a character for every byte, so output that is not valid UTF-8 is still
        // shown, if perhaps with wrong accents.
        if (!text)
            text = Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(run.standardOutput.data()),
                                                 CFIndex(run.standardOutput.size()), kCFStringEncodingISOLatin1, false));
        if (DocumentationPresenter())
            return OSErr(DocumentationPresenter()(text, module->GetLanguageCode(), fileName));
        return OSErr(PresentOutput(text, url, fileName));
    }
    // Standard output comes first, then standard error, then the ending line. A tool that printed
    // nothing and exited with 0 shows nothing.
    if (command.errorStream == ModuleCommandErrorStream::kNone) {
        const std::string shown = WithFinalLineBreak(run.standardOutput) + WithFinalLineBreak(run.standardError) +
                                  EndingLine(command, run);
        if (!shown.empty()) {
            auto text = Adopt(CFStringCreateWithUTF8(shown));
            return OSErr(PresentOutput(text, url, fileName));
        }
    }
    return noErr;
}
