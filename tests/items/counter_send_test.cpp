// Sending the item list to the counters' tills, the department discount, the
// stock copy and the till check, on a shop database and till databases of
// counters 1 and 2 in a data folder of their own (counter 3 has none: it
// cannot be reached).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ItemTestShop.h"
#include "core/Connections.h"
#include "core/SchemaScripts.h"
#include "core/Settings.h"
#include "core/sql/DataSources.h"
#include "core/sql/DbError.h"
#include "core/ui/Clock.h"
#include "core/ui/LockWait.h"
#include "fixtures/CounterWalks.h"
#include "fixtures/FailingConnection.h"
#include "fixtures/Rows.h"
#include "fixtures/Shop.h"
#include "fixtures/TempFolder.h"
#include "rules/CounterSend.h"
#include "rules/DepartmentDiscount.h"

namespace {

const QDate kToday(2011, 7, 15);

class CounterSendTest : public itemtest::ItemWindowTest {
  protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        folder = std::make_unique<fixtures::TempFolder>("counters");
        settings.emplace(core::Settings::Defaults(folder->Path().string()));
        session.settings = &*settings;
        session.DbServerName = "Office";
        session.DbName = "Shop";

        // Departments: branch 1 with types above 0 go to the counters' list.
        fixtures::Shop(*db)
            .AddDepartment({.id = 5,
                            .name = "Hidden",
                            .types = 0,
                            .margin = 3,
                            .branch = 1,
                            .status = 1,
                            .discount = 0})
            .AddDepartment({.id = 6,
                            .name = "Other branch",
                            .types = 1,
                            .margin = 3,
                            .branch = 2,
                            .status = 1,
                            .discount = 0});
        // Items: changed today, earlier this month, last month, last year
        // (on the rate list), a price-0 item with a discount of its own.
        AddItem(100, "Rice", 40, 55);
        Exec("update items set Less=5, ItemDate='07/15/2011', iDiscount=3 where barcode=100");
        AddItem(101, "Sugar", 20, 25);
        Exec("update items set ItemDate='07/01/2011' where barcode=101");
        AddItem(102, "Salt", 5, 7, 4);
        Exec("update items set ItemDate='06/30/2011' where barcode=102");
        AddItem(103, "Oil", 100, 120, 4);
        Exec("update items set ItemDate='01/02/2010', Less=2 where barcode=103");
        Exec("insert into LessTable (Barcode) values (103)");
        AddItem(104, "Free sample", 1, 0);
        Exec("update items set ItemDate='07/15/2011', iDiscount=10 where barcode=104");
        // Pack items: a good one of item 100, one of a missing item, one
        // with divisor 0.
        AddItem(200, "100 6 Rice Pack", 1, 1);
        AddItem(201, "999 6 Ghost Pack", 1, 1);
        AddItem(202, "100 0 Zero Pack", 1, 1);
        Exec(
            "update items set ItemCode='Packing', ItemDate='01/01/2010' where barcode in "
            "(200,201,202)");
        // Credit customers and users.
        Exec("insert into CrUsers (DepartmentID, DepartmentName) values (1, 'Khan')");
        Exec("insert into CrUsers (DepartmentID, DepartmentName) values (2, 'O''Brien')");
        Exec(
            "insert into UserMaster (UserId, UserName, UserPassword, Admin, Inventory, Sale, POS, "
            "Floats) values (7, N'Ali', 'pw7', 0, 1, 1, 1, 0)");
        Exec(
            "insert into UserMaster (UserId, UserName, UserPassword, Admin, Inventory, Sale, POS, "
            "Floats) values (8, N'Sara', 'it''s', 1, 1, 1, 1, 1)");
        for (int n : {1, 2}) MakeTill(n);
    }

    sql::ConnectionProperties TillProps(int n, const std::string& catalogPrefix = "Till") {
        session.CurrentCounter = std::to_string(n);
        session.CounterHost = "Counter" + std::to_string(n);
        return catalogPrefix == "Till" ? core::TillProperties(session)
                                       : core::StockProperties(session);
    }

    // A till as create-till makes it, holding what an earlier send left:
    // old rows of items 100 and 201, a customer, a user, a new item, a bill.
    void MakeTill(int n, const std::string& catalogPrefix = "Till") {
        const sql::DataSources sources(settings->DataSourceConfig());
        const std::string file = sources.DatabaseFile(TillProps(n, catalogPrefix));
        for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(file + end);
        auto c = sources.MakeCreating(TillProps(n, catalogPrefix));
        c->Open();
        core::RunScriptFolder(*c, std::string(BACKOFFICE_SCHEMA_DIR) + "/till");
        c->Execute(
            "insert into Items (ItemCode, BARCODE, Description, Price, Cost, LongDescription) "
            "values ('--', 100, 'Old rice', 1, 1, 'Old rice')");
        c->Execute(
            "insert into Items (ItemCode, BARCODE, Description, Price, Cost, LongDescription) "
            "values ('Packing', 201, 'Ghost', 77, 66, '999 6 Ghost Pack')");
        c->Execute("insert into Department values (9, 'Gone', 0, 0)");
        c->Execute("insert into UserMaster (UserId, UserName) values (99, 'Gone')");
        c->Execute("insert into NewItems (BarCode, Price) values (5, 3)");
        c->Execute("insert into TempBill2 (BarCode, Qty, Price, Less) values (100, 1, 50, 0)");
        c->Execute(
            "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Cost, Types, "
            "CounterID, Post) values ('07/15/2011', 1, 100, 2, 50, 40, 1, " +
            std::to_string(n) + ", 0)");
        c->Close();
    }

    std::unique_ptr<sql::Connection> Till(int n, const std::string& catalogPrefix = "Till") {
        auto c = sql::DataSources(settings->DataSourceConfig()).Make(TillProps(n, catalogPrefix));
        c->Open();
        return c;
    }

    static std::vector<std::string> RowsOf(sql::Connection& c, const std::string& sql) {
        return fixtures::RowsOf(c, sql);
    }

    // Everything of a till the send writes, as text.
    std::vector<std::string> Snapshot(int n) {
        auto c = Till(n);
        std::vector<std::string> all;
        for (const char* q :
             {"select * from Items order by BARCODE", "select * from NewItems",
              "select * from Department order by DepartmentID",
              "select * from UserMaster order by UserId", "select * from Masters",
              "select * from DepartmentList order by DeptID", "select * from TempBill2",
              "select LongDescription, BarCode from v_BillDetail",
              "select Description, BARCODES from VBillDetail",
              "select name from sysobjects order by name"}) {
            all.push_back(std::string("-- ") + q);
            for (auto& r : RowsOf(*c, q)) all.push_back(r);
        }
        return all;
    }

    std::vector<std::string> TillBarcodes(int n) {
        auto c = Till(n);
        return RowsOf(*c, "select BARCODE from Items order by BARCODE");
    }

    std::unique_ptr<fixtures::TempFolder> folder;
    std::optional<core::Settings> settings;
};

// ---- ranges, pack rule, rate list, customers, users ----

TEST_F(CounterSendTest, EachModeSendsItsItemsWithEveryPackAndRateListItem) {
    struct Case {
        const char* mode;
        std::vector<std::string> barcodes;  // on the till afterwards
    };
    // 201 stays as the till had it (its base item is missing); 202 never
    // gets there (divisor 0); 103 goes in every mode (rate list).
    const Case cases[] = {
        {"1 Day Wise Refresh ", {"100", "103", "104", "200", "201"}},
        {"2 Month Wise Refresh", {"100", "101", "103", "104", "200", "201"}},
        {"3 All Items Refresh", {"100", "101", "102", "103", "104", "200", "201"}},
        {"x typed by hand", {"100", "101", "102", "103", "104", "200", "201"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MakeTill(1);
        rules::items::CounterReport r = rules::items::SendItemList(
            *session.MainConnection, *fixtures::CountersOf(session), "1", c.mode, kToday);
        ASSERT_EQ(r.counters.size(), 1u);
        EXPECT_EQ(r.counters[0].state, rules::items::CounterOutcome::State::Updated) << r.Text();
        EXPECT_EQ(TillBarcodes(1), c.barcodes);
    }
}

TEST_F(CounterSendTest, ATillHoldsWhatTheBackOfficeSendsAndNothingOld) {
    rules::items::CounterReport r = rules::items::SendItemList(
        *session.MainConnection, *fixtures::CountersOf(session), "1", "1", kToday);
    ASSERT_EQ(r.counters.at(0).state, rules::items::CounterOutcome::State::Updated) << r.Text();
    auto t = Till(1);
    // Price is GPrice (55 - 5), DisRange the Less, LongDescription the
    // Description; a price of 0 takes the discount away.
    EXPECT_EQ(RowsOf(*t,
                     "select ItemCode, BARCODE, UAN, Description, Price, Cost, CRate, iDiscount, "
                     "Departmentid, DisRange, LongDescription from Items where barcode in "
                     "(100,103,104) order by BARCODE"),
              (std::vector<std::string>{"--|100|-|Rice|50|40|1|3|1|5|Rice",
                                        "--|103|-|Oil|118|100|1|0|4|2|Oil",
                                        "--|104|-|Free sample|0|1|1|0|1|0|Free sample"}));
    EXPECT_EQ(RowsOf(*t, "select count(*) from Items where barcode=100"),
              std::vector<std::string>{"1"});
    EXPECT_TRUE(RowsOf(*t, "select * from NewItems").empty());
    EXPECT_TRUE(RowsOf(*t, "select * from TempBill2").empty());
    EXPECT_EQ(RowsOf(*t, "select * from Department order by DepartmentID"),
              (std::vector<std::string>{"1|Khan|0|0", "2|O'Brien|0|0"}));
    EXPECT_EQ(RowsOf(*t,
                     "select UserId, UserName, UserPassword, POS, Floats, Sale, Admin, Inventory "
                     "from UserMaster order by UserId"),
              RowsOf(*session.MainConnection,
                     "select UserId, UserName, UserPassword, POS, Floats, Sale, Admin, Inventory "
                     "from UserMaster order by UserId"));
    EXPECT_EQ(RowsOf(*t, "select count(*) from UserMaster where UserId=7 or UserId=8"),
              std::vector<std::string>{"2"});
    EXPECT_EQ(RowsOf(*t, "select * from Masters"), std::vector<std::string>{"Office|Shop"});
    EXPECT_EQ(RowsOf(*t, "select * from DepartmentList order by DeptID"),
              (std::vector<std::string>{"1|Grocery|1", "4|Dairy|2"}));
    // The day closing reads the bill lines with the back office's description.
    EXPECT_EQ(RowsOf(*t, "select LongDescription, BarCode from v_BillDetail"),
              std::vector<std::string>{"Rice|100"});
    EXPECT_EQ(RowsOf(*t, "select Description, BARCODES from VBillDetail"),
              std::vector<std::string>{"Rice|100"});
    const rules::items::CounterOutcome& o = r.counters[0];
    EXPECT_EQ(o.items, 4);  // 100, 103, 104 and the pack 200
    EXPECT_EQ(o.customers, 2);
    EXPECT_EQ(o.departments, 2);
}

TEST_F(CounterSendTest, PacksTakeTheirBaseItemsRatesOnBothSidesOrAreLeftAlone) {
    rules::items::CounterReport r = rules::items::SendItemList(
        *session.MainConnection, *fixtures::CountersOf(session), "1", "3", kToday);
    auto t = Till(1);
    // Item 100 sells at 50 and costs 40: a sixth is 8 (whole) and 6.67.
    EXPECT_EQ(RowsOf(*t,
                     "select ItemCode, Description, Price, Cost, LongDescription from Items "
                     "where barcode=200"),
              std::vector<std::string>{"Packing|Rice Pack|8|6.67|100 6 Rice Pack"});
    EXPECT_EQ(One("select ItemCode, Description, Price, Cost from ITEMS where barcode=200"),
              "Packing|100 6 Rice Pack|8|6.67");
    // A missing base item or a divisor of 0: neither side changes, the
    // report lists both.
    EXPECT_EQ(RowsOf(*t, "select Description, Price, Cost from Items where barcode=201"),
              std::vector<std::string>{"Ghost|77|66"});
    EXPECT_TRUE(RowsOf(*t, "select * from Items where barcode=202").empty());
    EXPECT_EQ(One("select Price, Cost from ITEMS where barcode in (201) "), "1|1");
    EXPECT_EQ(One("select Price, Cost from ITEMS where barcode in (202) "), "1|1");
    ASSERT_EQ(r.skippedPacks.size(), 2u);
    EXPECT_EQ(r.skippedPacks[0].barcode, 201);
    EXPECT_NE(r.skippedPacks[0].reason.find("missing"), std::string::npos);
    EXPECT_EQ(r.skippedPacks[1].barcode, 202);
    EXPECT_NE(r.skippedPacks[1].reason.find("divisor is 0"), std::string::npos);
    EXPECT_FALSE(r.FullSuccess());
    EXPECT_NE(r.Text().find("201"), std::string::npos);
    EXPECT_NE(r.Text().find("202"), std::string::npos);
}

TEST_F(CounterSendTest, WithoutAnyPackFaultTheRunEndsWithTheShopsMessage) {
    Exec("delete from ITEMS where barcode in (201, 202)");
    rules::items::CounterReport r = rules::items::SendItemList(
        *session.MainConnection, *fixtures::CountersOf(session), "12", "1", kToday);
    EXPECT_TRUE(r.FullSuccess());
    // The shop's message first, then what each counter took: the four items
    // of the day's list, the two customers, the two users and the two
    // departments the counters list.
    EXPECT_EQ(r.Text(),
              " Sucessfully Updated Items\n\n"
              "Counter 1 (Counter1): updated, 4 items, 2 customers, 2 users, 2 departments.\n"
              "Counter 2 (Counter2): updated, 4 items, 2 customers, 2 users, 2 departments.");
    EXPECT_EQ(Snapshot(1), Snapshot(2));
}

// ---- unreachable and failing counters ----

TEST_F(CounterSendTest, AnUnreachableCounterIsReportedAndTheOthersAreUpdated) {
    const auto before2 = Snapshot(2);
    rules::items::CounterReport r = rules::items::SendItemList(
        *session.MainConnection, *fixtures::CountersOf(session), "31", "3", kToday);
    ASSERT_EQ(r.counters.size(), 2u);
    EXPECT_EQ(r.counters[0].counter, "3");
    EXPECT_EQ(r.counters[0].state, rules::items::CounterOutcome::State::NotReached);
    EXPECT_FALSE(r.counters[0].reason.empty());
    EXPECT_EQ(r.counters[1].state, rules::items::CounterOutcome::State::Updated);
    EXPECT_EQ(TillBarcodes(1).size(), 7u);
    EXPECT_EQ(Snapshot(2), before2);  // not in the list
    const std::string text = r.Text();
    EXPECT_NE(text.find("Counter 3 (Counter3): not reached"), std::string::npos) << text;
    EXPECT_NE(text.find("Counter 1 (Counter1): updated, 6 items"), std::string::npos) << text;
    EXPECT_EQ(text.find("Sucessfully"), std::string::npos);
}

TEST_F(CounterSendTest, AFaultAtAnyStatementLeavesThatTillAsItWasAndTheOtherUpdated) {
    Exec("delete from ITEMS where barcode in (201, 202)");
    // How many statements a till takes.
    int statements = 0;
    {
        rules::items::CounterReport r = rules::items::SendItemList(
            *session.MainConnection, *fixtures::CountersOf(session), "2", "3", kToday, {},
            [&](core::CounterAccess& s) {
                std::string why = core::OpenTillConnectionWithReason(s);
                s.CounterConnection = std::make_unique<fixtures::FailingConnection>(
                    std::move(s.CounterConnection), 0, &statements);
                return why;
            });
        ASSERT_TRUE(r.FullSuccess()) << r.Text();
    }
    // A till fully updated by this send.
    const auto updated = Snapshot(2);
    EXPECT_NE(updated, (MakeTill(2), Snapshot(2)));
    ASSERT_GT(statements, 20);

    std::vector<std::string> before2;
    rules::items::CounterReport r;
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        [&](const fixtures::Fault& fault) {
            MakeTill(1);
            MakeTill(2);
            before2 = Snapshot(2);
            r = rules::items::SendItemList(
                *session.MainConnection, *fixtures::CountersOf(session), "21", "3", kToday, {},
                [&](core::CounterAccess& s) {
                    std::string why = core::OpenTillConnectionWithReason(s);
                    if (s.CurrentCounter == "2" && s.CounterConnection)
                        s.CounterConnection = fault.Wrap(std::move(s.CounterConnection));
                    return why;
                });
        },
        [&](const fixtures::FaultRun& run) {
            EXPECT_EQ(r.counters.size(), 2u);
            if (r.counters.size() != 2u) return false;
            EXPECT_EQ(r.counters[0].state, rules::items::CounterOutcome::State::Failed);
            EXPECT_EQ(r.counters[1].state, rules::items::CounterOutcome::State::Updated);
            EXPECT_EQ(Snapshot(2), before2);
            EXPECT_EQ(Snapshot(1), updated);
            const std::string text = r.Text();
            EXPECT_NE(text.find("Counter 2 (Counter2): failed"), std::string::npos) << text;
            EXPECT_NE(text.find("injected fault at statement " + std::to_string(run.failAt)),
                      std::string::npos);
            EXPECT_NE(text.find("Counter 1 (Counter1): updated"), std::string::npos) << text;
            return !HasFailure();
        });
    // Every statement failed once; the last run, with none failing, updated both.
    EXPECT_EQ(last.failAt, statements + 1);
    ASSERT_EQ(r.counters.size(), 2u);
    EXPECT_EQ(r.counters[0].state, rules::items::CounterOutcome::State::Updated);
    EXPECT_EQ(Snapshot(2), updated);
}

TEST_F(CounterSendTest, TheProgressNeverPassesItsEnd) {
    // More rate-list rows than the count's old rule allowed for.
    for (int b = 300; b < 420; ++b) {
        AddItem(b, "Rate " + std::to_string(b));
        Exec("insert into LessTable (Barcode) values (" + std::to_string(b) + ")");
    }
    long long maximum = -1, last = 0, calls = 0;
    bool passed = false;
    rules::items::SendProgress p;
    p.CounterStarted = [&](long long m) { maximum = m; };
    p.RowSent = [&](long long v, long long) {
        ++calls;
        last = v;
        passed = passed || v > maximum;
    };
    rules::items::CounterReport r = rules::items::SendItemList(
        *session.MainConnection, *fixtures::CountersOf(session), "1", "1", kToday, p);
    EXPECT_FALSE(passed);
    EXPECT_EQ(calls, r.counters.at(0).items);
    EXPECT_EQ(last, calls);
    EXPECT_GE(maximum, calls);
}

// ---- the department discount ----

TEST_F(CounterSendTest, TheDepartmentDiscountReachesTheShopAndEachTillANullCountingAs0) {
    Exec("delete from ITEMS where barcode in (201, 202)");
    ASSERT_TRUE(rules::items::SendItemList(*session.MainConnection, *fixtures::CountersOf(session),
                                           "12", "3", kToday)
                    .FullSuccess());
    Exec("update Department set DDiscount=7.5 where DepartmentID=1");
    Exec("update Department set DDiscount=NULL where DepartmentID=4");
    Exec("update ITEMS set iDiscount=10, DisRange=4 where barcode=102");  // department 4

    rules::items::CounterReport r = rules::items::ApplyDepartmentDiscounts(
        *session.MainConnection, *fixtures::CountersOf(session), "132");
    const std::string q =
        "select BARCODE, iDiscount, DisRange from Items where barcode in (100, 102, 103, 104) "
        "order by BARCODE";
    // 100 is in department 1; 102 and 103 in department 4 (no discount
    // set: 0, its own 10 goes); 104 has no price.
    const std::vector<std::string> expected = {"100|7.5|0", "102|0|0", "103|0|0", "104|0|0"};
    EXPECT_EQ(Rows(q), expected);
    EXPECT_EQ(RowsOf(*Till(1), q), expected);
    EXPECT_EQ(RowsOf(*Till(2), q), expected);
    ASSERT_EQ(r.counters.size(), 3u);
    EXPECT_EQ(r.counters[1].state, rules::items::CounterOutcome::State::NotReached);
    EXPECT_NE(r.Text().find("Counter 3 (Counter3): not reached"), std::string::npos);
    EXPECT_NE(r.Text().find("Counter 1 (Counter1): updated"), std::string::npos);

    // A blank list changes nothing anywhere.
    Exec("update Department set DDiscount=20 where DepartmentID=1");
    EXPECT_TRUE(rules::items::ApplyDepartmentDiscounts(*session.MainConnection,
                                                       *fixtures::CountersOf(session), "  ")
                    .counters.empty());
    EXPECT_EQ(Rows(q), expected);
}

// The discount's report says what it changed on the back office and on each
// counter: the items whose discount or range had to change, and nothing
// more on a second run.
TEST_F(CounterSendTest, TheDepartmentDiscountReportsWhatItChangedWhere) {
    Exec("delete from ITEMS where barcode in (201, 202)");
    ASSERT_TRUE(rules::items::SendItemList(*session.MainConnection, *fixtures::CountersOf(session),
                                           "12", "3", kToday)
                    .FullSuccess());
    Exec("update Department set DDiscount=7.5 where DepartmentID=1");
    // Every side holds 100, 101, 200 (department 1, priced), 102, 103
    // (department 4, no discount) and 104 (department 1, price 0), all
    // without discount or range: 100, 101 and 200 take 7.5; the rest stay.
    Exec("update ITEMS set iDiscount=0, DisRange=0");
    for (int n : {1, 2}) Till(n)->Execute("update Items set iDiscount=0, DisRange=0");
    const std::string first = rules::items::ApplyDepartmentDiscounts(
                                  *session.MainConnection, *fixtures::CountersOf(session), "132")
                                  .Text();
    EXPECT_NE(first.find("Back office: 3 items took their department's discount."),
              std::string::npos)
        << first;
    for (const char* line : {"Counter 1 (Counter1): updated, 3 items took their department's "
                             "discount.",
                             "Counter 2 (Counter2): updated, 3 items took their department's "
                             "discount.",
                             "Counter 3 (Counter3): not reached"})
        EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
    EXPECT_EQ(first.find("0 customers"), std::string::npos) << first;

    // Counter 2's item 102 got a range of its own and 101 another discount
    // meanwhile: only those two change, and only there.
    Till(2)->Execute("update Items set DisRange=4 where BarCode=102");
    Till(2)->Execute("update Items set iDiscount=2 where BarCode=101");
    const rules::items::CounterReport second = rules::items::ApplyDepartmentDiscounts(
        *session.MainConnection, *fixtures::CountersOf(session), "12");
    ASSERT_TRUE(second.FullSuccess());
    const std::string text = second.Text();
    for (const char* line :
         {"Back office: no item needed a change.",
          "Counter 1 (Counter1): updated, no item needed "
          "a change.",
          "Counter 2 (Counter2): updated, 2 items took their department's discount."})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(RowsOf(*Till(2),
                     "select BarCode, iDiscount, DisRange from Items where BarCode in "
                     "(101, 102) order by BarCode"),
              (std::vector<std::string>{"101|7.5|0", "102|0|0"}));
}

TEST_F(CounterSendTest, TheDepartmentDiscountOnAFailingTillLeavesItWhole) {
    ASSERT_FALSE(rules::items::SendItemList(*session.MainConnection, *fixtures::CountersOf(session),
                                            "12", "3", kToday)
                     .counters.empty());
    Exec("update Department set DDiscount=5");
    const auto before2 = Snapshot(2);
    rules::items::CounterReport r = rules::items::ApplyDepartmentDiscounts(
        *session.MainConnection, *fixtures::CountersOf(session), "12", [](core::CounterAccess& s) {
            std::string why = core::OpenTillConnectionWithReason(s);
            if (s.CurrentCounter == "2" && s.CounterConnection)
                s.CounterConnection = std::make_unique<fixtures::FailingConnection>(
                    std::move(s.CounterConnection), 2);
            return why;
        });
    EXPECT_EQ(Snapshot(2), before2);
    EXPECT_EQ(RowsOf(*Till(1), "select iDiscount from Items where barcode=100"),
              std::vector<std::string>{"5"});
    EXPECT_NE(r.Text().find("Counter 2 (Counter2): failed"), std::string::npos);
}

// ---- the window's panel ----

TEST_F(CounterSendTest, ThePanelReportsEachCounterAndAsksForANewMode) {
    ui::FixedToday today(kToday);
    w->CounterList.SetText("13");
    w->dbChange.SetText("1 Day Wise Refresh ");
    w->cmdCurrentItem.Press();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Counter 1 (Counter1): updated"), std::string::npos);
    EXPECT_NE(prompt.Last().text.find("Counter 3 (Counter3): not reached"), std::string::npos);
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Exclamation);
    EXPECT_EQ(w->dbChange.Text(), "");
    EXPECT_TRUE(w->Bar->isHidden());
    EXPECT_EQ(w->lblBar.Caption(), "");
    EXPECT_EQ(TillBarcodes(1), (std::vector<std::string>{"100", "103", "104", "200", "201"}));
}

// A counter's item list goes in one transaction, so Stop pressed while its
// items are being sent (a real click, as the bar passes item 128 of the
// second counter of the list) rolls that counter back whole: it keeps every
// row it had, the counter before it keeps the whole list it took (and the
// office the pack prices that went with it), the counter after it is not
// visited, and the summary says each of these. A key typed meanwhile waits
// for the run's end. The next refresh brings the rest.
TEST_F(CounterSendTest, StopDuringACountersItemsRollsThatCounterBackWhole) {
    ui::FixedToday today(kToday);
    for (int b = 1000; b < 1300; ++b) AddItem(b, "Bulk " + std::to_string(b));
    MakeTill(3);
    const auto before1 = Snapshot(1), before3 = Snapshot(3);
    const std::string pack = "select BARCODE, ItemCode, Price, Cost from Items where BARCODE=200";
    const auto packBefore = Rows(pack);
    w->show();
    int at128 = 0;
    std::string typedAtStop = "not pressed";
    QObject::connect(w->Bar, &QProgressBar::valueChanged, w.get(), [&](int value) {
        if (value != 128 || ++at128 != 2) return;
        QTest::mouseClick(&w->cmdStop, Qt::LeftButton);
        QTest::keyClicks(&w->CounterList, "9");
        typedAtStop = w->CounterList.Text();
    });
    w->CounterList.SetText("213");
    w->dbChange.SetText("3 All Items Refresh");
    QTest::mouseClick(&w->cmdCurrentItem, Qt::LeftButton);
    ASSERT_EQ(at128, 2);

    EXPECT_EQ(Snapshot(1), before1);
    EXPECT_EQ(Snapshot(3), before3);
    const std::string bulk = "select count(*) from Items where BARCODE between 1000 and 1299";
    EXPECT_EQ(RowsOf(*Till(2), bulk), std::vector<std::string>{"300"});
    EXPECT_EQ(Rows(pack), RowsOf(*Till(2), pack));
    EXPECT_NE(Rows(pack), packBefore);
    ASSERT_EQ(prompt.Count(), 1);
    const std::string said = prompt.Last().text;
    EXPECT_EQ(prompt.Last().icon, ui::Icon::Exclamation);
    EXPECT_NE(said.find("Counter 2 (Counter2): updated, 306 items"), std::string::npos) << said;
    EXPECT_NE(said.find("Counter 1 (Counter1): Stop was pressed during its turn: nothing was "
                        "changed there, it keeps what it had."),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Stop was pressed: the rest of the counter list, \"3\", was not "
                        "visited; those counters keep what they had."),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("Counter 3"), std::string::npos) << said;
    EXPECT_EQ(said.find("Sucessfully"), std::string::npos) << said;
    EXPECT_TRUE(w->cmdStop.isHidden());
    EXPECT_TRUE(w->Bar->isHidden());

    EXPECT_EQ(typedAtStop, "213");
    QCoreApplication::processEvents();
    EXPECT_EQ(w->CounterList.Text(), "2139");

    // again: the counters left out take the list
    w->CounterList.SetText("13");
    w->dbChange.SetText("3 All Items Refresh");
    QTest::mouseClick(&w->cmdCurrentItem, Qt::LeftButton);
    EXPECT_EQ(RowsOf(*Till(1), bulk), std::vector<std::string>{"300"});
    EXPECT_EQ(RowsOf(*Till(3), bulk), std::vector<std::string>{"300"});
    EXPECT_EQ(RowsOf(*Till(1), pack), RowsOf(*Till(2), pack));
}

// The refresh lets only Stop take input while it runs. Another office
// computer holds the shop's write lock, or a counter its till's, as the
// clerk types 0 into the refresh mode and clicks Refresh: the wait's box
// shows, and Cancel, Esc or the other letting go each end it; the refresh
// ends, says what happened in plain words (a till's lock named as its
// counter's), and leaves no lock held: the other computer writes at once.
TEST_F(CounterSendTest, ARefreshThatWaitsForALockEndsWhateverTheClerkDoes) {
    ui::FixedToday today(kToday);
    ui::WriteLockWaitOnScreen onScreen;
    enum class Lock { Shops, Tills };
    enum class End { Cancel, Esc, OtherLetsGo };
    struct Case {
        Lock lock;
        End end;
        const char* said;  // in the summary or the box after it
    } cases[] = {
        {Lock::Shops, End::Cancel, "Waiting for the shop's database was cancelled"},
        {Lock::Shops, End::Esc, "Waiting for the shop's database was cancelled"},
        {Lock::Shops, End::OtherLetsGo, "Counter 1 (Counter1): updated"},
        {Lock::Tills, End::Cancel,
         "Waiting for the till database of counter Counter1 was cancelled"},
        {Lock::Tills, End::OtherLetsGo, "Counter 1 (Counter1): updated"},
    };
    w->show();
    QApplication::setActiveWindow(w.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::unique_ptr<sql::Connection> other =
            c.lock == Lock::Shops ? fixtures::OpenAgain(*db) : Till(1);
        other->BeginTrans();
        w->CounterList.setFocus();
        QTest::keyClick(&w->CounterList, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&w->CounterList, "1");
        w->dbChange.setFocus();
        QTest::keyClicks(&w->dbChange, "0");
        QTest::keyClick(&w->dbChange, Qt::Key_Tab);
        prompt.Clear();
        std::string boxText;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || box->objectName() != "frmLockWait" || !boxText.empty()) return;
            for (QLabel* l : box->findChildren<QLabel*>()) boxText += l->text().toStdString();
            if (c.end == End::Cancel)
                QTest::mouseClick(box->findChild<QPushButton*>("cmdCancelWait"), Qt::LeftButton);
            else if (c.end == End::Esc)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                other->CommitTrans();
        });
        look.start(5);
        QTest::mouseClick(&w->cmdCurrentItem, Qt::LeftButton);
        look.stop();
        if (other->TransactionDepth() > 0) other->RollbackTrans();
        EXPECT_NE(boxText.find(c.lock == Lock::Shops ? "Waiting for the shop's database"
                                                     : "Waiting for the till database of "
                                                       "counter Counter1"),
                  std::string::npos)
            << boxText;
        std::string shown;
        for (const ui::Shown& m : prompt.shown) shown += m.text + "\n";
        EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
        for (const char* words : {"database is locked", "more than", "-2147467259"})
            EXPECT_EQ(shown.find(words), std::string::npos) << shown;
        EXPECT_TRUE(w->cmdStop.isHidden());
        // nothing of the run holds a lock: both take theirs at once
        auto shop = fixtures::OpenAgain(*db);
        shop->BeginTrans();
        shop->RollbackTrans();
        auto till = Till(1);
        till->BeginTrans();
        till->RollbackTrans();
    }
}

TEST_F(CounterSendTest, TillsShowsWhichConfiguredCountersOpen) {
    settings->Set("Counters/List", "123");
    w->CounterList.SetText("");
    w->Tills.Press();
    ASSERT_EQ(prompt.Count(), 1);
    const std::string text = prompt.Last().text;
    EXPECT_NE(text.find("Counter 1 (Counter1, Till1): opened in"), std::string::npos) << text;
    EXPECT_NE(text.find("Counter 2 (Counter2, Till2): opened in"), std::string::npos) << text;
    EXPECT_NE(text.find("Counter 3 (Counter3, Till3): NOT reached after"), std::string::npos)
        << text;
    // A list in the box checks those counters only.
    w->CounterList.SetText("2");
    w->Tills.Press();
    EXPECT_EQ(prompt.Last().text.find("Counter 1"), std::string::npos);
    EXPECT_NE(prompt.Last().text.find("Counter 2 (Counter2, Till2): opened"), std::string::npos);
}

TEST_F(CounterSendTest, TheStockCopyWritesItemsDepartmentsAndUsers) {
    MakeTill(1, "Stock");
    rules::items::CounterReport r = rules::items::CopyToStock(
        *session.MainConnection, *fixtures::CountersOf(session), "1", "3", kToday);
    ASSERT_EQ(r.counters.at(0).state, rules::items::CounterOutcome::State::Updated) << r.Text();
    auto s = Till(1, "Stock");
    EXPECT_EQ(RowsOf(*s, "select count(*) from Items"),
              std::vector<std::string>{One("select count(*) from ITEMS")});
    EXPECT_EQ(RowsOf(*s,
                     "select Departmentid, ItemCode, BARCODE, Description, Price, Cost, "
                     "LongDescription from Items where barcode=100"),
              std::vector<std::string>{"1|--|100|Rice|55|40|."});
    EXPECT_EQ(RowsOf(*s, "select * from Department where DepartmentID=1"),
              std::vector<std::string>{"1|Grocery|10|0"});
    EXPECT_EQ(RowsOf(*s, "select count(*) from UserMaster where UserId in (7, 8)"),
              std::vector<std::string>{"2"});
}

// The stock copy writes each stock database in one transaction too: Stop
// pressed (a real click) while the second database's items go leaves it as
// it was, the first keeps its whole copy, and the summary says so.
TEST_F(CounterSendTest, StopDuringTheStockCopyRollsThatDatabaseBackWhole) {
    ui::FixedToday today(kToday);
    for (int b = 1000; b < 1300; ++b) AddItem(b, "Bulk " + std::to_string(b));
    MakeTill(1, "Stock");
    MakeTill(2, "Stock");
    auto stockRows = [&](int n) {
        auto c = Till(n, "Stock");
        std::vector<std::string> all;
        for (const char* q : {"select * from Items order by BARCODE",
                              "select * from Department order by DepartmentID",
                              "select * from UserMaster order by UserId"})
            for (auto& r : RowsOf(*c, q)) all.push_back(r);
        return all;
    };
    const auto before2 = stockRows(2);
    const std::string office = "select * from ITEMS order by BARCODE";
    const auto officeBefore = Rows(office);
    w->show();
    // The copy moves the hidden bar without setting its range: one that
    // holds item 128.
    w->Bar->setRange(0, 1000);
    int at128 = 0;
    QObject::connect(w->Bar, &QProgressBar::valueChanged, w.get(), [&](int value) {
        if (value == 128 && ++at128 == 2) QTest::mouseClick(&w->cmdStop, Qt::LeftButton);
    });
    w->CounterList.SetText("12");
    w->dbChange.SetText("3 All Items Refresh");
    w->btnStock_Click();
    ASSERT_EQ(at128, 2);
    EXPECT_EQ(stockRows(2), before2);
    EXPECT_EQ(Rows(office), officeBefore);  // the copy writes nothing there
    EXPECT_EQ(RowsOf(*Till(1, "Stock"), "select count(*) from Items"),
              std::vector<std::string>{One("select count(*) from ITEMS")});
    ASSERT_EQ(prompt.Count(), 1);
    const std::string said = prompt.Last().text;
    EXPECT_NE(said.find("Counter 1 (Counter1): updated"), std::string::npos) << said;
    EXPECT_NE(said.find("Counter 2 (Counter2): Stop was pressed during its turn: nothing was "
                        "changed there"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Stop was pressed during the last counter's turn."), std::string::npos)
        << said;
}

}  // namespace
