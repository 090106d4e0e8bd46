/*
 * Stores a dropped text or file reference until it is collected: a setter fills the fields and
 * sets fKind, which GetFile and CopyText then use to answer.
 */
#include "textview/CPEDropSpec.h"

#include "foundation/FileUtilities.h"

CPEDropSpec::~CPEDropSpec() {
    if (fKind == kFile && fDeleteFileWhenDone)
        FSRefDelete(&fFile);  // falls back to unlinking a busy file; nothing to tell anyone
}

void CPEDropSpec::SetFile(const FSRef& file, bool deleteWhenDone) {
    fKind = kFile;
    fText.Clear();
    fColumn = false;
    fFile = file;
    fIsFolder = FSRefIsFolder(&fFile);
    fDeleteFileWhenDone = deleteWhenDone;
}

void CPEDropSpec::SetText(CFStringRef text, bool column) {
    fKind = kEmpty;
    fText.Clear();
    if (text)
        fText = Adopt(CFStringCreateCopy(nullptr, text));
    if (!fText.IsNull())
        fKind = kText;
    fColumn = column;
}

void CPEDropSpec::SetTextChars(const UniChar* chars, CFIndex length, bool column) {
    ObjectRef<CFStringRef> text;
    if (chars)
        text = Adopt(CFStringCreateWithCharacters(nullptr, chars, length));
    SetText(text.Get(), column);
}

// Both outputs are written whatever the kind, so the caller must go by the result: a text spec
// still copies out fFile.
bool CPEDropSpec::GetFile(FSRef* file, bool* isFolder) const {
    if (file)
        *file = fFile;
    if (isFolder)
        *isFolder = fIsFolder;
    return fKind == kFile;
}

CFStringRef CPEDropSpec::CopyText(OSErr* err) const {
    if (err)
        *err = noErr;
    // Past this test fText is non-null, since SetText sets kText only after a successful copy.
    if (fKind != kText)
        return nullptr;
    CFStringRef copy = CFStringCreateCopy(nullptr, fText.Get());
    if (!copy && err)
        *err = coreFoundationUnknownErr;
    return copy;
}
