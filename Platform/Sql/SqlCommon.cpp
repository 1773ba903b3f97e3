/*
 * Engine-independent helpers of the interface: a case-insensitive lookup of a result column by
 * name, and identifier quoting that doubles inner double quotes.
 */
#include <strings.h>

#include "Platform/Sql/SqlConnection.h"

int CSqlStatement::ColumnIndex(const std::string& name) const {
    for (int i = 0; i < ColumnCount(); ++i)
        if (strcasecmp(Column(i).name.c_str(), name.c_str()) == 0) return i;
    return -1;
}

std::string CSqlConnection::QuoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}
