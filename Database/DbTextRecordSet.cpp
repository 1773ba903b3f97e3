/*
 * Holds query rows in memory as TAB-separated text. AddRow copies each row into 1 MB blocks carved
 * out by Allocate, interns shared rows through m_shared, and records a pointer in m_rows.
 * LoadFromRecordSet fills the set from a CDbRecordSet. The cursor methods move CurRow, while
 * GetFieldValue and FindRow cut columns out of rows with Column. Once Stream has set a source,
 * GetRowCount reports the announced count, and Reach discards the held rows and pulls the next
 * batch, with m_first giving the absolute index of m_rows[0].
 */
#include "Database/DbTextRecordSet.h"

#include <strings.h>

#include <climits>
#include <cstring>
#include <string>

#include "Database/DbError.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTable.h"

namespace {

// The text between the column-th TAB of row and the next one.
void Column(const char* row, int column, CTxt& out) {
    out = "";
    if (!row || column < 0) return;
    const char* p = row;
    // For row "a\tb \tc" and column 1, p lands on "b \tc", end stops at the next TAB and the
    // trailing blank is trimmed, giving "b"; too few TABs leave out empty.
    for (int i = 0; i < column; ++i) {
        p = strchr(p, '\t');
        if (!p) return;
        ++p;
    }
    const char* end = strchr(p, '\t');
    if (!end) end = p + strlen(p);
    // Trailing blanks are not part of the value.
    while (end > p && end[-1] == ' ') --end;
    const int n = static_cast<int>(end - p);
    if (n == 0) {
        out = "";
        return;
    }
    // Sized in one step, then copied whole (a report reads a value per row).
    out.FillChar(' ', n);
    memcpy(out.GetData(), p, static_cast<size_t>(n));
}

}  // namespace

CDbTextRecordSet::CDbTextRecordSet() {
    Ptrs.SetSizeInit(1000, 1000);
}

void CDbTextRecordSet::Clear() {
    // Dropping the source ends streaming, so GetRowCount falls back to the held rows; freeing the
    // blocks invalidates every row pointer, which is why m_rows and m_shared are emptied with
    // them.
    m_source.reset();
    m_streamCount = 0;
    m_first = 0;
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_shared.clear();
    m_blocks.clear();
    m_blockFree = 0;
    Texts.RemoveAll();
    Ptrs.RemoveAll();
    CurRow = -1;
}

void CDbTextRecordSet::ClearAll() {
    Clear();
    FieldNames.RemoveAll();
}

namespace {

constexpr size_t kBlockBytes = 1u << 20;

}  // namespace

char* CDbTextRecordSet::Allocate(size_t len) {
    // The threshold is a quarter block: kBlockBytes is 1048576, so any row whose len + 1 exceeds
    // 262144 goes here; with m_blockFree 0 there is no partly filled block, and the new one may go
    // last.
    if (len + 1 > kBlockBytes / 4) {
        // A long row gets a block of its own; the block being filled stays last.
        const auto at = m_blockFree == 0 ? m_blocks.end() : m_blocks.end() - 1;
        return m_blocks.insert(at, std::unique_ptr<char[]>(new char[len + 1]))->get();
    }
    // A row that does not fit in what is left opens a fresh block and abandons the old tail, e.g.
    // 100 free bytes and a 150-byte row wastes those 100.
    if (len + 1 > m_blockFree) {
        m_blocks.emplace_back(new char[kBlockBytes]);
        m_blockFree = kBlockBytes;
    }
    // Free bytes sit at the end of the last block, so the offset is the block size minus what
    // remains.
    char* p = m_blocks.back().get() + (kBlockBytes - m_blockFree);
    m_blockFree -= len + 1;
    return p;
}

int CDbTextRecordSet::AddRow(const char* text) {
    return text ? AddRow(text, strlen(text), false) : AddRow("", 0, false);
}

int CDbTextRecordSet::AddRow(const char* text, size_t len, bool shared) {
    // Row indexes are ints, so the store stops at INT_MAX rows and reports -1.
    if (m_rows.size() >= static_cast<size_t>(INT_MAX)) return -1;
    const char* row = nullptr;
    if (shared) {
        // The lookup key views the caller's bytes only for the search; the stored key views the
        // copy in the blocks, so it stays valid as long as the blocks do.
        auto it = m_shared.find(std::string_view(text, len));
        if (it != m_shared.end()) row = it->second;
    }
    if (!row) {
        char* p = Allocate(len);
        memcpy(p, text, len);
        p[len] = 0;
        row = p;
        if (shared) m_shared.emplace(std::string_view(p, len), p);
    }
    m_rows.push_back(row);
    // CurRow is the absolute index: with m_first 500 and one row held, it becomes 500.
    CurRow = m_first + static_cast<int>(m_rows.size()) - 1;
    return CurRow;
}

void CDbTextRecordSet::Stream(std::unique_ptr<CTextRowSource> source, int count) {
    m_source = std::move(source);
    m_streamCount = count;
}

bool CDbTextRecordSet::Reach(int index) {
    const int end = m_first + static_cast<int>(m_rows.size());
    // A held row answers at once; an index below m_first was dropped and cannot be fetched again.
    if (index < end) return index >= m_first;
    if (!m_source || index >= m_streamCount) return false;
    // The row before the one asked for stays (a summary looks one row back).
    std::string kept;
    const bool keep = index - 1 >= m_first && index - 1 < end;
    // The previous row is copied into a std::string before its block is freed, then added back so
    // it sits at m_first.
    if (keep) kept = m_rows[static_cast<size_t>(index - 1 - m_first)];
    m_rows.clear();
    m_shared.clear();
    m_blocks.clear();
    m_blockFree = 0;
    // E.g. rows 0..99 held and index 100 asked: row 99 is kept, m_first becomes 99, and the source
    // is then asked for row 100.
    m_first = keep ? index - 1 : end;
    if (keep) AddRow(kept.data(), kept.size(), false);
    // Batches are pulled until the index is held; a source that runs dry first yields false,
    // keeping whatever rows it did add.
    while (m_first + static_cast<int>(m_rows.size()) <= index)
        if (!m_source->More(*this)) return false;
    return true;
}

int CDbTextRecordSet::AddFieldName(const char* name) {
    return FieldNames.Add(name ? name : "");
}

const char* CDbTextRecordSet::GetRow(int index) const {
    if (index < m_first || index >= m_first + static_cast<int>(m_rows.size())) return nullptr;
    return m_rows[static_cast<size_t>(index - m_first)];
}

int CDbTextRecordSet::LoadFromRecordSet(CDbRecordSet& rs, CTxt& err) {
    ClearAll();
    CDbTable* table = rs.GetTable();
    TableName = table ? DbStr(table->Name) : "";
    CTxt name;
    for (int i = 0; i < rs.GetFieldCount(); ++i) {
        if (rs.GetFieldName(i, name) >= 0) AddFieldName(name);
    }
    // Exactly GetRecordCount records are read: the first through MoveFirst, each later one through
    // MoveNext, each rendered with TAB separators; a failed move returns -1 and keeps the rows
    // read so far.
    int count = rs.GetRecordCount();
    if (count > 0) {
        if (rs.MoveFirst(err) < 0) return -1;
        CTxt row;
        for (int i = 0; i < count; ++i) {
            if (i > 0 && rs.MoveNext(err) < 0) return -1;
            row = "";
            rs.GetRecordText(row, '\t');
            AddRow(row);
        }
    }
    // AddRow leaves CurRow on the last row added, so the cursor is moved back to the first.
    CurRow = 0;
    return GetRowCount();
}

int CDbTextRecordSet::SetPos(int index, CTxt& err) {
    if (index < 0 || index >= GetRowCount()) {
        err.Format("Position %d out of Range (0 ... %d)", index, GetRowCount());
        return -1;
    }
    // When streaming, Reach fails for rows before m_first, which were dropped, and for rows the
    // source never delivers; the message then gives the lowest row index still held.
    if (m_source && !Reach(index)) {
        err.Format("Position %d out of Range (%d ... %d)", index, m_first, GetRowCount());
        return -1;
    }
    CurRow = index;
    return index;
}

int CDbTextRecordSet::First() {
    CurRow = 0;
    return CurRow;
}

int CDbTextRecordSet::Last() {
    CurRow = GetRowCount() - 1;
    return CurRow;
}

int CDbTextRecordSet::Next() {
    const int next = CurRow + 1;
    // Next advances only when the following row exists and, when streaming, Reach could load it;
    // otherwise CurRow stays, so at the last row Next returns the same index.
    if (next < GetRowCount() && (!m_source || Reach(next))) CurRow = next;
    return CurRow;
}

int CDbTextRecordSet::Prev() {
    if (CurRow > 0) --CurRow;
    return CurRow;
}

int CDbTextRecordSet::IsLast() const {
    // With no rows GetRowCount() - 1 is -1, so an empty set with CurRow at -1 counts as at its
    // last row.
    return CurRow >= GetRowCount() - 1 ? 1 : 0;
}

const char* CDbTextRecordSet::GetFieldName(int index) const {
    if (index < 0 || index >= FieldNames.GetSize()) return nullptr;
    return FieldNames.GetAtTxt(index);
}

int CDbTextRecordSet::FindFieldIndex(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < FieldNames.GetSize(); ++i) {
        const char* f = FieldNames.GetAtTxt(i);
        if (f && strcasecmp(f, name) == 0) return i;
    }
    return -1;
}

int CDbTextRecordSet::GetFieldValue(int column, CTxt& out) const {
    // GetRow gives null for rows outside the held window, which a streamed set reports here as not
    // found.
    if (CurRow < 0 || CurRow >= GetRowCount() || !GetRow(CurRow)) {
        out.Format("Record %d not found", CurRow);
        return -1;
    }
    // The length returned is that of the cut value: a column beyond the row's TABs gives 0, not an
    // error.
    Column(GetRow(CurRow), column, out);
    return out.GetLength();
}

int CDbTextRecordSet::GetFieldValueByName(const char* name, CTxt& out) const {
    int index = FindFieldIndex(name);
    if (index < 0) {
        out.Format("Cannot find field %s", name ? name : "");
        return -1;
    }
    return GetFieldValue(index, out);
}

int CDbTextRecordSet::FindRow(const char* field, const char* value) const {
    int index = FindFieldIndex(field);
    if (index < 0) return -1;
    CTxt cell;
    for (int i = 0; i < GetRowCount(); ++i) {
        Column(GetRow(i), index, cell);
        // The cut value, trailing blanks removed, is compared case-insensitively; a null value
        // matches an empty cell, and rows outside a stream's window read as empty cells.
        if (strcasecmp(cell, value ? value : "") == 0) return i;
    }
    return -2;
}

int CDbTextRecordSet::CopyFieldNames(const CDbTextRecordSet& other) {
    // The names are replaced, not appended, so copying twice leaves a single set.
    FieldNames.RemoveAll();
    for (int i = 0; i < other.FieldNames.GetSize(); ++i) AddFieldName(other.FieldNames.GetAtTxt(i));
    return FieldNames.GetSize();
}
