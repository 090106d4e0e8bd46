#include "languages/builtin/BuiltInScannerTable.h"

#include "languages/builtin/RunCalculators.h"

namespace {

// Grep patterns, shell scripts and commit messages are coloured by the host's
// own scanners; their rows name no calculator here.
const BuiltInScannerRow kRows[] = {
    {'C   ', CalcCFamilyRuns, nullptr},
    {'C++ ', CalcCFamilyRuns, nullptr},
    {'ObjC', CalcCFamilyRuns, nullptr},
    {'ObC+', CalcCFamilyRuns, nullptr},
    {'GrpS', nullptr, nullptr},
    {'GrpR', nullptr, nullptr},
    {'Pasc', CalcPascalRuns, nullptr},
    {'Rez ', CalcCFamilyRuns, nullptr},
    {'Fort', CalcFortranRuns, nullptr},
    {'F90 ', CalcFortranRuns, nullptr},
    {'Tcl ', CalcTclRuns, nullptr},
    {'Perl', CalcPerlRuns, nullptr},
    {'Ruby', CalcEmbeddedRubyRuns, nullptr},
    {'Shel', nullptr, nullptr},
    {'ShWk', nullptr, nullptr},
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
    {'GitC', nullptr, nullptr},
    {'RHTM', CalcMarkupRuns, FindEmbeddedLanguageEnd},
    {'PHTM', CalcMarkupRuns, FindEmbeddedLanguageEnd},
    {'Java', CalcEmbeddedJavaRuns, nullptr},
    {'null', nullptr, nullptr},
};

}  // namespace

const BuiltInScannerRow* FindBuiltInScannerRow(OSType language) {
    for (const BuiltInScannerRow& row : kRows) {
        if (row.language == 'null')
            break;
        if (row.language == language)
            return &row;
    }
    return nullptr;
}

bool IsMarkupLanguage(OSType language) {
    return language == 'HTML' || language == 'JSP ' || language == 'PHTM' || language == 'RHTM' ||
           language == 'XML ';
}
