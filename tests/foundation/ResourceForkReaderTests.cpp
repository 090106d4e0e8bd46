/*
 * Builds resource forks as bytes, stores each one behind a file and reads single resources back
 * through the fork functions. ReadResource joins the steps: it writes the bytes, opens the fork,
 * asks for one resource, closes the fork and turns the answer into a string in which absent and
 * empty differ. The tests run it over an intact fork and over copies with one field or the length
 * damaged, then try a file that has no fork.
 */
#include "foundation/ResourceForkReader.h"

#include "CoreFoundation/CFData.h"
#include "ResourceForkFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::string;
using Resource = testsupport::ForkResource;
using Fork = testsupport::ResourceFork;
using testsupport::Put16;
using testsupport::Put24;
using testsupport::Put32;

Fork BuildFork(const std::vector<Resource>& resources) { return testsupport::BuildResourceFork(resources); }

// The order matters: the damage cases take the first type entry, and index 0 of the references and
// lengths, to be 'TEXT' 128. The list also holds an ID used twice, a negative ID and an empty
// resource.
const std::vector<Resource> kResources = {
    {'TEXT', 128, "hello"}, {'styl', 128, std::string("\0\1\2", 3)}, {'TEXT', 129, "world!"},
    {'dupl', 5, "first"},   {'dupl', 5, "second"},                    {'TEXT', -1, ""},
};

// A file whose resource fork (in its AppleDouble companion) holds the bytes.
fs::path FileWithFork(const Bytes& fork) { return testsupport::FileWithResourceForkBytes(fork); }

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
    // Damaged forks must open as well, at their full size, so that a later nil comes from the
    // resource lookup and not from the opening.
    EXPECT_EQ(size, forkBytes.size());
    // With sizeUnknown the reader gets kUnknownForkSize instead of the size just learnt and has to
    // manage without it.
    NSData* data = CopyResourceFromFork(fork, sizeUnknown ? kUnknownForkSize : size, type, id, existenceOnly);
    // The fork is closed before the data is looked at, so the result must not depend on the open
    // fork.
    FSCloseFork(fork);
    if (!data)
        return "<nil>";
    // The explicit length keeps zero bytes, as in 'styl' 128, and turns an empty resource into "",
    // which differs from "<nil>".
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
    // Asking for existence alone gives empty data for a resource of six bytes, so here "" means
    // found.
    EXPECT_EQ(ReadResource(fork.bytes, 'TEXT', 129, true), "");
    EXPECT_EQ(ReadResource(fork.bytes, 'TEXT', 130, true), "<nil>");
    EXPECT_EQ(ReadResource(fork.bytes, 'TEXT', 128, false, true), "hello");
}

TEST(ResourceForkReader, ForksThatDoNotAddUpGiveNil) {
    const Fork good = BuildFork(kResources);
    // The two bytes at typeList hold the number of types, so the entries start after them. Within
    // an entry, the reference count lies at 4 and the offset of the reference list at 6.
    const size_t textEntry = good.typeList + 2;  // the first type entry is 'TEXT'
    // Counts are stored as one less than their value, which is why 0xFFFF stands for no types. The
    // resources hold 25 bytes together, so a length of 200 cannot fit the data.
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
        // A fresh copy for each case keeps the damages from adding up.
        Bytes damaged = good.bytes;
        c.damage(&damaged);
        EXPECT_EQ(ReadResource(damaged, 'TEXT', 128), "<nil>") << c.what;
        // A resource whose data cannot be reached does not count as existing either.
        EXPECT_EQ(ReadResource(damaged, 'TEXT', 128, true), "<nil>") << c.what;
    }
}

TEST(ResourceForkReader, FilesWithoutAForkFailToOpen) {
    const fs::path folder = testsupport::MakeTemporaryFolder("rsrc");
    std::ofstream(folder / "plain") << "data";
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((folder / "plain").c_str()), &ref, nullptr), noErr);
    // The odd starting value shows that a failed open writes 0 over the caller's fork number.
    FSIORefNum fork = 99;
    UInt64 size = 7;
    EXPECT_EQ(OpenResourceForkForReading(&ref, &fork, &size), errFSForkNotFound);
    EXPECT_EQ(fork, 0);
    EXPECT_EQ(CopyResourceFromFork(12345, kUnknownForkSize, 'TEXT', 128, false), nullptr);  // not an open fork
}

}  // namespace
