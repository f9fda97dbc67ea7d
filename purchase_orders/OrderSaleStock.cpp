// The order window's "Sale Stock" page: its controls, the dispatch of the
// three report selectors, the day-closing window, and the handlers of the
// analyses, which read the page's boxes and show what the rules return.

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/ItemTools.h"
#include "core/ReportRun.h"
#include "core/Session.h"
#include "core/report/ReportViewer.h"
#include "core/report/Reports.h"
#include "core/report/frmPrint.h"
#include "core/sql/Connection.h"
#include "core/sql/RunWatch.h"
#include "core/sql/Trim.h"
#include "core/sql/Value.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/Program.h"
#include "core/ui/Prompt.h"
#include "core/ui/WindowHost.h"
#include "purchase_orders/frmPurchaseOrder.h"
#include "rules/PostingLock.h"

namespace purchase_orders {

namespace {

// The code of a selector's chosen row, or 0 when its text is blank (the
// blank rows) or the code is no number.
int ChosenCode(const ui::DataCombo& selector) {
    if (sql::TrimWhite(selector.Text()).empty()) return 0;
    const std::string code = sql::TrimWhite(selector.Value("StockCon"));
    if (code.empty()) return 0;
    return static_cast<int>(sql::LeadingNumber(code));
}

QLabel* FieldLabel(QWidget* parent, const char* text) {
    return new QLabel(QString::fromUtf8(text), parent);
}

}  // namespace

// ---- The page ----

QWidget* frmPurchaseOrder::SaleStockPage() {
    Command4.SetCaption("Transfer");
    BtnSale.SetCaption("PoSale");
    btnSummary.SetCaption("Summary PoSale");
    chkSale.setText("Pring");
    lblMbSerial.SetCaption("Label1");
    PoStockList.SetCaption("PoStock List");
    btnPartyStock.SetCaption("Party Stock");
    btnDepartmentWise.SetCaption("Department Wise");
    btnMinusStock.SetCaption("Minus Stock");
    btnPoItemsReport.SetCaption("Po Items Purchase History");
    btnPartyPurchaseHistory.SetCaption("PartyPurchaseHistory");
    DeptHistory.SetCaption("Dept Item History");
    SummarySale.SetCaption("Summary Sale");
    btnMinusProfit.SetCaption("Minus Profit");
    btnDepartmentProfit.SetCaption("DepartmentProfit");
    DepartmentList.setToolTip("Department numbers, separated by commas (3,7,12)");
    DepartGrid.setToolTip("Double-click a department to put its number in the list");
    for (ui::BoundGrid* g : {&Sales, &Purchase}) {
        g->SetColumns({"Row", "BarCode", "Description", "TQty"});
        g->SetFixedLayout(true);
        // The four columns side by side without scrolling.
        g->SetColumnWidth(g->ColumnAt("Row"), 48);
        g->SetColumnWidth(g->ColumnAt("BarCode"), 110);
        g->SetColumnWidth(g->ColumnAt("Description"), 170);
        g->SetColumnWidth(g->ColumnAt("TQty"), 64);
    }
    Sales.SetDataSource(&AdoS);
    Purchase.SetDataSource(&AdoP);

    auto* page = new QWidget(this);
    auto* columns = new QHBoxLayout(page);

    // Left: the period, the department list and the three selectors.
    auto* reports = new QGroupBox(QStringLiteral("Reports"), page);
    auto* form = new QGridLayout(reports);
    int row = 0;
    auto add = [&](const char* caption, QWidget* w) {
        form->addWidget(FieldLabel(reports, caption), row, 0);
        form->addWidget(w, row, 1);
        ++row;
    };
    add("From", &FDate);
    add("To", &TDate);
    form->addWidget(&chkDate, row++, 1);
    add("Departments", &DepartmentList);
    add("Stock", &dbStock);
    add("Purchase History", &dbPurchaseHistory);
    add("Sale Report", &dbSaleReport);
    form->addWidget(&Command4, row++, 1);
    form->setRowStretch(row, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{&dbStock, &dbPurchaseHistory, &dbSaleReport,
                                                      &DepartmentList})
        w->setMinimumWidth(280);
    columns->addWidget(reports, 0);

    // Middle: the order's items of one day.
    auto* day = new QGroupBox(QStringLiteral("Order Items of the Day"), page);
    auto* dayLayout = new QVBoxLayout(day);
    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(&SPDate);
    dayRow->addWidget(&BtnSale);
    dayRow->addWidget(&btnSummary);
    dayRow->addWidget(&chkSale);
    dayRow->addStretch();
    dayLayout->addLayout(dayRow);
    dayLayout->addWidget(FieldLabel(day, "Sold"));
    dayLayout->addWidget(&Sales, 1);
    dayLayout->addWidget(FieldLabel(day, "Received"));
    dayLayout->addWidget(&Purchase, 1);
    columns->addWidget(day, 3);

    // Right: the departments, the price check and the item tools.
    auto* right = new QVBoxLayout;
    right->addWidget(&DepartGrid, 2);
    auto* price = new QHBoxLayout;
    price->addWidget(&cmdPriceDup);
    price->addWidget(&txtuser);
    right->addLayout(price);
    auto* tools = new QHBoxLayout;
    tools->addWidget(&Command3);
    tools->addWidget(&lblMbSerial);
    tools->addStretch();
    right->addLayout(tools);
    txtZebra.setMaximumHeight(80);
    right->addWidget(&txtZebra);
    columns->addLayout(right, 2);

    // Never shown: the buttons of the selectors' operations.
    auto* hidden = new QVBoxLayout(&HideFrameItems);
    for (QWidget* w : std::initializer_list<QWidget*>{
             &DepartmentId, &PoStockList, &btnPartyStock, &btnDepartmentWise, &btnMinusStock,
             &btnPoItemsReport, &btnPartyPurchaseHistory, &DeptHistory, &SummarySale,
             &btnMinusProfit, &btnDepartmentProfit})
        hidden->addWidget(w);
    HideFrameItems.setParent(page);
    HideFrameItems.hide();
    return page;
}

void frmPurchaseOrder::WireSaleStock() {
    dbStock.RowChosen = [this] { dbStock_RowChosen(); };
    dbPurchaseHistory.RowChosen = [this] { dbPurchaseHistory_RowChosen(); };
    dbSaleReport.RowChosen = [this] { dbSaleReport_RowChosen(); };
    Command4.Click = [this] { Command4_Click(); };
    lblSaleReport.DblClick = [this] { lblSaleReport_DblClick(); };
    BtnSale.Click = [this] { BtnSale_Click(); };
    btnSummary.Click = [this] { btnSummary_Click(); };
    DepartGrid.DblClick = [this] { DepartGrid_DblClick(); };
    PoStockList.Click = [this] { PoStockList_Click(); };
    btnPartyStock.Click = [this] { btnPartyStock_Click(); };
    btnDepartmentWise.Click = [this] { btnDepartmentWise_Click(); };
    btnMinusStock.Click = [this] { btnMinusStock_Click(); };
    btnPoItemsReport.Click = [this] { btnPoItemsReport_Click(); };
    btnPartyPurchaseHistory.Click = [this] { btnPartyPurchaseHistory_Click(); };
    DeptHistory.Click = [this] { DeptHistory_Click(); };
    SummarySale.Click = [this] { SummarySale_Click(); };
    btnMinusProfit.Click = [this] { btnMinusProfit_Click(); };
    btnDepartmentProfit.Click = [this] { btnDepartmentProfit_Click(); };
}

rules::orders::SaleStockBoxes frmPurchaseOrder::SaleStockOnWindow() const {
    rules::orders::SaleStockBoxes b;
    b.poNo = PoNo.Text();
    b.supplier = SupplierID.Text();
    b.departmentList = DepartmentList.Text();
    b.departmentText = DepartmentId.Text();
    b.departmentId = DepartmentId.Value("DepartmentId");
    b.from = FDate.Value();
    b.to = TDate.Value();
    b.datewise = chkDate.isChecked();
    b.saleDay = SPDate.Value();
    b.printSale = chkSale.isChecked();
    return b;
}

bool frmPurchaseOrder::ShowAnalysis(const rules::orders::BuiltAnalysis& built) {
    if (built.Refused()) {
        Prompt().Message(built.refusal, ui::Buttons::Ok, ui::Icon::Information, Caption());
        return false;
    }
    if (built.Empty()) return false;
    core::ReportRun run = built.run;
    if (built.overBills)
        run.looks = rules::day_closing::PostingLooks(core::MainConnectionOf(Session()));
    return core::RunReport(Session(), run);
}

// ---- The selectors ----

void frmPurchaseOrder::dbStock_RowChosen() {
    switch (ChosenCode(dbStock)) {
        case rules::orders::kPoStock:
            PoStockList_Click();
            break;
        case rules::orders::kPartyStock:
            btnPartyStock_Click();
            break;
        case rules::orders::kDepartmentStock:
            btnDepartmentWise_Click();
            break;
        case rules::orders::kMinusStock:
            btnMinusStock_Click();
            break;
        case rules::orders::kAllItemsStock:
            RunStockList(rules::orders::kAllItemsStock);  // says what to choose instead
            break;
        default:  // the blank row
            break;
    }
}

void frmPurchaseOrder::dbPurchaseHistory_RowChosen() {
    switch (ChosenCode(dbPurchaseHistory)) {
        case rules::orders::kPoItemHistory:
            btnPoItemsReport_Click();
            break;
        case rules::orders::kPartyHistory:
            btnPartyPurchaseHistory_Click();
            break;
        case rules::orders::kDepartmentHistory:
            DeptHistory_Click();
            break;
        default:
            break;
    }
}

void frmPurchaseOrder::dbSaleReport_RowChosen() {
    if (sql::TrimWhite(dbSaleReport.Text()).empty()) return;
    ui::BusyCursor busy;
    const int code = ChosenCode(dbSaleReport);
    if (code == rules::orders::kSummarySale)
        SummarySale_Click();
    else if (code == rules::orders::kSaleDepartmentItemWise ||
             code == rules::orders::kSaleBillWiseDepartment)
        ShowSaleBillsByDepartment(static_cast<short>(code));
    else if (code == rules::orders::kMinusProfit)
        btnMinusProfit_Click();
    else if (code == rules::orders::kBillDetailProfit ||
             code == rules::orders::kDepartmentReportProfit)
        ShowBillProfitReport(static_cast<short>(code));
}

// ---- The day-closing window ----

void frmPurchaseOrder::Command4_Click() {
    ui::WindowHost* host = ui::HostOf(*this);
    if (host && host->Available("FrmDailyReport")) {
        host->ShowShared("FrmDailyReport");
        return;
    }
    Prompt().Message("The day-closing window is not available in this version of the program.",
                     ui::Buttons::Ok, ui::Icon::Information, Caption());
}

void frmPurchaseOrder::lblSaleReport_DblClick() {
    Command4_Click();
}

// ---- The order's items of one day ----

void frmPurchaseOrder::BtnSale_Click() {
    auto& s = Session();
    if (chkSale.isChecked()) {
        PrintOrderDay();
        return;
    }
    rules::orders::OrderDay day;
    try {
        ui::BusyCursor busy;
        day = rules::orders::OrderItemsOfDay(core::MainConnectionOf(s), SaleStockOnWindow());
    } catch (const std::exception& e) {
        Prompt().Message("PoSale failed: " + core::DescribeError(e), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    }
    if (!day.ran) return;
    AdoS.ShowRows(day.salesQuery, std::move(day.sales));
    AdoP.ShowRows(day.purchaseQuery, std::move(day.purchase));
}

// "PoSale" with "Pring" ticked: the day's bill lines of the order's items
// (a day of a big shop holds tens of thousands) are read with the two grids'
// rows on a connection of their own off the window's thread, with the report
// window's bar and Cancel; once they are in, the grids show theirs and the
// shared bill listing the lines, as the bill report window leaves it (the
// shared query text keeps what it held).
void frmPurchaseOrder::PrintOrderDay() {
    auto& s = Session();
    auto day = std::make_shared<rules::orders::OrderDay>();
    try {
        ui::BusyCursor busy;
        *day = rules::orders::PlanOrderDay(core::MainConnectionOf(s), SaleStockOnWindow());
    } catch (const std::exception& e) {
        Prompt().Message("PoSale failed: " + core::DescribeError(e), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    }
    if (!day->ran) return;
    core::ReportRun print;
    print.what = "The day's bill lines of the order's items";
    print.design = "AllBillReport";
    print.shared = true;
    print.empty = day->printEmpty;
    // Written by the fill, read here once its rows are in.
    auto fill = [day](sql::Connection& c, const sql::RunWatch& watch) {
        rules::orders::ReadOrderDay(c, *day, watch);
        return day->print;
    };
    QPointer<frmPurchaseOrder> window(this);
    auto done = [window, day](const sql::Recordset&) {
        if (window) {
            window->AdoS.ShowRows(day->salesQuery, std::move(day->sales));
            window->AdoP.ShowRows(day->purchaseQuery, std::move(day->purchase));
        }
        day->print = sql::Recordset();  // the report holds them
        return true;
    };
    ui::BusyCursor busy;
    print.fill = fill;
    print.done = done;
    print.looks = rules::day_closing::PostingLooks(core::MainConnectionOf(s));
    core::RunReport(s, print);
}

// "Summary PoSale": read as the print of "PoSale" is.
void frmPurchaseOrder::btnSummary_Click() {
    auto& s = Session();
    auto summary = std::make_shared<rules::orders::OrderDaySummary>();
    try {
        ui::BusyCursor busy;
        *summary =
            rules::orders::PlanOrderDaySummary(core::MainConnectionOf(s), SaleStockOnWindow());
    } catch (const std::exception& e) {
        Prompt().Message("Summary PoSale failed: " + core::DescribeError(e), ui::Buttons::Ok,
                         ui::Icon::Critical, Caption());
        return;
    }
    if (!summary->ran) return;
    auto fill = [summary](sql::Connection& c, const sql::RunWatch& watch) {
        rules::orders::ReadOrderDaySummary(c, *summary, watch);
        sql::Recordset rows = std::move(summary->rows);
        summary->rows = sql::Recordset();
        return rows;
    };
    core::ReportRun run = summary->run;
    ui::BusyCursor busy;
    run.fill = fill;
    run.looks = rules::day_closing::PostingLooks(core::MainConnectionOf(s));
    core::RunReport(s, run);
}

// ---- The sale and profit reports ----

void frmPurchaseOrder::ShowSaleBillsByDepartment(short code) {
    ShowAnalysis(rules::orders::SaleBillsByDepartment(code, SaleStockOnWindow()));
}

void frmPurchaseOrder::SummarySale_Click() {
    ShowAnalysis(rules::orders::SummarySale(SaleStockOnWindow(), Session().ShopName));
}

// Both codes print the same report and write the same margins. The
// report's rows are read first, off the window's thread with the report
// window's bar and Cancel; once the report is on screen the margin pass
// (over a year of bills it sums every line again: seconds) runs off the
// window's thread on a connection that may write the departments, its bar
// and Cancel under the report window's toolbar. A report cancelled before
// it shows writes no margin. A pass that is stopped (Cancel, the report
// window closed) or fails leaves every margin as it was, and says so.
// Where no such connection can be had it all runs here.
void frmPurchaseOrder::ShowBillProfitReport(short code) {
    (void)code;
    auto& s = Session();
    const rules::orders::SaleStockBoxes boxes = SaleStockOnWindow();
    const rules::orders::BuiltAnalysis built = rules::orders::BillProfitReport(boxes);
    if (built.Refused()) {
        Prompt().Message(built.refusal, ui::Buttons::Ok, ui::Icon::Information, Caption());
        return;
    }
    if (built.Empty()) return;
    core::ReportRun run = built.run;
    run.keepLongFilledRows = false;
    run.fill = [query = run.query](sql::Connection& c, const sql::RunWatch& watch) {
        return watch.Read(c, query);
    };
    auto told = [&s, caption = Caption()](const std::string& text) {
        ui::Prompt& prompt = s.prompt ? *s.prompt : ui::DesktopPrompt();
        prompt.Message(text, ui::Buttons::Ok, ui::Icon::Critical, caption);
    };
    ui::BusyCursor busy;
    sql::Connection& main = core::MainConnectionOf(s);
    const bool writerToBeHad = main.NewWriter() != nullptr;
    run.looks = rules::day_closing::PostingLooks(main);
    if (!core::RunReport(s, run)) return;
    if (!writerToBeHad) {
        try {
            rules::orders::UpdateDepartmentMargins(main, boxes);
        } catch (const std::exception& e) {
            told("The department margins were not written: " + core::DescribeError(e));
        }
        return;
    }
    report::frmPrint* viewer = s.reports ? s.reports->OpenViewer() : nullptr;
    if (!viewer) return;
    viewer->CRV->FollowWith(
        "Writing the department margins",
        [&s, boxes]() -> std::shared_ptr<report::RowsRead> {
            std::shared_ptr<sql::Connection> writer = core::MainConnectionOf(s).NewWriter();
            if (!writer) return nullptr;
            return report::RowsRead::Start(
                std::move(writer),
                [boxes](sql::Connection& c, std::atomic<long long>* done,
                        const std::atomic<bool>* stop, const report::RowsRead::Watch&) {
                    sql::RunWatch w;
                    w.stop = stop;
                    w.rows = done;
                    rules::orders::UpdateDepartmentMargins(c, boxes, w);
                    return sql::Recordset();
                },
                0, 0);
        },
        s.reports->WhileAlive([told](report::ReportViewer::FollowEnd end, const std::string& why) {
            if (end == report::ReportViewer::FollowEnd::Failed)
                told("The department margins were not written: " + why);
            else if (end == report::ReportViewer::FollowEnd::Stopped)
                told("The department margins were not updated: " + why +
                     " while they were being written. Every margin stays as it was; run "
                     "the report again to write them.");
        }));
}

void frmPurchaseOrder::btnMinusProfit_Click() {
    Prompt().Message(rules::orders::kMinusProfitNote, ui::Buttons::Ok, ui::Icon::Information,
                     Caption());
}

void frmPurchaseOrder::btnDepartmentProfit_Click() {
    ShowAnalysis(rules::orders::DepartmentProfitReport(SaleStockOnWindow()));
}

// ---- The stock lists ----

void frmPurchaseOrder::RunStockList(int code) {
    auto& s = Session();
    rules::orders::StockListPlan plan = rules::orders::PlanStockList(code, SaleStockOnWindow());
    if (plan.nothing) return;
    if (!plan.refusal.empty()) {
        Prompt().Message(plan.refusal, ui::Buttons::Ok, ui::Icon::Information, Caption());
        return;
    }
    // The department-wise minus list replaces the entry grid's lines: asked
    // before the run.
    if (plan.fillsEntryGrid && !core::MayReplaceLines(Prompt(), GrdDetails, keptLines_, Caption()))
        return;
    // Refreshing the quantities reads a year of ledger rows: seconds on a
    // shop of years. It runs with the reading of the items, off the window's
    // thread on a connection that may write ITEMS, with the report window's
    // bar and Cancel; a Cancel before the refresh commits leaves ITEMS as it
    // was. Where no such connection can be had it all runs here, as before.
    auto made = std::make_shared<rules::orders::StockListMade>();
    made->plan = plan;
    core::ReportRun run = rules::orders::StockListReport(plan, s.ShopName);
    run.fillRewrites = true;
    run.written = std::make_shared<std::atomic<bool>>(false);
    run.writtenNote =
        "The items' purchased and sold quantities were refreshed and saved before the stock list "
        "was cancelled; the list was not shown.";
    // The heading names the departments, and the note says what Sold leaves
    // out, as read with the rows: set once they are in.
    std::erase_if(run.texts, [](const auto& t) { return t.first == "ListName"; });
    run.textsOfRows = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    auto fill = [made, written = run.written](sql::Connection& c, const sql::RunWatch& watch) {
        return rules::orders::MakeStockList(c, *made, watch, [written] { *written = true; });
    };
    // The entry grid stays open to typing while the list is made: the lines
    // it holds now are those the operator agreed to replace.
    QPointer<frmPurchaseOrder> window(this);
    const std::string agreed = plan.fillsEntryGrid ? core::LinesSnapshot(GrdDetails) : "";
    auto done = [&s, made, window, agreed, texts = run.textsOfRows,
                 shop = s.ShopName](const sql::Recordset& rows) {
        if (made->plan.fillsEntryGrid && window)
            window->FillGridWithStockList(made->gridItems, agreed);
        made->gridItems = sql::Recordset();
        if (rows.RecordCount() == 0) {
            ui::Prompt& prompt = s.prompt ? *s.prompt : ui::DesktopPrompt();
            prompt.Message(made->plan.empty, ui::Buttons::Ok, ui::Icon::Information);
            return false;
        }
        for (const auto& t :
             rules::orders::StockListReport(made->plan, shop, made->stockNote).texts)
            if (t.first == "ListName" || t.first == "StockNote") texts->push_back(t);
        return true;
    };
    ui::BusyCursor busy;
    run.fill = fill;
    run.done = done;
    core::RunReport(s, run);
}

// The minus list's items into the entry grid once they are read. Lines
// typed or changed while the list was made (the grid no longer holds what
// the operator agreed to replace) are asked about again: No keeps them and
// the grid as it is; the list is shown either way.
void frmPurchaseOrder::FillGridWithStockList(sql::Recordset& items, const std::string& agreed) {
    if (core::LinesSnapshot(GrdDetails) != agreed &&
        !core::MayReplaceLines(Prompt(), GrdDetails, agreed, Caption()))
        return;
    items.MoveFirst();
    core::FillEntryGrid(GrdDetails, items, core::ListDescription::Item);
    KeepLines();
}

void frmPurchaseOrder::PoStockList_Click() {
    RunStockList(rules::orders::kPoStock);
}

void frmPurchaseOrder::btnPartyStock_Click() {
    RunStockList(rules::orders::kPartyStock);
}

void frmPurchaseOrder::btnDepartmentWise_Click() {
    RunStockList(rules::orders::kDepartmentStock);
}

void frmPurchaseOrder::btnMinusStock_Click() {
    RunStockList(rules::orders::kMinusStock);
}

void frmPurchaseOrder::DepartGrid_DblClick() {
    if (DepartGrid.Rows() == 0 || DepartGrid.Row() < 0 || DepartGrid.FindColumn("id") < 0) return;
    DepartmentList.SetText(sql::TrimWhite(DepartGrid.Text("id")));
}

// ---- The purchase histories ----

void frmPurchaseOrder::RunPurchaseHistory(int code) {
    ShowAnalysis(rules::orders::PurchaseHistory(code, SaleStockOnWindow()));
}

void frmPurchaseOrder::btnPoItemsReport_Click() {
    RunPurchaseHistory(rules::orders::kPoItemHistory);
}

void frmPurchaseOrder::btnPartyPurchaseHistory_Click() {
    RunPurchaseHistory(rules::orders::kPartyHistory);
}

void frmPurchaseOrder::DeptHistory_Click() {
    RunPurchaseHistory(rules::orders::kDepartmentHistory);
}

}  // namespace purchase_orders
