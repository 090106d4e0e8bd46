// The URL around an offset of a text storage.

#include "textengine/CTextStorage.h"

#include "foundation/URLRecognition.h"
#include "textengine/PEView.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr SInt32 kMostURLScanUnits = 0x40000;

// One recogniser and its latest find, relative to the scanned text.
struct Recogniser {
    const UniChar* (*find)(const UniChar*, int*);
    CFStringRef scheme;
    URLCandidate found;
    bool exhausted;
};

}  // namespace

SInt32 CTextStorage::GetURLScanStart(SInt32 offset) const {
    // From the first offset shown in the record's current pane; a text
    // without panes is scanned from the line holding the offset.
    const PEView* pane = fRecord->views.focusPane ? fRecord->views.focusPane : fRecord->views.mainView;
    const SInt32 shown = pane ? pane->firstVisibleOffset : PEFindLineStart(offset, fRecord);
    return std::clamp(std::min(offset, shown), 0, fRecord->textLength);
}

bool CTextStorage::FindURLAt(SInt32 offset, SInt32* start, SInt32* end, CFStringRef* scheme) {
    if (offset < 0 || offset > fRecord->textLength)
        return false;
    const SInt32 from = GetURLScanStart(offset);
    const SInt32 length = std::min(kMostURLScanUnits, fRecord->textLength - from);
    auto* text = static_cast<UniChar*>(std::malloc(static_cast<size_t>(length + 1) * sizeof(UniChar)));
    if (!text)
        return false;
    PEGetText(fRecord, from, length, text, length, nullptr);
    text[length] = 0;

    Recogniser recognisers[] = {{&FindSchemeURLInText, nullptr, {}, false},
                                {&FindWebHostInText, CFSTR("http"), {}, false},
                                {&FindEmailAddressInText, CFSTR("mailto"), {}, false}};
    const SInt32 target = offset - from;
    SInt32 position = 0;
    bool found = false;
    URLCandidate answer{};
    // Candidates in text order, each scan going on after the one taken,
    // until one holds the offset or starts behind it.
    while (position <= length && !found) {
        const URLCandidate* earliest = nullptr;
        for (Recogniser& recogniser : recognisers) {
            if (!recogniser.exhausted && (recogniser.found.length == 0 || recogniser.found.start < position)) {
                int foundLength = 0;
                const UniChar* at = recogniser.find(text + position, &foundLength);
                if (at && foundLength > 0)
                    recogniser.found = {static_cast<SInt32>(at - text), foundLength, recogniser.scheme};
                else
                    recogniser.exhausted = true;
            }
            if (!recogniser.exhausted && (!earliest || CompareURLCandidates(&recogniser.found, earliest) < 0))
                earliest = &recogniser.found;
        }
        if (!earliest || earliest->start > target)
            break;
        if (target <= earliest->start + earliest->length) {
            answer = *earliest;
            found = true;
        }
        position = std::max(position + 1, earliest->start + earliest->length);
    }
    std::free(text);
    if (!found)
        return false;
    if (start)
        *start = from + answer.start;
    if (end)
        *end = from + answer.start + answer.length;
    if (scheme)
        *scheme = answer.scheme;
    return true;
}
