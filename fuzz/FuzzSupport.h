#pragma once
// Shared set-up of the fuzz targets: a home folder of their own (in memory when /dev/shm is
// there), removed at exit, the log off and a fixed clock. The targets also build without
// libFuzzer into the corpus replay tests, so nothing here depends on it.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "Core/DateTime/Clock.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"

namespace fuzz {

inline std::string& Home() {
    static std::string home;
    return home;
}

inline void RemoveHome() {
    std::error_code ec;
    if (!Home().empty()) std::filesystem::remove_all(Home(), ec);
}

inline void Check(bool ok) {
    if (!ok) __builtin_trap();
}

inline void Init(const char* program) {
    char shm[] = "/dev/shm/chronotally-fuzz-XXXXXX";
    char tmp[] = "/tmp/chronotally-fuzz-XXXXXX";
    char* dir = mkdtemp(shm);
    if (!dir) dir = mkdtemp(tmp);
    if (!dir) abort();
    Home() = dir;
    setenv("CHRONOTALLY_HOME", dir, 1);
    if (chdir(dir) != 0) abort();
    atexit(RemoveHome);
    SetProgramName(program);
    IniWriteYesNo("RELEASE", "WriteLog", 0);
    CClock::SetFixed(1700000000);
}

// Writes data to name in the home folder (the current folder).
inline void WriteFile(const char* name, const uint8_t* data, size_t size) {
    FILE* f = fopen(name, "wb");
    Check(f != nullptr);
    if (size) Check(fwrite(data, 1, size, f) == size);
    Check(fclose(f) == 0);
}

// Reads bytes from the front of the input: the fuzzer steers choices with them.
struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t Byte() {
        if (!size) return 0;
        --size;
        return *data++;
    }
    std::string Rest() { return std::string(reinterpret_cast<const char*>(data), size); }
};

}  // namespace fuzz
