#pragma once
// A document's LF text handed to the file writer a piece at a time, each
// piece with its line breaks in the forms to write: the remembered form of
// each break when a list is given, the style's break for the others. A piece
// holds up to a bounded number of the text's units and never ends between the
// two halves of a surrogate pair; LF text in the LF style is handed out as it
// is, without a copy. The text viewed must stay unchanged while the pieces
// are read.

#include "documents/LineBreakUtilities.h"
#include "documents/TextFileWriter.h"

#include <string>
#include <string_view>
#include <vector>

class LineBreakPieces : public TextFilePieces {
public:
    static constexpr size_t kDefaultPieceUnits = size_t(1) << 20;

    // forms may be null (every break in the style); it must match the text's LFs.
    LineBreakPieces(std::u16string_view text, const std::vector<LineBreakForm>* forms, int style,
                    size_t pieceUnits = kDefaultPieceUnits);

    void Restart() override;
    bool Next(std::u16string_view* piece) override;

private:
    std::u16string_view fText;
    const std::vector<LineBreakForm>* fForms;
    int fStyle;
    size_t fPieceUnits;
    size_t fOffset = 0;
    size_t fBreakIndex = 0;
    std::u16string fPiece;
};
