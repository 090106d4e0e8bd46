#include "AppKit/NSAlert.h"

#include "CoreFoundation/CFError.h"
#include "Runtime/ModalAnswers.h"

namespace {

void Assign(NSString*& field, NSString* value) {
    if (value)
        value->retain();
    if (field)
        field->release();
    field = value;
}

}  // namespace

NSAlert::~NSAlert() {
    Assign(fMessage, nullptr);
    Assign(fInformative, nullptr);
    for (NSString* title : fButtons)
        title->release();
}

NSAlert* NSAlert::alertWithMessageText(NSString* message, NSString* defaultButton, NSString* alternateButton,
                                       NSString* otherButton, NSString* informativeText) {
    auto* alert = new NSAlert;
    alert->fClassic = true;
    alert->setMessageText(message);
    alert->setInformativeText(informativeText);
    alert->addButtonWithTitle(defaultButton ? defaultButton : NSSTR("OK"));
    if (alternateButton)
        alert->addButtonWithTitle(alternateButton);
    if (otherButton)
        alert->addButtonWithTitle(otherButton);
    alert->autorelease();
    return alert;
}

NSAlert* NSAlert::alertWithError(NSError* error) {
    auto* alert = new NSAlert;
    if (error) {
        alert->setMessageText(error->localizedDescription());
        NSString* informative = error->localizedRecoverySuggestion();
        if (!informative)
            informative = error->localizedFailureReason();
        alert->setInformativeText(informative);
    }
    alert->addButtonWithTitle(NSSTR("OK"));
    alert->autorelease();
    return alert;
}

void NSAlert::setMessageText(NSString* text) { Assign(fMessage, text); }

void NSAlert::setInformativeText(NSString* text) { Assign(fInformative, text); }

void NSAlert::addButtonWithTitle(NSString* title) {
    if (!title)
        return;
    title->retain();
    fButtons.push_back(title);
}

NSModalResponse NSAlert::runModal() {
    ModalQuestion question;
    question.kind = ModalQuestion::Kind::alert;
    question.title = CFStringGetUTF8(fMessage);
    question.informativeText = CFStringGetUTF8(fInformative);
    question.caution = fStyle != NSAlertStyleInformational;
    if (fButtons.empty())
        question.buttons.push_back("OK");
    for (NSString* title : fButtons) {
        // As on the platform, a button titled "Cancel" is the one Escape presses.
        if (question.cancelButton < 0 && CFEqual(title, CFSTR("Cancel")))
            question.cancelButton = static_cast<int>(question.buttons.size());
        question.buttons.push_back(CFStringGetUTF8(title));
    }
    int answer = AskModalQuestion(question);
    if (answer < 0)
        answer = 0;
    if (!fClassic)
        return NSAlertFirstButtonReturn + answer;
    switch (answer) {
    case 0:
        return NSAlertDefaultReturn;
    case 1:
        return NSAlertAlternateReturn;
    default:
        return NSAlertOtherReturn;
    }
}
