/*
 * Holds an alert's texts and buttons and puts them as a ModalQuestion to AskModalQuestion, which
 * answers with a button index. Titles, tags and transparent flags sit in three vectors that share
 * one index and grow together in addButtonWithTitle. runModal asks at once and turns the index
 * into a return code, while beginSheetModalForWindow queues the question on the main queue and
 * hands the handler a tag. A sheet keeps a reference to its window until orderOutSheet.
 */
#include "AppKit/NSAlert.h"

#include "CoreFoundation/NSRetainedSlot.h"

#include "CoreFoundation/CFError.h"
#include "Dispatch/Dispatch.h"
#include "HIToolbox/WindowSheets.h"
#include "CoreFoundation/ModalAnswers.h"

// The sheet comes off first, so the window loses its attached mark and the reference held here.
// The titles are released by hand because the vector holds plain pointers.
NSAlert::~NSAlert() {
    orderOutSheet();
    NSReplaceRetained(fMessage, static_cast<NSString*>(nullptr));
    NSReplaceRetained(fInformative, static_cast<NSString*>(nullptr));
    for (NSString* title : fButtons)
        title->release();
}

NSAlert* NSAlert::alertWithMessageText(NSString* message, NSString* defaultButton, NSString* alternateButton,
                                       NSString* otherButton, NSString* informativeText) {
    auto* alert = new NSAlert;
    // Makes runModal answer with the classic codes instead of NSAlertFirstButtonReturn plus the
    // index.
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

// A null error still gives an alert with an OK button, but with no texts.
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

void NSAlert::setMessageText(NSString* text) { NSReplaceRetained(fMessage, text); }

void NSAlert::setInformativeText(NSString* text) { NSReplaceRetained(fInformative, text); }

void NSAlert::addButtonWithTitle(NSString* title) {
    if (!title)
        return;
    title->retain();
    // Computed before the title is pushed, so the size is the new button's own index: the first
    // gets 1000, the third 1002.
    fTags.push_back(NSAlertFirstButtonReturn + NSInteger(fButtons.size()));
    fTransparent.push_back(false);
    fButtons.push_back(title);
}

NSString* NSAlert::buttonTitleAt(NSInteger index) const {
    return index >= 0 && index < buttonCount() ? fButtons[size_t(index)] : nullptr;
}

void NSAlert::setTagOfButtonAt(NSInteger index, NSInteger tag) {
    if (index >= 0 && index < buttonCount())
        fTags[size_t(index)] = tag;
}

NSInteger NSAlert::tagOfButtonAt(NSInteger index) const {
    return index >= 0 && index < buttonCount() ? fTags[size_t(index)] : 0;
}

void NSAlert::setTransparentButtonAt(NSInteger index, bool transparent) {
    if (index >= 0 && index < buttonCount())
        fTransparent[size_t(index)] = transparent;
}

bool NSAlert::isTransparentButtonAt(NSInteger index) const {
    return index >= 0 && index < buttonCount() && fTransparent[size_t(index)];
}

void NSAlert::orderOutSheet() {
    if (!fSheetWindow)
        return;
    WindowRef window = fSheetWindow;
    // Cleared before the calls below, so a nested or second call finds no sheet and the window is
    // released once.
    fSheetWindow = nullptr;
    HIWindowNoteSheetAttached(window, false);
    ReleaseWindow(window);
}

void NSAlert::beginSheetModalForWindow(WindowRef window, std::function<void(NSModalResponse)> handler) {
    orderOutSheet();
    // Without a valid window the question is still asked; there is just no sheet to attach.
    if (window && IsValidWindowPtr(window)) {
        RetainWindow(window);
        fSheetWindow = window;
        HIWindowNoteSheetAttached(window, true);
    }
    // Balanced by the release at the end of the block, which captures a plain this pointer.
    retain();
    dispatch_async(dispatch_get_main_queue(), [this, handler = std::move(handler)] {
        ModalQuestion question;
        question.kind = ModalQuestion::Kind::sheet;
        question.title = CFStringGetUTF8(fMessage);
        question.informativeText = CFStringGetUTF8(fInformative);
        question.caution = fStyle != NSAlertStyleInformational;
        std::vector<NSInteger> shownTags;
        // The tag for an answer that names no shown button. The first button is the fallback; the
        // earliest transparent or "Cancel" button replaces it. With Save 1000, Cancel 1001 and a
        // transparent 1002, dismissing gives 1001.
        NSInteger dismissTag = fButtons.empty() ? NSAlertFirstButtonReturn : fTags.front();
        bool dismissFound = false;
        for (size_t index = 0; index < fButtons.size(); ++index) {
            const bool cancel = CFEqual(fButtons[index], CFSTR("Cancel"));
            if (fTransparent[index]) {
                if (!dismissFound)
                    dismissTag = fTags[index];
                dismissFound = true;
                continue;
            }
            if (cancel && question.cancelButton < 0) {
                // Counts shown buttons, not added ones: with a transparent button at 0, OK at 1
                // and Cancel at 2, this is 1.
                question.cancelButton = int(question.buttons.size());
                if (!dismissFound)
                    dismissTag = fTags[index];
                dismissFound = true;
            }
            question.buttons.push_back(CFStringGetUTF8(fButtons[index]));
            shownTags.push_back(fTags[index]);
        }
        if (question.buttons.empty()) {
            question.buttons.push_back("OK");
            shownTags.push_back(NSAlertFirstButtonReturn);
        }
        const int answer = AskModalQuestion(question);
        const NSInteger tag = answer >= 0 && size_t(answer) < shownTags.size() ? shownTags[size_t(answer)] : dismissTag;
        if (handler)
            handler(tag);
        orderOutSheet();
        release();
    });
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
    // A negative answer counts as the first button, so -1 gives NSAlertDefaultReturn on a classic
    // alert and 1000 on others.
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
