#pragma once
// CReportOwner: the program's callback object, held (not owned) by a database manager and
// used by the manager and the report engine to ask the program for values, custom rows, answers
// to conditions and progress display. Every slot has a harmless default, so an owner overrides
// only what it answers.

class CDbMgr;
class CDbRecordSet;
class CReportEngine;
class CTxt;
class CTxtArray;

class CReportOwner {
  public:
    virtual ~CReportOwner() = default;

    // A row was added ('A'), updated ('U') or is about to be deleted ('D') through rs.
    virtual int OnRecordChange(CDbMgr* mgr, char code, CDbRecordSet* rs) {
        (void)mgr, (void)code, (void)rs;
        return 0;
    }

    // The value of a '$' name into out; negative: error (out may hold the message). The
    // default knows no names and leaves out as it is.
    virtual int GetReportValue(CReportEngine* engine, const char* name, int row, CDbRecordSet* rs,
                               CTxt& out, int flag) {
        (void)engine, (void)name, (void)row, (void)rs, (void)out, (void)flag;
        return 0;
    }

    // Rows of a custom report group ("$" table names) put into out, one text each; the number
    // of rows, negative on error.
    virtual int GetGroupRows(CDbMgr* mgr, const char* table, CTxtArray& out) {
        (void)mgr, (void)table, (void)out;
        return 0;
    }

    // The manager loaded its structure (code 66). Negative refuses the database; positive asks
    // for the structure to be loaded again from the database; 0 accepts it.
    virtual int OnStructureLoaded(CDbMgr* mgr, int code, CTxt& err) {
        (void)mgr, (void)code, (void)err;
        return 0;
    }

    // Report events: 1 condition (text = its name; the answer 1 means yes), 2 report begin,
    // 3 report end, 4 page begin, 5 page end (negative stops the run), 6 progress.
    virtual int OnReportEvent(int event, CDbMgr* mgr, const char* text, CDbRecordSet* rs,
                              CReportEngine* engine, CTxt& err) {
        (void)event, (void)mgr, (void)text, (void)rs, (void)engine, (void)err;
        return 0;
    }

    // Fills the data of a report before the engine runs; negative stops the run.
    virtual int PrepareReportData(CDbMgr* mgr, CDbRecordSet* rs, CReportEngine* engine, CTxt& err,
                                  int flag) {
        (void)mgr, (void)rs, (void)engine, (void)err, (void)flag;
        return 0;
    }
};
