/*
 * Builds resource fork bytes in memory and puts such bytes on disk as an AppleDouble companion
 * file. BuildResourceFork lays out header, data area and map in one growing string, noting where
 * each part lands so that tests can find or damage it. Sizes and offsets known only later are
 * patched in by the big-endian Put helpers, which overwrite bytes that must already exist.
 * FileWithResourceForkBytes takes any bytes, so an altered fork can be written too.
 */
#include "ResourceForkFixture.h"

#include "TestSupport.h"

#include <fstream>
#include <map>

namespace testsupport {

void Put16(std::string* out, size_t at, UInt32 value) {
    (*out)[at] = static_cast<char>((value >> 8) & 0xFF);
    (*out)[at + 1] = static_cast<char>(value & 0xFF);
}

void Put24(std::string* out, size_t at, UInt32 value) {
    (*out)[at] = static_cast<char>((value >> 16) & 0xFF);
    Put16(out, at + 1, value);
}

void Put32(std::string* out, size_t at, UInt32 value) {
    Put16(out, at, value >> 16);
    Put16(out, at + 2, value);
}

void Append32(std::string* out, UInt32 value) {
    out->append(4, '\0');
    Put32(out, out->size() - 4, value);
}

ResourceFork BuildResourceFork(const std::vector<ForkResource>& resources) {
    ResourceFork fork;
    fork.bytes.assign(16, '\0');
    // The data area: each resource's length and bytes.
    std::vector<UInt32> dataOffsets;
    for (const ForkResource& r : resources) {
        // Offsets count from the data area, after the 16 header bytes, while fork.lengths holds
        // positions in the whole fork. Resources of 5 and 3 bytes get offsets 0 and 9, and lengths
        // at 16 and 25.
        dataOffsets.push_back(static_cast<UInt32>(fork.bytes.size() - 16));
        fork.lengths.push_back(fork.bytes.size());
        Append32(&fork.bytes, static_cast<UInt32>(r.bytes.size()));
        fork.bytes += r.bytes;
    }
    const size_t dataLength = fork.bytes.size() - 16;
    // The map: 28 bytes of header, the type list, the reference lists.
    std::vector<ResType> types;
    // The map sorts its keys, so the separate types vector keeps the order of first appearance.
    std::map<ResType, std::vector<size_t>> byType;
    for (size_t i = 0; i < resources.size(); ++i) {
        if (!byType.count(resources[i].type))
            types.push_back(resources[i].type);
        byType[resources[i].type].push_back(i);
    }
    fork.mapStart = fork.bytes.size();
    fork.bytes.append(28, '\0');
    Put16(&fork.bytes, fork.mapStart + 24, 28);
    fork.typeList = fork.bytes.size();
    fork.bytes.append(2 + 8 * types.size(), '\0');
    // Counts are stored less one, so one type is written as 0; an empty resource list wraps to
    // 0xFFFF.
    Put16(&fork.bytes, fork.typeList, static_cast<UInt32>(types.size() - 1));
    fork.references.resize(resources.size());
    for (size_t t = 0; t < types.size(); ++t) {
        const size_t entry = fork.typeList + 2 + 8 * t;
        const std::vector<size_t>& members = byType[types[t]];
        Put32(&fork.bytes, entry, types[t]);
        Put16(&fork.bytes, entry + 4, static_cast<UInt32>(members.size() - 1));
        // The reference list starts at the current end of the fork, measured from the type list.
        // With a single type that is 2 + 8 = 10.
        Put16(&fork.bytes, entry + 6, static_cast<UInt32>(fork.bytes.size() - fork.typeList));
        for (size_t index : members) {
            const size_t reference = fork.bytes.size();
            fork.bytes.append(12, '\0');
            // The cast keeps a negative id's 16-bit pattern: -1 is stored as 0xFFFF.
            Put16(&fork.bytes, reference, static_cast<UInt16>(resources[index].id));
            Put16(&fork.bytes, reference + 2, 0xFFFF);  // no name
            Put24(&fork.bytes, reference + 5, dataOffsets[index]);
            fork.references[index] = reference;
        }
    }
    // The header comes last, once the map's position and both lengths are known.
    Put32(&fork.bytes, 0, 16);
    Put32(&fork.bytes, 4, static_cast<UInt32>(fork.mapStart));
    Put32(&fork.bytes, 8, static_cast<UInt32>(dataLength));
    Put32(&fork.bytes, 12, static_cast<UInt32>(fork.bytes.size() - fork.mapStart));
    return fork;
}

std::filesystem::path FileWithResourceForkBytes(const std::string& fork) {
    static int serial = 0;
    const std::filesystem::path folder = MakeTemporaryFolder("rsrc");
    const std::filesystem::path file = folder / ("clipping" + std::to_string(++serial));
    // The main file stays empty; the fork lives in the companion named with a leading "._".
    std::ofstream(file).close();
    // The AppleDouble companion with one entry: the resource fork.
    std::string companion;
    Append32(&companion, 0x00051607);
    Append32(&companion, 0x00020000);
    companion.append(16, '\0');
    // The explicit length is needed because the literal begins with a zero byte, which would
    // otherwise end the string at once.
    companion += std::string("\0\1", 2);
    Append32(&companion, 2);
    // The fork follows the header: 4 + 4 + 16 + 2 bytes and one 12-byte entry make 38.
    Append32(&companion, 38);
    Append32(&companion, static_cast<UInt32>(fork.size()));
    companion += fork;
    std::ofstream(folder / ("._" + file.filename().string()), std::ios::binary)
        .write(companion.data(), static_cast<std::streamsize>(companion.size()));
    return file;
}

}  // namespace testsupport
