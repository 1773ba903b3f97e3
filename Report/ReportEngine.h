#pragma once
// CReportEngine: turns a report definition (a "Report" element) and a source of rows into the
// lines of a page file. It keeps page and line counters, prints heads and foots on every page,
// keeps paragraphs together, prints summaries at breaks, walks nested groups over linked
// tables, expands line templates with field values and layout commands, and reports progress.
//
// Rows come from a database recordset or from the database manager's text record set. The
// program answers variables, custom group rows and conditions, and shows progress, through the
// manager's CReportOwner.
//
// The output goes to a temporary file beside the target in pieces as the lines are made (an
// open paragraph is held back until its page is settled); the file is renamed over the target
// only after a successful run, so a viewer never sees half a report. For a caller's open
// descriptor the whole output is held and written at the end.

#include <cstring>
#include <string>
#include <vector>

#include "Core/Text/Txt.h"
#include "Core/Text/TxtArray.h"
#include "Report/PageFormat/PageWriter.h"

class CDbMgr;
class CDbRecordSet;
class CDbTextRecordSet;
class PlainNode;

// Codes of CReportOwner::OnReportEvent.
enum {
    RPT_EVT_COND = 1,        // text: the condition's name; the answer 1 means yes
    RPT_EVT_BEGIN = 2,       // report begin
    RPT_EVT_END = 3,         // report end
    RPT_EVT_PAGE_BEGIN = 4,  // page begin
    RPT_EVT_PAGE_END = 5,    // page end; a negative answer stops the run
    RPT_EVT_PROGRESS = 6,    // text: "%.2f\t%d of %d - %s", or "-3.0" when the run is over
};

// One "Summary" child of the definition.
struct CReportSummary {
    PlainNode* node = nullptr;
    CTxt breakField;  // "Break": the field whose change prints the summary; empty: only at the end
    CTxt lastValue;   // the break field's value in the group being printed
    int newPage = 0;  // "NewPage" = "Y": a page break follows the summary
};

class CReportEngine {
  public:
    CReportEngine();
    CReportEngine(const CReportEngine&) = delete;
    CReportEngine& operator=(const CReportEngine&) = delete;

    // Counters, output and summaries back to their start. Unless keepSettings is 1 also the
    // definition, the connection, the template lists and the font (settings SYS/
    // ReportDefaultSize, ReportDefaultFont, ReportProgressExternal).
    void Reset(int keepSettings);
    // Reads the definition's attributes and its Head, Foot, Line, Paragraph, Summary and
    // Group children. 0.
    int LoadDefinition(PlainNode* node, CTxt& err);
    // Runs the report over rs (opened with row counting; null: the manager's text record
    // set) into target (null: "Reports/<name>.fpg"; "FILE:<n>": the caller's open descriptor
    // n). 0, or negative with the message in err (-1 to -9 as the steps fail, -10 the file
    // cannot be written); nothing is written after a failure.
    int Run(CDbRecordSet* rs, const char* target, int plainMode, CTxt& err, int clearOutput);

    // Expands one template for the current row of rs (null: the text record set) into out.
    // 0; -3 a field cannot be read, -4 an item of a condition cannot be read, -5 a bad field
    // command. err holds the message.
    int ExpandTemplate(const char* tpl, CDbRecordSet* rs, int plainMode, CTxt& out, CTxt& err);
    // A report field (RSGetReportFld); '$' names the manager's variables do not hold go to
    // the owner with this engine and the row being printed. The value's length; negative
    // with the message in out.
    int GetReportField(CDbRecordSet* rs, const char* name, CTxt& out, int raw);

    void SetDbMgr(CDbMgr* mgr) { dbMgr = mgr; }
    CDbMgr* GetDbMgr() const { return dbMgr; }
    // The manager's text record set (null without a manager).
    CDbTextRecordSet* GetTextRows() const;
    // The lines of the last run (or of the one in progress), written or not.
    long long GetLineCount() const {
        return m_linesDone + static_cast<long long>(m_outEnds.size());
    }
    // The row text of the custom group row being printed.
    const char* GetGroupValue() const { return groupValue; }

    // ---- State ----
    CTxt name;
    CTxt description;
    CTxt fileName;
    CTxtArray heads, foots, lines;
    int page = 1;
    int line = 1;        // counted lines of the page so far, from 1
    int lineLimit = 72;  // the page breaks when line reaches it
    int linesPerPage = 72;
    int grouped = 0;
    int paragraphStart = -1;  // line number (from 0) of the run where the open paragraph began
    int progressExternal = 1;
    int plainMode = 0;
    int fontSize = 12;  // the font's character height is -fontSize
    int fontWeight = 400;
    CTxt fontFace;  // at most 31 characters
    CTxt orientation;
    PlainNode* reportNode = nullptr;
    CDbMgr* dbMgr = nullptr;
    CDbRecordSet* recordset = nullptr;
    CDbTextRecordSet* textRows = nullptr;
    std::vector<CReportSummary> summaries;
    int recordCount = 0;
    int recordIndex = 0;
    CTxt groupValue;

    static constexpr int kMaxFace = 31;

  private:
    // One output line; counted lines advance the line counter.
    void AddLine(const char* text, int counted) { AddLine(text, text ? strlen(text) : 0, counted); }
    void AddLine(const std::string& text, int counted) {
        AddLine(text.data(), text.size(), counted);
    }
    void AddLine(const char* text, size_t len, int counted);
    // Empties the held output.
    void ClearOutput();
    // Writes the held lines before an open paragraph to the stream, when one is open.
    void FlushOutput();
    // Ends the run's output: the held lines to the stream, the file, or the caller's
    // descriptor fd. 0, or -10 with the message in err.
    int FinishOutput(int fd, CTxt& err);

    // Lines not yet written, each with its CR LF, and the end of each within m_out.
    std::string m_out;
    std::vector<size_t> m_outEnds;
    long long m_linesDone = 0;  // lines of the run already written
    CPageFileStream m_stream;
    std::string m_lineBuf;  // the line being expanded
    CTxt m_fieldValue;      // a field's value in the outermost expansion
    int m_expandDepth = 0;
    // Page check: breaks the page when the line counter has reached the limit. 0 or negative.
    int CheckPage(CDbRecordSet* rs, CTxt& err);
    int PageBreak(CDbRecordSet* rs, CTxt& err);
    // Expands and adds a template list ("$RptProc" is asked first). 0; -1 the owner refused;
    // else the expansion's code.
    int PrintList(CTxtArray& list, CDbRecordSet* rs, int counted, CTxt& err);
    int Event(int code, const char* text, CDbRecordSet* rs, CTxt& err);
    void Progress(int index);
    void FinishProgress();
    CTxt m_progressText;  // "Processing <name> (<description>)", made at a run's first row
    std::string m_progressStep;
    std::string m_progressTail;  // " of <count> - <text>"

    // Rows of the run: the recordset's records or the text record set's rows.
    int MoveToRow(CDbRecordSet* rs, int index, CTxt& err);
    int SetRow(CDbRecordSet* rs, int index, CTxt& err);
    int CurrentRow(CDbRecordSet* rs) const;

    // Children of a grouped definition, a group or a summary.
    int ProcessRow(CDbRecordSet* rs, CTxt& err);
    int ProcessElement(PlainNode* node, CDbRecordSet* rs, CDbRecordSet* parent, CTxt& err);
    int ProcessChildren(PlainNode* node, CDbRecordSet* rs, CDbRecordSet* parent, CTxt& err);
    int ProcessCmd(PlainNode* node, CDbRecordSet* rs, CTxt& err);
    int ProcessLine(PlainNode* node, CDbRecordSet* rs, CDbRecordSet* parent, CTxt& err);
    int ProcessParagraph(PlainNode* node);
    int ProcessCond(PlainNode* node, CDbRecordSet* rs, CDbRecordSet* parent, CTxt& err);
    int ProcessGroup(PlainNode* node, CDbRecordSet* rs, CTxt& err);
    int ProcessCustomGroup(PlainNode* node, const char* table, CDbRecordSet* rs, CTxt& err);
    int OpenGroupRows(PlainNode* node, const char* table, CDbRecordSet* rs, CDbRecordSet& rows,
                      CTxt& err);
    int GroupCondition(PlainNode* node, const char* table, CDbRecordSet* rs, CTxt& cond,
                       CTxt& order, CTxt& err);

    // Summaries: during the rows (final 0) and after them (final 1). 0 or negative.
    int SummaryProc(CDbRecordSet* rs, int final, CTxt& err);
    int PrintSummary(CReportSummary& s, CDbRecordSet* rs, int stepBack, CTxt& err);
    int InitSummaries(CDbRecordSet* rs, CTxt& err);

    // Template expansion; sqlValues: the result is part of an SQL condition, so each field
    // value is written as one literal.
    int Expand(const char* tpl, CDbRecordSet* rs, int plain, int sqlValues, std::string& out,
               CTxt& err);
    // Field commands between "@@" and '@'.
    int FieldCommand(const std::string& cmd, int col, const char* tpl, CDbRecordSet* rs, int plain,
                     size_t lineLength, std::string& out, CTxt& err);
};
