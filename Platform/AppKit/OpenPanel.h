#pragma once
// The Open panel: a person chooses files to open. On a platform without a
// display nobody can choose, and the panel answers as if cancelled. A test
// or a script installs a chooser that answers in the person's place.
// Main thread only.

#include <functional>
#include <string>
#include <vector>

// Fills the paths chosen; false when none were (cancelled).
using OpenPanelChooser = std::function<bool(const std::string& startFolder, std::vector<std::string>* paths)>;
// Installs the chooser (an empty one removes it); answers the previous one.
OpenPanelChooser SetOpenPanelChooser(OpenPanelChooser chooser);

// Shows the panel at the folder (empty: where it was last) and answers the
// absolute paths of the files chosen; false when none were.
bool RunFileOpenPanel(const std::string& startFolder, std::vector<std::string>* paths);
