#pragma once
// NSScriptCommand: the script command being run on this thread, which the
// objects it reaches can make fail with an Apple-event error number.
// Whoever runs a command makes it current for the length of the run
// (NSScriptCommand::StCurrent); outside a run there is none.

#include "CoreFoundation/CFString.h"

class NSScriptCommand : public NSObject {
public:
    // A new command (+1) with no error.
    NSScriptCommand() = default;

    const char* className() const override { return "NSScriptCommand"; }

    // The command now run on this thread, or nil.
    static NSScriptCommand* currentCommand();

    int scriptErrorNumber() const { return fErrorNumber; }
    void setScriptErrorNumber(int number) { fErrorNumber = number; }
    NSString* scriptErrorString() const { return fErrorString; }
    void setScriptErrorString(NSString* text);

    // Makes the command current on this thread for the scope (retained).
    class StCurrent {
    public:
        explicit StCurrent(NSScriptCommand* command);
        ~StCurrent();
        StCurrent(const StCurrent&) = delete;
        StCurrent& operator=(const StCurrent&) = delete;

    private:
        NSScriptCommand* fPrevious;
    };

protected:
    ~NSScriptCommand() override;

private:
    int fErrorNumber = 0;
    NSString* fErrorString = nullptr;
};
