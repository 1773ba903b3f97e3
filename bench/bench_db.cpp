// Database manager on an SQLite file: opening from the catalogue against opening from the
// structure cache, adding one event row to tables of growing size, reading rows as text.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Platform/Sql/SqlConnection.h"

namespace {

// A fresh home folder (settings, logs, cache file) that is also the working folder.
const std::string& BenchHome() {
    // On the first call this makes a unique folder, points CHRONOTALLY_HOME at it and changes into
    // it; if mkdtemp or chdir fails, /tmp is used instead.
    static std::string home = [] {
        char tmpl[] = "/tmp/bench_db_XXXXXX";
        std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        setenv("CHRONOTALLY_HOME", dir.c_str(), 1);
        if (chdir(dir.c_str()) != 0) return std::string("/tmp");
        return dir;
    }();
    return home;
}

std::string MakeDb(const std::string& name, const std::string& sql) {
    std::string path = BenchHome() + "/" + name;
    // Removing any earlier file means each database is built from its schema alone.
    std::filesystem::remove(path);
    CSqlError err;
    auto conn = OpenSQLiteConnection(path, true, err);
    // An empty path signals that the file could not be opened or the SQL failed.
    if (!conn || conn->Execute(sql) < 0) return std::string();
    return path;
}

// Forty tables of twelve columns, each with a key and a relation to the one before.
std::string WideDb() {
    std::string sql;
    for (int t = 0; t < 40; ++t) {
        // ID, ten C columns and Ref give twelve columns; T0's Ref has no table before it to
        // reference.
        sql += "CREATE TABLE T" + std::to_string(t) + " (ID INTEGER PRIMARY KEY";
        for (int c = 0; c < 10; ++c) sql += ", C" + std::to_string(c) + " VARCHAR(40)";
        if (t > 0)
            sql += ", Ref INTEGER REFERENCES T" + std::to_string(t - 1) + "(ID)";
        else
            sql += ", Ref INTEGER";
        sql += ");";
    }
    return MakeDb("wide.sqlite", sql);
}

std::string EventsDb(int rows) {
    // The recursive CTE counts i from 1 to rows and inserts one row per i in a single statement;
    // the rows differ only in ItemName.
    std::string sql =
        "CREATE TABLE Events (User CHAR(40), Category CHAR(255), ItemName CHAR(255), Start DATE,"
        " End DATE, Duration_Min CHAR(10), Duration_Sec INTEGER, Level SMALLINT, Type CHAR(24),"
        " Rate SINGLE, ItemPath CHAR(255));"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(rows) +
        ") INSERT INTO Events SELECT 'ann', 'Work', 'Item' || i, '2024-01-01 09:00:00',"
        " '2024-01-01 10:00:00', '60:00', 3600, 2, 'BRANCH', 12.5, 'Work/Item/' FROM n;";
    // The row count is part of the name, so the 1000-row and 100000-row files stay apart.
    return MakeDb("events" + std::to_string(rows) + ".sqlite", sql);
}

void BM_OpenFromCatalogue(benchmark::State& state) {
    std::string path = WideDb();
    CTxt err;
    for (auto _ : state) {
        // A new manager in each iteration means no structure read earlier is reused.
        CDbMgr mgr;
        benchmark::DoNotOptimize(mgr.OpenConnection(0, err, path.c_str(), nullptr));
    }
}
BENCHMARK(BM_OpenFromCatalogue)->Unit(benchmark::kMillisecond);

void BM_OpenFromCache(benchmark::State& state) {
    std::string path = WideDb();
    CTxt err;
    {
        // The writer is scoped so its connection closes before timing; its result is compared with
        // the 40 tables WideDb made.
        CDbMgr writer;
        if (writer.OpenConnection(CDbMgr::OptMakeStructCache, err, path.c_str(), nullptr) != 40) {
            state.SkipWithError("cache not written");
            return;
        }
    }
    for (auto _ : state) {
        CDbMgr mgr;
        benchmark::DoNotOptimize(
            mgr.OpenConnection(CDbMgr::OptLoadStructCache, err, path.c_str(), nullptr));
    }
}
BENCHMARK(BM_OpenFromCache)->Unit(benchmark::kMillisecond);

// The tracker's path for one event; the rows already in the table are not read.
void BM_AddEventRow(benchmark::State& state) {
    std::string path = EventsDb(static_cast<int>(state.range(0)));
    CTxt err;
    CDbMgr mgr;
    // The result is expected to be 1, for the one table in the file.
    if (mgr.OpenConnection(0, err, path.c_str(), nullptr) != 1) {
        state.SkipWithError("cannot open");
        return;
    }
    // Eleven values in the column order of Events; the dates are given as text in a different form
    // from the stored rows.
    const char* fields[] = {
        "ann", "Work",   "Item", "3/3/2008 09:00:00", "3/3/2008 10:00:00", "60:00", "3600",
        "2",   "BRANCH", "12.5", "Work/Item/"};
    for (auto _ : state) {
        CDbRecordSet rs;
        // Each iteration adds one row, so the table grows by the iteration count beyond the
        // starting size set by the argument.
        rs.OpenTableForAdd(&mgr, "Events", 0, err);
        rs.AddNew(err);
        for (int i = 0; i < 11; ++i) rs.SetFieldValue(i, fields[i], err);
        if (rs.Update(1, err) < 0) {
            state.SkipWithError("update failed");
            return;
        }
    }
}
BENCHMARK(BM_AddEventRow)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ReadRowsAsText(benchmark::State& state) {
    std::string path = EventsDb(10000);
    CTxt err;
    CDbMgr mgr;
    if (mgr.OpenConnection(0, err, path.c_str(), nullptr) != 1) {
        state.SkipWithError("cannot open");
        return;
    }
    for (auto _ : state) {
        CDbRecordSet rs;
        // DBRS_COUNT makes OpenQuery return the row count, which bounds the reads.
        int n = mgr.OpenQuery(rs, "Events", err, "", "", DBRS_COUNT);
        CTxt row;
        for (int i = 0; i < n; ++i) {
            // The row is cleared each time, so only the last row's length reaches DoNotOptimize.
            row = "";
            rs.GetRecordText(row, '\t');
            rs.MoveNext(err);
        }
        benchmark::DoNotOptimize(row.GetLength());
    }
    // 10000 matches the rows EventsDb was asked for.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ReadRowsAsText)->Unit(benchmark::kMillisecond);

}  // namespace
