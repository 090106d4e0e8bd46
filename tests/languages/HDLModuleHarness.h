/*
 * Turns what a module reports into short strings, so that a test can compare a whole result with
 * one literal. On the host's side ModuleFor loads the bundles once, Coloured builds a storage, and
 * RunsOf and FunctionsOf write out its runs, entries and folds; ExpectEditsKeepFreshRuns compares
 * two such strings after each edit. StandInHost skips the host: Send builds a block and calls the
 * entry, whose callbacks store into the host's public fields for the test to read. Those callbacks
 * find their host through one static pointer, and what they record adds up over several sends.
 */
#pragma once
// What the tests of the VHDL, Verilog and Setext modules share. Through the
// host: the bundles in the build tree's plug-ins folder, loaded as the editor
// loads them, colour a text storage and list its functions and folds. Through
// a stand-in host: a module's entry called with callbacks that record what it
// adds and can be told to fail, for the statuses the host never shows.

#include "FunctionListText.h"
#include "RandomTextEdits.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/LanguageHooks.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CFoldList.h"
#include "textengine/CTextStorage.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

namespace hdltests {

inline NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// The bundles are loaded by the first call of this function, not by Coloured; later calls only
// look the language up.
inline CPlugInLanguageModule* ModuleFor(OSType language) {
    static XQLanguageMap* map = [] {
        // The order matters: the hooks are in place before any bundle loads, and the wait keeps
        // the first lookup from running ahead of the loading.
        InstallLanguageHooks();
        XQLanguageMap* shared = XQLanguageMap::sharedLanguageMap();
        shared->loadXQLMs(NSArray::array());
        shared->waitForLoad();
        return shared;
    }();
    return map->moduleForCode(language);
}

// The run kinds of these tests, shortened.
inline std::string Short(NSString* kind) {
    // VHDL and Verilog comment kinds share the short names com1 to com3, so the text of a run does
    // not tell which module made it.
    static const std::pair<const char*, const char*> kNames[] = {
        {"com.orvane.xqlm.code", "code"},
        {"com.orvane.xqlm.double-string", "str"},
        {"com.orvane.xqlm.line-comment", "lcom"},
        {"com.orvane.xqlm.block-comment", "bcom"},
        {"lm-vhdl.comment-1", "com1"},
        {"lm-vhdl.comment-2", "com2"},
        {"lm-vhdl.comment-3", "com3"},
        {"lm-verilog-hdl.comment-1", "com1"},
        {"lm-verilog-hdl.comment-2", "com2"},
        {"lm-verilog-hdl.comment-3", "com3"},
        {"lm-verilog-hdl.register-type", "reg"},
        {"lm-verilog-hdl.wire-type", "wire"},
        {"lm-verilog-hdl.input-type", "in"},
        {"lm-verilog-hdl.output-type", "out"},
    };
    for (const auto& [name, shortName] : kNames)
        if (kind && kind->isEqualToString(S(name)))
            return shortName;
    // An unlisted or null kind still yields a run in the text, so an unexpected kind makes a
    // comparison fail instead of vanishing from it.
    return "?";
}

// Takes UTF-16 units with their count, so a text may hold NUL or unpaired surrogates, which the
// UTF-8 overload is not suited to.
inline SmartPtr<CTextStorage> Coloured(const std::u16string& text, OSType language) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    auto string = Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                                     CFIndex(text.size())));
    // The text goes in before the language, so that the colouring has the whole text to work on.
    storage->SetText(string);
    storage->SetLanguage(language, true);
    return storage;
}
inline SmartPtr<CTextStorage> Coloured(const std::string& text, OSType language) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    auto string = Adopt(CFStringCreateWithUTF8(text));
    storage->SetText(string);
    storage->SetLanguage(language, true);
    return storage;
}

// "kind@start+length " per run.
inline std::string RunsOf(CTextStorage* storage) {
    // Four units of code and a three-unit string give "code@0+4 str@4+3 ". The second number is a
    // length, not an end, unlike in the texts for entries and folds.
    std::string out;
    for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->Records())
        out += Short(run.kind) + "@" + std::to_string(run.start) + "+" + std::to_string(run.length) + " ";
    return out;
}

// The status is handed back, not checked here, so a test can expect a failure and still look at
// what was listed.
struct Listed {
    OSErr status = noErr;
    std::string entries;  // "name[start,end) sel a-b dD kK fF; " per entry
    std::string folds;
};
inline Listed FunctionsOf(CTextStorage* storage, OSType language, UInt32 options = 7) {
    VArray<XQLMProcInfo> functions;
    XQLMTokenBuffer tokens;
    CFoldList folds;
    Listed listed;
    listed.status = ModuleFor(language)->ScanFunctions(storage, options, &functions, &tokens, &folds);
    listed.entries = languagetests::EntriesText(functions, tokens, [](const XQLMProcInfo& entry, const std::string& name) {
        return name + "[" + std::to_string(entry.start) + "," + std::to_string(entry.end) + ") sel " +
               std::to_string(entry.selectionStart) + "-" + std::to_string(entry.selectionEnd) + " d" +
               std::to_string(entry.depth) + " k" + std::to_string(entry.kind) + " f" + std::to_string(entry.flags) +
               "; ";
    });
    listed.folds = languagetests::FoldsText(folds);
    // Entries refer to their names by an offset into this buffer, so it may be released only after
    // EntriesText has copied the names out.
    XQLMTokenBufferDispose(&tokens);
    return listed;
}
inline Listed FunctionsOf(const std::string& text, OSType language, UInt32 options = 7) {
    // The temporary storage lives until the end of the full expression, so the pointer from Get
    // stays valid throughout the scan.
    return FunctionsOf(Coloured(text, language).Get(), language, options);
}

// Random edits of the text (units from the alphabet inserted, short
// deletions) keep the runs equal to colouring the edited text from scratch.
inline void ExpectEditsKeepFreshRuns(const std::string& text, OSType language, const std::u16string& alphabet,
                                     int steps, unsigned seed) {
    SmartPtr<CTextStorage> storage = Coloured(text, language);
    // A fixed seed gives the same edits on every run, so a reported step can be reached again.
    std::mt19937 random(seed);
    for (int step = 0; step < steps; ++step) {
        const SInt32 at = MakeRandomEdit(storage.Get(), random, alphabet);
        // A negative position means the edit failed. ASSERT leaves only this function, not the
        // test that called it.
        ASSERT_GE(at, 0);
        OSStatus err = noErr;
        auto now = Adopt(storage->CopyText(&err));
        SmartPtr<CTextStorage> fresh = CTextStorage::Create(nullptr);
        fresh->SetText(now);
        fresh->SetLanguage(language, true);
        // Compared after every step, since the edits build on each other: a run left wrong by one
        // edit is reported at that step and not many edits later.
        ASSERT_EQ(RunsOf(storage.Get()), RunsOf(fresh.Get())) << "step " << step << " at " << at;
    }
}

// A module's entry called directly, with callbacks of a stand-in host.
class StandInHost {
public:
    // Loading uses EXPECT because ASSERT returns from its function, which a constructor does not
    // allow. After a failure the object exists without an entry, so a test has to check Loaded
    // before it sends anything.
    StandInHost(const std::string& bundle, const char* executable, const char* entryName) {
        const std::string library = bundle + "/Contents/MacOS/" + executable;
        // RTLD_NOW makes an unresolved function fail here and not in the middle of a test;
        // RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
        fHandle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(fHandle, nullptr) << dlerror();
        if (fHandle)
            fEntry = reinterpret_cast<XQLMEntryPoint>(dlsym(fHandle, entryName));
        fCallbacks.signature = kXQLMCallbackBlockSignature;
        fCallbacks.version = kXQLMCallbackBlockVersion;
        fCallbacks.length = kXQLMCallbackBlockLength;
        // The two reset callbacks do not empty names or entries; the list reset is merely counted,
        // even when it is told to fail. Use a new host to start from empty lists.
        fCallbacks.resetTokenBuffer = [](XQLMTokenBuffer*) { return Current().Fails("resetTokens"); };
        fCallbacks.resetProcList = [](void*) {
            ++Current().resets;
            return Current().Fails("resetList");
        };
        fCallbacks.addToTokenBuffer = [](XQLMTokenBuffer*, const UniChar* units, UInt32 count, UInt32* offset) {
            StandInHost& host = Current();
            *offset = UInt32(host.names.size());
            // One call stores one name, and the offset handed out is its index here, not a
            // position in units: the second name gets 1 however long the first was. The units are
            // copied, and the name is kept even if the call then reports failure.
            host.names.push_back(std::u16string(reinterpret_cast<const char16_t*>(units), count));
            return host.Fails("addName");
        };
        fCallbacks.addProcToList = [](void*, const XQLMProcInfo* entry, UInt32* index) {
            StandInHost& host = Current();
            // Unlike a name, an entry that fails is not recorded, and the index is left unset.
            if (OSErr err = host.Fails("addEntry"))
                return err;
            *index = UInt32(host.entries.size());
            host.entries.push_back(*entry);
            // The cast gives each return of the lambda the same type, which the deduced return
            // type requires.
            return OSErr(noErr);
        };
        fCallbacks.getProcInfo = [](void*, UInt32 index, XQLMProcInfo* out) {
            StandInHost& host = Current();
            if (index >= host.entries.size())
                return OSErr(paramErr);
            *out = host.entries[index];
            return OSErr(noErr);
        };
        fCallbacks.updateProcInfo = [](void*, UInt32 index, const XQLMProcInfo* entry) {
            StandInHost& host = Current();
            if (index >= host.entries.size())
                return OSErr(paramErr);
            // Replaces the whole record in place, so the index a module holds stays good and the
            // order of the entries does not change.
            host.entries[index] = *entry;
            return OSErr(noErr);
        };
        fCallbacks.addRun = [](OSType, NSString* kind, SInt32 start, SInt32 length, bool) {
            StandInHost& host = Current();
            // Gaps between runs are allowed, overlaps are not: after a run ending at 4, a start of
            // 4 passes and 3 does not. The sum is taken in 64 bits so that a huge length cannot
            // wrap round and seem to fit. The flag stays false once cleared, and runEnd carries
            // over to the next send unless the test resets it.
            if (start < host.runEnd || length <= 0 || SInt64(start) + length > SInt64(host.textLength))
                host.runsInOrder = false;
            host.runEnd = start + length;
            // With keepsRunText off, long texts are still counted and checked for order without
            // building a huge string.
            if (host.keepsRunText)
                host.runs += Short(kind) + "@" + std::to_string(start) + "+" + std::to_string(length) + " ";
            // The run that reaches the limit is recorded but answered with false: with a limit of
            // 3, the first two calls return true and the third returns false.
            return ++host.runCount < host.runLimit;
        };
        fCallbacks.addFoldRange = [](SInt32 start, SInt32 length, UInt32 kind) {
            // Written as start+length, the way the callback receives it, whereas FoldsText writes
            // start-end.
            Current().folds += " " + std::to_string(start) + "+" + std::to_string(length) + "k" + std::to_string(kind);
            return OSErr(noErr);
        };
    }
    ~StandInHost() {
        if (fHandle)
            dlclose(fHandle);
    }
    // A copy would close the same library handle a second time.
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;

    bool Loaded() const { return fEntry != nullptr; }

    // Sends the message for the text (with a gap of gapLength at gapStart).
    OSErr Send(UInt16 message, const std::u16string& text, UInt32 gapStart = 0, UInt32 gapLength = 0,
               UInt32 option = 7) {
        fStorage.assign(text.begin(), text.end());
        textLength = SInt32(text.size());
        // The filler lies only in the gap: "abcd" with a gap of 3 at 2 is stored as "ab###cd",
        // while textLength stays 4. A module that forgets to skip the gap reads '#' and gives
        // different results. gapStart must not exceed the length of the text.
        fStorage.insert(fStorage.begin() + gapStart, gapLength, u'#');
        XQLMParamBlock block{};
        block.signature = kXQLMParamBlockSignature;
        block.version = kXQLMParamBlockVersion;
        block.length = kXQLMParamBlockLength;
        block.message = message;
        block.language = 'test';
        block.text = reinterpret_cast<const UniChar*>(fStorage.data());
        block.textLength = UInt32(text.size());
        block.gapStart = gapStart;
        block.gapLength = gapLength;
        if (message == kXQLMMessageCalculateRuns)
            block.data.calculateRuns.runLanguage = 'test';
        else
            block.data.scanFunctions.options = option;
        return Send(block);
    }
    OSErr Send(XQLMParamBlock& block) {
        // Set on each send, so several hosts can take turns in one test, but not on different
        // threads at once.
        sCurrent = this;
        return fEntry(&block, &fCallbacks, nullptr);
    }

    std::string EntryNames() const {
        std::string out;
        for (const XQLMProcInfo& entry : entries) {
            // nameOffset is an index handed out by addToTokenBuffer; at throws for any other
            // value. Each unit is then narrowed to a char, so only ASCII names come out as they
            // were.
            const std::u16string& name = names.at(entry.nameOffset);
            out += std::string(name.begin(), name.end()) + ";";
        }
        return out;
    }

    // One of "resetTokens", "resetList", "addName" or "addEntry", matched by content in Fails. The
    // other callbacks cannot be told to fail by name.
    const char* failing = "";  // the callback that answers failStatus
    OSErr failStatus = -108;
    int failAfter = 0;  // calls of it that succeed first
    int resets = 0;
    std::vector<std::u16string> names;
    std::vector<XQLMProcInfo> entries;
    std::string runs;
    std::string folds;
    int runCount = 0;
    bool keepsRunText = true;
    bool runsInOrder = true;  // each run behind the one before, inside the text, not empty
    SInt32 runEnd = 0;
    SInt32 textLength = 0;
    int runLimit = 1 << 30;

private:
    static StandInHost& Current() { return *sCurrent; }
    OSErr Fails(const char* callback) {
        if (std::string(callback) != failing)
            return noErr;
        // With failAfter 2, the first two calls succeed and the third fails. The counter then
        // stays below zero, so every later call fails as well.
        return failAfter-- > 0 ? OSErr(noErr) : failStatus;
    }

    // Declared inline so that several test sources can include this header and still share one
    // definition.
    inline static StandInHost* sCurrent = nullptr;
    void* fHandle = nullptr;
    XQLMEntryPoint fEntry = nullptr;
    XQLMCallbackBlock fCallbacks{};
    // A member, because the block's text pointer refers to it during the call; the next send of a
    // text replaces it.
    std::u16string fStorage;
};

}  // namespace hdltests
