#include "textview/TextLineTransforms.h"

#include <algorithm>
#include <cwctype>
#include <set>
#include <vector>

namespace {

struct Lines {
    std::vector<std::u16string> lines;
    bool endsWithLineFeed = false;
};

Lines Split(const std::u16string& block) {
    Lines result;
    result.endsWithLineFeed = !block.empty() && block.back() == u'\n';
    const size_t end = result.endsWithLineFeed ? block.size() - 1 : block.size();
    if (block.empty())
        return result;
    for (size_t at = 0;;) {
        const size_t lineFeed = block.find(u'\n', at);
        if (lineFeed == std::u16string::npos || lineFeed >= end) {
            result.lines.push_back(block.substr(at, end - at));
            break;
        }
        result.lines.push_back(block.substr(at, lineFeed - at));
        at = lineFeed + 1;
    }
    return result;
}

std::u16string Join(const Lines& lines) {
    std::u16string block;
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        if (i > 0)
            block += u'\n';
        block += lines.lines[i];
    }
    if (lines.endsWithLineFeed && !lines.lines.empty())
        block += u'\n';
    return block;
}

char16_t Folded(char16_t c) { return char16_t(std::towlower(wint_t(c))); }

std::u16string FoldedCopy(const std::u16string& text) {
    std::u16string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), Folded);
    return folded;
}

// The number the line begins with (after blanks), or false.
bool LeadingNumber(const std::u16string& line, long double* value) {
    size_t at = 0;
    while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
        ++at;
    const bool negative = at < line.size() && line[at] == u'-';
    if (negative)
        ++at;
    if (at >= line.size() || line[at] < u'0' || line[at] > u'9')
        return false;
    long double number = 0;
    for (; at < line.size() && line[at] >= u'0' && line[at] <= u'9'; ++at)
        number = number * 10 + (line[at] - u'0');
    *value = negative ? -number : number;
    return true;
}

bool Before(const std::u16string& a, const std::u16string& b, const SortLinesSettings& settings) {
    if (settings.numeric) {
        long double x = 0, y = 0;
        const bool hasX = LeadingNumber(a, &x), hasY = LeadingNumber(b, &y);
        if (hasX != hasY)
            return hasX;  // numbered lines first
        if (hasX && x != y)
            return x < y;
    }
    if (!settings.caseSensitive) {
        const std::u16string fa = FoldedCopy(a), fb = FoldedCopy(b);
        if (fa != fb)
            return fa < fb;
    }
    return a < b;
}

bool Contains(const std::u16string& line, const std::u16string& text, bool caseSensitive) {
    if (caseSensitive)
        return line.find(text) != std::u16string::npos;
    return FoldedCopy(line).find(FoldedCopy(text)) != std::u16string::npos;
}

std::u16string NumberText(long number) {
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

bool OpensQuote(const std::u16string& text, size_t at) {
    if (at == 0)
        return true;
    const char16_t before = text[at - 1];
    return std::iswspace(wint_t(before)) || before == u'(' || before == u'[' || before == u'{' ||
           before == u'\u201C' || before == u'\u2018' || before == u'\u2014' || before == u'\u2013';
}

}  // namespace

std::u16string SortLines(const std::u16string& block, const SortLinesSettings& settings) {
    Lines lines = Split(block);
    std::stable_sort(lines.lines.begin(), lines.lines.end(),
                     [&](const std::u16string& a, const std::u16string& b) { return Before(a, b, settings); });
    if (settings.reverse)
        std::reverse(lines.lines.begin(), lines.lines.end());
    return Join(lines);
}

std::u16string NumberLines(const std::u16string& block, const NumberLinesSettings& settings) {
    Lines lines = Split(block);
    long number = settings.start;
    for (std::u16string& line : lines.lines) {
        line = NumberText(number) + u' ' + line;
        number += settings.step;
    }
    return Join(lines);
}

std::u16string PrefixSuffixLines(const std::u16string& block, const std::u16string& prefix,
                                 const std::u16string& suffix) {
    Lines lines = Split(block);
    for (std::u16string& line : lines.lines)
        line = prefix + line + suffix;
    return Join(lines);
}

std::u16string ProcessDuplicateLines(const std::u16string& block, const DuplicateLinesSettings& settings) {
    Lines lines = Split(block);
    const auto key = [&](const std::u16string& line) { return settings.caseSensitive ? line : FoldedCopy(line); };
    std::set<std::u16string> seen, repeated;
    for (const std::u16string& line : lines.lines)
        if (!seen.insert(key(line)).second)
            repeated.insert(key(line));
    Lines kept;
    kept.endsWithLineFeed = lines.endsWithLineFeed;
    std::set<std::u16string> taken;
    for (std::u16string& line : lines.lines) {
        const std::u16string k = key(line);
        if (settings.removeAllCopies ? repeated.count(k) > 0 : !taken.insert(k).second)
            continue;
        kept.lines.push_back(std::move(line));
    }
    return Join(kept);
}

std::u16string ProcessLinesContaining(const std::u16string& block, const LinesContainingSettings& settings) {
    Lines lines = Split(block);
    Lines kept;
    kept.endsWithLineFeed = lines.endsWithLineFeed;
    for (std::u16string& line : lines.lines)
        if (Contains(line, settings.text, settings.caseSensitive) == settings.keepMatches)
            kept.lines.push_back(std::move(line));
    return Join(kept);
}

std::u16string EducateQuotes(const std::u16string& text) {
    std::u16string result(text);
    for (size_t at = 0; at < result.size(); ++at) {
        if (result[at] == u'"')
            result[at] = OpensQuote(result, at) ? u'\u201C' : u'\u201D';
        else if (result[at] == u'\'')
            result[at] = OpensQuote(result, at) ? u'\u2018' : u'\u2019';
    }
    return result;
}

std::u16string StraightenQuotes(const std::u16string& text) {
    std::u16string result(text);
    for (char16_t& c : result) {
        if (c == u'\u201C' || c == u'\u201D' || c == u'\u201E' || c == u'\u00AB' || c == u'\u00BB')
            c = u'"';
        else if (c == u'\u2018' || c == u'\u2019' || c == u'\u201A' || c == u'\u2039' || c == u'\u203A')
            c = u'\'';
    }
    return result;
}
