#pragma once
// The bundle-load filter: add-on bundles that other programs put in the
// Library folders for every application (input managers, scripting
// additions, contextual-menu items, some colour pickers and browser
// plug-ins) are a common cause of crashes in a long-running editor, so code
// is never loaded from those places. The bundle loader is the platform
// layer's own, so the filter is simply installed there: every later load of
// a bundle's executable asks it first.

#include "CoreFoundation/CFBundle.h"

#include <string>

// The code of the error a refused load answers; its domain is the bundle's
// identifier and its user info holds "path", "url" and "identifier".
constexpr CFIndex kRefusedBundleErrorCode = CFIndex(int32_t(0xB10C10AD));

// Installs the filter (once; later calls change nothing); true.
bool InstallBundleLoadPatch();
// Whether code at the path is refused: it lies inside one of the refused
// places of a Library folder (user, local, network), compared without regard
// to case. An empty path is allowed.
bool IsRefusedBundlePath(const std::string& path);
