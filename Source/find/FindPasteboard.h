#pragma once
// The find pasteboard: the search string and its main options shared between
// this program's processes, so that a search string entered in one is the
// search string in the next. Linux has no shared find pasteboard, so it is a
// per-user file in the private runtime folder (0700, the file 0600), written
// atomically: an XML property list {"Text": string, "Options": dictionary}.
// Options: NSFindPanelCaseInsensitiveSearch (bool), NSFindPanelSubstringMatch
// (2 = full word, else 0), "com.orvane.search-options.search-mode" (1 = grep).
//
// Life: the find manager owns one; the file outlives it. Main thread only.
// Failures end the operation silently, the find settings unchanged.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

#include <string>
#include <sys/stat.h>

struct AEDesc;

class FindPasteboard {
public:
    // The shared pasteboard in the runtime folder; no pasteboard (every
    // operation does nothing) when the folder cannot be had.
    FindPasteboard();
    // A pasteboard kept in the given file (empty: none).
    explicit FindPasteboard(std::string path) : path_(std::move(path)) {}

    bool Exists() const { return !path_.empty(); }
    // Replaces the contents; 0 or an errno value.
    int Write(CFStringRef text, CFDictionaryRef options);
    // True when the file changed since the last synchronization.
    bool Synchronize();
    // The text and options (each +1, null when absent); false when nothing can be read.
    bool Read(ObjectRef<CFStringRef>* text, ObjectRef<CFDictionaryRef>* options) const;

private:
    std::string path_;
    struct timespec seenChange_ {};
    ino_t seenFile_ = 0;
    bool seenAny_ = false;
};

// The settings record's 'Case', 'Wrds' and 'SMod' as a new options dictionary (+1).
CFDictionaryRef CreateFindPasteboardOptions(const AEDesc& settings);
// 'Case', 'Wrds' (each only when its key is there) and 'SMod' into the record.
void ApplyFindPasteboardOptions(CFDictionaryRef options, AEDesc& record);

// Writes the settings' '----' and options (nothing while the preference
// FindDialog_UsesFindScrap is off or there is no search string).
void ExportFindPasteboard(FindPasteboard& pasteboard, const AEDesc& settings);
// Takes the pasteboard's text and options into the settings when the text
// differs from their search string (and, unless forced, the pasteboard
// changed); true when the settings changed (the caller broadcasts them).
bool ImportFindPasteboard(FindPasteboard& pasteboard, AEDesc& settings, bool force);
