/*
 * Wraps one FTP or SFTP client in a numbered object that can be found again through a process-wide
 * registry. Initialize enters the object in the registry and Finalize takes it out, so the
 * registry's plain pointers hold only between the two. SetProtocol must have made a client before
 * Connect can succeed.
 */
#include "remote/CFileTransferrer.h"

#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "remote/CFTPClient.h"
#include "remote/CSFTPClient.h"

#include <algorithm>
#include <strings.h>
#include <new>

CFTPClientManager& CFTPClientManager::Shared() {
    static CFTPClientManager* manager = new CFTPClientManager;  // lives for the process
    return *manager;
}

void CFTPClientManager::AddTransferrer(CFileTransferrer* transferrer) { fTransferrers.push_back(transferrer); }

void CFTPClientManager::RemoveTransferrer(CFileTransferrer* transferrer) {
    auto found = std::find(fTransferrers.begin(), fTransferrers.end(), transferrer);
    if (found != fTransferrers.end())
        fTransferrers.erase(found);
}

CFileTransferrer* CFTPClientManager::FindTransferrer(UInt32 identifier) const {
    for (CFileTransferrer* transferrer : fTransferrers)
        if (transferrer->GetIdentifier() == identifier)
            return transferrer;
    return nullptr;
}

SmartPtr<CFileTransferrer> CFileTransferrer::Create(bool sftp) {
    CFileTransferrer* made = new (std::nothrow) CFileTransferrer;
    if (!made)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    SmartPtr<CFileTransferrer> transferrer(made);
    if (OSStatus err = transferrer->SetProtocol(sftp))
        RaiseOSErr(CODE_LOCATION, err);
    return transferrer;
}

void CFileTransferrer::Initialize() {
    TObject::Initialize();
    fIdentifier = CFTPClientManager::Shared().NextIdentifier();
    CFTPClientManager::Shared().AddTransferrer(this);
}

void CFileTransferrer::Finalize() {
    CFTPClientManager::Shared().RemoveTransferrer(this);
    if (fClient)
        fClient->RemoveListener(this);
    fClient = nullptr;
    TObject::Finalize();
}

OSStatus CFileTransferrer::SetProtocol(bool sftp) {
    // A client of the right protocol is kept, along with its open connection and its uses.
    if (fClient && fClient->IsSFTP() == sftp)
        return noErr;
    try {
        if (fClient) {
            fClient->Disconnect();
            fClient->RemoveListener(this);
        }
        fClient = sftp ? SmartPtr<CFileTransferClient>(CSFTPClient::New().Get())
                       : SmartPtr<CFileTransferClient>(CFTPClient::New().Get());
        fClient->AddListener(this);
    } catch (const Exception& e) {
        // Failure to make the client comes back as a status, which Create raises again.
        return e.GetOSStatus();
    }
    return noErr;
}

OSStatus CFileTransferrer::Connect(const std::string& host, unsigned port, const std::string& user,
                                   const std::string& password) {
    if (!fClient)
        return paramErr;
    const OSStatus status = fClient->Connect(host, port, user, password);
    // A count of 1 means this call opened the connection. Later calls only add a use, so the
    // recorded account stays the one that opened it, which IsConnectedTo compares.
    if (status == noErr && fClient->GetUseCount() == 1) {
        fHost = host;
        fPort = port;
        fUser = user;
    }
    return status;
}

bool CFileTransferrer::IsConnectedTo(bool sftp, const std::string& host, unsigned port, const std::string& user) const {
    // Only the host ignores case: "Example.org" matches "example.org", but user "Ann" does not
    // match "ann".
    return fClient && fClient->IsConnected() && fClient->IsSFTP() == sftp &&
           strcasecmp(fHost.c_str(), host.c_str()) == 0 && fPort == port && fUser == user;
}

OSStatus CFileTransferrer::Disconnect() {
    const OSStatus status = fClient ? fClient->Disconnect() : noErr;
    // The identifier is replaced whatever the status, even while other uses keep the client
    // connected, so callers must not hold on to the old one.
    fIdentifier = CFTPClientManager::Shared().NextIdentifier();
    return status;
}

void CFileTransferrer::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (message == kMsgTolvarMsgFileTransferClientConnectionLost)
        BroadcastMessageWithTransientData(message, object, param);
}
