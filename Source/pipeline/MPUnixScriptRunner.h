#pragma once
// MPUnixScriptRunner: the stage of the text-factory action "RunUnixScript".
// Each record's text goes to the script's standard input; its standard
// output becomes the new text. Options:
//   "ScriptFile"    file-reference record: the script
//   "Arguments"     string: more words after the script's path, split at
//                   blanks; quotes ('…', "…") and backslashes group and
//                   escape as in a shell, but nothing is substituted
//   "UseUTF8ForIO"  bool (true): UTF-8 both ways, else the system encoding
//
// The script runs from an argument vector, never through a shell: an
// executable script by its path; any other by the interpreter its "#!" line
// names (and that line's words), with the script's path after them. It may
// run for kUnixScriptTimeLimit and write at most what
// UnixScriptOutputLimit allows; a cancelled run ends it.
//
// A record is never changed by a script that did not succeed: anything on
// standard error is a warning at the script; a non-zero exit, a signal, the
// time or output running out, or output that cannot be decoded is an error
// at the record's source (kUnixScriptFailedErr, or -4960 for the decoding),
// and the record goes on as a failure that is not reported twice. A text
// that the encoding cannot hold whole is not sent at all
// (kUnrepresentableTextErr). A script that is neither executable nor names
// an interpreter is kScriptNotRunnableErr at the script.

#include "pipeline/MPTextTransformTask.h"
#include "pipeline/TextTransformStages.h"

#include <chrono>
#include <string>
#include <vector>

enum : OSStatus {
    kUnixScriptFailedErr = 20012,
    kScriptNotRunnableErr = 20016,
};

constexpr std::chrono::milliseconds kUnixScriptTimeLimit{60000};
// Output a script may write for a text of that many bytes: four times it and 64 MiB.
size_t UnixScriptOutputLimit(size_t inputBytes);

// The words of the arguments text (see above); false for an unclosed quote.
bool SplitScriptArguments(const std::string& text, std::vector<std::string>* words);

class MPUnixScriptRunner : public MPTextTransformTask {
public:
    using MPTextTransformTask::MPTextTransformTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef options) override;
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;

    bool ScriptIsExecutable() const;
    // The "#!" line's text after "#!" up to the line's end or a "#" (from the
    // first 4096 bytes), or empty.
    std::string ReadInterpreterLine() const;
    // The argument vector, or false when the script names no interpreter.
    bool MakeArgumentVector(std::vector<std::string>* argv) const;

private:
    void Fail(CFURLRef at, OSStatus code, CFStringRef message);

    OSStatus scriptStatus = noErr;
    std::string scriptPath;
    ObjectRef<CFURLRef> scriptURL;
    std::vector<std::string> arguments;
    CFStringEncoding ioEncoding = kCFStringEncodingUTF8;
};
