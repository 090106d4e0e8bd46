// The object-model server as a program of its own, for the end-to-end tests:
//
//   ae_om_server <bundle id> [refuse | openable]

#include "AEObjectModelServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ae_om_server <bundle id> [refuse | openable]\n");
        return 64;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    AEObjectModelServerOptions options;
    options.identifier = argv[1];
    options.refusePeers = argc >= 3 && std::strcmp(argv[2], "refuse") == 0;
    options.openableApplication = argc >= 3 && std::strcmp(argv[2], "openable") == 0;
    return ServeObjectModel(argc, argv, options);
}
