#pragma once
// Start-up registrations that each run once per process: the HIObject
// classes of the program's own views, and the routes of the shared font and
// spelling panels to the front text view. Called by CApplication::Initialize
// on the main thread; later calls do nothing more.

// Registers the custom view classes (the big list, the action gear, the file
// well, the view manager's container, the round-rect button) so that nibs and
// code can make them by class ID. Raises with the first failure's status.
void RegisterViewClasses();

// The font panel's choice goes to its current target, which a text view
// becomes as it becomes active; the spelling panel's buttons go to the front
// text view.
void InitSharedPanels();
