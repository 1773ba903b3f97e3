// libFuzzer target for BuildSQLCond: a column type, provider and mode from the first bytes, the
// rest as the user's value. A condition that is built is printable, names the column, and keeps
// the value inside one literal; a refusal leaves a message.

#include <cstdint>
#include <string>

#include "Database/DbCond.h"
#include "Database/DbField.h"
#include "fuzz/FuzzSql.h"

using fuzz::Check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init("FuzzSqlCond");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const unsigned short kinds[] = {DBF_TEXT,
                                           DBF_DATE,
                                           DBF_INT,
                                           DBF_FLOAT | DBF_CURRENCY,
                                           DBF_BOOL,
                                           DBF_FLOAT,
                                           DBF_TEXT | DBF_LONGTEXT,
                                           0};
    fuzz::Input in{data, size};
    const uint8_t a = in.Byte();
    CDbField field;
    field.Name = "Col";
    field.Flg = kinds[a % 8];
    const ProviderKind provider = static_cast<ProviderKind>((a >> 3) % 6);
    const int exact = (a >> 6) & 1;
    const std::string value = in.Rest();

    CTxt out;
    const int n = BuildSQLCond(&field, value.c_str(), out, provider, exact);
    if (n >= 0) {
        const std::string sql(out.GetData() ? static_cast<const char*>(out) : "");
        Check(static_cast<int>(sql.size()) == n);
        Check(sql.compare(0, 3, "Col") == 0);
        for (unsigned char c : sql) Check(c >= 32 && c <= 126);
        fuzz::CheckSqlLiterals(sql);
    } else {
        Check(n >= -3);
        Check(out.GetLength() > 0);
    }
    return 0;
}
