// Reporting failures of the file database.

#include "Core/Runtime/Launch.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Database/DbUtil.h"

namespace {

// A short hint for a few file-database error codes, shown in the SCODE report; any other code
// gives an empty text.
const char* Diagnostic(int code) {
    switch (code) {
        case 3008:
            return "Table occupied in Design View";
        case 3020:
            return "Tried to update without AddNew/Edit";
        case 3061:
            return "Assigned numeric value to a text column";
        case 3075:
            return "Tried to move within empty RecordSet";
        case 3078:
            return "Unknown Table or Query Name";
        case 3142:
            return "SQL Syntax error or unknown field name";
        case 3201:
            return "Cannot Add new record because linked field not filled";
        default:
            return "";
    }
}

}  // namespace

int CDbUtil::ReportDaoError(const CDbDaoError& e, int mode, CTxt& out) {
    int code;
    // With error info, the engine's description and code are shown. Mode 0x1 adds the help
    // question, and the help file opens only on Yes when one is named.
    if (e.hasInfo) {
        code = e.code;
        if (mode & 0x1)
            DbFormat(out, "%s (%d)\n\nWould you like to see help?", DbStr(e.description), code);
        else
            DbFormat(out, "%s (%d)", DbStr(e.description), code);
        if (mode & 0x2) LOGTRACE("DbMgr", kDbErrLevel, "ERROR: %s", DbStr(out));
        if (mode & 0x1) {
            int answer = GetUiHost().MessageBox(out, GetProgramTitle(), MB_YESNO | MB_ICONERROR);
            if (answer == IDYES && e.helpFile.IsFilled()) LaunchCmd(e.helpFile, 1);
        }
    } else {
        // Without info, the SCODE is split like an HRESULT: 0x800A0C84 gives code 3204 (low 16
        // bits), facility 10 (bits 16–28) and severity 1 (bit 31).
        unsigned long s = e.scode & 0xFFFFFFFFUL;
        code = static_cast<int>(s & 0xFFFF);
        int facility = static_cast<int>((s >> 16) & 0x1FFF);
        int severity = static_cast<int>((s >> 31) & 0x1);
        // The range test only spares the lookup. Codes outside 3008–3201 have no hint anyway.
        const char* diag = code >= 3008 && code <= 3201 ? Diagnostic(code) : "";
        out.Format(
            "ERROR:CDaoException\nSCODE_CODE\t=%d\nSCODE_FACILITY\t=%d\nSCODE_SEVERITY\t=%d\n"
            "ResultFromScode\t=%08lX\nDiagnostic      =%s\n",
            code, facility, severity, s, diag);
        if (mode & 0x2) LOGTRACE("DbMgr", kDbErrLevel, "ERROR: %s", DbStr(out));
        if (mode & 0x1) GetUiHost().MessageBox(out, GetProgramTitle(), MB_OK | MB_ICONERROR);
    }
    // A failure never reads as success, even without a code.
    if (code == 0) return -1;
    // 3204 returns -3204, and a code already negative is returned as it is.
    return code > 0 ? -code : code;
}
