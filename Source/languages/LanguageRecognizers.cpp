#include "languages/LanguageRecognizers.h"

#include "languages/TextPattern.h"
#include "markup/DoctypeParser.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr UInt32 kMostExamined = 65536;

// The block is packed: its fields are read by value, never bound to a reference.
UInt32 ExaminedLength(const XQLMParamBlock* block) { return std::min(UInt32(block->textLength), kMostExamined); }

bool IsWhiteSpace(UniChar unit) {
    return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r' || unit == '\f' || unit == '\v';
}

// The pattern matches at offset 0 and its match ends the text or stands
// before white space.
bool MatchesFirstWord(const TextPattern& pattern, const XQLMParamBlock* block) {
    UInt32 length = ExaminedLength(block);
    UInt32 start = 0, end = 0;
    if (!pattern.FindFirst(block->text, length, 0, &start, &end) || start != 0)
        return false;
    return end == length || IsWhiteSpace(block->text[end]);
}

const TextPattern& ShebangPattern(const char* interpreter) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<TextPattern>> patterns;
    std::lock_guard<std::mutex> lock(mutex);
    auto& made = patterns[interpreter];
    if (!made)
        made = std::make_unique<TextPattern>((std::string("#!.*") + interpreter).c_str(), true);
    return *made;
}

bool StartsWith(const XQLMParamBlock* block, const char* prefix) {
    size_t length = strlen(prefix);
    if (block->textLength < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (block->text[i] != UniChar(prefix[i]))
            return false;
    return true;
}

UInt16 ObjectiveCScore(const XQLMParamBlock* block) {
    static const TextPattern imports(R"(^[ \t]*#import\s+((\<.+\.h\>)|(".+\.h")))", true);
    static const TextPattern keywords(
        "^[ \\t]*(@interface|@implementation|@protocol|@synthesize|@private|@property|@optional|@class|@end|"
        "@autorelease|@synchronized|@try|@catch|@finally)",
        true);
    UInt32 length = ExaminedLength(block);
    UInt16 score = 0;
    UInt32 importLines = imports.CountMatches(block->text, length);
    if (importLines > 1)
        score = 255;
    else if (importLines == 1)
        score = 127;
    UInt32 keywordLines = keywords.CountMatches(block->text, length);
    if (keywordLines > 1)
        score = 255;
    else if (keywordLines == 1 && score != 255)
        score = 127;
    return score;
}

UInt16 HTMLFamilyScore(const XQLMParamBlock* block) {
    if (block->textLength < 6 || StartsWith(block, "From "))  // a mail message
        return 0;
    if (StartsWith(block, "<?php"))
        return 255;
    SInt16 score = 0;
    return TextLooksLikeHTML(block->text, SInt32(ExaminedLength(block)), &score) ? UInt16(score) : 0;
}

UInt16 XMLScore(const XQLMParamBlock* block) {
    constexpr UInt32 kSniffFlags = kDoctypeXMLDeclAtStartOnly | kDoctypeIgnoreEmptyElementSyntax;
    const SInt32 length = SInt32(ExaminedLength(block));
    SInt16 confidence = 0;
    if (TextLooksLikeXML(block->text, length, kSniffFlags, &confidence))
        return UInt16(confidence);
    return TextLooksLikeXHTML(block->text, length, kSniffFlags) ? 255 : 0;
}

}  // namespace

bool TextHasShebangMatching(const XQLMParamBlock* block, const char* interpreterPattern) {
    if (!block || !block->text || block->textLength == 0 || !interpreterPattern)
        return false;
    return MatchesFirstWord(ShebangPattern(interpreterPattern), block);
}

UInt16 RecognizeLanguage(const XQLMParamBlock* block) {
    if (!block || !block->text || block->textLength == 0)
        return 0;
    switch (block->language) {
    case 'Perl':
        return TextHasShebangMatching(block, "perl\\d*") ? 255 : 0;
    case 'Ruby':
        return TextHasShebangMatching(block, "ruby\\d*") ? 255 : 0;
    case 'PHP ':
        for (const char* name : {"php", "php3", "php4", "php5"})
            if (TextHasShebangMatching(block, name))
                return 255;
        return 0;
    case 'Shel':
    case 'ShWk': {
        static const TextPattern shell(R"(^#!(\s*)(.*/)+\w+)", false);
        return MatchesFirstWord(shell, block) ? 128 : 0;
    }
    case 'ObjC':
        return ObjectiveCScore(block);
    case 'P4  ': {
        // The header line Perforce writes atop its forms ("# A Perforce Client Spec...").
        static const TextPattern perforce(R"(# A Perforce .+ Spec\w+\.)", true);
        UInt32 start = 0, end = 0;
        return perforce.FindFirst(block->text, ExaminedLength(block), 0, &start, &end) && start == 0 ? 255 : 0;
    }
    case 'HTML':
    case 'JSP ':
    case 'PHTM':
    case 'RHTM':
        return HTMLFamilyScore(block);
    case 'XML ':
        return XMLScore(block);
    default:
        return 0;
    }
}

OSErr XQLMRecognizerEntry(XQLMParamBlock* block, const XQLMCallbackBlock*, void*) {
    if (OSErr err = XQLMCheckParamBlock(block))
        return err;
    switch (block->message) {
    case kXQLMMessageInit:
    case kXQLMMessageDispose:
        return noErr;
    case kXQLMMessageGuessLanguage:
        block->data.guessLanguage.score = RecognizeLanguage(block);
        return noErr;
    default:
        return paramErr;
    }
}
