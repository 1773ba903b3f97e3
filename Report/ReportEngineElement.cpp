// CReportEngine: the children of a grouped definition, groups over linked tables and custom
// rows, conditions, paragraphs and summaries.

#include <cstdlib>
#include <string>

#include "Core/Runtime/Log.h"
#include "Core/XML/PlainNode.h"
#include "Database/DbCond.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTextRecordSet.h"
#include "Database/ReportOwner.h"
#include "Report/ReportEngine.h"

namespace {

// The tag is compared without regard to case, and a null node never matches.
bool IsTag(const PlainNode* node, const char* tag) {
    return node && CompareNoCase(node->GetTag(), tag, 1) == 0;
}

// Only a value of exactly one 'Y' or 'y' counts as yes, so "Yes" or "y " is no.
bool IsYes(const char* s) {
    return s && (s[0] == 'Y' || s[0] == 'y') && s[1] == 0;
}

// Children that only the definition's own walk reads.
bool IsDefinitionOnly(const PlainNode* node) {
    // ProcessRow and PrintSummary skip these children. Inside a Group or Cond they reach
    // ProcessElement, which ignores Chapter but answers Head, Foot or Summary with -8.
    return IsTag(node, "Head") || IsTag(node, "Foot") || IsTag(node, "Summary") ||
           IsTag(node, "Chapter");
}

CTxt Attr(const PlainNode* node, const char* name) {
    CTxt v;
    node->GetAttrText(name, v);
    return v;
}

}  // namespace

// Walks the definition's children once for the current row. Every element except a top-level Cond
// gets a page check first, so a page that has reached its limit breaks before the element adds
// lines. The first negative code stops the walk and is returned, with its message in err.
int CReportEngine::ProcessRow(CDbRecordSet* rs, CTxt& err) {
    for (int i = 0; i < reportNode->GetNumChildren(); ++i) {
        PlainNode* child = reportNode->GetChild(i);
        if (!child || IsDefinitionOnly(child)) continue;
        int rc;
        if (IsTag(child, "Cond")) {
            rc = ProcessCond(child, rs, nullptr, err);
        } else {
            rc = CheckPage(rs, err);
            if (rc >= 0) rc = ProcessElement(child, rs, nullptr, err);
        }
        if (rc < 0) return rc;
    }
    return 0;
}

// Here the page check runs before each child, Conds included. parent, the outer group's row, is
// passed down so that Lines can fall back to it.
int CReportEngine::ProcessChildren(PlainNode* node, CDbRecordSet* rs, CDbRecordSet* parent,
                                   CTxt& err) {
    for (int i = 0; i < node->GetNumChildren(); ++i) {
        PlainNode* child = node->GetChild(i);
        if (!child) continue;
        int rc = CheckPage(rs, err);
        if (rc >= 0) rc = ProcessElement(child, rs, parent, err);
        if (rc < 0) return rc;
    }
    return 0;
}

int CReportEngine::ProcessCond(PlainNode* node, CDbRecordSet* rs, CDbRecordSet* parent, CTxt& err) {
    const CTxt condName = Attr(node, "Name");
    // A Cond without a Name fails with -9, even when no owner is there to answer it.
    if (condName.IsEmpty()) {
        err = "Missing Condition Name";
        return -9;
    }
    // Without a manager or an owner the condition counts as false, and its children are skipped.
    if (!dbMgr || !dbMgr->GetOwner()) return 0;
    // Only the answer 1 runs the children. The answers 0 and 2, and any negative answer, all
    // return 0 here.
    if (Event(RPT_EVT_COND, condName, rs, err) != 1) return 0;
    return ProcessChildren(node, rs, parent, err);
}

int CReportEngine::ProcessElement(PlainNode* node, CDbRecordSet* rs, CDbRecordSet* parent,
                                  CTxt& err) {
    if (IsTag(node, "Cmd")) return ProcessCmd(node, rs, err);
    if (IsTag(node, "Line")) return ProcessLine(node, rs, parent, err);
    if (IsTag(node, "Group")) return ProcessGroup(node, rs, err);
    if (IsTag(node, "Paragraph")) return ProcessParagraph(node);
    if (IsTag(node, "Cond")) return ProcessCond(node, rs, parent, err);
    if (IsTag(node, "Chapter") || IsTag(node, "GroupIgn")) return 0;
    err.Format("Unknown Report Tag '%s'", node->GetTag());
    return -8;
}

int CReportEngine::ProcessCmd(PlainNode* node, CDbRecordSet* rs, CTxt& err) {
    const CTxt cond = Attr(node, "Cond");
    // Unlike a Cond element, only the answer 0 skips the command here. Any other answer, a
    // negative one included, lets it run.
    if (cond.IsFilled()) {
        if (!dbMgr || !dbMgr->GetOwner()) return 0;
        if (Event(RPT_EVT_COND, cond, rs, err) == 0) return 0;
    }
    if (IsYes(Attr(node, "NewPage"))) {
        const int rc = PageBreak(rs, err);
        if (rc < 0) return rc;
    }
    // The page being filled keeps its limit; the next ones take the new one.
    int maxLines = 0;
    // linesPerPage changes only when GetAttrInt returns 0.
    if (node->GetAttrInt("MaxLines", maxLines) == 0) linesPerPage = maxLines;
    // The closing check breaks the page at once when the lines so far have reached the limit.
    return CheckPage(rs, err);
}

int CReportEngine::ProcessLine(PlainNode* node, CDbRecordSet* rs, CDbRecordSet* parent, CTxt& err) {
    // Expand appends, so this buffer, shared by all lines, is emptied first.
    m_lineBuf.clear();
    int rc = Expand(node->GetContent(), rs, plainMode, 0, m_lineBuf, err);
    // A line inside a group that fails against the group's row is expanded again, whole, against
    // the outer row. A line that mixes fields of both rows therefore still fails, and err holds
    // the second attempt's message.
    if (rc < 0 && parent) {
        m_lineBuf.clear();
        rc = Expand(node->GetContent(), parent, plainMode, 0, m_lineBuf, err);
    }
    if (rc < 0) return rc;
    // The line is counted, so it advances the page's line counter.
    AddLine(m_lineBuf, 1);
    return 0;
}

int CReportEngine::ProcessParagraph(PlainNode* node) {
    const CTxt cmd = Attr(node, "Cmd");
    const CTxt paraName = Attr(node, "Name");
    if (CompareNoCase(cmd, "Start", 1) == 0) {
        // A second Start while a paragraph is open is ignored, so the paragraph keeps its first
        // line. The index counts the lines of the whole run, written and held, and it is the point
        // FlushOutput holds back from.
        if (paragraphStart < 0) {
            paragraphStart = static_cast<int>(GetLineCount());
            LOGTRACE("Report", 1, "%s-P, P/L=%2d/%3d: Paragraph Start, Idx=%d, Name=%s",
                     static_cast<const char*>(name), page, line, paragraphStart,
                     static_cast<const char*>(paraName));
        }
    } else if (CompareNoCase(cmd, "End", 1) == 0) {
        LOGTRACE("Report", 1, "%s-P, P/L=%2d/%3d: Paragraph End, Idx=%d, Name=%s",
                 static_cast<const char*>(name), page, line, paragraphStart,
                 static_cast<const char*>(paraName));
        // End closes whatever paragraph is open. A Cmd other than Start or End does nothing.
        paragraphStart = -1;
    }
    return 0;
}

int CReportEngine::ProcessCustomGroup(PlainNode* node, const char* table, CDbRecordSet* rs,
                                      CTxt& err) {
    // dbMgr must be set here; ProcessGroup checks it before calling.
    CReportOwner* owner = dbMgr->GetOwner();
    if (!owner) {
        err.Format("Database Interface missing in Report Group '%s'", table);
        return -3;
    }
    CTxtArray rows;
    if (owner->GetGroupRows(dbMgr, table, rows) < 0) {
        err.Format("Error in Report Group '%s'", table);
        return -3;
    }
    // The outer row text is saved and later restored. This way a custom group nested in another
    // sees its own rows, and the outer group gets its value back.
    const CTxt outer = groupValue;
    int rc = 0;
    for (int r = 0; r < rows.GetSize() && rc >= 0; ++r) {
        // Each row's text is given out through GetGroupValue while its children run, and a null
        // row becomes "". The children get no parent row.
        groupValue = rows.GetAtTxt(r) ? rows.GetAtTxt(r) : "";
        // A child's failure ends the loop with -8, and err keeps the child's message.
        if (ProcessChildren(node, rs, nullptr, err) < 0) rc = -8;
    }
    groupValue = outer;
    return rc;
}

int CReportEngine::GroupCondition(PlainNode* node, const char* table, CDbRecordSet* rs, CTxt& cond,
                                  CTxt& order, CTxt& err) {
    // target is not null here, because ProcessGroup found the table before calling.
    CDbTable* target = dbMgr->FindTable(table);
    CDbTable* current =
        rs ? rs->GetTable() : (textRows ? FindTableOfTextRecordSet(dbMgr, *textRows) : nullptr);
    if (!current) {
        err.Format("Unknown To Table '%s' in Report Group", table);
        return -3;
    }
    // The key read from the current row, and the column of the group's table it selects.
    const CDbField* key = nullptr;
    const CDbField* column = nullptr;
    CDbPath path;
    CTxt pathErr;
    // First the forward path from the current table to the group's table is tried. Only its first
    // link is used: its from-field is read from the current row, and its to-field is matched in
    // the group's table.
    const int found = FindDbPath(dbMgr, current->GetName(), table, path, pathErr);
    if (found >= 0) {
        const CDbLink* link = path.GetLink(0);
        if (!link) {
            err.Format("Missing link between main table (%s) and %s", current->GetName(), table);
            return -5;
        }
        key = link->FromField;
        column = link->ToField;
    } else {
        // The group's table refers to the current one (its detail rows): follow that link
        // backwards, from the current row's key to the rows that refer to it.
        for (int i = 0; i < dbMgr->GetLinkCount() && !key; ++i) {
            const CDbLink* link = dbMgr->GetLink(i);
            if (link && link->FromTable == target && link->ToTable == current) {
                key = link->ToField;
                column = link->FromField;
            }
        }
        if (!key) {
            // With no link in either direction, the path search's message is returned.
            err = pathErr;
            return -4;
        }
    }
    if (!key || !column) {
        err.Format("Missing link between main table (%s) and %s", current->GetName(), table);
        return -5;
    }

    CTxt value;
    // On failure GetFieldText leaves its message in value.
    const int r = rs ? GetFieldText(dbMgr, *rs, key->GetName(), value)
                     : GetFieldText(dbMgr, *textRows, key->GetName(), value);
    if (r < 0) {
        err = value;
        return -5;
    }
    if (BuildSQLCond(column, value, cond, dbMgr->GetProvider(), 1) < 0) {
        err.Format("BuildSQLCond error %s, Primary key field '%s' not found",
                   static_cast<const char*>(cond), column->GetName());
        return -6;
    }
    const CTxt extra = Attr(node, "Cond");
    if (extra.IsFilled()) {
        std::string more;
        // Plain mode keeps the line-end tag that Expand adds out of the SQL. SQL mode makes each
        // field value of the extra condition a single literal (see CLineOut).
        const int rc = Expand(extra, rs, 1, 1, more, err);
        if (rc < 0) return rc;
        cond += " and ";
        cond += more.c_str();
    }

    // The Sort attribute is used only when the table has no primary key. With neither, the first
    // field orders the rows, and a table with no field gives an empty order.
    const CDbField* sortField = target->GetPrimKeyField(0);
    if (!sortField) sortField = target->FindField(Attr(node, "Sort"));
    if (!sortField) sortField = target->GetField(0);
    order = sortField ? sortField->GetName() : "";
    return 0;
}

int CReportEngine::OpenGroupRows(PlainNode* node, const char* table, CDbRecordSet* rs,
                                 CDbRecordSet& rows, CTxt& err) {
    // An SQL attribute replaces the link condition entirely.
    const CTxt sql = Attr(node, "SQL");
    int n;
    if (sql.IsFilled()) {
        // A statement that matches "SELECT " is run as a whole query with no table. Any other text
        // is used as the condition on the group's table.
        const bool select = CompareNoCase("SELECT ", sql, 2) == 0;
        n = dbMgr->OpenQuery(rows, select ? nullptr : table, err, sql, "", DBRS_COUNT);
    } else {
        CTxt cond, order;
        const int rc = GroupCondition(node, table, rs, cond, order, err);
        if (rc < 0) return rc;
        // DBRS_COUNT is what lets ProcessGroup loop up to GetRecordCount.
        n = dbMgr->OpenQuery(rows, table, err, cond, order, DBRS_COUNT);
    }
    if (n < 0) return -7;
    // The table is set on the rows so that GroupCondition, FieldCommand and nested groups can find
    // it through GetTable.
    rows.SetTable(dbMgr->FindTable(table));
    return n;
}

int CReportEngine::ProcessGroup(PlainNode* node, CDbRecordSet* rs, CTxt& err) {
    const CTxt table = Attr(node, "Table");
    if (!dbMgr) {
        err.Format("Database Interface missing in Report Group '%s'",
                   static_cast<const char*>(table));
        return -3;
    }
    if (!dbMgr->FindTable(table)) {
        // A table unknown to the manager is a custom group when its name begins with '$', and its
        // rows come from the owner.
        if (table[0] == '$') return ProcessCustomGroup(node, table, rs, err);
        err.Format("Unknown Table '%s' in Report Group", static_cast<const char*>(table));
        return -2;
    }
    const CDbTable* current =
        rs ? rs->GetTable() : (textRows ? FindTableOfTextRecordSet(dbMgr, *textRows) : nullptr);
    if (!current) {
        err.Format("Unknown To Table '%s' in Report Group", static_cast<const char*>(table));
        return -3;
    }
    CDbRecordSet rows;
    const int n = OpenGroupRows(node, table, rs, rows, err);
    if (n < 0) return n;
    // Each row is processed with the group's rows as the current record set and the outer rs as
    // parent. Any child failure becomes -8, with the child's message left in err.
    for (int r = 0; r < rows.GetRecordCount(); ++r) {
        if ((r == 0 ? rows.MoveFirst(err) : rows.MoveNext(err)) < 0) return -7;
        if (ProcessChildren(node, &rows, rs, err) < 0) return -8;
    }
    rows.Close();
    return 0;
}

// Stores each break field's value at the first row, so that the first row does not count as a
// break. Summaries without a break field are left alone.
int CReportEngine::InitSummaries(CDbRecordSet* rs, CTxt& err) {
    for (CReportSummary& s : summaries) {
        if (s.breakField.IsEmpty()) continue;
        CTxt v;
        const int r = GetReportField(rs, s.breakField, v, 1);
        if (r < 0) {
            err.Format("SummaryProc: Error getting field %s (%d) %s",
                       static_cast<const char*>(s.breakField), r, static_cast<const char*>(v));
            return -4;
        }
        s.lastValue = v;
    }
    return 0;
}

int CReportEngine::PrintSummary(CReportSummary& s, CDbRecordSet* rs, int stepBack, CTxt& err) {
    // stepBack is set during the rows, when the current row already starts the new group. Example:
    // with 10 rows and current row 4, the summary shows row 3, and row 4 is set back afterwards; a
    // current row of 0 goes to row 9.
    const int saved = CurrentRow(rs);
    if (stepBack) {
        // Show the last row of the group that just ended.
        const int to =
            saved >= 1 && saved < recordCount && recordCount >= 2 ? saved - 1 : recordCount - 1;
        if (to != saved && SetRow(rs, to, err) < 0) return -2;
    }
    int rc = 0;
    // As in ProcessRow, Head, Foot, Summary and Chapter children are skipped, and every element is
    // page-checked.
    for (int i = 0; i < s.node->GetNumChildren() && rc >= 0; ++i) {
        PlainNode* child = s.node->GetChild(i);
        if (!child || IsDefinitionOnly(child)) continue;
        rc = CheckPage(rs, err);
        if (rc >= 0) rc = ProcessElement(child, rs, nullptr, err);
    }
    if (rc >= 0 && s.newPage) rc = PageBreak(rs, err);
    // The saved row is restored even after a failure. A failed restore gives -2 only when nothing
    // failed before, so the first error is kept.
    if (stepBack && CurrentRow(rs) != saved && SetRow(rs, saved, err) < 0 && rc >= 0) rc = -2;
    return rc;
}

int CReportEngine::SummaryProc(CDbRecordSet* rs, int final, CTxt& err) {
    if (summaries.empty()) return 0;
    // During the rows, a summary prints when its break field's value differs, without regard to
    // case, from the one of the group being printed. The summaries are checked in definition
    // order, and each one prints before its lastValue moves on.
    if (!final) {
        for (CReportSummary& s : summaries) {
            if (s.breakField.IsEmpty()) continue;
            CTxt v;
            const int r = GetReportField(rs, s.breakField, v, 1);
            if (r < 0) {
                err.Format("SummaryProc: Error getting field %s (%d) %s",
                           static_cast<const char*>(s.breakField), r, static_cast<const char*>(v));
                return -2;
            }
            if (CompareNoCase(v, s.lastValue, 1) != 0) {
                const int rc = PrintSummary(s, rs, 1, err);
                if (rc < 0) return rc;
                s.lastValue = v;
            }
        }
        return 0;
    }
    // At the end, every break summary prints once for the last group, from the last row, whatever
    // its value.
    if (CurrentRow(rs) != recordCount - 1 && SetRow(rs, recordCount - 1, err) < 0) return -2;
    // Pass 0 prints the summaries with a break field and pass 1 those without, so the
    // end-of-report summaries come after the last group's.
    for (int pass = 0; pass < 2; ++pass) {
        for (CReportSummary& s : summaries) {
            if (s.breakField.IsEmpty() != (pass == 1)) continue;
            const int rc = PrintSummary(s, rs, 0, err);
            if (rc < 0) return rc;
        }
    }
    return 0;
}
