/*
 * Runs an external script as a filter over a record's text. SetOptions resolves the script
 * reference and splits the arguments ahead of time, leaving any error in scriptStatus, which
 * TransformText returns for every record before it tries anything else. For each text,
 * TransformText encodes the input, has MakeArgumentVector build the command, runs the child while
 * a second thread polls for cancellation, and then judges the outcome in a fixed order: stopped,
 * error output, exit, decoding. SetOptions must come first; without it scriptPath is empty and no
 * command can be built.
 */
#include "pipeline/MPUnixScriptRunner.h"

#include "CoreFoundation/CFBundle.h"
#include "Posix/ChildProcess.h"
#include "documents/FileReferenceRecords.h"
#include "foundation/CFUtilities.h"
#include "foundation/FSRefHolder.h"
#include "pipeline/MPTextFileSaver.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

constexpr OSStatus kCannotMakeErr = -4960;
constexpr size_t kInterpreterLineBytes = 4096;
constexpr auto kCancelPollInterval = std::chrono::milliseconds(50);

// Looks the format up in the main bundle's TextFactory table and falls back to the English text
// when the key has no entry. The caller owns the result, so call sites wrap it in Adopt.
CFStringRef CopyMessageFormat(CFStringRef key, CFStringRef english) {
    return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, english, CFSTR("TextFactory"));
}

// Gives the closing words for the "did not finish" message. The strings are constants, so nobody
// releases them. TransformText words kExited itself, with the status number, so that case merely
// drops to the general phrase.
CFStringRef DescribeEnding(const ChildProcessResult& run) {
    switch (run.ending) {
    case ChildEnding::kNotStarted: return CFSTR("it could not be started");
    case ChildEnding::kSignalled: return CFSTR("a signal ended it");
    case ChildEnding::kTimedOut: return CFSTR("it ran too long and was stopped");
    case ChildEnding::kOutputTooLarge: return CFSTR("it wrote too much output and was stopped");
    case ChildEnding::kFailed: return CFSTR("the exchange with it failed");
    case ChildEnding::kStopped: return CFSTR("it was stopped");
    case ChildEnding::kExited: break;
    }
    return CFSTR("it failed");
}

// Stops the run's child once the pipeline is cancelled, until it goes.
class StCancelWatch {
public:
    // The stage is captured by reference and must outlive this object, while the handle is shared
    // by copy. The thread holds fLock except while it waits, and a spurious wake does no harm
    // because the loop tests fDone and the cancel state again. A cancel is noticed within about
    // one poll interval.
    StCancelWatch(const MPTransformTask& stage, std::shared_ptr<ChildStopHandle> handle)
        : fThread([this, &stage, handle] {
              std::unique_lock<std::mutex> hold(fLock);
              while (!fDone) {
                  if (stage.IsCancelled()) {
                      handle->Stop();
                      return;
                  }
                  fWake.wait_for(hold, kCancelPollInterval);
              }
          }) {}
    // fDone is set under the lock so that the thread cannot test it, miss the notification and
    // then sleep a whole interval. The join must finish before the members go, since the thread
    // uses them, and destroying a joinable std::thread would end the program.
    ~StCancelWatch() {
        {
            std::lock_guard<std::mutex> hold(fLock);
            fDone = true;
        }
        fWake.notify_all();
        fThread.join();
    }
    StCancelWatch(const StCancelWatch&) = delete;
    StCancelWatch& operator=(const StCancelWatch&) = delete;

private:
    std::mutex fLock;
    std::condition_variable fWake;
    bool fDone = false;
    // Declared last because members are built in this order: the thread starts at once and needs
    // the lock, condition and flag ready.
    std::thread fThread;
};

// The characters in the encoding, all of them; false when one cannot be held.
bool EncodeText(const UniChar* characters, CFIndex length, CFStringEncoding encoding, std::string* bytes) {
    // The string borrows the caller's characters, and kCFAllocatorNull keeps it from freeing them.
    auto text = Adopt(CFStringCreateWithCharactersNoCopy(nullptr, characters, length, kCFAllocatorNull));
    if (!text)
        return false;
    CFIndex needed = 0;
    // With a loss byte of 0 the conversion stops at the first character the encoding lacks, so a
    // count short of length means the text does not fit. This pass has no buffer and only
    // measures; the second one writes. An empty text passes with zero bytes.
    const CFIndex converted = CFStringGetBytes(text, CFRangeMake(0, length), encoding, 0, false, nullptr, 0, &needed);
    if (converted != length)
        return false;
    bytes->assign(size_t(needed), '\0');
    CFStringGetBytes(text, CFRangeMake(0, length), encoding, 0, false, reinterpret_cast<UInt8*>(bytes->data()),
                     needed, &needed);
    return true;
}

}  // namespace

// TransformText passes four bytes per UTF-16 unit, so 1,000 units give 4,000 here and a limit of
// 16,000 + 67,108,864 = 67,124,864 bytes.
size_t UnixScriptOutputLimit(size_t inputBytes) { return inputBytes * 4 + (size_t(64) << 20); }

// A small state machine over bytes: quote holds the open quote character or 0, and inWord tells an
// empty quoted word from no word at all. For example, a"b c"d '' gives two words, ab cd and an
// empty one. Inside single quotes a backslash is plain; inside double quotes it escapes only a
// double quote or another backslash. On an unclosed quote the words read so far, the unfinished
// one included, are still stored.
bool SplitScriptArguments(const std::string& text, std::vector<std::string>* words) {
    words->clear();
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                word += c;
        } else if (quote == '"') {
            if (c == '"')
                quote = 0;
            else if (c == '\\' && at + 1 < text.size() && (text[at + 1] == '"' || text[at + 1] == '\\'))
                word += text[++at];
            else
                word += c;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words->push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == '\'' || c == '"')
                quote = c;
            else if (c == '\\' && at + 1 < text.size())
                word += text[++at];
            else
                word += c;
        }
    }
    if (inWord)
        words->push_back(std::move(word));
    return quote == 0;
}

QL_DEFINE_STAGE_FACTORY(MPUnixScriptRunner)

void MPUnixScriptRunner::SetOptions(CFDictionaryRef options) {
    // Everything is reset first, so options set again cannot leave an earlier script or its
    // arguments behind.
    scriptStatus = noErr;
    scriptPath.clear();
    scriptURL = nullptr;
    arguments.clear();
    ioEncoding = CFDictionaryGetBoolean(options, CFSTR("UseUTF8ForIO"), true) ? kCFStringEncodingUTF8
                                                                             : CFStringGetSystemEncoding();
    auto record = static_cast<CFDictionaryRef>(
        CFDictionaryGetValueOfType(options, CFSTR("ScriptFile"), CFDictionaryGetTypeID()));
    FSRef script{};
    scriptStatus = record ? ResolveFileReferenceRecord(record, kFileReferenceVolumeMountingAllowed, &script)
                          : OSStatus(paramErr);
    if (scriptStatus)
        return;
    UInt8 path[4096];
    if (FSRefMakePath(&script, path, sizeof path) != noErr) {
        scriptStatus = kCannotMakeErr;
        return;
    }
    scriptPath = reinterpret_cast<const char*>(path);
    scriptURL = Adopt(CFURLCreateFromFSRef(nullptr, &script));
    // Missing arguments are fine and leave the list empty; an unclosed quote makes every record
    // fail with paramErr.
    if (CFStringRef text = CFDictionaryGetString(options, CFSTR("Arguments")))
        if (!SplitScriptArguments(CFStringGetUTF8(text), &arguments))
            scriptStatus = paramErr;
}

// access tests the permission for the real user ID at this moment, so a changed mode counts from
// the next record on.
bool MPUnixScriptRunner::ScriptIsExecutable() const {
    return !scriptPath.empty() && ::access(scriptPath.c_str(), X_OK) == 0;
}

std::string MPUnixScriptRunner::ReadInterpreterLine() const {
    FILE* file = std::fopen(scriptPath.c_str(), "rb");
    if (!file)
        return {};
    char buffer[kInterpreterLineBytes];
    const size_t count = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    if (count < 3 || buffer[0] != '#' || buffer[1] != '!')
        return {};
    std::string line;
    // Stopping at a carriage return as well keeps it out of the last interpreter word in files
    // with CRLF line ends, since the splitter does not treat it as a blank.
    for (size_t at = 2; at < count && buffer[at] != '\n' && buffer[at] != '\r' && buffer[at] != '#'; ++at)
        line += buffer[at];
    return line;
}

// A script with execute permission leads the vector itself. Otherwise a script /x/run.py starting
// with "#!/usr/bin/env python3" and the argument -v gives /usr/bin/env, python3, /x/run.py, -v. An
// interpreter without a leading slash is refused, as no search path is consulted here.
bool MPUnixScriptRunner::MakeArgumentVector(std::vector<std::string>* argv) const {
    argv->clear();
    if (!ScriptIsExecutable()) {
        std::vector<std::string> words;
        SplitScriptArguments(ReadInterpreterLine(), &words);
        if (words.empty() || words[0].empty() || words[0][0] != '/')
            return false;
        *argv = std::move(words);
    }
    argv->push_back(scriptPath);
    argv->insert(argv->end(), arguments.begin(), arguments.end());
    return true;
}

// The message goes to the results array in the current parameters; with no parameters set,
// PostError gets a null array.
void MPUnixScriptRunner::Fail(CFURLRef at, OSStatus code, CFStringRef message) {
    auto results = currentParameters ? static_cast<CFMutableArrayRef>(const_cast<void*>(CFDictionaryGetValueOfType(
                                           currentParameters, kPipelineResultsKey, CFArrayGetTypeID())))
                                     : nullptr;
    PostError(results, at, code, message);
}

CFStringRef MPUnixScriptRunner::TransformText(const UniChar* characters, CFIndex length, bool* changed,
                                              OSStatus* err) {
    if (scriptStatus) {
        *err = scriptStatus;
        return nullptr;
    }
    FSRef ref{};
    _FSPathMakeRef(scriptPath, 0, &ref, nullptr);
    FSRefPathString shown(&ref, true);
    std::string input;
    if (!EncodeText(characters, length, ioEncoding, &input)) {
        *err = kUnrepresentableTextErr;
        return nullptr;
    }
    std::vector<std::string> argv;
    if (!MakeArgumentVector(&argv)) {
        Fail(scriptURL.Get(), kScriptNotRunnableErr, nullptr);
        *err = userCanceledErr;
        return nullptr;
    }
    auto stop = std::make_shared<ChildStopHandle>();
    ChildProcessResult run;
    {
        // The inner scope ends the watch, and joins its thread, before the result is read.
        StCancelWatch watch(*this, stop);
        run = ChildProcess(argv)
                  .SetStandardInput(std::move(input))
                  .SetTimeLimit(kUnixScriptTimeLimit)
                  .SetOutputLimit(UnixScriptOutputLimit(size_t(length) * 4))
                  .SetStopHandle(stop)
                  .Run();
    }
    // Tested before the error output is looked at, so a cancelled run posts no messages.
    if (run.ending == ChildEnding::kStopped) {
        *err = userCanceledErr;
        return nullptr;
    }
    auto results = currentParameters ? static_cast<CFMutableArrayRef>(const_cast<void*>(CFDictionaryGetValueOfType(
                                           currentParameters, kPipelineResultsKey, CFArrayGetTypeID())))
                                     : nullptr;
    // Posted before the exit is judged, so a failing script's own words are reported along with
    // the failure. Bytes that do not decode leave the second placeholder empty.
    if (!run.standardError.empty() && results && currentSourceURL) {
        auto errors = Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(run.standardError.data()),
                                                    CFIndex(run.standardError.size()), ioEncoding, false));
        auto format = Adopt(CopyMessageFormat(CFSTR("UNIX_SCRIPT_STDERR_TEMPLATE"),
                                              CFSTR("The script “%@” wrote to its error output: %@")));
        auto message = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format.Get(), shown.GetString(),
                                                      errors ? errors.Get() : CFSTR("")));
        PostWarning(results, scriptURL.Get(), message);
    }
    if (!run.ExitedWithStatusZero()) {
        ObjectRef<CFStringRef> message;
        if (run.ending == ChildEnding::kExited) {
            auto format = Adopt(CopyMessageFormat(CFSTR("UNIX_SCRIPT_EXECUTION_ERROR"),
                                                  CFSTR("The script ended with status %d: “%@”.")));
            // The status comes before the name here, unlike in the other messages; a translated
            // format must keep this order or use numbered placeholders.
            message = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format.Get(), run.exitStatus, shown.GetString()));
        } else {
            auto format = Adopt(CopyMessageFormat(CFSTR("UNIX_SCRIPT_ENDED_BADLY"),
                                                  CFSTR("The script “%@” did not finish: %@.")));
            message = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format.Get(), shown.GetString(),
                                                     DescribeEnding(run)));
        }
        Fail(currentSourceURL.Get(), kUnixScriptFailedErr, message);
        *err = userCanceledErr;
        return nullptr;
    }
    CFStringRef output = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(run.standardOutput.data()),
                                                 CFIndex(run.standardOutput.size()), ioEncoding, false);
    if (!output) {
        CFStringRef name = CFStringGetNameOfEncoding(ioEncoding);
        auto format = Adopt(CopyMessageFormat(CFSTR("UNIX_SCRIPT_NOT_UTF8_TEMPLATE"),
                                              CFSTR("The output of the script “%@” is not valid %@ text.")));
        auto message = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format.Get(), shown.GetString(),
                                                      name ? name : CFSTR("?")));
        Fail(currentSourceURL.Get(), kCannotMakeErr, message);
        *err = userCanceledErr;
        return nullptr;
    }
    *changed = true;
    // The caller gets the string without having to release it. The changed flag is set even when
    // the output equals the input, since the two are not compared.
    return static_cast<CFStringRef>(CFAutorelease(output));
}
