// The goods-received, floor, day-closing, voucher, customer, bill report and
// purchase report windows driven by the keyboard alone on the demo shop: for
// each, where the focus stands after each key and where the typed text lands,
// from opening the window to a saved document or a shown report.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "app/main/CoreWindows.h"
#include "app/startup/Main.h"
#include "core/DocumentReport.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Quote.h"
#include "customer_accounts/AccountDesigns.h"
#include "customer_accounts/AccountsRegistration.h"
#include "customer_accounts/DemoAccounts.h"
#include "customer_accounts/frmCustomers.h"
#include "customer_accounts/frmVouchers.h"
#include "day_closing/CounterReport.h"
#include "day_closing/FrmDailyReport.h"
#include "floor/FloorRegistration.h"
#include "floor/frmFloorSale.h"
#include "goods_received/GoodsReceivedRegistration.h"
#include "goods_received/GrnPrint.h"
#include "goods_received/frmPurchase.h"
#include "items/ItemReports.h"
#include "items/ItemsRegistration.h"
#include "items/frmItemManager.h"
#include "purchase_orders/OrdersRegistration.h"
#include "reference/LookupKeys.h"
#include "reports/FrmBillReport.h"
#include "reports/ReportDesigns.h"
#include "reports/frmPurchaseReportDetail.h"
#include "screens/DemoScreen.h"
#include "screens/KeyboardWalk.h"

namespace {

using namespace screens;

// One key step of a window's table: what the clerk presses, the control that
// holds the focus after it, and, when given, a text that must then show.
struct WindowKeyStep {
    // The step's name, given to SCOPED_TRACE so that each failed expectation names the key step it
    // came from.
    const char* keys;
    // Sends the step's keys; an empty lambda stands for the window as it opens, so the first row
    // of each table checks only where the focus starts.
    std::function<void()> press;
    // Object name of the control expected to hold the keyboard after press, compared as a string
    // with FocusName().
    const char* focus;
    std::function<std::string()> shown;  // null: no text checked
    // The value shown() must return; it is ignored when shown is null, so rows without a check
    // pass an empty string.
    std::string text;
};

// Runs the rows in order, each acting on the state the earlier rows left. The checks are EXPECTs,
// so the walk goes on after a failure and later rows report from wherever the focus then stands.
void WalkWindowKeySteps(const std::vector<WindowKeyStep>& steps) {
    for (const WindowKeyStep& s : steps) {
        SCOPED_TRACE(s.keys);
        // An ASSERT inside a press lambda (as in the goods-received order step) leaves only that
        // lambda, so this row's checks still run and report the mismatch.
        s.press();
        EXPECT_EQ(FocusName(), s.focus);
        // A row that drops a list down must also close it within its own press, as the customer
        // types-list row does with Down and Enter; otherwise this check fails.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a list stays open";
        // Read only after the keys and the focus check, so it sees the text as the step left it.
        if (s.shown) {
            EXPECT_EQ(s.shown(), s.text);
        }
    }
}

// Every window of the program and every report design, as the program has
// them, on the demo shop.
struct KeyboardShop : EveryWindowScreen {
    // Always passes Reports::Yes, so every test here runs with the report designs the report
    // windows print from.
    explicit KeyboardShop(const std::string& name) : EveryWindowScreen(name, Reports::Yes) {}

    // Returns the first field of the first row as text. An empty result gives "(none)", which no
    // expected value here equals, so a missing row fails the comparison instead of reading past
    // the end; a count query always has a row, e.g. "0".
    std::string One(const std::string& query) const {
        sql::Recordset r = session.MainConnection->Execute(query);
        return r.Eof() ? std::string("(none)") : r.Field(0).Text();
    }
};

// Types the text and confirms it with Return, the key that moves the focus along these windows'
// Enter walk.
void TypeThenEnter(const QString& text) {
    Type(text);
    Key(Qt::Key_Return);
}

// The list row showing the text, -1 when none does.
int ListRowShowing(const ui::DataCombo& list, const char* column, const std::string& text) {
    // Scans the rows in order, comparing the column's text exactly; with duplicates the lowest row
    // wins.
    for (int r = 0; r < list.Rows(); ++r)
        if (list.CellText(r, column) == text) return r;
    // Callers ASSERT the row is not negative, which stops the test before PickListRow gets -1.
    return -1;
}

// A null viewer and a hidden one both count as not shown, so the same call checks both that a
// report opened and that Esc or Ctrl+F4 closed it.
bool ViewerShown(const KeyboardShop& shop) {
    report::frmPrint* viewer = shop.session.reports->OpenViewer();
    return viewer && viewer->isVisible();
}

// Takes the first order with Types = 1 by PoNo, its supplier's name and its count of Types = 1
// detail lines; that count is both what the grid must hold once the order is chosen and what the
// saved note must have.
TEST(KeyboardWindows, GoodsReceivedFromASupplierAndItsOrderToASavedNote) {
    KeyboardShop shop("kb_grn");
    sql::Recordset order = shop.session.MainConnection->Execute(
        "select m.PoNo, s.SupplierName, (select count(*) from PODetail d where d.PoNo = m.PoNo "
        "and d.Types = 1) as Lines from PoMaster m join Supplier s on s.SupplierID = "
        "m.SupplierID where m.Types = 1 order by m.PoNo");
    // Every later step picks from this order, so the test stops if the demo data has none.
    ASSERT_FALSE(order.Eof());
    const std::string supplier = order.Text("SupplierName");
    const std::string poNo = order.Text("PoNo");
    const int lines = static_cast<int>(order.Number("Lines"));
    ChooseMenuItem(*shop.main, "mnuPurchaseGrn");
    auto* w = shop.Child<goods_received::frmPurchase>();
    ASSERT_NE(w, nullptr);
    // Found before the walk so that the table row can pick the supplier by position; a supplier
    // missing from the list stops the test here.
    const int supplierRow = ListRowShowing(w->Supplier, "SupplierName", supplier);
    ASSERT_GE(supplierRow, 0);
    const std::vector<WindowKeyStep> steps = {
        {"(the window opens)", [] {}, "Supplier", nullptr, ""},
        {"F4, Down to the supplier, Enter", [&] { PickListRow(supplierRow); }, "Supplier",
         [w] { return w->Supplier.Text(); }, supplier},
        {"Enter", [] { Key(Qt::Key_Return); }, "PoNo", nullptr, ""},
        {"F4, Down to the order, Enter: its lines fill the grid",
         [&] {
             // Looked up when the row runs, not before the walk, so it reads the order list as the
             // supplier choice left it.
             const int row = ListRowShowing(w->PoNo, "PoNo", poNo);
             ASSERT_GE(row, 0);
             PickListRow(row);
         },
         "PoNo", [w] { return w->PoNo.Text() + ": " + std::to_string(w->GrdDetails.Rows()); },
         poNo + ": " + std::to_string(lines)},
        {"Enter", [] { Key(Qt::Key_Return); }, "PoDate", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "GrnDate", nullptr, ""},
        // The number box is the program's own until an order is chosen anew.
        {"Enter", [] { Key(Qt::Key_Return); }, "SupplierID", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "G", nullptr, ""},
        {"book 77, Enter", [] { TypeThenEnter("77"); }, "BillPages", [w] { return w->G.Text(); },
         "77"},
        {"Enter", [] { Key(Qt::Key_Return); }, "Billno", nullptr, ""},
        {"bill A-12, Enter", [] { TypeThenEnter("A-12"); }, "FileNo",
         [w] { return w->Billno.Text(); }, "A-12"},
        {"Enter", [] { Key(Qt::Key_Return); }, "GrdDetails", nullptr, ""},
    };
    WalkWindowKeySteps(steps);
    // The number the window shows for the note after the walk; the saved rows are found by it
    // below.
    const std::string number = w->GrnNo.Text();
    ASSERT_FALSE(number.empty());
    // Alt+S saves the note.
    shop.prompt.Clear();
    AccessKey(Qt::Key_S);
    // Passes only if every message shown is exactly " Record Saved Successfully ", leading and
    // trailing spaces included; no message at all also passes.
    for (const ui::Shown& m : shop.prompt.shown)
        if (m.text != " Record Saved Successfully ") ADD_FAILURE() << m.text;
    // The number box text goes through NumberOf and NumberLiteral into the query; an order with 3
    // lines must leave "3" detail rows under the new note.
    EXPECT_EQ(shop.One("select count(*) from PurchaseDetail where Types = 1 and GrnNo = " +
                       sql::NumberLiteral(ui::NumberOf(number))),
              std::to_string(lines));
    EXPECT_EQ(shop.One("select Billno from Purchase where Types = 1 and GrnNo = " +
                       sql::NumberLiteral(ui::NumberOf(number))),
              "A-12");
    // The main window is dropped and the event queue settled before the shop goes out of scope.
    shop.main.reset();
    Settle();
}

TEST(KeyboardWindows, FloorFromTheSupplierThroughTheHeaderToASavedLine) {
    KeyboardShop shop("kb_floor");
    // The first item with a barcode above 100, in barcode order, is the one typed into the grid.
    sql::Recordset item = shop.session.MainConnection->Execute(
        "select BarCode from ITEMS where BarCode > 100 order by BarCode");
    ASSERT_FALSE(item.Eof());
    // Formatted the way the grid cell shows it, so the cell text can be compared with it after the
    // walk and the saved row after the save.
    const std::string barcode = sql::FormatNumber(item.Number("BarCode"));
    ChooseMenuItem(*shop.main, "mnuPurchaseSaleFloor");
    auto* w = shop.Child<floor_transfers::frmFloorSale>();
    ASSERT_NE(w, nullptr);
    auto& g = w->GrdDetails;
    // Name of the grid's current column, or "(none)" when Col() is negative, used as a row's shown
    // text to check which cell the typing went to.
    auto column = [&g] { return g.Col() >= 0 ? g.ColumnName(g.Col()) : std::string("(none)"); };
    const std::vector<WindowKeyStep> steps = {
        {"(the window opens)", [] {}, "SupplierId", nullptr, ""},
        // The window opens empty: New loads its lists and its first line.
        {"Alt+N: New", [] { AccessKey(Qt::Key_N); }, "SupplierId",
         [&g] { return std::to_string(g.Rows()); }, "1"},
        {"F4, Down, Enter: a supplier", [] { PickListRow(1); }, "SupplierId", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "PoNo", nullptr, ""},
        // Enter after the date reaches the grid on its barcode, past the
        // "::" button and the check boxes.
        {"Enter", [] { Key(Qt::Key_Return); }, "PoDate", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "GrdDetails", column, "BarCode"},
        {"barcode, Enter", [&] { TypeThenEnter(QString::fromStdString(barcode)); }, "GrdDetails",
         column, "Unit"},
        {"4 units, Enter", [] { TypeThenEnter("4"); }, "GrdDetails",
         [&g] { return g.CellText(0, "Unit"); }, "4"},
    };
    WalkWindowKeySteps(steps);
    // The typed barcode is still in the first line, not taken over by a later step.
    EXPECT_EQ(g.CellText(0, "BarCode"), barcode);
    EXPECT_FALSE(w->SupplierId.Text().empty());
    const std::string number = w->PoNo.Text();
    ASSERT_FALSE(number.empty());
    shop.prompt.Clear();
    AccessKey(Qt::Key_S);
    // Any message containing neither "Saved" nor "saved" fails the test.
    for (const ui::Shown& m : shop.prompt.shown)
        if (m.text.find("Saved") == std::string::npos && m.text.find("saved") == std::string::npos)
            ADD_FAILURE() << m.text;
    EXPECT_EQ(shop.One("select BarCode from PODetail where Types = 5 and PoNo = " +
                       sql::NumberLiteral(ui::NumberOf(number))),
              barcode);
    shop.main.reset();
    Settle();
}

TEST(KeyboardWindows, DayClosingFromItsDatesToAShownReportAndEscCloses) {
    KeyboardShop shop("kb_day");
    ChooseMenuItem(*shop.main, "mnuDepartmentWiseSale");
    auto* w = shop.Child<day_closing::FrmDailyReport>();
    ASSERT_NE(w, nullptr);
    // Kept as a QPointer because the second Esc may delete the window; a null pointer then counts
    // as closed.
    QPointer<QWidget> alive(w);
    // Dates are typed as bare digits and read back formatted: "01022026" must show as 01/02/2026
    // in FDate.
    const std::vector<WindowKeyStep> steps = {
        // The day's work starts with its dates, not on the row of tabs.
        {"(the window opens)", [] {}, "FDate", nullptr, ""},
        {"01/02/2026, Enter", [] { TypeThenEnter("01022026"); }, "TDate",
         [w] { return w->FDate->Value().toString("dd/MM/yyyy").toStdString(); }, "01/02/2026"},
        {"28/02/2026, Enter", [] { TypeThenEnter("28022026"); }, "AllDa",
         [w] { return w->TDate->Value().toString("dd/MM/yyyy").toStdString(); }, "28/02/2026"},
        // Enter on a check box moves on, as in the boxes.
        {"Enter", [] { Key(Qt::Key_Return); }, "ReportList", nullptr, ""},
        {"F4, Down, Enter: the first report", [] { PickListRow(1); }, "ReportList", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "CounterList", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "ShiftID", nullptr, ""},
    };
    WalkWindowKeySteps(steps);
    EXPECT_FALSE(w->ReportList->Text().empty());
    shop.prompt.Clear();
    // Alt+P prints with the report chosen in the walk; any message shown fails the test.
    AccessKey(Qt::Key_P);
    for (const ui::Shown& m : shop.prompt.shown) ADD_FAILURE() << m.text;
    EXPECT_TRUE(ViewerShown(shop));
    // Esc closes the report, and the keyboard is back where it was; Esc
    // again closes the window.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(ViewerShown(shop));
    // The focus returns to ShiftID, the last control the walk reached, not to the first box of the
    // window.
    EXPECT_EQ(FocusName(), "ShiftID");
    Key(Qt::Key_Escape);
    Settle();
    // A window either deleted or hidden passes.
    EXPECT_TRUE(!alive || !alive->isVisible());
    shop.main.reset();
    Settle();
}

TEST(KeyboardWindows, VoucherTypedIntoTheGridAndSavedByItsAccessKey) {
    KeyboardShop shop("kb_voucher");
    // The accounts are filled before the count is taken, so before already includes them and only
    // the voucher typed here is counted.
    customer_accounts::FillDemoAccounts(*shop.session.MainConnection, ui::Today());
    const std::string before = shop.One("select count(*) from Vouchers");
    ChooseMenuItem(*shop.main, "mnuPurchaseSummry");
    auto* w = shop.Child<customer_accounts::frmVouchers>();
    ASSERT_NE(w, nullptr);
    auto& g = w->Grd;
    auto column = [&g] { return g.Col() >= 0 ? g.ColumnName(g.Col()) : std::string("(none)"); };
    // The voucher type's row in the VO list; it must be past row 0 for the pick to be taken as a
    // real choice.
    const int cashPayment = ListRowShowing(w->VO, "VName", "Cash Payment Voucher");
    ASSERT_GT(cashPayment, 0);
    // Each Enter moves along the grid's columns; after the amount 2450 the focus wraps back to the
    // Vname column.
    const std::vector<WindowKeyStep> steps = {
        {"(the window opens)", [] {}, "Grd", column, "vDate"},
        {"04052011, Enter", [] { TypeThenEnter("04052011"); }, "Grd", column, "Vname"},
        {"F4, Down to Cash Payment Voucher, Enter", [&] { PickListRow(cashPayment); }, "Grd",
         [&g] { return g.CellText(0, "Vname"); }, "Cash Payment Voucher"},
        {"Enter", [] { Key(Qt::Key_Return); }, "Grd", column, "DD"},
        {"4, Enter", [] { TypeThenEnter("4"); }, "Grd", column, "MM"},
        {"5, Enter", [] { TypeThenEnter("5"); }, "Grd", column, "YYYY"},
        {"2011, Enter", [] { TypeThenEnter("2011"); }, "Grd", column, "Narration"},
        {"narration, Enter", [] { TypeThenEnter(QString::fromUtf8("بل گیس")); }, "Grd", column,
         "DrCode"},
        {"501, Enter", [] { TypeThenEnter("501"); }, "Grd", [&g] { return g.CellText(0, "DR"); },
         "Purchases"},
        {"499, Enter", [] { TypeThenEnter("499"); }, "Grd", [&g] { return g.CellText(0, "CR"); },
         "Cash in Hand"},
        {"2450, Enter", [] { TypeThenEnter("2450"); }, "Grd", column, "Vname"},
    };
    WalkWindowKeySteps(steps);
    shop.prompt.Clear();
    AccessKey(Qt::Key_S);
    for (const ui::Shown& m : shop.prompt.shown) ADD_FAILURE() << m.text;
    // The count goes up by exactly one: "5" before must become "6".
    EXPECT_EQ(shop.One("select count(*) from Vouchers"), std::to_string(std::stoi(before) + 1));
    // The saved voucher is found by its narration and its two account codes, and its amount must
    // read back as "2450".
    EXPECT_EQ(shop.One("select Amount from Vouchers where Narration = N'بل گیس' and DR = 501 and "
                       "CR = 499"),
              "2450");
    // Alt+X leaves the window.
    QPointer<QWidget> alive(w);
    // Alt+X closes the window; a window deleted or hidden both pass.
    AccessKey(Qt::Key_X);
    EXPECT_TRUE(!alive || !alive->isVisible());
    shop.main.reset();
    Settle();
}

TEST(KeyboardWindows, CustomerTypedThroughTheEnterWalkAndSavedByEnter) {
    KeyboardShop shop("kb_customer");
    ChooseMenuItem(*shop.main, "mnuCustomers");
    auto* w = shop.Child<customer_accounts::frmCustomers>();
    ASSERT_NE(w, nullptr);
    // A right-to-left name typed through Type and checked back both in the box and, with an N''
    // literal, in the saved row.
    const QString name = QString::fromUtf8("ناصر کریانہ");
    const std::vector<WindowKeyStep> steps = {
        {"(the window opens)", [] {}, "SupplierName", nullptr, ""},
        {"name, Enter", [&] { TypeThenEnter(name); }, "ContactPerson",
         [w] { return w->SupplierName.Text(); }, "ناصر کریانہ"},
        {"contact, Enter", [] { TypeThenEnter("Nasir"); }, "Address", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "PHONE", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "Mobile", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "FAX", nullptr, ""},
        // The types list drops down as the box is reached; Down and Enter
        // choose a type, and the list does not drop down again.
        {"Enter: the types list drops down",
         [] {
             // Reaching the box drops its list; Down and Enter inside the same row choose a type
             // and close it, so the popup check after the row passes.
             Key(Qt::Key_Return);
             EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "the list shows";
             Key(Qt::Key_Down);
             Key(Qt::Key_Return);
         },
         "Country", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "City", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "SDate", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "ZipCode", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "CreditLimit", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "PaymentBal", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "EMail", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "WebSite", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "btnSave", nullptr, ""},
    };
    WalkWindowKeySteps(steps);
    // A non-empty Country shows the Down and Enter in the list did choose a type.
    EXPECT_FALSE(w->Country.Text().empty());
    // Enter on Save presses it.
    shop.prompt.Clear();
    // Enter on the focused btnSave presses it; any message shown fails the test.
    Key(Qt::Key_Return);
    for (const ui::Shown& m : shop.prompt.shown) ADD_FAILURE() << m.text;
    EXPECT_EQ(shop.One("select ContactPerson from Customer where SupplierName = N'ناصر کریانہ'"),
              "Nasir");
    shop.main.reset();
    Settle();
}

// Esc in the types list closes the list; the next Esc reaches the window,
// which asks before a typed customer is dropped.
TEST(KeyboardWindows, EscInTheCustomerTypesListThenAtTheWindow) {
    KeyboardShop shop("kb_customer_esc");
    ChooseMenuItem(*shop.main, "mnuCustomers");
    auto* w = shop.Child<customer_accounts::frmCustomers>();
    ASSERT_NE(w, nullptr);
    // Six Enters from SupplierName pass ContactPerson, Address, PHONE, Mobile and FAX and land on
    // Country.
    Type("Rafiq");
    for (int i = 0; i < 6; ++i) Key(Qt::Key_Return);
    ASSERT_EQ(FocusName(), "Country");
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    // One answer queued, for the single question the second Esc is expected to ask.
    shop.prompt.answers = {ui::Answer::No};
    Key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(FocusName(), "Country");
    // The first Esc only closes the list, so no question has been asked yet.
    EXPECT_EQ(shop.prompt.Count(), 0);
    Key(Qt::Key_Escape);
    // The second Esc reaches the window and asks once; the queued No keeps the window open.
    EXPECT_EQ(shop.prompt.Count(), 1);
    EXPECT_TRUE(w->isVisible());
    // Tab in the open list moves on as from the box.
    for (int i = 0; i < 2; ++i) Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(FocusName(), "Mobile");
    // Two Tabs go through FAX back to Country, whose list drops down again as it is reached.
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    // Tab with the list open closes it and moves to City as Tab from the box itself would.
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(FocusName(), "City");
    // Yes is queued before Unload so its question about the typed customer lets the window go.
    shop.prompt.answers = {ui::Answer::Yes};
    w->Unload();
    shop.main.reset();
    Settle();
}

TEST(KeyboardWindows, BillReportFromItsDatesToAShownReport) {
    KeyboardShop shop("kb_bills");
    // a bill of today posted, which the first listing shows
    AddOfficeBill(*shop.session.MainConnection, ui::Today(), 1, {1001, 1002});
    // Opened by its registered name rather than by a menu item.
    shop.main->ShowShared("FrmBillReport");
    Settle();
    auto* w = shop.Child<reports::FrmBillReport>();
    ASSERT_NE(w, nullptr);
    const std::vector<WindowKeyStep> steps = {
        {"(the window opens)", [] {}, "FDate", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "TDate", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "AllDa", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "FTime", nullptr, ""},
        // Enter in the time boxes moves on.
        {"Enter", [] { Key(Qt::Key_Return); }, "TTime", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "AllT", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "TimeOrder", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "CounterList", nullptr, ""},
        // Tab and Shift+Tab leave a time box at once; typed digits fill it.
        {"Shift+Tab x3",
         [] {
             // Three Shift+Tabs from CounterList pass TimeOrder and AllT and land on TTime.
             for (int i = 0; i < 3; ++i) Key(Qt::Key_Backtab, Qt::ShiftModifier);
         },
         "TTime", nullptr, ""},
        {"Shift+Tab", [] { Key(Qt::Key_Backtab, Qt::ShiftModifier); }, "FTime", nullptr, ""},
        {"Tab", [] { Key(Qt::Key_Tab); }, "TTime", nullptr, ""},
        {"Tab", [] { Key(Qt::Key_Tab); }, "AllT", nullptr, ""},
    };
    WalkWindowKeySteps(steps);
    // To the report list, then Print by its access key.
    for (int i = 0; i < 40 && FocusName() != "dbPrint"; ++i) Key(Qt::Key_Tab);
    ASSERT_EQ(FocusName(), "dbPrint");
    // Choosing a report from the list leaves the focus on the list.
    PickListRow(1);
    EXPECT_EQ(FocusName(), "dbPrint");
    shop.prompt.Clear();
    AccessKey(Qt::Key_P);
    for (const ui::Shown& m : shop.prompt.shown) ADD_FAILURE() << m.text;
    EXPECT_TRUE(ViewerShown(shop));
    // Esc closes the report and the keyboard is back on the list; Alt+P
    // shows the report again.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(ViewerShown(shop));
    EXPECT_EQ(FocusName(), "dbPrint");
    AccessKey(Qt::Key_P);
    EXPECT_TRUE(ViewerShown(shop));
    shop.main.reset();
    Settle();
}

TEST(KeyboardWindows, PurchaseReportFromItsDatesToAShownReport) {
    KeyboardShop shop("kb_purchases");
    // a goods-received note of today, which the daily GRN list shows
    AddGoodsReceived(*shop.session.MainConnection, ui::Today(), 1000001, {1001, 1002});
    ChooseMenuItem(*shop.main, "mnuItemReport");
    auto* w = shop.Child<reports::frmPurchaseReportDetail>();
    ASSERT_NE(w, nullptr);
    const std::vector<WindowKeyStep> steps = {
        {"(the window opens)", [] {}, "Fdate", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "TDate", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "AllDa", nullptr, ""},
        {"Space: all dates, Enter",
         [] {
             // Space ticks AllDa before Enter moves on; its value then reads "1".
             Key(Qt::Key_Space);
             Key(Qt::Key_Return);
         },
         "chkInv", [w] { return std::to_string(w->AllDa->Value()); }, "1"},
        {"Enter", [] { Key(Qt::Key_Return); }, "chkDate", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "chkWrong", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "ReportList", nullptr, ""},
        {"F4, Down, Enter: the first report", [] { PickListRow(1); }, "ReportList", nullptr, ""},
        {"Enter", [] { Key(Qt::Key_Return); }, "UserList", nullptr, ""},
        // Tab leaves the supplier numbers without typing a tab into them.
        {"12, Tab",
         [] {
             // The box must then hold exactly "12": Tab moves on instead of being typed into the
             // text.
             Type("12");
             Key(Qt::Key_Tab);
         },
         "AllU", [w] { return w->UserList->Text(); }, "12"},
        {"Space: all suppliers, Tab",
         [] {
             Key(Qt::Key_Space);
             Key(Qt::Key_Tab);
         },
         "txtDept", nullptr, ""},
        {"Tab", [] { Key(Qt::Key_Tab); }, "AllD", nullptr, ""},
        {"Space: all departments", [] { Key(Qt::Key_Space); }, "AllD",
         [w] { return std::to_string(w->AllD->Value()); }, "1"},
    };
    WalkWindowKeySteps(steps);
    // At most 10 Tabs to reach the Print button before the ASSERT.
    for (int i = 0; i < 10 && FocusName() != "cmdPrint"; ++i) Key(Qt::Key_Tab);
    ASSERT_EQ(FocusName(), "cmdPrint");
    shop.prompt.Clear();
    // Space presses the focused button; any message shown fails the test.
    Key(Qt::Key_Space);
    for (const ui::Shown& m : shop.prompt.shown) ADD_FAILURE() << m.text;
    EXPECT_TRUE(ViewerShown(shop));
    shop.main.reset();
    Settle();
}

// Ctrl+F4 closes a child window of the main window as its frame's close box
// does: the item window with nothing typed goes at once; with a typed
// barcode it asks first, and No keeps it; the report window goes too.
TEST(KeyboardWindows, CtrlF4ClosesAChildWindowAndAsksFirstWithTypedWork) {
    KeyboardShop shop("kb_ctrl_f4");
    ChooseMenuItem(*shop.main, "mnuItemManager");
    QPointer<QWidget> first = shop.Child<items::frmItemManager>();
    ASSERT_NE(first.data(), nullptr);
    // Nothing is typed yet, so the window closes without asking.
    Key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(shop.prompt.Count(), 0);
    EXPECT_TRUE(!first || !first->isVisible());
    // Runs pending deferred deletes, so the closed window is gone before the menu opens the item
    // window again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ChooseMenuItem(*shop.main, "mnuItemManager");
    QPointer<QWidget> second = shop.Child<items::frmItemManager>();
    ASSERT_NE(second.data(), nullptr);
    // Space presses the focused New button, after which the typed barcode counts as typed work.
    Key(Qt::Key_Space);  // New
    Type("5012");
    // The queued No answers the one question Ctrl+F4 asks; the window stays open with the focus
    // back on UAN.
    shop.prompt.answers = {ui::Answer::No};
    Key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(shop.prompt.Count(), 1);
    EXPECT_TRUE(second && second->isVisible());
    EXPECT_EQ(FocusName(), "UAN");
    // With Yes queued the same key now closes the window.
    shop.prompt.answers = {ui::Answer::Yes};
    Key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(!second || !second->isVisible());

    // The report window.
    ChooseMenuItem(*shop.main, "mnuDepartmentWiseSale");
    // Three Tabs from FDate pass TDate and AllDa and reach ReportList, as the Enter walk of the
    // day-closing test does.
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    ASSERT_EQ(FocusName(), "ReportList");
    PickListRow(1);
    AccessKey(Qt::Key_P);
    ASSERT_TRUE(ViewerShown(shop));
    // Ctrl+F4 with the viewer shown must leave no viewer shown.
    Key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(ViewerShown(shop));
    shop.main.reset();
    Settle();
}

}  // namespace
