/*
 * Answers the messages the host sends to the built-in languages, sorting them by the low byte of
 * the message number. Handlers take their input from the block's data and write their answers back
 * into it. Function scans run between ScanBegin and ScanEnd, while the run messages and the search
 * for an embedded end work under an StStdMessage object that lives as long as the handler.
 * Exceptions stop at StdLanguageModuleEntry, which turns them into error codes.
 */
#include "languages/builtin/StdLanguageModuleEntry.h"

#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "languages/LanguageRecognizers.h"
#include "languages/XQLanguageMap.h"
#include "languages/builtin/BuiltInRunKinds.h"
#include "languages/builtin/BuiltInScannerTable.h"
#include "languages/builtin/EmbeddedModules.h"
#include "languages/builtin/FunctionScanners.h"
#include "languages/builtin/ScannerState.h"
#include "languages/builtin/StdRunRange.h"
#include "languages/builtin/StdScanState.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace BuiltInRunKinds;

// Colours the text in passes. Outside markup there is one pass; in markup each further pass starts
// where the last run ended, in the language the previous pass left in current, until the text is
// used up or a calculator asks to stop.
OSErr StdCalculateRuns(XQLMParamBlock* block) {
    const OSType module = block->language;
    OSType current = block->data.calculateRuns.runLanguage;
    const BuiltInScannerRow* first = FindBuiltInScannerRow(current);
    // A language without a calculator is no error; it simply gets no runs.
    if (!first || !first->calculator)
        return noErr;
    const XQLMCallbackBlock* callbacks = CurrentScanState().callbacks;
    if (IsMarkupLanguage(module)) {
        CPrefManager* prefs = CPrefManager::Shared();
        CurrentScanState().distinctAttributeColours =
            prefs && prefs->GetBoolean(CFSTR("UseDistinctColorsForHTMLAttributesAndValues"));
    }
    SInt32 start = block->data.calculateRuns.start;
    SInt32 countBefore = callbacks->countRuns();
    bool goOn = true;
    while (goOn) {
        CurrentScanState().embedded = current != module;
        // The calculator may overwrite current, so the language that ran is kept for the check on
        // progress below.
        const OSType ran = current;
        // If an embedded language has no calculator, goOn stays true and the pass adds nothing, so
        // the check below hands the text back to the markup language.
        if (const BuiltInScannerRow* row = FindBuiltInScannerRow(current); row && row->calculator)
            goOn = row->calculator(&current, start);
        callbacks->reserved10();
        const SInt32 count = callbacks->countRuns();
        if (count < 0 || !IsMarkupLanguage(module))
            break;
        // A pass that added nothing and kept its language would repeat
        // itself for ever: an embedded language that colours nothing of its
        // region hands back to the markup language, and a markup pass that
        // adds nothing ends the calculation.
        if (count == countBefore) {
            if (ran == module)
                break;
            current = 0;
        }
        countBefore = count;
        if (current == 0)
            current = module;
        SInt32 runStart = 0, runLength = 0;
        // The next pass begins at the end of the last run: start 40 and length 12 give 52. With no
        // runs yet it begins at 0.
        start = count > 0 && callbacks->getRun(count - 1, nullptr, nullptr, &runStart, &runLength)
                    ? runStart + runLength
                    : 0;
        if (UInt32(start) >= block->textLength)
            break;
    }
    // The scan state outlives this call, so the flag is not left set from the last pass.
    CurrentScanState().embedded = false;
    return noErr;
}

// Compares the remembered run with the run now at the same index. If language, kind, start and
// length all agree, redrawEnd becomes the text length; in the other cases the host's value stays.
void StdAdjustStopOffset(XQLMParamBlock* block) {
    const StdScanState& state = CurrentScanState();
    if (state.rememberedRun < 0)
        return;
    // The list may now be shorter than when the run was remembered, so the index is checked before
    // it is used.
    if (state.rememberedRun >= state.callbacks->countRuns())
        return;
    OSType language = 0;
    NSString* kind = nullptr;
    SInt32 start = 0, length = 0;
    state.callbacks->getRun(state.rememberedRun, &language, &kind, &start, &length);
    const XQLMRunRec& was = state.rememberedRecord;
    if (language == was.language && IsRunKind(kind, was.kind) && start == was.start && length == was.length)
        block->data.adjustEnd.redrawEnd = SInt32(block->textLength);
}

void StdFindEmbeddedEnd(XQLMParamBlock* block) {
    XQLMFindEmbeddedEndData& data = block->data.findEmbeddedEnd;
    const BuiltInScannerRow* row = FindBuiltInScannerRow(data.enclosingLanguage);
    // Without a finder for the enclosing language, the end the host passed in stays as it is.
    if (!row || !row->endFinder)
        return;
    // The block is packed: the end goes through an aligned local.
    SInt32 end = data.embeddedEnd;
    row->endFinder(data.embeddedLanguage, data.enclosingLanguage, data.embeddedStart, data.restart, &end);
    data.embeddedEnd = end;
}

// Changes the entries of the listed characters and leaves the rest of the host's table alone, so
// an unlisted language keeps the table it was given.
void SetWordClasses(OSType language, UInt8* table) {
    auto set = [table](const char* characters, char kind) {
        // The cast keeps the index from going negative where char is signed.
        for (const char* c = characters; *c; ++c)
            table[UInt8(*c)] = UInt8(kind);
    };
    switch (language) {
    case 'AScr': set("#-_", 'a'); break;
    case 'CSS ':
    case 'SCSS':
        set("!-%", 'a'), set("@.#", '<'), set("0123456789", '-');
        break;
    case 'HTML':
    case 'XML ':
        set("#;_", 'a'), set("&", '<');
        break;
    case 'ObjC':
    case 'ObC+': set("@", 'a'); break;
    case 'PHP ':
    case 'Tcl ': set("$", '<'); break;
    case 'Perl': set("$@", '<'), set("%*", 'a'); break;
    case 'Ruby': set("$@", '<'), set("?!", '>'); break;
    case 'Shel':
    case 'ShWk': set("$", '<'), set("-_.+", 'a'); break;
    default: break;
    }
}

// The escape text of one character for the language, 0-terminated.
void EscapeText(OSType language, UniChar c, char* out, size_t size) {
    switch (language) {
    case 'AScr': case 'C   ': case 'C++ ': case 'JScr': case 'Java': case 'ObjC':
    case 'ObC+': case 'Perl': case 'Pyth': case 'Ruby': case 'Tcl ': {
        // Common control characters and the backslash get their short form, the rest at least two
        // hex digits: 0xE9 becomes \xE9 and 0x20AC becomes \x20AC.
        const char* named = c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\f' ? "\\f"
                          : c == '\r' ? "\\r" : c == '\\' ? "\\\\" : nullptr;
        if (named)
            std::snprintf(out, size, "%s", named);
        else
            std::snprintf(out, size, "\\x%.2hX", (unsigned short)c);
        return;
    }
    case 'HTML': case 'JSP ': case 'PHTM': case 'RHTM': case 'XML ':
        // The doubled percent sign prints one, so 0xE9 gives %E9 and 0x20AC gives %20AC. The
        // languages below choose between two and four digits in the same way.
        std::snprintf(out, size, c < 256 ? "%%%.2hX" : "%%%.4hX", (unsigned short)c);
        return;
    case 'Rez ':
        std::snprintf(out, size, c < 256 ? "\\0x%.2hX" : "\\0x%.4hX", (unsigned short)c);
        return;
    default:
        std::snprintf(out, size, c < 256 ? "$%.2hX" : "$%.4hX", (unsigned short)c);
        return;
    }
}

// Writes the escape text of the first character as a Pascal string, with the length in byte 0 and
// the text from byte 1 on.
OSErr EscapeCharacter(XQLMParamBlock* block) {
    UInt8* output = block->data.escapeCharacter.output;
    if (!output || !block->text)
        return paramErr;
    output[0] = 0;
    char text[32];
    EscapeText(block->language, block->text[0], text, sizeof text);
    // outputSize includes the length byte, so a size of 4 leaves room for 3 characters. A size of
    // 0 is taken as room for 31, the most that the local buffer can hold.
    const size_t room = block->data.escapeCharacter.outputSize ? block->data.escapeCharacter.outputSize - 1 : 31;
    const size_t length = std::min(std::strlen(text), room);
    std::memcpy(output + 1, text, length);
    output[0] = UInt8(length);
    return noErr;
}

OSErr GuessLanguage(XQLMParamBlock* block) {
    switch (block->language) {
    case 'HTML': case 'JSP ': case 'PHTM': case 'RHTM': case 'XML ': case 'ObjC':
    case 'P4  ': case 'PHP ': case 'Perl': case 'Ruby': case 'Shel': case 'ShWk':
        block->data.guessLanguage.score = RecognizeLanguage(block);
        return noErr;
    // For other languages the score is not written, and the error tells the host so.
    default:
        return paramErr;
    }
}

// Picks one of four patterns, the row by the message and the column by the flag. The strings are
// static, so the pointer stays valid after the return. In the first column a word is taken
// together with the blanks behind it in row 0 or before it in row 1; the second column takes
// blanks and words separately.
OSErr TokenPattern(XQLMParamBlock* block, bool alternate) {
    // The language of the run decides here, not the language of the block.
    if (!IsMarkupLanguage(block->data.linePattern.runLanguage))
        return paramErr;
    static const char* const kPatterns[2][2] = {
        {"(?<=>)>|(?:(?!>)<?(?:(?<=<)/)?(?:\\r|(?:[^ \\t\\r\\w]+|\\w+)?[ \\t]+|\\w+|[^ \\t\\r\\w]+)>?)",
         "(?<=>)>|(?:(?!>)<?(?:(?<=<)/)?(?:\\r|[ \\t]+|\\w+|[^ \\t\\r\\w]+)>?)"},
        {"<(?=<)|(?:<?(?:(?<=<)/)?(?:[ \\t]+(?:[^ \\t\\r\\w]+|\\w+)?|\\w+|[^ \\t\\r\\w]+|\\r)>?(?<!<)(?<!</))",
         "<(?=<)|(?:<?(?:(?<=<)/)?(?:[ \\t]+|\\w+|[^ \\t\\r\\w]+|\\r)>?(?<!<)(?<!</))"},
    };
    block->data.linePattern.pattern = kPatterns[alternate ? 1 : 0][block->data.linePattern.flag ? 1 : 0];
    return noErr;
}

void SpellCheckRun(XQLMParamBlock* block) {
    XQLMCanSpellCheckRunData& data = block->data.canSpellCheckRun;
    // The answer starts as no, so languages and run kinds not named below are not checked for
    // spelling.
    data.check = 0;
    NSString* kind = data.runKind;
    switch (data.runLanguage) {
    case 'GitC':
    case 'P4  ':
        data.check = IsRunKind(kind, kRunCode) || IsRunKind(kind, kRunLineComment) || IsRunKind(kind, kRunBlockComment);
        break;
    case 'Perl':
        data.check = IsRunKind(kind, kRunLineComment) || IsRunKind(kind, kRunBlockComment) ||
                     IsRunKind(kind, kRunHeredocString) || IsRunKind(kind, kRunPerlInnerPod) ||
                     IsRunKind(kind, kRunPerlOuterPod);
        break;
    default: break;
    }
}

// "-*-*": a hyphen first and another one later.
bool IsVendorPrefixedName(CFStringRef word) {
    if (!word)
        return false;
    const CFIndex length = CFStringGetLength(word);
    if (length < 2 || CFStringGetCharacterAtIndex(word, 0) != '-')
        return false;
    // The search starts at the second character, so -webkit-box and --x both qualify while -x does
    // not.
    for (CFIndex i = 1; i < length; ++i)
        if (CFStringGetCharacterAtIndex(word, i) == '-')
            return true;
    return false;
}

void LookUpKeyword(XQLMParamBlock* block) {
    if (block->language != 'CSS ' && block->language != 'SCSS')
        return;
    // In all other cases runKind keeps the value the host passed in.
    if (IsVendorPrefixedName(block->data.lookUpKeyword.word))
        block->data.lookUpKeyword.runKind = kRunPredefinedSymbol;
}

// A language without a scanner here adds nothing and still gives noErr, leaving the list as
// ScanBegin prepared it.
OSErr RunFunctionScanner(OSType language) {
    switch (language) {
    case 'C   ': case 'C++ ': case 'ObjC': case 'ObC+': ScanCFamilyFunctions(language); break;
    case 'Fort': case 'F90 ': ScanFortranFunctions(language); break;
    case 'Pasc': case 'VScr': ScanPascalFunctions(); break;
    case 'Rez ': ScanRezFunctions(); break;
    case 'Perl': ScanPerlFunctions(); break;
    case 'Tcl ': ScanTclFunctions(); break;
    case 'HTML': case 'JSP ': case 'PHTM': case 'RHTM': case 'XML ': ScanMarkupFunctions(language); break;
    case 'PHP ': ScanPHPFunctions(); break;
    case 'VBSc': ScanVBScriptFunctions(); break;
    default: break;
    }
    return noErr;
}

// Names the module that scans functions for the language, or 0 when RunFunctionScanner is to do
// it. Related languages share a target: 'SCSS' is scanned as 'CSS '.
OSType ForwardTargetOfFunctionScan(OSType language) {
    switch (language) {
    case 'JScr': case 'AScr': return 'JScr';
    case 'Java': return 'Java';
    case 'Ruby': return 'Ruby';
    case 'CSS ': case 'SCSS': return 'CSS ';
    default: return 0;
    }
}

OSErr ScanFunctions(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks) {
    // ScanEnd is not called on this path, since after a refusal for a busy scanner it would end
    // the scan that is still running.
    if (OSErr err = ScanBegin(block, callbacks))
        return err;
    OSErr result = noErr;
    try {
        if (OSType target = ForwardTargetOfFunctionScan(block->language))
            result = ForwardFunctionScan(target, block);
        else
            result = RunFunctionScanner(block->language);
    } catch (const ScanEndOfText&) {
        result = noErr;
    } catch (const ScanFailure& failure) {
        result = failure.err;
    }
    // Reached after a normal return and after both catches, so entries committed before a failure
    // stay in the list and a staged one is removed.
    ScanEnd();
    return result;
}

OSErr Dispatch(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks) {
    switch (block->message & 0xFF) {
    case kXQLMMessageInit:
    case kXQLMMessageDispose:
        return noErr;
    case kXQLMMessageScanFunctions:
    case kXQLMMessageScanFunctionsInRange:
        return ScanFunctions(block, callbacks);
    case kXQLMMessageAdjustRange: {
        // The object needs a name: a temporary would be destroyed at the end of this statement,
        // before the handler runs.
        StStdMessage message(block, callbacks);
        StdAdjustRunRange(block);
        return noErr;
    }
    case kXQLMMessageCalculateRuns: {
        StStdMessage message(block, callbacks);
        return StdCalculateRuns(block);
    }
    case kXQLMMessageAdjustEnd: {
        StStdMessage message(block, callbacks);
        StdAdjustStopOffset(block);
        return noErr;
    }
    case kXQLMMessageWordCharacters:
        SetWordClasses(block->language, block->data.wordCharacters.table);
        return noErr;
    case kXQLMMessageEscapeCharacter:
        return EscapeCharacter(block);
    case kXQLMMessageGuessLanguage:
        return GuessLanguage(block);
    case kXQLMMessageLineStartPattern:
    case kXQLMMessageLineEndPattern:
        return TokenPattern(block, (block->message & 0xFF) == kXQLMMessageLineEndPattern);
    case kXQLMMessageCanSpellCheckRun:
        SpellCheckRun(block);
        return noErr;
    case kXQLMMessageFindEmbeddedEnd: {
        StStdMessage message(block, callbacks);
        StdFindEmbeddedEnd(block);
        return noErr;
    }
    case kXQLMMessageLookUpKeyword:
        LookUpKeyword(block);
        return noErr;
    default:
        return paramErr;
    }
}

}  // namespace

// The two pointers are checked here once, and the handlers rely on that. The specific catches come
// first so that their own codes reach the host; any other exception becomes paramErr.
OSErr StdLanguageModuleEntry(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) {
    if (!block || !callbacks)
        return paramErr;
    try {
        return Dispatch(block, callbacks);
    } catch (const ScanFailure& failure) {
        return failure.err;
    } catch (const Exception& e) {
        return OSErr(e.GetError());
    } catch (...) {
        return paramErr;
    }
}

// Builds a block for calling the module directly. The zeroed start leaves the message's data empty
// for the caller to fill, and ScanBegin refuses a block without the signature. The text is not
// copied, so it must outlive the block's use.
XQLMParamBlock NewBuiltInParamBlock(UInt16 message, OSType language, const UniChar* text, UInt32 length,
                                    UInt32 gapStart, UInt32 gapLength) {
    XQLMParamBlock block = {};
    block.signature = kXQLMParamBlockSignature;
    block.version = kXQLMParamBlockVersion;
    block.length = kXQLMParamBlockLength;
    block.message = message;
    block.language = language;
    block.text = text;
    block.textLength = length;
    block.gapStart = gapStart;
    block.gapLength = gapLength;
    return block;
}

void InstallBuiltInLanguageModule() { XQLanguageMap::SetBuiltInLanguageEntry(&StdLanguageModuleEntry); }
