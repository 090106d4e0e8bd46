#pragma once
// CSearcher: one search — the search and replacement strings, the search
// parameters and, in grep mode, the compiled pattern — with find (skip rule,
// wrap around), replace-all over a text storage in one undoable step, and the
// expansion of a replacement template against the current match ('GSub').
//
// Life: the searcher owns its strings and pattern; a string never set and a
// string set to empty are distinct. It is used on one thread (the main one).
// Replace-all runs the engine on a worker over private copies (the text, the
// strings and a pattern compiled for it), so nothing the main thread does
// while it waits can disturb it; the storage is changed only afterwards, on
// the calling thread, in one step, and only when its text is still the one
// the worker read. The copy of the text is the undo step's saved text, so an
// undoable replace-all holds the text three times at most (the storage's, the
// copy and the result); without undo and without a waiter, when the calling
// thread can do nothing but wait, the worker reads the storage's own
// characters. Any failure leaves the text, the selection and the undo history
// as they were; a replace-all without undo clears the history once it succeeds.

#include "find/GrepPattern.h"
#include "find/SearchParameters.h"

#include <functional>
#include <optional>
#include <string>

class AEValue;
class CTextStorage;
struct AEDesc;
using AppleEvent = AEDesc;

// The searcher's own statuses.
enum : OSErr {
    kSearcherNoStringErr = 12001,      // no search (or, for replace-all, replacement) string set
    kSearcherNoMatchErr = 12003,       // 'GSub' without a current match
    kSearcherNoTemplateErr = 10003,    // 'GSub' without a template and no replacement set
};

// Called about every 0.3 s while a replace-all runs, on the calling thread;
// answering true cancels it (the result is then userCanceledErr).
using ReplaceAllWaiter = std::function<bool()>;

class CSearcher {
public:
    CSearcher() = default;
    virtual ~CSearcher() = default;
    CSearcher(const CSearcher&) = delete;
    CSearcher& operator=(const CSearcher&) = delete;

    // Line breaks become line feeds, escapes resolved when unescape is set.
    // With reset the pattern is dropped and the mode becomes literal; otherwise
    // a grep search is compiled again before its next use. paramErr for null.
    OSErr SetSearchString(CFStringRef string, bool unescape, bool reset);
    OSErr SetReplaceString(CFStringRef string, bool unescape);
    // The descriptor taken as 'utxt' (errAECoercionFail when it is no text).
    OSErr SetSearchStringFromDesc(const AEDesc& desc, bool unescape, bool reset);
    OSErr SetReplaceStringFromDesc(const AEDesc& desc, bool unescape);
    // The scriptable object's data taken as 'utxt' (its failure as a status).
    OSErr SetSearchStringFromValue(AEValue* value, bool unescape, bool reset);
    OSErr SetReplaceStringFromValue(AEValue* value, bool unescape);
    const std::u16string* SearchString() const { return search_ ? &*search_ : nullptr; }
    const std::u16string* ReplaceString() const { return replacement_ ? &*replacement_ : nullptr; }

    SearchParameters& Parameters() { return parameters_; }
    void ResetPattern();
    void ReadOptionsFromRecord(const AEDesc& record);
    // '----' and 'Repl' (each when set), then the search options.
    void WriteToRecord(AEDesc& record) const;
    OSErr CompileIfNeeded();
    OSErr CompileStatus() const { return compileStatus_; }
    bool HasMatch() const { return hasMatch_; }

    // The next match in text[rangeStart, rangeEnd) from startPosition, with
    // the skip rule and one wrapped pass; *wrapped tells whether the match
    // came from that pass.
    bool FindInText(const UniChar* text, const SearchParameters& parameters, long rangeStart, long startPosition,
                    long rangeEnd, long* matchStart, long* matchEnd, bool* wrapped, OSErr* err);
    bool FindInTextStorage(CTextStorage* storage, const SearchParameters& parameters, long rangeStart,
                           long startPosition, long rangeEnd, long* matchStart, long* matchEnd, OSErr* err,
                           bool* wrapped = nullptr);

    // Every match in [rangeStart, rangeEnd) replaced (wrap around: the whole
    // text). True when something was replaced; the selection is given and
    // answered in newSelection.
    bool ReplaceAllInTextStorage(CTextStorage* storage, const SearchParameters& parameters, long rangeStart,
                                 long rangeEnd, long selectionStart, long selectionEnd, bool undoable,
                                 const ReplaceAllWaiter& waiter, long* count, long* newSelectionStart,
                                 long* newSelectionEnd, OSErr* err);

    // The template (or, when null, the replacement) expanded against the
    // current match as a new string (+1). False without error in literal mode.
    bool ExpandReplacement(CFStringRef replacementTemplate, CFStringRef* result, OSErr* err);

private:
    SearchParameters parameters_;
    RECntx pattern_;
    bool needsCompile_ = true;
    bool hasMatch_ = false;
    OSErr compileStatus_ = noErr;
    std::optional<std::u16string> search_, replacement_;
};

// The event's reply-requested attribute when it has one; otherwise false only
// for an event from a direct call.
bool EventWantsReply(const AppleEvent& event);
