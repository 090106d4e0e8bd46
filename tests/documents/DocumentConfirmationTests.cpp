/*
 * Runs the questions asked before documents close, and the opening of the tutorial page, without a
 * user. A Responder answers each modal question with a fixed button index and keeps the question,
 * so a test can check both the wording and the answer that the button is mapped to. Answers reach
 * the tests as return values or through callbacks that count their calls. The responder has to
 * exist before the question is asked, and the callbacks have run by the time the asking call
 * returns.
 */
#include "CoreServices/LaunchServices.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/DocumentConfirmations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers every question with the button index, keeping what was asked.
struct Responder {
    // The lambda holds this, so a Responder must stay where it was built. The list is declared
    // before the scope, so it is there before the first question can come and outlives the
    // responder.
    explicit Responder(int answer)
        : fScope([this, answer](const ModalQuestion& q) {
              asked.push_back(q);
              return answer;
          }) {}
    std::vector<ModalQuestion> asked;
    StModalResponder fScope;
};

struct Answer {
    // Starts at -1 with no calls, so a callback that never ran can be told from one that brought
    // an answer.
    int value = -1;
    int calls = 0;
    MAEOpenableObject* context = nullptr;
};

void Note(int answer, void* context) {
    auto* into = static_cast<Answer*>(context);
    into->value = answer;
    ++into->calls;
}

// The save-changes callback receives the document as its context and has no room for a pointer to
// the result, so the result goes through this global. It must point to a live Answer before the
// sheet is shown.
Answer* gAnswer = nullptr;
void NoteSaveChanges(int answer, MAEOpenableObject* context) {
    gAnswer->value = answer;
    gAnswer->context = context;
    ++gAnswer->calls;
}

}  // namespace

// Button chosen -> answer, for the one-document questions.
TEST(DocumentConfirmations, SaveChangesQuestionsAskWithTheDocumentsNameAndMapTheButtons) {
    // Indexed by button. The fourth entry is for a responder that returns -1, choosing no button,
    // which must count as Cancel.
    const int expected[] = {kConfirmCloseSave, kConfirmCloseDontSave, kConfirmCloseCancel, kConfirmCloseCancel};
    for (int button = 0; button < 4; ++button) {
        SCOPED_TRACE(button);
        Responder responder(button == 3 ? -1 : button);
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        Answer answer;
        gAnswer = &answer;
        ASSERT_EQ(ShowSaveChangesSheet(202, 1, CFSTR("notes.txt"), nullptr, NoteSaveChanges, document.Get()), noErr);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.value, expected[button]);
        EXPECT_EQ(answer.context, document.Get());
        // The alert asks the same question again and must map the button alike, which makes two
        // questions kept for each round.
        EXPECT_EQ(RunConfirmCloseAlert(202, 1, 202, 2, CFSTR("notes.txt"), nullptr), expected[button]);

        ASSERT_EQ(responder.asked.size(), 2u);
        for (const ModalQuestion& q : responder.asked) {
            EXPECT_EQ(q.title, "Do you want to save the changes you made to \u201Cnotes.txt\u201D?");
            EXPECT_EQ(q.informativeText, "Your changes will be lost if you don\u2019t save them.");
            EXPECT_EQ(q.buttons, (std::vector<std::string>{"Save", "Don\u2019t Save", "Cancel"}));
            EXPECT_EQ(q.cancelButton, 2);
        }
    }
    // Without a callback the answer could reach no one, so the sheet is refused.
    EXPECT_EQ(ShowSaveChangesSheet(202, 1, CFSTR("x"), nullptr, nullptr, nullptr), paramErr);
}

TEST(DocumentConfirmations, SeveralDocumentsAreAskedAboutOnce) {
    SmartPtr<CZendrelTextDocument> first = CZendrelTextDocument::New();
    SmartPtr<CZendrelTextDocument> second = CZendrelTextDocument::New();
    VArray<CDocument*> documents;
    documents.AppendItem(first.Get());
    documents.AppendItem(second.Get());
    for (int button : {0, 1, 2}) {
        SCOPED_TRACE(button);
        Responder responder(button);
        VArray<CDocument*> toSave;
        toSave.AppendItem(first.Get());  // what was there before is replaced
        int answer = ConfirmMultiClose(nullptr, &documents, &toSave, nullptr);
        ASSERT_EQ(responder.asked.size(), 1u);
        EXPECT_NE(responder.asked[0].title.find("2 documents"), std::string::npos);
        // Only Save leaves documents in toSave, and then all of them in their order. The other two
        // answers empty the list, even of the entry put there above.
        if (button == 0) {
            EXPECT_EQ(answer, kConfirmCloseSave);
            ASSERT_EQ(toSave.GetCount(), 2);
            EXPECT_EQ(toSave.GetItemAt(1), second.Get());
        } else {
            EXPECT_EQ(answer, button == 1 ? kConfirmCloseDontSave : kConfirmCloseCancel);
            EXPECT_EQ(toSave.GetCount(), 0);
        }
        // The callback form, given the same documents and button, must bring the same answer
        // exactly once.
        Answer async;
        ASSERT_EQ(ConfirmMultiCloseAsync(nullptr, &documents, &toSave, nullptr, Note, &async), noErr);
        EXPECT_EQ(async.calls, 1);
        EXPECT_EQ(async.value, answer);
    }
    VArray<CDocument*> none;
    VArray<CDocument*> toSave;
    // With no documents the result is Cancel, not Save or Don't Save.
    EXPECT_EQ(ConfirmMultiClose(nullptr, &none, &toSave, nullptr), kConfirmCloseCancel);
    EXPECT_EQ(ConfirmMultiCloseAsync(nullptr, &documents, &toSave, nullptr, nullptr, nullptr), paramErr);
}

// The count in the question agrees with its noun.
TEST(DocumentConfirmations, TheSeveralDocumentsQuestionCountsInWords) {
    // Keeps the documents alive for the whole test, as the array beside it holds plain pointers.
    std::vector<SmartPtr<CZendrelTextDocument>> held;
    VArray<CDocument*> documents;
    const struct {
        int count;
        const char* title;
    } cases[] = {
        {1, "You have 1 document with unsaved changes. Do you want to save these changes?"},
        {2, "You have 2 documents with unsaved changes. Do you want to save these changes?"},
        {3, "You have 3 documents with unsaved changes. Do you want to save these changes?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The list carries over from case to case, so each one adds a single document: 1, then 2,
        // then 3.
        while (documents.GetCount() < c.count) {
            held.push_back(CZendrelTextDocument::New());
            documents.AppendItem(held.back().Get());
        }
        Responder responder(2);
        VArray<CDocument*> toSave;
        EXPECT_EQ(ConfirmMultiClose(nullptr, &documents, &toSave, nullptr), kConfirmCloseCancel);
        ASSERT_EQ(responder.asked.size(), 1u);
        EXPECT_EQ(responder.asked[0].title, c.title);
    }
}

TEST(DocumentConfirmations, TheConfirmCloseSheetShowsOnlyTheButtonsGiven) {
    // The answer follows the part a button plays, not its position. With no alternate button,
    // Cancel moves up to index 1, the index that means Don't Save when all three are there, and
    // must still give kConfirmCloseCancel.
    struct Case {
        CFStringRef alternate;
        CFStringRef other;
        int button;
        int answer;
        size_t buttons;
    } cases[] = {
        {CFSTR("Don\u2019t Save"), CFSTR("Cancel"), 0, kConfirmCloseSave, 3},
        {CFSTR("Don\u2019t Save"), CFSTR("Cancel"), 1, kConfirmCloseDontSave, 3},
        {CFSTR("Don\u2019t Save"), CFSTR("Cancel"), 2, kConfirmCloseCancel, 3},
        {nullptr, nullptr, 0, kConfirmCloseSave, 1},
        {nullptr, CFSTR("Cancel"), 1, kConfirmCloseCancel, 2},
    };
    for (const Case& c : cases) {
        Responder responder(c.button);
        Answer answer;
        ASSERT_EQ(ConfirmCloseController::BeginSheet(CFSTR("Close browser window?"),
                                                     CFSTR("You have removed items from the list."), CFSTR("Close"),
                                                     c.alternate, c.other, nullptr, Note, &answer),
                  noErr);
        EXPECT_EQ(answer.value, c.answer);
        ASSERT_EQ(responder.asked.size(), 1u);
        EXPECT_EQ(responder.asked[0].title, "Close browser window?");
        EXPECT_EQ(responder.asked[0].buttons.size(), c.buttons);
        EXPECT_EQ(responder.asked[0].buttons[0], "Close");
    }
    // No message, no button titles and a null context: the sheet is refused with paramErr.
    EXPECT_EQ(ConfirmCloseController::BeginSheet(CFSTR("t"), nullptr, nullptr, nullptr, nullptr, nullptr, Note, nullptr),
              paramErr);
}

std::string gShownPage;

// Takes the place of a help viewer: it keeps the page's URL and reports success.
OSStatus RecordPage(CFURLRef page) {
    gShownPage = CFStringGetUTF8(CFURLGetString(page));
    return noErr;
}

TEST(DocumentConfirmations, TheTutorialPageComesFromTheBookInTheResources) {
    // Nothing installed to show pages: said so.
    SetHelpPageOpener(nullptr);
    EXPECT_EQ(OpenTutorialHelpPage(), kLSApplicationNotFoundErr);
    SetHelpPageOpener(RecordPage);
    EXPECT_EQ(OpenTutorialHelpPage(), noErr);
    // The comparison is with the URL string, where the space in the folder's name is written as
    // %20.
    EXPECT_NE(gShownPage.find("Quillet%20Help/tutorial.html"), std::string::npos) << gShownPage;
    // The opener is global, so it is taken out again for the tests that run later.
    SetHelpPageOpener(nullptr);
}
