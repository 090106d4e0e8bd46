/*
 * Searches a pane's text for misspelled words by handing it to the system checker in chunks made
 * of whole lines. A search turns the position into a chunk, asks the checker for the next hit in
 * it, drops hits that Accept lets pass, and returns the first one left, with its range kept for
 * GetLastRange. Once the end is reached that state sticks, and later searches give up at once
 * until Restart is called.
 */
#include "textengine/CSpellChecker.h"

#include "AppKit/NSSpellChecker.h"
#include "textengine/PELineLayout.h"

#include "CoreFoundation/CFCharacterSet.h"
#include "foundation/ObjectRef.h"

#include <algorithm>

namespace {

// Text is checked a paragraph run at a time, never cutting a line.
constexpr SInt32 kChunk = 65536;

}  // namespace

CSpellChecker::CSpellChecker(OSStatus* status, PEView* pane, NSInteger spellDocumentTag, NSString* language)
    : fPane(pane), fTag(spellDocumentTag) {
    // A copy of its own, so that a string the caller changes later doesn't change the language of
    // the checks.
    if (language)
        fLanguage = Adopt(static_cast<NSString*>(language->copy()));
    OSStatus result = noErr;
    if (!pane || !pane->record)
        result = paramErr;
    else {
        fHasDictionary = NSSpellChecker::sharedSpellChecker()->hasDictionaryForLanguage(fLanguage);
        if (!fHasDictionary)
            result = fnfErr;
    }
    if (status)
        *status = result;
}

CSpellChecker::~CSpellChecker() = default;

bool CSpellChecker::Accept(const UniChar* word, SInt32 length, SInt32 start) const {
    // A word passes when it has letters but none in lower case: "NASA" and "X11" are skipped,
    // "iOS" is still reported, and "123" has no letters and falls through to the range test.
    if (skipAllCaps) {
        CFCharacterSetRef letters = CFCharacterSetGetPredefined(kCFCharacterSetLetter);
        CFCharacterSetRef lower = CFCharacterSetGetPredefined(kCFCharacterSetLowercaseLetter);
        bool anyLower = false, anyLetter = false;
        for (SInt32 i = 0; i < length; ++i) {
            anyLetter = anyLetter || CFCharacterSetIsCharacterMember(letters, word[i]);
            anyLower = anyLower || CFCharacterSetIsCharacterMember(lower, word[i]);
        }
        if (anyLetter && !anyLower)
            return true;
    }
    // The owner's test says whether a range may be checked, so its false answer means the word is
    // to be passed over.
    return mayCheckRange && !mayCheckRange(start, start + length);
}

NSString* CSpellChecker::FindNextMisspelledWord(SInt32 from, bool* reachedEnd) {
    if (reachedEnd)
        *reachedEnd = false;
    if (!fPane || !fPane->record || !fHasDictionary || fReachedEnd) {
        fReachedEnd = true;
        if (reachedEnd)
            *reachedEnd = true;
        return nullptr;
    }
    PERec* record = fPane->record;
    SInt32 length = PEGetTextLength(record);
    SInt32 pos = std::clamp<SInt32>(from, 0, length);
    NSSpellChecker* checker = NSSpellChecker::sharedSpellChecker();
    while (pos < length) {
        // Going back to the line start gives the checker the whole line as context; the search
        // itself still begins at pos, through the offset below.
        SInt32 chunkStart = PEFindLineStart(pos, record);
        SInt32 chunkEnd = PEFindLineEnd(std::min(chunkStart + kChunk, length), record);
        // Keeps the chunk end beyond pos, so that each round moves forward and the loop comes to
        // an end.
        if (chunkEnd <= pos)
            chunkEnd = std::min(length, pos + kChunk);
        std::u16string text = pe::TextOf(record, chunkStart, chunkEnd);
        auto string = Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                                         static_cast<CFIndex>(text.size())));
        NSInteger offset = pos - chunkStart;
        while (true) {
            NSRange found = checker->checkSpellingOfString(string, offset, fLanguage, false, fTag, nullptr);
            if (found.location == NSNotFound)
                break;
            SInt32 start = chunkStart + static_cast<SInt32>(found.location);
            SInt32 wordLength = static_cast<SInt32>(found.length);
            if (Accept(reinterpret_cast<const UniChar*>(text.data()) + found.location, wordLength, start)) {
                // The search goes on behind the accepted word in the same chunk; starting at the
                // word would find it again.
                offset = static_cast<NSInteger>(found.location + found.length);
                continue;
            }
            // Chunk positions become text positions: a hit at 12 in a chunk that starts at 1000 is
            // stored as 1012. A search that finds nothing leaves the former range in place.
            fLastStart = start;
            fLastEnd = start + wordLength;
            CFStringRef word = CFStringCreateWithCharacters(
                nullptr, reinterpret_cast<const UniChar*>(text.data()) + found.location, wordLength);
            return static_cast<NSString*>(const_cast<NSString*>(word)->autorelease());
        }
        pos = chunkEnd + 1;
    }
    fReachedEnd = true;
    if (reachedEnd)
        *reachedEnd = true;
    return nullptr;
}

void CSpellChecker::GetLastRange(SInt32* start, SInt32* end) const {
    if (start)
        *start = fLastStart;
    if (end)
        *end = fLastEnd;
}

void CSpellChecker::Restart() { fReachedEnd = false; }

void CSpellChecker::IgnoreWord(NSString* word) { NSSpellChecker::sharedSpellChecker()->ignoreWord(word, fTag); }
