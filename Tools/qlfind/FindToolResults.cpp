/*
 * Reads the answer record from the reply and prints its results one after another.
 * PrintFindResults moves the result list out of the answer and walks it in order, and PrintResult
 * fetches the fields of one record and chooses the output form. A single PathOfLastURL lives for
 * the whole walk, so a run of results from one file decodes its URL only once. Any error is passed
 * straight up and ends the walk.
 */
#include "FindToolResults.h"

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "StAEDesc.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr Size kMaximumURLBytes = 2048;
constexpr int kNoMatchStatus = 1;

// The path of the last file URL seen: the results of one file come one after
// another and share it.
struct PathOfLastURL {
    // The key of this one-entry cache, with path as its value. Both are set together after a
    // successful decoding; an empty path means nothing is cached yet.
    std::vector<UInt8> bytes;
    std::string path;
};

// The file of a result as a path, from its file URL.
OSStatus ResultPath(const AERecord& result, PathOfLastURL& last, std::string* path) {
    DescType type = typeNull;
    Size size = 0;
    if (OSErr err = AESizeOfKeyDesc(&result, 'Efil', &type, &size))
        return err;
    // The lower bound matters as much as the upper: a negative size converted to size_t would ask
    // for an enormous buffer.
    std::vector<UInt8> bytes(size_t(std::clamp<Size>(size, 0, kMaximumURLBytes)));
    if (OSErr err = AEGetKeyPtr(&result, 'Efil', typeFileURL, nullptr, bytes.data(), Size(bytes.size()), nullptr))
        return err;
    // Raw URL bytes are compared, so a second spelling of the same file is merely decoded again.
    if (!last.path.empty() && bytes == last.bytes) {
        *path = last.path;
        return noErr;
    }
    auto text = Adopt(CFStringCreateWithBytes(nullptr, bytes.data(), CFIndex(bytes.size()), kCFStringEncodingUTF8,
                                              false));
    auto url = Adopt(text ? CFURLCreateWithString(nullptr, text, nullptr) : nullptr);
    if (!url)
        return coreFoundationUnknownErr;
    // PATH_MAX counts the terminating NUL. A path that does not fit fails in the call below and is
    // reported as memFullErr.
    char buffer[PATH_MAX];
    if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer))
        return memFullErr;
    *path = buffer;
    // Moved only here, after the last use of the bytes.
    last.bytes = std::move(bytes);
    last.path = *path;
    return noErr;
}

OSStatus ResultText(const AERecord& result, std::string* text) {
    StAEDesc line;
    if (OSErr err = AEGetKeyDesc(&result, 'Etxt', typeUTF8Text, line.Ptr()))
        return err;
    // The size is taken after the coercion to UTF-8, so it is that of the converted text and not
    // of the text as sent.
    text->resize(size_t(AEGetDescDataSize(line.Ptr())));
    return AEGetDescData(line.Ptr(), text->data(), Size(text->size()));
}

// One result line; noErr once printed.
OSStatus PrintResult(const AERecord& result, const FindToolCommandLine& line, const FindToolApplication& application,
                     PathOfLastURL& last, std::FILE* output) {
    OSType kind = 0;
    SInt32 lineNumber = 0;
    // The kind is not printed, but a record from which it cannot be read ends the printing.
    if (OSErr err = AEGetKeyPtr(&result, 'Ersl', typeEnumerated, nullptr, &kind, sizeof kind, nullptr))
        return err;
    if (OSErr err = AEGetKeyPtr(&result, 'Elin', typeSInt32, nullptr, &lineNumber, sizeof lineNumber, nullptr))
        return err;
    std::string path;
    if (OSStatus err = ResultPath(result, last, &path))
        return err;
    const char terminator = line.nullTerminators ? '\0' : '\n';
    // Tested before suppressContext, which -E also sets; the other way round the -S form would
    // hide this one.
    if (line.editorCommands) {
        std::fprintf(output, "%s%s:%ld%c", application.editorCommand, EscapedForEditorCommand(path).c_str(),
                     long(lineNumber), terminator);
    } else if (line.suppressContext) {
        std::fprintf(output, "%s:%ld%c", path.c_str(), long(lineNumber), terminator);
    } else {
        std::string text;
        if (OSStatus err = ResultText(result, &text))
            return err;
        std::fprintf(output, "%s:%ld: ", path.c_str(), long(lineNumber));
        // Written by length, because "%s" would stop at a NUL byte inside the text.
        std::fwrite(text.data(), 1, text.size(), output);
        std::fputc(terminator, output);
    }
    return noErr;
}

}  // namespace

std::string EscapedForEditorCommand(const std::string& path) {
    static constexpr const char* kSpecial = "\\ <>()[]{}&|'\"`*?$;";
    std::string escaped;
    for (char character : path) {
        if (character == '\n') {
            // A line feed between single quotes stays in the word; escaped by
            // a backslash the shell would drop it, and bare it would end the command.
            escaped += "'\n'";
            continue;
        }
        if ((std::strchr(kSpecial, character) && character != '\0') || character == '\t')
            escaped += '\\';
        escaped += character;
    }
    return escaped;
}

int PrintFindResults(AppleEvent& reply, const FindToolCommandLine& line, const FindToolApplication& application,
                     std::FILE* output) {
    StAEDesc answer;
    // Taken out, not copied: the answer may hold hundreds of thousands of results.
    if (AETakeParamDesc(&reply, keyDirectObject, typeAERecord, answer.Ptr()) != noErr)
        if (OSErr err = AEGetParamDesc(&reply, keyDirectObject, typeAERecord, answer.Ptr()))
            return err;
    Boolean found = false;
    if (OSErr err = AEGetKeyPtr(answer.Ptr(), 'Fnd?', typeBoolean, nullptr, &found, sizeof found, nullptr))
        return err;
    // Leaves before 'MLst' is read, since the list is only expected when something matched.
    if (!found)
        return kNoMatchStatus;
    StAEDesc results;
    long count = 0;
    // As with the answer, a copy is fetched if taking fails, and only the error of that second
    // attempt is returned.
    if (AETakeParamDesc(answer.Ptr(), 'MLst', typeAEList, results.Ptr()) != noErr)
        if (OSErr err = AEGetKeyDesc(answer.Ptr(), 'MLst', typeAEList, results.Ptr()))
            return err;
    if (OSErr err = AECountItems(results.Ptr(), &count))
        return err;
    if (line.count) {
        std::fprintf(output, "%ld\n", count);
        return 0;
    }
    PathOfLastURL last;
    for (long index = 1; index <= count; ++index) {
        // Declared inside the loop so that each record is disposed before the next is fetched;
        // list positions start at 1.
        StAEDesc result;
        if (OSErr err = AEGetNthDesc(results.Ptr(), index, typeAERecord, nullptr, result.Ptr()))
            return err;
        if (OSStatus err = PrintResult(result.Get(), line, application, last, output))
            return err;
    }
    return 0;
}
