/*
 * Puts the close questions to the user as modal questions and turns the chosen button into one of
 * the close answers. The public functions gather their texts from string lists or from the caller,
 * and AskModalQuestion has returned before a completion is called, so each completion runs inside
 * the call that was given it. The parent windows are accepted but not used here. The not-found
 * note and the help page go through two replaceable function pointers, which other code may set at
 * run time.
 */
#include "documents/DocumentConfirmations.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/LaunchServices.h"
#include "CoreFoundation/NSLog.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CDocument.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"

#include <atomic>
#include <string>

namespace {

constexpr SInt16 kHelpBookStringList = 201;
constexpr SInt16 kHelpBookNameIndex = 11;
constexpr SInt16 kHelpPageStringList = 208;
constexpr SInt16 kTutorialPageIndex = 4;

// Both hooks start as null. Their users load the pointer once into a local, so the null test and
// the call see the same function even when another thread replaces it in between.
std::atomic<NotFoundNoteShower> gNotFoundNoteShower{nullptr};
std::atomic<HelpPageOpener> gHelpPageOpener{nullptr};

// A null string becomes empty text, which lets callers pass optional names and messages straight
// through.
std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string(); }

// The string-list item with the text put in for its first "%@".
std::string ListItem(SInt16 list, SInt16 index, CFStringRef insert) {
    std::string text = UTF8(Adopt(CFStringCreateFromStringListResource(nullptr, list, index)));
    // Only the first "%@" is replaced, and the inserted text is not searched again: "Save %@?"
    // with "a.txt" gives "Save a.txt?". A text without the mark is returned as it is.
    size_t at = text.find("%@");
    if (at != std::string::npos)
        text.replace(at, 2, UTF8(insert));
    return text;
}

// Save / Don't Save / Cancel, asked as a sheet; the close answer.
int AskSaveDontSaveCancel(const std::string& title, const std::string& explanation, std::string saveTitle) {
    ModalQuestion question;
    question.kind = ModalQuestion::Kind::sheet;
    question.title = title;
    question.informativeText = explanation;
    // The order here fixes the positions tested below, and these are not the answer values:
    // position 0 gives the answer 1 (save) and position 1 the answer 0 (don't save). A reordered
    // list needs the default button, the cancel button and the switch changed with it.
    question.buttons = {std::move(saveTitle), "Don\u2019t Save", "Cancel"};
    question.defaultButton = 0;
    question.cancelButton = 2;
    question.caution = true;
    switch (AskModalQuestion(question)) {
        case 0:
            return kConfirmCloseSave;
        case 1:
            return kConfirmCloseDontSave;
        // Position 2 and any unexpected result both count as cancel, so nothing is closed or
        // discarded by mistake.
        default:
            return kConfirmCloseCancel;
    }
}

std::string MultiCloseTitle(VArray<CDocument*>* documents) {
    // ConfirmMultiClose has already turned away a count of 0, so only the singular and the plural
    // need a text.
    const SInt32 count = documents->GetCount();
    if (count == 1)
        return "You have 1 document with unsaved changes. Do you want to save these changes?";
    return "You have " + std::to_string(count) + " documents with unsaved changes. Do you want to save these changes?";
}

}  // namespace

OSStatus ShowSaveChangesSheet(SInt16 stringListID, SInt16 index, CFStringRef documentName, CWindow*,
                              SaveChangesCompletion completion, MAEOpenableObject* context) {
    if (!completion)
        return paramErr;
    int answer = AskSaveDontSaveCancel(ListItem(stringListID, index, documentName),
                                       ListItem(stringListID, SInt16(index + 1), documentName), "Save");
    // The context is passed on untouched; it stays the caller's to release.
    completion(answer, context);
    return noErr;
}

int RunConfirmCloseAlert(SInt16 list, SInt16 index, SInt16 list2, SInt16 index2, CFStringRef items, CWindow*) {
    // The items text also replaces a "%@" in the explanation, not just in the message.
    return AskSaveDontSaveCancel(ListItem(list, index, items), ListItem(list2, index2, items), "Save");
}

int ConfirmMultiClose(CWindow*, VArray<CDocument*>* documents, VArray<CDocument*>* toSave, CWindow*) {
    // This return comes before toSave is touched, so the list keeps whatever it held.
    if (!documents || !toSave || documents->GetCount() == 0)
        return kConfirmCloseCancel;
    int answer = AskSaveDontSaveCancel(MultiCloseTitle(documents),
                                       "Your changes will be lost if you don\u2019t save them.", "Save All");
    // The list is emptied whatever the answer was, so after "don't save" or "cancel" it holds no
    // documents left from an earlier question.
    toSave->RemoveAllItems();
    if (answer == kConfirmCloseSave) {
        for (SInt32 i = 0; i < documents->GetCount(); ++i)
            if (toSave->AppendItem(documents->GetItemAt(i)) != noErr) {
                toSave->RemoveAllItems();
                return kConfirmCloseCancel;  // saving only some of them is not what was asked
            }
    }
    return answer;
}

OSStatus ConfirmMultiCloseAsync(CWindow* parent, VArray<CDocument*>* documents, VArray<CDocument*>* toSave,
                                CWindow* window, MultiCloseCompletion completion, void* context) {
    // These are the conditions under which ConfirmMultiClose would answer cancel. Testing them
    // first lets the caller get an error instead of a cancel that nobody chose.
    if (!documents || !toSave || !completion || documents->GetCount() == 0)
        return paramErr;
    completion(ConfirmMultiClose(parent, documents, toSave, window), context);
    return noErr;
}

OSStatus ConfirmCloseController::BeginSheet(CFStringRef title, CFStringRef message, CFStringRef defaultButton,
                                            CFStringRef alternateButton, CFStringRef otherButton, CWindow*,
                                            Completion completion, void* context) {
    // The message may be null; it then becomes an empty explanation.
    if (!title || !defaultButton || !completion)
        return paramErr;
    ModalQuestion question;
    question.kind = ModalQuestion::Kind::sheet;
    question.title = UTF8(title);
    question.informativeText = UTF8(message);
    question.buttons = {UTF8(defaultButton)};
    // -1 stands for a button that was not given. The positions depend on which buttons exist: with
    // both, the alternate is 1 and the other 2; without an alternate, the other moves up to 1.
    int alternate = -1;
    int other = -1;
    if (alternateButton) {
        alternate = int(question.buttons.size());
        question.buttons.push_back(UTF8(alternateButton));
    }
    if (otherButton) {
        other = int(question.buttons.size());
        question.buttons.push_back(UTF8(otherButton));
    }
    question.cancelButton = other;
    int chosen = AskModalQuestion(question);
    // The test for alternate >= 0 matters when there is no alternate button: a result of -1 would
    // otherwise equal the missing position and be taken as "don't save". With both buttons, 1
    // gives "don't save" and 2 gives cancel.
    int answer = chosen == 0 ? kConfirmCloseSave : chosen == alternate && alternate >= 0 ? kConfirmCloseDontSave
                                                                                        : kConfirmCloseCancel;
    completion(answer, context);
    return noErr;
}

void SetNotFoundNoteShower(NotFoundNoteShower shower) { gNotFoundNoteShower.store(shower); }

void SignalNotFound(CWindow* window) {
    if (!IsSoundOutputMuted()) {
        PlayAlertSound();
        return;
    }
    if (NotFoundNoteShower shower = gNotFoundNoteShower.load())
        shower(window, CFSTR("Not Found"));
    else
        NSLog(NSSTR("Not Found"));
}

// Setting null takes the opener out again, and OpenTutorialHelpPage then returns
// kLSApplicationNotFoundErr.
void SetHelpPageOpener(HelpPageOpener opener) { gHelpPageOpener.store(opener); }

OSStatus OpenTutorialHelpPage() {
    auto book =
        Adopt(CFStringCreateFromStringListResourceWithAppName(nullptr, kHelpBookStringList, kHelpBookNameIndex));
    auto page = Adopt(CFStringCreateFromStringListResource(nullptr, kHelpPageStringList, kTutorialPageIndex));
    // This result stands unless a page URL is found; only then does the opener, or its absence,
    // decide the status.
    OSStatus status = fnfErr;
    if (book && page && CFStringGetLength(book) > 0 && CFStringGetLength(page) > 0) {
        // The URL is released at the end of this block, so an opener that needs it after returning
        // must retain it.
        if (auto url = Adopt(CFBundleCopyResourceURL(CFBundleGetMainBundle(), page, nullptr, book))) {
            HelpPageOpener opener = gHelpPageOpener.load();
            status = opener ? opener(url) : kLSApplicationNotFoundErr;
        }
    }
    return status;
}
