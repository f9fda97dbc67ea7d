// The goods-received window: its four kinds, the header, the numbering and
// the order lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "core/ListFill.h"
#include "core/Settings.h"
#include "core/sql/DbError.h"
#include "core/ui/Keys.h"
#include "core/ui/WindowRoutines.h"
#include "fixtures/GridOperator.h"
#include "fixtures/HeldLists.h"
#include "fixtures/ListsIn.h"
#include "fixtures/Shop.h"
#include "goods_received/GrnTestShop.h"
#include "rules/GrnOpen.h"
#include "tests/fixtures/Waits.h"

namespace {

using goods_received::frmPurchase;
using grntest::GrnWindowTest;

// A year's orders and notes are read into their boxes off the window's
// thread. With the reads held at the gate the window is open and takes
// typing; the order and note boxes wait disabled and empty. Once read, each
// lists exactly the rows of its query, none chosen by the fill, and an order
// chosen loads its lines.
TEST_F(GrnWindowTest, TheOrderAndNoteListsAreReadOffTheWindowsThread) {
    AddOrder(7000001, 7, 45, 5, {{100, 10, 0, 0, 4.5, 0}});
    AddOrder(4000003, 4, 40, 0, {{100, 1, 0, 0, 4, 0}}, "12/03/2011");
    AddOrder(4000004, 4, 40, 0, {{100, 2, 0, 0, 4, 0}}, "02/11/2011", 4000001);
    Exec(
        "insert into Purchase (GrnNo, Types, GrnDate, SupplierId, Total) values "
        "(4000001, 1, '02/11/2011', 4, 8), (7000001, 1, '12/03/2011', 7, 45), "
        "(7000002, 5, '12/03/2011', 7, 1)");
    fixtures::HeldLists held(session);
    auto w = NewWindow(goods_received::kGoodsReceived, false);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return held.gate->Waiting() == 2; }, 10000))
        << "the lists were not read off the window's thread";
    EXPECT_TRUE(core::FillingLists(*w));
    for (const ui::DataCombo* box :
         {static_cast<ui::DataCombo*>(&w->PoNo), static_cast<ui::DataCombo*>(&w->GrnNo)}) {
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
        EXPECT_EQ(box->Rows(), 0) << box->objectName().toStdString();
    }
    // the window takes typing meanwhile
    w->show();
    w->Billno.setFocus();
    QTest::keyClicks(&w->Billno, "B-12");
    EXPECT_EQ(w->Billno.Text(), "B-12");

    held.gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    EXPECT_EQ(ListedOrders(*w),
              Rows("SELECT PoNo FROM PoMasterView WHERE types = 1 ORDER BY SupplierName, PoNo"));
    EXPECT_EQ(ListedOrders(*w).size(), 3u);
    std::vector<std::string> notes =
        Rows("SELECT GrnNo, Types FROM PurchaseMaster WHERE types = 1");
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(ListedNotes(*w), notes);
    EXPECT_EQ(notes, (std::vector<std::string>{"4000001|1", "7000001|1"}));
    for (const ui::DataCombo* box :
         {static_cast<ui::DataCombo*>(&w->PoNo), static_cast<ui::DataCombo*>(&w->GrnNo)}) {
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
        EXPECT_EQ(box->Row(), -1) << box->objectName().toStdString();
        EXPECT_EQ(box->Text(), "") << box->objectName().toStdString();
    }
    ChooseOrder(*w, 7000001);
    EXPECT_EQ(w->LoadedOrderNo(), 7000001);
    ASSERT_EQ(w->GrdDetails.Rows(), 1);
    EXPECT_EQ(w->GrdDetails.CellText(0, "BarCode"), "100");
}

// The two "::" buttons list a year's orders (every order, or those not yet
// received) and the notes again off the window's thread, as the opening
// does: held at the gate, the boxes wait disabled while the window handles
// its events and takes typing; once read, each box lists exactly the rows of
// its query. Read on the window's thread, the click held it for the whole
// read.
TEST_F(GrnWindowTest, TheOrderButtonsListOffTheWindowsThread) {
    AddOrder(7000001, 7, 45, 5, {{100, 10, 0, 0, 4.5, 0}});
    AddOrder(4000003, 4, 40, 0, {{100, 1, 0, 0, 4, 0}}, "12/03/2011");
    AddOrder(4000004, 4, 40, 0, {{100, 2, 0, 0, 4, 0}}, "02/11/2011", 4000001);
    AddOrder(4000005, 4, 0, 0, {}, "03/11/2011");
    Exec(
        "insert into Purchase (GrnNo, Types, GrnDate, SupplierId, Total) values "
        "(4000001, 1, '02/11/2011', 4, 8), (7000001, 1, '12/03/2011', 7, 45)");
    struct Case {
        const char* button;
        std::string orders;  // the query whose rows the order box lists, in its order
    };
    const Case cases[] = {
        {"PoRefresh", "SELECT PoNo FROM PoMasterView WHERE types = 1 ORDER BY SupplierName, PoNo"},
        {"btnUnPostPo",
         "SELECT PoNo FROM PoMasterView WHERE GrnNo = 0 AND Types = 1 AND NOT Total = 0 "
         "ORDER BY SupplierName, PoNo"},
    };
    fixtures::HeldLists held(session);
    auto w = NewWindow(goods_received::kGoodsReceived, false);
    held.gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    w->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        held.gate->Close();
        w->Billno.SetText("");
        auto* button = w->findChild<ui::CommandButton*>(c.button);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return held.gate->Waiting() == 2; }, 10000))
            << "the lists were not read off the window's thread";
        EXPECT_TRUE(core::FillingLists(*w));
        EXPECT_FALSE(w->PoNo.isEnabled());
        EXPECT_FALSE(w->GrnNo.isEnabled());
        // the window's thread handles its events meanwhile, and takes typing
        bool posted = false;
        QTimer::singleShot(0, w.get(), [&] { posted = true; });
        ASSERT_TRUE(fixtures::WaitUntil([&] { return posted; }));
        w->Billno.setFocus();
        QTest::keyClicks(&w->Billno, "B-7");
        EXPECT_EQ(w->Billno.Text(), "B-7");

        held.gate->Open();
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
        EXPECT_EQ(ListedOrders(*w), Rows(c.orders));
        std::vector<std::string> notes =
            Rows("SELECT GrnNo, Types FROM PurchaseMaster WHERE types = 1");
        std::sort(notes.begin(), notes.end());
        EXPECT_EQ(ListedNotes(*w), notes);
        EXPECT_TRUE(w->PoNo.isEnabled());
        EXPECT_TRUE(w->GrnNo.isEnabled());
    }
    // the lists differ: the buttons are told apart
    EXPECT_NE(Rows(cases[0].orders), Rows(cases[1].orders));
}

TEST_F(GrnWindowTest, TheEntryGridHasItsNineteenColumnsInOrder) {
    auto w = NewWindow();
    const auto& g = w->GrdDetails;
    ASSERT_EQ(g.Cols(), 19);
    const char* names[] = {"BarCode",   "Description", "P",          "Qty",    "FreeQty",
                           "AcceptQty", "RejectQty",   "wQty",       "FQty",   "Cost",
                           "Sale",      "Total",       "Discount",   "GTotal", "ItemCode",
                           "Expirey",   "dNetProfit",  "Department", "Row"};
    for (int i = 0; i < 19; ++i) EXPECT_EQ(g.ColumnName(i), names[i]) << i;
    EXPECT_EQ(g.ColumnCaption(goods_received::colP), "(PxC+U)+F");
    EXPECT_EQ(g.ColumnCaption(goods_received::colAcceptQty), "A.Qty");
    EXPECT_EQ(g.ColumnCaption(goods_received::colExpirey), "ExpireDate");
    for (int hidden :
         {goods_received::colRejectQty, goods_received::colDiscount, goods_received::colItemCode})
        EXPECT_FALSE(g.ColumnVisible(hidden)) << hidden;
    EXPECT_EQ(w->PurchaseTab.count(), 10);
    EXPECT_EQ(w->PurchaseTab.Tab(), 0);
    EXPECT_EQ(w->PurchaseTab.TabCaption(0), "&Grns Detail");
    EXPECT_EQ(w->PurchaseTab.TabCaption(9), "SupplierList");
}

// Each kind of document: its heading, caption and the type its lists use.
TEST_F(GrnWindowTest, EachKindHasItsHeadingAndListsItsOwnType) {
    struct Case {
        int mode;
        const char* heading;
    };
    const Case cases[] = {
        {goods_received::kGoodsReceived, "Goods Receiving Note"},
        {goods_received::kOpeningStock, " Opening "},
        {goods_received::kClosingStock, " Closing "},
        {goods_received::kShortExcess, " Short Excess "},
    };
    Exec(
        "insert into Purchase (GrnNo, Types, SupplierId) values (4000001, 1, 4), (4000002, 4, 4), "
        "(4000003, 5, 4), (4000004, 7, 4), (4000005, 12, 4)");
    // Of each kind, a document taken back by a window that no longer runs
    // (5000000 + kind) and one a running window still holds (6000000 + kind).
    fixtures::Shop shop(*db);
    for (const Case& c : cases) {
        shop.AddTakenBackNote(5000000 + c.mode, c.mode, 4);
        shop.AddTakenBackNote(6000000 + c.mode, c.mode, 4, rules::goods_received::ThisProgram());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto w = NewWindow(c.mode);
        EXPECT_EQ(w->DocumentType(), c.mode);
        EXPECT_EQ(w->lblHead1.Caption(), c.heading);
        EXPECT_EQ(w->lblHead2.Caption(), c.heading);
        EXPECT_EQ(w->Caption(), c.heading);
        // The saved-notes list holds this kind's notes, and this kind's
        // documents taken back whose window is gone (as their set-aside
        // version); nothing of another kind, nor what a running window holds.
        const std::string own = std::to_string(4000000 + (c.mode == 1   ? 1
                                                          : c.mode == 4 ? 2
                                                          : c.mode == 5 ? 3
                                                                        : 4));
        EXPECT_EQ(ListedNotes(*w),
                  (std::vector<std::string>{own + "|" + std::to_string(c.mode),
                                            std::to_string(5000000 + c.mode) + "|12"}));
    }
}

TEST_F(GrnWindowTest, AWindowKeepsItsKindWhenAnotherKindOpens) {
    auto grn = NewWindow(goods_received::kGoodsReceived);
    auto closing = NewWindow(goods_received::kClosingStock);
    EXPECT_EQ(session.PurchaseFormMode, goods_received::kClosingStock);
    grn->BtnNew_Click();
    EXPECT_EQ(grn->DocumentType(), goods_received::kGoodsReceived);
    EXPECT_EQ(grn->Caption(), "Goods Receiving Note");
    AddOrder(7000003, 7, 45, 0, {{100, 10, 0, 0, 4.5, 0}});
    grn->PoRefresh_Click();
    ChooseOrder(*grn, 7000003);
    EXPECT_EQ(grn->GrdDetails.CellText(0, "Qty"), "10");
}

TEST_F(GrnWindowTest, EditAndDeleteOpenForAdministratorsOnly) {
    for (int admin : {0, 1}) {
        SCOPED_TRACE(admin);
        session.UserAdmin = admin;
        auto w = NewWindow();
        EXPECT_EQ(w->btnEdit.isEnabled(), admin == 1);
        EXPECT_EQ(w->btnDelete.isEnabled(), admin == 1);
        EXPECT_EQ(w->lblUser.Caption(), "Manager");
        EXPECT_EQ(w->lblUserID.Caption(), "Manager");
    }
}

TEST_F(GrnWindowTest, NewEmptiesTheDocumentAndForgetsTheOrder) {
    fixtures::Shop(*db).AddSupplier(9, "Baker");
    const std::vector<fixtures::OrderLine> line = {{100, 1, 0, 0, 4, 0}};
    AddOrder(7000001, 7, 45, 5, {{100, 10, 0, 0, 4.5, 0}});
    AddOrder(9000001, 9, 40, 0, line);
    AddOrder(4000003, 4, 0, 0, line);                    // total 0
    AddOrder(4000002, 4, 40, 0, line, "03/05/2011", 1);  // received
    Exec(
        "insert into PoMaster (PoNo, Types, SupplierID, Total, GrnNo) values (4000099, 5, 4, 9, "
        "0)");
    auto w = NewWindow();
    // A narrower list first, that New must not keep.
    w->btnUnPostPo_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    ASSERT_EQ(ListedOrders(*w), (std::vector<std::string>{"9000001", "7000001"}));
    ChooseOrder(*w, 7000001);
    ASSERT_EQ(w->GrdDetails.Rows(), 1);
    ASSERT_EQ(w->LoadedOrderNo(), 7000001);
    w->SetOwnNote("7000001");
    w->ChkDate.setChecked(true);
    w->BtnNew_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_EQ(w->GrdDetails.Rows(), 0);
    EXPECT_EQ(w->G.Text(), "");
    EXPECT_EQ(w->Discount.Text(), "");
    EXPECT_EQ(w->GrnNo.Text(), "");
    EXPECT_FALSE(w->ChkDate.isChecked());
    EXPECT_EQ(w->LoadedOrderNo(), 0);
    EXPECT_FALSE(w->OwnNote().has_value());
    EXPECT_EQ(w->NoteSupplierId(), 0);
    // The order list holds every order again, received or not, by supplier
    // name and then number.
    EXPECT_EQ(ListedOrders(*w),
              (std::vector<std::string>{"4000002", "4000003", "9000001", "7000001"}));
    // The duplicate-notes list is emptied, and its data control has no query
    // left that a refresh could list rows from.
    EXPECT_EQ(w->dGrns.Rows(), 0);
    EXPECT_THROW(w->AdoDGrn.Refresh(), sql::DbError);
    EXPECT_GT(w->SearchH.Rows(), 10);  // the columns of PurchaseReport
    // The loading disabled the note box; New leaves it so.
    EXPECT_FALSE(w->GrnNo.isEnabled());
}

// ---- Numbering ----

TEST_F(GrnWindowTest, NumbersFollowTheOrdersSupplierAndTheWindowsKind) {
    fixtures::Shop(*db).AddSupplier(123, "Kestrel");
    struct Case {
        const char* name;
        const char* rows;  // Purchase rows (GrnNo, Types, SupplierId) first
        int mode;
        long long order;
        const char* expected;
    };
    const Case cases[] = {
        {"first note of supplier 7", "", 1, 7000009, "7000001"},
        {"first note of supplier 123", "", 1, 123000009, "123000001"},
        {"next after the highest", "(7000001,1,7),(7000004,1,7)", 1, 7000009, "7000005"},
        {"opening numbered apart from notes", "(7000001,1,7),(7000002,1,7)", 4, 7000009, "7000001"},
        {"closing after its own", "(7000001,1,7),(7000003,5,7)", 5, 7000009, "7000004"},
        {"other suppliers do not count", "(4000008,1,4)", 1, 7000009, "7000001"},
    };
    AddOrder(7000009, 7, 45, 0, {{100, 10, 0, 0, 4.5, 0}});
    AddOrder(123000009, 123, 45, 0, {{100, 10, 0, 0, 4.5, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from Purchase");
        if (*c.rows)
            Exec(std::string("insert into Purchase (GrnNo, Types, SupplierId) values ") + c.rows);
        auto w = NewWindow(c.mode);
        ChooseOrder(*w, c.order);
        EXPECT_EQ(w->GrnNo.Text(), c.expected);
        EXPECT_EQ(w->NoteNumber(), c.expected);
        EXPECT_FALSE(w->GrnNo.isEnabled());
    }
}

TEST_F(GrnWindowTest, TheNumberComesFromTheOrdersSupplierNotTheSupplierBox) {
    AddOrder(7000002, 7, 45, 0, {{100, 10, 0, 0, 4.5, 0}});
    auto w = NewWindow();
    ASSERT_TRUE(w->Supplier.ChooseRowWhere("SupplierName", "Acme"));
    ChooseOrder(*w, 7000002);
    EXPECT_EQ(w->GrnNo.Text(), "7000001");
    EXPECT_EQ(w->NoteSupplierId(), 7);
    EXPECT_EQ(w->Supplier.Text(), "Zenith");
}

// ---- Picking the supplier and listing orders ----

TEST_F(GrnWindowTest, PickingASupplierOffersItsLatestOrderOnly) {
    AddOrder(7000001, 7, 45, 0, {{100, 10, 0, 0, 4.5, 0}});
    AddOrder(7000002, 7, 12, 0, {{101, 1, 0, 0, 12, 0}});
    AddOrder(4000001, 4, 12, 0, {{101, 1, 0, 0, 12, 0}});
    auto w = NewWindow();
    ASSERT_TRUE(w->Supplier.ChooseRowWhere("SupplierName", "Zenith"));
    EXPECT_EQ(w->PoNo.Text(), "7000002");
    EXPECT_EQ(w->GrdDetails.Rows(), 0);
    EXPECT_EQ(w->GrnNo.Text(), "");
    // A supplier without orders leaves the box empty.
    fixtures::Shop(*db).AddSupplier(9, "Nobody");
    w->adoSupplier.Refresh();
    ASSERT_TRUE(w->Supplier.ChooseRowWhere("SupplierName", "Nobody"));
    EXPECT_EQ(w->PoNo.Text(), "");
    EXPECT_EQ(prompt.Count(), 0);
}

// A supplier whose only order is received already: chosen, with a Book No
// typed, Save says that an open order is missing (the note takes its number
// from the order it receives), not that the supplier is; nothing is saved.
TEST_F(GrnWindowTest, SavingWithoutAnOpenOrderSaysTheOrderIsMissing) {
    AddOrder(7000001, 7, 45, 0, {{100, 10, 0, 0, 4.5, 0}}, "03/05/2011", 7000001);
    auto w = NewWindow();
    ASSERT_TRUE(fixtures::ShowActive(*w));
    ASSERT_TRUE(w->Supplier.ChooseRowWhere("SupplierName", "Zenith"));
    EXPECT_EQ(w->GrnNo.Text(), "");
    w->G.setFocus();
    QTest::keyClicks(&w->G, "55");
    ASSERT_EQ(w->G.Text(), "55");
    prompt.Clear();
    QTest::mouseClick(&w->btnSave, Qt::LeftButton);
    ASSERT_EQ(prompt.Count(), 1);
    const std::string said = prompt.Last().text;
    EXPECT_NE(said.find("no open order is chosen"), std::string::npos) << said;
    EXPECT_NE(said.find("Po .NO."), std::string::npos) << said;
    EXPECT_EQ(said.find("choose the supplier"), std::string::npos) << said;
    EXPECT_EQ(Rows("select count(*) from Purchase"), (std::vector<std::string>{"0"}));
}

TEST_F(GrnWindowTest, TheOrderListsShowWhatTheirButtonsSay) {
    core::Settings settings = core::Settings::Defaults();
    session.settings = &settings;
    settings.Set(goods_received::kMarketSupplierSetting, "O'Hara Market");
    fixtures::Shop(*db)
        .AddSupplier(8, "O'Hara Market")
        .AddSupplier(9, "Closing Suppliers")
        .AddSupplier(10, "Check Stock List ( It Self Made)");
    const std::vector<fixtures::OrderLine> line = {{100, 1, 0, 0, 4, 0}};
    AddOrder(4000001, 4, 40, 0, line, "03/05/2011");     // open
    AddOrder(4000002, 4, 40, 0, line, "03/05/2011", 1);  // received
    AddOrder(4000003, 4, 0, 0, line, "03/06/2011");      // total 0
    AddOrder(7000001, 7, 40, 0, line, "03/06/2011");     // open
    AddOrder(8000001, 8, 40, 0, line, "03/06/2011");     // market supplier
    AddOrder(9000001, 9, 40, 0, line, "03/06/2011");     // closing supplier
    AddOrder(10000001, 10, 40, 0, line, "03/06/2011");   // stock-list supplier
    Exec(
        "insert into PoMaster (PoNo, Types, SupplierID, Total, GrnNo) values (4000099, 5, 4, 9, "
        "0)");
    Exec("insert into Purchase (GrnNo, Types, SupplierId) values (4000001, 4, 4), (4000002, 1, 4)");
    fixtures::Shop(*db)
        .AddTakenBackNote(5000004, 4, 4)
        .AddTakenBackNote(5000001, 1, 4)
        .AddTakenBackNote(6000004, 4, 4, rules::goods_received::ThisProgram());
    auto w = NewWindow(goods_received::kOpeningStock);
    auto listed = [&] {
        std::vector<std::string> out;
        for (int r = 0; r < w->PoNo.Rows(); ++r) out.push_back(w->PoNo.CellText(r, "PoNo"));
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(listed(),
              (V{"10000001", "4000001", "4000002", "4000003", "7000001", "8000001", "9000001"}));
    w->btnUnPostPo_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_EQ(listed(), (V{"4000001", "7000001"}));
    EXPECT_EQ(prompt.Count(), 0);
    w->PoDate.ChooseDate(QDate(2011, 3, 5));
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_EQ(listed(), (V{"4000001", "4000002"}));

    // Loading disables the note box; All Pos and the unposted list open it.
    ChooseOrder(*w, 4000001);
    EXPECT_FALSE(w->GrnNo.isEnabled());
    w->PoNo.setEnabled(false);
    w->PoRefresh_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_TRUE(w->GrnNo.isEnabled());
    EXPECT_TRUE(w->PoNo.isEnabled());
    EXPECT_EQ(listed().size(), 7u);
    // The note list is this kind's again: its notes and those taken back by
    // a window that no longer runs.
    EXPECT_EQ(ListedNotes(*w), (std::vector<std::string>{"4000001|4", "5000004|12"}));
    w->GrnNo.setEnabled(false);
    w->btnUnPostPo_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_TRUE(w->GrnNo.isEnabled());
}

TEST_F(GrnWindowTest, WithoutTheSettingNoMarketSupplierIsLeftOut) {
    fixtures::Shop(*db).AddSupplier(8, "Market");
    AddOrder(8000001, 8, 40, 0, {{100, 1, 0, 0, 4, 0}});
    AddOrder(7000001, 7, 40, 0, {{100, 1, 0, 0, 4, 0}});
    auto w = NewWindow();
    EXPECT_EQ(w->MarketSupplierName(), "");
    w->btnUnPostPo_Click();
    EXPECT_EQ(w->PoNo.Rows(), 2);
    EXPECT_EQ(prompt.Count(), 0);
}

// ---- Header keys ----

TEST_F(GrnWindowTest, EnterInTheHeaderMovesToTheNextField) {
    auto w = NewWindow();
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    struct Case {
        QWidget* from;
        std::function<void(int&)> press;
        QWidget* to;
    };
    const Case cases[] = {
        {&w->PoNo, [&](int& k) { w->PoNo_KeyPress(k); }, &w->PoDate},
        {&w->PoDate, [&](int& k) { w->PoDate_KeyPress(k); }, &w->GrnDate},
        {&w->SupplierID, [&](int& k) { w->SupplierID_KeyPress(k); }, &w->G},
        {&w->Total, [&](int& k) { w->Total_KeyPress(k); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from->objectName().toStdString());
        c.from->setFocus();
        QApplication::processEvents();
        int key = ui::kKeyEnter;
        c.press(key);
        QApplication::processEvents();
        EXPECT_EQ(key, 0);
        EXPECT_NE(QApplication::focusWidget(), c.from);
        if (c.to) {
            EXPECT_EQ(QApplication::focusWidget(), c.to);
        }
        // Other keys are left to the box.
        key = 'a';
        c.press(key);
        EXPECT_EQ(key, 'a');
    }
}

// ---- Shortcuts ----

TEST_F(GrnWindowTest, ShortcutsWithoutTheirWindowsSaySo) {
    auto w = NewWindow();
    struct Case {
        std::function<void()> act;
        const char* text;
    };
    const Case cases[] = {
        {[&] { w->lblBillReport_DblClick(); }, "The bill report"},
        {[&] { w->lblPurchase_DblClick(); }, "The purchase report"},
        {[&] { w->btnReStockP_Click(); }, "The purchase report"},
        {[&] { w->TotalItems_DblClick(); }, "The goods-received checking window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        prompt.Clear();
        c.act();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text,
                  std::string(c.text) + " is not available in this version of the program.");
    }
}

}  // namespace
