#pragma once
// StdScanState: the one scanning state of the built-in language module. The
// entry (StdLanguageModuleEntry) makes a message's block and callbacks
// current for messages 4, 5, 6 and 16 (StStdMessage) and the run calculators
// read the text and send their runs through it. There is one instance for the
// process, so the module serves one request at a time, on the main thread.
//
// ScanText reads the gapped UTF-16 text of a block by logical offset (the gap
// is skipped; offsets outside the text read as NUL). RunSender sends runs of
// one language: empty runs are never sent, and once the host refuses a run
// every later send answers false too.

#include "languages/XQLMInterface.h"

// How a PHP (or VBScript, Ruby) region inside markup ends.
enum class EmbeddedEndMarker : UInt8 {
    kClosingTag = 0,      // at "</"
    kDelimiter = 1,       // at "?>" or "%>"
    kDoubledPercent = 2,  // an ERB region opened with "<%%"
};

struct StdScanState {
    XQLMParamBlock* block = nullptr;
    const XQLMCallbackBlock* callbacks = nullptr;
    bool embedded = false;  // a calculator works for another language than the module's
    EmbeddedEndMarker endMarker = EmbeddedEndMarker::kClosingTag;
    SInt32 rememberedRun = -1;  // set by message 4, read by message 6
    XQLMRunRec rememberedRecord = {};
    UInt8 stopCharacters[256] = {};
    // UseDistinctColorsForHTMLAttributesAndValues, read at the start of each
    // run calculation (message 5) for the markup passes of that calculation.
    bool distinctAttributeColours = false;
};

StdScanState& CurrentScanState();

// Makes a block and its callbacks current for one message; clears them on exit.
class StStdMessage {
public:
    StStdMessage(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks);
    ~StStdMessage();
    StStdMessage(const StStdMessage&) = delete;
    StStdMessage& operator=(const StStdMessage&) = delete;
};

class ScanText {
public:
    explicit ScanText(const XQLMParamBlock* block)
        : fText(block->text), fLength(SInt32(block->textLength)), fGapStart(SInt32(block->gapStart)),
          fGapLength(SInt32(block->gapLength)) {}
    SInt32 Length() const { return fLength; }
    UniChar operator[](SInt32 offset) const {
        if (offset < 0 || offset >= fLength || !fText)
            return 0;
        return fText[offset < fGapStart ? offset : offset + fGapLength];
    }
    // Whether the ASCII text s stands at offset (case-insensitively for ASCII letters when asked).
    bool HasASCII(SInt32 offset, const char* s, bool ignoreCase = false) const;

private:
    const UniChar* fText;
    SInt32 fLength, fGapStart, fGapLength;
};

class RunSender {
public:
    explicit RunSender(OSType language) : fLanguage(language) {}
    // Sends a non-empty run (keepGoing: the host must not stop at it); false
    // once the host has refused one.
    bool Send(NSString* kind, SInt32 start, SInt32 end, bool keepGoing = false);
    // A zero-length marker run of another language.
    bool SendMarker(OSType language, NSString* kind, SInt32 at);
    bool Refused() const { return fRefused; }

private:
    OSType fLanguage;
    bool fRefused = false;
};

// Marks the characters of a calculator in the stop table; clears them on exit.
class StStopCharacters {
public:
    explicit StStopCharacters(const char* characters, bool digits = false);
    ~StStopCharacters();
    StStopCharacters(const StStopCharacters&) = delete;
    StStopCharacters& operator=(const StStopCharacters&) = delete;
    static bool IsStop(UniChar c) { return c < 256 && fTable[c]; }

private:
    static const UInt8* const fTable;
};

// Character classes of the system library's locale.
bool IsScanSpace(UniChar c);
bool IsScanLetter(UniChar c);
bool IsScanDigit(UniChar c);  // '0' to '9'
bool IsScanAlnum(UniChar c);
bool IsScanPunct(UniChar c);
bool IsScanHexDigit(UniChar c);
bool IsIdentifierChar(UniChar c);  // '_', letter or digit
