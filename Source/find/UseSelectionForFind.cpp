/*
 * Copies a view's selection, escapes it for the mode it will be used in, and hands it to the
 * shared find manager as search or replacement string, then adds it to the history. The history
 * step runs only after the strings were accepted.
 */
#include "find/UseSelectionForFind.h"

#include "find/CFindManager.h"
#include "find/SearchParameters.h"
#include "foundation/ObjectRef.h"
#include "foundation/StringEscaping.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

namespace {

// Returns the escaped text and sets *mode to the mode it was escaped for; the two must be passed
// on together. The pattern commands give grep whatever the manager's mode is, while the plain ones
// follow it.
ObjectRef<CFStringRef> EscapedForMode(CFStringRef text, UInt32 command, OSType* mode, OSStatus* status) {
    const bool asPattern = command == kUseSelectionForFindAsPatternCommand ||
                           command == kUseSelectionForReplaceAsPatternCommand;
    if (asPattern) {
        *mode = kSearchModeGrep;
        return Adopt(CFStringCreateByEscaping(nullptr, text, true));
    }
    CFindManager* manager = CFindManager::Shared();
    if (manager && manager->GetSearchMode() == kSearchModeGrep) {
        *mode = kSearchModeGrep;
        // The flag tells a search string from a replacement, which have different special
        // characters in grep.
        return Adopt(CFStringCreateByEscapingGrepCharacters(text, command == kUseSelectionForFindCommand, status));
    }
    *mode = kSearchModeLiteral;
    return Adopt(CFStringCreateByEscaping(nullptr, text, false));
}

}  // namespace

bool IsUseSelectionCommand(UInt32 command) {
    return command == kUseSelectionForFindCommand || command == kUseSelectionForReplaceCommand ||
           command == kUseSelectionForFindAsPatternCommand || command == kUseSelectionForReplaceAsPatternCommand;
}

OSStatus UseSelectionForFind(CTextView* view, UInt32 command) {
    CFindManager* manager = CFindManager::Shared();
    if (!view || !IsUseSelectionCommand(command) || !manager || !view->GetTextStorage())
        return paramErr;
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    OSStatus status = noErr;
    auto selected = Adopt(view->GetTextStorage()->CopyTextRange(start, end - start, &status));
    // A null copy without an error code is reported as out of memory, so failure never looks like
    // noErr.
    if (!selected)
        return status ? status : memFullErr;
    OSType mode = kSearchModeLiteral;
    auto text = EscapedForMode(selected, command, &mode, &status);
    if (!text)
        return status ? status : memFullErr;
    const bool forSearch = command == kUseSelectionForFindCommand || command == kUseSelectionForFindAsPatternCommand;
    if (forSearch) {
        if (OSErr err = manager->SetSearchStrings(text, nullptr, mode, true))
            return err;
        return manager->AddToSearchHistory(text, nullptr, mode);
    }
    // The null search string marks this as a change of the replacement only.
    if (OSErr err = manager->SetSearchStrings(nullptr, text, mode, false))
        return err;
    CFStringRef search = nullptr, replacement = nullptr;
    OSType current = mode;
    if (manager->CopySearchStrings(&search, &replacement, &current) != noErr)
        return noErr;  // no search string yet: nothing for the history
    auto heldSearch = Adopt(search), heldReplacement = Adopt(replacement);
    // The history entry pairs the new replacement with the search string already in use.
    return manager->AddToSearchHistory(search, text, mode);
}
