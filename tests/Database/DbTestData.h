#pragma once
// Small databases for the manager's tests, made with the SQL layer directly.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Platform/Sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

// Two related tables with a composite key, every column type of a file database, and a table
// without key shaped like the tracker's event table.
inline const char* kShopSchema =
    "CREATE TABLE Cats (ID INTEGER PRIMARY KEY, Name VARCHAR(40) NOT NULL);"
    "CREATE TABLE Items (ItemID INTEGER, Part SMALLINT, CatID INTEGER REFERENCES Cats(ID),"
    " Title CHAR(30), Notes MEMO, Start DATETIME, Rate SINGLE, Price CURRENCY, Done YESNO,"
    " Pic LONGBINARY, Amount DOUBLE, Code BYTE, PRIMARY KEY (ItemID, Part));"
    "CREATE TABLE Events (User CHAR(40), Category CHAR(255), Start DATE,"
    " Duration_Sec INTEGER, Rate SINGLE);"
    "CREATE VIEW CatNames AS SELECT Name FROM Cats;"
    "INSERT INTO Cats VALUES (1, 'Work'), (2, 'Home');"
    "INSERT INTO Items VALUES (10, 1, 1, 'Report', 'line1\nline2', '2008-03-03 09:00:00',"
    " 0.25, -3.456, 1, X'0102', 1.5, 5);"
    "INSERT INTO Items VALUES (11, 1, 2, 'Garden', NULL, '2008-03-04 17:30:00',"
    " 2, 12.5, 0, NULL, -2.75, 7);"
    "INSERT INTO Items VALUES (11, 2, 2, 'Fence', 'a\tb', 'garbage', NULL, NULL, NULL,"
    " NULL, NULL, NULL);";

// Creates an SQLite file with the statements.
inline void MakeSqliteFile(const std::string& path, const char* sql) {
    CSqlError err;
    std::unique_ptr<CSqlConnection> conn = OpenSQLiteConnection(path, true, err);
    ASSERT_TRUE(conn) << err.message;
    ASSERT_GE(conn->Execute(sql), 0) << conn->LastError().message;
}

// A text of every table, column and key of the manager's structure, to compare two loads.
inline std::string DescribeStructure(const CDbMgr& mgr) {
    std::string out;
    for (int i = 0; i < mgr.GetTableCount(); ++i) {
        CDbTable* t = mgr.GetTable(i);
        out += std::string(t->Name) + " fields=" + std::to_string(t->NumFields) + " keys=";
        for (int k = 0; k < t->NumPrim; ++k) out += std::to_string(t->PrimKeys[k]) + ",";
        out += "\n";
        for (int j = 0; j < t->GetFieldCount(); ++j) {
            CDbField* f = t->GetField(j);
            char line[300];
            snprintf(line, sizeof line, "  %s type=%d len=%d len2=%d max=%d flg=%04X\n",
                     static_cast<const char*>(f->Name), f->Type, f->Len, f->Len2, f->MaxLen,
                     f->Flg);
            out += line;
        }
    }
    return out;
}

// The log files of a home folder, all in one text.
inline std::string AllLogs(const std::string& home) {
    std::string all;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home + "/logs", ec))
        if (e.is_regular_file()) all += ReadFileText(e.path().string());
    return all;
}

// How often sub occurs in text.
inline int CountOf(const std::string& text, const std::string& sub) {
    int n = 0;
    for (size_t p = text.find(sub); p != std::string::npos; p = text.find(sub, p + sub.size())) ++n;
    return n;
}

// Settings that keep database errors out of message boxes unless a test wants them.
inline void QuietDatabaseSettings() {
    IniWriteTxt("Database", "DbErrBox", "NO");
}
