#pragma once
// The function list and folds a module reported, as text for the tests:
// "name[start,end) " per entry and " start-endkKIND" per fold, nested folds
// after the fold that holds them.

#include "textengine/CFoldList.h"
#include "textengine/CLanguageModule.h"

#include <functional>
#include <string>

namespace languagetests {

inline std::string FoldsText(const CFoldList& folds) {
    std::string out;
    for (SInt32 i = 0; i < folds.Count(); ++i) {
        SInt32 start = 0, end = 0;
        UInt32 kind = 0;
        if (folds.GetFold(i, &start, &end, &kind))
            out += " " + std::to_string(start) + "-" + std::to_string(end) + "k" + std::to_string(kind);
        if (const CFoldList* children = folds.GetChildren(i))
            out += FoldsText(*children);
    }
    return out;
}

// Each entry through describe (given the entry and its name).
inline std::string EntriesText(const VArray<XQLMProcInfo>& functions, const XQLMTokenBuffer& tokens,
                               const std::function<std::string(const XQLMProcInfo&, const std::string&)>& describe) {
    std::string out;
    for (SInt32 i = 0; i < functions.GetCount(); ++i) {
        XQLMProcInfo entry{};
        functions.FetchItemAt(i, &entry);
        NSString* name = NSString::stringWithCharacters(tokens.data + entry.nameOffset, entry.nameLength);
        out += describe(entry, name->UTF8String());
    }
    return out;
}

}  // namespace languagetests
