/*
 * Replaces quote characters one for one in a copy, so the length and all offsets stay the same.
 */
#include "textview/TextLineTransforms.h"

#include <cwctype>

namespace {

bool OpensQuote(const std::u16string& text, size_t at) {
    if (at == 0)
        return true;
    const char16_t before = text[at - 1];
    return std::iswspace(wint_t(before)) || before == u'(' || before == u'[' || before == u'{' ||
           before == u'\u201C' || before == u'\u2018' || before == u'\u2014' || before == u'\u2013';
}

}  // namespace

std::u16string EducateQuotes(const std::u16string& text) {
    std::u16string result(text);
    // Going left to right, OpensQuote sees quotes already converted: in "'a'" the single quote
    // after the new opening double quote opens too.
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
        // Low and angle quotes are straightened as well, so EducateQuotes does not bring them
        // back.
        if (c == u'\u201C' || c == u'\u201D' || c == u'\u201E' || c == u'\u00AB' || c == u'\u00BB')
            c = u'"';
        else if (c == u'\u2018' || c == u'\u2019' || c == u'\u201A' || c == u'\u2039' || c == u'\u203A')
            c = u'\'';
    }
    return result;
}
