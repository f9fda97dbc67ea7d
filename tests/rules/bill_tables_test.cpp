// The counters' bill tables and the office's copies as the transfer reads
// and writes them: the transfer's statements, as it sends them, run against
// a till made from the till schema (and upgraded, as create-till and the
// demo leave it) and an office database made as create-db makes it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sql/DbError.h"
#include "fixtures/DayClosingShop.h"
#include "rules/CounterUpgrade.h"

namespace {

using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using Rows = std::vector<std::string>;

class BillTablesTest : public dayclosingtest::DayClosingShop {
  protected:
    void SetUp() override {
        DayClosingShop::SetUp();
        FillDay();
        till = tills.Open(1);
        sql::Transaction t(*till);
        rules::day_closing::UpgradeTill(*till);
        t.Commit();
        // the till's items as the item send leaves them: an ordinary item,
        // an alias of 1001 and a pack of twelve of 1001
        till->Execute(
            "insert into Items (ItemCode, BARCODE, Description, LongDescription) values ('--', "
            "100, 'Rice', 'Rice')");
        till->Execute(
            "insert into Items (ItemCode, BARCODE, Description, LongDescription) values ('.', 200, "
            "'1001', '1001')");
        till->Execute(
            "insert into Items (ItemCode, BARCODE, Description, LongDescription) values "
            "('Packing', 300, 'Tea box', '1001 12 Tea box')");
    }

    // The header insert of one bill of the till's list, as the transfer
    // builds it: the sign of a return on Total, Cash and Less as they stand.
    void PostHeader(const sql::Recordset& b) {
        const double types = b.Field("Types").Number();
        const double sign = types == 0 || types == 4 ? -1 : 1;
        Main().Execute(
            "INSERT INTO BillMaster   (BillNo, BillDate, BillTime, UserName, CounterID, "
            "ShiftName,  Total,Cash, Less,Types,UserID,Shiftid,CardNo,post)  values( " +
            b.Field("BillNo").Text() + ",'07/05/2011','07/05/2011 10:15:00','" +
            b.Field("UserName").Text() + "'," + b.Field("CounterID").Text() + ",'" +
            b.Field("ShiftName").Text() + "'," +
            sql::FormatNumber(sign * b.Field("Total").Number()) + "," + b.Field("Cash").Text() +
            "," + b.Field("Less").Text() + "," + b.Field("Types").Text() + "," +
            b.Field("UserID").Text() + "," + b.Field("ShiftID").Text() + ",'" +
            b.Field("CardNo").Text() + "',0)");
    }

    std::unique_ptr<sql::Connection> till;
};

TEST_F(BillTablesTest, TheTransferReadsTheUnpostedBillsAndTheirLinesAndWritesTheCopies) {
    // the unposted bills of the day, by number; not 7 May's
    sql::Recordset bills = till->Execute(
        "Select * from BillMasterpost where 1=1  and Billdate ='07/05/2011' Order by Billno ");
    ASSERT_EQ(bills.RecordCount(), 11);
    // bill 4, a return of 120: Total negated, Cash and Less as they stand
    for (; bills.Field("BillNo").Number() != 4; bills.MoveNext()) {
    }
    PostHeader(bills);
    sql::Recordset lines = till->Execute(
        " Select * from v_BillDetail where Post=0 and counterid=1 and Billno=4 and Billdate "
        "='07/05/2011' and Types=0 and Billdate='07/05/2011'");
    ASSERT_EQ(lines.RecordCount(), 1);
    EXPECT_EQ(lines.Text("LongDescription"), "Rice");
    EXPECT_EQ(lines.Text("SaleID"), "-");
    EXPECT_EQ(lines.Text("Free"), "-");
    Main().Execute(
        " INSERT INTO BillDetail  (BillDate, BillNo, BarCode, Qty, Price,Cost, "
        "ItemCode,Types,UserID,shiftid,CounterID,Post,cPrice,iDiscount,Saleid,Free)  values "
        "('07/05/2011',4,100,-1,120,1,'0',0,7,1,1,0,120,0,'" +
        lines.Text("SaleID") + "','" + lines.Text("Free") + "')");
    Main().Execute("delete from BillDate where SaleDate='07/05/2011'");
    Main().Execute("insert into BillDate values('07/05/2011')");
    till->Execute(
        "Update BillMaster set Post=1 Where post=0 and counterid=1 and billno=4 and  "
        "BillDate='07/05/2011' and types=0");
    till->Execute(
        "Update BillDetail set Post=1 where post=0 and counterid=1 and billno=4 and  "
        "BillDate='07/05/2011' and types=0");

    EXPECT_EQ(RowsOf(Main(), "select Total, Cash, Less, post from BillMaster where BillNo=4"),
              Rows{"-120|120|0|0"});
    EXPECT_EQ(RowsOf(Main(), "select Qty, gTotal, ItemCode, Saleid, Free from BillDetail"),
              Rows{"-1|-120|0|-|-"});
    EXPECT_EQ(RowsOf(Main(), "select SaleDate from BillDate"), Rows{"2011-07-05"});
    // the posted bill has left the till's list of unposted bills
    EXPECT_EQ(RowsOf(*till, "select count(*) from BillMasterpost where BillNo=4"), Rows{"0"});
    // a second copy of the same bill is refused with the duplicate-key error
    try {
        PostHeader(bills);
        ADD_FAILURE() << "a bill was copied twice";
    } catch (const sql::DbError& e) {
        EXPECT_EQ(e.Number(), sql::kDuplicateKeyError) << e.what();
    }
    // the same number of another type is another bill
    bills.MoveFirst();
    PostHeader(bills);  // bill 1, type 1
    Main().Execute(
        "INSERT INTO BillMaster   (BillNo, BillDate, CounterID, Total, Types, post) values(1, "
        "'07/05/2011', 1, 5, 6, 0)");
    // the roll-back of a bill: its marks on the till, its copy in the office
    till->Execute(
        "Update BillDetail set Post=0  where billno=4 and counterid=1 and  BillDate='07/05/2011' "
        "and types=0");
    till->Execute(
        "Update BillMaster set Post=0  where billno=4 and counterid=1 and  BillDate='07/05/2011' "
        "and types=0");
    Main().Execute(
        "DELETE FROM BILLMASTER WHERE BILLDATE='07/05/2011' AND BILLNO=4 AND COUNTERID=1 AND "
        "TYPES=0");
    Main().Execute(
        "DELETE FROM BILLDETAIL WHERE BILLDATE='07/05/2011' AND BILLNO=4 AND COUNTERID=1 AND "
        "TYPES=0");
    EXPECT_EQ(RowsOf(*till, "select count(*) from BillMasterpost where BillNo=4"), Rows{"1"});
    EXPECT_EQ(RowsOf(Main(), "select BillNo, Types from BillMaster order by Types"),
              (Rows{"1|1", "1|6"}));
}

TEST_F(BillTablesTest, AliasAndPackLinesAreRewrittenToTheRealItem) {
    till->Execute(
        "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, Types, "
        "UserID, shiftid, CounterID, Post, cPrice, iDiscount) values ('07/05/2011', 40, 300, 6, "
        "10, 8, 'Packing', 4, 7, 1, 1, 0, 10, 0)");
    sql::Recordset line = till->Execute(
        " Select * from v_BillDetail where Post=0 and counterid=1 and Billno=40 and Billdate "
        "='07/05/2011' and Types=4 and Billdate='07/05/2011'");
    ASSERT_EQ(line.RecordCount(), 1);
    EXPECT_EQ(line.Text("LongDescription"), "1001 12 Tea box");
    EXPECT_EQ(line.Text("ItemCode"), "Packing");
    // a return line: its quantity negated in the office
    Main().Execute(
        " INSERT INTO BillDetail  (BillDate, BillNo, BarCode, Qty, Price,Cost, "
        "ItemCode,Types,UserID,shiftid,CounterID,Post,cPrice,iDiscount,Saleid,Free)  values "
        "('07/05/2011',40,300,-6,10,8,'0',4,7,1,1,0,10,0,'-','-')");
    Main().Execute(
        "update BillDetail set ItemCode='NotPacking', BarCode=1001,Qty=-0.5, Price=120, Cost=96 "
        "Where Barcode=300 and BillDate='07/05/2011' and Types=4 and Billno=40 and Qty=-6 and "
        "Price=10 and Cost=8");
    EXPECT_EQ(RowsOf(Main(), "select BarCode, Qty, Price, Cost, ItemCode, gTotal from BillDetail"),
              Rows{"1001|-0.5|120|96|NotPacking|-60"});
    Main().Execute(
        " INSERT INTO BillDetail  (BillDate, BillNo, BarCode, Qty, Price,Cost, "
        "ItemCode,Types,UserID,shiftid,CounterID,Post,cPrice,iDiscount,Saleid,Free)  values "
        "('07/05/2011',41,200,2,55,40,'0',1,7,1,1,0,55,0,'-','-')");
    Main().Execute("Update BillDetail set Barcode=1001 where Barcode=200");
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillDetail where BarCode=1001"), Rows{"2"});
    // a line whose barcode the till's items lack is not delivered
    till->Execute(
        "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Types, CounterID, Post) "
        "values ('07/05/2011', 42, 999, 1, 5, 1, 1, 0)");
    EXPECT_EQ(RowsOf(*till, "select count(*) from v_BillDetail where BillNo=42"), Rows{"0"});
}

}  // namespace
