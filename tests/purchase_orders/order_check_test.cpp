// The order check: its three lists, the counts in the captions and txtError,
// the UAN repair, the removal of previous versions and the connection's own
// PoTesting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/ScratchTable.h"
#include "core/sql/Connection.h"
#include "core/sql/sqlite/SqliteConnection.h"
#include "core/ui/LockWait.h"
#include "fixtures/Rows.h"
#include "fixtures/ShopDb.h"
#include "fixtures/TypedKeys.h"
#include "purchase_orders/OrderChecks.h"
#include "purchase_orders/OrderTestShop.h"

namespace {

using ordertest::OrderWindowTest;
using reftest::Column;

class OrderCheckTest : public OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        AddItem(100, "basmati RICE", 40, 60, "111");
        AddItem(200, "Brown Rice", 30, 45, "0");
        AddItem(300, "Sugar", 50, 55, "222");
        AddItem(400, "Salt", 5, 8, "222");  // shares 300's UAN, not on the order
        AddItem(500, "Expenses", 9, 1);
        // Order 4000001: 100 twice, 200 at cost, 300, an "Expenses" line below cost.
        Exec("insert into PoMaster (PoNo, Types, SupplierID, GrnNo) values (4000001, 1, 4, 0)");
        Exec("insert into PoMaster (PoNo, Types, SupplierID, GrnNo) values (4000001, 3, 4, 0)");
        const char* lines[] = {"1, 100, 12, 40, 60", "2, 100, 6, 40, 60", "3, 200, 6, 30, 30",
                               "4, 300, 2, 50, 55", "5, 500, 1, 9, 1"};
        for (const char* l : lines)
            Exec(std::string("insert into PODetail (PoNo, Types, R, BarCode, Qty, Cost, Price, "
                             "FreeQty, Discount) values (4000001, 1, ") +
                 l + ", 0, 0)");
        Exec(
            "insert into PODetail (PoNo, Types, R, BarCode, Qty, Cost, Price) values "
            "(4000001, 3, 1, 100, 1, 1, 1)");
        w->PoNo.SetText("4000001");
    }
};

TEST_F(OrderCheckTest, ListsBelowCostDuplicateAndSharedUanLines) {
    w->cmdCheck_Click();
    EXPECT_EQ(Column(w->PriceGrid, "BarCode"), std::vector<std::string>{"200"});
    EXPECT_EQ(Column(w->PriceGrid, "Total"), std::vector<std::string>{"180"});
    EXPECT_EQ(Column(w->DuplicateGrid, "BarCode"), (std::vector<std::string>{"100", "100"}));
    EXPECT_EQ(Column(w->DuplicateGrid, "RejectQty"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Column(w->UanDuplicate, "BarCode"), std::vector<std::string>{"300"});
    EXPECT_EQ(w->PurchaseTab.TabCaption(1), "Bar.2 Uan.1");
    EXPECT_EQ(w->PurchaseTab.TabCaption(3), "Price= 1");
    EXPECT_EQ(w->txtError.Text(), "Bar.2 Uan.1\r\nPrice= 1");
    // The repairs the check makes.
    EXPECT_EQ(One("select Uan from ITEMS where BarCode=200"), "-");
    EXPECT_EQ(One("select Description from ITEMS where BarCode=100"), "Basmati Rice");
    EXPECT_EQ(One("select count(*) from PODetail where Types=3"), "0");
    EXPECT_EQ(One("select count(*) from PoMaster where Types=3"), "0");
    // The scratch table is gone with the check.
    EXPECT_EQ(One("select count(*) from sysobjects where name='PoTesting'"), "0");
}

TEST_F(OrderCheckTest, ACleanOrderClearsTheCaptions) {
    Exec("delete from PODetail where R in (2, 3, 4)");
    w->cmdCheck_Click();
    EXPECT_EQ(w->PurchaseTab.TabCaption(1), "");
    EXPECT_EQ(w->PurchaseTab.TabCaption(3), "");
    EXPECT_EQ(w->txtError.Text(), "\r\n");
    EXPECT_EQ(w->PriceGrid.Rows(), 0);
}

TEST_F(OrderCheckTest, AnEmptyNumberSaysNoOrderIsChosen) {
    w->PoNo.SetText("");
    w->cmdCheck_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text, "No order is chosen.");
}

TEST_F(OrderCheckTest, AnotherConnectionNeverSeesThisChecksPoTesting) {
    sql::SqliteConnection other(session.MainConnection->Properties(), db->FilePath());
    other.Open();
    bool listed = false;
    core::WithScratchTable(
        *session.MainConnection, "PoTesting",
        "Select * into PoTesting from PoDetailView Where Types=1 and Pono=4000001", [&] {
            EXPECT_EQ(One("select count(*) from PoTesting"), "5");
            EXPECT_THROW(other.Execute("select * from PoTesting"), std::exception);
            listed = true;
        });
    EXPECT_TRUE(listed);
    // A table left by an older program version is replaced, not listed.
    Exec("create table PoTesting (BarCode bigint)");
    Exec("insert into PoTesting values (999)");
    w->cmdCheck_Click();
    EXPECT_EQ(Column(w->PriceGrid, "BarCode"), std::vector<std::string>{"200"});
}

// Another office computer holds the shop's write lock (a long Post) as the
// clerk presses Check: the check's first write, a statement of its own
// outside any transaction (the UAN repair), waits in the box that says what
// it waits for, the window's thread answering meanwhile (a posted event and
// a timer run). Cancel ends it in plain words with nothing written and the
// typing kept; the other computer letting go while the box is up lets the
// repair land and the check go on.
TEST_F(OrderCheckTest, ACheckWaitingForAnotherComputersLockAnswersAndKeepsTheTyping) {
    ui::WriteLockWaitOnScreen onScreen;
    db->Properties().ConnectionTimeout = 30;
    const QString remarks = QString::fromUtf8("توريد الأرز");
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "the other lets go");
        Exec("update ITEMS set Uan='0' where BarCode=200");
        auto other = fixtures::OpenAgain(*db);
        other->BeginTrans();
        w->show();
        QApplication::setActiveWindow(w.get());
        w->PoNo.SetText("");
        w->PoNo.setFocus();
        QTest::keyClicks(&w->PoNo, "4000001");
        w->Remarks.SetText("");
        w->Remarks.setFocus();
        typed::Characters(w->Remarks, remarks);
        prompt.Clear();
        std::string boxText;
        bool posted = false, postedBeforeTheBox = false;
        int ticks = 0;
        QTimer ticking;  // the window's thread at work while the check waits
        QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
        ticking.start(10);
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || box->objectName() != "frmLockWait" || !boxText.empty() || ticks < 3) return;
            postedBeforeTheBox = posted;
            for (QLabel* l : box->findChildren<QLabel*>()) boxText += l->text().toStdString();
            // nothing written while the box is up
            EXPECT_EQ(fixtures::RowsOf(*other, "select Uan from ITEMS where BarCode=200"),
                      std::vector<std::string>{"0"});
            if (cancel)
                QTest::mouseClick(box->findChild<QPushButton*>("cmdCancelWait"), Qt::LeftButton);
            else
                other->CommitTrans();
        });
        look.start(5);
        QMetaObject::invokeMethod(
            w.get(), [&] { posted = true; }, Qt::QueuedConnection);
        QTest::mouseClick(&w->cmdCheck, Qt::LeftButton);
        look.stop();
        ticking.stop();
        EXPECT_NE(boxText.find("Waiting for the shop's database: another window of this program "
                               "or another office computer is writing to it"),
                  std::string::npos)
            << boxText;
        EXPECT_TRUE(postedBeforeTheBox);
        if (!cancel) {
            EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
            EXPECT_EQ(One("select Uan from ITEMS where BarCode=200"), "-");
            EXPECT_EQ(Column(w->PriceGrid, "BarCode"), std::vector<std::string>{"200"});
            EXPECT_EQ(w->PoNo.Text(), "4000001");
            continue;
        }
        other->RollbackTrans();
        ASSERT_EQ(prompt.Count(), 1);
        const std::string said = prompt.Last().text;
        EXPECT_NE(said.find("Waiting for the shop's database was cancelled"), std::string::npos)
            << said;
        EXPECT_NE(said.find("Nothing was written; what you typed is still there."),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("database is locked"), std::string::npos) << said;
        EXPECT_EQ(One("select Uan from ITEMS where BarCode=200"), "0");
        EXPECT_EQ(w->PoNo.Text(), "4000001");
        EXPECT_EQ(w->Remarks.Text(), remarks.toStdString());
        EXPECT_EQ(w->PriceGrid.Rows(), 0);
    }
}

TEST(OrderCheckText, ProperCase) {
    EXPECT_EQ(purchase_orders::ProperCase("basmati RICE  5kg"), "Basmati Rice  5kg");
    EXPECT_EQ(purchase_orders::ProperCase(""), "");
}

}  // namespace
