// update-installer: replaces the installed program with an update and
// relaunches it (UpdateInstaller.h).

#include "UpdateInstaller.h"

#include <syslog.h>
#include <unistd.h>

int main(int argc, char** argv) {
    ::setsid();  // outlive the program that started it
    ::openlog("update-installer", LOG_PID, LOG_USER);
    return RunUpdateInstaller(ParseUpdateInstallerArguments(std::vector<std::string>(argv, argv + argc)));
}
