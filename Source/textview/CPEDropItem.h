#pragma once
// CPEDropItem: one item dropped on a text view, waiting until the view gets
// round to inserting it: a copy of the dropped text (with whether it came as
// a column selection) or a reference to a dropped file or folder.
//
// Life: the view keeps its pending items in a list it owns and deletes them
// after processing them. An item may own its file (deleteFileWhenDone): then
// destroying the item deletes the file; that is only asked for files this
// program made itself. The destructor never throws.

#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "foundation/ObjectRef.h"

class CPEDropItem {
public:
    enum Kind : SInt32 { kEmpty = 0, kText = 1, kFile = 2 };

    CPEDropItem() = default;
    ~CPEDropItem();
    CPEDropItem(const CPEDropItem&) = delete;
    CPEDropItem& operator=(const CPEDropItem&) = delete;

    // A file item: the reference copied, whether it is a folder noted now
    // (false on any error); with deleteWhenDone the item owns the file.
    void SetFile(const FSRef& file, bool deleteWhenDone);
    // A text item holding a copy of text (empty, kind 0, when there is no text).
    void SetText(CFStringRef text, bool column);
    // The same from characters (none give no text).
    void SetTextChars(const UniChar* chars, CFIndex length, bool column);
    // True for a file item, with the reference and folder flag copied out
    // (either output may be null).
    bool GetFile(FSRef* file, bool* isFolder) const;
    // A new copy of the text (+1): null with *err 0 unless it is a text item,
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
