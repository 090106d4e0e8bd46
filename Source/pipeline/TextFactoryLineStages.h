#pragma once
// The stages of the text-factory line and quote actions: each reads its
// action's options into the options record of its text command's core and
// calls it with the pipeline's cancel flag (no progress sheet: they run on
// their pipeline task). Options and their defaults:
//   NumberLines            "AddLineNumbers" true, "StartingLineNumber" 1,
//                          "LineNumberIncrement" 1, "SpaceAfterNumber" true,
//                          "KeepLinesJustified" false
//   PrefixSuffixLines      "AddingPrefixOrSuffix" true, "PrefixString",
//                          "SuffixString"
//   SortLines              "SortNumerically", "SortIgnoreLeadingWhiteSpace",
//                          "SortReverseOrder", "SortUsingPattern",
//                          "SortCaseSensitive" (all false), "SortPattern",
//                          "SortSubPatternType", "SortSubPattern"
//   ProcessDuplicateLines  the same with "ProcessAllMatches", "Match..." keys;
//                          the text becomes the remainder
//   ProcessLinesContaining "UseGrep", "CaseSensitive", "ExcludeMatches"
//                          (false), "SearchString" (""); the text becomes the
//                          matched lines, or with "ExcludeMatches" the text
//                          without them; unchanged when no line matched
//   EducateQuotes, StraightenQuotes, ConvertToASCII: none
// A pattern option without a usable pattern sorts or compares whole lines.

#include "pipeline/TextTransformStages.h"
#include "transforms/LineNumbers.h"
#include "transforms/PrefixSuffix.h"
#include "transforms/ProcessDuplicateLines.h"
#include "transforms/SortLines.h"
#include "transforms/LinesContaining.h"

// The key mode a pattern option gives ("EntireSearchPattern" 1,
// "AllSubPatterns" 2, "UseSubPattern" 3), and whether the pattern stays
// usable: false turns the pattern off.
bool ReadPatternOptions(CFDictionaryRef options, CFStringRef useKey, CFStringRef patternKey, CFStringRef typeKey,
                        CFStringRef subPatternKey, CFStringRef* pattern, SInt16* mode, CFStringRef* replacement);

class MPNumberLinesTask : public MPCancellableTextTask {
public:
    using MPCancellableTextTask::MPCancellableTextTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef options) override;
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;

private:
    LineNumberOptions options;
};

class MPPrefixLinesTask : public MPCancellableTextTask {
public:
    using MPCancellableTextTask::MPCancellableTextTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef options) override;
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;

private:
    PrefixSuffixOptions options;
    ObjectRef<CFStringRef> prefix, suffix;
};

class MPSortLinesTask : public MPCancellableTextTask {
public:
    using MPCancellableTextTask::MPCancellableTextTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef options) override;
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;

private:
    SortLinesOptions options;
    ObjectRef<CFStringRef> pattern, replacement;
};

class MPProcessDuplicateLinesTask : public MPCancellableTextTask {
public:
    using MPCancellableTextTask::MPCancellableTextTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef options) override;
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;

private:
    DuplicateLinesOptions options;
    ObjectRef<CFStringRef> pattern, replacement;
};

class MPProcessLinesContainingTask : public MPCancellableTextTask {
public:
    using MPCancellableTextTask::MPCancellableTextTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef options) override;
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;

private:
    ObjectRef<CFStringRef> searchString;
    LinesContainingOptions options;
    bool excludeMatches = false;
};

class MPEducateQuotesTask : public MPTextTransformTask {
public:
    using MPTextTransformTask::MPTextTransformTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef) override {}
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;
};

class MPStupifyQuotesTask : public MPTextTransformTask {
public:
    using MPTextTransformTask::MPTextTransformTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef) override {}
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;
};

class MPConvertToASCIITask : public MPTextTransformTask {
public:
    using MPTextTransformTask::MPTextTransformTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef) override {}
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;
};

// Each character replaced by its ASCII equivalent (at most 12 units) when
// it has one, else kept; a new string (+1), or null with *err
// (userCanceledErr when the flag is set).
CFStringRef ConvertTextToASCII(const UniChar* characters, CFIndex length, const volatile UInt8* cancelFlag,
                               bool* changed, OSStatus* err);
