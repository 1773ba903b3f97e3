// CPageFile: selecting lines of the drawn page and the text they hold.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Viewer/PageFile.h"

void CPageFile::SelectLines(double y1, double y2) {
    m_selTop = std::min(y1, y2);
    m_selBottom = std::max(y1, y2);
    m_selected = 1;
}

void CPageFile::SelectAll() {
    m_selTop = -std::numeric_limits<double>::infinity();
    m_selBottom = std::numeric_limits<double>::infinity();
    m_selected = 1;
}

bool CPageFile::IsRunSelected(const CTextRun& run) const {
    return m_selected && run.y <= m_selBottom && run.y + run.height > m_selTop;
}

std::string CPageFile::GetSelectedText() const {
    std::vector<const CTextRun*> runs;
    for (const CTextRun& r : m_runs)
        if (IsRunSelected(r) && !r.text.empty()) runs.push_back(&r);
    // Rows top to bottom; a row is the pieces that start within half a piece's height.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const CTextRun* a, const CTextRun* b) { return a->y < b->y; });
    std::string out;
    for (size_t i = 0; i < runs.size();) {
        size_t end = i + 1;
        while (end < runs.size() && runs[end]->y - runs[i]->y < runs[i]->height / 2) ++end;
        std::stable_sort(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(end),
                         [](const CTextRun* a, const CTextRun* b) { return a->x < b->x; });
        if (!out.empty()) out += '\n';
        double right = runs[i]->x;
        for (size_t k = i; k < end; ++k) {
            const CTextRun& r = *runs[k];
            // A gap between pieces becomes blanks of the piece's own character width.
            size_t chars = 0;
            for (unsigned char c : r.text) chars += (c & 0xC0) != 0x80;
            double charWidth = chars ? r.width / static_cast<double>(chars) : 0;
            if (k > i && charWidth > 0 && r.x - right > charWidth / 2)
                out.append(static_cast<size_t>(std::lround((r.x - right) / charWidth)), ' ');
            out += r.text;
            right = r.x + r.width;
        }
        i = end;
    }
    return out;
}
