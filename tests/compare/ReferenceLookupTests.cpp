// Find in Reference: the URL a symbol is looked up at (templates, Dash's
// forms when a program claims them, escaping), the Python widening over a
// real text view, where the URL goes, and the documentation schemes'
// handler, with the documentation tools stood in for.

#include "../textview/TextViewTestSupport.h"

#include "CoreServices/LaunchServicesOpen.h"
#include "compare/ReferenceLookup.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using textviewtest::TextViewWindow;

namespace {

// Checks reference lookups by replacing their outward ends with recorders: fake documentation
// tools append to gLookedUp and a fake URL opener appends to gOpened. SetUp clears both logs and
// installs the fakes and a URL template; a test then builds a URL, refines a word or runs a
// lookup, and compares the result or the logs. Preferences, the installed fakes and XDG_DATA_HOME
// belong to the whole process, so TearDown resets the first two, while the data home stays set for
// later tests. Text turns a null string into "(null)", which keeps it distinct from an empty one.
std::string Text(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("(null)"); }

std::vector<std::string> gLookedUp;
std::vector<std::string> gOpened;

// The prefix records which tool was chosen, so one log entry such as "perl -Mstrict" checks both
// the choice and the word as it arrived.
OSErr RecordPerl(CFStringRef word) { gLookedUp.push_back("perl " + Text(word)); return noErr; }
OSErr RecordPython(CFStringRef word) { gLookedUp.push_back("python " + Text(word)); return noErr; }
OSErr RecordRuby(CFStringRef word) { gLookedUp.push_back("ruby " + Text(word)); return noErr; }

// pydoc as far as the widening sees it: it knows os.path and nothing else.
CFStringRef FakePydoc(CFStringRef word) {
    // Both answers are newly created strings, so the caller owns the one it gets and has to
    // release it.
    gLookedUp.push_back("pydoc " + Text(word));
    return Text(word) == "os.path" ? CFStringCreateWithUTF8("Help on module posixpath in os:\n")
                                   : CFStringCreateWithUTF8("No Python documentation found for '" + Text(word) + "'.\n");
}

OSStatus RecordOpen(CFURLRef url, LSLaunchFlags flags) {
    // The launch flags follow the URL as a decimal number, which is why expected entries end in
    // text such as " 1".
    gOpened.push_back(Text(CFURLGetString(url)) + " " + std::to_string(flags));
    return noErr;
}

// A null value reaches CFPreferencesSetAppValue as null, which removes the key instead of storing
// an empty string.
void SetString(CFStringRef key, const char* value) {
    auto text = Adopt(value ? CFStringCreateWithUTF8(value) : nullptr);
    CFPreferencesSetAppValue(key, text.Get(), kCFPreferencesCurrentApplication);
}

// Desktop entries claiming schemes, in a data home of the test's own.
class SchemeHandlers {
public:
    // The folder for the entries has to exist before Claim writes into it. The first claim covers
    // the scheme used by the template in SetUp.
    SchemeHandlers() : fHome(testsupport::MakeTemporaryFolder("xdgdata")) {
        fs::create_directories(fHome / "applications");
        setenv("XDG_DATA_HOME", fHome.c_str(), 1);
        Claim("docbrowser.desktop", "x-docs-test");
    }
    // The MimeType line is what ties a scheme to a program. The command is "true", which does
    // nothing and succeeds should it ever be started.
    void Claim(const std::string& id, const std::string& scheme) {
        testsupport::WriteFile(fHome / "applications" / id,
                               "[Desktop Entry]\nType=Application\nName=T\nExec=true %u\nMimeType=x-scheme-handler/" +
                                   scheme + ";\n");
    }

private:
    fs::path fHome;
};

class ReferenceLookup : public testing::Test {
protected:
    // The static local is built once, before the first test, and lives until the process ends.
    static void SetUpTestSuite() { static SchemeHandlers handlers; }
    void SetUp() override {
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        gLookedUp.clear();
        gOpened.clear();
        SetDocumentationServices({RecordPerl, RecordPython, RecordRuby, FakePydoc, nullptr});
        // With the recorder in place, opening a URL starts no program and leaves an entry in
        // gOpened.
        PlatformSetURLOpener(RecordOpen);
        SetString(CFSTR("ReferenceSearchURLTemplate"), "x-docs-test://find?q=__SYMBOLNAME__&in=__LANGUAGENAME__");
    }
    void TearDown() override {
        PlatformSetURLOpener(nullptr);
        SetDocumentationServices({});
        // Removing the keys keeps a setting such as the Dash preference from reaching the next
        // test.
        for (CFStringRef key : {CFSTR("ReferenceSearchURLTemplate"), CFSTR("UseDashForReferenceLookups"),
                                CFSTR("DashQueryKeys")})
            CFPreferencesSetAppValue(key, nullptr, kCFPreferencesCurrentApplication);
    }
};

// Only the language is set in the context, so no view is involved. With the default 'null' the
// language name comes out empty and a template URL ends in "in=".
std::string URLFor(const char* symbol, bool* dash, OSType language = 'null') {
    ReferenceLookupContext context;
    context.language = language;
    auto text = Adopt(CFStringCreateWithUTF8(symbol));
    auto url = Adopt(CreateReferenceURL(text.Get(), context, dash));
    return Text(CFURLGetString(url.Get()));
}

}  // namespace

TEST_F(ReferenceLookup, TheSymbolIsTrimmedAndEscapedIntoTheTemplate) {
    // Starting from true shows that the call itself clears the flag.
    bool dash = true;
    // The outer spaces go; the slash, ampersand and equals sign become %2F, %26 and %3D, so they
    // cannot be taken for parts of the query.
    EXPECT_EQ(URLFor("  a/b&c=d ", &dash), "x-docs-test://find?q=a%2Fb%26c%3Dd&in=");
    EXPECT_FALSE(dash);
    EXPECT_EQ(URLFor("x y", &dash), "x-docs-test://find?q=x%20y&in=");
}

TEST_F(ReferenceLookup, DashFormsWhenAProgramClaimsThem) {
    CPrefManager::Shared()->SetBoolean(CFSTR("UseDashForReferenceLookups"), true);
    bool dash = false;
    // Nobody claims Dash's schemes yet: the template.
    EXPECT_EQ(URLFor("strlen", &dash), "x-docs-test://find?q=strlen&in=");
    EXPECT_FALSE(dash);
    // The temporary object points XDG_DATA_HOME at its own folder and claims x-docs-test again
    // before the Dash claim is added. It has no destructor that undoes this, so the claims outlast
    // the statement.
    SchemeHandlers().Claim("dash.desktop", "dash-plugin");
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    EXPECT_EQ(URLFor("strlen", &dash), "dash-plugin://query=strlen");
    EXPECT_TRUE(dash);
    // The keys are joined with commas in array order and placed ahead of the query.
    const void* keys[] = {CFSTR("c"), CFSTR("manpages")};
    auto list = Adopt(CFArrayCreate(nullptr, keys, 2, &kCFTypeArrayCallBacks));
    CFPreferencesSetAppValue(CFSTR("DashQueryKeys"), list.Get(), kCFPreferencesCurrentApplication);
    EXPECT_EQ(URLFor("strlen", &dash), "dash-plugin://keys=c,manpages&query=strlen");

    // A claimed scheme is opened by its program, in the background for Dash.
    LookUpSymbol(CFSTR("strlen"), ReferenceLookupContext{});
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_EQ(gOpened[0], "dash-plugin://keys=c,manpages&query=strlen " +
                              std::to_string(kLSLaunchDontSwitch | kLSLaunchNoParams));
}

TEST_F(ReferenceLookup, PythonNamesWidenOverDotsUntilPydocKnowsThem) {
    const struct {
        const char* text;
        const char* symbol;
    } cases[] = {
        {"x = os.pa|th\n", "os.path"},  // pydoc knows os.path: the widening stops there
        {"  x.y.|z\n", "x.y.z"},       // no dot before x: it stops
        {"pa|th\n", "path"},           // nothing before the word
    };
    for (const auto& c : cases) {
        TextViewWindow w(c.text);
        w.storage->SetLanguage('Pyth', true);
        SInt32 start = 0, end = 0;
        // The bar in the text marks the caret. In the first case it is at offset 9 and the word
        // "path" starts at 7; widening back over the dot reaches 4 and gives "os.path".
        w.view->GetSelection(&start, &end);
        SInt32 wordStart = 0, wordEnd = 0;
        OSStatus err = noErr;
        auto word = Adopt(w.storage->CopyWordText(0, start, start, &wordStart, &wordEnd, &err));
        ReferenceLookupContext context{w.view, 'Pyth', wordStart};
        auto refined = Adopt(RefineSymbol(context, word.Get()));
        EXPECT_EQ(Text(refined.Get()), c.symbol) << c.text;
        // The same word and position with another language must come back unchanged, even where a
        // dot stands before the word.
        ReferenceLookupContext perl{w.view, 'Perl', wordStart};
        EXPECT_EQ(Text(Adopt(RefineSymbol(perl, word.Get())).Get()), Text(word.Get()));  // only Python widens
    }
}

TEST_F(ReferenceLookup, TheDirectCommandLooksUpTheSelectionOrWord) {
    // The brackets mark the initial selection and are not part of the text, so offset 2 later
    // falls inside "call".
    TextViewWindow w("call [some_func] here\n");
    LookUpReference(w.view, true);
    w.view->SetSelection(2, 2, -1, false, true);  // inside "call"
    LookUpReference(w.view, true);
    w.view->SetSelection(4, 4, -1, false, true);  // no word: nothing
    // Three lookups but two entries: the one without a word opened nothing. Asserting the size
    // first also keeps the indexing below in range.
    ASSERT_EQ(gOpened.size(), 2u);
    EXPECT_EQ(gOpened[0], "x-docs-test://find?q=some_func&in= 1");
    EXPECT_EQ(gOpened[1], "x-docs-test://find?q=call&in= 1");
}

TEST_F(ReferenceLookup, TheDocumentationSchemesLookTheirPathUp) {
    // Scheme and host match in any case, and escapes are decoded, so %2E arrives as a dot. A wrong
    // host or scheme gives paramErr; a URL with no word to extract gives the other error.
    const struct {
        const char* url;
        OSStatus status;
        const char* lookedUp;
    } cases[] = {
        {"x-pydoc://lookup/os.path", noErr, "python os.path"},
        {"X-PyDoc://LOOKUP/os%2Epath", noErr, "python os.path"},
        {"x-perldoc://lookup/-Mstrict", noErr, "perl -Mstrict"},  // a word, never an option
        {"x-rubydoc://lookup/Array%20new", noErr, "ruby Array new"},
        {"x-pydoc://other/os.path", paramErr, ""},
        {"http://lookup/os.path", paramErr, ""},
        {"x-pydoc:os.path", coreFoundationUnknownErr, ""},
        {"x-pydoc://lookup/", coreFoundationUnknownErr, ""},  // nothing to look up
    };
    for (const auto& c : cases) {
        // Rejected URLs expect an empty log, so entries from the previous case must go first.
        gLookedUp.clear();
        auto text = Adopt(CFStringCreateWithUTF8(c.url));
        auto url = Adopt(CFURLCreateWithString(nullptr, text.Get(), nullptr));
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(HandleReferenceLookupURL(url.Get()), c.status) << c.url;
        EXPECT_EQ(gLookedUp.empty() ? "" : gLookedUp.front(), c.lookedUp) << c.url;
    }
}
