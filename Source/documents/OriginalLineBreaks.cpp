#include "documents/OriginalLineBreaks.h"

#include "CoreFoundation/NSLog.h"
#include "foundation/BroadcastMessages.h"
#include "textengine/CTextStorage.h"

#include <algorithm>

void OriginalLineBreaks::Follow(CTextStorage* storage) {
    if (storage)
        storage->AddListener(this);
}

std::u16string OriginalLineBreaks::Apply(std::u16string_view text, int style) const {
    const std::vector<LineBreakForm>* forms = FormsFor(text);
    return forms ? TextWithLineBreakForms(text, *forms, style) : TextWithLineBreakStyle(text, style);
}

const std::vector<LineBreakForm>* OriginalLineBreaks::FormsFor(std::u16string_view text) const {
    if (fForms.empty())
        return nullptr;
    if (size_t(std::count(text.begin(), text.end(), u'\n')) != fForms.size()) {
        NSLog(NSSTR("The line breaks of a document lost step with its text; they are written in one style."));
        return nullptr;
    }
    return &fForms;
}

void OriginalLineBreaks::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (fForms.empty())
        return;
    if (CFEqual(message, kMsgTextStorageContentsReplaced)) {
        fForms.clear();
    } else if (CFEqual(message, kMsgTextStorageContentsChanged)) {
        auto* storage = dynamic_cast<CTextStorage*>(object);
        if (storage && param)
            FollowEdit(*storage, *static_cast<const TextStorageChange*>(param));
        else
            fForms.clear();
    }
}

// The breaks of [offset, offset + removed) left and those of the inserted
// text came in: the list loses the removed ones' entries and gains one
// without a form for each inserted one, where the edit's line is.
void OriginalLineBreaks::FollowEdit(const CTextStorage& storage, const TextStorageChange& change) {
    const PERec* record = storage.GetRecord();
    if (!record || record->formFeedBreaks) {
        fForms.clear();
        return;
    }
    SInt32 inserted = 0;
    for (SInt32 i = change.offset; i < change.offset + change.insertedCount; ++i)
        if (storage.GetCharacter(i) == '\n')
            ++inserted;
    const SInt32 removed = inserted - change.hardLineDelta;
    // The line starts up to the edit: the breaks in front of it, which it left alone.
    const SInt32 first = PEGetHardLineOfOffset(record, change.offset);
    if (removed < 0 || first < 0 || size_t(first) + size_t(removed) > fForms.size()) {
        fForms.clear();
        return;
    }
    auto at = fForms.erase(fForms.begin() + first, fForms.begin() + first + removed);
    fForms.insert(at, size_t(inserted), LineBreakForm::ofStyle);
}
