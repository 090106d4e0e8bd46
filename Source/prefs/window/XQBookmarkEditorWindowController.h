#pragma once
// XQBookmarkEditorWindowController: the sheet that edits one FTP or SFTP
// bookmark: its name, protocol, server ("host" or "host:port", the port a
// number from 1 to 65535), user, password and path. Save makes the URL
// (user and password percent-escaped) and stores it in the bookmark manager,
// replacing the bookmark at its index or adding one; the manager keeps the
// password in the keychain, never in its file. Save is disabled while the
// name or server is empty or the port is not a number in range. The password
// field shows dots only.
//
// Life: at most one runs at a time (asking again brings it to the front); it
// keeps itself alive while up. Main thread.

#include "AppKit/NSButton.h"
#include "AppKit/NSTextField.h"
#include "AppKit/NSWindowController.h"

#include <cstddef>
#include <functional>
#include <string>

// The URL of the parts (+1): scheme "ftp" or "sftp"; empty user and password left out.
CFStringRef CreateBookmarkURLString(bool sftp, const std::string& server, const std::string& user,
                                    const std::string& password, const std::string& path);
// Whether "host" or "host:port" names a server with a usable port.
bool IsUsableBookmarkServer(const std::string& server);
// The URL without its password, for showing.
std::string BookmarkURLWithoutPassword(CFStringRef urlString);

class XQBookmarkEditorWindowController : public NSWindowController {
public:
    static constexpr size_t kNewBookmark = static_cast<size_t>(-1);
    static XQBookmarkEditorWindowController* beginSheet(NSWindow* parent, size_t index, std::function<void(bool)> ended);
    static XQBookmarkEditorWindowController* running();
    const char* className() const override { return "XQBookmarkEditorWindowController"; }

    NSTextField* field(int part) const { return fFields[part]; }
    enum : int { kName, kServer, kUser, kPassword, kPath, kPartCount };
    NSButton* sftpSwitch() const { return fSFTP; }
    NSButton* okButton() const { return fOK; }
    void ok();
    void cancel() { end(false); }

protected:
    XQBookmarkEditorWindowController(size_t index, std::function<void(bool)> ended);
    ~XQBookmarkEditorWindowController() override = default;
    NSWindow* loadWindow() override;

private:
    void end(bool saved);
    void updateOK();
    void fillFrom(CFStringRef name, CFStringRef urlString);
    size_t fIndex;
    std::function<void(bool)> fEnded;
    NSTextField* fFields[kPartCount] = {};
    NSButton* fSFTP = nullptr;
    NSButton* fOK = nullptr;
};
