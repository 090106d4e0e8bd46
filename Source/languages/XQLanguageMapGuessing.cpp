// The language map's content-based guessing: a contest of the modules.

#include "languages/CPlugInLanguageModule.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CTextStorage.h"
#include "textengine/PERec.h"

// Guesses a language by letting each module score the text. The hinted module goes first and wins
// outright if it is certain; otherwise the modules compete in order. Removing the gap first makes
// the characters one contiguous run, which the scoring reads by pointer and length.
OSType XQLanguageMap::guessLanguageCode(CTextStorage* text, OSType hint) {
    if (!text || text->GetTextLength() == 0)
        return guessLanguageCodeOfText(nullptr, 0, hint);
    text->RemoveGap();
    return guessLanguageCodeOfText(text->GetRecord()->text, UInt32(text->GetTextLength()), hint);
}

OSType XQLanguageMap::guessLanguageCodeOfText(const UniChar* text, UInt32 length, OSType hint) {
    waitForLoad();
    auto scoreOf = [text, length](CPlugInLanguageModule* module) {
        UInt16 score = 0;
        module->GuessLanguageOfText(text, length, nullptr, &score);
        return score;
    };
    if (CPlugInLanguageModule* hinted = moduleForCode(hint))
        if (scoreOf(hinted) == kXQLMCertainScore)
            return hint;
    OSType best = 'null';
    UInt16 bestScore = 0;
    for (CPlugInLanguageModule* module : modulesInOrder()) {
        UInt16 score = scoreOf(module);
        if (score == kXQLMCertainScore)
            return module->GetLanguageCode();
        // A tie keeps the earlier module, and a score of 0 never wins, so 'null' remains when
        // nobody recognizes the text.
        if (score > bestScore) {
            bestScore = score;
            best = module->GetLanguageCode();
        }
    }
    return best;
}
