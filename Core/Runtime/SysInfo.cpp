/*
 * Fills caller buffers with the login and host names through CopyOut, which cuts to size - 1
 * characters and always terminates, and wraps the C random generator.
 */
#include "Core/Runtime/SysInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

int CopyOut(const char* value, char* out, int size) {
    size_t n = std::strlen(value);
    // Example: a size of 4 with the value "alice" copies "ali" and returns 3; a size of 1 copies
    // nothing and returns 0.
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    std::memcpy(out, value, n);
    out[n] = 0;
    return static_cast<int>(n);
}

}  // namespace

int GetLoginName(char* out, int size) {
    if (!out || size < 1) return -2;
    out[0] = 0;
    const char* user = std::getenv("USER");
    if (user && *user) return CopyOut(user, out, size);

    long bufSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may report no limit as -1, so a 16384-byte buffer is used then.
    std::vector<char> buf(bufSize > 0 ? static_cast<size_t>(bufSize) : 16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found ||
        !found->pw_name || !*found->pw_name)
        return -1;
    return CopyOut(found->pw_name, out, size);
}

int GetMachineName(char* out, int size) {
    if (!out || size < 1) return -2;
    out[0] = 0;
    char host[256];
    if (gethostname(host, sizeof host) != 0) return -1;
    host[sizeof host - 1] = 0;
    return CopyOut(host, out, size);
}

int GetOSVersionNum() {
    return 1000;
}

double RandomUnit(int seed) {
    if (seed == 0) {
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        long long ticks = static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
        // The seed is the tick count modulo 1,000,000, so at most a million distinct sequences can
        // follow.
        std::srand(static_cast<unsigned>(ticks % 1000000));
        return 0;
    }
    // RAND_MAX is far above 32767 here; divide by its range so the result stays below 1.
    return std::rand() / (static_cast<double>(RAND_MAX) + 1.0);
}
