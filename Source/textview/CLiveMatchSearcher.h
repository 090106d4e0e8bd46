#pragma once
// CLiveMatchSearcher: the background searches of a text view's live match
// highlight. Each search looks for one string in the whole text of a
// record, case-insensitively and, when asked, as whole words, and hands its
// ranges to a completion on the main queue together with the generation
// token it was started with. Starting a search cancels the ones running;
// nothing on the main thread waits for a search except WaitForSearches,
// which the view calls before the text's buffer moves and when it goes.
//
// Life: owned by its view. The record is read while the searches run, so the
// owner waits (WaitForSearches) before the record's buffer is reallocated or
// freed. Thread: start, cancel and wait on the main thread; completions run
// there too.

#include "foundation/CRangeList.h"
#include "foundation/ObjectRef.h"
#include "textengine/PERec.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class CLiveMatchSearcher {
public:
    // The found ranges (owned by the completion) and the token of the search.
    using Completion = std::function<void(std::unique_ptr<CRangeList> ranges, UInt64 token)>;

    CLiveMatchSearcher() = default;
    ~CLiveMatchSearcher();
    CLiveMatchSearcher(const CLiveMatchSearcher&) = delete;
    CLiveMatchSearcher& operator=(const CLiveMatchSearcher&) = delete;

    // Cancels the running searches and starts one for needle in record.
    void Start(const PERec* record, CFStringRef needle, bool wholeWords, UInt64 token, Completion completion);
    void CancelAll();
    // Cancels and waits until no search reads the record any more.
    void WaitForSearches();

    // The search itself (any thread): every match of needle in [0, length)
    // of record, stopping early when *cancelled becomes true.
    static std::unique_ptr<CRangeList> FindAll(const PERec* record, const std::u16string& needle, bool wholeWords,
                                               const std::atomic<bool>* cancelled);

private:
    std::shared_ptr<std::atomic<bool>> fCancel;  // the newest search's flag
    std::mutex fLock;
    std::condition_variable fIdle;
    int fRunning = 0;
};
