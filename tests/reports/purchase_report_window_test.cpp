// The purchase report window driven through its controls: its load for an
// administrator and for a clerk, the list picks and search boxes, the report
// list's Print and the mart and bakery Print (also on Esc), the shared cross
// report's texts, a report exported to PDF, and a failing report that leaves
// the window usable.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ListFill.h"
#include "core/Session.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Connection.h"
#include "core/ui/Clock.h"
#include "fixtures/HeldLists.h"
#include "fixtures/ListsIn.h"
#include "fixtures/Rows.h"
#include "fixtures/ScriptedPrompt.h"
#include "fixtures/Shop.h"
#include "fixtures/ShopDb.h"
#include "fixtures/ShownReport.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Waits.h"
#include "fixtures/WorkerGate.h"
#include "reports/ReportDesigns.h"
#include "reports/frmPurchaseReportDetail.h"
#include "tests/fixtures/BusyReport.h"

namespace {

using reports::frmPurchaseReportDetail;
using Strings = std::vector<std::string>;

const QDate kToday(2026, 5, 10);

// Where the operator clicks a tick box: on the box itself.
QPoint TickPoint(const QWidget& box) {
    return QPoint(8, box.height() / 2);
}

bool AnyPurchaseLine(const Strings& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class PurchaseReportWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> n{0};
        session.MainConnection =
            fixtures::NewShopDatabase("purchase_report_" + std::to_string(n++));
        session.prompt = &prompt;
        session.UserAdmin = 1;
        session.MainConnectionString = "office";
        session.reports = std::make_unique<report::Reports>();
        reports::DeclareReportDesigns(*session.reports);
        fixtures::Shop(Main())
            .AddDepartment({.id = 1, .name = "Grocery", .types = 1, .branch = 1})
            .AddDepartment({.id = 2, .name = "Dairy", .types = 2, .branch = 1})
            .AddDepartment({.id = 13, .name = "Bakery", .types = 3, .branch = 1})
            .AddDepartment({.id = 99, .name = "-", .types = 9, .branch = 1})
            .AddSupplier(4, "Acme")
            .AddSupplier(7, "O'Neil Foods")
            .AddItem(fixtures::BareItem(1001, "Rice", 1))
            .AddItem(fixtures::BareItem(1002, "Milk", 2))
            .AddItem(fixtures::BareItem(1013, "Bread", 13));
        // the mart's bakery sale of 3 May
        Main().Execute(
            "insert into BillDetail (BillNo, BillDate, Types, CounterID, BarCode, Qty, Price) "
            "values (1, '05/03/2026', 1, 1, 1013, 2, 60.25)");
        Note(4000001, "05/03/2026", 4, {{1001, 100}, {1002, 50}});
        Note(7000001, "05/04/2026", 7, {{1001, 30}});
        Note(7000002, "05/06/2026", 7, {{1013, 25.5}});
        w = std::make_unique<frmPurchaseReportDetail>(session);
        w->Show();
        w->Fdate->SetValue(QDate(2026, 5, 1));
        // the item box is read off the window's thread
        ASSERT_TRUE(fixtures::ListsIn(*w));
    }
    void TearDown() override {
        w.reset();
        session.reports.reset();
    }

    sql::Connection& Main() { return *session.MainConnection; }

    void Note(long long grnNo, const std::string& day, int supplier,
              const std::vector<std::pair<long long, double>>& lines) {
        const std::string n = std::to_string(grnNo);
        double total = 0;
        for (const auto& l : lines) total += l.second;
        Main().Execute(
            "insert into Purchase (GrnNo, Types, GrnDate, SupplierId, G, PoDate, EntryDate, "
            "BillNo, Total, Discount, Gst, Less, NetTotal) values (" +
            n + ", 1, '" + day + "', " + std::to_string(supplier) + ", 5, '" + day + "', '" + day +
            "', 'B1', " + std::to_string(total) + ", 0, 0, 0, " + std::to_string(total) + ")");
        int r = 1;
        for (const auto& l : lines)
            Main().Execute(
                "insert into PurchaseDetail (GrnNo, types, GrnDate, R, BarCode, Qty, AcceptQty, "
                "FreeQty, Cost, Price, Total, Discount, DNetTotal) values (" +
                n + ", 1, '" + day + "', " + std::to_string(r++) + ", " + std::to_string(l.first) +
                ", 1, 1, 0, " + std::to_string(l.second) + ", 1, " + std::to_string(l.second) +
                ", 0, " + std::to_string(l.second) + ")");
    }

    Strings Shown() {
        report::frmPrint* v = session.reports->OpenViewer();
        return v ? fixtures::ShownLinesOf(*v->CRV) : Strings{};
    }
    // The departments whose lines the "Percentage Report" shows: its work
    // table holds a row for every department, as a run over the whole shop
    // left it, so only the department list the window's last report left
    // narrows them.
    Strings PercentageDepartments() {
        Main().Execute("delete from DepartmentNetPurchaseSale");
        for (const char* row : {"1, N'Grocery', 140, 0, 0, 300, 12.5, 120, 1, 0",
                                "2, N'Dairy', 110, 0, 0, 90, 10, 80, 2, 0",
                                "13, N'Bakery', 25.5, 0, 0, 70, 0, 25.5, 3, 0",
                                "14, N'خضروات', 12, 0, 0, 20, 25, 16, 3, 0"})
            Main().Execute(std::string("insert into DepartmentNetPurchaseSale values (") + row +
                           ")");
        QTest::mouseClick(w->btnPercentReport, Qt::LeftButton);
        Strings names;
        for (const std::string& line : Shown())
            for (const char* name : {"Bakery", "Dairy", "Grocery", "خضروات"})
                if (line.rfind(name, 0) == 0) names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }
    Strings ListCaptions() {
        Strings out;
        for (int r = 0; r < w->ReportList->Rows(); ++r)
            out.push_back(w->ReportList->CellText(r, "ReportName") + "=" +
                          w->ReportList->CellText(r, "Condition"));
        return out;
    }
    void Choose(int code) {
        ASSERT_TRUE(w->ReportList->ChooseRowWhere("Condition", std::to_string(code))) << code;
    }
    void Print(int code) {
        Choose(code);
        QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    }
    int RowOf(ui::DataGrid& grid, const char* column, const std::string& value) {
        for (int r = 0; r < grid.Rows(); ++r)
            if (grid.CellText(r, column) == value) return r;
        return -1;
    }

    ui::FixedToday today{kToday};
    core::Session session;
    fixtures::ScriptedPrompt prompt;
    std::unique_ptr<frmPurchaseReportDetail> w;
};

TEST_F(PurchaseReportWindowTest, LoadsAsDesignedForAnAdministrator) {
    EXPECT_EQ(w->Caption(), "Purchase Report");
    EXPECT_EQ(w->SSIndexTab1->Tab(), 0);
    EXPECT_EQ(w->SSIndexTab1->TabCaption(1), "Department");
    EXPECT_EQ(w->SSIndexTab1->TabCaption(2), "Suppliers");
    EXPECT_TRUE(w->optP->isChecked());
    EXPECT_EQ(w->TDate->Value(), kToday);
    for (ui::CheckBox* c : {w->AllI, w->chkD}) EXPECT_TRUE(c->isChecked());
    for (ui::CheckBox* c :
         {w->AllDa, w->chkInv, w->chkDate, w->chkWrong, w->AllU, w->AllD, w->chkOrder})
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_EQ(
        ListCaptions(),
        (Strings{" Daily Grn List  =1", " Day Wise Cross Report =2",
                 " Department Wise Purchase & Sale Report =3", " Department Detail Report =4",
                 " Supplier Wise Grn Report  =5", " Supplier Wise Cross Report =6",
                 " Purchase Report =7", " Grn Difference Report =8", " Margin =9", " Profit =10"}));
    EXPECT_FALSE(w->BalanceGrid->isHidden());
    EXPECT_EQ(w->BalanceGrid->ColumnCaption(1), "Acount");
    EXPECT_EQ(w->BalanceGrid->Rows(), 0);
    EXPECT_EQ(w->DepartGrid->Rows(), 3);  // not the "-" placeholder
    EXPECT_EQ(w->SupplierGrid->Rows(), 2);
    EXPECT_EQ(w->dbITEMS->Rows(), 3);
    EXPECT_TRUE(w->btnMonthWise->isHidden());
    EXPECT_EQ(w->CancelButton(), w->btnOther);

    // report 8 is offered and prints nothing; nor does an empty list text,
    // or a typed one that names no row
    // each says why
    Print(8);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.Last().text.rfind("\"Grn Difference Report\" has no sheet of its own", 0), 0u);
    w->ReportList->SetText("");
    QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    w->ReportList->SetText(" Day Wise Cross ");
    QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    EXPECT_EQ(w->ChosenCode(), 0);
    EXPECT_EQ(session.reports->OpenViewer(), nullptr);
    ASSERT_EQ(prompt.shown.size(), 3u);
    for (size_t i = 1; i < 3; ++i)
        EXPECT_EQ(prompt.shown[i].text,
                  "Choose a report in \"Reports List\": Print has nothing to print without one.");
    prompt.Clear();
    // the whole caption typed names its row
    w->ReportList->SetText(" Day Wise Cross Report ");
    EXPECT_EQ(w->ChosenCode(), 2);
}

TEST_F(PurchaseReportWindowTest, AClerkSeesNineRowsAndPrintsOnlyTheMartAndBakeryReport) {
    w.reset();
    session.UserAdmin = 0;
    w = std::make_unique<frmPurchaseReportDetail>(session);
    w->Show();
    w->Fdate->SetValue(QDate(2026, 5, 1));
    const Strings rows = ListCaptions();
    EXPECT_EQ(rows.size(), 9u);
    EXPECT_FALSE(AnyPurchaseLine(rows, "Grn Difference"));
    EXPECT_EQ(rows[7], " Margin =9");
    EXPECT_TRUE(w->BalanceGrid->isHidden());

    Print(2);
    EXPECT_EQ(session.reports->OpenViewer(), nullptr);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.Last().text,
              "Only an administrator prints the purchase reports: log on as one to print.");
    prompt.Clear();

    // Esc in a list box presses the mart and bakery Print
    w->txtDept->setFocus();
    QTest::keyClick(w->txtDept, Qt::Key_Escape);
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    const Strings shown = Shown();
    EXPECT_TRUE(AnyPurchaseLine(shown, "Mart And Bakery Difference"));
    EXPECT_TRUE(AnyPurchaseLine(shown, "03/05/2026 | 120.50 | 0.00 | 0.00 | 0.00 | 0.00"))
        << shown.size();
    EXPECT_TRUE(AnyPurchaseLine(shown, "06/05/2026 | 0.00 | 0.00 | 0.00 | 0.00 | 26.00"));
}

TEST_F(PurchaseReportWindowTest, PicksFromTheListsReplaceTheBoxes) {
    QTest::mouseClick(w->AllU, Qt::LeftButton, {}, TickPoint(*w->AllU));
    EXPECT_EQ(w->UserList->Text(), "All");
    QTest::mouseClick(w->AllU, Qt::LeftButton, {}, TickPoint(*w->AllU));
    EXPECT_EQ(w->UserList->Text(), "");
    QTest::mouseClick(w->AllU, Qt::LeftButton, {}, TickPoint(*w->AllU));
    const int oneil = RowOf(*w->SupplierGrid, "SupplierName", "O'Neil Foods");
    ASSERT_GE(oneil, 0);
    w->SupplierGrid->ChooseCell(oneil, 1);
    EXPECT_EQ(w->UserList->Text(), "7");
    EXPECT_EQ(w->txtSup->Text(), "O'Neil Foods");
    EXPECT_TRUE(w->AllU->isChecked());  // still every supplier
    EXPECT_TRUE(w->Boxes().allSuppliers);

    w->txtDept->SetText("1,13");
    const int dairy = RowOf(*w->DepartGrid, "DepartmentName", "Dairy");
    ASSERT_GE(dairy, 0);
    w->DepartGrid->ChooseCell(dairy, 0);
    EXPECT_EQ(w->txtDept->Text(), "2");
    EXPECT_EQ(w->txtSup->Text(), "Dairy");
}

TEST_F(PurchaseReportWindowTest, TheSearchBoxesNarrowTheListsAsTyped) {
    QTest::keyClicks(w->txtSupplier, "o'n");
    ASSERT_EQ(w->SupplierGrid->Rows(), 1);
    EXPECT_EQ(w->SupplierGrid->CellText(0, "SupplierName"), "O'Neil Foods");
    QTest::keyClicks(w->txtSupplier, "zz");
    EXPECT_EQ(w->SupplierGrid->Rows(), 0);
    w->txtSupplier->clear();
    EXPECT_EQ(w->SupplierGrid->Rows(), 2);
    QTest::keyClicks(w->DeptID, "AIR");
    ASSERT_EQ(w->DepartGrid->Rows(), 1);
    EXPECT_EQ(w->DepartGrid->CellText(0, "DepartmentName"), "Dairy");
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(PurchaseReportWindowTest, TheDayWiseCrossPrintsTotalsAndSetsEveryTextOfTheSharedDesign) {
    // the day-closing window's sale cross report left its period there
    auto shared = session.reports->Shared("CrossWeekReport");
    shared->SetText("DateRange", "From: Monday/01/December/2025 To: Monday/01/December/2025");
    w->AllD->setChecked(true);
    Print(2);
    ASSERT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    EXPECT_EQ(Shown(), (Strings{" Day Wise Department Wise Purchase Report ", "2026-May",
                                "From: Friday/01/May/2026 To: Sunday/10/May/2026",
                                "Department | 03 Sun | 04 Mon | 06 Wed | Total",
                                "Bakery |  |  | 25.50 | 25.50", "Dairy | 50.00 |  |  | 50.00",
                                "Grocery | 100.00 | 30.00 |  | 130.00",
                                "Total | 150.00 | 30.00 | 25.50 | 205.50"}));
    EXPECT_EQ(fixtures::ShownLinesOf(*session.reports->OpenViewer()->CRV).size(), 8u);

    // "All ": no period applies, so none is printed
    w->AllDa->setChecked(true);
    Print(2);
    EXPECT_EQ(shared->GetText("DateRange"), "");
    EXPECT_FALSE(AnyPurchaseLine(Shown(), "From:"));
}

// The reports that are one query read their rows off the window's thread
// (here every read is made a long one), and once the rows are in the sheet
// is the one a read at once gives, to the cent of the sums done by hand;
// the cross report leaves SqlText as it was, the GRN list leaves its query
// there; an empty period is told instead of a sheet. Before, Print read
// them on the window's thread, the window frozen meanwhile.
TEST_F(PurchaseReportWindowTest, TheQueryReportsReadTheirRowsOffTheWindowsThread) {
    report::RowsRead::ShortRead background(0, 0);
    // a second department line on 3 May, in Arabic script, and a note of
    // 12 May (a day that is no month's number twice)
    Main().Execute("update ITEMS set Description = N'أرز' where BarCode = 1001");
    Note(4000003, "05/03/2026", 4, {{1001, 20.25}, {1002, 4.75}});
    w->AllD->setChecked(true);
    w->AllU->setChecked(true);
    w->TDate->SetValue(QDate(2026, 5, 12));
    session.SqlText = "what the last report left";
    Print(2);
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return v->CRV->Counted(); }));
    // read by the report window, which keeps the rows with the report and
    // leaves SharedRs empty (a read at once leaves them there)
    EXPECT_EQ(session.SharedRs.RecordCount(), 0);
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    // 3 May: Grocery 100 + 20.25, Dairy 50 + 4.75; 4 May: Grocery 30;
    // 6 May: Bakery 25.50
    EXPECT_EQ(Shown(), (Strings{" Day Wise Department Wise Purchase Report ", "2026-May",
                                "From: Friday/01/May/2026 To: Tuesday/12/May/2026",
                                "Department | 03 Sun | 04 Mon | 06 Wed | Total",
                                "Bakery |  |  | 25.50 | 25.50", "Dairy | 54.75 |  |  | 54.75",
                                "Grocery | 120.25 | 30.00 |  | 150.25",
                                "Total | 175.00 | 30.00 | 25.50 | 230.50"}));
    EXPECT_EQ(session.SqlText, "what the last report left");

    Print(1);
    ASSERT_TRUE(fixtures::WaitUntil(
        [&] { return v->CRV->Counted() && AnyPurchaseLine(Shown(), "4000003"); }));
    EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    EXPECT_EQ(session.SharedRs.RecordCount(), 0);
    for (const char* grn : {"4000001", "4000003", "7000001", "7000002"})
        EXPECT_TRUE(AnyPurchaseLine(Shown(), grn)) << grn;
    EXPECT_EQ(session.SqlText.rfind("Select * from PurchaseMaster Where Types=1 ", 0), 0u)
        << session.SqlText;

    // nothing received in the period: said, and no sheet
    w->Fdate->SetValue(QDate(2026, 4, 1));
    w->TDate->SetValue(QDate(2026, 4, 2));
    Print(1);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return prompt.shown.size() == 1; }));
    EXPECT_NE(prompt.Last().text.find("daily GRN list has nothing to list"), std::string::npos)
        << prompt.Last().text;
    EXPECT_TRUE(fixtures::WaitUntil([&] { return session.reports->OpenViewer() == nullptr; }));
}

TEST_F(PurchaseReportWindowTest, TheMonthWiseCrossRunsThroughItsHandler) {
    Main().Execute(
        "insert into Purchase (GrnNo, Types, GrnDate, SupplierId, NetTotal) values (4000009, 4, "
        "'05/05/2026', 4, 12)");
    Main().Execute(
        "insert into PurchaseDetail (GrnNo, types, GrnDate, R, BarCode, DNetTotal) values "
        "(4000009, 4, '05/05/2026', 1, 1002, 12)");
    w->AllD->setChecked(true);
    w->ShowMonthWiseCross();
    EXPECT_TRUE(AnyPurchaseLine(Shown(), "Dairy | 50.00 |  | 12.00 |  | 62.00"));
}

TEST_F(PurchaseReportWindowTest, ThePurchaseReportExportedToPdfCarriesItsLines) {
    // quantities of three decimals, the widest a line holds, print as stored
    Main().Execute(
        "update PurchaseDetail set AcceptQty=999999.999, FreeQty=12.125 where GrnNo=4000001 and "
        "R=1");
    w->AllU->setChecked(true);
    w->txtDept->SetText("1");
    Print(7);
    ASSERT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    report::frmPrint* v = session.reports->OpenViewer();
    ASSERT_NE(v, nullptr);
    fixtures::TempFolder folder("purchase_report_pdf");
    const QString path = QString::fromStdString(folder.File("purchase.pdf"));
    ASSERT_TRUE(v->CRV->ExportPdf(path));
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* part :
         {"Purchase Report", "4000001", "7000001", "Rice", "130.00", "999,999.999", "12.125"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Milk")));
    EXPECT_FALSE(text.contains(QStringLiteral("1,000,000.00"))) << text.toStdString();
}

// Every item of the shop is read into the item box off the window's thread.
// With the read held at the gate the window is open and its buttons answer;
// the item box waits disabled and empty, saying so. Once read it lists
// exactly the items by description, none chosen by the fill, and an item
// chosen from it is the one a report over one item lists.
TEST_F(PurchaseReportWindowTest, TheItemListIsReadOffTheWindowsThread) {
    w.reset();
    fixtures::Shop(Main()).AddItem(
        fixtures::BareItem(1003, "\u062d\u0644\u064a\u0628 \u0637\u0627\u0632\u062c", 2));
    fixtures::HeldLists held(session);
    w = std::make_unique<frmPurchaseReportDetail>(session);
    w->Show();
    w->Fdate->SetValue(QDate(2026, 5, 1));
    ASSERT_TRUE(fixtures::WaitUntil([&] { return held.gate->Waiting() == 1; }, 10000))
        << "the item list was not read off the window's thread";
    EXPECT_TRUE(core::FillingLists(*w));
    EXPECT_FALSE(w->dbITEMS->isEnabled());
    EXPECT_EQ(w->dbITEMS->Rows(), 0);
    EXPECT_EQ(w->dbITEMS->lineEdit()->placeholderText().toStdString(), "Reading the list\u2026");
    // the window answers meanwhile: a report that has no sheet says so
    Print(8);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.Last().text.rfind("\"Grn Difference Report\" has no sheet of its own", 0), 0u);

    held.gate->Open();
    ASSERT_TRUE(fixtures::WaitUntil([&] { return !core::FillingLists(*w); }));
    Strings listed;
    for (int r = 0; r < w->dbITEMS->Rows(); ++r)
        listed.push_back(w->dbITEMS->CellText(r, "BarCode") + "|" +
                         w->dbITEMS->CellText(r, "Description"));
    EXPECT_EQ(listed, fixtures::RowsOf(Main(),
                                       "SELECT BarCode, Description FROM Items "
                                       "ORDER BY Description"));
    EXPECT_EQ(listed.size(), 4u);
    EXPECT_TRUE(w->dbITEMS->isEnabled());
    EXPECT_EQ(w->dbITEMS->Row(), -1);
    EXPECT_EQ(w->dbITEMS->Text(), "");
    EXPECT_TRUE(w->dbITEMS->lineEdit()->placeholderText().isEmpty());

    ASSERT_TRUE(w->dbITEMS->ChooseRowWhere("Description", "Milk"));
    EXPECT_EQ(w->dbITEMS->Value("BarCode"), "1002");
    w->AllU->setChecked(true);
    w->AllD->setChecked(true);
    w->AllI->setChecked(false);
    Print(7);
    EXPECT_EQ(prompt.shown.size(), 1u) << prompt.Last().text;
    EXPECT_EQ(Shown(),
              (Strings{"Purchase Report",
                       "Date | GRN No | Supplier | Bar Code | Description | Qty | Free | Cost | "
                       "Price | Total",
                       "03/05/2026 | 4000001 | Acme | 1002 | Milk | 1.000 | 0.000 | 50.00 | 1.00 | "
                       "50.00",
                       "Grand Total |  |  |  |  | 1.000 | 0.000 |  |  | 50.00"}));
}

TEST_F(PurchaseReportWindowTest, RefusalsAndFailuresAreToldAndTheWindowStaysUsable) {
    // the department box empty with its All box clear
    w->AllU->setChecked(true);
    Print(1);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("\"Dept ID\" is empty"), std::string::npos);
    // no item chosen while "All Items" is clear
    w->AllD->setChecked(true);
    w->AllI->setChecked(false);
    Print(7);
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[1].text, "Choose an item in \"ITEM\", or tick \"All Items\".");
    EXPECT_EQ(session.reports->OpenViewer(), nullptr);

    // a failing query: the database's message, and the window goes on
    Main().Execute("drop view BackeryPurchase");
    QTest::mouseClick(w->btnOther, Qt::LeftButton);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return prompt.Count() > 2; }));
    ASSERT_EQ(prompt.shown.size(), 3u);
    EXPECT_NE(prompt.shown[2].text.find("The mart and bakery difference report cannot be shown"),
              std::string::npos);
    EXPECT_NE(prompt.shown[2].text.find("BackeryPurchase"), std::string::npos)
        << prompt.shown[2].text;
    EXPECT_EQ(Main().Execute("select count(*) from MartBackeryDiffrence").Field(0).Text(), "0");
    EXPECT_TRUE(w->IsLoaded());
    Print(4);
    EXPECT_TRUE(AnyPurchaseLine(Shown(), "Dairy"));
    EXPECT_EQ(prompt.shown.size(), 3u);
}

TEST_F(PurchaseReportWindowTest, TheFilterTextsCarryOverAndCloseStartsAfresh) {
    EXPECT_EQ(PercentageDepartments(), (Strings{"Bakery", "Dairy", "Grocery", "خضروات"}));
    w->AllU->setChecked(true);
    w->txtDept->SetText("2");
    Print(4);
    EXPECT_EQ(PercentageDepartments(), Strings{"Dairy"});
    // the mart and bakery report keeps the department list for the next
    // report (the percentage report reads it)
    QTest::mouseClick(w->btnOther, Qt::LeftButton);
    EXPECT_EQ(PercentageDepartments(), Strings{"Dairy"});

    w->move(40, 30);
    w->Form_Activate();
    EXPECT_EQ(w->pos(), QPoint(0, 0));

    QTest::mouseClick(w->btnClose, Qt::LeftButton);
    EXPECT_FALSE(w->IsLoaded());
    w = std::make_unique<frmPurchaseReportDetail>(session);
    w->Show();
    EXPECT_EQ(PercentageDepartments(), (Strings{"Bakery", "Dairy", "Grocery", "خضروات"}));
    EXPECT_EQ(w->txtDept->Text(), "");
    EXPECT_EQ(w->Fdate->Value(), kToday);
}

TEST_F(PurchaseReportWindowTest, TheSupplierWiseCrossTotalsEachSupplierAndDay) {
    w->AllU->setChecked(true);
    w->AllD->setChecked(true);
    Print(6);
    ASSERT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
    EXPECT_EQ(Shown(),
              (Strings{"Supplier Wise Cross Report", "Supplier | 03 Sun | 04 Mon | 06 Wed | Total",
                       "Acme | 150.00 |  |  | 150.00", "O'Neil Foods |  | 30.00 | 25.50 | 55.50",
                       "Total | 150.00 | 30.00 | 25.50 | 205.50"}));

    // the daily list, day by day with each day's total
    Print(1);
    EXPECT_EQ(Shown(),
              (Strings{"Daily GRN List",
                       "Book No | GRN No | Supplier | Bill No | Invoice | Total | Discount | Net "
                       "Total",
                       "Date: 03/05/2026",
                       "5 | 4000001 | Acme | B1 | 03/05/2026 | 150.00 | 0.00 | 150.00",
                       "Total 03/05/2026 |  |  |  |  | 150.00 | 0.00 | 150.00", "Date: 04/05/2026",
                       "5 | 7000001 | O'Neil Foods | B1 | 04/05/2026 | 30.00 | 0.00 | 30.00",
                       "Total 04/05/2026 |  |  |  |  | 30.00 | 0.00 | 30.00", "Date: 06/05/2026",
                       "5 | 7000002 | O'Neil Foods | B1 | 06/05/2026 | 25.50 | 0.00 | 25.50",
                       "Total 06/05/2026 |  |  |  |  | 25.50 | 0.00 | 25.50",
                       "Grand Total |  |  |  |  | 205.50 | 0.00 | 205.50"}));
    EXPECT_EQ(w->txtGrn->Text(), "-1");
}

// The reports that fill a work table first (the mart and bakery difference,
// the daily GRN list of some departments) fill and read it on a connection
// of their own off the window's thread (its workers wait at a gate the test
// opens), with the report window's bar and Cancel. Cancel shows nothing and
// leaves SqlText and the shop's work tables as they were; let go, the sheet
// has the lines summed by hand.
TEST_F(PurchaseReportWindowTest,
       TheWorkTableReportsAreMadeOffTheWindowsThreadWithTheirBarAndCancel) {
    report::RowsRead::ShortRead background(0, 0);
    auto gate = std::make_shared<fixtures::WorkerGate>();
    w.reset();
    auto* gated = new fixtures::GatedMain(std::move(session.MainConnection), gate);
    session.MainConnection.reset(gated);
    w = std::make_unique<frmPurchaseReportDetail>(session);
    w->Show();
    w->Fdate->SetValue(QDate(2026, 5, 1));
    // more of the bakery's goods sold by the mart: an Arabic name, 3 and 4 May
    fixtures::Shop(Main()).AddItem(fixtures::BareItem(1014, "كعك", 13));
    for (const char* line :
         {"(2, '05/03/2026', 1, 1, 1014, 1, 9.75)", "(3, '05/04/2026', 1, 2, 1014, 3, 4.25)"})
        Main().Execute(
            std::string("insert into BillDetail (BillNo, BillDate, Types, CounterID, BarCode, "
                        "Qty, Price) values ") +
            line);
    // a second note of 3 May with a Dairy line
    Note(4000003, "05/03/2026", 4, {{1001, 20.25}, {1002, 4.75}});
    w->AllU->setChecked(true);
    w->AllD->setChecked(false);
    w->txtDept->SetText("2");

    struct Case {
        const char* what;
        std::function<void()> start;
        Strings lines;    // on the sheet
        Strings absent;   // not on it
        bool keepsQuery;  // SqlText stays as it was
    };
    const Case cases[] = {
        // 3 May: 2 x 60.25 + 9.75; 4 May: 3 x 4.25; 6 May: the bakery's
        // note of 25.50, rounded to whole units
        {"the mart and bakery difference",
         [&] { QTest::mouseClick(w->btnOther, Qt::LeftButton); },
         {"03/05/2026 | 130.25 | 0.00 | 0.00 | 0.00 | 0.00",
          "04/05/2026 | 12.75 | 0.00 | 0.00 | 0.00 | 0.00",
          "06/05/2026 | 0.00 | 0.00 | 0.00 | 0.00 | 26.00"},
         {"05/05/2026"},
         true},
        // the notes with a Dairy line: 3 May's two; not 4 or 6 May's
        {"the daily GRN list of Dairy",
         [&] { Print(1); },
         {"4000001", "4000003"},
         {"7000001", "7000002"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.SqlText = "what the last report left";
        c.start();
        QPointer<report::frmPrint> v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->CRV->Busy());
        QToolButton* cancel = fixtures::BusyReportCancel(*v);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(fixtures::BusyReportSays(*v).rfind("Reading rows", 0), 0u)
            << fixtures::BusyReportSays(*v);
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return !v; }));
        EXPECT_EQ(session.SqlText, "what the last report left");
        EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;

        c.start();
        v = session.reports->OpenViewer();
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->CRV->Busy());
        gate->Open();
        ASSERT_TRUE(fixtures::WaitUntil([&] { return v && v->CRV->Counted(); }));
        EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front().text;
        const Strings shown = Shown();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(AnyPurchaseLine(shown, line)) << line << "\n"
                                                      << ::testing::PrintToString(shown);
        for (const std::string& line : c.absent) EXPECT_FALSE(AnyPurchaseLine(shown, line)) << line;
        EXPECT_EQ(session.SharedRs.RecordCount(), static_cast<long>(c.lines.size()));
        if (c.keepsQuery) {
            EXPECT_EQ(session.SqlText, "what the last report left");
        } else {
            EXPECT_EQ(session.SqlText.rfind("Select * from PurchaseMaster Where Types=1 ", 0), 0u)
                << session.SqlText;
        }
        // the run's rows were its own
        for (const char* table : {"MartBackeryDiffrence", "tempgrns"})
            EXPECT_EQ(Main().Execute(std::string("select count(*) from ") + table).Field(0).Text(),
                      "0")
                << table;
        gate->Close();
    }
    EXPECT_GE(gated->workers.load(), 4);
}

}  // namespace
