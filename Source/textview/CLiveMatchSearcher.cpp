#include "textview/CLiveMatchSearcher.h"

#include "Dispatch/Dispatch.h"
#include "foundation/BroadcastMessages.h"
#include "textengine/CTextStorage.h"

#include <cwctype>

#include <algorithm>
#include <thread>

namespace {

constexpr size_t kCancelCheckInterval = 1 << 16;  // a power of two
constexpr SInt32 kPieceLength = 1 << 16;          // units of a piece of the kept copy

// [start, start + length) of the record cut into pieces.
bool ReadPieces(const PERec* record, SInt32 start, SInt32 length,
                std::vector<std::shared_ptr<const std::u16string>>* out) {
    for (SInt32 at = start; at < start + length; at += kPieceLength) {
        const SInt32 count = std::min(kPieceLength, start + length - at);
        auto piece = std::make_shared<std::u16string>(size_t(count), u'\0');
        SInt32 got = 0;
        if (PEGetText(record, at, count, reinterpret_cast<UniChar*>(piece->data()), count, &got) != noErr ||
            got != count)
            return false;
        out->push_back(std::move(piece));
    }
    return true;
}

bool Same(CFStringRef a, CFStringRef b) { return a && b && CFStringCompare(a, b, 0) == kCFCompareEqualTo; }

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

size_t LiveMatchCopy::Length() const {
    size_t length = 0;
    for (const auto& piece : pieces)
        length += piece->size();
    return length;
}

CLiveMatchSearcher::CLiveMatchSearcher(CTextStorage* storage) : fStorage(storage) {
    if (fStorage)
        fStorage->AddListener(this);
}

CLiveMatchSearcher::~CLiveMatchSearcher() { WaitForSearches(); }

void CLiveMatchSearcher::ListenToMessage(CFStringRef message, TObject*, void* param) {
    if (!fHasCopy)
        return;
    if (Same(message, kMsgTextStorageContentsChanged) && param) {
        const auto& change = *static_cast<const TextStorageChange*>(param);
        FollowEdit(change.offset, change.removedCount, change.insertedCount);
    } else if (Same(message, kMsgTextStorageContentsReplaced)) {
        fPieces.clear();
        fHasCopy = false;
    }
}

void CLiveMatchSearcher::FollowEdit(SInt32 offset, SInt32 removed, SInt32 inserted) {
    // The run of pieces holding [offset, offset + removed] of the old text.
    size_t first = 0;
    SInt32 firstStart = 0;
    while (first + 1 < fPieces.size() && firstStart + SInt32(fPieces[first]->size()) <= offset)
        firstStart += SInt32(fPieces[first++]->size());
    size_t last = first;
    SInt32 lastEnd = fPieces.empty() ? 0 : firstStart + SInt32(fPieces[first]->size());
    while (last + 1 < fPieces.size() && lastEnd < offset + removed)
        lastEnd += SInt32(fPieces[++last]->size());
    std::vector<std::shared_ptr<const std::u16string>> fresh;
    const SInt32 length = lastEnd - firstStart - removed + inserted;
    if (offset < firstStart || lastEnd < offset + removed || length < 0 ||
        !ReadPieces(fStorage->GetRecord(), firstStart, length, &fresh)) {
        fPieces.clear();  // not as expected: the next snapshot copies the text again
        fHasCopy = false;
        return;
    }
    const auto from = fPieces.begin() + std::ptrdiff_t(first);
    const auto to = fPieces.empty() ? fPieces.end() : from + std::ptrdiff_t(last - first + 1);
    const auto at = fPieces.erase(from, to);
    fPieces.insert(at, fresh.begin(), fresh.end());
}

LiveMatchText CLiveMatchSearcher::Snapshot() {
    const PERec* record = fStorage ? fStorage->GetRecord() : nullptr;
    if (!record)
        return nullptr;
    auto copy = std::make_shared<LiveMatchCopy>();
    copy->pieces = fPieces;
    if (fHasCopy && copy->Length() == size_t(PEGetTextLength(record)))
        return copy;
    fPieces.clear();
    fHasCopy = false;
    LiveMatchText made = CopyText(record);
    if (!made)
        return nullptr;
    fPieces = made->pieces;
    fHasCopy = true;
    return made;
}

void CLiveMatchSearcher::CancelAll() {
    if (fCancel)
        fCancel->store(true);
}

void CLiveMatchSearcher::WaitForSearches() {
    CancelAll();
    std::unique_lock lock(fLock);
    fIdle.wait(lock, [this] { return fRunning == 0; });
}

LiveMatchText CLiveMatchSearcher::CopyText(const PERec* record) {
    if (!record)
        return nullptr;
    auto copy = std::make_shared<LiveMatchCopy>();
    if (!ReadPieces(record, 0, PEGetTextLength(record), &copy->pieces))
        return nullptr;
    return copy;
}

void CLiveMatchSearcher::Start(LiveMatchText text, CFStringRef needle, bool wholeWords, UInt64 token,
                               Completion completion) {
    CancelAll();
    if (!text || !needle)
        return;
    std::u16string folded(size_t(CFStringGetLength(needle)), u'\0');
    CFStringGetCharacters(needle, CFRangeMake(0, CFIndex(folded.size())), reinterpret_cast<UniChar*>(folded.data()));
    for (char16_t& c : folded)
        c = char16_t(Fold(UniChar(c)));
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    fCancel = cancel;
    {
        std::lock_guard lock(fLock);
        ++fRunning;
    }
    std::thread([this, text = std::move(text), folded = std::move(folded), wholeWords, token, cancel,
                 completion = std::move(completion)]() mutable {
        std::unique_ptr<CRangeList> ranges = FindAll(*text, folded, wholeWords, cancel.get());
        text.reset();
        const bool cancelled = cancel->load();
        if (!cancelled && ranges) {
            auto shared = std::make_shared<std::unique_ptr<CRangeList>>(std::move(ranges));
            dispatch_async(dispatch_get_main_queue(), [shared, token, completion = std::move(completion)] {
                completion(std::move(*shared), token);
            });
        }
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
        if (ranges->AddRange(SInt32(i), SInt32(i + n)) != noErr)
            return nullptr;
    }
    return ranges;
}

std::unique_ptr<CRangeList> CLiveMatchSearcher::FindAll(const LiveMatchCopy& text, const std::u16string& needle,
                                                        bool wholeWords, const std::atomic<bool>* cancelled) {
    auto ranges = std::make_unique<CRangeList>();
    const size_t n = needle.size();
    std::u16string window;
    SInt32 base = 0;
    for (size_t index = 0; index < text.pieces.size(); ++index) {
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return nullptr;
        const std::u16string& piece = *text.pieces[index];
        // One unit before the piece and n after it, so that matches across
        // its ends and the words around them are seen.
        window.clear();
        const size_t lead = index > 0 ? 1 : 0;
        if (lead)
            window.push_back(text.pieces[index - 1]->back());
        window += piece;
        for (size_t next = index + 1, need = n; next < text.pieces.size() && need > 0; ++next) {
            const std::u16string& after = *text.pieces[next];
            window.append(after, 0, std::min(need, after.size()));
            need -= std::min(need, after.size());
        }
        std::unique_ptr<CRangeList> found = FindAll(std::u16string_view(window), needle, wholeWords, cancelled);
        if (!found)
            return nullptr;
        for (SInt32 k = 0; k < found->GetCount(); ++k) {
            SInt32 s = 0, e = 0;
            found->GetRange(k, &s, &e);
            if (s < SInt32(lead) || s >= SInt32(lead + piece.size()))
                continue;  // the neighbour's own match
            if (ranges->AddRange(base + s - SInt32(lead), base + e - SInt32(lead)) != noErr)
                return nullptr;
        }
        base += SInt32(piece.size());
    }
    return ranges;
}
