#include "foundation/ResourceForkReader.h"

#include "CoreFoundation/CFData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::string;

void Put16(Bytes* out, size_t at, UInt32 value) {
    (*out)[at] = static_cast<char>((value >> 8) & 0xFF);
    (*out)[at + 1] = static_cast<char>(value & 0xFF);
}
void Put24(Bytes* out, size_t at, UInt32 value) {
    (*out)[at] = static_cast<char>((value >> 16) & 0xFF);
    Put16(out, at + 1, value);
}
void Put32(Bytes* out, size_t at, UInt32 value) {
    Put16(out, at, value >> 16);
    Put16(out, at + 2, value);
}
void Append32(Bytes* out, UInt32 value) {
    out->append(4, '\0');
    Put32(out, out->size() - 4, value);
}

struct Resource {
    ResType type;
    ResID id;
    Bytes bytes;
};

// A resource fork in the classic layout, with the places a test may patch.
struct Fork {
    Bytes bytes;
    size_t mapStart = 0;
    size_t typeList = 0;
    std::vector<size_t> references;  // one per resource, in order
    std::vector<size_t> lengths;     // the length field of each resource's data
};

Fork BuildFork(const std::vector<Resource>& resources) {
    Fork fork;
    fork.bytes.assign(16, '\0');
    // The data area: each resource's length and bytes.
    std::vector<UInt32> dataOffsets;
    for (const Resource& r : resources) {
        dataOffsets.push_back(static_cast<UInt32>(fork.bytes.size() - 16));
        fork.lengths.push_back(fork.bytes.size());
        Append32(&fork.bytes, static_cast<UInt32>(r.bytes.size()));
        fork.bytes += r.bytes;
    }
    const size_t dataLength = fork.bytes.size() - 16;
    // The map: 28 bytes of header, the type list, the reference lists.
    std::vector<ResType> types;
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
    Put16(&fork.bytes, fork.typeList, static_cast<UInt32>(types.size() - 1));
    fork.references.resize(resources.size());
    for (size_t t = 0; t < types.size(); ++t) {
        const size_t entry = fork.typeList + 2 + 8 * t;
        const std::vector<size_t>& members = byType[types[t]];
        Put32(&fork.bytes, entry, types[t]);
        Put16(&fork.bytes, entry + 4, static_cast<UInt32>(members.size() - 1));
        Put16(&fork.bytes, entry + 6, static_cast<UInt32>(fork.bytes.size() - fork.typeList));
        for (size_t index : members) {
            const size_t reference = fork.bytes.size();
            fork.bytes.append(12, '\0');
            Put16(&fork.bytes, reference, static_cast<UInt16>(resources[index].id));
            Put16(&fork.bytes, reference + 2, 0xFFFF);  // no name
            Put24(&fork.bytes, reference + 5, dataOffsets[index]);
            fork.references[index] = reference;
        }
    }
    Put32(&fork.bytes, 0, 16);
    Put32(&fork.bytes, 4, static_cast<UInt32>(fork.mapStart));
    Put32(&fork.bytes, 8, static_cast<UInt32>(dataLength));
    Put32(&fork.bytes, 12, static_cast<UInt32>(fork.bytes.size() - fork.mapStart));
    return fork;
}

const std::vector<Resource> kResources = {
    {'TEXT', 128, "hello"}, {'styl', 128, std::string("\0\1\2", 3)}, {'TEXT', 129, "world!"},
    {'dupl', 5, "first"},   {'dupl', 5, "second"},                    {'TEXT', -1, ""},
};

// A file whose resource fork (in its AppleDouble companion) holds the bytes.
fs::path FileWithFork(const Bytes& fork) {
    static int serial = 0;
    const fs::path folder = testsupport::MakeTemporaryFolder("rsrc");
    const fs::path file = folder / ("clipping" + std::to_string(++serial));
    std::ofstream(file).close();
    Bytes companion;
    Append32(&companion, 0x00051607);
    Append32(&companion, 0x00020000);
    companion.append(16, '\0');
    companion += std::string("\0\1", 2);
    Append32(&companion, 2);
    Append32(&companion, 38);
    Append32(&companion, static_cast<UInt32>(fork.size()));
    companion += fork;
    const fs::path companionPath = folder / ("._" + file.filename().string());
    std::ofstream(companionPath, std::ios::binary)
        .write(companion.data(), static_cast<std::streamsize>(companion.size()));
    return file;
}

// Opens the file's fork and reads one resource; "<nil>" when there is none.
std::string ReadResource(const Bytes& forkBytes, ResType type, ResID id, bool existenceOnly = false,
                         bool sizeUnknown = false) {
    NSAutoreleasePool pool;
    FSRef ref;
    const fs::path file = FileWithFork(forkBytes);
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr), noErr);
    FSIORefNum fork = 0;
    UInt64 size = 0;
    EXPECT_EQ(OpenResourceForkForReading(&ref, &fork, &size), noErr);
    EXPECT_EQ(size, forkBytes.size());
    NSData* data = CopyResourceFromFork(fork, sizeUnknown ? kUnknownForkSize : size, type, id, existenceOnly);
    FSCloseFork(fork);
    if (!data)
        return "<nil>";
    return std::string(static_cast<const char*>(data->bytes()), static_cast<size_t>(data->length()));
}

TEST(ResourceForkReader, ReadsResourcesByTypeAndID) {
    const Fork fork = BuildFork(kResources);
    EXPECT_EQ(ReadResource(fork.bytes, 'TEXT', 128), "hello");
    EXPECT_EQ(ReadResource(fork.bytes, 'TEXT', 129), "world!");
    EXPECT_EQ(ReadResource(fork.bytes, 'styl', 128), std::string("\0\1\2", 3));
    EXPECT_EQ(ReadResource(fork.bytes, 'dupl', 5), "second");  // the last reference decides
    EXPECT_EQ(ReadResource(fork.bytes, 'TEXT', -1), "");
    EXPECT_EQ(ReadResource(fork.bytes, 'TEXT', 130), "<nil>");
    EXPECT_EQ(ReadResource(fork.bytes, 'PICT', 128), "<nil>");
    EXPECT_EQ(ReadResource(fork.bytes, 'TEXT', 129, true), "");
    EXPECT_EQ(ReadResource(fork.bytes, 'TEXT', 130, true), "<nil>");
    EXPECT_EQ(ReadResource(fork.bytes, 'TEXT', 128, false, true), "hello");
}

TEST(ResourceForkReader, ForksThatDoNotAddUpGiveNil) {
    const Fork good = BuildFork(kResources);
    const size_t textEntry = good.typeList + 2;  // the first type entry is 'TEXT'
    const struct {
        const char* what;
        std::function<void(Bytes*)> damage;
    } cases[] = {
        {"40 bytes", [](Bytes* b) { b->resize(40); }},
        {"cut inside the map", [&](Bytes* b) { b->resize(good.mapStart + 20); }},
        {"cut inside the reference lists", [](Bytes* b) { b->resize(b->size() - 6); }},
        {"map past the end", [](Bytes* b) { Put32(b, 4, 0x00FFFFF0); }},
        {"map length too short", [](Bytes* b) { Put32(b, 12, 28); }},
        {"map length past the end", [](Bytes* b) { Put32(b, 12, 0x7FFFFFFF); }},
        {"data length past the end", [](Bytes* b) { Put32(b, 8, 0xFFFFFFF0); }},
        {"type list offset past the map", [&](Bytes* b) { Put16(b, good.mapStart + 24, 0xFFF0); }},
        {"type count past the map", [&](Bytes* b) { Put16(b, good.typeList, 0x7FFE); }},
        {"no types", [&](Bytes* b) { Put16(b, good.typeList, 0xFFFF); }},
        {"reference list past the map", [&](Bytes* b) { Put16(b, textEntry + 6, 0xFFF0); }},
        {"reference count past the map", [&](Bytes* b) { Put16(b, textEntry + 4, 0x4000); }},
        {"data offset past the data", [&](Bytes* b) { Put24(b, good.references[0] + 5, 0xFFFFF0); }},
        {"resource longer than the data", [&](Bytes* b) { Put32(b, good.lengths[0], 0xFFFFFFFF); }},
        {"resource runs into the map", [&](Bytes* b) { Put32(b, good.lengths[0], 200); }},
    };
    for (const auto& c : cases) {
        Bytes damaged = good.bytes;
        c.damage(&damaged);
        EXPECT_EQ(ReadResource(damaged, 'TEXT', 128), "<nil>") << c.what;
        EXPECT_EQ(ReadResource(damaged, 'TEXT', 128, true), "<nil>") << c.what;
    }
}

TEST(ResourceForkReader, FilesWithoutAForkFailToOpen) {
    const fs::path folder = testsupport::MakeTemporaryFolder("rsrc");
    std::ofstream(folder / "plain") << "data";
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((folder / "plain").c_str()), &ref, nullptr), noErr);
    FSIORefNum fork = 99;
    UInt64 size = 7;
    EXPECT_EQ(OpenResourceForkForReading(&ref, &fork, &size), errFSForkNotFound);
    EXPECT_EQ(fork, 0);
    EXPECT_EQ(CopyResourceFromFork(12345, kUnknownForkSize, 'TEXT', 128, false), nullptr);  // not an open fork
}

}  // namespace
