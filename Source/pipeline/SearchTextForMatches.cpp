/*
 * Runs one search over the UTF-16 characters of a single text and turns what it finds into result
 * entries. The search clamps its range, gets text and target as flat arrays, compiles the pattern
 * for grep, then steps from match to match, handing each to a helper that fills an entry with
 * line, range and context. Line counting relies on the matches coming in increasing order. The
 * compiled pattern is the one thing kept between calls, one per thread, so searches on different
 * threads do not share it.
 */
#include "pipeline/SearchTextForMatches.h"

#include "find/GrepPattern.h"
#include "find/SearchParameters.h"
#include "find/XQResultEntry.h"
#include "foundation/ObjectRef.h"
#include "foundation/VBuffer.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The pipeline's cancel byte is read by the grep engine as its atomic flag:
// one byte, read without a lock, written only to turn it on.
static_assert(sizeof(std::atomic<bool>) == 1 && std::atomic<bool>::is_always_lock_free);

namespace {

// The characters of a string: its own when it holds them contiguously, else a copy.
class StringCharacters {
public:
    // Borrowed characters stay valid only while the string lives unchanged, copied ones only while
    // this object does, since units_ then points into copy_. A null string gives a null pointer
    // and length 0.
    explicit StringCharacters(CFStringRef string) {
        length_ = string ? CFStringGetLength(string) : 0;
        units_ = string ? CFStringGetCharactersPtr(string) : nullptr;
        if (!units_ && length_ > 0) {
            copy_.resize(static_cast<size_t>(length_));
            CFStringGetCharacters(string, CFRangeMake(0, length_), copy_.data());
            units_ = copy_.data();
        }
    }
    const UniChar* Units() const { return units_; }
    long Length() const { return static_cast<long>(length_); }
    std::u16string_view View() const { return {units_, static_cast<size_t>(length_)}; }

private:
    const UniChar* units_ = nullptr;
    CFIndex length_ = 0;
    std::vector<UniChar> copy_;
};

// Line numbers of increasing positions, counted on from the last one asked.
class LineCounter {
public:
    explicit LineCounter(const UniChar* text) : text_(text) {}
    long LineOf(long position) {
        long feeds = 0;  // counted without a branch, so that the loop runs wide
        for (long i = counted_; i < position; ++i)
            feeds += text_[i] == '\n';
        line_ += feeds;
        counted_ = std::max(counted_, position);
        return line_;
    }

private:
    const UniChar* text_;
    long counted_ = 0;
    long line_ = 1;
};

bool IsCancelled(const volatile UInt8* cancelFlag) {
    return cancelFlag && __atomic_load_n(cancelFlag, __ATOMIC_ACQUIRE) != 0;
}

CFStringRef CreateSubstring(const UniChar* text, long start, long end) {
    return CFStringCreateWithCharacters(nullptr, text + start, end - start);
}

// Adds one match's entry (and its text to the buffer); noErr or the failure.
OSErr AddMatchEntry(CFURLRef locator, const UniChar* text, long length, long matchStart, long matchEnd,
                    long line, bool useGrep, CFMutableArrayRef entries, VBuffer* accumulated) {
    XQResultEntry* entry = XQResultEntry::noteEntry();
    if (!entry)
        return memFullErr;
    entry->setLineNumber(line);
    // The range is a start and a length, so the match [10, 14) is stored as 10 and 4.
    entry->setSelectionRange({static_cast<SInt32>(matchStart), static_cast<SInt32>(matchEnd - matchStart)});
    if (accumulated) {
        if (OSErr err = accumulated->AppendChars(text + matchStart, static_cast<UInt32>(matchEnd - matchStart)))
            return err;
        if (OSErr err = accumulated->AppendChar('\n'))
            return err;
    } else if (useGrep && matchEnd > matchStart) {
        ObjectRef<CFStringRef> match = Adopt(CreateSubstring(text, matchStart, matchEnd));
        if (!match)
            return memFullErr;
        entry->setMatchString(match);
    }
    long contextStart = 0, contextEnd = 0;
    GetMatchContextRange(text, length, matchStart, matchEnd, &contextStart, &contextEnd);
    ObjectRef<CFStringRef> context = Adopt(CreateSubstring(text, contextStart, contextEnd));
    if (!context)
        return coreFoundationUnknownErr;
    entry->setMessageString(context);
    if (locator)
        entry->setLocator(locator);
    // Appended last, so that a failure above leaves no half-filled entry in the array.
    CFArrayAppendValue(entries, entry);
    return noErr;
}

OSErr AddFileWithoutMatchEntry(CFURLRef locator, CFMutableArrayRef entries) {
    XQResultEntry* entry = XQResultEntry::noteEntry();
    if (!entry)
        return memFullErr;
    if (locator)
        entry->setLocator(locator);
    CFArrayAppendValue(entries, entry);
    return noErr;
}

}  // namespace

// The slot is emptied before compiling and filled only on success, so a pattern that fails is
// compiled again at the next call.
RECntx* CompiledGrepPatternForThread(bool caseSensitive, std::u16string_view pattern, OSStatus* err) {
    struct Compiled {
        std::u16string source;
        bool caseSensitive = false;
        RECntx pattern;
    };
    thread_local std::unique_ptr<Compiled> kept;
    *err = noErr;
    if (kept && kept->caseSensitive == caseSensitive && kept->source == pattern)
        return &kept->pattern;
    kept.reset();
    auto made = std::make_unique<Compiled>();
    // The slot needs its own copy to compare with, because the view's characters may be gone by
    // the next call.
    made->source.assign(pattern);
    made->caseSensitive = caseSensitive;
    if ((*err = GrepPatternCompile(caseSensitive, false, pattern, &made->pattern)) != noErr)
        return nullptr;
    kept = std::move(made);
    return &kept->pattern;
}

// Walks outwards from both ends of the match. In "ab\ncd\nef" the match [4, 5) gets the context
// [3, 5), "cd"; with no line feed near, a match at 3000 has its context start at 952.
void GetMatchContextRange(const UniChar* text, long length, long matchStart, long matchEnd, long* contextStart,
                          long* contextEnd) {
    long start = matchStart;
    // Walking back from a line feed would show the line before it. The length is tested first, so
    // that an empty match at the end of the text reads nothing past it.
    if (matchStart >= length || text[matchStart] != '\n') {
        const long earliest = std::max(0L, matchStart - kMatchContextLimit);
        while (start > earliest && text[start - 1] != '\n')
            --start;
    }
    long end = matchEnd;
    const long latest = std::min(length, matchEnd + kMatchContextLimit);
    while (end < latest && text[end] != '\n')
        ++end;
    *contextStart = start;
    *contextEnd = std::max(end, start);
}

SearchParameters MultiFileSearchParameters(bool useGrep, bool caseSensitive, bool matchWords,
                                           const volatile UInt8* cancelFlag) {
    SearchParameters parameters;
    parameters.mode = useGrep ? kSearchModeGrep : kSearchModeLiteral;
    parameters.startAtTop = true;
    parameters.caseSensitive = caseSensitive;
    parameters.entireWord = matchWords;
    // The cast only gives the byte the type the engine polls; a null flag stays null.
    parameters.cancelFlag = reinterpret_cast<const std::atomic<bool>*>(const_cast<const UInt8*>(cancelFlag));
    return parameters;
}

OSErr SearchTextForMatches(CFURLRef locator, CFStringRef text, CFIndex start, CFIndex length, CFStringRef search,
                           bool useGrep, bool caseSensitive, bool matchWords, bool excludeMatches,
                           SearchMatchProgress progress, void* progressData, const volatile UInt8* cancelFlag,
                           CFMutableArrayRef entries, VBuffer* accumulated, bool* foundOut) {
    if (foundOut)
        *foundOut = false;
    if (!text || !search)
        return paramErr;
    const CFIndex textLength = CFStringGetLength(text);
    // Negative values count as 0 and the end is held to the text: start 10 and length 5 in 12
    // characters end at 12.
    const long end = static_cast<long>(std::min(textLength, std::max<CFIndex>(start, 0) + std::max<CFIndex>(length, 0)));
    if (end == 0)
        return noErr;
    NSAutoreleasePool pool;
    const StringCharacters characters(text);
    const StringCharacters target(search);

    SearchParameters parameters = MultiFileSearchParameters(useGrep, caseSensitive, matchWords, cancelFlag);
    RECntx literal;
    RECntx* pattern = &literal;
    if (useGrep) {
        OSStatus compileErr = noErr;
        // The pattern belongs to the thread's slot, so nothing on this thread, the progress
        // callback included, may ask for another one while the loop runs.
        pattern = CompiledGrepPatternForThread(caseSensitive, target.View(), &compileErr);
        if (!pattern)
            return static_cast<OSErr>(compileErr);
    }

    const UniChar* units = characters.Units();
    LineCounter lines(units);
    OSErr err = noErr;
    bool found = false;
    long position = std::max<long>(static_cast<long>(start), 0);
    long previousEnd = -1;
    while (err == noErr) {
        if (IsCancelled(cancelFlag)) {
            err = userCanceledErr;
            break;
        }
        long matchEnd = position;
        // FindMatch moves position to the start of the match. False ends the loop both when
        // nothing is left and when err holds a failure, which err tells apart afterwards.
        if (!parameters.FindMatch(pattern, units, end, target.Units(), target.Length(), &position, &matchEnd, &err))
            break;
        // Searching on from the end of a match can find an empty one right there. For x* in "axb",
        // after [1, 2) the empty match at 2 is passed over and the search goes on at 3.
        if (matchEnd == previousEnd) {
            position = matchEnd + 1;
            continue;
        }
        found = true;
        if (!entries || excludeMatches)
            break;
        // The length of the whole text goes in, not end, so the context may reach past the
        // searched range.
        err = AddMatchEntry(locator, units, textLength, position, matchEnd, lines.LineOf(position), useGrep, entries,
                            accumulated);
        if (err != noErr)
            break;
        if (progress && !progress(progressData)) {
            err = userCanceledErr;
            break;
        }
        previousEnd = matchEnd;
        // An empty match would be found again at the same place without the extra step.
        position = matchEnd > position ? matchEnd : matchEnd + 1;
    }
    // Needs a search that ran to its end: after a cancel or a failure, having found nothing proves
    // nothing.
    if (err == noErr && excludeMatches && entries && !found) {
        err = AddFileWithoutMatchEntry(locator, entries);
        if (err == noErr && progress && !progress(progressData))
            err = userCanceledErr;
    }
    // Also set on failure, so true beside an error means that a match was seen before it.
    if (foundOut)
        *foundOut = found;
    return err;
}
