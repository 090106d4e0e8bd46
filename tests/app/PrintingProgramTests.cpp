// Printing in the real `quillet` as a user without any print service has it:
// no printer daemon, no print folder named, and no documents folder yet.

#include "ApplicationTestServer.h"
#include "QuilletProgram.h"

#include "AppleEvents/AEBuild.h"

#include <PdfPages.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using apptest::Folder;
using apptest::QuilletProgram;
using apptest::WindowAt;

namespace fs = std::filesystem;

// A folder that is not there gives an empty list, where directory_iterator would throw; the
// caller's count check then fails with the program's output beside it.
std::vector<fs::path> PDFsIn(const fs::path& folder) {
    std::vector<fs::path> pdfs;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".pdf")
                pdfs.push_back(entry.path());
    return pdfs;
}

// print window 1 without the dialog, sent as a script sends it: the
// dialog flag is an optional parameter. The reply's error number.
SInt32 PrintFrontWindow(QuilletProgram& program) {
    aetest::Desc event, reply, optional;
    AEBuildError error{};
    const std::string identifier = QuilletProgram::kIdentifier;
    // The trailing () builds a descriptor with no data: its type 'fals' alone says false.
    const std::string params = "'----':" + WindowAt(1) + ", pdlg:'fals'()";
    EXPECT_EQ(AEBuildAppleEvent('aevt', 'pdoc', typeApplicationBundleID, identifier.data(), Size(identifier.size()),
                                kAutoGenerateReturnID, kAnyTransactionID, event.get(), &error, params.c_str()),
              noErr);
    EXPECT_EQ(AECreateList(nullptr, 0, false, optional.get()), noErr);
    const AEKeyword dialogFlag = 'pdlg';
    // Index 0 appends to the list, which here holds the one keyword.
    AEPutPtr(optional.get(), 0, typeKeyword, &dialogFlag, sizeof dialogFlag);
    EXPECT_EQ(AEPutAttributeDesc(event.get(), keyOptionalKeywordAttr, optional.get()), noErr);
    // The time-out counts ticks, 60 to the second, so 20 * 60 waits 20 seconds. A failed send
    // returns its own status, so a caller comparing with 0 catches it as well as an error in the
    // reply.
    if (OSStatus sent = program.connection()->Send(event.get(), reply.get(), kAEWaitReply, 20 * 60))
        return sent;
    AEReplyContents contents;
    AEReadReply(reply.get(), &contents);
    return contents.errorNumber;
}

TEST(PrintingProgram, PrintWritesTheDocumentAsAPDFIntoTheDocumentsFolderItMakes) {
    Folder files, home;
    const std::string file = files.Write("letter.txt", "Dear reader,\nthis page was printed.\n");
    // parent_path of a path ending in a slash, such as /tmp/x/, is /tmp/x: the folder itself, not
    // the one above it.
    const fs::path homeFolder = fs::path(home.Path("")).parent_path();
    // Both variables must stand before the program is constructed, since it is spawned with this
    // process's environment as it is at that moment.
    const testsupport::StEnvironmentVariable homeVariable("HOME", homeFolder.c_str());
    const testsupport::StEnvironmentVariable named("QUILLET_PRINT_FOLDER", nullptr);
    // Without this, a folder already there would hide a program that fails to make one.
    ASSERT_FALSE(fs::exists(homeFolder / "Documents"));

    QuilletProgram program({file});
    ASSERT_TRUE(program.WaitUntilServing()) << program.Output();
    EXPECT_EQ(PrintFrontWindow(program), 0) << program.Output();

    const std::vector<fs::path> pdfs = PDFsIn(homeFolder / "Documents");
    // Fatal, because the lines below read pdfs[0].
    ASSERT_EQ(pdfs.size(), 1u) << program.Output();
    EXPECT_EQ(testsupport::PdfPageCount(pdfs[0]), 1);
    const std::string page = testsupport::PdfPageText(pdfs[0], 1);
    EXPECT_NE(page.find("Dear reader,"), std::string::npos) << page;
    EXPECT_NE(page.find("this page was printed."), std::string::npos) << page;
    EXPECT_EQ(program.Send('aevt', 'quit', "savo:enum('no  ')")->errorNumber, 0);
    EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

}  // namespace
