// What a document takes from the EditorConfig files of its folder: the
// charset when it is read, and the display settings handed to its view.

#include "DocumentsTestSupport.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/DocumentTextView.h"
#include "documents/EditorConfigDisplaySettings.h"
#include "documents/XQEditorConfig.h"
#include "scripting/CAERecord.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fs = std::filesystem;
using doctest::URL;
using doctest::WriteFile;

namespace {

// With these flags a getter falls back on the default given in its call, and the checks below
// choose that default so that it cannot pass for the expected value.
constexpr AEFlags kQuiet = kAEFlagQuiet | kAEFlagCoercionQuiet;

// Keeps what the document hands over.
class RecordingView : public DocumentTextView {
public:
    bool CanModifyText() override { return true; }
    CTextStorage* GetTextStorage() override { return nullptr; }
    OSErr CopySelectionRanges(CRangeList&) override { return noErr; }
    void ApplyDocumentState(CFDictionaryRef, const AERecord* locationSettings, CFArrayRef, CFArrayRef) override {
        ++applied;
        // Kept apart from the count, so a call that brought no settings can be told from no call
        // at all.
        hadSettings = locationSettings != nullptr;
        // The pointer belongs to the caller, so the view takes a copy that can be read after the
        // call returns.
        if (locationSettings)
            AEDuplicateDesc(locationSettings, &static_cast<AEDesc&>(settings));
    }
    CFDictionaryRef CopyDocumentState() override { return nullptr; }

    int applied = 0;
    bool hadSettings = false;
    CAERecord settings;
};

SmartPtr<CZendrelTextDocument> Open(const fs::path& path) {
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    AEFileRecord file((NSURL*)(CFURLRef)URL(path));
    document->OpenFromFile(file, nullptr);
    return document;
}

}  // namespace

TEST(EditorConfigDocuments, TheDocumentsViewGetsTheSettingsOfItsFolder) {
    fs::path root = testsupport::MakeTemporaryFolder("ecdoc");
    // With indent_size = tab the width comes from tab_width, here 3. The words maybe and big are
    // neither a truth value nor a number. The last section applies to names ending in .latin, so
    // notes.txt gets no charset from it.
    WriteFile(root / ".editorconfig",
              "root = true\n[*]\nindent_style = space\nindent_size = tab\ntab_width = 3\n"
              "x-show-invisibles = TRUE\nx-soft-wrap-mode = characterwidth\nx-soft-wrap-limit = 72\n"
              "x-font-name = DejaVu Sans Mono\nx-balance-while-typing = maybe\nx-font-size = big\n"
              "[*.latin]\ncharset = latin1\n");
    WriteFile(root / "notes.txt", "plain\n");
    SmartPtr<CZendrelTextDocument> document = Open(root / "notes.txt");
    RecordingView view;
    document->ApplyStoredStateToView(&view);
    ASSERT_EQ(view.applied, 1);
    ASSERT_TRUE(view.hadSettings);
    const CAERecord& s = view.settings;
    EXPECT_TRUE(s.GetBoolean('AuEx', false, kQuiet));
    EXPECT_EQ(s.GetSInt16('TabW', 0, kQuiet), 3);
    EXPECT_TRUE(s.GetBoolean('ShIn', false, kQuiet));
    // The value is matched whatever its case: characterwidth selects this mode, just as TRUE
    // counts as true above.
    EXPECT_EQ(s.GetEnum('WrMd', 0, kQuiet), OSType('WrCh'));
    EXPECT_EQ(s.GetSInt16('ChWd', 0, kQuiet), 72);
    CFStringRef font = s.CopyCFString('ptxf', kQuiet);
    // Stops the test on null, because the next lines convert and release the string.
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(CFStringGetUTF8(font), "DejaVu Sans Mono");
    CFRelease(font);
    // Values not of their kind put nothing.
    EXPECT_FALSE(s.HasKey('Bal '));
    EXPECT_FALSE(s.HasKey('ptps'));
    // A mode and a limit do not turn soft wrap on by themselves: no section sets x-soft-wrap-text,
    // so the key stays out.
    EXPECT_FALSE(s.HasKey('SfWr'));

    // The charset is taken when the file is read.
    WriteFile(root / "old.latin", "caf\xE9\n");
    SmartPtr<CZendrelTextDocument> latin = Open(root / "old.latin");
    // The byte 0xE9 is the same letter in Windows Latin 1, so the letter alone would not prove
    // that the charset was used.
    EXPECT_EQ(latin->GetTextEncoding(), UInt32(kTextEncodingISOLatin1));
    EXPECT_EQ(latin->GetTextStorage()->GetCharacter(3), 0x00E9);

    // A document without a file has no location settings.
    SmartPtr<CZendrelTextDocument> untitled = CZendrelTextDocument::New();
    RecordingView other;
    untitled->ApplyStoredStateToView(&other);
    EXPECT_EQ(other.applied, 1);
    EXPECT_FALSE(other.hadSettings);
    XQEditorConfig::shutdownEditorConfig();
}

TEST(EditorConfigDocuments, IndentSizeTabWithoutTabWidthGivesNoWidth) {
    fs::path root = testsupport::MakeTemporaryFolder("ecdoc");
    WriteFile(root / ".editorconfig", "root = true\n[*]\nindent_style = tab\nindent_size = tab\n");
    CAERecord record;
    record.MakeRecord(0);
    // The file a.c is not written first: its path is enough to find the settings.
    CollectEditorConfigDisplaySettings(URL(root / "a.c"), &record);
    // The default is true here, so false has to be a stored value, which comes from indent_style =
    // tab.
    EXPECT_FALSE(record.GetBoolean('AuEx', true, kQuiet));
    EXPECT_FALSE(record.HasKey('TabW'));
    CollectEditorConfigDisplaySettings(nullptr, &record);  // nothing happens
    XQEditorConfig::shutdownEditorConfig();
}
