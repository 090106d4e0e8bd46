/*
 * Parses the find tool's arguments into a FindToolCommandLine and builds the usage text. The parse
 * loop sorts arguments into options, the search string and paths; options are looked up in one
 * table, and Apply turns the effect found there into flags or keyword entries. Paths are not
 * stored here but handed to the caller's resolver, whose failure ends the parse. Unknown options
 * are reported and remembered while parsing goes on, so the caller must check unrecognizedSeen
 * even after noErr.
 */
#include "FindToolCommandLine.h"

#include <algorithm>
#include <cstring>

namespace {

// What an option does to the command line.
enum class OptionEffect {
    kHelp,
    kVersion,
    kShortVersion,
    kDebug,
    kCaseSensitive,
    kNamePattern,
    kGrep,
    kMatchWords,
    kNoNestedFolders,
    kInvisibleFolders,
    kNoCompressedFiles,
    kAllFileTypes,
    kGui,
    kBackground,
    kCount,
    kNull,
    kSuppressContext,
    kEditorCommands,
    kNulSeparatedInput,
};

struct Option {
    const char* longForm;  // null: a letter only
    char letter;           // 0: a long form only
    OptionEffect effect;
};

// Both lookups scan this table, so a new option needs a row here, an OptionEffect and a case in
// Apply. The usage text has a list of its own that must be changed by hand.
constexpr Option kOptions[] = {
    {"help", 'h', OptionEffect::kHelp},
    {"version", 'v', OptionEffect::kVersion},
    {"short-version", 'V', OptionEffect::kShortVersion},
    {"debug", 0, OptionEffect::kDebug},
    {"case-sensitive", 'n', OptionEffect::kCaseSensitive},
    {"name-pattern", 0, OptionEffect::kNamePattern},
    {"grep", 'g', OptionEffect::kGrep},
    {"match-words", 'w', OptionEffect::kMatchWords},
    {"no-nested-folders", 'R', OptionEffect::kNoNestedFolders},
    {"search-invisible-folders", 'I', OptionEffect::kInvisibleFolders},
    {"no-compressed-files", 'C', OptionEffect::kNoCompressedFiles},
    {"all-file-types", 0, OptionEffect::kAllFileTypes},
    {"gui", 0, OptionEffect::kGui},
    {"background", 'b', OptionEffect::kBackground},
    {"count", 'c', OptionEffect::kCount},
    {"null", 'Z', OptionEffect::kNull},
    {"suppress-context", 'S', OptionEffect::kSuppressContext},
    {"editor-commands", 'E', OptionEffect::kEditorCommands},
    {nullptr, '0', OptionEffect::kNulSeparatedInput},
};

// Takes the name without its dashes and wants an exact match: no abbreviations and no
// "--name=value". Null when no row fits.
const Option* FindLongOption(const std::string& name) {
    for (const Option& option : kOptions) {
        // Rows without a long form have to be passed over, since comparing a std::string with a
        // null pointer is undefined.
        if (option.longForm && name == option.longForm)
            return &option;
    }
    return nullptr;
}

// Rows with letter 0 do not match in practice, as an argument from argv holds no NUL character.
const Option* FindLetterOption(char letter) {
    for (const Option& option : kOptions) {
        if (option.letter == letter)
            return &option;
    }
    return nullptr;
}

// A repeated option replaces its earlier entry, which keeps its place.
void SetEntry(std::vector<FindToolFlagEntry>& entries, OSType keyword, bool value) {
    auto existing = std::find_if(entries.begin(), entries.end(),
                                 [keyword](const FindToolFlagEntry& entry) { return entry.keyword == keyword; });
    if (existing != entries.end())
        existing->value = value;
    else
        entries.push_back({keyword, value});
}

// Decides which options set optionGiven, which RunFindTool reads to say that --help overrides
// them. Help, both version options, --debug and --name-pattern do not count.
bool SetsOptionGiven(OptionEffect effect) {
    return effect != OptionEffect::kHelp && effect != OptionEffect::kVersion &&
           effect != OptionEffect::kShortVersion && effect != OptionEffect::kDebug &&
           effect != OptionEffect::kNamePattern;
}

// Carries out the option; true when it takes the next argument as its value.
bool Apply(OptionEffect effect, FindToolCommandLine& line) {
    if (SetsOptionGiven(effect))
        line.optionGiven = true;
    switch (effect) {
    case OptionEffect::kHelp: line.help = true; break;
    case OptionEffect::kVersion: line.version = true; break;
    case OptionEffect::kShortVersion: line.shortVersion = true; break;
    case OptionEffect::kDebug: line.debug = true; break;
    case OptionEffect::kCaseSensitive: SetEntry(line.options, 'Case', true); break;
    // The only effect that asks for a value. It changes nothing itself; the parse loop stores the
    // pattern.
    case OptionEffect::kNamePattern: return true;
    case OptionEffect::kGrep: SetEntry(line.options, 'SMod', true); break;
    case OptionEffect::kMatchWords: SetEntry(line.options, 'Wrds', true); break;
    // Stores false because the option turns something off, as with 'Cmp?' and 'TxtO' below: the
    // entry carries the setting, not the fact that the option was given.
    case OptionEffect::kNoNestedFolders: SetEntry(line.scope, 'Recu', false); break;
    case OptionEffect::kInvisibleFolders: SetEntry(line.scope, 'Invi', true); break;
    case OptionEffect::kNoCompressedFiles: SetEntry(line.scope, 'Cmp?', false); break;
    case OptionEffect::kAllFileTypes: SetEntry(line.scope, 'TxtO', false); break;
    case OptionEffect::kGui: line.gui = true; break;
    case OptionEffect::kBackground: line.background = true; break;
    case OptionEffect::kCount: line.count = true; break;
    case OptionEffect::kNull: line.nullTerminators = true; break;
    case OptionEffect::kSuppressContext: line.suppressContext = true; break;
    // Sets the flag of -S as well, so -E alone is enough to drop the context.
    case OptionEffect::kEditorCommands:
        line.editorCommands = true;
        line.suppressContext = true;
        break;
    case OptionEffect::kNulSeparatedInput: line.nulSeparatedInput = true; break;
    }
    return false;
}

// Marks the line and returns, so that further unknown options are reported too; RunFindTool turns
// the mark into exit status 1.
void ReportUnrecognized(const std::string& programPath, const std::string& what, std::FILE* errors,
                        FindToolCommandLine& line) {
    std::fprintf(errors, "%s: unrecognized argument \"%s\".\n", programPath.c_str(), what.c_str());
    std::fprintf(errors, "Use \"%s --help\" or \"man %s\" for complete details.\n", programPath.c_str(),
                 programPath.c_str());
    line.unrecognizedSeen = true;
}

// The options an argument names; true when the last of them takes the next argument.
bool ApplyOptionArgument(const std::string& argument, std::FILE* errors, FindToolCommandLine& line) {
    if (argument.compare(0, 2, "--") == 0) {
        const Option* option = FindLongOption(argument.substr(2));
        if (!option) {
            ReportUnrecognized(line.programPath, argument, errors, line);
            return false;
        }
        return Apply(option->effect, line);
    }
    // "-nRx" sets 'Case' to true and 'Recu' to false, then reports x. Each known letter overwrites
    // takesValue, so the last one decides; no letter in the present table takes a value.
    bool takesValue = false;
    for (size_t index = 1; index < argument.size(); ++index) {
        const Option* option = FindLetterOption(argument[index]);
        if (!option)
            ReportUnrecognized(line.programPath, std::string(1, argument[index]), errors, line);
        else
            takesValue = Apply(option->effect, line);
    }
    return takesValue;
}

}  // namespace

OSStatus ParseFindToolCommandLine(const std::vector<std::string>& arguments, const FindToolPathResolver& resolvePath,
                                  std::FILE* errors, FindToolCommandLine* commandLine) {
    FindToolCommandLine& line = *commandLine;
    // Stored first, because the messages below and the caller's resolver print it.
    line.programPath = arguments.empty() ? std::string() : arguments.front();
    bool optionsEnded = false;
    // Options may stand before, between or after the string and the paths until "--" ends them:
    // "qlfind foo /a -n" still sets 'Case'.
    for (size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--") {
            if (optionsEnded)
                std::fprintf(errors, "%s: warning: \"--\" found more than once on the command line, ignoring.",
                             line.programPath.c_str());
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            // The next argument becomes the pattern whatever it looks like, even "-x" or "--". If
            // there is none, parsing stops with noErr and namePatternMissing set, so the caller
            // has to look at the flag.
            if (ApplyOptionArgument(argument, errors, line)) {
                if (index + 1 == arguments.size()) {
                    line.namePatternMissing = true;
                    return noErr;
                }
                line.namePatterns.push_back(arguments[++index]);
            }
        } else if (!optionsEnded && argument == "-") {
            // Skipped only while options are allowed; after "--" a lone "-" is a search string or
            // a path.
            continue;
        } else if (!line.searchStringGiven) {
            // The first argument that is no option is the search string: "-- -x /a" looks for "-x"
            // in /a. An empty string counts as well, which is why a separate flag records that one
            // was given.
            line.searchString = argument;
            line.searchStringGiven = true;
        } else {
            line.pathGiven = true;
            // Resolved at once, in command-line order; after a failure the remaining arguments are
            // not read.
            if (OSStatus err = resolvePath(argument))
                return err;
        }
    }
    return noErr;
}

std::string FindToolUsageText(const std::string& programPath) {
    static constexpr const char* kLines[][2] = {
        {"-h, --help", "print this help and exit"},
        {"-v, --version", "print detailed version information and exit"},
        {"-V, --short-version", "print abbreviated version information and exit"},
        {"-n, --case-sensitive", "search case sensitive (default: case insensitive)"},
        {"-g, --grep", "interprets \"<string>\" as a regular expression"},
        {"-w, --match-words", "only return matches that fall on word boundaries"},
        {"-R, --no-nested-folders", "suppress searching of nested folders"},
        {"-I, --search-invisible-folders", "search invisible folders"},
        {"--all-file-types", "search all file types (default: text files only)"},
        {"--name-pattern", "only search files whose names match the given"},
        {"--gui", "open a results window instead of returning results"},
        {"-b, --background", "if using --gui, leave the editor in the background"},
        {"-c, --count", "only print number of matches found"},
        {"-Z, --null", "separate results lines with NUL instead of newline"},
        {"-S, --suppress-context", "only print file path and line number of match"},
        {"-E, --editor-commands", "print results in the form of \"zendrel\"/\"edit\" commands"},
        {"-0", "interpret input separated with NUL instead of newline"},
    };
    std::string text = "Usage:  " + programPath + " <options> <string> <path ...>:\n";
    for (const auto& [first, second] : kLines) {
        std::string column = first;
        // Pads to 32 characters, while max keeps a longer option from being cut. With the three
        // spaces in front, descriptions start after 35 characters, and the 39 spaces below indent
        // the continuation by four more.
        column.resize(std::max<size_t>(column.size(), 32), ' ');
        text += "   " + column + second + "\n";
        if (std::strcmp(first, "--name-pattern") == 0)
            text += std::string(39, ' ') + "pattern (may be used multiple times)\n";
    }
    text += "\nIf you do not specify any paths on the command line, xqfind will read them\nfrom standard input.\n";
    return text;
}
