#pragma once
// Drives the built-in module through its entry point as the host does: a
// parameter block over a gapped copy of the text, the host's callbacks, a
// run array and a fold list made current for the message.

#include "languages/XQLMInterface.h"
#include "textengine/CLanguageModule.h"

#include <ostream>
#include <string>
#include <vector>

struct HarnessRun {
    OSType language;
    std::string kind;  // without "com.orvane.xqlm."
    SInt32 start, length;
    bool operator==(const HarnessRun&) const = default;
};

struct HarnessEntry {
    UInt32 kind;
    std::string name;  // UTF-8
    UInt32 start, end, selectionStart, selectionEnd, depth, flags, firstVisible;
};

struct HarnessFold {
    SInt32 start, end;
    UInt32 kind;
    bool operator==(const HarnessFold&) const = default;
};

// The text as UTF-16 with the gap placed at gapAt (-1: the middle).
class HarnessText {
public:
    explicit HarnessText(const std::u16string& text, SInt32 gapAt = -1);
    void Fill(XQLMParamBlock* block) const;
    SInt32 Length() const { return SInt32(fLength); }

private:
    std::vector<UniChar> fStorage;
    UInt32 fLength, fGapStart, fGapLength;
};

// The language hooks installed and the language map loaded with the
// built-in module registered, as the editor does at launch (once per process).
void LoadBuiltInLanguages();

XQLMParamBlock HarnessBlock(UInt16 message, OSType language, const HarnessText& text);

// Message 5 from offset 0 over the whole text.
std::vector<HarnessRun> ColourText(OSType language, const std::u16string& text, OSErr* result = nullptr);
std::vector<HarnessRun> ColourText(OSType language, const std::string& utf8, OSErr* result = nullptr);

struct HarnessScan {
    OSErr result = noErr;
    std::vector<HarnessEntry> entries;
    std::vector<HarnessFold> folds;
};
// Message 3 over the whole text.
HarnessScan ScanText(OSType language, const std::string& utf8);

std::u16string U16(const std::string& utf8);
std::string U8(const std::u16string& text);
// The runs as "kind[start,length]" lines, for readable failures.
std::string Describe(const std::vector<HarnessRun>& runs);
using RunTextList = std::vector<std::pair<std::string, std::string>>;

// One row of a colouring table: the language, the text and its runs as
// {kind, text} pairs.
struct ColouringCase {
    OSType language;
    const char* text;
    RunTextList runs;
};
// Colours the text and compares the runs with the row's (and, when asked,
// checks that they cover the text without gaps).
void ExpectColouring(const ColouringCase& c, bool coversText = false);
void PrintTo(const ColouringCase& c, std::ostream* out);

// Whether the runs are in order, without overlap and cover [0, length).
bool RunsCoverText(const std::vector<HarnessRun>& runs, SInt32 length);
// The text of each run: {kind, text}.
std::vector<std::pair<std::string, std::string>> RunTexts(const std::vector<HarnessRun>& runs, const std::string& utf8);
