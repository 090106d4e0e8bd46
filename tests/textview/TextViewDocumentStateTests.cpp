// Where a text view's settings come from (preferences, saved state,
// EditorConfig, Emacs variables, in that order of strength), the state
// dictionary it writes, and bad saved state.

#include "TextViewTestSupport.h"

#include "CoreFoundation/CFNumber.h"
#include "scripting/CAERecord.h"
#include "documents/CTextDocument.h"
#include "documents/DocumentStateStorageManager.h"
#include "scripting/AEFileRecord.h"

#include <filesystem>
#include <fstream>

using namespace textviewtest;

namespace {

// A view whose document lives at a file (for its EditorConfig settings).
class FileTextView : public CTextView {
public:
    using CTextView::CTextView;
    // As a Copy function it returns a URL that the caller must release, or null while no file is
    // set, in which case there is no folder to look for EditorConfig settings in.
    CFURLRef CopyDocumentFileURL() override {
        return file.empty() ? nullptr
                            : CFURLCreateFromFileSystemRepresentation(
                                  nullptr, reinterpret_cast<const UInt8*>(file.c_str()), CFIndex(file.size()), false);
    }
    // May be set after the view is made, since it is read anew at each call.
    std::string file;
};

// The CFType callbacks make the dictionary retain its keys and values, so callers may release
// theirs as soon as they are stored.
ObjectRef<CFMutableDictionaryRef> NewState() {
    return Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

// The local number is released on return; the dictionary's own retain keeps it alive.
void SetNumber(CFMutableDictionaryRef state, CFStringRef key, SInt32 value) {
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
    CFDictionarySetValue(state, key, number.Get());
}

// Gives -1 for a missing key, so an expected value of -1 could not be told from absence. A value
// that is present must be a CFNumber, as the cast is unchecked.
SInt32 Number(CFDictionaryRef state, CFStringRef key) {
    SInt32 value = -1;
    CFTypeRef found = CFDictionaryGetValue(state, key);
    if (found)
        CFNumberGetValue(static_cast<CFNumberRef>(found), kCFNumberSInt32Type, &value);
    return value;
}

// A CFDictionary promises no order, so the names are sorted to let tests compare them with a fixed
// list. Every key must be a CFString.
std::vector<std::string> Keys(CFDictionaryRef state) {
    std::vector<std::string> keys;
    const CFIndex count = CFDictionaryGetCount(state);
    std::vector<const void*> names(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(state, names.data(), nullptr);
    for (const void* name : names)
        keys.push_back(CFStringGetUTF8(static_cast<CFStringRef>(name)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(TextViewSettingsSources, EachSourceOverridesTheOneBefore) {
    const auto folder = testsupport::MakeTemporaryFolder("editorconfig");
    // "root = true" ends the search for further .editorconfig files in the folders above, so
    // settings on the test machine can't leak in.
    testsupport::WriteFile(folder / ".editorconfig", "root = true\n[*]\nindent_size = 3\n");
    struct Case {
        bool state, editorConfig, emacs;
        SInt16 tabWidth;
    };
    // Each source has its own width: preferences 4, saved state 6, EditorConfig 3, Emacs variables
    // 2. The resulting number therefore names the source that won; with all three flags set it
    // must be 2.
    const Case cases[] = {
        {false, false, false, 4}, {true, false, false, 6}, {true, true, false, 3},
        {true, true, true, 2},    {false, true, false, 3}, {false, false, true, 2},
    };
    for (const Case& c : cases) {
        TextViewWindow w("|");
        w.SetStorageText(u"text\n\nLocal Variables:\ntab-width: 2\nEnd:\n");
        CPrefManager::Shared()->SetBoolean(CFSTR("HonorEmacsStateOnOpen"), c.emacs);
        // The window's own view has no file, so a second view is made on the same storage, and its
        // path is filled in before the state is applied.
        FileTextView view(&w.window, w.storage.Get(), nullptr, true, true);
        view.InitPEView();
        if (c.editorConfig)
            view.file = (folder / "a.txt").string();
        auto state = NewState();
        SetNumber(state.Get(), CFSTR("DisplayTabWidth"), 6);
        // A null state stands for a document with none saved; the other sources must still be
        // consulted.
        EXPECT_EQ(view.ApplyDocumentState(c.state ? state.Get() : nullptr, nullptr), noErr);
        EXPECT_EQ(view.GetTabWidth(), c.tabWidth) << c.state << c.editorConfig << c.emacs;
    }
    // A null value removes the preference, which the last case left switched on, so that later
    // tests don't inherit it.
    CFPreferencesSetAppValue(CFSTR("HonorEmacsStateOnOpen"), nullptr, kCFPreferencesCurrentApplication);
}

TEST(TextViewDocumentState, SettingsEqualToThePreferencesAreNotWritten) {
    TextViewWindow w("ab[cd]ef");
    OSErr err = noErr;
    auto state = Adopt(w.view->CopyDocumentState(false, &err));
    ASSERT_TRUE(state);
    EXPECT_EQ(err, noErr);
    // The tab width and soft wrap are missing because they match the preferences; they appear
    // further down, once changed. The window shape is missing because the first argument is false.
    EXPECT_EQ(Keys(state.Get()),
              (std::vector<std::string>{"DisplayFont", "MainScrollBar", "SelectionEnd", "SelectionStart"}));
    EXPECT_EQ(Number(state.Get(), CFSTR("SelectionStart")), 2);
    EXPECT_EQ(Number(state.Get(), CFSTR("SelectionEnd")), 4);
    CAETempRecord change;
    change.PutSInt16(kDisplayTabWidth, 8, 0);
    change.PutBoolean(kDisplaySoftWrap, true, 0);
    w.view->SetDisplayProperties(&change);
    state = Adopt(w.view->CopyDocumentState(true, &err));
    EXPECT_EQ(Number(state.Get(), CFSTR("DisplayTabWidth")), 8);
    // The CFBoolean values are single shared objects, so comparing pointers is enough.
    EXPECT_EQ(CFDictionaryGetValue(state.Get(), CFSTR("SoftWrapText")), kCFBooleanTrue);
    EXPECT_NE(CFDictionaryGetValue(state.Get(), CFSTR("WindowShape")), nullptr);
}

TEST(TextViewDocumentState, StateRoundTripsThroughAnotherView) {
    TextViewWindow a("|" + std::string(300, 'x') + "\n" + std::string(50, '\n'));
    CAETempRecord change;
    change.PutSInt16(kDisplayTabWidth, 7, 0);
    change.PutBoolean(kDisplayShowInvisibles, true, 0);
    a.view->SetDisplayProperties(&change);
    a.view->SetSelection(5, 9, -1, false, true);
    OSErr err = noErr;
    auto state = Adopt(a.view->CopyDocumentState(false, &err));
    // Both views hold the same text, so the saved offsets 5 and 9 mean the same place in each.
    TextViewWindow b("|" + std::string(300, 'x') + "\n" + std::string(50, '\n'));
    EXPECT_EQ(b.view->ApplyDocumentState(state.Get(), nullptr), noErr);
    EXPECT_EQ(b.view->GetTabWidth(), 7);
    SInt32 start = 0, end = 0;
    b.view->GetSelection(&start, &end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 9);
    CAETempRecord properties;
    b.view->GetDisplayProperties(&properties);
    EXPECT_TRUE(properties.GetBoolean(kDisplayShowInvisibles, false, kAEFlagQuiet));
}

TEST(TextViewDocumentState, BadSavedStateIsClampedAndTheRestApplies) {
    TextViewWindow w("|abc");
    auto state = NewState();
    // The text has 3 characters. The start is pulled back from 99999 to 3, and an end of -7 can't
    // lie before it, so a caret at the end of the text is left.
    SetNumber(state.Get(), CFSTR("SelectionStart"), 99999);
    SetNumber(state.Get(), CFSTR("SelectionEnd"), -7);
    SetNumber(state.Get(), CFSTR("MainScrollBar"), 1 << 30);
    SetNumber(state.Get(), CFSTR("DisplayTabWidth"), 9);
    CFDictionarySetValue(state.Get(), CFSTR("SoftWrapMode"), CFSTR("Zzzz"));
    // From here two keys hold a string where another type belongs; neither may stop the call from
    // answering noErr.
    CFDictionarySetValue(state.Get(), CFSTR("DisplayFont"), CFSTR("not data"));
    CFDictionarySetValue(state.Get(), CFSTR("SelectionCount"), CFSTR("many"));
    EXPECT_EQ(w.view->ApplyDocumentState(state.Get(), nullptr), noErr);
    EXPECT_EQ(w.Marked(), "abc|");
    EXPECT_EQ(w.view->GetWrapInfo().style, OSType(kWrapAtPageGuide));  // the unknown mode was refused
}

TEST(TextViewDocumentState, ResetPutsThePreferencesBack) {
    TextViewWindow w("|abc");
    CAETempRecord change;
    change.PutSInt16(kDisplayTabWidth, 8, 0);
    change.PutBoolean(kDisplayLineNumbers, true, 0);
    w.view->SetDisplayProperties(&change);
    // The argument is the answer to the confirming question, so the test can decline and then
    // accept without a dialog.
    EXPECT_EQ(w.view->ResetDisplaySettings('cncl'), noErr);  // the question was declined
    EXPECT_EQ(w.view->GetTabWidth(), 8);
    // The code is four characters long, so the two trailing spaces belong to it.
    EXPECT_EQ(w.view->ResetDisplaySettings('ok  '), noErr);
    EXPECT_EQ(w.view->GetTabWidth(), 4);
    EXPECT_FALSE(w.view->ShowsLineNumbers());
}

TEST(TextViewDocumentState, ResetRemovesTheFilesStoredState) {
    // The manager is shared by the whole process, so it is created only if nothing before this
    // test has done so.
    if (!DocumentStateStorageManager::GetSharedManager()) {
        ASSERT_EQ(DocumentStateStorageManager::CreateSharedManager(), noErr);
    }
    DocumentStateStorageManager* store = DocumentStateStorageManager::GetSharedManager();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "quillet-reset-state.txt";
    std::ofstream(path) << "one\ntwo\n";
    ObjectRef<CFURLRef> url = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.string().size()), false));
    // A stored state for the file, with a selection and folds.
    ObjectRef<CFMutableDictionaryRef> state = NewState();
    SetNumber(state.Get(), CFSTR("TabWidth"), 8);
    ASSERT_EQ(store->SetState(url.Get(), state.Get()), noErr);
    ObjectRef<CFArrayRef> none = Adopt(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    ASSERT_EQ(store->SetSelectionRanges(url.Get(), none.Get()), noErr);
    ASSERT_EQ(store->SetFoldRanges(url.Get(), none.Get()), noErr);

    SmartPtr<CTextDocument> document = CTextDocument::New();
    AEFileRecord file(const_cast<NSURL*>(url.Get()));
    document->OpenFromFile(file, nullptr);
    ASSERT_TRUE(document->HasFile());
    TextViewWindow w("|");
    // This second view is tied to the document, and through it to the file whose stored state is
    // to be removed; the window's own view is not.
    auto* view = new CTextView(&w.window, document->GetTextStorage(), document.Get(), true, true);
    view->SetFrame(Rect(0, 0, 300, 300));
    view->InitPEView();
    w.window.GetViewManager()->AddView(view, nullptr, nullptr, true);
    // Made dirty on purpose, so that the clean state checked below can only come from the reset.
    document->SetDirty(true);
    ASSERT_EQ(view->ResetDisplaySettings('ok  '), noErr);
    // The Copy calls answer null when nothing is stored, so all three kinds of entry must be gone.
    EXPECT_EQ(Adopt(store->CopyState(url.Get())).Get(), nullptr);
    EXPECT_EQ(Adopt(store->CopySelectionRanges(url.Get())).Get(), nullptr);
    EXPECT_EQ(Adopt(store->CopyFoldRanges(url.Get())).Get(), nullptr);
    EXPECT_FALSE(document->IsDirty());
    EXPECT_EQ(view->GetTabWidth(), 4);
    std::filesystem::remove(path);
}

TEST(TextViewDocumentState, ALongTextOpensUnwrapped) {
    struct Case {
        int threshold;
        bool wrapped;
    };
    // The text is 200 characters long. A threshold of 0 sets no limit and 5000 isn't reached, so
    // both wrap; 100 is exceeded, and at 200 an equal length already counts as long, so neither
    // wraps.
    for (Case c : {Case{0, true}, Case{5000, true}, Case{100, false}, Case{200, false}}) {
        TextViewWindow w("|" + std::string(200, 'x'), {{"EditorSoftWrap", 1}, {"Editor_SoftWrapLengthThreshold", c.threshold}});
        EXPECT_EQ(w.view->GetWrapInfo().softWrap, c.wrapped) << c.threshold;
    }
}

}  // namespace
