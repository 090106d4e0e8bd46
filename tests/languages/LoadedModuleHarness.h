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
    for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->items)
        out += name(run.kind) + "@" + std::to_string(run.start) + "+" + std::to_string(run.length) + " ";
    return out;
}

struct Listed {
    std::string entries;  // "name[start,end) sel a-b kK; "
    std::string folds;
    SInt32 count = 0;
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
    listed.folds = FoldsText(folds);
    XQLMTokenBufferDispose(&tokens);
    return listed;
}

}  // namespace languagetests
