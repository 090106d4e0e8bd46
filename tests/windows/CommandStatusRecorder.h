#pragma once
// The windows' command status a test installs in the application's place:
// what the windows told about each command, by command ID. Unknown commands
// read as enabled and without text. Installed for its life.

#include "CoreFoundation/CFString.h"
#include "windows/WindowCommandStatus.h"

#include <map>
#include <string>

class CommandStatusRecorder : public WindowCommandStatus {
public:
    CommandStatusRecorder() : fPrevious(GetWindowCommandStatus()) { SetWindowCommandStatus(this); }
    ~CommandStatusRecorder() { SetWindowCommandStatus(fPrevious); }
    CommandStatusRecorder(const CommandStatusRecorder&) = delete;
    CommandStatusRecorder& operator=(const CommandStatusRecorder&) = delete;

    void EnableCommand(const HICommand& command, bool enable) override { fEnabled[command.commandID] = enable; }
    OSStatus SetCommandText(const HICommand& command, CFStringRef text) override {
        if (!text)
            return paramErr;
        fTexts[command.commandID] = CFStringGetUTF8(text);
        return noErr;
    }

    bool IsCommandEnabled(UInt32 command) const {
        auto found = fEnabled.find(command);
        return found == fEnabled.end() || found->second;
    }
    std::string GetCommandText(UInt32 command) const {
        auto found = fTexts.find(command);
        return found == fTexts.end() ? std::string() : found->second;
    }

private:
    WindowCommandStatus* fPrevious;
    std::map<UInt32, bool> fEnabled;
    std::map<UInt32, std::string> fTexts;
};
