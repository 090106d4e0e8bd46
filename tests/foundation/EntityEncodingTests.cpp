#include "foundation/EntityEncoding.h"

#include "CoreFoundation/CFNumber.h"
#include "Dispatch/Dispatch.h"
#include "foundation/VBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

std::u16string Decoded(const std::u16string& text, NSUInteger options) {
    NSString* result = EntityEncoding::stringWithEntitiesDecoded(NSStringWithU16(text), options);
    return result ? std::u16string(result->view()) : u"<nil>";
}

std::u16string Encoded(const std::u16string& text, UInt8 options, int method) {
    NSString* result = EntityEncoding::stringFromCharactersWithEntitiesEncoded(text.data(), text.size(), options, method);
    return result ? std::u16string(result->view()) : u"<nil>";
}

TEST(EntityTable, LoadsTheResourceIntoLookupAndListRecords) {
    NSAutoreleasePool pool;
    EntityTable* table = GetEntityTable();
    ASSERT_TRUE(table);
    NSArray* list = GetEntityList();
    ASSERT_TRUE(list);
    EXPECT_GT(list->count(), 200u);
    EXPECT_EQ(static_cast<NSUInteger>(table->GetLookup()->count()), list->count());

    auto* record = NSDynamicCast<NSDictionary>(table->GetLookup()->objectForKey(NSNumber::numberWithUnsignedShort(233)));
    ASSERT_TRUE(record);
    auto string = [&](NSDictionary* r, NSString* key) { return std::u16string(NSDynamicCast<NSString>(r->objectForKey(key))->view()); };
    EXPECT_EQ(string(record, kEntityCharacterStringKey), u"\u00E9");
    EXPECT_EQ(string(record, kEntityNameStringKey), u"&eacute;");
    EXPECT_EQ(string(record, kEntityDecimalStringKey), u"&#233;");
    EXPECT_EQ(string(record, kEntityHexStringKey), u"&#xE9;");

    // List records carry the bare numbers.
    bool sawEacute = false;
    for (NSUInteger i = 0; i < list->count(); ++i) {
        auto* item = NSDynamicCast<NSDictionary>(list->objectAtIndex(i));
        ASSERT_TRUE(item);
        if (string(item, kEntityNameStringKey) == u"&eacute;") {
            sawEacute = true;
            EXPECT_EQ(string(item, kEntityDecimalStringKey), u"233");
            EXPECT_EQ(string(item, kEntityHexStringKey), u"E9");
        }
    }
    EXPECT_TRUE(sawEacute);
}

TEST(EntityTable, AnswersEntitiesByMethodAndCharactersByEntity) {
    NSAutoreleasePool pool;
    EntityTable* table = GetEntityTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(std::u16string(table->EntityForCharacter('&', kEntityMethodNamed, false)->view()), u"&amp;");
    EXPECT_EQ(std::u16string(table->EntityForCharacter('&', kEntityMethodHexadecimal, false)->view()), u"&#x26;");
    EXPECT_EQ(std::u16string(table->EntityForCharacter('&', kEntityMethodDecimal, false)->view()), u"&#38;");
    EXPECT_EQ(std::u16string(table->EntityForCharacter('&', 7, false)->view()), u"&#38;");
    EXPECT_EQ(table->EntityForCharacter(0x0080, kEntityMethodNamed, false), nullptr);
    EXPECT_EQ(std::u16string(table->EntityForCharacter(0x0080, kEntityMethodNamed, true)->view()), u"&#x80;");

    const struct {
        const char16_t* entity;
        UniChar character;
    } cases[] = {
        {u"&amp;", '&'},       {u"&AMP;", 0},         {u"&#38;", '&'},     {u"&#x26;", '&'},
        {u"&#X26;", '&'},      {u"&#x41;", 'A'},      {u"&#65;", 'A'},     {u"&#X41;", 0},  // 'A' is not in the table
        {u"&#x10000;", 0},     {u"&#0;", 0},          {u"&#x;", 0},        {u"&#6x5;", 0},
        {u"&nosuch;", 0},      {u"&euro;", 0x20AC},   {u"&#xffff;", 0xFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table->CharacterForEntity(NSStringWithU16(c.entity)), c.character) << std::string(c.entity, c.entity + std::char_traits<char16_t>::length(c.entity));
}

TEST(EntityEncoding, DecodesNamedDecimalAndHexadecimalEntities) {
    NSAutoreleasePool pool;
    const struct {
        std::u16string in;
        NSUInteger options;
        std::u16string out;
    } cases[] = {
        {u"a &amp b", 0, u"a & b"},
        {u"a &amp b", kEntityDecodeStrict, u"a &amp b"},
        {u"&#65;&#x41;", 0, u"AA"},
        {u"&#X41;", 0, u"&#X41;"},
        {u"&#x10000;", 0, u"&#x10000;"},
        {u"tail &", 0, u"tail &"},
        {u"tail &amp", 0, u"tail &amp"},  // the end of the text is no entity end
        {u"&lt;p&gt; &eacute;t&eacute;", 0, u"<p> \u00E9t\u00E9"},
        {u"&amp;lt;", 0, u"&lt;"},  // decoded once
        {u"&&amp;", 0, u"&&"},
        {u"&unknown; stays", 0, u"&unknown; stays"},
        {u"x&nbsp\ty", 0, u"x\u00A0\ty"},
        {u"", 0, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decoded(c.in, c.options), c.out);
}

TEST(EntityEncoding, EncodesByOptionsAndMethod) {
    NSAutoreleasePool pool;
    const struct {
        std::u16string in;
        UInt8 options;
        int method;
        std::u16string out;
    } cases[] = {
        {u"<a & b>", kEntityEncodeAngleBrackets | kEntityEncodeAmpersands, kEntityMethodNamed, u"&lt;a &amp; b&gt;"},
        {u"<a & b>", 0, kEntityMethodNamed, u"<a & b>"},
        {u"&amp; &#38; &#x26; &#; &x;", kEntityEncodeAmpersands, kEntityMethodNamed, u"&amp; &#38; &#x26; &#; &amp;x;"},
        {u"a&b;", kEntityEncodeAmpersands, kEntityMethodNamed, u"a&amp;b;"},  // one letter is no name
        {u"x&;", kEntityEncodeAmpersands, kEntityMethodNamed, u"x&amp;;"},    // in the last two positions
        {u"\u0080", 0, kEntityMethodNamed, u"&#x80;"},
        {u"\u00E9\u20AC", 0, kEntityMethodNamed, u"&eacute;&euro;"},
        {u"\u00E9\u20AC", 0, kEntityMethodDecimal, u"&#233;&#8364;"},
        {u"\u00E9\u20AC", 0, kEntityMethodHexadecimal, u"&#xE9;&#x20AC;"},
        {u"\u00E9\u20AC", kEntityKeepLatin1, kEntityMethodNamed, u"\u00E9\u20AC"},
        {u"\u00E9\u20AC\u4E00", kEntityKeepLatin1 | kEntityEncodeAboveLatin1, kEntityMethodNamed, u"\u00E9&euro;&#x4E00;"},
        {u"a\u00A0b", kEntityKeepLatin1, kEntityMethodNamed, u"a&nbsp;b"},
        {u"\"quoted\" 'text'", 0xFF, kEntityMethodNamed, u"\"quoted\" 'text'"},
        {u"", 0, kEntityMethodNamed, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encoded(c.in, c.options, c.method), c.out);
}

TEST(EntityEncoding, TestModeFindsTheFirstCharacterToEncode) {
    NSAutoreleasePool pool;
    const struct {
        std::u16string in;
        UInt8 options;
        bool needs;
        UInt32 index;
    } cases[] = {
        {u"plain text", 0xFF, false, 0},
        {u"a > b", kEntityEncodeAngleBrackets, false, 0},  // ">" never counts in the test
        {u"a > b < c", kEntityEncodeAngleBrackets, true, 6},
        {u"caf\u00E9", 0, true, 3},
        {u"caf\u00E9", kEntityKeepLatin1, false, 0},
        {u"a\u00A0", kEntityKeepLatin1, false, 0},
        {u"a\u00A0", 0, true, 1},
        {u"x &amp; y & z", kEntityEncodeAmpersands, true, 10},
    };
    for (const auto& c : cases) {
        UInt32 index = 0;
        EXPECT_EQ(TextNeedsEntityEncoding(c.in.data(), static_cast<UInt32>(c.in.size()), c.options, &index), c.needs);
        if (c.needs) {
            EXPECT_EQ(index, c.index);
        }
    }

    std::u16string text = u"\u00E9";
    OSStatus err = noErr;
    EXPECT_EQ(EncodeEntities(1, text.data(), kEntityModeTest, kEntityMethodNamed, 0, nullptr, nullptr, &err), nullptr);
    EXPECT_EQ(err, paramErr);

    bool found = false;
    UInt32 last = 99;
    NSString* built = EncodeEntities(3, u"\u00E9a\u00E9", kEntityModeBuild, kEntityMethodNamed, 0, &found, &last, &err);
    ASSERT_TRUE(built);
    EXPECT_EQ(err, noErr);
    EXPECT_TRUE(found);
    EXPECT_EQ(last, 2u);
}

TEST(EntityEncoding, RoundTripsEveryCharacterOfTheTable) {
    NSAutoreleasePool pool;
    // Every character of the table, ASCII, and some the table lacks.
    std::u16string all;
    for (char16_t c = 1; c < 128; ++c)
        all.push_back(c);
    NSArray* list = GetEntityList();
    ASSERT_TRUE(list);
    for (NSUInteger i = 0; i < list->count(); ++i) {
        auto* item = NSDynamicCast<NSDictionary>(list->objectAtIndex(i));
        all += NSDynamicCast<NSString>(item->objectForKey(kEntityCharacterStringKey))->view();
    }
    all += u"\u0080\u0100\u4E00\uFFFD\uFFFF";
    for (int method : {kEntityMethodNamed, kEntityMethodDecimal, kEntityMethodHexadecimal}) {
        std::u16string encoded = Encoded(all, kEntityEncodeAngleBrackets | kEntityEncodeAmpersands, method);
        for (char16_t c : encoded)
            ASSERT_LE(c, 127) << "method " << method;
        EXPECT_EQ(Decoded(encoded, kEntityDecodeStrict), all) << "method " << method;
    }
}

TEST(EntityEncoding, WorksOnBuffersInPlace) {
    NSAutoreleasePool pool;
    VBuffer buffer(CFSTR("<b>caf\u00E9</b>"));
    ASSERT_EQ(VBufferEncodeEntities(&buffer, kEntityEncodeAngleBrackets, kEntityMethodNamed), noErr);
    EXPECT_EQ(std::u16string(buffer.GetString()->view()), u"&lt;b&gt;caf&eacute;&lt;/b&gt;");
    ASSERT_EQ(VBufferDecodeEntities(&buffer, 0), noErr);
    EXPECT_EQ(std::u16string(buffer.GetString()->view()), u"<b>caf\u00E9</b>");

    VBuffer unchanged(CFSTR("nothing to do"));
    ASSERT_EQ(VBufferEncodeEntities(&unchanged, 0xFF, kEntityMethodNamed), noErr);
    EXPECT_EQ(std::u16string(unchanged.GetString()->view()), u"nothing to do");
}

TEST(EntityEncoding, TheFirstUseFromManyThreadsLoadsOneTable) {
    std::atomic<EntityTable*> seen[8] = {};
    dispatch_apply(8, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [&](size_t i) { seen[i] = GetEntityTable(); });
    for (auto& table : seen)
        EXPECT_EQ(table.load(), seen[0].load());
    EXPECT_TRUE(seen[0].load());
}

}  // namespace
