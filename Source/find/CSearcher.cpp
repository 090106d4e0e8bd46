/*
 * Carries out find, replace-all and template expansion for one search. The setters and
 * ReadOptionsFromRecord only mark the pattern as out of date; CompileIfNeeded brings it up to date
 * when a find or replace-all starts. A successful find records that there is a match, which
 * ExpandReplacement requires before it expands a template. Replace-all computes its result on a
 * worker thread and applies it to the storage on the calling thread, preparing the undo step
 * first.
 */
#include "find/CSearcher.h"

#include "AppleEvents/AERegistry.h"
#include "AppleEvents/AESend.h"
#include "AppleEvents/AppleEvents.h"
#include "find/ReplaceAll.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"
#include "foundation/ObjectRef.h"
#include "foundation/StringEscaping.h"
#include "foundation/Exception.h"
#include "scripting/AEValue.h"
#include "scripting/CAERecord.h"
#include "textengine/CTextStorage.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>

namespace {

// Notes whether the storage's text changed while it listened.
class ChangeWatcher : public CListener {
public:
    // Must be created on the thread that changes the storage, since the flag is a plain bool
    // without synchronization.
    explicit ChangeWatcher(CTextStorage* storage) { storage->AddListener(this); }
    bool Changed() const { return fChanged; }
    void ListenToMessage(CFStringRef message, TObject*, void*) override {
        if (CFEqual(message, kMsgTextStorageContentsChanged) || CFEqual(message, CFSTR("TextStorageContentsReplaced")))
            fChanged = true;
    }

private:
    bool fChanged = false;
};

// Also the longest a finished worker or a wish to cancel goes unnoticed, apart from the time the
// waiter itself takes.
constexpr auto kReplaceAllWaitSlice = std::chrono::milliseconds(300);

// The string with internal line breaks and, when asked, escapes resolved.
OSErr PrepareString(CFStringRef string, bool unescape, std::u16string* out) {
    if (!string)
        return paramErr;
    // Line breaks are converted before escapes are resolved, so a break that an escape produces is
    // kept as the escape gave it.
    auto converted = Adopt(CopyStringWithInternalLineBreaks(string));
    if (converted && unescape)
        converted = Adopt(CFStringCreateByUnescaping(kCFAllocatorDefault, converted, false));
    if (!converted)
        return memFullErr;
    // The length counts UTF-16 units, so a character outside the basic plane takes two. An empty
    // string gives an empty result and no error.
    const CFIndex length = CFStringGetLength(converted);
    out->resize(static_cast<size_t>(length));
    CFStringGetCharacters(converted, CFRangeMake(0, length), out->data());
    return noErr;
}

// The descriptor as text (+1); null with errAECoercionFail when it is none.
CFStringRef CopyDescString(const AEDesc& desc, OSErr* err) {
    CAETempDesc text;
    CFStringRef string = nullptr;
    try {
        // A coercion that throws and one that yields another type end alike: string stays null and
        // the caller gets the one status.
        if (CAEDesc::CoerceTo(desc, text, typeUnicodeText, kAEFlagQuiet | kAEFlagCoercionQuiet) == typeUnicodeText)
            string = text.CopyCFString(kAEFlagQuiet);
    } catch (const StdException&) {
    }
    *err = string ? OSErr(noErr) : OSErr(errAECoercionFail);
    return string;
}

// The value's data as 'utxt' into out; its failure as a status.
OSErr GetValueText(AEValue* value, CAEDesc& out) {
    if (!value)
        return paramErr;
    try {
        value->GetData(out, typeUnicodeText, 0, nullptr);
    } catch (const StdException& error) {
        return static_cast<OSErr>(error.GetOSStatus());
    }
    return noErr;
}

// A malloc'd copy of length units (null when memory fails).
MallocUniChars CopyUnits(const UniChar* units, long length) {
    // Room for at least one unit is requested, because malloc may answer null for zero bytes and
    // null must mean failure here. A length of 0 therefore allocates 2 bytes.
    const size_t bytes = static_cast<size_t>(std::max(length, 1L)) * sizeof(UniChar);
    MallocUniChars copy(static_cast<UniChar*>(std::malloc(bytes)));
    if (copy && length > 0)
        std::memcpy(copy.get(), units, static_cast<size_t>(length) * sizeof(UniChar));
    return copy;
}

// The step, just prepared over the empty range at the start of a text of
// length units, made to save that whole text: it takes the characters given
// (malloc'd, as its saved text always is) rather than a copy of its own.
void KeepAsSavedText(TextUndoStep* step, MallocUniChars text, SInt32 length) {
    // The step's own saved text is freed first, then ownership of the new block passes to the
    // step. For a text of 100 units both savedLength and savedEnd become 100.
    std::free(step->savedText);
    step->savedText = text.release();
    step->savedLength = length;
    step->savedEnd = length;
}

CFStringRef MakeString(const std::u16string& text) {
    return CFStringCreateWithCharacters(kCFAllocatorDefault, text.data(), static_cast<CFIndex>(text.size()));
}

}  // namespace

OSErr CSearcher::SetSearchString(CFStringRef string, bool unescape, bool reset) {
    std::u16string prepared;
    if (OSErr err = PrepareString(string, unescape, &prepared))
        return err;
    // Assigned only after the preparation has succeeded, so a failure keeps the earlier string and
    // its pattern.
    search_ = std::move(prepared);
    if (reset) {
        ResetPattern();
    } else if (parameters_.mode != kSearchModeLiteral) {
        // The compiled pattern and the last match belong to the old string, so neither may be used
        // with the new one.
        needsCompile_ = true;
        hasMatch_ = false;
    }
    return noErr;
}

OSErr CSearcher::SetReplaceString(CFStringRef string, bool unescape) {
    std::u16string prepared;
    if (OSErr err = PrepareString(string, unescape, &prepared))
        return err;
    replacement_ = std::move(prepared);
    return noErr;
}

OSErr CSearcher::SetSearchStringFromDesc(const AEDesc& desc, bool unescape, bool reset) {
    OSErr err = noErr;
    auto string = Adopt(CopyDescString(desc, &err));
    // The error is tested before the string is used, since the string is null in that case.
    return err ? err : SetSearchString(string, unescape, reset);
}

OSErr CSearcher::SetReplaceStringFromDesc(const AEDesc& desc, bool unescape) {
    OSErr err = noErr;
    auto string = Adopt(CopyDescString(desc, &err));
    return err ? err : SetReplaceString(string, unescape);
}

OSErr CSearcher::SetSearchStringFromValue(AEValue* value, bool unescape, bool reset) {
    CAETempDesc text;
    OSErr err = GetValueText(value, text);
    return err ? err : SetSearchStringFromDesc(text, unescape, reset);
}

OSErr CSearcher::SetReplaceStringFromValue(AEValue* value, bool unescape) {
    CAETempDesc text;
    OSErr err = GetValueText(value, text);
    return err ? err : SetReplaceStringFromDesc(text, unescape);
}

void CSearcher::ResetPattern() {
    GrepPatternDispose(&pattern_);
    parameters_.mode = kSearchModeLiteral;
}

void CSearcher::ReadOptionsFromRecord(const AEDesc& record) {
    parameters_.ReadFromRecord(record, true);
    // Options such as case sensitivity are compiled into the pattern, so reading a record forces a
    // new compile even when the search string is unchanged.
    if (parameters_.mode != kSearchModeLiteral) {
        needsCompile_ = true;
        hasMatch_ = false;
    }
}

void CSearcher::WriteToRecord(AEDesc& record) const {
    CAERecord& out = CAERecord::Over(record);
    // A string never set is left out, while one set to empty is written, so the record keeps the
    // two apart.
    if (search_)
        out.PutCFString('----', Adopt(MakeString(*search_)), 0);
    if (replacement_)
        out.PutCFString('Repl', Adopt(MakeString(*replacement_)), 0);
    parameters_.WriteToRecord(record);
}

OSErr CSearcher::CompileIfNeeded() {
    // A literal search has no pattern, so an earlier grep compile error is not its own.
    if (parameters_.mode == kSearchModeLiteral) {
        GrepPatternDispose(&pattern_);
        compileStatus_ = noErr;
        // Leaves the mark set, so a later change to grep mode compiles instead of answering the
        // status of a literal search.
        needsCompile_ = true;
        return noErr;
    }
    // A failed compile is remembered too: the same error is answered on each call until a setter
    // or new options mark the pattern again.
    if (!needsCompile_)
        return compileStatus_;
    GrepPatternDispose(&pattern_);
    compileStatus_ = noErr;
    if (parameters_.mode == kSearchModeGrep)
        compileStatus_ = GrepPatternCompile(parameters_.caseSensitive, false, search_ ? *search_ : u"", &pattern_);
    needsCompile_ = false;
    return compileStatus_;
}

bool CSearcher::FindInText(const UniChar* text, const SearchParameters& parameters, long rangeStart,
                           long startPosition, long rangeEnd, long* matchStart, long* matchEnd, bool* wrapped,
                           OSErr* err) {
    *matchStart = *matchEnd = -1;
    *wrapped = false;
    *err = noErr;
    if (!search_) {
        *err = kSearcherNoStringErr;
        return false;
    }
    if ((*err = CompileIfNeeded()) != noErr)
        return false;
    const UniChar* target = search_->data();
    const long targetLength = static_cast<long>(search_->size());
    // Skip rule: an (empty) match ending at the insertion point is stepped over.
    const long skippedEnd = startPosition + (parameters.backwards ? 1 : 0);
    long position = startPosition, end = 0;
    bool found = false;
    // Forward from 5, an empty match at 5 ends at 5, equal to skippedEnd, so the search runs again
    // from 6. Without this step, repeated finds would stay on the same empty match. skippedEnd
    // keeps its first value, and startAtTop accepts the first match as it is.
    for (;;) {
        position = startPosition;
        found = parameters.FindMatch(&pattern_, text, rangeEnd, target, targetLength, &position, &end, err);
        if (!found || parameters.startAtTop || end != skippedEnd)
            break;
        startPosition += parameters.backwards ? -1 : 1;
    }
    if (!found && *err == noErr && parameters.wrapAround) {
        // The second pass works on a copy with wrapping off, so the caller's parameters stay as
        // they were and the search goes round once at most.
        SearchParameters wrappedPass = parameters;
        wrappedPass.wrapAround = false;
        position = parameters.backwards ? rangeEnd : rangeStart;
        // Forward, the pass covers only what the first one left out: with a range of 10 to 100 and
        // a start at 40 it runs from 10 with 40 as its limit. A start moved on by the skip rule
        // moves the limit too. The maximum keeps the limit from falling before the range when the
        // start does.
        const long limit = parameters.backwards ? rangeEnd : std::max(startPosition, rangeStart);
        found = wrappedPass.FindMatch(&pattern_, text, limit, target, targetLength, &position, &end, err);
        *wrapped = found;
    }
    if (!found)
        return false;
    // Changes the searcher's own parameters, so that a later search made with them goes on from
    // its start position rather than from the top.
    parameters_.startAtTop = false;
    hasMatch_ = true;
    *matchStart = position;
    *matchEnd = end;
    return true;
}

bool CSearcher::FindInTextStorage(CTextStorage* storage, const SearchParameters& parameters, long rangeStart,
                                  long startPosition, long rangeEnd, long* matchStart, long* matchEnd, OSErr* err,
                                  bool* wrapped) {
    // Stands in for the result when the caller does not ask for it, since FindInText writes
    // through the pointer unconditionally.
    bool wrappedPass = false;
    if (!wrapped)
        wrapped = &wrappedPass;
    *wrapped = false;
    StTextCharacters characters(storage);
    const UniChar* text = characters.GetCharacters(err);
    // Null characters are a failure only when the text has a length; an empty text is searched as
    // an empty string, so a pattern that matches nothing can still be tried.
    if (!text && characters.GetLength() > 0)
        return false;
    return FindInText(text ? text : u"", parameters, rangeStart, startPosition,
                      std::min<long>(rangeEnd, characters.GetLength()), matchStart, matchEnd, wrapped, err);
}

bool CSearcher::ReplaceAllInTextStorage(CTextStorage* storage, const SearchParameters& given, long rangeStart,
                                        long rangeEnd, long selectionStart, long selectionEnd, bool undoable,
                                        const ReplaceAllWaiter& waiter, long* count, long* newSelectionStart,
                                        long* newSelectionEnd, OSErr* err) {
    *count = *newSelectionStart = *newSelectionEnd = 0;
    *err = noErr;
    if (!storage->AllowsChanges()) {
        *err = errAENotModifiable;
        return false;
    }
    // An empty replacement that was set passes this test and deletes the matches; only one never
    // set is refused.
    if (!search_ || !replacement_) {
        *err = kSearcherNoStringErr;
        return false;
    }
    // Reports a bad pattern before any text is copied or a thread started. The worker does not use
    // this pattern but the one compiled below.
    if ((*err = CompileIfNeeded()) != noErr)
        return false;
    const long length = storage->GetTextLength();
    SearchParameters parameters = given;
    if (parameters.wrapAround) {
        rangeStart = 0;
        rangeEnd = length;
        parameters.startAtTop = true;
    }
    parameters.wrapAround = parameters.backwards = parameters.extendSelection = parameters.selectionOnly = false;
    // The start is clamped first because it is the lower bound for the end, and std::clamp needs
    // its bounds in order. With a length of 100, 120 to 150 becomes 100 to 100, and 30 to 10
    // becomes 30 to 30.
    rangeStart = std::clamp(rangeStart, 0L, length);
    rangeEnd = std::clamp(rangeEnd, rangeStart, length);

    // The worker reads the storage's own characters when nothing can change
    // them meanwhile (without a waiter the calling thread only waits, and
    // without undo nothing keeps them); otherwise a private copy, which an
    // undoable replace-all then keeps as its undo step's text.
    const bool readsInPlace = !undoable && !waiter;
    // Held in an optional so that access to the storage's characters can end at a chosen point:
    // right after copying, or once the worker has finished reading in place.
    std::optional<StTextCharacters> characters(std::in_place, storage);
    const UniChar* source = characters->GetCharacters(err);
    if (!source && length > 0)
        return false;
    MallocUniChars copy;
    if (!readsInPlace) {
        if (!(copy = CopyUnits(source, length))) {
            *err = memFullErr;
            return false;
        }
        source = copy.get();
        characters.reset();
    }
    // The waiter runs on the calling thread and could set new strings on this searcher, so the
    // worker gets its own.
    const std::u16string search = *search_, replacement = *replacement_;
    RECntx pattern;
    if (parameters.mode == kSearchModeGrep &&
        (*err = GrepPatternCompile(parameters.caseSensitive, false, search, &pattern)) != noErr)
        return false;
    // Written by the calling thread and read by the worker, hence atomic. The engine sees it in
    // two ways, as the parameters' cancelFlag and through the progress callback.
    std::atomic<bool> cancel{false};
    parameters.cancelFlag = &cancel;
    ReplaceAllRange range{selectionStart, selectionEnd, rangeStart, rangeStart, rangeEnd};
    ReplaceBuffer out;
    long replaced = 0;
    // The worker refers to the locals above, so they must be declared before it: if the wait below
    // is left by an exception, the future's destructor waits for the thread while they still
    // exist.
    auto worker = std::async(std::launch::async, [&] {
        const ReplaceAllProgress progress = [&](long) {
            return cancel.load(std::memory_order_relaxed) ? userCanceledErr : noErr;
        };
        return ReplaceAllInTextToBuffer(parameters, &pattern, &range, source, length, search.data(),
                                        static_cast<long>(search.size()), replacement.data(),
                                        static_cast<long>(replacement.size()), progress, &replaced, &out);
    });
    {
        ChangeWatcher watcher(storage);
        // Cancelling does not leave the loop. It only sets the flag, after which the waiter is not
        // asked again, and the loop goes on until the worker has ended.
        while (worker.wait_for(kReplaceAllWaitSlice) != std::future_status::ready)
            if (waiter && !cancel.load() && waiter())
                cancel = true;
        *err = worker.get();
        if (*err == noErr && replaced > 0 && (watcher.Changed() || storage->GetTextLength() != length))
            *err = userCanceledErr;  // the text changed meanwhile: the result is not its own
    }
    // Ends in-place reading before AdoptText replaces the characters being read.
    characters.reset();
    // No match at all answers false with noErr, so callers must look at the error to tell it from
    // a failure.
    if (*err != noErr || replaced == 0)
        return false;
    // The undo step is made only now, so that a failure leaves the history as it was.
    if (undoable) {
        // Prepared over the empty range 0 to 0, so the storage has no need to save the text a
        // second time; the worker's copy becomes the saved text. The selection passed is the one
        // from before the replacement.
        if (!storage->PrepareUndo(CFSTR("Replace All"), 0, 0, static_cast<SInt32>(selectionStart),
                                  static_cast<SInt32>(selectionEnd))) {
            *err = userCanceledErr;
            return false;
        }
        // The copy is never null here, because an undoable replace-all does not read in place.
        KeepAsSavedText(storage->GetNewestUndoStep(), std::move(copy), static_cast<SInt32>(length));
    }
    // The count is taken before Detach gives the buffer away.
    const long newLength = out.Count();
    MallocUniChars result = out.Detach();
    // The result stays owned here until the storage has accepted it, so a failure frees it and the
    // step just prepared is taken back.
    if ((*err = storage->AdoptText(result.get(), static_cast<SInt32>(newLength))) != noErr) {
        if (undoable)
            storage->DiscardLastUndo();
        return false;
    }
    (void)result.release();  // the storage owns it now
    // The step was prepared over an empty range, so it has to learn the new length: when 100 units
    // became 80, it holds 100 saved units and is given 80.
    if (undoable)
        storage->ExtendUndoRange(static_cast<SInt32>(newLength));
    else
        storage->ClearUndo();  // the earlier steps' ranges are not this text's
    *count = replaced;
    *newSelectionStart = range.selectionStart;
    *newSelectionEnd = range.selectionEnd;
    return true;
}

bool CSearcher::ExpandReplacement(CFStringRef replacementTemplate, CFStringRef* result, OSErr* err) {
    *result = nullptr;
    *err = noErr;
    // False with noErr tells the caller that there is nothing to expand, as a literal replacement
    // is used as it stands.
    if (parameters_.mode == kSearchModeLiteral)
        return false;
    // Both are needed: hasMatch_ is cleared when the string or options change, while the pattern
    // itself must still hold the match to expand from.
    if (!hasMatch_ || !pattern_.LastMatch()) {
        *err = kSearcherNoMatchErr;
        return false;
    }
    std::u16string templ;
    if (replacementTemplate) {
        // Escapes are not resolved here, so a backslash in the template reaches the expansion
        // unchanged.
        if ((*err = PrepareString(replacementTemplate, false, &templ)) != noErr)
            return false;
    } else if (replacement_) {
        templ = *replacement_;
    } else {
        *err = kSearcherNoTemplateErr;
        return false;
    }
    // The template is wrapped as a literal pattern because the expansion takes two patterns, the
    // one that matched and the one holding the template.
    RECntx literal;
    GrepPatternInitLiteral(templ, &literal);
    CFStringRef expanded = GrepPatternCopyReplacementString(&pattern_, &literal);
    if (!expanded) {
        *err = errAEEventFailed;  // the expansion gave nothing
        return false;
    }
    *result = static_cast<CFStringRef>(CFRetain(expanded));
    return true;
}

bool EventWantsReply(const AppleEvent& event) {
    Boolean wanted = false;
    DescType type = 0;
    Size size = 0;
    if (AEGetAttributePtr(&event, keyReplyRequestedAttr, typeBoolean, &type, &wanted, sizeof wanted, &size) == noErr)
        return wanted;
    // Asked only when the first attribute cannot be read. When neither can be, the answer is true,
    // so a sender is not left waiting for a reply.
    SInt16 source = 0;
    if (AEGetAttributePtr(&event, keyEventSourceAttr, typeSInt16, &type, &source, sizeof source, &size) == noErr)
        return source != kAEDirectCall;
    return true;
}
