// Saving a file read with mixed line breaks or NUL characters: the first save
// asks whether to make the breaks uniform; keeping them writes every untouched
// line's break back as it was, Cancel writes nothing, and a script's save
// answers with its 'savo'.

#include "DocumentsTestSupport.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CZendrelTextDocument.h"
#include "foundation/Exception.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEResolveState.h"
#include "scripting/AEUtilities.h"
#include "scripting/TAEServerEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;
using doctest::ReadFile;
using doctest::URL;
using doctest::WriteFile;

namespace {

constexpr int kMakeUniform = 0;
constexpr int kKeepLineBreaks = 1;
constexpr int kCancel = 2;

// Every byte value, CR, LF and CRLF among them, twice over: a file that is no text.
std::string BinaryBytes() {
    std::string bytes;
    for (int round = 0; round < 2; ++round)
        for (int value = 0; value < 256; ++value)
            bytes.push_back(char(value));
    return bytes + "\r\n\r\r\n\n";
}

// Answers every question with one button and remembers what was asked.
class Answers {
public:
    explicit Answers(int button)
        : fResponder([this, button](const ModalQuestion& question) {
              titles.push_back(question.title);
              buttons = question.buttons;
              return button;
          }) {}
    std::vector<std::string> titles;
    std::vector<std::string> buttons;

private:
    StModalResponder fResponder;
};

class MixedLineBreakSaves : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = testsupport::MakeTemporaryFolder("mixed");
        fPath = fFolder / "file.bin";
    }

    SmartPtr<CZendrelTextDocument> Open(const std::string& bytes) {
        WriteFile(fPath, bytes);
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        AEFileRecord file((NSURL*)(CFURLRef)URL(fPath));
        document->OpenFromFile(file, nullptr);
        return document;
    }
    static void Replace(CTextDocument* document, SInt32 start, SInt32 end, const std::u16string& text) {
        ASSERT_EQ(document->GetTextStorage()->ReplaceRange(start, end, reinterpret_cast<const UniChar*>(text.data()),
                                                           SInt32(text.size())),
                  noErr);
        document->SetDirty(true);
    }
    size_t FilesInFolder() const { return size_t(std::distance(fs::directory_iterator(fFolder), {})); }

    fs::path fFolder;
    fs::path fPath;
};

}  // namespace

TEST_F(MixedLineBreakSaves, TheFirstSaveAsksOnceAndDoesWhatTheAnswerSays) {
    const std::string mixed = "one\r\ntwo\nthree\rfour\n";
    const std::string nul = std::string("zero\0byte\nline\n", 15);
    struct Case {
        const char* label;
        std::string bytes;
        int answer;
        std::string written;  // after "X" replaced the first character
        const char* asked;
    } cases[] = {
        {"mixed, made uniform", mixed, kMakeUniform, "Xne\r\ntwo\r\nthree\r\nfour\r\n", "has mixed line breaks."},
        {"mixed, kept", mixed, kKeepLineBreaks, "X" + mixed.substr(1), "has mixed line breaks."},
        {"mixed, cancelled", mixed, kCancel, mixed, "has mixed line breaks."},
        {"NUL, kept", nul, kKeepLineBreaks, "X" + nul.substr(1), "has NUL characters"},
        {"binary, kept", BinaryBytes(), kKeepLineBreaks, "X" + BinaryBytes().substr(1),
         "has mixed line breaks and NUL characters."},
        {"binary, cancelled", BinaryBytes(), kCancel, BinaryBytes(), "has mixed line breaks and NUL characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SmartPtr<CZendrelTextDocument> document = Open(c.bytes);
        Replace(document.Get(), 0, 1, u"X");
        Answers answers(c.answer);
        OSStatus saved = document->SaveToFileRecord(nullptr);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_NE(answers.titles[0].find("\u201C" "file.bin\u201D " + std::string(c.asked)), std::string::npos)
            << answers.titles[0];
        EXPECT_NE(answers.titles[0].find("Make all line breaks the same when saving?"), std::string::npos);
        EXPECT_EQ(answers.buttons, (std::vector<std::string>{"Make Uniform", "Keep Line Breaks", "Cancel"}));
        EXPECT_EQ(ReadFile(fPath), c.written);
        EXPECT_EQ(FilesInFolder(), 1u) << "nothing else written";
        if (c.answer == kCancel) {
            EXPECT_EQ(saved, userCanceledErr);
            EXPECT_TRUE(document->IsDirty());
            EXPECT_EQ(document->GetLineBreakWriting(), CTextDocument::LineBreakWriting::undecided);
            // Cancel decided nothing: the next save asks again.
            try {
                document->Save(nullptr, nullptr);
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                EXPECT_EQ(e.GetError(), userCanceledErr);
            }
            EXPECT_EQ(answers.titles.size(), 2u);
            continue;
        }
        EXPECT_EQ(saved, noErr);
        EXPECT_FALSE(document->IsDirty());
        // Asked once per document: the next save follows the same answer.
        Replace(document.Get(), 1, 2, u"Y");
        ASSERT_EQ(document->SaveToFileRecord(nullptr), noErr);
        EXPECT_EQ(answers.titles.size(), 1u);
        std::string again = c.written;
        again[1] = 'Y';
        EXPECT_EQ(ReadFile(fPath), again);
    }
}

TEST_F(MixedLineBreakSaves, KeptBreaksFollowTheEditsAndNewBreaksTakeTheDocumentsStyle) {
    // UTF-8, so every break form can be in it: CRLF (the first: the document's style), LF, CR, U+2028, U+2029.
    SmartPtr<CZendrelTextDocument> document =
        Open("a\xC3\xA9\r\nb\nc\rd\xE2\x80\xA8" "e\xE2\x80\xA9" "f\ng\rh");
    ASSERT_EQ(document->GetLineBreakStyle(), kLineBreakStyleCRLF);
    // The text is "aé\nb\nc\nd\ne\nf\ng\nh".
    Replace(document.Get(), 9, 11, u"");          // line e goes, and with it the U+2029 that ended it
    Replace(document.Get(), 4, 4, u"new\nline");  // a new break in line b
    Replace(document.Get(), 0, 0, u"top\n");      // and one in front of everything
    Answers answers(kKeepLineBreaks);
    ASSERT_EQ(document->SaveToFileRecord(nullptr), noErr);
    EXPECT_EQ(ReadFile(fPath), "top\r\na\xC3\xA9\r\nbnew\r\nline\nc\rd\xE2\x80\xA8" "f\ng\rh");
    EXPECT_EQ(answers.titles.size(), 1u);

    // A removed line takes its break with it.
    Replace(document.Get(), 0, 4, u"");
    ASSERT_EQ(document->SaveToFileRecord(nullptr), noErr);
    EXPECT_EQ(ReadFile(fPath), "a\xC3\xA9\r\nbnew\r\nline\nc\rd\xE2\x80\xA8" "f\ng\rh");

    // Reading the file again takes the forms it has now; the answer stays.
    ASSERT_TRUE(document->Revert(nullptr, nullptr));
    Replace(document.Get(), 0, 1, u"A");
    ASSERT_EQ(document->SaveToFileRecord(nullptr), noErr);
    EXPECT_EQ(ReadFile(fPath), "A\xC3\xA9\r\nbnew\r\nline\nc\rd\xE2\x80\xA8" "f\ng\rh");
    EXPECT_EQ(answers.titles.size(), 1u);
}

TEST_F(MixedLineBreakSaves, AFileWithUniformBreaksAndNoNULsIsSavedWithoutAQuestion) {
    SmartPtr<CZendrelTextDocument> document = Open("one\r\ntwo\r\n");
    Replace(document.Get(), 0, 1, u"O");
    StModalResponder never([](const ModalQuestion& question) {
        ADD_FAILURE() << "asked: " << question.title;
        return question.cancelButton;
    });
    ASSERT_EQ(document->SaveToFileRecord(nullptr), noErr);
    EXPECT_EQ(ReadFile(fPath), "One\r\ntwo\r\n");
}

// --- A script's save -------------------------------------------------------------------------

namespace {

class ScriptedMixedLineBreakSaves : public MixedLineBreakSaves {
protected:
    void TearDown() override { AEDisposeDesc(&fEvent); }

    // 'core'/'save' served to the document as its resolved target; the status, or the status raised.
    OSStatus ServeSave(CZendrelTextDocument* document, const char* format) {
        AEDisposeDesc(&fEvent);
        EXPECT_EQ(noErr, AEBuildSelfEvent(&fEvent, 'core', 'save', format));
        AppleEvent noReply{typeNull, nullptr};
        SmartPtr<TAEServerEvent> server = TAEServerEvent::New(fEvent, noReply, &fDispatcher);
        AEResolveState target;
        target.resolved = document;
        target.status = kAEValueStatusDeliver;
        try {
            return document->HandleEvent(*server, target, 0, nullptr);
        } catch (const Exception& e) {
            return e.GetError();
        }
    }

    AEDispatcher fDispatcher;
    AppleEvent fEvent{typeNull, nullptr};
};

}  // namespace

TEST_F(ScriptedMixedLineBreakSaves, TheSavingOptionAnswersInsteadOfTheUser) {
    const std::string mixed = "one\r\ntwo\nthree\r";
    struct Case {
        const char* label;
        const char* parameters;
        int userAnswer;  // -1: the user is not asked
        OSStatus status;
        std::string written;
    } cases[] = {
        {"'yes ' makes them uniform", "'savo':'yes '", -1, noErr, "Xne\r\ntwo\r\nthree\r\n"},
        {"'no  ' keeps them", "'savo':'no  '", -1, noErr, "X" + mixed.substr(1)},
        {"'ask ' asks", "'savo':'ask '", kKeepLineBreaks, noErr, "X" + mixed.substr(1)},
        {"no option asks", "", kCancel, userCanceledErr, mixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SmartPtr<CZendrelTextDocument> document = Open(mixed);
        Replace(document.Get(), 0, 1, u"X");
        int asked = 0;
        StModalResponder responder([&](const ModalQuestion& question) {
            ++asked;
            if (c.userAnswer < 0)
                ADD_FAILURE() << "asked: " << question.title;
            return c.userAnswer < 0 ? question.cancelButton : c.userAnswer;
        });
        EXPECT_EQ(ServeSave(document.Get(), c.parameters), c.status);
        EXPECT_EQ(ReadFile(fPath), c.written);
        EXPECT_EQ(asked, c.userAnswer < 0 ? 0 : 1);
    }
}

TEST_F(ScriptedMixedLineBreakSaves, AScriptsAnswerHoldsForItsSaveAndIsKeptForTheDocument) {
    const std::string mixed = "one\r\ntwo\nthree\r";
    SmartPtr<CZendrelTextDocument> document = Open(mixed);
    Replace(document.Get(), 0, 1, u"X");
    StModalResponder never([](const ModalQuestion& question) {
        ADD_FAILURE() << "asked: " << question.title;
        return question.cancelButton;
    });
    EXPECT_EQ(ServeSave(document.Get(), "'savo':'no  '"), noErr);
    EXPECT_EQ(ReadFile(fPath), "X" + mixed.substr(1));
    // The user's next save is not asked; a script's 'yes ' then makes them uniform.
    Replace(document.Get(), 1, 2, u"Y");
    ASSERT_EQ(document->SaveToFileRecord(nullptr), noErr);
    EXPECT_EQ(ReadFile(fPath), "XYe\r\ntwo\nthree\r");
    Replace(document.Get(), 2, 3, u"Z");
    EXPECT_EQ(ServeSave(document.Get(), "'savo':'yes '"), noErr);
    EXPECT_EQ(ReadFile(fPath), "XYZ\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(ServeSave(document.Get(), "'savo':'mayb'"), errAEEventFailed);
}
