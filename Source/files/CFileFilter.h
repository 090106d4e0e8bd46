#pragma once
// CFileFilter: the compiled, evaluating form of one file filter (terms on a
// file's name, path, codes, dates, label, visibility, lock, language and
// contents, joined by AND or OR), made from the filter's Apple-event record
// and asked item by item whether a file or an archive member passes.
// FileFilterItem: one item under test, caching what the terms ask of it.

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"

class FileFilterItem;

class CFileFilter {
public:
    CFileFilter();
    virtual ~CFileFilter();
    CFileFilter(const CFileFilter&) = delete;
    CFileFilter& operator=(const CFileFilter&) = delete;

    // Replaces the whole filter by the record ('FltM', 'FltT').
    OSErr SetFromRecord(const AERecord* filter);
    // On an error *matched is false and the error is answered.
    OSErr MatchItem(FileFilterItem* item, bool* matched);
    bool HasCriterionForField(OSType field) const;
};
