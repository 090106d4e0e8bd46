#pragma once
// The text commands as Apple events of class 'Q*lt': their vocabulary, the
// text a command works on, and where its result goes.
//
// A handler reads its text with TextCommandText::Read: the text object that
// received the event, else the event's direct object (a text object, a
// selection, or a document for its whole text), else the direct object as a
// plain string. It runs its core over the characters (every line break a line
// feed) and hands the result to Answer, which replaces the target's text as
// one undoable step under the command's name and fills the reply. Nothing is
// changed before Answer, so a failure anywhere leaves the target as it was.
//
// Handlers have one shape (TextCommandHandler): they catch what the steps
// raise and answer the status, which the caller (the application's dispatch
// or the text object) puts into the reply; 0 when the event was served.

#include "AppleEvents/AppleEvents.h"
#include "documents/CAEText.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr DescType kTextCommandEventClass = 'Q*lt';

// Event IDs.
enum : AEEventID {
    kAEChangeCase = 'Case',
    kAEEntab = 'Entb',
    kAEDetab = 'Detb',
    kAENormalizeLineEndings = 'NLE ',
    kAEZapGremlins = 'ZapG',
    kAEAddPrefix = 'Apfx',
    kAERemovePrefix = 'Rpfx',
    kAEAddPrefixAndSuffix = 'Apsx',
    kAERemovePrefixAndSuffix = 'Rpsx',
    kAEAddSuffix = 'Asfx',
    kAERemoveSuffix = 'Rsfx',
    kAEAddLineNumbers = 'AdLn',
    kAERemoveLineNumbers = 'RmLn',
    kAEConvertToASCII = '2asc',
    kAEShiftLines = 'Shft',
    kAEHardWrap = 'Wrap',
    kAERewrap = 'Rwrp',
    kAERemoveLineBreaks = 'RHLB',
    kAEAddLineBreaks = 'IHLB',
    kAEIncreaseQuoteLevel = 'IQuo',
    kAEDecreaseQuoteLevel = 'RQuo',
    kAEStripQuotes = 'SQuo',
};

// Parameter keys.
enum : AEKeyword {
    keyCaseAction = 'Cact',
    keyTabWidth = 'TabW',
    keyZapNulls = 'Znul',
    keyZapControls = 'ZCtl',
    keyZapNonASCII = 'Z8ch',
    keyZapUseASCIIEquivalent = 'Zasc',
    keyZapNamedEntities = 'Znen',
    keyZapAction = 'ZAct',
    keyZapReplacement = 'Zpch',
    keyPrefixString = 'pfxS',
    keySuffixString = 'sfxS',
    keyStartingNumber = 'StNm',
    keyNumberIncrement = 'NmIn',
    keySpaceAfterNumber = 'AdSp',
    keyJustifyNumbers = 'Jstf',
    keyShiftDirection = 'ShDr',     // enumerator: 'rght' shifts right, anything else left
    keyShiftBySpace = 'SfSp',       // boolean (false)
    keyWrapLimit = 'WLmt',          // enumerator 'WrCh', 'WrWn', 'WrPh' ('WrCh')
    keyWrapIndentation = 'Indt',    // enumerator 'nInd', 'Frst', 'AllL', 'RevI', 'SFrs' ('nInd')
    keyParagraphFill = 'PgFl',      // boolean (false)
    keyRelativeToFirstLine = 'FrsR',  // boolean (false)
    keyWrapWidth = 'Wdth',          // short (72)
    keyRemoveQuoteSpaces = 'RQsp',  // boolean (false)
    keyLeaveTrailingQuoteSpace = 'LTQs',  // boolean (false)
    keyQuoteString = 'Qstr',        // string (">" from a script)
};

enum : OSType {
    kShiftRight = 'rght',
    kShiftLeft = 'left',
};

// Whether the sender wants the result: the reply-requested attribute when the
// event has one, else everyone but a direct call.
bool TextCommandReplyWanted(const AppleEvent& event);

// The event's ID attribute ('evid'); raises when it cannot be read.
AEEventID TextCommandEventID(const AppleEvent& event);

// The text object the direct object names: the object itself, the text of a
// selection, or the whole text of a document's active view. Null when the
// direct object is missing or no object specifier; raises errAENoSuchObject
// when it resolves to nothing and errAECoercionFail (-1700) when it resolves
// to something else. replyWanted, when given, gets
// TextCommandReplyWanted.
SmartPtr<CAEText> GetTargetTextObject(const AppleEvent& event, bool* replyWanted);

// The start of the line holding offset, and the index of the line feed that
// ends it (or length); offset is clamped to [0, length] first.
long FindLineStart(long length, const UniChar* text, long offset);
long FindLineEnd(long length, const UniChar* text, long offset);

// One line of a text in the internal form: its start, its length without the
// line feed, and whether a line feed follows it. A final line feed starts no
// further line; an empty text has no lines.
struct TextLine {
    size_t start;
    size_t length;
    bool hasLineFeed;
};
std::vector<TextLine> SplitTextLines(std::u16string_view text);

// The text of a text command and where the result goes.
class TextCommandText {
public:
    // How a plain-string direct object is read.
    enum class StringLineBreaks {
        kept,       // as it came
        converted,  // every break a line feed; the result goes back in the string's own style
    };
    // The target (given: the text object that received the event), or the
    // direct object as described above. Raises the status of a failed read:
    // errAEDescNotFound (-1701) without a direct object, memFullErr when the
    // characters cannot be copied.
    static TextCommandText Read(const AppleEvent& event, CAEText* given, StringLineBreaks breaks);

    const std::u16string& Characters() const { return fCharacters; }
    // The text object, null for a plain string.
    CAEText* Target() const { return fTarget.Get(); }

    // Applies a result. When changed: a target gets it as one undoable step
    // named undoName (raising errAENotModifiable for a text that may not be
    // changed); a string gets its line breaks back. The reply's direct
    // object gets the result (or the unchanged text) when replyWanted.
    void Answer(AppleEvent& reply, bool replyWanted, CFStringRef undoName, const std::u16string& result,
                bool changed) const;

private:
    TextCommandText() = default;
    SmartPtr<CAEText> fTarget;
    std::u16string fCharacters;
    std::u16string fSent;      // a converted string as it came
    int fLineBreakStyle = -1;  // the string's style when converted, else -1
};

// The shape of every text-command handler: target is the text object that
// received the event, or null when the application did. Answers 0 or the
// status of the failure; never raises.
using TextCommandHandler = OSErr (*)(const AppleEvent& event, AppleEvent& reply, CAEText* target);

// Runs body, answering 0, or the status of what it raised (logged with its
// place unless it is a cancel).
OSErr RunTextCommand(const std::function<void()>& body);

// A new string of the characters (+1); raises memFullErr.
CFStringRef CreateStringFromUnits(const std::u16string& units);
