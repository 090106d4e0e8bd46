#pragma once
// TextViewFindSettings: what the text views give to the shared find
// settings, which belong to the find library above them. The application
// installs the functions at start-up; each may be null, and then the text
// views change nothing there.
//
// Main thread only. The functions own nothing they are given.

#include "CoreFoundation/CFString.h"

struct TextViewFindSettings {
    // Makes text the literal search string, with the whole-word ('Wrds') and
    // case ('Case') options, and adds it to the search history.
    void (*useLiteralSearch)(CFStringRef text, bool wholeWords, bool caseSensitive) = nullptr;
};

void SetTextViewFindSettings(const TextViewFindSettings& settings);
const TextViewFindSettings& GetTextViewFindSettings();
