// CReportEngine: settings, definition, the run over the rows, pages, progress.

#include "Report/ReportEngine.h"

#include <string>

#include <strings.h>

#include <cstdlib>

#include "Core/Runtime/Files.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Progress.h"
#include "Core/XML/PlainNode.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTextRecordSet.h"
#include "Database/ReportOwner.h"
#include "Report/PageFormat/PageWriter.h"

namespace {

bool IsTag(const PlainNode* node, const char* tag) {
    return node && CompareNoCase(node->GetTag(), tag, 1) == 0;
}

bool IsYes(const char* s) {
    return s && (s[0] == 'Y' || s[0] == 'y') && s[1] == 0;
}

void CutFace(CTxt& face) {
    if (face.GetLength() > CReportEngine::kMaxFace) face.MakeLength(CReportEngine::kMaxFace);
}

}  // namespace

CReportEngine::CReportEngine() : fontFace("Courier New") {}

void CReportEngine::Reset(int keepSettings) {
    page = line = 1;
    output.clear();
    summaries.clear();
    recordCount = recordIndex = 0;
    groupValue.Empty();
    // A paragraph index into the emptied output would point nowhere.
    paragraphStart = -1;
    if (keepSettings == 1) return;
    grouped = 0;
    progressExternal = IniReadInt("SYS", "ReportProgressExternal", 1);
    lineLimit = linesPerPage;
    reportNode = nullptr;
    dbMgr = nullptr;
    recordset = nullptr;
    textRows = nullptr;
    fontSize = IniReadInt("SYS", "ReportDefaultSize", 12);
    fontWeight = 400;
    IniReadTxt("SYS", "ReportDefaultFont", "Courier New", fontFace);
    IniWriteTxt("SYS", "ReportDefaultFont", fontFace);
    CutFace(fontFace);
    heads.RemoveAll();
    foots.RemoveAll();
    lines.RemoveAll();
    name.Empty();
    description.Empty();
    orientation.Empty();
}

int CReportEngine::LoadDefinition(PlainNode* node, CTxt& err) {
    if (!node) {
        err = "LoadDefinition: no report definition";
        return -1;
    }
    reportNode = node;
    node->GetAttrText("Name", name);
    CTxt font;
    if (node->GetAttrText("Font", font) > 0) {
        char part[256];
        if (strfld(font, ',', 1, 1, part, sizeof part) > 0 && atoi(part) > 0) fontSize = atoi(part);
        if (strfld(font, ',', 2, 2, part, sizeof part) > 0) {
            TrimBlanks(part);
            if (*part) {
                fontFace = part;
                CutFace(fontFace);
            }
        }
    }
    if (node->GetAttrText("Desc", description) < 1) description = name;
    node->GetAttrText("Orient", orientation);
    int maxLines = 72;
    node->GetAttrInt("MaxLines", maxLines);
    linesPerPage = maxLines;
    lineLimit = linesPerPage;

    for (int i = 0; i < node->GetNumChildren(); ++i) {
        PlainNode* child = node->GetChild(i);
        if (!child) continue;
        if (IsTag(child, "Line") || IsTag(child, "Paragraph")) {
            lines.Add(child->GetContent());
        } else if (IsTag(child, "Head")) {
            heads.Add(child->GetContent());
        } else if (IsTag(child, "Foot")) {
            foots.Add(child->GetContent());
        } else if (IsTag(child, "Summary")) {
            CReportSummary s;
            s.node = child;
            child->GetAttrText("Break", s.breakField);
            CTxt newPage;
            child->GetAttrText("NewPage", newPage);
            s.newPage = IsYes(newPage) ? 1 : 0;
            summaries.push_back(std::move(s));
        } else if (IsTag(child, "Group")) {
            grouped = 1;
        }
    }
    return 0;
}

CDbTextRecordSet* CReportEngine::GetTextRows() const {
    return dbMgr ? &dbMgr->GetTextRecordSet() : nullptr;
}

void CReportEngine::AddLine(const char* text, int counted) {
    output.emplace_back(text ? text : "");
    if (counted) ++line;
}

int CReportEngine::Event(int code, const char* text, CDbRecordSet* rs, CTxt& err) {
    CReportOwner* owner = dbMgr ? dbMgr->GetOwner() : nullptr;
    if (!owner) return 0;
    return owner->OnReportEvent(code, dbMgr, text ? text : "", rs, this, err);
}

int CReportEngine::PrintList(CTxtArray& list, CDbRecordSet* rs, int counted, CTxt& err) {
    if (list.GetSize() == 0) return 0;
    if (CReportOwner* owner = dbMgr ? dbMgr->GetOwner() : nullptr) {
        // Lets the program prepare its values for this row.
        CTxt value;
        if (owner->GetReportValue(this, "$RptProc", recordIndex, rs, value, 0) < 0) {
            err = value.IsFilled() ? static_cast<const char*>(value) : "$RptProc refused";
            return -1;
        }
    }
    CTxt out;
    for (int i = 0; i < list.GetSize(); ++i) {
        const int rc = ExpandTemplate(list.GetAtTxt(i), rs, plainMode, out, err);
        if (rc < 0) return rc;
        AddLine(out, counted);
    }
    return 0;
}

int CReportEngine::CheckPage(CDbRecordSet* rs, CTxt& err) {
    return line >= lineLimit ? PageBreak(rs, err) : 0;
}

int CReportEngine::PageBreak(CDbRecordSet* rs, CTxt& err) {
    std::vector<std::string> kept;
    if (paragraphStart >= 0 && paragraphStart <= static_cast<int>(output.size())) {
        kept.assign(output.begin() + paragraphStart, output.end());
        output.erase(output.begin() + paragraphStart, output.end());
        LOGTRACE("Report", 1, "%s-P, P/L=%2d/%3d: Paragraph Cache, Lines=%d, Idx=%d to %d",
                 static_cast<const char*>(name), page, line, static_cast<int>(kept.size()),
                 paragraphStart, static_cast<int>(output.size() + kept.size()));
    }
    if (Event(RPT_EVT_PAGE_END, name, rs, err) < 0) return -2;
    if (PrintList(foots, rs, 0, err) < 0) return -1;
    AddLine(kPageNewPageLine, 0);
    ++page;
    line = 1;
    lineLimit = linesPerPage;
    Event(RPT_EVT_PAGE_BEGIN, name, rs, err);
    if (PrintList(heads, rs, 1, err) < 0) return -2;
    if (!kept.empty()) {
        for (const std::string& l : kept) AddLine(l.c_str(), 1);
        LOGTRACE("Report", 1, "%s-P, P/L=%2d/%3d: Paragraph Shift, Lines=%d",
                 static_cast<const char*>(name), page, line, static_cast<int>(kept.size()));
        paragraphStart = -1;
    }
    return 0;
}

void CReportEngine::Progress(int index) {
    CTxt& text = m_progressText;
    if (index == 0 || text.IsEmpty())
        text.Format("Processing %s (%s)", static_cast<const char*>(name),
                    static_cast<const char*>(description));
    if (!progressExternal) {
        ShowProgressStep(text, index, recordCount);
        return;
    }
    const double pct = recordCount > 1 ? (index + 1) * 100.0 / (recordCount + 1) : 50.0;
    CTxt step, err;
    step.Format("%.2f\t%d of %d - %s", pct, index, recordCount, static_cast<const char*>(text));
    Event(RPT_EVT_PROGRESS, step, recordset, err);
}

void CReportEngine::FinishProgress() {
    if (!progressExternal) {
        CloseProgress();
        return;
    }
    CTxt err;
    Event(RPT_EVT_PROGRESS, "-3.0", recordset, err);
}

int CReportEngine::CurrentRow(CDbRecordSet* rs) const {
    if (rs) return rs->GetPosition();
    return textRows ? textRows->CurRow : -1;
}

int CReportEngine::SetRow(CDbRecordSet* rs, int index, CTxt& err) {
    if (rs) return index == 0 ? rs->MoveFirst(err) : rs->MoveTo(index, err);
    if (!textRows) return -1;
    return textRows->SetPos(index, err) < 0 ? -1 : 0;
}

int CReportEngine::MoveToRow(CDbRecordSet* rs, int index, CTxt& err) {
    // The rows are walked in order; only a summary that stepped back needs a jump.
    if (rs && index > 0 && rs->GetPosition() == index - 1) return rs->MoveNext(err);
    return SetRow(rs, index, err);
}

int CReportEngine::Run(CDbRecordSet* rs, const char* target, int plain, CTxt& err,
                       int clearOutput) {
    plainMode = plain;
    MakeDirPath("Reports", 0);
    int fd = -1;
    if (!target || !*target) {
        // The name comes from the definition: it names a file inside Reports, never a path.
        std::string safe = name.GetData() ? static_cast<const char*>(name) : "";
        for (char& c : safe)
            if (c == '/' || c == '\\') c = '_';
        fileName.Format("%s/%s.%s", "Reports", safe.c_str(), "fpg");
    } else if (strncasecmp(target, "FILE:", 5) == 0) {
        fd = atoi(target + 5);
        fileName = target;
    } else {
        fileName = target;
        MakeDirPath(target, 1);
    }
    if (clearOutput == 1) output.clear();
    if (!plainMode) {
        std::string head;
        AppendPageFontDefault(head, fontSize, fontFace);
        AddLine(head.c_str(), 0);
        if (orientation.IsFilled()) {
            head.clear();
            AppendPageOrient(head, orientation);
            AddLine(head.c_str(), 0);
        }
    }

    recordset = rs;
    textRows = rs ? nullptr : GetTextRows();
    recordCount = rs ? rs->GetRecordCount() : (textRows ? textRows->GetRowCount() : 0);
    if (recordCount < 0) recordCount = 0;

    Event(RPT_EVT_BEGIN, name, rs, err);
    Event(RPT_EVT_PAGE_BEGIN, name, rs, err);

    int rc = 0;
    for (int i = 0; i < recordCount && rc >= 0; ++i) {
        recordIndex = i;
        rc = MoveToRow(rs, i, err);
        if (rc < 0) {
            rc = -4;
            break;
        }
        if (i > 0 && i % 100 == 0)
            LOGTRACE("Report", 1, "%5d of %d %s", i + 1, recordCount,
                     static_cast<const char*>(name));
        Progress(i);
        if (i == 0) {
            if (PrintList(heads, rs, 1, err) < 0) {
                rc = -2;
                break;
            }
            rc = InitSummaries(rs, err);
            if (rc < 0) break;
        }
        rc = CheckPage(rs, err);
        if (rc < 0) break;
        if (SummaryProc(rs, 0, err) < 0) {
            rc = -4;
            break;
        }
        rc = grouped ? ProcessRow(rs, err) : PrintList(lines, rs, 1, err);
    }
    if (rc >= 0 && recordCount > 0 && SummaryProc(rs, 1, err) < 0) rc = -4;
    if (rc >= 0 && PrintList(foots, rs, 0, err) < 0) rc = -1;
    if (rc >= 0) {
        Event(RPT_EVT_PAGE_END, name, rs, err);
        Event(RPT_EVT_END, name, rs, err);
    }
    if (!plainMode) AddLine(kPageEndLine, 0);

    if (rc >= 0) {
        const int w = fd >= 0 ? CPageWriter::WritePageLines(fd, output, err)
                              : CPageWriter::WritePageFile(fileName, output, err);
        if (w < 0) rc = -10;
    }
    FinishProgress();
    if (rc >= 0) rc = 0;
    return rc;
}
