#pragma once
// CTagManager: the program's link to ctags data. It finds the tags files
// that apply to a document (a file named "tags" in the document's folder and
// each folder above it, up to the home folder or the file system's boundary;
// a tags file someone else owns is never read), looks a name up in them with
// readtags, and when none applies, runs ctags on the document itself. Both
// tools run as argument vectors (never through a shell), bounded in time and
// output, with nothing on their input; the name goes after readtags' "-"
// and files by absolute path, so neither is ever read as an option. A
// missing tool finds nothing.
//
// Tag entries are the dictionaries of TagEntryParser.h.
//
// Life: one shared manager, made on first use, for the process's lifetime.
// Main thread only (lookups are synchronous). Failures are OSErr results.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include <string>
#include <vector>

class XTResultsList;

class CTagManager {
public:
    static CTagManager* GetShared();

    // The tools, from the preference PathToTagTool (ctags; "/dev/null" means
    // none) or the executable search path; empty when there is none.
    const std::string& CtagsPath() const { return fCtagsPath; }
    const std::string& ReadtagsPath() const { return fReadtagsPath; }

    // The tags files of the folder holding the document at path (or of the
    // folder itself), nearest first.
    static std::vector<std::string> FindTagsFilesForPath(const std::string& path);

    // Every entry for the name (+1), the tags files' in their order, each
    // file's sorted by CompareTagEntries; the document's own tags when no
    // tags file applies. Null (with *err 0) when nothing matches; paramErr
    // for a document that is not a file.
    CFArrayRef FindDefinitions(CFURLRef document, OSType language, CFStringRef name, bool partial, OSErr* err);
    // The entries of one tags file for the name (+1), or null.
    CFArrayRef LookUpTagsFile(const std::string& tagsFile, CFStringRef name, bool partial) const;
    // The entries ctags finds in the source file for the name (+1), or null.
    CFArrayRef LookUpSourceFile(const std::string& sourceFile, CFStringRef name) const;

    // One menu title an entry (+1): "file:line - folder", or "file - folder"
    // without a line; a malformed entry gives none. paramErr for null.
    static CFArrayRef CopyDefinitionMenuTitles(CFArrayRef entries, OSErr* err);
    // The entry's file (+1), line (0: none) and search text (+1, null: none;
    // a "/^text$/" pattern gives its text). fnfErr for a malformed entry or
    // an index outside the array.
    static OSErr GetDefinitionLocation(CFArrayRef entries, CFIndex index, CFURLRef* file, SInt32* line,
                                       CFStringRef* pattern);
    // One note a usable entry in the list, at its file and line.
    static OSErr AddDefinitionsToResultsList(CFArrayRef entries, XTResultsList* list);

private:
    CTagManager();
    std::string fCtagsPath;
    std::string fReadtagsPath;
};
