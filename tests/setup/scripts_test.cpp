#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupDb.h"
#include "ShopRows.h"
#include "app/setup/SetupScripts.h"
#include "core/Session.h"
#include "core/sql/DbError.h"

using namespace core::setup;
using namespace setuptest;

namespace {

const Script& S(const char* caption) {
    const Script* s = FindScript(caption);
    if (!s) throw std::runtime_error(std::string("no script ") + caption);
    return *s;
}

// Runs the scripts with these captions in order; each must run through.
void RunScripts(sql::SqliteConnection& c, std::initializer_list<const char*> captions) {
    for (const char* cap : captions) {
        RunResult r = RunScript(c, S(cap));
        ASSERT_FALSE(r.stopped) << cap << ": " << r.stopError.error << "\n"
                                << r.stopError.statement;
    }
}

// A failure a skip script may meet on a re-run or on a new database: a table
// or column that is there already, or a plain drop of something missing.
void ExpectOnlyHarmlessFailures(const Script& s, const RunResult& r, const char* run) {
    EXPECT_FALSE(r.stopped) << run << " run of " << s.caption
                            << " stopped at: " << r.stopError.statement << "\n"
                            << r.stopError.error;
    for (const auto& f : r.skipped) {
        ASSERT_GE(f.step, 0);
        EXPECT_NE(s.statements[f.step].tolerance, Tolerance::None)
            << run << " run of " << s.caption << " skipped a statement that must run:\n"
            << f.statement << "\n"
            << f.error;
    }
}

double Num(sql::Connection& c, const std::string& q) {
    sql::Recordset rs = c.Execute(q);
    if (rs.Eof()) throw std::runtime_error("no row: " + q);
    return rs.Field(0).Number();
}

std::string Text(sql::Connection& c, const std::string& q) {
    sql::Recordset rs = c.Execute(q);
    if (rs.Eof()) throw std::runtime_error("no row: " + q);
    return rs.Field(0).Text();
}

// ---------------------------------------------------------------------------

TEST(SetupScripts, EveryScriptRunsTwiceOnANewDatabaseAndTheSecondRunChangesNothing) {
    auto c = NewBaseDatabase("twice");
    for (const auto& s : AllScripts()) {
        SCOPED_TRACE("script " + s.caption);
        RunResult first = RunScript(*c, s);
        ExpectOnlyHarmlessFailures(s, first, "first");
        std::string afterFirst = Dump(*c);
        RunResult second = RunScript(*c, s);
        ExpectOnlyHarmlessFailures(s, second, "second");
        EXPECT_EQ(afterFirst, Dump(*c));
        // Every statement that may fail because its object is there already
        // does fail the second time: nothing was made twice.
        for (size_t i = 0; i < s.statements.size(); ++i) {
            if (s.statements[i].tolerance != Tolerance::WhenPresent) continue;
            bool failed = false;
            for (const auto& f : second.skipped) failed |= f.step == static_cast<int>(i);
            EXPECT_TRUE(failed) << "ran twice: " << s.statements[i].text;
        }
    }
    for (const char* t :
         {"Customer", "SalemanID", "NicTable", "Parties", "Vouchers", "Stores", "balance2",
          "TempVoucher", "LessTable", "TblArt", "tblColor", "TscSetting", "BillDate"})
        EXPECT_TRUE(HasObject(*c, "table", t)) << t;
    for (const char* v :
         {"PoMasterView", "PurchaseMaster", "PoDetailView", "MultiVouchers", "Balance", "ItemView",
          "DotDepartment", "ProfitReport", "BillDetailProfit"}) {
        EXPECT_TRUE(HasObject(*c, "view", v)) << v;
        EXPECT_NO_THROW(c->Execute(std::string("SELECT * FROM ") + v)) << v;
    }
}

TEST(SetupScripts, ANewDatabaseGetsEveryTableAndViewWithoutQuestions) {
    auto c = NewBaseDatabase("newdb");
    ASSERT_NO_THROW(RunAllSetupScriptsForNewDatabase(*c));
    for (const char* t : {"Customer", "Parties", "Vouchers", "Stores", "LessTable", "TblArt",
                          "TscSetting", "BillDate"})
        EXPECT_TRUE(HasObject(*c, "table", t)) << t;
    for (const char* v :
         {"PoMasterView", "PurchaseMaster", "PoDetailView", "MultiVouchers", "Balance", "ItemView",
          "DotDepartment", "ProfitReport", "BillDetailProfit"})
        EXPECT_TRUE(HasObject(*c, "view", v)) << v;
    EXPECT_EQ(Text(*c, "SELECT Store FROM Stores WHERE StoreCode = 1"), "MainStore");
    // Running it again on the same database is harmless.
    std::string before = Dump(*c);
    ASSERT_NO_THROW(RunAllSetupScriptsForNewDatabase(*c));
    EXPECT_EQ(before, Dump(*c));
}

TEST(SetupScripts, AStopScriptThatCannotRunChangesNothing) {
    // "6" needs Parties: on its own, on the base schema, it fails.
    auto c = NewBaseDatabase("stop6");
    std::string before = Dump(*c);
    RunResult r = RunScript(*c, S("6"));
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.stopError.error.empty());
    EXPECT_EQ(before, Dump(*c));
}

TEST(SetupScripts, ANewDatabaseThatMissesWhatASkipScriptNeedsIsNotReportedAsMade) {
    // Without BillDetail, "Settings" cannot fill the bill columns and "13"
    // cannot make its view: the new database would lack them.
    auto c = NewBaseDatabase("nobills");
    Raw(*c, "DROP TABLE BillDetail");
    try {
        RunAllSetupScriptsForNewDatabase(*c);
        FAIL() << "a new database without BillDetail was made without a word";
    } catch (const sql::DbError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Settings"), std::string::npos) << what;
        EXPECT_NE(what.find("BillDetail"), std::string::npos) << what;
    }
}

// ---------------------------------------------------------------------------
// Stop mode: a failure anywhere leaves the database exactly as it was.

struct StopCase {
    const char* caption;
    // Rows that give the script something to change.
    void (*prepare)(sql::Connection&);
};

void PrepareOrders(sql::Connection& c) {
    AddItems(c);
    AddPurchases(c);
}
void PrepareStock(sql::Connection& c) {
    AddItems(c);
    c.Execute(
        "INSERT INTO StockDetail (sDate, SrNo, BarCode, Types, fQty, avgSale, avgPurchase, Post) "
        "VALUES ('2010-11-15', 1, 1001, 1, 10, 0, 3.5, 0)");
    c.Execute(
        "INSERT INTO StockDetail (sDate, SrNo, BarCode, Types, fQty, avgSale, avgPurchase, Post) "
        "VALUES ('2010-11-20', 2, 1002, 1, 10, 0, 4.25, 0)");
    c.Execute(
        "INSERT INTO StockDetail (sDate, SrNo, BarCode, Types, fQty, avgSale, avgPurchase, Post) "
        "VALUES ('2011-01-05', 3, 1001, 7, -2, 5, 0, 0)");
    c.Execute(
        "INSERT INTO StockDetail (sDate, SrNo, BarCode, Types, fQty, avgSale, avgPurchase, Post) "
        "VALUES ('2011-01-06', 4, 1002, 7, -1, 6, 0, 0)");
}
void PrepareScratch(sql::Connection& c) {
    c.Execute(
        "INSERT INTO TempVoucher (VDate, Narration, DR) VALUES ('2024-01-01', 'ledger line', 5)");
    c.Execute("INSERT INTO balance2 (Account, Acode, Arcode, RCode) VALUES ('Khan', '15', 0, '-')");
    c.Execute("INSERT INTO LessTable (Barcode) VALUES (1001)");
}

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.caption;
}

class StopModeFault : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopModeFault, AFailureAtAnyStatementLeavesTheDatabaseAsItWas) {
    const StopCase& tc = GetParam();
    const Script& s = S(tc.caption);
    ASSERT_EQ(s.mode, ErrorMode::Stop);
    auto base = NewBaseDatabase(std::string("stopbase_") + tc.caption);
    RunScripts(*base, {"Settings", "10", "4", "5", "6", "7"});
    tc.prepare(*base);
    const std::string start = Dump(*base);

    // A clean run on a copy: how many statements it sends, and that it does
    // change the database (so the rollbacks below have something to undo).
    int sent = 0;
    {
        auto c = CopyDatabase(*base, std::string("stopclean_") + tc.caption);
        RunResult r = RunScript(*c, s);
        ASSERT_FALSE(r.stopped) << r.stopError.error << "\n" << r.stopError.statement;
        EXPECT_NE(start, Dump(*c)) << "the script changed nothing";
        sent = r.sent;
    }
    ASSERT_GE(sent, 2);
    for (int k = 0; k < sent; ++k) {
        SCOPED_TRACE("fault at statement " + std::to_string(k));
        auto c = CopyDatabase(*base, std::string("stopfault_") + tc.caption);
        RunOptions o;
        o.beforeSend = [k](int n, std::string& text) {
            if (n == k) text = "SELECT * FROM NoSuchTableInjectedFault";
        };
        RunResult r = RunScript(*c, s, o);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.stopError.sent, k);
        EXPECT_EQ(r.stopError.statement, "SELECT * FROM NoSuchTableInjectedFault");
        EXPECT_EQ(r.sent, k + 1) << "statements ran after the failing one";
        EXPECT_EQ(start, Dump(*c));
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, StopModeFault,
                         ::testing::Values(StopCase{"Setting2", PrepareOrders},
                                           StopCase{"Setting3", PrepareStock},
                                           StopCase{"5", PrepareScratch},
                                           StopCase{"6", PrepareScratch},
                                           StopCase{"7", PrepareScratch}),
                         [](const auto& c) { return std::string("Script_") + c.param.caption; });

// ---------------------------------------------------------------------------
// Skip mode: a failing statement is passed over alone and reported.

TEST(SkipMode, AFailingStatementIsSkippedAloneAndReportedWithTheFirstError) {
    auto c = NewBaseDatabase("skip");
    const Script& s = S("Settings");
    RunOptions o;
    // Statement 11 sets the missing page counts of the orders; it is not
    // marked as failing harmlessly.
    o.beforeSend = [](int n, std::string& text) {
        if (n == 11) text = "Update PoMaster set BillPages=0 where broken syntax";
    };
    RunResult r = RunScript(*c, s, o);
    EXPECT_FALSE(r.stopped);
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(r.skipped[0].step, 11);
    EXPECT_TRUE(HasObject(*c, "table", "SalemanID"));
    EXPECT_TRUE(HasObject(*c, "table", "Customer"));
    EXPECT_TRUE(HasObject(*c, "table", "NicTable"));
    EXPECT_TRUE(HasObject(*c, "view", "PurchaseMaster"));
    std::string report = DescribeRun(s, r);
    EXPECT_NE(report.find("1 of " + std::to_string(r.sent)), std::string::npos) << report;
    EXPECT_NE(report.find(r.skipped[0].error), std::string::npos) << report;
    // The statement itself is in the details, not in the message.
    EXPECT_EQ(report.find("broken syntax"), std::string::npos) << report;
    EXPECT_NE(DescribeRunDetails(s, r).find("broken syntax"), std::string::npos);
}

// A statement marked as failing when its table or column is already there,
// or its view to drop is not, is not reported; an unmarked one is.
TEST(SkipMode, OnlyFailuresOfUnmarkedStatementsAreReported) {
    auto c = NewBaseDatabase("skipclean");
    RunResult r = RunScript(*c, S("8"));
    ASSERT_TRUE(r.Succeeded()) << (r.skipped.empty() ? "" : r.skipped[0].error);
    EXPECT_EQ(DescribeRun(S("8"), r), "");
    RunResult again = RunScript(*c, S("8"));
    EXPECT_EQ(again.skipped.size(), 1u);
    EXPECT_EQ(DescribeRun(S("8"), again), "");
    // "Settings" on a database that has everything: many marked failures,
    // nothing to report.
    RunResult first = RunScript(*c, S("Settings"));
    RunResult second = RunScript(*c, S("Settings"));
    EXPECT_GT(second.skipped.size(), 10u);
    EXPECT_EQ(DescribeRun(S("Settings"), second), "") << second.skipped.front().error;
    EXPECT_EQ(DescribeRunDetails(S("Settings"), second), "");
}

// ---------------------------------------------------------------------------
// "Settings"

TEST(Settings, ACustomerTableWithoutTheTotalsGetsThemAndKeepsItsRows) {
    auto c = NewBaseDatabase("oldcustomer");
    // An older Customer table: the first eighteen columns only.
    {
        Script createOnly = S("Settings");
        createOnly.statements.resize(1);
        RunScript(*c, createOnly);
    }
    ASSERT_TRUE(HasObject(*c, "table", "Customer"));
    c->Execute(
        "INSERT INTO Customer (SupplierID, SupplierName, ContactPerson, Address, Phone, City, "
        "SDate, PaymentBal) "
        "VALUES (15, 'Khan', '-', 'Mall Road', '0', 'Lahore', '2024-01-01', 0)");
    RunResult r = RunScript(*c, S("Settings"));
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(Num(*c, "SELECT COUNT(*) FROM Customer"), 1);
    EXPECT_EQ(Num(*c, "SELECT Dr FROM Customer WHERE SupplierID = 15"), 0);
    EXPECT_EQ(Num(*c, "SELECT Cr FROM Customer WHERE SupplierID = 15"), 0);
    c->Execute("UPDATE Customer SET Dr = 100.4, Cr = 30 WHERE SupplierID = 15");
    EXPECT_EQ(Num(*c, "SELECT Balance FROM Customer WHERE SupplierID = 15"), 70);
}

TEST(Settings, FillsNullsAndMarksOrdersThatGoodsWereReceivedAgainst) {
    auto c = NewBaseDatabase("settingsrows");
    RunScripts(*c, {"Settings", "10"});
    PrepareOrders(*c);
    c->Execute(
        "INSERT INTO PoMaster (PoNo, Types, SupplierId, PoDate) VALUES (51, 1, 1, '2024-02-20')");
    c->Execute("INSERT INTO BillDetail (BarCode, Qty, Price, Types) VALUES (1001, 1, 2, 0)");
    RunResult r = RunScript(*c, S("Settings"));
    EXPECT_FALSE(r.stopped);
    // Order 5 has a note of type 1; order 51's note is of type 3; order 6 has none.
    EXPECT_EQ(Num(*c, "SELECT GrnNo FROM PoMaster WHERE PoNo = 5"), 1);
    EXPECT_NE(Num(*c, "SELECT ISNULL(GrnNo, 0) FROM PoMaster WHERE PoNo = 51"), 1);
    EXPECT_NE(Num(*c, "SELECT ISNULL(GrnNo, 0) FROM PoMaster WHERE PoNo = 6"), 1);
    EXPECT_EQ(Num(*c, "SELECT COUNT(*) FROM PoMaster WHERE BillPages IS NULL"), 0);
    EXPECT_EQ(Num(*c, "SELECT COUNT(*) FROM Purchase WHERE BillPages IS NULL"), 0);
    EXPECT_EQ(Text(*c, "SELECT Saleid FROM BillDetail WHERE BarCode = 1001"), "-");
    EXPECT_EQ(Text(*c, "SELECT Free FROM BillDetail WHERE BarCode = 1001"), "-");
    EXPECT_EQ(Num(*c, "SELECT COUNT(*) FROM ITEMS WHERE Closing IS NULL"), 0);
}

// ---------------------------------------------------------------------------
// "Setting2" and "Setting3"

TEST(Setting2, OrderTotalsComeFromTheNotesThenFromTheLines) {
    auto c = NewBaseDatabase("setting2");
    RunScripts(*c, {"Settings", "10"});
    PrepareOrders(*c);
    // An opening note (type 4) updates the order header of its own type only.
    c->Execute(
        "INSERT INTO PoMaster (PoNo, Types, SupplierId, PoDate) VALUES (8, 4, 1, '2024-02-20')");
    c->Execute(
        "INSERT INTO Purchase (GrnNo, PoNo, SupplierId, Total, Discount, Gst, Less, NetTotal, G, "
        "Types) "
        "VALUES (40001, 8, 1, 70.25, 0, 0, 0, 60.05, 2, 4)");
    core::Session session;
    RunOptions o;
    o.session = &session;
    RunResult r = RunScript(*c, S("Setting2"), o);
    ASSERT_FALSE(r.stopped) << r.stopError.error << "\n" << r.stopError.statement;
    // Order 5 from its note: gross 1000, net 950, book 7, discount the difference.
    EXPECT_DOUBLE_EQ(Num(*c, "SELECT Total FROM PoMaster WHERE PoNo = 5"), 1000);
    EXPECT_DOUBLE_EQ(Num(*c, "SELECT GrandTotal FROM PoMaster WHERE PoNo = 5"), 950);
    EXPECT_DOUBLE_EQ(Num(*c, "SELECT Discount FROM PoMaster WHERE PoNo = 5"), 50);
    EXPECT_DOUBLE_EQ(Num(*c, "SELECT Bookno FROM PoMaster WHERE PoNo = 5"), 7);
    // Order 6 from its lines: 3 x 1.1 + 2 x 5, without the line discount.
    EXPECT_NEAR(Num(*c, "SELECT Total FROM PoMaster WHERE PoNo = 6"), 13.3, 1e-9);
    EXPECT_NEAR(Num(*c, "SELECT GrandTotal FROM PoMaster WHERE PoNo = 6"), 13.3, 1e-9);
    // Order 8 of type 1 has neither; order 8 of type 4 takes its note's totals.
    EXPECT_EQ(Num(*c, "SELECT Total FROM PoMaster WHERE PoNo = 8 AND Types = 1"), 0);
    EXPECT_DOUBLE_EQ(Num(*c, "SELECT Total FROM PoMaster WHERE PoNo = 8 AND Types = 4"), 70.25);
    EXPECT_DOUBLE_EQ(Num(*c, "SELECT GrandTotal FROM PoMaster WHERE PoNo = 8 AND Types = 4"),
                     60.05);
    EXPECT_DOUBLE_EQ(Num(*c, "SELECT Discount FROM PoMaster WHERE PoNo = 8 AND Types = 4"), 10.2);
    // The rows of the last read stay handed over, at the last row.
    EXPECT_TRUE(session.SharedRs.HasField("Pono"));
    EXPECT_FALSE(session.SharedRs.Eof());
}

TEST(Setting2, ANoteWithANullTotalStopsTheScriptAndUndoesEverything) {
    auto c = NewBaseDatabase("setting2null");
    RunScripts(*c, {"Settings", "10"});
    PrepareOrders(*c);
    c->Execute(
        "INSERT INTO Purchase (GrnNo, PoNo, SupplierId, Total, NetTotal, G, Types) "
        "VALUES (40000, 6, 1, 5, NULL, 1, 1)");
    std::string before = Dump(*c);
    RunResult r = RunScript(*c, S("Setting2"));
    EXPECT_TRUE(r.stopped);
    EXPECT_NE(r.stopError.error.find("NetTotal"), std::string::npos) << r.stopError.error;
    EXPECT_EQ(before, Dump(*c));
    EXPECT_NE(DescribeRun(S("Setting2"), r).find("changed nothing"), std::string::npos);
}

TEST(Setting3, SaleRowsTakeTheAverageCostReceivedUpToTheCutOff) {
    auto c = NewBaseDatabase("setting3");
    RunScripts(*c, {"Settings"});
    PrepareStock(*c);
    // A later receipt of 1001 is past the cut-off and must not count; an item
    // received only after it keeps its sale rows as they are.
    c->Execute(
        "INSERT INTO StockDetail (sDate, SrNo, BarCode, Types, fQty, avgSale, avgPurchase, Post) "
        "VALUES ('2010-12-15', 5, 1001, 1, 1, 0, 9, 0)");
    c->Execute(
        "INSERT INTO StockDetail (sDate, SrNo, BarCode, Types, fQty, avgSale, avgPurchase, Post) "
        "VALUES ('2011-02-01', 6, 1006, 1, 1, 0, 2, 0)");
    c->Execute(
        "INSERT INTO StockDetail (sDate, SrNo, BarCode, Types, fQty, avgSale, avgPurchase, Post) "
        "VALUES ('2011-02-02', 7, 1006, 7, -1, 3, 0.5, 0)");
    RunResult r = RunScript(*c, S("Setting3"));
    ASSERT_FALSE(r.stopped) << r.stopError.error << "\n" << r.stopError.statement;
    EXPECT_DOUBLE_EQ(Num(*c, "SELECT avgPurchase FROM StockDetail WHERE SrNo = 3"), 3.5);
    EXPECT_DOUBLE_EQ(Num(*c, "SELECT avgPurchase FROM StockDetail WHERE SrNo = 4"), 4.25);
    EXPECT_DOUBLE_EQ(Num(*c, "SELECT avgPurchase FROM StockDetail WHERE SrNo = 7"), 0.5);
    EXPECT_DOUBLE_EQ(Num(*c, "SELECT avgPurchase FROM StockDetail WHERE SrNo = 5"), 9);
}

// ---------------------------------------------------------------------------
// "4": the accounts rebuilt from the customers

TEST(Setting4, EachCustomerBecomesAnAccountAndOtherAccountsAreGone) {
    auto c = NewBaseDatabase("setting4");
    RunScripts(*c, {"Settings", "4"});
    c->Execute("INSERT INTO Parties (PCode, PNAME) VALUES ('99', 'Not a customer')");
    c->Execute("INSERT INTO Vouchers (VCode, DR, CR, Amount) VALUES (1, 99, 15, 10)");
    const char* ins =
        "INSERT INTO Customer (SupplierID, SupplierName, ContactPerson, Address, Phone, City, "
        "Country, SDate, "
        "PaymentBal, Dr, Cr) VALUES ";
    c->Execute(
        std::string(ins) +
        "(15, '  Khan  ', '-', ' Mall Road ', '0', 'Lahore', 'PK', '2024-01-01', 0, 100, 30)");
    c->Execute(std::string(ins) +
               "(16, 'O''Brien', '-', 'Quay''s End', '0', 'Cork', NULL, '2024-01-01', 0, 0, 12.5)");
    c->Execute(std::string(ins) +
               "(17, 'No totals', '-', 'x', '0', 'y', 'z', '2024-01-01', 0, NULL, 5)");
    core::Session session;
    RunOptions o;
    o.session = &session;
    RunResult r = RunScript(*c, S("4"), o);
    EXPECT_FALSE(r.stopped);
    // Vouchers is there already; the customer whose debit is null cannot be
    // copied: skipped and reported.
    ASSERT_EQ(r.skipped.size(), 2u);
    EXPECT_EQ(S("4").statements[r.skipped[0].step].tolerance, Tolerance::WhenPresent);
    EXPECT_EQ(r.skipped[1].row, 2);
    EXPECT_NE(r.skipped[1].error.find("Dr"), std::string::npos);

    EXPECT_EQ(Num(*c, "SELECT COUNT(*) FROM Parties"), 2);
    EXPECT_EQ(Text(*c, "SELECT PNAME FROM Parties WHERE PCode = '15'"), "Khan");
    EXPECT_EQ(Text(*c, "SELECT ADR2 FROM Parties WHERE PCode = '15'"), "Mall Road");
    EXPECT_EQ(Text(*c, "SELECT CITY FROM Parties WHERE PCode = '15'"), "Lahore");
    EXPECT_EQ(Text(*c, "SELECT Country FROM Parties WHERE PCode = '15'"), "PK");
    EXPECT_EQ(Text(*c, "SELECT Phone FROM Parties WHERE PCode = '15'"), "0");
    EXPECT_EQ(Text(*c, "SELECT Area FROM Parties WHERE PCode = '15'"), "-");
    EXPECT_EQ(Num(*c, "SELECT Balance FROM Parties WHERE PCode = '15'"), 70);
    // Quotes inside the texts are copied as they are.
    EXPECT_EQ(Text(*c, "SELECT PNAME FROM Parties WHERE PCode = '16'"), "O'Brien");
    EXPECT_EQ(Text(*c, "SELECT ADR2 FROM Parties WHERE PCode = '16'"), "Quay's End");
    EXPECT_EQ(Text(*c, "SELECT Country FROM Parties WHERE PCode = '16'"), "");
    EXPECT_DOUBLE_EQ(Num(*c, "SELECT Cr FROM Parties WHERE PCode = '16'"), 12.5);
    // Vouchers keep their rows; the one row of the store list.
    EXPECT_EQ(Num(*c, "SELECT COUNT(*) FROM Vouchers"), 1);
    EXPECT_EQ(Num(*c, "SELECT COUNT(*) FROM Stores"), 1);
    EXPECT_EQ(Text(*c, "SELECT Store FROM Stores"), "MainStore");
    // Handed over: the customers, and the last insert built.
    EXPECT_TRUE(session.SharedRs.HasField("SupplierName"));
    EXPECT_NE(session.SqlText.find("INSERT INTO Parties"), std::string::npos);
}

TEST(Setting4, WithoutACustomerTableTheAccountsAreEmpty) {
    auto c = NewBaseDatabase("setting4nocust");
    RunResult r = RunScript(*c, S("4"));
    EXPECT_FALSE(r.stopped);
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(r.skipped[0].statement, "Select * from Customer");
    EXPECT_EQ(Num(*c, "SELECT COUNT(*) FROM Parties"), 0);
    EXPECT_EQ(Num(*c, "SELECT COUNT(*) FROM Stores"), 1);
    EXPECT_TRUE(HasObject(*c, "view", "MultiVouchers"));
}

// ---------------------------------------------------------------------------
// The scripts that empty tables

TEST(EmptyingScripts, SevenEmptiesTheRateListAndNineTheLabelQueueAndColours) {
    auto c = NewBaseDatabase("emptying");
    RunScripts(*c, {"Settings", "5", "7", "8", "9"});
    c->Execute("INSERT INTO LessTable (Barcode) VALUES (1001)");
    c->Execute("INSERT INTO TblArt (Color, ARTNO, Qty) VALUES ('Red', 'A-1', 3)");
    c->Execute("INSERT INTO tblColor (Color) VALUES ('Red')");
    // The defaults of the article table.
    c->Execute("INSERT INTO TblArt (Qty) VALUES (1)");
    EXPECT_EQ(Text(*c, "SELECT Color FROM TblArt WHERE Qty = 1"), "-");
    EXPECT_EQ(Text(*c, "SELECT ARTNO FROM TblArt WHERE Qty = 1"), "-");
    RunScripts(*c, {"7"});
    EXPECT_EQ(Num(*c, "SELECT COUNT(*) FROM LessTable"), 0);
    RunResult r = RunScript(*c, S("9"));
    EXPECT_FALSE(r.stopped);
    for (const auto& f : r.skipped) ADD_FAILURE() << f.statement << "\n" << f.error;
    EXPECT_EQ(Num(*c, "SELECT COUNT(*) FROM TblArt"), 0);
    EXPECT_EQ(Num(*c, "SELECT COUNT(*) FROM tblColor"), 0);
}

}  // namespace
