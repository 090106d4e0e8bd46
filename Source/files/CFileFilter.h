#pragma once
// CFileFilter: the compiled, evaluating form of one file filter (terms on a
// file's name, path, codes, dates, label, visibility, lock, language and
// contents, joined by AND or OR), made from the filter's Apple-event record
// (FileFilterFormat.h) and asked item by item whether a file or an archive
// member passes. Terms are evaluated cheapest first; AND stops at the first
// failing term, OR at the first passing one. A filter without terms matches
// nothing. A filter serves one thread at a time.
//
// FileFilterItem: one item under test, caching what the terms ask of it (its
// name parts, catalog information, label and, for contents terms, its text,
// read at most once). Built on the caller's stack for one MatchItem call.
//
// Grep patterns, the reading of a file's text, the contents search and the
// languages of names belong to layers above this one; the application
// installs them with SetFileFilterServices. Without them a grep term fails
// to load and a contents term to match with unimpErr, and no name has a
// language.
//
// Visibility on this system: an item is invisible when its Finder flags say
// so or its name begins with ".".

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "files/OwnedCF.h"

#include <memory>
#include <vector>

class FileFilterItem;

struct FileFilterServices {
    // A grep pattern compiled without regard to case, unanchored (an opaque
    // handle), or null with *status.
    void* (*compilePattern)(CFStringRef pattern, OSStatus* status) = nullptr;
    // Whether the pattern matches anywhere in the text; an error is no match.
    bool (*patternMatches)(void* pattern, CFStringRef text) = nullptr;
    void (*disposePattern)(void* pattern) = nullptr;
    // A file's text as the text-file reader decodes it (+1), or null with *status.
    CFStringRef (*copyFileText)(const FSRef* file, OSStatus* status) = nullptr;
    // Whether the text holds the search string, without regard to case: a
    // grep pattern, or literal text whose backslash escapes are resolved first.
    OSStatus (*searchText)(CFStringRef text, CFStringRef searchString, bool grep, bool* found) = nullptr;
    // The language the language map gives a file name ('null' for none), and
    // the code of a language's name (0 for a name it does not know).
    OSType (*languageForFileName)(CFStringRef name) = nullptr;
    OSType (*languageForName)(CFStringRef languageName) = nullptr;
};
void SetFileFilterServices(const FileFilterServices& services);
FileFilterServices GetFileFilterServices();

class CFileFilter {
public:
    struct Criteria {
        OSType field = 0;
        OSType op = 0;
        DescType operandType = 0;
        UInt32 operandSize = 0;
        SInt32 operandOffset = -1;  // into the operand bytes; -1 without an operand
        UInt32 weight = 0;
        std::shared_ptr<void> pattern;  // compiled for '+Grp' and '-Grp' only
    };

    CFileFilter();
    virtual ~CFileFilter();
    CFileFilter(const CFileFilter&) = delete;
    CFileFilter& operator=(const CFileFilter&) = delete;

    // Replaces the whole filter by the record ('FltM', 'FltT'). On an error
    // the filter is left empty.
    OSErr SetFromRecord(const AERecord* filter);
    // On an error *matched is false and the error is answered.
    OSErr MatchItem(FileFilterItem* item, bool* matched);
    // One term; operand is null when the term has none.
    OSErr MatchCriterion(FileFilterItem* item, const Criteria* criterion, const void* operand, bool* matched);
    bool HasCriterionForField(OSType field) const;

    OSType Mode() const { return fMode; }
    const std::vector<Criteria>& GetCriteria() const { return fCriteria; }

private:
    void Clear();
    OSErr AddTerm(const AERecord* term);
    OSErr MatchNumber(FileFilterItem* item, const Criteria* criterion, const void* operand, bool* matched);
    OSErr MatchText(FileFilterItem* item, const Criteria* criterion, const void* operand, bool* matched);
    OSErr MatchContents(FileFilterItem* item, const Criteria* criterion, const void* operand, bool* matched);

    OSType fMode = 'null';
    std::vector<Criteria> fCriteria;
    std::vector<UInt8> fOperands;
    FileFilterServices fServices;
};

class FileFilterItem {
public:
    // A file; the catalog information (node flags, dates, Finder information)
    // is copied when given.
    FileFilterItem(const CFileFilter& filter, const FSRef* file, const FSCatalogInfo* info);
    // An archive member ("x-zendrel-zipfile" URL), or any URL of an existing
    // file; any other URL leaves the item empty.
    FileFilterItem(const CFileFilter& filter, CFURLRef url);
    ~FileFilterItem();
    FileFilterItem(const FileFilterItem&) = delete;
    FileFilterItem& operator=(const FileFilterItem&) = delete;

    CFURLRef GetURL() const { return fURL.get(); }
    CFStringRef GetPath() const { return fPath.get(); }
    CFStringRef GetName() const { return fName.get(); }
    CFStringRef GetParentName() const { return fParentName.get(); }
    CFStringRef GetNameRoot() const { return fRoot.get(); }
    CFStringRef GetExtension() const { return fExtension.get(); }
    bool IsArchiveMember() const { return fIsArchiveMember; }
    bool HasCatalogInfo() const { return fCatalogInfoValid; }
    const FSCatalogInfo& GetCatalogInfo() const { return fInfo; }
    UInt32 GetLabel() const { return fLabel; }
    // The item's text, read on first use and kept (not retained), or null with *status.
    CFStringRef GetText(const FileFilterServices& services, OSStatus* status);

private:
    void DeriveNames();
    void ReadLabel(const CFileFilter& filter);
    void ReadMemberDate(CFStringRef memberPath);

    FSRef fRef{};
    bool fHasRef = false;
    bool fIsArchiveMember = false;
    OwnedCF<CFDictionaryRef> fListing;
    bool fCatalogInfoValid = false;
    FSCatalogInfo fInfo{};
    OwnedCF<CFURLRef> fURL;
    OwnedCF<CFStringRef> fPath;
    OwnedCF<CFStringRef> fName;
    OwnedCF<CFStringRef> fParentName;
    OwnedCF<CFStringRef> fRoot;
    OwnedCF<CFStringRef> fExtension;
    UInt32 fLabel = 0;
    OwnedCF<CFStringRef> fText;
};
