// A PostgreSQL server that goes away: the failure must be classed as a lost connection so the
// caller reconnects. This program starts (and stops) a server of its own.

#include <gtest/gtest.h>

#include "Platform/Sql/SqlConnection.h"
#include "tests/support/PgServer.h"

namespace {

TEST(SqlServerLoss, StoppedServerGivesTheConnectionLostClass) {
    CPgServer server;
    ASSERT_TRUE(server.Ok()) << server.Error();
    CSqlError err;
    auto conn = OpenOdbcConnection(server.ConnectionString(), 10, err);
    ASSERT_TRUE(conn) << err.message;
    ASSERT_EQ(conn->Execute("CREATE TABLE T (A INTEGER)"), 0) << conn->LastError().message;
    EXPECT_TRUE(conn->IsAlive());
    auto st = conn->Prepare("SELECT count(*) FROM T");
    ASSERT_TRUE(st);

    ASSERT_TRUE(server.Stop());
    EXPECT_EQ(conn->Execute("INSERT INTO T (A) VALUES (1)"), -1);
    EXPECT_EQ(conn->LastError().Class(), ESqlErrorClass::ConnectionLost)
        << conn->LastError().sqlState << " " << conn->LastError().message;
    EXPECT_EQ(st->Execute(), -1);
    EXPECT_EQ(st->LastError().Class(), ESqlErrorClass::ConnectionLost)
        << st->LastError().sqlState << " " << st->LastError().message;
    EXPECT_FALSE(conn->IsAlive());

    // Nobody listens on the port any more: connecting fails the same way, password masked.
    EXPECT_FALSE(OpenOdbcConnection(server.ConnectionString(), 5, err));
    EXPECT_EQ(err.Class(), ESqlErrorClass::ConnectionLost) << err.sqlState << " " << err.message;
    EXPECT_EQ(err.message.find(server.Password()), std::string::npos) << err.message;
}

}  // namespace
