#pragma once
// A printed PDF read back with the poppler tools: its page count (pdfinfo)
// and the text of one page, laid out as printed (pdftotext -layout).

#include "Posix/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace testsupport {

inline std::string PdfToolOutput(std::vector<std::string> arguments) {
    ChildProcessResult result = ChildProcess(std::move(arguments)).SetSearchesPath(true).Run();
    EXPECT_TRUE(result.ExitedWithStatusZero()) << result.standardError;
    return result.standardOutput;
}

// -1 when pdfinfo names no count.
inline int PdfPageCount(const std::filesystem::path& pdf) {
    std::smatch match;
    const std::string info = PdfToolOutput({"pdfinfo", pdf.string()});
    return std::regex_search(info, match, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(match[1]) : -1;
}

inline std::string PdfPageText(const std::filesystem::path& pdf, int page) {
    return PdfToolOutput(
        {"pdftotext", "-layout", "-f", std::to_string(page), "-l", std::to_string(page), pdf.string(), "-"});
}

}  // namespace testsupport
