#pragma once
// The Scripts palette and the Text Filters palette: folder-tree palettes
// (XQHierFolderTreeWindowController) over the Scripts and the Text Filters
// trees, titled from the table "WindowNames" ("SCRIPTS", "TEXT_FILTERS").
// Each is one floating window of scripting class 'FWin' whose position is
// kept under its property code (0xA46C7374 for Scripts, 0xA6467472 for Text
// Filters). At most one of each exists; it is made on the first request
// and forgotten when its window object goes, so the next request makes a
// new one. Main thread.

#include "foundation/SmartPtr.h"
#include "windows/CWindow.h"

class MAEWindowManager;

constexpr OSType kScriptsPaletteCode = 0xA46C7374;      // §lst
constexpr OSType kTextFiltersPaletteCode = 0xA6467472;  // ¶Ftr

// The palette's window object, made on first use (null when none could be made).
SmartPtr<CWindow> GetScriptsPalette();
SmartPtr<CWindow> GetTextFiltersPalette();
// The palette an application property names ('TFLt', §lst and ¶Scp: Scripts;
// ¶Ftr: Text Filters), or null for any other property.
SmartPtr<CWindow> GetScriptPaletteForProperty(DescType property);

class XQHierFolderTreeWindowController;
// The controller of the palette of that code while its window exists, else null.
XQHierFolderTreeWindowController* GetScriptPaletteController(OSType code);

// Registers the two palettes' window kinds with their factories.
void RegisterScriptPaletteFactories(MAEWindowManager* manager);
