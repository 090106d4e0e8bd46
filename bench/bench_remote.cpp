// Remote files beside the tools a person would otherwise use, on the same
// bytes in one run, against real servers on loopback (OpenSSH's sshd with its
// SFTP subsystem, vsftpd): a 100 MB download and upload through our SFTP
// client and through `sftp` in batch mode, the same through our FTP client
// and `curl`, and a listing of a folder of 10,000 files through our client and
// through `sftp`'s "ls". The peers' lines are named Peer_...; the ratio is
// ours over the peer's time.

#include "BenchSupport.h"
#include "FTPServer.h"
#include "SSHServer.h"

#include "Posix/ChildProcess.h"
#include "remote/CFTPClient.h"
#include "remote/CSFTPClient.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>

// The three helpers the loopback servers use, over this run's scratch folder.
namespace testsupport {

// The counter is shared by all prefixes and goes up before it is used, so a first call with
// "local" gives "local-1" and a next call with "x" gives "x-2". It starts again at 1 in each
// process, and create_directories accepts a folder that already exists.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
    static int counter = 0;
    auto folder = bench::Scratch("remote") / (prefix + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder);
    return folder;
}

// A file that cannot be opened reads as an empty string, so a caller cannot tell it from an empty
// file.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the bytes have left its
// buffer before the caller starts a process that reads the file. A failed write is not reported.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace testsupport

namespace {

// 104,857,600 bytes, which is exactly 100 of the 1 MB blocks that Servers writes. Keep it a
// multiple of the block: the file is written in whole blocks, while SetBytes counts this number.
constexpr size_t kTransferBytes = 100u << 20;
constexpr int kListedFiles = 10000;

// Both servers and the files they serve, built once for the whole run. The constructor reports
// failure through its fields: it returns early with `ready` false and the reason in `why`, and the
// paths may then be empty. Benchmarks therefore go through Ready() before they use any other
// member.
struct Servers {
    SSHServer ssh;
    FTPServer ftp;
    std::filesystem::path files;  // served by both (the FTP root)
    std::filesystem::path big, local, listing;
    bool ready = false;
    std::string why;

    Servers() {
        if (!SSHServer::IsAvailable() || !FTPServer::IsAvailable()) {
            why = "sshd or vsftpd is not installed";
            return;
        }
        if (!ssh.Start(&why) || !ftp.Start(&why))
            return;
        ::setenv("QUILLET_SSH_CONFIG", ssh.ClientConfig().c_str(), 1);
        // The FTP benchmarks name files relative to this root, as in "big.bin", while the SFTP
        // ones pass the full path of the same file on disk.
        files = ftp.Root();
        big = files / "big.bin";
        // The 12-character text repeats through the block. 1,048,576 leaves a remainder of 4 when
        // divided by 12, so each block ends in "sour" and the next starts again with "source".
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char("source text\n"[i % 12]);
        std::ofstream out(big, std::ios::binary);
        for (size_t written = 0; written < kTransferBytes; written += block.size())
            out.write(block.data(), std::streamsize(block.size()));
        // Closed here because the stream would otherwise live to the end of the constructor, with
        // its last bytes perhaps still in the buffer.
        out.close();
        local = testsupport::MakeTemporaryFolder("local");
        listing = files / "listing";
        std::filesystem::create_directories(listing);
        // Each file holds only its own number, so file-12.txt contains "12". The listing
        // benchmarks depend on the number of entries, not on their contents.
        for (int i = 0; i < kListedFiles; ++i)
            std::ofstream(listing / ("file-" + std::to_string(i) + ".txt")) << i;
        // Set last, so that it is true only when both servers run and the samples have been
        // written.
        ready = true;
    }
};

// Built on the first call, which comes from Ready() before a timed loop starts, so starting the
// servers and writing the samples is in no benchmark's time. A failed start is not tried again:
// later benchmarks see the same `why`.
Servers& TheServers() {
    static Servers servers;
    return servers;
}

// Each benchmark calls this first and returns at once on false; by then the state already carries
// the error, so the benchmark is reported as skipped with the reason.
bool Ready(benchmark::State& state) {
    if (!TheServers().ready) {
        state.SkipWithError(TheServers().why.c_str());
        return false;
    }
    return true;
}

// `sftp -b` with the batch commands, through the same ssh configuration.
bool RunSFTPBatch(const std::string& commands) {
    Servers& s = TheServers();
    // One batch file is used again by every call, which works because Run() returns its result
    // before the next call overwrites the file. In batch mode sftp stops at a failed get, put or
    // ls and exits with a non-zero status, which is how a failed command reaches the caller.
    const std::filesystem::path batch = s.local / "batch";
    testsupport::WriteFile(batch, commands);
    const auto result = ChildProcess({"/usr/bin/sftp", "-q", "-F", s.ssh.ClientConfig().string(), "-P",
                                      std::to_string(s.ssh.Port()), "-b", batch.string(),
                                      s.ssh.User() + "@127.0.0.1"})
                            .Run();
    return result.ExitedWithStatusZero();
}

// -s hides the progress meter and -S still prints errors. The caller's arguments follow these, and
// success is judged by the exit status alone.
bool RunCurl(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"/usr/bin/curl", "-s", "-S"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return ChildProcess(command).Run().ExitedWithStatusZero();
}

// Call it after the loop, when iterations() is the number of runs: 3 runs give 314,572,800 bytes.
// The 64-bit casts matter because 21 runs would already pass the range of a 32-bit int.
void SetBytes(benchmark::State& state) { state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTransferBytes)); }

void BM_SFTPDownload100MB(benchmark::State& state) {
    if (!Ready(state))
        return;
    Servers& s = TheServers();
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    // The connection is made once, before the loop, so our time covers the transfers alone. Each
    // peer run starts a process that connects anew, and its time includes that; keep this in mind
    // when reading the ratio.
    if (client->Connect("127.0.0.1", s.ssh.Port(), s.ssh.User(), "") != noErr)
        return state.SkipWithError(client->GetFailureText().c_str());
    const std::string copy = (s.local / "ours.bin").string();
    for (auto _ : state) {
        // Empties the copy, so that every iteration starts from a file of zero length and not from
        // the last download. This small write is inside the timed loop.
        testsupport::WriteFile(copy, "");
        if (client->GetFile(copy, s.files.string(), "big.bin", -1) != noErr)
            return state.SkipWithError("the download failed");
    }
    SetBytes(state);
}

void BM_Peer_SFTPBatchDownload100MB(benchmark::State& state) {
    if (!Ready(state))
        return;
    Servers& s = TheServers();
    for (auto _ : state)
        if (!RunSFTPBatch("get " + s.big.string() + " " + (s.local / "peer.bin").string() + "\n"))
            return state.SkipWithError("sftp failed");
    SetBytes(state);
}

void BM_SFTPUpload100MB(benchmark::State& state) {
    if (!Ready(state))
        return;
    Servers& s = TheServers();
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    if (client->Connect("127.0.0.1", s.ssh.Port(), s.ssh.User(), "") != noErr)
        return state.SkipWithError(client->GetFailureText().c_str());
    // The SSH server runs on this machine, so the remote folder given here is simply the local
    // scratch folder. Each iteration writes the same name again.
    for (auto _ : state)
        if (client->PutFile(s.big.string(), s.local.string(), "ours-up.bin") != noErr)
            return state.SkipWithError("the upload failed");
    SetBytes(state);
}

void BM_Peer_SFTPBatchUpload100MB(benchmark::State& state) {
    if (!Ready(state))
        return;
    Servers& s = TheServers();
    for (auto _ : state)
        if (!RunSFTPBatch("put " + s.big.string() + " " + (s.local / "peer-up.bin").string() + "\n"))
            return state.SkipWithError("sftp failed");
    SetBytes(state);
}

void BM_FTPDownload100MB(benchmark::State& state) {
    if (!Ready(state))
        return;
    Servers& s = TheServers();
    SmartPtr<CFTPClient> client = CFTPClient::New();
    if (client->Connect("127.0.0.1", s.ftp.Port(), "", "") != noErr)
        return state.SkipWithError(client->GetFailureText().c_str());
    const std::string copy = (s.local / "ours-ftp.bin").string();
    for (auto _ : state) {
        testsupport::WriteFile(copy, "");
        if (client->GetFile(copy, "", "big.bin", -1) != noErr)
            return state.SkipWithError(client->GetFailureText().c_str());
    }
    SetBytes(state);
}

void BM_Peer_CurlFTPDownload100MB(benchmark::State& state) {
    if (!Ready(state))
        return;
    Servers& s = TheServers();
    for (auto _ : state)
        if (!RunCurl({"-o", (s.local / "curl.bin").string(), s.ftp.URL("big.bin")}))
            return state.SkipWithError("curl failed");
    SetBytes(state);
}

void BM_FTPUpload100MB(benchmark::State& state) {
    if (!Ready(state))
        return;
    Servers& s = TheServers();
    SmartPtr<CFTPClient> client = CFTPClient::New();
    if (client->Connect("127.0.0.1", s.ftp.Port(), "", "") != noErr)
        return state.SkipWithError(client->GetFailureText().c_str());
    // The remote folder is left empty and the name is relative to the FTP root, so the upload
    // lands beside big.bin, under a name that differs from the sample's and from curl's.
    for (auto _ : state)
        if (client->PutFile(s.big.string(), "", "ours-up-ftp.bin") != noErr)
            return state.SkipWithError(client->GetFailureText().c_str());
    SetBytes(state);
}

void BM_Peer_CurlFTPUpload100MB(benchmark::State& state) {
    if (!Ready(state))
        return;
    Servers& s = TheServers();
    for (auto _ : state)
        if (!RunCurl({"-T", s.big.string(), s.ftp.URL("curl-up.bin")}))
            return state.SkipWithError("curl failed");
    SetBytes(state);
}

void BM_SFTPList10000(benchmark::State& state) {
    if (!Ready(state))
        return;
    Servers& s = TheServers();
    SmartPtr<CSFTPClient> client = CSFTPClient::New();
    if (client->Connect("127.0.0.1", s.ssh.Port(), s.ssh.User(), "") != noErr)
        return state.SkipWithError(client->GetFailureText().c_str());
    for (auto _ : state) {
        // A new vector for each iteration, so that entries from the last one cannot add to the
        // count. The size must be exactly 10,000: a short listing fails the run, and so would
        // extra entries such as "." and "..".
        std::vector<FTPItemRecord> items;
        if (client->ListDirectory(s.listing.string(), false, &items) != noErr || items.size() != size_t(kListedFiles))
            return state.SkipWithError("the listing failed");
    }
}

void BM_Peer_SFTPBatchList10000(benchmark::State& state) {
    if (!Ready(state))
        return;
    Servers& s = TheServers();
    // Only the exit status is checked here; the number of lines that sftp lists is not compared
    // with kListedFiles.
    for (auto _ : state)
        if (!RunSFTPBatch("ls -l " + s.listing.string() + "\n"))
            return state.SkipWithError("sftp failed");
}

}  // namespace

// Real time is used because much of the work is done in other processes, the servers and the peer
// tools, whose CPU time is not counted as this one's. The fixed iteration count also keeps the
// library from repeating a 100 MB transfer while it looks for a suitable count.
BENCHMARK(BM_SFTPDownload100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Peer_SFTPBatchDownload100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SFTPUpload100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Peer_SFTPBatchUpload100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FTPDownload100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Peer_CurlFTPDownload100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FTPUpload100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Peer_CurlFTPUpload100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SFTPList10000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Peer_SFTPBatchList10000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
