#pragma once
// What every plug-in's entry function has in common: the checks of the two
// blocks, the message code, the answers a module gives without work of its
// own, and one exception frame so that nothing a scanner throws (a history
// range error, an allocation failure) crosses the C entry into the host. A
// failed check or an exception gives -50 with nothing written.
//
// Each module describes itself once (an XQLMModuleAnswers: what it answers
// to every message code) and its entry is one line:
//
//   XQLM_PLUGIN_ENTRY OSErr RubyMachO(XQLMParamBlock* b, const XQLMCallbackBlock* c, void*) noexcept {
//       return XQLMDispatch(kXQLMRubyAnswers, b, c, DoModuleWork);
//   }
//
// where DoModuleWork (UInt8 code, XQLMParamBlock&, const XQLMCallbackBlock&)
// -> OSErr does the messages the table marks kModule (the scans).
//
// Every module checks signature, version and length of both blocks, all
// eight alike: a block of another layout is never read.

#include "languages/XQLMInterface.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>

#define XQLM_PLUGIN_ENTRY extern "C" __attribute__((visibility("default")))

enum : OSErr {
    kXQLMMessageRefused = userCanceledErr,  // -128: the module refuses the message
};

// The flag of a run's flags (message 20) that asks for the run to be
// spell-checked.
constexpr UInt32 kXQLMSpellCheckRunFlag = 0x20;

// Whether the host's blocks are of this layout.
inline bool XQLMBlocksAreUsable(const XQLMParamBlock* block, const XQLMCallbackBlock* callbacks) {
    return XQLMCheckParamBlock(block) == noErr && XQLMCheckCallbackBlock(callbacks) == noErr;
}

// The message code: the low byte of the message field.
inline UInt8 XQLMMessageCode(const XQLMParamBlock& block) { return UInt8(block.message & 0xFF); }

// Runs work (a callable answering OSErr) inside the frame: -50 when the
// blocks are not usable or when work throws.
template <typename Work>
OSErr XQLMRunEntry(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, Work&& work) noexcept {
    if (!XQLMBlocksAreUsable(block, callbacks))
        return paramErr;
    try {
        return work(*block, *callbacks);
    } catch (...) {
        return paramErr;
    }
}

// Whether a run kind is one of a set of kinds (compared by contents).
bool XQLMRunKindIsOneOf(const NSString* kind, std::span<NSString* const> kinds);
template <size_t N>
bool XQLMRunKindIsOneOf(const NSString* kind, NSString* const (&kinds)[N]) {
    return XQLMRunKindIsOneOf(kind, std::span<NSString* const>(kinds, N));
}

// --- What a module answers ---------------------------------------------------

// The answer to one message code.
enum class XQLMAnswer : UInt8 {
    kNothing,          // 0, nothing done
    kNotSupported,     // -50
    kRefused,          // -128
    kModule,           // the module's own work (its scanners)
    kEcho,             // message 17: the given range, or none for an empty one
    kSpellSet,         // messages 13 and 20: the module's spell-checked kinds
    kWordCharacters,   // message 7: the module's word characters marked 'a'
    kShebang,          // message 9: a "#!" line naming one of the interpreters
    kCodeSet,          // message 18: the module's code kinds
    kWholeText,        // message 4: every run calculated again
    kLoadHTMLTags,     // message 1: the HTML block-tag set from the bundle
    kReleaseHTMLTags,  // message 2: the set released
};

constexpr size_t kXQLMHighestMessageCode = 20;

struct XQLMModuleAnswers {
    const char* entryPointName;  // the exported entry ("RubyMachO")
    XQLMAnswer answers[kXQLMHighestMessageCode + 1];  // by message code; code 0 and above 20: -50
    std::span<NSString* const> spellCheckedKinds = {};  // kSpellSet
    std::span<NSString* const> codeKinds = {};          // kCodeSet
    const char* wordCharacters = nullptr;              // kWordCharacters (ASCII)
    const char* interpreters[2] = {nullptr, nullptr};  // kShebang, tried in order
    OSType onlyLanguage = 0;  // when not 0, kModule answers 0 for other languages
};

// The common answer of one code (what the frame does for everything but
// kModule). Exposed for the modules' own tests.
OSErr XQLMAnswerCommonMessage(const XQLMModuleAnswers& module, XQLMAnswer answer, XQLMParamBlock& block,
                              const XQLMCallbackBlock& callbacks);

// The entry function's whole work: checks the blocks, reads the code,
// answers from the table, and calls work (code, block, callbacks) for the
// codes marked kModule; an exception from work answers -50.
template <typename Work>
OSErr XQLMDispatch(const XQLMModuleAnswers& module, XQLMParamBlock* block, const XQLMCallbackBlock* callbacks,
                   Work&& work) noexcept {
    return XQLMRunEntry(block, callbacks, [&](XQLMParamBlock& b, const XQLMCallbackBlock& c) -> OSErr {
        const UInt8 code = XQLMMessageCode(b);
        if (code == 0 || code > kXQLMHighestMessageCode)
            return paramErr;
        const XQLMAnswer answer = module.answers[code];
        if (answer != XQLMAnswer::kModule)
            return XQLMAnswerCommonMessage(module, answer, b, c);
        if (module.onlyLanguage != 0 && b.language != module.onlyLanguage)
            return noErr;
        return work(code, b, c);
    });
}

// Whether a scan from start to end is too short to give anything (fewer
// than 4 characters); the scan messages then answer 0 at once.
inline bool XQLMScanRangeIsTooShort(SInt32 start, SInt32 end) { return start + 4 > end; }

// The eight modules.
extern const XQLMModuleAnswers kXQLMRubyAnswers;
extern const XQLMModuleAnswers kXQLMMarkdownAnswers;
extern const XQLMModuleAnswers kXQLMJavaScriptAnswers;
extern const XQLMModuleAnswers kXQLMPythonAnswers;
extern const XQLMModuleAnswers kXQLMYAMLAnswers;
extern const XQLMModuleAnswers kXQLMVHDLAnswers;
extern const XQLMModuleAnswers kXQLMVerilogAnswers;
extern const XQLMModuleAnswers kXQLMSetextAnswers;

// --- Markdown's HTML block tags -------------------------------------------------

// A set of tag names compared without regard to case (ASCII letters).
class XQLMTagSet {
public:
    void Add(const UniChar* name, size_t length);
    bool Contains(const UniChar* name, size_t length) const;
    bool Contains(const char* name) const;
    size_t Count() const { return fNames.size(); }

private:
    static std::u16string Folded(const UniChar* name, size_t length);
    std::unordered_set<std::u16string> fNames;
};

// The tag set of the bundle whose identifier is given: the array
// "HTMLBlockTags" of the dictionary under dictionaryKey of its Info.plist.
// Null when the bundle, the dictionary, the key or the array is missing.
std::shared_ptr<const XQLMTagSet> XQLMLoadTagSet(CFStringRef bundleIdentifier, CFStringRef dictionaryKey);

// The Markdown module's HTML block-tag set, loaded by message 1 (a second
// message 1 keeps it) and released by message 2; null before, after or
// when the bundle holds none. Scanners take their own reference.
std::shared_ptr<const XQLMTagSet> XQLMCurrentHTMLBlockTags();

// The bundle folder holding the shared object this code is linked into
// (Contents/MacOS/<name>.so three folders up); empty when not in a bundle.
std::string XQLMOwnBundlePath();
