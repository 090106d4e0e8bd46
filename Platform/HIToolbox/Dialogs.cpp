/*
 * Builds standard alerts as plain records and asks them as modal questions. CreateStandardAlert
 * turns the parameter record into a list of buttons and settles the default and cancel items;
 * RunStandardAlert copies these into a ModalQuestion, waits for the answer and deletes the record.
 * Callers speak of item numbers while the question speaks of positions in the button list, so the
 * code translates between the two. An alert goes either to RunStandardAlert or to DisposeDialog,
 * not to both, since each deletes it.
 */
#include "HIToolbox/Dialogs.h"

#include "CoreFoundation/ModalAnswers.h"

#include <string>
#include <vector>

struct OpaqueDialogPtr {
    struct Button {
        std::string title;
        DialogItemIndex item;
    };

    AlertType type = kAlertPlainAlert;
    std::string message;
    std::string explanation;
    std::vector<Button> buttons;  // in item order
    DialogItemIndex defaultItem = 0;
    // 0 means that no button cancels; no button ever has item 0.
    DialogItemIndex cancelItem = 0;
    OpaqueWindowPtr window;

    // Position and item differ once a button is left out: with items 1 and 3 only, item 3 is at
    // position 1. An item without a button gives -1.
    int IndexOf(DialogItemIndex item) const {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].item == item)
                return static_cast<int>(i);
        return -1;
    }
};

namespace {

// Compares the pointer itself, because the marker -1 is no string and must not be read as one. The
// three default-text constants share that value, so one test serves every button.
bool IsStandardText(CFStringRef text) { return reinterpret_cast<intptr_t>(text) == kAlertDefaultOKText; }

void AddButton(OpaqueDialogPtr& dialog, CFStringRef text, const char* standardTitle, DialogItemIndex item) {
    if (!text)
        return;
    dialog.buttons.push_back({IsStandardText(text) ? std::string(standardTitle) : CFStringGetUTF8(text), item});
}

constexpr char16_t kEscape = 0x1B;

}  // namespace

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version) {
    if (!param || version != kStdCFStringAlertVersionOne)
        return paramErr;
    *param = AlertStdCFStringAlertParamRec{};
    param->version = version;
    param->movable = false;
    param->helpButton = false;
    param->defaultText = reinterpret_cast<CFStringRef>(kAlertDefaultOKText);
    param->cancelText = nullptr;
    param->otherText = nullptr;
    param->defaultButton = kAlertStdAlertOKButton;
    param->cancelButton = 0;
    param->position = kWindowDefaultPosition;
    param->flags = 0;
    return noErr;
}

OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert) {
    if (!outAlert || !error)
        return paramErr;
    *outAlert = nullptr;
    AlertStdCFStringAlertParamRec defaults;
    if (!param) {
        GetStandardAlertDefaultParams(&defaults, kStdCFStringAlertVersionOne);
        param = &defaults;
    } else if (param->version != kStdCFStringAlertVersionOne) {
        return paramErr;
    }
    auto* dialog = new OpaqueDialogPtr;
    dialog->type = alertType;
    dialog->message = CFStringGetUTF8(error);
    dialog->explanation = explanation ? CFStringGetUTF8(explanation) : std::string();
    AddButton(*dialog, param->defaultText, "OK", kAlertStdAlertOKButton);
    AddButton(*dialog, param->cancelText, "Cancel", kAlertStdAlertCancelButton);
    AddButton(*dialog, param->otherText, "Don\u2019t Save", kAlertStdAlertOtherButton);
    // The default item below may fall back to the first button, so the list must not be empty.
    if (dialog->buttons.empty())
        dialog->buttons.push_back({"OK", kAlertStdAlertOKButton});
    // With a cancel text alone and defaultButton 1, the list holds only item 2, which then becomes
    // the default.
    dialog->defaultItem = dialog->IndexOf(static_cast<DialogItemIndex>(param->defaultButton)) >= 0
                              ? static_cast<DialogItemIndex>(param->defaultButton)
                              : dialog->buttons.front().item;
    // The requested cancel item counts only if its button exists. Otherwise item 2 is taken when
    // present, even if cancelButton is 0.
    if (param->cancelButton > 0 && dialog->IndexOf(static_cast<DialogItemIndex>(param->cancelButton)) >= 0)
        dialog->cancelItem = static_cast<DialogItemIndex>(param->cancelButton);
    else if (dialog->IndexOf(kAlertStdAlertCancelButton) >= 0)
        dialog->cancelItem = kAlertStdAlertCancelButton;
    *outAlert = dialog;
    return noErr;
}

OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP filterProc, DialogItemIndex* outItemHit) {
    if (!inAlert)
        return paramErr;
    OpaqueDialogPtr& dialog = *inAlert;
    ModalQuestion question;
    question.kind = ModalQuestion::Kind::alert;
    question.title = dialog.message;
    question.informativeText = dialog.explanation;
    for (const auto& button : dialog.buttons)
        question.buttons.push_back(button.title);
    question.defaultButton = dialog.IndexOf(dialog.defaultItem);
    if (dialog.cancelItem)
        question.cancelButton = dialog.IndexOf(dialog.cancelItem);
    question.caution = dialog.type == kAlertCautionAlert || dialog.type == kAlertStopAlert;
    // Gives the position of the button to press, or -1 for none. Capturing the dialog by reference
    // holds because the record is deleted only after AskModalQuestion has returned.
    question.keyFilter = [&dialog, filterProc](char16_t character, uint32_t modifiers) -> int {
        if (filterProc) {
            EventRecord event;
            event.what = keyDown;
            event.message = character < 0x100 ? character : 0;
            event.modifiers = static_cast<EventModifiers>(modifiers);
            DialogItemIndex item = 0;
            if (filterProc(&dialog, &event, &item))
                return dialog.IndexOf(item);
        }
        // Other modifier bits, such as caps lock, are dropped so that they do not keep Escape from
        // matching.
        const uint32_t keyModifiers = modifiers & (cmdKey | shiftKey | optionKey | controlKey);
        const bool cancelKey = (character == kEscape && keyModifiers == 0) || (character == u'.' && keyModifiers == cmdKey);
        return cancelKey && dialog.cancelItem ? dialog.IndexOf(dialog.cancelItem) : -1;
    };
    const int answer = AskModalQuestion(question);
    // With items 1 and 3, answer 1 gives item 3. An answer outside the list gives the cancel item,
    // or the default item when there is none.
    DialogItemIndex item = dialog.defaultItem;
    if (answer >= 0 && answer < static_cast<int>(dialog.buttons.size()))
        item = dialog.buttons[static_cast<size_t>(answer)].item;
    else if (dialog.cancelItem)
        item = dialog.cancelItem;
    if (outItemHit)
        *outItemHit = item;
    delete inAlert;
    return noErr;
}

void DisposeDialog(DialogRef dialog) { delete dialog; }

WindowRef GetDialogWindow(DialogRef dialog) { return dialog ? &dialog->window : nullptr; }
