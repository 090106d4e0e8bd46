/*
 * Asks which text encoding to use, through a modal question with one button for each enabled
 * encoding and a Cancel button at the end. fEncodings and fNames are filled side by side, so a
 * button's index is also the index of its encoding.
 */
#include "documents/XQChooseTextEncodingController.h"

#include "CoreFoundation/ModalAnswers.h"

#include <algorithm>

XQChooseTextEncodingController::XQChooseTextEncodingController() {
    const TextEncodingsList* list = GetEnabledTextEncodingsList();
    for (SInt32 i = 0; list && i < list->GetCount(); ++i) {
        TextEncodingListEntry entry = list->GetItemAt(i);
        if (!entry.isEnabled)
            continue;
        fEncodings.push_back(UInt32(entry.encoding));
        fNames.push_back(CFStringGetUTF8(entry.displayName));
    }
}

// An encoding that is not offered clears the selection, and Cancel then becomes the default
// button.
void XQChooseTextEncodingController::selectEncoding(UInt32 encoding) {
    bool offered = std::find(fEncodings.begin(), fEncodings.end(), encoding) != fEncodings.end();
    fSelected = offered ? encoding : kNoTextEncoding;
}

OSStatus XQChooseTextEncodingController::beginSheet(CWindow*, const Completion& completion) {
    if (!completion)
        return paramErr;
    ModalQuestion question;
    question.kind = ModalQuestion::Kind::sheet;
    question.title = "Choose a text encoding:";
    question.buttons = fNames;
    question.buttons.push_back("Cancel");
    int cancel = int(question.buttons.size()) - 1;
    question.cancelButton = cancel;
    auto selected = std::find(fEncodings.begin(), fEncodings.end(), fSelected);
    question.defaultButton = selected == fEncodings.end() ? cancel : int(selected - fEncodings.begin());
    int answer = AskModalQuestion(question);
    // With three encodings, 0 to 2 choose one and 3 is Cancel. Other answers count as Cancel too,
    // and fSelected then stays as it was.
    if (answer >= 0 && answer < cancel) {
        fSelected = fEncodings[size_t(answer)];
        completion(fSelected);
    } else {
        completion(kNoTextEncoding);
    }
    return noErr;
}
