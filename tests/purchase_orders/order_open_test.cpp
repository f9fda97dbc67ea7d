// Opening saved orders: the lists of the number box, the opened header and
// lines, the lines the grid cannot show (kept by a re-save), F3 and the
// double-click.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>

#include "core/ListFill.h"
#include "core/ui/Keys.h"
#include "fixtures/FailingConnection.h"
#include "fixtures/HeldLists.h"
#include "fixtures/ListsIn.h"
#include "purchase_orders/OrderOpen.h"
#include "purchase_orders/OrderTestShop.h"
#include "tests/fixtures/Waits.h"

namespace {

using ordertest::OrderWindowTest;
using Strings = std::vector<std::string>;

class OrderOpenTest : public OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        AddItem(100, "Basmati Rice", 40, 60, "-", "12");
        AddItem(200, "Brown Rice", 30, 45, "-", "6");
        AddItem(300, "Lost Department", 10, 12, "-", "4");
        Exec("update ITEMS set DepartmentID=9 where BARCODE=300");  // no department 9
        // 4000001: two lines the grid shows, one whose department is gone, one
        // whose item is gone. 4000002: received. 7000001: a book number.
        // 7000002: marked received without a note. 4000003: a floor document.
        // 4000001 type 3: a previous version.
        Exec(
            "insert into PoMaster (PoNo, Types, SupplierID, GrnNo, PoDate, Remarks, Discount, "
            "Bookno, Billno, BillPages, PayDays, Status, TermName, PayMode, BranchName) values "
            "(4000001, 1, 4, 0, '03/05/2024', 'first', 4, 0, 'B-9', 2, 30, 'Open', 'Net', 'Cash', "
            "'Main'),"
            "(4000002, 1, 4, 1, '03/05/2024', '', 0, 0, '', 0, 0, '', '', '', ''),"
            "(7000001, 1, 7, 0, '03/06/2024', '', 0, 55, '', 0, 0, '', '', '', ''),"
            "(7000002, 1, 7, 1, '03/06/2024', '', 0, 0, '', 0, 0, '', '', '', ''),"
            "(4000003, 5, 4, 0, '03/05/2024', '', 0, 0, '', 0, 0, '', '', '', ''),"
            "(4000001, 3, 4, 0, '03/05/2024', '', 0, 0, '', 0, 0, '', '', '', '')");
        Line(4000001, 1, 1, 100, "(12x2+3)+1", 2, 3, 27, 1, 40, 60, 39, "12/31/2024");
        Line(4000001, 1, 2, 300, "(4x1+0)+0", 1, 0, 4, 0, 10, 12, 10, "01/01/1900");
        Line(4000001, 1, 3, 200, "(6x1+0)+0", 1, 0, 6, 0, 0, 45, 30, "01/01/1900");
        Line(4000001, 1, 4, 999, "(5x2+0)+0", 2, 0, 10, 0, 7, 9, 7, "01/01/1900");
        Line(4000002, 1, 1, 100, "(12x1+0)+0", 1, 0, 12, 0, 40, 60, 40, "01/01/1900");
        Line(7000001, 1, 1, 200, "(6x1+0)+0", 1, 0, 6, 0, 30, 45, 30, "01/01/1900");
        Line(4000003, 5, 1, 200, "(6x1+0)+0", 1, 0, 6, 0, 30, 45, 30, "01/01/1900");
        Line(4000001, 3, 1, 100, "(1x1+0)+0", 1, 0, 1, 0, 1, 1, 1, "01/01/1900");
        // Goods-received notes: one for 4000002, one without an order number.
        Exec("insert into Purchase (GrnNo, Types, PoNO, SupplierId) values (1, 1, 4000002, 4)");
        Exec("insert into Purchase (GrnNo, Types, PoNO, SupplierId) values (2, 1, NULL, 4)");
        Exec("insert into NotGrnItems (Barcode) values (200)");
        w->chkAuto.SetValue(0);
    }

    void Line(long long no, int type, int r, long long barcode, const std::string& p, double ctn,
              double unit, double qty, double free, double cost, double price, double oldCost,
              const std::string& expiry) {
        auto n = [](double v) { return sql::FormatNumber(v); };
        Exec(
            "insert into PODetail (PoNo, Types, R, BarCode, P, Ctn, Unit, Qty, FreeQty, Cost, "
            "Price, OldCost, Discount, ItemCode, Bar, wQty, expirey, PoDate) values (" +
            std::to_string(no) + ", " + std::to_string(type) + ", " + std::to_string(r) + ", " +
            std::to_string(barcode) + ", '" + p + "', " + n(ctn) + ", " + n(unit) + ", " + n(qty) +
            ", " + n(free) + ", " + n(cost) + ", " + n(price) + ", " + n(oldCost) +
            ", 0, '--', 0, 0, '" + expiry + "', '03/05/2024')");
    }

    // The order numbers the number box lists, sorted.
    Strings Listed() {
        Strings v = reftest::Column(w->PoNo, "PoNo");
        std::sort(v.begin(), v.end());
        return v;
    }

    void Open(const std::string& number) {
        w->PoRefresh_Click();
        ASSERT_TRUE(fixtures::ListsIn(*w));
        ASSERT_TRUE(w->PoNo.ChooseRowWhere("PoNo", number)) << number;
    }

    bool Shown(const std::string& part) const {
        for (const ui::Shown& s : prompt.shown)
            if (s.text.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(OrderOpenTest, EachListShowsItsOrdersOfTheWindowsTypeOnly) {
    struct Case {
        const char* name;
        std::function<void()> run;
        Strings expected;
    };
    const Case cases[] = {
        {"All Po", [&] { w->PoRefresh_Click(); }, {"4000001", "4000002", "7000001", "7000002"}},
        {"Un Posted", [&] { w->btnUnPost_Click(); }, {"4000001", "7000001"}},
        // No note names 4000001, 7000001 or 7000002; the floor document and
        // the previous version are of other types; the note without an
        // order number hides nothing.
        {"Un Posted >0", [&] { w->btnNotZero_Click(); }, {"4000001", "7000001", "7000002"}},
        {"Un Posted Items PO", [&] { w->UpPostedItems_Click(); }, {"4000001", "7000001"}},
        {"the order date",
         [&] {
             w->PoDate.SetValue(QDate(2024, 3, 5));
             w->PoDate_DateChosen();
         },
         {"4000001", "4000002"}},
        {"search a line column",
         [&] {
             ASSERT_TRUE(w->SearchH.ChooseRowWhere(w->SearchH.ColumnName(0), "BarCode"));
             w->SearchV.SetText(" 100 ");
             int k = ui::kKeyF4;
             w->SearchV_KeyStroke(k, 0);
         },
         {"4000001", "4000002"}},
        {"search the book number",
         [&] {
             ASSERT_TRUE(w->SearchH.ChooseRowWhere(w->SearchH.ColumnName(0), "BookNo"));
             w->SearchV.SetText("55");
             int k = ui::kKeyF4;
             w->SearchV_KeyStroke(k, 0);
         },
         {"7000001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->PoNo.setEnabled(false);
        prompt.Clear();
        c.run();
        ASSERT_TRUE(fixtures::ListsIn(*w));
        EXPECT_EQ(Listed(), c.expected);
        EXPECT_EQ(prompt.Count(), 0);
    }
}

// The "::" buttons list the orders again off the window's thread: held at
// the gate, the number box waits disabled while the window handles its
// events and takes typing; once read, it lists exactly its orders. Read on
// the window's thread, the click held it for the whole read.
TEST_F(OrderOpenTest, TheListButtonsListOffTheWindowsThread) {
    fixtures::HeldLists held(session);
    w = NewWindow(false);
    w->chkAuto.SetValue(0);
    held.gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    w->show();
    struct Case {
        const char* button;
        Strings expected;
    };
    auto plain = [&](const std::string& sql) {
        Strings v = Rows(sql);
        std::sort(v.begin(), v.end());
        return v;
    };
    const Case cases[] = {
        {"PoRefresh", plain("SELECT PoNo FROM PoMaster WHERE Types = 1")},
        {"btnUnPost", plain("SELECT PoNo FROM PoMaster WHERE Types = 1 AND GrnNo = 0")},
        {"btnNotZero", {"4000001", "7000001", "7000002"}},
        {"UpPostedItems", {"4000001", "7000001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        held.gate->Close();
        auto* button = w->findChild<ui::CommandButton*>(c.button);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return held.gate->Waiting() == 1; }, 10000))
            << "the list was not read off the window's thread";
        EXPECT_FALSE(w->PoNo.isEnabled());
        bool posted = false;
        QTimer::singleShot(0, w.get(), [&] { posted = true; });
        ASSERT_TRUE(fixtures::WaitUntil([&] { return posted; }));
        w->SearchV.SetText("");
        w->SearchV.setFocus();
        QTest::keyClicks(&w->SearchV, "55");
        EXPECT_EQ(w->SearchV.Text(), "55");

        held.gate->Open();
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
        EXPECT_EQ(Listed(), c.expected);
        EXPECT_TRUE(w->PoNo.isEnabled());
        EXPECT_EQ(prompt.Count(), 0);
    }
    EXPECT_EQ(cases[0].expected, (Strings{"4000001", "4000002", "7000001", "7000002"}));
    EXPECT_EQ(cases[1].expected, (Strings{"4000001", "7000001"}));
}

TEST_F(OrderOpenTest, QuotesInTheSearchValueAndSupplierNameAreSafe) {
    ASSERT_TRUE(w->SearchH.ChooseRowWhere(w->SearchH.ColumnName(0), "Description"));
    w->SearchV.SetText("Bob's') or 1=1 or ('");
    int k = ui::kKeyF4;
    w->SearchV_KeyStroke(k, 0);
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(w->PoNo.isEnabled());

    Exec("update Supplier set SupplierName='Acme''s' where SupplierID=4");
    Exec(
        "insert into SupplierItems (SupplierId, SupplierName, BarCode, Description, Qty, Price) "
        "values (4, 'Acme''s', 100, 'Basmati Rice', 3, 39)");
    w->SupplierID.SetText("Acme's");
    w->PoNo_DblClick();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(reftest::Column(w->SupplierGrid, "BarCode"), Strings{"100"});

    // A search without a column chosen sends nothing: the list keeps the
    // orders it showed.
    w->PoRefresh_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    const Strings before = Listed();
    ASSERT_FALSE(before.empty());
    w->SearchH.ClearValues();
    w->SearchH.SetText("");
    w->SearchV.SetText("55");
    w->SearchV_KeyStroke(k, 0);
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_TRUE(Shown("Choose the column"));
    EXPECT_EQ(Listed(), before);
}

TEST_F(OrderOpenTest, OpeningFillsTheHeaderLinesAndTotals) {
    Open("4000001");
    EXPECT_EQ(w->SupplierID.Text(), "Acme");
    EXPECT_EQ(w->SupplierID.Value("SupplierID"), "4");
    EXPECT_EQ(w->PoNo.Text(), "4000001");
    EXPECT_FALSE(w->PoNo.isEnabled());
    EXPECT_EQ(w->Remarks.Text(), "first");
    EXPECT_EQ(w->PoDate.Value(), QDate(2024, 3, 5));
    EXPECT_EQ(w->Status.Text() + w->TermName.Text() + w->PayMode.Text() + w->BranchName.Text(),
              "OpenNetCashMain");
    EXPECT_EQ(w->PayDays.Text(), "30");

    auto& g = w->GrdDetails;
    ASSERT_EQ(g.Rows(), 2);
    auto row = [&](int r) {
        std::string s;
        for (const char* c : {"R", "BarCode", "Description", "Packing", "Ctn", "Unit", "Qty",
                              "BarQty", "FreeQty", "Cost", "OldCost", "Total", "Margin", "Margins",
                              "Sale", "OldSale", "Department", "Expirey", "Change"})
            s += g.CellText(r, c) + "|";
        return s;
    };
    // Line 1: cost 40 on the order, 40 in the catalogue; line 3: cost 0.
    EXPECT_EQ(row(0),
              "1|100|Basmati Rice|12|2|3|27|0|1|40|40|1080|50|20|60|60|Grocery|31/12/2024||");
    EXPECT_EQ(row(1), "3|200|Brown Rice|6|1|0|6|0|0|0|30|0|0|45|45|45|Grocery|||");

    EXPECT_EQ(w->NetGrid.CellText(0, "Total"), "1080");
    EXPECT_EQ(w->NetGrid.CellText(0, "Discount"), "4");
    EXPECT_EQ(w->NetGrid.CellText(0, "GTotal"), "1076");
    EXPECT_EQ(w->NetGrid.CellText(0, "Billno"), "B-9");
    EXPECT_EQ(w->NetGrid.CellText(0, "BillPages"), "2");
    EXPECT_EQ(w->Total.Text(), "1080");

    // The order's items, including the one whose department is gone.
    Strings items = reftest::Column(w->ItemGrid, "BarCode");
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (Strings{"100", "200", "300"}));

    // The operator hears of the two lines the grid leaves out.
    EXPECT_TRUE(Shown("2 lines of this order cannot be shown"));
    EXPECT_EQ(w->UnshownLines().Count(), 2);
}

// Delete takes only the order this window opened or saved: a number typed
// over the box (another supplier's order) stays, whatever the answer.
TEST_F(OrderOpenTest, DeleteRefusesAnOrderTheWindowDidNotOpen) {
    const std::string all =
        "select (select count(*) from PoMaster) || '/' || (select count(*) from PODetail)";
    struct Case {
        const char* name;
        const char* supplier;  // picked first; empty for none
        const char* typed;
    };
    const Case cases[] = {
        {"another supplier's order typed after picking a supplier", "Acme", "7000001"},
        {"an order of the picked supplier typed", "Acme", "4000001"},
        {"a number typed with no supplier picked", "", "7000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto win = NewWindow();
        win->chkAuto.SetValue(0);
        if (*c.supplier) PickSupplier(*win, c.supplier);
        ASSERT_TRUE(win->PoNo.isEnabled());
        QLineEdit* box = win->PoNo.lineEdit();
        ASSERT_NE(box, nullptr);
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        ASSERT_EQ(win->PoNo.Text(), c.typed);
        const std::string before = One(all);
        prompt.Clear();
        prompt.answers = {ui::Answer::Yes};
        QTest::mouseClick(&win->BtnDelete, Qt::LeftButton);
        EXPECT_TRUE(Shown(rules::documents::kDeleteOnlyOwn)) << prompt.Last().text;
        EXPECT_FALSE(Shown("Record is Deleted"));
        EXPECT_EQ(One(all), before);
        EXPECT_EQ(One("select count(*) from PoMaster where PoNo=" + std::string(c.typed) +
                      " and Types=1"),
                  "1");
    }
    // The order the window opened still goes.
    Open("7000001");
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    QTest::mouseClick(&w->BtnDelete, Qt::LeftButton);
    EXPECT_TRUE(Shown("Record is Deleted"));
    EXPECT_EQ(One("select count(*) from PoMaster where PoNo=7000001 and Types=1"), "0");
    EXPECT_EQ(One("select count(*) from PODetail where PoNo=7000001 and Types=1"), "0");
}

TEST_F(OrderOpenTest, OldCostOpensWithTheCataloguesCostAndPrice) {
    Exec("update ITEMS set COST=42, Price=63 where BARCODE=100");
    w->chkOldCost.SetValue(1);
    Open("4000001");
    auto& g = w->GrdDetails;
    EXPECT_EQ(g.CellText(0, "Cost"), "42");
    EXPECT_EQ(g.CellText(0, "Sale"), "63");
    // The margins and the total stay the order's own.
    EXPECT_EQ(g.CellText(0, "Margins"), "20");
    EXPECT_EQ(g.CellText(0, "Total"), "1080");
}

TEST_F(OrderOpenTest, AReSaveKeepsTheLinesTheGridCannotShow) {
    const std::string kept =
        "select R, BarCode, P, Ctn, Unit, Qty, FreeQty, Cost, Price, OldCost, Discount, ItemCode, "
        "Bar, wQty, expirey, PoDate from PODetail where Types=1 and PoNo=4000001 and BarCode in "
        "(300, 999) order by R";
    const Strings before = Rows(kept);
    ASSERT_EQ(before.size(), 2u);
    Open("4000001");
    prompt.Clear();
    w->GrdDetails.SetCellText(0, "Ctn", "3");
    w->btnSave_Click();
    ASSERT_TRUE(Shown("Record is saved"));
    EXPECT_FALSE(Shown("taken by another order"));
    EXPECT_EQ(Rows(kept), before);
    EXPECT_EQ(
        Rows("select R, BarCode, Ctn from PODetail where Types=1 and PoNo=4000001 order by R"),
        (Strings{"1|100|3", "2|300|1", "3|200|1", "4|999|2"}));
    // The received mark and the header stay with the order.
    EXPECT_EQ(One("select count(*) from PoMaster where Types=1 and PoNo=4000001"), "1");
    // The header's total is that of every line it keeps: the grid's lines
    // and the two it cannot show.
    const double keptValue =
        std::stod(One("select sum(round(Qty*Cost - Qty*Cost*Discount/100, 2)) from PODetail "
                      "where Types=1 and PoNo=4000001 and BarCode in (300, 999)"));
    ASSERT_GT(keptValue, 0);
    EXPECT_DOUBLE_EQ(std::stod(One("select Total from PoMaster where Types=1 and PoNo=4000001")),
                     w->NetGrid.CellNumber(0, "Total") + keptValue);

    // Saved again, with the check removing the previous versions: still kept.
    w->chkAuto.SetValue(1);
    w->btnSave_Click();
    EXPECT_EQ(Rows(kept), before);
    EXPECT_EQ(One("select count(*) from PODetail where PoNo=4000001"), "4");

    // Opened afresh, the order still tells of its two lines.
    auto again = NewWindow();
    std::swap(w, again);
    prompt.Clear();
    Open("4000001");
    EXPECT_TRUE(Shown("2 lines of this order cannot be shown"));
    EXPECT_EQ(w->GrdDetails.CellText(0, "Ctn"), "3");
}

TEST_F(OrderOpenTest, AFailedReSaveLosesNoLine) {
    Open("4000001");
    const Strings before = Rows("select * from PODetail order by PoNo, Types, R");
    const fixtures::FaultRun last = fixtures::EveryStatementFailsInTurn(
        session.MainConnection,
        [&] {
            prompt.Clear();
            w->btnSave_Click();
        },
        [&](const fixtures::FaultRun&) {
            // Past the commit the order is saved: what follows only shows it.
            if (Shown("Record is saved")) return false;
            EXPECT_EQ(Rows("select * from PODetail order by PoNo, Types, R"), before);
            return true;
        });
    EXPECT_GT(last.failAt, 9);  // every statement, the two kept lines' inserts among them
    ASSERT_TRUE(Shown("Record is saved"));
    EXPECT_EQ(Rows("select R, BarCode from PODetail where Types=1 and PoNo=4000001 order by R"),
              (Strings{"1|100", "2|300", "3|200", "4|999"}));
}

TEST_F(OrderOpenTest, KeptLinesGoOnlyWithTheOrderTheyBelongTo) {
    // The lines of 4000001, saved for another supplier: a new order 7000003
    // with the two lines shown; 4000001 keeps all four.
    Open("4000001");
    PickSupplier(*w, "Zenith");
    ASSERT_EQ(w->PoNo.Text(), "7000003");
    w->btnSave_Click();
    EXPECT_EQ(Rows("select BarCode from PODetail where Types=1 and PoNo=7000003 order by R"),
              (Strings{"100", "200"}));
    EXPECT_EQ(One("select count(*) from PODetail where Types=1 and PoNo=4000001"), "4");
    EXPECT_TRUE(w->UnshownLines().Empty());

    // New empties the window: a new order has no lines of the old one.
    Open("4000001");
    EXPECT_EQ(w->UnshownLines().Count(), 2);
    w->BtnNew_Click();
    EXPECT_TRUE(w->UnshownLines().Empty());
}

TEST_F(OrderOpenTest, F3GivesTheSuppliersLatestFloorNumber) {
    PickSupplier(*w, "Acme");
    int k = ui::kKeyF3;
    w->PoNo_KeyStroke(k, 0);
    EXPECT_EQ(w->PoNo.Text(), "4000003");
    PickSupplier(*w, "Zenith");
    w->PoNo_KeyStroke(k, 0);
    EXPECT_EQ(w->PoNo.Text(), "0");
}

TEST_F(OrderOpenTest, DoubleClickListsTheDaysOrdersAndTheSuppliersItems) {
    Exec(
        "insert into SupplierItems (SupplierId, SupplierName, BarCode, Description, Qty, Price, "
        "Sdate) values (7, 'Zenith', 200, 'Brown Rice', 3, 29, '03/06/2024')");
    PickSupplier(*w, "Zenith");
    w->PoNo.SetText("7000001");
    w->PoDate.SetValue(QDate(2024, 3, 6));
    w->PoNo_DblClick();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(reftest::Column(w->SupplierGrid, "BarCode"), Strings{"200"});
    EXPECT_EQ(Listed(), (Strings{"7000001", "7000002"}));
    EXPECT_EQ(reftest::Column(w->ItemGrid, "BarCode"), Strings{"200"});
}

TEST_F(OrderOpenTest, PackSizeOfThePackText) {
    const std::pair<const char*, const char*> cases[] = {
        {"(12x3+4)+1", "12"}, {"(6x1+0)+0", "6"}, {"(24", "24"}, {"", ""}, {"x", ""}};
    for (const auto& [p, pack] : cases) EXPECT_EQ(purchase_orders::PackOfPackText(p), pack) << p;
}

}  // namespace
