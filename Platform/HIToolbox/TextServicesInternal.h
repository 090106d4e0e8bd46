#pragma once
// Inside the platform layer: the toolkit's input-method events of a window
// as text-input events of the active Text Services document.

class QEvent;
struct MacWindow;

// Answers an input-method query or sends a composition to the active
// document; false (not taken) without an active document or for other events.
bool TranslateInputMethod(MacWindow* window, QEvent* event);
