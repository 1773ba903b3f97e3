// Recordsets on an SQLite file: reading, moving, writing through bound statements, deleting,
// the failures of an update, the owner's notices, the text record set.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "tests/Database/DbTestData.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test starts from a new file built from kShopSchema and opens its own managers on it, so no
// change carries over to the next test.
class DbRecordSetFile : public HomeTest {
  protected:
    void SetUp() override {
        QuietDatabaseSettings();
        path = home.File("shop.sqlite");
        MakeSqliteFile(path, kShopSchema);
    }
    void Open(CDbMgr& mgr) {
        // The expected 3 is the number of tables in kShopSchema, which also creates one view.
        ASSERT_EQ(mgr.OpenConnection(0, err, path.c_str(), nullptr), 3) << err;
    }
    // A value as stored in the file, read without the manager.
    std::string Stored(const std::string& sql) {
        CSqlError e;
        // A second connection, apart from any manager, so the test sees what reached the file.
        auto conn = OpenSQLiteConnection(path, false, e);
        auto st = conn->Prepare(sql);
        if (!st || st->Execute() < 0 || st->Fetch() != 1) return "<none>";
        CSqlValue v = st->GetValue(0);
        return v.IsNull() ? "<null>" : v.AsText();
    }
    // The return code is dropped: on failure the result is whatever error text GetFieldValueByName
    // wrote into v.
    std::string Field(CDbRecordSet& rs, const char* name, const char* fmt = "") {
        CTxt v;
        rs.GetFieldValueByName(name, v, fmt);
        return std::string(v);
    }
    std::string path;
    CTxt err;
};

TEST_F(DbRecordSetFile, CountingIsOnRequestAndMovesFollowTheRows) {
    CDbMgr mgr;
    Open(mgr);
    CDbRecordSet rs;
    // Uncounted: the count is 0, yet the first row is there.
    EXPECT_EQ(mgr.OpenQuery(rs, "Items", err, "", "ItemID, Part", 0), 0) << err;
    // IsOpen and IsEOF answer 1 or 0.
    EXPECT_EQ(rs.IsOpen(), 1);
    EXPECT_EQ(rs.IsEOF(), 0);
    EXPECT_EQ(Field(rs, "Title"), "Report");

    // With DBRS_COUNT the result is the row count. Ordered by ItemID and Part, the rows are Report
    // (10/1), Garden (11/1) and Fence (11/2), and the 12 fields are the columns of Items.
    ASSERT_EQ(mgr.OpenQuery(rs, "Items", err, "", "ItemID, Part", DBRS_COUNT), 3) << err;
    EXPECT_EQ(rs.GetFieldCount(), 12);
    // Positions count from 0, so the last of three rows is position 2.
    EXPECT_EQ(rs.GetPosition(), 0);
    EXPECT_EQ(rs.MoveLast(err), 0);
    EXPECT_EQ(rs.GetPosition(), 2);
    EXPECT_EQ(Field(rs, "Title"), "Fence");
    EXPECT_EQ(rs.IsLast(), 1);
    EXPECT_EQ(rs.MovePrev(err), 0);
    EXPECT_EQ(Field(rs, "Title"), "Garden");
    EXPECT_EQ(rs.MoveTo(2, err), 0);
    EXPECT_EQ(Field(rs, "Title"), "Fence");
    EXPECT_EQ(rs.MoveFirst(err), 0);
    EXPECT_EQ(Field(rs, "Title"), "Report");
    // Past the end the file database has no current row.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rs.MoveNext(err), 0);
    // The three moves from position 0 reach rows 1 and 2 and then step past the end, each still
    // returning 0. Only a fourth move fails, with -3.
    EXPECT_EQ(rs.IsEOF(), 1);
    CTxt v;
    // At the end a field read fails with -1 and puts the reason in v.
    EXPECT_EQ(rs.GetFieldValueByIdx(0, v, ""), -1);
    EXPECT_STREQ(v, "GetFieldValueByIdx Error No current record. (3021)");
    EXPECT_EQ(rs.MoveNext(err), -3);
    EXPECT_STREQ(err, "MoveNext Error No current record. (3021)");

    // An empty result counts 0 and starts at the end. A field lookup by name there fails with a
    // longer message than the one for an unknown field further down.
    EXPECT_EQ(mgr.OpenQuery(rs, "Items", err, "ItemID = 99", "", DBRS_COUNT), 0);
    EXPECT_EQ(rs.IsEOF(), 1);
    EXPECT_EQ(rs.GetFieldValueByName("Title", v, ""), -1);
    EXPECT_STREQ(v, "GetFieldValueByName: Missing data in recordset - Cannot find field Title");

    // An unknown table returns -1, and rs is left closed. err joins the driver's message and the
    // generated statement with CR LF.
    EXPECT_EQ(mgr.OpenQuery(rs, "NoSuch", err, "", "", 0), -1);
    EXPECT_STREQ(err, "no such table: NoSuch (1)\r\nSQL: Select * From NoSuch");
    EXPECT_EQ(rs.IsOpen(), 0);
}

TEST_F(DbRecordSetFile, ValuesReadAsTextByColumnType) {
    CDbMgr mgr;
    Open(mgr);
    CDbRecordSet rs;
    ASSERT_EQ(mgr.OpenQuery(rs, "Items", err, "", "ItemID, Part", DBRS_COUNT), 3) << err;
    // DB_DATE_TIME_FORMAT gives date and time; an empty format falls back to the date format of
    // the settings.
    EXPECT_EQ(Field(rs, "Start", DB_DATE_TIME_FORMAT), "03/03/2008 09:00:00");
    EXPECT_EQ(Field(rs, "Start"), "03/03/2008");  // the setting's date format
    // Single and double values come in exponent form. Currency is rounded to two places with a
    // negative amount in parentheses, so -3.456 reads (3.46). A yes/no column reads TRUE, a byte
    // shows in hex, and a binary column shows as a fixed text instead of its bytes.
    EXPECT_EQ(Field(rs, "Rate"), "2.500000e-01");
    EXPECT_EQ(Field(rs, "Price"), "(3.46)");
    EXPECT_EQ(Field(rs, "Done"), "TRUE");
    EXPECT_EQ(Field(rs, "Code"), "0x05");
    EXPECT_EQ(Field(rs, "Pic"), "Object Type17");
    CTxt v;
    EXPECT_EQ(rs.GetFieldValueByName("nosuch", v, ""), -1);
    EXPECT_STREQ(v, "Cannot find field nosuch");
    // GetFieldName returns the name's length, 5 for Title. Index 12 equals the field count and is
    // out of range. FindFieldIndex matches regardless of case.
    EXPECT_EQ(rs.GetFieldName(3, v), 5);
    EXPECT_STREQ(v, "Title");
    EXPECT_EQ(rs.GetFieldName(12, v), -1);
    EXPECT_EQ(rs.FindFieldIndex("TITLE"), 3);

    CHLXDateTime dt;
    // GetDate packs the date as yyyymmdd and GetTime packs the time as hhmmss, so 09:00:00 reads
    // 90000.
    EXPECT_EQ(rs.GetFieldDate("Start", dt, v), 0);
    EXPECT_EQ(dt.GetDate(), 20080303);
    EXPECT_EQ(dt.GetTime(), 90000);

    // Row text: every value, line breaks and tabs escaped, each followed by the separator.
    CTxt row;
    // NULL fields give empty text, the line break in Notes is written as backslash-n, and a
    // separator follows the last field too.
    rs.GetRecordText(row, '|');
    EXPECT_STREQ(row,
                 "10|1|1|Report|line1\\nline2|03/03/2008 09:00:00|2.500000e-01|(3.46)|TRUE|"
                 "Object Type17|1.500000e+00|0x05|");
    // On Fence the stored start is 'garbage'. GetFieldDate still returns 0, but it writes the
    // reason into v and leaves dt empty, so callers check those rather than the code.
    rs.MoveLast(err);
    EXPECT_EQ(rs.GetFieldDate("Start", dt, v), 0);
    EXPECT_STREQ(v, "Field 'Start' has invalid Date in 'garbage'");
    EXPECT_EQ(dt.IsEmpty(), 1);
    row = "";
    // 'garbage' is shown as stored, the tab inside Notes is escaped, and the six NULL fields after
    // it are empty.
    rs.GetRecordText(row, '\t');
    EXPECT_STREQ(row, "11\t2\t2\tFence\ta\\tb\tgarbage\t\t\t\t\t\t\t");
}

TEST_F(DbRecordSetFile, AddedRowsAreWrittenWithConvertedValues) {
    CDbMgr mgr;
    Open(mgr);
    CDbRecordSet rs;
    // With flags 0 the result is 0 rather than a row count, and the recordset is tied to the
    // manager's Events table.
    ASSERT_EQ(rs.OpenTableForAdd(&mgr, "Events", 0, err), 0) << err;
    EXPECT_EQ(rs.GetTable(), mgr.FindTable("Events"));
    ASSERT_EQ(rs.AddNew(err), 0) << err;
    EXPECT_EQ(rs.GetEditMode(), CDbRecordSet::EditAdd);
    // The values go by index in column order: User, Category, Start, Duration_Sec, Rate. The date
    // is given month first.
    const char* values[] = {"ann", "Work", "3/3/2008 09:00:00", "3600", "12.5"};
    for (int i = 0; i < 5; ++i) ASSERT_EQ(rs.SetFieldValue(i, values[i], err), 0) << err;
    // Update with 1 as its first argument also notifies the manager's owner, as the owner test
    // shows; afterwards the edit mode is EditDone.
    ASSERT_EQ(rs.Update(1, err), 0) << err;
    EXPECT_EQ(rs.GetEditMode(), CDbRecordSet::EditDone);
    // Dates are stored as ISO text, numbers as numbers.
    EXPECT_EQ(Stored("SELECT Start FROM Events"), "2008-03-03 09:00:00");
    EXPECT_EQ(Stored("SELECT typeof(Duration_Sec) || typeof(Rate) FROM Events"), "integerreal");
    // The recordset still shows the added row after Update.
    EXPECT_EQ(Field(rs, "Start", DB_DATE_TIME_FORMAT), "03/03/2008 09:00:00");

    // Fields left unset stay NULL; text that is no number or date is refused.
    ASSERT_EQ(rs.AddNew(err), 0);
    ASSERT_EQ(rs.SetFieldValue("User", "bob", err), 0);
    // Text that is no number is refused for the integer Duration_Sec, with the conversion error
    // and its code.
    EXPECT_EQ(rs.SetFieldValue(3, "abc", err), -1);
    EXPECT_STREQ(err,
                 "SetFieldValue: Field=Duration_Sec, Val=abc, Error Data type conversion "
                 "error. (3421)");
    // Month 13 is no date, so Start is refused as well.
    EXPECT_EQ(rs.SetFieldValue(2, "13/45/2008", err), -1);
    // Index 9 is past the last of the five columns, which is index 4.
    EXPECT_EQ(rs.SetFieldValue(9, "x", err), -1);
    EXPECT_STREQ(err, "SetFieldValue: Field Index 9 out of Range (Max 4)");
    EXPECT_EQ(rs.SetFieldValue("Nope", "x", err), -1);
    EXPECT_STREQ(err, "Cannot find field 'Nope'");
    // The refused values leave their fields unset, so only User is written, and Start and Rate
    // stay NULL.
    ASSERT_EQ(rs.Update(1, err), 0) << err;
    EXPECT_EQ(Stored("SELECT count(*) FROM Events WHERE User = 'bob' AND Start IS NULL AND "
                     "Rate IS NULL"),
              "1");

    CDbRecordSet other;
    // Both refusals return -1; the second message names the table that was asked for.
    EXPECT_EQ(other.OpenTableForAdd(&mgr, "Nowhere", 0, err), -1);
    EXPECT_STREQ(err, "Unknown Table Nowhere");
    EXPECT_EQ(other.OpenTableForAdd(nullptr, "Events", 0, err), -1);
    EXPECT_STREQ(err, "OpenTableForAdd: RS is unattached (Events)");
}

TEST_F(DbRecordSetFile, EditsUpdateTheRowByItsKeyAndMarkRealChanges) {
    CDbMgr mgr;
    Open(mgr);
    CDbRecordSet rs;
    // ItemID 11 has two rows, parts 1 and 2. Sorted by Part, the recordset starts on Garden.
    ASSERT_EQ(mgr.OpenQuery(rs, "Items", err, "ItemID = 11", "Part", DBRS_COUNT), 2) << err;
    // A file database changes a row only between Edit and Update.
    EXPECT_EQ(rs.SetFieldValue("Title", "x", err), -1);
    EXPECT_STREQ(err,
                 "SetFieldValue: Field=Title, Val=x, Error Update or CancelUpdate without "
                 "AddNew or Edit. (3020)");
    // Changes are compared with the value read: text regardless of case and numbers by value, so
    // neither of the next two counts as a change.
    ASSERT_EQ(rs.Edit(err), 0);
    ASSERT_EQ(rs.SetFieldValue("Title", "GARDEN", err), 0);  // equal but for case
    EXPECT_EQ(rs.IsFieldChanged(3), 0);
    ASSERT_EQ(rs.SetFieldValue("Amount", "-2.75", err), 0);  // the same number
    EXPECT_EQ(rs.IsFieldChanged(10), 0);
    // The parenthesised form reads as -4.5, which differs from the stored 12.5.
    ASSERT_EQ(rs.SetFieldValue("Price", "(4.50)", err), 0);
    EXPECT_EQ(rs.IsFieldChanged(7), 1);
    // Notes of this row is already NULL, yet setting it NULL marks it changed. SetFieldChanged
    // then takes the mark away and returns 0.
    ASSERT_EQ(rs.SetFieldNull("Notes", err), 0);
    EXPECT_EQ(rs.IsFieldChanged(4), 1);
    EXPECT_EQ(rs.SetFieldChanged(4, 0), 0);
    // Update writes only to the row with ItemID 11 and Part 1; Fence, with the same ItemID, keeps
    // its title.
    ASSERT_EQ(rs.Update(0, err), 0) << err;
    EXPECT_EQ(Stored("SELECT Title || '/' || Price FROM Items WHERE ItemID = 11 AND Part = 1"),
              "GARDEN/-4.5");
    EXPECT_EQ(Stored("SELECT Title FROM Items WHERE ItemID = 11 AND Part = 2"), "Fence");
    EXPECT_EQ(Field(rs, "Price"), "(4.50)");

    // A table without key: the row is found by all the values read.
    ASSERT_EQ(mgr.ExecuteSQL("INSERT INTO Events VALUES ('a', 'X', NULL, 1, 0.5), "
                             "('b', 'X', NULL, 2, 0.5)",
                             err),
              0);
    // The two rows differ only in User, and both have a NULL Start. Row b is still found and
    // changed, while a keeps X.
    ASSERT_EQ(mgr.OpenQuery(rs, "Events", err, "User = 'b'", "", DBRS_COUNT), 1);
    ASSERT_EQ(rs.Edit(err), 0);
    ASSERT_EQ(rs.SetFieldValue("Category", "Y", err), 0);
    ASSERT_EQ(rs.Update(0, err), 0) << err;
    EXPECT_EQ(Stored("SELECT group_concat(User || Category, ',') FROM Events"), "aX,bY");
}

TEST_F(DbRecordSetFile, DeleteRsNeedsAConditionOrAll) {
    CDbMgr mgr;
    Open(mgr);
    // A missing table gives -1, and an empty condition is refused with -2 unless the last argument
    // is 1.
    EXPECT_EQ(mgr.DeleteRS("", err, "ID = 1", 0), -1);
    EXPECT_STREQ(err, "DeleteRS: Table is missing");
    EXPECT_EQ(mgr.DeleteRS("Items", err, "", 0), -2);
    EXPECT_STREQ(err, "DeleteRS: Condition is missing");
    EXPECT_EQ(Stored("SELECT count(*) FROM Items"), "3");
    // The result is the number of rows deleted: both parts of ItemID 11.
    EXPECT_EQ(mgr.DeleteRS("Items", err, "ItemID = 11", 0), 2) << err;
    EXPECT_EQ(Stored("SELECT count(*) FROM Items"), "1");
    // A condition the database rejects also gives -1, the same code as a missing table.
    EXPECT_EQ(mgr.DeleteRS("Items", err, "NoColumn = 1", 0), -1);
    // With the last argument 1 and no condition, every remaining row is deleted, and the one row
    // left is counted.
    EXPECT_EQ(mgr.DeleteRS("Items", err, "", 1), 1) << err;
    EXPECT_EQ(Stored("SELECT count(*) FROM Items"), "0");
}

TEST_F(DbRecordSetFile, FailedUpdatesExplainThemselvesAndCloseTheRecordset) {
    // The scripted host records each message box instead of showing it, and DbErrBox YES replaces
    // the NO written by SetUp.
    CScriptedUiHost host;
    IniWriteTxt("Database", "DbErrBox", "YES");
    CDbMgr mgr;
    Open(mgr);
    CDbRecordSet rs;
    ASSERT_EQ(rs.OpenTableForAdd(&mgr, "Items", 0, err), 0) << err;
    ASSERT_EQ(rs.AddNew(err), 0);
    rs.SetFieldValue("ItemID", "20", err);
    rs.SetFieldValue("Part", "1", err);
    // No category 9 exists, so the insert breaks the foreign key of CatID. The spaces around 9 are
    // gone in the message below.
    rs.SetFieldValue("CatID", " 9 ", err);  // no such category
    // The failure returns -3. err starts with an explanation naming the reference table and its
    // link field, followed by the driver's error.
    EXPECT_EQ(rs.Update(1, err), -3);
    EXPECT_EQ(std::string(err).rfind(
                  "TRYING TO ADD VALUE '9' TO TABLE Items - WHICH IS NOT FOUND IN REFERENCE TABLE "
                  "Cats\r\n\r\n(LinkField=ID)\r\nErr=Update Tab=Items, Error FOREIGN KEY "
                  "constraint failed",
                  0),
              0u)
        << err;
    // A failed update closes the recordset and ends the edit. One box repeats the error under a
    // fixed heading, and nothing reached the file.
    EXPECT_EQ(rs.IsOpen(), 0);
    EXPECT_EQ(rs.GetEditMode(), CDbRecordSet::EditNone);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Database Message");
    EXPECT_EQ(host.boxes[0].text, "Database Update Error:\r\n" + std::string(err));
    EXPECT_EQ(Stored("SELECT count(*) FROM Items"), "3");

    // The recordset was closed, so it is opened again. A duplicate ID breaks the primary key, and
    // err starts directly with the driver's error, without the reference explanation.
    ASSERT_EQ(rs.OpenTableForAdd(&mgr, "Cats", 0, err), 0) << err;
    ASSERT_EQ(rs.AddNew(err), 0);
    rs.SetFieldValue("ID", "1", err);
    rs.SetFieldValue("Name", "Again", err);
    EXPECT_EQ(rs.Update(1, err), -3);
    EXPECT_EQ(std::string(err).rfind("Update Tab=Cats, Error UNIQUE constraint failed: Cats.ID", 0),
              0u)
        << err;
}

// Each notice is recorded as its code letter, a colon and the Name column of the row the recordset
// holds at that moment.
class ChangeOwner : public CReportOwner {
  public:
    int OnRecordChange(CDbMgr* mgr, char code, CDbRecordSet* rs) override {
        (void)mgr;
        CTxt v;
        rs->GetFieldValueByName("Name", v, "");
        seen.push_back(std::string(1, code) + ":" + std::string(v));
        return 0;
    }
    std::vector<std::string> seen;
};

TEST_F(DbRecordSetFile, OwnerHearsOfAddsUpdatesAndDeletes) {
    ChangeOwner owner;
    CDbMgr mgr;
    Open(mgr);
    mgr.SetOwner(&owner);
    ASSERT_EQ(mgr.ExecuteSQL("DELETE FROM Items", err), 0);  // nothing refers to the categories
    CDbRecordSet rs;
    // With DBRS_COUNT the result is the two categories of the schema.
    ASSERT_EQ(rs.OpenTableForAdd(&mgr, "Cats", DBRS_COUNT, err), 2) << err;
    rs.AddNew(err);
    rs.SetFieldValue("ID", "3", err);
    rs.SetFieldValue("Name", "Play", err);
    ASSERT_EQ(rs.Update(1, err), 0) << err;
    // The first row is Work, category 1. It is renamed Job with a notice, then Work again without
    // one.
    rs.MoveFirst(err);
    rs.Edit(err);
    rs.SetFieldValue("Name", "Job", err);
    ASSERT_EQ(rs.Update(1, err), 0) << err;
    rs.Edit(err);
    rs.SetFieldValue("Name", "Work", err);
    ASSERT_EQ(rs.Update(0, err), 0) << err;  // no notice asked for
    // The delete notice carries Work, the name written by the unannounced update.
    ASSERT_EQ(rs.Delete(err), 0) << err;     // announced before the row goes
    EXPECT_EQ(owner.seen, (std::vector<std::string>{"A:Play", "U:Job", "D:Work"}));
    EXPECT_EQ(Stored("SELECT group_concat(Name) FROM Cats"), "Home,Play");

    // With BrennSw1 the updates are not announced; deletes still are.
    IniWriteTxt("Database", "BrennSw1", "YES");
    // A second manager is opened after the setting is written, and the list is cleared so that
    // only its notices count. Row ID 2 is Home, renamed House.
    CDbMgr quiet;
    Open(quiet);
    quiet.SetOwner(&owner);
    owner.seen.clear();
    ASSERT_EQ(quiet.OpenQuery(rs, "Cats", err, "ID = 2", "", DBRS_COUNT), 1);
    rs.Edit(err);
    rs.SetFieldValue("Name", "House", err);
    ASSERT_EQ(rs.Update(1, err), 0);
    ASSERT_EQ(rs.Delete(err), 0);
    EXPECT_EQ(owner.seen, (std::vector<std::string>{"D:House"}));
}

TEST_F(DbRecordSetFile, TextRecordSetKeepsTheRowsAsText) {
    CDbMgr mgr;
    Open(mgr);
    CDbRecordSet rs;
    // With no table name the statement is given in full; the text copy still takes Items as its
    // table name.
    ASSERT_EQ(mgr.OpenQuery(rs, nullptr, err, "SELECT ItemID, Title, Notes FROM Items",
                            "ItemID, Part", DBRS_COUNT),
              3);
    // The manager hands out a text record set of its own by reference.
    CDbTextRecordSet& text = mgr.GetTextRecordSet();
    ASSERT_EQ(text.LoadFromRecordSet(rs, err), 3) << err;
    EXPECT_STREQ(text.TableName, "Items");
    EXPECT_EQ(text.GetFieldCount(), 3);
    // Each row is kept as one line of tab-separated values with a tab after the last, and a tab
    // inside a value is written as backslash-t. Loading leaves the current row at 0.
    EXPECT_STREQ(text.GetRow(2), "11\tFence\ta\\tb\t");
    EXPECT_EQ(text.CurRow, 0);
    CTxt v;
    // The name lookup ignores case and returns the length of the value, 6 for Report.
    EXPECT_EQ(text.GetFieldValueByName("title", v), 6);
    EXPECT_STREQ(v, "Report");
    // Next returns the new position and does not move past the last row.
    EXPECT_EQ(text.Next(), 1);
    EXPECT_EQ(text.Next(), 2);
    EXPECT_EQ(text.Next(), 2);  // stays on the last row
    EXPECT_EQ(text.IsLast(), 1);
    EXPECT_EQ(text.GetFieldValue(1, v), 5);
    EXPECT_STREQ(v, "Fence");
    // FindRow compares regardless of case and returns the row index. It returns -2 when no row
    // matches and -1 for an unknown column.
    EXPECT_EQ(text.FindRow("Title", "GARDEN"), 1);
    EXPECT_EQ(text.FindRow("Title", "Nope"), -2);
    EXPECT_EQ(text.FindRow("Nope", "x"), -1);
    // Three rows allow positions 0 to 2; the message names 3, the row count, as the end of the
    // range.
    EXPECT_EQ(text.SetPos(3, err), -1);
    EXPECT_STREQ(err, "Position 3 out of Range (0 ... 3)");
    EXPECT_EQ(text.GetFieldValueByName("Nope", v), -1);
    EXPECT_STREQ(v, "Cannot find field Nope");
    // Clear drops the rows, leaving the current row at -1, but keeps the column names; ClearAll
    // drops those as well.
    text.Clear();
    EXPECT_EQ(text.GetFieldValue(0, v), -1);
    EXPECT_STREQ(v, "Record -1 not found");
    EXPECT_EQ(text.GetFieldCount(), 3);
    text.ClearAll();
    EXPECT_EQ(text.GetFieldCount(), 0);
}

}  // namespace
