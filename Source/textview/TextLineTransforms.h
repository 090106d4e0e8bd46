#pragma once
// The quote commands of the Text menu: straight quotes made curly and back.
// Pure functions of their arguments: no state, any thread. Strings are
// UTF-16, as the text storage holds them.

#include <string>

// Straight quotes become curly: an opening one after a start of text, white
// space or an opening bracket, a closing one (an apostrophe for ') elsewhere.
std::u16string EducateQuotes(const std::u16string& text);
// Curly quotes become straight.
std::u16string StraightenQuotes(const std::u16string& text);
