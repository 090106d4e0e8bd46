// A module's keywords: lists, custom keywords, patterns and the module's own
// answer; its word characters and preferred extension.

#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSUserDefaults.h"
#include "languages/CPlugInLanguageModule.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds small language modules out of an in-memory property list and a C++ entry function, then
// asks them about words and characters. MakeModule hands both to CPlugInLanguageModule, so the
// word lists, pattern, suffix and comment prefix come from the dictionary, while KeywordEntry
// answers the messages the module sends to its code. The entry counts its look-ups in a global
// that both tests share and nothing resets, so a check has to compare two readings of it. Each
// test builds its own module.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// Raised by KeywordEntry on each look-up message; take a reading before the calls under test and
// compare the difference.
int gLookUps = 0;

// Answers message 22 for "magic", and message 7 by making "$" a word character.
OSErr KeywordEntry(XQLMParamBlock* block, const XQLMCallbackBlock*, void*) {
    switch (block->message) {
    case kXQLMMessageInit:
        return noErr;
    case kXQLMMessageLookUpKeyword:
        ++gLookUps;
        // A null run kind means the word is no keyword. The comparison has no options set, so
        // "Magic" would not match even for a case-insensitive module.
        block->data.lookUpKeyword.runKind =
            CFStringCompare(block->data.lookUpKeyword.word, CFSTR("magic"), 0) == kCFCompareEqualTo
                ? NSSTR("com.orvane.xqlm.indexed-symbol")
                : nullptr;
        return noErr;
    case kXQLMMessageWordCharacters:
        // One entry of the table is changed and the others stay as the caller filled them, so the
        // result mixes the module's answer with the defaults.
        block->data.wordCharacters.table[UInt8('$')] = 'a';
        return noErr;
    default:
        return paramErr;
    }
}

NSDictionary* KeywordList(const char* kind, std::initializer_list<const char*> words) {
    NSMutableArray* list = NSMutableArray::array();
    for (const char* word : words)
        list->addObject(S(word));
    NSMutableDictionary* entry = NSMutableDictionary::dictionary();
    entry->setObject(S(kind), S("RunKind"));
    entry->setObject(list, S("Keywords"));
    return entry;
}

// The list kinds differ on purpose: a wrong kind in a result shows that the word was found in the
// wrong place.
std::unique_ptr<CPlugInLanguageModule> MakeModule(bool caseSensitive) {
    NSMutableDictionary* plist = NSMutableDictionary::dictionary();
    plist->setObject(S("Kw"), S("XQLMLanguageCode"));
    plist->setObject(S("Keyword Test"), S("XQLMLanguageDisplayName"));
    plist->setObject(NSNumber::numberWithBool(caseSensitive), S("XQLMIsCaseSensitive"));
    plist->setObject(S("//"), S("XQLMCommentPrefixDefault"));
    plist->setObject(NSArray::arrayWithObjects(KeywordList("com.orvane.xqlm.keyword", {"if", "else"}),
                                               KeywordList("com.orvane.xqlm.predefined-symbol", {"print"})),
                     S("XQLMKeywords"));
    NSMutableDictionary* pattern = NSMutableDictionary::dictionary();
    pattern->setObject(S("com.orvane.xqlm.number"), S("RunKind"));
    // The blank and the "# digits" remark are part of the pattern text. "123" can match only if
    // the pattern is compiled in the mode that ignores blanks and comments.
    pattern->setObject(S("[0-9]+ # digits"), S("Pattern"));
    plist->setObject(NSArray::arrayWithObject(pattern), S("XQLMKeywordPatterns"));
    NSMutableDictionary* suffix = NSMutableDictionary::dictionary();
    suffix->setObject(S(".kwt"), S("XQLMLanguageSuffix"));
    plist->setObject(NSArray::arrayWithObject(suffix), S("XQLMSuffixMap"));
    return std::make_unique<CPlugInLanguageModule>('Kw  ', &KeywordEntry, plist);
}

TEST(ModuleKeywordTest, WordsAreFoundInTheListsCustomKeywordsPatternsAndLastTheModule) {
    auto module = MakeModule(false);
    // The text is split into lines. The "-*-" header line and the empty line must not become
    // keywords, while "foo" and "bar" do.
    module->AddCustomKeywords(NSArray::arrayWithObject(S("-*- mode: kw -*-\nfoo\n\nbar\n")));
    struct Row {
        const char* word;
        const char* kind;  // null: none
    };
    // "12a" has to fail although "12" fits the pattern, because a pattern must cover the whole
    // word. "IF" is found since this module ignores case.
    const Row rows[] = {
        {"if", "com.orvane.xqlm.keyword"},         {"IF", "com.orvane.xqlm.keyword"},
        {"print", "com.orvane.xqlm.predefined-symbol"}, {"foo", "com.orvane.xqlm.keyword"},
        {"-*- mode: kw -*-", nullptr},             {"123", "com.orvane.xqlm.number"},
        {"12a", nullptr},                          {"magic", "com.orvane.xqlm.indexed-symbol"},
        {"", nullptr},
    };
    for (const Row& row : rows) {
        NSString* kind = module->LookUpKeyword(S(row.word));
        if (row.kind) {
            ASSERT_NE(kind, nullptr) << row.word;
            EXPECT_TRUE(kind->isEqualToString(S(row.kind))) << row.word;
        } else {
            EXPECT_EQ(kind, nullptr) << row.word;
        }
    }
    // Words only the module answers are asked again every time.
    int before = gLookUps;
    module->LookUpKeyword(S("magic"));
    module->LookUpKeyword(S("magic"));
    EXPECT_EQ(gLookUps, before + 2);

    auto sensitive = MakeModule(true);
    // "IF" passes the lists, the pattern and the entry function without a match, so the answer is
    // null.
    EXPECT_EQ(sensitive->LookUpKeyword(S("IF")), nullptr);
    EXPECT_NE(sensitive->LookUpKeyword(S("if")), nullptr);
}

TEST(ModuleKeywordTest, WordCharactersComeFromTheModulesShortTableOverTheDefaults) {
    auto module = MakeModule(false);
    // The array starts uninitialised, with one entry for each UTF-16 unit, so the values checked
    // below must have been written by the copy.
    std::unique_ptr<UInt8[]> table(new UInt8[65536]);
    module->CopyWordCharacters(table.get(), 0);
    EXPECT_EQ(table['$'], 'a');
    EXPECT_EQ(table['_'], 'a');
    EXPECT_EQ(table['x'], 'a');
    EXPECT_EQ(table[0x00e9], 'a');  // é, Mac OS Roman 0x8e
    EXPECT_EQ(table['-'], '-');
    EXPECT_EQ(table[0x4e00], 'a');  // alphanumeric beyond Mac OS Roman
    auto extension = Adopt(module->CopyPreferredFilenameExtension());
    ASSERT_TRUE(extension);
    // The suffix map says ".kwt"; the preferred extension comes back without its dot.
    EXPECT_TRUE(extension->isEqualToString(S("kwt")));
    // A language's own key is the base key, an underscore and more text. "CommentPrefixX" begins
    // with the base key but lacks the underscore.
    EXPECT_TRUE(module->IsLanguageSpecificPreferenceKey(CFSTR("CommentPrefix_Keyword Test"), CFSTR("CommentPrefix")));
    EXPECT_FALSE(module->IsLanguageSpecificPreferenceKey(CFSTR("CommentPrefixX"), CFSTR("CommentPrefix")));
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    for (const char* key : {"CommentPrefix_Keyword Test", "CommentPrefix_Keyword Test_Factory"}) {
        // The cast gives null both for a missing value and for one that is not a string, so the
        // assertion below catches either.
        auto* value = dynamic_cast<NSString*>(defaults->objectForKey(S(key)));
        ASSERT_NE(value, nullptr) << key;
        EXPECT_TRUE(value->isEqualToString(S("//")));
    }
}

}  // namespace
