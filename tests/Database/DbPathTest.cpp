// Link paths between tables and the values reached through them, on a real SQLite file with a
// main table, detail tables with foreign keys and a table that refers to two others.

#include <gtest/gtest.h>

#include <string>

#include "Database/DbCond.h"
#include "Database/DbLink.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTextRecordSet.h"
#include "tests/Database/DbTestData.h"
#include "tests/support/TestSupport.h"

namespace {

// Customers and Carriers are only referred to. Orders refers to both, Shipments to Orders and
// Carriers, and Log, which has no primary key, to Customers. Order 102 has NULL in both keys,
// which the empty-key cases below need.
const char* kOrdersSchema =
    "CREATE TABLE Customers (CustID INTEGER PRIMARY KEY, Name VARCHAR(40), Phone CHAR(12));"
    "CREATE TABLE Carriers (CarrierID INTEGER PRIMARY KEY, Carrier VARCHAR(40));"
    "CREATE TABLE Orders (OrderID INTEGER PRIMARY KEY,"
    " CustID INTEGER REFERENCES Customers(CustID),"
    " CarrierID INTEGER REFERENCES Carriers(CarrierID), Amount DOUBLE, Placed DATETIME);"
    "CREATE TABLE Shipments (ShipID INTEGER PRIMARY KEY, OrderID INTEGER REFERENCES"
    " Orders(OrderID), CarrierID INTEGER REFERENCES Carriers(CarrierID), Tracking VARCHAR(20));"
    "CREATE TABLE Log (Note VARCHAR(20), CustID INTEGER REFERENCES Customers(CustID));"
    "INSERT INTO Customers VALUES (1, 'Alice', '5551234'), (2, 'Bob', '5559876');"
    "INSERT INTO Carriers VALUES (7, 'Post');"
    "INSERT INTO Orders VALUES (100, 1, 7, 12.5, '2024-01-15 10:00:00'),"
    " (101, 2, 7, 3, '2024-02-01 09:00:00'), (102, NULL, NULL, 1, '2024-02-02 09:00:00');";

class DbPathFile : public HomeTest {
  protected:
    void SetUp() override {
        QuietDatabaseSettings();
        const std::string path = home.File("orders.sqlite");
        MakeSqliteFile(path, kOrdersSchema);
        // The expected 5 is the number of tables the schema creates.
        ASSERT_EQ(mgr.OpenConnection(0, err, path.c_str(), nullptr), 5) << err;
    }
    // Opens rs on the rows of table matching cond.
    void Open(CDbRecordSet& rs, const char* table, const char* cond) {
        // A failed assertion here returns from Open only, so the calling test goes on with rs as
        // it is.
        ASSERT_GE(mgr.OpenQuery(rs, table, err, cond, "", DBRS_COUNT), 1) << err;
    }
    CDbMgr mgr;
    CTxt err;
};

TEST_F(DbPathFile, FindsTheSameTableADirectLinkOrAThirdTableReferringToBoth) {
    CDbPath path;
    // The result is the number of links in the path. Table names match regardless of case, so
    // 'orders' is the same table: the path has no link, only the key OrderID to start from.
    EXPECT_EQ(FindDbPath(&mgr, "Orders", "orders", path, err), 0);
    EXPECT_EQ(path.GetLinkCount(), 0);
    EXPECT_STREQ(path.FromField->GetName(), "OrderID");
    EXPECT_EQ(path.Target, mgr.FindTable("Orders"));

    // One link: the foreign key Orders.CustID leads straight into Customers.
    ASSERT_EQ(FindDbPath(&mgr, "Orders", "Customers", path, err), 1);
    ASSERT_EQ(path.GetLinkCount(), 1);
    EXPECT_STREQ(path.GetLink(0)->FromField->GetName(), "CustID");
    EXPECT_EQ(path.GetLink(0)->FromTable, mgr.FindTable("Orders"));
    EXPECT_EQ(path.GetLink(0)->ToTable, mgr.FindTable("Customers"));

    // A table without a key starts from its first column.
    ASSERT_EQ(FindDbPath(&mgr, "Log", "Customers", path, err), 1);
    EXPECT_STREQ(path.FromField->GetName(), "Note");

    // Orders refers to both Customers and Carriers: the link into the target comes first.
    ASSERT_EQ(FindDbPath(&mgr, "Customers", "Carriers", path, err), 2);
    // Both links start at Orders, the table that refers to both ends; the second one leads back
    // into the from-table Customers.
    ASSERT_EQ(path.GetLinkCount(), 2);
    EXPECT_EQ(path.GetLink(0)->FromTable, mgr.FindTable("Orders"));
    EXPECT_EQ(path.GetLink(0)->ToTable, mgr.FindTable("Carriers"));
    EXPECT_EQ(path.GetLink(1)->FromTable, mgr.FindTable("Orders"));
    EXPECT_EQ(path.GetLink(1)->ToTable, mgr.FindTable("Customers"));
}

TEST_F(DbPathFile, RefusesMissingTablesAndLinksThatDoNotLeadThere) {
    // A table added by name alone has no fields, which gives the -2 case below.
    mgr.GetOrAddTable("Empty");
    // -1 stands for a table missing on either side, -2 for a from-table with no field to start
    // from, and -4 for tables with no path between them. Each message is compared exactly as
    // written, capitals included.
    struct Case {
        const char* from;
        const char* target;
        int code;
        const char* message;
    } cases[] = {
        {"Nope", "Orders", -1, "FindDbPath: Cannot find From Table 'Nope'"},
        {"Orders", "Nope", -1, "FindDbPath: Cannot find target Table 'Nope'"},
        {"Empty", "Orders", -2, "FindDbPath: Cannot find From Field in 'Empty'"},
        // The target refers to the from-table: no path that way.
        {"Customers", "Orders", -4,
         "FindDBPath: No links found from 'CustID/Customers' to Table 'Orders'"},
        // Orders and Shipments both refer to Carriers, which leads nowhere.
        {"Orders", "Shipments", -4,
         "FindDBPath: No links found from 'OrderID/Orders' to Table 'Shipments'"},
    };
    // A fresh path for each case shows that a refused search leaves no link behind.
    for (const Case& c : cases) {
        CDbPath path;
        EXPECT_EQ(FindDbPath(&mgr, c.from, c.target, path, err), c.code) << c.from;
        EXPECT_STREQ(err, c.message);
        EXPECT_EQ(path.GetLinkCount(), 0);
    }
}

TEST_F(DbPathFile, FetchesAFieldOfALinkedTableForTheCurrentRow) {
    // With this mask the stored 5551234 reads as 555-1234, eight characters, as the phone cases
    // below expect.
    mgr.FindTable("Customers")->FindField("Phone")->SetMask("###\\-####");
    CDbRecordSet rs;
    Open(rs, "Orders", "OrderID >= 100 and OrderID <= 101");
    CTxt v;
    // The result is the length of the text written: 5 for Alice, 4 for Post and 8 for the masked
    // phone. The field name matches regardless of case.
    EXPECT_EQ(GetLinkedFieldValue(&mgr, rs, "Name", v), 5) << v;
    EXPECT_STREQ(v, "Alice");
    EXPECT_EQ(GetLinkedFieldValue(&mgr, rs, "Carrier", v), 4) << v;
    EXPECT_STREQ(v, "Post");
    EXPECT_EQ(GetLinkedFieldValue(&mgr, rs, "phone", v), 8) << v;  // with the linked mask
    EXPECT_STREQ(v, "555-1234");
    // MoveNext returns 0 on success; the second order, 101, belongs to customer 2.
    ASSERT_EQ(rs.MoveNext(err), 0);
    EXPECT_GT(GetLinkedFieldValue(&mgr, rs, "Name", v), 0) << v;
    EXPECT_STREQ(v, "Bob");

    // The same through a text copy of the rows.
    CDbTextRecordSet text;
    // Sorted by OrderID, the three rows are 100, 101 and 102, so positions 0 to 2 of the text copy
    // match them.
    ASSERT_EQ(mgr.OpenQuery(rs, "Orders", err, "", "OrderID", DBRS_COUNT), 3) << err;
    ASSERT_EQ(text.LoadFromRecordSet(rs, err), 3) << err;
    EXPECT_GT(GetLinkedFieldValue(&mgr, text, "Name", v), 0) << v;
    EXPECT_STREQ(v, "Alice");
    // SetPos returns the position it moved to.
    ASSERT_EQ(text.SetPos(1, err), 1);
    EXPECT_GT(GetLinkedFieldValue(&mgr, text, "Phone", v), 0) << v;
    EXPECT_STREQ(v, "555-9876");
    // Row 2 is order 102, whose CustID is NULL, so there is no key to follow.
    ASSERT_EQ(text.SetPos(2, err), 2);
    EXPECT_EQ(GetLinkedFieldValue(&mgr, text, "Name", v), -6);
    EXPECT_STREQ(v, "Keyfield 'CustID' for link is empty");

    // A key that no linked row has: the text form moves to the first row all the same.
    CDbTextRecordSet orphan;
    // Built by hand: column names first, then each row as tab-separated values with a tab after
    // the last. No customer 99 exists.
    orphan.AddFieldName("OrderID");
    orphan.AddFieldName("CustID");
    orphan.AddRow("103\t99\t");
    // Set beforehand to show that the failure overwrites it with the error.
    v = "held";
    EXPECT_EQ(GetLinkedFieldValue(&mgr, orphan, "Name", v), -8);
    EXPECT_STREQ(v, "MoveFirst Error No current record. (3021)");
    CDbRecordSet none;
    // The same key read from a query over no table ends with -2 and a field-read error, rather
    // than the -8 of the text form.
    ASSERT_EQ(
        mgr.OpenQuery(none, nullptr, err, "Select 103 AS OrderID, 99 AS CustID", "", DBRS_COUNT), 1)
        << err;
    EXPECT_EQ(GetLinkedFieldValue(&mgr, none, "Name", v), -2);  // no row to read
    EXPECT_STREQ(v, "GetFieldValueByIdx Error No current record. (3021)");
}

TEST_F(DbPathFile, LinkedValueFailuresSayWhereTheWayEnds) {
    // Order 102 has NULL keys and customer 1 is an ordinary row. The recordset other comes from a
    // query over no table, with a column that no table has.
    CDbRecordSet order, customer, other;
    Open(order, "Orders", "OrderID = 102");
    Open(customer, "Customers", "CustID = 1");
    ASSERT_GE(mgr.OpenQuery(other, nullptr, err, "Select 1 AS Zzz", "", DBRS_COUNT), 1) << err;
    // Codes -1 and -2 leave the text as it was; from -4 on it carries the reason. For -4 that is
    // the message of FindDbPath, since Amount is only in Orders and no path runs from Customers to
    // Orders.
    struct Case {
        CDbRecordSet* rs;
        const char* field;
        int code;
        const char* message;  // null: the text keeps what it held
    } cases[] = {
        {&other, "Name", -1, nullptr},
        {&order, "Nope", -2, nullptr},
        {&customer, "Amount", -4,
         "FindDBPath: No links found from 'CustID/Customers' to Table 'Orders'"},
        // Over Orders to Carriers: the first link's key is a column of Orders, not of the row.
        {&customer, "Carrier", -5, "Field 'CarrierID' not found"},
        {&order, "Name", -6, "Keyfield 'CustID' for link is empty"},
    };
    // Each case starts from the text 'held', so an untouched value can be told from an overwritten
    // one.
    for (const Case& c : cases) {
        CTxt v("held");
        EXPECT_EQ(GetLinkedFieldValue(&mgr, *c.rs, c.field, v), c.code) << c.field;
        EXPECT_STREQ(v, c.message ? c.message : "held") << c.field;
    }
}

TEST_F(DbPathFile, FieldTextsOfTheRecordApplyTheMaskOfTheirColumn) {
    // The mask is set on the table's column, not on the recordset, and both forms below apply it.
    mgr.FindTable("Customers")->FindField("Phone")->SetMask("###\\-####");
    CDbRecordSet rs;
    Open(rs, "Customers", "CustID = 1");
    CTxt v;
    // The name matches regardless of case, and the result is the length of the masked text. A
    // column of another table counts as not found.
    EXPECT_EQ(GetFieldText(&mgr, rs, "PHONE", v), 8);
    EXPECT_STREQ(v, "555-1234");
    EXPECT_EQ(GetFieldText(&mgr, rs, "Name", v), 5);
    EXPECT_STREQ(v, "Alice");
    EXPECT_EQ(GetFieldText(&mgr, rs, "Carrier", v), -1);
    EXPECT_STREQ(v, "Field 'Carrier' not found");

    CDbTextRecordSet text;
    // The text copy holds the one row of customer 1.
    ASSERT_EQ(text.LoadFromRecordSet(rs, err), 1) << err;
    EXPECT_EQ(GetFieldText(&mgr, text, "Phone", v), 8);
    EXPECT_STREQ(v, "555-1234");
    EXPECT_EQ(GetFieldText(&mgr, text, "Carrier", v), -1);
    EXPECT_STREQ(v, "Field 'Carrier' not found");
    // CurRow is set directly, past the single row, to reach the not-found message; SetPos refuses
    // positions out of range.
    text.CurRow = 5;
    EXPECT_EQ(GetFieldText(&mgr, text, "Phone", v), -1);
    EXPECT_STREQ(v, "Record 5 not found");
}

TEST_F(DbPathFile, RecordFieldValuesWithADateFormatAndTheirFailures) {
    CDbRecordSet rs;
    CTxt v;
    // An unopened recordset has no data at all, which gives -3 rather than the -1 of an unknown
    // field.
    EXPECT_EQ(GetRecordFieldValue(rs, "Placed", v, ""), -3);
    EXPECT_STREQ(v, "No data for Field 'Placed'");
    Open(rs, "Orders", "OrderID = 100");
    // The format takes strftime-style conversions. The result is the length, 10 for '2024-01 10',
    // and the name matches regardless of case.
    EXPECT_EQ(GetRecordFieldValue(rs, "placed", v, "%Y-%m %H"), 10);
    EXPECT_STREQ(v, "2024-01 10");
    EXPECT_EQ(GetRecordFieldValue(rs, "Nope", v, ""), -1);
    EXPECT_STREQ(v, "Field 'Nope' not found");
    // No row matches, so the count is 0, and reading a field of the open but empty recordset gives
    // -2.
    ASSERT_EQ(mgr.OpenQuery(rs, "Orders", err, "OrderID = 999", "", DBRS_COUNT), 0) << err;
    EXPECT_EQ(GetRecordFieldValue(rs, "Placed", v, ""), -2);
}

}  // namespace
