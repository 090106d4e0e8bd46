#pragma once
// The replace-all engine: a pure function over UTF-16 buffers that makes one
// new text with every match in a range replaced (the text before and after
// the range kept), and the growing output buffer it writes. It serves the
// searcher, the scripting replace of a string and the multi-file replacer.
//
// Life: the result is a ReplaceBuffer owned by the caller; its characters are
// malloc'd so that a text storage can adopt them (Detach). Nothing is
// shared; any thread, one call per buffer. On any failure (including a
// cancel from the progress callback or the parameters' cancel flag, and a
// grep time limit) the output is empty, the count 0 and the input untouched.

#include "find/SearchParameters.h"

#include <cstdlib>
#include <functional>
#include <memory>

// Selection start and end (both follow the edits), search start (= range
// start for every caller), range start and range end; UTF-16 offsets.
struct ReplaceAllRange {
    long selectionStart = 0, selectionEnd = 0;
    long searchStart = 0, rangeStart = 0, rangeEnd = 0;
};

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
using MallocUniChars = std::unique_ptr<UniChar, FreeDeleter>;

// Called with the count so far; a non-zero answer stops with that status.
using ReplaceAllProgress = std::function<OSStatus(long count)>;

class ReplaceBuffer {
public:
    explicit ReplaceBuffer(long growthIncrement = 65536) : increment_(growthIncrement) {}

    // memFullErr (and an empty buffer) when it cannot grow. It grows by the
    // growth increment at least and by half its size once that is more, so a
    // long run of appends moves the characters a bounded number of times.
    OSErr Append(const UniChar* units, long count);
    // Room for this many units in all, taken at once (pages are only used once
    // written); false, with the buffer as it was, when the room is not there.
    bool Reserve(long units);
    long Count() const { return count_; }
    const UniChar* Characters() const { return characters_.get(); }
    UniChar* MutableCharacters() { return characters_.get(); }
    // The characters to the caller (a two-byte buffer when empty); the buffer is empty after.
    MallocUniChars Detach();
    void SetGrowthIncrement(long units) { increment_ = units > 0 ? units : 1; }

private:
    bool Grow(size_t capacityBytes);

    MallocUniChars characters_;
    long increment_;
    long count_ = 0;
    size_t capacityBytes_ = 0;
};

// Every match of search (literal) or of pattern (grep; replacement is then a
// template) in text[range.rangeStart, range.rangeEnd) replaced; paramErr for
// wrap around, backwards or no mode. noErr with count 0 and an empty out when
// nothing matched.
OSErr ReplaceAllInTextToBuffer(const SearchParameters& parameters, RECntx* pattern, ReplaceAllRange* range,
                               const UniChar* text, long textLength, const UniChar* search, long searchLength,
                               const UniChar* replacement, long replacementLength,
                               const ReplaceAllProgress& progress, long* count, ReplaceBuffer* out);
// The same as a new string (+1); null when nothing was replaced or on error.
CFStringRef ReplaceAllInTextToString(const SearchParameters& parameters, RECntx* pattern, ReplaceAllRange* range,
                                     const UniChar* text, long textLength, const UniChar* search, long searchLength,
                                     const UniChar* replacement, long replacementLength,
                                     const ReplaceAllProgress& progress, long* count, OSErr* err);
