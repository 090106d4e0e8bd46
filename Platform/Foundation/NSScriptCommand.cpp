#include "Foundation/NSScriptCommand.h"

namespace {
thread_local NSScriptCommand* tCurrentCommand = nullptr;
}  // namespace

NSScriptCommand* NSScriptCommand::currentCommand() { return tCurrentCommand; }

NSScriptCommand::~NSScriptCommand() {
    if (fErrorString)
        fErrorString->release();
}

void NSScriptCommand::setScriptErrorString(NSString* text) {
    NSString* copy = text ? static_cast<NSString*>(text->copy()) : nullptr;
    if (fErrorString)
        fErrorString->release();
    fErrorString = copy;
}

NSScriptCommand::StCurrent::StCurrent(NSScriptCommand* command) : fPrevious(tCurrentCommand) {
    if (command)
        command->retain();
    tCurrentCommand = command;
}

NSScriptCommand::StCurrent::~StCurrent() {
    if (tCurrentCommand)
        tCurrentCommand->release();
    tCurrentCommand = fPrevious;
}
