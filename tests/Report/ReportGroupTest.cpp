// Grouped reports over two linked tables of a real SQLite file: each customer with its orders
// (the detail table refers to the main one), each order with its customer, summaries at each
// change of a break field, and a group condition whose field value holds a quote.

#include <memory>
#include <string>
#include <vector>

#include "Core/Runtime/Ini.h"
#include "Database/DbRecordSet.h"
#include "Platform/Sql/SqlConnection.h"
#include "Report/ReportEngine.h"
#include "tests/Report/ReportTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Orders.OrderCust refers to Customer, the one link the manager must find; the second customer has
// no orders, the fourth customer's name holds a quote, and order 4's item equals the third
// customer's name, which the condition test relies on.
const char* const kShop =
    "CREATE TABLE Customer (CustNo INTEGER PRIMARY KEY, CustName VARCHAR(40),"
    " Region VARCHAR(10));"
    "CREATE TABLE Orders (OrderNo INTEGER PRIMARY KEY,"
    " OrderCust INTEGER REFERENCES Customer(CustNo), Item VARCHAR(20), Amount DOUBLE,"
    " Placed DATETIME);"
    "INSERT INTO Customer VALUES (1, 'Ann', 'East'), (2, 'Bob', 'East'), (3, 'Cid', 'West'),"
    " (4, 'O''Hara', 'West');"
    "INSERT INTO Orders VALUES (1, 1, 'pen', 2.5, '2008-03-03 09:00:00'),"
    " (2, 1, 'ink', 10, '2008-03-04 10:00:00'), (3, 3, 'pad', 4, '2008-03-05 11:00:00'),"
    " (4, 3, 'Cid', 1, '2008-03-06 12:00:00'), (5, 4, 'hat', 7, '2008-03-07 13:00:00');";

class ReportGroupTest : public HomeTest {
  protected:
    void SetUp() override {
        IniWriteTxt("Database", "DbErrBox", "NO");
        const std::string path = home.File("shop.sqlite");
        CSqlError sqlErr;
        {
            std::unique_ptr<CSqlConnection> conn = OpenSQLiteConnection(path, true, sqlErr);
            ASSERT_TRUE(conn) << sqlErr.message;
            ASSERT_GE(conn->Execute(kShop), 0) << conn->LastError().message;
        }
        mgr = std::make_unique<CDbMgr>();
        // The link count must be one, matching the single REFERENCES clause of the schema.
        ASSERT_EQ(mgr->OpenConnection(0, err, path.c_str(), nullptr), 2) << err;
        ASSERT_EQ(mgr->GetLinkCount(), 1);
        engine.Reset(0);
        engine.SetDbMgr(mgr.get());
    }

    // Runs the definition over the rows of table in order; the run's result.
    int RunOver(const char* table, const char* order, const std::string& xml) {
        PlainNode* node = ParseReport(root, xml);
        EXPECT_NE(node, nullptr);
        if (!node) return -100;
        EXPECT_EQ(engine.LoadDefinition(node, err), 0);
        CDbRecordSet rs;
        // An empty filter and the given order; rows are walked in that order, so it decides where
        // break fields change.
        EXPECT_GT(mgr->OpenQuery(rs, table, err, "", order, DBRS_COUNT), 0) << err;
        // Unlike the text-row tests, Run gets the open record set as its main table.
        return engine.Run(&rs, "Reports/shop.fpg", 0, err, 1);
    }
    Lines Written() { return FileLines(home.File("Reports/shop.fpg")); }

    std::unique_ptr<CDbMgr> mgr;
    CReportEngine engine;
    RootPlainNode root;
    CTxt err;
};

const char* const kFont = "<FontDefault size=12 face=\"Courier New\">";

TEST_F(ReportGroupTest, EachCustomerWithItsOrdersAndRegionSummaries) {
    // Ordered by Region then CustNo, the East group ends after the second customer, so "End of
    // East" prints before the first West customer and "End of West" at the end.
    ASSERT_EQ(RunOver("Customer", "Region, CustNo",
                      "<Report Name='Cust'><Head>CUSTOMERS</Head>"
                      "<Summary Break='Region'><Line>End of @Region</Line></Summary>"
                      "<Line>@CustName (@Region)</Line>"
                      "<Group Table='Orders'>"
                      "<Line>  @@Item,Txt-4@@@Amount,Num6.2@ @@Placed,Num12@</Line></Group>"
                      "</Report>"),
              0)
        << err;
    // Txt-4 left-aligns in four columns ("pen "), Num6.2 right-aligns two decimals in six ("
    // 2.50"), and the DATETIME prints as month/day/year; the customer without orders prints only
    // its own line.
    EXPECT_EQ(
        Written(),
        (Lines{kFont, "CUSTOMERS<br>", "Ann (East)<br>", "  pen   2.50 03/03/2008<br>",
               "  ink  10.00 03/04/2008<br>", "Bob (East)<br>", "End of East<br>", "Cid (West)<br>",
               "  pad   4.00 03/05/2008<br>", "  Cid   1.00 03/06/2008<br>", "O'Hara (West)<br>",
               "  hat   7.00 03/07/2008<br>", "End of West<br>", "</font>"}));
}

TEST_F(ReportGroupTest, GroupConditionKeepsAFieldValueOneLiteral) {
    // O'Hara's quote must not end the literal; Cid's order named like him is left out.
    ASSERT_EQ(RunOver("Customer", "CustNo",
                      "<Report Name='Cust'><Line>@CustName</Line>"
                      "<Group Table='Orders' Cond=\"Item &lt;&gt; '@CustName'\">"
                      "<Line>  @Item</Line></Group></Report>"),
              0)
        << err;
    // Order 4 is dropped because its item equals its customer's name; the quoted name stays one
    // literal, so the fourth customer's own order is kept.
    EXPECT_EQ(Written(), (Lines{kFont, "Ann<br>", "  pen<br>", "  ink<br>", "Bob<br>", "Cid<br>",
                                "  pad<br>", "O'Hara<br>", "  hat<br>", "</font>"}));
}

TEST_F(ReportGroupTest, EachOrderWithItsCustomer) {
    // The same link serves the other way: each order, from the detail table, finds its one
    // customer.
    ASSERT_EQ(RunOver("Orders", "OrderNo",
                      "<Report Name='Ord'><Line>@Item</Line>"
                      "<Group Table='Customer'><Line>  for @CustName</Line></Group></Report>"),
              0)
        << err;
    EXPECT_EQ(Written(), (Lines{kFont, "pen<br>", "  for Ann<br>", "ink<br>", "  for Ann<br>",
                                "pad<br>", "  for Cid<br>", "Cid<br>", "  for Cid<br>", "hat<br>",
                                "  for O'Hara<br>", "</font>"}));
}

TEST_F(ReportGroupTest, GroupOverTheSameTableHasNoLink) {
    // A group over the main table itself has no link to follow, so Run fails with -5 and names
    // both tables.
    EXPECT_EQ(
        RunOver("Customer", "CustNo",
                "<Report Name='Cust'><Group Table='Customer'><Line>x</Line></Group></Report>"),
        -5);
    EXPECT_STREQ(err, "Missing link between main table (Customer) and Customer");
}

}  // namespace
