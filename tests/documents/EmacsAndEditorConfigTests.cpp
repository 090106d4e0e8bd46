/*
 * Checks two sources of settings for a text file: variables written in the text in the Emacs
 * manner, and .editorconfig files in its folder and the folders above. The Emacs tests run tables
 * of short texts through the lookup and compare the value or encoding found. The EditorConfig test
 * builds a small folder tree and asks for one key at a time, as a string or a number. Those
 * settings sit behind static functions, so the test shuts them down when it is done.
 */
#include "DocumentsTestSupport.h"
#include "documents/EmacsVariables.h"
#include "documents/TextEncodings.h"
#include "documents/XQEditorConfig.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using doctest::URL;
using doctest::WriteFile;

namespace {

// Null becomes (none), so a missing variable can stand in the same table as a found one. The
// string found is owned here and released once its text is copied.
std::string Value(const std::u16string& text, const char16_t* name) {
    CFStringRef found = CopyEmacsVariableInCharacters(text, name);
    if (!found)
        return "(none)";
    std::string out = CFStringGetUTF8(found);
    CFRelease(found);
    return out;
}

TEST(EmacsVariables, ModeLinesAndLocalVariablesBlocks) {
    // A bare word between the markers counts as the mode, and names are found whatever their case,
    // as CODING shows. In a block, the comment marks around an entry and the quotes around its
    // value are dropped.
    struct Case {
        std::u16string text;
        const char16_t* name;
        const char* value;
    } cases[] = {
        {u"/* -*- mode: C++; coding: utf-8 -*- */\nint x;", u"mode", "C++"},
        {u"/* -*- mode: C++; coding: utf-8 -*- */\nint x;", u"CODING", "utf-8"},
        {u"#!/bin/sh\n# -*- sh -*-\necho", u"mode", "sh"},
        {u"line\nline\n# -*- sh -*-\n", u"mode", "(none)"},  // third line
        {u"text\n\n# Local Variables:\n# x-counterpart: \"other.h\"\n# End:\n", u"x-counterpart", "other.h"},
        {u"text\n/* Local Variables: */\n/* tab-width: 4 */\n/* End: */\n", u"tab-width", "4"},
        {u"text\n;; Local Variables:\n;; End:\n;; mode: lisp\n", u"mode", "(none)"},  // after End:
        {u"-*- mode: a -*-\n\nLocal Variables:\nmode: b\nEnd:\n", u"mode", "a"},  // mode line first
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.text, c.name), c.value) << std::string(c.text.begin(), c.text.end());

    // The block counts only within the last 3000 characters.
    std::u16string block = u"\nLocal Variables:\ncoding: latin-1\nEnd:\n";
    std::u16string near = std::u16string(5000, u'x') + block;
    // The block has 39 characters and starts at 5000, so near ends at 5039. With 3000 more, the
    // last 3000 characters begin at 5039, right after the block.
    std::u16string far = near + std::u16string(3000, u'y');
    TextEncoding encoding = 0;
    EXPECT_TRUE(FindEmacsCodingVariableInCharacters(near, &encoding));
    EXPECT_EQ(encoding, 0x0201u);
    EXPECT_FALSE(FindEmacsCodingVariableInCharacters(far, &encoding));
    // A failed search writes its result too: 0xFFFF replaces the 0x0201 left by the search before.
    EXPECT_EQ(encoding, 0xFFFFu);
}

TEST(EmacsVariables, CodingNamesInEmacsForm) {
    struct Case {
        const char16_t* text;
        TextEncoding encoding;
    } cases[] = {
        {u"-*- coding: utf-8-unix -*-", '08nb'},
        {u"-*- coding: utf-8-with-signature-dos -*-", 'utf8'},
        {u"-*- coding: utf-16le -*-", '61nb'},
        {u"-*- coding: mac-roman -*-", 0},
        {u"-*- coding: iso-8859-15 -*-", 0x020F},
        {u"-*- coding: shift_jis -*-", 0x0A01},
        {u"-*- coding: undecided -*-", 0xFFFF},
    };
    for (const auto& c : cases) {
        // No case expects 1, so a result left unwritten would show. Zero could not mark a failure,
        // since it is the valid answer for mac-roman.
        TextEncoding encoding = 1;
        EXPECT_EQ(FindEmacsCodingVariableInCharacters(c.text, &encoding), c.encoding != 0xFFFF);
        EXPECT_EQ(encoding, c.encoding);
    }
    EXPECT_EQ(CopyEmacsVariable(nullptr, CFSTR("mode")), nullptr);
}

TEST(EditorConfigSettings, SettingsOfTheFilesSection) {
    fs::path root = testsupport::MakeTemporaryFolder("ec");
    fs::create_directories(root / "sub");
    // Where two sections match, the later one wins: rules.mk takes 4 from the first section and
    // then tab from the second.
    WriteFile(root / ".editorconfig",
              "root = true\n[*]\nindent_style = space\nindent_size = 4\n[*.mk]\nindent_style = tab\n"
              "indent_size = tab\n[sub/**]\nx-soft-wrap-text = true\ncharset = utf-8-bom\n");
    // This file has no root = true, so the search goes on to the folder above: x.c gets its 2 here
    // and its charset there.
    WriteFile(root / "sub" / ".editorconfig", "[*.c]\nindent_size = 2\n");
    URL plain(root / "a.txt");
    URL make(root / "rules.mk");
    URL c(root / "sub" / "x.c");
    URL elsewhere("/nonexistent-folder/z.txt");

    EXPECT_EQ(CFStringGetUTF8(XQEditorConfig::stringValueForKey(const_cast<NSString*>(CFSTR("indent_style")),
                                                                const_cast<NSURL*>(static_cast<CFURLRef>(plain)))),
              "space");
    auto number = [](const char* key, const URL& url) -> long long {
        CFStringRef name = CFStringCreateWithUTF8(key);
        NSNumber* value = XQEditorConfig::numberValueForKey(const_cast<NSString*>(name),
                                                            const_cast<NSURL*>(static_cast<CFURLRef>(url)));
        CFRelease(name);
        // Stays -1 when there is no number for the key, a value that no section sets.
        long long out = -1;
        if (value)
            CFNumberGetValue(value, kCFNumberLongLongType, &out);
        return out;
    };
    auto string = [](const char* key, const URL& url) -> std::string {
        CFStringRef name = CFStringCreateWithUTF8(key);
        NSString* value = XQEditorConfig::stringValueForKey(const_cast<NSString*>(name),
                                                            const_cast<NSURL*>(static_cast<CFURLRef>(url)));
        CFRelease(name);
        return value ? CFStringGetUTF8(value) : "(nil)";
    };
    EXPECT_EQ(number("indent_size", plain), 4);
    // "indent_size = tab" without "tab_width": a string, not a number, and no tab width.
    EXPECT_EQ(string("indent_size", make), "tab");
    EXPECT_EQ(number("indent_size", make), -1);
    EXPECT_EQ(string("tab_width", make), "(nil)");
    EXPECT_EQ(number("indent_size", c), 2);  // the nearer file wins
    EXPECT_EQ(string("x-soft-wrap-text", c), "true");
    EXPECT_EQ(string("charset", c), "utf-8-bom");
    EXPECT_EQ(string("indent_size", elsewhere), "(nil)");

    // Inside a batch the settings are parsed once: a change to the file is
    // seen only after the batch.
    XQEditorConfig::performBatchOperation([&] {
        // This read has the settings parsed before the file changes. Without it the next read
        // could be the first one and find 8.
        EXPECT_EQ(number("indent_size", plain), 4);
        WriteFile(root / ".editorconfig", "root = true\n[*]\nindent_size = 8\n");
        EXPECT_EQ(number("indent_size", plain), 4);
    });
    EXPECT_EQ(number("indent_size", plain), 8);
    XQEditorConfig::shutdownEditorConfig();
}

}  // namespace
