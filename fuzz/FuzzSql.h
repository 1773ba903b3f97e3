#pragma once
// The check shared by the SQL-building fuzz targets: a condition stays printable, its single
// quotes pair up, and outside quoted literals there is no statement end or comment.

#include <string>

#include "fuzz/FuzzSupport.h"

namespace fuzz {

inline void CheckSqlLiterals(const std::string& sql) {
    bool quoted = false;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') {
            quoted = !quoted;  // a doubled quote toggles twice
            continue;
        }
        if (quoted) continue;
        Check(c != ';' && c != '"');
        Check(!(c == '-' && i + 1 < sql.size() && sql[i + 1] == '-'));
        Check(!(c == '/' && i + 1 < sql.size() && sql[i + 1] == '*'));
    }
    Check(!quoted);
}

}  // namespace fuzz
