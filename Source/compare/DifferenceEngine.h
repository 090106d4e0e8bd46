#pragma once
// The difference engine: two UTF-16 texts compared line by line by the
// system's diff, run as a child from an argument vector (never a shell).
// Both texts (optionally normalised line by line, one output line for every
// input line, so line numbers stay those of the given texts) go to private
// temporary files, diff's normal-format change commands are read back, and
// every command becomes one EditRecord whose line numbers and UTF-16 offsets
// refer to the texts as given.
//
// The engine also describes a record in words, gives a record's range on
// either side, collects a list's ranges into two range lists, and splits a
// text into one token a line for character-level comparison.
//
// Temporary files live in a private folder (mode 0700) of their own, each
// file 0600, and are removed on every path before CompareTexts returns.
//
// Threads: CompareTexts blocks its caller until diff has ended; diff runs on
// a thread of its own and the caller polls the progress hook (a cancel ends
// diff within about 0.3 seconds, -128). Everything else is pure.

#include "CoreFoundation/CFString.h"
#include "AppleEvents/AEDataModel.h"
#include "CoreServices/Files.h"
#include "foundation/VArray.h"

#include <memory>
#include <string>
#include <vector>

class CRangeList;

// Statuses the engine answers besides the platform's.
constexpr OSStatus kCompareCancelledErr = -128;     // the user cancelled
constexpr OSStatus kCompareCannotBeMadeErr = -4960;  // a temp file or diff's trouble
constexpr OSStatus kCompareParamErr = -50;
constexpr OSStatus kCompareMemoryErr = -108;

enum : SInt32 {
    kEditInsertion = 1,  // lines only in the new text
    kEditDeletion = 2,   // lines only in the old text
    kEditChange = 3,     // lines replaced
    kEditCharacterOffset = 4,  // kind + 4: the character-level counterpart
    kEditCharacterInsertion = 5,
    kEditCharacterDeletion = 6,
    kEditCharacterChange = 7,
};

// One difference: fourteen signed 32-bit fields in this order.
struct EditRecord {
    SInt32 kind = 0;
    SInt32 reserved = 0;  // 0 from the engine; the difference list marks "applied" in its first byte
    SInt32 oldFirstLine = 0;  // 1-based; for an insertion the old line before which the new lines belong
    SInt32 newFirstLine = 0;  // 1-based; for a deletion the new line before which the old lines were
    SInt32 oldLineCount = 0;
    SInt32 newLineCount = 0;
    SInt32 oldCharStart = 0, oldCharEnd = 0;  // character-level records only, end exclusive
    SInt32 newCharStart = 0, newCharEnd = 0;
    SInt32 oldStart = 0, oldEnd = 0;  // UTF-16 offsets: start of oldFirstLine, start of the line after the block
    SInt32 newStart = 0, newEnd = 0;
};
static_assert(sizeof(EditRecord) == 14 * sizeof(SInt32));

using EditRecordList = VArray<EditRecord>;

// Keys of the compare-options record ('difO').
enum : AEKeyword {
    kCompareOptionsKey = 'difO',
    kCaseSensitiveKey = 'Case',  // true: case-sensitive (the default)
    kIgnoreLeadingSpaceKey = 'LSpc',
    kIgnoreTrailingSpaceKey = 'TSpc',
    kIgnoreExtraSpaceKey = 'XSpc',
    kIgnoreCurlyQuotesKey = 0x2120D2D3,  // "!", space, and the Mac Roman curly double quotes
    kIgnoreRCSKeywordsKey = '!RCS',
    kIgnoreAllSpaceKey = 'Whsp',
    kIgnoreBlankLinesKey = 'Blnk',
};

// The eight switches of a compare-options record. A missing key, or one
// that is not a boolean, reads as the default (all off; 'Case' true).
// With ignoreAllSpace on, the three space switches are off.
struct CompareOptions {
    bool ignoreCase = false;
    bool ignoreLeadingSpace = false;
    bool ignoreTrailingSpace = false;
    bool ignoreExtraSpace = false;
    bool ignoreCurlyQuotes = false;
    bool ignoreRCSKeywords = false;
    bool ignoreAllSpace = false;    // diff -w
    bool ignoreBlankLines = false;  // diff -B

    // Whether any switch normalises lines before diff sees them.
    bool NormalisesLines() const {
        return ignoreCase || ignoreLeadingSpace || ignoreTrailingSpace || ignoreExtraSpace || ignoreCurlyQuotes ||
               ignoreRCSKeywords;
    }
};

// The options of a record (null or not a record: the defaults).
CompareOptions ReadCompareOptions(const AEDesc* optionsRecord);

// Asked about every 0.3 seconds while diff runs: whether the user cancelled.
// The engine shows no progress of its own; the application installs one
// (a cancellable "Comparing…" indicator). Null: no progress, no cancel.
struct CompareProgress {
    virtual ~CompareProgress() = default;
    virtual void Begin(CFStringRef title) = 0;
    virtual bool IsCancelled() = 0;
    virtual void End() = 0;
};
using CompareProgressMaker = std::unique_ptr<CompareProgress> (*)();
void SetCompareProgressMaker(CompareProgressMaker maker);

// The diff program (default "/usr/bin/diff"; tests and the benchmarks may
// name another path).
void SetDiffProgramPath(std::string path);
const std::string& GetDiffProgramPath();

// Compares old with new: empties result, then appends one record per change
// command in diff's order. noErr also when nothing differs (result empty).
// Null characters with a non-zero length: -50. -128 when cancelled,
// -4960 for a temp file that cannot be written or diff's trouble.
OSStatus CompareTexts(const UniChar* oldChars, UniCharCount oldLength, const UniChar* newChars,
                      UniCharCount newLength, const AEDesc* optionsRecord, EditRecordList& result);
OSStatus CompareTexts(const UniChar* oldChars, UniCharCount oldLength, const UniChar* newChars,
                      UniCharCount newLength, const CompareOptions& options, EditRecordList& result);

// diff run at once on two files as they are on disk, its answer taken later:
// for a caller that, having read the files meanwhile, finds that their
// lines are its texts' lines (UTF-8 or ASCII read as itself, line feeds
// only, nothing the options would normalise), and otherwise abandons it (the destructor
// ends diff). Saves writing copies of the texts.
class DiffOfFiles {
public:
    DiffOfFiles(const std::string& oldPath, const std::string& newPath, const CompareOptions& options);
    ~DiffOfFiles();
    DiffOfFiles(const DiffOfFiles&) = delete;
    DiffOfFiles& operator=(const DiffOfFiles&) = delete;
    // Waits for diff (cancellable through the progress, -128) and makes the
    // records with the texts' line starts (CollectLineStarts); as CompareTexts.
    OSStatus Finish(const std::vector<SInt32>& oldStarts, const std::vector<SInt32>& newStarts,
                    EditRecordList& result);

private:
    struct Run;
    std::unique_ptr<Run> fRun;
};

// The text with every line normalised by the options (a plain copy when none
// normalises). Empty with *status -50 for null characters (and a non-zero
// length), -108 when memory fails.
std::vector<UniChar> CopyTextForComparison(const UniChar* chars, UniCharCount length, const CompareOptions& options,
                                           OSStatus* status);

// Whether the options would change any line of the text (false: the
// comparison copy is the text itself).
bool NormalisingChangesText(const UniChar* chars, UniCharCount length, const CompareOptions& options);

// The line starts of a text: the offset of each line's first unit, then the
// length. Only U+000A ends a line. "a\nb\n" gives 0 2 4; "a\nb" 0 2 3; "" 0.
std::vector<SInt32> CollectLineStarts(const UniChar* chars, UniCharCount length);

// A record in words (+1), with the two items' names; null with *status -50
// for an unknown kind, -4960 when the string cannot be made.
CFStringRef CopyEditRecordDescription(const EditRecord& record, CFStringRef newName, CFStringRef oldName,
                                      OSStatus* status);

// The record's range on one side; INT_MAX for both ends where it has none
// (a deletion with newFirstLine 0 on the new side, an insertion with
// oldFirstLine 0 on the old side).
void GetEditRecordRange(const EditRecord& record, bool newSide, SInt32* start, SInt32* end);

// Turns merging off in both lists and appends every record's new-side range
// to newRanges and old-side range to oldRanges, in order.
OSErr CollectEditRecordRanges(const EditRecordList& records, CRangeList& newRanges, CRangeList& oldRanges);

// One token per line (+1): the text cut at the separators (space - [ ] ; '
// , . / ! @ # $ % ^ & * ( ) + { } : " LF CR tab), each separator a line of
// its own (LF and CR as "__FileMerge_LF__", "__FileMerge_CR__"); tokenRanges
// gets every line's range in the given text, then an empty range at the end.
struct TokenRange {
    SInt32 location = 0;
    SInt32 length = 0;
};
CFStringRef CopyTokenizedText(const UniChar* chars, UniCharCount length, std::vector<TokenRange>& tokenRanges,
                              OSStatus* status);
