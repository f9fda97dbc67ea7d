// Tables private to one connection (core/PrivateTable.h, core/ScratchTable.h)
// on the embedded backend: two stations filling the same scratch table at
// once each see their own rows, the database's table is never touched, and
// the layer's stored forms hold in the private copy.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/PrivateTable.h"
#include "core/ScratchTable.h"
#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/ShopDb.h"

namespace {

std::string Rows(sql::Connection& c, const std::string& text) {
    try {
        sql::Recordset rs = c.Execute(text);
        std::string out;
        for (const auto& row : rs.Rows()) {
            if (!out.empty()) out += ";";
            for (std::size_t i = 0; i < row.size(); ++i)
                out += (i ? "|" : "") + (row[i].IsNull() ? std::string("NULL") : row[i].Text());
        }
        return out;
    } catch (const sql::DbError& e) {
        return std::string("ERR: ") + e.what();
    }
}

class PrivateTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        a_ = fixtures::NewBaseDatabase("private_table");
        b_ = std::make_unique<sql::SqliteConnection>(a_->Properties(), a_->FilePath());
        b_->Open();
        // a third station that uses no private table: it sees the database's
        plain_ = std::make_unique<sql::SqliteConnection>(a_->Properties(), a_->FilePath());
        plain_->Open();
        a_->Execute("Insert into PoBarCode values (7, N'Kept Row', 1.5, 1)");
    }
    std::unique_ptr<sql::SqliteConnection> a_, b_, plain_;
};

TEST_F(PrivateTableTest, TwoConnectionsAtOnceEachSeeOnlyTheirOwnRows) {
    const std::string list = "Select BarCode, Description, Price, R from PoBarCode Order by R desc";
    // kept translations and statements from before the table became private
    EXPECT_EQ(Rows(*a_, list), "7|Kept Row|1.5|1");
    EXPECT_EQ(Rows(*b_, list), "7|Kept Row|1.5|1");
    {
        core::PrivateTable ta(*a_, "PoBarCode");
        core::PrivateTable tb(*b_, "PoBarCode");
        EXPECT_EQ(Rows(*a_, list), "");  // the copy starts empty
        a_->Execute("Insert into PoBarCode values (1001,N'Basmati Rice P',105,1)");
        a_->Execute("Insert into PoBarCode values (1002,N'Fresh Milk Pu',50,2)");
        b_->Execute("Insert into PoBarCode values (2001,N'Green Tea P',75.25,1)");
        EXPECT_EQ(Rows(*a_, list), "1002|Fresh Milk Pu|50|2;1001|Basmati Rice P|105|1");
        EXPECT_EQ(Rows(*b_, list), "2001|Green Tea P|75.25|1");
        EXPECT_EQ(Rows(*plain_, list), "7|Kept Row|1.5|1");
        // the private copy compares text as the database's table does
        EXPECT_EQ(Rows(*a_, "Select BarCode from PoBarCode where description like '% p'"), "1001");
        b_->Execute("delete from PoBarCode");
        EXPECT_EQ(Rows(*a_, "select count(*) from PoBarCode"), "2");
    }
    EXPECT_EQ(Rows(*a_, list), "7|Kept Row|1.5|1");
    EXPECT_EQ(Rows(*b_, list), "7|Kept Row|1.5|1");
    EXPECT_EQ(Rows(*a_, "select count(*) from sqlite_temp_master where name = 'PoBarCode'"), "0");
}

TEST_F(PrivateTableTest, TheCopyKeepsTypesConstraintsAndIndexes) {
    a_->Execute(
        "CREATE TABLE Shelf (BarCode bigint NOT NULL PRIMARY KEY, Made smalldatetime NULL, "
        "Price money NULL, Qty numeric(18, 2) NULL, Note varchar(20) NULL)");
    a_->Execute("CREATE INDEX IX_Shelf_Made ON Shelf (Made)");
    a_->Execute("insert into Shelf values (1, '01/01/2010', 1, 1, 'database')");
    core::PrivateTable t(*a_, "Shelf");
    a_->Execute("insert into Shelf values (11, '01/06/2011', 45.55555, 2.555, 'Tea')");
    a_->Execute("insert into Shelf (BarCode, Made, Price) values (12, '2011-07-02 10:30', 3)");
    EXPECT_EQ(Rows(*a_, "select BarCode, Made, Price, Qty from Shelf order by BarCode"),
              "11|2011-01-06|45.5556|2.56;12|2011-07-02 10:30:00|3|NULL");
    EXPECT_EQ(Rows(*a_,
                   "select BarCode from Shelf where Made between '01/01/2011' and "
                   "'01/31/2011' and Note = 'TEA'"),
              "11");
    EXPECT_EQ(Rows(*a_,
                   "update Shelf set Price = Price / 3 where BarCode = 12 "
                   "select Price from Shelf where BarCode = 12"),
              "1");
    EXPECT_NE(Rows(*a_, "insert into Shelf values (11, NULL, NULL, NULL, NULL)").find("ERR:"),
              std::string::npos);
    EXPECT_EQ(Rows(*a_,
                   "select name from sqlite_temp_master where tbl_name = 'Shelf' and type = "
                   "'index'"),
              "IX_Shelf_Made");
    EXPECT_EQ(Rows(*plain_, "select BarCode, Made from Shelf"), "1|2010-01-01");
}

TEST_F(PrivateTableTest, RollbacksNeverLetTheTextReachTheDatabasesTable) {
    core::PrivateTable t(*a_, "PoBarCode");
    {
        sql::Transaction tx(*a_);
        a_->Execute("Insert into PoBarCode values (1,N'A-100',1,1)");
    }
    EXPECT_EQ(Rows(*a_, "select count(*) from PoBarCode"), "0");
    // made private inside a transaction that is rolled back while in use
    {
        sql::Transaction tx(*b_);
        core::PrivateTable tb(*b_, "PoBarCode");
        b_->Execute("Insert into PoBarCode values (2,N'B-200',2,1)");
        tx.Rollback();
        b_->Execute("Insert into PoBarCode values (3,N'B-300',3,1)");
        EXPECT_EQ(Rows(*b_, "select BarCode from PoBarCode"), "3");
    }
    EXPECT_EQ(Rows(*plain_, "select BarCode from PoBarCode"), "7");
}

// When the copy a rollback took away cannot be made again (a full temporary
// store), the rollback says so and every statement is refused until it can
// be: none of them may reach the database's table under the private name.
TEST_F(PrivateTableTest, ACopyThatCannotBeMadeAgainStopsEveryStatement) {
    struct NoCopies {
        NoCopies() {
            sql::SqliteConnection::SetFaultHook(
                [](std::string_view s) { return s == "private copy" ? 13 : 0; });
        }
        ~NoCopies() { sql::SqliteConnection::SetFaultHook({}); }
    };
    {
        auto noCopies = std::make_unique<NoCopies>();
        b_->BeginTrans();
        // made private inside the transaction: the rollback takes the copy
        core::PrivateTable t(*b_, "PoBarCode");
        b_->Execute("Insert into PoBarCode values (2,N'B-200',2,1)");
        try {
            b_->RollbackTrans();
            ADD_FAILURE() << "the rollback kept quiet about the missing copy";
        } catch (const sql::DbError& e) {
            EXPECT_NE(std::string(e.what()).find("could not be made again"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(b_->TransactionDepth(), 0);
        for (const char* text : {"Insert into PoBarCode values (3,N'B-300',3,1)",
                                 "delete from PoBarCode", "select count(*) from PoBarCode"})
            EXPECT_EQ(Rows(*b_, text).rfind("ERR: The private table", 0), 0u) << text;
        EXPECT_THROW(b_->BeginTrans(), sql::DbError);
        EXPECT_THROW(b_->Stream("select BarCode from PoBarCode"), sql::DbError);
        // once the copy can be made, the connection goes on with it
        noCopies.reset();
        b_->Execute("Insert into PoBarCode values (4,N'B-400',4,1)");
        EXPECT_EQ(Rows(*b_, "select BarCode from PoBarCode"), "4");
    }
    EXPECT_EQ(Rows(*plain_, "select BarCode from PoBarCode"), "7");
}

// The same refusal from a nested transaction's rollback ends that level
// only: the transaction around it stays open with its work.
TEST_F(PrivateTableTest, ARefusedRollbackOfANestedLevelLeavesTheOuterOne) {
    b_->Execute("CREATE TABLE Marks (N int NULL)");
    sql::Transaction outer(*b_);
    b_->Execute("insert into Marks values (1)");
    {
        sql::Transaction middle(*b_);
        core::PrivateTable t(*b_, "PoBarCode");
        b_->Execute("Insert into PoBarCode values (2,N'B-200',2,1)");
        sql::SqliteConnection::SetFaultHook(
            [](std::string_view s) { return s == "private copy" ? 13 : 0; });
        EXPECT_THROW(middle.Rollback(), sql::DbError);
        sql::SqliteConnection::SetFaultHook({});
    }
    EXPECT_EQ(b_->TransactionDepth(), 1);
    outer.Commit();
    EXPECT_EQ(Rows(*plain_, "select N from Marks"), "1");
    EXPECT_EQ(Rows(*plain_, "select BarCode from PoBarCode"), "7");
}

TEST_F(PrivateTableTest, ScratchTablesOfTwoStationsDoNotMeet) {
    // a table of that name left by an older program version stays as it is
    a_->Execute("create table PoTesting (BarCode bigint)");
    a_->Execute("insert into PoTesting values (999)");
    bool ran = false;
    core::WithScratchTable(
        *a_, "PoTesting", "Select BarCode, Price into PoTesting from PoBarCode", [&] {
            core::WithScratchTable(
                *b_, "PoTesting", "Select BarCode, Description into PoTesting from Items", [&] {
                    EXPECT_EQ(Rows(*b_, "select count(*) from PoTesting"), "0");
                    EXPECT_EQ(Rows(*a_, "select BarCode, Price from PoTesting"), "7|1.5");
                    ran = true;
                });
        });
    EXPECT_TRUE(ran);
    EXPECT_EQ(Rows(*plain_, "select * from PoTesting"), "999");
    // without a table of that name in the database, none is left behind
    a_->Execute("drop table PoTesting");
    core::WithScratchTable(*a_, "PoTesting", "Select * into PoTesting from PoBarCode", [&] {
        EXPECT_EQ(Rows(*a_, "select Description from PoTesting"), "Kept Row");
        EXPECT_EQ(Rows(*b_, "select * from PoTesting"), "ERR: no such table: PoTesting");
    });
    EXPECT_EQ(Rows(*a_, "select * from PoTesting"), "ERR: no such table: PoTesting");
}

// A view made private next to the table it reads gives that connection's
// own rows summed as the database's view sums the database's; a view of the
// database reads only the database's table, whatever is private. The same
// on a worker, which may make nothing in the database itself.
TEST_F(PrivateTableTest, AViewMadePrivateReadsTheConnectionsPrivateTable) {
    const std::string sums = "select BookNo, Total from MixInEqual order by BookNo";
    a_->Execute("insert into MixInvoice (BookNo, Total, ACIT) values (5, 40, '-')");
    auto worker = a_->NewWorker();
    ASSERT_NE(worker, nullptr);
    for (sql::Connection* c : {static_cast<sql::Connection*>(b_.get()), worker.get()}) {
        SCOPED_TRACE(c == worker.get() ? "worker" : "station");
        {
            core::PrivateTable table(*c, "MixInvoice");
            c->Execute("insert into MixInvoice (BookNo, Total, ACIT) values (512, 1000, '-')");
            c->Execute("insert into MixInvoice (BookNo, Total, ACIT) values (512, -940, '--')");
            c->Execute("insert into MixInvoice (BookNo, Total, ACIT) values (77, -450, '--')");
            // the database's view: the database's table only
            EXPECT_EQ(Rows(*c, sums), "5|40");
            {
                core::PrivateTable view(*c, "MixInEqual");
                EXPECT_EQ(Rows(*c, sums), "77|-450;512|60");
                EXPECT_EQ(Rows(*c,
                               "Select * from MixInvoice where bookno in ( SELECT BookNo "
                               "FROM MixInEqual WHERE (NOT (Total BETWEEN - 50 AND 50)) ) "
                               "Order by Bookno,Total"),
                          "NULL|NULL|77|-450|--;NULL|NULL|512|-940|--;NULL|NULL|512|1000|-");
                EXPECT_EQ(Rows(*plain_, sums), "5|40");
            }
            EXPECT_EQ(Rows(*c, sums), "5|40");
        }
        EXPECT_EQ(Rows(*c,
                       "select count(*) from sqlite_temp_master where name in ('MixInvoice', "
                       "'MixInEqual')"),
                  "0");
    }
    EXPECT_EQ(Rows(*plain_, "select count(*) from MixInvoice"), "1");
}

}  // namespace
