/*
 * Hands out an LF text in bounded pieces, converting the line breaks of one piece per call to
 * Next. A converted piece lives in a buffer the next call overwrites, so it must be used before
 * then; Restart begins again at the first unit and the first break.
 */
#include "documents/LineBreakPieces.h"

#include <algorithm>

namespace {

bool IsHighSurrogate(UniChar unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

LineBreakPieces::LineBreakPieces(std::u16string_view text, const std::vector<LineBreakForm>* forms, int style,
                                 size_t pieceUnits)
    : fText(text), fForms(forms), fStyle(style), fPieceUnits(std::max<size_t>(pieceUnits, 2)) {}

void LineBreakPieces::Restart() {
    fOffset = 0;
    fBreakIndex = 0;
}

bool LineBreakPieces::Next(std::u16string_view* piece) {
    if (fOffset >= fText.size())
        return false;
    size_t length = std::min(fPieceUnits, fText.size() - fOffset);
    // With a limit of 2, "a" followed by a surrogate pair goes out as one piece of 3 units.
    if (fOffset + length < fText.size() && IsHighSurrogate(fText[fOffset + length - 1]))
        ++length;  // the pair stays whole
    const std::u16string_view source = fText.substr(fOffset, length);
    fOffset += length;
    if (fForms) {
        fPiece = TextWithLineBreakForms(source, *fForms, fStyle, fBreakIndex);
        fBreakIndex += size_t(std::count(source.begin(), source.end(), u'\n'));
        *piece = fPiece;
    } else if (fStyle == kLineBreakStyleLF) {
        *piece = source;
    } else {
        fPiece = TextWithLineBreakStyle(source, fStyle);
        *piece = fPiece;
    }
    return true;
}
