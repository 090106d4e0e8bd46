#pragma once
// A language module as the editor meets it, for the module tests: texts put
// into a text storage of the module's language (coloured through the
// loaded bundle), their runs and function lists as text, and the fresh
// colouring an edited storage must equal.

#include "FunctionListText.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/LanguageHooks.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CFoldList.h"
#include "textengine/CTextStorage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace languagetests {

inline void LoadInstalledModules() {
    InstallLanguageHooks();
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    map->loadXQLMs(NSArray::array());
    map->waitForLoad();
}

inline SmartPtr<CTextStorage> ColouredAs(OSType language, const std::string& text) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    auto string = Adopt(CFStringCreateWithUTF8(text));
    storage->SetText(string);
    storage->SetLanguage(language, true);
    return storage;
}

inline SmartPtr<CTextStorage> FreshCopy(CTextStorage* storage, OSType language) {
    OSStatus err = noErr;
    auto now = Adopt(storage->CopyText(&err));
    SmartPtr<CTextStorage> fresh = CTextStorage::Create(nullptr);
    fresh->SetText(now);
    fresh->SetLanguage(language, true);
    return fresh;
}

// "short@start+length " per run, the kind shortened by name.
inline std::string RunsText(CTextStorage* storage, const std::function<std::string(NSString*)>& name) {
    std::string out;
    for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->Records())
        out += name(run.kind) + "@" + std::to_string(run.start) + "+" + std::to_string(run.length) + " ";
    return out;
}

// Where two run texts part: the runs from a little before the first
// difference on, of both.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const size_t from = at > 80 ? at - 80 : 0;
    return "\n  edited: " + a.substr(from, 240) + "\n  fresh:  " + b.substr(from, 240);
}

struct Listed {
    std::string entries;  // "name[start,end) sel a-b kK; "
    std::string folds;
    SInt32 count = 0;
    std::vector<UInt32> kinds;
};

inline Listed ListedAs(OSType language, CPlugInLanguageModule* module, const std::string& text) {
    SmartPtr<CTextStorage> storage = ColouredAs(language, text);
    VArray<XQLMProcInfo> functions;
    XQLMTokenBuffer tokens;
    CFoldList folds;
    Listed listed;
    EXPECT_EQ(module->ScanFunctions(storage.Get(), 7, &functions, &tokens, &folds), noErr);
    listed.entries = EntriesText(functions, tokens, [](const XQLMProcInfo& entry, const std::string& name) {
        return name + "[" + std::to_string(entry.start) + "," + std::to_string(entry.end) + ") sel " +
               std::to_string(entry.selectionStart) + "-" + std::to_string(entry.selectionEnd) + " k" +
               std::to_string(entry.kind) + "; ";
    });
    listed.count = functions.GetCount();
    for (SInt32 i = 0; i < listed.count; ++i) {
        XQLMProcInfo entry{};
        functions.FetchItemAt(i, &entry);
        listed.kinds.push_back(entry.kind);
    }
    listed.folds = FoldsText(folds);
    XQLMTokenBufferDispose(&tokens);
    return listed;
}

}  // namespace languagetests

#include "languages/RunArray.h"
#include "languages/XQLMCallbacks.h"

#include <dlfcn.h>
#include <vector>

namespace languagetests {

// A module's entry, looked up in its bundle's shared object.
inline XQLMEntryPoint EntryOf(const std::string& bundle, const char* executable, const char* name) {
    const std::string library = bundle + "/Contents/MacOS/" + executable;
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle ? reinterpret_cast<XQLMEntryPoint>(dlsym(handle, name)) : nullptr;
}

inline XQLMParamBlock BlockFor(UInt16 message, OSType language, const std::vector<UniChar>& storage, UInt32 length,
                               UInt32 gapStart) {
    XQLMParamBlock block{};
    block.signature = kXQLMParamBlockSignature;
    block.version = kXQLMParamBlockVersion;
    block.length = kXQLMParamBlockLength;
    block.message = message;
    block.language = language;
    block.text = storage.data();
    block.textLength = length;
    block.gapStart = gapStart;
    block.gapLength = UInt32(storage.size()) - length;
    return block;
}

struct DirectScan {
    SInt32 runs = 0;
    bool runsInOrder = true;   // each run inside the text, after the one before
    bool runsCoverText = true;  // no gap between runs, the last ending at the text's end
    SInt32 entries = 0;
    SInt32 folds = 0;
};

// Colours (message 5) and scans (message 3) a text through a module's
// entry with the host's callbacks, the gap of 7 units at gapStart.
inline DirectScan ScanDirectly(XQLMEntryPoint entry, OSType language, const std::u16string& text,
                               UInt32 gapStart = 0) {
    const UInt32 length = UInt32(text.size()), gapLength = 7;
    gapStart = std::min(gapStart, length);
    std::vector<UniChar> storage(length + gapLength, 0);
    for (UInt32 i = 0; i < length; ++i)
        storage[i < gapStart ? i : i + gapLength] = UniChar(text[i]);
    DirectScan result;
    RunArray* runs = nullptr;
    RunArrayCreate(&runs);
    {
        StCallbackScope scope(&runs, nullptr, nullptr, 0);
        XQLMParamBlock block = BlockFor(kXQLMMessageCalculateRuns, language, storage, length, gapStart);
        block.data.calculateRuns.runLanguage = language;
        EXPECT_EQ(entry(&block, XQLMHostCallbacks(), nullptr), noErr);
    }
    SInt32 at = 0;
    for (const XQLMRunRec& run : runs->Records()) {
        result.runsInOrder = result.runsInOrder && run.start >= at && run.length >= 0 &&
                             UInt32(run.start + run.length) <= length;
        result.runsCoverText = result.runsCoverText && run.start == at;
        at = run.start + run.length;
    }
    result.runsCoverText = result.runsCoverText && UInt32(at) == length;
    result.runs = runs->count();
    RunArrayDispose(&runs);

    VArray<XQLMProcInfo> functions;
    XQLMTokenBuffer tokens;
    CFoldList folds;
    {
        StCallbackScope scope(nullptr, nullptr, &folds, SInt32(length));
        XQLMParamBlock block = BlockFor(kXQLMMessageScanFunctions, language, storage, length, gapStart);
        block.data.scanFunctions.tokens = &tokens;
        block.data.scanFunctions.functions = &functions;
        EXPECT_EQ(entry(&block, XQLMHostCallbacks(), nullptr), noErr);
    }
    result.entries = functions.GetCount();
    result.folds = folds.Count();
    XQLMTokenBufferDispose(&tokens);
    return result;
}

inline std::u16string Repeated(const std::u16string& piece, size_t times) {
    std::u16string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

}  // namespace languagetests
