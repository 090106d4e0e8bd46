#pragma once
// YAMLRunScanner: the colouring runs of the YAML module (message 5). Keys
// (a plain scalar before ":") and block-scalar indicators are "lm-yaml.key",
// quoted strings, comments and block-scalar contents their own kinds,
// everything else code. Flow collections are followed with a stack of the
// closers still open, so nesting costs no recursion. Lives one message on
// the entry's stack; stops as soon as the host refuses a run.

#include "YAML/YAMLTokenizer.h"

inline constexpr OSType kYAMLLanguageCode = 'YAML';

// The run kind of keys, exported under this name.
extern "C" __attribute__((visibility("default"))) NSString* const kYamlRunIsKey;

class YAMLRunScanner {
public:
    YAMLRunScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);
    OSErr scan();

private:
    void addRun(NSString* kind, SInt32 start, SInt32 end);
    void fillCodeTo(SInt32 offset) { addRun(runkindsCode(), fLastEnd, offset); }
    void addSingleTokenRun(const YAMLToken& token, NSString* kind);
    // False when the token is none of the common ones.
    bool processCommonToken(const YAMLToken& token);
    void scanBlockScalar(const YAMLToken& token);
    static NSString* runkindsCode();

    const XQLMCallbackBlock& fCallbacks;
    SInt32 fStartOffset;
    SInt32 fLastEnd;
    bool fRunning = true;
    std::vector<YamlTokenType> fOpenFlows;  // the closers awaited, innermost last
    XQLMTextIterator fIterator;
    YAMLTextUtils fUtils;
    YAMLTokenizer fTokenizer;
};
