/*
 * Runs whole documents against real files: each test writes bytes, opens them, edits through the
 * text storage, saves, and then compares the bytes on disk, the document's state and the messages
 * it sent. Questions to the user are answered by a StModalResponder for as long as it is in scope.
 * Stored state and recovery copies need the shared storage manager, which StoredDocumentState
 * makes for each of its tests. Preferences, the storage manager and the auto-save delay belong to
 * the process, so a test that changes one has to put it back.
 */
#include "DocumentsTestSupport.h"
#include "Foundation/NSUserDefaults.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/DocumentStateStorageManager.h"
#include "documents/TextEncodings.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/ExtendedAttributes.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;
using doctest::ReadFile;
using doctest::U16;
using doctest::URL;
using doctest::WriteFile;

namespace {

// Nothing needs to exist at the path: the tests also use this for the target of a first save or a
// copy.
AEFileRecord FileRecordFor(const fs::path& path) {
    URL url(path);
    return AEFileRecord((NSURL*)(CFURLRef)url);
}

SmartPtr<CZendrelTextDocument> OpenDocument(const fs::path& path, UInt32 encoding = kDetectTextEncoding) {
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    // The encoding has to be set before the file is opened, since it decides how the bytes are
    // read.
    document->SetRequestedReadEncoding(encoding);
    AEFileRecord file = FileRecordFor(path);
    document->OpenFromFile(file, nullptr);
    return document;
}

// Gives the text as UTF-16 units with LF breaks, whatever the file has. The copied string is the
// caller's, so it is released once its units are out.
std::u16string TextOf(CTextDocument* document) {
    OSStatus err = noErr;
    CFStringRef text = document->GetTextStorage()->CopyText(&err);
    std::u16string units(size_t(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, CFIndex(units.size())), reinterpret_cast<UniChar*>(units.data()));
    CFRelease(text);
    return units;
}

// Replaces the empty range at the end, which inserts. It then marks the document changed by hand,
// so that the tests do not depend on the storage doing so.
void Append(CTextDocument* document, const std::u16string& text) {
    CTextStorage* storage = document->GetTextStorage();
    SInt32 end = storage->GetTextLength();
    ASSERT_EQ(noErr, storage->ReplaceRange(end, end, reinterpret_cast<const UniChar*>(text.data()),
                                           SInt32(text.size())));
    document->SetDirty(true);
}

// Bytes of a text file in the writer's own encoding of the text (for compressed forms).
std::string Encoded(const std::u16string& text, UInt32 format, TextEncoding encoding) {
    std::string bytes;
    EXPECT_EQ(noErr, EncodeTextFileContents(reinterpret_cast<const UniChar*>(text.data()), long(text.size()), format,
                                            encoding, bytes, nullptr));
    return bytes;
}

// Records the messages a document broadcasts, with what the file and the document looked like then.
class MessageLog : public CListener {
public:
    // Holds a bare pointer to the document, which therefore has to outlive the log; the tests
    // declare the log after it.
    MessageLog(CDocument* document, fs::path file) : fDocument(document), fFile(std::move(file)) {
        document->AddListener(this);
    }
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        std::string name = CFStringGetUTF8(message);
        names.push_back(name);
        // Looks at the file and the document while the message is being sent, because afterwards
        // nothing shows which came first. The parameter is read as a save record for this message
        // alone.
        if (name == "DocumentSaved") {
            savedDirty = fDocument->IsDirty();
            savedBytes = ReadFile(fFile);
            newFileFlag = static_cast<DocumentSaveRecord*>(param)->gaveNewFile;
        }
        if (name == "TextDocumentWillReload")
            reloadTextWhenWill = TextOf(static_cast<CTextDocument*>(fDocument));
    }
    bool Has(const std::string& name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
    // Gives the place of the first such message, or the number of messages if there was none. A
    // missing later message would thus still compare as later, so its presence is checked apart
    // with Has.
    size_t IndexOf(const std::string& name) const {
        return size_t(std::find(names.begin(), names.end(), name) - names.begin());
    }

    std::vector<std::string> names;
    // Starts at the value that fails the test, like the -1 below, so that a message never heard
    // cannot pass for a good one.
    bool savedDirty = true;
    std::string savedBytes;
    int newFileFlag = -1;
    std::u16string reloadTextWhenWill;

private:
    CDocument* fDocument;
    fs::path fFile;
};

struct RoundTripCase {
    const char* label;
    std::string bytes;         // the file as it is on disk
    UInt32 requestedEncoding;  // 127 detects
    std::u16string text;       // what the document holds (LF breaks)
    // The low bits hold the text form and the bits from 16 up the compression: 1 << 16 is gzip and
    // 2 << 16 is bzip2.
    SInt32 kind;
    // 0 is CR, 1 is LF and 2 is CRLF.
    int lineBreakStyle;
    std::string appendedBytes;  // "x" and a break as the file's form writes them (empty: compressed)
};

std::vector<RoundTripCase> RoundTripCases() {
    const UInt32 detect = kDetectTextEncoding;
    // Some literals are split after a hex escape because the next letter is a hex digit too:
    // "\x9F" directly followed by "e" would be read as one longer number. Strings with NUL bytes
    // are given their length, or they would end at the first NUL.
    return {
        {"UTF-8, LF", "Gr\xC3\xBC\xC3\x9F" "e\nzwei\n", detect, u"Grüße\nzwei\n", kTextFileKindUTF8, 1, "x\n"},
        {"UTF-8 with BOM, CRLF", "\xEF\xBB\xBFone\r\ntwo\r\n", detect, u"one\ntwo\n", kTextFileKindUTF8WithBOM, 2,
         "x\r\n"},
        {"UTF-16 LE with BOM, CR", std::string("\xFF\xFE" "a\0\r\0b\0\r\0", 10), detect, u"a\nb\n",
         kTextFileKindUTF16LEWithBOM, 0, std::string("x\0\r\0", 4)},
        {"UTF-16 BE with BOM", std::string("\xFE\xFF\0h\0i\0\n", 8), detect, u"hi\n", kTextFileKindUTF16BEWithBOM, 1,
         std::string("\0x\0\n", 4)},
        {"Windows Latin 1", "Caf\xE9\n", 0x0500, u"Café\n", kTextFileKindOtherEncoding, 1, "x\n"},
        {"gzip", Encoded(u"packed\ntext\n", kTextFileKindUTF8 | (1u << 16), 0xFFFF), detect, u"packed\ntext\n",
         SInt32(kTextFileKindUTF8 | (1 << 16)), 1, ""},
        {"bzip2", Encoded(u"packed\r\n", kTextFileKindUTF8WithBOM | (2u << 16), 0xFFFF), detect, u"packed\n",
         SInt32(kTextFileKindUTF8WithBOM | (2 << 16)), 2, ""},
    };
}

class TextDocumentFiles : public ::testing::Test {
protected:
    void SetUp() override { fFolder = testsupport::MakeTemporaryFolder("docs"); }
    fs::path fFolder;
};

}  // namespace

TEST_F(TextDocumentFiles, OpenModifySaveKeepsEncodingBOMLineBreaksAndCompression) {
    for (const RoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.label);
        // A folder per case: a save records the encoding with the file, which a rewrite would keep.
        fs::path folder = testsupport::MakeTemporaryFolder("roundtrip");
        fs::path path = folder / "file.txt";
        WriteFile(path, c.bytes);
        SmartPtr<CZendrelTextDocument> document = OpenDocument(path, c.requestedEncoding);
        EXPECT_EQ(c.text, TextOf(document.Get()));
        // The compression is part of the save format, so this also shows that a gzip or bzip2 file
        // was recognised as one.
        EXPECT_EQ(UInt32(c.kind), document->GetSaveFormat());
        EXPECT_EQ(c.lineBreakStyle, document->GetLineBreakStyle());
        EXPECT_FALSE(document->IsDirty());

        // Unchanged and written elsewhere: the same bytes.
        fs::path copy = folder / "copy.txt";
        ASSERT_TRUE(document->SaveToFile(FileRecordFor(copy), false));
        // For the compressed forms no bytes are compared; that they survive is shown by opening
        // the file again below.
        if (c.appendedBytes.size()) {
            EXPECT_EQ(c.bytes, ReadFile(copy));
        }
        EXPECT_TRUE(document->HasFile());
        CFStringRef name = document->CopyDisplayName();
        EXPECT_EQ("file.txt", CFStringGetUTF8(name));  // a copy leaves the document where it is
        CFRelease(name);

        Append(document.Get(), u"x\n");
        // With no file record the save goes to the document's own file.
        ASSERT_EQ(noErr, document->SaveToFileRecord(nullptr));
        EXPECT_FALSE(document->IsDirty());
        if (c.appendedBytes.size()) {
            // The new text is added in the form of the file. For UTF-16 LE with CR, "x" and LF
            // become the four bytes x, 0, CR, 0, and the file grows from 10 to 14 bytes with a
            // single BOM at its front.
            EXPECT_EQ(c.bytes + c.appendedBytes, ReadFile(path));
        }

        // A second document has only the file and what was stored with it to go by, so equal
        // formats mean that nothing rested on the first one's memory.
        SmartPtr<CZendrelTextDocument> again = OpenDocument(path, c.requestedEncoding);
        EXPECT_EQ(c.text + u"x\n", TextOf(again.Get()));
        EXPECT_EQ(document->GetSaveFormat(), again->GetSaveFormat());
        EXPECT_EQ(document->GetTextEncoding(), again->GetTextEncoding());
        EXPECT_EQ(c.lineBreakStyle, again->GetLineBreakStyle());
    }
}

TEST_F(TextDocumentFiles, DocumentSavedComesAfterTheFileIsWrittenAndTheDocumentIsClean) {
    fs::path path = fFolder / "order.txt";
    WriteFile(path, "old\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    MessageLog log(document.Get(), path);
    Append(document.Get(), u"new\n");
    ASSERT_EQ(noErr, document->SaveToFileRecord(nullptr));
    ASSERT_TRUE(log.Has("DocumentSaved"));
    EXPECT_EQ("old\nnew\n", log.savedBytes);
    EXPECT_FALSE(log.savedDirty);
    EXPECT_EQ(0, log.newFileFlag);
    // The changed mark is cleared before the save is announced, so a listener that asks on
    // DocumentSaved finds a clean document.
    EXPECT_LT(log.IndexOf("DocStateChanged"), log.IndexOf("DocumentSaved"));

    // Saving an untitled document gives it its file: the record says so.
    SmartPtr<CZendrelTextDocument> untitled = CZendrelTextDocument::New();
    fs::path target = fFolder / "new.txt";
    MessageLog untitledLog(untitled.Get(), target);
    Append(untitled.Get(), u"fresh\n");
    AEFileRecord file = FileRecordFor(target);
    // Drops what the edit broadcast, so that the DocStateChanged looked for below can only come
    // from the save.
    untitledLog.names.clear();
    ASSERT_EQ(noErr, untitled->SaveToFileRecord(&file));
    EXPECT_EQ(1, untitledLog.newFileFlag);
    // Its windows hear that it is clean now, and lose their changed mark.
    EXPECT_FALSE(untitled->IsDirty());
    EXPECT_TRUE(untitledLog.Has("DocStateChanged"));
    EXPECT_TRUE(untitled->HasFile());
    EXPECT_EQ("fresh\n", ReadFile(target));
}

TEST_F(TextDocumentFiles, AnUnrepresentableCharacterWritesNothingAndKeepsTheDocumentChanged) {
    fs::path path = fFolder / "latin.txt";
    WriteFile(path, "Caf\xE9\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path, 0x0500);
    Append(document.Get(), u"\u65E5\u672C\n");
    // The two added characters do not exist in Latin 1. The save fails as a whole: not even the
    // part that could be written reaches the file, and the edit stays in the document.
    EXPECT_EQ(-8754, document->SaveToFileRecord(nullptr));
    EXPECT_EQ("Caf\xE9\n", ReadFile(path));
    EXPECT_TRUE(document->IsDirty());
    // Save raises the same status for the event or the alert.
    try {
        // SaveToFileRecord returns its status, while Save throws it. A plain return here would
        // mean the failure was lost, hence the ADD_FAILURE.
        document->Save(nullptr, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(-8754, e.GetError());
    }
}

TEST_F(TextDocumentFiles, LineBreakAndEncodingChangesAreSavedAndAnnounced) {
    fs::path path = fFolder / "breaks.txt";
    WriteFile(path, "a\nb\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    MessageLog log(document.Get(), path);
    document->SetLineBreakStyle(kLineBreakStyleCRLF);
    document->SetTextEncoding(kPseudoEncodingUTF16LEBOM, true);
    EXPECT_TRUE(document->IsDirty());
    EXPECT_TRUE(log.Has("DocumentDidChangeLineEndings"));
    EXPECT_TRUE(log.Has("DocumentDidChangeTextEncoding"));
    EXPECT_EQ(0x102u, document->GetUnicodeForm());
    ASSERT_EQ(noErr, document->SaveToFileRecord(nullptr));
    // The text is four units, "a", LF, "b", LF. Each LF becomes CR and LF, which makes six units
    // or 12 bytes, and the BOM brings it to 14.
    EXPECT_EQ(std::string("\xFF\xFE" "a\0\r\0\n\0b\0\r\0\n\0", 14), ReadFile(path));
}

TEST_F(TextDocumentFiles, RevertAndReopenReloadTheFileAnnounced) {
    fs::path path = fFolder / "reload.txt";
    WriteFile(path, "Caf\xC3\xA9\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    MessageLog log(document.Get(), path);

    // Reopening needs a clean document.
    Append(document.Get(), u"edit");
    // Reading the file again would throw the edit away, so a changed document is refused. Revert
    // is the call that may drop changes, and it leaves the document clean for the reopening
    // further down.
    EXPECT_EQ(paramErr, document->ReopenWithEncoding(0));
    ASSERT_TRUE(document->Revert(nullptr, nullptr));
    EXPECT_EQ(u"Café\n", TextOf(document.Get()));
    EXPECT_FALSE(document->IsDirty());
    EXPECT_TRUE(log.Has("DocumentReverted"));
    ASSERT_TRUE(log.Has("TextDocumentWillReload"));
    EXPECT_EQ(u"Café\nedit", log.reloadTextWhenWill);  // the old text is still there when it is told
    EXPECT_LT(log.IndexOf("TextDocumentWillReload"), log.IndexOf("TextDocumentDidReload"));

    // Read as Mac OS Roman, the two UTF-8 bytes are two characters.
    ASSERT_EQ(noErr, document->ReopenWithEncoding(kTextEncodingMacRoman));
    EXPECT_EQ(u"Caf\u221A\u00A9\n", TextOf(document.Get()));
    EXPECT_EQ(UInt32(kTextFileKindMacRoman), document->GetSaveFormat() & kTextFileKindMask);
    // Reopening only changes how the bytes are read; the file is not written.
    EXPECT_EQ("Caf\xC3\xA9\n", ReadFile(path));
}

TEST_F(TextDocumentFiles, ASaveTheFolderRefusesLeavesTheOldFileAndADirtyDocument) {
    // Permission bits do not stop root, so the save would succeed and the checks below would fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes every folder; the save helper covers this as another user";
    fs::path folder = fFolder / "locked";
    fs::create_directory(folder);
    fs::path path = folder / "file.txt";
    WriteFile(path, "keep\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    // Without write permission on the folder no entry can be made or renamed in it, although the
    // file itself stays writable. It is set after the document was opened.
    chmod(folder.c_str(), 0555);
    Append(document.Get(), u"lost?\n");
    OSStatus status = document->SaveToFileRecord(nullptr);
    // Given back before the checks, so that the folder can be removed whatever they find.
    chmod(folder.c_str(), 0755);
    EXPECT_NE(noErr, status);
    EXPECT_EQ("keep\n", ReadFile(path));
    EXPECT_TRUE(document->IsDirty());
}

TEST_F(TextDocumentFiles, TheFirstSaveOfASessionKeepsABackupWhenAsked) {
    // The order matters: the old preferences go first, then the variable names a new folder, then
    // the defaults are reset, and only then is the manager made again. MakeBackup is thus set in
    // preferences of this test's own.
    CPrefManager::DisposeShared();
    fs::path config = testsupport::MakeTemporaryFolder("config");
    setenv("QUILLET_CONFIG_DIR", config.c_str(), 1);
    NSUserDefaults::resetStandardUserDefaults();
    ASSERT_EQ(noErr, CPrefManager::MakeShared());
    CPrefManager::Shared()->SetBoolean(CFSTR("MakeBackup"), true);

    fs::path path = fFolder / "notes.txt";
    WriteFile(path, "first\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    Append(document.Get(), u"second\n");
    ASSERT_EQ(noErr, document->SaveToFileRecord(nullptr));
    fs::path backup = fFolder / "notes.txt~";
    // The backup holds the file as it was before the save, not the text just written.
    EXPECT_EQ("first\n", ReadFile(backup));
    URL backupURL(backup);
    OSStatus err = noErr;
    CFStringRef marker = CFStringCreateWithCString(nullptr, kBackupMarkerAttribute, kCFStringEncodingUTF8);
    // The backup carries an extended attribute that marks it as one, so its name alone need not be
    // relied on.
    CFDataRef value = CFURLCopyExtendedAttribute(backupURL, true, marker, &err);
    CFRelease(marker);
    EXPECT_TRUE(value != nullptr) << err;
    if (value)
        CFRelease(value);

    // Later saves of the session leave the backup as it was.
    Append(document.Get(), u"third\n");
    ASSERT_EQ(noErr, document->SaveToFileRecord(nullptr));
    // A backup made at each save would now read "first" and "second". Staying at "first" shows
    // that it dates from the start of the session.
    EXPECT_EQ("first\n", ReadFile(backup));
    EXPECT_EQ("first\nsecond\nthird\n", ReadFile(path));

    // A link in the backup's place is not followed: the save stops and says so.
    fs::path other = fFolder / "elsewhere.txt";
    WriteFile(other, "untouched\n");
    fs::path linked = fFolder / "linked.txt";
    WriteFile(linked, "one\n");
    fs::create_symlink(other, fFolder / "linked.txt~");
    SmartPtr<CZendrelTextDocument> withLink = OpenDocument(linked);
    Append(withLink.Get(), u"two\n");
    // Writing the backup through the link would overwrite elsewhere.txt. The save fails before the
    // document's own file is touched, so neither file changes and the edit is still unsaved.
    EXPECT_NE(noErr, withLink->SaveToFileRecord(nullptr));
    EXPECT_EQ("untouched\n", ReadFile(other));
    EXPECT_EQ("one\n", ReadFile(linked));
    EXPECT_TRUE(withLink->IsDirty());

    // Leaves no shared preferences behind, so a later test that needs them has to make them
    // itself.
    CPrefManager::DisposeShared();
    NSUserDefaults::resetStandardUserDefaults();
    unsetenv("QUILLET_CONFIG_DIR");
}

TEST_F(TextDocumentFiles, OpeningWhereNothingIsMakesThePlaceTheFirstSaveGoesTo) {
    fs::path path = fFolder / "later.txt";
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    EXPECT_FALSE(document->HasFile());
    AEFileRecord pending;
    // The document keeps the path it was opened with as a place to save to, while HasFile stays
    // false until the first save has made the file.
    ASSERT_TRUE(document->GetPendingSaveLocation(&pending));
    Append(document.Get(), u"made\n");
    // No responder is installed because no panel is expected: the pending place answers where to
    // save.
    ASSERT_TRUE(document->Save(nullptr, nullptr));
    EXPECT_EQ("made\n", ReadFile(path));
    EXPECT_TRUE(document->HasFile());
}

// --- State, locking, closing ---------------------------------------------------------------------

TEST(TextDocumentState, LockedDocumentsRefuseChangesUnlessTheUserUnlocks) {
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    document->Lock();
    EXPECT_FALSE(document->IsUnlocked());
    {
        StModalResponder keepLocked([](const ModalQuestion& q) { return q.cancelButton; });
        // AllowsChanges is more than a query: on a locked document it asks the user, and the
        // answer decides both the result and the lock.
        EXPECT_FALSE(document->GetTextStorage()->AllowsChanges());
        EXPECT_EQ(userCanceledErr, document->Unlock(true));
        EXPECT_FALSE(document->IsUnlocked());
    }
    StModalResponder unlock([](const ModalQuestion&) { return 0; });
    // The same call with the other answer unlocks the document as a side effect, which the next
    // line checks.
    EXPECT_TRUE(document->GetTextStorage()->AllowsChanges());
    EXPECT_TRUE(document->IsUnlocked());
}

TEST(TextDocumentState, ScriptingPropertiesAndIdentity) {
    SmartPtr<CZendrelTextDocument> first = CZendrelTextDocument::New();
    SmartPtr<CZendrelTextDocument> second = CZendrelTextDocument::New();
    // Identifiers grow with each document made, so an older document has the smaller one.
    EXPECT_GT(second->GetUniqueID(), first->GetUniqueID());
    // A document counts as the general classes as well as its own, while GetClass names the most
    // specific one.
    EXPECT_TRUE(first->IsKindOfClass('docu'));
    EXPECT_TRUE(first->IsKindOfClass('TxD*'));
    EXPECT_EQ(DescType('TxtD'), first->GetClass());

    CAETempDesc value;
    // The wild card leaves the type to the property, and the call returns the type it chose.
    EXPECT_EQ(DescType(typeSInt32), first->GetPropertyData('ID  ', value, typeWildCard, 0, nullptr, nullptr));
    EXPECT_EQ(SInt32(first->GetUniqueID()), value.GetSInt32());
    first->SetDirty(true);
    CAETempDesc modified;
    first->GetPropertyData('imod', modified, typeWildCard, 0, nullptr, nullptr);
    EXPECT_TRUE(modified.GetBoolean());
    CAETempDesc yes;
    yes.SetBoolean(false);
    try {
        // The property can be read but not set, and the refusal comes as an exception, so getting
        // past this line is the failure.
        first->SetProperty('imod', yes, 0, nullptr);
        ADD_FAILURE() << "imod was set";
    } catch (const Exception& e) {
        EXPECT_EQ(errAENotModifiable, e.GetError());
    }
}

TEST(TextDocumentState, SuggestedTitleIsTheFirstLineShortenedAndCollapsed) {
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    // Without any text there is no title to suggest, and null is returned instead of an empty
    // string.
    EXPECT_EQ(nullptr, document->CopySuggestedTitle());
    Append(document.Get(), u"  A   title\twith   many words that goes on and on\nsecond");
    CFStringRef title = document->CopySuggestedTitle();
    ASSERT_TRUE(title);
    // Leading blanks go, and each run of blanks or tabs becomes one space. The result is cut at 32
    // characters, which falls inside "goes", and the second line is not used.
    EXPECT_EQ("A title with many words that goe", CFStringGetUTF8(title));
    CFRelease(title);
}

TEST_F(TextDocumentFiles, ClosingAChangedDocumentAsksAndFollowsTheAnswer) {
    struct Case {
        int button;  // Save, Don't Save, Cancel
        const char* expectedFile;
        bool closes;
    };
    for (const Case& c : {Case{0, "old\nnew\n", true}, Case{1, "old\n", true}, Case{2, "old\n", false}}) {
        SCOPED_TRACE(c.button);
        fs::path path = fFolder / "close.txt";
        // Written anew for each case, because the answer Save leaves the file with the added line.
        WriteFile(path, "old\n");
        SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
        Append(document.Get(), u"new\n");
        std::string asked;
        StModalResponder answer([&](const ModalQuestion& q) {
            asked = q.title;
            return c.button;
        });
        // This only asks and returns the answer; the document is neither saved nor closed yet.
        int confirmed = document->ConfirmClose(kAESaveOptionAsk, nullptr, nullptr);
        EXPECT_NE(std::string::npos, asked.find("close.txt")) << asked;
        bool closed = false;
        if (confirmed == kAEAnswerCancel) {
            closed = false;
        } else {
            // The answer is passed on as a definite option, so that Close acts on it without
            // asking a second time. After Cancel, Close is not called at all.
            int option = confirmed == kAEAnswerSave ? kAESaveOptionSave : kAESaveOptionDontSave;
            closed = document->Close(option, nullptr);
        }
        EXPECT_EQ(c.closes, closed);
        EXPECT_EQ(c.closes, !document->IsOpen());
        EXPECT_EQ(c.expectedFile, ReadFile(path));
    }
}

TEST(TextDocumentState, SavingAnUntitledDocumentWithoutAnyPlaceAsksForOneAndCancelStops) {
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    Append(document.Get(), u"draft\n");
    StModalResponder cancel([](const ModalQuestion& q) {
        // With neither a file nor a pending place, the question has to be a save panel and not an
        // alert.
        EXPECT_EQ(ModalQuestion::Kind::panel, q.kind);
        return q.cancelButton;
    });
    try {
        document->Save(nullptr, nullptr);
        ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
        // Cancelling the panel also arrives as an exception, so a caller cannot take it for a
        // finished save.
        EXPECT_EQ(userCanceledErr, e.GetError());
    }
    EXPECT_TRUE(document->IsDirty());
    // Asked to close with "ask", the base answer for an object without a window is -50.
    EXPECT_EQ(paramErr, document->ConfirmCloseAsync(kAESaveOptionAsk, [](int, MAEOpenableObject*) {},
                                                    document.Get()));
}

// --- Stored state and recovery copies --------------------------------------------------------------

namespace {

class StoredDocumentState : public TextDocumentFiles {
protected:
    void SetUp() override {
        TextDocumentFiles::SetUp();
        // Disposed of first in case an earlier test left a manager behind, so that each test
        // starts with a new one.
        DocumentStateStorageManager::DisposeSharedManager();
        ASSERT_EQ(noErr, DocumentStateStorageManager::CreateSharedManager());
    }
    void TearDown() override { DocumentStateStorageManager::DisposeSharedManager(); }
};

// False also for a null URL, so the result of AutoSaveFileURLForDocumentID can be passed on
// unchecked.
bool FileExists(NSURL* url) {
    char path[PATH_MAX];
    struct stat info;
    return url && CFURLGetFileSystemRepresentation((CFURLRef)url, true, reinterpret_cast<UInt8*>(path), sizeof path) &&
           stat(path, &info) == 0;
}

}  // namespace

TEST_F(StoredDocumentState, MarkersAndTheChosenEncodingComeBackWithTheFile) {
    fs::path path = fFolder / "kept.txt";
    WriteFile(path, "Caf\xC3\xA9 one\ntwo\n");
    {
        // The block ends the first document before the file is opened again, so the marker and the
        // encoding have to come from what was stored.
        SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
        ASSERT_EQ(noErr, document->GetTextStorage()->AddMarker(6, 9, CFSTR("first"), false));
        Append(document.Get(), u"three\n");
        ASSERT_EQ(noErr, document->SaveToFileRecord(nullptr));
        // Reopened as Mac OS Roman: the choice is kept for the file.
        ASSERT_EQ(noErr, document->ReopenWithEncoding(kTextEncodingMacRoman));
    }
    SmartPtr<CZendrelTextDocument> again = OpenDocument(path);
    // The file is opened with detection, which would find UTF-8 here; the stored choice goes
    // before it.
    EXPECT_EQ(UInt32(kTextFileKindMacRoman), again->GetSaveFormat() & kTextFileKindMask);
    ASSERT_EQ(1, again->GetTextStorage()->CountMarkers());
    SInt32 start = 0;
    SInt32 end = 0;
    CFStringRef name = nullptr;
    ASSERT_TRUE(again->GetTextStorage()->GetMarker(0, &start, &end, &name));
    // Read as Mac OS Roman, the é is two characters and the text after it moves by one. The marker
    // still comes back with the offsets it was given, 6 and 9.
    EXPECT_EQ(6, start);
    EXPECT_EQ(9, end);
    EXPECT_EQ("first", CFStringGetUTF8(name));
}

TEST_F(StoredDocumentState, ARecoveryCopyIsKeptWhileChangedAndGoesWithTheSave) {
    fs::path path = fFolder / "recover.txt";
    WriteFile(path, "base\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    NSURL* recovery = AutoSaveFileURLForDocumentID(document->GetIdentifier());
    EXPECT_EQ(noErr, document->AutoSave());
    EXPECT_FALSE(FileExists(recovery)) << "a clean document keeps no copy";
    Append(document.Get(), u"unsaved\n");
    ASSERT_EQ(noErr, document->AutoSave());
    // Asked for again after the write, so the test does not rest on the answer from before a copy
    // existed.
    recovery = AutoSaveFileURLForDocumentID(document->GetIdentifier());
    ASSERT_TRUE(FileExists(recovery));
    AutoSaveRecord record;
    ASSERT_EQ(noErr, ReadAutoSaveRecoveryFile((CFURLRef)recovery, &record));
    EXPECT_EQ("base\nunsaved\n", CFStringGetUTF8(record.text.Get()));
    EXPECT_TRUE(record.dirty);
    {
        // While this object lives, AutoSave returns noErr but writes nothing, so the copy keeps
        // the text from before "more".
        StAutoSaveRecoveryEnumeration enumerating;
        Append(document.Get(), u"more\n");
        ASSERT_EQ(noErr, document->AutoSave());
        AutoSaveRecord unchanged;
        ASSERT_EQ(noErr, ReadAutoSaveRecoveryFile((CFURLRef)recovery, &unchanged));
        EXPECT_EQ("base\nunsaved\n", CFStringGetUTF8(unchanged.text.Get())) << "no auto-save while enumerating";
    }
    ASSERT_EQ(noErr, document->SaveToFileRecord(nullptr));
    // Once the file holds the text, the recovery copy is out of date and is removed by the save.
    EXPECT_FALSE(FileExists(recovery));
}

TEST_F(TextDocumentFiles, SavingAnUnchangedDocumentLeavesEveryByte) {
    // Mixed line breaks would come out in one style if the file were written again.
    fs::path path = fFolder / "mixed.txt";
    const std::string bytes = "one\r\ntwo\nthree\rfour";
    WriteFile(path, bytes);
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    EXPECT_TRUE(document->GetReadAccount().mixedLineBreaks);
    // Save returns true for a clean document too, so the result does not tell whether anything was
    // written.
    ASSERT_TRUE(document->Save(nullptr, nullptr));
    EXPECT_EQ(bytes, ReadFile(path));
}

TEST_F(TextDocumentFiles, ClosingWithAskAsksOnlyAChangedDocument) {
    fs::path path = fFolder / "ask.txt";
    WriteFile(path, "x\n");
    int asked = 0;
    // The answer 1 is Don't Save, which lets the changed document close while the file keeps its
    // old text.
    StModalResponder dontSave([&](const ModalQuestion&) {
        ++asked;
        return 1;
    });
    SmartPtr<CZendrelTextDocument> clean = OpenDocument(path);
    EXPECT_TRUE(clean->Close(kAESaveOptionAsk, nullptr));
    EXPECT_EQ(0, asked);
    SmartPtr<CZendrelTextDocument> changed = OpenDocument(path);
    Append(changed.Get(), u"y\n");
    EXPECT_TRUE(changed->Close(kAESaveOptionAsk, nullptr));
    EXPECT_EQ(1, asked);
    EXPECT_EQ("x\n", ReadFile(path));
}

TEST(TextDocumentState, EncodingAndLineBreakPropertiesAreReadAndSet) {
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    CAETempDesc value;
    // The break style is given as an enumerated four-character code, so "LF" is filled up with two
    // spaces.
    EXPECT_EQ(DescType(typeEnumerated), document->GetPropertyData('LinB', value, typeWildCard, 0, nullptr, nullptr));
    EXPECT_EQ(OSType('LF  '), value.GetFourByteValue(typeEnumerated, 0));
    CAETempDesc crlf;
    crlf.SetFourCharCode('CRLF', typeEnumerated);
    EXPECT_TRUE(document->SetProperty('LinB', crlf, 0, nullptr));
    EXPECT_EQ(kLineBreakStyleCRLF, document->GetLineBreakStyle());
    EXPECT_TRUE(document->IsDirty());

    CAETempDesc encoding;
    encoding.SetSInt32(SInt32(kPseudoEncodingUTF16BOM));
    EXPECT_TRUE(document->SetProperty('ptxe', encoding, 0, nullptr));
    // UTF-16 with a BOM and no stated byte order is saved as big endian, yet the property reads
    // back as the value that was set.
    EXPECT_EQ(UInt32(kTextFileKindUTF16BEWithBOM), document->GetSaveFormat());
    CAETempDesc read;
    document->GetPropertyData('ptxe', read, typeWildCard, 0, nullptr, nullptr);
    EXPECT_EQ(SInt32(kPseudoEncodingUTF16BOM), read.GetSInt32());

    // Values that name nothing are refused and change nothing.
    CAETempDesc bogus;
    bogus.SetFourCharCode('zzzz', typeEnumerated);
    CAETempDesc noEncoding;
    noEncoding.SetSInt32(0x7FFF0000);
    for (auto [prop, desc] : {std::pair<DescType, CAEDesc*>{'LinB', &bogus}, {'ptxe', &noEncoding}}) {
        try {
            document->SetProperty(prop, *desc, 0, nullptr);
            ADD_FAILURE() << "set";
        } catch (const Exception& e) {
            EXPECT_EQ(paramErr, e.GetError());
        }
    }
    // Both refused values leave the earlier settings in place, so a value is checked before
    // anything is changed.
    EXPECT_EQ(kLineBreakStyleCRLF, document->GetLineBreakStyle());
    EXPECT_EQ(UInt32(kPseudoEncodingUTF16BOM), document->GetTextEncoding());
}

TEST_F(StoredDocumentState, AChangedDocumentLeftAloneWritesItsRecoveryCopy) {
    // Short enough to wait for in a test. The delay holds for all documents, and it is set before
    // the edit that starts the waiting.
    CDocument::SetAutoSaveDelay(0.05);
    fs::path path = fFolder / "idle.txt";
    WriteFile(path, "start\n");
    SmartPtr<CZendrelTextDocument> document = OpenDocument(path);
    Append(document.Get(), u"typed\n");
    NSURL* recovery = nullptr;
    // The copy is written from the main loop, which has to run for it. The URL is asked for at
    // each turn, as it may not be there at the start.
    bool written = testsupport::RunMainLoopUntil([&] {
        recovery = AutoSaveFileURLForDocumentID(document->GetIdentifier());
        return FileExists(recovery);
    });
    // Put back before the ASSERT, which would leave the test early and keep the short delay for
    // the tests that follow.
    CDocument::SetAutoSaveDelay(30);
    ASSERT_TRUE(written);
    AutoSaveRecord record;
    ASSERT_EQ(noErr, ReadAutoSaveRecoveryFile((CFURLRef)recovery, &record));
    EXPECT_EQ("start\ntyped\n", CFStringGetUTF8(record.text.Get()));
    // Closing without saving drops the copy.
    EXPECT_TRUE(document->Close(kAESaveOptionDontSave, nullptr));
    EXPECT_FALSE(FileExists(recovery));
}
