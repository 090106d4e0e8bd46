/*
 * Turns a text factory's component list into a chain of engine entries by looking up each action
 * name in one process-wide table. RegisterTextFactoryActions fills the table through
 * RegisterEngine; AppendComponent checks one component, finds its factory and wraps it with the
 * options in an entry. BuildEngineChain sets these entries between the caller's leading and
 * trailing ones. Registration has to come first: without a table every lookup finds nothing, and
 * the first well-formed component fails with kUnknownActionErr.
 */
#include "pipeline/TextFactoryEngines.h"

#include "foundation/ObjectRef.h"
#include "pipeline/MPTextFileReplacer.h"
#include "pipeline/MPUnixScriptRunner.h"
#include "pipeline/TextFactoryLineStages.h"
#include "pipeline/TextTransformStages.h"

#include <memory>
#include <mutex>
#include <vector>

const CFStringRef kComponentNameKey = CFSTR("ComponentName");
const CFStringRef kComponentArgumentsKey = CFSTR("ComponentArguments");
const CFStringRef kComponentUniqueIDKey = CFSTR("ComponentUniqueID");
const CFStringRef kComponentCommentKey = CFSTR("Comment");

namespace {

constexpr OSErr kCannotMakeErr = -4960;

// One registered action. The flag tells AppendComponent whether a component of this name may come
// without options.
struct EngineMapEntry {
    ObjectRef<CFStringRef> name;
    bool runsWithoutArguments;
    StageFactory factory;
};

// Null before the first EnsureEngineTable and after DisposeEngineTable; lookups and the name list
// treat null as an empty table.
std::unique_ptr<std::vector<EngineMapEntry>> gEngines;

// Whether the arguments count as none: absent, empty, or only a comment.
bool HasNoArguments(CFDictionaryRef arguments) {
    if (!arguments)
        return true;
    const CFIndex count = CFDictionaryGetCount(arguments);
    if (count == 0)
        return true;
    CFTypeRef comment = CFDictionaryGetValue(arguments, kComponentCommentKey);
    // A lone "Comment" string is no option, but a lone "Comment" holding a number is, and so is a
    // comment beside a second key.
    return count == 1 && comment && CFGetTypeID(comment) == CFStringGetTypeID();
}

// The entry of one component appended to the chain; its status.
OSErr AppendComponent(CFMutableArrayRef chain, CFTypeRef item) {
    // Null is sorted out first because CFGetTypeID cannot take it.
    if (!item)
        return kCannotMakeErr;
    if (CFGetTypeID(item) != CFDictionaryGetTypeID())
        return kMalformedComponentErr;
    auto component = static_cast<CFDictionaryRef>(item);
    CFTypeRef name = CFDictionaryGetValue(component, kComponentNameKey);
    if (!name || CFGetTypeID(name) != CFStringGetTypeID())
        return kMalformedComponentErr;
    bool runsWithoutArguments = false;
    StageFactory factory = FindEngine(static_cast<CFStringRef>(name), &runsWithoutArguments);
    if (!factory)
        return kUnknownActionErr;
    CFTypeRef arguments = CFDictionaryGetValue(component, kComponentArgumentsKey);
    // The type is checked before the cast below; absent arguments pass here and go on as null
    // options.
    if (arguments && CFGetTypeID(arguments) != CFDictionaryGetTypeID())
        return kMalformedComponentErr;
    auto options = static_cast<CFDictionaryRef>(arguments);
    // "ChangeCase" with only a comment stops here, while "EducateQuotes", registered as running
    // without arguments, goes on.
    if (!runsWithoutArguments && HasNoArguments(options))
        return kActionNeedsArgumentsErr;
    CFTypeRef uniqueID = CFDictionaryGetValue(component, kComponentUniqueIDKey);
    // An ID of the wrong type is dropped, not refused: the component is treated as if it had none.
    if (uniqueID && CFGetTypeID(uniqueID) != CFStringGetTypeID())
        uniqueID = nullptr;
    auto entry = Adopt(MakeEngineMapEntry(factory, options, static_cast<CFStringRef>(uniqueID), nullptr, 0));
    if (!entry)
        return kCannotMakeErr;
    // The array retains the entry, which therefore outlives the local reference.
    CFArrayAppendValue(chain, entry.Get());
    return noErr;
}

void AppendAll(CFMutableArrayRef chain, CFArrayRef entries) {
    if (entries)
        CFArrayAppendArray(chain, entries, CFRangeMake(0, CFArrayGetCount(entries)));
}

}  // namespace

OSErr EnsureEngineTable() {
    InitMemoryUsageManagement();
    if (!gEngines)
        gEngines = std::make_unique<std::vector<EngineMapEntry>>();
    return noErr;
}

void RegisterEngine(CFStringRef name, bool runsWithoutArguments, StageFactory factory) {
    if (EnsureEngineTable() != noErr || !name)
        return;
    gEngines->push_back({ObjectRef<CFStringRef>(name), runsWithoutArguments, factory});
}

StageFactory FindEngine(CFStringRef name, bool* runsWithoutArguments) {
    if (!gEngines || !name)
        return nullptr;
    // Compare options of 0 make the match exact, so "changecase" does not find "ChangeCase". The
    // first match ends the search, which hides later rows of the same name.
    for (const EngineMapEntry& row : *gEngines)
        if (CFStringCompare(row.name.Get(), name, 0) == kCFCompareEqualTo) {
            if (runsWithoutArguments)
                *runsWithoutArguments = row.runsWithoutArguments;
            return row.factory;
        }
    return nullptr;
}

CFArrayRef CopyRegisteredEngineNames() {
    CFMutableArrayRef names = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (names && gEngines)
        for (const EngineMapEntry& row : *gEngines)
            CFArrayAppendValue(names, row.name.Get());
    return names;
}

CFMutableArrayRef BuildEngineChain(CFArrayRef components, CFArrayRef leading, CFArrayRef trailing, OSErr* err) {
    *err = noErr;
    if (!components) {
        *err = paramErr;
        return nullptr;
    }
    auto chain = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!chain) {
        *err = kCannotMakeErr;
        return nullptr;
    }
    AppendAll(chain, leading);
    // One failing component gives up the whole chain: the local reference releases the array with
    // the entries gathered so far, and the caller gets only the status.
    for (CFIndex index = 0; index < CFArrayGetCount(components); ++index)
        if (OSErr failed = AppendComponent(chain, CFArrayGetValueAtIndex(components, index))) {
            *err = failed;
            return nullptr;
        }
    AppendAll(chain, trailing);
    // Detach gives the caller the +1 that the local reference would otherwise release.
    return chain.Detach();
}

void DisposeEngineTable() {
    DisposeMemoryUsageManagement();
    gEngines.reset();
}

void RegisterTextFactoryActions() {
    // The first action stands for all eighteen. Without this test a second call would append every
    // row again and double the list of names.
    if (FindEngine(CFSTR("ChangeCase")))
        return;
    {
        struct Action {
            CFStringRef name;
            bool runsWithoutArguments;
            StageFactory factory;
        };
        // A false in the middle column makes BuildEngineChain refuse the action without options; a
        // true lets it run on none.
        const Action actions[] = {
            {CFSTR("ChangeCase"), false, MPCaseChanger::Create},
            {CFSTR("ZapGremlins"), false, MPGremlinZapper::Create},
            {CFSTR("NormalizeLineEndings"), true, MPLineEndingNormalizer::Create},
            {CFSTR("Entab"), false, MPEntabber::Create},
            {CFSTR("Detab"), false, MPDetabber::Create},
            {CFSTR("ReplaceAll"), false, MPTextFileReplacer::Create},
            {CFSTR("ChangeLineEndings"), false, MPLineEndingChanger::Create},
            {CFSTR("ChangeTextEncoding"), false, MPTextEncodingChanger::Create},
            {CFSTR("RunAppleScript"), false, MPOSAScriptRunner::Create},
            {CFSTR("RunUnixScript"), false, MPUnixScriptRunner::Create},
            {CFSTR("EducateQuotes"), true, MPEducateQuotesTask::Create},
            {CFSTR("StraightenQuotes"), true, MPStupifyQuotesTask::Create},
            {CFSTR("ConvertToASCII"), true, MPConvertToASCIITask::Create},
            {CFSTR("NumberLines"), false, MPNumberLinesTask::Create},
            {CFSTR("PrefixSuffixLines"), false, MPPrefixLinesTask::Create},
            {CFSTR("SortLines"), false, MPSortLinesTask::Create},
            {CFSTR("ProcessDuplicateLines"), false, MPProcessDuplicateLinesTask::Create},
            {CFSTR("ProcessLinesContaining"), false, MPProcessLinesContainingTask::Create},
        };
        for (const Action& action : actions)
            RegisterEngine(action.name, action.runsWithoutArguments, action.factory);
    }
}
