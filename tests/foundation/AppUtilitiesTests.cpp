#include "TestSupport.h"
#include "foundation/AppUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

CFStringRef Text(const char* utf8) { return static_cast<CFStringRef>(CFAutorelease(CFStringCreateWithUTF8(utf8))); }

FSRef RefFor(const fs::path& path) {
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    return ref;
}

TEST(AppUtilities, MapsFunctionKeysToKeyCodes) {
    const UInt16 codes[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80};
    for (UInt16 n = 1; n <= 19; ++n) {
        EXPECT_EQ(KeyCodeForFunctionKey(n), codes[n - 1]) << n;
        EXPECT_EQ(FunctionKeyNumberForKeyCode(codes[n - 1]), n) << n;
    }
    EXPECT_EQ(KeyCodeForFunctionKey(20), 0);
    EXPECT_EQ(KeyCodeForFunctionKey(21), 0);
    EXPECT_EQ(KeyCodeForFunctionKey(0), 0);
    EXPECT_EQ(FunctionKeyNumberForKeyCode(0), 0);  // F20's "no key" is not a function key
    EXPECT_EQ(FunctionKeyNumberForKeyCode(36), 0);
}

TEST(AppUtilities, ComputesCRC16OfTheCCITTPolynomial) {
    const auto* digits = reinterpret_cast<const UInt8*>("123456789");
    UInt16 crc = 0xFFFF;
    CRC16Update(digits, 9, &crc);
    EXPECT_EQ(crc, 0x29B1);
    crc = 0;
    CRC16Update(digits, 9, &crc);
    EXPECT_EQ(crc, 0x31C3);
    UInt16 split = 0xFFFF;
    CRC16Update(digits, 4, &split);
    CRC16Update(digits + 4, 5, &split);
    EXPECT_EQ(split, 0x29B1);
    UInt16 unchanged = 0x1234;
    CRC16Update(digits, 0, &unchanged);
    EXPECT_EQ(unchanged, 0x1234);
}

TEST(AppUtilities, ConvertsMacRomanThroughTables) {
    ASSERT_EQ(InitMacRomanTables(), noErr);
    UInt8 bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<UInt8>(i);
    UniChar units[256];
    size_t consumed = 0, produced = 0;
    ASSERT_EQ(MacRomanToUTF16(bytes, 256, &consumed, units, sizeof units, &produced), noErr);
    EXPECT_EQ(consumed, 256u);
    EXPECT_EQ(produced, 512u);
    EXPECT_EQ(units[0x8E], 0x00E9);  // é
    EXPECT_EQ(units[0xD5], 0x2019);  // ’
    EXPECT_EQ(units[0xA5], 0x2022);  // •
    UInt8 back[256];
    ASSERT_EQ(UTF16ToMacRoman(units, sizeof units, &consumed, back, sizeof back, &produced, false), noErr);
    EXPECT_EQ(memcmp(back, bytes, 256), 0);

    // The output's room limits what is converted.
    ASSERT_EQ(MacRomanToUTF16(bytes, 256, &consumed, units, 7, &produced), noErr);
    EXPECT_EQ(consumed, 3u);
    EXPECT_EQ(produced, 6u);

    const UniChar snowman[] = {'a', 0x2603, 'b'};
    UInt8 out[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_EQ(UTF16ToMacRoman(snowman, sizeof snowman, &consumed, out, 3, &produced, false), -8754);
    EXPECT_EQ(consumed, 2u);
    EXPECT_EQ(produced, 1u);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(UTF16ToMacRoman(snowman, sizeof snowman, &consumed, out, 3, &produced, true), -8754);
    EXPECT_EQ(produced, 3u);
    EXPECT_EQ(out[1], 26);
    EXPECT_EQ(out[2], 'b');
}

TEST(AppUtilities, ClosesDescriptorsThroughTheGuard) {
    int none = -1;
    EXPECT_EQ(SyncAndCloseFileDescriptor(&none), -1);
    EXPECT_EQ(none, -1);
    auto folder = testsupport::MakeTemporaryFolder("fd");
    for (int flags : {O_WRONLY | O_CREAT, O_RDONLY}) {
        int fd = open((folder / "file").c_str(), flags, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(SyncAndCloseFileDescriptor(&fd), 0);
        EXPECT_EQ(fd, -1);
    }
}

TEST(AppUtilities, ReadsTheUTCClockInSecondsSince1904) {
    UInt32 seconds = GetCurrentUTCSeconds();
    auto expected = static_cast<UInt32>(static_cast<UInt64>(time(nullptr)) + 2082844800ULL);
    EXPECT_LE(seconds > expected ? seconds - expected : expected - seconds, 2u);
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    EXPECT_EQ(IsAprilFirst(), local.tm_mon == 3 && local.tm_mday == 1);
}

TEST(AppUtilities, EditsMenus) {
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(128, 0, &menu), noErr);
    for (const char* text : {"One", "Two", "Three & Four", "Five", "Six"})
        AppendMenuItemTextWithCFString(menu, Text(text), 0, 0, nullptr);
    CFStringRef text = nullptr;
    ASSERT_EQ(CopyMenuItemTextAsCFString(menu, 3, &text), noErr);
    EXPECT_EQ(CFStringGetUTF8(text), "Three & Four");
    CFRelease(text);

    DeleteMenuItemsFrom(menu, 10);  // beyond the count: nothing
    EXPECT_EQ(CountMenuItems(menu), 5);
    DeleteMenuItemsFrom(menu, 3);
    EXPECT_EQ(CountMenuItems(menu), 2);

    AppendStringListMenuItem(menu, 501, 3);
    ASSERT_EQ(CountMenuItems(menu), 3);
    ASSERT_EQ(CopyMenuItemTextAsCFString(menu, 3, &text), noErr);
    EXPECT_EQ(CFStringGetUTF8(text), "Delete");
    CFRelease(text);
    MenuItemAttributes attributes = 0;
    ASSERT_EQ(GetMenuItemAttributes(menu, 3, &attributes), noErr);
    EXPECT_TRUE(attributes & kMenuItemAttrIgnoreMeta);

    CharParameter mark = -1;
    SetMenuItemChecked(menu, 2, true);
    GetItemMark(menu, 2, &mark);
    EXPECT_EQ(mark, checkMark);
    SetMenuItemChecked(menu, 2, false);
    GetItemMark(menu, 2, &mark);
    EXPECT_EQ(mark, noMark);

    DeleteMenuItemsFrom(menu, 0);
    EXPECT_EQ(CountMenuItems(menu), 0);
    DeleteMenuItemsFrom(nullptr, 1);
    ReleaseMenu(menu);
}

TEST(AppUtilities, CopiesAndMakesFileReferencesWithUniformErrors) {
    NSAutoreleasePool pool;
    auto folder = testsupport::MakeTemporaryFolder("refs");
    FSRef parent = RefFor(folder), invalid{}, out;
    memset(&out, 0x55, sizeof out);
    OSErr err = 0;
    FSRefInitCopy(&out, &err, &invalid);
    EXPECT_EQ(err, -120);
    EXPECT_FALSE(FSIsFSRefValid(&out));
    FSRefInitCopy(&out, &err, &parent);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(FSCompareFSRefs(&out, &parent), noErr);
    EXPECT_EQ(FSRefCopyIfValid(&invalid, &out), -120);

    EXPECT_EQ(FSRefMakeChildWithName(&invalid, CFSTR(""), &out), paramErr);  // the name is checked first
    EXPECT_EQ(FSRefMakeChildWithName(&invalid, CFSTR("x"), &out), -120);
    EXPECT_EQ(FSRefMakeChildWithName(&parent, CFSTR("x"), &out), fnfErr);
    EXPECT_EQ(FSRefCreateFileWithName(&parent, CFSTR("notes.txt"), kFSCatInfoNone, nullptr, &out), noErr);
    EXPECT_TRUE(fs::is_regular_file(folder / "notes.txt"));
    EXPECT_EQ(FSRefCreateFileWithName(&parent, nullptr, kFSCatInfoNone, nullptr, &out), paramErr);
    EXPECT_EQ(FSRefCreateFolderWithName(&invalid, CFSTR("f"), kFSCatInfoNone, nullptr, &out), -120);
    EXPECT_EQ(FSRefMakeChildWithStringListName(&parent, 501, 3, &out), fnfErr);  // "Delete" is not there
    EXPECT_EQ(FSRefMakeChildWithStringListName(&parent, 9999, 1, &out), paramErr);

    NSURL* url = NSURLFromFSRef(&parent);
    ASSERT_TRUE(url);
    EXPECT_EQ(CFStringGetUTF8(url->path()), folder.string());
    EXPECT_EQ(NSURLFromFSRef(&invalid), nullptr);

    FSRefInitFindFolder(&out, &err, kUserDomain, kPreferencesFolderType, true);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(_FSRefGetPath(&out), (testsupport::TemporaryHome() / ".config" / "quillet").string());
}

TEST(AppUtilities, FindsOrMakesTheApplicationsFolders) {
    auto folder = testsupport::MakeTemporaryFolder("app folders");
    FSRef parent = RefFor(folder), out{};
    OSErr err = 0;
    FSRefMakeFolderChild(&out, &err, &parent, 2002, 1, false);
    EXPECT_EQ(err, fnfErr);
    FSRefMakeFolderChild(&out, &err, &parent, 2002, 1, true);
    ASSERT_EQ(err, noErr);
    EXPECT_TRUE(fs::is_directory(folder / "Quillet"));
    EXPECT_EQ(_FSRefGetPath(&out), (folder / "Quillet").string());
    FSRefMakeFolderChild(&out, &err, &parent, 2002, 1, false);
    EXPECT_EQ(err, noErr);
    FSRefMakeFolderChild(&out, &err, &parent, 9999, 1, true);
    EXPECT_EQ(err, paramErr);

    // Through a link to a folder; a plain file of that name is refused.
    auto other = testsupport::MakeTemporaryFolder("linked");
    fs::create_directory(other / "Real");
    FSRef linkedParent = RefFor(other);
    fs::create_directory_symlink(other / "Real", other / "Quillet");
    FSRefMakeFolderChild(&out, &err, &linkedParent, 2002, 1, false);
    ASSERT_EQ(err, noErr);
    EXPECT_EQ(_FSRefGetPath(&out), (other / "Real").string());
    auto third = testsupport::MakeTemporaryFolder("file in the way");
    std::ofstream(third / "Quillet") << "not a folder";
    FSRef thirdParent = RefFor(third);
    FSRefMakeFolderChild(&out, &err, &thirdParent, 2002, 1, true);
    EXPECT_EQ(err, -120);
}

TEST(AppUtilities, MakesArraysFromSets) {
    const void* values[] = {CFSTR("a"), CFSTR("b"), CFSTR("c")};
    CFSetRef set = CFSetCreate(kCFAllocatorDefault, values, 3, &kCFTypeSetCallBacks);
    CFArrayRef array = CFArrayCreateFromSet(kCFAllocatorDefault, set);
    ASSERT_EQ(CFArrayGetCount(array), 3);
    for (const void* value : values)
        EXPECT_EQ(CFArrayGetCountOfValue(array, CFRangeMake(0, 3), value), 1);
    CFRelease(array);
    CFRelease(set);
    CFArrayRef empty = CFArrayCreateFromSet(kCFAllocatorDefault, nullptr);
    EXPECT_EQ(CFArrayGetCount(empty), 0);
    CFRelease(empty);
}

TEST(AppUtilities, CountsCharactersUpToAStopCharacter) {
    const UniChar text[] = {'a', 'b', 'c', ';', 'd', 0};
    EXPECT_EQ(CountCharactersUntilStopCharacter(text, ";", 5), 3u);
    EXPECT_EQ(CountCharactersUntilStopCharacter(text, "x", 6), 5u);  // up to the 0
    EXPECT_EQ(CountCharactersUntilStopCharacter(text, "x", 2), 2u);
    EXPECT_EQ(CountCharactersUntilStopCharacter(text, "a", 5), 0u);
    ClearCharacterBitSet();
}

}  // namespace
