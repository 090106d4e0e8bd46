#pragma once
// The text engine's side of the scroll-bar tick marks: the reader that tells
// the foundation the pane, colour and line counts of a highlight list.

// Installs the reader (SetScrollerTickPaneReader); main thread.
void InstallScrollerTickPaneReader();
