// The journal of interval edits beside a history.

#include "Tracker/EditJournal.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Core/Runtime/Files.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Core/Text/Txt.h"

namespace {

// Must be the journal's first line; Load calls any other file no journal.
const char kMagic[] = "KRNMgr edits 1";
constexpr size_t kKept = 50;

// A line of a plan: sign, how it ended (r CRLF, n LF, e nothing), index, text.
void WriteLine(std::string& out, char sign, const CEditLine& l) {
    std::string text = l.text;
    char ending = 'e';
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
        ending = 'n';
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
            ending = 'r';
        }
    }
    out += sign;
    out += ending;
    out += ' ' + std::to_string(l.line) + ' ' + text + '\n';
}

bool ReadLine(const std::string& line, CEditLine& out) {
    if (line.size() < 4 || line[2] != ' ') return false;
    const char ending = line[1];
    char* end = nullptr;
    const long index = strtol(line.c_str() + 3, &end, 10);
    if (!end || *end != ' ' || index < 0) return false;
    out.line = static_cast<int>(index);
    out.text = end + 1;
    if (ending == 'r')
        out.text += "\r\n";
    else if (ending == 'n')
        out.text += "\n";
    else if (ending != 'e')
        return false;
    return true;
}

}  // namespace

std::string CEditJournal::FileName(const char* historyPath) {
    return std::string(historyPath) + ".edits";
}

int CEditJournal::Load(const char* historyPath, CTxt& error) {
    m_path = FileName(historyPath);
    m_plans.clear();
    m_position = 0;
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        // A journal that does not exist yet is an empty one and no error; an existing file that
        // will not open is an error.
        if (access(m_path.c_str(), F_OK) != 0) return 0;  // no edit yet
        error.Format("Cannot read '%s'", m_path.c_str());
        return -1;
    }
    std::string line;
    if (!std::getline(in, line) || line != kMagic) {
        error.Format("'%s' is no edit journal", m_path.c_str());
        return -1;
    }
    int position = 0;
    CEditPlan plan;
    bool open = false;
    while (std::getline(in, line)) {
        CEditLine l;
        // A position line may come anywhere, and the last one counts. Any line that fits none of
        // these cases, including one outside an entry, empties the journal. An entry still open at
        // the end of the file is not kept.
        if (line.compare(0, 9, "position ") == 0) {
            position = atoi(line.c_str() + 9);
        } else if (line.compare(0, 6, "entry ") == 0) {
            plan = CEditPlan();
            plan.what = line.substr(6);
            open = true;
        } else if (open && line == "end") {
            m_plans.push_back(std::move(plan));
            open = false;
        } else if (open && (line[0] == '-' || line[0] == '+') && ReadLine(line, l)) {
            (line[0] == '-' ? plan.removed : plan.added).push_back(std::move(l));
        } else {
            m_plans.clear();
            error.Format("'%s' is damaged", m_path.c_str());
            return -1;
        }
    }
    // Clamped into 0 to the number of plans, so UndoPlan and RedoPlan index inside m_plans.
    m_position = position < 0 ? 0 : std::min(position, static_cast<int>(m_plans.size()));
    return 0;
}

int CEditJournal::Save(CTxt& error) const {
    std::string text = std::string(kMagic) + "\nposition " + std::to_string(m_position) + "\n";
    for (const CEditPlan& p : m_plans) {
        text += "entry " + p.what + "\n";
        for (const CEditLine& l : p.removed) WriteLine(text, '-', l);
        for (const CEditLine& l : p.added) WriteLine(text, '+', l);
        text += "end\n";
    }
    // The text is built whole first. Commit is the step that replaces the existing journal, so a
    // failure before it is reported apart from a failure to replace.
    CReplacedFile file;
    if (file.Open(m_path.c_str()) != 0 || file.Write(text) != 0) {
        error.Format("Cannot write '%s'", m_path.c_str());
        return -1;
    }
    if (file.Commit() != 0) {
        error.Format("Cannot replace '%s'", m_path.c_str());
        return -1;
    }
    return 0;
}

void CEditJournal::Record(const CEditPlan& plan) {
    // Example: five plans at position 3 drops the two undone plans, adds the new one as the fourth
    // and sets position 4. At 51 plans, the oldest is erased.
    m_plans.resize(static_cast<size_t>(m_position));
    m_plans.push_back(plan);
    if (m_plans.size() > kKept) m_plans.erase(m_plans.begin(), m_plans.end() - kKept);
    m_position = static_cast<int>(m_plans.size());
}
