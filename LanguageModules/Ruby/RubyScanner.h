#pragma once
// RubyScanner: the colouring messages of the Ruby module. Message 5 turns
// the tokens from the start offset on into runs (strings, symbols, regular
// expressions, %-literals, numbers, comments, heredoc tags, bodies and the
// text between tags; everything else is code). Message 4 widens the runs
// to recalculate to safe restart points: a number split by an edit, the
// prefix of a %-literal, every heredoc run next to the edit. Lives one
// message on the entry's stack; it stops as soon as the host answers that
// its old runs take over.

#include "Ruby/RubyTokenizer.h"

#define RUBY_EXPORT __attribute__((visibility("default")))
extern "C" {
RUBY_EXPORT extern NSString* const kRubyRunIsSymbol;
RUBY_EXPORT extern NSString* const kRubyRunIsRegExp;
RUBY_EXPORT extern NSString* const kRubyRunIsGenDelim;
RUBY_EXPORT extern NSString* const kRubyRunIsHereDoc;
RUBY_EXPORT extern NSString* const kRubyRunIsHereDocTag;
RUBY_EXPORT extern NSString* const kRubyRunIsHereDocContent;
RUBY_EXPORT extern NSString* const kRubyRunIsHereDocComment;
}

inline constexpr OSType kRubyLanguageCode = 'Ruby';

class RubyScanner {
public:
    RubyScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);

    OSErr scan();               // message 5
    OSErr adjustRescanRange();  // message 4

    struct RunInfo {
        OSType language = 0;
        NSString* kind = nullptr;
        SInt32 start = 0;
        SInt32 length = 0;
    };

private:
    void addRunAt(NSString* kind, SInt32 start, SInt32 length);
    void scanString(const RubyToken& token);
    void scanNumber(const RubyToken& token);
    void scanComment(const RubyToken& token);
    void scanHereDoc(const RubyToken& token);
    void LayCodeTo(SInt32 end);
    void WidenToSafeRestart();
    void WidenToLineStart();
    bool IsRestartPoint(const RunInfo& run, const RunInfo& before) const;
    static constexpr int kMaxRestartWalk = 64;

    SInt32 fStartOffset;
    SInt32 fRunEnd;
    XQLMTextIterator fIterator;
    XQLMParamBlock& fBlock;
    NSString* fCurrentKind;
    bool fAccepting = true;
    // Passed with each run: true keeps the host from taking its old runs
    // over from this run on (the runs of a heredoc's opening line).
    bool fHoldOldRuns = false;
    const XQLMCallbackBlock& fCallbacks;
    RubyTextUtils fUtils;
    RubyTokenizer fTokenizer;
};
