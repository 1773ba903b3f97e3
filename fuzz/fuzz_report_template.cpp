// libFuzzer target for report template expansion: the input holds a template and the values of
// three text-row fields. The template is expanded in both modes; the values are also put into
// statement templates, where each must stay one literal whatever it holds.

#include <cstdint>
#include <string>

#include "Database/DbCond.h"
#include "Database/DbMgr.h"
#include "Database/DbTextRecordSet.h"
#include "Report/ReportEngine.h"
#include "fuzz/FuzzSql.h"

using fuzz::Check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init("FuzzReportTemplate");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CDbMgr* mgr = new CDbMgr;
    static CReportEngine* engine = [] {
        CReportEngine* e = new CReportEngine;
        e->Reset(0);
        e->SetDbMgr(mgr);
        return e;
    }();

    // Template, then the three values, separated by NUL bytes (tabs and line ends stay in).
    std::string parts[4];
    int k = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && k < 3)
            ++k;
        else
            parts[k] += static_cast<char>(data[i]);
    }
    CDbTextRecordSet& rows = mgr->GetTextRecordSet();
    rows.ClearAll();
    rows.AddFieldName("Name");
    rows.AddFieldName("Rate");
    rows.AddFieldName("Note");
    // Row values are tab-separated; a tab in a value would move the following ones.
    std::string row;
    for (int i = 1; i <= 3; ++i) {
        std::string v = parts[i];
        for (char& c : v)
            if (c == '\t') c = ' ';
        parts[i] = v;
        row += v + "\t";
    }
    rows.AddRow(row.c_str());
    rows.CurRow = 0;
    mgr->SetValue("$Var", parts[1].c_str());

    CTxt out, err;
    for (int plain = 0; plain <= 1; ++plain) {
        const int rc = engine->ExpandTemplate(parts[0].c_str(), nullptr, plain, out, err);
        Check(rc == 0 || (rc >= -5 && rc <= -1 && err.GetLength() > 0));
    }

    // Values in statements: bare, inside a quoted literal, and through a variable.
    static const char* const statements[] = {
        "SELECT * FROM T WHERE A = $Name AND B = $Rate",
        "SELECT * FROM T WHERE A = '$Note' AND B like '%Name%'",
        "UPDATE T SET A = $Rate WHERE B = %Note% AND C = $Var",
    };
    for (const char* tmpl : statements) {
        CTxt sql;
        Check(ExpandFieldRefs(mgr, nullptr, tmpl, sql) == 0);
        fuzz::CheckSqlLiterals(sql.GetData() ? static_cast<const char*>(sql) : "");
    }
    return 0;
}
