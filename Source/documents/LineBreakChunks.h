#pragma once
// A document's LF text handed to the file writer a chunk at a time, each
// chunk with its line breaks in the forms to write: the remembered form of
// each break when a list is given, the style's break for the others. A chunk
// holds up to a bounded number of the text's units and never ends between the
// two halves of a surrogate pair; LF text in the LF style is handed out as it
// is, without a copy. The text viewed must stay unchanged while the chunks
// are read.

#include "documents/LineBreakUtilities.h"
#include "documents/TextFileWriter.h"

#include <string>
#include <string_view>
#include <vector>

class LineBreakChunks : public TextFileChunks {
public:
    static constexpr size_t kDefaultChunkUnits = size_t(1) << 20;

    // forms may be null (every break in the style); it must match the text's LFs.
    LineBreakChunks(std::u16string_view text, const std::vector<LineBreakForm>* forms, int style,
                    size_t chunkUnits = kDefaultChunkUnits);

    void Restart() override;
    bool Next(std::u16string_view* chunk) override;

private:
    std::u16string_view fText;
    const std::vector<LineBreakForm>* fForms;
    int fStyle;
    size_t fChunkUnits;
    size_t fOffset = 0;
    size_t fBreakIndex = 0;
    std::u16string fChunk;
};
