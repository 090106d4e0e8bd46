#pragma once
// The Save panel: a person chooses where a new file goes and its name. A
// name that is already taken is only accepted once the person confirmed
// replacing that file. On a platform without a display nobody can choose,
// and the panel answers as if cancelled. A test installs a chooser that
// answers in the person's place. Main thread only.

#include <functional>
#include <string>

struct SavePanelChoice {
    std::string path;      // absolute
    bool replace = false;  // the person agreed to replace the file at path
};

// Fills the choice; false when cancelled.
using SavePanelChooser =
    std::function<bool(const std::string& startFolder, const std::string& suggestedName, SavePanelChoice* choice)>;
// Installs the chooser (an empty one removes it); answers the previous one.
SavePanelChooser SetSavePanelChooser(SavePanelChooser chooser);

// Shows the panel, titled, at the folder (empty: where it was last) with the name.
bool RunFileSavePanel(const std::string& startFolder, const std::string& suggestedName, SavePanelChoice* choice,
                      const std::string& title);
