#pragma once
// OriginalLineBreaks: the form each line break of a document's text had in
// its file (CR, LF, CRLF, U+2028, U+2029), one entry per LF of the text in
// order, kept in step with the edits of the text, so that a save can write
// the breaks of the lines nobody touched back as they were. A break an edit
// inserts has no form of its own (LineBreakForm::ofStyle) and is written in
// the document's style; the breaks an edit removes leave the list with their
// text, and an undo that brings them back brings them as new breaks.
// Replacing the whole text empties the list.
//
// Owned by its document, which hands it the forms the reader found; it
// listens to the document's text storage, whose edits and messages come on
// the main thread. An edit it cannot follow (form feeds counted as line
// breaks) empties the list: every break is then written in the style, which
// is also what an empty list means.

#include "documents/LineBreakUtilities.h"
#include "foundation/CListener.h"

#include <string>
#include <string_view>
#include <vector>

class CTextStorage;
struct TextStorageChange;

class OriginalLineBreaks : public CListener {
public:
    // Follows the storage's edits from now on (one storage for the object's life).
    void Follow(CTextStorage* storage);
    // The forms of the text as it is now, one per LF; an empty list forgets them.
    void Assign(std::vector<LineBreakForm> forms) { fForms = std::move(forms); }
    bool IsEmpty() const { return fForms.empty(); }
    // The LF text with each remembered break in its form and the others in
    // the style. A list that does not match the text's breaks is not used.
    std::u16string Apply(std::u16string_view text, int style) const;
    // The forms to write the text's breaks in, as Apply uses them: null when
    // the list is empty or does not match the text's breaks.
    const std::vector<LineBreakForm>* FormsFor(std::u16string_view text) const;

    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

private:
    void FollowEdit(const CTextStorage& storage, const TextStorageChange& change);

    std::vector<LineBreakForm> fForms;
};
