#pragma once
// PythonScanner: the colouring messages of the Python module. Message 5
// turns tokens into runs handed to the host from the request's start offset
// (numbers, strings, triple-quoted strings, comments, marks, decorators;
// everything else is code); a triple-quoted string whose body starts with
// "<" is coloured by the host's HTML module between string-start and
// string-end runs. Message 4 moves the first run to recolour back to a safe
// restart point; message 16 finds the end of an embedded HTML body. Lives
// one message on the entry's stack; it stops adding runs as soon as the
// host answers that the old runs take over.

#include "Python/PythonTokenizer.h"

// The run kinds the module exports under these names.
#define PYTHON_EXPORT __attribute__((visibility("default")))
extern "C" {
PYTHON_EXPORT extern NSString* const kPythonTripleStringRunKind;
PYTHON_EXPORT extern NSString* const kPythonTripleStringStartRunKind;
PYTHON_EXPORT extern NSString* const kPythonTripleStringEndRunKind;
PYTHON_EXPORT extern NSString* const kPythonDecoratorRunKind;
}

inline constexpr OSType kPythonLanguageCode = 'Pyth';

class PythonScanner {
public:
    PythonScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);

    OSErr scan();                // message 5
    OSErr adjustRescanRange();   // message 4
    OSErr findEmbeddedEnd();     // message 16

private:
    const PythonToken& nextToken();
    void addRunAt(NSString* kind, SInt32 start, SInt32 length);
    void addTokenRun(const PythonToken& token, NSString* kind);
    void scanString(const PythonToken& token);
    void scanEmbeddedHTML(const PythonToken& token);
    void setBasicRunKind();

    XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    SInt32 fScanStart;
    SInt32 fRunPosition;
    NSString* fRunKind;
    bool fContinue = true;
    XQLMTextIterator fIterator;
    PythonTextUtils fUtils;
    PythonTokenizer fTokenizer;
};
