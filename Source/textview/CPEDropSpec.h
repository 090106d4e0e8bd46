#pragma once
// CPEDropSpec: one item dropped on a text view, waiting until the view gets
// round to inserting it: a copy of the dropped text (with whether it came as
// a column selection) or a reference to a dropped file or folder.
//
// Life: the view keeps its pending specs in a list it owns and deletes them
// after processing them. A spec may own its file (deleteFileWhenDone): then
// destroying the spec deletes the file; that is only asked for files this
// program made itself. The destructor never throws.

#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "foundation/ObjectRef.h"

class CPEDropSpec {
public:
    enum Kind : SInt32 { kEmpty = 0, kText = 1, kFile = 2 };

    CPEDropSpec() = default;
    ~CPEDropSpec();
    CPEDropSpec(const CPEDropSpec&) = delete;
    CPEDropSpec& operator=(const CPEDropSpec&) = delete;

    // A file spec: the reference copied, whether it is a folder noted now
    // (false on any error); with deleteWhenDone the spec owns the file.
    void SetFile(const FSRef& file, bool deleteWhenDone);
    // A text spec holding a copy of text (empty, kind 0, when there is no text).
    void SetText(CFStringRef text, bool column);
    // The same from characters (none give no text).
    void SetTextChars(const UniChar* chars, CFIndex length, bool column);
    // True for a file spec, with the reference and folder flag copied out
    // (either output may be null).
    bool GetFile(FSRef* file, bool* isFolder) const;
    // A new copy of the text (+1): null with *err 0 unless it is a text spec,
    // null with coreFoundationUnknownErr when no copy can be made.
    CFStringRef CopyText(OSErr* err) const;

    Kind GetKind() const { return fKind; }
    bool IsColumn() const { return fColumn; }

private:
    Kind fKind = kEmpty;
    ObjectRef<CFStringRef> fText;
    bool fColumn = false;
    FSRef fFile = {};
    bool fIsFolder = false;
    bool fDeleteFileWhenDone = false;
};
