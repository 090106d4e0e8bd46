#pragma once
// MarkdownTagSet: the HTML tag names that open an HTML block in Markdown
// text, compared without regard to case. The module builds it from its own
// bundle's property list (dictionary "lm-markdown.languagesupport", array
// "HTMLBlockTags") on the init message and drops it on dispose; the
// tokenizers read it, and work without it.

#include "CoreFoundation/CFArray.h"

#include <memory>
#include <string>
#include <unordered_set>

class MarkdownTagSet {
public:
    // The strings of an array (other values are passed over).
    explicit MarkdownTagSet(CFArrayRef names);
    bool contains(const UniChar* name, size_t length) const;
    size_t size() const { return fNames.size(); }

private:
    std::unordered_set<std::u16string> fNames;  // lower case
};

// The set of the module's bundle (the bundle holding `anchor`'s shared
// object); null when the bundle, the dictionary or the array is missing.
std::unique_ptr<MarkdownTagSet> LoadMarkdownTagSet(const void* anchor);
