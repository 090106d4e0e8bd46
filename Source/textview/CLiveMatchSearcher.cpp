#include "textview/CLiveMatchSearcher.h"

#include "Dispatch/Dispatch.h"

#include <cwctype>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

constexpr SInt32 kChunk = 1 << 16;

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
    fCancel = cancel;
    {
        std::lock_guard lock(fLock);
        ++fRunning;
    }
    std::thread([this, record, folded = std::move(folded), wholeWords, token, cancel,
                 completion = std::move(completion)]() mutable {
        std::unique_ptr<CRangeList> ranges = FindAll(record, folded, wholeWords, cancel.get());
        const bool cancelled = cancel->load();
        {
            std::lock_guard lock(fLock);
            --fRunning;
        }
        fIdle.notify_all();
        if (cancelled || !ranges)
            return;
        auto shared = std::make_shared<std::unique_ptr<CRangeList>>(std::move(ranges));
        dispatch_async(dispatch_get_main_queue(), [shared, token, completion] {
            completion(std::move(*shared), token);
        });
    }).detach();
}

std::unique_ptr<CRangeList> CLiveMatchSearcher::FindAll(const PERec* record, const std::u16string& needle,
                                                        bool wholeWords, const std::atomic<bool>* cancelled) {
    auto ranges = std::make_unique<CRangeList>();
    const SInt32 n = SInt32(needle.size());
    const SInt32 length = PEGetTextLength(record);
    if (n == 0 || n > length)
        return ranges;
    // Each chunk carries one unit before it and n units after it, so that
    // matches across chunk ends and word boundaries are seen.
    std::vector<UniChar> buffer(size_t(kChunk + n + 1));
    const UniChar first = UniChar(needle[0]);
    for (SInt32 base = 0; base < length; base += kChunk) {
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return nullptr;
        const SInt32 from = std::max<SInt32>(base - 1, 0);
        const SInt32 want = std::min<SInt32>(length - from, kChunk + n + 1);
        SInt32 got = 0;
        if (PEGetText(record, from, want, buffer.data(), SInt32(buffer.size()), &got) != noErr || got <= 0)
            return nullptr;
        const SInt32 lead = base - from;
        const SInt32 stop = std::min<SInt32>(kChunk, length - base);
        for (SInt32 i = 0; i < stop; ++i) {
            const SInt32 at = lead + i;
            if (at + n > got || Fold(buffer[size_t(at)]) != first)
                continue;
            SInt32 k = 1;
            while (k < n && Fold(buffer[size_t(at + k)]) == UniChar(needle[size_t(k)]))
                ++k;
            if (k < n)
                continue;
            if (wholeWords) {
                const bool before = base + i > 0 && IsWordUnit(buffer[size_t(at - 1)]);
                const bool after = at + n < got && IsWordUnit(buffer[size_t(at + n)]);
                if (before || after)
                    continue;
            }
            if (ranges->AddRange(base + i, base + i + n) != noErr)
                return nullptr;
        }
    }
    return ranges;
}
