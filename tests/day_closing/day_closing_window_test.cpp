// The day-closing window: its load, switches, department filter, the till
// checks, the sale-check lists, the bill check and the counters' upgrade,
// driven through its handlers and controls on an office database and the
// tills of counters 1 and 2 (counter 3 cannot be reached).

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/sql/ForwardingConnection.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/Clock.h"
#include "core/ui/LockWait.h"
#include "day_closing/CounterReport.h"
#include "day_closing/FrmDailyReport.h"
#include "fixtures/DayClosingShop.h"
#include "fixtures/PostShop.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "fixtures/ShownReport.h"
#include "fixtures/TypedKeys.h"
#include "fixtures/WaitingSign.h"
#include "fixtures/Waits.h"
#include "fixtures/WorkerThreads.h"
#include "rules/BillPost.h"
#include "rules/PostingLock.h"

namespace {

using dayclosingtest::kDay;
using dayclosingtest::RowsOf;
using Rows = std::vector<std::string>;
using day_closing::FrmDailyReport;

Rows GridRows(const ui::DataGrid& g) {
    Rows out;
    for (int r = 0; r < g.Rows(); ++r) {
        std::string line;
        for (int c = 0; c < g.Cols(); ++c) line += (c ? "|" : "") + g.CellText(r, c);
        out.push_back(line);
    }
    return out;
}

Rows Column(const ui::DataGrid& g, const char* col) {
    Rows out;
    for (int r = 0; r < g.Rows(); ++r) out.push_back(g.CellText(r, col));
    return out;
}

class DailyReportTest : public dayclosingtest::DayClosingShop {
  protected:
    void SetUp() override {
        DayClosingShop::SetUp();
        session.prompt = &prompt;
        session.UserAdmin = 1;
        session.MainConnectionString = "office";
        fixtures::Shop(Main())
            .AddDepartment({.id = 1, .name = "Bakery", .types = 2, .branch = 1})
            .AddDepartment({.id = 2, .name = "Grocery", .types = 1, .branch = 1})
            .AddDepartment({.id = 3, .name = "Babycare", .types = 1, .branch = 1})
            .AddDepartment({.id = 4, .name = "-", .types = 0, .branch = 1})
            .AddDepartment({.id = 5, .name = "Barber", .types = 1, .branch = 2})
            .AddDepartment({.id = 6, .name = "O'Brien Bar", .types = 3, .branch = 1});
        Open();
    }
    void TearDown() override { w.reset(); }

    void Open() {
        w = std::make_unique<FrmDailyReport>(session);
        w->Show();
    }

    fixtures::ScriptedPrompt prompt;
    std::unique_ptr<FrmDailyReport> w;
};

TEST_F(DailyReportTest, LoadsAsDesignedAndAgainAfterClose) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(w->Caption(), std::string(122, ' ') + "DailyReport");
        EXPECT_EQ(w->SSIndexTab1->Tab(), 0);
        EXPECT_EQ(w->SSIndexTab1->TabCaption(2), "Tab 2");
        EXPECT_TRUE(w->btnUnPost->isHidden());
        EXPECT_FALSE(w->cmdEndDay->isHidden());
        EXPECT_FALSE(w->btnClosing->isHidden());
        EXPECT_FALSE(w->btnPacking2->isEnabled());
        EXPECT_TRUE(w->cmdBill->isHidden());
        EXPECT_TRUE(w->List1->isHidden());
        EXPECT_EQ(w->FDate->Value(), ui::Today());
        EXPECT_EQ(w->TDate->Value(), ui::Today());
        EXPECT_EQ(w->CounterList->Text(), "");
        EXPECT_EQ(w->ShiftID->Rows(), 2);
        EXPECT_EQ(w->ShiftID->CellText(0, "ShiftName"), " Morning ");
        EXPECT_EQ(w->ShiftID->CellText(1, "ShiftID"), "2");
        ASSERT_EQ(w->ReportList->Rows(), 3);
        EXPECT_EQ(w->ReportList->CellText(0, "ReportName"), " Blanck Report ");
        EXPECT_EQ(w->ReportList->CellText(2, "Condition"), "2");
        // the departments of branch 1 but '-', by their place and name
        EXPECT_EQ(Column(*w->DepartGrid, "DepartmentName"),
                  (Rows{"Babycare", "Grocery", "Bakery", "O'Brien Bar"}));
        // the hidden switches; then Close and the next showing
        w->lblUnPost_Click();
        w->lblMaster_Click();
        w->lblClosing_Click();
        EXPECT_FALSE(w->btnUnPost->isHidden());
        EXPECT_TRUE(w->btnPacking2->isEnabled());
        EXPECT_EQ(session.MasterSaleMode, 1);
        w->FDate->SetValue(kDay);
        w->btnClose_Click();
        EXPECT_FALSE(w->IsLoaded());
        w->Show();
    }
    EXPECT_EQ(session.MasterSaleMode, 1);
}

TEST_F(DailyReportTest, UnPostShowsOnlyToAnAdministrator) {
    session.UserAdmin = 0;
    QTest::mouseClick(w->lblUnPost, Qt::LeftButton);
    EXPECT_TRUE(w->btnUnPost->isHidden());
    session.UserAdmin = 1;
    QTest::mouseClick(w->lblUnPost, Qt::LeftButton);
    EXPECT_FALSE(w->btnUnPost->isHidden());
}

TEST_F(DailyReportTest, TheDepartmentFilterTakesTypedTextAsText) {
    w->SSIndexTab1->SetTab(1);
    typed::Into(*w->DeptID, "ba");
    EXPECT_EQ(Column(*w->DepartGrid, "DepartmentName"),
              (Rows{"Babycare", "Bakery", "O'Brien Bar"}));
    w->DeptID->SetText("");
    typed::Into(*w->DeptID, "o'b");  // a quote: a name, never SQL
    EXPECT_EQ(Column(*w->DepartGrid, "DepartmentName"), Rows{"O'Brien Bar"});
    EXPECT_TRUE(prompt.shown.empty());
    w->DeptID->SetText("'; drop table Department --");
    EXPECT_EQ(w->DepartGrid->Rows(), 0);
    EXPECT_EQ(RowsOf(Main(), "select count(*) from Department"), Rows{"6"});
}

TEST_F(DailyReportTest, TheTillChecksFillTheThreeListsAndNameTheCounterThatIsOff) {
    FillDay();
    w->TDate->SetValue(kDay);
    w->CounterList->SetText("123");
    QTest::mouseClick(w->TillChecks, Qt::LeftButton);
    EXPECT_EQ(GridRows(*w->Grid),
              (Rows{"1|Morning|5000|200|4800|250|300|5350|", "2|Evening|0|0|0|0|700|700|",
                    "All|Day|5000|200|4800|250|1000|6050|"}));
    EXPECT_EQ(GridRows(*w->Grid2),
              (Rows{"1|Morning|251|0|251|0|0|251|", "All|Day|251|0|251|0|0|251|"}));
    EXPECT_EQ(Column(*w->DelGrid, "Cash"), (Rows{"400", "100", "500"}));
    EXPECT_EQ(w->Caption(), "Counter 3 is Off ");
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("Counter 3 (Counter3): not reached"), std::string::npos)
        << prompt.shown[0].text;
    EXPECT_NE(prompt.shown[0].text.find("Counter 1 (Counter1): checked, 2 cash checks copied"),
              std::string::npos);
    EXPECT_EQ(w->Bar->value(), 0);
    EXPECT_FALSE(w->Walking());

    // blanks: the sale bills are emptied, the other lists keep their rows
    prompt.Clear();
    w->CounterList->SetText("   ");
    w->TillChecks_Click();
    EXPECT_EQ(w->Grid->Rows(), 0);
    EXPECT_EQ(w->Grid2->Rows(), 2);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("Counter list"), std::string::npos);
    // no characters: each list its one zero totals row, no message
    prompt.Clear();
    w->CounterList->SetText("");
    w->TillChecks_Click();
    EXPECT_EQ(GridRows(*w->Grid), Rows{"All|Day|0|0|0|0|0|0|"});
    EXPECT_EQ(GridRows(*w->DelGrid), Rows{"All|Day|0|0|0|0|0|0|"});
    EXPECT_TRUE(prompt.shown.empty());
    // a letter is named by its place and skipped
    w->CounterList->SetText("1x");
    w->TillChecks_Click();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("Place 2 of the counter list: \"x\" is not a counter"),
              std::string::npos)
        << prompt.shown[0].text;
}

TEST_F(DailyReportTest, StopEndsAWalkBeforeTheNextCounter) {
    core::WalkHooks hooks = w->BeginWalk("12");
    EXPECT_TRUE(w->Walking());
    EXPECT_FALSE(w->cmdStop->isHidden());
    EXPECT_FALSE(hooks.Cancelled());
    QTest::mouseClick(w->cmdStop, Qt::LeftButton);
    EXPECT_TRUE(hooks.Cancelled());
    // a second walk does not start meanwhile
    w->CounterList->SetText("1");
    w->TillChecks_Click();
    EXPECT_EQ(w->Grid->Rows(), 0);
    w->EndWalk();
    EXPECT_TRUE(w->cmdStop->isHidden());
    EXPECT_FALSE(w->Walking());
}

// A walk runs the window's events between counters. Esc, Ctrl+F4, the
// frame's close and the main window closing every child, all pressed while
// the till checks walk the counters of a window placed as the main window
// places it (deleted once closed): the window stays until the walk ends,
// the walk finishes its counters, and the window closes afterwards.
TEST_F(DailyReportTest, AClosePressedDuringAWalkWaitsForItsEnd) {
    FillDay();
    w.reset();
    QMdiArea area;
    area.resize(1400, 900);
    // Ctrl+F4 closes the active child, as in the main window
    if (!QKeySequence::keyBindings(QKeySequence::Close)
             .contains(QKeySequence(Qt::CTRL | Qt::Key_F4))) {
        auto* closeChild = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), &area);
        closeChild->setContext(Qt::WindowShortcut);
        QObject::connect(closeChild, &QShortcut::activated, &area, &QMdiArea::closeActiveSubWindow);
    }
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    enum class Close { Escape, CtrlF4, Frame, AllWindows };
    for (Close how : {Close::Escape, Close::CtrlF4, Close::Frame, Close::AllWindows}) {
        SCOPED_TRACE(static_cast<int>(how));
        prompt.Clear();
        auto* window = new FrmDailyReport(session);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QMdiSubWindow> sub = area.addSubWindow(window);
        QPointer<FrmDailyReport> alive(window);
        window->Show();
        window->TDate->SetValue(kDay);
        window->CounterList->SetText("12");
        bool pressed = false, walkingThen = false;
        // pressed at the first counter, from within the walk's own events
        QTimer::singleShot(0, window, [&] {
            pressed = true;
            walkingThen = window->Walking();
            switch (how) {
                case Close::Escape:
                    QTest::keyClick(window->CounterList, Qt::Key_Escape);
                    break;
                case Close::CtrlF4:
                    QTest::keyClick(window->CounterList, Qt::Key_F4, Qt::ControlModifier);
                    break;
                case Close::Frame:
                    sub->close();
                    break;
                case Close::AllWindows:
                    area.closeAllSubWindows();
                    break;
            }
        });
        QTest::mouseClick(window->TillChecks, Qt::LeftButton);
        ASSERT_TRUE(pressed);
        EXPECT_TRUE(walkingThen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ASSERT_TRUE(alive) << "the window went during the walk";
        EXPECT_TRUE(window->IsLoaded());
        EXPECT_FALSE(window->Walking());
        // both counters were checked: the walk went on to its end
        EXPECT_EQ(GridRows(*window->Grid),
                  (Rows{"1|Morning|5000|200|4800|250|300|5350|", "2|Evening|0|0|0|0|700|700|",
                        "All|Day|5000|200|4800|250|1000|6050|"}));
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_NE(prompt.shown[0].text.find("Counter 2 (Counter2): checked"), std::string::npos)
            << prompt.shown[0].text;
        // once the walk is over the same key closes it
        QTest::keyClick(window->CounterList, Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(alive);
        if (sub) delete sub.data();
    }
}

// Stop still ends a walk after a close was refused: the walk stops before
// the next counter and the window stays.
TEST_F(DailyReportTest, StopStillEndsAWalkWhoseCloseWasRefused) {
    FillDay();
    w->TDate->SetValue(kDay);
    w->CounterList->SetText("12");
    QTimer::singleShot(0, w.get(), [&] {
        EXPECT_FALSE(w->close());
        QTest::mouseClick(w->cmdStop, Qt::LeftButton);
    });
    QTest::mouseClick(w->TillChecks, Qt::LeftButton);
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_FALSE(w->Walking());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("The checks were stopped before the next counter."),
              std::string::npos)
        << prompt.shown[0].text;
}

TEST_F(DailyReportTest, TheSaleCheckListsFollowTheDateBoxesAtTheClick) {
    CashCheck(Main(), "07/05/2011", "13:00:00", "Morning", "Ali", 1, 500, 499);
    CashCheck(Main(), "07/05/2011", "14:00:00", "Morning", "Sara", 2, 500, 500);
    CashCheck(Main(), "07/05/2011", "21:00:00", "Evening", "Omar", 2, 500, 501);
    CashCheck(Main(), "05/07/2011", "21:00:00", "Evening", "Zia", 3, 100, 190);
    // outside both ranges: 6 July and 6 May
    CashCheck(Main(), "07/06/2011", "21:00:00", "Evening", "Nadia", 2, 100, 150);
    CashCheck(Main(), "05/06/2011", "21:00:00", "Evening", "Bilal", 3, 100, 90);
    w->SSIndexTab1->SetTab(1);
    w->FDate->SetValue(kDay);
    w->TDate->SetValue(kDay);
    QTest::mouseClick(w->btnAll, Qt::LeftButton);
    EXPECT_EQ(Column(*w->adoSaleCheckGrid, "Cashier"), (Rows{"Ali", "Sara", "Omar"}));
    EXPECT_EQ(w->adoSaleCheckGrid->Cols(), 9);
    QTest::mouseClick(w->btnExcess, Qt::LeftButton);
    EXPECT_EQ(Column(*w->adoSaleCheckGrid, "Cashier"), Rows{"Omar"});
    // a changed box changes nothing until a button is pressed
    w->FDate->SetValue(QDate(2011, 5, 7));
    EXPECT_EQ(Column(*w->adoSaleCheckGrid, "Cashier"), Rows{"Omar"});
    QTest::mouseClick(w->BtnShort, Qt::LeftButton);
    EXPECT_EQ(Column(*w->adoSaleCheckGrid, "Cashier"), Rows{"Ali"});
    QTest::mouseClick(w->btnExcess, Qt::LeftButton);
    EXPECT_EQ(Column(*w->adoSaleCheckGrid, "Cashier"), (Rows{"Omar", "Zia"}));
}

TEST_F(DailyReportTest, TheSaleCheckListShowsItsDaysAsTheScreenWritesDates) {
    // 5 July and 7 May (literals month first): the day and the month differ
    CashCheck(Main(), "07/05/2011", "13:00:00", "Morning", "Ali", 1, 500, 499);
    CashCheck(Main(), "05/07/2011", "21:00:00", "Evening", "Zia", 3, 100, 190);
    // outside both ranges: 6 July and 6 May
    CashCheck(Main(), "07/06/2011", "21:00:00", "Evening", "Nadia", 2, 100, 150);
    CashCheck(Main(), "05/06/2011", "21:00:00", "Evening", "Bilal", 3, 100, 90);
    w->SSIndexTab1->SetTab(1);
    w->FDate->SetValue(QDate(2011, 5, 7));
    w->TDate->SetValue(QDate(2011, 7, 5));
    QTest::mouseClick(w->btnAll, Qt::LeftButton);
    EXPECT_EQ(Column(*w->adoSaleCheckGrid, "Cashier"), (Rows{"Ali", "Zia"}));
    EXPECT_EQ(Column(*w->adoSaleCheckGrid, "SaleDate"), (Rows{"05/07/2011", "07/05/2011"}));
    // each list again, the same way
    QTest::mouseClick(w->btnExcess, Qt::LeftButton);
    EXPECT_EQ(Column(*w->adoSaleCheckGrid, "SaleDate"), Rows{"07/05/2011"});
    QTest::mouseClick(w->BtnShort, Qt::LeftButton);
    EXPECT_EQ(Column(*w->adoSaleCheckGrid, "SaleDate"), Rows{"05/07/2011"});
}

TEST_F(DailyReportTest, TheHiddenBillCheckListsCounterThreesBillsThatMatchTheirLines) {
    Main().Execute(
        "insert into BillMaster (BillNo, BillDate, CounterID, Total, Types, post) values (8, "
        "'07/05/2011', 3, 30.3, 1, 0)");
    Main().Execute(
        "insert into BillMaster (BillNo, BillDate, CounterID, Total, Types, post) values (9, "
        "'07/05/2011', 3, 99, 1, 0)");
    Main().Execute(
        "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Types, CounterID) values "
        "('07/05/2011', 8, 100, 3, 10.1, 1, 3)");
    Main().Execute(
        "insert into BillDetail (BillDate, BillNo, BarCode, Qty, Price, Types, CounterID) values "
        "('07/05/2011', 9, 100, 1, 9, 1, 3)");
    w->MasterList->addItem("stale");
    w->TDate->SetValue(kDay);
    w->cmdBill_Click();
    ASSERT_EQ(w->MasterList->count(), 1);
    EXPECT_EQ(w->MasterList->item(0)->text(), "8");
}

TEST_F(DailyReportTest, PressItUpgradesEachCounterAndSaysWhatItDid) {
    w->SSIndexTab1->SetTab(2);
    w->CounterList->SetText("132");
    QTest::mouseClick(w->btnCommand, Qt::LeftButton);
    ASSERT_EQ(prompt.shown.size(), 1u);
    const std::string& text = prompt.shown[0].text;
    EXPECT_NE(text.find("Counter 1 (Counter1): upgraded, added SalemanID, Saleid, Free"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Counter 3 (Counter3): not reached"), std::string::npos) << text;
    // the run went on past counter 3
    EXPECT_NE(text.find("Counter 2 (Counter2): upgraded"), std::string::npos) << text;
    prompt.Clear();
    w->btnCommand_Click();
    EXPECT_NE(prompt.shown.at(0).text.find(
                  "Counter 2 (Counter2): already had the table and columns; views renewed"),
              std::string::npos)
        << prompt.shown[0].text;
}

TEST_F(DailyReportTest, ADoubleClickOnTheCounterListChecksWhichCountersOpen) {
    w->CounterList->SetText("13");
    w->CounterList_DblClick();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("Counter 1 (Counter1, Till1): opened"), std::string::npos)
        << prompt.shown[0].text;
    EXPECT_NE(prompt.shown[0].text.find("Counter 3 (Counter3, Till3): NOT reached"),
              std::string::npos);
}

TEST_F(DailyReportTest, ADoubleClickOnTheFirstWorkListRemovesTheEntry) {
    w->List1->addItem("a");
    w->List1->addItem("b");
    w->List1->setCurrentRow(0);
    w->List1_DblClick();
    ASSERT_EQ(w->List1->count(), 1);
    EXPECT_EQ(w->List1->item(0)->text(), "b");
}

TEST_F(DailyReportTest, PrintWithoutAChosenReportSaysWhatToChoose) {
    // the report list empty, then a text that names no row of the list: no
    // report starts, and each time the operator is told what to choose
    for (const char* typed : {"", "Sale"}) {
        SCOPED_TRACE(typed);
        prompt.Clear();
        w->ReportList->SetText(typed);
        w->BtnPrint_Click();
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.Last().text,
                  "Choose a report in \"Reports List\": Print has nothing to print without one.");
        EXPECT_TRUE(!session.reports || session.reports->OpenViewer() == nullptr);
    }
}

// ---- The transfers and the shifts ----

using dayclosingtest::AddTillBill;

class DailyTransferTest : public dayclosingtest::PostShop {
  protected:
    void SetUp() override {
        PostShop::SetUp();
        session.prompt = &prompt;
        session.UserAdmin = 1;
        session.ShopName = "Brivalto Test";
        session.reports = std::make_unique<report::Reports>();
        day_closing::DeclareDayClosingDesigns(*session.reports);
        w = std::make_unique<FrmDailyReport>(session);
        w->Show();
        w->FDate->SetValue(kDay);
        w->TDate->SetValue(kDay);
        w->ShiftID->ChooseRow(0);
    }
    void TearDown() override { w.reset(); }

    // Counter 1 sells in both shifts, counter 2 takes a return.
    void Day() {
        auto t1 = tills.Open(1);
        AddTillBill(*t1, 1, 1, 1, 30, 0, {{100, 3, 10, 8}});
        AddTillBill(*t1, 1, 2, 2, 20, 0, {{100, 2, 10, 8}});
        AddTillBill(*t1, 1, 3, 1, 45.5, 0, {{100, 1, 45.5, 40}}, 2);
        auto t2 = tills.Open(2);
        AddTillBill(*t2, 2, 1, 4, 10, 0, {{100, 1, 10, 8}});
    }

    Rows Shown() {
        Rows out;
        for (const std::string& l : fixtures::ShownLinesOf(*w->CRVS)) out.push_back(l);
        return out;
    }

    bool ShownHas(const std::string& part) {
        for (const std::string& l : fixtures::ShownLinesOf(*w->CRVS))
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    fixtures::ScriptedPrompt prompt;
    std::unique_ptr<FrmDailyReport> w;
};

TEST_F(DailyTransferTest, PostBringsTheDayShowsTheCounterReportAndRunsTheTillChecks) {
    Day();
    CashCheck(Main(), "07/04/2011", "21:00:00", "Evening", "Zia", 3, 500, 495);
    w->CounterList->SetText("12");
    QTest::mouseClick(w->cmdEndDay, Qt::LeftButton);
    EXPECT_EQ(w->Caption(), FrmDailyReport::TransferredCaption());
    EXPECT_EQ(RowsOf(Main(),
                     "select CounterID, BillNo, Types, Total from BillMaster order by "
                     "CounterID, BillNo"),
              (Rows{"1|1|1|30", "1|2|2|20", "1|3|1|45.5", "2|1|4|-10"}));
    // the summary names what each counter did
    ASSERT_GE(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("Counter 1 (Counter1): 3 posted"), std::string::npos)
        << prompt.shown[0].text;
    EXPECT_NE(prompt.shown[0].text.find("Counter 2 (Counter2): 1 posted"), std::string::npos);
    EXPECT_EQ(prompt.shown[0].icon, ui::Icon::Information);
    // the report of the From date in the window's own viewer
    EXPECT_TRUE(ShownHas("Counter Wise Sale Report From 05/07/2011 To 05/07/2011"))
        << ::testing::PrintToString(Shown());
    EXPECT_TRUE(ShownHas("Brivalto Test"));
    const Rows lines = Shown();
    auto at = [&](const std::string& part) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(at("Morning"), 0) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[at("Morning")].find("30.00"), std::string::npos) << lines[at("Morning")];
    EXPECT_NE(lines[at("Morning")].find("20.00"), std::string::npos) << lines[at("Morning")];
    EXPECT_NE(lines[at("Evening")].find("45.50"), std::string::npos) << lines[at("Evening")];
    // counter 2 has no cash line: its return has its row
    ASSERT_GE(at("2 | Morning"), 0) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[at("2 | Morning")].find("10.00"), std::string::npos);
    // the till checks ran: the counters' sale lists, and the office's cash
    // checks are the counters' (counter 3's old one went with the transfer)
    // (counter 2's day is a return only: the till checks give it no row)
    EXPECT_EQ(GridRows(*w->Grid), (Rows{"1|Morning|30|0|30|0|20|50|", "1|Evening|46|0|46|0|0|46|",
                                        "All|Day|76|0|76|0|20|96|"}));
    EXPECT_EQ(RowsOf(Main(), "select count(*) from SaleCheckTable"), Rows{"0"});
    EXPECT_FALSE(w->Walking());
    EXPECT_EQ(w->Bar->value(), 0);

    // again: nothing more comes, nothing is doubled
    prompt.Clear();
    w->cmdEndDay_Click();
    EXPECT_EQ(RowsOf(Main(), "select count(*), sum(Total) from BillMaster"), Rows{"4|85.5"});
    EXPECT_NE(prompt.shown.at(0).text.find("Counter 1 (Counter1): 0 posted"), std::string::npos);
}

// The day's counter report after Post is gathered by a worker, off the
// window's thread, with the viewer's bar; its lines are the same: counter 1
// Morning cash 30.00 and a card bill of 20.00, Evening cash 45.50, counter 2
// Morning a return of 10.00. SharedRs ends holding its three rows.
TEST_F(DailyTransferTest, TheCounterReportIsGatheredOffTheWindowsThread) {
    report::RowsRead::ShortRead background(0, 0);
    Day();
    w.reset();
    const std::shared_ptr<fixtures::StatementLog> log =
        fixtures::LogStatements(session.MainConnection);
    w = std::make_unique<FrmDailyReport>(session);
    w->Show();
    w->FDate->SetValue(kDay);
    w->TDate->SetValue(kDay);
    w->ShiftID->ChooseRow(0);
    w->CounterList->SetText("12");
    log->Forget();
    QTest::mouseClick(w->cmdEndDay, Qt::LeftButton);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return w->CRVS->Counted(); }));
    const std::vector<fixtures::StatementLog::Ran> read =
        log->Naming("Select * from SaleTable Order by Counter,Shift desc");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0].onWorker);
    EXPECT_NE(read[0].thread, std::this_thread::get_id());
    const std::vector<fixtures::StatementLog::Ran> written = log->Naming("insert into SaleTable");
    ASSERT_FALSE(written.empty());
    for (const fixtures::StatementLog::Ran& r : written) EXPECT_TRUE(r.onWorker) << r.text;
    EXPECT_TRUE(ShownHas("Counter Wise Sale Report From 05/07/2011 To 05/07/2011"))
        << ::testing::PrintToString(Shown());
    const Rows lines = Shown();
    auto at = [&](const std::string& part) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(at("1 | Morning"), 0) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[at("1 | Morning")].find("30.00"), std::string::npos)
        << lines[at("1 | Morning")];
    EXPECT_NE(lines[at("1 | Morning")].find("20.00"), std::string::npos)
        << lines[at("1 | Morning")];
    ASSERT_GE(at("1 | Evening"), 0) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[at("1 | Evening")].find("45.50"), std::string::npos)
        << lines[at("1 | Evening")];
    ASSERT_GE(at("2 | Morning"), 0) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[at("2 | Morning")].find("10.00"), std::string::npos)
        << lines[at("2 | Morning")];
    EXPECT_EQ(session.SharedRs.RecordCount(), 3);
}

// A connection that runs `press` as the office takes the header of the
// counter's nth bill: a Stop pressed at that moment, during that bill's copy.
class PressAtBill : public sql::ForwardingConnection {
  public:
    PressAtBill(std::unique_ptr<sql::Connection> inner, int nth, std::function<void()> press)
        : ForwardingConnection(std::move(inner)), nth_(nth), press_(std::move(press)) {}
    sql::Recordset Execute(std::string_view text) override {
        Step(text);
        return ForwardingConnection::Execute(text);
    }
    sql::Recordset Execute(std::string_view text, const std::vector<sql::Value>& params) override {
        Step(text);
        return ForwardingConnection::Execute(text, params);
    }

  private:
    void Step(std::string_view text) {
        if (text.find("INSERT INTO BillMaster") != std::string_view::npos && ++seen_ == nth_)
            press_();
    }
    int nth_;
    std::function<void()> press_;
    int seen_ = 0;
};

// A counter's day of many bills, Stop pressed (and keys typed into the
// window) while the office takes bill 12: Stop is taken between bills, so
// bills 1 to 12 are in the office whole and marked posted on the counter,
// bills 13 to 30 and the next counter's are untouched on both sides, and the
// window says how many bills were posted. The keys wait for the counter's
// end (a save they start would join the office's transaction) and land
// then. The next Post brings the rest.
TEST_F(DailyTransferTest, StopDuringACountersBillsIsTakenBetweenBills) {
    constexpr int kBills = 30;
    constexpr int kStopAt = 12;
    {
        auto t1 = tills.Open(1);
        for (int no = 1; no <= kBills; ++no)
            AddTillBill(*t1, 1, no, no % 5 == 0 ? 2 : 1, 30 + no, 0,
                        {{100, 1, 10.0 + no, 8}, {100, 2, 10, 8}}, no % 2 ? 1 : 2);
        auto t2 = tills.Open(2);
        AddTillBill(*t2, 2, 1, 1, 10, 0, {{100, 1, 10, 8}});
    }
    std::string typedAtStop = "not pressed";
    session.MainConnection =
        std::make_unique<PressAtBill>(std::move(session.MainConnection), kStopAt, [&] {
            QTest::mouseClick(w->cmdStop, Qt::LeftButton);
            QTest::keyClicks(w->DeptID, "Ba");
            typedAtStop = w->DeptID->Text();
        });
    w->CounterList->SetText("12");
    QTest::mouseClick(w->cmdEndDay, Qt::LeftButton);
    EXPECT_EQ(typedAtStop, "");
    EXPECT_EQ(w->DeptID->Text(), "Ba");
    Rows first, rest, lines;
    for (int no = 1; no <= kBills; ++no)
        (no <= kStopAt ? first : rest).push_back(std::to_string(no));
    for (int no = 1; no <= kStopAt; ++no)
        lines.push_back(std::to_string(no) + "|2|" + std::to_string(30 + no));
    EXPECT_EQ(RowsOf(Main(), "select BillNo from BillMaster order by BillNo"), first);
    EXPECT_EQ(RowsOf(Main(),
                     "select BillNo, count(*), sum(Qty * Price) from BillDetail group by BillNo "
                     "order by BillNo"),
              lines);
    {
        auto t1 = tills.Open(1);
        EXPECT_EQ(RowsOf(*t1, "select BillNo from BillMaster where post=1 order by BillNo"), first);
        EXPECT_EQ(RowsOf(*t1, "select BillNo from BillMaster where post=0 order by BillNo"), rest);
        EXPECT_EQ(RowsOf(*t1, "select count(*) from BillDetail where post=1"),
                  Rows{std::to_string(2 * kStopAt)});
        EXPECT_EQ(RowsOf(*t1, "select count(*) from BillDetail where post=0"),
                  Rows{std::to_string(2 * (kBills - kStopAt))});
        auto t2 = tills.Open(2);
        EXPECT_EQ(RowsOf(*t2, "select count(*) from BillMaster where post=0"), Rows{"1"});
    }
    EXPECT_EQ(w->Caption(), std::string(52, ' ') + "Transfer Finished, Not Every Bill Posted");
    ASSERT_GE(prompt.shown.size(), 1u);
    const std::string& said = prompt.shown[0].text;
    EXPECT_EQ(prompt.shown[0].icon, ui::Icon::Exclamation);
    EXPECT_NE(said.find("Counter 1 (Counter1): 12 posted"), std::string::npos) << said;
    EXPECT_NE(said.find("Stop was pressed before bill 13 (type 1): it and the 17 bills after it"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Stop was pressed: 12 bills were posted before it"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("Counter 2"), std::string::npos) << said;
    EXPECT_FALSE(w->Walking());

    // again: the rest come, nothing is doubled
    prompt.Clear();
    w->cmdEndDay_Click();
    EXPECT_EQ(RowsOf(Main(), "select CounterID, count(*) from BillMaster group by CounterID"),
              (Rows{"1|30", "2|1"}));
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillDetail"), Rows{"61"});
    ASSERT_GE(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("Counter 1 (Counter1): 18 posted"), std::string::npos)
        << prompt.shown[0].text;
}

// While a counter's bills go, the window's events run between bills inside
// the office's transaction (the bar, Stop). A window's timer must not run
// there: whatever it writes would join the office's transaction. A posted
// event does run there (so the events really did run), the timer only after.
TEST_F(DailyTransferTest, NoTimerRunsInsideTheOfficesTransaction) {
    {
        auto t1 = tills.Open(1);
        for (int no = 1; no <= 12; ++no)
            AddTillBill(*t1, 1, no, 1, 20 + no, 0, {{100, 1, 20.0 + no, 8}});
    }
    int postedDepth = -1;
    int timerTicks = 0, timerMaxDepth = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++timerTicks;
        timerMaxDepth = std::max(timerMaxDepth, session.MainConnection->TransactionDepth());
    });
    session.MainConnection =
        std::make_unique<PressAtBill>(std::move(session.MainConnection), 4, [&] {
            timer.start();
            QMetaObject::invokeMethod(
                w.get(), [&] { postedDepth = session.MainConnection->TransactionDepth(); },
                Qt::QueuedConnection);
            // past the window's pause between two runs of its events, so
            // they run before the next bill
            QTest::qSleep(100);
        });
    w->CounterList->SetText("1");
    QTest::mouseClick(w->cmdEndDay, Qt::LeftButton);
    EXPECT_GT(postedDepth, 0) << "the window's events did not run inside the transaction";
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillMaster"), Rows{"12"});
    fixtures::WaitUntil([&] { return timerTicks > 0; });
    timer.stop();
    EXPECT_GT(timerTicks, 0);
    EXPECT_EQ(timerMaxDepth, 0);
}

// Calls `committed` after the first outermost commit of the connection it
// wraps.
class AfterFirstCommit : public sql::ForwardingConnection {
  public:
    AfterFirstCommit(std::unique_ptr<sql::Connection> inner, std::function<void()> committed)
        : ForwardingConnection(std::move(inner)), committed_(std::move(committed)) {}
    void CommitTrans() override {
        const bool outer = TransactionDepth() == 1;
        ForwardingConnection::CommitTrans();
        if (outer && committed_) std::exchange(committed_, {})();
    }

  private:
    std::function<void()> committed_;
};

// Between two chunks of a counter's bills Post gives way to a save that
// waits for the shop (here one that waits and does not take the lock, its
// box under another); meanwhile the window answers Stop at once: the clerk's
// click, come as the first chunk was committed, ends the Post before the
// next chunk begins, the first chunk whole and marked, the rest untouched.
TEST_F(DailyTransferTest, StopIsAnsweredWhilePostGivesWayToAWaitingSave) {
    constexpr int kChunk = rules::day_closing::kBillsPerCommit;
    constexpr int kBills = kChunk + 40;
    {
        auto t1 = tills.Open(1);
        sql::Transaction t(*t1);
        for (int no = 1; no <= kBills; ++no)
            AddTillBill(*t1, 1, no, no % 5 == 0 ? 2 : 1, 30, 0, {{100, 3, 10, 8}}, no % 2 ? 1 : 2);
        t.Commit();
    }
    ui::WriteLockWaitOnScreen onScreen;
    const std::string file =
        dynamic_cast<sql::SqliteConnection&>(*session.MainConnection).FilePath();
    std::unique_ptr<fixtures::WaitingSign> save;
    // The click comes as the window's input does: queued, taken when the
    // window's events next run.
    auto click = [this](QEvent::Type type) {
        const QPoint at = w->cmdStop->rect().center();
        QCoreApplication::postEvent(
            w->cmdStop,
            new QMouseEvent(type, QPointF(at), QPointF(w->cmdStop->mapToGlobal(at)), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
    };
    session.MainConnection =
        std::make_unique<AfterFirstCommit>(std::move(session.MainConnection), [&] {
            save = std::make_unique<fixtures::WaitingSign>(file);
            click(QEvent::MouseButtonPress);
            click(QEvent::MouseButtonRelease);
        });
    w->CounterList->SetText("1");
    sql::SqliteConnection::SetGiveWayMostMs(60000);  // however slow the machine
    QTest::mouseClick(w->cmdEndDay, Qt::LeftButton);
    sql::SqliteConnection::SetGiveWayMostMs(-1);
    ASSERT_TRUE(save && save->Held());
    EXPECT_EQ(RowsOf(Main(), "select count(*), max(BillNo) from BillMaster"),
              (Rows{std::to_string(kChunk) + "|" + std::to_string(kChunk)}));
    {
        auto t1 = tills.Open(1);
        EXPECT_EQ(RowsOf(*t1, "select count(*), min(BillNo) from BillMaster where post=0"),
                  (Rows{"40|" + std::to_string(kChunk + 1)}));
        EXPECT_EQ(RowsOf(*t1, "select count(*) from BillMaster where post=1"),
                  Rows{std::to_string(kChunk)});
    }
    ASSERT_GE(prompt.shown.size(), 1u);
    EXPECT_NE(
        prompt.shown[0].text.find("Stop was pressed before bill " + std::to_string(kChunk + 1) +
                                  " (type 1): it and the 39 bills after it"),
        std::string::npos)
        << prompt.shown[0].text;
    EXPECT_FALSE(w->Walking());
}

// Post lets only Stop take input while the bills go. Another office
// computer holds the shop's write lock, or counter 1 its till's, as the
// clerk presses Post: the wait's box shows, and Cancel, Esc or the other
// letting go each end it. Post ends and says what happened in plain words
// (the till's lock named as its counter's); no lock of the run is left
// held: the shop and the till each take a write at once; a bill is posted
// once or not at all.
TEST_F(DailyTransferTest, APostThatWaitsForALockEndsWhateverTheClerkDoes) {
    ui::WriteLockWaitOnScreen onScreen;
    enum class Lock { Shops, Tills };
    enum class End { Cancel, Esc, OtherLetsGo };
    struct Case {
        Lock lock;
        End end;
        const char* said;
    } cases[] = {
        {Lock::Shops, End::Cancel, "Waiting for the shop's database was cancelled"},
        {Lock::Shops, End::OtherLetsGo, "Counter 1 (Counter1): 1 posted"},
        {Lock::Tills, End::Cancel,
         "Waiting for the till database of counter Counter1 was cancelled"},
        {Lock::Tills, End::Esc, "Waiting for the till database of counter Counter1 was cancelled"},
        {Lock::Tills, End::OtherLetsGo, "Counter 1 (Counter1): 1 posted"},
    };
    auto* shopFile = dynamic_cast<sql::SqliteConnection*>(session.MainConnection.get());
    ASSERT_NE(shopFile, nullptr);
    QApplication::setActiveWindow(w.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        {
            auto t1 = tills.Open(1);
            t1->Execute("delete from BillDetail");
            t1->Execute("delete from BillMaster");
            AddTillBill(*t1, 1, 1, 1, 30, 0, {{100, 3, 10, 8}});
        }
        Main().Execute("delete from BillDetail");
        Main().Execute("delete from BillMaster");
        std::unique_ptr<sql::Connection> other;
        if (c.lock == Lock::Shops)
            other = fixtures::OpenAgain(*shopFile);
        else
            other = tills.Open(1);
        other->BeginTrans();
        w->CounterList->SetText("1");
        prompt.Clear();
        std::string boxText;
        QPointer<QWidget> answered;
        QTimer look;
        // every wait the run comes to (the bills, the till checks after
        // them) is answered the same way
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || box->objectName() != "frmLockWait" || box == answered) return;
            answered = box;
            if (boxText.empty())
                for (QLabel* l : box->findChildren<QLabel*>()) boxText += l->text().toStdString();
            if (c.end == End::Cancel)
                QTest::mouseClick(box->findChild<QPushButton*>("cmdCancelWait"), Qt::LeftButton);
            else if (c.end == End::Esc)
                QTest::keyClick(box, Qt::Key_Escape);
            else if (other->TransactionDepth() > 0)
                other->CommitTrans();
        });
        look.start(5);
        QTest::mouseClick(w->cmdEndDay, Qt::LeftButton);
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
        EXPECT_FALSE(w->Walking());
        const bool posted = c.end == End::OtherLetsGo;
        EXPECT_EQ(RowsOf(Main(), "select count(*) from BillMaster"), Rows{posted ? "1" : "0"});
        {
            auto t1 = tills.Open(1);
            EXPECT_EQ(RowsOf(*t1, "select count(*) from BillMaster where post=1"),
                      Rows{posted ? "1" : "0"});
            t1->BeginTrans();  // the till's lock is free
            t1->RollbackTrans();
        }
        auto shop = fixtures::OpenAgain(*shopFile);
        shop->BeginTrans();  // the shop's lock is free
        shop->RollbackTrans();
    }
}

TEST_F(DailyTransferTest, PostWithAnUnreachableCounterOrARefusedBillSaysSo) {
    Day();
    {
        auto t1 = tills.Open(1);
        AddTillBill(*t1, 1, 9, 1, 10, 0, {{100, 1, 30, 8}});
    }
    w->CounterList->SetText("132");
    w->cmdEndDay_Click();
    // the till checks after the transfer name the place they could not reach
    EXPECT_EQ(w->Caption(), "Counter 2 is Off ");
    ASSERT_GE(prompt.shown.size(), 1u);
    const std::string& text = prompt.shown[0].text;
    EXPECT_EQ(prompt.shown[0].icon, ui::Icon::Exclamation);
    EXPECT_NE(text.find("bill 9 (type 1): its lines come to 20 more"), std::string::npos) << text;
    EXPECT_NE(text.find("Counter 3 (Counter3): not reached"), std::string::npos) << text;
    EXPECT_NE(text.find("Counter 2 (Counter2): 1 posted"), std::string::npos) << text;
}

TEST_F(DailyTransferTest, PostWithABlankListEndsBeforeTheFirstCounter) {
    Day();
    CashCheck(Main(), "07/04/2011", "21:00:00", "Evening", "Zia", 3, 500, 495);
    // blanks: the cash checks go, no counter is visited, no report
    w->CounterList->SetText("  ");
    w->cmdEndDay_Click();
    EXPECT_EQ(w->Caption(), FrmDailyReport::TransferCaption());
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(RowsOf(Main(), "select count(*) from SaleCheckTable"), Rows{"0"});
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillMaster"), Rows{"0"});
    EXPECT_TRUE(fixtures::ShownLinesOf(*w->CRVS).empty());
}

TEST_F(DailyTransferTest, ClearBillBringsTheClearedBillsAndShowsTheirReport) {
    {
        auto t1 = tills.Open(1);
        t1->Execute(
            "insert into BillMasterClear (BillNo, BillDate, BillTime, UserName, CounterID, "
            "ShiftName, Total, Cash, Less, Types, UserID, Shiftid, CardNo, post) values (20, "
            "'07/05/2011', '07/05/2011 11:30:00', 'Ali', 1, 'Morning', 200, 200, 0, 1, 7, 1, '', "
            "0)");
        t1->Execute(
            "insert into BillDetailClear (BillDate, BillNo, BarCode, Qty, Price, Cost, ItemCode, "
            "Types, UserID, shiftid, CounterID, Post, cPrice, iDiscount) values ('07/05/2011', "
            "20, 100, 2, 100, 80, '--', 1, 7, 1, 1, 0, 100, 0)");
    }
    session.MasterSaleMode = 1;  // the cleared bills' report never reads the sale view
    w->CounterList->SetText("1");
    QTest::mouseClick(w->btnClearPost, Qt::LeftButton);
    EXPECT_EQ(w->Caption(), FrmDailyReport::TransferredCaption());
    EXPECT_EQ(RowsOf(Main(), "select CounterID, BillNo, Total from BillMasterClear"),
              Rows{"1|20|200"});
    EXPECT_NE(prompt.shown.at(0).text.find("Counter 1 (Counter1): 1 transferred"),
              std::string::npos)
        << prompt.shown[0].text;
    EXPECT_TRUE(ShownHas("200.00")) << ::testing::PrintToString(Shown());
    // the till checks' cleared list
    EXPECT_EQ(w->Grid2->CellText(0, "Cash"), "200");
}

TEST_F(DailyTransferTest, ShiftOpenAsksFirstAndSaysWhatItDid) {
    w->CounterList->SetText("2");
    prompt.answers = {ui::Answer::No};
    QTest::mouseClick(w->cmdOpen, Qt::LeftButton);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "Do You Want   Morning ");
    EXPECT_TRUE(prompt.shown[0].defaultNo);
    EXPECT_EQ(prompt.shown[0].title, w->Caption());
    EXPECT_EQ(RowsOf(*tills.Open(2), "select count(*) from Shifting"), Rows{"0"});
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    w->ShiftID->ChooseRow(1);
    QTest::mouseClick(w->cmdOpen, Qt::LeftButton);
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[1].text, " Successfully Open Eveing Shift ");
    EXPECT_EQ(RowsOf(*tills.Open(2),
                     "select Shiftid, ShiftOpen, ShiftClose, ShiftDate, CounterID from Shifting "
                     "order by Shiftid"),
              (Rows{"1|1|1|2011-07-05|2", "2|1|0|2011-07-05|2"}));
}

TEST_F(DailyTransferTest, UnPostIsForAdministratorsAfterAConfirmation) {
    Day();
    w->CounterList->SetText("1");
    w->cmdEndDay_Click();
    ASSERT_EQ(RowsOf(Main(), "select count(*) from BillMaster"), Rows{"3"});
    // hidden until the label is clicked, and only for an administrator
    session.UserAdmin = 0;
    w->lblUnPost_Click();
    EXPECT_TRUE(w->btnUnPost->isHidden());
    prompt.Clear();
    w->btnUnPost_Click();
    EXPECT_TRUE(prompt.shown.empty());
    session.UserAdmin = 1;
    w->lblUnPost_Click();
    EXPECT_FALSE(w->btnUnPost->isHidden());
    prompt.answers = {ui::Answer::No};
    QTest::mouseClick(w->btnUnPost, Qt::LeftButton);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_TRUE(prompt.shown[0].defaultNo);
    EXPECT_NE(prompt.shown[0].text.find("Morning shift of 05/07/2011 on the counters 1"),
              std::string::npos)
        << prompt.shown[0].text;
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillMaster"), Rows{"3"});
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    QTest::mouseClick(w->btnUnPost, Qt::LeftButton);
    EXPECT_EQ(w->Caption(), std::string(6, ' ') + "UnPosting Bills");
    // the morning's bills 1 and 2 went; the evening's bill 3 stays
    EXPECT_EQ(RowsOf(Main(), "select BillNo from BillMaster order by BillNo"), Rows{"3"});
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_NE(prompt.shown[1].text.find("2 bills unposted on the counter; 2 bills and 2 lines "
                                        "deleted in the office"),
              std::string::npos)
        << prompt.shown[1].text;
}

}  // namespace

namespace {

// An UnPost refused because another computer holds the posting lock: the
// caption does not go on saying "UnPosting Bills", and the message names the
// holder and says to UnPost again when it has finished.
TEST_F(DailyTransferTest, ARefusedUnPostLeavesTheCaptionAsItWas) {
    Day();
    w->CounterList->SetText("1");
    w->cmdEndDay_Click();
    ASSERT_EQ(RowsOf(Main(), "select count(*) from BillMaster"), Rows{"3"});
    session.UserAdmin = 1;
    w->lblUnPost_Click();
    const std::string before = w->Caption();
    auto office2 = fixtures::OpenAgain(dynamic_cast<sql::SqliteConnection&>(Main()));
    const rules::day_closing::PostingLock post(*office2, "OFFICE2 (user Sara)", "Post");
    ASSERT_TRUE(post.Held());
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    QTest::mouseClick(w->btnUnPost, Qt::LeftButton);
    EXPECT_EQ(w->Caption(), before);
    EXPECT_EQ(RowsOf(Main(), "select count(*) from BillMaster"), Rows{"3"});
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_NE(prompt.shown[1].text.find("(OFFICE2 (user Sara), running Post): nothing was taken "
                                        "back here. UnPost again when it has finished."),
              std::string::npos)
        << prompt.shown[1].text;
}

}  // namespace
