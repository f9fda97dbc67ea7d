// The upgrade of the counters' till databases: what it adds, that it adds
// nothing twice, that each counter is upgraded whole or not at all, and that
// the run goes on past a counter it cannot reach.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Catalog.h"
#include "core/Connections.h"
#include "core/sql/DbError.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "fixtures/CounterWalks.h"
#include "fixtures/DayClosingShop.h"
#include "fixtures/FailingConnection.h"
#include "rules/BillPost.h"
#include "rules/CounterUpgrade.h"

namespace {

using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using Rows = std::vector<std::string>;

// Builds on the DayClosingShop fixture, whose tills start each test as made by the fixture;
// Snapshot is the yardstick a faulted upgrade is measured against.
class CounterUpgradeTest : public dayclosingtest::DayClosingShop {
  protected:
    // Everything of a till the upgrade may touch, as text.
    Rows Snapshot(sql::Connection& till) {
        // Collects every object's name and type, then BillDetail's columns in colid order prefixed
        // "BillDetail.", then every BillDetail row. A table, view or column left behind, or a
        // value half filled, makes the list differ from the one taken before.
        Rows all = RowsOf(till, "select name, xtype from sysobjects order by name");
        for (auto& r :
             RowsOf(till, "select name from syscolumns where id='BillDetail' order by colid"))
            all.push_back("BillDetail." + r);
        for (auto& r : RowsOf(till, "select * from BillDetail order by BillNo")) all.push_back(r);
        return all;
    }
};

// Till 1 gets item 100 in department 1, named Grocery, so the DepartmentSale view has a name to
// show for the bills that FillDay wrote.
TEST_F(CounterUpgradeTest, AddsTheTableAndColumnsFillsThemAndMakesBothViews) {
    FillDay();
    auto t1 = tills.Open(1);
    t1->Execute(
        "insert into Items (ItemCode, BARCODE, Description, DepartmentID) values ('--', 100, "
        "'Rice', 1)");
    t1->Execute(
        "insert into DepartmentList (DeptID, DepartmentName, Types) values (1, 'Grocery', 1)");
    t1->Close();
    // The counter list "12" is read digit by digit, so counters 1 and 2 are visited in that order,
    // which is why two results are expected.
    rules::day_closing::UpgradeResult r =
        rules::day_closing::UpgradeCounters(Main(), *fixtures::CountersOf(session), "12");
    ASSERT_TRUE(r.AllDone()) << r.Text();
    ASSERT_EQ(r.counters.size(), 2u);
    // The table is reported before its two columns; filled counts the BillDetail lines that were
    // given '-' in Saleid and Free, 12 for counter 1's day.
    EXPECT_EQ(r.counters[0].upgrade.added, (Rows{"SalemanID", "Saleid", "Free"}));
    EXPECT_EQ(r.counters[0].upgrade.filled, 12);
    EXPECT_NE(r.Text().find("Counter 1 (Counter1): upgraded, added SalemanID, Saleid, Free; views "
                            "renewed, 12 lines given '-'."),
              std::string::npos)
        << r.Text();
    // Both tills must end alike: the salesman table with its Saleman column, no line left null or
    // other than '-', and both views carrying their columns.
    for (int n : {1, 2}) {
        auto t = tills.Open(n);
        EXPECT_TRUE(core::HasObject(*t, "SalemanID"));
        EXPECT_TRUE(core::HasColumn(*t, "SalemanID", "Saleman"));
        EXPECT_EQ(RowsOf(*t,
                         "select count(*) from BillDetail where Saleid<>'-' or Free<>'-' or "
                         "Saleid is null or Free is null"),
                  Rows{"0"});
        EXPECT_TRUE(core::HasColumn(*t, "VBillDetail", "Free"));
        EXPECT_TRUE(core::HasColumn(*t, "DepartmentSale", "DepartmentName"));
    }
    // the department sale counts the lines of types 1 and 2 per bill
    auto t = tills.Open(1);
    // Only the bills that have lines of types 1 or 2 appear, each with its total and its
    // department's name from DepartmentList.
    EXPECT_EQ(
        RowsOf(*t, "select BillNo, Total, DepartmentName from DepartmentSale order by BillNo"),
        (Rows{"1|3000|Grocery", "2|1500.4|Grocery", "6|300|Grocery", "12|10000|Grocery"}));
    // The view shows all 12 of counter 1's lines with the filled '-'.
    EXPECT_EQ(RowsOf(*t, "select count(*) from VBillDetail where Saleid='-'"), Rows{"12"});
}

// A second run must find the table and columns already there and keep what the till holds in them,
// while filling only lines written since and remaking a view that has gone.
TEST_F(CounterUpgradeTest, ASecondRunAddsNothingFillsNewLinesAndRenewsTheViews) {
    FillDay();
    ASSERT_TRUE(
        rules::day_closing::UpgradeCounters(Main(), *fixtures::CountersOf(session), "1").AllDone());
    auto t = tills.Open(1);
    // A salesman row, a Saleid set on bill 1 and a dropped view stand for changes a counter makes
    // between runs; each must survive the second run or be put back.
    t->Execute("insert into SalemanID (SaleID, Saleman) values (4, 'Bilal')");
    t->Execute("update BillDetail set Saleid='4' where BillNo=1");
    Bill(*t, 1, 30, kDay, 1, 2, 75);  // a line the counter wrote since, without the two
    t->Execute("drop view DepartmentSale");
    t->Close();
    rules::day_closing::UpgradeResult r =
        rules::day_closing::UpgradeCounters(Main(), *fixtures::CountersOf(session), "1");
    ASSERT_TRUE(r.AllDone()) << r.Text();
    // Nothing is added twice, and filled is 1 because only bill 30's new line lacked the two
    // values.
    EXPECT_TRUE(r.counters[0].upgrade.added.empty());
    EXPECT_EQ(r.counters[0].upgrade.filled, 1);
    EXPECT_NE(r.Text().find("already had the table and columns; views renewed, 1 line given '-'"),
              std::string::npos)
        << r.Text();
    t = tills.Open(1);
    // The salesman and bill 1's Saleid '4' are kept; bill 30 gets '-' in both.
    EXPECT_EQ(RowsOf(*t, "select Saleman from SalemanID"), Rows{"Bilal"});
    EXPECT_EQ(
        RowsOf(*t, "select Saleid, Free from BillDetail where BillNo in (1, 30) order by BillNo"),
        (Rows{"4|-", "-|-"}));
    EXPECT_TRUE(core::HasObject(*t, "DepartmentSale"));
}

// Till 1 is removed so it can't be opened; the run reports it and still goes on to counter 2.
TEST_F(CounterUpgradeTest, GoesOnPastAnUnreachableCounterAndAddressesZeroByThePrefix) {
    tills.Remove(1);
    rules::day_closing::UpgradeResult r =
        rules::day_closing::UpgradeCounters(Main(), *fixtures::CountersOf(session), "12");
    ASSERT_EQ(r.counters.size(), 2u);
    EXPECT_EQ(r.counters[0].visit.state, core::CounterVisit::State::NotReached);
    EXPECT_EQ(r.counters[1].visit.state, core::CounterVisit::State::Done);
    EXPECT_NE(r.Text().find("Counter 1 (Counter1): not reached"), std::string::npos) << r.Text();
    // counter 0 is the host Counter0, like any digit (on this computer)
    tills.Make(0);
    // The list "0" names the host Counter0, just as "1" names Counter1.
    r = rules::day_closing::UpgradeCounters(Main(), *fixtures::CountersOf(session), "0");
    ASSERT_EQ(r.counters.size(), 1u);
    EXPECT_EQ(r.counters[0].visit.host, "Counter0");
    EXPECT_EQ(r.counters[0].visit.state, core::CounterVisit::State::Done) << r.Text();
    // blanks: nothing happens
    r = rules::day_closing::UpgradeCounters(Main(), *fixtures::CountersOf(session), "  ");
    // A list of blanks only sets blankList and visits no counter at all.
    EXPECT_TRUE(r.blankList);
    EXPECT_TRUE(r.counters.empty());
}

// A till without DepartmentList refuses the department view: the table and
// the columns stay with their fill, the other view is made, the refused one
// is named, and Post then takes the counter's bills.
TEST_F(CounterUpgradeTest, ATillWithoutDepartmentListKeepsItsColumnsAndPostTakesItsBills) {
    // Without DepartmentList the DepartmentSale view can't be made on till 1, while its table and
    // columns can still be added and filled.
    FillDay();
    auto t1 = tills.Open(1);
    t1->Execute("drop table DepartmentList");
    t1->Execute(
        "insert into Items (ItemCode, BARCODE, Description, DepartmentID) values ('--', 100, "
        "'Rice', 1)");
    t1->Close();
    rules::day_closing::UpgradeResult r =
        rules::day_closing::UpgradeCounters(Main(), *fixtures::CountersOf(session), "12");
    ASSERT_EQ(r.counters.size(), 2u);
    // AllDone turns false because of the refused view, even though the visit itself ends Done.
    EXPECT_FALSE(r.AllDone());
    EXPECT_EQ(r.counters[0].visit.state, core::CounterVisit::State::Done) << r.Text();
    EXPECT_EQ(r.counters[0].upgrade.added, (Rows{"SalemanID", "Saleid", "Free"}));
    ASSERT_EQ(r.counters[0].upgrade.viewsNotMade.size(), 1u);
    EXPECT_EQ(r.counters[0].upgrade.viewsNotMade[0].view, "DepartmentSale");
    // Counter 2 keeps its DepartmentList, so both of its views are made.
    EXPECT_TRUE(r.counters[1].upgrade.viewsNotMade.empty());
    EXPECT_NE(r.Text().find("Counter 1 (Counter1): upgraded, added SalemanID, Saleid, Free; "
                            "columns kept, 12 lines given '-'.\n  The view DepartmentSale could "
                            "not be made: "),
              std::string::npos)
        << r.Text();
    auto t = tills.Open(1);
    EXPECT_TRUE(core::HasObject(*t, "SalemanID"));
    EXPECT_EQ(RowsOf(*t, "select count(*) from BillDetail where Saleid='-' and Free='-'"),
              Rows{"12"});
    EXPECT_TRUE(core::HasColumn(*t, "VBillDetail", "Free"));
    EXPECT_FALSE(core::HasObject(*t, "DepartmentSale"));
    t->Close();
    // Post no longer sends the operator back to Press IT for this counter
    rules::day_closing::PostResult post = rules::day_closing::PostBills(
        *session.MainConnection, *fixtures::CountersOf(session), "1", kDay);
    // Counter 1 is named alone, so one result is expected; 11 of its bills are posted.
    ASSERT_EQ(post.counters.size(), 1u);
    EXPECT_EQ(post.counters[0].visit.state, core::CounterVisit::State::Done) << post.Text();
    EXPECT_TRUE(post.AllPosted()) << post.Text();
    EXPECT_EQ(post.counters[0].posted, 11) << post.Text();
}

// A fault among the table and the columns leaves the till as it was; a
// fault in a view statement keeps the columns and names the view.
TEST_F(CounterUpgradeTest, AFaultAmongTheColumnsLeavesTheTillAsItWasAndAViewFaultKeepsThem) {
    // k is the number of the statement made to fail; the loop raises k until an upgrade meets no
    // fault, trying each statement of the upgrade in turn.
    FillDay();
    const Rows before = Snapshot(*tills.Open(1));
    int k = 1, viewFaults = 0;
    for (;; ++k) {
        int given = 0;
        // Wraps the opened till connection so that its k-th statement fails; only a connection
        // that opened (CounterConnected == 1) is wrapped, and the opener's reason text is passed
        // on unchanged.
        core::CounterOpener failing = [&](core::CounterAccess& s) {
            const std::string why = core::OpenTillConnectionWithReason(s);
            if (s.CounterConnected == 1) {
                auto f = std::make_unique<fixtures::FailingConnection>(
                    std::move(s.CounterConnection), k);
                s.CounterConnection = std::move(f);
            }
            return why;
        };
        core::CounterAccess counters(session);
        rules::day_closing::UpgradeResult r =
            rules::day_closing::UpgradeCounters(Main(), counters, "1", {}, failing);
        ASSERT_EQ(r.counters.size(), 1u);
        // Count is the number of statements the wrapper received; fewer than k means the fault was
        // never reached and the upgrade ran whole.
        given = static_cast<fixtures::FailingConnection&>(*counters.CounterConnection).Count();
        if (given < k) {  // no fault met: the upgrade ran whole
            EXPECT_EQ(r.counters[0].visit.state, core::CounterVisit::State::Done) << r.Text();
            EXPECT_TRUE(r.AllDone()) << r.Text();
            break;
        }
        // A Failed visit means the fault fell among the table and columns, and the till must match
        // the snapshot taken before any run.
        if (r.counters[0].visit.state == core::CounterVisit::State::Failed) {
            EXPECT_EQ(Snapshot(*tills.Open(1)), before) << "fault at statement " << k;
            continue;
        }
        // Any other outcome must be Done; a fault in a view statement leaves the view named in
        // viewsNotMade while the columns stay added and filled.
        ASSERT_EQ(r.counters[0].visit.state, core::CounterVisit::State::Done);
        if (!r.counters[0].upgrade.viewsNotMade.empty()) {
            ++viewFaults;
            EXPECT_FALSE(r.AllDone());
            EXPECT_NE(r.Text().find("could not be made"), std::string::npos) << r.Text();
            auto t = tills.Open(1);
            EXPECT_TRUE(core::HasColumn(*t, "BillDetail", "Free")) << "fault at statement " << k;
            EXPECT_EQ(RowsOf(*t,
                             "select count(*) from BillDetail where Saleid is null or Free "
                             "is null"),
                      Rows{"0"})
                << "fault at statement " << k;
        }
        // a fault in a catalog look-up reads as "missing": the add then
        // fails or, where the object is missing, it is added
        tills.Make(1);
        FillDay();
    }
    // More than ten statements were faulted in turn before a run finished.
    EXPECT_GT(k, 10);
    EXPECT_EQ(viewFaults, 4);  // each of the four view statements
    // The loop ends on the run that met no fault, so that till holds the added column.
    auto t = tills.Open(1);
    EXPECT_TRUE(core::HasColumn(*t, "BillDetail", "Free"));
}

// The columns of each index of BillMaster named IX_BillMaster_Bill on a till,
// in key order, one row an index ("BillDate,BillNo,Types").
Rows BillKeyIndexesOfTill(sql::Connection& till) {
    sqlite3* db = dynamic_cast<sql::SqliteConnection&>(till).Handle();
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT group_concat(i.name, ',') FROM sqlite_master m, "
                                 "pragma_index_info(m.name) i WHERE m.type = 'index' AND "
                                 "m.tbl_name = 'BillMaster' AND m.name = 'IX_BillMaster_Bill' "
                                 "GROUP BY m.name ORDER BY m.name",
                                 -1, &st, nullptr),
              SQLITE_OK);
    // Each result row is one index of that name, its column names joined by commas; the statement
    // is finalized before returning.
    Rows out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// The key index must exist after the first run and be found, not doubled, on the second, and
// posting must still mark the bills whose lines match by BillNo, Types and BillDate.
TEST_F(CounterUpgradeTest, GivesTheBillsTheKeyIndexOnceAndPostMarksByIt) {
    FillDay();
    {
        auto t = tills.Open(1);
        t->Execute(
            "insert into Items (ItemCode, BARCODE, Description, DepartmentID) values ('--', 100, "
            "'Rice', 1)");
        // Before any upgrade the till has no such index.
        EXPECT_EQ(BillKeyIndexesOfTill(*t), Rows{});
    }
    // Run 0 makes the index; run 1 must leave exactly one with the same three columns.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(rules::day_closing::UpgradeCounters(Main(), *fixtures::CountersOf(session), "1")
                        .AllDone());
        auto t = tills.Open(1);
        EXPECT_EQ(BillKeyIndexesOfTill(*t), Rows{"BillDate,BillNo,Types"});
    }
    // the counters' bills are still marked through it
    const rules::day_closing::PostResult posted = rules::day_closing::PostBills(
        *session.MainConnection, *fixtures::CountersOf(session), "1", kDay);
    // Every posted bill is marked post=1 on the till, and no line of a marked bill, matched by
    // BillNo, Types and BillDate, is left with Post=0.
    ASSERT_TRUE(posted.AllPosted()) << posted.Text();
    auto t = tills.Open(1);
    ASSERT_EQ(posted.counters.size(), 1u);
    EXPECT_GT(posted.counters[0].posted, 0);
    EXPECT_EQ(RowsOf(*t, "select count(*) from BillMaster where post=1"),
              Rows{std::to_string(posted.counters[0].posted)});
    EXPECT_EQ(RowsOf(*t,
                     "select count(*) from BillDetail d where Post=0 and exists (select 1 from "
                     "BillMaster m where m.post=1 and m.BillNo=d.BillNo and m.Types=d.Types and "
                     "m.BillDate=d.BillDate)"),
              Rows{"0"});
}

}  // namespace
