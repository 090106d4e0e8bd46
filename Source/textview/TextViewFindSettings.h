#pragma once
// TextViewFindSettings: what the text views give to the shared find
// settings, which belong to the find library above them. The application
// installs the functions at start-up; each may be null, and then the text
// views change nothing there.
//
// Main thread only. The functions own nothing they are given.

#include "CoreFoundation/CFString.h"

class CTextView;

struct TextViewFindSettings {
    // Makes text the literal search string, with the whole-word ('Wrds') and
    // case ('Case') options, and adds it to the search history.
    void (*useLiteralSearch)(CFStringRef text, bool wholeWords, bool caseSensitive) = nullptr;
    // Lists every match of the current search in the view's text (its
    // selection only when asked) in a results window; nothing found is
    // signalled on the view's window. Errors raise.
    void (*findAllInView)(CTextView* view, bool selectionOnly) = nullptr;
    // Replaces every match of the current search in the view's text from
    // its top, from the selection on, or within the selection only, as one
    // undo step, and reports it; nothing found is signalled. Errors raise.
    void (*replaceAllInView)(CTextView* view, bool selectionOnly, bool startAtTop) = nullptr;
    // Copies (+1) of the current search and replacement (empty when it has
    // none); false, and nothing copied, without a search string.
    bool (*copySearchStrings)(CFStringRef* search, CFStringRef* replacement) = nullptr;
};

void SetTextViewFindSettings(const TextViewFindSettings& settings);
const TextViewFindSettings& GetTextViewFindSettings();
