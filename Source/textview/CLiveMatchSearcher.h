#pragma once
// CLiveMatchSearcher: the background searches of a text view's live match
// highlight. Each search looks for one string in a snapshot of the text,
// case-insensitively and, when asked, as whole words, and hands its ranges
// to a completion on the main queue together with the generation token it
// was started with. Starting a search cancels the ones running.
//
// The searches never read the text record: the view copies the text into a
// LiveMatchText on the main thread and the search holds that copy, so edits
// made while a search runs neither wait for it nor change what it reads.
//
// Life: owned by its view; the destructor cancels and waits for the searches
// (they call back into the searcher). Thread: start, cancel and wait on the
// main thread; completions run there too.

#include "foundation/CRangeList.h"
#include "foundation/ObjectRef.h"
#include "textengine/PERec.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// An unchanging copy of a text, shared by the searches that read it.
struct LiveMatchCopy {
    std::unique_ptr<char16_t[]> units;
    size_t length = 0;
    std::u16string_view View() const { return {units.get(), length}; }
};
using LiveMatchText = std::shared_ptr<const LiveMatchCopy>;

class CLiveMatchSearcher {
public:
    // The found ranges (owned by the completion) and the token of the search.
    using Completion = std::function<void(std::unique_ptr<CRangeList> ranges, UInt64 token)>;

    CLiveMatchSearcher() = default;
    ~CLiveMatchSearcher();
    CLiveMatchSearcher(const CLiveMatchSearcher&) = delete;
    CLiveMatchSearcher& operator=(const CLiveMatchSearcher&) = delete;

    // The whole text of record as one copy (null when it cannot be read).
    static LiveMatchText CopyText(const PERec* record);

    // Cancels the running searches and starts one for needle in text.
    void Start(LiveMatchText text, CFStringRef needle, bool wholeWords, UInt64 token, Completion completion);
    void CancelAll();
    // Cancels and waits until no search runs any more.
    void WaitForSearches();

    // The search itself (any thread): every match of needle (already folded
    // to lower case) in text, or null when *cancelled becomes true.
    static std::unique_ptr<CRangeList> FindAll(std::u16string_view text, const std::u16string& needle,
                                               bool wholeWords, const std::atomic<bool>* cancelled);

private:
    std::shared_ptr<std::atomic<bool>> fCancel;  // the newest search's flag
    std::mutex fLock;
    std::condition_variable fIdle;
    int fRunning = 0;
};
