/*
 * Implements a cursor over one prepared statement that keeps every fetched row, so it can move
 * back as well as forward. Open prepares and runs the statement, records column info and types,
 * works out the single base table for writes and fetches the first row. The Move methods and IsEOF
 * fetch further rows only when needed, through Ensure and FetchRow. Changes go through a buffer:
 * AddNew or Edit fill m_Buffer, SetValue marks columns in m_Assigned, and Update or Delete build
 * INSERT, UPDATE or DELETE statements whose WHERE clause comes from KeyColumns. m_bAdo selects
 * between two sets of error texts and type mappings.
 */
#include "Database/DbCursor.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Core/DateTime/HLXDateTime.h"
#include "Database/DbField.h"

namespace {

// File-database codes of the failures the cursor itself finds.
constexpr int kNoCurrentRecord = 3021;
constexpr int kUpdateWithoutEdit = 3020;
constexpr int kReadOnly = 3027;
constexpr int kConversion = 3421;

// Word characters are letters, digits, '_' and also '$'.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// The next token of a statement from p: a word (with dots and quoted parts) or one character.
std::string NextToken(const std::string& s, size_t& p) {
    while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
    size_t start = p;
    if (p >= s.size()) return std::string();
    // Any other character is returned alone, such as "(" or ",", and p moves past it.
    if (!IsWordChar(s[p]) && s[p] != '"' && s[p] != '[' && s[p] != '`')
        return std::string(1, s[p++]);
    while (p < s.size()) {
        char c = s[p];
        // A quoted part inside a word is taken whole up to its closing mark, or to the end if it
        // is never closed, so [my table] stays one token.
        if (c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : c;
            size_t end = s.find(close, p + 1);
            p = end == std::string::npos ? s.size() : end + 1;
        } else if (IsWordChar(c) || c == '.') {
            ++p;
        } else {
            break;
        }
    }
    return s.substr(start, p - start);
}

bool IsWord(const std::string& token, const char* word) {
    return strcasecmp(token.c_str(), word) == 0;
}

// The one table a simple "SELECT ... FROM t [WHERE ...] [ORDER BY ...]" reads, as written; ""
// for a join, a list of tables, a grouping or anything else.
std::string BaseTableOf(const std::string& sql) {
    size_t p = 0;
    // Only statements that start with SELECT can have a base table.
    if (!IsWord(NextToken(sql, p), "SELECT")) return std::string();
    int depth = 0;
    char quote = 0;
    for (; p < sql.size(); ++p) {
        char c = sql[p];
        // Text inside single or double quotes is skipped, so a FROM inside a string literal is not
        // matched.
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && (c == 'f' || c == 'F') && (p == 0 || !IsWordChar(sql[p - 1])) &&
                   strncasecmp(sql.c_str() + p, "FROM", 4) == 0 &&
                   (p + 4 >= sql.size() || !IsWordChar(sql[p + 4]))) {
            p += 4;
            std::string table = NextToken(sql, p);
            if (table.empty() ||
                !(IsWordChar(table[0]) || table[0] == '"' || table[0] == '[' || table[0] == '`'))
                return std::string();
            // The token after the table decides. End, ';', WHERE, ORDER, WITH or LIMIT mean one
            // table; a comma, JOIN or alias gives "". "SELECT * FROM t WHERE a=1" gives t, and
            // "SELECT * FROM t, u" gives "".
            std::string next = NextToken(sql, p);
            if (next.empty() || next == ";" || IsWord(next, "WHERE") || IsWord(next, "ORDER") ||
                IsWord(next, "WITH") || IsWord(next, "LIMIT"))
                return table;
            return std::string();
        }
    }
    return std::string();
}

// A name without its quotes ("a", [a], `a`).
std::string Unquoted(const std::string& name) {
    std::string out;
    // Quote characters are dropped wherever they stand, so [a b] becomes a b.
    for (char c : name)
        if (c != '"' && c != '[' && c != ']' && c != '`') out += c;
    return out;
}

std::string Trimmed(const char* text) {
    std::string s = text ? text : "";
    size_t a = s.find_first_not_of(" \t\r\n");
    size_t b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = strtod(s.c_str(), &end);
    // Trailing characters, or a result that is infinite or NaN, make the parse fail.
    return end && *end == '\0' && std::isfinite(out);
}

bool ParseInt(const std::string& s, int64_t& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // errno is cleared so that an out-of-range integer can be told apart from a good one.
    errno = 0;
    long long v = strtoll(s.c_str(), &end, 10);
    if (end && *end == '\0' && errno == 0) {
        out = v;
        return true;
    }
    // Text that is not a plain integer, such as "2.6" or "1e3", is read as a double and rounded to
    // the nearest integer: 3 and 1000. Magnitudes above 9.2e18 are refused, so the result stays
    // within int64.
    double d;
    if (!ParseDouble(s, d) || std::fabs(d) > 9.2e18) return false;
    out = std::llround(d);
    return true;
}

}  // namespace

int CDbCursor::Open(const std::shared_ptr<CSqlConnection>& conn, const std::string& sql,
                    bool isTable, int timeout, CSqlError& err) {
    // The previous statement and its cached rows are released first, so an Open that fails leaves
    // the cursor closed.
    Close();
    if (!conn) {
        err.Set("08003", 0, "Connection is closed");
        return -1;
    }
    // The shared connection is held for the cursor's whole life.
    m_pConn = conn;
    // With isTable, sql is a table name and all its columns are selected.
    std::string text = isTable ? "SELECT * FROM " + sql : sql;
    conn->SetQueryTimeout(timeout);
    m_pStmt = conn->Prepare(text);
    if (!m_pStmt) {
        err = conn->LastError();
        Close();
        return -1;
    }
    if (m_pStmt->Execute() < 0) {
        err = m_pStmt->LastError();
        Close();
        return -1;
    }
    // For SQLite the file-database type mapping is told to use the declared column types.
    bool declared = conn->Engine() == ESqlEngine::SQLite;
    for (int i = 0; i < m_pStmt->ColumnCount(); ++i) {
        const CSqlColumnInfo& c = m_pStmt->Column(i);
        m_Columns.push_back(c);
        m_Types.push_back(m_bAdo ? AdoColumnType(c).type : DaoColumnType(c, declared).type);
    }
    // A table opened by name is its own write target; otherwise BaseTableOf works out the target,
    // and "" makes Update and Delete refuse.
    m_Table = isTable ? sql : BaseTableOf(text);
    m_Pos = 0;
    // A statement with no columns has no rows: the cursor is at its end and the engine cursor is
    // closed.
    if (m_Columns.empty()) {
        m_bEnd = true;
        m_pStmt->CloseCursor();
        return 0;
    }
    // The first row is fetched now, so a fetch error fails Open, and IsEOF right after Open tells
    // whether any row exists.
    if (Ensure(0, err) < 0) {
        Close();
        return -1;
    }
    return 0;
}

void CDbCursor::Close() {
    m_pStmt.reset();
    m_pConn.reset();
    m_Columns.clear();
    m_Types.clear();
    m_Rows.clear();
    m_Deleted.clear();
    m_bEnd = false;
    // -1 is the position before the first row; Move also puts the cursor there when it goes below
    // zero.
    m_Pos = -1;
    m_Table.clear();
    m_bKeyKnown = false;
    m_Key.clear();
    m_bReadOnly = false;
    LeaveEdit();
}

// Returns 1 with one row appended, 0 at the end (after which nothing more is fetched) and -1 on an
// engine error. m_Deleted grows together with m_Rows, so the two always have the same length.
int CDbCursor::FetchRow(CSqlError& err) {
    if (m_bEnd || !m_pStmt) return 0;
    int rc = m_pStmt->Fetch();
    if (rc < 0) {
        err = m_pStmt->LastError();
        return -1;
    }
    if (rc == 0) {
        m_bEnd = true;
        m_pStmt->CloseCursor();  // releases the engine's read lock at once
        return 0;
    }
    std::vector<CSqlValue> row;
    row.reserve(m_Columns.size());
    for (int i = 0; i < FieldCount(); ++i) row.push_back(m_pStmt->GetValue(i));
    m_Rows.push_back(std::move(row));
    m_Deleted.push_back(0);
    return 1;
}

// Fetches until row pos is cached or the result ends. A pos past the last row is not an error;
// callers compare pos with m_Rows.size() themselves.
int CDbCursor::Ensure(int pos, CSqlError& err) {
    while (static_cast<int>(m_Rows.size()) <= pos && !m_bEnd)
        if (FetchRow(err) < 0) return -1;
    return 0;
}

// EOF is a position at or past the cached row count after trying to fetch up to it. An error from
// that fetch is dropped, and the position then simply counts as EOF.
bool CDbCursor::IsEOF() {
    CSqlError e;
    if (m_Pos >= 0) Ensure(m_Pos, e);
    return m_Pos >= static_cast<int>(m_Rows.size());
}

bool CDbCursor::HasCurrent() {
    // While adding or editing, the buffer stands in for the current record.
    if (m_Edit != EEdit::None) return true;
    // A deleted row stays in the cache but is no longer current.
    return !IsBOF() && !IsEOF() && !m_Deleted[m_Pos];
}

// Reads the rest of the result so the count covers every row, including those already cached.
int CDbCursor::CountAll(CSqlError& err) {
    while (!m_bEnd)
        if (FetchRow(err) < 0) return -1;
    return static_cast<int>(m_Rows.size());
}

void CDbCursor::NoCurrentRecord(CSqlError& err) const {
    if (m_bAdo)
        err.Set("24000", kNoCurrentRecord,
                "Either BOF or EOF is True, or the current record has been deleted. Requested "
                "operation requires a current record.");
    else
        err.Set("24000", kNoCurrentRecord, "No current record.");
}

void CDbCursor::LeaveEdit() {
    m_Edit = EEdit::None;
    m_Buffer.clear();
    m_Assigned.clear();
}

// Each move first ends any pending AddNew or Edit without writing it.
int CDbCursor::MoveFirst(CSqlError& err) {
    LeaveEdit();
    if (Ensure(0, err) < 0) return -1;
    if (m_Rows.empty()) {
        NoCurrentRecord(err);
        return -1;
    }
    m_Pos = 0;
    return 0;
}

int CDbCursor::MoveLast(CSqlError& err) {
    LeaveEdit();
    if (CountAll(err) < 0) return -1;
    if (m_Rows.empty()) {
        NoCurrentRecord(err);
        return -1;
    }
    m_Pos = static_cast<int>(m_Rows.size()) - 1;
    return 0;
}

// MoveNext fails only at EOF. From the last row it moves onto EOF and still returns 0.
int CDbCursor::MoveNext(CSqlError& err) {
    LeaveEdit();
    if (IsEOF()) {
        NoCurrentRecord(err);
        return -1;
    }
    ++m_Pos;
    return Ensure(m_Pos, err);
}

int CDbCursor::MovePrev(CSqlError& err) {
    LeaveEdit();
    // From the first row MovePrev moves to -1 and succeeds; it fails only when already before the
    // first row.
    if (m_Pos < 0) {
        NoCurrentRecord(err);
        return -1;
    }
    --m_Pos;
    return 0;
}

int CDbCursor::Move(int n, CSqlError& err) {
    LeaveEdit();
    // Move clamps the target: below 0 it goes to -1, and past the end to m_Rows.size(). With 3
    // rows and the cursor at 1, Move(5) ends at 3 and Move(-4) at -1.
    int pos = m_Pos + n;
    if (pos < 0) {
        m_Pos = -1;
        return 0;
    }
    if (Ensure(pos, err) < 0) return -1;
    m_Pos = pos > static_cast<int>(m_Rows.size()) ? static_cast<int>(m_Rows.size()) : pos;
    return 0;
}

int CDbCursor::GetValue(int i, CDbVariant& out, CSqlError& err) {
    if (i < 0 || i >= FieldCount()) {
        err.Set("07009", 0,
                "Item cannot be found in the collection corresponding to the "
                "requested name or ordinal.");
        return -1;
    }
    const CSqlValue* v;
    // During an edit, values come from the buffer, including values not yet written.
    if (m_Edit != EEdit::None) {
        v = &m_Buffer[i];
    } else {
        if (m_Pos >= 0 && Ensure(m_Pos, err) < 0) return -1;
        if (m_Pos < 0 || m_Pos >= static_cast<int>(m_Rows.size()) || m_Deleted[m_Pos]) {
            NoCurrentRecord(err);
            return -1;
        }
        v = &m_Rows[m_Pos][i];
    }
    out.value = *v;
    // The variant type comes from the column type and the value, by the ADO or the DAO rules.
    out.vt = m_bAdo ? AdoVariantType(m_Types[i], *v) : DaoVariantType(m_Types[i], *v);
    return 0;
}

int CDbCursor::TextToValue(int i, const char* text, CSqlValue& out, CSqlError& err) const {
    // The column's kind decides how the text is parsed. Trimmed drops spaces, tabs and line
    // breaks; text and blob kinds use the raw string instead.
    EDbValueKind kind = m_bAdo ? AdoValueKind(m_Types[i]) : DaoValueKind(m_Types[i]);
    std::string raw = text ? text : "";
    std::string s = Trimmed(text);
    auto mismatch = [&]() {
        err.Set("22018", kConversion, "Data type conversion error.");
        return -1;
    };
    // For kinds other than text and blob, empty or blank text becomes NULL, not 0 and not a
    // conversion error.
    if (kind != EDbValueKind::Text && kind != EDbValueKind::Blob && s.empty()) {
        out = CSqlValue::Null();
        return 0;
    }
    switch (kind) {
        case EDbValueKind::Int: {
            int64_t v;
            if (!ParseInt(s, v)) return mismatch();
            out = CSqlValue::Int(v);
            return 0;
        }
        case EDbValueKind::Float: {
            double d;
            if (!ParseDouble(s, d)) return mismatch();
            out = CSqlValue::Double(d);
            return 0;
        }
        case EDbValueKind::Currency: {
            // Also the "(3.46)" form negative amounts are shown in.
            double d;
            // "(3.46)" is read as -3.46. "()" has only two characters, so it is not taken as a
            // negative amount.
            bool neg = s.size() > 2 && s.front() == '(' && s.back() == ')';
            if (!ParseDouble(neg ? s.substr(1, s.size() - 2) : s, d)) return mismatch();
            out = CSqlValue::Double(neg ? -d : d);
            return 0;
        }
        case EDbValueKind::Bool: {
            if (strcasecmp(s.c_str(), "TRUE") == 0 || strcasecmp(s.c_str(), "YES") == 0 ||
                strcasecmp(s.c_str(), "ON") == 0) {
                out = CSqlValue::Int(1);
                return 0;
            }
            if (strcasecmp(s.c_str(), "FALSE") == 0 || strcasecmp(s.c_str(), "NO") == 0 ||
                strcasecmp(s.c_str(), "OFF") == 0) {
                out = CSqlValue::Int(0);
                return 0;
            }
            double d;
            if (!ParseDouble(s, d)) return mismatch();
            // Any other number is true when nonzero: "2" gives 1 and "0.0" gives 0.
            out = CSqlValue::Int(d != 0 ? 1 : 0);
            return 0;
        }
        case EDbValueKind::Date: {
            CSqlTimestamp ts;
            // ISO text is tried first. Otherwise CHLXDateTime must parse the text and find it
            // filled and valid, or the result is a conversion error.
            if (!CSqlTimestamp::FromIso(s, ts)) {
                CHLXDateTime dt;
                if (dt.SetDT(s.c_str()) != 0 || !dt.IsFilled() || !dt.IsValid()) return mismatch();
                ts = {dt.GetYear(), dt.Month, dt.Day, dt.Hour, dt.Minute, dt.Second};
            }
            // SQLite files keep dates as ISO text; ODBC sources get a timestamp.
            if (m_pConn && m_pConn->Engine() == ESqlEngine::SQLite)
                out = CSqlValue::Text(ts.ToIso());
            else
                out = CSqlValue::Time(ts);
            return 0;
        }
        case EDbValueKind::Blob:
            // The bytes are copied unchanged from the untrimmed text.
            out = CSqlValue::Blob(std::vector<uint8_t>(raw.begin(), raw.end()));
            return 0;
        default:
            out = CSqlValue::Text(raw);
            return 0;
    }
}

int CDbCursor::AddNew(CSqlError& err) {
    LeaveEdit();
    if (m_bReadOnly) {
        err.Set("HY000", kReadOnly, "Cannot update. Database or object is read-only.");
        return -1;
    }
    // One empty value per column. Columns never assigned are left out of the INSERT, so the
    // database supplies their defaults.
    m_Buffer.assign(m_Columns.size(), CSqlValue());
    m_Assigned.assign(m_Columns.size(), 0);
    m_Edit = EEdit::Add;
    return 0;
}

int CDbCursor::Edit(CSqlError& err) {
    LeaveEdit();
    if (m_bReadOnly) {
        err.Set("HY000", kReadOnly, "Cannot update. Database or object is read-only.");
        return -1;
    }
    if (m_Pos >= 0 && Ensure(m_Pos, err) < 0) return -1;
    if (m_Pos < 0 || m_Pos >= static_cast<int>(m_Rows.size()) || m_Deleted[m_Pos]) {
        NoCurrentRecord(err);
        return -1;
    }
    // The buffer starts as a copy of the current row, while m_Rows keeps the original for the
    // WHERE clause of Update.
    m_Buffer = m_Rows[m_Pos];
    m_Assigned.assign(m_Columns.size(), 0);
    m_Edit = EEdit::Edit;
    return 0;
}

int CDbCursor::SetValue(int i, const CSqlValue& v, CSqlError& err) {
    // After an insert (Added) the cursor counts as not editing, so a further SetValue needs a new
    // edit.
    if (m_Edit == EEdit::None || m_Edit == EEdit::Added) {
        if (!m_bAdo) {
            err.Set("HY010", kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
            return -1;
        }
        if (Edit(err) < 0) return -1;  // an ODBC recordset edits the row it is on
    }
    m_Buffer[i] = v;
    // Update writes only the columns marked here, whatever else the buffer holds.
    m_Assigned[i] = 1;
    return 0;
}

void CDbCursor::CancelUpdate() {
    LeaveEdit();
}

int CDbCursor::KeyColumns(std::vector<int>& out, CSqlError& err) {
    // The key is worked out once and cached in m_Key; Close clears it.
    if (!m_bKeyKnown) {
        std::string name = Unquoted(m_Table);
        std::vector<std::string> keys;
        // Primary keys are looked up by the bare name, then by the part after the last dot, then
        // by the lowercase name; the lookup stops once a name returns keys.
        m_pConn->PrimaryKeys(name, keys);
        if (keys.empty() && name.find('.') != std::string::npos)
            m_pConn->PrimaryKeys(name.substr(name.rfind('.') + 1), keys);
        if (keys.empty()) {
            std::string lower = name;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower != name) m_pConn->PrimaryKeys(lower, keys);
        }
        m_Key.clear();
        for (const std::string& k : keys) {
            int idx = -1;
            for (int i = 0; i < FieldCount(); ++i)
                if (strcasecmp(m_Columns[i].name.c_str(), k.c_str()) == 0) idx = i;
            if (idx < 0) {  // a key column not read: all values must do
                m_Key.clear();
                break;
            }
            m_Key.push_back(idx);
        }
        if (m_Key.empty()) {
            // No usable key: every value read that an engine can compare.
            for (int i = 0; i < FieldCount(); ++i) {
                unsigned short flags = m_bAdo ? AdoTypeFlags(m_Types[i]) : DaoTypeFlags(m_Types[i]);
                EDbValueKind kind = m_bAdo ? AdoValueKind(m_Types[i]) : DaoValueKind(m_Types[i]);
                // Long-value columns (DBF_LONG) and blobs are left out of the fallback key.
                if ((flags & DBF_LONG) || kind == EDbValueKind::Blob) continue;
                m_Key.push_back(i);
            }
        }
        m_bKeyKnown = true;
    }
    // With no key column at all, Update of an edit and Delete are refused.
    if (m_Key.empty()) {
        err.Set("HY000", 0, "Insufficient key column information for updating or refreshing.");
        return -1;
    }
    out = m_Key;
    return 0;
}

// A NULL key value gets IS NULL and no marker, because "= NULL" never matches. For key columns
// (id, name) with name NULL this gives id = ? AND name IS NULL, with the names quoted.
std::string CDbCursor::WhereText(const std::vector<int>& key,
                                 const std::vector<CSqlValue>& row) const {
    std::string where;
    for (int k : key) {
        if (!where.empty()) where += " AND ";
        where += CSqlConnection::QuoteIdentifier(m_Columns[k].name);
        where += row[k].IsNull() ? " IS NULL" : " = ?";
    }
    return where;
}

// Binds from marker first onward and skips NULL key values, so the markers line up with WhereText.
int CDbCursor::BindWhere(CSqlStatement& st, int first, const std::vector<int>& key,
                         const std::vector<CSqlValue>& row, CSqlError& err) {
    for (int k : key) {
        if (row[k].IsNull()) continue;
        if (st.Bind(first++, row[k]) < 0) {
            err = st.LastError();
            return -1;
        }
    }
    return 0;
}

int CDbCursor::Update(CSqlError& err) {
    // With m_bAdo, Update with nothing pending does nothing and succeeds; otherwise it is an
    // error.
    if (m_Edit == EEdit::None || m_Edit == EEdit::Added) {
        if (m_bAdo) return 0;  // nothing pending
        err.Set("HY010", kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
        return -1;
    }
    // Without a known base table or connection there is nothing to write to.
    if (m_Table.empty() || !m_pConn) {
        err.Set("HY000", kReadOnly,
                m_bAdo ? "Current Recordset does not support updating. This may be a limitation "
                         "of the provider, or of the selected locktype."
                       : "Cannot update. Database or object is read-only.");
        return -1;
    }
    std::vector<int> cols;
    for (int i = 0; i < FieldCount(); ++i)
        if (m_Assigned[i]) cols.push_back(i);

    std::string sql;
    std::vector<int> key;
    // For AddNew this is an INSERT of the assigned columns; with none assigned it is INSERT ...
    // DEFAULT VALUES.
    if (m_Edit == EEdit::Add) {
        sql = "INSERT INTO " + m_Table;
        if (cols.empty()) {
            sql += " DEFAULT VALUES";
        } else {
            std::string names, marks;
            for (int i : cols) {
                if (!names.empty()) {
                    names += ", ";
                    marks += ", ";
                }
                names += CSqlConnection::QuoteIdentifier(m_Columns[i].name);
                marks += "?";
            }
            sql += " (" + names + ") VALUES (" + marks + ")";
        }
    } else {
        // An Edit with no assigned column writes nothing and just ends the edit.
        if (cols.empty()) {
            LeaveEdit();
            return 0;
        }
        if (KeyColumns(key, err) < 0) return -1;
        sql = "UPDATE " + m_Table + " SET ";
        for (size_t n = 0; n < cols.size(); ++n) {
            if (n) sql += ", ";
            sql += CSqlConnection::QuoteIdentifier(m_Columns[cols[n]].name) + " = ?";
        }
        // The WHERE clause uses the cached original row, not the buffer, so it finds the row as it
        // was read.
        sql += " WHERE " + WhereText(key, m_Rows[m_Pos]);
    }

    std::unique_ptr<CSqlStatement> st = m_pConn->Prepare(sql);
    if (!st) {
        err = m_pConn->LastError();
        return -1;
    }
    // Markers are numbered from 1: first the SET or VALUES values, then the WHERE key values.
    int p = 1;
    for (int i : cols) {
        if (st->Bind(p++, m_Buffer[i]) < 0) {
            err = st->LastError();
            return -1;
        }
    }
    if (m_Edit == EEdit::Edit && BindWhere(*st, p, key, m_Rows[m_Pos], err) < 0) return -1;
    if (st->Execute() < 0) {
        err = st->LastError();
        return -1;
    }
    if (m_Edit == EEdit::Edit) {
        // No affected row means the key no longer matches the stored row. The edit stays pending
        // and -1 is returned.
        if (st->RowsAffected() == 0) {
            err.Set("HY000", 0,
                    "Row cannot be located for updating. Some values may have been "
                    "changed since it was last read.");
            return -1;
        }
        // The cache takes the written values, so later reads see them without fetching again.
        m_Rows[m_Pos] = m_Buffer;
        LeaveEdit();
    } else {
        // The inserted row is not added to m_Rows. The buffer stays current until the next move.
        m_Edit = EEdit::Added;  // the new row stays current until the next move
    }
    return 0;
}

int CDbCursor::Delete(CSqlError& err) {
    // Delete first drops any pending edit.
    LeaveEdit();
    if (m_bReadOnly || m_Table.empty() || !m_pConn) {
        err.Set("HY000", kReadOnly, "Cannot update. Database or object is read-only.");
        return -1;
    }
    if (m_Pos >= 0 && Ensure(m_Pos, err) < 0) return -1;
    if (m_Pos < 0 || m_Pos >= static_cast<int>(m_Rows.size()) || m_Deleted[m_Pos]) {
        NoCurrentRecord(err);
        return -1;
    }
    std::vector<int> key;
    if (KeyColumns(key, err) < 0) return -1;
    const std::vector<CSqlValue>& row = m_Rows[m_Pos];
    std::unique_ptr<CSqlStatement> st =
        m_pConn->Prepare("DELETE FROM " + m_Table + " WHERE " + WhereText(key, row));
    if (!st) {
        err = m_pConn->LastError();
        return -1;
    }
    if (BindWhere(*st, 1, key, row, err) < 0) return -1;
    if (st->Execute() < 0) {
        err = st->LastError();
        return -1;
    }
    // When no row was deleted, the local row is still marked deleted, as the message says, and -1
    // is returned.
    if (st->RowsAffected() == 0) {
        err.Set("HY000", 0,
                "Key value for this row was changed or deleted at the data store. "
                "The local row is now deleted.");
        m_Deleted[m_Pos] = 1;
        return -1;
    }
    // The row stays in the cache with a flag, so other rows keep their positions; GetValue and
    // Edit on it then report no current record.
    m_Deleted[m_Pos] = 1;
    return 0;
}
