#pragma once
// The stage chain of a multi-file find, replace or extract: the folder
// scanner, the file filter, the file reader, then the searcher (find and
// extract) or the replacer and the saver, and the terminal stage, run under
// the multi-file status window, which answers the request when the chain
// has ended; a find whose options ask for interactive results ('Opts'
// {'Intr': true}) runs under an interactive results window instead, which
// fills while it runs. The find side builds the request (find/MultiFileSearch.h); the
// application installs this chain as its pipeline at start-up.
//
// Main thread. Errors raise; nothing is left running then (the termination
// queue is deleted, the filter and buffer freed).

#include "find/MultiFileSearch.h"

// Builds the chain's engine entries and opens the status window over them.
void RunMultiFileSearchChain(MultiFileSearchRequest&& request);

// SetMultiFileSearchPipeline(RunMultiFileSearchChain) (null: removes it).
void InstallMultiFileSearchChain(bool install = true);
