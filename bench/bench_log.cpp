// Cost of one log line (formatted, one write, synced every 20 lines) and of one settings
// read (the file is read on every call), in a temporary home folder.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"

namespace {

// A throw-away home folder for one benchmark.
class BenchHome {
  public:
    BenchHome() {
        char tmpl[] = "/tmp/chronotally-bench-XXXXXX";
        m_path = mkdtemp(tmpl) ? tmpl : "/tmp";
        setenv("CHRONOTALLY_HOME", m_path.c_str(), 1);
        ResetAppDirCache();
        ResetLogState();
        SetProgramName("BenchLog");
    }
    ~BenchHome() {
        ResetLogState();
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

  private:
    std::string m_path;
};

void BM_LogTrace(benchmark::State& state) {
    BenchHome home;
    int i = 0;
    for (auto _ : state)
        LOGTRACE("Bench", 1, "line %d of a typical length, Dir=/data, Desc=1", ++i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogTrace);

void BM_IniReadInt(benchmark::State& state) {
    BenchHome home;
    // A settings file of typical size: a few sections of a dozen keys.
    for (int s = 0; s < 5; ++s)
        for (int k = 0; k < 12; ++k)
            IniWriteTxt(("Section" + std::to_string(s)).c_str(),
                        ("Key" + std::to_string(k)).c_str(), "12345");
    for (auto _ : state) benchmark::DoNotOptimize(IniReadInt("Section4", "Key11", 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IniReadInt);

}  // namespace
