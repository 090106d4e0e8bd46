#include "languages/builtin/DocumentationLookup.h"

#include "Posix/ChildProcess.h"
#include "foundation/AppIdentity.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/ObjectRef.h"
#include "languages/builtin/DeveloperTools.h"
#include "languages/builtin/PerlReferenceWindow.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kToolTimeLimit{20000};
constexpr size_t kToolOutputLimit = size_t(16) << 20;
constexpr CFIndex kLongestWord = 1024;

struct DocumentationToolRun {
    std::string standardOutput;
    bool ran = false;  // it was started and ended by itself within the bounds
};

DocumentationToolRun RunTool(std::vector<std::string> arguments) {
    DocumentationToolRun run;
    ChildProcess tool(std::move(arguments));
    tool.SetWorkingFolder("/")
        .SetStandardError(ChildStream::kDiscard)
        .SetTimeLimit(kToolTimeLimit)
        .SetOutputLimit(kToolOutputLimit);
    ChildProcessResult result = tool.Run();
    run.ran = result.ending == ChildEnding::kExited;
    run.standardOutput = std::move(result.standardOutput);
    return run;
}

CFStringRef CreateFromBytes(const std::string& bytes, CFStringEncoding encoding) {
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()),
                                   encoding, false);
}

// The first encoding that reads the bytes (+1), or null.
CFStringRef DecodeOutput(const std::string& bytes, std::initializer_list<CFStringEncoding> encodings) {
    for (CFStringEncoding encoding : encodings)
        if (CFStringRef text = CreateFromBytes(bytes, encoding))
            return text;
    return nullptr;
}

// The word as one argument; false for a null, empty or overlong word.
bool WordArgument(CFStringRef word, std::string* out) {
    if (!word || CFStringGetLength(word) == 0 || CFStringGetLength(word) > kLongestWord)
        return false;
    *out = CFStringGetUTF8(word);
    return !out->empty();
}

// Letters, digits and "_"; every byte of a character beyond ASCII is taken as
// a letter (none of them is a "/" or a NUL).
bool IsNameByte(unsigned char byte) { return byte >= 0x80 || std::isalnum(byte) || byte == '_'; }

// The separators that join the parts of a name in the language.
std::vector<std::string_view> NameSeparators(OSType language) {
    switch (language) {
    case kReferenceLanguagePython:
        return {"."};
    case kReferenceLanguagePerl:
        return {"::"};
    default:
        return {"::", ".", "#"};
    }
}

// Whether the word is only a name: parts of letters, digits and "_" joined
// by the language's separators ("os.path", "List::Util", "Array#each"), a Ruby
// method name ending in "?", "!" or "=", or one of Perl's file tests ("-e").
// Never a path or an option: the tools read a word with a "/" as a file, and
// pydoc runs such a file.
bool IsLookupName(OSType language, std::string_view word) {
    if (language == kReferenceLanguagePerl && word.size() == 2 && word[0] == '-' &&
        std::isalpha(static_cast<unsigned char>(word[1])))
        return true;
    if (language == kReferenceLanguageRuby && !word.empty() && std::string_view("?!=").find(word.back()) != word.npos)
        word.remove_suffix(1);
    const std::vector<std::string_view> separators = NameSeparators(language);
    bool partStarted = false;
    for (size_t i = 0; i < word.size();) {
        if (IsNameByte(static_cast<unsigned char>(word[i]))) {
            partStarted = true;
            ++i;
            continue;
        }
        const auto separator = std::find_if(separators.begin(), separators.end(),
                                            [&](std::string_view s) { return word.substr(i).starts_with(s); });
        if (!partStarted || separator == separators.end())
            return false;
        partStarted = false;
        i += separator->size();
    }
    return partStarted;
}

// The alert that refuses a word that is not a name; userCanceledErr, so that
// no caller reports it again.
OSErr ReportNotAName(const std::string& word) {
    auto message = Adopt(CFStringCreateWithUTF8("\u201C" + word +
                                                "\u201D cannot be looked up: only a name (letters, digits and "
                                                "\u201C_\u201D, its parts joined by \u201C.\u201D or "
                                                "\u201C::\u201D) is looked up in the documentation."));
    ShowErrorAlertWithMessage(paramErr, static_cast<NSString*>(const_cast<void*>(static_cast<const void*>(message.Get()))));
    return userCanceledErr;
}

// The alert that names a tool this system does not have; userCanceledErr,
// so that no caller reports it again.
OSErr ReportMissingTool(const char* tool, const char* package) {
    auto message = Adopt(CFStringCreateWithUTF8(std::string("The documentation tool \u201C") + tool +
                                                "\u201D was not found. Install it (the package " + package +
                                                ") or put it on the search path (PATH)."));
    ShowErrorAlertWithMessage(fnfErr, static_cast<NSString*>(const_cast<void*>(static_cast<const void*>(message.Get()))));
    return userCanceledErr;
}

// pydoc's argument vector before the word: the pydoc or pydoc3 command, else
// Python's own module; empty when none is there.
std::vector<std::string> PydocCommand() {
    for (const char* name : {"pydoc", "pydoc3"})
        if (std::string path = FindDeveloperTool(name, nullptr); !path.empty())
            return {path};
    for (const char* name : {"python3", "python"})
        if (std::string path = FindDeveloperTool(name, nullptr); !path.empty())
            return {path, "-m", "pydoc"};
    return {};
}

}  // namespace

std::string RemoveOverstrikes(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\b' && i > 0) {
            if (!out.empty())
                out.pop_back();
            continue;
        }
        out.push_back(bytes[i]);
    }
    return out;
}

namespace {

// What every lookup shares: the word checked, a window that already shows
// it brought forward, else the tool's text fetched and shown.
using TextFetcher = std::function<OSErr(const std::string& argument, ObjectRef<CFStringRef>* text)>;

OSErr LookUpWith(OSType language, CFStringRef word, const TextFetcher& fetch) {
    std::string argument;
    if (!WordArgument(word, &argument))
        return paramErr;
    if (!IsLookupName(language, argument))
        return ReportNotAName(argument);
    if (HasReferenceWindow(language, word))
        return ShowReferenceText(language, word, nullptr);
    ObjectRef<CFStringRef> text;
    if (OSErr err = fetch(argument, &text))
        return err;
    return ShowReferenceText(language, word, text.Get());
}

}  // namespace

OSErr LookUpPerlDocumentation(CFStringRef word) {
    return LookUpWith(kReferenceLanguagePerl, word, [](const std::string& argument, ObjectRef<CFStringRef>* text) {
        const std::string perldoc = FindDeveloperTool("perldoc", nullptr);
        if (perldoc.empty())
            return ReportMissingTool("perldoc", "perl-doc");
        // "-f" takes the word as its value: a built-in function's entry; then a module or page.
        DocumentationToolRun run = RunTool({perldoc, "-t", "-f", argument});
        if (run.standardOutput.empty())
            run = RunTool({perldoc, "-t", "--", argument});
        *text = Adopt(run.standardOutput.empty() ? CFSTR("")
                                                 : CreateFromBytes(run.standardOutput, kCFStringEncodingUTF8));
        return *text ? OSErr(noErr) : OSErr(coreFoundationUnknownErr);
    });
}

CFStringRef RunPydoc(CFAllocatorRef, CFStringRef word) {
    std::string argument;
    std::vector<std::string> command = PydocCommand();
    if (!WordArgument(word, &argument) || !IsLookupName(kReferenceLanguagePython, argument) || command.empty())
        return nullptr;
    command.insert(command.end(), {"--", argument});
    const DocumentationToolRun run = RunTool(std::move(command));
    if (!run.ran && run.standardOutput.empty())
        return nullptr;
    return DecodeOutput(run.standardOutput, {kCFStringEncodingUTF8, kCFStringEncodingISOLatin1,
                                             kCFStringEncodingMacRoman});
}

OSErr LookUpPythonDocumentation(CFStringRef word) {
    return LookUpWith(kReferenceLanguagePython, word, [word](const std::string&, ObjectRef<CFStringRef>* text) {
        if (PydocCommand().empty())
            return ReportMissingTool("pydoc", "python3");
        *text = Adopt(RunPydoc(nullptr, word));
        return OSErr(noErr);
    });
}

OSErr LookUpRubyDocumentation(CFStringRef word) {
    return LookUpWith(kReferenceLanguageRuby, word, [](const std::string& argument, ObjectRef<CFStringRef>* text) {
        const std::string ri = FindDeveloperTool("ri", nullptr);
        if (ri.empty())
            return ReportMissingTool("ri", "ruby");
        const DocumentationToolRun run = RunTool({ri, "--format", "bs", "-T", "--", argument});
        *text = Adopt(CreateFromBytes(RemoveOverstrikes(run.standardOutput), kCFStringEncodingUTF8));
        return *text ? OSErr(noErr) : OSErr(coreFoundationUnknownErr);
    });
}

OSErr ShowReferenceText(OSType language, CFStringRef query, CFStringRef text) {
    if (PerlReferenceWindow* shown = FindReferenceWindow(language, query)) {
        shown->Select();
        return noErr;
    }
    if (!text || CFStringGetLength(text) == 0) {
        PlayAlertSound();
        return noErr;
    }
    return PerlReferenceWindow::Present(language, query, text);
}
