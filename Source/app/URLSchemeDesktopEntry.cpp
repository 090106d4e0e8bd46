/*
 * Keeps a per-user desktop entry in step with the running program. WriteURLSchemeDesktopEntry
 * finds the program's path, builds the text it wants and compares it with the file on disk, so a
 * launch that changes nothing writes nothing. When an installed entry already names this program,
 * the per-user one is not written, and a leftover with the same text is removed. Failures come
 * back as errno values, ENOENT standing for a missing data home.
 */
#include "app/URLSchemeDesktopEntry.h"

#include "Posix/AtomicFileReplacement.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

// The header repeats the count. A count larger than the list would leave null pointers at its end,
// which the loop in URLSchemeDesktopEntryText would then stream.
const char* const kDesktopEntryURLSchemes[7] = {"txmt", "editor", "x-quillet", "x-zendrel",
                                                "x-perldoc", "x-pydoc", "x-rubydoc"};

namespace {

// The Exec key's program: in double quotes with ", `, $ and \ escaped, then
// every \ doubled and % doubled for the key's own string rules.
std::string QuotedExecArgument(const std::string& path) {
    // The two passes must keep this order, since the second also doubles the backslashes the first
    // one adds: /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b", quotes included.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '%')
            escaped += "%%";
        else
            escaped += c;
    }
    return escaped;
}

// A file that cannot be opened reads as empty, which equals no entry text, so a missing entry
// counts as different.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An installed program has an entry of its own beside it, with the document
// types too; a per-user entry of the same name would hide it.
bool InstalledEntryNames(const std::filesystem::path& program) {
    // For /usr/bin/quillet the two parent steps lead to /usr, and the entry is looked for in
    // /usr/share/applications.
    const std::filesystem::path entry =
        program.parent_path().parent_path() / "share/applications/com.orvane.Quillet.desktop";
    return ReadWhole(entry.string()).find("\nExec=" + QuotedExecArgument(program.string()) + " ") != std::string::npos;
}

}  // namespace

std::string URLSchemeDesktopEntryPath() {
    std::string dataHome;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        dataHome = data;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        dataHome = std::string(home) + "/.local/share";
    else
        return {};
    return dataHome + "/applications/com.orvane.Quillet.desktop";
}

std::string URLSchemeDesktopEntryText(const std::string& programPath) { return URLSchemeDesktopEntryText(programPath, {}); }

std::string URLSchemeDesktopEntryText(const std::string& programPath, const std::vector<std::string>& documentTypes) {
    std::ostringstream text;
    text << "[Desktop Entry]\n"
         << "Type=Application\n"
         << "Name=Quillet\n"
         << "GenericName=Text Editor\n"
         << "Comment=Edit text, code and markup\n"
         << "Exec=" << QuotedExecArgument(programPath) << " %u\n"
         << "Terminal=false\n"
         << "Categories=Development;TextEditor;\n";
    if (!documentTypes.empty())
        text << "Icon=com.orvane.Quillet\n";
    text << "MimeType=";
    for (const std::string& type : documentTypes)
        text << type << ';';
    for (const char* scheme : kDesktopEntryURLSchemes)
        text << "x-scheme-handler/" << scheme << ';';
    text << '\n';
    return text.str();
}

int WriteURLSchemeDesktopEntry() {
    const std::string path = URLSchemeDesktopEntryPath();
    if (path.empty())
        return ENOENT;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return error.value();
    // The entry is read line by line, so a line break in the path would end the Exec line early.
    if (program.string().find_first_of("\n\r") != std::string::npos)
        return EINVAL;
    const std::string text = URLSchemeDesktopEntryText(program.string());
    if (InstalledEntryNames(program)) {
        // A file whose text differs, such as one edited by hand, stays. A failed removal is not
        // reported.
        if (ReadWhole(path) == text)
            std::filesystem::remove(path, error);  // one this program wrote before it was installed
        return 0;
    }
    if (ReadWhole(path) == text)
        return 0;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error)
        return error.value();
    StAtomicFileReplacement replacement(path, 0600);
    if (int err = replacement.begin())
        return err;
    if (int err = replacement.write(text.data(), text.size()))
        return err;
    return replacement.commit();
}
