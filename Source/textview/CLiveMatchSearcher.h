#pragma once
// CLiveMatchSearcher: the background searches of a text view's live match
// highlight. Each search looks for one string in the text of a record,
// case-insensitively and, when asked, as whole words, and hands its ranges
// to a completion on the main queue together with the generation token it
// was started with. Starting a search cancels the ones running.
//
// A search reads the record's text itself, a piece at a time, each piece
// copied out under the record's lock (PEGetTextFromAnyThread), so the text
// is never copied whole and an edit waits at most for one piece's copy. An
// edit on the main thread cancels the searches (the view's token changes
// too), so a search that read across an edit is never shown.
//
// Life: owned by its view; the record searched must outlive the searches,
// and the destructor cancels and waits for them (they call back into the
// searcher). Thread: everything but the search itself on the main thread;
// completions run there too.

#include "foundation/CRangeList.h"
#include "textengine/PERec.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class CLiveMatchSearcher {
public:
    // The found ranges (owned by the completion) and the token of the search.
    using Completion = std::function<void(std::unique_ptr<CRangeList> ranges, UInt64 token)>;

    CLiveMatchSearcher() = default;
    ~CLiveMatchSearcher();
    CLiveMatchSearcher(const CLiveMatchSearcher&) = delete;
    CLiveMatchSearcher& operator=(const CLiveMatchSearcher&) = delete;

    // Cancels the running searches and starts one for needle in the record's text.
    void Start(const PERec* record, CFStringRef needle, bool wholeWords, UInt64 token, Completion completion);
    void CancelAll();
    // Cancels and waits until no search runs any more.
    void WaitForSearches();

    // The search itself (any thread): every match of needle (already folded
    // to lower case) in the text, or null when *cancelled becomes true.
    static std::unique_ptr<CRangeList> FindAll(const PERec* record, const std::u16string& needle, bool wholeWords,
                                               const std::atomic<bool>* cancelled);
    static std::unique_ptr<CRangeList> FindAll(std::u16string_view text, const std::u16string& needle,
                                               bool wholeWords, const std::atomic<bool>* cancelled);

private:
    std::shared_ptr<std::atomic<bool>> fCancel;  // the newest search's flag
    std::mutex fLock;
    std::condition_variable fIdle;
    int fRunning = 0;
};
