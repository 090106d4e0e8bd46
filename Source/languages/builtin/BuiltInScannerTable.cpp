/*
 * Maps a four-character language code to the function that colours it and, for some languages, to
 * the function that finds where an embedded region ends. A caller looks up the row and then calls
 * through its pointers, either of which may be null. Languages handled by the host's scanners go
 * through a small adapter that gives them the same signature as the other calculators.
 */
#include "languages/builtin/BuiltInScannerTable.h"

#include "languages/BuiltInScanners.h"
#include "languages/builtin/RunCalculators.h"
#include "languages/builtin/StdScanState.h"

namespace {

// Grep patterns, shell scripts and commit messages are coloured by the host's
// own scanners, called with the current message's block and callbacks.
template <bool (*Scanner)(const XQLMParamBlock&, const XQLMCallbackBlock&, OSType, SInt32)>
bool CalcWithHostScanner(OSType* language, SInt32 start) {
    const StdScanState& state = CurrentScanState();
    // Without a current block and callbacks there is nothing to pass on, so the call reports false
    // before either pointer is dereferenced.
    if (!state.block || !state.callbacks)
        return false;
    // The language goes in by value, so a host scanner cannot change the caller's code through the
    // pointer.
    return Scanner(*state.block, *state.callbacks, *language, start);
}

// The 'null' row ends the search and must stay last; a row added below it would never be found.
const BuiltInScannerRow kRows[] = {
    {'C   ', CalcCFamilyRuns, nullptr},
    {'C++ ', CalcCFamilyRuns, nullptr},
    {'ObjC', CalcCFamilyRuns, nullptr},
    {'ObC+', CalcCFamilyRuns, nullptr},
    {'GrpS', CalcWithHostScanner<CalculateGrepPatternRuns>, nullptr},
    {'GrpR', CalcWithHostScanner<CalculateReplacementPatternRuns>, nullptr},
    {'Pasc', CalcPascalRuns, nullptr},
    {'Rez ', CalcCFamilyRuns, nullptr},
    {'Fort', CalcFortranRuns, nullptr},
    {'F90 ', CalcFortranRuns, nullptr},
    {'Tcl ', CalcTclRuns, nullptr},
    {'Perl', CalcPerlRuns, nullptr},
    {'Ruby', CalcEmbeddedRubyRuns, nullptr},
    {'Shel', CalcWithHostScanner<CalculateShellRuns>, nullptr},
    {'ShWk', CalcWithHostScanner<CalculateShellRuns>, nullptr},
    {'HTML', CalcMarkupRuns, FindEmbeddedLanguageEnd},
    {'JScr', CalcEmbeddedJavaScriptRuns, nullptr},
    {'AScr', CalcEmbeddedJavaScriptRuns, nullptr},
    {'PHP ', CalcPHPRuns, nullptr},
    {'XML ', CalcMarkupRuns, FindEmbeddedLanguageEnd},
    {'SCSS', CalcEmbeddedCSSRuns, FindEmbeddedLanguageEnd},
    {'CSS ', CalcEmbeddedCSSRuns, FindEmbeddedLanguageEnd},
    {'JSP ', CalcMarkupRuns, FindEmbeddedLanguageEnd},
    {'VBSc', CalcVBScriptRuns, nullptr},
    {'VScr', CalcPascalRuns, nullptr},
    {'P4  ', CalcP4Runs, nullptr},
    {'GitC', CalcWithHostScanner<CalculateHashLineCommentRuns>, nullptr},
    {'RHTM', CalcMarkupRuns, FindEmbeddedLanguageEnd},
    {'PHTM', CalcMarkupRuns, FindEmbeddedLanguageEnd},
    {'Java', CalcEmbeddedJavaRuns, nullptr},
    {'null', nullptr, nullptr},
};

}  // namespace

const BuiltInScannerRow* FindBuiltInScannerRow(OSType language) {
    for (const BuiltInScannerRow& row : kRows) {
        // Tested before the match, so asking for 'null' itself returns nullptr and not the end
        // row.
        if (row.language == 'null')
            break;
        if (row.language == language)
            return &row;
    }
    return nullptr;
}

// Narrower than having an end finder: 'CSS ' and 'SCSS' have one in the table but are not markup.
bool IsMarkupLanguage(OSType language) {
    return language == 'HTML' || language == 'JSP ' || language == 'PHTM' || language == 'RHTM' ||
           language == 'XML ';
}
