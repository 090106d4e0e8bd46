/*
 * Sorts the lines of a text by collation key and writes them into a new string. A table of line
 * positions and keys is built; with a pattern, the lines without a key are first taken out in text
 * order, and the sorted lines follow them in the result. The sort moves table elements only, and
 * the characters are copied when the lines are written. One progress object carries cancel and
 * progress through all the steps, and the entry point turns a lack of memory into a status.
 */
#include "transforms/SortLines.h"

#include "foundation/StProgressController.h"
#include "transforms/CollationKeySort.h"
#include "transforms/LineCommandProgress.h"
#include "transforms/LineKeyTable.h"

#include <algorithm>

namespace {

constexpr UInt32 kLinesBetweenProgressReports = 100;

UCCollateOptions SortCollatorOptions(const SortLinesOptions& options) {
    UCCollateOptions mask = kUCCollatePunctuationSignificantMask;
    // When case counts, composition and width count as well, unlike in the duplicates engine,
    // which ignores those two in either case.
    if (!options.caseSensitive)
        mask |= kUCCollateComposeInsensitiveMask | kUCCollateWidthInsensitiveMask | kUCCollateCaseInsensitiveMask;
    if (options.sortNumerically)
        mask |= kUCCollateDigitsOverrideMask | kUCCollateDigitsAsNumberMask;
    return mask;
}

void AppendLine(std::u16string& out, const UniChar* text, const LineSortElement& element) {
    out.append(reinterpret_cast<const char16_t*>(text) + element.lineStart, element.lineLength);
    out.push_back(u'\n');
}

}  // namespace

namespace {

// Moves the lines without a key out of the table into setAside, in text order.
OSErr SetAsideLinesWithoutKey(LineKeyTable& table, const UniChar* text, std::u16string& setAside,
                              LineCommandProgress& progress) {
    // Compacts in place: kept never overtakes element, so an element is overwritten only after it
    // was read. With key lengths 3, 0, 5 the first and third stay, and the second goes to
    // setAside.
    auto kept = table.begin();
    for (auto element = table.begin(); element != table.end(); ++element) {
        if (element->keyLength != 0) {
            *kept++ = *element;
            continue;
        }
        AppendLine(setAside, text, *element);
        if (progress.CancelRequested())
            return userCanceledErr;
        if (OSErr err = progress.Advance(0))
            return err;
    }
    table.erase(kept, table.end());
    return noErr;
}

OSErr WriteSortedLines(const LineKeyTable& table, const UniChar* text, bool reverse, LineCommandProgress& progress,
                       std::u16string& out) {
    if (OSErr err = progress.Announce(SInt32(table.size())))
        return err;
    UInt32 count = 0;
    auto write = [&](const LineSortElement& element) -> OSErr {
        AppendLine(out, text, element);
        if (progress.CancelRequested())
            return userCanceledErr;
        if (++count % kLinesBetweenProgressReports == 0)
            return progress.Advance(SInt32(count));
        return noErr;
    };
    if (reverse) {
        // Walking backwards also turns round the order of lines with equal keys. The lines set
        // aside are already in out and keep their text order.
        for (auto element = table.rbegin(); element != table.rend(); ++element)
            if (OSErr err = write(*element))
                return err;
    } else {
        for (const LineSortElement& element : table)
            if (OSErr err = write(element))
                return err;
    }
    return noErr;
}

OSErr SortLinesInto(const UniChar* text, UInt32 length, const SortLinesOptions& options, bool* outMoved,
                    std::u16string& out) {
    LineCommandProgress progress(options.progressQueue, options.progress, options.cancelFlag);
    progress.ShowTitle(2020);
    KeyedLines lines;
    if (OSErr err = BuildKeyedLines(options, text, length, lines))
        return err;
    LineKeyTable& table = lines.table;
    const LineKeyBuffer* keySource = lines.KeySource();
    std::u16string setAside;
    // Without a pattern, lines with an empty key stay in the table and are sorted with the rest.
    if (options.usePattern)
        if (OSErr err = SetAsideLinesWithoutKey(table, text, setAside, progress))
            return err;
    progress.Subtitle(kLineCommandSortingSubtitle);
    if (OSErr err = SortLineTableByCollationKeys(table, text, keySource, SortCollatorOptions(options), progress))
        return err;
    *outMoved = table.size() >= 2;
    progress.Subtitle(kLineCommandWritingSubtitle);
    // The move comes before the reserve, since it would replace a buffer reserved earlier.
    out = std::move(setAside);
    out.reserve(length + 1);
    return WriteSortedLines(table, text, options.reverseOrder, progress, out);
}

}  // namespace

CFStringRef SortLinesCore(const UniChar* text, UInt32 length, const SortLinesOptions& options, bool* outMoved,
                          OSErr* outStatus) {
    // Tells that two or more lines were sorted, not that one changed its place: "a\nb" gives true
    // though it is in order already.
    bool moved = false;
    OSErr status = noErr;
    std::u16string out;
    try {
        status = SortLinesInto(text, length, options, &moved, out);
    } catch (const std::bad_alloc&) {
        status = memFullErr;
    }
    if (outMoved)
        *outMoved = status == noErr && moved;
    if (outStatus)
        *outStatus = status;
    if (status)
        return nullptr;
    CFStringRef result = CreateEngineString(std::move(out));
    if (!result && outStatus)
        *outStatus = memFullErr;
    return result;
}
