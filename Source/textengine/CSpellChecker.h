#pragma once
// CSpellChecker: walks the text of a pane from an offset to the next
// misspelled word, with the system's spelling checker and the ignore list of
// one spell document. Words in all capitals are skipped when asked; ranges the
// language rules out (code runs and the like) are skipped through the
// checkable-range test the owner installs.
//
// Without a dictionary for the language the checker finds nothing: the
// construction status says so (fnfErr) and every search reaches the end.

#include "CoreFoundation/CFString.h"
#include "CoreServices/FileErrors.h"
#include "foundation/ObjectRef.h"

#include <functional>

struct PEView;

class CSpellChecker {
public:

    // *status: noErr, paramErr for a null pane, fnfErr without a dictionary.
    CSpellChecker(OSStatus* status, PEView* pane, NSInteger spellDocumentTag, NSString* language = nullptr);
    ~CSpellChecker();
    CSpellChecker(const CSpellChecker&) = delete;
    CSpellChecker& operator=(const CSpellChecker&) = delete;

    // The next misspelled word at or after from (autoreleased), or nil with
    // *reachedEnd true when the text holds no more.
    NSString* FindNextMisspelledWord(SInt32 from, bool* reachedEnd);
    // The range of the word last found.
    void GetLastRange(SInt32* start, SInt32* end) const;
    // Forgets that the end was reached.
    void Restart();
    // The word is accepted in this checker's spell document from now on.
    void IgnoreWord(NSString* word);
    bool HasDictionary() const { return fHasDictionary; }

    bool skipAllCaps = false;
    // Whether [start, end) may be spell-checked (null: everything may).
    std::function<bool(SInt32 start, SInt32 end)> mayCheckRange;

private:
    bool Accept(const UniChar* word, SInt32 length, SInt32 start) const;

    PEView* fPane;
    NSInteger fTag;
    ObjectRef<NSString*> fLanguage;
    bool fHasDictionary = false;
    bool fReachedEnd = false;
    SInt32 fLastStart = 0;
    SInt32 fLastEnd = 0;
};
