#pragma once
// BSDScriptTask: runs one Unix script: the text of a document (or of a file)
// whose first line is a "#!" line naming its interpreter. The interpreter
// gets a file holding exactly the text the user sees: the document's own
// file when it is saved and not compressed, else a private temporary copy
// (owner-only, in the user's temporary folder, in the document's encoding
// and line breaks) that is registered to be deleted at quit
// (TemporaryFileRegistry.h). The output, with the copy's path put back to
// the document's, goes to the script output writer (ScriptOutput.h).
//
// What runs is an argument vector, never a shell command line: the
// interpreter, the words after it on the "#!" line, the script's file, then
// the task's own arguments, each one element whatever it holds. The "#!"
// line is read only to name the interpreter, which must be an existing
// file; nothing runs until a caller calls Run, which the commands do only
// when the user chose one.
//
// Running in the terminal writes a private command file ("#!/bin/sh", then
// the command line with every word single-quoted, after a "cd" to the
// script's folder with 0x20), registered for deletion too, and has the
// user's terminal run it (Run with 0x02 or 0x04).
//
// Life: made for one run (normally inside a StScriptTask on the caller's
// stack); the document is retained while the task lives. Statuses:
// kNoShebangLineErr (no "#!" line), kNoInterpreterErr (it names no
// interpreter, or no file is there), userCanceledErr (a save before running
// did not succeed, or the user stopped the run), those of the file calls and
// of ShellCommand. A non-zero exit status is not an error of Run: the output
// says how the script ended. Main thread only.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/ObjectRef.h"
#include "foundation/SmartPtr.h"
#include "pipeline/ShellCommand.h"

#include <memory>
#include <string>
#include <vector>

class CTextDocument;
class StProgressController;

enum : OSStatus {
    kNoShebangLineErr = 13304,
    kNoInterpreterErr = 13305,
};

// The flags of a run.
enum : UInt32 {
    kScriptRunInTerminal = 0x02,
    kScriptRunDebug = 0x04,            // a "#!" script runs in the terminal too
    kScriptRunWithOptions = 0x08,      // the options dialog comes first (the commands)
    kScriptRunDocumentEnvironment = 0x10,
    kScriptRunInScriptFolder = 0x20,
};

// Reads the interpreter from the text's first line ("#!", then the
// interpreter's path, then words, split at white space): noErr with the path
// and the words after it (either may be null), kNoShebangLineErr when the
// text does not begin with "#!", kNoInterpreterErr when the line names no
// interpreter or no file is at its path.
OSStatus ParseShebangLine(CFStringRef text, std::string* interpreter, std::vector<std::string>* words);

class BSDScriptTask {
public:
    // The document's text is the script (retained).
    explicit BSDScriptTask(CTextDocument* document);
    // The file is the script; an executable program runs by itself.
    explicit BSDScriptTask(std::string file);
    virtual ~BSDScriptTask();
    BSDScriptTask(const BSDScriptTask&) = delete;
    BSDScriptTask& operator=(const BSDScriptTask&) = delete;

    // Arguments after the script's file, in order.
    void AddArgument(CFStringRef argument);
    void AddArgument(std::string argument) { fArguments.push_back(std::move(argument)); }
    void AddArgumentPair(CFStringRef option, CFStringRef value);

    // The document's display name or the file's name (+1); null without either.
    CFStringRef CopyScriptName() const;
    // The document's file (false without one) or the task's file.
    bool GetScriptPath(std::string* path) const;
    // The document's file URL or the task's file's (+1); null without a file.
    CFURLRef CopyScriptURL() const;
    OSStatus GetInterpreter(std::string* interpreter, std::vector<std::string>* words) const;

    // Runs the script (or, with kScriptRunInTerminal or kScriptRunDebug, has
    // the terminal run it); the progress may be null.
    OSStatus Run(UInt32 flags, StProgressController* progress);
    OSStatus RunInTerminal(UInt32 flags);
    // The file the interpreter reads: the document's own, or a new copy.
    OSStatus PrepareScriptFile(std::string* path);
    // Puts the captured output (standard output, then the error output, then
    // a line saying how the script ended when it did not exit with 0) to the
    // script output writer with the settings; nothing for no output at all.
    OSStatus ShowOutput(CFDictionaryRef outputSettings);
    // The output decoded (UTF-8, else Mac OS Roman) with the copy's path put
    // back to the script's (+1).
    CFStringRef CopyStandardOutput() const;
    CFStringRef CopyStandardError() const;
    CFStringRef CopyCombinedOutput() const;

    int GetExitStatus() const { return fExitStatus; }
    ShellCommand& GetCommand() { return fCommand; }
    bool MadeTemporaryFile() const { return !fTemporaryFile.empty(); }
    const std::string& GetTemporaryFile() const { return fTemporaryFile; }

protected:
    // The shell command line that runs the script in the terminal.
    virtual OSStatus BuildTerminalCommand(std::string* command, UInt32 flags) = 0;
    // True: Run adds neither the script's file nor the arguments.
    virtual bool SuppliesOwnArguments(UInt32 /*flags*/) const { return false; }

private:
    CFStringRef CopyDecoded(const std::string& bytes) const;
    std::string EndingLine() const;
    OSStatus ReadScriptText(ObjectRef<CFStringRef>* text) const;
    OSStatus CreateTemporaryScriptFile(CFStringRef suffix, std::string* path) const;
    OSStatus WriteDocumentCopy(std::string* path);
    OSStatus WriteTerminalCommandFile(const std::string& command, std::string* path) const;

    SmartPtr<CTextDocument> fDocument;
    std::string fFile;
    bool fFileIsProgram = false;
    int fExitStatus = 0;
    int fEndingSignal = 0;
    std::string fTemporaryFile;
    ShellCommand fCommand;
    std::vector<std::string> fArguments;
};

// The task every caller makes.
class BSDShellScriptTask : public BSDScriptTask {
public:
    using BSDScriptTask::BSDScriptTask;

protected:
    OSStatus BuildTerminalCommand(std::string* command, UInt32 flags) override;
};

// A task on the stack; *err is the status of reading its interpreter (a task
// whose status is not noErr has no usable "#!" line).
class StScriptTask {
public:
    StScriptTask(CTextDocument* document, OSStatus* err);
    StScriptTask(const std::string& file, OSStatus* err);
    BSDScriptTask* operator->() const { return fTask.get(); }
    BSDScriptTask* Get() const { return fTask.get(); }

private:
    std::unique_ptr<BSDScriptTask> fTask;
};
