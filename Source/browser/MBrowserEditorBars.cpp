/*
 * Keeps the one installed maker; it is null at first, and a later call replaces it.
 */
#include "browser/MBrowserEditorBars.h"

namespace {

BrowserEditorBarsMaker gBarsMaker = nullptr;

}  // namespace

void SetBrowserEditorBarsMaker(BrowserEditorBarsMaker maker) { gBarsMaker = maker; }

BrowserEditorBarsMaker GetBrowserEditorBarsMaker() { return gBarsMaker; }
