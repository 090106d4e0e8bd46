/*
 * Compares two UTF-16 texts line by line through an external diff program and turns its change
 * commands into edit records holding line numbers and character offsets. CompareTexts notes where
 * lines start, normalises copies if the options ask for it, and RunDiff writes both sides as UTF-8
 * temporary files, runs diff and has the collected commands made into records. Line numbers are
 * the only link between diff's files and the caller's texts, so normalising and writing must keep
 * every line feed. DiffOfFiles runs the same diff over existing files on its own thread, and
 * Finish waits for it. The diff path and the progress maker are shared by all runs.
 */
#include "compare/DifferenceEngine.h"

#include "compare/DiffTempFolder.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CRangeList.h"
#include "foundation/ObjectRef.h"
#include "foundation/StProgressController.h"
#include "scripting/CAERecord.h"

#include "Posix/ChildProcess.h"
#include "Posix/DescriptorIO.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <sys/wait.h>
#include <cwctype>
#include <functional>
#include <thread>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr SInt16 kDescriptionList = 2010;
// Indices into string list 2010 for the formats of the three line kinds. CopyEditRecordDescription
// passes each format its own set of arguments, so an index and its argument list must change
// together.
constexpr SInt16 kInsertionDescription = 1, kDeletionDescription = 3, kChangeDescription = 5;
constexpr int kDiffTroubleStatus = 2;
constexpr int kDiffDifferencesStatus = 1;
// Both the poll timeout and the least time between two questions about cancelling;
// DiffOfFiles::Finish waits in slices of the same length.
constexpr int kWaitSliceMilliseconds = 300;
constexpr size_t kFirstWorkBufferUnits = 512;
// Size of one pipe read, and also the most of diff's error text that is kept.
constexpr size_t kReadChunkBytes = 1 << 16;
// RunDiffOnFiles: diff ended with differences (not a failure).
constexpr OSStatus kDiffFoundDifferences = 1;

// A static inside a function is built on first use, so the path can be set or read even while
// other static objects are being initialised.
std::string& DiffProgramPath() {
    static std::string path = "/usr/bin/diff";
    return path;
}

// Null means that no maker is installed; ProgressScope then falls back to StProgressController.
CompareProgressMaker gProgressMaker = nullptr;

// --- Line normalisation ---------------------------------------------------------------

bool IsWhiteSpace(UniChar unit) {
    return unit < 0x80 ? (unit == ' ' || (unit >= '\t' && unit <= '\r')) : std::iswspace(wint_t(unit)) != 0;
}

// Maps one unit to one unit, so lowering never changes a line's length and can be done in place.
UniChar LowerCase(UniChar unit) {
    if (unit < 0x80)
        return unit >= 'A' && unit <= 'Z' ? UniChar(unit + ('a' - 'A')) : unit;
    // Half of a surrogate pair is not a character by itself, so it is left as it is rather than
    // handed to towlower.
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return unit;
    const wint_t lowered = std::towlower(wint_t(unit));
    // A lower case form that does not fit in 16 bits could not be stored in one unit, so the
    // original unit stays.
    return lowered <= 0xFFFF ? UniChar(lowered) : unit;
}

constexpr std::array<const char*, 14> kRCSKeywords = {
    "Author", "Change", "Date", "DateTime", "File", "HeadURL", "Header", "Id", "LastChangedBy", "LastChangedDate",
    "LastChangedRevision", "Rev", "Revision", "URL"};

// Tells whether the keyword's letters stand at this position, in either case: OR with 0x20 lowers
// an ASCII letter. A longer word passes too, as "DateTime" does for "Date", so the caller must
// check what follows.
bool MatchesKeywordAt(const std::vector<UniChar>& line, size_t at, const char* keyword) {
    for (size_t i = 0; keyword[i]; ++i) {
        if (at + i >= line.size() || LowerCase(line[at + i]) != UniChar(keyword[i] | 0x20) ||
            !((keyword[i] >= 'A' && keyword[i] <= 'Z') || (keyword[i] >= 'a' && keyword[i] <= 'z')))
            return false;
    }
    return true;
}

// The first "$Keyword: value $" of the line becomes "$Keyword$" (the
// keyword as the line spells it). Keywords are tried in their list's order
// at each dollar sign, as an alternation of them would be.
void MaskFirstRCSKeyword(std::vector<UniChar>& line) {
    for (size_t dollar = 0; dollar < line.size(); ++dollar) {
        if (line[dollar] != '$')
            continue;
        for (const char* keyword : kRCSKeywords) {
            const size_t length = std::char_traits<char>::length(keyword);
            // The colon has to follow the keyword directly. In "$DateTime: x $" the entry "Date"
            // matches its letters but finds "T" here and is passed over, and "DateTime" is reached
            // later in the list.
            const size_t colon = dollar + 1 + length;
            if (!MatchesKeywordAt(line, dollar + 1, keyword) || colon >= line.size() || line[colon] != ':')
                continue;
            const auto closing = std::find(line.begin() + long(colon) + 1, line.end(), UniChar('$'));
            // Without a closing dollar sign on the same line there is no value to remove, and the
            // search goes on.
            if (closing == line.end())
                continue;
            // Erases from the colon up to, but not including, the closing dollar. In "$Rev: 12 $"
            // the colon is at 4 and the closing dollar at 9, so units 4 to 8 go and "$Rev$"
            // remains.
            line.erase(line.begin() + long(colon), closing);
            return;
        }
    }
}

// Normalises one line (its line feed, if any, is its last unit).
void NormalizeLineForComparison(std::vector<UniChar>& line, const CompareOptions& options) {
    // The line feed is set aside first and put back at the end. Otherwise trimming trailing space
    // would take it as white space, join two lines and shift every later line number.
    const bool hadLineFeed = !line.empty() && line.back() == '\n';
    if (hadLineFeed)
        line.pop_back();
    if (options.ignoreCurlyQuotes) {
        for (UniChar& unit : line) {
            if (unit == 0x2018 || unit == 0x2019)
                unit = '\'';
            else if (unit == 0x201C || unit == 0x201D)
                unit = '"';
        }
    }
    // Only spaces and tabs count at the start, while the trailing trim takes everything
    // IsWhiteSpace accepts, carriage returns included. With ignoreTrailingSpace "x\r\n" therefore
    // compares equal to "x\n".
    if (options.ignoreLeadingSpace) {
        auto first = std::find_if(line.begin(), line.end(), [](UniChar u) { return u != ' ' && u != '\t'; });
        line.erase(line.begin(), first);
    }
    if (options.ignoreTrailingSpace) {
        while (!line.empty() && IsWhiteSpace(line.back()))
            line.pop_back();
    }
    if (options.ignoreExtraSpace) {
        // Compacts in place: kept never passes i, so nothing unread is overwritten. Each run of
        // white space becomes one space and a run at the end becomes nothing, so "a \t b  " turns
        // into "a b". A leading run still leaves one space.
        size_t kept = 0;
        for (size_t i = 0; i < line.size();) {
            if (!IsWhiteSpace(line[i])) {
                line[kept++] = line[i++];
                continue;
            }
            while (i < line.size() && IsWhiteSpace(line[i]))
                ++i;
            if (i < line.size())
                line[kept++] = ' ';
        }
        line.resize(kept);
    }
    if (options.ignoreRCSKeywords)
        MaskFirstRCSKeyword(line);
    if (options.ignoreCase)
        std::transform(line.begin(), line.end(), line.begin(), LowerCase);
    if (hadLineFeed)
        line.push_back('\n');
}

// Whether normalising could change the line (its units before any line
// feed): most lines of most texts it leaves alone, and they are copied as
// they are.
bool NormalisingChangesLine(const UniChar* line, size_t length, const CompareOptions& options) {
    // This test has to stay in step with NormalizeLineForComparison. Answering true for a line
    // that would not change only costs time, but answering false for one that would change leaves
    // it unnormalised and diff reports a difference the options should hide.
    if (length == 0)
        return false;
    // Keywords alone (the compare tool's default): only a dollar sign matters.
    if (options.ignoreRCSKeywords && !options.ignoreCase && !options.ignoreCurlyQuotes && !options.ignoreLeadingSpace &&
        !options.ignoreTrailingSpace && !options.ignoreExtraSpace)
        return std::find(line, line + length, UniChar('$')) != line + length;
    if (options.ignoreLeadingSpace && (line[0] == ' ' || line[0] == '\t'))
        return true;
    // Extra space is tested here as well because collapsing drops a run at the end of the line
    // altogether, even a single space.
    if ((options.ignoreTrailingSpace || options.ignoreExtraSpace) && IsWhiteSpace(line[length - 1]))
        return true;
    bool previousWasSpace = false;
    for (size_t i = 0; i < length; ++i) {
        const UniChar u = line[i];
        // A dollar sign alone is enough: whether a complete keyword follows is left to
        // MaskFirstRCSKeyword.
        if (options.ignoreRCSKeywords && u == '$')
            return true;
        // The range 0x2018 to 0x201D without 0x201A and 0x201B leaves exactly the four quotes that
        // NormalizeLineForComparison replaces.
        if (options.ignoreCurlyQuotes && u >= 0x2018 && u <= 0x201D && u != 0x201A && u != 0x201B)
            return true;
        if (options.ignoreCase && LowerCase(u) != u)
            return true;
        if (options.ignoreExtraSpace) {
            const bool space = IsWhiteSpace(u);
            // A lone space between words stays as it is. A tab would become a space and a second
            // space in a row would be dropped, so either means a change.
            if (space && (u != ' ' || previousWasSpace))
                return true;
            previousWasSpace = space;
        }
    }
    return false;
}

// --- Writing a side ---------------------------------------------------------------------

// UTF-8 of the units, every carriage return made a space (diff sees only
// line feeds as breaks, and each given line stays one line). A lone
// surrogate becomes U+FFFD.
void AppendUTF8(const UniChar* chars, size_t length, std::string& out) {
    for (size_t i = 0; i < length; ++i) {
        UInt32 c = chars[i];
        if (c < 0x80) {
            out.push_back(c == '\r' ? ' ' : char(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            // Joins the pair and steps over its second unit: D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        // The branches write the lead byte and any middle bytes, and the line after them adds the
        // last six bits for every length. 0xE9 gives C3 here and A9 there.
        if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

OSStatus WriteDiffTempFile(DiffTempFolder& folder, const char* name, const UniChar* chars, size_t length,
                           std::string* path) {
    StFileDescriptor file;
    if (OSStatus err = folder.CreateFile(name, &file, path))
        return err;
    // Converting in pieces bounds the extra memory: a unit takes at most three bytes of UTF-8, so
    // the buffer holds about 3 MB however long the text is.
    constexpr size_t kUnitsPerWrite = 1 << 20;
    std::string bytes;
    for (size_t done = 0; done < length; done += kUnitsPerWrite) {
        bytes.clear();
        size_t count = std::min(kUnitsPerWrite, length - done);
        // Keep a surrogate pair in one piece.
        if (done + count < length && chars[done + count - 1] >= 0xD800 && chars[done + count - 1] <= 0xDBFF)
            ++count;
        AppendUTF8(chars + done, count, bytes);
        if (int err = WriteFully(file.Get(), bytes.data(), bytes.size())) {
            std::fprintf(stderr, "Error while writing diff temp file: %s\n", std::strerror(err));
            return kCompareCannotBeMadeErr;
        }
        // The loop's own step adds just kUnitsPerWrite, so the extra unit taken for a surrogate
        // pair is added here. With a count of 1048577, done moves on by 1 and then by 1048576, and
        // the low half is not written twice.
        if (count > kUnitsPerWrite)
            done += count - kUnitsPerWrite;
    }
    return noErr;
}

// --- Reading diff's output ---------------------------------------------------------------

struct ComparedSide {
    const std::vector<SInt32>* lineStarts;
};

// Reads decimal digits and moves p past them. Without a digit, or with a number above INT_MAX, it
// returns false and leaves *value alone, so callers must set it beforehand. The limit also keeps
// the later casts to SInt32 in range.
bool ReadNumber(const char*& p, const char* end, long* value) {
    if (p == end || *p < '0' || *p > '9')
        return false;
    long n = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        n = n * 10 + (*p - '0');
        if (n > INT_MAX)
            return false;
        ++p;
    }
    *value = n;
    return true;
}

// N or N,M: first and, when given, last.
void ReadLineRange(const char*& p, const char* end, long* first, long* last, bool* hasLast) {
    *first = 0;
    *hasLast = false;
    ReadNumber(p, end, first);
    if (p < end && *p == ',') {
        ++p;
        *hasLast = ReadNumber(p, end, last);
    }
}

// Turns a line index counted from 0 into its offset. Line numbers that do not belong to the text
// end in an error here instead of a read past the table.
OSStatus LineStartAt(const std::vector<SInt32>& starts, long index, SInt32* out) {
    if (index < 0 || size_t(index) >= starts.size())
        return VArrayBase::kIndexOutOfRangeErr;
    *out = starts[size_t(index)];
    return noErr;
}

// One change command ("3a4,5", "2,3d1", "4c4"): appends its record. Lines
// that are not commands are skipped.
OSStatus ParseCommandLine(const char* p, const char* end, const std::vector<SInt32>& oldStarts,
                          const std::vector<SInt32>& newStarts, EditRecordList& result) {
    if (p == end || *p < '0' || *p > '9')
        return noErr;
    // Only digits and commas come before the letter in a command, so the first a, d or c splits
    // the old range on the left from the new range on the right.
    const char* command = std::find_if(p, end, [](char c) { return c == 'a' || c == 'd' || c == 'c'; });
    if (command == end)
        return noErr;
    long n = 0, m = 0, pFirst = 0, q = 0;
    bool leftPair = false, rightPair = false;
    const char* left = p;
    ReadLineRange(left, command, &n, &m, &leftPair);
    const char* right = command + 1;
    ReadLineRange(right, end, &pFirst, &q, &rightPair);
    EditRecord record;
    record.kind = *command == 'a' ? kEditInsertion : *command == 'd' ? kEditDeletion : kEditChange;
    record.oldFirstLine = SInt32(n);
    record.newFirstLine = SInt32(pFirst);
    // A range N,M counts both ends, so "2,3" gives 3 + 1 - 2 = 2 lines. A single number gives 0
    // for now, and the branches below raise it to 1 on the sides that have lines.
    record.oldLineCount = leftPair ? SInt32(m + 1 - n) : 0;
    record.newLineCount = rightPair ? SInt32(q + 1 - pFirst) : 0;
    if (record.kind == kEditInsertion) {
        record.oldFirstLine = SInt32(n + 1);
        record.newLineCount = std::max<SInt32>(record.newLineCount, 1);
    } else if (record.kind == kEditDeletion) {
        record.newFirstLine = SInt32(pFirst + 1);
        record.oldLineCount = std::max<SInt32>(record.oldLineCount, 1);
    } else {
        record.oldLineCount = std::max<SInt32>(record.oldLineCount, 1);
        record.newLineCount = std::max<SInt32>(record.newLineCount, 1);
    }
    // Offsets run from the start of the first line to the start of the line after the last. For
    // "3a4,5" both old offsets are entry 3, an empty range, and the new ones are entries 3 and 5.
    // A range reaching the end of the text uses the closing entry that CollectLineStarts adds.
    if (OSStatus err = LineStartAt(oldStarts, record.oldFirstLine - 1, &record.oldStart))
        return err;
    if (OSStatus err = LineStartAt(oldStarts, long(record.oldFirstLine) + record.oldLineCount - 1, &record.oldEnd))
        return err;
    if (OSStatus err = LineStartAt(newStarts, record.newFirstLine - 1, &record.newStart))
        return err;
    if (OSStatus err = LineStartAt(newStarts, long(record.newFirstLine) + record.newLineCount - 1, &record.newEnd))
        return err;
    return result.AppendItem(record);
}

// Cuts diff's output into lines as it comes. Only command lines are kept:
// the text lines diff quotes ("< ", "> "), its separators ("---") and notes
// ("\ No newline...") are passed over without being held, however long.
class DiffCommandCollector {
public:
    // Pieces may break anywhere, so the state is carried between calls: "12,1" and then "4c3\n"
    // end up in one command, because fAtLineStart is false when the second piece arrives.
    void Feed(const char* bytes, size_t count) {
        const char* end = bytes + count;
        while (bytes < end) {
            const char* lineFeed = static_cast<const char*>(std::memchr(bytes, '\n', size_t(end - bytes)));
            const char* pieceEnd = lineFeed ? lineFeed : end;
            if (fAtLineStart) {
                // The first character decides for the whole line. Text that diff quotes has "<" or
                // ">" in front of it, so a line of the compared files that starts with a digit is
                // not taken for a command.
                fSkipping = !(*bytes >= '0' && *bytes <= '9');
                if (!fSkipping)
                    fCommands.emplace_back();
            }
            if (!fSkipping)
                fCommands.back().append(bytes, pieceEnd);
            fAtLineStart = lineFeed != nullptr;
            bytes = lineFeed ? lineFeed + 1 : end;
        }
    }
    // Every command in order into records with the texts' line starts.
    OSStatus MakeRecords(const std::vector<SInt32>& oldStarts, const std::vector<SInt32>& newStarts,
                         EditRecordList& result) const {
        // Runs after diff has ended, so every stored command is complete. The first one whose
        // lines are not in the tables stops the conversion.
        for (const std::string& command : fCommands) {
            if (OSStatus err =
                    ParseCommandLine(command.data(), command.data() + command.size(), oldStarts, newStarts, result))
                return err;
        }
        return noErr;
    }

private:
    std::vector<std::string> fCommands;
    bool fAtLineStart = true;
    bool fSkipping = false;
};

// The "Comparing…" indicator while diff runs: the installed maker's, else
// the program's progress display (none where no display is installed).
struct ProgressScope {
    // Only one of the two is set: display is made when there is no maker or when the maker returns
    // null.
    std::unique_ptr<CompareProgress> progress;
    std::unique_ptr<StProgressController> display;
    bool cancelAllowed = true;
    ProgressScope() {
        if (gProgressMaker && (progress = gProgressMaker()))
            progress->Begin(CFSTR("Comparing\u2026"));
        else
            display = std::make_unique<StProgressController>(CFSTR("Comparing\u2026"), 0);
    }
    ~ProgressScope() {
        if (progress)
            progress->End();
    }
    // Answers true at most once. Finish relies on this: it sets its stop flag on that answer and
    // goes on waiting, without asking the user again.
    bool CancelAsked() {
        if (!cancelAllowed)
            return false;
        const bool cancelled = progress ? progress->IsCancelled() : display && display->DoProgress(0);
        if (cancelled)
            cancelAllowed = false;  // asked once; diff is being ended
        return cancelled;
    }
};

// Reads what is ready on the pipe into the parser; false at its end.
bool DrainPipe(int fd, DiffCommandCollector* parser, std::string* sink) {
    char buffer[kReadChunkBytes];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // An interrupted or not yet ready read leaves the pipe open for another try; other errors
    // count as its end, so that the loop in RunDiffOnFiles can finish.
    if (got < 0)
        return errno == EINTR || errno == EAGAIN;
    if (got == 0)
        return false;
    // Error text beyond the cap is still read and then dropped, because diff would block on a full
    // pipe if nobody emptied it.
    if (parser)
        parser->Feed(buffer, size_t(got));
    else if (sink && sink->size() < kReadChunkBytes)
        sink->append(buffer, size_t(std::min<ssize_t>(got, ssize_t(kReadChunkBytes - sink->size()))));
    return true;
}

// Runs diff on the two files, collecting its commands as they come, until it
// ends or `cancelled` says so (asked every 0.3 seconds at least).
OSStatus RunDiffOnFiles(const std::vector<std::string>& arguments, DiffCommandCollector& parser,
                        const std::function<bool()>& cancelled) {
    ChildProcess diff(arguments);
    std::unique_ptr<RunningChild> child;
    if (int err = diff.Start(&child)) {
        std::fprintf(stderr, "Could not run %s: %s\n", arguments.front().c_str(), std::strerror(err));
        return kCompareCannotBeMadeErr;
    }
    child->Input().Reset();
    std::string errorText;
    auto lastAsked = std::chrono::steady_clock::now();
    bool outputOpen = true, errorOpen = true;
    // Both pipes are read in the same loop until each has ended. Reading one to its end first
    // could leave diff blocked writing to the other.
    while (outputOpen || errorOpen) {
        pollfd fds[2];
        nfds_t count = 0;
        if (outputOpen)
            fds[count++] = {child->Output().Get(), POLLIN, 0};
        if (errorOpen)
            fds[count++] = {child->Error().Get(), POLLIN, 0};
        const int ready = ::poll(fds, count, kWaitSliceMilliseconds);
        if (ready < 0 && errno != EINTR)
            break;
        // Nothing became ready within the slice, or a signal interrupted the wait. Either way
        // revents holds nothing to act on, so only cancelling is looked at.
        if (ready <= 0) {
            lastAsked = std::chrono::steady_clock::now();
            if (cancelled()) {
                child->Terminate(std::chrono::milliseconds(100));
                return kCompareCancelledErr;
            }
            continue;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // The descriptor tells the pipes apart, not the index: once output has closed, the
            // error pipe sits in slot 0.
            const bool isOutput = fds[i].fd == child->Output().Get();
            const bool open = DrainPipe(fds[i].fd, isOutput ? &parser : nullptr, &errorText);
            (isOutput ? outputOpen : errorOpen) = open;
        }
        // Between slices only: asking may run the main loop once.
        if (std::chrono::steady_clock::now() - lastAsked >= std::chrono::milliseconds(kWaitSliceMilliseconds)) {
            lastAsked = std::chrono::steady_clock::now();
            if (cancelled()) {
                child->Terminate(std::chrono::milliseconds(100));
                return kCompareCancelledErr;
            }
        }
    }
    // The pipes can close a little before the process is gone, and its wait status is needed
    // below.
    while (!child->HasEnded())
        ::usleep(500);
    const int wait = child->GetWaitStatus();
    // An end by SIGTERM reads as a cancellation, by any other signal as a failed comparison.
    if (WIFSIGNALED(wait))
        return WTERMSIG(wait) == SIGTERM ? kCompareCancelledErr : kCompareCannotBeMadeErr;
    const int status = WIFEXITED(wait) ? WEXITSTATUS(wait) : kDiffTroubleStatus;
    if (status == kDiffTroubleStatus) {
        if (!errorText.empty())
            std::fprintf(stderr, "diff: %s", errorText.c_str());
        return kCompareCannotBeMadeErr;
    }
    return status == kDiffDifferencesStatus ? kDiffFoundDifferences : noErr;
}

std::vector<std::string> DiffArguments(const CompareOptions& options, const std::string& oldPath,
                                       const std::string& newPath) {
    std::vector<std::string> arguments{DiffProgramPath()};
    // Only these two options are left to diff; the others are applied beforehand by normalising
    // the text. A DiffOfFiles run, which normalises nothing, therefore honours only these two.
    if (options.ignoreAllSpace)
        arguments.push_back("-w");
    if (options.ignoreBlankLines)
        arguments.push_back("-B");
    // Makes diff treat both files as text. For content it takes as binary it would otherwise only
    // say that the files differ, and there would be no commands to read.
    arguments.push_back("--text");
    // Ends the options, so a path that begins with a dash is still taken as a file.
    arguments.push_back("--");
    // The old file goes first: ParseCommandLine takes the left range of a command as old lines and
    // the right one as new lines.
    arguments.push_back(oldPath);
    arguments.push_back(newPath);
    return arguments;
}

OSStatus RunDiff(const UniChar* oldChars, size_t oldLength, const std::vector<SInt32>& oldStarts,
                 const UniChar* newChars, size_t newLength, const std::vector<SInt32>& newStarts,
                 const CompareOptions& options, EditRecordList& result) {
    DiffTempFolder folder;
    if (OSStatus err = folder.Create())
        return err;
    std::string oldPath, newPath;
    if (OSStatus err = WriteDiffTempFile(folder, "old", oldChars, oldLength, &oldPath))
        return err;
    if (OSStatus err = WriteDiffTempFile(folder, "new", newChars, newLength, &newPath))
        return err;
    DiffCommandCollector commands;
    ProgressScope progress;
    const OSStatus err =
        RunDiffOnFiles(DiffArguments(options, oldPath, newPath), commands, [&] { return progress.CancelAsked(); });
    // This includes noErr, which means diff found no differences: the caller gets success and no
    // records.
    if (err != kDiffFoundDifferences)
        return err;
    return commands.MakeRecords(oldStarts, newStarts, result);
}

}  // namespace

void SetCompareProgressMaker(CompareProgressMaker maker) { gProgressMaker = maker; }

// Tells whether a normalised copy could differ from the text, stopping at the first such line. It
// may say true for a text that stays the same, since a dollar sign alone counts when keywords are
// ignored.
bool NormalisingChangesText(const UniChar* chars, UniCharCount length, const CompareOptions& options) {
    if (!options.NormalisesLines())
        return false;
    for (UniCharCount start = 0; start < length;) {
        const UniChar* lineFeed = std::find(chars + start, chars + length, UniChar('\n'));
        if (NormalisingChangesLine(chars + start, size_t(lineFeed - (chars + start)), options))
            return true;
        start = UniCharCount(lineFeed - chars) + 1;
    }
    return false;
}

// Takes effect for runs started afterwards, since DiffArguments copies the path into each run's
// arguments.
void SetDiffProgramPath(std::string path) { DiffProgramPath() = std::move(path); }

const std::string& GetDiffProgramPath() { return DiffProgramPath(); }

CompareOptions ReadCompareOptions(const AEDesc* optionsRecord) {
    CompareOptions options;
    // No record, or a null descriptor, gives the default options.
    if (!optionsRecord || optionsRecord->descriptorType == typeNull)
        return options;
    const CAERecord& record = CAERecord::Over(*optionsRecord);
    // Only a boolean counts; any other value reads as the default.
    auto flag = [&](AEKeyword key, bool defaultValue) {
        const DescType type = record.HasKey(key);
        if (type != typeTrue && type != typeFalse && type != typeBoolean)
            return defaultValue;
        return record.GetBoolean(key, defaultValue, kAEFlagQuiet | kAEFlagCoercionQuiet);
    };
    // The key asks for the opposite of the option: a missing key reads as case sensitive, so
    // ignoreCase is then false.
    options.ignoreCase = !flag(kCaseSensitiveKey, true);
    options.ignoreCurlyQuotes = flag(kIgnoreCurlyQuotesKey, false);
    options.ignoreRCSKeywords = flag(kIgnoreRCSKeywordsKey, false);
    options.ignoreAllSpace = flag(kIgnoreAllSpaceKey, false);
    options.ignoreBlankLines = flag(kIgnoreBlankLinesKey, false);
    // With all white space ignored, diff's -w already covers these three, so they keep their
    // defaults and do not cause normalising for nothing.
    if (!options.ignoreAllSpace) {
        options.ignoreLeadingSpace = flag(kIgnoreLeadingSpaceKey, false);
        options.ignoreTrailingSpace = flag(kIgnoreTrailingSpaceKey, false);
        options.ignoreExtraSpace = flag(kIgnoreExtraSpaceKey, false);
    }
    return options;
}

// Gives the offset of each line and, as a last entry, the length of the text. "a\nb\n" gives 0, 2,
// 4: two lines and the end. An empty text gives a single 0, which lets an insertion into it find
// its place.
std::vector<SInt32> CollectLineStarts(const UniChar* chars, UniCharCount length) {
    std::vector<SInt32> starts;
    if (length == 0) {
        starts.push_back(0);
        return starts;
    }
    starts.reserve(length / 32 + 2);
    starts.push_back(0);
    for (UniCharCount i = 0; i < length; ++i) {
        // A line feed at the very end starts no further line. Without this test the length would
        // be entered twice.
        if (chars[i] == '\n' && i + 1 < length)
            starts.push_back(SInt32(i + 1));
    }
    starts.push_back(SInt32(length));
    return starts;
}

std::vector<UniChar> CopyTextForComparison(const UniChar* chars, UniCharCount length, const CompareOptions& options,
                                           OSStatus* status) {
    *status = noErr;
    std::vector<UniChar> copy;
    if (!chars && length) {
        *status = kCompareParamErr;
        return copy;
    }
    try {
        if (!options.NormalisesLines()) {
            copy.assign(chars, chars + length);
            return copy;
        }
        copy.reserve(length);
        std::vector<UniChar> line;
        line.reserve(kFirstWorkBufferUnits);
        for (UniCharCount start = 0; start < length;) {
            const UniChar* lineFeed = std::find(chars + start, chars + length, UniChar('\n'));
            // end takes in the line feed if there is one, so both branches below copy it. The test
            // for changes gets the line without it.
            const UniCharCount end = UniCharCount(lineFeed - chars) + (lineFeed < chars + length ? 1 : 0);
            if (!NormalisingChangesLine(chars + start, size_t(lineFeed - (chars + start)), options)) {
                copy.insert(copy.end(), chars + start, chars + end);
            } else {
                line.assign(chars + start, chars + end);
                NormalizeLineForComparison(line, options);
                copy.insert(copy.end(), line.begin(), line.end());
            }
            start = end;
        }
    } catch (const std::bad_alloc&) {
        // A partly built copy is given up, so a failure returns an empty vector along with the
        // status.
        copy = {};
        *status = kCompareMemoryErr;
    }
    return copy;
}

OSStatus CompareTexts(const UniChar* oldChars, UniCharCount oldLength, const UniChar* newChars,
                      UniCharCount newLength, const AEDesc* optionsRecord, EditRecordList& result) {
    return CompareTexts(oldChars, oldLength, newChars, newLength, ReadCompareOptions(optionsRecord), result);
}

OSStatus CompareTexts(const UniChar* oldChars, UniCharCount oldLength, const UniChar* newChars,
                      UniCharCount newLength, const CompareOptions& options, EditRecordList& result) {
    // Emptied before the parameters are checked, so a refused call does not leave the records of
    // an earlier comparison behind.
    if (OSErr err = result.RemoveAllItems())
        return err;
    // A null pointer is accepted for an empty text only. Offsets are kept as SInt32, hence the
    // limit on both lengths.
    if ((!oldChars && oldLength) || (!newChars && newLength) || oldLength > INT_MAX || newLength > INT_MAX)
        return kCompareParamErr;
    try {
        // The line starts come from the texts as given, even when diff sees normalised copies.
        // Records therefore point into the caller's text, and this works because the copies keep
        // their line feeds.
        const std::vector<SInt32> oldStarts = CollectLineStarts(oldChars, oldLength);
        const std::vector<SInt32> newStarts = CollectLineStarts(newChars, newLength);
        if (!options.NormalisesLines())
            return RunDiff(oldChars, oldLength, oldStarts, newChars, newLength, newStarts, options, result);
        OSStatus err = noErr;
        const std::vector<UniChar> oldCopy = CopyTextForComparison(oldChars, oldLength, options, &err);
        if (err)
            return err;
        const std::vector<UniChar> newCopy = CopyTextForComparison(newChars, newLength, options, &err);
        if (err)
            return err;
        return RunDiff(oldCopy.data(), oldCopy.size(), oldStarts, newCopy.data(), newCopy.size(), newStarts, options,
                       result);
    } catch (const std::bad_alloc&) {
        return kCompareMemoryErr;
    }
}

namespace {

// Formats lines as a user reads them, both ends included: first 7 with count 3 gives "7:9", and a
// count of 1 or less gives just "7".
CFStringRef CopyLineRange(SInt32 first, SInt32 count) {
    if (count <= 1)
        return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%lu"), (unsigned long)first);
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%lu:%lu"), (unsigned long)first,
                                    (unsigned long)(first + count - 1));
}

}  // namespace

// The caller owns the returned string and must release it. A null result comes with an error in
// *status.
CFStringRef CopyEditRecordDescription(const EditRecord& record, CFStringRef newName, CFStringRef oldName,
                                      OSStatus* status) {
    *status = noErr;
    CFStringRef description = nullptr;
    switch (record.kind) {
    case kEditInsertion: {
        auto range = Adopt(CopyLineRange(record.newFirstLine, record.newLineCount));
        description = CFStringCreateWithFormatFromStringListResource(
            nullptr, nullptr, kDescriptionList, kInsertionDescription, (unsigned long)record.oldFirstLine, newName,
            range.Get(), oldName, long(record.oldFirstLine));
        break;
    }
    case kEditDeletion: {
        auto range = Adopt(CopyLineRange(record.oldFirstLine, record.oldLineCount));
        description = CFStringCreateWithFormatFromStringListResource(
            nullptr, nullptr, kDescriptionList, kDeletionDescription, (unsigned long)record.newFirstLine, newName,
            long(record.newFirstLine), oldName, range.Get());
        break;
    }
    case kEditChange: {
        auto newRange = Adopt(CopyLineRange(record.newFirstLine, record.newLineCount));
        auto oldRange = Adopt(CopyLineRange(record.oldFirstLine, record.oldLineCount));
        description = CFStringCreateWithFormatFromStringListResource(
            nullptr, nullptr, kDescriptionList, kChangeDescription, newName, newRange.Get(), oldName, oldRange.Get());
        break;
    }
    case kEditCharacterInsertion:
    case kEditCharacterDeletion:
    case kEditCharacterChange:
        // The end offsets lie one past the last character and the text names the last one itself,
        // so 4 to 7 is shown as "4:6".
        description = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("characters %ld:%ld; characters %ld:%ld"),
                                               long(record.newCharStart), long(record.newCharEnd - 1),
                                               long(record.oldCharStart), long(record.oldCharEnd - 1));
        break;
    default:
        *status = kCompareParamErr;
        return nullptr;
    }
    if (!description)
        *status = kCompareCannotBeMadeErr;
    return description;
}

void GetEditRecordRange(const EditRecord& record, bool newSide, SInt32* start, SInt32* end) {
    // Relies on the three character kinds being consecutive in their enumeration, with insertion
    // first and change last.
    if (record.kind >= kEditCharacterInsertion && record.kind <= kEditCharacterChange) {
        *start = newSide ? record.newCharStart : record.oldCharStart;
        *end = newSide ? record.newCharEnd : record.oldCharEnd;
        return;
    }
    const bool none = newSide ? (record.kind == kEditDeletion && record.newFirstLine == 0)
                              : (record.kind == kEditInsertion && record.oldFirstLine == 0);
    if (none) {
        *start = *end = INT_MAX;
        return;
    }
    *start = newSide ? record.newStart : record.oldStart;
    *end = newSide ? record.newEnd : record.oldEnd;
}

OSErr CollectEditRecordRanges(const EditRecordList& records, CRangeList& newRanges, CRangeList& oldRanges) {
    // Each record adds one range to each list. With merging off, ranges that touch are not joined,
    // and the lists can be matched with the records by position. Ranges already in the lists are
    // not removed here.
    newRanges.SetMerge(false);
    oldRanges.SetMerge(false);
    for (SInt32 i = 0; i < records.GetCount(); ++i) {
        const EditRecord record = records.GetItemAt(i);
        SInt32 start = 0, end = 0;
        GetEditRecordRange(record, true, &start, &end);
        if (OSErr err = newRanges.AddRange(start, end))
            return err;
        GetEditRecordRange(record, false, &start, &end);
        if (OSErr err = oldRanges.AddRange(start, end))
            return err;
    }
    return noErr;
}

namespace {

bool IsTokenSeparator(UniChar unit) {
    // Built once, on the first call. Units of 128 and above are never separators, so accented
    // letters and other scripts stay inside their word.
    static const std::array<bool, 128> separators = [] {
        std::array<bool, 128> table{};
        for (char c : std::string_view(" -[];',./!@#$%^&*()+{}:\"\n\r\t"))
            table[size_t(c)] = true;
        return table;
    }();
    return unit < 128 && separators[unit];
}

void AppendASCII(std::vector<UniChar>& out, const char* text) {
    while (*text)
        out.push_back(UniChar(*text++));
}

}  // namespace

// Puts every token on a line of its own, so that a line comparison of two such texts finds changed
// tokens. tokenRanges has one entry per line written, giving start and length in the original,
// plus a closing one. "a b" gives the lines "a", " ", "" and "b", with ranges {0,1}, {1,1}, {2,0},
// {2,1} and {3,0}.
CFStringRef CopyTokenizedText(const UniChar* chars, UniCharCount length, std::vector<TokenRange>& tokenRanges,
                              OSStatus* status) {
    *status = noErr;
    tokenRanges.clear();
    if (!chars && length) {
        *status = kCompareParamErr;
        return nullptr;
    }
    std::vector<UniChar> out;
    // Only a first guess: a separator without a word before it already takes three units, and the
    // vector grows as needed.
    out.reserve(length * 2 + 1);
    UniCharCount position = 0;
    while (position < length) {
        UniCharCount separator = position;
        while (separator < length && !IsTokenSeparator(chars[separator]))
            ++separator;
        if (separator == length) {
            // The rest holds no separator. It is written as an empty line followed by the word,
            // with one range for each, which keeps lines and ranges in step.
            tokenRanges.push_back({SInt32(position), 0});
            out.push_back('\n');
            tokenRanges.push_back({SInt32(position), SInt32(length - position)});
            out.insert(out.end(), chars + position, chars + length);
            out.push_back('\n');
            position = length;
            break;
        }
        // The word before a separator may be empty, as between two spaces. It still gets its line
        // and a range of length 0.
        tokenRanges.push_back({SInt32(position), SInt32(separator - position)});
        out.insert(out.end(), chars + position, chars + separator);
        out.push_back('\n');
        const UniChar unit = chars[separator];
        // A line break cannot stand for itself here. A line feed would split its own line and
        // shift all later ranges, and a carriage return would be written for diff as a space by
        // AppendUTF8 and so match a real space.
        if (unit == '\n')
            AppendASCII(out, "__FileMerge_LF__");
        else if (unit == '\r')
            AppendASCII(out, "__FileMerge_CR__");
        else
            out.push_back(unit);
        out.push_back('\n');
        tokenRanges.push_back({SInt32(separator), 1});
        position = separator + 1;
    }
    // The closing entry plays the part of the text length in CollectLineStarts: a change that
    // reaches the last token finds its end here.
    tokenRanges.push_back({SInt32(length), 0});
    CFStringRef text = CFStringCreateWithCharacters(nullptr, out.data(), CFIndex(out.size()));
    if (!text)
        *status = kCompareMemoryErr;
    return text;
}

// --- A diff of two files as they are -------------------------------------------------------------

struct DiffOfFiles::Run {
    // Filled by the worker while diff runs; others may read it only once done is set.
    DiffCommandCollector commands;
    // Set by Finish or the destructor and read by the worker between slices, which makes it end
    // diff.
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable ended;
    // Guarded by lock, like status. The worker writes both before it notifies.
    bool done = false;
    OSStatus status = noErr;
    std::thread thread;
};

DiffOfFiles::DiffOfFiles(const std::string& oldPath, const std::string& newPath, const CompareOptions& options)
    : fRun(std::make_unique<Run>()) {
    // The thread gets the address of the Run on the heap and its own copy of the arguments, since
    // the constructor's references may be gone before diff starts.
    Run* run = fRun.get();
    run->thread = std::thread([run, arguments = DiffArguments(options, oldPath, newPath)] {
        const OSStatus status = RunDiffOnFiles(arguments, run->commands, [run] { return run->stop.load(); });
        std::lock_guard<std::mutex> guard(run->lock);
        run->status = status;
        run->done = true;
        run->ended.notify_all();
    });
}

DiffOfFiles::~DiffOfFiles() {
    // The thread must be joined before Run goes, as it writes into it, and destroying a joinable
    // std::thread ends the program. Setting stop first keeps the wait short when the result is no
    // longer wanted.
    fRun->stop = true;
    fRun->thread.join();
}

OSStatus DiffOfFiles::Finish(const std::vector<SInt32>& oldStarts, const std::vector<SInt32>& newStarts,
                             EditRecordList& result) {
    if (OSErr err = result.RemoveAllItems())
        return err;
    ProgressScope progress;
    {
        std::unique_lock<std::mutex> guard(fRun->lock);
        // The predicate covers a diff that ended before Finish was called, and wake-ups without a
        // notification.
        while (!fRun->ended.wait_for(guard, std::chrono::milliseconds(kWaitSliceMilliseconds),
                                     [&] { return fRun->done; })) {
            // Asking may run the main loop, so the lock is not held meanwhile and the worker can
            // still store its result.
            guard.unlock();
            // Only asks the worker to stop; the loop goes on until done is set. If diff had
            // already finished by then, its result is still used.
            if (progress.CancelAsked())
                fRun->stop = true;
            guard.lock();
        }
    }
    // Neither status nor commands change after done, so both are read without the lock. As in
    // RunDiff, noErr here means no differences and leaves the list empty.
    if (fRun->status != kDiffFoundDifferences)
        return fRun->status;
    return fRun->commands.MakeRecords(oldStarts, newStarts, result);
}
