// The document registry: registering, lookups by id, name, file, identifier
// and window order, name uniqueness, document types, the application's
// document elements, the registry's region under two threads, and the
// window and document URLs.

#include "DocumentsTestSupport.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/MAEDocManager.h"
#include "documents/WindowAndDocumentURLs.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/TAEList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using doctest::URL;
using doctest::WriteFile;

namespace {

// The caller owns the string and must release it.
CFStringRef MakeString(const std::string& text) {
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// A null object gives "-" and an object without a name gives "", so the two can be told apart in a
// log. The copied name is owned here and released once its text is in the std::string.
std::string NameOf(MAEOpenableObject* object) {
    if (!object)
        return "-";
    CFStringRef name = object->CopyDisplayName();
    std::string text = name ? CFStringGetUTF8(name) : "";
    if (name)
        CFRelease(name);
    return text;
}

// The string is released as soon as the name is set, so the document must hold the name by itself
// from then on.
SmartPtr<CZendrelTextDocument> Untitled(const std::string& name) {
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    CFStringRef text = MakeString(name);
    document->SetUntitledName(text);
    CFRelease(text);
    return document;
}

// Records the two registry messages as "message name" and drops the rest, so a test can compare
// order and number in one step. An object that is not an MAEOpenableObject fails the cast and is
// logged as "-".
class MessageLog : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject* object, void*) override {
        if (CFEqual(message, kMsgMAEDocManagerRegistered) || CFEqual(message, kMsgMAEDocManagerUnregistered))
            heard.push_back(CFStringGetUTF8(message) + " " + NameOf(dynamic_cast<MAEOpenableObject*>(object)));
    }
    std::vector<std::string> heard;
};

class DocumentRegistry : public ::testing::Test {
protected:
    // The window order is set through a free function and not on the manager, so it would outlast
    // the test. One test installs a lambda that captures its locals by reference, which must not
    // be called after that test.
    void TearDown() override { SetDocumentWindowOrder({}); }

    MAEDocManager manager;
};

// The temporary from New lives to the end of the return expression, so the returned pointer is
// built while the document is still held.
SmartPtr<CDocument> MakeTextDocument() { return SmartPtr<CDocument>(CZendrelTextDocument::New().Get()); }

}  // namespace

TEST_F(DocumentRegistry, RegisteringAndUnregisteringLeaveTheRegistryAsItWas) {
    MessageLog log;
    manager.AddListener(&log);
    SmartPtr<CZendrelTextDocument> notes = Untitled("notes");
    // Creating a document does not register it; the count stays 0 until RegisterDocument.
    EXPECT_EQ(0, manager.CountDocuments('docu'));
    manager.RegisterDocument(notes.Get());
    manager.RegisterDocument(notes.Get());  // a second registration changes nothing
    EXPECT_EQ(1, manager.CountDocuments('docu'));
    EXPECT_EQ(notes.Get(), manager.GetDocumentByID(long(notes->GetUniqueID()), 'docu').Get());
    EXPECT_EQ(notes.Get(), manager.GetDocumentByID(long(notes->GetUniqueID()), typeWildCard).Get());
    // The id is right but the class is not: a lookup must match both.
    EXPECT_FALSE(manager.GetDocumentByID(long(notes->GetUniqueID()), 'GrpD'));
    EXPECT_FALSE(manager.GetDocumentByID(0, 'docu'));

    // Closing through the manager also unregisters the document, as the next checks show.
    EXPECT_TRUE(manager.CloseDocument(notes.Get(), kAESaveOptionDontSave, nullptr));
    EXPECT_EQ(0, manager.CountDocuments('docu'));
    EXPECT_FALSE(manager.GetDocumentByID(long(notes->GetUniqueID()), 'docu'));
    // One message each way, although the document was registered twice.
    EXPECT_EQ((std::vector<std::string>{"MAEDocManagerRegistered notes", "MAEDocManagerUnregistered notes"}),
              log.heard);
    // A second unregistration only logs; nothing else changes.
    manager._UnregisterDocument(notes.Get());
    EXPECT_EQ(0, manager.CountDocuments('docu'));
    // The log is a local of this test, so it is taken off the manager before it goes out of scope.
    manager.RemoveListener(&log);
}

TEST_F(DocumentRegistry, ADocumentThatDoesNotCloseStaysRegistered) {
    SmartPtr<CZendrelTextDocument> notes = Untitled("notes");
    manager.RegisterDocument(notes.Get());
    CTextStorage* storage = notes->GetTextStorage();
    storage->ReplaceRange(0, 0, reinterpret_cast<const UniChar*>(u"x"), 1);
    // The document must be changed, or the close would have nothing to ask about.
    notes->SetDirty(true);
    // Asked to close with "ask", the user cancels: it stays.
    StModalResponder cancel([](const ModalQuestion& q) { return q.cancelButton; });
    // A cancelled close raises instead of returning false, so callers that loop over documents
    // must expect an exception.
    EXPECT_THROW(manager.CloseDocument(notes.Get(), kAESaveOptionAsk, nullptr), Exception);
    EXPECT_EQ(notes.Get(), manager.GetDocumentByID(long(notes->GetUniqueID()), 'docu').Get());
    // Takes the document out directly, since another close could ask again.
    manager._UnregisterDocument(notes.Get());
}

// The hook is a plain function that captures nothing, so its count lives in a global and is reset
// by the test before use.
int gDocumentsOpened = 0;
void CountOpenedDocument(CDocument*) { ++gDocumentsOpened; }

// The windows are the application's placement (tests/app/DocumentOpeningTests.cpp).
TEST_F(DocumentRegistry, WithoutAPlacementDocumentsOpenWithoutWindows) {
    auto folder = testsupport::MakeTemporaryFolder("registry-open");
    WriteFile(folder / "a.txt", "a\n");
    manager.RegisterDocumentType('TxtD', 'TxtW', true, &MakeTextDocument);
    DocumentApplicationHooks hooks;
    hooks.documentDidOpen = CountOpenedDocument;
    SetDocumentApplicationHooks(hooks);
    gDocumentsOpened = 0;

    URL url(folder / "a.txt");
    AEFileRecord file((NSURL*)(CFURLRef)url);
    // The pointer is not null and points to no window; it is only compared, never followed. It
    // proves that OpenDocument writes null when no window was made.
    CWindow* window = reinterpret_cast<CWindow*>(&gDocumentsOpened);  // must be overwritten
    SmartPtr<CDocument> document = manager.OpenDocument('TxtD', &file, nullptr, nullptr, nullptr, &window, true);
    ASSERT_TRUE(document);
    EXPECT_EQ(nullptr, window);
    EXPECT_EQ(0, document->CountWindows('****'));
    EXPECT_EQ(document.Get(), manager.LookUpDocumentForURL(url, 'docu').Get());
    EXPECT_EQ(1, gDocumentsOpened);
    // Opening it again finds it; a new one is told of too.
    EXPECT_EQ(document.Get(), manager.OpenDocument('TxtD', &file, nullptr, nullptr, nullptr, nullptr, true).Get());
    // Still 1: the second open returned the registered document, so the hook was not called again.
    EXPECT_EQ(1, gDocumentsOpened);
    SmartPtr<CDocument> untitled = manager.NewDocument('TxtD');
    // One opened from the file and one new make 2.
    EXPECT_EQ(2, gDocumentsOpened);
    EXPECT_EQ(2, manager.CountDocuments('docu'));

    // The hooks are set through a free function and would stay in force after this test, so they
    // are put back to empty ones.
    SetDocumentApplicationHooks({});
    manager.CloseDocument(untitled.Get(), kAESaveOptionDontSave, nullptr);
    manager.CloseDocument(document.Get(), kAESaveOptionDontSave, nullptr);
}

TEST_F(DocumentRegistry, LookupsByNameFileIdentifierAndWindowOrder) {
    auto folder = testsupport::MakeTemporaryFolder("registry");
    WriteFile(folder / "a.txt", "a\n");
    SmartPtr<CZendrelTextDocument> filed = CZendrelTextDocument::New();
    URL url(folder / "a.txt");
    AEFileRecord file((NSURL*)(CFURLRef)url);
    filed->OpenFromFile(file, nullptr);
    SmartPtr<CZendrelTextDocument> first = Untitled("first");
    SmartPtr<CZendrelTextDocument> second = Untitled("second");
    // The order matters: filed, first, second is what GetNthDocument follows below as long as no
    // window order is set.
    for (CDocument* document : {static_cast<CDocument*>(filed.Get()), static_cast<CDocument*>(first.Get()),
                                static_cast<CDocument*>(second.Get())})
        manager.RegisterDocument(document);

    CFStringRef name = MakeString("second");
    EXPECT_EQ(second.Get(), manager.FindDocumentByName(name, 'docu').Get());
    CFRelease(name);
    CFStringRef otherCase = MakeString("SECOND");
    EXPECT_FALSE(manager.FindDocumentByName(otherCase, 'docu'));  // exact names only
    CFRelease(otherCase);
    EXPECT_EQ(filed.Get(), manager.LookUpDocumentForURL(url, 'docu').Get());
    URL elsewhere(folder / "b.txt");
    EXPECT_FALSE(manager.LookUpDocumentForURL(elsewhere, 'docu'));
    EXPECT_EQ(first.Get(), manager.LookUpDocumentByUUID(first->GetIdentifier(), 'docu').Get());

    // Without windows: registration order. With them: front to back, each once.
    EXPECT_EQ(filed.Get(), manager.GetNthDocument(1, 'docu').Get());
    // "second" is listed twice, as for a document with two windows, and "first" not at all. With
    // the repeat dropped the order is second, filed.
    SetDocumentWindowOrder([&] {
        return std::vector<SmartPtr<CDocument>>{SmartPtr<CDocument>(second.Get()), SmartPtr<CDocument>(filed.Get()),
                                                SmartPtr<CDocument>(second.Get())};
    });
    EXPECT_EQ(second.Get(), manager.GetNthDocument(1, 'docu').Get());
    EXPECT_EQ(filed.Get(), manager.GetNthDocument(2, 'docu').Get());
    // Negative indexes count from the back, so -1 is the last of the two documents in windows.
    EXPECT_EQ(filed.Get(), manager.GetNthDocument(-1, 'docu').Get());
    EXPECT_FALSE(manager.GetNthDocument(3, 'docu'));  // "first" is in no window
    EXPECT_EQ(2, manager.ListDocumentsInWindowOrder('docu', 0, {})->CountItems());
    // The count covers registered documents, with or without a window, so it is 3 while the window
    // order lists 2.
    EXPECT_EQ(3, manager.CountDocuments('docu'));

    int seen = 0;
    // The callback returns whether to go on. It gives true at 1 and false at 2, so the third
    // document is not visited.
    manager.ForEachDocument([&](CDocument*) { return ++seen < 2; }, 'docu');
    EXPECT_EQ(2, seen);
    EXPECT_FALSE(manager.FindDocument(false, 'docu', {}));  // no predicate: logged, nothing found
    // The predicate picks "first", which is in no window, so FindDocument is not limited to
    // documents in the window order.
    EXPECT_EQ(first.Get(),
              manager.FindDocument(false, 'docu', [&](CDocument* d) { return d == first.Get(); }).Get());

    for (CDocument* document : {static_cast<CDocument*>(filed.Get()), static_cast<CDocument*>(first.Get()),
                                static_cast<CDocument*>(second.Get())})
        manager._UnregisterDocument(document);
}

TEST_F(DocumentRegistry, NamesThatDifferOnlyInCaseAreNotUnique) {
    SmartPtr<CZendrelTextDocument> lower = Untitled("report");
    SmartPtr<CZendrelTextDocument> upper = Untitled("Report");
    SmartPtr<CZendrelTextDocument> other = Untitled("other");
    manager.RegisterDocument(lower.Get());
    manager.RegisterDocument(other.Get());
    CFStringRef report = MakeString("report");
    // A single holder of the name still counts as unique, so the document that has it does not
    // clash with itself.
    EXPECT_TRUE(manager.IsDisplayNameUnique(report));
    manager.RegisterDocument(upper.Get());
    // "Report" now clashes with "report": uniqueness ignores case, while FindDocumentByName does
    // not.
    EXPECT_FALSE(manager.IsDisplayNameUnique(report));
    manager._UnregisterDocument(upper.Get());
    EXPECT_TRUE(manager.IsDisplayNameUnique(report));
    CFRelease(report);
    CFStringRef empty = MakeString("");
    // An empty or null name is not unique even though no document has it.
    EXPECT_FALSE(manager.IsDisplayNameUnique(empty));
    EXPECT_FALSE(manager.IsDisplayNameUnique(nullptr));
    CFRelease(empty);
    manager._UnregisterDocument(lower.Get());
    manager._UnregisterDocument(other.Get());
}

TEST_F(DocumentRegistry, DocumentTypesAndTheirFactories) {
    manager.RegisterDocumentType('TxtD', 'TxtW', true, &MakeTextDocument);
    EXPECT_TRUE(manager.IsDocumentClass('TxtD'));
    EXPECT_TRUE(manager.IsDocumentClass('docu'));
    // Accepted although this test registers only 'TxtD', so class codes are not limited to the
    // types added through RegisterDocumentType.
    EXPECT_TRUE(manager.IsDocumentClass('TxD*'));
    EXPECT_FALSE(manager.IsDocumentClass('null'));
    EXPECT_FALSE(manager.IsDocumentClass('GrpD'));
    EXPECT_TRUE(MAEDocManager::Get()->IsDocumentClassCode('TxtD'));
    EXPECT_EQ(DescType('TxtW'), manager.GetWindowClassForDocumentClass('TxtD'));
    // An unregistered class gives 'null' and does not raise, unlike GetDocumentFactory below.
    EXPECT_EQ(DescType('null'), manager.GetWindowClassForDocumentClass('GrpD'));
    EXPECT_TRUE(manager.CanExistInMultipleWindows('TxtD'));
    EXPECT_EQ(DescType('TxtD'), manager.GetClassCodeForDocumentType(CFSTR("TxtD")));
    // The factory is returned and called at once; it must yield a document.
    EXPECT_TRUE(manager.GetDocumentFactory('TxtD')());
    try {
        // This must raise, so reaching the next line is itself the failure.
        manager.GetDocumentFactory('GrpD');
        ADD_FAILURE() << "no factory raised nothing";
    } catch (const Exception& e) {
        EXPECT_EQ(kNoDocumentTypeErr, e.GetError());
    }
}

TEST_F(DocumentRegistry, TheApplicationsDocumentElementsResolveByIdNameAndRange) {
    SmartPtr<CZendrelTextDocument> a = Untitled("alpha");
    SmartPtr<CZendrelTextDocument> b = Untitled("beta");
    manager.RegisterDocument(a.Get());
    manager.RegisterDocument(b.Get());

    AEResolveState byID;
    byID.key.keyForm = formUniqueID;
    byID.key.desiredClass = 'docu';
    byID.key.KeyData().SetSInt32(SInt32(b->GetUniqueID()));
    // The return value is only the status; the document found is left in the state's resolved
    // member.
    EXPECT_EQ(int(kAEValueStatusValueStored), manager.ResolveDocuments(byID));
    EXPECT_EQ(b.Get(), byID.resolved.Get());

    AEResolveState byName;
    byName.key.keyForm = formName;
    byName.key.desiredClass = 'docu';
    CFStringRef alpha = MakeString("alpha");
    byName.key.KeyData().SetCFString(alpha);
    // Released before the state is resolved, so the key data must not depend on this reference.
    CFRelease(alpha);
    EXPECT_EQ(int(kAEValueStatusValueStored), manager.ResolveDocuments(byName));
    EXPECT_EQ(a.Get(), byName.resolved.Get());

    AEResolveState missing;
    missing.key.keyForm = formUniqueID;
    missing.key.desiredClass = 'docu';
    // Only two documents are registered, and an id 1000 past the second one's matches neither.
    missing.key.KeyData().SetSInt32(SInt32(b->GetUniqueID() + 1000));
    EXPECT_EQ(int(kAEValueStatusNoSuchObject), manager.ResolveDocuments(missing));

    AEResolveState notDocuments;
    notDocuments.key.keyForm = formUniqueID;
    // The class asked for is windows, so the registry answers that there is no such object; no key
    // data is set.
    notDocuments.key.desiredClass = 'cwin';
    EXPECT_EQ(int(kAEValueStatusNoSuchObject), manager.ResolveDocuments(notDocuments));

    manager._UnregisterDocument(a.Get());
    manager._UnregisterDocument(b.Get());
}

// One thread adds and removes documents 1 to 7 for 300 rounds while the other looks up document 0
// and walks the registry. Since document 0 stays throughout, any moment must show it, with 1 to 8
// documents in all. The reader counts misses instead of asserting, and the count is checked once
// both threads have joined.
TEST_F(DocumentRegistry, RegisteringOnOneThreadWhileAnotherLooksUp) {
    constexpr int kDocuments = 8;
    constexpr int kRounds = 300;
    std::vector<SmartPtr<CZendrelTextDocument>> documents;
    for (int i = 0; i < kDocuments; ++i)
        documents.push_back(Untitled("doc " + std::to_string(i)));
    manager.RegisterDocument(documents[0].Get());  // always there
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::thread changer([&] {
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 1; i < kDocuments; ++i)
                manager.RegisterDocument(documents[size_t(i)].Get());
            for (int i = 1; i < kDocuments; ++i)
                manager._UnregisterDocument(documents[size_t(i)].Get());
        }
        // Set after the last round; it is what ends the reader's loop.
        done = true;
    });
    std::thread reader([&] {
        while (!done) {
            if (manager.GetDocumentByID(long(documents[0]->GetUniqueID()), 'docu').Get() != documents[0].Get())
                ++misses;
            int count = 0;
            // The limit of 1000 ends a walk that would otherwise go on without end, and such a
            // count then shows up as a miss below.
            manager.ForEachDocument([&](CDocument*) { return ++count < 1000; }, 'docu');
            if (count < 1 || count > kDocuments)
                ++misses;
        }
    });
    changer.join();
    reader.join();
    EXPECT_EQ(0, misses.load());
    // Each round removes what it added, so only document 0 is left.
    EXPECT_EQ(1, manager.CountDocuments('docu'));
    manager._UnregisterDocument(documents[0].Get());
}

// --- Window and document URLs -------------------------------------------------------------

TEST_F(DocumentRegistry, DocumentURLsRoundTripUntilTheDocumentCloses) {
    SmartPtr<CZendrelTextDocument> document = Untitled("untitled text 2");
    manager.RegisterDocument(document.Get());
    CFURLRef url = CopyDocumentURL(document.Get());
    ASSERT_TRUE(url);
    // The name is percent-encoded as the path and the unique id follows the question mark.
    EXPECT_EQ("x-zendrel-document:///untitled%20text%202?" + std::to_string(document->GetUniqueID()),
              CFStringGetUTF8(CFURLGetString(url)));
    EXPECT_TRUE(URLIsDocumentURL(url));
    EXPECT_FALSE(URLIsWindowURL(url));
    // A made-up value that is not null and is never followed; it shows that the call clears the
    // window when the document has none.
    CWindow* window = reinterpret_cast<CWindow*>(uintptr_t(1));
    CDocument* found = nullptr;
    EXPECT_EQ(noErr, ResolveWindowOrDocumentURL(url, &window, &found));
    EXPECT_EQ(document.Get(), found);
    EXPECT_EQ(nullptr, window);  // shown in no window
    // The lookup by URL takes a document URL as well as the file URLs used in the other tests.
    EXPECT_EQ(document.Get(), manager.LookUpDocumentForURL(url, 'docu').Get());
    manager._UnregisterDocument(document.Get());
    // The URL carries an id and does not keep the document registered, so it stops resolving at
    // once, and the earlier result in found is cleared.
    EXPECT_EQ(-1728, ResolveWindowOrDocumentURL(url, &window, &found));
    EXPECT_EQ(nullptr, found);
    CFRelease(url);

    // A name with a question mark still resolves by its id.
    SmartPtr<CZendrelTextDocument> asking = Untitled("what?");
    manager.RegisterDocument(asking.Get());
    // The name's own question mark must be escaped, since a URL with two plain ones is refused
    // with paramErr in the next test.
    CFURLRef askingURL = CopyDocumentURL(asking.Get());
    ASSERT_TRUE(askingURL);
    EXPECT_EQ(noErr, ResolveWindowOrDocumentURL(askingURL, &window, &found));
    EXPECT_EQ(asking.Get(), found);
    CFRelease(askingURL);
    manager._UnregisterDocument(asking.Get());
}

TEST_F(DocumentRegistry, MalformedOrForeignURLsDoNotResolve) {
    SmartPtr<CZendrelTextDocument> document = Untitled("doc");
    manager.RegisterDocument(document.Get());
    std::string id = std::to_string(document->GetUniqueID());
    struct Case {
        std::string text;
        OSStatus status;
    };
    // The scheme matches in any case. An id that is missing, doubled, zero or not a number is
    // paramErr, as is a foreign scheme. A well-formed window URL gets a different status, because
    // only its window is lacking.
    const Case cases[] = {
        {"X-ZENDREL-DOCUMENT:///doc?" + id, noErr},
        {"x-zendrel-document:///doc", paramErr},
        {"x-zendrel-document:///doc?" + id + "?" + id, paramErr},
        {"x-zendrel-document:///doc?0", paramErr},
        {"x-zendrel-document:///doc?abc", paramErr},
        {"x-zendrel-window:///doc?" + id, -1728},  // no window has it
        {"http://host/doc?" + id, paramErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CFStringRef text = MakeString(c.text);
        CFURLRef url = CFURLCreateWithString(nullptr, text, nullptr);
        CFRelease(text);
        // Each text does parse as a URL, so the status tested comes from the resolver and not from
        // CFURLCreateWithString.
        ASSERT_TRUE(url);
        CDocument* found = nullptr;
        EXPECT_EQ(c.status, ResolveWindowOrDocumentURL(url, nullptr, &found));
        // On any failure found must stay null.
        EXPECT_EQ(c.status == noErr ? document.Get() : nullptr, found);
        CFRelease(url);
    }
    // A null URL is refused with paramErr, and both result pointers may be null as well.
    EXPECT_EQ(paramErr, ResolveWindowOrDocumentURL(nullptr, nullptr, nullptr));
    manager._UnregisterDocument(document.Get());
}

TEST_F(DocumentRegistry, ADocumentWithAFileIsNamedByItsFileURL) {
    auto folder = testsupport::MakeTemporaryFolder("registry-url");
    WriteFile(folder / "named.txt", "x\n");
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    URL url(folder / "named.txt");
    AEFileRecord file((NSURL*)(CFURLRef)url);
    document->OpenFromFile(file, nullptr);
    // The document has a file, so its URL is the file's and not one with a name and an id. It was
    // never registered, so making a URL does not depend on the registry.
    CFURLRef named = CopyDocumentURL(document.Get());
    ASSERT_TRUE(named);
    CFStringRef scheme = CFURLCopyScheme(named);
    EXPECT_EQ("file", CFStringGetUTF8(scheme));
    CFRelease(scheme);
    CFRelease(named);
    // A window URL can be made even though no window was opened for the document; it does not fall
    // back to the file URL.
    CFURLRef windowURL = CopyWindowURL(document.Get());
    ASSERT_TRUE(windowURL);
    EXPECT_TRUE(URLIsWindowURL(windowURL));
    CFRelease(windowURL);
}

TEST_F(DocumentRegistry, ANameIsUniqueUntilAnotherOpenDocumentHasIt) {
    SmartPtr<CZendrelTextDocument> first = Untitled("report");
    SmartPtr<CZendrelTextDocument> second = Untitled("report");
    manager.RegisterDocument(first.Get());
    // The second document already has the same name but is not registered yet, so it does not
    // count.
    EXPECT_TRUE(first->HasUniqueName());
    manager.RegisterDocument(second.Get());
    EXPECT_FALSE(first->HasUniqueName());
    EXPECT_FALSE(second->HasUniqueName());
    // Renaming takes effect without registering again: the next check finds "report" held by one
    // document only.
    second->SetUntitledName(CFSTR("report 2"));
    EXPECT_TRUE(first->HasUniqueName());
    CFStringRef title = second->CopyTitle();
    EXPECT_EQ("report 2", CFStringGetUTF8(title));
    CFRelease(title);
    // A document that never had a file gives a null URL, so callers must check for it.
    EXPECT_EQ(nullptr, second->GetFileURL());
    manager._UnregisterDocument(first.Get());
    manager._UnregisterDocument(second.Get());
}
