// Opening saved floor documents (the lists, the line search, the load with
// its kept lines and book number, F3), copying a purchase order, deleting and
// printing the window's document.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "FloorTestShop.h"
#include "core/DocumentReport.h"
#include "core/ListFill.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/ui/Keys.h"
#include "fixtures/HeldLists.h"
#include "fixtures/ListsIn.h"
#include "fixtures/PdfText.h"
#include "fixtures/ShopDb.h"
#include "fixtures/ShownReport.h"
#include "floor/FloorOpen.h"
#include "rules/StockLedger.h"
#include "tests/fixtures/Waits.h"

namespace {

using floor_transfers::frmFloorSale;
using floortest::FloorWindowTest;
using rules::floor::kDamageOnFloor;
using rules::floor::kSaleToFloor;
using Strings = std::vector<std::string>;

// The fixture adds four catalogue items and moves item 300 to a department with no row. It inserts
// document 4000001 as both type 5 and type 6, 7000001 as type 5 of supplier 7, and order 4000005
// as type 1 of supplier 4. It then posts ledger rows for the three floor documents only, so
// StockDetail already matches them before any test runs.
class FloorOpenTest : public FloorWindowTest {
  protected:
    void SetUp() override {
        FloorWindowTest::SetUp();
        AddItem(100, "Basmati Rice", 40, 60, "-", "12");
        AddItem(200, "Brown Rice", 30, 45, "-", "6");
        AddItem(300, "Lost Department", 10, 12, "-", "4");
        AddItem(400, "Free Sample", 0, 50, "-", "1");
        Exec("update ITEMS set DepartmentID=9 where BARCODE=300");  // no department 9
        // 4000001 of both floor types (Acme, 3 May, book 77), 7000001 a sale
        // to floor of Zenith on 6 May, 4000005 a purchase order of Acme.
        Exec(
            "insert into PoMaster (PoNo, Types, SupplierID, GrnNo, PoDate, Remarks, Discount, "
            "PayDays, Status, TermName, PayMode, BranchName) values "
            "(4000001, 5, 4, 77, '05/03/2024', 'to floor', 4, 30, 'Open', 'Net', 'Cash', 'Main'),"
            "(4000001, 6, 4, 0, '05/03/2024', '', 0, 0, '', '', '', ''),"
            "(7000001, 5, 7, 0, '05/06/2024', '', 0, 0, '', '', '', ''),"
            "(4000005, 1, 4, 0, '04/20/2024', 'order', 2, 15, 'Sent', 'T', 'Bank', 'North')");
        // Only this line has a real expiry. The 01/01/1900 on the others loads as an empty Expirey
        // cell (see the row for R 4 in the load test).
        Line(4000001, 5, 1, 100, 12, 0, 40, 60, "12/31/2024");
        Line(4000001, 5, 2, 300, 4, 0, 10, 12, "01/01/1900");
        Line(4000001, 5, 3, 999, 10, 0, 7, 9, "01/01/1900");
        Line(4000001, 5, 4, 400, 2, 0, 0, 50, "01/01/1900");
        Line(4000001, 6, 1, 200, 3, 0, 30, 45, "01/01/1900");
        Line(7000001, 5, 1, 200, 6, 0, 30, 45, "01/01/1900");
        // The order: 12 ordered + 2 free, only free goods, a line whose
        // department is gone and a line without a sale price.
        Line(4000005, 1, 1, 100, 12, 2, 35, 70, "01/01/1900");
        Line(4000005, 1, 2, 200, 0, 5, 25, 45, "01/01/1900");
        Line(4000005, 1, 3, 300, 4, 0, 10, 12, "01/01/1900");
        Line(4000005, 1, 4, 400, 1, 0, 0, 50, "01/01/1900");
        Exec("update PODetail set Price=NULL where PoNo=4000005 and R=4");
        // Only floor documents are posted. Order 4000005 gets no ledger rows.
        for (auto [type, no] : {std::pair{5, 4000001LL}, {6, 4000001LL}, {5, 7000001LL}})
            rules::stock::PostFloorDocument(*session.MainConnection, type, no);
    }

    // Inserts one detail line. Unit and Qty both take qty, OldCost repeats cost, the pack text P
    // is built around the formatted quantity, and every line carries the same PoDate.
    void Line(long long no, int type, int r, long long barcode, double qty, double free,
              double cost, double price, const std::string& expiry) {
        auto n = [](double v) { return sql::FormatNumber(v); };
        Exec(
            "insert into PODetail (PoNo, Types, R, BarCode, P, Ctn, Unit, Qty, FreeQty, Cost, "
            "Price, OldCost, Discount, ItemCode, Bar, wQty, expirey, PoDate) values (" +
            std::to_string(no) + ", " + std::to_string(type) + ", " + std::to_string(r) + ", " +
            std::to_string(barcode) + ", '(1x0+" + n(qty) + ")+0', 0, " + n(qty) + ", " + n(qty) +
            ", " + n(free) + ", " + n(cost) + ", " + n(price) + ", " + n(cost) +
            ", 0, '--', 0, 0, '" + expiry + "', '05/03/2024')");
    }

    // The list's rows as number/type, sorted.
    static Strings Listed(frmFloorSale& win) {
        // Sorting makes the comparison independent of the order the list fills in.
        Strings out;
        for (int r = 0; r < win.PoNo.Rows(); ++r)
            out.push_back(win.PoNo.CellText(r, "PoNo") + "/" + win.PoNo.CellText(r, "Types"));
        std::sort(out.begin(), out.end());
        return out;
    }

    // Chooses the SearchH row whose first cell equals the column name. FAIL marks the test failed
    // when no row matches.
    static void ChooseSearch(frmFloorSale& win, const std::string& column) {
        for (int r = 0; r < win.SearchH.Rows(); ++r)
            if (win.SearchH.CellText(r, 0) == column) return win.SearchH.ChooseRow(r);
        FAIL() << column;
    }

    // Refreshes the list, waits for it to fill, then chooses the row with this number. An ASSERT
    // in this helper returns only from the helper, so callers go on after a failed open.
    static void Open(frmFloorSale& win, const std::string& number) {
        win.PoRefresh_Click();
        ASSERT_TRUE(fixtures::ListsIn(win));
        ASSERT_TRUE(win.PoNo.ChooseRowWhere("PoNo", number)) << number;
    }

    static std::string Cell(frmFloorSale& win, int row, const char* col) {
        return win.GrdDetails.CellText(row, col);
    }
};

// ---- Lists ----

TEST_F(FloorOpenTest, EveryListShowsOnlyTheWindowsOwnType) {
    struct Case {
        const char* name;
        int type;
        std::function<void(frmFloorSale&)> fill;
        Strings listed;
    };
    // Builds a fill step that chooses a search column, sets the value, and sends F4 to the value
    // box, as the operator does.
    auto search = [](const char* column, const char* value) {
        return [column, value](frmFloorSale& win) {
            ChooseSearch(win, column);
            win.SearchV.SetText(value);
            int key = ui::kKeyF4;
            win.SearchV_KeyStroke(key, 0);
        };
    };
    // Sets the date and calls the date-chosen handler directly, since SetValue alone is not relied
    // on to list the day.
    auto day = [](int d) {
        return [d](frmFloorSale& win) {
            win.PoDate.SetValue(QDate(2024, 5, d));
            win.PoDate_DateChosen();
        };
    };
    // Number 4000001 exists as both types, so each list must filter by the window's type. For
    // example, bar code 200 sits on 7000001 type 5 and on 4000001 type 6, and each window finds
    // only its own. The spaced description shows the value is trimmed, and the quoted value must
    // find nothing without a message.
    const Case cases[] = {
        {"all, sale",
         kSaleToFloor,
         [](frmFloorSale& win) { win.PoRefresh_Click(); },
         {"4000001/5", "7000001/5"}},
        {"all, damage",
         kDamageOnFloor,
         [](frmFloorSale& win) { win.PoRefresh_Click(); },
         {"4000001/6"}},
        {"day, sale", kSaleToFloor, day(3), {"4000001/5"}},
        {"day, damage", kDamageOnFloor, day(3), {"4000001/6"}},
        {"day without documents", kSaleToFloor, day(4), {}},
        {"double-click lists the day",
         kSaleToFloor,
         [](frmFloorSale& win) {
             win.PoDate.SetValue(QDate(2024, 5, 6));
             win.PoNo_DblClick();
         },
         {"7000001/5"}},
        {"barcode search, sale", kSaleToFloor, search("BarCode", "200"), {"7000001/5"}},
        {"barcode search, damage", kDamageOnFloor, search("BarCode", "200"), {"4000001/6"}},
        {"description search",
         kSaleToFloor,
         search("Description", " Basmati Rice "),
         {"4000001/5"}},
        {"a quote in the value finds nothing", kSaleToFloor, search("Description", "O'Brien"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window per case keeps one case's list from carrying into the next.
        auto win = NewWindow(c.type);
        prompt.Clear();
        c.fill(*win);
        EXPECT_EQ(Listed(*win), c.listed);
        // No case, including the empty results, may show a message.
        EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    }
}

// "::" lists the window's documents again off the window's thread: held at
// the gate, the number box waits disabled while the window handles its
// events and takes typing; once read, it lists exactly the window's
// documents. Read on the window's thread, the click held it for the whole
// read.
TEST_F(FloorOpenTest, TheDocumentButtonListsOffTheWindowsThread) {
    fixtures::HeldLists held(session);
    auto win = NewWindow(kSaleToFloor);
    // The window's first fill is let through before the gate is closed, so the only read held
    // below is the one the click starts.
    held.gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*win); }));
    held.gate->Close();
    win->show();
    auto* button = win->findChild<ui::CommandButton*>("PoRefresh");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly one read waiting at the gate while the click has returned shows the read is not on
    // the window's thread.
    ASSERT_TRUE(fixtures::WaitUntil([&] { return held.gate->Waiting() == 1; }))
        << "the list was not read off the window's thread";
    EXPECT_TRUE(core::FillingLists(*win));
    EXPECT_FALSE(win->PoNo.isEnabled());
    bool posted = false;
    // A zero-delay timer posted to the window runs only if its event loop keeps turning while the
    // read is held.
    QTimer::singleShot(0, win.get(), [&] { posted = true; });
    ASSERT_TRUE(fixtures::WaitUntil([&] { return posted; }));
    win->SearchV.setFocus();
    // Typing must still reach the search box during the held read.
    QTest::keyClicks(&win->SearchV, "200");
    EXPECT_EQ(win->SearchV.Text(), "200");

    held.gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*win); }));
    // Expected rows come from the view rather than a fixed list. The next check pins them to the
    // two type-5 documents of the fixture.
    Strings expected = Rows("SELECT PoNo || '/' || Types FROM PoMasterView WHERE Types = 5");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listed(*win), expected);
    EXPECT_EQ(expected, (Strings{"4000001/5", "7000001/5"}));
    EXPECT_TRUE(win->PoNo.isEnabled());
}

TEST_F(FloorOpenTest, TheLineSearchTakesOnlyAColumnOfTheList) {
    const Strings columns = {"BarCode", "Description"};
    struct Case {
        const char* chosen;
        bool accepted;
    };
    for (const Case& c : {Case{"", false}, Case{"  ", false}, Case{"Cost", false},
                          Case{"BarCode =1 or 1", false}, Case{" BarCode ", true}}) {
        SCOPED_TRACE(c.chosen);
        const auto q = floor_transfers::LineSearchQuery(5, columns, c.chosen, "1");
        EXPECT_EQ(q.has_value(), c.accepted);
    }
    // In the window: no column chosen is refused with a word, the list stays.
    w->PoRefresh_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    const Strings before = Listed(*w);
    ASSERT_FALSE(before.empty());
    // No search column has been chosen, so F4 must refuse with a message and leave the list as it
    // was.
    w->SearchV.SetText("200");
    int key = ui::kKeyF4;
    w->SearchV_KeyStroke(key, 0);
    EXPECT_TRUE(Shown(floor_transfers::kChooseSearchColumn));
    EXPECT_EQ(Listed(*w), before);
}

TEST_F(FloorOpenTest, ADoubleClickListsTheSuppliersItemsAndTheDocumentsItems) {
    // The third row carries supplier id 4 under a different supplier name with bar code 100. Only
    // 200 is expected in the supplier grid.
    Exec(
        "insert into SupplierItems (SupplierId, SupplierName, BarCode, Description, Qty, Price, "
        "Sdate) values (4, 'Acme', 200, 'Brown Rice', 6, 28, '2024-03-01'), (7, 'Zenith', 100, "
        "'Basmati Rice', 1, 39, '2024-03-01'), (4, 'O''Brien', 100, 'x', 1, 1, '2024-03-01')");
    PickSupplier(*w, "Acme");
    w->PoNo.SetText("4000001");
    w->PoDate.SetValue(QDate(2024, 5, 3));
    w->PoNo_DblClick();
    EXPECT_EQ(reftest::Column(w->SupplierGrid, "BarCode"), (Strings{"200"}));
    Strings items = reftest::Column(w->ItemGrid, "BarCode");
    std::sort(items.begin(), items.end());
    // The document's items the catalogue still holds, whatever their department.
    EXPECT_EQ(items, (Strings{"100", "300", "400"}));
    EXPECT_EQ(Listed(*w), (Strings{"4000001/5"}));
}

// ---- Loading ----

TEST_F(FloorOpenTest, LoadingFillsHeaderBookNumberAndLines) {
    // A stale book number is set first, so the load must overwrite it with the stored GrnNo 77.
    w->G.SetText("5");  // the previous document's book number
    Open(*w, "4000001");
    EXPECT_EQ(w->SupplierId.Text(), "Acme");
    EXPECT_EQ(w->G.Text(), "77");
    EXPECT_EQ(w->Remarks.Text(), "to floor");
    EXPECT_EQ(w->Discount.Text(), "4");
    EXPECT_EQ(w->PoDate.Value(), QDate(2024, 5, 3));
    // A loaded document locks its number box.
    EXPECT_FALSE(w->PoNo.isEnabled());
    // Lines 2 and 3 cannot be shown; the others come in line order.
    ASSERT_EQ(w->GrdDetails.Rows(), 2);
    struct Expect {
        const char* col;
        const char* row0;
        const char* row1;
    };
    // Row 0 traced: cost 40 and sale 60 give Margins 60 - 40 = 20 and Margin (60 - 40) / 40 × 100
    // = 50. Row 1 has cost 0, so Margin is 0 and Margins equals the sale, 50. The stored
    // 12/31/2024 shows day first.
    for (const Expect& e :
         {Expect{"R", "1", "4"}, Expect{"BarCode", "100", "400"}, Expect{"Qty", "12", "2"},
          Expect{"Cost", "40", "0"}, Expect{"Sale", "60", "50"}, Expect{"Margin", "50", "0"},
          Expect{"Margins", "20", "50"}, Expect{"BarQty", "0", "0"},
          Expect{"Expirey", "31/12/2024", ""}, Expect{"Department", "Grocery", "Grocery"}}) {
        EXPECT_EQ(Cell(*w, 0, e.col), e.row0) << e.col;
        EXPECT_EQ(Cell(*w, 1, e.col), e.row1) << e.col;
    }
    EXPECT_TRUE(Shown("2 lines of this document cannot be shown"));
}

TEST_F(FloorOpenTest, ReSavingKeepsTheHiddenLinesWithTheirLedgerRowsAndBook) {
    Open(*w, "4000001");
    w->btnSave_Click();
    // The hidden lines R 2 and R 3 survive the re-save with their original R values.
    EXPECT_EQ(Rows("select R, BarCode from PODetail where PoNo=4000001 and Types=5 order by R"),
              (Strings{"1|100", "2|300", "3|999", "4|400"}));
    // Each line keeps one ledger row, with wQty the negative of fQty, e.g. bar code 100 gives -12
    // and 12.
    EXPECT_EQ(Rows("select BarCode, wQty, fQty from StockDetail where SrNo=4000001 and Types=5 "
                   "order by BarCode"),
              (Strings{"100|-12|12", "300|-4|4", "400|-2|2", "999|-10|10"}));
    EXPECT_EQ(One("select GrnNo from PoMaster where PoNo=4000001 and Types=5"), "77");
    // Nothing of the damage document of the same number changed.
    EXPECT_EQ(One("select count(*) from PODetail where PoNo=4000001 and Types=6"), "1");
}

TEST_F(FloorOpenTest, F3PutsTheLatestOrderAndSaysWhenAFloorDocumentHoldsIt) {
    struct Case {
        const char* supplier;
        bool floorHoldsIt;
        const char* number;
        bool told;
    };
    // Cases run in order and the held case must stay last, since its inserted type-5 row stays for
    // the rest of the test. Supplier 7 has no order, so F3 puts 0. Supplier 4's latest order is
    // 4000005, and F3 still puts it when a floor document already holds that number, but says so.
    for (const Case& c : {Case{"Zenith", false, "0", false}, Case{"Acme", false, "4000005", false},
                          Case{"Acme", true, "4000005", true}}) {
        SCOPED_TRACE(std::string(c.supplier) + (c.floorHoldsIt ? " held" : ""));
        if (c.floorHoldsIt)
            Exec(
                "insert into PoMaster (PoNo, Types, SupplierID, GrnNo, PoDate) values (4000005, "
                "5, 4, 0, '05/03/2024')");
        auto win = NewWindow(kSaleToFloor);
        PickSupplier(*win, c.supplier);
        prompt.Clear();
        int key = ui::kKeyF3;
        win->PoNo_KeyStroke(key, 0);
        EXPECT_EQ(win->PoNo.Text(), c.number);
        EXPECT_EQ(Shown("already exists"), c.told);
    }
    // A damage window leaves the box alone.
    auto damage = NewWindow(kDamageOnFloor);
    PickSupplier(*damage, "Acme");
    const std::string before = damage->PoNo.Text();
    int key = ui::kKeyF3;
    damage->PoNo_KeyStroke(key, 0);
    EXPECT_EQ(damage->PoNo.Text(), before);
}

// ---- Copying an order ----

TEST_F(FloorOpenTest, CopyingAnOrderTakesCurrentPricesAndListsTheLinesLeftOut) {
    PickSupplier(*w, "Acme");
    const std::string number = w->PoNo.Text();
    // A line typed before the copy must be replaced, not kept: the copy leaves two rows, 100 and
    // 200.
    SetLine(*w, 0, "200", "3");
    prompt.Clear();
    ASSERT_TRUE(w->PriceList.ChooseRowWhere("PoNo", "4000005"));
    // The window keeps its own number. Only the header fields and the date come from the order.
    EXPECT_EQ(w->PoNo.Text(), number);
    EXPECT_EQ(w->Remarks.Text(), "order");
    EXPECT_EQ(w->Discount.Text(), "2");
    EXPECT_EQ(w->PoDate.Value(), QDate(2024, 4, 20));
    ASSERT_EQ(w->GrdDetails.Rows(), 2);
    struct Expect {
        const char* col;
        const char* row0;
        const char* row1;
    };
    // Cost and Sale take the catalogue's current values, not the order's 35/70 and 25/45. Row 1
    // traced: cost 30 and sale 45 give Margins 15 and Margin (45 - 30) / 30 × 100 = 50. Its Qty of
    // 0 gives Total 0.
    for (const Expect& e :
         {Expect{"R", "1", "2"}, Expect{"BarCode", "100", "200"}, Expect{"Ctn", "0", "0"},
          Expect{"Unit", "12", "0"}, Expect{"Qty", "12", "0"}, Expect{"FreeQty", "2", "5"},
          Expect{"Cost", "40", "30"}, Expect{"OldCost", "40", "30"}, Expect{"Sale", "60", "45"},
          Expect{"OldSale", "60", "45"}, Expect{"Total", "420", "0"}, Expect{"Margin", "75", "50"},
          Expect{"Margins", "20", "15"}, Expect{"FQty", "", ""}}) {
        EXPECT_EQ(Cell(*w, 0, e.col), e.row0) << e.col;
        EXPECT_EQ(Cell(*w, 1, e.col), e.row1) << e.col;
    }
    ASSERT_EQ(prompt.Count(), 1);
    const std::string said = prompt.Last().text;
    EXPECT_NE(said.find("2 lines of the order were not copied"), std::string::npos) << said;
    EXPECT_NE(said.find("line 3, bar code 300"), std::string::npos) << said;
    EXPECT_NE(said.find("line 4, bar code 400: no value for Price"), std::string::npos) << said;
    // Picking it again gives the same rows.
    ASSERT_TRUE(w->PriceList.ChooseRowWhere("PoNo", "4000005"));
    EXPECT_EQ(w->GrdDetails.Rows(), 2);
}

TEST_F(FloorOpenTest, ADamageWindowHasNoOrdersToCopy) {
    auto damage = NewWindow(kDamageOnFloor);
    PickSupplier(*damage, "Acme");
    // A damage window's order list stays empty even with a supplier that has an order.
    EXPECT_EQ(damage->PriceList.Rows(), 0);
}

// ---- Delete ----

TEST_F(FloorOpenTest, DeleteRemovesHeaderLinesAndLedgerRowsOfItsOwnTypeOnly) {
    auto damage = NewWindow(kDamageOnFloor);
    // Opens the type-6 document that shares its number with a type-5 one.
    Open(*damage, "4000001");
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    damage->btnDelete_Click();
    EXPECT_TRUE(Shown("Record is Deleted"));
    // For each table, the type-6 rows go and the type-5 rows stay, e.g. four sale lines remain in
    // PODetail.
    for (auto [table, saleRows] : {std::pair{"PoMaster", "1"}, {"PODetail", "4"}}) {
        EXPECT_EQ(
            One(std::string("select count(*) from ") + table + " where PoNo=4000001 and Types=6"),
            "0")
            << table;
        EXPECT_EQ(
            One(std::string("select count(*) from ") + table + " where PoNo=4000001 and Types=5"),
            saleRows)
            << table;
    }
    EXPECT_EQ(One("select count(*) from StockDetail where SrNo=4000001 and Types=6"), "0");
    EXPECT_EQ(One("select count(*) from StockDetail where SrNo=4000001 and Types=5"), "4");
    // Deleted, then saved again: the document and its ledger rows are back.
    prompt.Clear();
    // Saving the open window after the delete writes the document again with its single ledger
    // row.
    damage->btnSave_Click();
    EXPECT_EQ(One("select count(*) from StockDetail where SrNo=4000001 and Types=6"), "1");
}

TEST_F(FloorOpenTest, DeleteRefusesWhatTheWindowDidNotOpenAndSaysWhenNothingWent) {
    // Counts of the three tables joined into one string, so one comparison shows nothing was
    // removed anywhere.
    const std::string all =
        "select (select count(*) from PoMaster) || '/' || (select count(*) from PODetail) || '/' "
        "|| (select count(*) from StockDetail)";
    struct Case {
        const char* name;
        std::function<void(frmFloorSale&)> prepare;
        ui::Answer answer;
        const char* said;
    };
    // Delete acts only on the document the window opened and still shows. A typed number, an empty
    // box, or a number changed after opening are all refused. A No answer leaves everything, after
    // a question naming the document.
    const Case cases[] = {
        {"typed number, nothing opened", [](frmFloorSale& win) { win.PoNo.SetText("4000001"); },
         ui::Answer::Yes, floor_transfers::kDeleteOnlyOwn},
        {"empty number", [](frmFloorSale& win) { win.PoNo.SetText(""); }, ui::Answer::Yes,
         floor_transfers::kDeleteOnlyOwn},
        {"opened, then another number typed",
         [](frmFloorSale& win) {
             Open(win, "4000001");
             win.PoNo.SetText("7000001");
         },
         ui::Answer::Yes, floor_transfers::kDeleteOnlyOwn},
        {"the question answered No", [](frmFloorSale& win) { Open(win, "7000001"); },
         ui::Answer::No, "Delete document 7000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto win = NewWindow(kSaleToFloor);
        c.prepare(*win);
        const std::string before = One(all);
        prompt.Clear();
        prompt.answers = {c.answer};
        win->btnDelete_Click();
        EXPECT_TRUE(Shown(c.said));
        EXPECT_FALSE(Shown("Record is Deleted"));
        EXPECT_EQ(One(all), before);
    }
    // Opened here but deleted elsewhere: nothing was deleted, and it says so.
    auto win = NewWindow(kSaleToFloor);
    Open(*win, "7000001");
    Exec("delete from PoMaster where PoNo=7000001");
    Exec("delete from PODetail where PoNo=7000001");
    Exec("delete from StockDetail where SrNo=7000001");
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    win->btnDelete_Click();
    EXPECT_TRUE(Shown("Nothing was deleted"));
    EXPECT_FALSE(Shown("Record is Deleted"));
}

// Two office computers on one shop: this window opened document 4000001
// while the other computer changed it or deleted it. This window's Save or
// Delete writes nothing, names the document, and never says it went well: a
// deleted document does not come back with its stock postings, and another
// computer's change is not undone.
TEST_F(FloorOpenTest, ASaveOrDeleteAfterAnotherComputersChangeWritesNothing) {
    // Snapshot of header (M), lines (D) and ledger (L) of both types of 4000001, tagged and sorted
    // so two snapshots compare row for row.
    const std::string stored =
        "select 'M', PoNo, Types, Remarks, Discount from PoMaster where PoNo=4000001 union all "
        "select 'D', PoNo, Types, R, Qty from PODetail where PoNo=4000001 union all "
        "select 'L', SrNo, Types, BarCode, fQty from StockDetail where SrNo=4000001 "
        "order by 1, 2, 3, 4";
    struct Other {
        const char* name;
        std::vector<std::string> statements;
        const char* said;
    };
    const Other others[] = {
        {"deleted the document with its postings",
         {"delete from PoMaster where PoNo=4000001 and Types=5",
          "delete from PODetail where PoNo=4000001 and Types=5",
          "delete from StockDetail where SrNo=4000001 and Types=5"},
         "Document 4000001 was deleted in another window or on another computer"},
        {"corrected a line's quantity",
         {"update PODetail set Qty=8, Unit=8 where PoNo=4000001 and Types=5 and R=1"},
         "Document 4000001 was changed in another window or on another computer"},
        {"changed the remarks",
         {"update PoMaster set Remarks='checked' where PoNo=4000001 and "
          "Types=5"},
         "Document 4000001 was changed in another window or on another computer"},
    };
    // Three outside changes, each followed by a Save and then a Delete, give six passes. Each pass
    // rebuilds and posts the type-5 document from scratch.
    for (const Other& o : others) {
        for (const bool save : {true, false}) {
            SCOPED_TRACE(std::string(o.name) + (save ? ", then Save" : ", then Delete"));
            Exec("delete from PoMaster where PoNo=4000001 and Types=5");
            Exec("delete from PODetail where PoNo=4000001 and Types=5");
            Exec("delete from StockDetail where SrNo=4000001 and Types=5");
            Exec(
                "insert into PoMaster (PoNo, Types, SupplierID, GrnNo, PoDate, Remarks) values "
                "(4000001, 5, 4, 77, '05/03/2024', 'to floor')");
            Line(4000001, 5, 1, 100, 12, 0, 40, 60, "12/31/2024");
            Line(4000001, 5, 2, 200, 3, 0, 30, 45, "01/01/1900");
            rules::stock::PostFloorDocument(*session.MainConnection, 5, 4000001);
            auto win = NewWindow(kSaleToFloor);
            Open(*win, "4000001");
            ASSERT_EQ(win->GrdDetails.CellText(0, "Qty"), "12");
            // An unsaved grid edit gives the Save something of its own to write.
            win->GrdDetails.SetCellText(0, "Qty", "6");
            // A second connection to the same database plays the other computer.
            auto other = fixtures::OpenAgain(*db);
            for (const std::string& st : o.statements) other->Execute(st);
            // The snapshot is taken after the outside change, so an equal snapshot later proves
            // this window wrote nothing.
            const Strings after = Rows(stored);
            prompt.Clear();
            prompt.answers = {ui::Answer::Yes};
            if (save)
                win->btnSave_Click();
            else
                win->btnDelete_Click();
            EXPECT_EQ(Rows(stored), after);
            EXPECT_TRUE(Shown(o.said));
            EXPECT_FALSE(Shown("Record is saved"));
            EXPECT_FALSE(Shown("Record is Deleted"));
        }
    }
}

// ---- Print ----

class FloorPrintTest : public FloorOpenTest {
  protected:
    void SetUp() override {
        FloorOpenTest::SetUp();
        // Printing needs the report set and its document designs declared. The shop fields set
        // here are looked for in the printed text.
        session.reports = std::make_unique<report::Reports>();
        core::DeclareDocumentDesigns(*session.reports);
        session.ShopName = "Brivalto Test";
        session.ShopAddress = "12 Market Road";
        session.ShopPhone = "Ph 555-0100";
    }
};

TEST_F(FloorPrintTest, PrintsThePrintableLinesWithTheShopAndTheCheck) {
    Exec(
        "insert into PODetail (PoNo, Types, R, BarCode, Qty, Cost, Price, FreeQty, Discount, P) "
        "values (7000001, 5, 2, 100, 2, 40, 30, 0, 0, '(1x0+2)+0')");
    Open(*w, "7000001");
    w->BtnPrint_Click();
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->CRV->Zoom(), 95);
    const QString path = QString::fromStdString(fixtures::Folder() + "/floor_print.pdf");
    ASSERT_TRUE(v->CRV->ExportPdf(path));
    QProcess p;
    // The PDF is read back as laid-out text by pdftotext, and the wait is limited to 30 seconds.
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Line 2 sells below cost: the check's summary names it.
    for (const char* part : {"Brivalto Test", "12 Market Road", "Ph 555-0100", "Zenith",
                             "Brown Rice", "Basmati Rice", "180.00", "80.00", "260.00", "Price= 1"})
        EXPECT_TRUE(text.contains(part)) << part << "\n" << text.toStdString();
    EXPECT_LT(text.indexOf("Brown Rice"), text.indexOf("Basmati Rice")) << text.toStdString();
    // A floor document is headed as one, with its own number (the one the
    // window's "Po .NO." box shows), never as an order.
    EXPECT_TRUE(text.contains("Sale To Floor")) << text.toStdString();
    EXPECT_TRUE(text.contains("Document No. 7000001")) << text.toStdString();
    EXPECT_FALSE(text.contains("Purchase Order")) << text.toStdString();
    EXPECT_FALSE(text.contains("Order No.")) << text.toStdString();
}

// A floor document of descriptions as long as the column holds (250
// letters, in two scripts) beside the widest packs: the descriptions wrap,
// every pack prints whole, read back from the PDF.
TEST_F(FloorPrintTest, APackPrintsWholeBesideADescriptionThatWraps) {
    const std::vector<std::string> latin = {"Fresh", "Whole", "Milk", "Full",
                                            "Cream", "Long",  "Life", "Carton"};
    const std::vector<std::string> mixed = {"Yoghurt", "\u0644\u0628\u0646",       "Plain",
                                            "Set",     "\u0637\u0627\u0632\u062c", "Cup"};
    // Two descriptions fill the 250-letter column, one in mixed scripts, and a third is shorter.
    const std::string descriptions[] = {fixtures::LongDescription(250, latin),
                                        fixtures::LongDescription(250, mixed),
                                        fixtures::LongDescription(180, latin)};
    const std::vector<std::string>& packs = fixtures::WidestPacks();
    for (int r = 1; r <= 3; ++r) {
        const long long barcode = 8901234500030LL + r;
        // Prices are set to 9999999.99, the widest values these tests use.
        AddItem(barcode, descriptions[r - 1], 9999999.99, 9999999.99, "-", "144");
        Exec(
            "insert into PODetail (PoNo, Types, R, BarCode, Qty, Cost, Price, FreeQty, Discount, "
            "P) values (7000001, 5, " +
            std::to_string(r + 1) + ", " + std::to_string(barcode) +
            ", 999999999, 9999999.99, 9999999.99, 0, 0, '" + packs[r % 2] + "')");
    }
    Open(*w, "7000001");
    w->BtnPrint_Click();
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    const QString path = QString::fromStdString(fixtures::Folder() + "/floor_long.pdf");
    ASSERT_TRUE(v->CRV->ExportPdf(path));
    fixtures::KeepForLooking(path, "floor_long_description.pdf");
    const QString text = fixtures::PdfLayoutText(path);
    EXPECT_EQ(text.count(QString::fromStdString(packs[1])), 2) << text.toStdString();
    EXPECT_EQ(text.count(QString::fromStdString(packs[0])), 1) << text.toStdString();
    // No ellipsis character may appear, so no text was cut short.
    EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
    // The last word of the longest description must appear, showing the wrap kept its end.
    const QString last = QString::fromStdString(descriptions[0]).section(' ', -1);
    EXPECT_TRUE(text.contains(last)) << last.toStdString() << "\n" << text.toStdString();
}

TEST_F(FloorPrintTest, NothingPrintableSaysSoAfterTheCheck) {
    // With every cost at 0, no line has both a cost and a quantity.
    Exec("update PODetail set Cost=0 where PoNo=7000001");
    Open(*w, "7000001");
    prompt.Clear();
    // A stale error text shows whether the check ran: the check replaces it.
    w->txtError.SetText("stale");
    w->BtnPrint_Click();
    // the lines are read off the window's thread: on a busy machine it is
    // said once they are in
    ASSERT_TRUE(fixtures::WaitUntil([&] { return prompt.Count() > 0; }));
    // No report window may be left open after the refusal.
    EXPECT_TRUE(fixtures::NoReportWindowLeft(*session.reports));
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "Document 7000001 has nothing to print: it has no line with both a cost and a "
              "quantity.");
    EXPECT_NE(w->txtError.Text(), "stale");  // the check ran
    // An empty number box: no check, and the operator is told why.
    w->PoNo.SetText("");
    w->txtError.SetText("stale");
    w->BtnPrint_Click();
    EXPECT_EQ(w->txtError.Text(), "stale");
    ASSERT_EQ(prompt.Count(), 2);
    EXPECT_EQ(prompt.Last().text, "No document is chosen: open one in \"Po .NO.\" first.");
    EXPECT_EQ(session.reports->OpenViewer(), nullptr);
}

}  // namespace

namespace {

// A document picked from the day's list before New was ever pressed opens
// as it does after New: its supplier named, its lines in the grid, no
// message.
TEST_F(FloorOpenTest, ADocumentPickedBeforeNewOpens) {
    // The window is built directly instead of through NewWindow. Its mode is set first so it opens
    // as a sale-to-floor window, and no New is pressed before the day's list is used.
    session.OrderFormMode = kSaleToFloor;
    auto win = std::make_unique<frmFloorSale>(session);
    win->Load();
    prompt.Clear();
    win->PoDate.SetValue(QDate(2024, 5, 6));
    win->PoDate_DateChosen();
    ASSERT_TRUE(win->PoNo.ChooseRowWhere("PoNo", "7000001"));
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    // The supplier name is read from the Supplier table, and the box's SupplierID value must be 7.
    EXPECT_EQ(win->SupplierId.Text(), One("select SupplierName from Supplier where SupplierID=7"));
    EXPECT_EQ(win->SupplierId.Value("SupplierID"), "7");
    EXPECT_EQ(Cell(*win, 0, "BarCode"), "200");
    EXPECT_EQ(Cell(*win, 0, "Unit"), "6");
}

}  // namespace
