/*
 * Checks how Emacs variables are written: a block made from a record of display properties, a
 * coding entry put into the block a text already has, and comment marks set around a finished
 * block. The first two tests also feed the result back to the reading functions, so writer and
 * reader have to agree. Strings made along the way are owned by the tests and released there.
 */
#include "DocumentsTestSupport.h"
#include "documents/EmacsVariables.h"
#include "documents/TextEncodings.h"
#include "scripting/CAERecord.h"

#include <gtest/gtest.h>

namespace {

std::string Str(CFStringRef s) { return s ? CFStringGetUTF8(s) : std::string("(null)"); }

std::string Block(UInt32 flags, const CAERecord& record) {
    // Starts as something other than noErr, so the call has to set it.
    OSStatus err = 1;
    CFStringRef block = CreateEmacsVariablesBlock(flags, &record, &err);
    EXPECT_EQ(err, noErr);
    std::string out = Str(block);
    if (block)
        CFRelease(block);
    return out;
}

TEST(EmacsBlocks, WrittenFromDisplayPropertiesAndReadBack) {
    CAETempRecord record;
    record.PutBoolean('AuEx', true, 0);
    record.PutBoolean('SfWr', true, 0);
    record.PutEnum('WrMd', 'WrCh', 0);
    record.PutSInt16('ChWd', 72, 0);
    record.PutBoolean('Lin#', false, 0);
    record.PutCFString('ptxf', CFSTR("DejaVu Sans Mono"), 0);
    record.PutSInt16('ptps', 0, 0);  // zero: left out
    record.PutSInt16('TabW', 4, 0);

    // The flags pick the form as well as the groups of entries. With the end flag the entries
    // stand one to a line in a Local Variables block; without it, as in the next check, they share
    // one mode line.
    EXPECT_EQ(Block(kEmacsBlockAtEnd | kEmacsBlockEditorOptions | kEmacsBlockDisplayOptions | kEmacsBlockFontAndTabs,
                    record),
              "\n\nLocal Variables:\nx-auto-expand-tabs: true\nx-soft-wrap-text: true\nx-soft-wrap-mode: "
              "CharacterWidth\nx-soft-wrap-limit: 72\nx-show-line-numbers: false\nx-font-name: DejaVu Sans Mono\n"
              "tab-width: 4\nEnd:\n");
    EXPECT_EQ(Block(kEmacsBlockFontAndTabs, record), "-*- x-font-name: DejaVu Sans Mono; tab-width: 4 -*-\n");

    // Soft wrap off: neither the mode nor the limit; window width: no limit.
    record.PutBoolean('SfWr', false, 0);
    EXPECT_EQ(Block(kEmacsBlockEditorOptions, record), "-*- x-auto-expand-tabs: true; x-soft-wrap-text: false -*-\n");
    record.PutBoolean('SfWr', true, 0);
    record.PutEnum('WrMd', 'WrWn', 0);
    EXPECT_EQ(Block(kEmacsBlockEditorOptions, record),
              "-*- x-auto-expand-tabs: true; x-soft-wrap-text: true; x-soft-wrap-mode: WindowWidth -*-\n");

    // Read back into an empty record.
    CFStringRef text = CFStringCreateWithUTF8("int main();\n" + Block(kEmacsBlockAtEnd | 15, record));
    CAETempRecord applied;
    ApplyEmacsVariables(text, &applied);
    CFRelease(text);
    EXPECT_TRUE(applied.GetBoolean('AuEx', false, kAEFlagQuiet));
    EXPECT_EQ(applied.GetEnum('WrMd', 0, kAEFlagQuiet), OSType('WrWn'));
    EXPECT_EQ(applied.GetSInt16('TabW', 0, kAEFlagQuiet), 4);
    CFStringRef font = applied.CopyCFString('ptxf', kAEFlagQuiet);
    EXPECT_EQ(Str(font), "DejaVu Sans Mono");
    if (font)
        CFRelease(font);
    // The zero size was not written, so reading back makes no key for it.
    EXPECT_FALSE(applied.HasKey('ptps'));

    OSStatus err = noErr;
    EXPECT_EQ(CreateEmacsVariablesBlock(1, nullptr, &err), nullptr);
    EXPECT_EQ(err, paramErr);
}

TEST(EmacsBlocks, CodingEntryReplacesOrJoinsTheExistingBlock) {
    // Start and length give the stretch of text the new block replaces. In the first case it
    // begins after the comment mark and a space, at 3, and runs for 32 characters through the
    // closing marker, so the comment marks stay. A bare c comes back as mode: c. In a text without
    // a block, start is -1 and length 0.
    struct Case {
        const char* text;
        TextEncoding encoding;
        const char* block;
        int start;
        int length;
    } cases[] = {
        {"/* -*- mode: c; coding: latin-1 -*- */\nx", 'utf8', "-*- mode: c; coding: utf-8-with-signature -*-", 3, 32},
        {"-*- c -*-\n", 0x0A01, "-*- mode: c; coding: shift_jis -*-", 0, 9},
        {"text\n# Local Variables:\n# tab-width: 4\n# coding: koi8-r\n# End:\n", 0x0201,
         "# Local Variables:\n# tab-width: 4\n# coding: iso-8859-1\n# End:", 5, 57},
        {"plain text\n", '61nb', "-*- coding: utf-16le -*-", -1, 0},
    };
    for (const auto& c : cases) {
        CFStringRef text = CFStringCreateWithUTF8(c.text);
        // No case expects 99, so both numbers have to be written, even when no block is found.
        int range[2] = {99, 99};
        CFStringRef block = CopyEmacsBlockWithCoding(nullptr, text, c.encoding, range);
        EXPECT_EQ(Str(block), c.block) << c.text;
        EXPECT_EQ(range[0], c.start) << c.text;
        EXPECT_EQ(range[1], c.length) << c.text;
        // The new block names the encoding when read again.
        TextEncoding read = 0;
        EXPECT_TRUE(FindEmacsCodingVariable(block, &read));
        EXPECT_EQ(read, c.encoding == 0x0201 ? 0x0201u : c.encoding);
        if (block)
            CFRelease(block);
        CFRelease(text);
    }
}

TEST(EmacsBlocks, CommentBlocks) {
    // With both markers the text goes between them on lines of its own, and a missing last line
    // break is added. With a null suffix the prefix goes before each line, but not after the final
    // line break. A null prefix leaves the text as it is, even if there is a suffix.
    struct Case {
        const char* text;
        CFStringRef prefix;
        CFStringRef suffix;
        const char* result;
    } cases[] = {
        {"a: 1\nb: 2\n", CFSTR("<!--"), CFSTR("-->"), "<!--\na: 1\nb: 2\n-->"},
        {"a: 1", CFSTR("/*"), CFSTR("*/"), "/*\na: 1\n*/"},
        {"a: 1\nb: 2\n", CFSTR("# "), nullptr, "# a: 1\n# b: 2\n"},
        {"a: 1\nb: 2", CFSTR("// "), CFSTR(""), "// a: 1\n// b: 2"},
        {"a: 1\n", nullptr, CFSTR("*/"), "a: 1\n"},
    };
    for (const auto& c : cases) {
        CFStringRef text = CFStringCreateWithUTF8(c.text);
        CFStringRef commented = CommentBlockWithMarkers(text, c.prefix, c.suffix);
        EXPECT_EQ(Str(commented), c.result);
        // The result is released apart from the input, also where the text comes back the same.
        CFRelease(commented);
        CFRelease(text);
    }
    // Without a preference store the text comes back unchanged.
    CFStringRef same = CommentBlockForLanguage(CFSTR("x\n"), 'C   ');
    EXPECT_EQ(Str(same), "x\n");
    CFRelease(same);
}

}  // namespace
