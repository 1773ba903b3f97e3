// The fixed-width comma-separated file form of a table.

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Runtime/AppendedFile.h"
#include "Core/Runtime/Files.h"
#include "Core/Text/DataValueTable.h"

namespace {

void AppendF(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

void AppendF(std::string& out, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    // The first pass with a null buffer only measures the length. The va_copy keeps a second,
    // unconsumed argument list for the real write.
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    if (n > 0) {
        const size_t at = out.size();
        // One extra byte makes room for the terminator that vsnprintf always writes. The resize
        // after the write trims it off again.
        out.resize(at + static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[at], static_cast<size_t>(n) + 1, fmt, again);
        out.resize(at + static_cast<size_t>(n));
    }
    va_end(again);
}

void AppendTxt(std::string& out, int width, const char* text) {
    // Left-aligns the text, pads it with spaces to width, cuts it at width, and ends the cell with
    // a comma. With width 6, "abc" gives "abc   ," and "abcdefgh" gives "abcdef,".
    AppendF(out, "%-*.*s,", width, width, text);
}

// A column is as wide as its header, so the values line up under the names.
int ColumnWidth(const SDataFld& fld) {
    const int width = fld.Width > 0 ? fld.Width : 0;
    // Example: a field "Value" with width 3 gets width 5, and a negative width counts as 0.
    return fld.Name.GetLength() > width ? fld.Name.GetLength() : width;
}

void AppendCell(std::string& out, const SDataFld& fld, const CDataValue* v) {
    const int width = ColumnWidth(fld);
    // A missing or unfilled value becomes a blank cell of the column's width, so later columns
    // stay aligned.
    if (!v || !v->IsFilled()) {
        AppendTxt(out, width, "");
        return;
    }
    switch (fld.Type) {
        case DVT_TEXT: {
            CTxt t;
            v->GetValTxt(t);
            AppendTxt(out, width, t);
            return;
        }
        case DVT_INT:
            // A float column's "no value" stays blank in an integer field too.
            if (v->IsNumeric() && !(v->IsFloat() && v->GetFloatVal() == DV_EMPTY_FLOAT) &&
                !(v->IsDouble() && v->GetDoubleVal() == DV_EMPTY_FLOAT)) {
                int n = 0;
                v->GetIntVal(&n);
                AppendF(out, "%*d,", width, n);
                return;
            }
            break;
        case DVT_FLOAT:
            if (v->IsNumeric() && v->GetDoubleVal() != DV_EMPTY_FLOAT) {
                const int decimals = fld.Decimals > 0 ? fld.Decimals : 0;
                // Example: width 6 and 2 decimals turn 3.14159 into "  3.14,". Negative decimals
                // count as 0.
                AppendF(out, "%*.*f,", width, decimals, v->GetDoubleVal());
                return;
            }
            break;
        case DVT_DATE:
            if (v->IsDate() && v->GetDT()->IsValid()) {
                // The decimals select the date-time text form. Values outside 1..20 fall back to
                // form 9.
                const int form = fld.Decimals >= 1 && fld.Decimals <= 20 ? fld.Decimals : 9;
                CHLXDateTime dt;
                dt = *v->GetDT();
                CTxt t;
                dt.GetTxt(t, form);
                AppendTxt(out, width, t);
                return;
            }
            break;
        default:
            break;
    }
    // Type mismatches and unknown field types also write a blank cell rather than failing the row.
    AppendTxt(out, width, "");
}

}  // namespace

int CDataValueTable::SaveToFile(const char* path, CTxt& err) {
    // A table without sets returns 1 before touching the file, so no file and no header is
    // created.
    if (GetNumSet() == 0) return 1;
    const char* name = path ? path : "";
    std::vector<SDataFld> flds(static_cast<size_t>(GetNumFld()));
    // Definitions are parsed once here rather than once per cell. A definition that fails to parse
    // stays a default SDataFld and is written as a blank column.
    for (int j = 0; j < GetNumFld(); ++j) GetFldDef(j, flds[static_cast<size_t>(j)]);

    std::string text;
    // A missing or empty file counts as new. Only then is the header line written and the folder
    // path made, so appended rows never get a second header.
    const bool fresh = FileLength(name) <= 0;
    if (fresh) {
        for (const SDataFld& fld : flds) AppendTxt(text, ColumnWidth(fld), fld.Name);
        text += "\r\n";
    }
    for (int i = 0; i < GetNumSet(); ++i) {
        const CDataValueSet* set = GetSet(i);
        for (size_t j = 0; j < flds.size(); ++j)
            AppendCell(text, flds[j], set->GetVal(static_cast<int>(j)));
        text += "\r\n";
    }

    // A folder that cannot be made fails the open, which is reported.
    if (fresh && *name) (void)MakeDirPath(name, 1);
    // errno is cleared so that no stale code is reported. An open that fails without setting errno
    // is reported as ENOENT.
    errno = 0;
    CAppendedFile file;
    if (!*name || file.Open(name) != 0) {
        err.Format("Cannot open %s (%s)", name, std::strerror(errno ? errno : ENOENT));
        return -1;
    }
    // A short write must not pass for a saved table: it is cut back off.
    if (file.Append(text) != 0 || file.Close() != 0) {
        err.Format("Cannot write %s (%s)", name, std::strerror(errno));
        return -1;
    }
    return 0;
}
