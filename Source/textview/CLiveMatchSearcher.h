#pragma once
// CLiveMatchSearcher: the background searches of a text view's live match
// highlight. Each search looks for one string in a snapshot of the text,
// case-insensitively and, when asked, as whole words, and hands its ranges
// to a completion on the main queue together with the generation token it
// was started with. Starting a search cancels the ones running.
//
// The searches never read the text record. The searcher keeps a copy of the
// text in pieces that never change once made: the first snapshot copies the
// text, and every edit after it (heard from the storage as
// "TextStorageContentsChanged") replaces only the pieces it touched. A
// snapshot is the list of the pieces, so taking one costs no copy of the
// text, and edits made while a search runs neither wait for it nor change
// what it reads.
//
// Life: owned by its view, listening to the view's text storage, which must
// outlive it; the destructor cancels and waits for the searches (they call
// back into the searcher). Thread: everything but the search itself on the
// main thread; completions run there too.

#include "foundation/CListener.h"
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
#include <vector>

class CTextStorage;

// An unchanging copy of a text, as the pieces it was cut into, shared by the
// searches that read it.
struct LiveMatchCopy {
    std::vector<std::shared_ptr<const std::u16string>> pieces;
    size_t Length() const;
};
using LiveMatchText = std::shared_ptr<const LiveMatchCopy>;

class CLiveMatchSearcher : public CListener {
public:
    // The found ranges (owned by the completion) and the token of the search.
    using Completion = std::function<void(std::unique_ptr<CRangeList> ranges, UInt64 token)>;

    explicit CLiveMatchSearcher(CTextStorage* storage);
    ~CLiveMatchSearcher() override;
    CLiveMatchSearcher(const CLiveMatchSearcher&) = delete;
    CLiveMatchSearcher& operator=(const CLiveMatchSearcher&) = delete;

    // The text as it is now (null when it cannot be read): the kept copy,
    // made on first use.
    LiveMatchText Snapshot();
    // The whole text of a record as a new copy (null when it cannot be read).
    static LiveMatchText CopyText(const PERec* record);

    // Cancels the running searches and starts one for needle in text.
    void Start(LiveMatchText text, CFStringRef needle, bool wholeWords, UInt64 token, Completion completion);
    void CancelAll();
    // Cancels and waits until no search runs any more.
    void WaitForSearches();

    // The search itself (any thread): every match of needle (already folded
    // to lower case) in text, or null when *cancelled becomes true.
    static std::unique_ptr<CRangeList> FindAll(const LiveMatchCopy& text, const std::u16string& needle,
                                               bool wholeWords, const std::atomic<bool>* cancelled);
    static std::unique_ptr<CRangeList> FindAll(std::u16string_view text, const std::u16string& needle,
                                               bool wholeWords, const std::atomic<bool>* cancelled);

    // Edits of the storage update the kept copy; a replaced text drops it.
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

private:
    // The pieces covering [start, end) of old text replaced by the record's
    // units there now ([start, end - removed + inserted)).
    void FollowEdit(SInt32 offset, SInt32 removed, SInt32 inserted);

    CTextStorage* fStorage;
    std::vector<std::shared_ptr<const std::u16string>> fPieces;  // the kept copy (main thread)
    bool fHasCopy = false;
    std::shared_ptr<std::atomic<bool>> fCancel;  // the newest search's flag
    std::mutex fLock;
    std::condition_variable fIdle;
    int fRunning = 0;
};
