#pragma once
// CFileTransferrer: the connection holder of a window, a dialog or a remote
// document. It owns the current client (FTP or SFTP; SetProtocol switches it
// without its holders noticing), relays the client's
// "TolvarMsgFileTransferClientConnectionLost" to its own listeners, and
// carries an identifier by which an event ('CnID') asks for its connection
// again. Disconnect gives it a new identifier, so a request that names the
// old one no longer finds it.
//
// CFTPClientManager: the registry of live transferrers (one per process,
// Shared), with the identifier counter: every new identifier is the
// counter plus 1; none is used twice while the program runs.
//
// Life: a TObject held by SmartPtr; registered from its first retain to its
// last release. Main thread only.

#include "foundation/CBroadcaster.h"
#include "foundation/CListener.h"
#include "foundation/SmartPtr.h"
#include "foundation/TObject.h"
#include "remote/CFileTransferClient.h"

#include <vector>

class CFileTransferrer;

class CFTPClientManager {
public:
    static CFTPClientManager& Shared();

    void AddTransferrer(CFileTransferrer* transferrer);
    void RemoveTransferrer(CFileTransferrer* transferrer);
    // The live transferrer with the identifier, or null.
    CFileTransferrer* FindTransferrer(UInt32 identifier) const;
    UInt32 NextIdentifier() { return ++fLastIdentifier; }

private:
    std::vector<CFileTransferrer*> fTransferrers;  // not owned
    UInt32 fLastIdentifier = 0;
};

class CFileTransferrer : public TObject, public CBroadcaster, public CListener {
public:
    // Raises the status of making the client.
    static SmartPtr<CFileTransferrer> Create(bool sftp);

    // Keeps the client when it already speaks the protocol; else disconnects
    // it and puts a new one in its place. 0 or the status of making it.
    OSStatus SetProtocol(bool sftp);
    OSStatus Connect(const std::string& host, unsigned port, const std::string& user, const std::string& password);
    OSStatus Disconnect();

    CFileTransferClient* GetClient() const { return fClient.Get(); }
    // Whether the connection is open to that account (the host ignoring case).
    bool IsConnectedTo(bool sftp, const std::string& host, unsigned port, const std::string& user) const;
    UInt32 GetIdentifier() const { return fIdentifier; }

    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

protected:
    CFileTransferrer() = default;
    ~CFileTransferrer() override = default;
    void Initialize() override;
    void Finalize() override;

private:
    SmartPtr<CFileTransferClient> fClient;
    UInt32 fIdentifier = 0;
    std::string fHost, fUser;  // of the open connection
    unsigned fPort = 0;
};
