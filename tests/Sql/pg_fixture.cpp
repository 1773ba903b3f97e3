// ctest fixture: "start <state file>" leaves a PostgreSQL server running and writes how to reach
// it; "stop <state file>" ends that server and removes its folder.

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/PgServer.h"

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[1], "start") != 0 && strcmp(argv[1], "stop") != 0)) {
        fprintf(stderr, "usage: %s start|stop <state file>\n", argv[0]);
        return 2;
    }
    std::string state = argv[2];
    if (strcmp(argv[1], "stop") == 0) {
        std::string folder = ReadPgState(state, "folder");
        remove(state.c_str());
        if (folder.empty()) return 0;  // nothing was started
        return CPgServer::StopFolder(folder) ? 0 : 1;
    }
    // A server left by an interrupted run is stopped first.
    std::string old = ReadPgState(state, "folder");
    if (!old.empty()) CPgServer::StopFolder(old);
    CPgServer server;
    if (!server.Ok()) {
        fprintf(stderr, "PostgreSQL test server did not start: %s\n", server.Error().c_str());
        return 1;
    }
    if (!WritePgState(state, server)) {
        fprintf(stderr, "cannot write %s\n", state.c_str());
        return 1;
    }
    server.Detach();
    printf("PostgreSQL test server on 127.0.0.1:%d in %s\n", server.Port(),
           server.Folder().c_str());
    return 0;
}
