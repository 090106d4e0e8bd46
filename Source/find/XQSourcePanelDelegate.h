#pragma once
// Which items an open panel that adds search sources lets the person choose:
// folders always; files that look like text (content sniffed) and zip
// archives; never a project file, even one whose name looks like text; with
// a filter, nothing the filter refuses. Main thread.

#include "CoreFoundation/CFURL.h"

#include <functional>

class XQSourcePanelDelegate {
public:
    XQSourcePanelDelegate() = default;
    explicit XQSourcePanelDelegate(std::function<bool(CFURLRef)> fileFilter) : fFileFilter(std::move(fileFilter)) {}

    bool ShouldEnableURL(CFURLRef url) const;

private:
    std::function<bool(CFURLRef)> fFileFilter;
};
