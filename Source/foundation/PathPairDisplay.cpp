#include "foundation/PathPairDisplay.h"

#include <string>
#include <vector>

namespace {

constexpr char16_t kEllipsis = u'\u2026';

using Components = std::vector<std::u16string>;

NSString* DisplayForm(NSString* path) { return path->stringByStandardizingPath()->stringByAbbreviatingWithTildeInPath(); }

// Split at every "/", so that a leading slash gives an empty first component
// and joining with "/" gives the path back.
Components Split(const NSString* path) {
    Components components;
    std::u16string_view rest = path->view();
    for (;;) {
        size_t slash = rest.find(u'/');
        components.emplace_back(rest.substr(0, slash));
        if (slash == std::u16string_view::npos)
            return components;
        rest.remove_prefix(slash + 1);
    }
}

NSString* Join(const Components& components) {
    std::u16string joined;
    for (size_t i = 0; i < components.size(); ++i) {
        if (i)
            joined += u'/';
        joined += components[i];
    }
    return NSStringWithU16(std::move(joined));
}

bool NamesDiffer(const std::u16string& name1, const std::u16string& name2) {
    return NSStringWithU16(name1)->localizedStandardCompare(NSStringWithU16(name2)) != NSOrderedSame;
}

// The display of one path: its components up to and including `through`
// (none when negative), "…" when `skipped`, then its tail (parent and name).
Components Display(const Components& path, long through, bool skipped, size_t tailLength) {
    Components display;
    if (through >= 0) {
        display.assign(path.begin(), path.begin() + through + 1);
        if (skipped)
            display.emplace_back(1, kEllipsis);
    }
    display.insert(display.end(), path.end() - static_cast<long>(tailLength), path.end());
    return display;
}

}  // namespace

void ShortenPathPairForDisplay(NSString* path1, NSString* path2, const PathPairDisplayBlock& block) {
    if (!block)
        return;
    if (!path1 || !path2) {
        block(false, path1, path2);
        return;
    }
    NSString* shown1 = DisplayForm(path1);
    NSString* shown2 = DisplayForm(path2);
    const Components components1 = Split(shown1), components2 = Split(shown2);
    if (NamesDiffer(components1.back(), components2.back())) {
        block(false, shown1, shown2);
        return;
    }
    // The name, and the parent folder when both paths have one.
    const size_t tail = (components1.size() > 1 && components2.size() > 1) ? 2 : 1;
    long at1 = static_cast<long>(components1.size() - tail) - 1;
    long at2 = static_cast<long>(components2.size() - tail) - 1;
    size_t equalPassed = 0;
    while (at1 >= 0 && at2 >= 0 && components1[at1] == components2[at2]) {
        --at1;
        --at2;
        ++equalPassed;
    }
    const bool differenceFound = at1 >= 0 && at2 >= 0;
    if (!differenceFound)
        at1 = at2 = -1;
    const bool skipped = differenceFound && equalPassed > 0;
    block(true, Join(Display(components1, at1, skipped, tail)), Join(Display(components2, at2, skipped, tail)));
}
