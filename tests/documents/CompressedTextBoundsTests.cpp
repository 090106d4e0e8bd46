// Compressed files that expand far beyond their size: past the bound the
// user is asked before the reader goes on, past what memory holds the file
// is refused at once and the words say why. Real gzip files made here, read
// within lowered limits.

#include "DocumentsTestSupport.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CTextDocument.h"
#include "documents/CompressedTextBounds.h"
#include "documents/FileContentsReader.h"
#include "documents/TextFileReader.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <string>

namespace fs = std::filesystem;
using doctest::Gzip;
using doctest::URL;
using doctest::WriteFile;

namespace {

constexpr SInt64 kMB = SInt64(1) << 20;

// The same stream with its trailer claiming no text, so that only inflating tells the size.
std::string WithoutSizeHint(std::string gzip) {
    gzip.replace(gzip.size() - 4, 4, 4, '\0');
    return gzip;
}

std::string Words(size_t bytes) {
    std::mt19937 random(5);
    std::string text;
    while (text.size() < bytes)
        text += static_cast<char>(random() % 9 == 0 ? '\n' : 'a' + random() % 26);
    text.resize(bytes);
    return text;
}

enum class Answer { none, open, cancel };

// Answers the expansion question and keeps what it asked.
struct Questions {
    explicit Questions(Answer answer)
        : responder([this, answer](const ModalQuestion& question) {
              ++asked;
              title = question.title;
              const std::string wanted = answer == Answer::open ? "Open" : "Cancel";
              for (size_t i = 0; i < question.buttons.size(); ++i)
                  if (question.buttons[i] == wanted)
                      return int(i);
              return -1;
          }) {}
    int asked = 0;
    std::string title;
    StModalResponder responder;
};

class CompressedTextBounds : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = testsupport::MakeTemporaryFolder("bounds");
        fSaved = CompressedTextFileLimits();
        CompressedTextFileLimits() = {4 * kMB, 100, 1 * kMB, 32 * kMB};
    }
    void TearDown() override { CompressedTextFileLimits() = fSaved; }

    fs::path Make(const std::string& name, const std::string& bytes) {
        WriteFile(fFolder / name, bytes);
        return fFolder / name;
    }
    // The program's own read of the file.
    static OSStatus Read(const fs::path& path, TextFileReadInfo* info) {
        OSStatus err = noErr;
        URL url(path);
        std::unique_ptr<UniChar[]> text(ReadTextFileFromURLWithDefaults(url, info, &err));
        EXPECT_EQ(text != nullptr, err == noErr);
        return err;
    }

    fs::path fFolder;
    CompressedTextLimits fSaved{};
};

TEST_F(CompressedTextBounds, PastTheBoundTheUserIsAskedBeforeTheReadGoesOn) {
    const std::string zeros8(size_t(8 * kMB), '0'), zeros2(size_t(2 * kMB), '0'), words = Words(size_t(3 * kMB));
    struct Case {
        const char* name;
        std::string gzip;
        Answer answer;
        OSStatus status;
        int asked;
        size_t length;  // of the text read
    } cases[] = {
        {"past the size, opened", Gzip(zeros8), Answer::open, noErr, 1, zeros8.size()},
        {"past the size, cancelled", Gzip(zeros8), Answer::cancel, userCanceledErr, 1, 0},
        {"past the ratio, opened", Gzip(zeros2), Answer::open, noErr, 1, zeros2.size()},
        {"past the ratio, cancelled", Gzip(zeros2), Answer::cancel, userCanceledErr, 1, 0},
        {"no size hint, cancelled as it inflates", WithoutSizeHint(Gzip(zeros8)), Answer::cancel, userCanceledErr, 1, 0},
        {"ordinary text within the bound", Gzip(words), Answer::cancel, noErr, 0, words.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = Make("expands.txt.gz", c.gzip);
        Questions questions(c.answer);
        TextFileReadInfo info;
        EXPECT_EQ(Read(path, &info), c.status);
        EXPECT_EQ(questions.asked, c.asked);
        EXPECT_EQ(info.length, c.length);
        if (c.asked) {
            EXPECT_NE(questions.title.find("\u201Cexpands.txt.gz\u201D"), std::string::npos) << questions.title;
            EXPECT_EQ(info.account.inflationStop,
                      c.answer == Answer::cancel ? InflationStop::declined : InflationStop::none);
        }
    }
}

// A size hint past the limit refuses the file before a byte is inflated; a
// stream that hides its size is refused as soon as it passes the limit.
TEST_F(CompressedTextBounds, PastMemoryTheFileIsRefusedAtOnce) {
    const std::string zeros(size_t(40 * kMB), '0');
    const fs::path hinted = Make("hinted.gz", Gzip(zeros)), hidden = Make("hidden.gz", WithoutSizeHint(Gzip(zeros)));

    FileContentsReader reader;
    ASSERT_EQ(reader.Open(hinted.string()), noErr);
    reader.SetInflationBounds({INT64_MAX, 0, 0, 32 * kMB, nullptr});
    EXPECT_EQ(reader.CheckInflationBounds(), memFullErr);
    char byte = 0;
    size_t read = 0;
    EXPECT_EQ(reader.Read(&byte, 1, &read), memFullErr);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(reader.GetPosition(), 0);
    EXPECT_EQ(reader.GetInflationStop(), InflationStop::pastMemory);

    ASSERT_EQ(reader.Open(hidden.string()), noErr);
    reader.SetInflationBounds({INT64_MAX, 0, 0, 32 * kMB, nullptr});
    ContentBytes bytes;
    EXPECT_EQ(reader.ReadToEnd(bytes, size_t(INT32_MAX)), memFullErr);
    EXPECT_GT(reader.GetPosition(), 32 * kMB);
    EXPECT_LE(reader.GetPosition(), 40 * kMB);

    for (const fs::path& path : {hinted, hidden}) {
        SCOPED_TRACE(path.filename());
        Questions questions(Answer::open);
        TextFileReadInfo info;
        EXPECT_EQ(Read(path, &info), memFullErr);
        EXPECT_EQ(info.account.inflationStop, InflationStop::pastMemory);
        EXPECT_EQ(questions.asked, path == hinted ? 0 : 1);  // the hidden one passes the ratio first
    }
}

// A document refused past memory says which file and why.
TEST_F(CompressedTextBounds, ADocumentRefusedPastMemoryNamesTheFileAndTheReason) {
    const fs::path path = Make("huge.log.gz", Gzip(std::string(size_t(40 * kMB), '0')));
    Questions questions(Answer::open);
    try {
        OpenDocumentAt<CTextDocument>(path);
        ADD_FAILURE() << "the document opened";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetError(), memFullErr);
        auto words = Adopt(e.CopyErrorString());
        ASSERT_TRUE(words);
        const std::string text = CFStringGetUTF8(words);
        EXPECT_NE(text.find("\u201Chuge.log.gz\u201D"), std::string::npos) << text;
        EXPECT_NE(text.find("memory"), std::string::npos) << text;
    }
    EXPECT_EQ(questions.asked, 0);
}

}  // namespace
