/*
 * Checks how a storage turns the function list of a language module into a menu: the order,
 * separators, marks, hidden entries and the number of the current item. A stand-alone module
 * reports a fixed list, so the offsets in the tests refer to that list and not to anything parsed
 * from the text. The fixture installs the module through the global resolver, then sets the text
 * and the language, and undoes the shared settings afterwards. Build fills the menu from empty and
 * ReadBack turns it into items that can be compared.
 */
#include "TextStorageTestSupport.h"

#include "HIToolbox/Menus.h"
#include "foundation/CPrefManager.h"

#include <gtest/gtest.h>

namespace {

// The code of a bullet character. An entry with this kind must show it as the item's mark, while
// the small kinds 1 and 6 give noMark.
constexpr UInt32 kBulletKind = 0x2022;

// A module reporting a fixed list: nested functions, a prototype, a comment
// call-out, a separator, an entry with a mark kind and one include.
class MenuModule final : public CLanguageModule {
public:
    OSType GetLanguageCode() const override { return 'Menu'; }
    // Announces function scanning and no folds, which is why the fold and run methods below can do
    // nothing.
    UInt32 GetFeatures() const override { return kXQLMScansFunctions; }
    OSErr ScanFunctions(CTextStorage*, UInt32, VArray<XQLMProcInfo>* functions, XQLMTokenBuffer* tokens,
                        CFoldList*) override {
        // Holds the entries from proto to Marked, so an offset inside one of those lies in at
        // least two entries and the innermost has to be chosen.
        Add(functions, tokens, u"zeta", 0, 100, 1, 0);
        // The flag 0x1 is what sets this entry apart from the ordinary ones: it appears only with
        // the preference for prototypes.
        Add(functions, tokens, u"proto", 5, 8, 1, 0x1);
        Add(functions, tokens, u"alpha", 10, 30, 1, 0);
        Add(functions, tokens, u" - ", 40, 41, kXQLMProcKindSeparator, 0);
        Add(functions, tokens, u"Beta", 50, 90, 1, 0);
        // Kind 6 is hidden unless the call-out preference is on. It lies inside Beta, so Beta
        // takes its place as the current item while it is hidden.
        Add(functions, tokens, u"TODO: fix", 60, 62, 6, 0);
        Add(functions, tokens, u"Marked", 92, 95, kBulletKind, 0);
        // Covers the same seven units, 102 to 109, that SetUp writes into the text, and lies
        // behind the end of zeta.
        Add(functions, tokens, u"stdio.h", 102, 109, kXQLMProcKindQuotedInclude, 0);
        return noErr;
    }
    OSErr ScanFoldRanges(CTextStorage*, CFoldList*) override { return noErr; }
    OSErr CalculateAllRuns(CTextStorage*, RunArray**) override { return noErr; }
    OSErr RecalculateRuns(SInt32, SInt32 newLength, SInt32 editOffset, CTextStorage*, RunArray**,
                          SInt32* endOffset) override {
        *endOffset = editOffset + newLength;
        return noErr;
    }
    // There are no embedded languages here, so the outputs stay untouched and false is returned
    // for each offset.
    bool GetRunAtOffset(const RunArray*, SInt32, OSType*, CFStringRef*, SInt32*, SInt32*) const override {
        return false;
    }
    void DisposeRuns(RunArray**) override {}
    bool IsLanguageSpecificPreferenceKey(CFStringRef, CFStringRef) const override { return false; }
    NSString* CopyLinePattern(SInt32, OSType, bool) override { return nullptr; }

private:
    // The name goes into the token buffer first, because that call fills in nameOffset; appending
    // the entry before it would store the wrong offset. The values in braces are positional and
    // must follow the field order of XQLMProcInfo. A failed ASSERT leaves just this function, so
    // the entry would be missing while the scan goes on.
    static void Add(VArray<XQLMProcInfo>* functions, XQLMTokenBuffer* tokens, const std::u16string& name, UInt32 start,
                    UInt32 end, UInt32 kind, UInt32 flags) {
        XQLMProcInfo entry{start, end, start, end, start, 0, kind, flags, 0, static_cast<UInt32>(name.size())};
        ASSERT_EQ(XQLMTokenBufferAppend(tokens, reinterpret_cast<const UniChar*>(name.data()),
                                        static_cast<UInt32>(name.size()), &entry.nameOffset),
                  noErr);
        functions->AppendItem(entry);
    }
};

// Has static lifetime because the resolver hands out its address and storages go on using it.
MenuModule gMenuModule;
CLanguageModule* ResolveMenuModule(OSType code) { return code == 'Menu' ? &gMenuModule : nullptr; }

// One item read back: its text, or "---" for a separator, with its mark.
struct Item {
    // The module names its separator " - ", so the three dashes can only come from ReadBack.
    std::u16string text;
    CharParameter mark;
    bool operator==(const Item&) const = default;
};

// Menu items are numbered from 1. The mark starts at -1 so that one left unwritten differs from
// noMark, and a separator must be recognised both by the query and by its attribute.
std::vector<Item> ReadBack(MenuRef menu) {
    std::vector<Item> items;
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        CharParameter mark = -1;
        GetItemMark(menu, i, &mark);
        MenuItemAttributes attributes = 0;
        GetMenuItemAttributes(menu, i, &attributes);
        if (IsMenuItemSeparator(menu, i)) {
            EXPECT_TRUE(attributes & kMenuItemAttrSeparator);
            items.push_back({u"---", mark});
            continue;
        }
        CFStringRef text = nullptr;
        EXPECT_EQ(CopyMenuItemTextAsCFString(menu, i, &text), noErr);
        items.push_back({ToU16(text), mark});
        if (text)
            CFRelease(text);
    }
    return items;
}

// Each test gets its own storage and menu, but the resolver and the preferences are shared by the
// process. The resolver has to be set before SetLanguage, which looks the code 'Menu' up through
// it.
class FunctionMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageModuleResolver(&ResolveMenuModule);
        ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        prefs = CPrefManager::Shared();
        storage = CTextStorage::Create(nullptr);
        // 120 units reach past the last entry, which ends at 109. Seven units are replaced by
        // seven, so the length stays.
        std::u16string text(120, u' ');
        text.replace(102, 7, u"stdio.h");
        CFStringRef string = MakeString(text);
        storage->SetText(string);
        CFRelease(string);
        storage->SetLanguage('Menu', true);
        ASSERT_EQ(CreateNewMenu(1, 0, &menu), noErr);
    }
    // Preferences outlive the fixture. Removing the keys here keeps a test that turned one on from
    // changing the menus of the next.
    void TearDown() override {
        ReleaseMenu(menu);
        for (CFStringRef key : {CFSTR("FunctionMenuSortItemsByName"), CFSTR("FunctionMenuShowFunctionPrototypes"),
                                CFSTR("FunctionMenuShowCommentCallouts")})
            prefs->RemovePref(key);
        SetLanguageModuleResolver(nullptr);
    }
    // The storage appends to whatever the menu holds, so it is emptied first; this also makes
    // current count from 1 for the items just built.
    std::vector<Item> Build(bool includes, bool functions, int offset, SInt16* current, bool byName) {
        DeleteMenuItems(menu, 1, CountMenuItems(menu));
        EXPECT_EQ(storage->BuildFunctionMenuInOrder(includes, functions, menu, current, offset, byName), noErr);
        return ReadBack(menu);
    }
    // No order is passed to the call: the list follows the one used by the Build before it. A
    // separator has no name and reads as "<null>".
    std::vector<std::u16string> DisplayOrder() {
        VArray<XQLMProcInfo> entries;
        EXPECT_EQ(storage->CopyFunctionListInDisplayOrder(&entries), noErr);
        std::vector<std::u16string> names;
        for (SInt32 i = 0; i < entries.GetCount(); ++i)
            names.push_back(ToU16(storage->CopyFunctionName(entries.GetItemAt(i))));
        return names;
    }

    // Declared first and so destroyed last, as members go in reverse order; it outlives the
    // storage.
    NSAutoreleasePool pool;
    CPrefManager* prefs = nullptr;
    SmartPtr<CTextStorage> storage;
    MenuRef menu = nullptr;
};

TEST_F(FunctionMenuTest, PositionOrderWithSeparatorsMarksAndTheCurrentItem) {
    SInt16 current = -1;
    // Offset 20 lies in zeta (0 to 100) and in alpha (10 to 30). The prototype and the call-out
    // are left out because their preferences are not set.
    EXPECT_EQ(Build(false, true, 20, &current, false),
              (std::vector<Item>{{u"zeta", noMark},
                                 {u"alpha", noMark},
                                 {u"---", noMark},
                                 {u"Beta", noMark},
                                 {u"Marked", static_cast<CharParameter>(kBulletKind)}}));
    EXPECT_EQ(current, 2);  // the innermost entry holding the offset
    EXPECT_EQ(DisplayOrder(), (std::vector<std::u16string>{u"zeta", u"alpha", u"<null>", u"Beta", u"Marked"}));

    // Ends are exclusive: 94 is in Marked, but 95 falls back to zeta and 100 is in nothing, giving
    // 0. At 60 the hidden call-out is passed over for Beta, item 4. At 40 the separator is passed
    // over for zeta, though separators do count in the numbering.
    struct Row {
        int offset;
        SInt16 item;
    } rows[] = {{60, 4}, {95, 1}, {94, 5}, {40, 1}, {100, 0}, {-1, 0}};
    for (const Row& row : rows) {
        Build(false, true, row.offset, &current, false);
        EXPECT_EQ(current, row.item) << row.offset;
    }
}

TEST_F(FunctionMenuTest, NameOrderHasNoSeparators) {
    SInt16 current = -1;
    // Case is ignored in sorting: by character codes, Beta and Marked would come before alpha. The
    // current entry is still alpha, now item 1.
    EXPECT_EQ(Build(false, true, 20, &current, true),
              (std::vector<Item>{{u"alpha", noMark},
                                 {u"Beta", noMark},
                                 {u"Marked", static_cast<CharParameter>(kBulletKind)},
                                 {u"zeta", noMark}}));
    EXPECT_EQ(current, 1);
    EXPECT_EQ(DisplayOrder(), (std::vector<std::u16string>{u"alpha", u"Beta", u"Marked", u"zeta"}));

    // The preference chooses the order of the plain call (no Shift is held here).
    prefs->SetBoolean(CFSTR("FunctionMenuSortItemsByName"), true);
    DeleteMenuItems(menu, 1, CountMenuItems(menu));
    ASSERT_EQ(storage->BuildFunctionMenu(false, true, menu, &current, 0), noErr);
    // The first item is enough to tell the order: alpha leads by name and zeta by position.
    EXPECT_EQ(ReadBack(menu).front().text, u"alpha");
    prefs->SetBoolean(CFSTR("FunctionMenuSortItemsByName"), false);
    DeleteMenuItems(menu, 1, CountMenuItems(menu));
    ASSERT_EQ(storage->BuildFunctionMenu(false, true, menu, &current, 0), noErr);
    EXPECT_EQ(ReadBack(menu).front().text, u"zeta");
}

TEST_F(FunctionMenuTest, PrototypesAndCalloutsShowWithTheirPreferences) {
    prefs->SetBoolean(CFSTR("FunctionMenuShowFunctionPrototypes"), true);
    prefs->SetBoolean(CFSTR("FunctionMenuShowCommentCallouts"), true);
    SInt16 current = -1;
    // Offset 61 lies in zeta, Beta and the call-out from 60 to 62. Now that the call-out is shown
    // it is the innermost, as item 6 with the separator counted.
    EXPECT_EQ(Build(false, true, 61, &current, false),
              (std::vector<Item>{{u"zeta", noMark},
                                 {u"proto", noMark},
                                 {u"alpha", noMark},
                                 {u"---", noMark},
                                 {u"Beta", noMark},
                                 {u"TODO: fix", noMark},
                                 {u"Marked", static_cast<CharParameter>(kBulletKind)}}));
    EXPECT_EQ(current, 6);
}

TEST_F(FunctionMenuTest, IncludesComeFirstAndTheMenuIsAppendedTo) {
    AppendMenuItemTextWithCFString(menu, CFSTR("Existing"), 0, 0, nullptr);
    SInt16 current = -1;
    // Called directly, since Build would delete the item already there.
    ASSERT_EQ(storage->BuildFunctionMenuInOrder(true, true, menu, &current, 12, false), noErr);
    std::vector<Item> items = ReadBack(menu);
    // One existing item, one include and five function entries, the separator among them. It is an
    // ASSERT because the items are indexed next.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0].text, u"Existing");
    EXPECT_EQ(items[1].text, u"stdio.h");
    EXPECT_EQ(items[2].text, u"zeta");
    EXPECT_EQ(current, 4);  // alpha, counted in the whole menu

    DeleteMenuItems(menu, 1, CountMenuItems(menu));
    EXPECT_EQ(Build(true, false, 0, &current, false), (std::vector<Item>{{u"stdio.h", noMark}}));
    // Offset 0 is inside zeta, but functions were not asked for, so no item can be current.
    EXPECT_EQ(current, 0);
    EXPECT_EQ(storage->BuildFunctionMenuInOrder(true, true, nullptr, &current, 0, false), paramErr);
}

}  // namespace
