/*
 * Holds one dropped item as either text or a file reference, with fKind telling which fields
 * count; the setters switch between the two and the getters test it.
 */
#include "textview/CPEDropItem.h"

#include "foundation/FileUtilities.h"

CPEDropItem::~CPEDropItem() {
    if (fKind == kFile && fDeleteFileWhenDone)
        FSRefDelete(&fFile);  // falls back to unlinking a busy file; nothing to tell anyone
}

void CPEDropItem::SetFile(const FSRef& file, bool deleteWhenDone) {
    fKind = kFile;
    fText.Clear();
    fColumn = false;
    fFile = file;
    fIsFolder = FSRefIsFolder(&fFile);
    fDeleteFileWhenDone = deleteWhenDone;
}

void CPEDropItem::SetText(CFStringRef text, bool column) {
    // Stays kEmpty unless the copy below succeeds, so kText always goes with a non-null fText.
    fKind = kEmpty;
    fText.Clear();
    if (text)
        fText = Adopt(CFStringCreateCopy(nullptr, text));
    if (!fText.IsNull())
        fKind = kText;
    fColumn = column;
}

void CPEDropItem::SetTextChars(const UniChar* chars, CFIndex length, bool column) {
    ObjectRef<CFStringRef> text;
    if (chars)
        text = Adopt(CFStringCreateWithCharacters(nullptr, chars, length));
    // SetText takes its own copy, so the temporary can be released here; null chars reach it as
    // null and leave the item empty.
    SetText(text.Get(), column);
}

bool CPEDropItem::GetFile(FSRef* file, bool* isFolder) const {
    if (file)
        *file = fFile;
    if (isFolder)
        *isFolder = fIsFolder;
    return fKind == kFile;
}

CFStringRef CPEDropItem::CopyText(OSErr* err) const {
    if (err)
        *err = noErr;
    if (fKind != kText)
        return nullptr;
    CFStringRef copy = CFStringCreateCopy(nullptr, fText.Get());
    if (!copy && err)
        *err = coreFoundationUnknownErr;
    return copy;
}
