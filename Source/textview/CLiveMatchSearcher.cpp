/*
 * Scans text for a folded needle on a detached thread and passes the result back through the main
 * queue. Start folds the needle, raises fRunning and launches the record FindAll, which cuts the
 * text into overlapping pieces for the string_view FindAll. A shared atomic flag carries
 * cancellation into both loops, while fLock guards fRunning, the count the destructor waits on. A
 * null list means cancelled or failed and reaches no completion; an empty one means no match and
 * is delivered.
 */
#include "textview/CLiveMatchSearcher.h"

#include "Dispatch/Dispatch.h"

#include <cwctype>

#include <algorithm>
#include <thread>

namespace {

constexpr size_t kCancelCheckInterval = 1 << 16;  // a power of two
constexpr SInt32 kPieceLength = 1 << 16;          // units a search copies out at a time

// Works on single units, so folding never changes a length and match offsets fit the original
// text: 'A' (65) becomes 97. Surrogate halves pass unchanged.
UniChar Fold(UniChar c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? UniChar(c + 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    return UniChar(std::towlower(wint_t(c)));
}

bool IsWordUnit(UniChar c) {
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return std::iswalnum(wint_t(c)) != 0;
}

}  // namespace

CLiveMatchSearcher::~CLiveMatchSearcher() { WaitForSearches(); }

void CLiveMatchSearcher::CancelAll() {
    if (fCancel)
        fCancel->store(true);
}

void CLiveMatchSearcher::WaitForSearches() {
    CancelAll();
    std::unique_lock lock(fLock);
    fIdle.wait(lock, [this] { return fRunning == 0; });
}

void CLiveMatchSearcher::Start(const PERec* record, CFStringRef needle, bool wholeWords, UInt64 token,
                               Completion completion) {
    CancelAll();
    if (!record || !needle)
        return;
    std::u16string folded(size_t(CFStringGetLength(needle)), u'\0');
    CFStringGetCharacters(needle, CFRangeMake(0, CFIndex(folded.size())), reinterpret_cast<UniChar*>(folded.data()));
    for (char16_t& c : folded)
        c = char16_t(Fold(UniChar(c)));
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // Replacing the pointer loses no running search: CancelAll has already set the older flag, and
    // each thread holds its own reference.
    fCancel = cancel;
    {
        std::lock_guard lock(fLock);
        // Counted before the thread exists, so WaitForSearches can't see zero while a search is
        // about to start.
        ++fRunning;
    }
    std::thread([this, record, folded = std::move(folded), wholeWords, token, cancel,
                 completion = std::move(completion)]() mutable {
        std::unique_ptr<CRangeList> ranges = FindAll(record, folded, wholeWords, cancel.get());
        const bool cancelled = cancel->load();
        if (!cancelled && ranges) {
            // The shared pointer lets a copyable callable carry the move-only list. A block
            // already queued still runs after a later cancel; the token marks it as old.
            auto shared = std::make_shared<std::unique_ptr<CRangeList>>(std::move(ranges));
            dispatch_async(dispatch_get_main_queue(), [shared, token, completion = std::move(completion)] {
                completion(std::move(*shared), token);
            });
        }
        // Notifying under the lock keeps a waiting destructor from going on to destroy fIdle
        // before notify_all has returned.
        std::lock_guard lock(fLock);
        --fRunning;
        fIdle.notify_all();
    }).detach();
}

std::unique_ptr<CRangeList> CLiveMatchSearcher::FindAll(std::u16string_view text, const std::u16string& needle,
                                                        bool wholeWords, const std::atomic<bool>* cancelled) {
    auto ranges = std::make_unique<CRangeList>();
    const size_t n = needle.size();
    const size_t length = text.size();
    if (n == 0 || n > length)
        return ranges;
    const UniChar first = UniChar(needle[0]);
    for (size_t i = 0; i + n <= length; ++i) {
        if ((i & (kCancelCheckInterval - 1)) == 0 && cancelled && cancelled->load(std::memory_order_relaxed))
            return nullptr;
        if (Fold(UniChar(text[i])) != first)
            continue;
        size_t k = 1;
        while (k < n && Fold(UniChar(text[i + k])) == UniChar(needle[k]))
            ++k;
        if (k < n)
            continue;
        if (wholeWords && ((i > 0 && IsWordUnit(UniChar(text[i - 1]))) ||
                           (i + n < length && IsWordUnit(UniChar(text[i + n])))))
            continue;
        // i moves on by one even after a match, so overlapping matches are added too: "aa" in
        // "aaa" gives 0-2 and 1-3.
        if (ranges->AddRange(SInt32(i), SInt32(i + n)) != noErr)
            return nullptr;
    }
    return ranges;
}

std::unique_ptr<CRangeList> CLiveMatchSearcher::FindAll(const PERec* record, const std::u16string& needle,
                                                        bool wholeWords, const std::atomic<bool>* cancelled) {
    auto ranges = std::make_unique<CRangeList>();
    const SInt32 n = SInt32(needle.size());
    std::u16string window;
    SInt32 length = PEGetTextLength(record);  // as it is when each piece is copied
    for (SInt32 at = 0; at < length; at += kPieceLength) {
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return nullptr;
        // The piece with one unit before it and n after it, so that matches
        // across its ends and the words around them are seen.
        const SInt32 lead = at > 0 ? 1 : 0;
        // For n = 3 and at = 65536 the window starts at 65535 and holds up to 65540 units. The
        // last start kept is 65536 in the window, its match ends at 65539, and one unit remains
        // for the whole-word test.
        const SInt32 wanted = lead + kPieceLength + n;
        window.resize(size_t(wanted));
        SInt32 got = 0;
        const OSErr err = PEGetTextFromAnyThread(record, at - lead, wanted, reinterpret_cast<UniChar*>(window.data()),
                                                 wanted, &got, &length);
        if (err != noErr && err != kTECOutputBufferFullStatus)
            return nullptr;
        window.resize(size_t(got));
        std::unique_ptr<CRangeList> found = FindAll(std::u16string_view(window), needle, wholeWords, cancelled);
        if (!found)
            return nullptr;
        for (SInt32 k = 0; k < found->GetCount(); ++k) {
            SInt32 s = 0, e = 0;
            found->GetRange(k, &s, &e);
            if (s < lead || s >= lead + kPieceLength)
                continue;  // the neighbour's own match
            if (ranges->AddRange(at + s - lead, at + e - lead) != noErr)
                return nullptr;
        }
    }
    return ranges;
}
