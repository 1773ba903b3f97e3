#pragma once
// The column description a declared type text stands for ("VARCHAR(40)", "NUMERIC(19,4)",
// "YESNO", "MEMO" ...), for engines such as SQLite that keep only the text.

#include <string>

#include "Platform/Sql/SqlTypes.h"

// Sets c.sqlType, c.size and c.decimalDigits from the declared type; other members stay.
void DescribeDeclaredType(const std::string& declared, CSqlColumnInfo& c);
