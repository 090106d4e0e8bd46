/*
 * Grows and hands over the malloc'd characters behind the replace-all output. Append and Reserve
 * both go through Grow, which keeps pointer and capacity in step.
 */
#include "find/ReplaceAll.h"

#include <algorithm>
#include <cstring>

bool ReplaceBuffer::Grow(size_t capacityBytes) {
    // On success realloc has already dealt with the old block, so the pointer is released, not
    // freed; on failure the old block stays owned.
    void* grown = std::realloc(characters_.get(), capacityBytes);
    if (!grown)
        return false;
    (void)characters_.release();
    characters_.reset(static_cast<UniChar*>(grown));
    capacityBytes_ = capacityBytes;
    return true;
}

bool ReplaceBuffer::Reserve(long units) {
    const size_t wanted = static_cast<size_t>(std::max(units, 0L)) * sizeof(UniChar);
    return wanted <= capacityBytes_ || Grow(wanted);
}

OSErr ReplaceBuffer::Append(const UniChar* units, long count) {
    if (count <= 0)
        return noErr;
    const size_t needed = static_cast<size_t>(count_ + count) * sizeof(UniChar);
    if (needed > capacityBytes_) {
        // Increments are units, capacities bytes: with an increment of 100, appending 300 units to
        // an empty buffer takes 200 + 600 = 800 bytes.
        size_t capacity = capacityBytes_ + 2 * static_cast<size_t>(increment_);
        if (increment_ < count)
            capacity += 2 * static_cast<size_t>(count);
        capacity = std::max({capacity, needed, capacityBytes_ + capacityBytes_ / 2});
        if (!Grow(capacity)) {
            characters_.reset();
            count_ = 0;
            capacityBytes_ = 0;
            return memFullErr;
        }
    }
    std::memcpy(characters_.get() + count_, units, static_cast<size_t>(count) * sizeof(UniChar));
    count_ += count;
    return noErr;
}

MallocUniChars ReplaceBuffer::Detach() {
    if (!characters_)
        characters_.reset(static_cast<UniChar*>(std::calloc(1, sizeof(UniChar))));
    count_ = 0;
    capacityBytes_ = 0;
    return std::move(characters_);
}
