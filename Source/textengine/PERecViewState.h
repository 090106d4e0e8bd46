#pragma once
// PERecViewState: what the panes of one text record share, kept inside the
// record (hook table, drawing settings, inline input, the pane list and the
// focused pane). The pane layer fills it in; the text part of the record
// never reads it.

struct PEView;

struct PERecViewState {
    PEView* mainView = nullptr;  // the record's main pane, or null
};
