#pragma once
// CCodelessLanguageModule: a language defined by a property list alone. Its
// "Language Features" dictionary names the word characters, seventeen
// delimiter strings (comments, strings, parameter lists, statement blocks,
// function prefixes, prototype terminators) and up to six regular
// expressions. Init (message 1) builds the tables and compiles the
// patterns; the module then colours and lists functions inside the
// application, with the patterns when they compiled (pattern mode) and with
// a character scanner over the delimiters otherwise (delimiter mode).
//
// Life: validated by ValidatePropertyList (a refused list makes no module),
// constructed and owned by the language map, initialised once after
// registration, disposed by message 2 (it then answers as a module without
// delimiters or patterns). Messages arrive on the main thread. Every
// pattern search is bounded (BoundedPattern) by the preference
// "CodelessPCRETimeout" (milliseconds, at most 750; missing or 0: the
// default bound); a search that runs out is logged and ends that scan,
// keeping what it added.

#include "languages/BoundedPattern.h"
#include "languages/CPlugInLanguageModule.h"

#include <array>
#include <string>

class CCodelessLanguageModule final : public CPlugInLanguageModule {
public:
    // The list when the module may be loaded, else null; every problem is
    // logged under one header naming the location.
    static NSDictionary* ValidatePropertyList(NSURL* location, NSDictionary* properties);
    // 'C   ' for "C"; 0 for a missing, empty or too long code.
    static OSType LanguageCodeFromPropertyList(NSDictionary* properties);
    // The feature bits with the codeless defaults (case-sensitive, colours
    // and scans functions unless the list says NO).
    static UInt32 FeatureFlagsFromPropertyList(NSDictionary* properties);

    explicit CCodelessLanguageModule(NSDictionary* properties);
    ~CCodelessLanguageModule() override;

    OSErr Dispatch(XQLMParamBlock* block) override;
    void AdjustRescanStart(CTextStorage* storage, SInt32 start) override;

    // --- What init built (for the tests) ---------------------------------------
    bool IsWordCharacter(UniChar unit) const { return fWordTable[unit] == 'a'; }
    UInt32 MatchTimeout() const { return fMatchTimeout; }
    SInt32 LookBehindLines() const { return fLookBehindLines; }
    bool RunsPatternReady() const { return fRunsPattern.IsReady(); }
    bool SkipPatternReady() const { return fSkipPattern.IsReady(); }
    bool FunctionPatternReady() const { return fFunctionPattern.IsReady(); }
    const std::u16string& DefinitionsPrefix() const { return fDefinitionsPrefix; }
    const std::u16string& RunsPatternText() const { return fRunsPatternText; }

    // The seventeen delimiters, in the order of the list's keys.
    enum Delimiter {
        kProcedurePrefix,
        kFunctionPrefix,
        kOpenParameters,
        kCloseParameters,
        kPrototypeTerminator1,
        kPrototypeTerminator2,
        kOpenBlock,
        kCloseBlock,
        kOpenLineComment,
        kOpenBlockComment,
        kCloseBlockComment,
        kOpenString1,
        kCloseString1,
        kEscapeString1,
        kOpenString2,
        kCloseString2,
        kEscapeString2,
        kDelimiterCount
    };
    const std::u16string& DelimiterText(Delimiter which) const { return fDelimiters[which]; }
    bool CaseSensitive() const { return (GetFeatures() & kXQLMIsCaseSensitive) != 0; }
    bool StringsSpanLines(int kind) const { return kind == 1 ? fStrings1SpanLines : fStrings2SpanLines; }
    bool CanStartDelimiter(UniChar unit) const { return fDelimiterStart[unit] != 0; }

private:
    OSErr ParseLanguageFeatures();
    void DisposeLanguageFeatures();
    void BuildWordCharactersFromClass(NSString* characterClass);
    void CompilePatterns();
    void RegisterCommentDefaults();
    void LogLoadingHeader();
    void LogPatternError(long code, const std::string& text, const char* patternName = nullptr);

    // Message 3, 4 and 5 (CCodelessLanguageModuleScanning.cpp).
    OSErr ScanFunctionList(XQLMParamBlock& block);
    OSErr AdjustRange(XQLMParamBlock& block);
    OSErr CalculateRuns(XQLMParamBlock& block);
    void CalculateRunsWithPattern(XQLMParamBlock& block);
    void CalculateRunsWithDelimiters(XQLMParamBlock& block);
    void ScanFunctionsWithPattern(XQLMParamBlock& block);

    std::array<UInt8, 65536> fWordTable{};
    std::array<UInt8, 65536> fDelimiterStart{};
    std::array<std::u16string, kDelimiterCount> fDelimiters;
    bool fStrings1SpanLines = true;
    bool fStrings2SpanLines = true;
    std::u16string fDefinitionsPrefix;
    std::u16string fRunsPatternText;
    std::array<ObjectRef<NSString*>, 6> fPatterns;  // comment, string, keyword, number, skip, function
    BoundedPattern fRunsPattern, fSkipPattern, fFunctionPattern;
    SInt32 fLookBehindLines = 1;
    UInt32 fMatchTimeout = 0;
    bool fHeaderLogged = false;
};
