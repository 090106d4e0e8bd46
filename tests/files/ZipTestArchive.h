#pragma once
// A zip archive written for a test with minizip's writer: members with the
// names, bytes, Unix modes and dates the test chooses (names are stored as
// given, "../x" and "/x" included).

#include <zip.h>

#include <filesystem>
#include <string>

namespace ziptest {

struct Member {
    std::string name;
    std::string bytes;
    unsigned mode = 0100644;  // the Unix mode stored in the external attributes
    unsigned month = 5;       // zero-based, as the zip writer takes it; 12 or more is no month
};

inline bool WriteArchive(const std::filesystem::path& path, std::initializer_list<Member> members) {
    zipFile archive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!archive)
        return false;
    bool ok = true;
    for (const Member& member : members) {
        zip_fileinfo info{};
        info.tmz_date = {30, 15, 10, 12, member.month, 2021};
        info.external_fa = static_cast<uLong>(member.mode) << 16;
        ok = ok && zipOpenNewFileInZip(archive, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(archive, member.bytes.data(), static_cast<unsigned>(member.bytes.size())) ==
                       ZIP_OK;
        ok = ok && zipCloseFileInZip(archive) == ZIP_OK;
    }
    return zipClose(archive, nullptr) == ZIP_OK && ok;
}

}  // namespace ziptest
