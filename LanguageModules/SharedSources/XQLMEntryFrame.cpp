// The common answers of the entry frame and the eight modules' tables.

#include "SharedSources/XQLMEntryFrame.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"
#include "SharedSources/XQLMTextUtils.h"
#include "foundation/ObjectRef.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

// Compares by content, not by pointer, so a kind string the host built itself still matches. A
// null kind or an empty set gives false.
bool XQLMRunKindIsOneOf(const NSString* kind, std::span<NSString* const> kinds) {
    if (!kind)
        return false;
    for (NSString* member : kinds)
        if (kind->isEqualToString(member))
            return true;
    return false;
}

namespace {

using enum XQLMAnswer;

// Message 17: the given range is the answer; an empty one answers none.
OSErr EchoCompletionRange(XQLMParamBlock& block) {
    XQLMCompletionRangeData& data = block.data.completionRange;
    // {12, 4} comes back unchanged, while {12, 0} becomes {-1, 0}.
    data.replaced = data.range.length != 0 ? data.range : XQLMRangeRec{-1, 0};
    return noErr;
}

// Serves two messages whose data lie in different members of block.data, so the message code has
// to be tested before either member is touched.
OSErr AnswerSpellSet(const XQLMModuleAnswers& module, XQLMParamBlock& block) {
    if (XQLMMessageCode(block) == kXQLMMessageCanSpellCheckRun) {
        XQLMCanSpellCheckRunData& data = block.data.canSpellCheckRun;
        data.check = XQLMRunKindIsOneOf(data.runKind, module.spellCheckedKinds) ? 1 : 0;
        return noErr;
    }
    XQLMCompletionContextData& data = block.data.completionContext;
    // The flag is only ever cleared here. For a kind in the set it stays as the host sent it, so a
    // host that left it off keeps it off.
    if (!XQLMRunKindIsOneOf(data.run.kind, module.spellCheckedKinds))
        data.flags &= ~kXQLMSpellCheckRunFlag;
    return noErr;
}

OSErr MarkWordCharacters(const XQLMModuleAnswers& module, XQLMParamBlock& block) {
    // Ruby's "%@" sets the entries for those two characters and leaves the rest of the table
    // alone; a null string changes nothing. The UInt8 cast keeps a char above 127 from becoming a
    // negative index where char is signed.
    for (const char* c = module.wordCharacters; c && *c; ++c)
        block.data.wordCharacters.table[UInt8(*c)] = 'a';
    return noErr;
}

// The first interpreter found settles the score, so the order of the names does not matter.
// Without a match the score keeps the value it came in with.
OSErr GuessByShebang(const XQLMModuleAnswers& module, XQLMParamBlock& block) {
    for (const char* interpreter : module.interpreters)
        if (TextHasShebangForInterpreter(block, interpreter)) {
            block.data.guessLanguage.score = kXQLMCertainScore;
            break;
        }
    return noErr;
}

// Writes 1 for a kind in the set and nothing otherwise, so the answer for other kinds is whatever
// the host put there beforehand.
OSErr AnswerCodeSet(const XQLMModuleAnswers& module, XQLMParamBlock& block) {
    XQLMRunKindIsCompletableData& data = block.data.runKindIsCompletable;
    if (XQLMRunKindIsOneOf(data.run.kind, module.codeKinds))
        data.completable = 1;
    return noErr;
}

OSErr RecalculateWholeText(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks) {
    block.data.adjustRange.firstRun = 0;
    // With 12 runs the answer is 0 to 12. If the host supplies no countRuns, it is the empty range
    // 0 to 0.
    block.data.adjustRange.endRun = callbacks.countRuns ? callbacks.countRuns() : 0;
    return noErr;
}

// Markdown's tag set: written by messages 1 and 2 only, read by scanners.
std::shared_ptr<const XQLMTagSet> gHTMLBlockTags;
std::mutex gHTMLBlockTagsLock;

// A set that is already loaded is kept, so a repeated message 1 does not read the bundle again. A
// failed load still answers noErr and leaves the pointer null, and the next message 1 tries once
// more. The lock is held during the load, so readers wait for it.
OSErr LoadHTMLBlockTags() {
    std::lock_guard lock(gHTMLBlockTagsLock);
    if (!gHTMLBlockTags)
        gHTMLBlockTags = XQLMLoadTagSet(CFSTR("lm-markdown"), CFSTR("lm-markdown.languagesupport"));
    return noErr;
}

// Gives up just the global's share of the set. A scanner that still holds a pointer from
// XQLMCurrentHTMLBlockTags keeps the set alive until it lets go.
OSErr ReleaseHTMLBlockTags() {
    std::lock_guard lock(gHTMLBlockTagsLock);
    gHTMLBlockTags.reset();
    return noErr;
}

// The kinds of the spell-check and code sets.
NSString* const kRubySpellCheckedKinds[] = {
    NSSTR("lm-ruby.gen-delim"),          NSSTR("com.orvane.xqlm.line-comment"),
    NSSTR("com.orvane.xqlm.string"),     NSSTR("com.orvane.xqlm.block-comment"),
    NSSTR("com.orvane.xqlm.heredoc-string"), NSSTR("lm-ruby.heredoc-content"),
};
NSString* const kJavaScriptSpellCheckedKinds[] = {
    NSSTR("com.orvane.xqlm.double-string"), NSSTR("com.orvane.xqlm.line-comment"),
    NSSTR("com.orvane.xqlm.single-string"), NSSTR("com.orvane.xqlm.block-comment"),
    NSSTR("lm-javascript.regexp"),
};
NSString* const kPythonSpellCheckedKinds[] = {
    NSSTR("com.orvane.xqlm.double-string"), NSSTR("com.orvane.xqlm.line-comment"),
    NSSTR("com.orvane.xqlm.single-string"), NSSTR("com.orvane.xqlm.block-comment"),
    NSSTR("com.orvane.xqlm.Pyth.triple-string"),
};
NSString* const kYAMLCodeKinds[] = {NSSTR("com.orvane.xqlm.code"), NSSTR("lm-yaml.key")};

constexpr XQLMAnswer N = kNothing, X = kNotSupported, R = kRefused, M = kModule;

}  // namespace

// Turns one table entry into a result code. kNotSupported gives paramErr and kRefused gives
// kXQLMMessageRefused, so R and X in the tables are not interchangeable: the host sees different
// codes.
OSErr XQLMAnswerCommonMessage(const XQLMModuleAnswers& module, XQLMAnswer answer, XQLMParamBlock& block,
                              const XQLMCallbackBlock& callbacks) {
    switch (answer) {
    case kNothing:
        return noErr;
    case kNotSupported:
    case kModule:  // the dispatch does the module's work; nothing to do here
        return paramErr;
    case kRefused:
        return kXQLMMessageRefused;
    case kEcho:
        return EchoCompletionRange(block);
    case kSpellSet:
        return AnswerSpellSet(module, block);
    case kWordCharacters:
        return MarkWordCharacters(module, block);
    case kShebang:
        return GuessByShebang(module, block);
    case kCodeSet:
        return AnswerCodeSet(module, block);
    case kWholeText:
        return RecalculateWholeText(block, callbacks);
    case kLoadHTMLTags:
        return LoadHTMLBlockTags();
    case kReleaseHTMLTags:
        return ReleaseHTMLBlockTags();
    }
    // Reached only by a value that none of the cases names.
    return paramErr;
}

// Codes:                      0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20
// (13 is the host's "may this run be spell-checked", answered from the
// spell set where a module has one.)
const XQLMModuleAnswers kXQLMRubyAnswers = {
    "RubyMachO",
    {X, N, N, M, M, M, N, kWordCharacters, N, kShebang, X, X, X, kSpellSet, M, X, X, kEcho, N, N, kSpellSet},
    kRubySpellCheckedKinds, {}, "%@", {"ruby", nullptr}};

// Codes 1 and 2 form a pair: the first loads the shared tag set, the second drops it. The empty
// fields are spelled out because the initialisers go by position and one more value follows them.
const XQLMModuleAnswers kXQLMMarkdownAnswers = {
    "MarkdownMachO",
    {X, kLoadHTMLTags, kReleaseHTMLTags, M, M, M, N, N, X, X, X, X, X, N, X, X, X, kEcho, N, X, N},
    {}, {}, nullptr, {nullptr, nullptr}, 'MRKD'};

const XQLMModuleAnswers kXQLMJavaScriptAnswers = {
    "JavaScriptMachO",
    {X, N, N, M, M, M, R, kWordCharacters, R, X, X, X, N, kSpellSet, M, X, X, kEcho, N, X, kSpellSet},
    kJavaScriptSpellCheckedKinds, {}, "$", {nullptr, nullptr}};

const XQLMModuleAnswers kXQLMPythonAnswers = {
    "PythonMachO",
    {X, N, N, M, M, M, N, N, N, kShebang, X, X, X, kSpellSet, X, X, M, kEcho, N, X, kSpellSet},
    kPythonSpellCheckedKinds, {}, nullptr, {"python", "python3"}};

// The only table that uses kWholeText (code 4) and kCodeSet (code 18). The code kinds are the
// fourth field, hence the empty braces for the spell-check kinds before them.
const XQLMModuleAnswers kXQLMYAMLAnswers = {
    "YAMLMachO",
    {X, N, N, M, kWholeText, M, R, R, R, X, X, X, X, X, X, X, X, X, kCodeSet, N, N},
    {}, kYAMLCodeKinds};

const XQLMModuleAnswers kXQLMVHDLAnswers = {
    "VHDLMachO", {X, N, N, M, N, M, N, N, N, X, X, X, X, X, X, X, X, X, X, X, X}};

const XQLMModuleAnswers kXQLMVerilogAnswers = {
    "VerilogMachO", {X, N, N, M, N, M, N, N, N, X, X, X, X, X, X, X, X, X, X, X, X}};

// Codes 4 to 8 are refused, and from 9 on they are not supported; only code 3 reaches the module.
const XQLMModuleAnswers kXQLMSetextAnswers = {
    "SetextMachO", {X, N, N, M, R, R, R, R, R, X, X, X, X, X, X, X, X, X, X, X, X}};

// --- Tag sets -----------------------------------------------------------------

std::u16string XQLMTagSet::Folded(const UniChar* name, size_t length) {
    // Folds ASCII capitals alone, whatever the locale: "DIV" becomes "div", and any other unit
    // stays as it is. Add and Contains both go through here, which is what makes lookups ignore
    // case; a change must apply to both.
    std::u16string folded(reinterpret_cast<const char16_t*>(name), length);
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return folded;
}

void XQLMTagSet::Add(const UniChar* name, size_t length) { fNames.insert(Folded(name, length)); }

bool XQLMTagSet::Contains(const UniChar* name, size_t length) const {
    return fNames.count(Folded(name, length)) != 0;
}

bool XQLMTagSet::Contains(const char* name) const {
    // Each byte becomes one UTF-16 unit without decoding, so the name must be zero-terminated
    // ASCII to match a stored tag.
    std::vector<UniChar> units(name, name + std::strlen(name));
    return Contains(units.data(), units.size());
}

// Looks up the address of this very function, which yields the binary this code is linked into
// rather than the host's main executable.
std::string XQLMOwnBundlePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&XQLMOwnBundlePath), &info) == 0 || !info.dli_fname)
        return {};
    const std::filesystem::path object(info.dli_fname);
    const std::filesystem::path contents = object.parent_path().parent_path();
    // "/P/M.bundle/Contents/MacOS/M" gives "/P/M.bundle". A binary that lies in any other layout
    // gives an empty path, which XQLMLoadTagSet takes as having no bundle.
    if (object.parent_path().filename() != "MacOS" || contents.filename() != "Contents")
        return {};
    return contents.parent_path().string();
}

// Returns null when the bundle, its identifier or the expected property list structure is not
// there. An array without any strings gives an empty set instead, so callers can tell the two
// apart.
std::shared_ptr<const XQLMTagSet> XQLMLoadTagSet(CFStringRef bundleIdentifier, CFStringRef dictionaryKey) {
    const std::string path = XQLMOwnBundlePath();
    if (path.empty())
        return nullptr;
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), true));
    auto bundle = Adopt(url ? CFBundleCreate(nullptr, url) : nullptr);
    if (!bundle)
        return nullptr;
    CFStringRef identifier = CFBundleGetIdentifier(bundle);
    if (!identifier || CFStringCompare(identifier, bundleIdentifier, 0) != kCFCompareEqualTo)
        return nullptr;
    // Values from the Get calls are borrowed from the bundle and stay valid only while it lives,
    // so the names are copied into the set. A property list value can be of any type, hence the
    // type checks before each cast.
    CFTypeRef support = CFBundleGetValueForInfoDictionaryKey(bundle, dictionaryKey);
    if (!support || CFGetTypeID(support) != CFDictionaryGetTypeID())
        return nullptr;
    CFTypeRef tags = CFDictionaryGetValue(static_cast<CFDictionaryRef>(support), CFSTR("HTMLBlockTags"));
    if (!tags || CFGetTypeID(tags) != CFArrayGetTypeID())
        return nullptr;
    auto set = std::make_shared<XQLMTagSet>();
    CFArrayRef array = static_cast<CFArrayRef>(tags);
    for (CFIndex i = 0, count = CFArrayGetCount(array); i < count; ++i) {
        CFTypeRef tag = CFArrayGetValueAtIndex(array, i);
        if (!tag || CFGetTypeID(tag) != CFStringGetTypeID())
            continue;
        CFStringRef name = static_cast<CFStringRef>(tag);
        // CFStringGetLength counts UTF-16 units, so the buffer fits the characters exactly, with
        // no terminator.
        std::vector<UniChar> units(size_t(CFStringGetLength(name)));
        CFStringGetCharacters(name, CFRangeMake(0, CFIndex(units.size())), units.data());
        set->Add(units.data(), units.size());
    }
    return set;
}

// The pointer is copied under the lock, and the set can then be read without it because it is
// const. Null before a successful message 1 and after message 2, so callers must check.
std::shared_ptr<const XQLMTagSet> XQLMCurrentHTMLBlockTags() {
    std::lock_guard lock(gHTMLBlockTagsLock);
    return gHTMLBlockTags;
}
