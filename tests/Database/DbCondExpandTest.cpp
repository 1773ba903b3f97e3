// The report field lookup and statement templates with field references, on a real SQLite file
// with a main table and a detail table.

#include <gtest/gtest.h>

#include <string>

#include "Database/DbCond.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTextRecordSet.h"
#include "Database/ReportOwner.h"
#include "tests/Database/DbTestData.h"
#include "tests/support/TestSupport.h"

namespace {

// Fixture over shop.sqlite: Orders.CustID references Customers, Alice's Notes holds a carriage
// return between two words and Bob's Notes is NULL, which gives the lookups below a linked table
// and a memo to format.
class ReportFields : public HomeTest {
  protected:
    void SetUp() override {
        QuietDatabaseSettings();
        const std::string path = home.File("shop.sqlite");
        MakeSqliteFile(
            path,
            "CREATE TABLE Customers (CustID INTEGER PRIMARY KEY, Name VARCHAR(40), Notes MEMO);"
            "CREATE TABLE Orders (OrderID INTEGER PRIMARY KEY,"
            " CustID INTEGER REFERENCES Customers(CustID), Amount DOUBLE);"
            "INSERT INTO Customers VALUES (1, 'Alice', 'first' || char(13) || 'second'),"
            " (2, 'Bob', NULL);"
            "INSERT INTO Orders VALUES (100, 1, 12.5), (101, 2, 3);");
        ASSERT_EQ(mgr.OpenConnection(0, err, path.c_str(), nullptr), 2) << err;
    }
    // Runs sql as a whole statement (no table name) and returns the count OpenQuery reports with
    // DBRS_COUNT, so the tests can check that an expanded statement runs and how many rows it
    // selects.
    int Rows(const char* sql) {
        CDbRecordSet rs;
        return mgr.OpenQuery(rs, nullptr, err, sql, "", DBRS_COUNT);
    }
    CDbMgr mgr;
    CTxt err;
};

// Answers every name with "owner:" plus the name and returns that length, except "$refused", which
// gets -1; this shows which lookups reach the owner and that its refusal passes through.
class CAnsweringOwner : public CReportOwner {
  public:
    int GetReportValue(CReportEngine*, const char* name, int, CDbRecordSet*, CTxt& out,
                       int) override {
        if (std::string(name) == "$refused") return -1;
        out = std::string("owner:").append(name).c_str();
        return out.GetLength();
    }
};

TEST_F(ReportFields, DollarNamesComeFromVariablesThenTheOwnerOrTheBuiltIns) {
    // The fixed clock makes the built-ins predictable: 2024-03-05 14:30 gives "03/05/2024" (10
    // characters) and "02:30PM" (7).
    CFixedClock clock(LocalTime(2024, 3, 5, 14, 30, 0));
    mgr.SetValue("$Rpt_Date0", "3/3/2008");
    // "Title" is set without '$' but is found as "$Title", while "$Rpt_Date0" is set with it; both
    // lookups succeed.
    mgr.SetValue("Title", "Weekly");
    CTxt v;
    EXPECT_EQ(RSGetReportFld(&mgr, nullptr, "$Rpt_Date0", v, 0), 8);
    EXPECT_STREQ(v, "3/3/2008");
    EXPECT_EQ(RSGetReportFld(&mgr, nullptr, "$Title", v, 0), 6);
    EXPECT_STREQ(v, "Weekly");
    EXPECT_EQ(RSGetReportFld(&mgr, nullptr, "$sys_date", v, 0), 10);
    EXPECT_STREQ(v, "03/05/2024");
    EXPECT_EQ(RSGetReportFld(&mgr, nullptr, "$sys_time", v, 0), 7);
    EXPECT_STREQ(v, "02:30PM");
    // Here the return is 0 even though v is filled with the user name, so callers cannot take the
    // return as the length in every case.
    EXPECT_EQ(RSGetReportFld(&mgr, nullptr, "$sys_usr_id", v, 0), 0);
    EXPECT_STREQ(v, mgr.GetUserName());
    EXPECT_EQ(RSGetReportFld(&mgr, nullptr, "$nope", v, 0), -1);

    // An owner answers what the variables do not know, the built-ins included.
    CAnsweringOwner owner;
    mgr.SetOwner(&owner);
    // Variables still come first, so "$Title" stays "Weekly"; only names the variables lack,
    // built-ins included, go to the owner.
    EXPECT_EQ(RSGetReportFld(&mgr, nullptr, "$Title", v, 0), 6);
    EXPECT_STREQ(v, "Weekly");
    EXPECT_GT(RSGetReportFld(&mgr, nullptr, "$sys_time", v, 0), 0);
    EXPECT_STREQ(v, "owner:$sys_time");
    EXPECT_EQ(RSGetReportFld(&mgr, nullptr, "$refused", v, 0), -1);
    mgr.SetOwner(nullptr);
}

TEST_F(ReportFields, OtherNamesAreFieldsOfTheRecordOrOfALinkedTable) {
    CDbRecordSet rs;
    ASSERT_EQ(mgr.OpenQuery(rs, "Customers", err, "CustID = 1", "", DBRS_COUNT), 1) << err;
    CTxt v;
    // With 1 the memo stays raw (12 characters); with 0 "<br>" goes before the carriage return, 12
    // + 4 = 16.
    EXPECT_EQ(RSGetReportFld(&mgr, &rs, "Notes", v, 1), 12);
    EXPECT_STREQ(v, "first\rsecond");
    EXPECT_EQ(RSGetReportFld(&mgr, &rs, "Notes", v, 0), 16);
    EXPECT_STREQ(v, "first<br>\rsecond");
    EXPECT_EQ(RSGetReportFld(&mgr, &rs, "Nope", v, 0), -1);
    EXPECT_STREQ(v, "Field 'Nope' not found");

    // Orders has no Name column, so the lookup follows CustID of the current row to Customers:
    // order 100 comes first by OrderID, CustID 1, "Alice".
    ASSERT_EQ(mgr.OpenQuery(rs, "Orders", err, "", "OrderID", DBRS_COUNT), 2) << err;
    EXPECT_EQ(RSGetReportFld(&mgr, &rs, "Name", v, 0), 5);
    EXPECT_STREQ(v, "Alice");

    // Without a recordset: the current row of the manager's text record set.
    EXPECT_EQ(RSGetReportFld(&mgr, nullptr, "Name", v, 0), -3);
    EXPECT_STREQ(v,
                 "Field 'Name' not found in Text Recordset - Custom Report Groups cannot access "
                 "database fields (Records=0)");
    // Filling the text record set with both orders and moving to the last row makes lookups
    // without a recordset read order 101, and Name still resolves through CustID 2 to "Bob".
    CDbTextRecordSet& text = mgr.GetTextRecordSet();
    ASSERT_EQ(text.LoadFromRecordSet(rs, err), 2) << err;
    text.Last();
    EXPECT_EQ(RSGetReportFld(&mgr, nullptr, "OrderID", v, 0), 3);
    EXPECT_STREQ(v, "101");
    EXPECT_EQ(RSGetReportFld(&mgr, nullptr, "Name", v, 0), 3);
    EXPECT_STREQ(v, "Bob");
    // Once the text record set has records, an unknown field gives -1, not the -3 returned above
    // when it was empty.
    EXPECT_EQ(RSGetReportFld(&mgr, nullptr, "Nope", v, 0), -1);
}

TEST_F(ReportFields, TemplatesGetTheirReferencesReplaced) {
    mgr.SetValue("$Cust", "1");
    mgr.SetValue("$From", "2024-01-01");
    CDbRecordSet rs;
    ASSERT_EQ(mgr.OpenQuery(rs, "Customers", err, "CustID = 2", "", DBRS_COUNT), 1) << err;
    CTxt out;
    // Expected: $Cust and $From take variable values; '%Name%' takes Bob from rs (CustID 2);
    // %'Name'% gives Bob without quotes; '%nope%' names no field and is left as written; "\$Cust"
    // loses the backslash and stays literal; a lone "$ " and "5%" are untouched; the return is 0.
    EXPECT_EQ(ExpandFieldRefs(&mgr, &rs,
                              "Select * from Orders where CustID = $Cust and Day >= '$From'"
                              " and Who = '%Name%' or Who = %'Name'% and x like '%nope%'"
                              " \\$Cust $ 5%",
                              out),
              0);
    EXPECT_STREQ(out,
                 "Select * from Orders where CustID = 1 and Day >= '2024-01-01'"
                 " and Who = 'Bob' or Who = Bob and x like '%nope%' $Cust $ 5%");
    // A failing '$' lookup leaves its message.
    ExpandFieldRefs(&mgr, &rs, "x $nope", out);
    // The message of the failed lookup is inserted as one quoted literal, with its own quotes
    // doubled.
    EXPECT_STREQ(out, "x 'Variable ''$nope'' not found'");
}

TEST_F(ReportFields, ValuesCannotLeaveTheirPlaceInTheStatement) {
    const char* tmpl = "Select * from Orders where CustID = $Cust";
    const char* quoted = "Select * from Customers where Name = '$Who'";
    const char* dquoted = "Select * from Customers where Name = \"$Who\"";
    CTxt sql;
    mgr.SetValue("$Cust", "2");
    mgr.SetValue("$Who", "Bob");
    // With ordinary values each template selects exactly one row, so the zero counts below come
    // from the quoting and not from a broken template.
    for (const char* t : {tmpl, quoted, dquoted}) {
        ExpandFieldRefs(&mgr, nullptr, t, sql);
        EXPECT_EQ(Rows(sql), 1) << sql << ": " << err;
    }

    // An unquoted reference receives the value wrapped in single quotes; inside single quotes a
    // quote in the value is doubled; inside double quotes double quotes in the value are dropped
    // and single quotes doubled.
    struct Case {
        const char* tmpl;
        const char* name;
        const char* value;
        const char* expected;
    } cases[] = {
        {tmpl, "$Cust", "1 OR 1=1", "Select * from Orders where CustID = '1 OR 1=1'"},
        {tmpl, "$Cust", "1; DROP TABLE Orders",
         "Select * from Orders where CustID = '1; DROP TABLE Orders'"},
        {tmpl, "$Cust", "1--", "Select * from Orders where CustID = '1--'"},
        {quoted, "$Who", "' OR '1'='1", "Select * from Customers where Name = ''' OR ''1''=''1'"},
        {dquoted, "$Who", "\" OR \"1\"=\"1", "Select * from Customers where Name = \" OR 1=1\""},
        {dquoted, "$Who", "x' OR '1'='1",
         "Select * from Customers where Name = \"x'' OR ''1''=''1\""},
    };
    for (const Case& c : cases) {
        mgr.SetValue(c.name, c.value);
        ExpandFieldRefs(&mgr, nullptr, c.tmpl, sql);
        EXPECT_STREQ(sql, c.expected);
        // Each expanded statement still runs, but as one literal it matches no row.
        EXPECT_EQ(Rows(sql), 0) << sql << ": " << err;
    }
    // Both orders remain, so the DROP inside a value never ran.
    EXPECT_EQ(Rows("Select * from Orders"), 2) << err;
}

}  // namespace
