#pragma once
// The questions asked before documents are closed, and a few small services
// of the document windows. Every question goes through the modal answers
// (Runtime/ModalAnswers.h): a test answers it, a run without a display takes
// the answer that changes nothing. The parent window may be null; the window
// layer shows the question attached to it.
//
// Answers of the close questions: 1 save, 0 don't save, 2 cancel.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/VArray.h"

class CDocument;
class CWindow;
class MAEOpenableObject;

enum : int {
    kConfirmCloseDontSave = 0,
    kConfirmCloseSave = 1,
    kConfirmCloseCancel = 2,
};

// The save-changes sheet: the message and explanation are the items index
// and index + 1 of the string list, the name put in for "%@"; buttons
// "Save", "Don’t Save" and "Cancel". 0 once answered (the completion has
// then been called with the answer; the context is not released); paramErr
// without a completion.
using SaveChangesCompletion = void (*)(int answer, MAEOpenableObject* context);
OSStatus ShowSaveChangesSheet(SInt16 stringListID, SInt16 index, CFStringRef documentName, CWindow* parent,
                              SaveChangesCompletion completion, MAEOpenableObject* context);

// The confirm-close alert: the message from the first string-list item (the
// items text put in for "%@"), the explanation from the second. The answer.
int RunConfirmCloseAlert(SInt16 list, SInt16 index, SInt16 list2, SInt16 index2, CFStringRef items,
                         CWindow* parent);

// One question for several changed documents: with 1 (save), toSave holds
// the documents to save (all of those asked about). 2 when there is nothing
// to ask about or no place for the answer.
int ConfirmMultiClose(CWindow* parent, VArray<CDocument*>* documents, VArray<CDocument*>* toSave, CWindow* window);
// The sheet form: 0 once answered (the completion has been called with the
// answer); paramErr without documents, a place for the answer or a completion.
using MultiCloseCompletion = void (*)(int answer, void* context);
OSStatus ConfirmMultiCloseAsync(CWindow* parent, VArray<CDocument*>* documents, VArray<CDocument*>* toSave,
                                CWindow* window, MultiCloseCompletion completion, void* context);

// A confirm-close sheet with the caller's texts: the default button answers
// 1, the alternate one 0, the other one (and a dismissal) 2.
class ConfirmCloseController {
public:
    using Completion = void (*)(int answer, void* context);
    // 0 once answered (the completion has been called); paramErr without a title,
    // a default button or a completion.
    static OSStatus BeginSheet(CFStringRef title, CFStringRef message, CFStringRef defaultButton,
                               CFStringRef alternateButton, CFStringRef otherButton, CWindow* parent,
                               Completion completion, void* context);
};

// Tells the user that a search found nothing: the alert sound, or (when the
// sound output is muted) a short note on the window through the window
// layer's hook (logged without one).
void SignalNotFound(CWindow* window);
using NotFoundNoteShower = void (*)(CWindow* window, CFStringRef text);
void SetNotFoundNoteShower(NotFoundNoteShower shower);

// Opens the tutorial page of the help book: the book named by item 11 of
// string list 201 (the product name put in), the page by item 4 of list 208,
// found in the application's resources. fnfErr when a string or the page is
// missing; kLSApplicationNotFoundErr when nothing is installed to show help pages.
OSStatus OpenTutorialHelpPage();
using HelpPageOpener = OSStatus (*)(CFURLRef page);
void SetHelpPageOpener(HelpPageOpener opener);
