// The floor window's below-cost list ("Price-Duplicates") and its stock
// movement table, both on the "Sale Stock" page.
#include <QGridLayout>
#include <QLabel>
#include <exception>

#include "core/QueryRoutines.h"
#include "core/Session.h"
#include "core/sql/Trim.h"
#include "core/ui/BusyCursor.h"
#include "core/ui/WindowRoutines.h"
#include "floor/frmFloorSale.h"
#include "rules/ReportFilters.h"
#include "rules/StockMovement.h"
#include "windows/DocumentCheckWindow.h"

namespace floor_transfers {

void frmFloorSale::cmdPriceDup_Click() {
    // The purchase tab's grids, boxes and prompt are bundled for the shared below-cost check,
    // which is given the PO date and the user box's text.
    core::DocumentCheckControls v{PurchaseTab, PriceGrid, DuplicateGrid, UanDuplicate,
                                  txtError,    adoItem,   Prompt(),      Caption()};
    core::ShowBelowCostGrnLines(Session(), v, PoDate.Value(), txtuser.Text());
}

// ---- The stock movement table ----

QWidget* frmFloorSale::StockMovementTools() {
    // Row 0 holds the label and control pairs and the two buttons in columns 0 to 10. The bar
    // spans all eleven columns of row 1, and the empty column 11 stretches, keeping the controls
    // packed to the left.
    auto* box = new QFrame(this);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Stock Movement"), box), 0, 0);
    g->addWidget(&dbStock, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("From"), box), 0, 2);
    g->addWidget(&FDate, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("To"), box), 0, 4);
    g->addWidget(&TDate, 0, 5);
    g->addWidget(&ChkStock, 0, 6);
    g->addWidget(&ChkAmount, 0, 7);
    g->addWidget(&chkDate, 0, 8);
    g->addWidget(&cmdStockBuild, 0, 9);
    g->addWidget(&cmdStockRefresh, 0, 10);
    g->addWidget(&Bar, 1, 0, 1, 11);
    g->setColumnStretch(11, 1);
    dbStock.setMinimumWidth(170);
    return box;
}

void frmFloorSale::WireStockMovement() {
    // The combo holds two columns and shows Stock; the build reads the hidden StockCon.
    dbStock.SetColumns({"Stock", "StockCon"});
    dbStock.SetDisplayColumn("Stock");
    ChkStock.setText("Stock");
    ChkAmount.setText("Amount");
    chkDate.setText("Datewise");
    cmdStockBuild.SetCaption("Build");
    cmdStockRefresh.SetCaption("Refresh");
    cmdStockBuild.setToolTip("Build the stock movement table of the chosen items up to From");
    cmdStockRefresh.setToolTip("Recount the table's items after From up to To");
    Bar.setObjectName("Bar");
    Bar.setValue(0);
    StockGrid.SetAllowUpdate(false);
    StockGrid.SetAllowAddNew(false);
    cmdStockBuild.Click = [this] { cmdStockBuild_Click(); };
    cmdStockRefresh.Click = [this] { cmdStockRefresh_Click(); };
    // The below-cost list's user box says what it takes.
    txtuser.setPlaceholderText("User name (blank: every user)");
}

void frmFloorSale::FillStockSets() {
    dbStock.RemoveAll();
    // Each entry is the two columns split by a tab: "Party\t2" shows Party with StockCon 2. The
    // first entry, a tab alone, is a blank choice whose empty StockCon makes the build return at
    // once.
    for (const char* r : {"\t", "Po Item\t1", "Party\t2", "Department Wise\t3", "All Items\t4"})
        dbStock.AddItem(r);
}

void frmFloorSale::ShowStockMovement() {
    ui::FillGrid(StockGrid, core::MainConnectionOf(Session()), rules::stock::kStockMovementList);
}

namespace {

// The progress bar's maximum and value; a table without rows keeps the
// maximum it had.
rules::stock::StockProgress ProgressOn(QProgressBar& bar) {
    // A call with a total of 0 only sets the value, so the bar keeps its earlier maximum: after a
    // maximum of 50, (0, 0) shows 0 of 50. The bar is held by reference for as long as the
    // callback lives.
    return [&bar](int done, int total) {
        if (total > 0) bar.setMaximum(total);
        bar.setValue(done);
    };
}

}  // namespace

void frmFloorSale::BuildStockMovementTable() {
    rules::stock::StockMovementInput in;
    dbStock.SettleText();
    in.code = dbStock.Value("StockCon");
    // A blank code, from the blank entry or no choice, ends the click before the other boxes are
    // read, leaving the bar and grid as they were.
    if (sql::TrimBlanks(in.code).empty()) return;
    in.poNoText = PoNo.Text();
    in.supplierText = SupplierId.Text();
    in.departmentText = DepartmentId.Text();
    // The department number is taken only when the box settles on a row with a DepartmentID that
    // reads as a number. Otherwise departmentId keeps its default, while departmentText still
    // carries the typed text.
    if (DepartmentId.SettleText() && !DepartmentId.Value("DepartmentID").empty()) {
        const rules::documents::BoxNumber id =
            rules::documents::ReadBoxNumber(DepartmentId.Value("DepartmentID"), "DepartmentId");
        if (!id.Refused()) in.departmentId = static_cast<long long>(id.value);
    }
    in.stockedOnly = ChkStock.Value();
    in.amount = ChkAmount.Value();
    in.datewise = chkDate.Value();
    in.from = FDate.Value();
    in.to = TDate.Value();
    in.holder = core::LockHolderText(Session());
    // The bar starts again when the build does (a refused one leaves it).
    try {
        ui::BusyCursor busy;
        const rules::stock::StockMovementOutcome r = rules::stock::BuildStockMovementTable(
            core::MainConnectionOf(Session()), in, ProgressOn(Bar));
        // A refusal is shown as a warning, and the table is not shown again.
        if (r.state == rules::stock::StockMovementOutcome::State::Refused) {
            Prompt().Message(r.refusal, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
            return;
        }
        ShowStockMovement();
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

void frmFloorSale::RefreshStockMovementPeriod() {
    try {
        ui::BusyCursor busy;
        // Unlike the build, this passes only From, To, the bar and the lock holder; the item
        // choice, check boxes and document boxes are not read.
        const rules::stock::StockMovementOutcome r = rules::stock::RefreshStockMovementPeriod(
            core::MainConnectionOf(Session()), FDate.Value(), TDate.Value(), ProgressOn(Bar),
            core::LockHolderText(Session()));
        if (r.state == rules::stock::StockMovementOutcome::State::Refused) {
            Prompt().Message(r.refusal, ui::Buttons::Ok, ui::Icon::Exclamation, Caption());
            return;
        }
        ShowStockMovement();
    } catch (const std::exception& e) {
        Prompt().Message(e.what(), ui::Buttons::Ok, ui::Icon::Critical, Caption());
    }
}

}  // namespace floor_transfers
