/*
 * Turns the argument list into a CompareToolCommandLine and builds the usage text. The parser
 * prints nothing: an unknown option, a third file or an empty command line sets the help flag, and
 * a file argument that gives no path is left in fileStatus or unresolvedArgument for the caller.
 * Long options go through a table of flags, letters through a loop of their own, and what remains
 * through AddFile. The caller still has to count the files, since one or none is no error here.
 */
#include "CompareToolCommandLine.h"

#include <climits>
#include <unistd.h>

namespace {

constexpr OSStatus kFileNotFoundErr = -43;

// Read only by the usage text, in this order. ApplyLongOption keeps its own table, so a new option
// goes into both; --ignore-spaces has no row there because it sets three flags at once.
const char* const kLongOptions[] = {
    "--case-sensitive",       "--flatten-folders",      "--help",          "--ignore-curly-quotes",
    "--ignore-spaces",        "--ignore-extra-spaces",  "--ignore-leading-spaces", "--ignore-trailing-spaces",
    "--resume",               "--reverse",              "--short-version", "--show-identical-files",
    "--skip-shielded-folders", "--text-files-only",     "--version",       "--wait"};

bool ApplyLongOption(const std::string& argument, CompareToolCommandLine& line) {
    struct Switch {
        const char* name;
        bool CompareToolCommandLine::*flag;
    };
    static const Switch switches[] = {
        {"--case-sensitive", &CompareToolCommandLine::caseSensitive},
        {"--flatten-folders", &CompareToolCommandLine::flattenFolders},
        {"--help", &CompareToolCommandLine::help},
        {"--ignore-curly-quotes", &CompareToolCommandLine::ignoreCurlyQuotes},
        {"--ignore-extra-spaces", &CompareToolCommandLine::ignoreExtraSpaces},
        {"--ignore-leading-spaces", &CompareToolCommandLine::ignoreLeadingSpaces},
        {"--ignore-trailing-spaces", &CompareToolCommandLine::ignoreTrailingSpaces},
        {"--resume", &CompareToolCommandLine::resume},
        {"--reverse", &CompareToolCommandLine::reverse},
        {"--short-version", &CompareToolCommandLine::shortVersion},
        {"--show-identical-files", &CompareToolCommandLine::showIdenticalFiles},
        {"--skip-shielded-folders", &CompareToolCommandLine::skipShieldedFolders},
        {"--text-files-only", &CompareToolCommandLine::textFilesOnly},
        {"--version", &CompareToolCommandLine::version},
        {"--wait", &CompareToolCommandLine::wait},
    };
    if (argument == "--ignore-spaces") {
        line.ignoreLeadingSpaces = line.ignoreTrailingSpaces = line.ignoreExtraSpaces = true;
        return true;
    }
    for (const Switch& s : switches) {
        if (argument == s.name) {
            line.*s.flag = true;
            return true;
        }
    }
    return false;
}

// The file argument as an absolute path; false with the line's status set.
bool AddFile(const std::string& argument, CompareToolCommandLine& line) {
    // Tested first because front() on an empty string is undefined.
    if (argument.empty()) {
        line.fileStatus = kFileNotFoundErr;
        return false;
    }
    if (argument.front() == '/') {
        line.files.push_back(argument);
        return true;
    }
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder)) {
        line.unresolvedArgument = argument;
        return false;
    }
    // Joined without tidying: "../b" in /home/x becomes "/home/x/../b".
    line.files.push_back(std::string(folder) + "/" + argument);
    return true;
}

}  // namespace

CompareToolCommandLine ParseCompareToolCommandLine(const std::vector<std::string>& arguments) {
    CompareToolCommandLine line;
    if (arguments.size() < 2) {
        line.help = true;
        return line;
    }
    bool onlyFiles = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // After the first "--" the option tests are off, so a later "-x" or even a second "--" is
        // taken as a file.
        if (!onlyFiles && argument == "--") {
            onlyFiles = true;
        } else if (!onlyFiles && argument.starts_with("--")) {
            if (!ApplyLongOption(argument, line))
                line.help = true;
        } else if (!onlyFiles && argument.size() > 1 && argument[0] == '-') {
            // Letters can be bundled: in "-uL old" the u does nothing, and the L, being last with
            // an argument after it, skips "old". "-Lold" or a final "-L" sets the help flag
            // instead.
            for (size_t k = 1; k < argument.size(); ++k) {
                const char letter = argument[k];
                if (letter == 'v') {
                    line.version = true;
                } else if (letter == 'u') {
                } else if (letter == 'L' && k + 1 == argument.size() && i + 1 < arguments.size()) {
                    ++i;  // the label: dropped
                } else {
                    line.help = true;
                    break;
                }
            }
        } else if (!onlyFiles && argument == "-") {
        } else if (line.files.size() == 2) {
            line.help = true;
            break;
        } else if (!AddFile(argument, line)) {
            // The failure is already recorded in line. The arguments after it are not read, so a
            // later --help goes unnoticed.
            break;
        }
    }
    return line;
}

std::string CompareToolUsageText() {
    std::string text = "\nUsage:\tqldiff [options] FILE1 FILE2\n\n";
    for (const char* option : kLongOptions)
        text += std::string(15, ' ') + option + "\n";
    return text + "\n";
}
