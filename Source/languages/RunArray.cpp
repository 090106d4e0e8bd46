#include "languages/RunArray.h"

#include <algorithm>
#include <new>

NSString* const kXQLMEmbeddedStartRunKind = NSSTR("com.orvane.xqlm.embedded-start");
NSString* const kXQLMEmbeddedEndRunKind = NSSTR("com.orvane.xqlm.embedded-end");

namespace {

constexpr size_t kRecordSize = sizeof(XQLMRunRec);

bool Appendable(const RunArray* array) { return array && array->hasBuffer && !array->locked; }

// Room for extra more records, growing by the array's step or by half what
// it holds, whichever is more (plus what is needed when that is smaller), so
// that the millions of runs of a large file are not copied over and over;
// false when memory runs out.
bool MakeRoom(RunArray* array, size_t extra) {
    std::vector<XQLMRunRec>& items = array->items;
    if (items.capacity() >= items.size() + extra)
        return true;
    const size_t stepRecords = std::max(array->growthStep / kRecordSize, items.capacity() / 2);
    size_t grown = items.capacity() + stepRecords;
    if (stepRecords < extra)
        grown += extra;
    try {
        items.reserve(grown);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool IsEmbeddingMarker(const XQLMRunRec& run) {
    return run.length == 0 && run.kind &&
           (run.kind->isEqualToString(kXQLMEmbeddedStartRunKind) || run.kind->isEqualToString(kXQLMEmbeddedEndRunKind));
}

}  // namespace

void RunArrayCreate(RunArray** array) { *array = new RunArray(); }

void RunArrayDispose(RunArray** array) {
    if (!array || !*array)
        return;
    delete *array;
    *array = nullptr;
}

bool RunArrayAppendRun(RunArray** array, OSType language, NSString* kind, SInt32 start, SInt32 length) {
    if (!array || !Appendable(*array) || !MakeRoom(*array, 1))
        return false;
    (*array)->items.push_back(XQLMRunRec{language, kind, start, length});
    return true;
}

bool RunArrayAppendRunsFrom(RunArray** destination, RunArray** source, SInt32 first, SInt32 count) {
    if (count <= 0)
        return true;
    if (!destination || !source || !Appendable(*destination) || !*source || !(*source)->hasBuffer)
        return false;
    if (!MakeRoom(*destination, size_t(count)))
        return false;
    const auto& from = (*source)->items;
    (*destination)->items.insert((*destination)->items.end(), from.begin() + first, from.begin() + first + count);
    return true;
}

void RunArrayRemoveRuns(RunArray** array, SInt32 first, SInt32 count) {
    if (!array || !*array || first < 0 || count <= 0 || first >= (*array)->count())
        return;
    auto& items = (*array)->items;
    count = std::min(count, SInt32(items.size()) - first);
    items.erase(items.begin() + first, items.begin() + first + count);
}

void RunArrayOffsetRuns(RunArray** array, SInt32 first, SInt32 delta) {
    if (!array || !*array || first < 0 || first >= (*array)->count())
        return;
    for (size_t i = size_t(first); i < (*array)->items.size(); ++i)
        (*array)->items[i].start += delta;
}

bool RunArraySplice(RunArray** array, SInt32 first, SInt32 removeCount, const RunArray* with) {
    if (!array || !*array || !with || first < 0 || removeCount < 0 || first + removeCount > (*array)->count())
        return false;
    auto& items = (*array)->items;
    const auto& added = with->items;
    const auto at = items.begin() + first;
    if (size_t(removeCount) == added.size()) {
        std::copy(added.begin(), added.end(), at);
        return true;
    }
    if ((*array)->locked)
        return false;
    if (size_t(removeCount) > added.size()) {
        std::copy(added.begin(), added.end(), at);
        items.erase(at + SInt32(added.size()), at + removeCount);
    } else {
        std::copy(added.begin(), added.begin() + removeCount, at);
        items.insert(at + removeCount, added.begin() + removeCount, added.end());
    }
    return true;
}

bool RunArrayCopy(RunArray** source, RunArray** result) {
    *result = nullptr;
    if (!source || !*source)
        return false;
    auto* copy = new RunArray();
    copy->growthStep = (*source)->growthStep;
    try {
        copy->items.reserve((*source)->items.capacity());
        copy->items = (*source)->items;
    } catch (const std::bad_alloc&) {
        copy->items.clear();
        copy->hasBuffer = false;
    }
    *result = copy;
    return true;
}

SInt32 RunArrayFindRunAtOffset(RunArray** array, SInt32 offset) {
    if (offset < 0 || !array || !*array || (*array)->items.empty())
        return -1;
    const auto& items = (*array)->items;
    if (offset < items[0].start)
        return -1;
    if (items[0].start == offset || items.size() == 1)
        return 0;
    SInt32 low = 1;
    SInt32 high = SInt32(items.size()) - 1;
    while (low <= high) {
        SInt32 middle = (low + high) / 2;
        const XQLMRunRec& run = items[size_t(middle)];
        if (run.start == offset)
            return IsEmbeddingMarker(run) ? middle + 1 : middle;
        if (run.start > offset)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return high;
}
