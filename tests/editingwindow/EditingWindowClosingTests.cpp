// Closing an editing window of several documents: one question for the
// changed ones, the question about a window of clean documents, the saving
// options, and what reaches the files on disk.

#include "EditingWindowTestSupport.h"

using namespace ewtest;

namespace {

// As the option to ConfirmClose this asks nothing; with a changed document in the window the
// answer is kAEAnswerCancel.
constexpr int kCheckOnly = 3;

// Tests run on an opened window and collect in fQuestions the title and text of each question
// asked while a responder from Answer is alive.
class EditingWindowClosing : public EditingWindowTest {
protected:
    void SetUp() override {
        EditingWindowTest::SetUp();
        // Several tests check that IsOpened() is false after a close, which proves something only
        // if the window was open before.
        fWindow->Open(nullptr);
    }
    // Answers every question with the button of that title, noting the questions.
    StModalResponder Answer(const std::string& button) {
        return StModalResponder([this, button](const ModalQuestion& question) {
            fQuestions.push_back(question.title + " / " + question.informativeText);
            // The result is the button's index. A title that no button carries falls through to
            // the cancel button, so a misspelled title shows up as a cancelled close.
            for (size_t i = 0; i < question.buttons.size(); ++i)
                if (question.buttons[i] == button)
                    return int(i);
            return question.cancelButton;
        });
    }
    std::string OnDisk(const std::string& name) { return testsupport::ReadFile(fFolder / name); }
    std::vector<std::string> fQuestions;
};

TEST_F(EditingWindowClosing, TwoChangedDocumentsAreAskedAboutOnceAndSavedWithSaveAll) {
    auto a = Add("a.txt", "a\n");
    auto b = Add("b.txt", "b\n");
    // The third document stays clean: the question must still say "2 documents", counting the
    // changed ones only.
    Add("clean.txt", "c\n");
    Change(a.Get(), u"A");
    Change(b.Get(), u"B");
    StModalResponder answers = Answer("Save All");
    EXPECT_EQ(Serve('core', 'clos', "savo:enum('ask ')"), noErr);
    // ASSERT, not EXPECT: it ends the test before fQuestions[0] is read from an empty vector.
    ASSERT_EQ(fQuestions.size(), 1u);
    EXPECT_NE(fQuestions[0].find("2 documents"), std::string::npos) << fQuestions[0];
    EXPECT_EQ(OnDisk("a.txt"), "a\nA");
    EXPECT_EQ(OnDisk("b.txt"), "b\nB");
    EXPECT_FALSE(fWindow->IsOpened());
}

TEST_F(EditingWindowClosing, DontSaveLeavesTheFilesAndCancelLeavesTheWindow) {
    auto a = Add("a.txt", "a\n");
    auto b = Add("b.txt", "b\n");
    Change(a.Get(), u"A");
    Change(b.Get(), u"B");
    {
        // The inner block destroys this responder before the next one, with another answer, is
        // made.
        StModalResponder answers = Answer("Cancel");
        EXPECT_EQ(Serve('core', 'clos', "savo:enum('ask ')"), userCanceledErr);
    }
    EXPECT_TRUE(fWindow->IsOpened());
    EXPECT_EQ(fWindow->CountDocumentsOfClass('docu'), 2);
    {
        // The apostrophe is the curly U+2019. With a straight one the title would not match and
        // the answer would be the cancel button.
        StModalResponder answers = Answer("Don\u2019t Save");
        EXPECT_EQ(Serve('core', 'clos', "savo:enum('ask ')"), noErr);
    }
    // fQuestions is not cleared between the two closes, so 2 means one question for each.
    EXPECT_EQ(fQuestions.size(), 2u);
    EXPECT_EQ(OnDisk("a.txt"), "a\n");
    EXPECT_EQ(OnDisk("b.txt"), "b\n");
    EXPECT_FALSE(fWindow->IsOpened());
}

TEST_F(EditingWindowClosing, AWindowOfCleanDocumentsAsksWhetherToCloseUnlessQuitting) {
    Add("first.txt");
    Add("second.txt");
    {
        StModalResponder answers = Answer("Cancel");
        EXPECT_EQ(fWindow->ConfirmClose(kAESaveOptionAsk, nullptr, nullptr), kAEAnswerCancel);
    }
    ASSERT_EQ(fQuestions.size(), 1u);
    EXPECT_NE(fQuestions[0].find("2 documents"), std::string::npos) << fQuestions[0];
    // The names follow one another on separate lines, and first.txt leads although second.txt was
    // added last.
    EXPECT_NE(fQuestions[0].find("first.txt\nsecond.txt"), std::string::npos) << fQuestions[0];
    StModalResponder answers = Answer("Close Window");
    // With nothing changed, agreeing to close is reported as "don't save".
    EXPECT_EQ(fWindow->ConfirmClose(kAESaveOptionAsk, nullptr, nullptr), kAEAnswerDontSave);
}

TEST_F(EditingWindowClosing, TheSavingOptionsDecideWithoutAsking) {
    auto a = Add("a.txt", "a\n");
    Add("b.txt", "b\n");
    Change(a.Get(), u"A");
    // No question is expected; this responder is here to record one if it comes, for the check
    // that fQuestions is empty.
    StModalResponder answers = Answer("Cancel");
    struct Case {
        int option;
        int expected;
    } cases[] = {{kCheckOnly, kAEAnswerCancel}, {kAESaveOptionDontSave, kAEAnswerDontSave},
                 {kAESaveOptionSave, kAEAnswerSave}};
    for (const Case& c : cases)
        EXPECT_EQ(fWindow->ConfirmClose(c.option, nullptr, nullptr), c.expected) << c.option;
    EXPECT_TRUE(fQuestions.empty());
    // Asynchronously: the completion hears the choice; an option outside the four is refused.
    static int heard;
    // No answer equals -1, so it marks a completion that was not called. The variable is static so
    // that the lambdas can set it without a capture.
    heard = -1;
    EXPECT_EQ(fWindow->ConfirmCloseAsync(kAESaveOptionSave, [](int answer, MAEOpenableObject*) { heard = answer; },
                                         fWindow.Get()),
              noErr);
    // Checked without running the main loop: for this option the completion is called before
    // ConfirmCloseAsync returns.
    EXPECT_EQ(heard, kAEAnswerSave);
    heard = -1;
    EXPECT_EQ(fWindow->ConfirmCloseAsync(7, [](int answer, MAEOpenableObject*) { heard = answer; }, fWindow.Get()),
              paramErr);
    EXPECT_EQ(heard, -1);
}

TEST_F(EditingWindowClosing, TheListOfNamesEndsWithATrailerPastSevenDocuments) {
    for (int i = 1; i <= 8; ++i)
        Add("doc" + std::to_string(i) + ".txt");
    const std::string eight = UTF8(Adopt(fWindow->CopyDocumentListText()));
    // Eight documents give five names and a trailer for the other 8 - 5 = 3.
    EXPECT_EQ(eight, "doc1.txt\ndoc2.txt\ndoc3.txt\ndoc4.txt\ndoc5.txt\nand 3 more");
    fWindow->DocumentClosed(fWindow->GetDocumentRecords().front().document.Get());
    const std::string seven = UTF8(Adopt(fWindow->CopyDocumentListText()));
    // Seven names on seven lines have six line breaks between them and no trailer.
    EXPECT_EQ(std::count(seven.begin(), seven.end(), '\n'), 6) << seven;
    EXPECT_EQ(seven.find("more"), std::string::npos) << seven;
}

TEST_F(EditingWindowClosing, AWindowOfOneDocumentAsksAsItsDocumentDoes) {
    auto a = Add("a.txt", "a\n");
    Change(a.Get(), u"A");
    // The button here is "Save", not "Save All", and the question gives the document's name.
    StModalResponder answers = Answer("Save");
    EXPECT_EQ(Serve('core', 'clos', "savo:enum('ask ')"), noErr);
    ASSERT_EQ(fQuestions.size(), 1u);
    EXPECT_NE(fQuestions[0].find("a.txt"), std::string::npos) << fQuestions[0];
    EXPECT_EQ(OnDisk("a.txt"), "a\nA");
}

}  // namespace
