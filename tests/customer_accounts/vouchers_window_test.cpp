// The voucher window as the operator uses it: opened from the main window's
// menu, rows typed with real keys through the key walk, the date check, the
// party look-ups, Save, the search, the lists and the layout file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/main/OnScreen.h"
#include "app/main/frmMain.h"
#include "core/ItemTools.h"
#include "core/ListFill.h"
#include "core/Settings.h"
#include "core/WindowRegistry.h"
#include "core/sql/Quote.h"
#include "core/ui/Clock.h"
#include "customer_accounts/AccountsRegistration.h"
#include "customer_accounts/frmVouchers.h"
#include "fixtures/GridOperator.h"
#include "fixtures/HeldLists.h"
#include "fixtures/ListsIn.h"
#include "fixtures/ProgramObservers.h"
#include "fixtures/RefTestDb.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "fixtures/TempFolder.h"
#include "fixtures/TypedKeys.h"
#include "tests/fixtures/Waits.h"

namespace {

using customer_accounts::frmVouchers;
using Strings = std::vector<std::string>;

class VoucherWindowTest : public reftest::ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        settings = std::make_unique<core::Settings>(
            core::Settings::Defaults((folder.Path() / "data").string()));
        session.settings = settings.get();
        AddCustomer(101, "Karim Stores");
        AddCustomer(102, "Bilal Traders");
        AddCustomer(499, "Sales Account");
        AddCustomer(500, "Purchase Account");
        fixtures::Shop(*db).AddParty("A1", "Old Ledger");
        AddVoucher(1, "07/04/2011", "Basmati rice", 101, 102, 500, "0");
        AddVoucher(2, "06/05/2011", "Ali's tea", 102, 101, 250, "0");
        AddVoucher(3, "06/05/2011", "Old rice", 101, 102, 40, "-1");
        w = std::make_unique<frmVouchers>(session);
        w->Load();
        // the voucher lists are read off the window's thread
        ASSERT_TRUE(fixtures::ListsIn(*w));
    }
    void TearDown() override {
        w.reset();
        QApplication::processEvents();
    }

    void AddCustomer(long long code, const std::string& name) {
        fixtures::Shop(*db).AddCustomer(code, name);
    }
    // date as 'MM/DD/YYYY'
    void AddVoucher(int number, const std::string& date, const std::string& narration, int dr,
                    int cr, double amount, const std::string& billNo) {
        Exec(
            "INSERT INTO Vouchers (VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, "
            "TransType, Store, cDates, Post, RNo) VALUES (" +
            std::to_string(number) + ",'" + date + "', N'Journal Voucher', " +
            sql::QuoteN(narration) + "," + std::to_string(dr) + "," + std::to_string(cr) + "," +
            sql::NumberLiteral(amount) + "," + billNo + ",N'JV',N'Main Store','" + date + "',0," +
            std::to_string(number) + ")");
    }

    ui::DataGrid& G() { return w->Grd; }
    // Runs the search as a double-click in its box does, and waits until
    // its vouchers are in (they are read off the window's thread).
    void Search() {
        w->SearchV_DblClick();
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    }
    std::string Col() { return G().Col() < 0 ? "" : G().ColumnName(G().Col()); }
    void Enter() {
        int key = ui::kKeyEnter;
        w->Grd_KeyStroke(key, 0);
    }
    // Types a cell of the current row as the operator does and confirms it.
    void Type(const char* col, const std::string& text) {
        ASSERT_TRUE(G().EditCell(G().Row(), G().ColumnAt(col), text)) << col;
    }
    bool Shown(const std::string& part) const {
        for (const ui::Shown& s : prompt.shown)
            if (s.text.find(part) != std::string::npos) return true;
        return false;
    }

    struct RowKeys {
        std::string day, month, year, narration, debit, credit, amount;
    };
    void TypeRow(int row, const RowKeys& keys);

    fixtures::TempFolder folder;
    std::unique_ptr<core::Settings> settings;
    std::unique_ptr<frmVouchers> w;
};

TEST_F(VoucherWindowTest, TheDateCheck) {
    struct Case {
        const char* typed;
        bool checked;
        const char* cell;
        const char* label;
        bool accepted;
    } cases[] = {
        {"15052009", true, "15/05/2009", "15-05-2009  Fri-May-2009", true},
        {"1/5/09", false, "1/5/09", "", false},
        {"05/15/2009", true, "05/15/2009", "False", false},
        {"15/05/09", true, "15//0/5/09", "False", false},
        {"05/06/2011", true, "05/06/2011", "05-06-2011  Sun-Jun-2011", true},
        {"31/02/2011", true, "31/02/2011", "False", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const customer_accounts::DateCheck d = customer_accounts::CheckTypedDate(c.typed);
        EXPECT_EQ(d.checked, c.checked);
        EXPECT_EQ(d.cellText, c.cell);
        EXPECT_EQ(d.label, c.label);
        EXPECT_EQ(d.accepted, c.accepted);
    }
}

TEST_F(VoucherWindowTest, TheWindowAsItOpens) {
    EXPECT_EQ(w->Caption(), "Vouchers");
    ASSERT_EQ(G().Cols(), 18);
    Strings names;
    for (int i = 0; i < G().Cols(); ++i) names.push_back(G().ColumnName(i));
    EXPECT_EQ(names, (Strings{"VCode", "vDate", "Vname", "DD", "MM", "YYYY", "Narration", "DrCode",
                              "DR", "CrCode", "CR", "Amount", "Vid", "BillNo", "cDate", "RNo",
                              "DrBalance", "CrBalance"}));
    EXPECT_FALSE(G().ColumnVisible(G().ColumnAt("Vid")));
    EXPECT_EQ(G().ColumnCaption(G().ColumnAt("Amount")), "\xd8\xb1\xd9\x82\xd9\x85");
    EXPECT_EQ(w->SSIndexTab1.count(), 4);
    EXPECT_EQ(w->SSIndexTab1.TabCaption(0), "Entry");
    EXPECT_EQ(w->SSIndexTab1.TabCaption(2), "Delete Records History");
    // the ten types, the code column hidden
    ASSERT_EQ(w->VO.Rows(), 10);
    EXPECT_EQ(w->VO.CellText(0, "VType"), "OV");
    EXPECT_EQ(w->VO.CellText(9, "VName"), "Purchase Return");
    EXPECT_FALSE(w->VO.ColumnVisible(w->VO.ColumnAt("VType")));
    // the parties by name
    ASSERT_EQ(w->DD.Rows(), 5);
    EXPECT_EQ(w->DD.CellText(0, "PNAME"), "Bilal Traders");
    // the year list runs to next year
    EXPECT_EQ(w->ddYear.CellText(0, "YYYY"), "2007");
    EXPECT_EQ(w->ddYear.CellText(w->ddYear.Rows() - 1, "YYYY"),
              std::to_string(ui::Today().year() + 1));
    // the lists: live and void vouchers
    EXPECT_EQ(reftest::Column(w->VoucherList, "VCode"), (Strings{"1", "2"}));
    EXPECT_EQ(reftest::Column(w->VoucherList, "ADr"), (Strings{"Karim Stores", "Bilal Traders"}));
    EXPECT_EQ(reftest::Column(w->VoucherDelList, "VCode"), (Strings{"3"}));
    EXPECT_EQ(w->VoucherList.ColumnCaption(w->VoucherList.ColumnAt("Vname")), "-");
    EXPECT_FALSE(w->VoucherList.ColumnVisible(w->VoucherList.ColumnAt("RNo")));
    // the font of the grid covers Arabic script
    EXPECT_TRUE(
        QFontDatabase::writingSystems(G().font().family()).contains(QFontDatabase::Arabic) ||
        QFontDatabase::families(QFontDatabase::Arabic).isEmpty());
}

// A year's vouchers are read off the window's thread. With the reads held at
// the gate the window is open and takes keys, and its two lists wait
// disabled and empty: no half list to pick from. Once read, each holds
// exactly the vouchers the view lists, and a row clicked is the one chosen.
TEST_F(VoucherWindowTest, TheListsAreReadOffTheWindowsThread) {
    w.reset();
    AddCustomer(103, "\u0645\u062e\u0628\u0632 \u0627\u0644\u0646\u0648\u0631");
    AddVoucher(4, "12/03/2011", "\u062e\u0628\u0632", 103, 101, 75.5, "0");
    AddVoucher(5, "02/11/2011", "Flour", 102, 103, 12.25, "0");
    fixtures::HeldLists held(session);
    w = std::make_unique<frmVouchers>(session);
    w->Load();
    w->resize(1000, 700);
    w->show();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return held.gate->Waiting() == 2; }, 10000))
        << "the lists were not read off the window's thread";
    EXPECT_TRUE(core::FillingLists(*w));
    for (const ui::DataGrid* list : {&w->VoucherList, &w->VoucherDelList}) {
        EXPECT_FALSE(list->isEnabled());
        EXPECT_EQ(list->Rows(), 0);
    }
    // the window answers meanwhile
    w->SearchV.setFocus();
    QTest::keyClicks(&w->SearchV, "Flour");
    EXPECT_EQ(w->SearchV.Text(), "Flour");

    held.gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    auto listed = [&](const ui::DataGrid& list) {
        Strings rows;
        for (int r = 0; r < list.Rows(); ++r)
            rows.push_back(list.CellText(r, "VCode") + "|" + list.CellText(r, "ADr") + "|" +
                           list.CellText(r, "ACr"));
        return rows;
    };
    EXPECT_EQ(listed(w->VoucherList),
              Rows("SELECT VCode, ADr, ACr FROM MultiVouchers WHERE Billno = 0 ORDER BY VCode"));
    EXPECT_EQ(listed(w->VoucherDelList),
              Rows("SELECT VCode, ADr, ACr FROM MultiVouchers WHERE Billno = -1 ORDER BY VCode"));
    EXPECT_EQ(w->VoucherList.Rows(), 4);
    for (const ui::DataGrid* list : {&w->VoucherList, &w->VoucherDelList}) {
        EXPECT_TRUE(list->isEnabled());
        EXPECT_EQ(list->ColumnCaption(list->ColumnAt("Vname")), "-");
        EXPECT_FALSE(list->ColumnVisible(list->ColumnAt("RNo")));
    }
    // a row clicked after the fill
    w->SSIndexTab1.SetTab(1);
    ui::DataGrid& list = w->VoucherList;
    const int row = 2;
    const QRect cell = list.visualRect(list.Model().index(row, list.ColumnAt("Narration")));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(list.Row(), row);
    EXPECT_EQ(list.CellText(list.Row(), "VCode"), "4");
    EXPECT_EQ(list.CellText(list.Row(), "ADr"),
              "\u0645\u062e\u0628\u0632 \u0627\u0644\u0646\u0648\u0631");
}

// A search by a party's name or by a type reads every voucher of a year
// through the view: it is read off the window's thread. With its read held
// at the gate the window takes keys, and the grid waits disabled; once read,
// the grid holds exactly the vouchers the view gives for the search.
TEST_F(VoucherWindowTest, TheSearchesAreReadOffTheWindowsThread) {
    w.reset();
    const std::string bakery = "\u0645\u062e\u0628\u0632 \u0627\u0644\u0646\u0648\u0631";
    AddCustomer(103, bakery);
    AddVoucher(4, "12/03/2011", "\u062e\u0628\u0632", 103, 101, 75.5, "0");
    AddVoucher(5, "02/11/2011", "Flour", 102, 103, 12.25, "0");
    AddVoucher(6, "11/10/2011", "Bread, void", 103, 102, 9, "-1");
    Exec("update Vouchers set Vname = N'Cash Payment Voucher' where VCode in (2, 5)");
    fixtures::HeldLists held(session);
    held.gate->Open();  // the window's own lists
    w = std::make_unique<frmVouchers>(session);
    w->Load();
    w->resize(1000, 700);
    w->show();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    struct Case {
        const char* column;
        std::string typed;
        std::string where;  // the same search as plain SQL over the view
    } cases[] = {
        {"Dr", bakery, "(ADr = N'" + bakery + "' or ACr = N'" + bakery + "') and Billno = 0"},
        {"Vname", "Cash Payment Voucher", "Vname = N'Cash Payment Voucher' and Billno = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        held.gate->Close();
        w->SearchH.SetText(c.column);
        w->SearchV.SetText("");
        w->SearchV.setFocus();
        typed::Characters(w->SearchV, QString::fromStdString(c.typed));
        ASSERT_EQ(w->SearchV.Text(), c.typed);
        const int before = held.gate->Waiting();
        QTest::keyClick(&w->SearchV, Qt::Key_Return);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return held.gate->Waiting() == before + 1; }, 10000))
            << "the search was not read off the window's thread";
        EXPECT_TRUE(core::FillingLists(*w));
        EXPECT_FALSE(w->Grd.isEnabled());
        // the window answers meanwhile
        w->ColCap.setFocus();
        w->ColCap.SetText("");
        QTest::keyClicks(&w->ColCap, "Party");
        EXPECT_EQ(w->ColCap.Text(), "Party");

        held.gate->Open();
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
        EXPECT_TRUE(w->Grd.isEnabled());
        Strings shown;
        for (int r = 0; r < G().Rows(); ++r)
            shown.push_back(G().CellText(r, "VCode") + "|" + G().CellText(r, "DrCode") + "|" +
                            G().CellText(r, "DR") + "|" + G().CellText(r, "CrCode") + "|" +
                            G().CellText(r, "CR"));
        std::sort(shown.begin(), shown.end());
        const Strings plain = Rows("SELECT VCode, DR, ADr, CR, ACr FROM MultiVouchers WHERE " +
                                   c.where + " ORDER BY VCode");
        EXPECT_EQ(shown, plain);
        EXPECT_EQ(shown.size(), 2u);
    }
}

TEST_F(VoucherWindowTest, TheMainWindowOpensItsOneSharedWindow) {
    core::WindowRegistry registry;
    customer_accounts::RegisterWindows(registry);
    ASSERT_TRUE(registry.Has("frmVouchers"));
    fixtures::EndProgramRecorder ending;
    // what the program puts in place as it starts, over the scripted prompt
    core::ProgramOnScreen onScreen{prompt};
    auto main = std::make_unique<core::frmMain>(session, registry);
    main->resize(1100, 760);
    main->show();
    main->mnuPurchaseSummry_Click();
    auto* first = dynamic_cast<frmVouchers*>(main->SharedWindow("frmVouchers"));
    ASSERT_NE(first, nullptr);
    // as big as the main window less 180 twips across and 1580 down, with
    // no frame of its own
    EXPECT_EQ(first->parentWidget()->size(), QSize(1100 - 12, 760 - 105));
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::FramelessWindowHint));
    main->mnuPurchaseSummry_Click();
    EXPECT_EQ(main->SharedWindow("frmVouchers"), first);
    EXPECT_EQ(prompt.Count(), 0);
    // the access keys on the ledger page run Clear and Exit
    first->Grd.AddItem("");
    first->Grd.SetCellText(0, "Narration", "typed");
    first->btnClru.Press();
    EXPECT_EQ(first->Grd.Rows(), 0);
    EXPECT_EQ(first->btnCancelU.text().toStdString(), "&\xd8\xb5");
    QPointer<frmVouchers> alive(first);
    first->btnCancelU.Press();
    QCoreApplication::processEvents();
    EXPECT_TRUE(!alive || !alive->IsLoaded());
    main.reset();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(VoucherWindowTest, ARowTypedThroughTheKeyWalkIsSaved) {
    w->resize(1280, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    auto& g = G();
    // the voucher type from its list
    fixtures::ClickCell(g, 0, "Vname");
    w->VO.ChooseRow(5);
    EXPECT_EQ(g.Text("Vname"), "Journal Voucher");
    EXPECT_EQ(g.Text("Vid"), "JV");
    fixtures::PressKey(g, Qt::Key_Return);
    EXPECT_EQ(Col(), "DD");
    // the date from its parts
    fixtures::TypeKeys(g, "5");
    fixtures::PressKey(g, Qt::Key_Return);
    EXPECT_EQ(Col(), "MM");
    fixtures::TypeKeys(g, "6");
    fixtures::PressKey(g, Qt::Key_Return);
    EXPECT_EQ(Col(), "YYYY");
    fixtures::TypeKeys(g, "2011");
    fixtures::PressKey(g, Qt::Key_Return);
    EXPECT_EQ(g.Text("vDate"), "5/6/2011");
    EXPECT_EQ(Col(), "Narration");
    fixtures::TypeKeys(g, "Tea 'n' milk");
    fixtures::PressKey(g, Qt::Key_Return);
    EXPECT_EQ(Col(), "DrCode");
    // a debit code finds its customer and moves on
    fixtures::TypeKeys(g, "101");
    fixtures::PressKey(g, Qt::Key_Return);
    EXPECT_EQ(Col(), "CrCode");
    EXPECT_EQ(g.Text("DR"), "Karim Stores");
    fixtures::TypeKeys(g, "102");
    fixtures::PressKey(g, Qt::Key_Return);
    EXPECT_EQ(Col(), "Amount");
    EXPECT_EQ(g.Text("CR"), "Bilal Traders");
    fixtures::TypeKeys(g, "3.5");
    fixtures::PressKey(g, Qt::Key_Return);
    // the next row begins at its voucher type
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(Col(), "Vname");
    ASSERT_EQ(g.Rows(), 1);

    w->btnOK.Press();
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(Rows("select VCode, VDate, Vname, Narration, DR, CR, Amount, BILLNO, TransType, "
                   "Store, cDates, RNo from Vouchers where VCode = 4"),
              (Strings{"4|2011-06-05|Journal Voucher|Tea 'n' milk|101|102|4|0|JV|Main "
                       "Store|2011-06-05|0"}));
    EXPECT_EQ(g.CellText(0, "VCode"), "4");
    EXPECT_EQ(g.CellText(0, "RNo"), "0");
    // 101: 500 + 4 on the debit side, 250 on the credit side
    EXPECT_EQ(One("select Dr, Cr, PaymentBal from Customer where SupplierID = 101"), "504|250|254");
    EXPECT_EQ(One("select Dr, Cr from Parties where PCode = N'102'"), "250|504");
    EXPECT_FALSE(w->GridChanged());
}

// ---- Typed rows are never lost, nor misread ----

// A row typed through the key walk with real keys, from its day to its
// amount; Enter on the amount leaves the next row's voucher type current.
void VoucherWindowTest::TypeRow(int row, const RowKeys& k) {
    auto& g = G();
    fixtures::ClickCell(g, row, "DD");
    for (const std::string& cell :
         {k.day, k.month, k.year, k.narration, k.debit, k.credit, k.amount}) {
        fixtures::TypeKeys(g, cell);
        fixtures::PressKey(g, Qt::Key_Return);
    }
}

TEST_F(VoucherWindowTest, ARowClearedAgainIsNoVoucherAndSaveSkipsIt) {
    w->resize(1280, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    auto& g = G();
    TypeRow(0, {"5", "6", "2011", "Tea", "101", "102", "30"});
    // a second row begun and cleared again
    fixtures::ClickCell(g, 1, "Narration");
    fixtures::TypeKeys(g, "x");
    fixtures::PressKey(g, Qt::Key_Return);
    ASSERT_EQ(g.Rows(), 2);
    fixtures::ClickCell(g, 1, "Narration");
    fixtures::TypeKeys(g, " ");  // a key replaces the cell's text
    fixtures::PressKey(g, Qt::Key_Backspace);
    fixtures::PressKey(g, Qt::Key_Return);
    ASSERT_EQ(g.Rows(), 2);
    ASSERT_EQ(g.CellText(1, "Narration"), "");

    QTest::mouseClick(&w->btnOK, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(Rows("select VCode, VDate, Narration, DR, CR, Amount, RNo from Vouchers where "
                   "VCode > 3"),
              (Strings{"4|2011-06-05|Tea|101|102|30|0"}));
    EXPECT_EQ(g.CellText(0, "VCode"), "4");
    EXPECT_EQ(g.CellText(1, "VCode"), "");
    EXPECT_FALSE(w->GridChanged());
}

TEST_F(VoucherWindowTest, CtrlDeleteRemovesTheCurrentUnsavedRowOnly) {
    w->resize(1280, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    auto& g = G();
    TypeRow(0, {"5", "6", "2011", "Tea", "101", "102", "30"});
    TypeRow(1, {"7", "6", "2011", "Half typed", "102", "", ""});
    TypeRow(2, {"8", "6", "2011", "Rice", "102", "101", "12"});
    ASSERT_EQ(g.Rows(), 3);
    // the half-typed row goes, from the grid and from an open cell editor
    fixtures::ClickCell(g, 1, "Narration");
    QTest::keyClick(fixtures::FocusOr(g), Qt::Key_Delete, Qt::ControlModifier);
    fixtures::Settle();
    EXPECT_EQ(reftest::Column(g, "Narration"), (Strings{"Tea", "Rice"}));
    fixtures::DoubleClickCell(g, 1, "Amount");
    fixtures::TypeKeys(g, "99");
    QTest::keyClick(fixtures::FocusOr(g), Qt::Key_Delete, Qt::ControlModifier);
    fixtures::Settle();
    EXPECT_EQ(reftest::Column(g, "Narration"), (Strings{"Tea"}));
    EXPECT_EQ(prompt.Count(), 0);

    QTest::mouseClick(&w->btnOK, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(Rows("select VCode, Narration, Amount from Vouchers where VCode > 3"),
              (Strings{"4|Tea|30"}));
    // a saved row stays: a voucher leaves the balances only by its bill number
    fixtures::ClickCell(g, 0, "Narration");
    QTest::keyClick(fixtures::FocusOr(g), Qt::Key_Delete, Qt::ControlModifier);
    fixtures::Settle();
    EXPECT_EQ(reftest::Column(g, "VCode"), (Strings{"4"}));
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Row 1 holds voucher 4"), std::string::npos)
        << prompt.Last().text;
}

// A saved voucher voided on another computer: the save's refusal names a
// step the window takes, Ctrl+Delete on the row, and after it the grid saves.
TEST_F(VoucherWindowTest, AVoucherVoidedElsewhereLeavesTheGridByCtrlDelete) {
    w->resize(1280, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    auto& g = G();
    TypeRow(0, {"5", "6", "2011", "Tea", "101", "102", "30"});
    QTest::mouseClick(&w->btnOK, Qt::LeftButton);
    fixtures::Settle();
    ASSERT_EQ(prompt.Count(), 0) << prompt.Last().text;
    ASSERT_EQ(g.CellText(0, "VCode"), "4");
    auto other = fixtures::OpenAgain(*db);
    other->Execute("update Vouchers set BILLNO=-1 where VCode=4");
    fixtures::DoubleClickCell(g, 0, "Amount");
    fixtures::TypeKeys(g, "35");
    fixtures::PressKey(g, Qt::Key_Return);
    prompt.Clear();
    QTest::mouseClick(&w->btnOK, Qt::LeftButton);
    fixtures::Settle();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("remove this row from the grid with Ctrl+Delete"),
              std::string::npos)
        << prompt.Last().text;
    // The step named: the row goes, the void voucher stays as it is.
    fixtures::ClickCell(g, 0, "Narration");
    prompt.Clear();
    QTest::keyClick(fixtures::FocusOr(g), Qt::Key_Delete, Qt::ControlModifier);
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(reftest::Column(g, "VCode"), Strings{});
    QTest::mouseClick(&w->btnOK, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(Rows("select VCode, Amount, BILLNO from Vouchers where VCode > 3"),
              (Strings{"4|30|-1"}));
}

TEST_F(VoucherWindowTest, EscLeavesTheCellAndNeverClosesTheWindow) {
    w->resize(1280, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    auto& g = G();
    TypeRow(0, {"5", "6", "2011", "Tea", "101", "102", "30"});
    fixtures::DoubleClickCell(g, 0, "Narration");
    fixtures::TypeKeys(g, " and milk");
    fixtures::PressKey(g, Qt::Key_Escape);
    fixtures::PressKey(g, Qt::Key_Escape);
    fixtures::PressKey(g, Qt::Key_Escape);
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(reftest::Column(g, "Narration"), (Strings{"Tea"}));
    EXPECT_EQ(g.CellText(0, "Amount"), "30");
}

TEST_F(VoucherWindowTest, ExitAndTheCloseBoxAskBeforeDroppingUnsavedRows) {
    w->resize(1280, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    auto& g = G();
    TypeRow(0, {"5", "6", "2011", "Tea", "101", "102", "30"});
    // No (the default) keeps the window and its row, from Exit and the close box
    for (const char* how : {"Exit", "close box", "access key"}) {
        SCOPED_TRACE(how);
        prompt.Clear();
        prompt.answers = {ui::Answer::No};
        if (std::string(how) == "Exit") {
            QTest::mouseClick(&w->btnCancel, Qt::LeftButton);
        } else if (std::string(how) == "close box") {
            w->close();
        } else {
            w->btnCancelU.Press();
        }
        fixtures::Settle();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_TRUE(prompt.Last().defaultNo);
        EXPECT_EQ(prompt.Last().text,
                  "The grid holds 1 line that is not saved. Close the window and lose them?");
        EXPECT_TRUE(w->IsLoaded());
        EXPECT_EQ(reftest::Column(g, "Narration"), (Strings{"Tea"}));
    }
    // saved, it closes without a question
    QTest::mouseClick(&w->btnOK, Qt::LeftButton);
    fixtures::Settle();
    prompt.Clear();
    QTest::mouseClick(&w->btnCancel, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_FALSE(w->IsLoaded());
    // Yes drops typed rows
    w->Load();
    ASSERT_TRUE(fixtures::ShowActive(*w));
    TypeRow(0, {"9", "6", "2011", "Milk", "101", "102", "4"});
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    w->close();
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 1);
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_EQ(Rows("select count(*) from Vouchers where Narration = 'Milk'"), (Strings{"0"}));
}

// Every way out of the program asks the voucher window about its typed row;
// its No keeps the program running, the window open and the row as typed.
TEST_F(VoucherWindowTest, EveryWayOutOfTheProgramKeepsTypedRowsOnNo) {
    core::WindowRegistry registry;
    customer_accounts::RegisterWindows(registry);
    fixtures::EndProgramRecorder ending;
    // what the program puts in place as it starts, over the scripted prompt
    core::ProgramOnScreen onScreen{prompt};
    auto main = std::make_unique<core::frmMain>(session, registry);
    main->resize(1280, 760);
    main->show();
    main->mnuPurchaseSummry_Click();
    QPointer<frmVouchers> v = dynamic_cast<frmVouchers*>(main->SharedWindow("frmVouchers"));
    ASSERT_FALSE(v.isNull());
    ASSERT_TRUE(fixtures::ShowActive(*main));
    v->Grd.setFocus();
    fixtures::ClickCell(v->Grd, 0, "DD");
    for (const char* cell : {"5", "6", "2011", "Tea", "101", "102", "30"}) {
        fixtures::TypeKeys(v->Grd, cell);
        fixtures::PressKey(v->Grd, Qt::Key_Return);
    }
    ASSERT_EQ(reftest::Column(v->Grd, "Narration"), (Strings{"Tea"}));

    const std::pair<const char*, std::function<void()>> ways[] = {
        {"the close box", [&] { main->close(); }},
        {"Alt+F4: the desktop's close request",
         [&] {
             QCloseEvent e;
             QCoreApplication::sendEvent(main->windowHandle(), &e);
         }},
        {"Setup > Exit", [&] { main->mnuExit->trigger(); }},
        {"the desktop's quit",
         [&] {
             QEvent quit(QEvent::Quit);
             QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
         }},
        {"logging out", [&] { EXPECT_FALSE(main->SessionEnding(true)) << "not cancelled"; }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        prompt.Clear();
        prompt.answers = {ui::Answer::No};
        leave();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_EQ(prompt.Last().text,
                  "The grid holds 1 line that is not saved. Close the window and lose them?");
        EXPECT_EQ(ending.Calls(), 0) << "the program ended";
        EXPECT_TRUE(main->isVisible());
        ASSERT_FALSE(v.isNull());
        EXPECT_TRUE(v->IsLoaded());
        EXPECT_TRUE(v->isVisible());
        EXPECT_EQ(main->ChildWindows(), QList<QWidget*>{v.data()});
        EXPECT_EQ(reftest::Column(v->Grd, "Narration"), (Strings{"Tea"}));
        EXPECT_EQ(v->Grd.CellText(0, "Amount"), "30");
    }
    // Yes lets the program end, once, and the typed row goes with it
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    main->close();
    EXPECT_EQ(prompt.Count(), 1);
    EXPECT_EQ(ending.Calls(), 1);
    EXPECT_TRUE(main->ChildWindows().isEmpty());
    main.reset();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(Rows("select count(*) from Vouchers where Narration = 'Tea'"), (Strings{"0"}));
}

// Clear drops the grid's rows: typed rows that are not saved go only after
// the same question as closing (No the default), from either page's Clear.
TEST_F(VoucherWindowTest, ClearAsksBeforeDroppingUnsavedRows) {
    w->resize(1280, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    auto& g = G();
    TypeRow(0, {"5", "6", "2011", "Tea", "101", "102", "30"});
    for (const char* how : {"Clear", "the ledger page's Clear"}) {
        SCOPED_TRACE(how);
        prompt.Clear();
        prompt.answers = {ui::Answer::No};
        if (std::string(how) == "Clear")
            QTest::mouseClick(&w->btnClr, Qt::LeftButton);
        else
            w->btnClru.Press();
        fixtures::Settle();
        ASSERT_EQ(prompt.Count(), 1);
        EXPECT_TRUE(prompt.Last().defaultNo);
        EXPECT_EQ(prompt.Last().text,
                  "The grid holds 1 line that is not saved. Clear the grid and lose them?");
        EXPECT_EQ(reftest::Column(g, "Narration"), (Strings{"Tea"}));
        EXPECT_EQ(g.CellText(0, "Amount"), "30");
    }
    // Yes clears
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    QTest::mouseClick(&w->btnClr, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 1);
    EXPECT_EQ(g.Rows(), 0);
    // saved rows clear without a word
    TypeRow(0, {"7", "6", "2011", "Milk", "101", "102", "4"});
    QTest::mouseClick(&w->btnOK, Qt::LeftButton);
    fixtures::Settle();
    prompt.Clear();
    QTest::mouseClick(&w->btnClr, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0) << prompt.Last().text;
    EXPECT_EQ(g.Rows(), 0);
    EXPECT_EQ(Rows("select count(*) from Vouchers where Narration = 'Milk'"), (Strings{"1"}));
}

// The question counts the lines that differ from what is stored, not the
// saved lines the grid still shows.
TEST_F(VoucherWindowTest, TheCloseQuestionCountsOnlyLinesNotSaved) {
    w->resize(1280, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    auto& g = G();
    TypeRow(0, {"5", "6", "2011", "Tea", "101", "102", "30"});
    TypeRow(1, {"6", "6", "2011", "Rice", "102", "101", "12"});
    TypeRow(2, {"7", "6", "2011", "Salt", "101", "102", "3"});
    QTest::mouseClick(&w->btnOK, Qt::LeftButton);
    fixtures::Settle();
    ASSERT_EQ(prompt.Count(), 0) << prompt.Last().text;
    ASSERT_EQ(reftest::Column(g, "VCode"), (Strings{"4", "5", "6"}));
    TypeRow(3, {"8", "6", "2011", "Sugar", "102", "101", "9"});
    prompt.answers = {ui::Answer::No};
    w->close();
    fixtures::Settle();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "The grid holds 1 line that is not saved. Close the window and lose them?");
    // a saved line edited is one more that differs from what is stored
    fixtures::DoubleClickCell(g, 1, "Narration");
    fixtures::TypeKeys(g, " and beans");
    fixtures::PressKey(g, Qt::Key_Return);
    prompt.Clear();
    prompt.answers = {ui::Answer::No};
    w->close();
    fixtures::Settle();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_EQ(prompt.Last().text,
              "The grid holds 2 lines that are not saved. Close the window and lose them?");
    EXPECT_TRUE(w->IsLoaded());
}

TEST_F(VoucherWindowTest, AnAmountWithLettersTypedIsRefusedNamingRowAndColumn) {
    w->resize(1280, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    auto& g = G();
    const Strings before = Rows("select * from Vouchers order by VCode");
    const Strings totals = Rows("select SupplierID, Dr, Cr, PaymentBal from Customer");
    TypeRow(0, {"5", "6", "2011", "Tea", "101", "102", "30"});
    TypeRow(1, {"6", "6", "2011", "Rice", "101x", "102", "12abc"});
    QTest::mouseClick(&w->btnOK, Qt::LeftButton);
    fixtures::Settle();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Row 2, DrCode: \"101x\""), std::string::npos)
        << prompt.Last().text;
    EXPECT_NE(prompt.Last().text.find("Row 2, Amount: \"12abc\""), std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(Rows("select * from Vouchers order by VCode"), before);
    EXPECT_EQ(Rows("select SupplierID, Dr, Cr, PaymentBal from Customer"), totals);
    EXPECT_EQ(g.CellText(1, "Amount"), "12abc");
}

// After Save the grid shows what was stored, not what was typed.
TEST_F(VoucherWindowTest, AfterSaveTheRowsShowWhatWasStored) {
    w->resize(1280, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    auto& g = G();
    TypeRow(0, {"5", "6", "2011", "Tea", " 101", "102", "2.675"});
    // a voucher type typed as its list row reads
    fixtures::DoubleClickCell(g, 0, "Vname");
    fixtures::TypeKeys(g, "Cash Payment Voucher");
    fixtures::PressKey(g, Qt::Key_Return);
    QTest::mouseClick(&w->btnOK, Qt::LeftButton);
    fixtures::Settle();
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(One("select Amount, DR, Vname, TransType from Vouchers where VCode = 4"),
              "3|101|Cash Payment Voucher|CPV");
    EXPECT_EQ(g.CellText(0, "Amount"), "3");
    EXPECT_EQ(g.CellText(0, "DrCode"), "101");
    EXPECT_EQ(g.CellText(0, "Vid"), "CPV");
    EXPECT_FALSE(w->GridChanged());
}

// An amount is stored in whole units; after Save the grid shows the amount
// stored, however Save was pressed: the button after Enter, or the button
// or Alt+S while the amount was still being typed.
TEST_F(VoucherWindowTest, AfterSaveTheAmountShownIsTheAmountStored) {
    enum class Saved { ButtonAfterEnter, ButtonWhileTyping, AltSWhileTyping };
    int number = 3;
    for (Saved how : {Saved::ButtonAfterEnter, Saved::ButtonWhileTyping, Saved::AltSWhileTyping}) {
        SCOPED_TRACE(static_cast<int>(how));
        ++number;
        w = std::make_unique<frmVouchers>(session);
        w->Load();
        w->resize(1280, 700);
        ASSERT_TRUE(fixtures::ShowActive(*w));
        auto& g = G();
        fixtures::ClickCell(g, 0, "DD");
        for (const char* cell : {"7", "11", "2012", "Rice", "101", "102"}) {
            fixtures::TypeKeys(g, cell);
            fixtures::PressKey(g, Qt::Key_Return);
        }
        ASSERT_EQ(Col(), "Amount");
        fixtures::TypeKeys(g, "123456.78");
        if (how == Saved::ButtonAfterEnter) fixtures::PressKey(g, Qt::Key_Return);
        prompt.Clear();
        if (how == Saved::AltSWhileTyping) {
            // The button's shortcut clicks it a moment later, as on the desktop.
            QTest::keyClick(fixtures::FocusOr(g), Qt::Key_S, Qt::AltModifier);
            EXPECT_TRUE(fixtures::WaitUntil([&] { return !g.CellText(0, "VCode").empty(); }));
        } else {
            QTest::mouseClick(&w->btnOK, Qt::LeftButton);
        }
        fixtures::Settle();
        EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
        EXPECT_EQ(One("select Amount from Vouchers where VCode = " + std::to_string(number)),
                  "123457");
        EXPECT_EQ(g.CellText(0, "VCode"), std::to_string(number));
        EXPECT_EQ(g.CellText(0, "Amount"), "123457");
        EXPECT_FALSE(w->GridChanged());
        w->Grd.SetCurrentCell(0, w->Grd.ColumnAt("Narration"));
        fixtures::Settle();
        EXPECT_EQ(g.CellText(0, "Amount"), "123457");
    }
}

TEST_F(VoucherWindowTest, TheDateColumnWithRealKeys) {
    w->resize(1280, 700);
    ASSERT_TRUE(fixtures::ShowActive(*w));
    auto& g = G();
    struct Case {
        const char* typed;
        const char* cell;
        const char* label;
        const char* column;
    } cases[] = {
        {"15052009", "15/05/2009", "15-05-2009  Fri-May-2009", "Vname"},
        {"1/5/09", "1/5/09", "", "vDate"},
        {"05/15/2009", "05/15/2009", "False", "vDate"},
        {"15/05/09", "15//0/5/09", "False", "vDate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w->lblError.SetCaption("");
        fixtures::DoubleClickCell(g, 0, "vDate");
        QTest::keyClick(fixtures::FocusOr(g), Qt::Key_A, Qt::ControlModifier);
        fixtures::TypeKeys(g, c.typed);
        fixtures::PressKey(g, Qt::Key_Return);
        EXPECT_EQ(g.CellText(0, "vDate"), c.cell);
        EXPECT_EQ(w->lblError.Caption(), c.label);
        EXPECT_EQ(Col(), c.column);
    }
}

TEST_F(VoucherWindowTest, PartiesFromTheListAndTheirCodes) {
    auto& g = G();
    Type("Narration", "x");
    g.SetCurrentCell(0, g.ColumnAt("CR"));
    ASSERT_TRUE(w->DD.ChooseRowWhere("PNAME", "Karim Stores"));
    EXPECT_EQ(g.Text("CrCode"), "101");
    EXPECT_EQ(g.Text("CR"), "Karim Stores");
    EXPECT_EQ(g.Text("DrCode"), "");
    EXPECT_EQ(g.Text("DrBalance"), "");
    // Enter in DrCode: empty or 0 does nothing; an unknown code moves on
    g.SetCurrentCell(0, g.ColumnAt("DrCode"));
    Enter();
    EXPECT_EQ(Col(), "DrCode");
    g.SetText("DrCode", "0");
    Enter();
    EXPECT_EQ(Col(), "DrCode");
    g.SetText("DrCode", "77");
    Enter();
    EXPECT_EQ(Col(), "CrCode");
    EXPECT_EQ(g.Text("DR"), "");
    // F3 reads the party list again
    AddCustomer(103, "Cash Counter");
    int f3 = ui::kKeyF3;
    w->Grd_KeyStroke(f3, 0);
    EXPECT_EQ(w->DD.Rows(), 6);
}

TEST_F(VoucherWindowTest, ASaveThatIsRefusedNamesTheRowsAndWritesNothing) {
    auto& g = G();
    const Strings before = Rows("select * from Vouchers order by VCode");
    for (int r = 0; r < 3; ++r) g.AddItem("");
    const struct {
        const char* vDate;
        const char* amount;
    } rows[] = {{"05/06/2011", "10"}, {"", "20"}, {"05/06/2011", "1,250"}};
    for (int r = 0; r < 3; ++r) {
        g.SetCellText(r, "vDate", rows[r].vDate);
        g.SetCellText(r, "DrCode", "101");
        g.SetCellText(r, "CrCode", "102");
        g.SetCellText(r, "Amount", rows[r].amount);
    }
    w->btnOK_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("Row 2, vDate"), std::string::npos) << prompt.Last().text;
    EXPECT_NE(prompt.Last().text.find("Row 3, Amount: \"1,250\""), std::string::npos);
    EXPECT_EQ(Rows("select * from Vouchers order by VCode"), before);
    EXPECT_EQ(g.CellText(0, "VCode"), "");
}

TEST_F(VoucherWindowTest, TheSearchLoadsVouchersAndSaveWritesThemBack) {
    auto& g = G();
    // a double-click in a debit code searches its party on either side
    g.AddItem("");
    g.SetCellText(0, "DrCode", "101");
    g.SetCellText(0, "DR", "Karim Stores");
    g.SetCurrentCell(0, g.ColumnAt("DrCode"));
    w->Grd_DblClick();
    EXPECT_EQ(w->SearchH.Text(), "Dr");
    EXPECT_EQ(w->SearchV.Text(), "Karim Stores");
    prompt.answers = {ui::Answer::Yes};  // the typed row may go
    Search();
    prompt.Clear();
    EXPECT_EQ(reftest::Column(g, "VCode"), (Strings{"1", "2"}));  // by debit code
    EXPECT_EQ(g.CellText(0, "DD"), "4");
    EXPECT_EQ(g.CellText(0, "MM"), "7");
    EXPECT_EQ(g.CellText(0, "vDate"), "04/07/2011");
    EXPECT_EQ(g.CellText(0, "BillNo"), "");
    EXPECT_EQ(g.CellText(0, "RNo"), "1");
    EXPECT_EQ(g.CellText(1, "DR"), "Bilal Traders");

    // void voucher 2, save: it stays, out of the balances and the live list
    g.SetCellText(1, "BillNo", "-1");
    w->btnOK_Click();
    EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
    EXPECT_EQ(One("select BILLNO, RNo from Vouchers where VCode = 2"), "-1|2");
    EXPECT_EQ(One("select Dr, Cr, PaymentBal from Customer where SupplierID = 101"), "500|0|500");
    w->btnClr_Click();
    ASSERT_TRUE(fixtures::ListsIn(*w));
    EXPECT_EQ(reftest::Column(w->VoucherDelList, "VCode"), (Strings{"2", "3"}));

    // a date part searches by the date as the view shows it
    g.AddItem("");
    g.SetCellText(0, "vDate", "04/07/2011");
    g.SetCurrentCell(0, g.ColumnAt("MM"));
    w->Grd_DblClick();
    EXPECT_EQ(w->SearchH.Text(), "vDate");
    prompt.answers = {ui::Answer::Yes};
    Search();
    EXPECT_EQ(reftest::Column(g, "VCode"), (Strings{"1"}));
}

TEST_F(VoucherWindowTest, TheSearchAsksBeforeReplacingTypedRowsAndRefusesNoNumber) {
    auto& g = G();
    g.AddItem("");
    g.SetCellText(0, "Narration", "typed, not saved");
    w->SearchH.SetText("Narration");
    w->SearchV.SetText("rice");
    prompt.answers = {ui::Answer::No};
    Search();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_TRUE(prompt.Last().defaultNo);
    EXPECT_EQ(reftest::Column(g, "Narration"), (Strings{"typed, not saved"}));
    prompt.Clear();
    prompt.answers = {ui::Answer::Yes};
    Search();
    EXPECT_EQ(reftest::Column(g, "Narration"), (Strings{"Basmati rice"}));

    // a quote in a text search is searched for
    prompt.Clear();
    w->SearchV.SetText("Ali's");
    Search();
    EXPECT_EQ(prompt.Count(), 0);
    EXPECT_EQ(reftest::Column(g, "VCode"), (Strings{"2"}));
    // letters in a number search are refused; the grid stays
    w->SearchH.SetText("Amount");
    w->SearchV.SetText("5OO");
    Search();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("takes a number"), std::string::npos);
    EXPECT_EQ(reftest::Column(g, "VCode"), (Strings{"2"}));
    // a blank text leaves the grid as it is
    w->SearchV.SetText("  ");
    Search();
    EXPECT_EQ(reftest::Column(g, "VCode"), (Strings{"2"}));
}

TEST_F(VoucherWindowTest, ATypedNumberOfAnotherVoucherIsRefused) {
    auto& g = G();
    g.AddItem("");
    g.SetCellText(0, "VCode", "1");
    g.SetCellText(0, "vDate", "05/06/2011");
    g.SetCellText(0, "DrCode", "102");
    g.SetCellText(0, "CrCode", "101");
    g.SetCellText(0, "Amount", "9");
    w->btnOK_Click();
    ASSERT_EQ(prompt.Count(), 1);
    EXPECT_NE(prompt.Last().text.find("voucher 1 is another voucher"), std::string::npos)
        << prompt.Last().text;
    EXPECT_EQ(One("select Amount from Vouchers where VCode = 1"), "500");
}

// Two office computers on one shop: this window found vouchers 1 and 2, then
// the other computer voided voucher 1 or corrected its amount. A Save that
// changed only voucher 2 writes voucher 2 alone and leaves voucher 1 as the
// other computer stored it; a Save that changed voucher 1 too writes nothing
// and names voucher 1.
TEST_F(VoucherWindowTest, ASaveWritesOnlyChangedRowsAndNeverUndoesAnotherComputersChange) {
    const std::string vouchers =
        "select VCode, BILLNO, Amount, Narration from Vouchers where VCode in (1, 2) order by 1";
    const std::string balances =
        "select SupplierID, Dr, Cr, PaymentBal from Customer where SupplierID in (101, 102) "
        "order by 1";
    struct Case {
        const char* name;
        const char* other;    // the other computer's change of voucher 1
        bool changeOne;       // this window changes voucher 1's narration too
        const char* stored;   // voucher 1 afterwards
        const char* stored2;  // voucher 2 afterwards
    };
    const Case cases[] = {
        {"voided there, voucher 2 changed here", "update Vouchers set BILLNO=-1 where VCode=1",
         false, "1|-1|500|Basmati rice", "2|0|250|tea, checked"},
        {"amount corrected there, voucher 2 changed here",
         "update Vouchers set Amount=450 where VCode=1", false, "1|0|450|Basmati rice",
         "2|0|250|tea, checked"},
        {"voided there, voucher 1 changed here", "update Vouchers set BILLNO=-1 where VCode=1",
         true, "1|-1|500|Basmati rice", "2|0|250|Ali's tea"},
        {"deleted there, voucher 1 changed here", "delete from Vouchers where VCode=1", true,
         nullptr, "2|0|250|Ali's tea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from Vouchers where VCode in (1, 2)");
        AddVoucher(1, "07/04/2011", "Basmati rice", 101, 102, 500, "0");
        AddVoucher(2, "06/05/2011", "Ali's tea", 102, 101, 250, "0");
        w = std::make_unique<frmVouchers>(session);
        w->Load();
        w->SearchH.SetText("Narration");
        w->SearchV.SetText("a");
        prompt.Clear();
        Search();
        ASSERT_EQ(reftest::Column(G(), "VCode"), (Strings{"1", "2"}));
        auto other = fixtures::OpenAgain(*db);
        other->Execute(c.other);
        rules::accounts::RecalcPartyBalances(*other, {101, 102});
        const Strings otherBalances = Rows(balances);
        G().SetCellText(1, "Narration", "tea, checked");
        if (c.changeOne) G().SetCellText(0, "Narration", "rice, checked");
        prompt.Clear();
        w->btnOK_Click();
        const Strings rows = Rows(vouchers);
        Strings expected;
        if (c.stored) expected.push_back(c.stored);
        expected.push_back(c.stored2);
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(Rows(balances), otherBalances);
        if (c.changeOne) {
            EXPECT_TRUE(Shown("Row 1: Voucher 1 was"))
                << (prompt.Count() ? prompt.Last().text : "");
        } else {
            EXPECT_EQ(prompt.Count(), 0) << (prompt.Count() ? prompt.Last().text : "");
        }
    }
}

TEST_F(VoucherWindowTest, TheCaptionEditorAndTheLayoutFile) {
    auto& g = G();
    g.ChooseCell(0, g.ColumnAt("Narration"));
    EXPECT_EQ(w->lblColName.Caption(), "Narration");
    EXPECT_EQ(w->lblcolNo.Caption(), "6");
    w->ColCap.SetText("Details");
    w->ColCap_DblClick();
    EXPECT_EQ(g.ColumnCaption(6), "Details");
    // The layout folder and file are made the owner's alone whatever the
    // umask: they are made in the data folder, which holds the passwords.
    const mode_t umaskBefore = ::umask(022);
    w->lblSetting_Click();
    ::umask(umaskBefore);
    const std::string path = core::GridLayoutPath(session, "VoucherList.grd");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(fs::path(path).parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);
    // the next activation loads it
    g.SetColumnCaption(6, "changed");
    w->Form_Activate();
    EXPECT_EQ(g.ColumnCaption(6), "Details");
    // Clear writes "a.grd"
    w->btnClr_Click();
    EXPECT_TRUE(std::filesystem::exists(core::GridLayoutPath(session, "a.grd")));
}

}  // namespace
