/*
 * Tests VBuffer, a growable run of UTF-16 characters, on its own and together with CFString and
 * NSString. Lengths and indexes count characters, while the growth step and the allocated size
 * count bytes, two to a character. Tables drive insertion, deletion, replacement, line breaks,
 * searching and decoding: a case fills a buffer, makes one call and compares the outcome. A
 * refused edit must leave the text as it was, and while LockChars is in force edits that would
 * lengthen the text are refused.
 */
#include "foundation/VBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string Text(const VBuffer& buffer) {
    return std::u16string(reinterpret_cast<const UniChar*>(buffer.GetData()), buffer.GetLength());
}

void Put(VBuffer& buffer, std::u16string_view text) {
    ASSERT_EQ(buffer.AppendChars(text.data(), UInt32(text.size())), noErr);
}

// An owned string for the duration of a test.
struct String {
    // CFStringCreateWithCharacters copies the characters and returns a reference this object owns,
    // so the text may be a temporary; the destructor gives the reference up.
    explicit String(std::u16string_view text)
        : ref(CFStringCreateWithCharacters(kCFAllocatorDefault, text.data(), CFIndex(text.size()))) {}
    ~String() { CFRelease(ref); }
    // Borrowed, not retained, so it is usable while this object exists. A temporary such as
    // String(u"world").ns() lasts to the end of the full expression, long enough for the call it
    // is passed to.
    NSString* ns() const { return const_cast<NSString*>(ref); }
    CFStringRef ref;
};

TEST(VBuffer, StartsEmptyAndAppends) {
    VBuffer buffer;
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_EQ(buffer.GetAllocatedBytes(), 0u);
    EXPECT_EQ(buffer.GetGrowBytes(), VBuffer::kDefaultGrowBytes);
    const UniChar abc[] = {u'a', u'b', u'c'};
    EXPECT_EQ(buffer.AppendChars(abc, 3), noErr);
    EXPECT_EQ(buffer.GetLength(), 3u);
    EXPECT_EQ(buffer.AppendChar(u'd'), noErr);
    EXPECT_EQ(Text(buffer), u"abcd");
    EXPECT_EQ(buffer.GetCharAt(0), u'a');
    EXPECT_EQ(buffer.GetCharAt(3), u'd');
    EXPECT_EQ(buffer.GetCharAt(4), 0);
    EXPECT_EQ(buffer.GetCharAt(-1), 0);
    EXPECT_EQ(buffer.AppendChars(nullptr, 0), noErr);
    EXPECT_EQ(buffer.AppendChars(nullptr, 2), paramErr);
}

TEST(VBuffer, GrowsByTheStepOrByStepPlusWhatIsAdded) {
    VBuffer buffer(8);
    Put(buffer, u"abc");  // 6 bytes: one step
    EXPECT_EQ(buffer.GetAllocatedBytes(), 8u);
    Put(buffer, u"d");  // 8 bytes still fit
    EXPECT_EQ(buffer.GetAllocatedBytes(), 8u);
    Put(buffer, u"0123456789");  // 20 bytes exceed the step
    EXPECT_EQ(buffer.GetAllocatedBytes(), 8u + 8u + 20u);
    EXPECT_EQ(Text(buffer), u"abcd0123456789");
    buffer.RemoveAll();
    EXPECT_EQ(buffer.GetAllocatedBytes(), 36u);  // never shrinks

    VBuffer tiny(1);  // a step below one character
    ASSERT_EQ(tiny.AppendChar(u'x'), noErr);
    // One character is 2 bytes, more than the step of 1, so the allocation is the step plus the
    // need: 1 + 2 = 3.
    EXPECT_EQ(tiny.GetAllocatedBytes(), 3u);
}

struct InsertCase {
    UInt32 index;
    OSErr status;
    std::u16string after;
};

class VBufferInsert : public testing::TestWithParam<InsertCase> {};

TEST_P(VBufferInsert, InsertsOrRefuses) {
    VBuffer buffer(4);
    Put(buffer, u"abc");
    const UniChar xy[] = {u'X', u'Y'};
    EXPECT_EQ(buffer.InsertChars(GetParam().index, xy, 2), GetParam().status);
    EXPECT_EQ(Text(buffer), GetParam().after);
}

// Index 3, equal to the length, appends. Greater indexes are refused, where VArray would put the
// element at the end.
INSTANTIATE_TEST_SUITE_P(Table, VBufferInsert,
                         testing::Values(InsertCase{0, noErr, u"XYabc"}, InsertCase{1, noErr, u"aXYbc"},
                                         InsertCase{2, noErr, u"abXYc"}, InsertCase{3, noErr, u"abcXY"},
                                         InsertCase{4, paramErr, u"abc"}, InsertCase{99, paramErr, u"abc"}));

TEST(VBuffer, InsertsWithoutCharactersLeaveAGap) {
    VBuffer buffer;
    Put(buffer, u"abcd");
    // Moves "bcd" up by two places: a stays at 0 and b goes from 1 to 3. The two characters
    // between are not checked, as none were supplied for them.
    ASSERT_EQ(buffer.InsertChars(1, nullptr, 2), noErr);
    EXPECT_EQ(buffer.GetLength(), 6u);
    EXPECT_EQ(buffer.GetCharAt(0), u'a');
    EXPECT_EQ(buffer.GetCharAt(3), u'b');
    EXPECT_EQ(buffer.InsertChars(6, nullptr, 2), paramErr);  // appending needs characters
    // 0x40000000 characters would take 0x80000000 bytes, one more than the largest signed 32-bit
    // value.
    EXPECT_EQ(buffer.InsertChars(1, nullptr, 0x40000000), paramErr);
}

TEST(VBuffer, LockRefusesGrowthButAllowsDeletion) {
    VBuffer buffer;
    Put(buffer, u"abcd");
    UniChar* chars = buffer.LockChars();
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(chars[1], u'b');
    EXPECT_EQ(buffer.AppendChar(u'x'), paramErr);
    EXPECT_EQ(buffer.InsertChars(1, u"x", 1), paramErr);
    EXPECT_EQ(buffer.ReplaceChars(0, 1, u"xy", 2), paramErr);
    EXPECT_EQ(buffer.AppendBytes("zz", 2), paramErr);
    EXPECT_EQ(Text(buffer), u"abcd");
    // Deletion needs no new memory, so it is allowed while chars is still out.
    EXPECT_EQ(buffer.DeleteChars(1, 1), noErr);
    EXPECT_EQ(Text(buffer), u"acd");
    buffer.UnlockChars();
    // Without the floor at zero a surplus unlock would leave the count at -1, and the next
    // LockChars would bring it just to 0.
    buffer.UnlockChars();  // never below zero
    EXPECT_EQ(buffer.GetLockCount(), 0);
    EXPECT_EQ(buffer.AppendChar(u'x'), noErr);
    EXPECT_EQ(Text(buffer), u"acdx");
}

struct DeleteCase {
    UInt32 index;
    UInt32 count;
    OSErr status;
    std::u16string after;
};

class VBufferDelete : public testing::TestWithParam<DeleteCase> {};

TEST_P(VBufferDelete, DeletesOrRefuses) {
    VBuffer buffer;
    Put(buffer, u"abc");
    EXPECT_EQ(buffer.DeleteChars(GetParam().index, GetParam().count), GetParam().status);
    EXPECT_EQ(Text(buffer), GetParam().after);
}

// A count of 0 succeeds even at index 9, beyond the text. Otherwise the range must fit whole: {1,
// 0xFFFFFFFF} would wrap to 0 in a 32-bit sum and look as if it fit, so the check cannot rest on
// that addition.
INSTANTIATE_TEST_SUITE_P(Table, VBufferDelete,
                         testing::Values(DeleteCase{1, 0, noErr, u"abc"}, DeleteCase{9, 0, noErr, u"abc"},
                                         DeleteCase{0, 1, noErr, u"bc"}, DeleteCase{1, 1, noErr, u"ac"},
                                         DeleteCase{2, 1, noErr, u"ab"}, DeleteCase{0, 3, noErr, u""},
                                         DeleteCase{1, 5, paramErr, u"abc"}, DeleteCase{3, 1, paramErr, u"abc"},
                                         DeleteCase{1, 0xFFFFFFFFu, paramErr, u"abc"}));

struct ReplaceCase {
    UInt32 index;
    UInt32 count;
    std::u16string with;
    OSErr status;
    std::u16string after;
};

class VBufferReplace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(VBufferReplace, ReplacesOrRefuses) {
    // With a step of 2 bytes, "abcd" takes 2 + 8 = 10 bytes, so the cases that end with six
    // characters, 12 bytes, have to grow the buffer as well.
    VBuffer buffer(2);
    Put(buffer, u"abcd");
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(buffer.ReplaceChars(c.index, c.count, c.with.data(), UInt32(c.with.size())), c.status);
    EXPECT_EQ(Text(buffer), c.after);
}

// Index 4, the length, is accepted with a count of 0 and appends; index 5 is refused even with a
// count of 0, unlike in DeleteChars.
INSTANTIATE_TEST_SUITE_P(
    Table, VBufferReplace,
    testing::Values(ReplaceCase{1, 2, u"XYZW", noErr, u"aXYZWd"}, ReplaceCase{1, 2, u"X", noErr, u"aXd"},
                    ReplaceCase{1, 2, u"XY", noErr, u"aXYd"}, ReplaceCase{0, 4, u"", noErr, u""},
                    ReplaceCase{4, 0, u"XY", noErr, u"abcdXY"}, ReplaceCase{2, 2, u"XYZ", noErr, u"abXYZ"},
                    ReplaceCase{0, 0, u"X", noErr, u"Xabcd"}, ReplaceCase{3, 2, u"X", paramErr, u"abcd"},
                    ReplaceCase{5, 0, u"X", paramErr, u"abcd"}));

TEST(VBuffer, CopiesFromItselfSafely) {
    VBuffer buffer(4);  // small steps: the copy forces the memory to move
    Put(buffer, u"abc");
    // 6 bytes are in use and 10 allocated, so 6 more make the buffer grow while its own characters
    // are the source.
    ASSERT_EQ(buffer.AppendBuffer(buffer), noErr);
    EXPECT_EQ(Text(buffer), u"abcabc");
    // The tail "bcabc" must make room at 1 while the full "abcabc" is still needed as the source:
    // a + abcabc + bcabc.
    ASSERT_EQ(buffer.InsertBuffer(1, buffer), noErr);
    EXPECT_EQ(Text(buffer), u"aabcabcbcabc");

    VBuffer view(4);
    Put(view, u"xyz");
    CFStringRef own = view.CreateCFStringNoCopy();
    ASSERT_EQ(view.InsertCFString(0, own), noErr);
    CFRelease(own);
    EXPECT_EQ(Text(view), u"xyzxyz");
    // The source is the second xyz, at indexes 3 to 5, which itself shifts by two as one character
    // becomes three.
    ASSERT_EQ(view.ReplaceChars(0, 1, reinterpret_cast<const UniChar*>(view.GetData()) + 3, 3), noErr);
    EXPECT_EQ(Text(view), u"xyzyzxyz");

    ASSERT_EQ(view.Assign(view), noErr);
    EXPECT_EQ(Text(view), u"xyzyzxyz");
}

TEST(VBuffer, TakesStringsAndBuffers) {
    String hello(u"hello");
    VBuffer buffer(hello.ref);
    EXPECT_EQ(Text(buffer), u"hello");
    String comma(u", ");
    EXPECT_EQ(buffer.InsertCFString(5, comma.ref), noErr);
    EXPECT_EQ(buffer.AppendNSString(String(u"world").ns()), noErr);
    EXPECT_EQ(Text(buffer), u"hello, world");

    // A null CFString is an error, while a null NSString counts as nothing to insert.
    EXPECT_EQ(buffer.InsertCFString(0, nullptr), paramErr);
    EXPECT_EQ(buffer.InsertNSString(0, nullptr), noErr);
    EXPECT_EQ(buffer.AppendCFString(CFSTR("")), noErr);
    EXPECT_EQ(buffer.InsertCFString(99, comma.ref), paramErr);

    VBuffer other;
    Put(other, u"<>");
    EXPECT_EQ(buffer.InsertBuffer(0, other), noErr);
    EXPECT_EQ(buffer.AppendBuffer(other), noErr);
    EXPECT_EQ(Text(buffer), u"<>hello, world<>");

    EXPECT_EQ(other.Assign(buffer), noErr);
    EXPECT_EQ(Text(other), u"<>hello, world<>");
    other.LockChars();
    VBuffer replacement(hello.ref);
    EXPECT_EQ(other.Assign(replacement), paramErr);
    EXPECT_EQ(Text(other), u"<>hello, world<>");  // a refused assignment keeps the text
}

TEST(VBuffer, MakesStringsWithAndWithoutCopying) {
    VBuffer buffer;
    Put(buffer, u"abcdef");
    CFStringRef view = buffer.CreateCFStringNoCopy();
    CFStringRef copy = buffer.CreateCFString();
    EXPECT_EQ(CFStringGetU16(view), u"abcdef");
    EXPECT_EQ(CFStringGetCharactersPtr(view), reinterpret_cast<const UniChar*>(buffer.GetData()));
    // The length stays the same, so the buffer need not grow and the view's pointer stays valid.
    buffer.ReplaceChars(0, 1, u"X", 1);
    EXPECT_EQ(CFStringGetU16(view), u"Xbcdef");  // a view follows the buffer
    EXPECT_EQ(CFStringGetU16(copy), u"abcdef");
    CFRelease(view);
    CFRelease(copy);

    // The strings from the Get calls below are left to this pool. It is declared after the buffer
    // and so destroyed before it, while the memory behind the no-copy strings still exists.
    NSAutoreleasePool pool;
    EXPECT_EQ(CFStringGetU16(buffer.GetString()), u"Xbcdef");
    EXPECT_EQ(CFStringGetU16(buffer.GetString(NSMakeRange(1, 3))), u"bcd");
    EXPECT_EQ(CFStringGetU16(buffer.GetNSStringNoCopy(NSMakeRange(4, 2))), u"ef");
    EXPECT_EQ(CFStringGetU16(buffer.GetNSStringNoCopy(NSMakeRange(6, 0))), u"");
    // 4 + 3 = 7 passes the length of 6, so there is no string. The range {6, 0} above sits exactly
    // at the end and gives an empty one, while 7 is too far even with no characters.
    EXPECT_EQ(buffer.GetString(NSMakeRange(4, 3)), nullptr);
    EXPECT_EQ(buffer.GetNSStringNoCopy(NSMakeRange(7, 0)), nullptr);
}

TEST(VBuffer, DetachHandsTheTextToAStringAndStaysUsable) {
    NSAutoreleasePool pool;
    VBuffer buffer;
    Put(buffer, u"old text");
    const char* memory = buffer.GetData();
    // Hands over the allocation instead of copying it, so the buffer returns to zero bytes and its
    // next text goes into other memory, which leaves the string unaffected.
    NSString* detached = buffer.DetachAsNSString();
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(CFStringGetU16(detached), u"old text");
    EXPECT_EQ(CFStringGetCharactersPtr(detached), reinterpret_cast<const UniChar*>(memory));  // not copied
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_EQ(buffer.GetAllocatedBytes(), 0u);
    Put(buffer, u"new");
    EXPECT_EQ(Text(buffer), u"new");
    EXPECT_EQ(CFStringGetU16(detached), u"old text");
    // Draining the pool gives up its reference to the string; this one keeps the string alive for
    // the check that follows and is balanced by the release.
    detached->retain();
    pool.drain();
    EXPECT_EQ(CFStringGetU16(detached), u"old text");
    detached->release();
}

struct LineBreakCase {
    std::u16string text;
    SInt32 kind;
    std::u16string after;
};

class VBufferLineBreaks : public testing::TestWithParam<LineBreakCase> {};

TEST_P(VBufferLineBreaks, Converts) {
    // With a step of 4, the 8 bytes of "\n\nx\n" lead to 12 allocated; as CRLF the text needs 14,
    // so converting has to grow the buffer too.
    VBuffer buffer(4);
    Put(buffer, GetParam().text);
    EXPECT_EQ(buffer.ConvertLineBreaks(GetParam().kind), noErr);
    EXPECT_EQ(Text(buffer), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VBufferLineBreaks,
    testing::Values(LineBreakCase{u"a\nb", VBuffer::kLineBreakCRLF, u"a\r\nb"},
                    LineBreakCase{u"a\nb", VBuffer::kLineBreakCR, u"a\rb"},
                    LineBreakCase{u"a\nb", VBuffer::kLineBreakLF, u"a\nb"}, LineBreakCase{u"a\nb", 7, u"a\nb"},
                    LineBreakCase{u"\n\nx\n", VBuffer::kLineBreakCRLF, u"\r\n\r\nx\r\n"},
                    LineBreakCase{u"\n\nx\n", VBuffer::kLineBreakCR, u"\r\rx\r"},
                    LineBreakCase{u"", VBuffer::kLineBreakCRLF, u""},
                    LineBreakCase{u"no breaks", VBuffer::kLineBreakCRLF, u"no breaks"},
                    // Carriage returns are left as they are: only line feeds convert.
                    LineBreakCase{u"a\rb\r\nc", VBuffer::kLineBreakCRLF, u"a\rb\r\r\nc"},
                    LineBreakCase{u"a\rb\r\nc", VBuffer::kLineBreakCR, u"a\rb\r\rc"}));

TEST(VBuffer, LineBreakConversionRefusedWhileLocked) {
    VBuffer buffer;
    Put(buffer, u"a\nb");
    buffer.LockChars();
    // CRLF would lengthen the text from 3 to 4 characters, which the lock forbids.
    EXPECT_EQ(buffer.ConvertLineBreaks(VBuffer::kLineBreakCRLF), paramErr);
    EXPECT_EQ(Text(buffer), u"a\nb");
}

struct FindCase {
    std::u16string text;
    SInt32 index;
    std::u16string target;
    bool caseSensitive;
    // Index counted from the start of the buffer, not from where the search began; -1 for no
    // match.
    SInt32 found;
};

class VBufferFind : public testing::TestWithParam<FindCase> {};

TEST_P(VBufferFind, FindsTheFirstOccurrenceFromIndex) {
    VBuffer buffer;
    Put(buffer, GetParam().text);
    String target(GetParam().target);
    EXPECT_EQ(buffer.Find(GetParam().index, target.ns(), GetParam().caseSensitive), GetParam().found);
}

// From 2, ignoring case, the search is past the bc at 1 and finds BC at 4; from 5 a lone C is
// left, too short to match. A start of -1 or 6, outside the text, answers -1. The last case needs
// case folding beyond ASCII.
INSTANTIATE_TEST_SUITE_P(Table, VBufferFind,
                         testing::Values(FindCase{u"abcABC", 0, u"BC", true, 4}, FindCase{u"abcABC", 0, u"BC", false, 1},
                                         FindCase{u"abcABC", 2, u"BC", false, 4},
                                         FindCase{u"abcABC", 5, u"BC", false, -1},
                                         FindCase{u"abcABC", 0, u"x", false, -1},
                                         FindCase{u"abcABC", -1, u"a", false, -1},
                                         FindCase{u"abcABC", 6, u"a", false, -1},
                                         FindCase{u"aaaa", 1, u"aa", true, 1}, FindCase{u"", 0, u"a", true, -1},
                                         FindCase{u"\u00C9t\u00E9", 0, u"\u00E9T", false, 0}));

TEST(VBuffer, FindWithoutATargetAnswersMinusOne) {
    VBuffer buffer;
    Put(buffer, u"abc");
    EXPECT_EQ(buffer.Find(0, nullptr, true), -1);
}

struct ReplaceAllCase {
    std::u16string text;
    std::u16string target;
    std::u16string replacement;
    bool caseSensitive;
    std::u16string after;
};

class VBufferReplaceAll : public testing::TestWithParam<ReplaceAllCase> {};

TEST_P(VBufferReplaceAll, ReplacesEveryOccurrence) {
    VBuffer buffer(4);
    Put(buffer, GetParam().text);
    String target(GetParam().target), replacement(GetParam().replacement);
    EXPECT_EQ(buffer.ReplaceAll(target.ns(), replacement.ns(), GetParam().caseSensitive), noErr);
    EXPECT_EQ(Text(buffer), GetParam().after);
}

// In "abab" the match aba takes indexes 0 to 2, so the a at 2 cannot begin another and the final b
// is left: Xb.
INSTANTIATE_TEST_SUITE_P(Table, VBufferReplaceAll,
                         testing::Values(ReplaceAllCase{u"axbX", u"x", u"y", false, u"ayby"},
                                         ReplaceAllCase{u"axbX", u"x", u"y", true, u"aybX"},
                                         // Overlapping matches: left to right, none reused.
                                         ReplaceAllCase{u"aaaa", u"aa", u"b", true, u"bb"},
                                         ReplaceAllCase{u"aaa", u"aa", u"b", true, u"ba"},
                                         ReplaceAllCase{u"abab", u"aba", u"X", true, u"Xb"},
                                         // A replacement holding the target is not searched again.
                                         ReplaceAllCase{u"aba", u"a", u"aa", true, u"aabaa"},
                                         ReplaceAllCase{u"abc", u"b", u"", true, u"ac"},
                                         ReplaceAllCase{u"abc", u"z", u"y", true, u"abc"},
                                         ReplaceAllCase{u"x\nx", u"\n", u"\r\n", true, u"x\r\nx"}));

TEST(VBuffer, ReplaceAllRefusals) {
    VBuffer buffer;
    Put(buffer, u"abc");
    String b(u"b"), y(u"y");
    EXPECT_EQ(buffer.ReplaceAll(nullptr, y.ns(), true), paramErr);
    EXPECT_EQ(buffer.ReplaceAll(b.ns(), nullptr, true), paramErr);
    EXPECT_EQ(buffer.ReplaceAll(b.ns(), String(u"b").ns(), true), noErr);
    buffer.LockChars();
    // Refused although b and y have the same length: the lock bars a replacement that has a match
    // to write, while the last call, which finds none, succeeds.
    EXPECT_EQ(buffer.ReplaceAll(b.ns(), y.ns(), true), paramErr);
    EXPECT_EQ(buffer.ReplaceAll(String(u"B").ns(), y.ns(), false), paramErr);
    EXPECT_EQ(Text(buffer), u"abc");  // not emptied by the refusals
    EXPECT_EQ(buffer.ReplaceAll(String(u"z").ns(), y.ns(), false), noErr);  // nothing to replace
}

struct DecodeCase {
    std::string bytes;
    NSStringEncoding encoding;
    OSErr status;
    std::u16string text;
};

class VBufferDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(VBufferDecode, DecodesBytes) {
    VBuffer bytes;
    ASSERT_EQ(bytes.AppendBytes(GetParam().bytes.data(), UInt32(GetParam().bytes.size())), noErr);
    // Starts at a value that is not noErr, so success has to be written by the constructor.
    OSErr err = 1;
    VBuffer decoded(bytes, GetParam().encoding, &err);
    EXPECT_EQ(err, GetParam().status);
    EXPECT_EQ(Text(decoded), GetParam().text);
}

// The UTF-16 case passes a length of 4 because its bytes include zeros, at which a plain literal
// would be cut. An encoding other than UTF-8 need not fall back: the byte 0x80 under ASCII gives
// an error and no text, not even the valid a before it.
INSTANTIATE_TEST_SUITE_P(
    Table, VBufferDecode,
    testing::Values(DecodeCase{"a\xC3\xA9", NSUTF8StringEncoding, noErr, u"a\u00E9"},
                    // Not UTF-8: read as Mac OS Roman instead.
                    DecodeCase{"a\x8E", NSUTF8StringEncoding, noErr, u"a\u00E9"},
                    DecodeCase{"\xA5\xC3", NSUTF8StringEncoding, noErr, u"\u2022\u221A"},
                    DecodeCase{"a\x8E", NSMacOSRomanStringEncoding, noErr, u"a\u00E9"},
                    DecodeCase{"a\xE9", NSISOLatin1StringEncoding, noErr, u"a\u00E9"},
                    DecodeCase{"", NSUTF8StringEncoding, noErr, u""},
                    DecodeCase{std::string("a\0\xE9\0", 4), NSUTF16LittleEndianStringEncoding, noErr, u"a\u00E9"},
                    DecodeCase{"a\x80", NSASCIIStringEncoding, coreFoundationUnknownErr, u""}));

}  // namespace
