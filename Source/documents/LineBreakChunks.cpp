/*
 * Walks an LF text from front to back and hands it out in bounded chunks with converted line
 * breaks. Next moves the offset and, when a form list is given, the count of breaks passed;
 * Restart sets both back so the text can be read again.
 */
#include "documents/LineBreakChunks.h"

#include <algorithm>

namespace {

bool IsHighSurrogate(UniChar unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

LineBreakChunks::LineBreakChunks(std::u16string_view text, const std::vector<LineBreakForm>* forms, int style,
                                 size_t chunkUnits)
    : fText(text), fForms(forms), fStyle(style), fChunkUnits(std::max<size_t>(chunkUnits, 2)) {}

void LineBreakChunks::Restart() {
    fOffset = 0;
    fBreakIndex = 0;
}

bool LineBreakChunks::Next(std::u16string_view* chunk) {
    if (fOffset >= fText.size())
        return false;
    size_t length = std::min(fChunkUnits, fText.size() - fOffset);
    if (fOffset + length < fText.size() && IsHighSurrogate(fText[fOffset + length - 1]))
        ++length;  // the pair stays whole
    const std::u16string_view source = fText.substr(fOffset, length);
    fOffset += length;
    if (fForms) {
        fChunk = TextWithLineBreakForms(source, *fForms, fStyle, fBreakIndex);
        // Counts the breaks in the source, not in the output. After a chunk with 3 LFs the next
        // one starts at forms[3].
        fBreakIndex += size_t(std::count(source.begin(), source.end(), u'\n'));
        *chunk = fChunk;
    } else if (fStyle == kLineBreakStyleLF) {
        *chunk = source;
    } else {
        fChunk = TextWithLineBreakStyle(source, fStyle);
        *chunk = fChunk;
    }
    return true;
}
