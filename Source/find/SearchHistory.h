#pragma once
// The search history: up to 16 search and replacement pairs with the options
// they were made with, newest first, kept as a whole in the preference
// FindDialog_SearchReplaceHistory (an array of dictionaries: "SearchString",
// "ReplaceString" (may be absent), "SearchDate", "GrepEnabled", "WrapAround",
// "CaseSensitive", "EntireWord") after every change.
//
// Life: owned by the find manager, loaded once when made. Main thread only.
// Every entry added or touched is dated after every other, so the newest is
// always first even within one tick of the clock.

#include "find/SearchParameters.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Mode argument meaning "the find settings' current mode".
constexpr OSType kSearchHistoryCurrentMode = '****';

struct SearchHistoryEntry {
    std::u16string search;
    std::optional<std::u16string> replacement;
    CFAbsoluteTime date = 0;
    bool grep = false, wrapAround = false, caseSensitive = false, entireWord = false;
};

class SearchHistory {
public:
    static constexpr size_t kMaximumEntries = 16;

    // Loads the preference (elements that are not dictionaries ignored).
    SearchHistory();

    // Adds a search (or a replacement alone, which goes with the newest
    // search) made with the current settings; paramErr when both are null.
    OSErr Add(const std::u16string* search, const std::u16string* replacement, OSType mode,
              const SearchParameters& current);
    // Newest first, until the visitor answers false.
    void Enumerate(const std::function<bool(const SearchHistoryEntry&)>& visitor) const;
    const std::vector<SearchHistoryEntry>& Entries() const { return entries_; }

private:
    void Touch(SearchHistoryEntry& entry, OSType mode, const SearchParameters& current);
    void AddEntry(std::u16string search, const std::u16string* replacement, OSType mode,
                  const SearchParameters& current);
    void SortAndSave();

    std::vector<SearchHistoryEntry> entries_;
};
