// What an FTP server sends: the input read as the control connection's
// stream (replies one after another, each checked for its passive port and
// quoted folder) and as the text of a directory listing.

#include "FuzzSupport.h"

#include "remote/CFTPClient.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string stream(reinterpret_cast<const char*>(data), size);
    size_t position = 0;
    const auto nextLine = [&](std::string* line) -> OSStatus {
        if (position >= stream.size())
            return kFTPConnectionLostErr;
        size_t end = stream.find('\n', position);
        if (end == std::string::npos)
            end = stream.size();
        *line = stream.substr(position, end - position);
        if (!line->empty() && line->back() == '\r')
            line->pop_back();
        position = end + 1;
        return noErr;
    };
    for (;;) {
        FTPReply reply;
        if (ReadFTPReply(nextLine, &reply) != noErr)
            break;
        (void)FTPPassivePort(reply.code, reply.text);
        (void)FTPQuotedDirectory(reply.text);
    }
    for (const bool hidden : {false, true})
        for (const FTPItemRecord& item : ParseFTPListing(stream, hidden, hidden))
            if (!IsUsableListedName(item.name))
                __builtin_trap();  // a listed name that could point into another folder
    return 0;
}
