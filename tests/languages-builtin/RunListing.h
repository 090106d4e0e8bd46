#pragma once
// A storage's runs as text, one "language:kind@start+length" a line, for
// comparing two colourings and telling where they part.

#include "languages/RunArray.h"
#include "textengine/CTextStorage.h"

#include <string>

inline std::string RunListing(CTextStorage* storage) {
    std::string out;
    for (const XQLMRunRec& run : (*storage->GetRunArraySlot())->Records()) {
        out.append(reinterpret_cast<const char*>(&run.language), 4);
        out += std::string(":") + (run.kind ? run.kind->UTF8String() : "-") + "@" + std::to_string(run.start) + "+" +
               std::to_string(run.length) + "\n";
    }
    return out;
}
