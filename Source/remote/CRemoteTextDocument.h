#pragma once
// CRemoteTextDocument: a text document whose file lives on a server. The
// document is bound to a local temporary copy of the file (RemoteLocation.h)
// and carries the file's server location and the connection it came through.
// Its title is the remote file's name and its display path the location's URL
// (without password); scripts see 'FTP?' true and 'FTPp', the location record
// without password, with 'CnID' the identifier of its connection.
//
// Saving writes the copy as any save does and then uploads it through the
// connection (reconnecting with the location's in-memory password when the
// connection went away). A failed upload fails the save: it raises the
// client's status and words, and the document stays changed, so the next save
// tries again (the copy written is recorded as the document's own, so that
// next save does not take it for a change by another program). Saving a copy
// elsewhere uploads nothing. A recovery copy records the server URL (without
// password); reopened, the document is bound to that server location again.
//
// Life: made by OpenRemoteDocument (RemoteDocuments.h) through the document
// manager; holds its connection's transferrer (SmartPtr). When it goes, the temporary copy is
// removed, unless the last upload failed: then the edits stay in the copy.

#include "documents/CZendrelTextDocument.h"
#include "remote/CFileTransferrer.h"
#include "remote/RemoteLocation.h"

// The document class under which remote documents are registered.
constexpr OSType kRemoteTextDocumentClass = 'RmtD';

class CRemoteTextDocument : public CZendrelTextDocument {
public:
    static SmartPtr<CRemoteTextDocument> New(const RemoteLocation& location, CFileTransferrer* transferrer,
                                             const std::string& copyPath);

    const RemoteLocation& GetLocation() const { return fLocation; }
    const std::string& GetCopyPath() const { return fCopyPath; }
    CFileTransferrer* GetTransferrer() const { return fTransferrer.Get(); }

    CFStringRef CopyDisplayName() override;
    OSStatus AfterWrite(AEFileRecord& file) override;
    // The recovery copy's location: the server URL without password.
    CFPropertyListRef CopyFileReferenceRecord(OSStatus* err) override;
    // Takes the recovered text and stays bound to its copy and its server.
    void RestoreFromAutoSaveRecord(const AutoSaveRecord& record, CFStringRef identifier) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;

protected:
    CRemoteTextDocument(const RemoteLocation& location, CFileTransferrer* transferrer, const std::string& copyPath);
    ~CRemoteTextDocument() override;
    void Finalize() override;

private:
    void Upload();

    RemoteLocation fLocation;
    SmartPtr<CFileTransferrer> fTransferrer;
    std::string fCopyPath;
    bool fLastUploadFailed = false;
};
