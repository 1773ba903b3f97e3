// CReportEngine: settings, definition, the run over the rows, pages, progress.

#include "Report/ReportEngine.h"

#include <string>

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Core/Runtime/Files.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Progress.h"
#include "Core/XML/PlainNode.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTextRecordSet.h"
#include "Database/ReportOwner.h"
#include "Report/NumberText.h"
#include "Report/PageFormat/PageWriter.h"

namespace {

// A null node never matches.
bool IsTag(const PlainNode* node, const char* tag) {
    return node && CompareNoCase(node->GetTag(), tag, 1) == 0;
}

// Only "Y" or "y" counts as yes; "Yes", "" and null are all no.
bool IsYes(const char* s) {
    return s && (s[0] == 'Y' || s[0] == 'y') && s[1] == 0;
}

void CutFace(CTxt& face) {
    if (face.GetLength() > CReportEngine::kMaxFace) face.MakeLength(CReportEngine::kMaxFace);
}

}  // namespace

CReportEngine::CReportEngine() : fontFace("Courier New") {}

void CReportEngine::Reset(int keepSettings) {
    // This first part runs on every call and clears the state of one run; keepSettings == 1 stops
    // after it and keeps the definition and the settings.
    page = line = 1;
    ClearOutput();
    summaries.clear();
    recordCount = recordIndex = 0;
    groupValue.Empty();
    // A paragraph index into the emptied output would point nowhere.
    paragraphStart = -1;
    if (keepSettings == 1) return;
    grouped = 0;
    // The defaults come from the SYS section of the settings; lineLimit takes whatever
    // linesPerPage holds now.
    progressExternal = IniReadInt("SYS", "ReportProgressExternal", 1);
    lineLimit = linesPerPage;
    reportNode = nullptr;
    dbMgr = nullptr;
    recordset = nullptr;
    textRows = nullptr;
    fontSize = IniReadInt("SYS", "ReportDefaultSize", 12);
    fontWeight = 400;
    std::string stored;
    const bool found = IniFindValue("SYS", "ReportDefaultFont", stored, nullptr) != 0;
    IniReadTxt("SYS", "ReportDefaultFont", "Courier New", fontFace);
    // Written back so that the setting shows; a file that holds it already is left alone
    // (every run resets the engine, and a settings write is a synced file replacement).
    if (!found || stored != static_cast<const char*>(fontFace))
        IniWriteTxt("SYS", "ReportDefaultFont", fontFace);
    // The face is cut after the write-back, so a longer face is stored as read and only the
    // engine's copy is shortened.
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
    // "10,Arial" sets size 10 and face Arial; a size of zero or a non-number keeps the current
    // size, and a blank face keeps the current face.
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
    // 72 stays as the page length unless GetAttrInt sets another value.
    int maxLines = 72;
    node->GetAttrInt("MaxLines", maxLines);
    linesPerPage = maxLines;
    lineLimit = linesPerPage;

    // Line and Paragraph both become body lines, kept in document order. A Group child only
    // switches grouped on, and other tags are ignored.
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

namespace {

// Held output is written in pieces of about this size.
constexpr size_t kFlushBytes = 1u << 20;

}  // namespace

// Each line's end offset, CR LF included, goes into m_outEnds so lines can later be cut out by
// index. Only counted lines advance the page's line number.
void CReportEngine::AddLine(const char* text, size_t len, int counted) {
    if (len) m_out.append(text, len);
    m_out += "\r\n";
    m_outEnds.push_back(m_out.size());
    if (counted) ++line;
    if (m_out.size() >= kFlushBytes && m_stream.IsOpen()) FlushOutput();
}

// m_linesDone starts over, so line indexes such as paragraphStart count from the start of the new
// output.
void CReportEngine::ClearOutput() {
    m_out.clear();
    m_outEnds.clear();
    m_linesDone = 0;
    m_stream.Abort();
}

void CReportEngine::FlushOutput() {
    // A paragraph may still move to the next page: its lines stay held.
    size_t lines = m_outEnds.size();
    if (paragraphStart >= 0) {
        const long long first = paragraphStart - m_linesDone;
        if (first < static_cast<long long>(lines))
            lines = first > 0 ? static_cast<size_t>(first) : 0;
    }
    if (lines == 0) return;
    // bytes is the end of the last line written, its CR LF included.
    const size_t bytes = m_outEnds[lines - 1];
    (void)m_stream.Write(m_out.data(), bytes);  // a failed write shows at Commit
    m_out.erase(0, bytes);
    m_outEnds.erase(m_outEnds.begin(), m_outEnds.begin() + static_cast<long>(lines));
    // The remaining offsets are shifted down so they count from the start of m_out again.
    for (size_t& end : m_outEnds) end -= bytes;
    m_linesDone += static_cast<long long>(lines);
}

int CReportEngine::FinishOutput(int fd, CTxt& err) {
    if (fd >= 0) {
        // With a descriptor, the held bytes go straight to it and m_stream is not used.
        if (WriteAll(fd, m_out.data(), static_cast<long long>(m_out.size())) != 0) {
            err.Format("Cannot write to stream %d (%s)", fd, std::strerror(errno));
            return -10;
        }
    } else {
        // A stream whose open failed at the start of Run is opened again here, so that failure now
        // reaches err.
        if (!m_stream.IsOpen() && m_stream.Open(fileName, err) < 0) return -10;
        (void)m_stream.Write(m_out.data(), m_out.size());  // a failed write shows at Commit
        if (m_stream.Commit(err) < 0) return -10;
    }
    // From here every held line counts as written, and both buffers give back their memory.
    m_linesDone += static_cast<long long>(m_outEnds.size());
    m_out.clear();
    m_out.shrink_to_fit();
    m_outEnds.clear();
    m_outEnds.shrink_to_fit();
    return 0;
}

int CReportEngine::Event(int code, const char* text, CDbRecordSet* rs, CTxt& err) {
    CReportOwner* owner = dbMgr ? dbMgr->GetOwner() : nullptr;
    if (!owner) return 0;
    // A null text reaches the owner as "".
    return owner->OnReportEvent(code, dbMgr, text ? text : "", rs, this, err);
}

int CReportEngine::PrintList(CTxtArray& list, CDbRecordSet* rs, int counted, CTxt& err) {
    if (list.GetSize() == 0) return 0;
    if (CReportOwner* owner = dbMgr ? dbMgr->GetOwner() : nullptr) {
        // Lets the program prepare its values for this row.
        CTxt value;
        // The owner is asked once per list, before any of its lines expand; a negative answer
        // stops the list, and the answer's value, when filled, becomes the message.
        if (owner->GetReportValue(this, "$RptProc", recordIndex, rs, value, 0) < 0) {
            err = value.IsFilled() ? static_cast<const char*>(value) : "$RptProc refused";
            return -1;
        }
    }
    for (int i = 0; i < list.GetSize(); ++i) {
        m_lineBuf.clear();
        const int rc = Expand(list.GetAtTxt(i), rs, plainMode, 0, m_lineBuf, err);
        if (rc < 0) return rc;
        AddLine(m_lineBuf, counted);
    }
    return 0;
}

// line starts at 1, so with lineLimit 72 the break comes once 71 counted lines, heads included,
// are on the page.
int CReportEngine::CheckPage(CDbRecordSet* rs, CTxt& err) {
    return line >= lineLimit ? PageBreak(rs, err) : 0;
}

int CReportEngine::PageBreak(CDbRecordSet* rs, CTxt& err) {
    std::vector<std::string> kept;
    // The paragraph moves only while all of its lines are still held; once part of it has been
    // written out (first < 0), nothing moves.
    const long long first = paragraphStart - m_linesDone;
    if (paragraphStart >= 0 && first >= 0 && first <= static_cast<long long>(m_outEnds.size())) {
        // The paragraph's lines leave the page and follow the next page's heads.
        const size_t from = static_cast<size_t>(first);
        for (size_t i = from; i < m_outEnds.size(); ++i) {
            const size_t begin = i == 0 ? 0 : m_outEnds[i - 1];
            // The kept copy leaves out each line's CR LF (the -2), because AddLine adds it again.
            kept.emplace_back(m_out, begin, m_outEnds[i] - begin - 2);
        }
        m_out.resize(from == 0 ? 0 : m_outEnds[from - 1]);
        m_outEnds.resize(from);
        LOGTRACE("Report", 1, "%s-P, P/L=%2d/%3d: Paragraph Cache, Lines=%d, Idx=%d to %d",
                 static_cast<const char*>(name), page, line, static_cast<int>(kept.size()),
                 paragraphStart,
                 static_cast<int>(GetLineCount() + static_cast<long long>(kept.size())));
    }
    // A refused page-end event gives -2, failed foots give -1 and failed heads give -2; the
    // page-begin event's result is ignored. Foots and the new-page line are not counted.
    if (Event(RPT_EVT_PAGE_END, name, rs, err) < 0) return -2;
    if (PrintList(foots, rs, 0, err) < 0) return -1;
    AddLine(kPageNewPageLine, 0);
    ++page;
    line = 1;
    lineLimit = linesPerPage;
    Event(RPT_EVT_PAGE_BEGIN, name, rs, err);
    if (PrintList(heads, rs, 1, err) < 0) return -2;
    if (!kept.empty()) {
        // The moved lines are counted on the new page. paragraphStart is cleared only when lines
        // actually moved.
        for (const std::string& l : kept) AddLine(l, 1);
        LOGTRACE("Report", 1, "%s-P, P/L=%2d/%3d: Paragraph Shift, Lines=%d",
                 static_cast<const char*>(name), page, line, static_cast<int>(kept.size()));
        paragraphStart = -1;
    }
    return 0;
}

void CReportEngine::Progress(int index) {
    CTxt& text = m_progressText;
    if (index == 0 || text.IsEmpty()) {
        text.Format("Processing %s (%s)", static_cast<const char*>(name),
                    static_cast<const char*>(description));
        m_progressTail.clear();
    }
    if (!progressExternal) {
        ShowProgressStep(text, index, recordCount);
        return;
    }
    // With recordCount 9 and index 4: 5 * 100 / 10 = 50.00. With 0 or 1 rows the value is always
    // 50.
    const double pct = recordCount > 1 ? (index + 1) * 100.0 / (recordCount + 1) : 50.0;
    // "%.2f\t%d of %d - %s", once per row: made by hand.
    std::string& step = m_progressStep;
    step.clear();
    AppendFixed2(step, pct);
    step += '\t';
    AppendInt(step, index);
    // Progress(0) clears the tail, so it is built once per run and then reused for each row.
    if (m_progressTail.empty()) {
        // The same for every row of the run.
        m_progressTail = " of ";
        AppendInt(m_progressTail, recordCount);
        m_progressTail += " - ";
        m_progressTail += static_cast<const char*>(text);
    }
    step += m_progressTail;
    CTxt err;
    Event(RPT_EVT_PROGRESS, step.c_str(), recordset, err);
}

void CReportEngine::FinishProgress() {
    if (!progressExternal) {
        CloseProgress();
        return;
    }
    CTxt err;
    // With external progress, the end is the fixed text "-3.0" sent as a progress event, instead
    // of closing a local display.
    Event(RPT_EVT_PROGRESS, "-3.0", recordset, err);
}

int CReportEngine::CurrentRow(CDbRecordSet* rs) const {
    if (rs) return rs->GetPosition();
    // Without a recordset the text rows' CurRow is used; with neither, the result is -1.
    return textRows ? textRows->CurRow : -1;
}

int CReportEngine::SetRow(CDbRecordSet* rs, int index, CTxt& err) {
    // Index 0 goes through MoveFirst; any other index goes through MoveTo.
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
    (void)MakeDirPath("Reports", 0);  // a missing folder fails the open, which is reported
    int fd = -1;
    if (!target || !*target) {
        // The name comes from the definition: it names a file inside Reports, never a path.
        std::string safe = name.GetData() ? static_cast<const char*>(name) : "";
        // Slashes become '_': the name "a/b" writes Reports/a_b.fpg.
        for (char& c : safe)
            if (c == '/' || c == '\\') c = '_';
        fileName.Format("%s/%s.%s", "Reports", safe.c_str(), "fpg");
    } else if (strncasecmp(target, "FILE:", 5) == 0) {
        // "FILE:5" writes to descriptor 5, and fileName keeps the whole target text.
        fd = atoi(target + 5);
        fileName = target;
    } else {
        fileName = target;
        (void)MakeDirPath(target, 1);  // as above
    }
    // Only clearOutput == 1 drops output still held; the stream is aborted in every case.
    if (clearOutput == 1) ClearOutput();
    m_stream.Abort();
    // A file target gets the lines as they come; a failure to open it shows at the end.
    if (fd < 0) {
        CTxt openErr;
        (void)m_stream.Open(fileName, openErr);
    }
    // Plain mode writes no FontDefault, Orient or closing line. These head lines are not counted
    // toward the page.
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
    // Text rows are used only when no recordset is given; a negative count is taken as zero rows.
    textRows = rs ? nullptr : GetTextRows();
    recordCount = rs ? rs->GetRecordCount() : (textRows ? textRows->GetRowCount() : 0);
    if (recordCount < 0) recordCount = 0;

    // The results of these two events are ignored.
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
        // Heads and summaries are set up at the first row, so a run with no rows prints no heads,
        // though its foots still print at the end.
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
    // Final summaries run only when there was at least one row; a failure there gives -4.
    if (rc >= 0 && recordCount > 0 && SummaryProc(rs, 1, err) < 0) rc = -4;
    if (rc >= 0 && PrintList(foots, rs, 0, err) < 0) rc = -1;
    if (rc >= 0) {
        Event(RPT_EVT_PAGE_END, name, rs, err);
        Event(RPT_EVT_END, name, rs, err);
    }
    // The closing line is added even after a failure, but the output is then thrown away.
    if (!plainMode) AddLine(kPageEndLine, 0);

    // Only a successful run writes its output; on failure the temporary file is dropped and the
    // target stays as it was. A positive result becomes 0.
    if (rc >= 0)
        rc = FinishOutput(fd, err);
    else
        m_stream.Abort();
    FinishProgress();
    if (rc >= 0) rc = 0;
    return rc;
}
