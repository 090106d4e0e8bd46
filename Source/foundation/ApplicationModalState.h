#pragma once
// The application's modal state: a modal dialog (or anything that runs a
// modal loop of its own) enters it for as long as it runs, so that the menu
// bar is off meanwhile and its key equivalents do nothing. The application
// installs what entering and leaving do (its menu manager); without hooks
// they do nothing. Entries nest: each one is left again. Main thread only.

#include <functional>

struct ApplicationModalStateHooks {
    std::function<void()> enter;
    std::function<void()> exit;
};

// Replaces the hooks (empty hooks remove them).
void SetApplicationModalStateHooks(ApplicationModalStateHooks hooks);
void EnterApplicationModalState();
void ExitApplicationModalState();

// Enters the modal state for its life.
class StApplicationModalState {
public:
    StApplicationModalState() { EnterApplicationModalState(); }
    ~StApplicationModalState() { ExitApplicationModalState(); }
    StApplicationModalState(const StApplicationModalState&) = delete;
    StApplicationModalState& operator=(const StApplicationModalState&) = delete;
};
