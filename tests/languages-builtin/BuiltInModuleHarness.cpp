#include "BuiltInModuleHarness.h"

#include "languages/LanguageHooks.h"
#include "languages/RunArray.h"
#include "languages/XQLMCallbacks.h"
#include "languages/XQLanguageMap.h"
#include "languages/builtin/StdLanguageModuleEntry.h"
#include "textengine/CFoldList.h"

#include <gtest/gtest.h>

#include <codecvt>
#include <cstring>
#include <locale>

HarnessText::HarnessText(const std::u16string& text, SInt32 gapAt) : fLength(UInt32(text.size())) {
    fGapStart = gapAt < 0 ? fLength / 2 : std::min(UInt32(gapAt), fLength);
    fGapLength = 7;
    fStorage.assign(fLength + fGapLength, UniChar('#'));
    for (UInt32 i = 0; i < fLength; ++i)
        fStorage[i < fGapStart ? i : i + fGapLength] = text[i];
}

void HarnessText::Fill(XQLMParamBlock* block) const {
    block->text = fStorage.data();
    block->textLength = fLength;
    block->gapStart = fGapStart;
    block->gapLength = fGapLength;
}

XQLMParamBlock HarnessBlock(UInt16 message, OSType language, const HarnessText& text) {
    XQLMParamBlock block = NewBuiltInParamBlock(message, language, nullptr, 0, 0, 0);
    text.Fill(&block);
    return block;
}

std::u16string U16(const std::string& utf8) {
    return std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t>().from_bytes(utf8);
}

std::string U8(const std::u16string& text) {
    return std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t>().to_bytes(text);
}

namespace {

std::string KindName(NSString* kind) {
    if (!kind)
        return "(null)";
    std::u16string units(size_t(CFStringGetLength(kind)), u'\0');
    CFStringGetCharacters(kind, CFRangeMake(0, CFIndex(units.size())), reinterpret_cast<UniChar*>(units.data()));
    std::string name = U8(units);
    const std::string prefix = "com.orvane.xqlm.";
    return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

void CollectFolds(const CFoldList* folds, std::vector<HarnessFold>* out) {
    for (SInt32 i = 0; folds && i < folds->Count(); ++i) {
        SInt32 start = 0, end = 0;
        UInt32 kind = 0;
        if (folds->GetFold(i, &start, &end, &kind))
            out->push_back({start, end, kind});
        CollectFolds(folds->GetChildren(i), out);
    }
}

}  // namespace

std::vector<HarnessRun> ColourText(OSType language, const std::u16string& text, OSErr* result) {
    HarnessText gapped(text);
    RunArray* runs = nullptr;
    RunArrayCreate(&runs);
    std::vector<HarnessRun> out;
    {
        StCallbackScope scope(&runs, nullptr, nullptr, 0);
        XQLMParamBlock block = HarnessBlock(kXQLMMessageCalculateRuns, language, gapped);
        block.data.calculateRuns.start = 0;
        block.data.calculateRuns.runLanguage = language;
        OSErr err = StdLanguageModuleEntry(&block, XQLMHostCallbacks(), nullptr);
        if (result)
            *result = err;
    }
    for (const XQLMRunRec& run : runs->Records())
        out.push_back({run.language, KindName(run.kind), run.start, run.length});
    RunArrayDispose(&runs);
    return out;
}

std::vector<HarnessRun> ColourText(OSType language, const std::string& utf8, OSErr* result) {
    return ColourText(language, U16(utf8), result);
}

HarnessScan ScanText(OSType language, const std::string& utf8) {
    const std::u16string text = U16(utf8);
    HarnessText gapped(text, SInt32(text.size()));
    VArray<XQLMProcInfo> functions;
    XQLMTokenBuffer tokens;
    CFoldList folds;
    HarnessScan scan;
    {
        StCallbackScope scope(nullptr, nullptr, &folds, SInt32(text.size()));
        XQLMParamBlock block = HarnessBlock(kXQLMMessageScanFunctions, language, gapped);
        block.data.scanFunctions.tokens = &tokens;
        block.data.scanFunctions.functions = &functions;
        block.data.scanFunctions.options = 7;
        scan.result = StdLanguageModuleEntry(&block, XQLMHostCallbacks(), nullptr);
    }
    for (SInt32 i = 0; i < functions.GetCount(); ++i) {
        XQLMProcInfo e = {};
        functions.FetchItemAt(i, &e);
        std::u16string name(tokens.data ? reinterpret_cast<const char16_t*>(tokens.data) + e.nameOffset : u"",
                            tokens.data ? e.nameLength : 0);
        scan.entries.push_back({e.kind, U8(name), e.start, e.end, e.selectionStart, e.selectionEnd, e.depth, e.flags,
                                e.firstVisible});
    }
    CollectFolds(&folds, &scan.folds);
    XQLMTokenBufferDispose(&tokens);
    return scan;
}

std::string Describe(const std::vector<HarnessRun>& runs) {
    std::string out;
    for (const HarnessRun& run : runs)
        out += run.kind + "[" + std::to_string(run.start) + "," + std::to_string(run.length) + "]\n";
    return out;
}

void ExpectColouring(const ColouringCase& c, bool coversText) {
    const auto runs = ColourText(c.language, std::string(c.text));
    EXPECT_EQ(RunTexts(runs, c.text), c.runs) << Describe(runs);
    if (coversText) {
        EXPECT_TRUE(RunsCoverText(runs, SInt32(U16(c.text).size()))) << Describe(runs);
    }
}

void PrintTo(const ColouringCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

bool RunsCoverText(const std::vector<HarnessRun>& runs, SInt32 length) {
    SInt32 at = 0;
    for (const HarnessRun& run : runs) {
        if (run.start != at || run.length < 0)
            return false;
        at += run.length;
    }
    return at == length;
}

std::vector<std::pair<std::string, std::string>> RunTexts(const std::vector<HarnessRun>& runs, const std::string& utf8) {
    const std::u16string text = U16(utf8);
    std::vector<std::pair<std::string, std::string>> out;
    for (const HarnessRun& run : runs)
        out.emplace_back(run.kind, U8(text.substr(size_t(run.start), size_t(run.length))));
    return out;
}

void LoadBuiltInLanguages() {
    InstallLanguageHooks();
    InstallBuiltInLanguageModule();
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    map->loadXQLMs(NSArray::array());
    map->waitForLoad();
}
