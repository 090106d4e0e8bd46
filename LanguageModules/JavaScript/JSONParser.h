#pragma once
// JSONParser: the function list and folds of JSON (messages 3 and 14). Every
// object member whose value is an object or an array is listed under its
// key, inner members before the member that holds them; every object and
// array that spans lines gets a fold. Scalar members are not listed. The
// structure is followed with a stack of its own, so any depth of nesting is
// listed without recursion. Lives one message on the entry's stack.

#include "JavaScript/JSONTokenizer.h"

#include <vector>

class JSONParser {
public:
    JSONParser(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks);
    OSErr parse();

private:
    struct Container {
        JSToken open;
        SInt64 lineBreaksAtOpen;
        bool listed;       // the value of a keyed member: listed under key
        JSToken key;
        JSToken lastKey;   // objects: the member key read last
    };

    void push(const JSToken& open, bool listed, const JSToken& key);
    // The innermost container ends at closing (an empty token when the text
    // ended inside it).
    void finish(const JSToken& closing, bool closed);
    void addBlockFold(const Container& container, const JSToken& closing);
    void addOne(const Container& container, const JSToken& closing);

    XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    XQLMTokenBuffer* fTokens;
    void* fFunctions;
    SInt32 fIndentLevel = 0;
    std::vector<Container> fStack;
    JSONTokenizer fTokenizer;
};
