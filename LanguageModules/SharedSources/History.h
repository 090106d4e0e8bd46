#pragma once
// History<T>: the fixed ring of a tokenizer's most recent tokens. [1] is the
// newest element, [2] the one before it; [0] is the slot the next push
// fills (the oldest kept once the ring is full, a default element before).
// The ring never grows: a push over a full ring drops the oldest element.
// It owns its slots. An index at or past the size throws std::out_of_range
// ("history is not that long"); the entry functions turn that into -50.

#include <cstddef>
#include <stdexcept>
#include <vector>

template <typename T>
class History {
public:
    // A size of 0 is taken as 1 (one slot).
    explicit History(size_t size) : fSlots(size > 0 ? size : 1) {}

    void Push(const T& element) {
        fSlots[fNext] = element;
        fNext = fNext + 1 == fSlots.size() ? 0 : fNext + 1;
    }

    T& operator[](size_t i) {
        if (i >= fSlots.size())
            throw std::out_of_range("history is not that long");
        return fSlots[i <= fNext ? fNext - i : fNext - i + fSlots.size()];
    }
    const T& operator[](size_t i) const { return const_cast<History&>(*this)[i]; }

    // Drops the newest element (the write position steps back one slot; the
    // element stays in its slot as [0] until the next push) and takes it back.
    void StepBack() { fNext = fNext == 0 ? fSlots.size() - 1 : fNext - 1; }
    void StepForward() { fNext = fNext + 1 == fSlots.size() ? 0 : fNext + 1; }

    size_t Size() const { return fSlots.size(); }
    size_t NextSlot() const { return fNext; }

private:
    size_t fNext = 0;
    std::vector<T> fSlots;
};
